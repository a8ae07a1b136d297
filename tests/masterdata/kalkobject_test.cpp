// The calculation object base: factors and their setters, allowed and order times with
// surcharges and quantities, the cost table, parameters and codes passing from parent to
// child, deactivation of children, the form fields and the stored form byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/fields/datavalue.h"
#include "base/fields/classfield.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "masterdata/kalk/efggruppe.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/kalkobject.h"
#include "masterdata/kalk/kalkobjectliste.h"
#include "masterdata/kalk/kalksummen.h"
#include "masterdata/kalk/kstkosten.h"
#include "masterdata/kalksupport.h"

using namespace kalktest;

namespace {

constexpr uint16_t kLeafClass = 30980;
constexpr uint16_t kHolderClass = 30981;

// A leaf with entered times; it contributes a time when active and the time is not 0.
class tTestLeaf : public tKalkObject {
 public:
  tTestLeaf() = default;
  explicit tTestLeaf(LoadingTag t) : tKalkObject(t) {}
  uint16_t GetClassID() const override { return kLeafClass; }
  long double GetTrg() override { return Trg; }
  void SetTrg(long double v) override { Trg = v; }
  long double GetTg() override { return Tg; }
  void SetTg(long double v) override { Tg = v; }
  void SetTr(long double v) override { Trg = v; }
  void SetTe(long double v) override { Tg = v; }
  uint8_t GetZAKlasse() override { return Klasse; }
  bool IsZeitberechnungOK() override { return true; }
  bool HasTrg() override { return IsAktiv() && Trg != 0; }
  bool HasTg() override { return IsAktiv() && Tg != 0; }
  long double Trg = 0;
  long double Tg = 0;
  uint8_t Klasse = 0;
};

// A parent holding leaves: it has a setup time while a child has one, and counts what the
// children pass up.
class tTestHolder : public tTestLeaf {
 public:
  tTestHolder() = default;
  explicit tTestHolder(LoadingTag t) : tTestLeaf(t) {}
  uint16_t GetClassID() const override { return kHolderClass; }
  bool HasTrg() override {
    for (tKalkObject* c : Kinder)
      if (c->HasTrg()) return true;
    return false;
  }
  bool HasTg() override {
    for (tKalkObject* c : Kinder)
      if (c->HasTg()) return true;
    return false;
  }
  void Invalidate(bool Deep) override {
    ++Invalidations;
    tTestLeaf::Invalidate(Deep);
  }
  void InvalidateKosten(bool Deep) override {
    ++KostenInvalidations;
    tTestLeaf::InvalidateKosten(Deep);
  }
  int32_t GetChildNummer(const tKalkObject* Child) const override {
    for (size_t i = 0; i < Kinder.size(); ++i)
      if (Kinder[i] == Child) return static_cast<int32_t>(i + 1);
    return 0;
  }
  tStammKalkObject* GetChild(int Index) const override {
    return Index >= 1 && Index <= static_cast<int>(Kinder.size()) ? Kinder[static_cast<size_t>(Index - 1)] : nullptr;
  }
  int GetChildCount() const override { return static_cast<int>(Kinder.size()); }
  void Adopt(tKalkObject* c) {
    c->Parent = this;
    Kinder.push_back(c);
  }
  std::vector<tKalkObject*> Kinder;
  int Invalidations = 0;
  int KostenInvalidations = 0;
};

class KalkObject : public KalkFixture {
 protected:
  void SetUp() override {
    KalkFixture::SetUp();
    static bool once = false;
    if (!once) {
      once = true;
      RegisterStreamClass({kLeafClass, &CreateFromStream<tTestLeaf>});
      RegisterStreamClass({kHolderClass, &CreateFromStream<tTestHolder>});
    }
  }
};

std::unique_ptr<tParameter> Zuschlaege(long double zrer, long double zrv, uint8_t herkunft = 2) {
  auto p = MakeStreamable<tParameter>();
  p->SetZrer(zrer);
  p->SetZrv(zrv);
  p->Herkunft = herkunft;
  return p;
}

QByteArray Doubles(std::initializer_list<double> values) {
  QByteArray b;
  for (double d : values) b.append(reinterpret_cast<const char*>(&d), 8);
  return b;
}

}  // namespace

