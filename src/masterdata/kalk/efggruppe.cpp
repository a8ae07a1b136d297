/*
 * Keeps the value of one influence factor equal across the sections of a container. A
 * tEFGGruppenListe holds the groups sorted by group number. Each tEFGGruppe is a sorted set of
 * (section, factor number) members with a common Wert and a cached Minimum/Maximum range taken
 * from the members' time formulas. UpdateGruppe and SetzeGruppenWert copy a changed value to the
 * other members' sections, and the Shift/Move/RemoveAbschnitt calls keep section numbers in step
 * with the container. Container and GruppenListe are not stored, so InitAfterLoad must run after
 * Load before any range or container access; MinMaxUngueltig marks the range stale until
 * GetMinimum/GetMaximum recompute it.
 */
#include "masterdata/kalk/efggruppe.h"

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/realformats.h"
#include "dataengine/userdata.h"
#include "masterdata/kalk/ablaufabschnitt.h"
#include "masterdata/kalk/bemerkung.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/kalkobject.h"
#include "masterdata/kalk/ladepruefung.h"
#include "masterdata/kalk/zeitformel.h"
#include "media/mediaitem.h"

namespace {

// A new value of the type holding the undefined value (extended numbers) or nothing.
std::unique_ptr<tDataValue> NeuerWert(tDataType Datentyp) {
  // For extended numbers the value starts undefined, and its modified flag is cleared so a fresh
  // group is not marked as changed. Other types are returned without a value.
  auto v = MakeStreamable<tDataValue>(Datentyp);
  if (Datentyp == dtExtended) {
    v->Set<long double>(GetUndefinedValue());
    v->ClearModified();
  }
  return v;
}

}  // namespace

// ---- tEFGGruppenEintrag ------------------------------------------------------------------

void tEFGGruppenEintrag::Store(tTVStream& s) const {
  // Load reads the two numbers back in this same order.
  s.WriteI16(Abschnitt);
  s.WriteI16(EFGNummer);
}

void tEFGGruppenEintrag::Load(tTVStream& s) {
  Abschnitt = s.ReadI16();
  EFGNummer = s.ReadI16();
}

// ---- tEFGGruppe --------------------------------------------------------------------------

tEFGGruppe::tEFGGruppe(tEFGGruppenListe* Liste, tDataType Datentyp, const QString& Name, int16_t Gruppennummer)
    : tSortedCollection(5, 5), Name(Name), Gruppennummer(Gruppennummer), GruppenListe(Liste) {
  // Raises before any value is created, so no half-built group exists.
  if (!Liste) throw EDevException(QStringLiteral("Ungültige Gruppenliste."), QStringLiteral("tEFGGruppe.Create"));
  Wert = NeuerWert(Datentyp);
  Minimum = NeuerWert(Datentyp);
  Maximum = NeuerWert(Datentyp);
}

tEFGGruppe::tEFGGruppe(LoadingTag t) : tSortedCollection(t) {}
tEFGGruppe::~tEFGGruppe() = default;

int tEFGGruppe::compare(const void* const& k1, const void* const& k2) const {
  // Keys are the entries themselves (KeyOf returns the item), so members sort by section, then
  // factor number: (2,5) < (3,1) < (3,4). Equal pairs give 0, which lets search find a member.
  const auto* a = static_cast<const tEFGGruppenEintrag*>(k1);
  const auto* b = static_cast<const tEFGGruppenEintrag*>(k2);
  if (a->Abschnitt != b->Abschnitt) return a->Abschnitt < b->Abschnitt ? -1 : 1;
  if (a->EFGNummer != b->EFGNummer) return a->EFGNummer < b->EFGNummer ? -1 : 1;
  return 0;
}

void tEFGGruppe::Store(tTVStream& s) const {
  // Load reads these parts in the same order.
  tSortedCollection::Store(s);
  s.WriteStr(Name);
  s.Put(Wert.get());
  s.Put(Minimum.get());
  s.Put(Maximum.get());
  s.WriteI16(Gruppennummer);
  s.WriteU32(Reserve);
}

