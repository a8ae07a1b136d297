// The calculation container: times and costs through the sums, removing children, the
// stored form (also the older one without cost-centre list settings), the store hooks that
// insert and delete child records, copies, value states and the form fields.
#include <gtest/gtest.h>

#include <cstring>

#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "masterdata/kalk/efggruppe.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/kalkcontainer.h"
#include "masterdata/kalk/kalkobjectliste.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/stammdatenalt.h"
#include "masterdata/kalk/kalksummen.h"
#include "masterdata/kalk/kstkosten.h"
#include "masterdata/kalk/userinfo.h"
#include "masterdata/kalksupport.h"
#include "masterdata/kalkcontainersupport.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/parameter.h"
#include "masterdata/stammapp.h"
#include "platform/clock.h"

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
  // Deactivating the last child with a setup time clears the container's trg as well.
  c.AddChildObject(Leaf(8, 0));
  EXPECT_DOUBLE_EQ(static_cast<double>(c.GetTrg()), 8.0);
  c.GetChildObject(1)->SetAktiv(false);
  EXPECT_EQ(c.GetTrg(), 0);
  c.DeleteChild(1);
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
  s->GetKostenSummen()->Recalc();
  top.Invalidate(true);
  EXPECT_DOUBLE_EQ(static_cast<double>(top.GetTrg()), 30.0);
  EXPECT_EQ(s->GetKostenSummen()->Veraltet, 1);  // the child's cost sums too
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

// ---------------------------------------------------------------------- with cost centres

namespace {

// The provider of the tests: it knows the database of the test containers.
class tRefProvider : public tStammdatenAlt {
 public:
  using tStammdatenAlt::tStammdatenAlt;
  tKalkDatenbank* GetDatenbank(uint16_t id) override {
    return id == kTestContainerClass && Db ? Db : tStammdatenAlt::GetDatenbank(id);
  }
  tKalkDatenbank* Db = nullptr;
};

class KalkProvider : public KalkContainer {
 protected:
  void SetUp() override {
    KalkContainer::SetUp();
    folder = dir.path() + QLatin1Char('/');
    masterdatasupport::SetStammPfad(app, folder);
    platform::setClock(&clock);
  }
  void TearDown() override {
    provider.reset();
    platform::setClock(nullptr);
    KalkContainer::TearDown();
  }
  void SaveDefaults(long double zer) {
    auto p = MakeStreamable<tParameter>();
    p->SetZer(zer);
    SaveDefaultParameters(p.get());
  }
  // Cost centre K1 (labour 60, machine 30, setup surcharge 20 %) and K2 (labour 120, 50 %),
  // both with surcharges of their own.
  void WriteCostCentres() {
    auto db = tKostenstellenDB::Create(0);
    struct {
      const char* code;
      double l, m;
      long double zrer;
    } rows[] = {{"K1", 60, 30, 20}, {"K2", 120, 0, 50}};
    for (const auto& r : rows) {
      auto k = MakeStreamable<tKostenstelle>();
      k->SetCode(QString::fromLatin1(r.code));
      k->Lohnstundensatz = r.l;
      k->Maschinenstundensatz = r.m;
      k->Zuschlaege = MakeStreamable<tParameter>();
      k->Zuschlaege->SetZrer(r.zrer);
      k->Zuschlaege->Herkunft = kHerkunftIndividuell;
      db->InsertObject(k.get(), true);
    }
  }
  tRefProvider& Provider() {
    if (!provider) provider = std::make_unique<tRefProvider>(folder);
    return *provider;
  }

  tStammApp app{tBreloxAppParams{}, {}, 0};
  platform::VirtualClock clock;
  QString folder;
  std::unique_ptr<tRefProvider> provider;
};

std::unique_ptr<tParameter> Individuell(long double zrer) {
  auto p = MakeStreamable<tParameter>();
  p->SetZrer(zrer);
  p->Herkunft = kHerkunftIndividuell;
  return p;
}

}  // namespace