TEST_F(KalkObject, NewObjectAndFactorSetters) {
  auto o = MakeStreamable<tTestLeaf>();
  EXPECT_EQ(o->Zeitfaktor, 1.0);
  EXPECT_EQ(o->Zeitteiler, 1.0);
  EXPECT_EQ(o->Stueckzahl, 1.0);
  EXPECT_EQ(o->TeTeiler, 1.0);
  EXPECT_TRUE(o->IsAktiv());
  EXPECT_FALSE(o->GetCreatorName().isNull());
  EXPECT_EQ(o->GetCreatorName(), dbimage::CurrentUserName().left(20));

  o->SetTeTeiler(0);
  o->SetZeitteiler(0);
  EXPECT_EQ(o->TeTeiler, 1.0);
  EXPECT_EQ(o->Zeitteiler, 1.0);
  o->SetStueckzahl(0);
  EXPECT_EQ(o->Stueckzahl, 0.0);
  o->SetStueckzahl(-2);
  o->SetZeitfaktor(-1);
  EXPECT_EQ(o->Stueckzahl, -2.0);
  EXPECT_EQ(o->Zeitfaktor, -1.0);
  o->SetTeTeiler(4);
  EXPECT_EQ(o->TeTeiler, 4.0);
}

TEST_F(KalkObject, OrderTimesFromQuantityAndTeDivisor) {
  auto o = MakeStreamable<tTestLeaf>();
  o->Tg = 30;
  o->SetStueckzahl(10);
  o->SetTeTeiler(4);
  EXPECT_DOUBLE_EQ(static_cast<double>(o->GetTgAuftrag()), 75.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(o->GetTa()), 75.0);
  // A TeTeiler of 0 can only come from a stored form: ta = te × quantity.
  o->TeTeiler = 0;
  EXPECT_DOUBLE_EQ(static_cast<double>(o->GetTa()), 300.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(o->GetTgAuftrag()), 300.0);
  // Non-finite results give 0 instead of a floating-point failure.
  o->TeTeiler = 1;
  o->Tg = std::numeric_limits<double>::infinity();
  EXPECT_EQ(o->GetTa(), 0);
  o->Tg = std::numeric_limits<long double>::max();
  EXPECT_EQ(o->GetTgAuftrag(), 0);
  EXPECT_EQ(SichererQuotient(5, 0), 0);
  EXPECT_EQ(SichererQuotient(std::nanl(""), 2), 0);
  EXPECT_EQ(SichererQuotient(6, 3), 2);
}

TEST_F(KalkObject, AllowedTimesUseTheEffectiveParameters) {
  tTestHolder parent;
  auto child = MakeStreamable<tTestLeaf>();
  parent.Adopt(child.get());
  child->Trg = 100;
  child->Tg = 100;
  child->Klasse = 1;
  // Without parameters anywhere, the basic times stand.
  EXPECT_EQ(child->GetParameter(), nullptr);
  EXPECT_EQ(child->GetTr(), 100);
  auto p = Zuschlaege(15, 10);
  parent.SetParameter(p.get());
  ASSERT_NE(parent.GetEigeneParameter(), nullptr);
  EXPECT_NE(parent.GetEigeneParameter(), p.get());
  EXPECT_TRUE(parent.GetEigeneParameter()->IsModified());
  // The child takes its parent's parameters: class 1 adds 25 %.
  EXPECT_EQ(child->GetParameter(), parent.GetEigeneParameter());
  EXPECT_DOUBLE_EQ(static_cast<double>(child->GetTr()), 125.0);
  // Class 0 carries no surcharges.
  child->Klasse = 0;
  EXPECT_DOUBLE_EQ(static_cast<double>(child->GetTe()), 100.0);
  // Equal parameters under the mask change nothing.
  const int before = parent.Invalidations;
  parent.SetParameter(p.get());
  EXPECT_EQ(parent.Invalidations, before);
  // Own parameters of the child win.
  auto q = Zuschlaege(50, 0);
  child->Klasse = 1;
  child->SetParameter(q.get());
  EXPECT_DOUBLE_EQ(static_cast<double>(child->GetTr()), 150.0);
  EXPECT_GT(parent.Invalidations, before);
}

