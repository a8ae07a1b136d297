/*
 * Holds a calculation container's child lists, whose entries store a record number and read the
 * child from the object database on first access. GetObject refuses entries that close a ring of
 * records, repeat a record already read in the same reading area, or read a record reporting
 * another number, marking them passed over. A list keeps its entries at 1-based positions over
 * 0-based collections and parks deleted entries in Entfernt until ClearModified or Load. Reading
 * shares the container's LeseOrt, the root's BaumGelesen depth map and the counter AhnenSchritte.
 * tKalkObjectListen bundles three lists behind a selector byte.
 */
#include "masterdata/kalk/kalkobjectliste.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "base/fields/fieldpath.h"
#include "masterdata/kalk/efggruppe.h"
#include "masterdata/kalk/kalkcontainer.h"
#include "masterdata/kalk/kalkobject.h"
#include "masterdata/kalk/kreisverweis.h"
#include "masterdata/kalk/ladepruefung.h"

// ---- tKalkObjectIdx ----------------------------------------------------------------------

tKalkObjectIdx::tKalkObjectIdx(int32_t D, std::unique_ptr<tKalkObject> C, tObjectDatenbank* Db)
    : Datenbank(Db), Datensatz(D), Child(std::move(C)) {}
tKalkObjectIdx::tKalkObjectIdx(LoadingTag t) : tStreamable(t) {}
tKalkObjectIdx::~tKalkObjectIdx() = default;

// Only the record number and reserved word are stored, so after Load the entry has no child,
// database or container; GetObject reads nothing until SetDatenbank has given it a database.
void tKalkObjectIdx::Store(tTVStream& s) const {
  s.WriteI32(Datensatz);
  s.WriteU16(Reserved);
}

void tKalkObjectIdx::Load(tTVStream& s) {
  Datensatz = s.ReadI32();
  Reserved = s.ReadU16();
}

// A change inside a read child makes the entry count as modified, so the container's record is
// stored again even when no entry itself changed.
bool tKalkObjectIdx::IsModified() const { return tStreamable::IsModified() || (Child && Child->IsModified()); }

void tKalkObjectIdx::ClearModified() {
  tStreamable::ClearModified();
  if (Child) Child->ClearModified();
}

namespace {

// The steps from an object to its parent taken by the reads (see LeseSchritte).
std::atomic<uint64_t> AhnenSchritte{0};

// The container that remembers the records read for an entry of Container reading Db: the
// outermost container above it whose lists read the same database. A reference reads its
// master's database, which the container above a sound reference does not read (an operation
// of a plan shows the records of the operation database): so every reference to a master reads
// the master's records anew. A reference below a container of the same database (a reference
// among the records of its own master database) reads in that container's memory: references
// naming each other two by two would otherwise read their records once for every path.
tKalkObjectContainer* Lesebereich(tKalkObject* Container, const tObjectDatenbank* Db) {
  // Walks up while the parent is a container whose first list reads Db. Example: Container C under
  // P (first list reads Db) under Q (first list reads another database) returns P. The result is
  // Container itself when no parent qualifies, and nil when that is not a container.
  tKalkObject* a = Container;
  while (a && a->Parent) {
    ++AhnenSchritte;
    auto* p = dynamic_cast<tKalkObjectContainer*>(a->Parent);
    if (!p || !p->Liste0() || p->Liste0()->Datenbank != Db) break;
    a = p;
  }
  return dynamic_cast<tKalkObjectContainer*>(a);
}

}  // namespace