TEST_F(KalkProvider, CostCentreCodeReplacesParametersByOrigin) {
  SaveDefaults(10);
  WriteCostCentres();
  Provider();
  // A top object without parameters takes a copy of the defaults as its own.
  auto top = Leaf(60, 120);
  tParameter* d = top->GetParameter();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d, top->GetEigeneParameter());
  EXPECT_DOUBLE_EQ(static_cast<double>(d->GetZer()), 10.0);
  EXPECT_EQ(d->Herkunft, kHerkunftGrundeinstellungen);
  EXPECT_TRUE(top->IsParameterAktuell());

  // Origin 0 and 1 give way to the cost centre's surcharges, with origin 1.
  top->SetKostenstellenCode(QStringLiteral(" K1 "));
  ASSERT_TRUE(top->GetEigeneParameter());
  EXPECT_EQ(top->GetEigeneParameter()->Herkunft, kHerkunftKostenstelle);
  EXPECT_DOUBLE_EQ(static_cast<double>(top->GetEigeneParameter()->GetZrer()), 20.0);
  top->SetKostenstellenCode(QStringLiteral("K2"));
  EXPECT_DOUBLE_EQ(static_cast<double>(top->GetEigeneParameter()->GetZrer()), 50.0);
  EXPECT_TRUE(top->IsParameterAktuell());
  // Clearing the code frees origin-1 parameters: the top object falls back to the defaults.
  top->SetKostenstellenCode(QString());
  EXPECT_EQ(top->GetEigeneParameter(), nullptr);
  EXPECT_DOUBLE_EQ(static_cast<double>(top->GetParameter()->GetZer()), 10.0);

  // Individual parameters stay, whatever the code does.
  auto own = Leaf(0, 0);
  auto p = Individuell(7);
  own->SetParameter(p.get());
  own->SetKostenstellenCode(QStringLiteral("K1"));
  EXPECT_DOUBLE_EQ(static_cast<double>(own->GetEigeneParameter()->GetZrer()), 7.0);
  own->SetKostenstellenCode(QString());
  ASSERT_TRUE(own->GetEigeneParameter());
  EXPECT_EQ(own->GetEigeneParameter()->Herkunft, kHerkunftIndividuell);

  // An unknown code leaves origin-1 parameters no footing either.
  top->SetKostenstellenCode(QStringLiteral("K1"));
  top->SetKostenstellenCode(QStringLiteral("K9"));
  EXPECT_EQ(top->GetEigeneParameter(), nullptr);
}