TEST_F(KalkObject, CostTable) {
  // tr 60, ta 120, L 30, M 60 per hour.
  struct Case {
    int art;
    double expected;
  } cases[] = {{0, 0},       {1, 0.3},      {2, 0.6},       {3, 0.9}, {4, 0.6}, {5, 1.2},
               {6, 1.8},     {7, 0.9},      {8, 1.8},       {9, 2.7}, {10, 0},  {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.art);
    EXPECT_DOUBLE_EQ(KalkKosten(c.art, 60, 120, 30, 60), c.expected);
  }
  // Without a cost centre every kind is 0, and the cost calculation is not OK.
  auto o = MakeStreamable<tTestLeaf>();
  o->Trg = 60;
  o->Tg = 120;
  for (int art = 0; art <= 10; ++art) EXPECT_EQ(o->GetKosten(art), 0) << art;
  EXPECT_FALSE(o->IsKostenberechnungOK());
}

TEST_F(KalkObject, CostCentreCodeIsInheritedAndCopiedAsOwn) {
  tTestHolder parent;
  auto child = MakeStreamable<tTestLeaf>();
  parent.Adopt(child.get());
  parent.KostenstellenCode = QStringLiteral("K10");
  EXPECT_EQ(child->GetKostenstellenCode(), QStringLiteral("K10"));
  // Setting the inherited code again changes nothing.
  child->SetKostenstellenCode(QStringLiteral(" K10 "));
  EXPECT_TRUE(child->KostenstellenCode.isEmpty());

  // Read through the form: greyed while inherited.
  tFieldPath path(kLeafClass);
  path.AddField(MakeFieldID(kKalkObjectClassInfoID, 11), false, false, 0);
  tDataValue v(dtShortString);
  child->TransferFieldData(&path, &v, false, 0);
  EXPECT_EQ(v.GetText(), QStringLiteral("K10"));
  ASSERT_TRUE(v.Attributes);
  EXPECT_EQ(v.Attributes->FontStyle, 1);
  EXPECT_EQ(v.Attributes->Color, 0xC0C0C0u);

  // A copy owns the inherited code and the inherited parameters.
  auto p = Zuschlaege(5, 5);
  parent.SetParameter(p.get());
  tTestLeaf copy;
  copy.Assign(child.get());
  EXPECT_EQ(copy.KostenstellenCode, QStringLiteral("K10"));
  ASSERT_NE(copy.GetEigeneParameter(), nullptr);
  EXPECT_TRUE(copy.GetEigeneParameter()->IsEqual(parent.GetEigeneParameter(), 0xFFFF));

  // Own code: read without grey.
  child->SetKostenstellenCode(QStringLiteral("K20"));
  EXPECT_EQ(child->KostenstellenCode, QStringLiteral("K20"));
  tDataValue w(dtShortString);
  child->TransferFieldData(&path, &w, false, 0);
  EXPECT_FALSE(w.Attributes && (w.Attributes->Flags & tDataValueAttributes::FlagColor));
}

TEST_F(KalkObject, DeactivatingTheLastChildWithSetupTimeClearsParentTrg) {
  tTestHolder parent;
  parent.Trg = 40;
  parent.Tg = 70;
  auto a = MakeStreamable<tTestLeaf>();
  auto b = MakeStreamable<tTestLeaf>();
  parent.Adopt(a.get());
  parent.Adopt(b.get());
  a->Trg = 10;
  a->Tg = 5;
  b->Tg = 5;
  EXPECT_EQ(a->GetNummer(), 1);
  EXPECT_EQ(b->GetNummer(), 2);
  const int inv = parent.Invalidations;
  a->SetAktiv(false);
  EXPECT_FALSE(a->IsAktiv());
  EXPECT_GT(parent.Invalidations, inv);
  EXPECT_GT(parent.KostenInvalidations, 0);
  EXPECT_EQ(parent.Trg, 0);    // the last setup time is gone
  EXPECT_EQ(parent.Tg, 70);    // b still contributes a basic time
  b->SetAktiv(false);
  EXPECT_EQ(parent.Tg, 0);
}

