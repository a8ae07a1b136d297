// The calculation container: times and costs through the sums, removing children, the
// stored form (also the older one without cost-centre list settings), the store hooks that
// insert and delete child records, copies, value states and the form fields.
#include <gtest/gtest.h>

#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "masterdata/kalk/efggruppe.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/kalkcontainer.h"
#include "masterdata/kalk/kalkobjectliste.h"
#include "masterdata/kalk/kalksummen.h"
#include "masterdata/kalk/kstkosten.h"
#include "masterdata/kalk/userinfo.h"
#include "masterdata/kalksupport.h"
#include "masterdata/kalkcontainersupport.h"

using namespace kalktest;

namespace {

class KalkContainer : public KalkFixture {
 protected:
  void SetUp() override {
    KalkFixture::SetUp();
    RegisterContainerTestClasses();
    SetClassDictionaryAccess(&cdict);
  }
  tContainerDictionary cdict;
};

tFieldPath PathTo(uint16_t cls, uint16_t nr, uint16_t root = kTestContainerClass) {
  tFieldPath path(root);
  path.AddField(MakeFieldID(cls, nr), false, false, 0);
  return path;
}

uint8_t StateOf(tKalkObjectContainer& c, uint16_t cls, uint16_t nr, tDataType type) {
  tFieldPath path = PathTo(cls, nr);
  tDataValue v(type);
  v.DisplayFlag = 99;
  c.TransferFieldData(&path, &v, false, 0);
  return v.DisplayFlag;
}

}  // namespace

TEST_F(KalkContainer, NewInactiveAndEnteredTimes) {
  tTestContainer c;
  // Nothing is out of date yet: trg, tg 0 and the time calculation not OK.
  EXPECT_EQ(c.GetTrg(), 0);
  EXPECT_EQ(c.GetTg(), 0);
  EXPECT_FALSE(c.IsZeitberechnungOK());
  EXPECT_EQ(c.GetEbene(), 1);
  EXPECT_TRUE(c.IsEmpty());
  c.Invalidate(false);
  EXPECT_TRUE(c.IsZeitberechnungOK());

  // Without children and parameters SetTe is the inverse of GetTe.
  c.SetTe(123.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(c.GetTe()), 123.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(c.GetTg()), 123.5);
  c.SetTr(40);
  EXPECT_DOUBLE_EQ(static_cast<double>(c.GetTrg()), 40.0);
  EXPECT_FALSE(c.HasTrg());  // a top container: only its children count

  // Inactive: all times 0, OK, and no messages from the children.
  auto child = MakeStreamable<tMessageLeaf>();
  child->Fehler = 2;
  c.AddChildObject(std::move(child));
  EXPECT_EQ(c.GetFehlerAnzahl(), 2);
  c.SetAktiv(false);
  EXPECT_EQ(c.GetTrg(), 0);
  EXPECT_EQ(c.GetTr(), 0);
  EXPECT_EQ(c.GetTg(), 0);
  EXPECT_EQ(c.GetTe(), 0);
  EXPECT_EQ(c.GetTa(), 0);
  EXPECT_TRUE(c.IsZeitberechnungOK());
  EXPECT_EQ(c.GetFehlerAnzahl(), 0);
  EXPECT_EQ(c.GetHinweisAnzahl(), 0);
  EXPECT_EQ(c.GetBerechnungsNr(), 0);
}

