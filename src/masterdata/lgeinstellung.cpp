/*
 * Applies the edition presets on top of whatever values are in place. The constructor sets the
 * defaults first, Load sets the stored bytes first, and Assign sets the copied fields first. The
 * setters refuse or coerce input that a preset does not allow. LoadDefaultLGEinstellung reads the
 * defaults file through the stream loader and hands the result to Assign.
 */
#include "masterdata/lgeinstellung.h"

#include "base/stream/exceptions.h"
#include "base/text/fileroutines.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "masterdata/stammappaccess.h"
#include "base/stream/tvstream.h"

tLGEinstellung::tLGEinstellung() {
  ApplyPresetA();
  // With force, preset 3 replaces the default fill mode 1 by 5.
  ApplyPresetB(true);
}

std::unique_ptr<tStreamable> tLGEinstellung::LoadLGEinstellung(tTVStream* s) {
  return CreateFromStream<tLGEinstellung>(s);
}

void tLGEinstellung::Store(tTVStream& s) const {
  // Field order and widths (1 + 2 + 2 bytes) must match Load.
  s.WriteU8(StandardLG);
  s.WriteU16(AuffuellModus);
  s.WriteU16(AuffuellVariante);
}

void tLGEinstellung::Load(tTVStream& s) {
  StandardLG = s.ReadU8();
  AuffuellModus = s.ReadU16();
  AuffuellVariante = s.ReadU16();
  // The presets run after reading, so a stored record cannot leave them. Without force, a stored
  // mode 3 stays 3 under preset 3.
  ApplyPresetA();
  ApplyPresetB(false);
}

bool tLGEinstellung::SetStandardLG(uint8_t value) {
  // Returns true when the change is refused.
  if (IsEditionVariant1()) return true;
  StandardLG = value;
  return false;
}

void tLGEinstellung::SetAuffuellModus(uint16_t mode) {
  if (IsEditionVariant1()) return;
  AuffuellModus = mode;
  // Under preset 3 any mode other than 3 or 5 becomes 5; for example 4 is stored as 5.
  if (IsEditionVariant3() && mode != 3 && mode != 5) AuffuellModus = 5;
}

bool tLGEinstellung::SetAuffuellVariante(uint16_t variant) {
  if (IsEditionVariant1() || IsEditionVariant3()) return true;
  AuffuellVariante = variant;
  return false;
}

bool tLGEinstellung::ApplyPresetA() {
  if (!IsEditionVariant1()) return false;
  StandardLG = 130;
  AuffuellModus = 4;
  AuffuellVariante = 0;
  return true;
}

void tLGEinstellung::ApplyPresetB(bool force) {
  if (!IsEditionVariant3()) return;
  if (force || (AuffuellModus != 3 && AuffuellModus != 5)) AuffuellModus = 5;
  AuffuellVariante = 2;
}

void tLGEinstellung::Assign(const tLGEinstellung& other) {
  if (IsEditionVariant1()) return;
  StandardLG = other.StandardLG;
  AuffuellModus = other.AuffuellModus;
  AuffuellVariante = other.AuffuellVariante;
  ApplyPresetB(false);
}

void LoadDefaultLGEinstellung(tLGEinstellung* settings) {
  tStammAppAccess* app = StammAppAccess();
  if (!settings || !app) return;
  const QString fileName = FindFileAnyCase(app->GetExePath() + QStringLiteral("TALU.LG"));
  // A missing file leaves the settings as they are, without a message.
  if (!FileExistsEx(fileName)) return;
  tTVFileStream s(fileName, tTVFileStream::ModeRead);
  std::unique_ptr<tStreamable> read;
  if (s.Status == 0) read = tLGEinstellung::LoadLGEinstellung(&s);
  // A short or unreadable file shows in the stream status: report it, keep the settings.
  if (s.Status != 0 || !read) ShowError(GetLanguageText(1350));
  else settings->Assign(static_cast<const tLGEinstellung&>(*read));
  s.CloseFile();
}

void GetLGAuffuellenModusText(uint16_t mode, bool mitTitel, bool variante, QString& text) {
  // Modes 0 to 6 are valid. Mode 2 gives text 1399 with variante, else 1406.
  if (mode > kMaxLGAuffuellModus)
    throw EDevException::CreateFmt(QStringLiteral("Ungültiger Auffüllmodus (%D)."), {static_cast<int>(mode)},
                                   QStringLiteral("GetLGAuffuellenModusText"));
  text = mitTitel ? GetLanguageText(1396) + u' ' : QString();
  text += GetLanguageText((variante ? 1397 : 1404) + mode);
}
