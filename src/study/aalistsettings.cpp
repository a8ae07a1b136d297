/*
 * Holds the fixed width table of the 22 list columns and keeps the chosen columns within the
 * printable width of the application's printer, measured in the settings' orientation.
 */
#include "study/aalistsettings.h"

#include "base/text/delphiformat.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"

namespace {

struct Spalte {
  const char* key;
  uint16_t breite;
};

// Widths are in 0.1 mm, in column order. With all 22 chosen they add up to 2990, so the uint16_t
// sum in GetBelegteBreite cannot overflow.
constexpr std::array<Spalte, kAAListSpalten> kSpalten = {{
    {"LfdNr", 100},
    {"AANr", 100},
    {"BemNr", 100},
    {"Codierung", 210},
    {"Ablauftext_Bemerkungen", 250},
    {"ZA", 80},
    {"N", 100},
    {"LG_Prozent", 120},
    {"EZ_Durchschnitt", 150},
    {"EZ_Summe", 150},
    {"EZ_Prozent", 120},
    {"SZ_Durchschnitt", 150},
    {"SZ_Summe", 150},
    {"SZ_Prozent", 120},
    {"BZM", 140},
    {"AK", 140},
    {"VB", 120},
    {"Epsilon", 120},
    {"N_Strich", 120},
    {"EZ_durch_BZM_mal_AK", 150},
    {"SZ_durch_BZM_mal_AK", 150},
    {"TR_TE", 150},
}};

bool ValidCol(int col) { return col >= 0 && col < kAAListSpalten; }

}  // namespace

// The connections are broken before the settings go away, so no box keeps one to a destroyed
// object.
tAAListSettings::~tAAListSettings() { UnbindCheckBoxes(); }

void tAAListSettings::UnbindCheckBoxes() {
  for (int col = 0; col < kAAListSpalten; ++col) {
    QObject::disconnect(Connections[col]);
    Connections[col] = {};
    Controls[col].clear();
  }
}

QString tAAListSettings::GetSpaltenKey(int col) {
  return ValidCol(col) ? QString::fromLatin1(kSpalten[col].key) : QString();
}

uint16_t tAAListSettings::GetSpaltenBreite(int col) { return ValidCol(col) ? kSpalten[col].breite : 0; }

void tAAListSettings::SetOrientation(uint8_t orientation) {
  if (orientation == Orientation) return;
  Orientation = orientation;
  CheckBreite();
}

bool tAAListSettings::IsSpalte(int col) const { return ValidCol(col) && Spalten[col] != 0; }

void tAAListSettings::SetSpalte(int col, bool chosen) {
  if (!ValidCol(col)) return;
  Spalten[col] = chosen ? 1 : 0;
  // OnChange fires on every call, also when the column's state stays the same.
  if (OnChange) OnChange(this);
}

uint16_t tAAListSettings::GetBelegteBreite() const {
  uint16_t sum = 0;
  for (int col = 0; col < kAAListSpalten; ++col)
    if (Spalten[col]) sum = static_cast<uint16_t>(sum + kSpalten[col].breite);
  return sum;
}

bool tAAListSettings::HasSpalten() const {
  for (uint8_t s : Spalten)
    if (s) return true;
  return false;
}

int32_t tAAListSettings::GetDruckbreite() const {
  const tExtendedPrinter& printer = ApplicationPrinter();
  // With the printer turned the other way, its client height is the width in the settings'
  // orientation.
  return printer.GetOrientation() == Orientation ? printer.GetClientWidth() : printer.GetClientHeight();
}

bool tAAListSettings::CheckBreite() {
  const int32_t druckbreite = GetDruckbreite();
  const bool fitted = GetBelegteBreite() <= druckbreite;
  // The loop also clears unchosen columns on its way down. Example: all 22 chosen (2990) on 2800:
  // column 21 goes (2840), then column 20 (2690), and false is returned.
  if (GetBelegteBreite() >= druckbreite) {
    for (int col = kAAListSpalten - 1; col >= 0 && GetBelegteBreite() > druckbreite; --col)
      Spalten[col] = 0;
  }
  return fitted;
}

QString tAAListSettings::GetRestBreiteStr() const {
  // Example: 2800 - 2690 = 110 tenths of a millimetre, which prints as 1.10.
  const double rest = (GetDruckbreite() - static_cast<int32_t>(GetBelegteBreite())) / 100.0;
  return DelphiFormat(QStringLiteral("%2.2f"), {rest});
}
