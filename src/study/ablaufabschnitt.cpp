/*
 * A sequence section gathers the measurement points of one sequence step, by number, from a shared
 * point list. On top of the epsilon series it inherits, it works out the workers count AK, the
 * quantity BZM, the rating LG and the target time from those points' chain values. MPListe holds
 * every point and OhneKennung the unmarked ones, and MitKennung picks which sum GetSumme gives.
 * After a load, Connect wires the point list, texts, base values and rating settings and rebuilds
 * OhneKennung. Target time, rating and AK/BZM are cached behind flags that changes of points, base
 * values or settings clear. Several stored forms are read by their own registered loaders, and a
 * subclass adds a time kind of its own for sections without a text entry.
 */
#include "study/ablaufabschnitt.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "base/stream/loadingfile.h"
#include "base/lang/messages.h"
#include "base/stream/streamregistry.h"
#include "masterdata/einstkalk.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/zusatzdaten.h"
#include "study/ablauftext.h"
#include "study/mpliste.h"
#include "study/studyaccess.h"
#include "base/stream/tvstream.h"
#include "study/studyfloat.h"

namespace {

using Ext = long double;

// Each expression of the rating, target-time and workers calculations is evaluated in extended
// precision and only its result is stored as a single (one rounding per stored value).
float Single(Ext x) { return static_cast<float>(x); }

// These are the classes that carry a rating: GetLG returns 100 for any other, and rating modes 5
// and 6 average ratings only for these.
bool IsLGKlasse(uint8_t klasse) { return klasse == 0 || klasse == 1 || klasse == 4 || klasse == 5; }

// Whole number nearest to v, halves to the even neighbour.
int RundeGerade(double v) {
  // The current rounding mode is saved and put back, so callers keep theirs; nearbyint then rounds
  // 2.5 to 2 and 3.5 to 4.
  const int old = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(v);
  std::fesetround(old);
  return static_cast<int>(r);
}

}  // namespace

// These classes take the epsilon allowance in GetSollzeit and, under mode word 0, are the ones
// whose target time is not multiplied by the count of measurements.
bool IsZuschlagsKlasse(uint8_t klasse) {
  return klasse == 4 || klasse == 5 || klasse == 9 || klasse == 10 || klasse == 14;
}

QString KettenFehlerText(uint16_t aaNr) {
  QString text = QStringLiteral("Ablaufabschnitt: ") + QString::number(aaNr) + QStringLiteral("\r\r") +
                 QStringLiteral("Es wurde ein Fehler bei der Verkettung der Unterbrechungen festgestellt. "
                                "Bitte wenden Sie sich an die BRELOX-Hotline.");
  QString datei;
  GetLoadingFileName(datei);
  // The study's file name is put in front only when GetLoadingFileName yields one.
  if (!datei.isEmpty()) text = QStringLiteral("Zeitstudie: ") + datei + u'\r' + text;
  return text;
}

// ------------------------------------------------------------------ construction

tAblaufabschnitt::tAblaufabschnitt(uint16_t aaNr, uint16_t bemerkungNr, tMPListe* mpListe,
                                   tAblauftextListe* texte, float ak, float bzm,
                                   tGrundwerte* grundwerte, tLGEinstellung* lgEinstellung)
    : tEpsilon(grundwerte),
      AANr(aaNr),
      AKKey(ak),
      BZMKey(bzm),
      BemerkungNr(bemerkungNr),
      Punkte(mpListe),
      Texte(texte),
      LGEinst(lgEinstellung),
      Zusatz(std::make_unique<tZusatzAAErgaenzung>()) {}

// The loading constructor leaves the fields to the Load methods; Zusatz is made here because Load,
// Store and SearchText call it without a check.
tAblaufabschnitt::tAblaufabschnitt(LoadingTag t)
    : tEpsilon(t), Zusatz(std::make_unique<tZusatzAAErgaenzung>(t)) {}

tAblaufabschnitt::~tAblaufabschnitt() = default;

// Gives nullptr until a point list is connected; the loops below skip such points.
tMesspunkt* tAblaufabschnitt::Punkt(int k) const { return Punkte ? Punkte->GetMesspunkt(k) : nullptr; }

// Target time and AK/BZM both read the base values, so both caches are dropped.
void tAblaufabschnitt::SetGrundwerte(tGrundwerte* grundwerte) {
  tEpsilon::SetGrundwerte(grundwerte);
  SollBerechnet = false;
  AKBZMBerechnet = false;
}

// The rating settings steer only the target time (fill mode), so only its cache is dropped.
void tAblaufabschnitt::SetLGEinstellung(tLGEinstellung* settings) {
  LGEinst = settings;
  SollBerechnet = false;
}