TEST_F(KalkObject, StoredFormByteForByte) {
  auto o = MakeStreamable<tTestLeaf>();
  o->Code = QStringLiteral("V1");
  o->SetStueckzahl(2.5);
  o->SetTeTeiler(100);
  o->ReservedWord = 0x0102;
  o->ReservedLong = 0x03040506;
  o->SetKostenstellenCode(QStringLiteral("K7"));
  auto p = Zuschlaege(10, 0);
  o->SetParameter(p.get());

  const QByteArray image = Image(*o);
  const QByteArray head = B().u16(kLeafClass).b + StammKalkPart(*o);
  ASSERT_TRUE(image.startsWith(head));
  tTVMemoryStream ps;
  ps.ConvertOem = false;
  ps.Put(o->GetEigeneParameter());
  const QByteArray expected = Doubles({1.0, 1.0, 2.5, 100.0}) + B().u8(1).u16(0x0102).u32(0x03040506).str("K7").b +
                              ps.Data() + B().u16(0).u16(0).u16(0).u16(0).u16(0).b;
  EXPECT_EQ(image.mid(head.size()).toHex(' '), expected.toHex(' '));

  int16_t status = -1;
  auto back = FromImage(image, &status);
  EXPECT_EQ(status, 0);
  auto* l = dynamic_cast<tTestLeaf*>(back.get());
  ASSERT_TRUE(l);
  EXPECT_EQ(l->Stueckzahl, 2.5);
  EXPECT_EQ(l->KostenstellenCode, QStringLiteral("K7"));
  ASSERT_NE(l->GetEigeneParameter(), nullptr);
  EXPECT_NE(l->GetKostenberechnung(), nullptr);
  EXPECT_EQ(Image(*l), image);

  // A new object stores nil code and nil parameters.
  auto n = MakeStreamable<tTestLeaf>();
  const QByteArray nhead = B().u16(kLeafClass).b + StammKalkPart(*n);
  EXPECT_EQ(Image(*n).mid(nhead.size()).toHex(' '),
            (Doubles({1, 1, 1, 1}) + B().u8(1).u16(0).u32(0).u8(0).zero(12).b).toHex(' '));
}

TEST_F(KalkObject, FormFieldsWriteThroughTheSetters) {
  auto o = MakeStreamable<tTestLeaf>();
  o->ClearModified();
  tFieldPath path(kLeafClass);
  path.AddField(MakeFieldID(kKalkObjectClassInfoID, 14), false, false, 0);
  tDataValue v(dtDouble);
  v.Set<double>(0);
  // A te divisor of 0 is ignored by the setter.
  o->TransferFieldData(&path, &v, true, 0);
  EXPECT_EQ(o->TeTeiler, 1.0);
  v.Set<double>(2);
  EXPECT_TRUE(o->TransferFieldData(&path, &v, true, 0));
  EXPECT_EQ(o->TeTeiler, 2.0);
  EXPECT_TRUE(o->IsModified());

  // The cost values read through the cost calculation: 0 without cost centre.
  tFieldPath kp(kLeafClass);
  kp.AddField(MakeFieldID(kKalkObjectClassInfoID, 13), false, false, 0);
  kp.AddField(MakeFieldID(kKostenberechnungClassID, 9), false, false, 0);
  tDataValue k(dtDouble);
  k.Set<double>(-1);
  o->TransferFieldData(&kp, &k, false, 0);
  EXPECT_EQ(k.Get<double>(), 0.0);
}

namespace {

// A holder with a group list, so that list changes renumber its group members.
class tGruppenHolder : public tTestHolder {
 public:
  tGruppenHolder() : Gruppen(this) {}
  tEFGGruppenListe* GetEFGGruppen() const override { return const_cast<tEFGGruppenListe*>(&Gruppen); }
  tEFGGruppenListe Gruppen;
};

std::unique_ptr<tTestLeaf> Leaf(long double trg, long double tg) {
  auto l = MakeStreamable<tTestLeaf>();
  l->Trg = trg;
  l->Tg = tg;
  return l;
}

}  // namespace