TEST_F(KalkContainer, ChildTimesWinOverEnteredOnesUntilTheLastGoes) {
  tTestContainer c;
  c.SetTrg(40);
  c.SetTg(70);
  EXPECT_DOUBLE_EQ(static_cast<double>(c.GetTrg()), 40.0);
  c.AddChildObject(Leaf(10, 0));
  c.AddChildObject(Leaf(5, 3));
  c.AddChildObject(Leaf(0, 4));
  EXPECT_DOUBLE_EQ(static_cast<double>(c.GetTrg()), 15.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(c.GetTg()), 7.0);
  EXPECT_EQ(c.GetChildNummer(c.GetChildObject(3)), 3);
  EXPECT_EQ(c.GetChildObject(2)->GetNummer(), 2);
  // Entering trg while children have setup times changes nothing.
  c.SetTrg(99);
  EXPECT_DOUBLE_EQ(static_cast<double>(c.GetTrg()), 15.0);

  c.DeleteChild(1);
  EXPECT_DOUBLE_EQ(static_cast<double>(c.GetTrg()), 5.0);
  // Extracting the last child with a setup time: the own trg becomes 0, not the old 40.
  std::unique_ptr<tStammKalkObject> out = c.ExtractChild(1);
  ASSERT_TRUE(out);
  EXPECT_EQ(static_cast<tKalkObject*>(out.get())->Parent, nullptr);
  EXPECT_EQ(c.GetTrg(), 0);
  EXPECT_DOUBLE_EQ(static_cast<double>(c.GetTg()), 4.0);  // a basic time is still contributed
  EXPECT_EQ(c.Liste0()->RemovedCount(), 1);               // only the deleted entry waits
  c.DeleteChild(1);
  EXPECT_EQ(c.GetTg(), 0);
  // An empty list: nothing happens.
  EXPECT_EQ(c.RemoveChild(1, true), nullptr);
}

TEST_F(KalkContainer, DeepInvalidationReachesChildContainers) {
  tTestContainer top;
  auto sub = MakeStreamable<tTestContainer>();
  sub->AddChildObject(Leaf(10, 2));
  tTestContainer* s = sub.get();
  top.AddChildObject(std::move(sub));
  EXPECT_DOUBLE_EQ(static_cast<double>(top.GetTrg()), 10.0);
  // A change below a child that does not tell its parent: only a deep invalidation finds it.
  static_cast<tTestLeaf*>(s->GetChildObject(1))->Trg = 30;
  top.Invalidate(false);
  EXPECT_DOUBLE_EQ(static_cast<double>(top.GetTrg()), 10.0);
  top.Invalidate(true);
  EXPECT_DOUBLE_EQ(static_cast<double>(top.GetTrg()), 30.0);
  // Changes through the setters reach the top at once.
  s->GetChildObject(1)->SetStueckzahl(2);
  EXPECT_DOUBLE_EQ(static_cast<double>(top.GetTg()), 4.0);
  EXPECT_TRUE(s->HasTrg());  // a child container: its own trg counts
}