// ------------------------------------------------------------------ stored forms

void tAblaufabschnitt::LoadKopf(tTVStream& s) {
  // Reads the header that every stored form starts with, in the order StoreFelder writes it.
  Reserve1 = s.ReadU16();
  SummeAlle = s.ReadI32();
  Berechnet = s.ReadU8();
  Undo = s.ReadU8();
  EpsilonCache = s.ReadSingle();
  // A cached epsilon that is no number is worked out again (the program stores only finite ones;
  // n' may be infinite for a target of 0 and reads as 0).
  if (!std::isfinite(EpsilonCache)) {
    EpsilonCache = 0.0f;
    Berechnet = 0;
  }
  LetzterWert = s.ReadI32();
  NStrich = s.ReadSingle();
  AANr = s.ReadU16();
}

void tAblaufabschnitt::LoadEFG(tTVStream& s) {
  // A count above kMaxEFGWerte marks the stream with a read error, keeping any earlier status, and
  // leaves the list empty; a count of 0 yields kMaxEFGWerte zeros.
  const uint8_t count = s.ReadU8();
  EFGWerte.clear();
  if (count > kMaxEFGWerte) {
    if (s.GetStatus() == 0) s.Status = streamstatus::ReadError;
    return;
  }
  for (int i = 0; i < count; ++i) EFGWerte.push_back(ReadStudyFloat(s, kStudieFehlerKeineZahlAbschnitt));
  if (count == 0) EFGWerte.assign(kMaxEFGWerte, 0.0f);
}

void tAblaufabschnitt::Load21006Felder(tTVStream& s) {
  LoadKopf(s);
  // This form has float keys and no fixed AK/BZM; the fixed flags are cleared, so AK and BZM are
  // worked out from the points.
  AKKey = ReadStudyFloat(s, kStudieFehlerKeineZahlAbschnitt);
  BZMKey = ReadStudyFloat(s, kStudieFehlerKeineZahlAbschnitt);
  SummeOhneKennung = s.ReadI32();
  MitKennung = s.ReadU8();
  LoadEFG(s);
  // After a failed influence-factor read, nothing more is taken from the stream.
  if (s.GetStatus() != 0) return;
  MPListe.Load(s);
  Reserve2 = s.ReadU16();
  ReserveF = s.ReadSingle();
  BemerkungNr = s.ReadU16();
  Zusatz->Load(s);
  AKFest = 0;
  BZMFest = 0;
  AKBZMBerechnet = false;
}

void tAblaufabschnitt::Load20010Felder(tTVStream& s) {
  LoadKopf(s);
  // Here AK is stored as a 16-bit whole number, and the points come in two lists that are joined
  // into MPListe; the fields this form does not read get fixed defaults.
  AKKey = s.ReadU16();
  BZMKey = ReadStudyFloat(s, kStudieFehlerKeineZahlAbschnitt);
  SummeOhneKennung = s.ReadI32();
  MitKennung = s.ReadU8();
  LoadEFG(s);
  if (s.GetStatus() != 0) return;
  MPListe.Load(s);
  tMPNrListe zweite(kLoading);
  zweite.Load(s);
  for (int i = 1; i <= zweite.GetAnzahl(); ++i) MPListe.Add(zweite.GetNr(i));
  Reserve2 = 0;
  ReserveF = 1.0f;
  BemerkungNr = 0;
  AKFest = 0;
  BZMFest = 0;
  AKBZMBerechnet = false;
}

void tAblaufabschnitt::Load(tTVStream& s) {
  // The current form is the 21006 fields followed by the fixed flags and the fixed AK and BZM.
  Load21006Felder(s);
  if (s.GetStatus() != 0) return;
  AKFest = s.ReadU8();
  BZMFest = s.ReadU8();
  AK = ReadStudyFloat(s, kStudieFehlerKeineZahlAbschnitt);
  BZM = ReadStudyFloat(s, kStudieFehlerKeineZahlAbschnitt);
}

std::unique_ptr<tStreamable> tAblaufabschnitt::Load21006(tTVStream* s) {
  // A nil stream gives a section with only the loading constructor's state.
  auto p = std::make_unique<tAblaufabschnitt>(kLoading);
  if (s) p->Load21006Felder(*s);
  return p;
}

std::unique_ptr<tStreamable> tAblaufabschnitt::Load20010(tTVStream* s) {
  auto p = std::make_unique<tAblaufabschnitt>(kLoading);
  if (s) p->Load20010Felder(*s);
  return p;
}