TEST_F(KalkObject, EmptyChildList) {
  tKalkObjectListe l;
  EXPECT_TRUE(l.IsEmpty());
  EXPECT_EQ(l.SumTrg(), 0);
  EXPECT_EQ(l.SumTr(), 0);
  EXPECT_EQ(l.SumTgAuftrag(), 0);
  EXPECT_EQ(l.SumTa(), 0);
  EXPECT_TRUE(l.AllZeitberechnungOK());
  EXPECT_FALSE(l.AnyHasTrg());
  EXPECT_FALSE(l.AnyHasTg());
  EXPECT_EQ(l.GetChildObject(0), nullptr);
  EXPECT_EQ(l.GetChildObject(1), nullptr);
  QString t = QStringLiteral("x");
  l.GetFehlerText(0, t);
  EXPECT_TRUE(t.isEmpty());
  t = QStringLiteral("x");
  l.GetFehlerText(1, t);
  EXPECT_TRUE(t.isEmpty());
}

TEST_F(KalkObject, ChildListSumsMovesAndRemovals) {
  tGruppenHolder holder;
  tKalkObjectListe l(&holder);
  l.Add(Leaf(10, 5));
  l.Add(Leaf(0, 7));
  l.InsertAt(0, Leaf(99, 99));  // position 0 does nothing
  l.InsertAt(1, Leaf(1, 1));
  ASSERT_EQ(l.Count(), 3);
  EXPECT_EQ(l.GetChildObject(1)->Parent, &holder);
  EXPECT_DOUBLE_EQ(static_cast<double>(l.SumTrg()), 11.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(l.SumTa()), 13.0);
  EXPECT_TRUE(l.AnyHasTrg());
  EXPECT_EQ(l.IndexOfObject(l.GetChildObject(3)), 3);

  // A group member on section 1 follows the list's changes.
  auto w = MakeStreamable<tEFGWert>(nullptr, int16_t{0}, nullptr, nullptr, int16_t{1});
  w->Gruppe = 4;
  holder.Gruppen.UpdateGruppe(1, w.get(), &holder, true);
  l.ClearModified();
  l.Move(2, 2);
  EXPECT_TRUE(l.IsModified());
  l.ClearModified();
  l.Move(1, 3);
  EXPECT_EQ(holder.Gruppen.GetGruppe(0)->GetEintrag(0)->Abschnitt, 3);
  l.Move(0, 1);
  l.Move(1, 4);

  l.ClearModified();
  l.DeleteEntry(3);
  EXPECT_EQ(holder.Gruppen.Count(), 0);  // the group's only member went with its section
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l.RemovedCount(), 1);
  EXPECT_TRUE(l.IsModified());
  l.DeleteEntry(5);
  EXPECT_EQ(l.RemovedCount(), 1);
  l.ClearModified();
  EXPECT_EQ(l.RemovedCount(), 0);
  EXPECT_FALSE(l.IsModified());

  auto out = l.ExtractEntry(1);
  ASSERT_TRUE(out);
  EXPECT_EQ(l.Count(), 1);
  EXPECT_EQ(l.RemovedCount(), 0);
}