TEST_F(KalkContainer, StoredFormAndTheOlderFormWithoutListSettings) {
  tTestContainer c;
  c.Code = QStringLiteral("V1");
  c.ReservedLongC = 0x0A0B0C0D;
  c.GetKSTStellen()->Stellenzahl = 2;
  c.GetFreigabeInfo()->SetFreigabe(true);
  c.SetTrg(12);

  const QByteArray image = Image(c);
  tTVMemoryStream base;
  base.ConvertOem = false;
  c.tKalkObject::Store(base);
  const QByteArray head = B().u16(kTestContainerClass).b + base.Data();
  ASSERT_TRUE(image.startsWith(head));
  const QByteArray liste = B().u16(30120).u16(0).u16(10).u16(10).b;
  const QByteArray listen = B().u16(30216).u8(0).b + liste + liste + liste;
  const QByteArray kst = B().u16(30222).u16(2).b;
  // The top container stored its times current: record 0 OK with trg 12.
  double trg = 12;
  QByteArray zeit = B().u16(30217).u8(0).u8(1).u8(0).b;
  zeit.append(reinterpret_cast<const char*>(&trg), 8).append(reinterpret_cast<const char*>(&trg), 8);
  zeit.append(QByteArray(16, '\0')).append(QByteArray(2 * 34, '\0'));
  const QByteArray expected = listen + Image(*c.GetFreigabeInfo()) + kst + Image(*c.GetEigenePPSInfo()) +
                              Image(*c.GetEigeneEFGGruppen()) + B().u16(0).u16(0).b +
                              Image(*c.GetKostenSummen()) + zeit + B().u32(0x0A0B0C0D).b;
  EXPECT_EQ(image.mid(head.size()).toHex(' '), expected.toHex(' '));
  EXPECT_EQ(Image(*c.GetKostenSummen()).size(), 2 + 74);

  int16_t status = -1;
  auto back = FromImage(image, &status);
  EXPECT_EQ(status, 0);
  auto* b = dynamic_cast<tTestContainer*>(back.get());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetKSTStellen()->Stellenzahl, 2);
  EXPECT_TRUE(b->IsFreigegeben());
  EXPECT_EQ(b->GetEbene(), 1);
  EXPECT_EQ(b->GetEigenePPSInfo()->Container, b);
  EXPECT_EQ(b->GetEigeneEFGGruppen()->GetContainer(), b);
  EXPECT_EQ(b->GetZeitSummen()->Container, b);
  EXPECT_EQ(b->GetKostenSummen()->Liste, b->Liste0());
  EXPECT_EQ(b->ReservedLongC, 0x0A0B0C0Du);
  EXPECT_DOUBLE_EQ(static_cast<double>(b->GetTrg()), 12.0);
  EXPECT_EQ(Image(*b), image);

  // The older form has the PPS info where the settings stand now.
  QByteArray alt = image;
  const qsizetype at = head.size() + listen.size() + Image(*c.GetFreigabeInfo()).size();
  ASSERT_EQ(alt.mid(at, kst.size()), kst);
  alt.remove(at, kst.size());
  auto old = FromImage(alt, &status);
  EXPECT_EQ(status, 0);
  auto* o = dynamic_cast<tTestContainer*>(old.get());
  ASSERT_TRUE(o);
  EXPECT_EQ(o->GetKSTStellen()->Stellenzahl, 0);
  ASSERT_TRUE(o->GetEigenePPSInfo());
  EXPECT_EQ(o->ReservedLongC, 0x0A0B0C0Du);

  // Something else in the place of the child lists is a damaged record.
  QByteArray bad = image;
  bad[head.size()] = static_cast<char>(0x17);  // 30215, the cost sums
  bad[head.size() + 1] = static_cast<char>(0x76);
  FromImage(bad, &status);
  EXPECT_NE(status, 0);
}

TEST_F(KalkContainer, StoringInsertsNewChildrenAndDeletesRemovedRecords) {
  auto db = OpenDb();
  auto top = MakeStreamable<tTestContainer>();
  top->AddChildObject(Leaf(10, 1));
  auto sub = MakeStreamable<tTestContainer>();
  sub->AddChildObject(Leaf(20, 2));
  top->AddChildObject(std::move(sub));
  db->InsertObject(top.get(), true);
  const int32_t topNr = top->GetRecordNo();
  ASSERT_GT(topNr, 0);
  tKalkObjectListe* l = top->Liste0();
  const int32_t leafNr = l->GetEntry(1)->Datensatz;
  const int32_t subNr = l->GetEntry(2)->Datensatz;
  ASSERT_GT(leafNr, 0);
  ASSERT_GT(subNr, 0);
  EXPECT_FALSE(l->IsModified());
  auto storedLeaf = db->GetObject(leafNr, false);
  ASSERT_TRUE(storedLeaf);
  EXPECT_EQ(storedLeaf->GetOwnerNo(), topNr);
  // The grandchild went in with the child container as owner.
  auto storedSub = db->GetObject(subNr, false);
  auto* ss = dynamic_cast<tTestContainer*>(storedSub.get());
  ASSERT_TRUE(ss);
  const int32_t grandNr = ss->Liste0()->GetEntry(1)->Datensatz;
  ASSERT_GT(grandNr, 0);
  EXPECT_EQ(db->GetObject(grandNr, false)->GetOwnerNo(), subNr);

  // Read back: children load lazily by record number.
  auto back = db->GetObject(topNr, false);
  auto* b = dynamic_cast<tTestContainer*>(back.get());
  ASSERT_TRUE(b);
  ASSERT_EQ(b->GetChildCount(), 2);
  EXPECT_EQ(b->Liste0()->GetEntry(1)->Child, nullptr);
  b->Invalidate(true);
  EXPECT_DOUBLE_EQ(static_cast<double>(b->GetTrg()), 30.0);
  EXPECT_EQ(b->GetChildObject(1)->Parent, b);

  // Delete one, change one, add one, store.
  b->DeleteChild(1);
  b->GetChildObject(1)->SetStueckzahl(5);
  b->GetChildObject(1)->SetModified(true);
  b->AddChildObject(Leaf(1, 1));
  ASSERT_TRUE(db->UpdateObject(b, true, false));
  EXPECT_EQ(db->GetObject(leafNr, false), nullptr);
  EXPECT_EQ(b->Liste0()->RemovedCount(), 0);
  const int32_t newNr = b->Liste0()->GetEntry(2)->Datensatz;
  ASSERT_GT(newNr, 0);
  EXPECT_EQ(db->GetObject(newNr, false)->GetOwnerNo(), topNr);
  auto changed = db->GetObject(subNr, false);
  EXPECT_EQ(static_cast<tKalkObject*>(changed.get())->Stueckzahl, 5.0);

  // Deleting the container deletes its children's records (and theirs).
  db->DeleteObject(b);
  EXPECT_EQ(db->GetObject(subNr, false), nullptr);
  EXPECT_EQ(db->GetObject(newNr, false), nullptr);
  EXPECT_EQ(db->GetObject(grandNr, false), nullptr);
}

