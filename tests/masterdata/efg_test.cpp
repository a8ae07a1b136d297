// Influence factors: value types, value tests and numbers, discrete values, the entries and
// the entry list of a standard text, the ranges of a time formula, and their stored forms.
#include <gtest/gtest.h>

#include "base/fields/fieldpath.h"
#include "base/stream/tvstream.h"
#include "base/text/realformats.h"
#include "masterdata/kalk/efg.h"
#include "masterdata/kalk/efginfo.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/stdtextsupport.h"

using namespace kalktest;
using namespace stdtexttest;

namespace {

// Exercises the influence-factor types through their public methods and stored images. A factor's
// value type decides which values it accepts and what number each value yields, and text or
// discrete factors check values against the entries in DiskreteWerte. The entry list and the range
// list keep one item per factor number, sorted by that number. Most stored-form tests compare the
// image of an object with a layout built byte by byte with B(), read it back with FromImage and
// image it again, so that writer and reader are held to the same bytes.
class EFG : public Fixture {};

// Builds a discrete entry keyed by a text value. The number is what the factor's GetWertAlsZahl
// reports for that text, as the later tests check (Guss gives 5).
std::unique_ptr<tDiskretWert> Diskret(const QString& text, long double zahl) {
  auto v = MakeStreamable<tDataValue>(dtPChar);
  v->Set(text);
  return MakeStreamable<tDiskretWert>(std::move(v), zahl);
}

// Takes 10 bytes from the packed form, which is the width each extended number fills in the
// expected images below.
QByteArray Ext(long double x) {
  const tExtendedBytes b = PackExtended(x);
  return QByteArray(reinterpret_cast<const char*>(b.data()), 10);
}

}  // namespace

// A factor made from only a code and a text is extended, with no discrete entries. The loop
// includes the undefined value, which must also be accepted, but it is left out of the number
// check. A new factor reports the old class ID, while its image starts with kEFGClassID.
TEST_F(EFG, ANewFactorIsExtendedAndTakesEveryValue) {
  auto e = MakeStreamable<tEFG>(QStringLiteral("E1"), QStringLiteral("Gewicht"));
  EXPECT_EQ(e->GetDatentyp(), dtExtended);
  EXPECT_FALSE(e->HatDiskreteWerte());
  EXPECT_EQ(e->DiskreteWerte->Count(), 0);
  for (long double x : {0.0L, -3.5L, 1e30L, GetUndefinedValue()}) {
    EXPECT_TRUE(e->IsWertGueltig(&x));
    if (!IsUndefinedValue(x)) {
      EXPECT_EQ(e->GetWertAlsZahl(&x), x);
    }
  }
  EXPECT_EQ(e->GetClassCaption(), QStringLiteral("Einflußgröße"));
  EXPECT_EQ(e->GetClassInfoID(), kEFGOldClassID);
}

// Only dtInt32, dtPChar, dtBoolean and dtExtended are accepted. Any other type throws
// EDevException and keeps the type set last in the first loop, which is dtExtended, as the check
// after each catch confirms.
TEST_F(EFG, OnlyTheFourValueTypesAreTaken) {
  auto e = MakeEFG("E1");
  for (uint8_t t : {dtInt32, dtPChar, dtBoolean, dtExtended}) {
    e->SetDatentyp(t);
    EXPECT_EQ(e->GetDatentyp(), t);
  }
  for (uint8_t t : {uint8_t{0}, dtDouble, dtInt16, dtPShortString}) {
    try {
      e->SetDatentyp(t);
      // Reached only if no exception was thrown; it prints the rejected type number.
      ADD_FAILURE() << int(t);
    } catch (const EDevException& ex) {
      EXPECT_TRUE(ex.Message().startsWith(QStringLiteral("Ungültiger Datentyp für Einflußgrößen")));
    }
    EXPECT_EQ(e->GetDatentyp(), dtExtended);
  }
}

