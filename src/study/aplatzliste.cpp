/*
 * Keeps the work places of a study in a collection sorted by the key KeyOf returns, each place's
 * number, and finds them through the collection's search. Public positions are 1-based. GetAPlatz
 * turns them into the 0-based slots of the base collection and gives nullptr outside the range;
 * every loop here goes through it, so items of another type are skipped. The bulk setters and
 * converters pass one call on to each work place in turn. MPLimit and MPDelta are streamed after
 * the items and handed to every place AddAPlatz creates.
 */
#include "study/aplatzliste.h"

#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"

void tAPlatzListe::Store(tTVStream& s) const {
  tSortedWordCollection::Store(s);
  s.WriteU16(MPLimit);
  s.WriteU16(MPDelta);
}

void tAPlatzListe::Load(tTVStream& s) {
  tSortedWordCollection::Load(s);
  // Items that are no work places (a damaged file) are dropped.
  for (int i = Count() - 1; i >= 0; --i)
    if (!dynamic_cast<tAPlatz*>(At(i))) AtFree(i);
  // Read after the items, in the order Store wrote them after the base collection.
  MPLimit = s.ReadU16();
  MPDelta = s.ReadU16();
}

// An item of another type gets nullptr and so has no key to sort or search by.
const void* tAPlatzListe::KeyOf(const tStreamable* item) const {
  const auto* a = dynamic_cast<const tAPlatz*>(item);
  return a ? &a->Nr : nullptr;
}

tAPlatz* tAPlatzListe::FindAPlatz(uint16_t nr) const {
  int i = 0;
  // search reports the 0-based slot of the match in i, and adding 1 gives the position GetAPlatz
  // expects; for example, slot 0 becomes position 1.
  return search(&nr, i) ? GetAPlatz(i + 1) : nullptr;
}

int tAPlatzListe::IndexOfAPlatz(uint16_t nr) const {
  int i = 0;
  return search(&nr, i) ? i + 1 : 0;
}

tAPlatz* tAPlatzListe::GetAPlatz(int i) const {
  if (i < 1 || i > Count()) return nullptr;
  return dynamic_cast<tAPlatz*>(At(i - 1));
}

QString tAPlatzListe::GetAPlatzName(int i) const {
  const tAPlatz* a = GetAPlatz(i);
  return a ? a->GetName() : QString();
}

uint16_t tAPlatzListe::GetAPlatzNr(int i) const {
  const tAPlatz* a = GetAPlatz(i);
  return a ? a->GetNr() : 0;
}

tTaluAPlatz* tAPlatzListe::AddAPlatz(uint16_t nr, tAblauftextListe* texte, uint8_t zaListe, uint8_t byte2,
                                     const QString& name, tGrundwerte* grundwerte,
                                     tTaluProtokollListe* protokoll, tLGEinstellung* lgEinstellung) {
  auto a = std::make_unique<tTaluAPlatz>(nr, texte, zaListe, byte2, name, grundwerte, protokoll,
                                         lgEinstellung, MPLimit, MPDelta);
  tTaluAPlatz* p = a.get();
  // The list takes ownership through Insert. p was taken beforehand because a is empty after
  // release. When Insert refuses the item, nullptr is returned.
  if (!Insert(std::unique_ptr<tStreamable>(a.release()))) return nullptr;
  return p;
}

void tAPlatzListe::DeleteAPlatz(uint16_t nr) {
  const int i = IndexOfAPlatz(nr);
  // IndexOfAPlatz gives 0 for an unknown number, so nothing is freed then.
  if (i > 0) AtFree(i - 1);
}

bool tAPlatzListe::IsAPlatzLeer(uint16_t nr) const {
  const tAPlatz* a = FindAPlatz(nr);
  // A missing place counts as empty, as does one without a point list or one that takes hand
  // entries only.
  return !a || !a->GetMPListe() || a->IsNurHandeingabe();
}

bool tAPlatzListe::HasAblaufabschnitte() const {
  for (int i = 1; i <= Count(); ++i)
    if (const tAPlatz* a = GetAPlatz(i); a && a->HasAblaufabschnitte()) return true;
  return false;
}

int32_t tAPlatzListe::GetMaxFZ(bool mitHandeingabe) const {
  int32_t max = 0;
  // Starting at 0 means that results below 0 from the places give 0.
  ForEach([&](tAPlatz& a) { max = std::max(max, a.GetMaxFZ(mitHandeingabe)); });
  return max;
}

void tAPlatzListe::Connect(tAblauftextListe* texte, tGrundwerte* grundwerte, tLGEinstellung* lgEinstellung,
                           tTaluProtokollListe* protokoll, tCollection* zyklusDefinitionen) {
  ForEach([&](tAPlatz& a) { a.Connect(texte, grundwerte, lgEinstellung, protokoll, zyklusDefinitionen); });
}

void tAPlatzListe::LGAuffuellen() { ForEach([](tAPlatz& a) { a.LGAuffuellen(); }); }
void tAPlatzListe::ResetLGAuffuellen() { ForEach([](tAPlatz& a) { a.ResetLGAuffuellen(); }); }
void tAPlatzListe::SetGrundwerte(tGrundwerte* grundwerte) {
  ForEach([&](tAPlatz& a) { a.SetGrundwerte(grundwerte); });
}
void tAPlatzListe::SetLGEinstellung(tLGEinstellung* settings) {
  ForEach([&](tAPlatz& a) { a.SetLGEinstellung(settings); });
}
void tAPlatzListe::ConvertZeitartenAlt(uint8_t (*convert)(uint8_t)) {
  ForEach([&](tAPlatz& a) { a.ConvertZeitartenAlt(convert); });
}
void tAPlatzListe::UebertrageAKBZM() { ForEach([](tAPlatz& a) { a.UebertrageAKBZM(); }); }
void tAPlatzListe::ResetAKBZM() { ForEach([](tAPlatz& a) { a.ResetAKBZM(); }); }

void tAPlatzListe::ConvertToTalu() {
  // Each slot is replaced where it stands, so positions stay as they are. Places already of the
  // Talu type and items of other types are left alone.
  for (int i = 0; i < Count(); ++i) {
    auto* a = dynamic_cast<tAPlatz*>(At(i));
    if (!a || dynamic_cast<tTaluAPlatz*>(a)) continue;
    auto neu = std::make_unique<tTaluAPlatz>(std::move(*a));
    // The old object is freed when the replaced slot goes out of scope.
    AtPut(i, std::unique_ptr<tStreamable>(neu.release()));
  }
}

void RegisterAPlatzListeClasses() {
  // Lets the stream registry build a tAPlatzListe when it reads kAPlatzListeClassID.
  RegisterStreamClass({kAPlatzListeClassID, &CreateFromStream<tAPlatzListe>});
}