TEST_F(KalkContainer, AnEntryNamingTheContainerIsNeitherFollowedNorDeleted) {
  auto db = OpenDb();
  tTestContainer top;
  db->InsertObject(&top, true);
  top.Liste0()->Eintraege.Insert(
      std::unique_ptr<tStreamable>(MakeStreamable<tKalkObjectIdx>(top.GetRecordNo(), nullptr, db.get()).release()));
  top.Liste0()->SetContainer(&top);
  EXPECT_EQ(top.GetChildObject(1), nullptr);
  top.PurgeChildren();
  EXPECT_EQ(top.GetChildCount(), 0);
  EXPECT_EQ(top.Liste0()->RemovedCount(), 1);
  ASSERT_TRUE(db->UpdateObject(&top, true, false));
  EXPECT_NE(db->GetObject(top.GetRecordNo(), false), nullptr);
}

TEST_F(KalkContainer, CopiesCopyTheChildrenAsNewRecords) {
  auto db = OpenDb();
  tTestContainer top;
  top.AddChildObject(Leaf(10, 1));
  top.AddChildObject(Leaf(20, 2));
  top.SetStueckzahl(3);
  db->InsertObject(&top, true);
  std::unique_ptr<tDbObject> copy = top.CreateCopy();
  auto* c = dynamic_cast<tTestContainer*>(copy.get());
  ASSERT_TRUE(c);
  ASSERT_EQ(c->GetChildCount(), 2);
  EXPECT_EQ(c->Liste0()->GetEntry(1)->Datensatz, 0);
  ASSERT_TRUE(c->GetChildObject(2));
  EXPECT_NE(c->GetChildObject(2), top.GetChildObject(2));
  EXPECT_EQ(c->GetChildObject(2)->Parent, c);
  EXPECT_EQ(c->GetChildObject(2)->GetRecordNo(), 0);
  EXPECT_EQ(c->Stueckzahl, 3.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(c->GetTrg()), 30.0);

  // A child that cannot be read is left out, and a group member on its section goes.
  tTestContainer holey;
  holey.AddChildObject(Leaf(1, 0));
  holey.Liste0()->Eintraege.AtInsert(
      0, std::unique_ptr<tStreamable>(MakeStreamable<tKalkObjectIdx>(9999, nullptr, nullptr).release()));
  holey.Liste0()->SetContainer(&holey);
  auto w = MakeStreamable<tEFGWert>(nullptr, int16_t{0}, nullptr, nullptr, int16_t{1});
  w->Gruppe = 3;
  holey.GetEigeneEFGGruppen()->UpdateGruppe(2, w.get(), &holey, true);
  std::unique_ptr<tDbObject> hc = holey.CreateCopy();
  auto* h = dynamic_cast<tTestContainer*>(hc.get());
  ASSERT_TRUE(h);
  EXPECT_EQ(h->GetChildCount(), 1);
  ASSERT_EQ(h->GetEigeneEFGGruppen()->Count(), 1);
  EXPECT_EQ(h->GetEigeneEFGGruppen()->GetGruppe(0)->GetEintrag(0)->Abschnitt, 1);
}