// Writes the fields in exactly the order LoadKopf, Load21006Felder and Load read them; OhneKennung
// and the caches other than epsilon are not stored.
void tAblaufabschnitt::StoreFelder(tTVStream& s) const {
  s.WriteU16(Reserve1);
  s.WriteI32(SummeAlle);
  s.WriteU8(Berechnet);
  s.WriteU8(Undo);
  s.WriteSingle(EpsilonCache);
  s.WriteI32(LetzterWert);
  s.WriteSingle(NStrich);
  s.WriteU16(AANr);
  s.WriteSingle(AKKey);
  s.WriteSingle(BZMKey);
  s.WriteI32(SummeOhneKennung);
  s.WriteU8(MitKennung);
  s.WriteU8(static_cast<uint8_t>(EFGWerte.size()));
  for (float v : EFGWerte) s.WriteSingle(v);
  MPListe.Store(s);
  s.WriteU16(Reserve2);
  s.WriteSingle(ReserveF);
  s.WriteU16(BemerkungNr);
  Zusatz->Store(s);
  s.WriteU8(AKFest);
  s.WriteU8(BZMFest);
  s.WriteSingle(AK);
  s.WriteSingle(BZM);
}

void tAblaufabschnitt::Store(tTVStream& s) const { StoreFelder(s); }

int16_t tAblaufabschnitt::SearchText(const QString& text, bool ignoreCase) {
  // Gives 0 when the supplementary data hold the text, otherwise the result of the text entry with
  // this section's number, and -1 without one.
  if (Zusatz->SearchText(text, ignoreCase) != -1) return 0;
  if (Texte) {
    if (tAblauftext* t = Texte->FindNr(AANr)) return t->SearchText(text, ignoreCase);
  }
  return -1;
}

// ------------------------------------------------------------------ the series

void tAblaufabschnitt::AddWert(int32_t value) {
  SummeAlle = Add32(SummeAlle, value);
  // The last value is kept so that UndoWert can take it off the sum again.
  LetzterWert = value;
  tEpsilon::AddWert(value);
}

void tAblaufabschnitt::UndoWert() {
  // IsUndoErlaubt comes from the epsilon series; without it neither the sum nor the series
  // changes.
  if (!IsUndoErlaubt()) return;
  SummeAlle = Sub32(SummeAlle, LetzterWert);
  tEpsilon::UndoWert();
}

void tAblaufabschnitt::Reset() {
  // Clears points, sums and every cache, so the section is built up again from AddMesspunkt calls.
  SummeAlle = 0;
  SummeOhneKennung = 0;
  EpsilonCache = 0.0f;
  MPListe.FreeAll();
  OhneKennung.FreeAll();
  SollBerechnet = false;
  AKBZMBerechnet = false;
  LGAufgefuellt = false;
  tEpsilon::Reset();
}

// MitKennung chooses between the sum over all points and the sum over the unmarked ones.
int32_t tAblaufabschnitt::GetSumme() const { return MitKennung ? SummeAlle : SummeOhneKennung; }

uint16_t tAblaufabschnitt::GetAnzahl() const { return static_cast<uint16_t>(AktListe().GetAnzahl()); }

int32_t tAblaufabschnitt::GetWert(int i) const {
  const uint16_t k = AktListe().GetNr(i);
  // A list entry of 0, or no connected point list, reads as 0.
  return (k && Punkte) ? Punkte->GetEZKette(k) : 0;
}

float tAblaufabschnitt::GetWertBZM(int i) const {
  const uint16_t k = AktListe().GetNr(i);
  return (k && Punkte) ? Punkte->GetBZMKette(k) : 0.0f;
}

float tAblaufabschnitt::CalcEpsilon() {
  // Without epsilon the result is 0, but the standard deviation is still taken so that GetStdAbw
  // has one.
  if (GetGrundwerte() && GetGrundwerte()->GetOhneEpsilon()) {
    StdAbwCache = tEpsilon::GetStdAbw();
    return 0.0f;
  }
  // Berechnet guards the cache; SetMitKennung clears it when the list switches.
  if (IsBerechnet()) return EpsilonCache;
  EpsilonCache = tEpsilon::CalcEpsilon();
  StdAbwCache = tEpsilon::GetStdAbw();
  return EpsilonCache;
}

float tAblaufabschnitt::GetStdAbw() {
  if (!IsBerechnet()) CalcEpsilon();
  return StdAbwCache;
}

bool tAblaufabschnitt::SetMitKennung(bool value) {
  const bool old = MitKennung != 0;
  // The old value is returned so callers can put it back, as LGAuffuellen does.
  if (old != value) {
    MitKennung = value ? 1 : 0;
    SetBerechnet(false);
  }
  return old;
}

