/*
 * Gives master-data objects their stored form and their child lists. A tStammdatenObject holds a
 * tStammdatenObjectListen, whose lists hold tStammdatenIdx entries. Each entry keeps either only a
 * key (code and record number, in mode 0) or the child object itself, and it knows its owner, so
 * children can walk up their owner chain. A list keeps deleted entries until the next update; the
 * database hooks AfterInsert, BeforeUpdate and BeforeDelete then insert, update and delete child
 * records in the same database, and a reference object skips them. The Load methods record a
 * broken or wrongly typed part as a read error through Damaged and put an empty default in its
 * place.
 */
#include "masterdata/kalk/stammdatenobject.h"

#include <cstring>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "masterdata/kalk/kreisverweis.h"
#include "masterdata/kalk/loeschkette.h"
#include "masterdata/kalk/stammdaten.h"

namespace {

// A stored form that breaks off or holds the wrong object: read error, unless the stream
// already has one.
void Damaged(tTVStream& s, uint16_t classId) {
  // Only the first error is kept, so the class named is the one where reading first went wrong.
  if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, classId);
}

}  // namespace

// ---------------------------------------------------------------------- tReferenzInfo

tReferenzInfo::tReferenzInfo(uint16_t KlassenID, uint16_t Nummer, const QString& Code)
    : KlassenID(KlassenID), Nummer(Nummer), Code(Code) {}

// Fields are written in the order Load reads them: class, number, record, code, creation stamp,
// change stamp.
void tReferenzInfo::Store(tTVStream& s) const {
  s.WriteU16(KlassenID);
  s.WriteU16(Nummer);
  s.WriteI32(Datensatz);
  s.WriteStr(Code);
  s.Write(Erstellt.data(), kStampSize);
  s.Write(Geaendert.data(), kStampSize);
}

void tReferenzInfo::Load(tTVStream& s) {
  KlassenID = s.ReadU16();
  Nummer = s.ReadU16();
  Datensatz = s.ReadI32();
  Code = s.ReadStr();
  for (auto* stamp : {&Erstellt, &Geaendert}) {
    // Each stamp is zeroed first, so a short or skipped read leaves zeros. Once the stream has an
    // error, nothing more is read.
    stamp->fill(0);
    if (s.GetStatus() == 0 && s.Read(stamp->data(), kStampSize) != kStampSize) Damaged(s, kReferenzInfoClassID);
  }
}

void tReferenzInfo::CopyFrom(const tDbObject* Record) {
  if (!Record) return;
  Datensatz = Record->GetRecordNo();
  // Both stamps are copied as kStampSize raw bytes.
  std::memcpy(Erstellt.data(), Record->CreatorStamp(), kStampSize);
  std::memcpy(Geaendert.data(), Record->ChangeStamp(), kStampSize);
}

bool tReferenzInfo::IsSameRecord(const tDbObject* Record) const {
  // Two records match when they have the same record number and the same creation date and time.
  // The change stamp is not compared, so a record changed since still counts as the same one.
  if (!Record || Record->GetRecordNo() != Datensatz) return false;
  return dbimage::StampDatum(Record->CreatorStamp()) == dbimage::StampDatum(Erstellt.data()) &&
         dbimage::StampUhrzeit(Record->CreatorStamp()) == dbimage::StampUhrzeit(Erstellt.data());
}

// ---------------------------------------------------------------------- tStammdatenIdx

tStammdatenIdx::tStammdatenIdx(uint8_t Modus, std::unique_ptr<tStammdatenObject> Object) : Modus(Modus) {
  // The qualified call runs this class's SetObject, which takes the key from the object or clears
  // the key for a null object.
  tStammdatenIdx::SetObject(std::move(Object));
}

tStammdatenIdx::tStammdatenIdx(uint8_t Modus, int32_t Datensatz, const QString& Code)
    : Modus(Modus), Datensatz(Datensatz), Code(Code) {}

