#pragma once
// The video kind of the media attachments: the item stores its option word after the base
// layout; the player that shows it (frames, position bar, rate and status lines) lives in
// media/ui/mediaplayer.h and is reached through the item's view.
#include <cstdint>

#include "media/mediaitem.h"

// Milliseconds per unit of a time format (zfTM .. zfZStd); raises "Ungültige Zeiteinheit
// "%S"." with the unit's number for any other value, naming `routine`.
int64_t MediaMsPerUnit(uint8_t timeUnit, const QString& routine);
// ms divided by the unit's milliseconds (integer division), and back.
int64_t MediaToTimeUnit(int64_t ms, uint8_t timeUnit);
int64_t MediaToMS(int64_t value, uint8_t timeUnit);

class tDMPItem : public tMediaItem {
 public:
  static constexpr const char* kClassName = "tDMPItem";
  static constexpr uint16_t kDefaultOptions = 26;
  explicit tDMPItem(LoadingTag t) : tMediaItem(t) {}
  ~tDMPItem() override;
  static std::unique_ptr<tDMPItem> CreateForFile(const QString& fileName);
  static std::unique_ptr<tDMPItem> CreateFrom(const tMediaItem* source);

  uint16_t GetClassID() const override { return kDMPItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool HasControl() const override { return true; }
  bool HasOption(int index) const override;
  bool GetOption(int index) const override;
  void SetOption(int index, bool value) override;
  int32_t GetMediaType() const override { return FileName.isEmpty() ? 0x10001 : 0x10080; }
  void InitOptions() override { Options = kDefaultOptions; }
  void AssignOptions(const tMediaItem* source) override;

  // The actions, carried out by the item's view.
  void StartStop();
  void ShowFullScreen();
  void ShowExternal();

  // The bit of an option index in the option word (0 for the actions and unknown indexes).
  static uint16_t OptionBit(int index);
  uint16_t Options = 0;

 private:
  tDMPItem() = default;
};

// Registers the video extensions.
void InitDMPItemUnit();