TEST_F(KalkProvider, CostsFromTheCostCentresRates) {
  WriteCostCentres();
  Provider();
  auto o = Leaf(60, 120);
  o->SetKostenstellenCode(QStringLiteral("K1"));
  // Class 0 carries no surcharges: tr 60, ta 120; L 60, M 30.
  struct {
    int art;
    double kosten;
  } cases[] = {{0, 0}, {1, 0.6}, {2, 1.2}, {3, 1.8}, {4, 0.3}, {5, 0.6}, {6, 0.9}, {7, 0.9}, {8, 1.8}, {9, 2.7}, {10, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(o->GetKosten(c.art), c.kosten) << c.art;
  EXPECT_TRUE(o->IsKostenberechnungOK());
  o->SetKostenstellenCode(QStringLiteral("K9"));
  EXPECT_EQ(o->GetKosten(3), 0);
  EXPECT_FALSE(o->IsKostenberechnungOK());

  // The container's costs: kind 3 is s(2) × quantity + s(1).
  tTestContainer c;
  c.SetStueckzahl(3);
  auto a = Leaf(60, 120);
  a->SetKostenstellenCode(QStringLiteral("K1"));
  auto b = Leaf(30, 60);
  b->SetKostenstellenCode(QStringLiteral("K2"));
  const double s1 = a->GetKosten(1) + b->GetKosten(1);
  const double s2 = a->GetKosten(2) + b->GetKosten(2);
  c.AddChildObject(std::move(a));
  c.AddChildObject(std::move(b));
  EXPECT_DOUBLE_EQ(c.GetKosten(1), s1);
  EXPECT_DOUBLE_EQ(c.GetKosten(2), s2 * 3);
  EXPECT_DOUBLE_EQ(c.GetKosten(3), s2 * 3 + s1);
  EXPECT_EQ(c.GetKosten(10), 0);
  EXPECT_TRUE(c.IsKostenberechnungOK());
  // A child's new cost centre reaches the sums.
  c.GetChildObject(2)->SetKostenstellenCode(QStringLiteral("K1"));
  EXPECT_DOUBLE_EQ(c.GetKosten(1), 0.6 + 0.3);
  // A child's code is inherited from the container and shown greyed.
  c.SetKostenstellenCode(QStringLiteral("K2"));
  auto kind = Leaf(60, 0);
  tTestLeaf* k = kind.get();
  c.AddChildObject(std::move(kind));
  EXPECT_EQ(k->GetKostenstellenCode(), QStringLiteral("K2"));
  EXPECT_DOUBLE_EQ(k->GetKosten(1), 1.2);
}

TEST_F(KalkProvider, UnknownCodeIsRejectedAndTheCostCentreIsReadThrough) {
  WriteCostCentres();
  Provider();
  auto o = Leaf(0, 0);
  tFieldPath path = PathTo(kKalkObjectClassInfoID, 11, kTestLeafClass);
  tDataValue v(dtShortString);
  v.Set(QStringLiteral("XX"));
  try {
    o->CheckFieldData(&path, &v, 0);
    FAIL() << "no exception";
  } catch (const EDevException&) {
    FAIL() << "an ordinary exception was expected";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Eine Kostenstelle mit diesem Schlüssel existiert nicht."));
  }
  v.Set(QStringLiteral("K2"));
  EXPECT_NO_THROW(o->CheckFieldData(&path, &v, 0));
  v.Set(QStringLiteral("  "));
  EXPECT_NO_THROW(o->CheckFieldData(&path, &v, 0));

  // Field 12 passes on to the cost centre: its code.
  o->SetKostenstellenCode(QStringLiteral("K2"));
  tFieldPath kp(kTestLeafClass);
  kp.AddField(MakeFieldID(kKalkObjectClassInfoID, 12), false, false, 0);
  kp.AddField(MakeFieldID(kStammKalkObjectClassInfoID, 5), false, false, 0);
  tDataValue code(dtPShortString);
  o->TransferFieldData(&kp, &code, false, 0);
  EXPECT_EQ(code.GetText(), QStringLiteral("K2"));
  // The same through an entry of the cost-centre cost list.
  tKSTKosten e(QStringLiteral("K1"));
  tFieldPath ep(kKSTKostenClassID);
  ep.AddField(MakeFieldID(kKSTKostenClassID, 2), false, false, 0);
  ep.AddField(MakeFieldID(kStammKalkObjectClassInfoID, 5), false, false, 0);
  tDataValue ec(dtPShortString);
  e.TransferFieldData(&ep, &ec, false, 0);
  EXPECT_EQ(ec.GetText(), QStringLiteral("K1"));
}

TEST_F(KalkProvider, ParametersFollowTheirOrigin) {
  SaveDefaults(10);
  WriteCostCentres();
  Provider();
  // Origin 1: equal to the cost centre's, else updated from it.
  auto o = Leaf(0, 0);
  o->SetKostenstellenCode(QStringLiteral("K1"));
  EXPECT_TRUE(o->IsParameterAktuell());
  o->GetEigeneParameter()->SetZrer(1);
  EXPECT_FALSE(o->IsParameterAktuell());
  o->ClearModified();
  o->UpdateParameter();
  EXPECT_TRUE(o->IsParameterAktuell());
  EXPECT_TRUE(o->IsModified());
  EXPECT_DOUBLE_EQ(static_cast<double>(o->GetEigeneParameter()->GetZrer()), 20.0);
  // UpdateKostenstelle re-reads the cost centre whatever the origin.
  auto q = Individuell(3);
  o->SetParameter(q.get());
  o->UpdateKostenstelle();
  EXPECT_DOUBLE_EQ(static_cast<double>(o->GetEigeneParameter()->GetZrer()), 20.0);

  // Origin 0: follows changed defaults.
  auto top = Leaf(0, 0);
  top->GetParameter();
  SaveDefaults(25);
  clock.Advance(2001);
  EXPECT_FALSE(top->IsParameterAktuell());
  top->UpdateParameter();
  EXPECT_TRUE(top->IsParameterAktuell());
  EXPECT_DOUBLE_EQ(static_cast<double>(top->GetEigeneParameter()->GetZer()), 25.0);
  // Origin 2 counts as current and is never touched.
  auto p = Individuell(9);
  top->SetParameter(p.get());
  EXPECT_TRUE(top->IsParameterAktuell());
  top->UpdateParameter();
  EXPECT_DOUBLE_EQ(static_cast<double>(top->GetEigeneParameter()->GetZrer()), 9.0);
  // A child without own parameters answers its parent's.
  tTestContainer c;
  auto kind = Leaf(0, 0);
  tTestLeaf* k = kind.get();
  c.AddChildObject(std::move(kind));
  c.SetKostenstellenCode(QStringLiteral("K1"));
  c.GetEigeneParameter()->SetZrer(2);
  EXPECT_FALSE(k->IsParameterAktuell());
  // Children lock through their parent; a top object without database locks nothing.
  EXPECT_EQ(k->Lock(), c.Lock());
}

TEST_F(KalkProvider, AChildContainerBecomesAReferenceByCode) {
  Provider();
  auto masterDb = OpenDb(true, "vorgang.dat");
  provider->Db = masterDb.get();
  provider->CodeKlassen.InsertValue(kTestContainerClass);
  tTestContainer master;
  master.SetCode(QStringLiteral("M1"));
  master.Text = QStringLiteral("Stamm");
  master.SetStueckzahl(4);
  master.AddChildObject(Leaf(10, 1));
  master.AddChildObject(Leaf(20, 2));
  masterDb->InsertObject(&master, true);

  // The calculation: a top container with a child container that has a stored child.
  auto db = OpenDb(true, "kalk.dat");
  tTestContainer top;
  auto sub = MakeStreamable<tTestContainer>();
  sub->AddChildObject(Leaf(5, 0));
  tTestContainer* s = sub.get();
  top.AddChildObject(std::move(sub));
  db->InsertObject(&top, true);
  const int32_t oldChild = s->Liste0()->GetEntry(1)->Datensatz;
  ASSERT_GT(oldChild, 0);
  s->SetStueckzahl(7);

  // An unknown code makes nothing a reference.
  s->SetCode(QStringLiteral("M9"));
  EXPECT_FALSE(s->IsReferenz());
  EXPECT_EQ(s->GetChildCount(), 1);
  s->SetCode(QStringLiteral("M1"));
  ASSERT_TRUE(s->IsReferenz());
  EXPECT_TRUE(s->IsInReferenz() == false && s->GetChildObject(1)->IsInReferenz());
  EXPECT_EQ(s->Text, QStringLiteral("Stamm"));
  EXPECT_EQ(s->Stueckzahl, 7.0);  // the own factors stay
  ASSERT_EQ(s->GetChildCount(), 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(s->GetChildObject(2)->GetTrg()), 20.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(top.GetTrg()), 30.0);
  EXPECT_EQ(s->GetChildObject(1)->Lock(), 3);
  EXPECT_TRUE(s->IsReferenzAktuell());
  // The old child's record goes when the calculation is stored.
  EXPECT_EQ(top.Liste0()->RemovedCount(), 1);
  ASSERT_TRUE(db->UpdateObject(&top, true, false));
  EXPECT_EQ(db->GetObject(oldChild, false), nullptr);
  // A reference's children are the master's: storing never touches them.
  EXPECT_NE(masterDb->GetObject(master.Liste0()->GetEntry(1)->Datensatz, false), nullptr);

  // Value states: the factors stay editable, the rest is read-only, code and "Referenz" as
  // described.
  EXPECT_EQ(StateOf(*s, kKalkObjectClassInfoID, 15, dtDouble), 99);
  EXPECT_EQ(StateOf(*s, kKalkObjectClassInfoID, 4, dtZeit8), 1);
  EXPECT_EQ(StateOf(*s, kKalkObjectClassInfoID, 20, dtBoolean), 1);
  EXPECT_EQ(StateOf(*s, kStammKalkObjectClassInfoID, 5, dtPShortString), 0);
  EXPECT_EQ(StateOf(*s, kKalkObjectContainerClassID, 7, dtBoolean), 0);
  EXPECT_EQ(StateOf(*s, kStammKalkObjectClassInfoID, 6, dtPShortString), 1);
  provider->GesperrteKlassen.InsertValue(kTestContainerClass);
  EXPECT_EQ(StateOf(*s, kKalkObjectClassInfoID, 15, dtDouble), 1);

  // The master changes: the reference is out of date and takes the new content over; a
  // locked class takes the master's factors too.
  tDatumRec later{};
  later.Jahr = 2030;
  later.Monat = 1;
  later.Tag = 1;
  master.Text = QStringLiteral("Neu");
  std::memcpy(master.ChangeStamp() + dbimage::StampDate, &later, 4);
  ASSERT_TRUE(masterDb->UpdateObject(&master, false, false));
  EXPECT_FALSE(s->IsReferenzAktuell());
  s->UpdateStammdaten();
  EXPECT_TRUE(s->IsReferenzAktuell());
  EXPECT_EQ(s->Text, QStringLiteral("Neu"));
  EXPECT_EQ(s->Stueckzahl, 4.0);

  // Back to a plain container: the master's children become own records of the calculation.
  s->SetReferenz(false);
  EXPECT_FALSE(s->IsReferenz());
  ASSERT_EQ(s->GetChildCount(), 2);
  const int32_t own = s->Liste0()->GetEntry(2)->Datensatz;
  auto stored = db->GetObject(own, false);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->GetOwnerNo(), s->GetRecordNo());
}

TEST_F(KalkProvider, ReferenceChecksRaiseTheirMessages) {
  Provider();
  auto masterDb = OpenDb(true, "vorgang.dat");
  provider->Db = masterDb.get();
  provider->CodeKlassen.InsertValue(kTestContainerClass);
  tTestContainer master;
  master.SetCode(QStringLiteral("M1"));
  masterDb->InsertObject(&master, true);
  tTestContainer top;
  auto sub = MakeStreamable<tTestContainer>();
  tTestContainer* s = sub.get();
  top.AddChildObject(std::move(sub));

  auto expectMessage = [](auto f, const QString& text) {
    try {
      f();
      ADD_FAILURE() << "no exception: " << text.toStdString();
    } catch (const EDevException&) {
      ADD_FAILURE() << "an ordinary exception was expected";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), text);
    }
  };
  tFieldPath ref = PathTo(kKalkObjectContainerClassID, 7);
  tDataValue ja(dtBoolean);
  ja.Set<uint8_t>(1);
  expectMessage([&] { s->CheckFieldData(&ref, &ja, 0); },
                QStringLiteral("Ein Testvorgang ohne Code kann nicht in eine Referenz umgewandelt werden."));
  s->Code = QStringLiteral("M9");
  expectMessage([&] { s->CheckFieldData(&ref, &ja, 0); },
                QStringLiteral("Ein Testvorgang mit diesem Code existiert nicht. Eine Umwandlung in eine Referenz "
                               "ist nicht möglich."));
  s->Code = QStringLiteral("M1");
  EXPECT_NO_THROW(s->CheckFieldData(&ref, &ja, 0));
  tFieldPath code = PathTo(kStammKalkObjectClassInfoID, 5);
  tDataValue c(dtPShortString);
  c.Set(QStringLiteral("M9"));
  expectMessage([&] { s->CheckFieldData(&code, &c, 0); }, QStringLiteral("Ein Testvorgang mit diesem Code existiert nicht."));
  c.Set(QStringLiteral("M1"));
  EXPECT_NO_THROW(s->CheckFieldData(&code, &c, 0));
  // A top container is never checked.
  c.Set(QStringLiteral("M9"));
  EXPECT_NO_THROW(top.CheckFieldData(&code, &c, 0));

  // Writing "Referenz" through the form.
  EXPECT_TRUE(s->TransferFieldData(&ref, &ja, true, 0));
  EXPECT_TRUE(s->IsReferenz());
}