tStammdatenIdx::tStammdatenIdx(LoadingTag t) : tStreamable(t) {}

tStammdatenIdx::~tStammdatenIdx() = default;

void tStammdatenIdx::Store(tTVStream& s) const {
  s.WriteU8(Modus);
  // Mode 0 stores only the key; other modes store the object itself behind a presence byte.
  if (Modus == 0) {
    // The key as the held object has it now.
    QString code = Code;
    int32_t nr = Datensatz;
    if (Objekt) {
      code = Objekt->GetCode();
      nr = Objekt->GetRecordNo();
    }
    s.WriteStr(code);
    s.WriteI32(nr);
  } else {
    // GetObject is called on a non-const this. The object written is whatever it yields, and
    // nothing is written when it yields none.
    tStammdatenObject* o = const_cast<tStammdatenIdx*>(this)->GetObject();
    s.WriteU8(o ? 1 : 0);
    if (o) s.Put(o);
  }
}

void tStammdatenIdx::Load(tTVStream& s) {
  Modus = s.ReadU8();
  // A mode-0 entry reads back only its key.
  if (Modus == 0) {
    Code = s.ReadStr();
    Datensatz = s.ReadI32();
    return;
  }
  if (s.ReadU8() == 0) return;
  std::unique_ptr<tStreamable> o = s.Get();
  // A stored object of another class counts as damage, and the entry is left without an object.
  Objekt = TakeAs<tStammdatenObject>(o);
  if (!Objekt) Damaged(s, GetClassID());
}

// An entry counts as changed when its held object does.
bool tStammdatenIdx::IsModified() const { return tStreamable::IsModified() || (Objekt && Objekt->IsModified()); }

void tStammdatenIdx::ClearModified() {
  tStreamable::ClearModified();
  if (Objekt) Objekt->ClearModified();
}

void tStammdatenIdx::SetObject(std::unique_ptr<tStammdatenObject> Object) {
  // A null object clears the key; otherwise UpdateKey copies the object's code and record number.
  const bool clear = !Object;
  Objekt = std::move(Object);
  if (clear) {
    Code.clear();
    Datensatz = 0;
  }
  UpdateKey();
}

void tStammdatenIdx::UpdateKey() {
  if (!Objekt) return;
  Code = Objekt->GetCode();
  Datensatz = Objekt->GetRecordNo();
}

bool tStammdatenIdx::ReloadObject() {
  const uint8_t mode = Modus;
  bool ok = false;
  try {
    // The clone is made in mode 0 so that it carries only the key. Modus is restored right after,
    // and also on an exception.
    Modus = 0;
    std::unique_ptr<tStreamable> c = Clone();
    Modus = mode;
    std::unique_ptr<tStammdatenIdx> keyOnly = TakeAs<tStammdatenIdx>(c);
    if (keyOnly) {
      // Any object the clone holds is dropped, so GetObject obtains the object anew from the key.
      keyOnly->Objekt.reset();
      if (tStammdatenObject* fresh = keyOnly->GetObject()) {
        // fresh stays owned by the temporary entry, which ends with this call, so a clone of it is
        // kept.
        std::unique_ptr<tStreamable> copy = fresh->Clone();
        if (auto o = TakeAs<tStammdatenObject>(copy)) {
          Objekt = std::move(o);
          if (Besitzer) Objekt->SetOwner(Besitzer);
          ok = true;
        }
      }
    }
  } catch (...) {
    Modus = mode;
    throw;
  }
  Modus = mode;
  // Returns false when nothing could be obtained; the held object is then unchanged.
  return ok;
}