void tAblaufabschnitt::RebuildOhneKennung() {
  // OhneKennung is not stored, so it is rebuilt from MPListe and each point's key mark.
  OhneKennung.FreeAll();
  for (int i = 1; i <= MPListe.GetAnzahl(); ++i) {
    const uint16_t k = MPListe.GetNr(i);
    const tMesspunkt* p = Punkt(k);
    if (p && p->GetKennung() == 0) OhneKennung.Add(k);
  }
}

void tAblaufabschnitt::Connect(tMPListe* mpListe, tAblauftextListe* texte, tGrundwerte* grundwerte,
                               tLGEinstellung* lgEinstellung) {
  Punkte = mpListe;
  Texte = texte;
  // The base values are set on the epsilon series directly, so unlike SetGrundwerte this leaves
  // the cache flags as they are.
  tEpsilon::SetGrundwerte(grundwerte);
  LGEinst = lgEinstellung;
  RebuildOhneKennung();
}

void tAblaufabschnitt::AddMesspunkt(int k) {
  // The caches are dropped before the point is checked, so even an unknown number invalidates
  // them.
  SollBerechnet = false;
  LGAufgefuellt = false;
  AKBZMBerechnet = false;
  const tMesspunkt* p = Punkt(k);
  if (!p) return;
  const int32_t e = Punkte->GetEZKette(k);
  AddWert(e);
  MPListe.Add(static_cast<uint16_t>(k));
  // Marked points count only in SummeAlle and MPListe; unmarked ones also go into SummeOhneKennung
  // and OhneKennung.
  if (p->GetKennung() == 0) {
    SummeOhneKennung = Add32(SummeOhneKennung, e);
    OhneKennung.Add(static_cast<uint16_t>(k));
  }
}

// ------------------------------------------------------------------ time kinds

void tAblaufabschnitt::SetZeitart(uint8_t zaListe, uint8_t zeitart) {
  // The time kind lives in the text entry with this section's number, one per time-kind group
  // zaListe; without a text list only the cache is dropped.
  if (Texte) Texte->SetZeitart(AANr, zaListe, zeitart);
  SollBerechnet = false;
}

uint8_t tAblaufabschnitt::GetZeitart(uint8_t zaListe) const {
  // Returns 19 when no text list is connected.
  return Texte ? Texte->GetZeitart(AANr, zaListe) : 19;
}

void tAblaufabschnitt::GetAAKey(tAAKey& key) const {
  // The key holds the stored key values, not the worked-out AK and BZM.
  key.AANr = AANr;
  key.BemerkungNr = BemerkungNr;
  key.BZM = BZMKey;
  key.AK = AKKey;
}

// ------------------------------------------------------------------ workers and quantity

void tAblaufabschnitt::CalcAKBZM(uint8_t klasse) {
  // The values carry over from point to point, starting from the base values' defaults. A point's
  // chain AK or BZM replaces them when non-zero, or always under option bit 3, and a negative
  // quantity -x becomes 1/x (-4 gives 0.25). When MitKennung is off, marked points still update
  // the carried values but add nothing.
  const bool bit3 = GetGrundwerte() && GetGrundwerte()->GetOptionBit3();
  const bool einfach = !GetGrundwerte() || GetGrundwerte()->Byte1 == 0;
  const bool summieren = GetGrundwerte() && GetGrundwerte()->CheckZAKlasse(klasse);
  float a = GetGrundwerte() ? static_cast<float>(GetGrundwerte()->AnzahlVorgabe) : 1.0f;
  float b = GetGrundwerte() ? GetGrundwerte()->MengeVorgabe : 1.0f;
  if (b == 0.0f) b = 1.0f;
  float sa = 0, sb = 0, t = 0, sbw = 0, saw = 0;
  bool bzmNull = false;
  for (int i = 1; i <= MPListe.GetAnzahl(); ++i) {
    const uint16_t k = MPListe.GetNr(i);
    const tMesspunkt* p = Punkt(k);
    if (!p) continue;
    const float ak = Punkte->GetAKKette(k);
    if (ak != 0.0f || bit3) a = ak;
    const float bz = Punkte->GetBZMKette(k);
    if (bz != 0.0f || bit3) b = bz < 0.0f ? 1.0f / std::fabs(bz) : bz;
    if (!MitKennung && p->GetKennung() != 0) continue;
    // In the plain or summed case, AK is the mean of the carried values, and BZM is their mean, or
    // their sum when CheckZAKlasse accepts the class.
    if (einfach || summieren) {
      sa += a;
      sb += b;
    } else {
      // Otherwise each point is weighted by its rated time w = EZ * LG / 100: AK = sum(w*a)/sum(w)
      // and BZM = sum(w)/sum(w/b). Example: w 60 with a 1, b 2 and w 40 with a 2, b 4 give AK
      // 140/100 = 1.4 and BZM 100/(30+10) = 2.5.
      const float w = Single(static_cast<Ext>(Punkte->GetEZKette(k)) * Punkte->GetLGKette(k, klasse) / 100);
      t += w;
      // A chain quantity of 0 (taken as it is under option bit 3) would divide by 0: the
      // weighted quantity then falls back to 1.0 below.
      if (b == 0.0f)
        bzmNull = true;
      else
        sbw = Single(sbw + static_cast<Ext>(w) / b);
      saw = Single(saw + static_cast<Ext>(w) * a);
    }
  }
  float rAK = 1.0f, rBZM = 1.0f;
  const int n = GetAnzahl();
  if (n > 0) {
    if (einfach || summieren) {
      rAK = sa / static_cast<float>(n);
      rBZM = summieren ? sb : sb / static_cast<float>(n);
    } else {
      rAK = t != 0.0f ? saw / t : 0.0f;
      rBZM = (sbw != 0.0f && !bzmNull) ? t / sbw : 0.0f;
    }
    // A result that is not finite or is 0 becomes 1, as does every result when the section has no
    // points.
    if (!std::isfinite(rAK) || rAK == 0.0f) rAK = 1.0f;
    if (!std::isfinite(rBZM) || rBZM == 0.0f) rBZM = 1.0f;
  }
  // Fixed values are kept, but AKBZMBerechnet is set anyway, so the next call does not recompute.
  if (!AKFest) AK = rAK;
  if (!BZMFest) BZM = rBZM;
  AKBZMBerechnet = true;
}

