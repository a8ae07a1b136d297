// Master-data records with child lists: the stored form, the older layouts, and the database
// hooks that carry the children along in a real object database.
#include <gtest/gtest.h>

#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "masterdata/kalk/kalkdatenbank.h"
#include "masterdata/kalk/stammdaten.h"
#include "masterdata/kalk/stammdatenobject.h"
#include "masterdata/kalksupport.h"

using namespace kalktest;

namespace {

// Uses the kalk test fixture unchanged under this suite's name.
class Stammdaten : public KalkFixture {};

// The stored image of a list with no entries: list class, a count of 0 and the two values the test
// gives.
QByteArray EmptyList() { return B().u16(30138).u16(0).u16(10).u16(10).b; }
// The image of a release info with every field zero; LoadOld gives the same image to a record read
// in the bare older layout.
QByteArray ZeroRelease() { return B().u16(30205).u8(0).u32(0).u32(0).u8(0).b; }

// A child record carrying only a code.
std::unique_ptr<tChild> Child(const char* code) {
  auto c = MakeStreamable<tChild>();
  c->SetCode(QString::fromLatin1(code));
  return c;
}

}  // namespace

TEST_F(Stammdaten, ARecordWithItsListsStoresByteForByte) {
  auto p = MakeStreamable<tParent>();
  EXPECT_EQ(p->GetEbene(), 1);
  p->SetCode(QStringLiteral("AV"));
  // A key-only entry in list 0 and an embedded child in list 2.
  p->Liste(0).Add(MakeStreamable<tTestIdx>(0, 17, QStringLiteral("S1")));
  auto embedded = MakeStreamable<tTestIdx>(1, Child("F"));
  p->Liste(2).Add(std::move(embedded));
  p->Reserve = {1, 2, 3, 4};
  tChild plain;
  plain.SetCode(QStringLiteral("F"));
  // Layout: record class and base part, the list container with three lists (one key entry, empty,
  // one embedded child), a u16 0 where no reference is stored, the release info, then the four
  // Reserve bytes. A key entry holds its code followed by its record number.
  const QByteArray expected = B()
                                  .u16(kParentClass)
                                  .raw(StammKalkPart(*p))
                                  .u16(30139)
                                  .u16(30138).u16(1).u16(10).u16(10)
                                  .u16(kIdxClass).u8(0).str("S1").u32(17)
                                  .raw(EmptyList())
                                  .u16(30138).u16(1).u16(10).u16(10)
                                  .u16(kIdxClass).u8(1).u8(1).raw(Image(*p->Liste(2).Entry(1)->Objekt))
                                  .u16(0)
                                  .raw(ZeroRelease())
                                  .u8(1).u8(2).u8(3).u8(4)
                                  .b;
  // Compared as spaced hex, so a difference shows the bytes.
  EXPECT_EQ(Image(*p).toHex(' '), expected.toHex(' '));
  int16_t status = -1;
  // A status of 0 means the image was read without error.
  auto back = FromImage(expected, &status);
  EXPECT_EQ(status, 0);
  auto* q = dynamic_cast<tParent*>(back.get());
  ASSERT_TRUE(q);
  EXPECT_EQ(q->GetEbene(), 1);
  EXPECT_FALSE(q->IsReferenz());
  // The key-only entry keeps its key unchanged; the embedded child is owned by the record.
  EXPECT_EQ(q->Liste(0).Entry(1)->Code, QStringLiteral("S1"));
  EXPECT_EQ(q->Liste(0).Entry(1)->Datensatz, 17);
  ASSERT_TRUE(q->Liste(2).Entry(1)->Objekt);
  EXPECT_EQ(q->Liste(2).Entry(1)->Objekt->GetCode(), QStringLiteral("F"));
  EXPECT_EQ(q->Liste(2).Entry(1)->Besitzer, q);
  // Reading and storing again gives the same bytes.
  EXPECT_EQ(Image(*q), expected);
}