bool tStammdatenIdx::NenntBesitzer(const tStammdatenObject* Object) {
  // Once a circle has been found, the answer stays true.
  if (SchliesstKreis) return true;
  // An unsaved object (record number 0 or below) cannot close a circle.
  if (!Object || Object->GetRecordNo() <= 0) return false;
  QList<int32_t> ring;  // the records from the one named down to the owner
  for (const tStammdatenObject* a = Besitzer; a; a = a->Besitzer) {
    // Owners in another database, or not yet saved, are skipped, but the walk goes on above them.
    if (a->GetDatenbank() != Object->GetDatenbank() || a->GetRecordNo() <= 0) continue;
    // Example: the owner is R5, above it R3, above that R1, and Object is R3. The ring becomes
    // [5], then [3, 5]; R3 matches, and [3, 5] is reported.
    ring.prepend(a->GetRecordNo());
    if (a->GetRecordNo() != Object->GetRecordNo() || a->GetClassID() != Object->GetClassID()) continue;
    SchliesstKreis = true;
    MeldeKreisBeimLesen(ring);
    return true;
  }
  return false;
}

void tStammdatenIdx::SetOwner(tStammdatenObject* Parent) {
  Besitzer = Parent;
  if (Objekt) Objekt->SetOwner(Parent);
}

// Hands out the object but leaves the key in place, so the entry still names the record.
std::unique_ptr<tStammdatenObject> tStammdatenIdx::DetachObject() { return std::move(Objekt); }

// ---------------------------------------------------------------------- lists

tStammdatenObjectListe::tStammdatenObjectListe() = default;
tStammdatenObjectListe::tStammdatenObjectListe(LoadingTag t) : tStreamable(t), Eintraege(kLoading) {}
tStammdatenObjectListe::~tStammdatenObjectListe() = default;

void tStammdatenObjectListe::Store(tTVStream& s) const { Eintraege.Store(s); }

void tStammdatenObjectListe::Load(tTVStream& s) {
  // Each entry must be a tStammdatenIdx; checking stops at the first error.
  Eintraege.Load(s);
  for (int i = 0; i < Eintraege.Count() && s.GetStatus() == 0; ++i)
    if (!dynamic_cast<tStammdatenIdx*>(Eintraege.At(i))) Damaged(s, kStammdatenObjectListeClassID);
  // A list that did not load completely keeps no entries.
  if (s.GetStatus() != 0) Eintraege.FreeAll();
}

bool tStammdatenObjectListe::IsModified() const {
  // Entries waiting for deletion make the list count as changed.
  return tStreamable::IsModified() || Eintraege.IsModified() || Geloescht.Count() > 0;
}

void tStammdatenObjectListe::ClearModified() {
  tStreamable::ClearModified();
  Eintraege.ClearModified();
  // Frees the deleted entries, after which BeforeUpdate no longer removes their records. It
  // therefore has to come after the update that deletes them.
  Geloescht.FreeAll();
}

int tStammdatenObjectListe::IndexOfObject(const tStammdatenObject* Object) const {
  // Returns a 1-based position, or 0 for null or not found. Only held objects are compared, so an
  // entry holding just a key never matches.
  for (int i = 0; i < Eintraege.Count(); ++i)
    if (Object && Eintraege.Entry(i)->Objekt.get() == Object) return i + 1;
  return 0;
}

tStammdatenIdx* tStammdatenObjectListe::Entry(int Index) const {
  if (Index < 1 || Index > Eintraege.Count()) return nullptr;
  return Eintraege.Entry(Index - 1);
}

void tStammdatenObjectListe::Add(std::unique_ptr<tStammdatenIdx> Entry) {
  // The new entry takes the list's owner.
  Entry->Besitzer = Besitzer;
  Eintraege.Insert(std::unique_ptr<tStreamable>(Entry.release()));
  SetModified(true);
}

void tStammdatenObjectListe::InsertAt(int Index, std::unique_ptr<tStammdatenIdx> Entry) {
  Entry->Besitzer = Besitzer;
  // The position is clamped to the list: an Index of 0 or less inserts in front, and one past the
  // end appends. Example: with 3 entries, Index 7 gives position 3, the end.
  const int at = std::clamp(Index - 1, 0, static_cast<int>(Eintraege.Count()));
  Eintraege.AtInsert(at, std::unique_ptr<tStreamable>(Entry.release()));
  SetModified(true);
}