void tEFGGruppe::Load(tTVStream& s) {
  tSortedCollection::Load(s);
  ladepruefung::NurEintraege<tEFGGruppenEintrag>(*this, s, kEFGGruppeClassID);
  Name = s.ReadStr();
  Wert = GetTyped<tDataValue>(s);
  Minimum = GetTyped<tDataValue>(s);
  Maximum = GetTyped<tDataValue>(s);
  Gruppennummer = s.ReadI16();
  Reserve = s.ReadU32();
  // Wert must be present before the bounds fall back, because they take its data type.
  if (!Wert) Wert = NeuerWert(dtExtended);
  // A missing bound reads as an empty value of Wert's type.
  if (!Minimum) Minimum = MakeStreamable<tDataValue>(Wert->DataType);
  if (!Maximum) Maximum = MakeStreamable<tDataValue>(Wert->DataType);
  // The stored range is not trusted; it is recomputed on the first GetMinimum/GetMaximum, which
  // needs InitAfterLoad first.
  MinMaxUngueltig = true;
}

std::unique_ptr<tClassInfo> tEFGGruppe::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tSortedCollection::CreateClassInfo();
  if (!ci) return ci;
  // These field numbers are the cases TransferFieldData switches on.
  ci->AddField(MakeStreamable<tClassField>(kEFGGruppeClassID, 1, QStringLiteral("Name"), dtPShortString, 255, false));
  ci->AddField(MakeStreamable<tClassField>(kEFGGruppeClassID, 2, QStringLiteral("Wert"), dtExtended, 0, false));
  ci->AddField(MakeStreamable<tClassField>(kEFGGruppeClassID, 3, QStringLiteral("Minimum"), dtExtended, 0, true));
  ci->AddField(MakeStreamable<tClassField>(kEFGGruppeClassID, 4, QStringLiteral("Maximum"), dtExtended, 0, true));
  ci->AddField(MakeStreamable<tClassField>(kEFGGruppeClassID, 5, QStringLiteral("Gruppennummer"), dtWord, 0, true));
  return ci;
}

// Other classes' fields, or a nil value, go to the base class. A read returns the value's transfer
// result; a write returns true only when the group changed.
bool tEFGGruppe::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  if (FieldIDClass(id) != kEFGGruppeClassID || !value)
    return tSortedCollection::TransferFieldData(path, value, toObject, level);
  bool changed = false;
  // Wert, Minimum and Maximum are exchanged only for extended numbers; for other types cases 2 to
  // 4 do nothing and return false.
  const bool zahl = Wert && Wert->DataType == dtExtended;
  switch (FieldIDNr(id)) {
    case 1: {
      QString v = Name;
      if (!toObject) return value->TransferData(&v, false);
      value->TransferData(&v, true);
      if (v != Name) {
        // The stored name keeps at most 255 characters, as the field declares.
        Name = v.left(255);
        changed = true;
      }
      break;
    }
    case 2:
      if (!zahl) break;
      if (!toObject) {
        long double v = 0;
        // TransferData with true copies Wert into v; the second call then hands v to the caller's
        // value.
        Wert->TransferData(&v, true);
        return value->TransferData(&v, false);
      }
      // A write is taken only when the type matches and the value differs. It goes through
      // SetzeGruppenWert so every member's section receives it; the excluded pair is (0, 0).
      if (value->DataType == Wert->DataType && Wert->CompareValue(*value, false) != 0) {
        SetzeGruppenWert(GruppenListe ? GruppenListe->GetContainer() : nullptr, *value, 0, 0);
        changed = true;
      }
      break;
    case 3:
    case 4:
      // Minimum and Maximum can only be read, so writes fall through and return false. Reading
      // recomputes a stale range, which raises without a list or container.
      if (zahl && !toObject) {
        tDataValue* b = FieldIDNr(id) == 3 ? GetMinimum() : GetMaximum();
        long double v = 0;
        b->TransferData(&v, true);
        return value->TransferData(&v, false);
      }
      break;
    case 5: {
      // The number is exposed as an unsigned word, so -1 reads as 65535 and round-trips through
      // the casts.
      uint16_t n = static_cast<uint16_t>(Gruppennummer);
      if (!toObject) return value->TransferData(&n, false);
      value->TransferData(&n, true);
      if (static_cast<int16_t>(n) != Gruppennummer) {
        Gruppennummer = static_cast<int16_t>(n);
        changed = true;
      }
      break;
    }
    default: break;
  }
  if (changed) SetModified(true);
  return changed;
}

