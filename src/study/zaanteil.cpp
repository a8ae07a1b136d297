/*
 * Builds the shares of one time-kind group from the study's master time-kind list. The constructor
 * totals the sums of the kinds that take part. BuildAnteile then refills the group's list with
 * sorted copies and merges the small tail into one rest entry. ConvertZANrAlt maps old time-kind
 * numbers by a fixed table.
 */
#include "study/zaanteil.h"

#include <memory>

#include "base/lang/languagetexts.h"
#include "study/studyaccess.h"

namespace {

// A kind takes part when its sum is positive, and class 0 kinds only when alle is set.
bool TakesPart(const tZA& za, bool alle) { return za.Summe > 0 && (za.Klasse != 0 || alle); }

}  // namespace

tZaAnteilCollection::tZaAnteilCollection(uint8_t gruppe, bool alleZeitarten)
    : tZAListe(false), AlleZeitarten(alleZeitarten ? 1 : 0) {
  const tZAListe* master = StudyZeitarten();
  if (!master) return;
  for (int n = 1; n <= master->GetCount(gruppe); ++n) {
    const tZA* za = master->GetZA(gruppe, n);
    if (za && TakesPart(*za, AlleZeitarten != 0))
      Summe = static_cast<float>(static_cast<long double>(Summe) + za->Summe);
  }
}

void tZaAnteilCollection::BuildAnteile(uint8_t gruppe, uint16_t maximum, double minimum) {
  if (gruppe >= kZAGruppen) return;
  tCollection& list = Gruppe(gruppe);
  list.FreeAll();
  // With no positive total (0 or NaN), the group's list stays empty.
  if (!(Summe > 0)) return;
  const tZAListe* master = StudyZeitarten();
  if (!master) return;

  for (int n = 1; n <= master->GetCount(gruppe); ++n) {
    const tZA* za = master->GetZA(gruppe, n);
    if (!za || !TakesPart(*za, AlleZeitarten != 0)) continue;
    int p = list.Count();
    // A new entry goes before the first one whose sum is not larger. With list 5, 3, a new 3 lands
    // at index 1, before the old 3.
    for (int i = 1; i <= list.Count(); ++i) {
      if (static_cast<const tZA*>(list.At(i - 1))->Summe <= za->Summe) {
        p = i - 1;
        break;
      }
    }
    auto copy = std::make_unique<tZA>(za->Code, za->Klasse, za->Name);
    copy->Summe = za->Summe;
    list.AtInsert(p, std::move(copy));
  }

  // cut is the 1-based position from which entries are merged. With sums 9, 5, 4, 2, maximum 3 and
  // minimum 0, the loop stops at i = 3. 4 and 2 are removed, and 9, 5 remain plus a rest entry of
  // 6.
  int cut = maximum;
  for (int i = 1; i <= list.Count(); ++i) {
    if (minimum > static_cast<const tZA*>(list.At(i - 1))->Summe || i >= maximum) {
      cut = i;
      break;
    }
  }
  // If at most one entry lies at or after cut, nothing is merged and it keeps its own name.
  if (list.Count() <= cut) return;
  float rest = 0;
  // Here cut >= 1: a maximum of 0 cuts at the first entry.
  while (list.Count() >= cut) {
    const auto* za = static_cast<const tZA*>(list.At(cut - 1));
    rest = static_cast<float>(static_cast<long double>(rest) + za->Summe);
    list.AtFree(cut - 1);
  }
  if (rest > 0) {
    auto entry = std::make_unique<tZA>(QStringLiteral(" "), 0, GetLanguageText(1375));
    entry->Summe = rest;
    list.Insert(std::move(entry));
  }
}

uint8_t ConvertZANrAlt(uint8_t nr) {
  if (nr == 1 || nr == 2) return nr;
  if (nr >= 3 && nr <= 11) return static_cast<uint8_t>(nr - 1);
  switch (nr) {
    case 12:
      return 13;
    case 13:
      return 17;
    case 14:
      return 18;
    case 15:
      return 3;
    case 16:
      return 8;
    default:
      return 19;
  }
}