tKalkObject* tKalkObjectIdx::GetObject() {
  // Only the first successful call reads: once Child is set, or Uebergangen marks the entry passed
  // over, later calls return at once. Without a database nothing is read.
  if (!Child && Datenbank && !Uebergangen) {
    // The container's place: its reading memory and the outermost container above it, known
    // from its parent's place (see tKalkObjectContainer::LeseOrt).
    auto* c = dynamic_cast<tKalkObjectContainer*>(Container);
    // ort is non-null only when Container is a tKalkObjectContainer. Without it the ring check
    // walks the whole ancestor chain and BaumGelesen is not updated.
    const tKalkObjectContainer::tLeseOrt* ort = c ? &c->LeseOrt() : nullptr;
    // A record that names the container or one of its ancestors (in the same database)
    // would nest without end: the entry closes a ring, which is shown once, and gives no child.
    // Every record above was read under the number it reports (see below). Only a record read
    // at the container's level or above can be one: the walk up goes no higher than that.
    if (Datensatz != 0) {
      int32_t stufen = std::numeric_limits<int32_t>::max();
      if (ort) {
        auto& baum = ort->Wurzel->BaumGelesen;
        // The root enters its own record at depth 0, so an entry naming the root is found in the
        // map; emplace keeps an existing depth.
        if (ort->Wurzel->GetDatenbank() && ort->Wurzel->GetRecordNo() > 0)
          baum.emplace(std::make_pair(ort->Wurzel->GetDatenbank(), ort->Wurzel->GetRecordNo()), 0);
        const auto it = baum.find({Datenbank, Datensatz});
        // The walk covers the levels from the container up to the shallowest depth the record was
        // read at. Example: Tiefe 3 and the record read at depth 1 gives 3 levels (depths 3, 2,
        // 1). A record not in the map gives 1, checking the container alone, and max keeps at
        // least that one level.
        stufen = it == baum.end() ? 1 : std::max(1, ort->Tiefe - it->second + 1);
      }
      QList<int32_t> ring;  // the records from the one named down to the container
      for (tKalkObject* a = Container; a && stufen > 0; a = a->Parent, --stufen) {
        if (a != Container) ++AhnenSchritte;
        // Ancestors of another database, or without a positive record number, are skipped and do
        // not join the reported ring.
        if (a->GetDatenbank() != Datenbank || a->GetRecordNo() <= 0) continue;
        // Prepending while walking up leaves the ring ordered from the named record down to the
        // container.
        ring.prepend(a->GetRecordNo());
        if (a->GetRecordNo() != Datensatz) continue;
        Uebergangen = true;
        tKalkObjectContainer* bereich = ort ? ort->Bereich : nullptr;
        // Without a reading area every such entry reports; with one, ErsteMeldung(0) of the area
        // decides.
        if (!bereich || bereich->ErsteMeldung(0)) MeldeKreisBeimLesen(ring);
        return nullptr;
      }
    }
    // The container's record number, 0 without a container, only names the source in the reports.
    const int32_t von = Container ? Container->GetRecordNo() : 0;
    // A record named by two entries would be read (with everything below it) once for each:
    // a chain of such records doubles its work at every step. Only the first entry reads it.
    tKalkObjectContainer* bereich = nullptr;
    // Only positive record numbers are checked against or remembered in an area. A non-null ort
    // implies c is a container, so c-> is reached only when it exists. The precomputed area is
    // used when the container's own first list reads this database; otherwise Lesebereich walks up
    // for it.
    if (Datensatz > 0)
      bereich = ort && c->Liste0() && c->Liste0()->Datenbank == Datenbank ? ort->Bereich
                                                                          : Lesebereich(Container, Datenbank);
    if (bereich && bereich->IsGelesen(Datenbank, Datensatz)) {
      Uebergangen = true;
      if (bereich->ErsteMeldung(1)) MeldeMehrfachBeimLesen(Datensatz, von);
      return nullptr;
    }
    std::unique_ptr<tDbObject> o;
    // A failing read returns nil without setting Uebergangen, so the next call tries again.
    try {
      o = Datenbank->GetObject(Datensatz, false);
    } catch (const std::exception&) {
      return nullptr;
    }
    // A read object that is not a tKalkObject is destroyed with o and, again, not marked, so it is
    // tried again on the next call.
    if (auto* k = dynamic_cast<tKalkObject*>(o.get())) {
      // A record whose header carries another number (a copy of another record) would escape
      // the ring check above, which knows the records by the numbers they report.
      if (k->GetRecordNo() != Datensatz) {
        Uebergangen = true;
        if (!bereich || bereich->ErsteMeldung(2)) MeldeFremdeNummerBeimLesen(Datensatz, k->GetRecordNo(), von);
        return nullptr;
      }
      // Ownership passes from o to Child; the release comes first so the object is not deleted
      // twice.
      o.release();
      Child.reset(k);
      // Setting the parent lets later ring walks and Lesebereich pass through the container.
      Child->Parent = Container;
      if (bereich) bereich->MerkeGelesen(Datenbank, Datensatz);
      if (ort) {
        // Keeping the smallest depth makes a later ring check walk far enough up. Example: a
        // record read at depth 4 and later at depth 2 keeps 2.
        auto [it, neu] = ort->Wurzel->BaumGelesen.emplace(std::make_pair(Datenbank, Datensatz), ort->Tiefe + 1);
        if (!neu) it->second = std::min(it->second, ort->Tiefe + 1);
      }
      if (Container) Container->KindGelesen();
    }
  }
  return Child.get();
}

