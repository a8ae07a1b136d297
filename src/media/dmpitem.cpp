/*
 * Converts media times between milliseconds and the program's time units, and implements the video
 * item. The item stores its option word after the base item layout. Option indexes map to bits of
 * that word, while the action indexes call the item's view instead. InitDMPItemUnit registers the
 * video extensions with this class.
 */
#include "media/dmpitem.h"

#include "base/fields/datavalue.h"
#include "base/lang/messages.h"
#include "base/settings/tracelog.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"

// For example, zfHStd is 36000 ms, so MediaToTimeUnit(90000, zfHStd) gives 2 and MediaToMS(2,
// zfHStd) gives 72000. The round trip drops the remainder.
int64_t MediaMsPerUnit(uint8_t timeUnit, const QString& routine) {
  switch (timeUnit) {
    case zfTM: return 60;
    case zfHM: return 600;
    case zfSek: return 1000;
    case zfHStd: return 36000;
    case zfMin: return 60000;
    case zfStd: return 3600000;
    case zfTMU: return 36;
    case zfZStd: return 360000;
    default:
      throw EDevException::CreateFmt(QStringLiteral("Ungültige Zeiteinheit \"%S\"."), {QString::number(timeUnit)},
                                     routine);
  }
}

int64_t MediaToTimeUnit(int64_t ms, uint8_t timeUnit) {
  return ms / MediaMsPerUnit(timeUnit, QStringLiteral("tCustomBreloxMediaPlayer.ToTimeUni"));
}

int64_t MediaToMS(int64_t value, uint8_t timeUnit) {
  return value * MediaMsPerUnit(timeUnit, QStringLiteral("tCustomBreloxMediaPlayer.ToMS"));
}

tDMPItem::~tDMPItem() = default;

std::unique_ptr<tDMPItem> tDMPItem::CreateForFile(const QString& fileName) {
  std::unique_ptr<tDMPItem> p(new tDMPItem());
  p->InitForFile(fileName);
  return p;
}

std::unique_ptr<tDMPItem> tDMPItem::CreateFrom(const tMediaItem* source) {
  std::unique_ptr<tDMPItem> p(new tDMPItem());
  p->InitFrom(source);
  return p;
}

void tDMPItem::Store(tTVStream& s) const {
  tMediaItem::Store(s);
  s.WriteU16(Options);
}

void tDMPItem::Load(tTVStream& s) {
  tMediaItem::Load(s);
  Options = s.ReadU16();
}

// Indexes with no bit answer 0. GetOption reads 0 as false, and SetOption treats it as a possible
// action.
uint16_t tDMPItem::OptionBit(int index) {
  switch (index) {
    case moFitSize: return 16;
    case moControls: return 2;
    case moStatusBar: return 8;
    case moSeekBar: return 1;
    case moRate: return 4;
    default: return 0;
  }
}

bool tDMPItem::HasOption(int index) const {
  switch (index) {
    case 0: case 1: case 2: case 3: case 6: case 7: case 11: case 12: return true;
    default: return false;
  }
}

bool tDMPItem::GetOption(int index) const {
  const uint16_t bit = OptionBit(index);
  return bit != 0 && (Options & bit) != 0;
}

void tDMPItem::SetOption(int index, bool value) {
  // Changing a bit updates the existing view, if there is one, and marks the item modified. The
  // actions change neither the word nor the modified flag.
  if (const uint16_t bit = OptionBit(index)) {
    Options = value ? (Options | bit) : (Options & ~bit);
    if (tMediaItemView* view = ExistingView()) view->OptionsChanged();
    SetModified(true);
  } else if (index == moFullScreen) {
    ShowFullScreen();
  } else if (index == moStartStop) {
    StartStop();
  } else if (index == moExternal) {
    ShowExternal();
  }
}

void tDMPItem::AssignOptions(const tMediaItem* source) {
  if (!source) return;
  // Copies only those of these indexes that the source supports. Each copy goes through SetOption,
  // so it also refreshes the view and marks this item modified.
  for (const int index : {0, 3, 6, 12, 7})
    if (source->HasOption(index)) SetOption(index, source->GetOption(index));
}

void tDMPItem::StartStop() {
  if (tMediaItemView* view = ExistingView()) view->StartStop();
}

void tDMPItem::ShowFullScreen() {
  if (tMediaItemView* view = View()) view->ShowFullScreen();
}

void tDMPItem::ShowExternal() {
  if (tMediaItemView* view = View()) view->ShowExternal();
}

void InitDMPItemUnit() {
  WriteLog(QStringLiteral("· JOX_DMPItem ..."), tracelog::kBegin, true);
  const tMediaItemClass* cls = MediaClassOf<tDMPItem>();
  // A failed registration is shown as an error message rather than raised, so the closing log
  // entry is still written.
  try {
    RegisterMediaFileType({"AVI", "MOV", "WMV"}, QStringLiteral("Videodatei"), cls);
    RegisterMediaFileType({"MPEG", "MPG", "M1V", "MP2", "MPA", "MPE"}, QStringLiteral("Videodatei (MPEG)"), cls);
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Registrieren der Multimediaformate.\r") + e.Message());
  }
  WriteLog(QStringLiteral("· ...JOX_DMPItem"), tracelog::kEnd, true);
}