float tAblaufabschnitt::GetAK(uint8_t klasse) {
  // The class is used only when the cache is empty; a later call with another class returns the
  // cached value until the cache is dropped.
  if (!AKFest && !AKBZMBerechnet) CalcAKBZM(klasse);
  return AK;
}

float tAblaufabschnitt::GetBZM(uint8_t klasse) {
  if (!BZMFest && !AKBZMBerechnet) CalcAKBZM(klasse);
  return BZM;
}

void tAblaufabschnitt::UebertrageAKBZM() {
  // Writes the carried AK and BZM, each starting from 1, onto each point of the section and its
  // chain. A zero chain value keeps the carried one, and under option bit 3 the quantities stay as
  // they are.
  if (!Punkte) return;
  const bool bit3 = GetGrundwerte() && GetGrundwerte()->GetOptionBit3();
  float a = 1.0f, b = 1.0f;
  for (int i = 1; i <= MPListe.GetAnzahl(); ++i) {
    const int k = MPListe.GetNr(i);
    if (!Punkt(k)) continue;
    const float ak = Punkte->GetAKKette(k);
    if (ak != 0.0f) a = ak;
    const float bz = Punkte->GetBZMKette(k);
    if (bz != 0.0f) b = bz;
    // The chain from k, forward only: a link that does not point beyond the current position
    // ends it, so a damaged chain cannot loop.
    int pos = k;
    while (tMesspunkt* p = Punkt(pos)) {
      p->SetAK(a);
      if (!bit3) p->SetBZM(b);
      const int d = p->GetVerkettung();
      if (d <= pos) break;
      pos = d;
    }
  }
}

// ------------------------------------------------------------------ rating and target time