// A read child moving to another container is re-parented and ObjekteVerschoben is called; an
// unchanged parent triggers nothing.
void tKalkObjectIdx::SetContainer(tKalkObject* C) {
  Container = C;
  if (Child && Child->Parent != C) {
    Child->Parent = C;
    tKalkObjectContainer::ObjekteVerschoben();
  }
}

// The entry keeps its record number and database, so a later GetObject may read the child again
// unless the entry is passed over.
std::unique_ptr<tKalkObject> tKalkObjectIdx::ReleaseChild() {
  if (Child) tKalkObjectContainer::ObjekteVerschoben();
  return std::move(Child);
}

uint64_t LeseSchritte() { return AhnenSchritte.load() + tKalkObjectContainer::LeseOrtSchritte(); }

namespace {

// Nil when there is no source or when the copy is not a tKalkObject; the copy is then destroyed.
std::unique_ptr<tKalkObject> CopyChild(const tKalkObject* c) {
  if (!c) return nullptr;
  std::unique_ptr<tDbObject> copy = c->CreateCopy();
  auto* k = dynamic_cast<tKalkObject*>(copy.get());
  if (!k) return nullptr;
  copy.release();
  return std::unique_ptr<tKalkObject>(k);
}

}  // namespace

// GetObject first reads the child if needed. With KeepDatensatz an entry is returned even when no
// child could be read.
std::unique_ptr<tKalkObjectIdx> tKalkObjectIdx::CopyEntry(bool KeepDatensatz) {
  tKalkObject* c = GetObject();
  if (KeepDatensatz) return MakeStreamable<tKalkObjectIdx>(Datensatz, CopyChild(c), nullptr);
  std::unique_ptr<tKalkObject> copy = CopyChild(c);
  if (!copy) return nullptr;
  return MakeStreamable<tKalkObjectIdx>(0, std::move(copy), nullptr);
}

// ---- tKalkObjectListe --------------------------------------------------------------------

tKalkObjectListe::tKalkObjectListe(tKalkObject* C) : Container(C) {}
tKalkObjectListe::tKalkObjectListe(LoadingTag t) : tStreamable(t) {}
tKalkObjectListe::~tKalkObjectListe() = default;

void tKalkObjectListe::Store(tTVStream& s) const { Eintraege.Store(s); }

// Removed entries belong to the state before loading, so Entfernt is emptied.
void tKalkObjectListe::Load(tTVStream& s) {
  Eintraege.Load(s);
  ladepruefung::NurEintraege<tKalkObjectIdx>(Eintraege, s, kKalkObjectListeClassID);
  Entfernt.FreeAll();
}

// Pending removals alone make the list count as modified, so a list that only lost entries is
// still stored.
bool tKalkObjectListe::IsModified() const {
  return tStreamable::IsModified() || Eintraege.IsModified() || Entfernt.Count() > 0;
}

void tKalkObjectListe::SetModified(bool value) {
  tStreamable::SetModified(value);
  // Clearing also resets the entries; setting marks the list alone.
  if (!value) Eintraege.SetModified(false);
}

void tKalkObjectListe::ClearModified() {
  tStreamable::ClearModified();
  Eintraege.ClearModified();
  Entfernt.FreeAll();
}