TEST_F(Stammdaten, ReferenceAndOlderLayoutsRead) {
  auto p = MakeStreamable<tParent>();
  const QByteArray head = B().u16(kParentClass).raw(StammKalkPart(*p)).b;
  const QByteArray lists = B().u16(30139).raw(EmptyList()).raw(EmptyList()).raw(EmptyList()).b;
  // A filled release info with the name "Bo"; both layouts below read it as released.
  const QByteArray release = B().u16(30205).str("Bo").u8(1).u8(1).u16(2001).u32(0).u8(1).b;
  // A reference block: its u32 value 9 comes back as Referenz->Datensatz.
  const QByteArray ref = B().u16(30219).u16(30100).u16(0).u32(9).str("X").zero(58).b;
  // With a reference.
  auto withRef = FromImage(head + lists + ref + release + B().u32(0).b);
  auto* r = dynamic_cast<tParent*>(withRef.get());
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->Referenz);
  EXPECT_EQ(r->Referenz->Datensatz, 9);
  EXPECT_TRUE(r->IsFreigegeben());
  // The release info directly after the lists: no reference.
  int16_t status = -1;
  auto noRef = FromImage(head + lists + release + B().u32(0).b, &status);
  EXPECT_EQ(status, 0);
  auto* n = dynamic_cast<tParent*>(noRef.get());
  ASSERT_TRUE(n);
  EXPECT_FALSE(n->Referenz);
  EXPECT_EQ(n->FreigabeInfo->Name, QStringLiteral("Bo"));
  EXPECT_TRUE(n->IsFreigegeben());
  // The bare older layout.
  tTVMemoryStream s;
  s.ConvertOem = false;
  const QByteArray old = StammKalkPart(*p);
  s.Write(old.constData(), static_cast<int32_t>(old.size()));
  s.Seek(0, 0);
  tParent o(kLoading);
  o.LoadOld(s);
  EXPECT_EQ(s.GetStatus(), 0);
  EXPECT_EQ(o.GetChildCount(), 0);
  ASSERT_TRUE(o.FreigabeInfo);
  EXPECT_EQ(Image(*o.FreigabeInfo), ZeroRelease());
  EXPECT_EQ(o.GetEbene(), 1);
  EXPECT_EQ(Image(*o.Listen), B().u16(30139).raw(EmptyList()).raw(EmptyList()).raw(EmptyList()).b);
}

TEST_F(Stammdaten, DamagedListsFailToLoad) {
  auto p = MakeStreamable<tParent>();
  const QByteArray head = B().u16(kParentClass).raw(StammKalkPart(*p)).b;
  int16_t status = 0;
  // A count of two with one entry.
  FromImage(head + B().u16(30139).u16(30138).u16(2).u16(10).u16(10).u16(kIdxClass).u8(0).str("A").u32(1).b, &status);
  EXPECT_NE(status, 0);
  // A release info where the lists belong.
  FromImage(head + ZeroRelease(), &status);
  EXPECT_NE(status, 0);
  // A remark where the release info belongs.
  const QByteArray lists = B().u16(30139).raw(EmptyList()).raw(EmptyList()).raw(EmptyList()).b;
  // After the u16 0 of the missing reference comes a class other than the release info's, which is
  // rejected.
  FromImage(head + lists + B().u16(0).u16(30203).u32(0).str("Arial").u32(10).u8(0).u32(0).b, &status);
  EXPECT_NE(status, 0);
}

TEST_F(Stammdaten, ChildrenAreNumberedByPositionAndMoveAround) {
  auto p = MakeStreamable<tParent>();
  auto a = Child("A");
  auto b = Child("B");
  tChild* pa = a.get();
  tChild* pb = b.get();
  // A null child is refused and nothing is added.
  EXPECT_FALSE(p->AddChild(nullptr));
  ASSERT_TRUE(p->AddChild(std::move(a)));
  ASSERT_TRUE(p->AddChild(std::move(b)));
  EXPECT_EQ(p->GetChildCount(), 2);
  EXPECT_EQ(pa->Besitzer, p.get());
  pb->Datensatznummer = 99;
  // The number comes from the position in the list, not from Datensatznummer: 99 has no effect.
  EXPECT_EQ(pb->GetNummer(), 2);
  EXPECT_EQ(p->IndexOfChild(pb), 2);
  p->MoveChild(2, 1);
  // After MoveChild(2, 1), B is first and A is second.
  EXPECT_EQ(pb->GetNummer(), 1);
  EXPECT_EQ(p->GetChild(2), pa);
  tChild stranger;
  // A child that is not in the record yields null, and the count stays 2.
  EXPECT_EQ(p->ExtractChildObject(&stranger), nullptr);
  EXPECT_EQ(p->GetChildCount(), 2);
  auto taken = p->ExtractChildObject(pa);
  EXPECT_EQ(taken.get(), pa);
  EXPECT_EQ(p->GetChildCount(), 1);
  p->InsertChildAt(1, std::unique_ptr<tStammdatenObject>(static_cast<tChild*>(taken.release())));
  EXPECT_EQ(p->GetChild(1), pa);
  // Changes to the children are counted in Invalidations.
  EXPECT_GT(p->Invalidations, 0);
}

