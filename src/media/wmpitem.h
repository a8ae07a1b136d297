#pragma once
// The audio kind of the media attachments: sounds, MIDI files, playlists and Windows Media
// files. The item stores its option word after the base layout; the player panel that plays
// the file lives in media/ui/audioplayer.h and is reached through the item's view.
#include <cstdint>

#include "media/mediaitem.h"

class tWMPItem : public tMediaItem {
 public:
  static constexpr const char* kClassName = "tWMPItem";
  static constexpr uint16_t kDefaultOptions = 187;
  explicit tWMPItem(LoadingTag t) : tMediaItem(t) {}
  ~tWMPItem() override;
  static std::unique_ptr<tWMPItem> CreateForFile(const QString& fileName);
  static std::unique_ptr<tWMPItem> CreateFrom(const tMediaItem* source);

  uint16_t GetClassID() const override { return kWMPItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool HasControl() const override { return true; }
  bool HasOption(int index) const override { return index >= 0 && index < 10; }
  bool GetOption(int index) const override;
  void SetOption(int index, bool value) override;
  int32_t GetMediaType() const override;
  void InitOptions() override { Options = kDefaultOptions; }
  void AssignOptions(const tMediaItem* source) override;

  void StartStop();
  void ShowFullScreen();

  // The bit of an option index in the option word (0 for the actions and unknown indexes).
  static uint16_t OptionBit(int index);
  uint16_t Options = 0;

 private:
  tWMPItem() = default;
};

// Registers the audio extensions.
void InitWMPItemUnit();