// GetWertAlsZahl reads the pointer according to the current type, so each call passes the matching
// C++ type: int32_t for dtInt32, uint8_t for dtBoolean and QString for dtPChar.
TEST_F(EFG, NumbersFollowTheValueType) {
  auto e = MakeEFG("E1", dtInt32);
  int32_t i = -7;
  EXPECT_EQ(e->GetWertAlsZahl(&i), -7);
  e->SetDatentyp(dtBoolean);
  uint8_t b = 1;
  EXPECT_EQ(e->GetWertAlsZahl(&b), 1);
  // A text factor without entries takes every value; its number is 0.
  e->SetDatentyp(dtPChar);
  // For a text factor HatDiskreteWerte is true without the Diskret flag being set.
  EXPECT_TRUE(e->HatDiskreteWerte());
  QString holz = QStringLiteral("Holz");
  EXPECT_TRUE(e->IsWertGueltig(&holz));
  EXPECT_EQ(e->GetWertAlsZahl(&holz), 0);
  // With entries: only their values, each with its number.
  e->DiskreteWerte->Insert(std::unique_ptr<tStreamable>(Diskret(QStringLiteral("Stahl"), 3).release()));
  e->DiskreteWerte->Insert(std::unique_ptr<tStreamable>(Diskret(QStringLiteral("Guss"), 5).release()));
  QString guss = QStringLiteral("Guss");
  EXPECT_TRUE(e->IsWertGueltig(&guss));
  EXPECT_EQ(e->GetWertAlsZahl(&guss), 5);
  // Once entries exist, an unlisted text such as Holz is rejected, and its number falls back to 0.
  EXPECT_FALSE(e->IsWertGueltig(&holz));
  EXPECT_EQ(e->GetWertAlsZahl(&holz), 0);
  // An integer factor marked discrete is tested against its entries too.
  auto n = MakeEFG("E2", dtInt32);
  // For an integer factor, the Diskret flag turns on the entry check. Entry 4 carries number 2,
  // and 5, which has no entry, is rejected.
  n->Diskret = 1;
  EXPECT_TRUE(n->HatDiskreteWerte());
  auto v = MakeStreamable<tDataValue>(dtInt32);
  v->Set(int32_t{4});
  n->DiskreteWerte->Insert(std::unique_ptr<tStreamable>(MakeStreamable<tDiskretWert>(std::move(v), 2).release()));
  int32_t four = 4, five = 5;
  EXPECT_TRUE(n->IsWertGueltig(&four));
  EXPECT_FALSE(n->IsWertGueltig(&five));
  // An extended factor never has discrete values.
  n->SetDatentyp(dtExtended);
  EXPECT_FALSE(n->HatDiskreteWerte());
}

// IsEqual looks at the value type, Zusatzwert and the unit, but not at the entries in
// DiskreteWerte. A category object never compares equal to a factor.
TEST_F(EFG, FactorsThatDifferOnlyInTheirDiscreteValuesAreEqual) {
  auto a = MakeEFG("E1", dtPChar);
  auto b = MakeEFG("E1", dtPChar);
  a->DiskreteWerte->Insert(std::unique_ptr<tStreamable>(Diskret(QStringLiteral("Stahl"), 1).release()));
  EXPECT_TRUE(a->IsEqual(b.get()));
  b->Zusatzwert = 1;
  EXPECT_FALSE(a->IsEqual(b.get()));
  b->Zusatzwert = 0;
  b->SetEinheit(QStringLiteral("kg"));
  EXPECT_FALSE(a->IsEqual(b.get()));
  b->SetEinheit(QString());
  b->Diskret = 1;  // no difference for a text factor
  EXPECT_TRUE(a->IsEqual(b.get()));
  b->SetDatentyp(dtExtended);
  EXPECT_FALSE(a->IsEqual(b.get()));
  auto k = MakeStreamable<tEFGKategorie>();
  EXPECT_FALSE(a->IsEqual(k.get()));
}