void tStammdatenObjectListe::Delete(int Index) {
  if (Index < 1 || Index > Eintraege.Count()) return;
  // The entry moves to the deleted entries, so the next BeforeUpdate removes its record.
  Geloescht.Insert(Eintraege.AtDelete(Index - 1));
  SetModified(true);
}

std::unique_ptr<tStammdatenIdx> tStammdatenObjectListe::Extract(int Index) {
  if (Index < 1 || Index > Eintraege.Count()) return nullptr;
  // Unlike Delete, the entry is not kept for deletion, so its record stays in the database.
  std::unique_ptr<tStreamable> e = Eintraege.AtDelete(Index - 1);
  SetModified(true);
  return TakeAs<tStammdatenIdx>(e);
}

void tStammdatenObjectListe::Move(int From, int To) {
  const int n = Eintraege.Count();
  if (From < 1 || From > n || To < 1 || To > n) return;
  // The entry is inserted into the shortened list. Example: with 3 entries, Move(1, 3) takes out
  // index 0 and puts it at index 2, the end.
  Eintraege.AtInsert(To - 1, Eintraege.AtDelete(From - 1));
  SetModified(true);
}

tStammdatenObject* tStammdatenObjectListe::GetObject(int Index) const {
  tStammdatenIdx* e = Entry(Index);
  return e ? e->GetObject() : nullptr;
}

tStammdatenIdx* tStammdatenObjectListe::GetGeloescht(int Index) const {
  if (Index < 1 || Index > Geloescht.Count()) return nullptr;
  return Geloescht.Entry(Index - 1);
}

void tStammdatenObjectListe::SetOwner(tStammdatenObject* Owner) {
  Besitzer = Owner;
  for (int i = 0; i < Eintraege.Count(); ++i) Eintraege.Entry(i)->SetOwner(Owner);
}

tStammdatenObjectListen::tStammdatenObjectListen() {
  // Each list is created here, so a new object starts with empty lists.
  for (auto& l : Listen) l = MakeStreamable<tStammdatenObjectListe>();
}

void tStammdatenObjectListen::Store(tTVStream& s) const {
  for (const auto& l : Listen) s.Put(l.get());
}

void tStammdatenObjectListen::Load(tTVStream& s) {
  for (auto& l : Listen) {
    std::unique_ptr<tStreamable> o = s.Get();
    l = TakeAs<tStammdatenObjectListe>(o);
    // A missing or wrongly typed list is replaced by an empty one after the error is recorded.
    if (!l) {
      Damaged(s, kStammdatenObjectListenClassID);
      l = MakeStreamable<tStammdatenObjectListe>();
    }
  }
}

bool tStammdatenObjectListen::IsModified() const {
  for (const auto& l : Listen)
    if (l->IsModified()) return true;
  return tStreamable::IsModified();
}

void tStammdatenObjectListen::ClearModified() {
  tStreamable::ClearModified();
  for (auto& l : Listen) l->ClearModified();
}

void tStammdatenObjectListen::SetOwner(tStammdatenObject* Owner) {
  for (auto& l : Listen) l->SetOwner(Owner);
}

// ---------------------------------------------------------------------- tStammdatenObject

tStammdatenObject::tStammdatenObject()
    : Listen(MakeStreamable<tStammdatenObjectListen>()), FreigabeInfo(MakeStreamable<tFreigabeInfo>()) {
  // The lists are told this object as their owner at once.
  Ebene = 1;
  Listen->SetOwner(this);
}

// For an object read from a stream, Load creates the lists and the release info.
tStammdatenObject::tStammdatenObject(LoadingTag t) : tStammKalkObject(t) { Ebene = 1; }

tStammdatenObject::~tStammdatenObject() = default;

void tStammdatenObject::Store(tTVStream& s) const {
  tStammKalkObject::Store(s);
  // After the base fields come the lists, the reference (which may be null), the release info and
  // 4 reserve bytes.
  s.Put(Listen.get());
  s.Put(Referenz.get());
  s.Put(FreigabeInfo.get());
  s.Write(Reserve.data(), 4);
}