TEST_F(Stammdaten, InsertCarriesNewChildrenWithTheParentAsOwner) {
  auto db = OpenDb();
  // The global entry database lets list entries find their child records; the tests set it before
  // inserting.
  EntryDatabase() = db.get();
  auto p = MakeStreamable<tParent>();
  p->SetCode(QStringLiteral("P"));
  p->AddChild(Child("A"));
  p->AddChild(Child("B"));
  db->InsertObject(p.get(), true);
  const int32_t parentNo = p->GetRecordNo();
  ASSERT_GT(parentNo, 0);
  // Entries are numbered from 1; each stores its child's record number and the child stores the
  // parent's.
  for (int i = 1; i <= 2; ++i) {
    tStammdatenIdx* e = p->Liste(0).Entry(i);
    ASSERT_TRUE(e->Objekt);
    EXPECT_GT(e->Objekt->GetRecordNo(), 0);
    EXPECT_EQ(e->Datensatz, e->Objekt->GetRecordNo());
    EXPECT_EQ(e->Objekt->GetOwnerNo(), parentNo);
    auto stored = db->GetObject(e->Datensatz, false);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetOwnerNo(), parentNo);
  }
  // Inserting writes the list, so it is no longer marked as modified.
  EXPECT_FALSE(p->Liste(0).IsModified());
  // The stored parent refers to its children by key; they load on demand.
  auto back = db->GetObject(parentNo, false);
  auto* q = dynamic_cast<tParent*>(back.get());
  ASSERT_TRUE(q);
  ASSERT_EQ(q->GetChildCount(), 2);
  // Read back, the entries hold keys only; GetChild loads the record when it is asked for,
  // numbered by position.
  EXPECT_FALSE(q->Liste(0).Entry(1)->HasObject());
  EXPECT_EQ(q->Liste(0).Entry(2)->Code, QStringLiteral("B"));
  tStammKalkObject* b = q->GetChild(2);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetCode(), QStringLiteral("B"));
  EXPECT_EQ(b->GetNummer(), 2);
}

TEST_F(Stammdaten, DeletedChildLeavesTheDatabaseWithTheNextUpdate) {
  auto db = OpenDb();
  EntryDatabase() = db.get();
  auto p = MakeStreamable<tParent>();
  p->AddChild(Child("A"));
  p->AddChild(Child("B"));
  db->InsertObject(p.get(), true);
  const int32_t a = p->Liste(0).Entry(1)->Datensatz;
  p->DeleteChild(1);
  // DeleteChild moves the entry into the list's deleted entries; its record stays in the database
  // until the next update.
  EXPECT_EQ(p->Liste(0).GeloeschtCount(), 1);
  EXPECT_TRUE(p->IsModified());
  // A new child added meanwhile is inserted by the update.
  p->AddChild(Child("C"));
  // The update deletes A's record, clears the deleted entries and inserts C, which is now entry 2.
  db->UpdateObject(p.get(), true, false);
  EXPECT_EQ(p->Liste(0).GeloeschtCount(), 0);
  EXPECT_FALSE(db->GetObject(a, false));
  ASSERT_EQ(p->GetChildCount(), 2);
  EXPECT_GT(p->Liste(0).Entry(2)->Datensatz, 0);
  EXPECT_TRUE(db->GetObject(p->Liste(0).Entry(2)->Datensatz, false));
  // Deleting the parent deletes the children's records.
  const int32_t b = p->Liste(0).Entry(1)->Datensatz;
  // Deleting the parent deletes B's record too.
  db->DeleteObject(p.get());
  EXPECT_FALSE(db->GetObject(b, false));
}