TEST_F(KalkContainer, ChildListFieldReadsTheAddressedChild) {
  tTestContainer c;
  c.AddChildObject(Leaf(10, 0));
  c.AddChildObject(Leaf(25, 0));
  tKalkObjectListClassField field(kTestContainerClass, 1, QStringLiteral("Kinder"), kTestLeafClass, true);
  std::unique_ptr<tDataValue> v = field.CreateDataValue();
  auto* lv = dynamic_cast<tKalkObjectListDataValue*>(v.get());
  ASSERT_TRUE(lv);
  tDataValue* element = lv->GetSubValue(dtZeit8);
  auto path = [](int index) {
    tFieldPath p(kTestContainerClass);
    p.AddField(MakeFieldID(kTestContainerClass, 1), true, false, index);
    p.AddField(MakeFieldID(kKalkObjectClassInfoID, 4), false, false, -1);
    return p;
  };
  tFieldPath zwei = path(2);
  ASSERT_TRUE(zwei.InList(false));
  // Even a write only reads: the list cannot change a child.
  element->Set<double>(99);
  c.TransferFieldData(&zwei, lv, true, 0);
  EXPECT_TRUE(lv->HasValue());
  EXPECT_DOUBLE_EQ(element->Get<double>(), 25.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(c.GetChildObject(2)->GetTrg()), 25.0);
  // Beyond the children, or without container: no value.
  tFieldPath drei = path(3);
  c.TransferFieldData(&drei, lv, false, 0);
  EXPECT_FALSE(lv->HasValue());
  tKalkObjectListDataValue leer;
  leer.GetSubValue(dtZeit8);
  leer.TransferSubData(&zwei, false);
  EXPECT_FALSE(leer.HasValue());
}