void tEFGGruppe::InitAfterLoad(tEFGGruppenListe* Liste) {
  if (!Liste)
    throw EDevException(QStringLiteral("Ungültige Gruppenliste."), QStringLiteral("tEFGGruppe.InitAfterLoad"));
  // Restores the back pointer that Store does not write.
  GruppenListe = Liste;
  MinMaxUngueltig = true;
}

tEFGGruppenListe* tEFGGruppe::GetGruppenListe() const {
  if (!GruppenListe)
    throw EDevException(QStringLiteral("Ungültige Gruppenlisteninstanz."), QStringLiteral("tEFGGruppe.GetGruppenListe"));
  return GruppenListe;
}

tDataValue* tEFGGruppe::GetMinimum() {
  // Lazy recompute: the range is rebuilt only after a member, section or formula change has marked
  // it stale.
  if (MinMaxUngueltig) UpdateMinMax(GetGruppenListe()->GetContainer());
  return Minimum.get();
}

tDataValue* tEFGGruppe::GetMaximum() {
  if (MinMaxUngueltig) UpdateMinMax(GetGruppenListe()->GetContainer());
  return Maximum.get();
}

// Intersects the members' formula ranges. With A valid from 10 to 50 and B from 20 to 40, Minimum
// is 20 and Maximum 40. Members without a formula or with an undefined bound are skipped, and no
// bound at all gives undefined. Any other container keeps the old values, but the flag is still
// cleared.
void tEFGGruppe::UpdateMinMax(tKalkObject* Container) {
  if (!Container)
    throw EDevException(QStringLiteral("Ungültige Containerobjektinstanz."), QStringLiteral("tEFGGruppe.GetMinMaxValues"));
  // Only the sections of an operation have time formulas with ranges.
  if ((Container->GetTypMaske() & calc::kTypMaskeVorgang) != 0 && Minimum && Maximum && Minimum->DataType == dtExtended &&
      Maximum->DataType == dtExtended) {
    bool hatMin = false;
    bool hatMax = false;
    long double mn = 0;
    long double mx = 0;
    for (int i = 0; i < Count(); ++i) {
      const tEFGGruppenEintrag* e = GetEintrag(i);
      // The member's section number is used as the container's child index. A child that is not a
      // section raises and leaves the range marked stale.
      auto* a = dynamic_cast<calc::tAblaufabschnitt*>(Container->GetChild(e->Abschnitt));
      if (!a)
        throw EDevException(QStringLiteral("Ungültige Ablaufabschnittsinstanz."),
                            QStringLiteral("tEFGGruppe.UpdateMinMaxValues"));
      tZeitformel* f = a->GetZeitformel();
      if (!f) continue;
      const tDataValue* lo = f->GetUntergrenzeWert(e->EFGNummer);
      if (lo && lo->DataType == dtExtended && lo->HasValue() && !lo->IsUndefined()) {
        const long double v = lo->GetAsExtended();
        // The largest lower bound wins.
        if (!hatMin || v > mn) mn = v;
        hatMin = true;
      }
      const tDataValue* hi = f->GetObergrenzeWert(e->EFGNummer);
      if (hi && hi->DataType == dtExtended && hi->HasValue() && !hi->IsUndefined()) {
        const long double v = hi->GetAsExtended();
        // The smallest upper bound wins.
        if (!hatMax || v < mx) mx = v;
        hatMax = true;
      }
    }
    Minimum->Set<long double>(hatMin ? mn : GetUndefinedValue());
    Maximum->Set<long double>(hatMax ? mx : GetUndefinedValue());
  }
  MinMaxUngueltig = false;
}