// Positions are 1-based; 0, negatives and positions past the count give nil.
tKalkObjectIdx* tKalkObjectListe::GetEntry(int Position) const {
  if (Position < 1 || Position > Eintraege.Count()) return nullptr;
  return static_cast<tKalkObjectIdx*>(Eintraege.At(Position - 1));
}

tKalkObjectIdx* tKalkObjectListe::GetRemovedEntry(int Position) const {
  if (Position < 1 || Position > Entfernt.Count()) return nullptr;
  return static_cast<tKalkObjectIdx*>(Entfernt.At(Position - 1));
}

template <class F>
void tKalkObjectListe::ForEachChild(F f) {
  // Each access may read a child from the database; entries whose child cannot be read are
  // skipped.
  for (int i = 1; i <= Count(); ++i)
    if (tKalkObject* c = GetChildObject(i)) f(c);
}

// An unreadable child counts as not OK; an empty list gives true.
bool tKalkObjectListe::AllZeitberechnungOK() {
  for (int i = 1; i <= Count(); ++i) {
    tKalkObject* c = GetChildObject(i);
    if (!c || !c->IsZeitberechnungOK()) return false;
  }
  return true;
}

// Unreadable children add nothing, and an empty list sums to 0; the other sums work the same way.
long double tKalkObjectListe::SumTrg() {
  long double s = 0;
  ForEachChild([&](tKalkObject* c) { s += c->GetTrg(); });
  return s;
}

long double tKalkObjectListe::SumTgAuftrag() {
  long double s = 0;
  ForEachChild([&](tKalkObject* c) { s += c->GetTgAuftrag(); });
  return s;
}

long double tKalkObjectListe::SumTr() {
  long double s = 0;
  ForEachChild([&](tKalkObject* c) { s += c->GetTr(); });
  return s;
}

long double tKalkObjectListe::SumTa() {
  long double s = 0;
  ForEachChild([&](tKalkObject* c) { s += c->GetTa(); });
  return s;
}

int tKalkObjectListe::IndexOfObject(const tKalkObject* Child) {
  for (int i = 1; i <= Count(); ++i)
    if (GetEntry(i)->Child.get() == Child && Child) return i;
  return 0;
}

void tKalkObjectListe::SetContainer(tKalkObject* C) {
  Container = C;
  for (int i = 1; i <= Count(); ++i) GetEntry(i)->SetContainer(C);
}

void tKalkObjectListe::SetDatenbank(tObjectDatenbank* D) {
  Datenbank = D;
  for (int i = 1; i <= Count(); ++i) GetEntry(i)->SetDatenbank(D);
}

void tKalkObjectListe::Add(std::unique_ptr<tKalkObject> Child) { InsertAt(Count() + 1, std::move(Child)); }

// Positions from 1 up to past the end are accepted; any position beyond the count appends.
// Example: with 3 entries, Position 2 inserts at index 1 and Position 7 at index 3. New entries
// get record number 0, since the child is not yet a record.
void tKalkObjectListe::InsertAt(int Position, std::unique_ptr<tKalkObject> Child) {
  if (Position < 1 || !Child) return;
  Child->Parent = Container;
  tKalkObjectContainer::ObjekteVerschoben();
  auto e = MakeStreamable<tKalkObjectIdx>(0, std::move(Child), Datenbank);
  e->Container = Container;
  const int at = Position > Count() ? Count() : Position - 1;
  Eintraege.AtInsert(at, std::unique_ptr<tStreamable>(e.release()));
  SetModified(true);
}

namespace {

// Keeps the container's EFG group sections in step with the entries: the section at the removed
// position is dropped and ShiftAbschnitte is called with that position and -1, as the following
// entries close up.
void DropAbschnitt(tKalkObject* Container, int Position) {
  if (!Container) return;
  if (tEFGGruppenListe* g = Container->GetEFGGruppen()) {
    g->RemoveAbschnitt(static_cast<int16_t>(Position));
    g->ShiftAbschnitte(static_cast<int16_t>(Position), -1);
  }
}

}  // namespace