void tStammdatenObject::Load(tTVStream& s) {
  tStammKalkObject::Load(s);
  std::unique_ptr<tStreamable> o = s.Get();
  Listen = TakeAs<tStammdatenObjectListen>(o);
  if (!Listen) {
    Damaged(s, GetClassID());
    Listen = MakeStreamable<tStammdatenObjectListen>();
  }
  Listen->SetOwner(this);
  o = s.Get();
  Referenz.reset();
  // A null or a tReferenzInfo fills the reference slot, and the next object read is the release
  // info.
  if (!o || dynamic_cast<tReferenzInfo*>(o.get())) {
    Referenz = TakeAs<tReferenzInfo>(o);
    o = s.Get();
  }
  // Records written before references existed have the release info here.
  FreigabeInfo = TakeAs<tFreigabeInfo>(o);
  if (!FreigabeInfo) {
    Damaged(s, GetClassID());
    FreigabeInfo = MakeStreamable<tFreigabeInfo>();
  }
  // Reserve is zeroed first, so a short read leaves zeros.
  Reserve.fill(0);
  if (s.GetStatus() == 0 && s.Read(Reserve.data(), 4) != 4) Damaged(s, GetClassID());
  Ebene = 1;
}

void tStammdatenObject::LoadOld(tTVStream& s) {
  // Only the base fields come from the stream; the lists, reference, release info and reserve get
  // their defaults.
  tStammKalkObject::Load(s);
  Listen = MakeStreamable<tStammdatenObjectListen>();
  Listen->SetOwner(this);
  Referenz.reset();
  FreigabeInfo = MakeStreamable<tFreigabeInfo>();
  Reserve.fill(0);
  Ebene = 1;
}

std::unique_ptr<tClassInfo> tStammdatenObject::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tStammKalkObject::CreateClassInfo();
  if (!ci) return ci;
  // Field 1 is the release info as a class field, and field 2 is the reference flag as a boolean.
  ci->AddField(MakeStreamable<tClassClassField>(kStammdatenObjectClassID, 1, QStringLiteral("Freigabe Information"),
                                                kFreigabeInfoClassID, false));
  ci->AddField(MakeStreamable<tClassField>(kStammdatenObjectClassID, 2, QStringLiteral("Referenz"), dtBoolean, 0,
                                           false));
  ci->Added = 0;
  return ci;
}

bool tStammdatenObject::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  // Fields of other classes, and calls without a value, go to the base class.
  if (FieldIDClass(id) != kStammdatenObjectClassID || !value)
    return tStammKalkObject::TransferFieldData(path, value, toObject, level);
  bool changed = false;
  if (FieldIDNr(id) == 1) {
    // Field 1 is passed on to the release info at the next path level.
    changed = FreigabeInfo->TransferFieldData(path, value, toObject, level + 1);
  } else if (FieldIDNr(id) == 2) {
    uint8_t b = IsReferenz() ? 1 : 0;
    if (!toObject) {
      value->TransferData(&b, false);
    } else if (Besitzer && !IsInReferenz()) {
      value->TransferData(&b, true);
      const bool before = IsReferenz();
      SetReferenz(b != 0);
      // Counts as changed only when the flag really changed, since SetReferenz can decline to set
      // it.
      changed = before != IsReferenz();
    }
  }
  if (changed) SetModified(true);
  // Reading also records the value's state.
  if (!toObject) SetValueState(path, value, level);
  return changed;
}

bool tStammdatenObject::IsModified() const {
  return tStammKalkObject::IsModified() || (Listen && Listen->IsModified()) ||
         (FreigabeInfo && FreigabeInfo->IsModified());
}

void tStammdatenObject::ClearModified() {
  tStammKalkObject::ClearModified();
  if (Listen) Listen->ClearModified();
  if (FreigabeInfo) FreigabeInfo->ClearModified();
}