TEST_F(EFG, StoresByteForByteAndReadsTheOlderLayout) {
  auto e = MakeEFG("E1", dtPChar);
  e->SetEinheit(QStringLiteral("mm"));
  e->Zusatz1 = QStringLiteral("z1");
  e->Zusatz2 = QStringLiteral("z2");
  e->Diskret = 1;
  e->Zusatzwert = 0x01020304;
  e->DiskreteWerte->Insert(std::unique_ptr<tStreamable>(Diskret(QStringLiteral("A"), 2).release()));
  // The layout is the class ID, then the part written by tStammKalkObject, then the texts in the
  // order Zusatz2, Zusatz1, unit. Two single bytes follow, the second being Diskret = 1. Next
  // comes the discrete list: count 1, then one entry holding its text "A" and its number 2 as a
  // ten-byte extended. Zusatzwert comes last.
  const QByteArray expected = B()
                                  .u16(kEFGClassID)
                                  .raw(StammdatenPart(*e))
                                  .str("z2").str("z1").str("mm")
                                  .u8(12).u8(1)
                                  .u16(1).u16(5).u16(5)
                                  .u16(kDiskretWertClassID).u16(27004).u8(12).u8(0).u8(1).u32(1).raw("A")
                                  .raw(Ext(2))
                                  .u32(0x01020304)
                                  .b;
  // Comparing spaced hex makes any mismatching byte easy to find.
  EXPECT_EQ(Image(*e).toHex(' '), expected.toHex(' '));
  int16_t status = -1;
  // A status of 0 means the read succeeded. Imaging the result again must give exactly the
  // expected bytes.
  auto back = FromImage(expected, &status);
  EXPECT_EQ(status, 0);
  auto* be = dynamic_cast<tEFG*>(back.get());
  ASSERT_NE(be, nullptr);
  EXPECT_EQ(Image(*be).toHex(), expected.toHex());
  QString a = QStringLiteral("A");
  EXPECT_EQ(be->GetWertAlsZahl(&a), 2);

  // 30102: the older record form in front; stored again as 30141.
  tTVMemoryStream old;
  old.ConvertOem = false;
  old.WriteU16(kEFGOldClassID);
  e->tStammKalkObject::Store(old);
  // This strips the 2-byte class ID and the base part, leaving everything from Zusatz2 to
  // Zusatzwert.
  const QByteArray own = expected.mid(2 + StammdatenPart(*e).size());
  old.Write(own.constData(), static_cast<int32_t>(own.size()));
  back = FromImage(old.Data(), &status);
  EXPECT_EQ(status, 0);
  be = dynamic_cast<tEFG*>(back.get());
  ASSERT_NE(be, nullptr);
  EXPECT_EQ(be->GetEinheit(), QStringLiteral("mm"));
  EXPECT_EQ(be->Zusatzwert, 0x01020304);
  EXPECT_EQ(Image(*be).left(2), B().u16(kEFGClassID).b);

  // A discrete-value list that holds something else is a damaged record.
  QByteArray bad = expected;
  // The values are written low byte first, as the two single-byte writes below show. indexOf finds
  // the first discrete entry's class ID, which lies after the header.
  const int at = bad.indexOf(B().u16(kDiskretWertClassID).b);
  ASSERT_GT(at, 0);
  bad[at] = static_cast<char>(kEFGIdxClassID & 0xFF);
  bad[at + 1] = static_cast<char>(kEFGIdxClassID >> 8);
  FromImage(bad, &status);
  // A list holding an index entry instead of a discrete value must make loading report a nonzero
  // status.
  EXPECT_NE(status, 0);
}

TEST_F(EFG, TheUnitMovesBothWays) {
  auto e = MakeEFG("E1");
  tFieldPath p(kEFGOldClassID);
  // Field 3 of the old class ID addresses the unit.
  p.AddField(MakeFieldID(kEFGOldClassID, 3), false, false, -1);
  tDataValue v(dtPShortString);
  v.Set(QStringLiteral("kg"));
  // With true, the value is written into the factor, and the call returns true only when it
  // changes something. Repeating it with the same kg returns false, as the call two lines down
  // checks. With false, the unit is read into the value.
  EXPECT_TRUE(e->TransferFieldData(&p, &v, true, 0));
  EXPECT_EQ(e->GetEinheit(), QStringLiteral("kg"));
  EXPECT_TRUE(e->IsModified());
  EXPECT_FALSE(e->TransferFieldData(&p, &v, true, 0));
  tDataValue r(dtPShortString);
  e->TransferFieldData(&p, &r, false, 0);
  EXPECT_EQ(r.GetText(), QStringLiteral("kg"));
}