TEST_F(KalkObject, ChildrenLoadByRecordNumberAndStoredForms) {
  auto db = OpenDb();
  auto child = Leaf(20, 3);
  child->Code = QStringLiteral("K1");
  child->SetStueckzahl(3);
  db->InsertObject(child.get(), true);
  const int32_t nr = child->GetRecordNo();
  ASSERT_NE(nr, 0);

  tTestHolder holder;
  tKalkObjectListe l(&holder);
  l.Eintraege.Insert(std::unique_ptr<tStreamable>(MakeStreamable<tKalkObjectIdx>(nr, nullptr, nullptr).release()));
  // No database: the child cannot be read, is skipped by the sums and is not OK.
  EXPECT_EQ(l.GetChildObject(1), nullptr);
  EXPECT_FALSE(l.AllZeitberechnungOK());
  l.SetContainer(&holder);
  l.SetDatenbank(db.get());
  tKalkObject* c = l.GetChildObject(1);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Code, QStringLiteral("K1"));
  EXPECT_EQ(c->Parent, &holder);
  EXPECT_EQ(c->Stueckzahl, 3.0);
  EXPECT_TRUE(l.AllZeitberechnungOK());

  // An entry naming the container's own record is never followed.
  auto self = Leaf(0, 0);
  db->InsertObject(self.get(), true);
  tKalkObjectListe loop(self.get());
  loop.SetDatenbank(db.get());
  loop.Eintraege.Insert(
      std::unique_ptr<tStreamable>(MakeStreamable<tKalkObjectIdx>(self->GetRecordNo(), nullptr, db.get()).release()));
  loop.SetContainer(self.get());
  EXPECT_EQ(loop.GetChildObject(1), nullptr);
  EXPECT_FALSE(loop.AllZeitberechnungOK());

  // Stored forms.
  tKalkObjectIdx e(0x01020304, nullptr, nullptr);
  EXPECT_EQ(Image(e).toHex(' '), B().u16(30119).u32(0x01020304).u16(0).b.toHex(' '));
  tKalkObjectListe one;
  one.Eintraege.Insert(std::unique_ptr<tStreamable>(MakeStreamable<tKalkObjectIdx>(7, nullptr, nullptr).release()));
  const QByteArray oneImage = B().u16(30120).u16(1).u16(10).u16(10).u16(30119).u32(7).u16(0).b;
  EXPECT_EQ(Image(one).toHex(' '), oneImage.toHex(' '));
  tKalkObjectListen drei;
  const QByteArray empty = B().u16(30120).u16(0).u16(10).u16(10).b;
  EXPECT_EQ(Image(drei).toHex(' '), (B().u16(30216).u8(0).b + empty + empty + empty).toHex(' '));
  int16_t status = -1;
  auto back = FromImage(Image(drei), &status);
  EXPECT_EQ(status, 0);
  auto* b3 = dynamic_cast<tKalkObjectListen*>(back.get());
  ASSERT_TRUE(b3);
  EXPECT_NE(b3->GetListe(0x82), nullptr);
  EXPECT_EQ(b3->GetListe(3), nullptr);
}

TEST_F(KalkObject, TimeSumsAreLazyAndInvertTheSurcharges) {
  // A new object is not out of date: OK false and trg 0 without recomputing.
  tZeitSummen neu;
  EXPECT_FALSE(neu.IsOK());
  EXPECT_EQ(neu.GetTrg(), 0);
  EXPECT_EQ(neu.GetTg(), 0);

  tTestHolder holder;
  tKalkObjectListe leer(&holder);
  tZeitSummen z(&holder, &leer);
  auto p = Zuschlaege(15, 10);  // class 1: 25 %
  holder.SetParameter(p.get());
  z.SetTr(125);
  z.Invalidate(false);
  EXPECT_DOUBLE_EQ(z.GetTrg(), 100.0);
  EXPECT_DOUBLE_EQ(z.GetTr(), 125.0);
  EXPECT_TRUE(z.IsOK());

  // Switch 5 with Zflex 10 and 20 % other class-4 surcharges: 132 gives tg 100.
  auto q = MakeStreamable<tParameter>();
  q->SetZvp(5);
  q->SetZvs(5);
  q->SetZer(5);
  q->SetZsonst(5);
  q->SetZflex(10);
  q->SetFlexSchalter(5, true);
  holder.SetParameter(q.get());
  z.SetTe(132);
  z.Invalidate(false);
  EXPECT_NEAR(z.GetTg(), 100.0, 1e-9);
  EXPECT_NEAR(z.GetTe(), 132.0, 1e-9);
  // Switch 1 alone adds Zflex to other classes, not to te: the inverse follows GetTe.
  q->SetFlexSchalter(5, false);
  q->SetFlexSchalter(1, true);
  holder.SetParameter(q.get());
  z.SetTe(120);
  z.Invalidate(false);
  EXPECT_NEAR(z.GetTg(), 100.0, 1e-9);
  EXPECT_NEAR(z.GetTe(), 120.0, 1e-9);

  // With children that have setup times, entering trg changes nothing.
  tKalkObjectListe kinder(&holder);
  kinder.Add(Leaf(30, 0));
  tZeitSummen k(&holder, &kinder);
  k.Invalidate(false);
  EXPECT_DOUBLE_EQ(k.GetTrg(), 30.0);
  k.SetTrg(5);
  k.Invalidate(false);
  EXPECT_DOUBLE_EQ(k.GetTrg(), 30.0);

  // Stored form: index, three records of 34 bytes; a bad index reads as 0.
  tZeitSummen s;
  s.Saetze[1].OK = 1;
  s.Saetze[1].Trg = 2.0;
  const QByteArray image = Image(s);
  EXPECT_EQ(image.size(), 2 + 103);
  EXPECT_EQ(image.mid(0, 3).toHex(' '), B().u16(30217).u8(0).b.toHex(' '));
  EXPECT_EQ(image.mid(2 + 1 + 34, 2).toHex(' '), B().u8(1).u8(0).b.toHex(' '));
  EXPECT_EQ(image.mid(2 + 1 + 34 + 2, 8), Doubles({2.0}));
  QByteArray bad = image;
  bad[2] = 7;
  int16_t status = -1;
  auto back = FromImage(bad, &status);
  auto* bz = dynamic_cast<tZeitSummen*>(back.get());
  ASSERT_TRUE(bz);
  EXPECT_EQ(bz->Index, 0);
}

