/*
 * Turns a work place's observed and target times into its evaluation values. SumZAZeiten fills the
 * accumulators (tZA::Summe) of a time-kind group, and GetZAGruppenSummen reads those accumulators
 * back as class-group sums. FillAuswertungAP works on its own: it rebuilds the record's class sums
 * from each section's target time / BZM * AK, then calls CalcAuswertungZuschlaege for tg, the
 * surcharge amounts, te and tr, and finally stores tg and tnu + thu in the study's parameters for
 * the next evaluation to read. All arithmetic is long double, and each stored result is narrowed
 * to float.
 */
#include "evaluation/auswertungswerte.h"

#include "base/settings/tedisplaysettings.h"
#include "base/text/numbertexts.h"
#include "masterdata/einstkalk.h"
#include "masterdata/parameter.h"
#include "masterdata/zaliste.h"
#include "study/ablaufabschnitt.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/auswertung.h"
#include "study/studyaccess.h"
#include "study/zeiteinheiten.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"

namespace {

using Ext = long double;

// Time-kind group 0 is the human one; every other listKind takes the machine or material branches
// below.
constexpr uint8_t kMensch = 0;

// Adds an extended amount to a single of the record (the sum is stored as a single).
void Add(float& target, Ext amount) { target = static_cast<float>(static_cast<Ext>(target) + amount); }

// Target time (rounded to single) / BZM * AK.
Ext Vorgabe(float sollzeit, float bzm, float ak) {
  // Divides first, then multiplies; for example, sollzeit 12, BZM 4 and AK 2 give 6. Both callers
  // exclude a BZM of 0 before calling.
  return static_cast<Ext>(sollzeit) / static_cast<Ext>(bzm) * static_cast<Ext>(ak);
}

// The time with the surcharges of a machine or material work place: those of
// tParameter::AddZuschlaege without the human-only ones (Zer, Zvp, Zunbe for te, Zrer for tr),
// as CalcAuswertungZuschlaege builds te and tr for such a work place.
Ext ZuschlaegeOhneMensch(uint8_t klasse, Ext t, const tParameter& p) {
  const Ext zflex = p.GetZflex();
  // Class 1 is setup time, which takes only Zrv, plus Zflex under switch 6. For example, t 100
  // with Zrv 10 and Zflex 5 gives 115.
  if (klasse == 1) {
    Ext r = t + t * p.GetZrv() / 100;
    if (p.GetFlexSchalter(6)) r += t * zflex / 100;
    return r;
  }
  // Every other class takes Zvs and Zsonst on t. Zflex is added only when it is positive.
  Ext r = t + t * (p.GetZvs() + p.GetZsonst()) / 100;
  if (zflex > 0) {
    // Switch 5 puts Zflex on the already surcharged r rather than on t; for example, t 100 with
    // Zvs + Zsonst 10 gives r 110, and Zflex 5 then gives 115.5.
    if (p.GetFlexSchalter(5)) return r + r * zflex / 100;
    // Switches per class: 4→0, 5→1, 9→2, 10→3, and 7 for the rest (class 14). These match the
    // switches in flexWerte of CalcAuswertungZuschlaege.
    int schalter = 7;
    switch (klasse) {
      case 4: schalter = 0; break;
      case 5: schalter = 1; break;
      case 9: schalter = 2; break;
      case 10: schalter = 3; break;
      default: break;
    }
    if (p.GetFlexSchalter(schalter)) r += t * zflex / 100;
  }
  return r;
}

}  // namespace

void SumZAZeiten(tAPlatz* ap, bool accumulate, bool withMarked) {
  if (!ap) return;
  tZAListe* za = StudyZeitarten();
  if (!za) return;
  const uint8_t g = ap->GetZAListe();
  if (!accumulate) {
    // Only the kinds of this work place's group are reset (1-based). The accumulators of the other
    // groups keep their values.
    for (int n = 1; n <= za->GetCount(g); ++n)
      if (tZA* z = za->GetZA(g, n)) z->Summe = 0;
  }
  for (int i = 1; i <= ap->GetAnzahlAblaufabschnitte(); ++i) {
    tAblaufabschnitt* a = ap->GetAblaufabschnitt(i);
    if (!a) continue;
    // SetMitKennung returns the previous setting, which is put back after the sum is read.
    const bool alt = a->SetMitKennung(withMarked);
    // The kind is found through the work place's mapping of the section's AA number. When no kind
    // is found, the section's sum is dropped.
    if (tZA* z = za->GetZA(g, ap->GetZeitart(a->GetAANr()))) Add(z->Summe, static_cast<Ext>(a->GetSumme()));
    a->SetMitKennung(alt);
  }
}