void tStammdatenObject::Assign(const tUserClass* source) {
  const auto* src = dynamic_cast<const tStammdatenObject*>(source);
  // A source of another class raises EInvalidCast before anything is changed.
  if (!src) throw EInvalidCast(QStringLiteral("Ungültige Typumwandlung."));
  // The lists and release info are cloned from the source, and the lists take this object as
  // owner; the base class then assigns the rest.
  std::unique_ptr<tStreamable> l = src->Listen->Clone();
  Listen = TakeAs<tStammdatenObjectListen>(l);
  Listen->SetOwner(this);
  std::unique_ptr<tStreamable> f = src->FreigabeInfo->Clone();
  FreigabeInfo = TakeAs<tFreigabeInfo>(f);
  Invalidate(false);
  tStammKalkObject::Assign(source);
}

std::unique_ptr<tDbObject> tStammdatenObject::CreateCopy() const {
  // A reference copies its entries as they are (keys): its children are never written. Any
  // other copy gets copies of the children themselves (loaded through the provider where
  // only the key is held), new records without number, so that inserting, updating or
  // deleting the copy never touches the original's children. An entry whose child cannot be
  // obtained is left out of the copy.
  std::unique_ptr<tDbObject> copy = tDbObject::CreateCopy();
  auto* c = dynamic_cast<tStammdatenObject*>(copy.get());
  if (!c) return copy;
  c->Listen->SetOwner(c);
  if (!IsReferenz()) {
    for (int l = 0; l < 3; ++l) {
      tStammdatenObjectListe& mine = Liste(l);
      tStammdatenObjectListe& theirs = c->Liste(l);
      // Runs backwards so that extracting an entry does not shift the entries still to be visited.
      for (int i = std::min(mine.Count(), theirs.Count()); i >= 1; --i) {
        tStammdatenObject* child = mine.Entry(i)->GetObject();
        std::unique_ptr<tDbObject> childCopy = child ? child->CreateCopy() : nullptr;
        auto* cc = dynamic_cast<tStammdatenObject*>(childCopy.get());
        if (!cc) {
          theirs.Extract(i);
          continue;
        }
        // Ownership passes from childCopy to the entry.
        childCopy.release();
        cc->SetOwner(c);
        theirs.Entry(i)->SetObject(std::unique_ptr<tStammdatenObject>(cc));
      }
      // Only the list's own flag is cleared; the new children keep their own flags.
      theirs.tStreamable::ClearModified();
    }
  }
  c->Invalidate(false);
  return copy;
}

int32_t tStammdatenObject::GetNummer() const {
  // An owned object's number is its 1-based position in the owner's child list, or 0 when it is
  // not found there.
  if (Besitzer) return Besitzer->GetChildNummer(this);
  return tStammKalkObject::GetNummer();
}

void tStammdatenObject::AfterInsert(tObjectDatenbank* Database, bool SetStamps) {
  // A reference writes no children.
  if (IsReferenz()) return;
  for (int l = 0; l < 3; ++l)
    for (int i = 1; i <= Liste(l).Count(); ++i) {
      tStammdatenIdx* e = Liste(l).Entry(i);
      tStammdatenObject* o = e->Objekt.get();
      if (!o) continue;
      // Each held child takes this record as owner before it is inserted. Only non-reference
      // children get stamps, and the entry takes the new record number. Entries holding only a key
      // are skipped.
      o->SetOwnerNo(GetRecordNo());
      Database->InsertObject(o, SetStamps && !o->IsReferenz());
      e->Datensatz = o->GetRecordNo();
    }
  // Only list 0 has its flags and deleted entries cleared here.
  Liste(0).ClearModified();
}