// A damaged list entry naming the record itself is no child: deleting the record deletes its
// real children and the record once, without following the entry into itself.
TEST_F(Stammdaten, ARecordWhoseListNamesItselfIsDeletedOnce) {
  auto db = OpenDb();
  EntryDatabase() = db.get();
  auto p = MakeStreamable<tParent>();
  p->AddChild(Child("A"));
  db->InsertObject(p.get(), true);
  const int32_t nr = p->GetRecordNo();
  const int32_t a = p->Liste(0).Entry(1)->Datensatz;
  // A key entry naming the parent's own record number.
  p->Liste(0).Add(MakeStreamable<tTestIdx>(0, nr, QStringLiteral("P")));
  ASSERT_TRUE(db->UpdateObject(p.get(), true, false));
  std::unique_ptr<tDbObject> back = db->GetObject(nr, false);
  ASSERT_TRUE(back);
  db->DeleteObject(back.get());
  EXPECT_FALSE(db->GetObject(nr, false));
  EXPECT_FALSE(db->GetObject(a, false));
}

// Two and three records whose lists name the next one in a ring: reading down the tree stops
// at the entry that closes the ring, shown once with the records of the ring; storing the
// record read keeps the entry, and deleting it ends in an error that names the ring.
TEST_F(Stammdaten, RecordsNamingEachOtherInARingAreShownOnceAndStayAsStored) {
  for (int n : {2, 3}) {
    SCOPED_TRACE(n);
    auto db = OpenDb();
    EntryDatabase() = db.get();
    std::vector<int32_t> nr;
    std::vector<std::unique_ptr<tParent>> saetze;
    for (int i = 0; i < n; ++i) {
      saetze.push_back(MakeStreamable<tParent>());
      db->InsertObject(saetze.back().get(), true);
      nr.push_back(saetze.back()->GetRecordNo());
    }
    for (int i = 0; i < n; ++i) {
      // Record i names record (i + 1) % n, so the last one names the first and closes the ring.
      saetze[size_t(i)]->Liste(0).Add(MakeStreamable<tTestIdx>(0, nr[size_t((i + 1) % n)], QStringLiteral("R")));
      ASSERT_TRUE(db->UpdateObject(saetze[size_t(i)].get(), true, false));
    }
    QStringList ring;
    // With records 5, 6 and 7 the ring reads "5 -> 6 -> 7 -> 5", ending where it starts.
    for (int i = 0; i <= n; ++i) ring << QString::number(nr[size_t(i % n)]);
    const QString kreis =
        QStringLiteral("Die Datensätze %1 verweisen im Kreis aufeinander. ").arg(ring.join(QStringLiteral(" -> ")));
    testsupport::presenter().clear();
    std::unique_ptr<tDbObject> back = db->GetObject(nr[0], false);
    auto* p = dynamic_cast<tStammdatenObject*>(back.get());
    ASSERT_TRUE(p);
    tStammdatenObject* o = p;
    // Walks down n - 1 levels through the first child, ending at the last record of the ring.
    for (int i = 1; i < n; ++i) {
      o = o->GetChildObject(1);
      ASSERT_TRUE(o);
    }
    EXPECT_FALSE(o->GetChildObject(1));
    // Asked twice, the closing entry is refused both times but shown only once.
    EXPECT_FALSE(o->GetChildObject(1));
    EXPECT_EQ(testsupport::presenter().texts(),
              QStringList{kreis + QStringLiteral("Der Verweis von %1 auf %2 wurde nicht gelesen.")
                                      .arg(nr[size_t(n - 1)])
                                      .arg(nr[0])});
    // Storing the record again keeps the entry that closes the ring.
    p->SetModified(true);
    ASSERT_TRUE(db->UpdateObject(p, true, false));
    try {
      db->DeleteObject(p);
      ADD_FAILURE() << "deleted";
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), kreis + QStringLiteral("Es wurde nichts gelöscht."));
    }
    // Nothing was deleted: every record still names the next one.
    for (int i = 0; i < n; ++i) {
      auto s = db->GetObject(nr[size_t(i)], false);
      auto* q = dynamic_cast<tStammdatenObject*>(s.get());
      ASSERT_TRUE(q);
      ASSERT_EQ(q->GetChildCount(), 1);
      EXPECT_EQ(q->Liste(0).Entry(1)->Datensatz, nr[size_t((i + 1) % n)]);
    }
    testsupport::presenter().clear();
    // db is destroyed at the end of the loop, so the global must not keep pointing at it.
    EntryDatabase() = nullptr;
  }
}

