/*
 * Implements the audio media item. The factory functions build an item and initialise it either
 * from a file or from another item. Store and Load add a 16-bit option word after the base layout.
 * Option indexes reach their bit of that word through OptionBit. SetOption changes the word, tells
 * a view that already exists and marks the item modified, while the full-screen and start/stop
 * indexes are passed on to the view as actions. GetMediaType picks a type code from the file
 * extension, and InitWMPItemUnit registers the extensions for this item class.
 */
#include "media/wmpitem.h"

#include "base/lang/messages.h"
#include "base/settings/tracelog.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"

tWMPItem::~tWMPItem() = default;

std::unique_ptr<tWMPItem> tWMPItem::CreateForFile(const QString& fileName) {
  std::unique_ptr<tWMPItem> p(new tWMPItem());
  p->InitForFile(fileName);
  return p;
}

std::unique_ptr<tWMPItem> tWMPItem::CreateFrom(const tMediaItem* source) {
  std::unique_ptr<tWMPItem> p(new tWMPItem());
  p->InitFrom(source);
  return p;
}

void tWMPItem::Store(tTVStream& s) const {
  tMediaItem::Store(s);
  // Written after the base fields, so Load must read the word at the same place for stored items
  // to round-trip.
  s.WriteU16(Options);
}

void tWMPItem::Load(tTVStream& s) {
  tMediaItem::Load(s);
  Options = s.ReadU16();
}

// Example: moLoop maps to 64, so SetOption(moLoop, true) on a word of 0 leaves 64, and clearing it
// masks with ~64.
uint16_t tWMPItem::OptionBit(int index) {
  switch (index) {
    case moFitSize: return 128;
    case moControls: return 1;
    case moAudioControls: return 2;
    case moPositionControls: return 4;
    case moStatusBar: return 8;
    case moSeekBar: return 16;
    case moAutoRewind: return 32;
    case moLoop: return 64;
    default: return 0;
  }
}

bool tWMPItem::GetOption(int index) const {
  const uint16_t bit = OptionBit(index);
  return bit != 0 && (Options & bit) != 0;
}

void tWMPItem::SetOption(int index, bool value) {
  if (const uint16_t bit = OptionBit(index)) {
    Options = value ? (Options | bit) : (Options & ~bit);
    // Only a view that already exists is told; setting an option does not ask for one.
    if (tMediaItemView* view = ExistingView()) view->OptionsChanged();
    SetModified(true);
  } else if (index == moFullScreen) {
    // Unlike StartStop, which goes through ExistingView, this goes through View().
    ShowFullScreen();
    SetModified(true);
  } else if (index == moStartStop) {
    StartStop();
  }
}

int32_t tWMPItem::GetMediaType() const {
  const QString ext = NormalizeExtension(MediaFileExtension(FileName));
  static const struct {
    const char* extensions[8];
    int32_t type;
  } kinds[] = {
      {{"WAV", "SND", "AU", "AIF", "AIFC", "AIFF", "WMA", "MP3"}, 0x4010},
      {{"CDA"}, 0x4020},
      {{"MID", "RMI", "MIDI"}, 0x4040},
      {{"ASX", "WAX", "M3U", "WVX"}, 0x4100},
      {{"ASF", "WM"}, 0x4280},
  };
  // An empty extension skips the table. The unused slots of each row are null and are passed over.
  // An unknown extension falls through to the default code.
  if (!ext.isEmpty())
    for (const auto& k : kinds)
      for (const char* e : k.extensions)
        if (e && ext == QLatin1String(e)) return k.type;
  return 0x4001;
}

void tWMPItem::AssignOptions(const tMediaItem* source) {
  if (!source) return;
  // Each option the source supports is copied in this order. An index the source lacks keeps its
  // current value here.
  for (const int index : {3, 4, 5, 6, 7, 8, 9, 0, 10})
    if (source->HasOption(index)) SetOption(index, source->GetOption(index));
}

void tWMPItem::StartStop() {
  if (tMediaItemView* view = ExistingView()) view->StartStop();
}

void tWMPItem::ShowFullScreen() {
  if (tMediaItemView* view = View()) view->ShowFullScreen();
}

void InitWMPItemUnit() {
  WriteLog(QStringLiteral("· JOX_WMPItem ..."), tracelog::kBegin, true);
  const tMediaItemClass* cls = MediaClassOf<tWMPItem>();
  // The first registration that throws is reported, and the ones after it are skipped; the closing
  // log entry is still written.
  try {
    RegisterMediaFileType({"WAV", "SND", "AU", "AIF", "AIFC", "AIFF", "WMA", "MP3"}, QStringLiteral("Audiodatei"), cls);
    RegisterMediaFileType({"MID", "RMI", "MIDI"}, QStringLiteral("MIDI-Datei"), cls);
    RegisterMediaFileType({"ASX", "WAX", "M3U", "WVX"}, QStringLiteral("Medienwiedergabeliste"), cls);
    RegisterMediaFileType({"ASF", "WM"}, QStringLiteral("Windows Media-Datei"), cls);
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Registrieren der Multimediaformate.\r\n") + e.Message());
  }
  WriteLog(QStringLiteral("· ...JOX_WMPItem"), tracelog::kEnd, true);
}