float tAblaufabschnitt::GetSollzeit(uint8_t klasse, bool ohneEpsilonausgleich) {
  // The cache ignores both arguments: the first call after a drop decides the class and whether
  // epsilon is balanced.
  if (SollBerechnet) return SollCache;
  const Ext m = GetMittelwert();
  const uint16_t modus = LGEinst ? LGEinst->AuffuellModus : 1;
  float r = 100.0f;
  float p = 0.0f;
  // In modes 5 and 6 the rating is the plain mean of the set chain ratings of unmarked points.
  // Mode 5 takes this section's points and mode 6 every point of the list whose UB mark is at most
  // 1. The rating is 100 when there are none or when the class carries no rating.
  if (modus == 5 || modus == 6) {
    float sum = 0.0f;
    int cnt = 0;
    const auto zaehle = [&](int k) {
      const tMesspunkt* mp = Punkt(k);
      if (!mp || mp->GetKennung() != 0 || !Punkte->IsLGGesetztKette(k)) return;
      sum = Single(sum + static_cast<Ext>(Punkte->GetLGKette(k, klasse)));
      ++cnt;
    };
    if (IsLGKlasse(klasse) && Punkte) {
      if (modus == 5) {
        for (int i = 1; i <= MPListe.GetAnzahl(); ++i) zaehle(MPListe.GetNr(i));
      } else {
        for (int k = 1; k <= Punkte->Count(); ++k)
          if (Punkte->GetMesspunkt(k)->GetUBKennung() <= 1) zaehle(k);
      }
    }
    r = cnt ? Single(static_cast<Ext>(sum) / cnt) : 100.0f;
    p = Single(m * r / 100);
  } else if (!GetGrundwerte() || GetGrundwerte()->Byte0 == 0) {
    // In the time-weighted case the target is sum(EZ * LG) / 100 per unmarked point, and the
    // rating is its ratio to the mean m. Example: EZ 50 at LG 100 and EZ 150 at LG 120 give 23000
    // / 100 / 2 = 115, and with m = 100 a rating of 115.
    float sum = 0.0f;
    int j = 0;
    for (int i = 1; i <= MPListe.GetAnzahl(); ++i) {
      const int k = MPListe.GetNr(i);
      const tMesspunkt* mp = Punkt(k);
      if (!mp || mp->GetKennung() != 0) continue;
      sum = Single(sum + static_cast<Ext>(Punkte->GetEZKette(k)) * Punkte->GetLGKette(k, klasse));
      ++j;
    }
    p = j ? Single(static_cast<Ext>(sum) / 100 / j) : 0.0f;
    // A mean of 0 cannot carry a rating: 100 then, never a division by 0.
    r = (p > 0.0f && m != 0) ? Single(p / m * 100) : 100.0f;
  } else {
    // Otherwise the rating is the plain mean of the unmarked points' ratings and the target is m *
    // r / 100; ratings 100 and 120 with m = 100 give 110.
    float sum = 0.0f;
    int j = 0;
    for (int i = 1; i <= MPListe.GetAnzahl(); ++i) {
      const int k = MPListe.GetNr(i);
      const tMesspunkt* mp = Punkt(k);
      if (!mp || mp->GetKennung() != 0) continue;
      sum = Single(sum + static_cast<Ext>(Punkte->GetLGKette(k, klasse)));
      ++j;
    }
    r = j ? Single(static_cast<Ext>(sum) / j) : 100.0f;
    p = Single(m * r / 100);
  }
  const tEinstKalk& einst = StudyEinstKalk();
  // A fraction below the limit drops and any other raises the rating: with a limit of 0.5, 112.4
  // becomes 112 and 112.6 becomes 113. The target is then taken from m again, in the time-weighted
  // case too.
  if (einst.LGRundungAktiv) {
    const float t = std::trunc(r);
    r = (static_cast<Ext>(r) - t < einst.LGRundungsgrenze) ? t : t + 1.0f;
    p = Single(m * r / 100);
  }
  SollBerechnet = true;
  // The rating is cached before the count and epsilon steps, so GetLG returns it unscaled.
  LGCache = r;
  const uint16_t modusWort = GetGrundwerte() ? GetGrundwerte()->Modus : 0;
  // Mode word 2 always, and mode word 0 only outside the allowance classes, scales the target by
  // the count: 115 with 4 measurements gives 460.
  if (modusWort == 2 || (modusWort == 0 && !IsZuschlagsKlasse(klasse)))
    p = Single(static_cast<Ext>(p) * GetAnzahl());
  if (!ohneEpsilonausgleich && !(GetGrundwerte() && GetGrundwerte()->GetOhneEpsilon()) &&
      einst.Epsilonausgleich && modusWort != 2 &&
      IsZuschlagsKlasse(klasse)) {
    const Ext e = CalcEpsilon();
    const Ext ziel = einst.Epsilonvorgabe;
    // Only an epsilon above the target value adds: with p 100, epsilon 8 and target 5, the
    // difference form gives 103 and the other 108.
    if (e > ziel) p = Single(einst.Diffzuschlag ? p + (e - ziel) * p / 100 : p + e * p / 100);
  }
  SollCache = p;
  return p;
}

float tAblaufabschnitt::GetLG(uint8_t klasse) {
  // Called for its cache of the rating; the target time itself is not used here.
  GetSollzeit(klasse);
  return IsLGKlasse(klasse) ? LGCache : 100.0f;
}

// ------------------------------------------------------------------ filling ratings