void tStammdatenObject::BeforeUpdate(tObjectDatenbank* Database, bool SetChangeStamp, int OnlyIfUnchanged) {
  if (IsReferenz()) return;
  for (int l = 0; l < 3; ++l) {
    tStammdatenObjectListe& list = Liste(l);
    // Records of deleted entries are removed first; an entry with record 0 was never stored.
    for (int i = 1; i <= list.GeloeschtCount(); ++i) {
      tStammdatenIdx* g = list.GetGeloescht(i);
      if (g->Datensatz == 0) continue;
      if (std::unique_ptr<tDbObject> stored = Database->GetObject(g->Datensatz, false))
        Database->DeleteObject(stored.get());
    }
    for (int i = 1; i <= list.Count(); ++i) {
      tStammdatenIdx* e = list.Entry(i);
      tStammdatenObject* o = e->Objekt.get();
      if (!o) continue;
      // A child without a record number is new and is inserted; a stored child is updated only
      // when it has changed.
      if (o->GetRecordNo() == 0) {
        o->SetOwnerNo(GetRecordNo());
        Database->InsertObject(o, SetChangeStamp);
        e->Datensatz = o->GetRecordNo();
      } else if (o->IsModified()) {
        Database->UpdateObject(o, SetChangeStamp, OnlyIfUnchanged != 0);
      }
    }
    // Clearing also frees the deleted entries handled above.
    list.ClearModified();
  }
}

void tStammdatenObject::BeforeDelete(tObjectDatenbank* Database) {
  if (IsReferenz()) return;
  const tLoeschkette kette(Database, GetRecordNo(), "tStammdatenObject.BeforeDelete");
  tStammdatenObjectListe& list = Liste(0);
  auto drop = [&](int32_t nr) {
    if (nr <= 0) return;
    // An entry naming this record or one of its owners (a damaged list) is no child: following
    // it would delete the record again from inside its own deletion, without end.
    for (const tStammdatenObject* a = this; a; a = a->Besitzer)
      if (a->GetRecordNo() == nr && (!a->GetDatenbank() || a->GetDatenbank() == Database)) return;
    if (std::unique_ptr<tDbObject> stored = Database->GetObject(nr, false)) Database->DeleteObject(stored.get());
  };
  // Only list 0 is followed: first the records of its deleted entries, then those of its current
  // children. A child is found by the held object's number when there is one, else by the entry's.
  for (int i = 1; i <= list.GeloeschtCount(); ++i) drop(list.GetGeloescht(i)->Datensatz);
  for (int i = 1; i <= list.Count(); ++i) {
    tStammdatenIdx* e = list.Entry(i);
    drop(e->Objekt ? e->Objekt->GetRecordNo() : e->Datensatz);
  }
}

void tStammdatenObject::PurgeChildren() {
  tStammdatenObjectListe& list = Liste(0);
  // Runs backwards because Delete shortens the list. An entry whose object cannot be obtained
  // moves to the deleted entries, so the next update removes its record; references are not
  // descended into.
  for (int i = list.Count(); i >= 1; --i) {
    tStammdatenObject* o = list.GetObject(i);
    if (!o)
      list.Delete(i);
    else if (!o->IsReferenz())
      o->PurgeChildren();
  }
}

tStammKalkObject* tStammdatenObject::GetChild(int Index) const { return GetChildObject(Index); }
int tStammdatenObject::GetChildCount() const { return Liste(0).Count(); }
bool tStammdatenObject::IsEmpty() const { return Liste(0).Count() == 0; }

void tStammdatenObject::SetReferenz(bool Flag) {
  // Setting the current state does nothing.
  if (Flag == IsReferenz()) return;
  if (!Flag) {
    Referenz.reset();
    return;
  }
  tStammdaten* provider = StammdatenProvider();
  if (!provider) return;
  // Switching on needs a provider and a stored record that IsSameRecord accepts. Otherwise the
  // object stays without a reference, and nothing is reported.
  std::unique_ptr<tReferenzInfo> ref = provider->CreateReferenzInfo(GetClassInfoID(), GetRecordNo());
  if (!ref) return;
  std::unique_ptr<tDbObject> stored = provider->GetReferenzObject(ref.get());
  if (stored && ref->IsSameRecord(stored.get())) Referenz = std::move(ref);
}