TEST_F(Stammdaten, AnUnloadedKeyEntryIsStoredUnchanged) {
  auto db = OpenDb();
  EntryDatabase() = db.get();
  auto p = MakeStreamable<tParent>();
  // Record 4711 does not exist, so the entry can never load a child.
  p->Liste(0).Add(MakeStreamable<tTestIdx>(0, 4711, QStringLiteral("weg")));
  db->InsertObject(p.get(), true);
  auto back = db->GetObject(p->GetRecordNo(), false);
  auto* q = dynamic_cast<tParent*>(back.get());
  ASSERT_TRUE(q);
  EXPECT_EQ(q->Liste(0).Entry(1)->Code, QStringLiteral("weg"));
  EXPECT_EQ(q->Liste(0).Entry(1)->Datensatz, 4711);
  // The child cannot be obtained: PurgeChildren moves the entry out.
  q->PurgeChildren();
  EXPECT_EQ(q->GetChildCount(), 0);
  EXPECT_EQ(q->Liste(0).GeloeschtCount(), 1);
}

// Without a provider, SetReferenz(true) makes no reference; a record that is not a reference
// counts as current.
TEST_F(Stammdaten, ReferencesNeedAProviderThatFindsTheRecord) {
  auto p = MakeStreamable<tParent>();
  p->SetReferenz(true);  // no provider
  EXPECT_FALSE(p->IsReferenz());
  EXPECT_TRUE(p->IsReferenzAktuell());
  // Setting Referenz directly makes the record a reference, and SetReferenz(false) removes it
  // again.
  p->Referenz = std::make_unique<tReferenzInfo>(kParentClass, 0, QString());
  EXPECT_TRUE(p->IsReferenz());
  p->SetReferenz(false);
  EXPECT_FALSE(p->IsReferenz());
}

TEST_F(Stammdaten, AssignAndCopyGiveListsOfTheirOwn) {
  auto p = MakeStreamable<tParent>();
  p->SetCode(QStringLiteral("P"));
  p->AddChild(Child("A"));
  p->FreigabeInfo->Freigabe = 1;
  auto q = MakeStreamable<tParent>();
  // Assign copies the children instead of sharing them, and copies the release.
  q->Assign(p.get());
  EXPECT_EQ(q->GetCode(), QStringLiteral("P"));
  ASSERT_EQ(q->GetChildCount(), 1);
  EXPECT_NE(q->GetChild(1), p->GetChild(1));
  EXPECT_TRUE(q->IsFreigegeben());
  auto copy = p->CreateCopy();
  auto* c = dynamic_cast<tParent*>(copy.get());
  ASSERT_TRUE(c);
  ASSERT_EQ(c->GetChildCount(), 1);
  ASSERT_TRUE(c->GetChild(1));
  EXPECT_NE(c->GetChild(1), p->GetChild(1));
  EXPECT_EQ(c->GetChild(1)->GetCode(), QStringLiteral("A"));
  // The copy's child is not stored yet, so its record number is 0.
  EXPECT_EQ(c->GetChild(1)->GetRecordNo(), 0);
  tTestKalk other;
  // Assigning from a record of another class throws.
  EXPECT_THROW(q->Assign(&other), EInvalidCast);
}

TEST_F(Stammdaten, ADamagedStoredRecordFailsWithTheDatabaseMessage) {
  auto db = OpenDb();
  auto p = MakeStreamable<tParent>();
  p->Liste(0).Add(MakeStreamable<tTestIdx>(0, 3, QStringLiteral("S")));
  db->InsertObject(p.get(), true);
  // The entry's class is unknown while the record is read.
  tStreamRegistration entry;
  // With the entry class unregistered, reading the stored record fails; the exception message
  // names the database "Testkalkulation".
  ASSERT_TRUE(UnregisterStreamClass(kIdxClass, &entry));
  try {
    db->GetObject(p->GetRecordNo(), false);
    ADD_FAILURE() << "a damaged record was read";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("Testkalkulation"))) << e.Message().toStdString();
  }
  // Registering the class again makes the same record readable.
  ReRegisterStreamClass(entry);
  EXPECT_TRUE(db->GetObject(p->GetRecordNo(), false));
}

