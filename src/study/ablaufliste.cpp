/*
 * Keeps the sequence sections of one work place in a sorted collection and routes measuring points
 * into them. KeyOf and compare set the order: orders 0 to 2 compare a tAAKey filled into each
 * section, and orders 3 to 5 compare the sections themselves. Key lookups go through BeginSuche
 * and EndSuche because search only works on the order-0 key. AddMesspunkt finds or makes the
 * point's section and its sequence text, and records time-kind changes in ZAGeaendert and
 * VorherigeZeitart. Connect hands every section the shared point list, texts, basic values and
 * rating settings; new sections reuse the stored point list and texts.
 */
#include "study/ablaufliste.h"

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/streamregistry.h"
#include "base/collections/stringcollection.h"
#include "masterdata/grundwerte.h"
#include "masterdata/zaliste.h"
#include "study/ablauftext.h"
#include "study/mpliste.h"
#include "study/studyaccess.h"
#include "base/stream/tvstream.h"

namespace {

int Cmp(float a, float b) { return a < b ? -1 : a > b ? 1 : 0; }
// Used for the null checks too: a bool promotes to int, so a null key sorts before any non-null
// one.
int Cmp(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

// Its result is compared with a text's time kind in UpdateAblauftext; a kind equal to it, or 0,
// may be overwritten there.
uint8_t GruppenStandard(uint8_t zaListe) { return static_cast<uint8_t>(GetZAStandardAnzahl(zaListe)); }

}  // namespace

tAblaufabschnitt* tAblaufListe::GetAblaufabschnitt(int i) const {
  if (i < 1 || i > Count()) return nullptr;
  // The dynamic_cast yields nullptr for an item that is not a section.
  return dynamic_cast<tAblaufabschnitt*>(At(i - 1));
}

void tAblaufListe::Store(tTVStream& s) const {
  tSortedCollection::Store(s);
  s.WriteU8(ZAGeaendert);
  s.WriteU8(VorherigeZeitart);
}

void tAblaufListe::Load(tTVStream& s) {
  // Reset before the base load so any sorting during it uses the order-0 key.
  SortOrder = 0;
  tSortedCollection::Load(s);
  ZAGeaendert = s.ReadU8();
  VorherigeZeitart = s.ReadU8();
  // Items that are no sections (a damaged file) are dropped.
  for (int i = Count() - 1; i >= 0; --i)
    if (!dynamic_cast<tAblaufabschnitt*>(At(i))) AtFree(i);
  // Sorted only after a clean read; a failed stream leaves the items as they were read.
  if (s.GetStatus() == 0) Sort();
}

bool tAblaufListe::Insert(std::unique_ptr<tStreamable>&& item) {
  if (!dynamic_cast<const tAblaufabschnitt*>(item.get())) return false;
  return tSortedCollection::Insert(std::move(item));
}

// The list holds sections only (Insert and Load refuse anything else), so the keys of the sort
// and the searches need no checked cast.
const void* tAblaufListe::KeyOf(const tStreamable* item) const {
  // In orders 3 to 5 the item itself is the key, and compare casts it back. SortKey is refilled on
  // each call, so the returned pointer stays valid as long as the section does.
  if (!item || SortOrder > 2) return item;
  const auto* a = static_cast<const tAblaufabschnitt*>(item);
  a->GetAAKey(a->SortKey);
  return &a->SortKey;
}

// Example in order 1: AA 5 and remark 0 in both, BZM 1.0 against 2.0, gives -1. AK only decides in
// order 2.
int tAblaufListe::compare(const void* const& k1, const void* const& k2) const {
  if (SortOrder <= 2) {
    const auto* a = static_cast<const tAAKey*>(k1);
    const auto* b = static_cast<const tAAKey*>(k2);
    if (!a || !b) return Cmp(a != nullptr, b != nullptr);
    int c = Cmp(a->AANr, b->AANr);
    if (c == 0) c = Cmp(a->BemerkungNr, b->BemerkungNr);
    if (c == 0 && SortOrder >= 1) c = Cmp(a->BZM, b->BZM);
    if (c == 0 && SortOrder == 2) c = Cmp(a->AK, b->AK);
    return c;
  }
  const auto* a = static_cast<const tAblaufabschnitt*>(static_cast<const tStreamable*>(k1));
  const auto* b = static_cast<const tAblaufabschnitt*>(static_cast<const tStreamable*>(k2));
  if (!a || !b) return Cmp(a != nullptr, b != nullptr);
  int c = 0;
  // Order 3 skips the text step. Without texts both strings are empty and compare equal, so the
  // first point decides.
  if (SortOrder == 4 || SortOrder == 5) {
    const QString ta = Texte ? (SortOrder == 4 ? Texte->GetCodeNr(a->AANr) : Texte->GetTextNr(a->AANr)) : QString();
    const QString tb = Texte ? (SortOrder == 4 ? Texte->GetCodeNr(b->AANr) : Texte->GetTextNr(b->AANr)) : QString();
    c = LocaleCompareStr(ta, tb);
  }
  if (c == 0) c = Cmp(a->GetErstesMP(), b->GetErstesMP());
  return c;
}

void tAblaufListe::SetSortOrder(uint8_t order) {
  // Orders above 5 are ignored, and an unchanged order costs no re-sort.
  if (order > 5 || order == SortOrder) return;
  SortOrder = order;
  Sort();
}

void tAblaufListe::Connect(tAblauftextListe* texte, tMPListe* punkte, tLGEinstellung* lgEinstellung,
                           tGrundwerte* grundwerte) {
  // Kept for the text orders of compare and for sections made later by NewAblaufabschnitt.
  Texte = texte;
  Punkte = punkte;
  ForEach([&](tAblaufabschnitt& a) { a.Connect(punkte, texte, grundwerte, lgEinstellung); });
}

uint8_t tAblaufListe::BeginSuche() {
  const uint8_t alt = SortOrder;
  // Text 1341 is shown only when the list really has to be re-sorted.
  if (alt != 0) {
    SetSortOrder(0);
    ShowInfo(GetLanguageText(1341));
  }
  return alt;
}

void tAblaufListe::EndSuche(uint8_t alt) { SetSortOrder(alt); }

// Order 0 compares AA number and remark number only, so the BZM and AK of the key do not affect
// the match. search reports a 0-based index, hence i + 1.
tAblaufabschnitt* tAblaufListe::FindAblaufabschnitt(const tAAKey& key) {
  const uint8_t alt = BeginSuche();
  int i = 0;
  tAblaufabschnitt* found = nullptr;
  if (search(&key, i)) found = GetAblaufabschnitt(i + 1);
  EndSuche(alt);
  return found;
}

tAblaufabschnitt* tAblaufListe::FindAANr(uint16_t aaNr) {
  const uint8_t alt = BeginSuche();
  tAAKey key;
  key.AANr = aaNr;
  int i = 0;
  tAblaufabschnitt* found = nullptr;
  // On a miss, the section at the position search reports is taken when its AA number matches.
  // That finds a section with this AA number but a different remark number.
  if (search(&key, i)) {
    found = GetAblaufabschnitt(i + 1);
  } else if (tAblaufabschnitt* a = GetAblaufabschnitt(i + 1); a && a->GetAANr() == aaNr) {
    found = a;
  }
  EndSuche(alt);
  return found;
}

// A linear scan in the current order, without re-sorting, so "first" depends on that order.
int tAblaufListe::IndexOfAANr(uint16_t aaNr, int bemerkungNr) const {
  for (int i = 1; i <= Count(); ++i) {
    const tAblaufabschnitt* a = GetAblaufabschnitt(i);
    if (a && a->GetAANr() == aaNr && (bemerkungNr < 0 || a->GetBemerkungNr() == bemerkungNr)) return i;
  }
  return 0;
}

uint8_t tAblaufListe::GetZeitart(uint16_t aaNr, uint8_t zaListe) {
  if (tAblaufabschnitt* a = FindAANr(aaNr)) return a->GetZeitart(zaListe);
  if (Texte) return Texte->GetZeitart(aaNr, zaListe);
  return 19;
}

void tAblaufListe::UpdateAblauftext(uint16_t aaNr, uint8_t zaListe, bool benutzt, uint8_t zeitart) {
  if (!Texte) return;
  if (tAblauftext* t = Texte->FindNr(aaNr)) {
    // Benutzt is only ever set here, never cleared. Only a text with an empty Text gets its kind
    // overwritten.
    t->Benutzt = (benutzt || t->Benutzt) ? 1 : 0;
    if (t->GetText().isEmpty() && zeitart != 0) {
      const uint8_t ist = t->Zeitarten[zaListe < 3 ? zaListe : 0];
      if (ist == 0 || ist == GruppenStandard(zaListe)) t->SetZeitart(zaListe, zeitart);
    }
    return;
  }
  // A new text has no code, text or EFG codes and the kinds 19, 11 and 10 for the human, machine
  // and material groups; a non-zero kind then replaces its group's entry.
  auto t = std::make_unique<tAblauftext>(aaNr, QString(), QString(), 0, tEFGCodes{}, uint8_t{19},
                                         uint8_t{11}, uint8_t{10}, benutzt);
  if (zeitart != 0) t->SetZeitart(zaListe, zeitart);
  Texte->Insert(std::unique_ptr<tStreamable>(t.release()));
}

tAblaufabschnitt* tAblaufListe::NewAblaufabschnitt(uint16_t aaNr, uint16_t bemerkungNr, tLGEinstellung* lg,
                                                   tGrundwerte* grundwerte, uint8_t zeitart,
                                                   uint8_t zaListe, float bzm, float ak) {
  // The sequence text is made or marked before the section exists.
  UpdateAblauftext(aaNr, zaListe, true, zeitart);
  std::unique_ptr<tAblaufabschnitt> a;
  // With texts a plain section is made; without texts a tAblaufabschnittZA, which holds its own
  // kind.
  if (Texte)
    a = std::make_unique<tAblaufabschnitt>(aaNr, bemerkungNr, Punkte, Texte, ak, bzm, grundwerte, lg);
  else
    a = std::make_unique<tAblaufabschnittZA>(aaNr, bemerkungNr, Punkte, ak, bzm, zeitart, grundwerte, lg);
  tAblaufabschnitt* p = a.get();
  // If Insert refuses, the temporary unique_ptr still owns the section and destroys it.
  if (!Insert(std::unique_ptr<tStreamable>(a.release()))) return nullptr;
  return p;
}

tAblaufabschnitt* tAblaufListe::AddMesspunkt(int i, uint8_t zeitart, tLGEinstellung* lg, tGrundwerte* grundwerte,
                                              uint8_t zaListe) {
  const tMesspunkt* p = Punkte ? Punkte->GetMesspunkt(i) : nullptr;
  if (!p) return nullptr;
  tAAKey key;
  p->GetAAKey(key);
  tAblaufabschnitt* a = FindAblaufabschnitt(key);
  // A new section's text was already handled inside NewAblaufabschnitt.
  if (a && Texte) {
    if (tAblauftext* t = Texte->FindNr(key.AANr))
      t->Benutzt = 1;
    else
      UpdateAblauftext(key.AANr, zaListe, true, zeitart);
  }
  if (!a) a = NewAblaufabschnitt(key.AANr, key.BemerkungNr, lg, grundwerte, zeitart, zaListe, key.BZM, key.AK);
  if (!a) return nullptr;
  // Kind 0 keeps the section's kind. VorherigeZeitart records the kind before this point, and
  // ZAGeaendert, once set, stays set.
  if (zeitart != 0) {
    const uint8_t ist = a->GetZeitart(zaListe);
    VorherigeZeitart = ist;
    if (zeitart != ist) {
      ZAGeaendert = 1;
      a->SetZeitart(zaListe, zeitart);
    }
  }
  a->AddMesspunkt(i);
  return a;
}

float tAblaufListe::GetLG(uint8_t zaListe, bool mitKlasse1) {
  const tZAListe* za = StudyZeitarten();
  float beobachtet = 0.0f, soll = 0.0f;
  int anzahl = 0;
  // Reset before and after the loop because the loop caches target times without the surcharge,
  // and that cache ignores class and flag. The catch block resets on exceptions too.
  ResetSollzeit();
  try {
    ForEach([&](tAblaufabschnitt& a) {
      const uint8_t klasse = za ? za->GetKlasse(zaListe, a.GetZeitart(zaListe)) : 0;
      // Sections of class 0, of unaffected classes, and of class 1 unless mitKlasse1 is set add
      // nothing to either sum.
      if (klasse == 0 || IsZAKlasseUnbeeinflussbar(klasse) || (klasse == 1 && !mitKlasse1)) return;
      const tGrundwerte* gw = a.GetGrundwerte();
      const uint16_t modus = gw ? gw->Modus : 0;
      // Each addition is done in extended precision and rounded back to float.
      beobachtet = static_cast<float>(beobachtet + static_cast<long double>(a.GetSumme()));
      // The work-place rating sums the target times without the epsilon surcharge.
      float p = a.GetSollzeit(klasse, true);
      if (modus == 1 || (modus == 0 && IsZuschlagsKlasse(klasse)))
        p = static_cast<float>(static_cast<long double>(p) * a.GetAnzahl());
      soll += p;
      ++anzahl;
    });
  } catch (...) {
    ResetSollzeit();
    throw;
  }
  ResetSollzeit();
  // Each sum is stored as a single; the quotient is evaluated in extended precision.
  if (anzahl > 0 && beobachtet > 0.0f) return static_cast<float>(static_cast<long double>(soll) * 100 / beobachtet);
  return 100.0f;
}

void tAblaufListe::ResetAll() {
  // Order 0 is restored before the sections are reset.
  SetSortOrder(0);
  ForEach([](tAblaufabschnitt& a) { a.Reset(); });
}

void tAblaufListe::DeleteEmpty() {
  // Walks backwards so each removal leaves the positions still to be visited unchanged. AtFree
  // takes the 0-based index.
  for (int i = Count(); i >= 1; --i) {
    const tAblaufabschnitt* a = GetAblaufabschnitt(i);
    if (!a || a->GetAnzahlMP() == 0) AtFree(i - 1);
  }
}

void tAblaufListe::ResetAKBZM() { ForEach([](tAblaufabschnitt& a) { a.ResetAKBZM(); }); }
void tAblaufListe::ResetLGAuffuellen() { ForEach([](tAblaufabschnitt& a) { a.ResetLGAuffuellen(); }); }
void tAblaufListe::ResetSollzeit() { ForEach([](tAblaufabschnitt& a) { a.ResetSollzeit(); }); }
void tAblaufListe::LGAuffuellen() { ForEach([](tAblaufabschnitt& a) { a.LGAuffuellen(); }); }
void tAblaufListe::UebertrageAKBZM() { ForEach([](tAblaufabschnitt& a) { a.UebertrageAKBZM(); }); }
void tAblaufListe::SetGrundwerte(tGrundwerte* grundwerte) {
  ForEach([&](tAblaufabschnitt& a) { a.SetGrundwerte(grundwerte); });
}
void tAblaufListe::SetLGEinstellung(tLGEinstellung* settings) {
  ForEach([&](tAblaufabschnitt& a) { a.SetLGEinstellung(settings); });
}

void RegisterAblaufListeClasses() {
  RegisterStreamClass({kAblaufListeClassID, &CreateFromStream<tAblaufListe>});
}
