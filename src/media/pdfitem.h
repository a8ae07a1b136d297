#pragma once
// The PDF kind of the media attachments: the item stores its option word (bit 0: show the
// tool bar) after the base layout; the PDF view and the full-screen window live in
// media/ui/pdfviewer.h and are reached through the item's view.
#include <cstdint>

#include "media/mediaitem.h"

class tPDFItem : public tMediaItem {
 public:
  static constexpr const char* kClassName = "tPDFItem";
  explicit tPDFItem(LoadingTag t) : tMediaItem(t) {}
  ~tPDFItem() override;
  static std::unique_ptr<tPDFItem> CreateForFile(const QString& fileName);
  static std::unique_ptr<tPDFItem> CreateFrom(const tMediaItem* source);

  uint16_t GetClassID() const override { return kPDFItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool HasControl() const override { return true; }
  bool HasOption(int index) const override { return index == moFullScreen || index == moToolbar; }
  bool GetOption(int index) const override { return index == moToolbar && (Options & 1) != 0; }
  void SetOption(int index, bool value) override;
  int32_t GetMediaType() const override { return FileName.isEmpty() ? 0x2001 : 0x2008; }
  void InitOptions() override { Options = 0; }
  void AssignOptions(const tMediaItem* source) override;

  void ShowFullScreen();
  uint16_t Options = 0;

 private:
  tPDFItem() = default;
};

// Registers the PDF extension.
void InitPDFItemUnit();