TEST_F(KalkContainer, ValueStatesOfTheTimeFields) {
  tTestContainer c;
  EXPECT_EQ(StateOf(c, kKalkObjectClassInfoID, 4, dtZeit8), 2);
  EXPECT_EQ(StateOf(c, kKalkObjectClassInfoID, 6, dtZeit8), 2);
  EXPECT_EQ(StateOf(c, kKalkObjectClassInfoID, 5, dtZeit8), 0);
  c.AddChildObject(Leaf(5, 0));
  EXPECT_EQ(StateOf(c, kKalkObjectClassInfoID, 4, dtZeit8), 0);
  EXPECT_EQ(StateOf(c, kKalkObjectClassInfoID, 6, dtZeit8), 2);
  // Not a reference: the other fields keep theirs.
  EXPECT_EQ(StateOf(c, kKalkObjectClassInfoID, 15, dtDouble), 99);
}

TEST_F(KalkContainer, CostCentreListFields) {
  tTestContainer c;
  auto a = Leaf(10, 0);
  a->KostenstellenCode = QStringLiteral("K100");
  auto b = Leaf(20, 0);
  b->KostenstellenCode = QStringLiteral("K155");
  c.AddChildObject(std::move(a));
  c.AddChildObject(std::move(b));

  tFieldPath liste = PathTo(kKalkObjectContainerClassID, 5);
  tItemCountDataValue count;
  c.TransferFieldData(&liste, &count, false, 0);
  EXPECT_EQ(count.GetCount(), 2);
  EXPECT_TRUE(c.HasKSTKostenListe());

  // A changed digit count drops the list; the next read builds it again.
  tFieldPath stellen = PathTo(kKalkObjectContainerClassID, 4);
  tDataValue n(dtWord);
  n.Set<uint16_t>(2);
  EXPECT_TRUE(c.TransferFieldData(&stellen, &n, true, 0));
  EXPECT_FALSE(c.HasKSTKostenListe());
  tItemCountDataValue count2;
  c.TransferFieldData(&liste, &count2, false, 0);
  EXPECT_EQ(count2.GetCount(), 1);
  // Invalidating the costs drops it too.
  c.InvalidateKosten(false);
  EXPECT_FALSE(c.HasKSTKostenListe());

  // An element's field through the list value.
  tFieldPath el(kTestContainerClass);
  el.AddField(MakeFieldID(kKalkObjectContainerClassID, 5), true, false, 1);
  el.AddField(MakeFieldID(kKSTKostenClassID, 4), false, false, 0);
  std::unique_ptr<tDataValue> lv = MakeStreamable<tListClassField>(kKalkObjectContainerClassID, 5,
                                                                   QStringLiteral("KST Summenliste"),
                                                                   kKSTKostenClassID, true)
                                       ->CreateDataValue();
  auto* list = dynamic_cast<tListDataValue*>(lv.get());
  ASSERT_TRUE(list);
  list->GetSubValue(dtZeit8);
  c.TransferFieldData(&el, list, false, 0);
  ASSERT_TRUE(list->ElementValue);
  EXPECT_DOUBLE_EQ(list->ElementValue->Get<double>(), 30.0);
}