TEST_F(KalkProvider, UpdateReferenzenReappliesCodesAndReferencesKeepTheMastersRecords) {
  Provider();
  auto masterDb = OpenDb(true, "vorgang.dat");
  provider->Db = masterDb.get();
  tTestContainer master;
  master.SetCode(QStringLiteral("M1"));
  master.AddChildObject(Leaf(10, 0));
  masterDb->InsertObject(&master, true);
  const int32_t masterChild = master.Liste0()->GetEntry(1)->Datensatz;

  auto db = OpenDb(true, "kalk.dat");
  auto top = MakeStreamable<tTestContainer>();
  auto sub = MakeStreamable<tTestContainer>();
  tTestContainer* s = sub.get();
  top->AddChildObject(std::move(sub));
  // The code is set while the class is not yet a code class: no reference.
  s->SetCode(QStringLiteral("M1"));
  EXPECT_FALSE(s->IsReferenz());
  provider->CodeKlassen.InsertValue(kTestContainerClass);
  top->UpdateReferenzen();
  ASSERT_TRUE(s->IsReferenz());
  EXPECT_EQ(s->GetChildCount(), 1);

  // Storing and deleting the calculation leaves the master's child alone.
  db->InsertObject(top.get(), true);
  EXPECT_EQ(s->Liste0()->GetEntry(1)->Datensatz, masterChild);
  db->DeleteObject(top.get());
  EXPECT_NE(masterDb->GetObject(masterChild, false), nullptr);
}