void tEFGGruppe::SetzeGruppenWert(tKalkObject* Container, const tDataValue& Value, int16_t AusEFGNummer,
                                  int16_t AusAbschnitt) {
  // An equal value of the same type changes nothing and marks nothing modified.
  if (Wert && Value.DataType == Wert->DataType && Wert->CompareValue(Value, false) == 0) return;
  // A different type replaces Wert with a new value of Value's type before copying.
  if (!Wert || Value.DataType != Wert->DataType) Wert = MakeStreamable<tDataValue>(Value.DataType);
  Wert->Assign(Value);
  SetModified(true);
  // Without a container only the group's own value changes.
  if (!Container) return;
  for (int i = 0; i < Count(); ++i) {
    const tEFGGruppenEintrag* e = GetEintrag(i);
    // The member the change came from already holds the value, so it is skipped.
    if (e->Abschnitt == AusAbschnitt && e->EFGNummer == AusEFGNummer) continue;
    auto* a = dynamic_cast<calc::tAblaufabschnitt*>(Container->GetChild(e->Abschnitt));
    // Sections whose value really changed are recorded by number in the container's
    // GeaenderteKinder.
    if (a && a->SetEFGWert(e->EFGNummer, *Wert)) Container->GeaenderteKinder.InsertValue(e->Abschnitt);
  }
}

bool tEFGGruppe::HasEintrag(int16_t Abschnitt, int16_t EFGNummer) const {
  tEFGGruppenEintrag key(Abschnitt, EFGNummer);
  int i = 0;
  // search uses compare with a temporary key, so the lookup is by section and factor number only.
  return search(&key, i);
}

void tEFGGruppe::AddEintrag(int16_t Abschnitt, int16_t EFGNummer) {
  // Duplicates are ignored. Insert places the entry by compare, and the new member's formula
  // bounds make the range stale.
  if (HasEintrag(Abschnitt, EFGNummer)) return;
  Insert(std::unique_ptr<tStreamable>(MakeStreamable<tEFGGruppenEintrag>(Abschnitt, EFGNummer).release()));
  MinMaxUngueltig = true;
}

void tEFGGruppe::RemoveEintrag(int16_t Abschnitt, int16_t EFGNummer) {
  tEFGGruppenEintrag key(Abschnitt, EFGNummer);
  int i = 0;
  // The range is marked stale even when the member was not found.
  if (search(&key, i)) AtFree(i);
  MinMaxUngueltig = true;
}

// ---- tEFGGruppenListe --------------------------------------------------------------------

tEFGGruppenListe::tEFGGruppenListe(tKalkObject* C) : tSortedWordCollection(5, 5), Container(C) {
  if (!C) throw EDevException(QStringLiteral("Ungültige Kontainerinstanz."), QStringLiteral("tEFGGruppenListe.Create"));
  // A new list starts with an empty remark, empty media and user data bound to it; Anhang stays
  // nil.
  Bemerkung = MakeStreamable<tBemerkung>();
  Medien = MakeStreamable<tMediaItems>();
  UserData = std::make_unique<tUserData>(this);
}

tEFGGruppenListe::tEFGGruppenListe(LoadingTag t) : tSortedWordCollection(t) {}
tEFGGruppenListe::~tEFGGruppenListe() = default;

const void* tEFGGruppenListe::KeyOf(const tStreamable* item) const {
  // The key is the group number, so the list sorts by it and FindGruppeNr searches by it.
  return &static_cast<const tEFGGruppe*>(item)->Gruppennummer;
}

void tEFGGruppenListe::Store(tTVStream& s) const {
  // Load reads these parts in the same order; the user data follows without a class id.
  tSortedWordCollection::Store(s);
  s.WriteStr(Name);
  s.Put(Bemerkung.get());
  s.Put(Medien.get());
  s.Put(Anhang.get());
  if (UserData) UserData->Store(s);
}