void GetZAGruppenSummen(tZAGruppenSummen& sums, uint8_t listKind) {
  // The sums are cleared first, so without a time-kind list every field, AZ included, is 0.
  sums = tZAGruppenSummen{};
  if (const tZAListe* za = StudyZeitarten()) {
    for (int n = 1; n <= za->GetCount(listKind); ++n) {
      const tZA* z = za->GetZA(listKind, n);
      if (!z) continue;
      switch (z->GetKlasse()) {
        case 1:
        case 4:
        case 5:
        case 9:
        case 10:
        case 14:
          Add(sums.G, z->Summe);
          break;
        case 7:
          Add(sums.Vsk, z->Summe);
          break;
        case 2:
        case 6:
          Add(sums.Vsv, z->Summe);
          break;
        case 3:
        case 8:
          Add(sums.Vp, z->Summe);
          break;
        case 13:
          Add(sums.Er, z->Summe);
          break;
        case 11:
          Add(sums.N, z->Summe);
          break;
        case 12:
          Add(sums.F, z->Summe);
          break;
        default:
          break;
      }
    }
  }
  // AZ is added up in extended precision from the seven stored floats; for example, G 10, Vsk 2
  // and N 1 give 13.
  sums.AZ = static_cast<float>(static_cast<Ext>(sums.G) + sums.Vsk + sums.Vsv + sums.Vp + sums.Er + sums.N +
                               sums.F);
}

float GetTeTrAA(tAblaufabschnitt& section, uint8_t zaKlasse, const tParameter& parameter, uint8_t listKind) {
  const float bzm = section.GetBZM(zaKlasse);
  // A BZM of 0 gives t = 0 instead of a division by zero.
  const Ext t = bzm != 0.0f ? Vorgabe(section.GetSollzeit(zaKlasse), bzm, section.GetAK(zaKlasse)) : 0;
  switch (zaKlasse) {
    case 1:
    case 4:
    case 5:
    case 9:
    case 10:
    case 14:
      // A human group takes every surcharge of tParameter::AddZuschlaege; a machine or material
      // group takes only those of ZuschlaegeOhneMensch.
      return static_cast<float>(listKind == kMensch ? parameter.AddZuschlaege(zaKlasse, t)
                                                    : ZuschlaegeOhneMensch(zaKlasse, t, parameter));
    default:
      return 0.0f;
  }
}

void FillAuswertungAP(tZeitstudie* study, uint16_t apPos, tAuswertung& a) {
  if (!study || apPos == 0) return;
  // Only these accumulators are reset here. tg, the surcharges, te and tr are rewritten only when
  // the work place has sections.
  a.trg = a.trgOhneZusatz = 0;
  a.tnb = a.thb = a.tnu = a.thu = a.tw = 0;
  a.SummeN = a.SummeF = 0;
  tParameter& parameter = study->GetParameter();
  tAPlatz* ap = study->GetAPlatzListe().GetAPlatz(apPos);
  if (ap && ap->HasAblaufabschnitte()) {
    const uint8_t g = ap->GetZAListe();
    const tZAListe* za = StudyZeitarten();
    a.ZyklusEpsilon = ap->GetZyklusEpsilon();
    ap->SetAblaufIndex(0);
    for (int i = 1; i <= ap->GetAnzahlAblaufabschnitte(); ++i) {
      tAblaufabschnitt* s = ap->GetAblaufabschnitt(i);
      if (!s) continue;
      // Targets, AK and BZM are recomputed before they are read, so the values come from the
      // current data.
      s->ResetSollzeit();
      s->ResetAKBZM();
      // cs, the class of the section's own time kind, selects BZM and AK. The bucket class k below
      // comes instead from the work place's mapping of the AA number, so the two can differ.
      const uint8_t cs = za ? za->GetKlasse(g, s->GetZeitart(g)) : 0;
      const float bzm = s->GetBZM(cs);
      // Written as !(bzm > 0), so a zero, negative or NaN BZM also skips the section.
      if (!(bzm > 0.0f)) continue;
      const tZA* z = za ? za->GetZA(g, ap->GetZeitart(s->GetAANr())) : nullptr;
      if (!z) continue;
      const uint8_t k = z->GetKlasse();
      float* ziel = nullptr;
      switch (k) {
        case 1: ziel = &a.trg; break;
        case 4: ziel = &a.tnb; break;
        case 5: ziel = &a.thb; break;
        case 9: ziel = &a.tnu; break;
        case 10: ziel = &a.thu; break;
        case 14: ziel = &a.tw; break;
        // Classes 11 and 12 add the bare target time, without / BZM * AK.
        case 11: Add(a.SummeN, s->GetSollzeit(11)); break;
        case 12: Add(a.SummeF, s->GetSollzeit(12)); break;
        default: break;
      }
      // For example, target 12, BZM 4 and AK 2 add 6 to the chosen class sum.
      if (ziel) Add(*ziel, Vorgabe(s->GetSollzeit(k), bzm, s->GetAK(cs)));
    }
    CalcAuswertungZuschlaege(a, g, parameter, study->GetZusZeitenTg().GetSumme(),
                             study->GetZusZeitenTrg().GetSumme(), study->MitZusatzzeiten);
  }
  // After the surcharges: the tariff rule above used the working values of the previous
  // evaluation.
  parameter.TarifBasis = a.tg;
  // The tariff part is tnu + thu.
  parameter.TarifAnteil = static_cast<float>(static_cast<Ext>(a.tnu) + a.thu);
}