void tAblaufabschnitt::LGAuffuellen() {
  // Runs once until AddMesspunkt or Reset clears the flag. The section switches to all points,
  // marked ones too, and restores the old choice at the end.
  if (LGAufgefuellt || !Punkte) return;
  LGAufgefuellt = true;
  SollBerechnet = false;
  const bool alt = SetMitKennung(true);

  // The points of every measurement, its chain walked forward only.
  std::vector<tMesspunkt*> liste;
  bool kettenFehler = false;
  for (int i = 1; i <= MPListe.GetAnzahl(); ++i) {
    const int k = MPListe.GetNr(i);
    tMesspunkt* erster = Punkt(k);
    if (!erster) continue;
    liste.push_back(erster);
    int pos = k;
    int d = erster->GetVerkettung();
    // Each chain is walked forward only. A link at or before the start point, when that point has
    // a UB mark, counts as a chain error, reported once for the section after the walk.
    while (d > 0 && d <= Punkte->Count()) {
      if (d <= pos) {
        if (d <= k && erster->GetUBKennung() != 0) kettenFehler = true;
        break;
      }
      tMesspunkt* p = Punkte->GetMesspunkt(d);
      liste.push_back(p);
      pos = d;
      d = p->GetVerkettung();
    }
  }
  if (kettenFehler) ShowError(KettenFehlerText(AANr));

  // Points are ordered by FZ; equal ones keep their collection order.
  std::stable_sort(liste.begin(), liste.end(),
                   [](const tMesspunkt* a, const tMesspunkt* b) { return a->FZ < b->FZ; });

  const uint16_t modus = LGEinst ? LGEinst->AuffuellModus : 1;
  const uint16_t variante = LGEinst ? LGEinst->AuffuellVariante : 2;
  const uint8_t standard = LGEinst ? LGEinst->StandardLG : 100;
  // Modes 5 and 6 fill nothing: every point of the whole list without a set rating gets 0. Other
  // modes fill this section's points, forward in mode 3 and backward otherwise.
  if (modus == 5 || modus == 6) {
    for (int k = 1; k <= Punkte->Count(); ++k) {
      tMesspunkt* p = Punkte->GetMesspunkt(k);
      if (!p->IsLGGesetzt()) p->LG = 0;
    }
  } else {
    LGListeAuffuellen(liste, modus == 3, variante, standard);
  }
  SetMitKennung(alt);
}

// Walks the list in the given direction. Nothing happens before the first rated point; from it on,
// an unset point takes the last rating seen and all ratings are summed. The points before it in
// walking order then get the value variante picks: 0 the standard, 1 100, 2 the rounded mean g, 3
// the first rating f. Any other variante leaves them.
void LGListeAuffuellen(const std::vector<tMesspunkt*>& liste, bool vorwaerts, uint16_t variante,
                       uint8_t standardLG) {
  const int n = static_cast<int>(liste.size());
  const auto at = [&](int pos) { return liste[static_cast<size_t>(pos - 1)]; };
  int e = 0;  // position of the first (forward) or last (backward) rated point
  int c = 0, f = 100, g = 100;
  long s = 0;
  const int first = vorwaerts ? 1 : n, last = vorwaerts ? n : 1, step = vorwaerts ? 1 : -1;
  for (int pos = first; n > 0 && pos != last + step; pos += step) {
    tMesspunkt* p = at(pos);
    if (e == 0) {
      if (!p->IsLGGesetzt()) continue;
      e = pos;
      c = p->LG;
      f = c;
      s = c;
      continue;
    }
    if (p->IsLGGesetzt())
      c = p->LG;
    else
      p->LG = static_cast<uint8_t>(c);
    s += c;
  }
  // Without any rated point every point is leading, and f and g are 100.
  if (e == 0) {
    f = 100;
    g = 100;
    e = vorwaerts ? n + 1 : 0;
  } else {
    // The mean counts the points from the first rated one on. Forward [-, 90, -, 110] gives e 2
    // and a sum of 90+90+110 = 290 over 3, so g = 97 and point 1 gets 97 under variante 2.
    g = RundeGerade(static_cast<double>(s) / (vorwaerts ? n - e + 1 : e));
  }
  int wert = -1;
  switch (variante) {
    case 0: wert = standardLG; break;
    case 1: wert = 100; break;
    case 2: wert = g; break;
    case 3: wert = f; break;
    default: return;
  }
  // Clamped so the value fits the byte rating.
  const uint8_t lg = static_cast<uint8_t>(std::clamp(wert, 0, 255));
  if (vorwaerts) {
    for (int pos = 1; pos < e; ++pos) at(pos)->LG = lg;
  } else {
    for (int pos = e + 1; pos <= n; ++pos) at(pos)->LG = lg;
  }
}

// ------------------------------------------------------------------ influence factors

float tAblaufabschnitt::GetEFGWert(int i) const {
  // Positions count from 1; beyond the stored values they read as 0.
  if (i < 1 || i > kMaxEFGWerte || i > GetEFGAnzahl()) return 0.0f;
  return EFGWerte[static_cast<size_t>(i - 1)];
}

