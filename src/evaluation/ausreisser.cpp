/*
 * Collects outlier measuring points from a point list into a list ordered by FZ and formats each
 * one as a fixed-width text line. CreateAusreisserListe keeps points with a nonzero Kennung and a
 * UBKennung of at most 1, together with the single time the list reports for that position.
 * GetAusreisser counts from 1, while GetZeile takes a 0-based row.
 */
#include "evaluation/ausreisser.h"

#include "base/text/numbertexts.h"
#include "base/text/stringroutines.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/stoerungstexte.h"

tAusreisser::tAusreisser(const tMesspunkt& punkt, int32_t einzelzeit)
    : AANr(punkt.GetAANr()), Einzelzeit(einzelzeit), FZ(punkt.FZ), LG(punkt.LG), Kennung(punkt.GetKennung()) {
  // Without a fault-text table, KennungText stays empty.
  if (const tStoerungsTexte* texte = StoerungsTexte()) KennungText = texte->GetText(Kennung);
}

const void* tAusreisserListe::KeyOf(const tStreamable* item) const {
  return &static_cast<const tAusreisser*>(item)->FZ;
}

int tAusreisserListe::compare(const void* const& k1, const void* const& k2) const {
  const int32_t a = *static_cast<const int32_t*>(k1);
  const int32_t b = *static_cast<const int32_t*>(k2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

tAusreisser* tAusreisserListe::GetAusreisser(int i) const {
  // Positions start at 1; 0 and anything past Count give nullptr.
  if (i < 1 || i > Count()) return nullptr;
  return dynamic_cast<tAusreisser*>(At(i - 1));
}

QString tAusreisserListe::GetZeile(int index) const {
  // Row 0 shows position 1, so the list position is index + 1.
  const tAusreisser* a = GetAusreisser(index + 1);
  if (!a) return QString();
  QString pos, aa, ez, ken, lg, fz;
  IntToStrWidth(index + 1, 3, pos);
  IntToStrWidth(a->AANr, 4, aa);
  IntToStrWidth(a->Einzelzeit, 5, ez);
  IntToStrWidth(a->Kennung, 3, ken);
  IntToStrWidth(a->LG, 3, lg);
  IntToStrWidth(a->FZ, 7, fz);
  const QChar b(QLatin1Char(' '));
  // Columns of widths 3, 4, 5, 3, 15, 3 and 7, joined by single spaces.
  return pos + b + aa + b + ez + b + ken + b + PadRightSStr(a->KennungText, 15) + b + lg + b + fz;
}

std::unique_ptr<tAusreisserListe> CreateAusreisserListe(const tMPListe* liste) {
  auto result = std::make_unique<tAusreisserListe>();
  if (!liste) return result;
  for (int i = 1; i <= liste->Count(); ++i) {
    const tMesspunkt* p = liste->GetMesspunkt(i);
    if (!p || p->GetKennung() == 0 || p->GetUBKennung() > 1) continue;
    result->Insert(std::make_unique<tAusreisser>(*p, liste->GetEZKette(i)));
  }
  // Orders the entries by FZ, ascending, through compare.
  result->Sort();
  return result;
}