void tKalkObjectListe::DeleteEntry(int Position) {
  if (Position < 1 || Position > Count()) return;
  // The entry, and any child it read, waits in Entfernt, reachable through GetRemovedObject, until
  // ClearModified or Load.
  Entfernt.Insert(Eintraege.AtDelete(Position - 1));
  DropAbschnitt(Container, Position);
  SetModified(true);
}

std::unique_ptr<tKalkObject> tKalkObjectListe::ExtractEntry(int Position) {
  if (Position < 1 || Position > Count()) return nullptr;
  std::unique_ptr<tStreamable> e = Eintraege.AtDelete(Position - 1);
  // The child is released without reading it, so an entry whose child was never read gives nil
  // although it is removed all the same; the entry itself is destroyed, not kept in Entfernt.
  std::unique_ptr<tKalkObject> child = static_cast<tKalkObjectIdx*>(e.get())->ReleaseChild();
  DropAbschnitt(Container, Position);
  SetModified(true);
  return child;
}

void tKalkObjectListe::Move(int From, int To) {
  if (From < 1 || To < 1 || From > Count() || To > Count()) return;
  // Removing before inserting into the shortened collection leaves the entry at position To.
  // Example: [a,b,c] with From 1, To 3 gives [b,c] and then [b,c,a].
  std::unique_ptr<tStreamable> e = Eintraege.AtDelete(From - 1);
  Eintraege.AtInsert(To - 1, std::move(e));
  if (Container)
    if (tEFGGruppenListe* g = Container->GetEFGGruppen())
      g->MoveAbschnitt(static_cast<int16_t>(From), static_cast<int16_t>(To));
  SetModified(true);
}

tKalkObject* tKalkObjectListe::GetChildObject(int Position) {
  tKalkObjectIdx* e = GetEntry(Position);
  return e ? e->GetObject() : nullptr;
}

tKalkObject* tKalkObjectListe::GetRemovedObject(int Position) {
  tKalkObjectIdx* e = GetRemovedEntry(Position);
  return e ? e->GetObject() : nullptr;
}

void tKalkObjectListe::ForEachUpdateKostenstelle() {
  ForEachChild([](tKalkObject* c) { c->UpdateKostenstelle(); });
}

bool tKalkObjectListe::AnyHasTrg() {
  for (int i = 1; i <= Count(); ++i)
    if (tKalkObject* c = GetChildObject(i); c && c->HasTrg()) return true;
  return false;
}

bool tKalkObjectListe::AnyHasTg() {
  for (int i = 1; i <= Count(); ++i)
    if (tKalkObject* c = GetChildObject(i); c && c->HasTg()) return true;
  return false;
}

uint16_t tKalkObjectListe::SumFehlerAnzahl() {
  uint16_t s = 0;
  // The sum is truncated to 16 bits, so totals over 65535 wrap.
  ForEachChild([&](tKalkObject* c) { s = static_cast<uint16_t>(s + c->GetFehlerAnzahl()); });
  return s;
}

uint16_t tKalkObjectListe::SumHinweisAnzahl() {
  uint16_t s = 0;
  ForEachChild([&](tKalkObject* c) { s = static_cast<uint16_t>(s + c->GetHinweisAnzahl()); });
  return s;
}

int32_t tKalkObjectListe::SumBerechnungsNr() {
  // Summing unsigned makes an overflowing total wrap instead of overflowing a signed integer.
  uint32_t s = 0;
  ForEachChild([&](tKalkObject* c) { s += static_cast<uint32_t>(c->GetBerechnungsNr()); });
  return static_cast<int32_t>(s);
}

// Index counts errors and notes across children in order. Example: children with 2+1 and 3+0 and
// Index 5 give before 3 and total 6, so the second child's text 2. An Index past the total leaves
// Text empty.
void tKalkObjectListe::GetFehlerText(int Index, QString& Text) {
  Text.clear();
  if (Index < 1) return;
  int total = 0;
  for (int i = 1; i <= Count(); ++i) {
    tKalkObject* c = GetChildObject(i);
    if (!c) continue;
    const int before = total;
    total += c->GetFehlerAnzahl() + c->GetHinweisAnzahl();
    if (total >= Index) {
      c->GetFehlerText(Index - before, Text);
      return;
    }
  }
}