void tEFGGruppenListe::Load(tTVStream& s) {
  tSortedWordCollection::Load(s);
  ladepruefung::NurEintraege<tEFGGruppe>(*this, s, kEFGGruppenListeClassID);
  Name = s.ReadStr();
  Bemerkung = GetTyped<tBemerkung>(s);
  Medien = GetTyped<tMediaItems>(s);
  Anhang = s.Get();
  // The user data is loaded in place and then bound to this list.
  UserData = std::make_unique<tUserData>(kLoading);
  UserData->Load(s);
  UserData->InitAfterLoad(this);
  // Missing remark or media become empty objects; Anhang may stay nil.
  if (!Bemerkung) Bemerkung = MakeStreamable<tBemerkung>();
  if (!Medien) Medien = MakeStreamable<tMediaItems>();
}

// Must follow Load, because Container and each group's GruppenListe are not stored; every group's
// range becomes stale.
void tEFGGruppenListe::InitAfterLoad(tKalkObject* C) {
  if (!C)
    throw EDevException(QStringLiteral("Ungültige Kontainerinstanz."), QStringLiteral("tEFGGruppenListe.InitAfterLoad"));
  Container = C;
  for (int i = 0; i < Count(); ++i) GetGruppe(i)->InitAfterLoad(this);
}

tKalkObject* tEFGGruppenListe::GetContainer() const {
  if (!Container)
    throw EDevException(QStringLiteral("Ungültige Kontainerinstanz."), QStringLiteral("tEFGGruppenListe.GetContainer"));
  return Container;
}

tEFGGruppe* tEFGGruppenListe::FindGruppeNr(int16_t Gruppennummer) const {
  int i = 0;
  // Binary search by group number; nil when no group has it.
  return search(&Gruppennummer, i) ? GetGruppe(i) : nullptr;
}

tEFGGruppe* tEFGGruppenListe::FindGruppe(int16_t Abschnitt, int16_t EFGNummer) const {
  // Linear scan over all groups and their members.
  for (int i = 0; i < Count(); ++i)
    if (GetGruppe(i)->HasEintrag(Abschnitt, EFGNummer)) return GetGruppe(i);
  return nullptr;
}

void tEFGGruppenListe::RemoveGruppe(int16_t Gruppennummer) {
  int i = 0;
  // Frees the group with its members; the sections keep their values.
  if (search(&Gruppennummer, i)) AtFree(i);
}

void tEFGGruppenListe::RemoveAbschnitt(int16_t Abschnitt) {
  // Both loops run backwards so AtFree does not shift indexes not yet visited. A group left empty
  // is freed, and later sections are not renumbered here.
  for (int g = Count() - 1; g >= 0; --g) {
    tEFGGruppe* gruppe = GetGruppe(g);
    for (int i = gruppe->Count() - 1; i >= 0; --i)
      if (gruppe->GetEintrag(i)->Abschnitt == Abschnitt) gruppe->AtFree(i);
    gruppe->MinMaxUngueltig = true;
    if (gruppe->Count() == 0) AtFree(g);
  }
}

// Adds Delta to every member at or after Abschnitt. Inserting at 3 with Delta 1 turns 3 into 4 and
// 5 into 6, while 2 stays. No re-sort follows.
void tEFGGruppenListe::ShiftAbschnitte(int16_t Abschnitt, int16_t Delta) {
  for (int g = 0; g < Count(); ++g) {
    tEFGGruppe* gruppe = GetGruppe(g);
    for (int i = 0; i < gruppe->Count(); ++i) {
      tEFGGruppenEintrag* e = gruppe->GetEintrag(i);
      if (e->Abschnitt >= Abschnitt) e->Abschnitt = static_cast<int16_t>(e->Abschnitt + Delta);
    }
    gruppe->MinMaxUngueltig = true;
  }
}