void tStammdatenObject::Append(int List, std::unique_ptr<tStammdatenObject> Child, int Before) {
  Child->SetOwner(this);
  tStammdatenObject* c = Child.get();
  // The child's own CreateIdx makes a mode-0 entry, which then holds the child.
  std::unique_ptr<tStammdatenIdx> e = c->CreateIdx(0);
  e->SetObject(std::move(Child));
  // Before is a 1-based position; a value of 0 or less appends.
  if (Before > 0)
    Liste(List).InsertAt(Before, std::move(e));
  else
    Liste(List).Add(std::move(e));
  Liste(List).SetModified(true);
  Invalidate(false);
}

bool tStammdatenObject::AddChild(std::unique_ptr<tStammKalkObject> Object) {
  if (!Object) return false;
  // Only a tStammdatenObject is accepted; otherwise false is returned and Object is destroyed with
  // the call.
  std::unique_ptr<tStammdatenObject> child(dynamic_cast<tStammdatenObject*>(Object.get()));
  if (!child) return false;
  Object.release();
  Append(0, std::move(child), 0);
  return true;
}

void tStammdatenObject::InsertChildAt(int Index, std::unique_ptr<tStammdatenObject> Child) {
  // Index 0 is ignored. A negative Index appends, because Append treats it like 0.
  if (Index == 0 || !Child) return;
  Append(0, std::move(Child), Index);
}

void tStammdatenObject::AddZeitformel(std::unique_ptr<tStammdatenObject> Formel) {
  if (!Formel) return;
  Append(2, std::move(Formel), 0);
}

void tStammdatenObject::DeleteChild(int Index) {
  tStammdatenObjectListe& list = Liste(0);
  if (Index < 1 || Index > list.Count()) return;
  list.Delete(Index);
  Invalidate(false);
}

std::unique_ptr<tStammKalkObject> tStammdatenObject::ExtractChild(int Index) {
  tStammdatenObjectListe& list = Liste(0);
  if (Index < 1 || Index > list.Count()) return nullptr;
  // The result is unused. The call makes the entry obtain its object, so an entry holding only a
  // key still hands one out.
  list.GetObject(Index);
  std::unique_ptr<tStammdatenIdx> e = list.Extract(Index);
  std::unique_ptr<tStammdatenObject> o = e ? e->DetachObject() : nullptr;
  Invalidate(false);
  return o;
}

void tStammdatenObject::MoveChild(int From, int To) { Liste(0).Move(From, To); }

int tStammdatenObject::GetChildNummer(const tStammKalkObject* Child) const {
  // A child of another class gives 0.
  return Liste(0).IndexOfObject(dynamic_cast<const tStammdatenObject*>(Child));
}

tStammdatenObject* tStammdatenObject::GetChildObject(int Index) const { return Liste(0).GetObject(Index); }

bool tStammdatenObject::IsReferenzAktuell() const {
  // Without a provider the object's own reference counts as current; the children in list 0 are
  // checked recursively.
  if (Referenz) {
    tStammdaten* provider = StammdatenProvider();
    if (provider && !provider->IsReferenzAktuell(Referenz.get())) return false;
  }
  for (int i = 1; i <= Liste(0).Count(); ++i) {
    tStammdatenObject* c = Liste(0).GetObject(i);
    if (c && !c->IsReferenzAktuell()) return false;
  }
  return true;
}

void RegisterStammdatenClasses() {
  // Registers the class ids that the stream creates when it loads lists and references.
  RegisterStreamClass({kStammdatenObjectListeClassID, &CreateFromStream<tStammdatenObjectListe>});
  RegisterStreamClass({kStammdatenObjectListenClassID, &CreateFromStream<tStammdatenObjectListen>});
  RegisterStreamClass({kReferenzInfoClassID, &CreateFromStream<tReferenzInfo>});
}