// ---- tKalkObjectListen -------------------------------------------------------------------

tKalkObjectListen::tKalkObjectListen(tKalkObject* C) {
  // All three lists get the same container.
  for (auto& l : Listen) l = MakeStreamable<tKalkObjectListe>(C);
}

tKalkObjectListen::tKalkObjectListen(LoadingTag t) : tStreamable(t) {}
tKalkObjectListen::~tKalkObjectListen() = default;

void tKalkObjectListen::Store(tTVStream& s) const {
  s.WriteU8(Selector);
  for (const auto& l : Listen) s.Put(l.get());
}

// A slot whose stored object is missing or not a list gets an empty list, with a read error only
// when the stream had no error yet, so every slot holds a list after Load.
void tKalkObjectListen::Load(tTVStream& s) {
  Selector = s.ReadU8();
  for (auto& l : Listen) {
    std::unique_ptr<tStreamable> o = s.Get();
    if (auto* k = dynamic_cast<tKalkObjectListe*>(o.get())) {
      o.release();
      l.reset(k);
    } else {
      if (o && s.GetStatus() == 0) s.SetError(streamstatus::ReadError, o->GetClassID());
      l = MakeStreamable<tKalkObjectListe>();
    }
  }
}

bool tKalkObjectListen::IsModified() const {
  if (tStreamable::IsModified()) return true;
  for (const auto& l : Listen)
    if (l && l->IsModified()) return true;
  return false;
}

void tKalkObjectListen::ClearModified() {
  tStreamable::ClearModified();
  for (auto& l : Listen)
    if (l) l->ClearModified();
}

tKalkObjectListe* tKalkObjectListen::GetListe(int Nummer) const {
  // The top bit is masked off: 0x81 gives list 1, and 3 to 127 give nil.
  const int n = Nummer & 0x7F;
  return n <= 2 ? Listen[static_cast<size_t>(n)].get() : nullptr;
}

void tKalkObjectListen::SetContainer(tKalkObject* C) {
  for (auto& l : Listen)
    if (l) l->SetContainer(C);
}

void tKalkObjectListen::SetDatenbank(tObjectDatenbank* D) {
  for (auto& l : Listen)
    if (l) l->SetDatenbank(D);
}

void tKalkObjectListen::ForEachUpdateKostenstelle() {
  for (auto& l : Listen)
    if (l) l->ForEachUpdateKostenstelle();
}

// ---- tKalkObjectListDataValue ------------------------------------------------------------

void tKalkObjectListDataValue::SetContainer(tKalkObjectContainer* C, int32_t L) { SetDataValue(&C, L); }

// toObject is ignored: values are only read from the child. Without a container, element value,
// list path or readable child at the list index, the value is marked as having none.
void tKalkObjectListDataValue::TransferSubData(tFieldPath* path, bool /*toObject*/) {
  tKalkObjectContainer* c = Container();
  if (c && ElementValue && path && path->InList(false)) {
    if (tKalkObject* child = c->GetChildObject(path->GetListIndex())) {
      child->TransferFieldData(path, ElementValue.get(), false, Level);
      tDataValue::SetHasValue(true);
      return;
    }
  }
  SetHasValue(false);
}

std::unique_ptr<tDataValue> tKalkObjectListClassField::CreateDataValue() const {
  return MakeStreamable<tKalkObjectListDataValue>();
}

// Each of the three class IDs maps to a factory, so the stream can recreate entries, lists and
// list sets when loading.
void RegisterKalkObjectListeClasses() {
  RegisterStreamClass({kKalkObjectIdxClassID, &CreateFromStream<tKalkObjectIdx>});
  RegisterStreamClass({kKalkObjectListeClassID, &CreateFromStream<tKalkObjectListe>});
  RegisterStreamClass({kKalkObjectListenClassID, &CreateFromStream<tKalkObjectListen>});
}