// Moving 2 to 5 gives 2→5, 3→2, 4→3, 5→4; moving 5 to 2 gives 5→2, 2→3, 3→4, 4→5. Other sections
// keep their numbers.
void tEFGGruppenListe::MoveAbschnitt(int16_t From, int16_t To) {
  if (From == To) return;
  for (int g = 0; g < Count(); ++g) {
    tEFGGruppe* gruppe = GetGruppe(g);
    bool changed = false;
    for (int i = 0; i < gruppe->Count(); ++i) {
      tEFGGruppenEintrag* e = gruppe->GetEintrag(i);
      // Every new number is taken from the old one, so no member moves twice.
      const int16_t a = e->Abschnitt;
      int16_t n = a;
      if (a == From)
        n = To;
      else if (From < To && a > From && a <= To)
        n = static_cast<int16_t>(a - 1);
      else if (To < From && a >= To && a < From)
        n = static_cast<int16_t>(a + 1);
      if (n != a) {
        e->Abschnitt = n;
        changed = true;
      }
    }
    // The moved member changes its place in the order, so the group is re-sorted.
    if (changed) gruppe->Sort();
  }
}

void tEFGGruppenListe::InvalidateMinMax() {
  for (int g = 0; g < Count(); ++g) GetGruppe(g)->MinMaxUngueltig = true;
}

void tEFGGruppenListe::UpdateGruppe(int16_t Abschnitt, tEFGWert* Wert, tKalkObject* C, bool Flag) {
  if (!Wert) return;
  // A value change goes to the group holding this member, which copies it to its other members.
  if (!Flag) {
    if (tEFGGruppe* g = FindGruppe(Abschnitt, Wert->EFGNummer)) g->SetzeGruppenWert(C, *Wert, Wert->EFGNummer, Abschnitt);
    return;
  }
  // The member leaves its old group; a group left empty goes.
  for (int g = Count() - 1; g >= 0; --g) {
    tEFGGruppe* gruppe = GetGruppe(g);
    if (!gruppe->HasEintrag(Abschnitt, Wert->EFGNummer)) continue;
    gruppe->RemoveEintrag(Abschnitt, Wert->EFGNummer);
    if (gruppe->Count() == 0) AtFree(g);
  }
  // Group number 0 means the value belongs to no group.
  if (Wert->Gruppe == 0) return;
  tEFGGruppe* ziel = FindGruppeNr(Wert->Gruppe);
  if (ziel) {
    ziel->AddEintrag(Abschnitt, Wert->EFGNummer);
    // When joining an existing group, the section takes the group's common value if the types
    // match.
    if (ziel->Wert && ziel->Wert->DataType == Wert->DataType) Wert->SetWert(*ziel->Wert, false);
  } else {
    // A missing group is created as "Gruppe N" with the section's value as its common value.
    auto neu = MakeStreamable<tEFGGruppe>(this, Wert->DataType,
                                          QStringLiteral("Gruppe ") + QString::number(Wert->Gruppe), Wert->Gruppe);
    neu->Wert->Assign(*Wert);
    neu->AddEintrag(Abschnitt, Wert->EFGNummer);
    ziel = neu.get();
    Insert(std::unique_ptr<tStreamable>(neu.release()));
  }
  // The range is recomputed at once when a container is given; otherwise it stays stale from
  // AddEintrag.
  if (C) ziel->UpdateMinMax(C);
}

void tEFGGruppenListe::RegisterAbschnitt(int16_t A, tKalkObject* Abschnitt) {
  try {
    auto* a = dynamic_cast<calc::tAblaufabschnitt*>(Abschnitt);
    if (!a) return;
    tSTDText* text = a->GetStandardtext();
    // Each value index is mapped to a factor number through the standard text's list; FindWert may
    // give nil, which UpdateGruppe ignores.
    for (int i = 1; i <= a->GetEFGWertAnzahl(); ++i) {
      // Without a standard text there are no numbers to look the values up by.
      if (!text) return;
      UpdateGruppe(A, a->GetEFGWerte()->FindWert(text->GetEFGNummer(i)), GetContainer(), true);
    }
  } catch (...) {
    // A section that cannot be registered simply stays outside the groups.
  }
}

void RegisterEFGGruppenClasses() {
  // Maps each stored class id to its loader.
  RegisterStreamClass({kEFGGruppenEintragClassID, &CreateFromStream<tEFGGruppenEintrag>});
  RegisterStreamClass({kEFGGruppeClassID, &CreateFromStream<tEFGGruppe>});
  RegisterStreamClass({kEFGGruppenListeClassID, &CreateFromStream<tEFGGruppenListe>});
}