void tAblaufabschnitt::SetEFGWert(int i, float value) {
  if (i < 1 || i > kMaxEFGWerte) return;
  // A 0 past the end changes nothing. A value past the end pads with zeros, and trailing zeros are
  // dropped, so [3, 0, 5] set at 3 to 0 leaves [3].
  if (value == 0.0f && i > GetEFGAnzahl()) return;
  if (GetEFGAnzahl() < i) EFGWerte.resize(static_cast<size_t>(i), 0.0f);
  EFGWerte[static_cast<size_t>(i - 1)] = value;
  while (!EFGWerte.empty() && EFGWerte.back() == 0.0f) EFGWerte.pop_back();
}

// ------------------------------------------------------------------ own time kind

tAblaufabschnittZA::tAblaufabschnittZA(uint16_t aaNr, uint16_t bemerkungNr, tMPListe* mpListe, float ak,
                                       float bzm, uint8_t zeitart, tGrundwerte* grundwerte,
                                       tLGEinstellung* lgEinstellung)
    : tAblaufabschnitt(aaNr, bemerkungNr, mpListe, nullptr, ak, bzm, grundwerte, lgEinstellung),
      Zeitart(zeitart) {}

void tAblaufabschnittZA::Store(tTVStream& s) const {
  // Writes the base form with the section's own time kind appended as one byte.
  tAblaufabschnitt::Store(s);
  s.WriteU8(Zeitart);
}

void tAblaufabschnittZA::Load(tTVStream& s) {
  tAblaufabschnitt::Load(s);
  Zeitart = s.ReadU8();
}

// The older forms are the old field sets followed by the own time kind; the fixed AK/BZM are not
// read.
std::unique_ptr<tStreamable> tAblaufabschnittZA::Load21007(tTVStream* s) {
  auto p = std::make_unique<tAblaufabschnittZA>(kLoading);
  if (s) {
    p->Load21006Felder(*s);
    p->Zeitart = s->ReadU8();
  }
  return p;
}

std::unique_ptr<tStreamable> tAblaufabschnittZA::Load20027(tTVStream* s) {
  auto p = std::make_unique<tAblaufabschnittZA>(kLoading);
  if (s) {
    p->Load20010Felder(*s);
    p->Zeitart = s->ReadU8();
  }
  return p;
}

void tAblaufabschnittZA::Connect(tMPListe* mpListe, tAblauftextListe* texte, tGrundwerte* grundwerte,
                                 tLGEinstellung* lgEinstellung) {
  tAblaufabschnitt::Connect(mpListe, texte, grundwerte, lgEinstellung);
  // A section with its own time kind gets a text entry with that kind when the list has none for
  // its number, so the text list answers for it from then on.
  if (texte && !texte->FindNr(AANr)) {
    auto text = std::make_unique<tAblauftext>(AANr, QString(), QString(), 0, tEFGCodes{},
                                              Zeitart, uint8_t{11}, uint8_t{10}, false);
    texte->Insert(std::unique_ptr<tStreamable>(text.release()));
  }
}

void tAblaufabschnittZA::SetZeitart(uint8_t zaListe, uint8_t zeitart) {
  // A non-zero group-0 kind is also kept here, for use while no text entry exists.
  if (zaListe == 0 && zeitart != 0) Zeitart = zeitart;
  tAblaufabschnitt::SetZeitart(zaListe, zeitart);
}

uint8_t tAblaufabschnittZA::GetZeitart(uint8_t zaListe) const {
  // The text entry wins; without one, group 0 falls back to the own kind, and any other case
  // returns 19.
  if (Texte && Texte->FindNr(AANr)) return tAblaufabschnitt::GetZeitart(zaListe);
  if (zaListe == 0 && Zeitart != 0) return Zeitart;
  return 19;
}

void RegisterAblaufabschnittClasses() {
  // Each stream class id is tied to its loader; the older ids go to the loaders of the older field
  // sets.
  RegisterStreamClass({kAblaufabschnittClassID, &CreateFromStream<tAblaufabschnitt>});
  RegisterStreamClass({kAblaufabschnitt21006ClassID, &tAblaufabschnitt::Load21006});
  RegisterStreamClass({kAblaufabschnitt20010ClassID, &tAblaufabschnitt::Load20010});
  RegisterStreamClass({kAblaufabschnittZAClassID, &CreateFromStream<tAblaufabschnittZA>});
  RegisterStreamClass({kAblaufabschnittZA21007ClassID, &tAblaufabschnittZA::Load21007});
  RegisterStreamClass({kAblaufabschnittZA20027ClassID, &tAblaufabschnittZA::Load20027});
}