// A category keeps an empty code even after SetCode, and its list text is its text.
TEST_F(EFG, ACategoryMakesFactors) {
  auto k = MakeStreamable<tEFGKategorie>();
  k->SetCode(QStringLiteral("K"));
  k->SetText(QStringLiteral("Allgemeine Einflußgrößen"));
  EXPECT_EQ(k->GetCode(), QString());
  QString s;
  k->GetListText(s);
  EXPECT_EQ(s, QStringLiteral("Allgemeine Einflußgrößen"));
  // The child is an extended factor with an empty code. After AddChild, the entry found in
  // Liste(0) is a tEFGIdx key entry, not the factor itself.
  std::unique_ptr<tStammKalkObject> c = k->CreateChild();
  auto* e = dynamic_cast<tEFG*>(c.get());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetCode(), QString());
  EXPECT_EQ(e->GetDatentyp(), dtExtended);
  EXPECT_TRUE(k->AddChild(std::move(c)));
  EXPECT_NE(dynamic_cast<tEFGIdx*>(k->Liste(0).Entry(1)), nullptr);
}

TEST_F(EFG, TheEntryListKeepsOneEntryPerNumber) {
  // The constructor argument shows up as Modus on each entry.
  efg::tEFGListe list(1);
  list.SetEFG(3, MakeEFG("E3"));
  list.SetEFG(1, MakeEFG("E1"));
  // SetEFG with a number already present replaces that entry's factor, so the list keeps two
  // entries, sorted by number.
  list.SetEFG(3, MakeEFG("E3b"));
  ASSERT_EQ(list.Count(), 2);
  // GetEFGNummer takes a 1-based position and gives 0 for position 0. GetEFG takes a factor number
  // and gives null for number 2, which is absent.
  EXPECT_EQ(list.GetEFGNummer(1), 1);
  EXPECT_EQ(list.GetEFGNummer(2), 3);
  EXPECT_EQ(list.GetEFGNummer(0), 0);
  EXPECT_EQ(list.GetEFG(3)->GetCode(), QStringLiteral("E3b"));
  EXPECT_EQ(list.GetEFG(2), nullptr);
  EXPECT_EQ(list.GetEntry(1)->Modus, 1);
  EXPECT_TRUE(list.IsModified());
  // The new value points at the list's factor 3 and starts in group 0. An absent number gives
  // null.
  std::unique_ptr<tEFGWert> w = list.CreateEFGWert(3);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->EFGNummer, 3);
  EXPECT_EQ(w->Gruppe, 0);
  EXPECT_EQ(w->EFG, list.GetEFG(3));
  EXPECT_EQ(list.CreateEFGWert(2), nullptr);

  efg::tEFGListe other(1);
  other.SetEFG(1, MakeEFG("E1"));
  other.SetEFG(3, MakeEFG("E3b"));
  // Equality follows number and factor together: replacing factor 3 from E3b with E3 makes the
  // lists differ.
  EXPECT_TRUE(list.IsEqual(&other));
  other.SetEFG(3, MakeEFG("E3"));
  EXPECT_FALSE(list.IsEqual(&other));

  // Stored form: the sorted collection, then the mode.
  efg::tEFGListe keys(0);
  // The arguments give mode 0, factor number 2, record 17 and code E2. The image writes them as
  // mode byte, code, record and number.
  auto e = MakeStreamable<tEFGIdx>(uint8_t{0}, int16_t{2}, 17, QStringLiteral("E2"));
  keys.Insert(std::unique_ptr<tStreamable>(e.release()));
  // The image is the class ID, the collection (count 1, then the entry), and two trailing single
  // bytes, which include the list's mode 0.
  const QByteArray expected = B()
                                  .u16(kEFGListeClassID)
                                  .u16(1).u16(10).u16(10)
                                  .u16(kEFGIdxClassID).u8(0).str("E2").u32(17).u16(2)
                                  .u8(0)
                                  .u8(0)
                                  .b;
  EXPECT_EQ(Image(keys).toHex(' '), expected.toHex(' '));
  int16_t status = -1;
  auto back = FromImage(expected, &status);
  EXPECT_EQ(status, 0);
  auto* bl = dynamic_cast<efg::tEFGListe*>(back.get());
  ASSERT_NE(bl, nullptr);
  EXPECT_EQ(bl->FindEntry(2)->Datensatz, 17);
}