TEST_F(Stammdaten, ReleaseStampsTheUser) {
  tFreigabeInfo f;
  // Clearing a release that was never set changes nothing and stamps no user.
  f.SetFreigabe(false);
  EXPECT_FALSE(f.IsModified());
  EXPECT_EQ(f.Name, QString());
  f.SetFreigabe(true);
  EXPECT_TRUE(f.IsModified());
  // Setting it stamps the logged-in user and a date.
  EXPECT_EQ(f.Name, QStringLiteral("Anna"));
  EXPECT_NE(f.Datum.Jahr, 0);
  tFreigabeInfo g;
  EXPECT_FALSE(g.IsEqual(&f));
  g.Name = f.Name;
  g.Datum = f.Datum;
  g.Zeit = f.Zeit;
  g.Freigabe = 1;
  // Equal once name, date, time and flag all match; a plain user info never equals a release info.
  EXPECT_TRUE(g.IsEqual(&f));
  tUserInfo plain;
  EXPECT_FALSE(f.IsEqual(&plain));
  // The production-planning info is changed when its container's change stamp differs.
  tChild container;
  // The info counts as changed when its date differs from its container's; one made without a
  // container does not.
  tPPSInfo pps(&container);
  EXPECT_FALSE(pps.IsGeaendert());
  pps.Datum.Jahr = 1999;
  EXPECT_TRUE(pps.IsGeaendert());
  EXPECT_FALSE(tPPSInfo().IsGeaendert());
}

TEST_F(Stammdaten, ACopyInsertedGetsChildRecordsOfItsOwn) {
  auto db = OpenDb();
  EntryDatabase() = db.get();
  auto p = MakeStreamable<tParent>();
  p->AddChild(Child("A"));
  // This entry names a record that cannot be obtained; the copy below has only A as a child.
  p->Liste(0).Add(MakeStreamable<tTestIdx>(0, 4711, QStringLiteral("weg")));  // cannot be obtained
  db->InsertObject(p.get(), true);
  auto stored = db->GetObject(p->GetRecordNo(), false);
  auto copy = stored->CreateCopy();
  auto* c = dynamic_cast<tParent*>(copy.get());
  ASSERT_TRUE(c);
  ASSERT_EQ(c->GetChildCount(), 1);
  db->InsertObject(c, true);
  const int32_t original = p->Liste(0).Entry(1)->Datensatz;
  const int32_t own = c->Liste(0).Entry(1)->Datensatz;
  EXPECT_GT(own, 0);
  // Inserting the copy stores a new record for its child instead of reusing the original's.
  EXPECT_NE(own, original);
  db->DeleteObject(c);
  EXPECT_FALSE(db->GetObject(own, false));
  // Deleting the copy leaves the original's child record in place.
  EXPECT_TRUE(db->GetObject(original, false));
}

namespace {
// A provider that knows the test database for parent records.
class tDbProvider : public tStammdaten {
 public:
  // Knows only the parent class's database; every other lookup returns null, 0 or an empty code.
  tDbProvider(tKalkDatenbank* db) : tStammdaten(QString()), db(db) {}
  std::unique_ptr<tStammdatenObject> GetEFG(tStammdatenIdx*) override { return nullptr; }
  std::unique_ptr<tStammdatenObject> GetSTDText(const QString&) override { return nullptr; }
  std::unique_ptr<tStammdatenObject> GetSTDTextByIdx(tStammdatenIdx*) override { return nullptr; }
  std::unique_ptr<tStammdatenObject> GetZeitformel(tStammdatenIdx*) override { return nullptr; }
  std::unique_ptr<tStammdatenObject> GetZeitformelByIdx(tStammdatenIdx*) override { return nullptr; }
  int GetZAKlasse(int, int) override { return 0; }
  void GetZACode(int, int, QString& S) override { S.clear(); }
  tKalkDatenbank* GetDatenbank(uint16_t id) override { return id == kParentClass ? db : nullptr; }
  // Without a database for the class there is no reference; if the record is found, its data is
  // copied into the reference.
  std::unique_ptr<tReferenzInfo> CreateReferenzInfo(uint16_t id, int32_t nr) override {
    if (!GetDatenbank(id)) return nullptr;
    auto ref = std::make_unique<tReferenzInfo>(id, static_cast<uint16_t>(nr), QString());
    if (auto o = db->GetObject(nr, false)) ref->CopyFrom(o.get());
    return ref;
  }
  // A reference counts as current unless it names record 99.
  bool IsReferenzAktuell(const tReferenzInfo* r) override { return r->Datensatz != 99; }
  tKalkDatenbank* db;
};
}  // namespace