void CalcAuswertungZuschlaege(tAuswertung& a, uint8_t listKind, const tParameter& p, float zusatzTg,
                              float zusatzTr, uint8_t mitZusatzzeiten) {
  const bool mensch = listKind == kMensch;
  const Ext zer = p.GetZer(), zvp = p.GetZvp(), zvs = p.GetZvs(), zsonst = p.GetZsonst();
  const Ext zflex = p.GetZflex(), zrer = p.GetZrer(), zrv = p.GetZrv();

  // tg is the sum of every class sum except trg, which is setup time.
  a.tg = static_cast<float>(static_cast<Ext>(a.tnb) + a.thb + a.tnu + a.thu + a.tw);
  a.trgOhneZusatz = a.trg;
  // Additional times apply only to a human work place and may be negative; the results are clamped
  // at 0.
  if (mensch && mitZusatzzeiten != 0) {
    Add(a.tg, zusatzTg);
    if (a.tg < 0) a.tg = 0;
    Add(a.trg, zusatzTr);
    if (a.trg < 0) a.trg = 0;
  }
  const Ext tg = a.tg;

  a.ter = mensch ? static_cast<float>(zer * tg / 100) : 0.0f;
  // Waiting-time credit: tw is deducted from ter, with a floor of 0. For example, ter 8 and tw 3
  // leave 5, while tw 10 leaves 0.
  if (p.GetWartezeitAnrechnung() && mensch)
    a.ter = a.tw > a.ter ? 0.0f : static_cast<float>(static_cast<Ext>(a.ter) - a.tw);
  a.tvp = mensch ? static_cast<float>(zvp * tg / 100) : 0.0f;
  // tvs and tsonst are taken for machine and material places too.
  a.tvs = static_cast<float>(zvs * tg / 100);
  a.tsonst = static_cast<float>(zsonst * tg / 100);

  Ext flex = 0;
  const struct {
    int schalter;
    float wert;
  } flexWerte[] = {{0, a.tnb}, {1, a.thb}, {2, a.tnu}, {3, a.thu}, {7, a.tw}};
  for (const auto& f : flexWerte)
    if (p.GetFlexSchalter(f.schalter)) flex += zflex * f.wert / 100;
  a.tflex = static_cast<float>(flex);

  Ext u = 0;
  if (mensch) {
    Ext basis = static_cast<Ext>(a.tnu) + a.thu;
    // Zunbe goes on tnu + thu, plus tw when that setting is on.
    if (p.GetZunbeAufWartezeit()) basis += a.tw;
    a.tunbe = static_cast<float>(p.GetZunbe() * basis / 100);
    u = a.tunbe;
    // When the setting is on, the Zunbe amount itself takes the four surcharges. For example,
    // tunbe 10 at 20 % gives u 12, while a.tunbe stays 10.
    if (p.GetZunbeVerzuschlagt()) u += (zer + zvp + zvs + zsonst) * a.tunbe / 100;
  } else {
    a.tunbe = 0;
  }

  a.te = static_cast<float>(tg + a.ter + a.tvp + a.tvs + a.tsonst + u);
  // Switch 5 replaces the per-class flex amount with Zflex on the whole te; for example, te 120 at
  // 5 % gives tflex 6 and te 126.
  if (p.GetFlexSchalter(5)) a.tflex = static_cast<float>(zflex * a.te / 100);
  Add(a.te, a.tflex);

  const Ext trg = a.trg;
  a.tr = static_cast<float>(mensch ? trg + (zrer + zrv) * trg / 100 : trg + zrv * trg / 100);
  // Switch 6 puts Zflex on trg; a.tflex is not changed.
  if (p.GetFlexSchalter(6)) Add(a.tr, zflex * trg / 100);
}

float ConvertToTeEinheit(float value) {
  // The unit comes from the display setting teeinheit.
  return static_cast<float>(ConvertHMValue(static_cast<uint16_t>(TeDisplaySettings().teeinheit), value));
}

long double ConvertHMValueUnit(uint16_t unit, long double value) { return ConvertHMValue(unit, value); }

long double ConvertFormularZeit(float value) {
  return StudyEinstKalk().EinheitinFormular ? static_cast<long double>(ConvertToTeEinheit(value)) : value;
}

void FormatAuswertungWert(int width, int decimals, QString& text, double value) {
  FloatToStrWidth(width, decimals, text, value);
  // The text is cut to 80 characters.
  if (text.size() > 80) text.truncate(80);
}