TEST_F(EFG, AKeyOnlyEntryLoadsItsFactorThroughTheProvider) {
  auto stored = MakeEFG("E7");
  stored->SetRecordNo(31);
  provider->AddEFG(std::move(stored));
  // The record is 0 here, so GetEFG finds the factor by its code through the fixture's provider.
  // It takes over record 31 and marks the entry modified. An unknown code gives null. Neither
  // entry counts as outdated.
  tEFGIdx e(0, 4, 0, QStringLiteral("E7"));
  e.ClearModified();
  tEFG* f = e.GetEFG();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(e.Datensatz, 31);
  EXPECT_TRUE(e.IsModified());
  EXPECT_FALSE(e.IsObjectVeraltet());
  tEFGIdx missing(0, 1, 0, QStringLiteral("E9"));
  EXPECT_EQ(missing.GetEFG(), nullptr);
  EXPECT_FALSE(missing.IsObjectVeraltet());
}

TEST_F(EFG, RangesKeepOneEntryPerNumber) {
  tEFGInfoListe infos(5);
  // On an empty list the bound getters give undefined and the value getter gives null.
  EXPECT_TRUE(IsUndefinedValue(infos.GetUntergrenze(1)));
  EXPECT_TRUE(IsUndefinedValue(infos.GetObergrenze(0)));
  EXPECT_EQ(infos.GetUntergrenzeWert(3), nullptr);
  infos.SetGrenzen(3, 1.0, 5.0);
  // Setting the same bounds twice for number 3 still leaves one entry.
  infos.SetGrenzen(3, 1.0, 5.0);
  ASSERT_EQ(infos.Count(), 1);
  EXPECT_EQ(infos.GetEFGNummer(1), 3);
  infos.SetGrenzen(1, 0.5, 2.0);
  // The getters take 1-based positions in number order. After adding number 1, it is at position 1
  // and number 3 is at position 2, so GetObergrenze(2) is 5.
  EXPECT_EQ(infos.GetEFGNummer(1), 1);
  EXPECT_EQ(infos.IndexOfInfo(3), 2);
  EXPECT_EQ(infos.GetObergrenze(2), 5.0L);
  EXPECT_EQ(infos.GetUntergrenzeWert(1)->GetAsExtended(), 0.5L);
  EXPECT_TRUE(infos.IsModified());

  // The image holds number 4, Zusatz 9, then each bound as a value record with its ten-byte
  // extended. The undefined upper bound is written as a plain number and reads back as undefined.
  tEFGInfo info(4, 1.5, GetUndefinedValue());
  info.Zusatz = 9;
  const QByteArray expected = B()
                                  .u16(kEFGInfoClassID)
                                  .u16(4).u16(9)
                                  .u16(27004).u8(9).u8(0).u8(1).raw(Ext(1.5))
                                  .u16(27004).u8(9).u8(0).u8(1).raw(Ext(GetUndefinedValue()))
                                  .b;
  EXPECT_EQ(Image(info).toHex(' '), expected.toHex(' '));
  int16_t status = -1;
  auto back = FromImage(expected, &status);
  EXPECT_EQ(status, 0);
  auto* bi = dynamic_cast<tEFGInfo*>(back.get());
  ASSERT_NE(bi, nullptr);
  EXPECT_EQ(bi->GetUntergrenze(), 1.5L);
  EXPECT_TRUE(IsUndefinedValue(bi->GetObergrenze()));

  // The bounds move to the value by Assign and back only when they differ.
  tFieldPath p(kEFGInfoClassID);
  // Field 1 of the range class is the lower bound. Reading copies 1.5 into v. Writing the same
  // value back returns false, while 2.5 returns true and is stored.
  p.AddField(MakeFieldID(kEFGInfoClassID, 1), false, false, -1);
  tDataValue v(dtExtended);
  info.TransferFieldData(&p, &v, false, 0);
  EXPECT_EQ(v.GetAsExtended(), 1.5L);
  EXPECT_FALSE(info.TransferFieldData(&p, &v, true, 0));
  v.Set(2.5L);
  EXPECT_TRUE(info.TransferFieldData(&p, &v, true, 0));
  EXPECT_EQ(info.GetUntergrenze(), 2.5L);
}