TEST_F(KalkObject, CostSums) {
  tKalkObjectListe l;
  l.Add(Leaf(10, 10));
  tKostenSummen k(&l);
  EXPECT_EQ(k.Veraltet, 1);
  EXPECT_EQ(k.GetSumme(9), 0);  // no cost centres: every cost is 0
  EXPECT_FALSE(k.IsOK());
  EXPECT_THROW(k.GetSumme(0), Exception);
  EXPECT_THROW(k.GetSumme(10), Exception);
  // A recompute with unchanged children leaves the object unmodified.
  k.ClearModified();
  k.Invalidate(true);
  k.Recalc();
  EXPECT_FALSE(k.IsModified());
  k.Summen[2] = 5;
  k.Recalc();
  EXPECT_TRUE(k.IsModified());
  // Stored form: nine doubles, OK, out of date.
  tKostenSummen n;
  EXPECT_EQ(Image(n).toHex(' '), (B().u16(30215).b + QByteArray(72, '\0') + B().u8(0).u8(1).b).toHex(' '));
}

TEST_F(KalkObject, CostCentreListGroupsAndScales) {
  tTestHolder top;
  auto a = Leaf(10, 0);
  auto b = Leaf(20, 0);
  auto c = Leaf(5, 0);
  a->KostenstellenCode = QStringLiteral("K100");
  b->KostenstellenCode = QStringLiteral("K155");
  top.Adopt(a.get());
  top.Adopt(b.get());
  top.Adopt(c.get());  // no cost centre

  tKSTKostenListe zwei(2, &top);
  ASSERT_EQ(zwei.Count(), 2);
  EXPECT_EQ(zwei.GetEintrag(0)->Code, QString());
  EXPECT_EQ(zwei.GetEintrag(0)->Tr, 5.0);
  EXPECT_EQ(zwei.GetEintrag(0)->Lohnkosten, 0.0);
  EXPECT_EQ(zwei.GetEintrag(1)->Code, QStringLiteral("K1"));
  EXPECT_EQ(zwei.GetEintrag(1)->Tr, 30.0);
  tKSTKostenListe alle(0, &top);
  EXPECT_EQ(alle.Count(), 3);

  // Zeitfaktor 2 doubles tr; a Zeitteiler of 0 (only from a stored form) counts as 1.
  top.SetZeitfaktor(2);
  top.Zeitteiler = 0;
  tKSTKostenListe doppelt(0, &top);
  ASSERT_TRUE(doppelt.Find(QStringLiteral("K100")));
  EXPECT_EQ(doppelt.Find(QStringLiteral("k100"))->Tr, 20.0);
  EXPECT_EQ(doppelt.Zeitfaktor, 1.0);  // the running factors are restored

  tKSTStellen st;
  st.Stellenzahl = 2;
  EXPECT_EQ(Image(st).toHex(' '), B().u16(30222).u16(2).b.toHex(' '));
}