TEST_F(Stammdaten, AReferenceIsTakenOnlyToTheSameStoredRecord) {
  auto db = OpenDb();
  tDbProvider provider(db.get());
  auto p = MakeStreamable<tParent>();
  // With a provider but no stored record, there is still nothing to refer to.
  p->SetReferenz(true);  // not stored: no record to refer to
  EXPECT_FALSE(p->IsReferenz());
  db->InsertObject(p.get(), true);
  p->SetReferenz(true);
  ASSERT_TRUE(p->IsReferenz());
  // The reference names the record's own number and class.
  EXPECT_EQ(p->Referenz->Datensatz, p->GetRecordNo());
  EXPECT_EQ(p->Referenz->KlassenID, kParentClass);
  EXPECT_TRUE(p->Referenz->IsSameRecord(p.get()));
  EXPECT_TRUE(p->IsReferenzAktuell());
  // The provider's answer decides whether the reference is current; children are asked too.
  p->Referenz->Datensatz = 99;
  // Record 99 makes the provider answer "not current".
  EXPECT_FALSE(p->IsReferenzAktuell());
  auto q = MakeStreamable<tParent>();
  auto c = MakeStreamable<tChild>();
  c->Referenz = std::make_unique<tReferenzInfo>(kParentClass, 0, QString());
  c->Referenz->Datensatz = 99;
  q->AddChild(std::move(c));
  // A child's stale reference makes its parent not current as well.
  EXPECT_FALSE(q->IsReferenzAktuell());
  // A reference record writes no children.
  p->SetReferenz(false);
  EXPECT_FALSE(p->IsReferenz());
}

TEST_F(Stammdaten, FieldTransferOfTheReleaseAndTheReferenceFlag) {
  auto p = MakeStreamable<tParent>();
  p->FreigabeInfo->Freigabe = 1;
  tFieldPath release(kParentClass);
  // Path to the release flag: field 1 of the master-data object, then field 1 of the release info.
  release.AddField(MakeFieldID(kStammdatenObjectClassID, 1), false, false, 0);
  release.AddField(MakeFieldID(kFreigabeInfoClassID, 1), false, false, 0);
  tDataValue flag(dtBoolean);
  p->TransferFieldData(&release, &flag, false, 0);
  EXPECT_EQ(flag.Get<uint8_t>(), 1);
  tFieldPath ref(kParentClass);
  // Field 2 of the master-data object is the reference flag.
  ref.AddField(MakeFieldID(kStammdatenObjectClassID, 2), false, false, 0);
  p->Referenz = std::make_unique<tReferenzInfo>(kParentClass, 0, QString());
  p->TransferFieldData(&ref, &flag, false, 0);
  EXPECT_EQ(flag.Get<uint8_t>(), 1);
  // A top record (no owner) does not take the flag from the value.
  flag.Set<uint8_t>(0);
  // With the third argument true the value goes into the record; a top record refuses it and stays
  // a reference.
  EXPECT_FALSE(p->TransferFieldData(&ref, &flag, true, 0));
  EXPECT_TRUE(p->IsReferenz());
  // A child does: false drops the reference.
  auto c = MakeStreamable<tChild>();
  c->Referenz = std::make_unique<tReferenzInfo>(kParentClass, 0, QString());
  tChild* child = c.get();
  p->Referenz.reset();
  p->AddChild(std::move(c));
  child->ClearModified();
  // A child takes the value: false drops its reference and marks it as modified.
  EXPECT_TRUE(child->TransferFieldData(&ref, &flag, true, 0));
  EXPECT_FALSE(child->IsReferenz());
  EXPECT_TRUE(child->IsModified());
}
