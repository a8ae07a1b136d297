// Work methods and standard texts: the time sums and their rules, the method code, the
// factor list field, the stored forms with the older layouts, and texts built from a
// catalogue line and from a version-6.0 section record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/fields/fieldpath.h"
#include "base/stream/tvstream.h"
#include "masterdata/grundliste.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/standardliste.h"
#include "masterdata/stdbemerkung.h"
#include "masterdata/stdtextsupport.h"

using namespace kalktest;
using namespace stdtexttest;

namespace {

// Each test gets the support fixture, which installs the test class dictionary and time-kind
// look-up and builds a fresh provider holding no records.
class STDText : public Fixture {};

// A text whose active set holds the given time; the tests use it both as a plain text and as a
// child.
std::unique_ptr<tSTDText> Text(double zeit) {
  auto t = MakeStreamable<tSTDText>(uint8_t{1});
  t->ZeitSummen->SetZeit(zeit);
  return t;
}

// Stores the time sums on their own into a memory stream, so the tests can check the set layout
// and alter the stored set number.
QByteArray ZeitSummenBytes(const tSTDZeitSummen& z) {
  tTVMemoryStream s;
  z.Store(s);
  return s.Data();
}

// A path from the text class through one field; a non-negative index is passed as the flag and the
// index of a list element, while the default -1 addresses a plain field.
std::unique_ptr<tFieldPath> FeldPfad(uint16_t classId, uint16_t nr, int32_t index = -1) {
  auto p = std::make_unique<tFieldPath>(kSTDTextOldClassID);
  p->AddField(MakeFieldID(classId, nr), index >= 0, false, index);
  return p;
}

}  // namespace

// Traced: the result is time times factor in percent times frequency over divisor, so 2.5 at
// factor 120 gives 3.0, and with frequency 2 and divisor 4 it gives 3.0 * 2 / 4 = 1.5; none of
// this posts a message.
TEST_F(STDText, TheTimeSumsFollowTimeFactorFrequencyAndDivisor) {
  auto t = MakeStreamable<tSTDText>(uint8_t{0});
  EXPECT_EQ(t->ZeitSummen->GetErgebnis(), 0.0);
  t->ZeitSummen->SetZeit(2.5);
  EXPECT_EQ(t->ZeitSummen->GetErgebnis(), 2.5);
  t->ZeitSummen->SetFaktor(120);
  EXPECT_DOUBLE_EQ(t->ZeitSummen->GetErgebnis(), 3.0);
  t->ZeitSummen->SetHaeufigkeit(2);
  t->ZeitSummen->SetTeiler(4);
  EXPECT_DOUBLE_EQ(t->ZeitSummen->GetErgebnis(), 1.5);
  EXPECT_TRUE(masterdatasupport::TakeMessages().isEmpty());
}

TEST_F(STDText, AZeroDivisorOrAnOverflowIsShownAndGivesZero) {
  auto t = Text(2.0);
  // A divisor of 0 gives the result 0 and exactly one message instead of a division.
  t->ZeitSummen->SetTeiler(0);
  EXPECT_EQ(t->ZeitSummen->GetErgebnis(), 0.0);
  EXPECT_EQ(masterdatasupport::TakeMessages(), QStringList{QStringLiteral("Gleitkommadivision durch Null")});
  // A result beyond the double range must not become infinity.
  t->ZeitSummen->SetTeiler(1);
  // 1e308 at factor 1e10 percent would be 1e316, past the largest double, so the result is 0 with
  // an overflow message.
  t->ZeitSummen->SetZeit(1e308);
  t->ZeitSummen->SetFaktor(1e10);
  const double r = t->ZeitSummen->GetErgebnis();
  EXPECT_EQ(r, 0.0);
  EXPECT_TRUE(std::isfinite(r));
  EXPECT_EQ(masterdatasupport::TakeMessages(), QStringList{QStringLiteral("Gleitkommaüberlauf")});
  // Values that are not finite numbers are not taken.
  for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    t->ZeitSummen->SetZeit(bad);
    t->ZeitSummen->SetTeiler(bad);
  }
  // Neither infinity nor NaN replaced the earlier time 1e308 or the divisor 1.
  EXPECT_EQ(t->ZeitSummen->GetZeit(), 1e308);
  EXPECT_EQ(t->ZeitSummen->GetTeiler(), 1.0);
}

TEST_F(STDText, ChildrenAddUpToTheParentsTime) {
  auto parent = Text(5.0);
  parent->AddChild(Text(1.0));
  parent->AddChild(Text(2.0));
  // While the text has children its time is the sum of their results, 1 + 2 = 3, and SetZeit on
  // the parent has no effect.
  EXPECT_EQ(parent->ZeitSummen->GetZeit(), 3.0);
  parent->ZeitSummen->SetZeit(9.0);
  EXPECT_EQ(parent->ZeitSummen->GetZeit(), 3.0);
  // A change in a child makes the parent recalculate.
  auto* child = dynamic_cast<tSTDText*>(parent->GetChildObject(2));
  ASSERT_NE(child, nullptr);
  // Factor 200 makes that child's result 4.0, so the parent's time becomes 1 + 4 = 5, and at its
  // default factor 100 so does its result.
  child->ZeitSummen->SetFaktor(200);
  EXPECT_EQ(parent->ZeitSummen->GetZeit(), 5.0);
  EXPECT_EQ(parent->ZeitSummen->GetErgebnis(), 5.0);
}

TEST_F(STDText, OnlyTheMethodCodesOfItsSetAreTaken) {
  auto t = MakeStreamable<tSTDText>(uint8_t{0});
  // Clearing the flag first shows that a rejected code leaves the text unmodified.
  t->ClearModified();
  // 'Q' is not in the set, so the code reads as 'P' and nothing is marked changed.
  t->SetEMVCode('Q');
  EXPECT_EQ(t->GetEMVCode(), 'P');
  EXPECT_FALSE(t->IsModified());
  // The accepted set: A, H, M, W, X, the byte 255 and P; each one is read back unchanged.
  for (uint8_t c : {uint8_t{'A'}, uint8_t{'H'}, uint8_t{'M'}, uint8_t{'W'}, uint8_t{'X'}, uint8_t{255}, uint8_t{'P'}}) {
    t->SetEMVCode(c);
    EXPECT_EQ(t->GetEMVCode(), c);
  }
  EXPECT_TRUE(t->IsModified());
  // Lowercase letters are not accepted; the code reads as 'P'.
  t->SetEMVCode('a');
  EXPECT_EQ(t->GetEMVCode(), 'P');
}

TEST_F(STDText, TheFactorListFieldCountsUpToTheHighestNumber) {
  auto t = MakeStreamable<tSTDText>(uint8_t{1});
  // Numbers 5, 1 and 2 are set out of order.
  for (int16_t n : {int16_t{5}, int16_t{1}, int16_t{2}}) t->SetEFG(n, MakeEFG("E"));
  // Three entries exist and the third holds number 5, not the last number set; asking past the
  // count gives 0.
  EXPECT_EQ(t->GetEFGAnzahl(), 3);
  EXPECT_EQ(t->GetEFGNummer(3), 5);
  EXPECT_EQ(t->GetEFGNummer(4), 0);
  auto p = FeldPfad(kSTDTextOldClassID, 1);
  tItemCountDataValue count;
  // Through list field 1 the count reported is the highest number, 5, not the three entries; a
  // text with no factors reports 0.
  t->TransferFieldData(p.get(), &count, false, 0);
  EXPECT_EQ(count.GetCount(), 5);
  auto empty = MakeStreamable<tSTDText>(uint8_t{1});
  empty->TransferFieldData(p.get(), &count, false, 0);
  EXPECT_EQ(count.GetCount(), 0);
}

TEST_F(STDText, TheFactorListCannotChangeAFactor) {
  auto t = MakeStreamable<tSTDText>(uint8_t{1});
  auto e = MakeEFG("E1");
  e->SetEinheit(QStringLiteral("kg"));
  t->SetEFG(2, std::move(e));
  // Path: element 2 of the factor list field 1, then field 3 of the factor itself.
  tFieldPath p(kSTDTextOldClassID);
  p.AddField(MakeFieldID(kSTDTextOldClassID, 1), true, false, 2);
  p.AddField(MakeFieldID(kEFGOldClassID, 3), false, false, -1);
  ASSERT_TRUE(p.InList(false));
  tEFGListClassField field(kSTDTextOldClassID, 1, QStringLiteral("Einflußgrößen"), kEFGOldClassID, false);
  std::unique_ptr<tDataValue> v = field.CreateDataValue();
  auto* lv = dynamic_cast<tListDataValue*>(v.get());
  ASSERT_NE(lv, nullptr);
  // The list value's element for a short string, written with "t" before the transfer.
  tDataValue* element = lv->GetSubValue(dtPShortString);
  element->Set(QStringLiteral("t"));
  // Writing through the list leaves the factor's unit "kg" alone and fills the element with it
  // instead, so the element reads "kg" and the list has a value.
  t->TransferFieldData(&p, lv, true, 0);
  EXPECT_EQ(t->GetEFG(2)->GetEinheit(), QStringLiteral("kg"));
  EXPECT_EQ(element->GetText(), QStringLiteral("kg"));
  EXPECT_TRUE(lv->HasValue());
  // Reading a number without factor gives no value.
  tFieldPath q(kSTDTextOldClassID);
  // Element 3 has no factor, since only number 2 was set.
  q.AddField(MakeFieldID(kSTDTextOldClassID, 1), true, false, 3);
  q.AddField(MakeFieldID(kEFGOldClassID, 3), false, false, -1);
  t->TransferFieldData(&q, lv, false, 0);
  EXPECT_FALSE(lv->HasValue());
}

TEST_F(STDText, FieldsMoveThroughTheirSetters) {
  auto t = MakeStreamable<tSTDText>(uint8_t{1});
  t->ClearModified();
  // Each case writes one field and gives the four values expected after it; the cases run in
  // order, so each keeps the changes of those before it.
  struct Case {
    uint16_t nr;
    double in;
    double zeit, faktor, haeufigkeit, teiler;
  };
  // Field 9 (Ergebnis) is read-only.
  for (const Case& c : {Case{8, 4.0, 4.0, 100, 1, 1}, Case{10, 50, 4.0, 50, 1, 1}, Case{11, 3, 4.0, 50, 3, 1},
                        Case{12, 2, 4.0, 50, 3, 2}, Case{9, 99, 4.0, 50, 3, 2}}) {
    auto p = FeldPfad(kSTDTextOldClassID, c.nr);
    // Fields 8 and 9 take the time type, the others doubles.
    tDataValue v(c.nr == 8 || c.nr == 9 ? dtZeit8 : dtDouble);
    v.Set(c.in);
    t->TransferFieldData(p.get(), &v, true, 0);
    EXPECT_EQ(t->ZeitSummen->GetZeit(), c.zeit) << c.nr;
    EXPECT_EQ(t->ZeitSummen->GetFaktor(), c.faktor) << c.nr;
    EXPECT_EQ(t->ZeitSummen->GetHaeufigkeit(), c.haeufigkeit) << c.nr;
    EXPECT_EQ(t->ZeitSummen->GetTeiler(), c.teiler) << c.nr;
  }
  // The writes to fields 8, 10, 11 and 12 marked the text modified.
  EXPECT_TRUE(t->IsModified());
  auto e = FeldPfad(kSTDTextOldClassID, 9);
  tDataValue ergebnis(dtZeit8);
  t->TransferFieldData(e.get(), &ergebnis, false, 0);
  EXPECT_DOUBLE_EQ(ergebnis.Get<double>(), 3.0);  // 50 % of 4.0, three times, halved
  // The result field shows display flag 0, while the code field below shows 1.
  EXPECT_EQ(ergebnis.DisplayFlag, 0);
  // The code field is read-only on a text that is no reference.
  auto code = FeldPfad(kStammKalkObjectClassInfoID, 5);
  tDataValue c(dtPShortString);
  t->TransferFieldData(code.get(), &c, false, 0);
  EXPECT_EQ(c.DisplayFlag, 1);
  // The method code through SetEMVCode, the time kind of the machine.
  auto emv = FeldPfad(kSTDTextOldClassID, 2);
  tDataValue ch(dtChar);
  ch.Set(uint8_t{'Q'});
  // 'Q' through field 2 meets the same check as SetEMVCode and is turned into 'P'.
  t->TransferFieldData(emv.get(), &ch, true, 0);
  EXPECT_EQ(t->GetEMVCode(), 'P');
  ch.Set(uint8_t{'A'});
  // An accepted code makes the transfer report true.
  EXPECT_TRUE(t->TransferFieldData(emv.get(), &ch, true, 0));
  EXPECT_EQ(t->GetEMVCode(), 'A');
  auto za = FeldPfad(kSTDTextOldClassID, 4);
  tDataValue z(dtZeitart);
  // Field 4 takes a time-kind value; 3 is read back by GetZA(1).
  z.Set(uint8_t{3});
  t->TransferFieldData(za.get(), &z, true, 0);
  EXPECT_EQ(t->GetZA(1), 3);
}

TEST_F(STDText, CodeAndListTextComeFromWorkMethodTimeKindAndNumber) {
  auto t = MakeStreamable<tSTDText>(uint8_t{0});
  t->AVCode = QStringLiteral("AB");
  t->ZAMensch = 7;
  t->SetIdentNr(QStringLiteral("45"));
  // The code joins the work method, the provider's time-kind code for 7 and the number with single
  // spaces; the padding of "Z7  " is not kept.
  EXPECT_EQ(t->GetCode(), QStringLiteral("AB Z7 45"));
  QString s;
  t->GetListText(s);
  // The list text leaves the work method out.
  EXPECT_EQ(s, QStringLiteral("Z7 45"));
  // GetZA(0) gives ZAMensch; GetZA(2) gives 10 on a fresh text where it was never set.
  EXPECT_EQ(t->GetZA(0), 7);
  EXPECT_EQ(t->GetZA(2), 10);
  // Setting RohCode leaves the work method code as it was.
  t->RohCode = 1;
  EXPECT_EQ(t->GetAVCode(), QStringLiteral("AB"));
}

TEST_F(STDText, StoresByteForByteAndReadsTheOlderLayouts) {
  auto t = MakeStreamable<tSTDText>(uint8_t{1});
  t->SetCode(QStringLiteral("AB12345"));
  t->AVCode = QStringLiteral("AB");
  t->SetIdentNr(QStringLiteral("45"));
  t->ZeitSummen->SetZeit(2.5);
  // The time 2.5 went into set 0; set 1 is then made active.
  t->ZeitSummen->Satz = 1;
  const QByteArray sums = ZeitSummenBytes(*t->ZeitSummen);
  // One byte for the active set number, then three sets of 34 bytes each.
  ASSERT_EQ(sums.size(), 1 + 3 * 34);
  B set;
  // The 34 bytes of an untouched set: the bytes 1 and 0, then four doubles 100, 1, 1 and 0 in the
  // machine's byte order.
  set.u8(1).u8(0);
  QByteArray d(8, '\0');
  auto dbl = [&](double x) {
    std::memcpy(d.data(), &x, 8);
    set.raw(d);
  };
  dbl(100);
  dbl(1);
  dbl(1);
  dbl(0);
  EXPECT_EQ(sums.mid(1 + 34, 34).toHex(), set.b.toHex());  // set 1 untouched
  // The first byte is the active set, 1.
  EXPECT_EQ(sums.at(0), 1);
  // The current image: class id, base-record part, the 30103 block with method code 'P' and three
  // single bytes, the work method, the number under 30148 with its length, then the time sums
  // under 30146.
  const QByteArray expected = B()
                                  .u16(kSTDTextClassID)
                                  .raw(StammdatenPart(*t))
                                  .u16(30103).u16(0).u16(10).u16(10).u8(0).u8(1)
                                  .u8('P').u8(19).u8(11).u8(10)
                                  .str("AB")
                                  .u16(30148).u32(2).raw("45")
                                  .u16(30146).raw(sums)
                                  .b;
  EXPECT_EQ(Image(*t).toHex(' '), expected.toHex(' '));
  int16_t status = -1;
  // Reading the image back gives status 0, and storing it again gives the same bytes.
  auto back = FromImage(expected, &status);
  EXPECT_EQ(status, 0);
  auto* bt = dynamic_cast<tSTDText*>(back.get());
  ASSERT_NE(bt, nullptr);
  EXPECT_EQ(bt->GetIdentNr(), QStringLiteral("45"));
  EXPECT_EQ(bt->ZeitSummen->Satz, 1);
  // The loaded sums point back to the text that owns them.
  EXPECT_EQ(bt->ZeitSummen->Text, bt);
  EXPECT_EQ(Image(*bt).toHex(), expected.toHex());

  // Written before identification numbers: the time sums at position 5, the number from the
  // last two characters of the code.
  const QByteArray noIdent = B()
                                 .u16(kSTDTextClassID)
                                 .raw(StammdatenPart(*t))
                                 .u16(30103).u16(0).u16(10).u16(10).u8(0).u8(1)
                                 .u8('A').u8(1).u8(2).u8(3)
                                 .str("AB")
                                 .u16(30146).raw(sums)
                                 .b;
  // The same layout without the 30148 block, with method 'A' and the bytes 1, 2 and 3.
  back = FromImage(noIdent, &status);
  EXPECT_EQ(status, 0);
  bt = dynamic_cast<tSTDText*>(back.get());
  ASSERT_NE(bt, nullptr);
  // The number "45" is taken from the tail of the code "AB12345".
  EXPECT_EQ(bt->GetIdentNr(), QStringLiteral("45"));
  EXPECT_EQ(bt->GetEMVCode(), 'A');
  EXPECT_EQ(bt->ZeitSummen->GetZeit(), 0.0);  // set 1 is in use

  // The older layout 30101: the older record form, then the list, codes and work method.
  tTVMemoryStream old;
  // No code-page conversion, as in StammdatenPart.
  old.ConvertOem = false;
  old.WriteU16(kSTDTextOldClassID);
  // The qualified call stores only the tStammKalkObject part, the older record form.
  t->tStammKalkObject::Store(old);
  // Then come the factor list, the method code 'H', three bytes and the work method.
  old.Put(t->EFGListe.get());
  old.WriteU8('H');
  old.WriteU8(4);
  old.WriteU8(5);
  old.WriteU8(6);
  old.WriteStr(QStringLiteral("AB"));
  back = FromImage(old.Data(), &status);
  EXPECT_EQ(status, 0);
  bt = dynamic_cast<tSTDText*>(back.get());
  ASSERT_NE(bt, nullptr);
  // Loading switches to the current class id, and storing writes that id.
  EXPECT_EQ(bt->GetClassID(), kSTDTextClassID);
  EXPECT_EQ(bt->GetIdentNr(), QStringLiteral("45"));
  // The third of the three bytes lands in ZAMaterial.
  EXPECT_EQ(bt->ZAMaterial, 6);
  // This layout has no time sums, so the divisor keeps its default of 1.
  EXPECT_EQ(bt->ZeitSummen->GetTeiler(), 1.0);
  EXPECT_EQ(Image(*bt).left(2), B().u16(kSTDTextClassID).b);
}

TEST_F(STDText, AStoredSetNumberOutsideTheSetsReadsAsZero) {
  tSTDZeitSummen z;
  z.Saetze[0].Zeit = 1.5;
  QByteArray bytes = ZeitSummenBytes(z);
  // Set number 7 names none of the three sets.
  bytes[0] = 7;
  tTVMemoryStream s;
  s.Write(bytes.constData(), static_cast<int32_t>(bytes.size()));
  s.Seek(0, 0);
  // Constructed for loading, then filled by Load.
  tSTDZeitSummen back(kLoading);
  back.Load(s);
  EXPECT_EQ(s.GetStatus(), 0);
  // The set number reads as 0 with no error status, so the time comes from set 0: 1.5.
  EXPECT_EQ(back.Satz, 0);
  EXPECT_EQ(back.GetZeit(), 1.5);
}

TEST_F(STDText, ATextFromACatalogueLine) {
  // A remark keyed by the code the text will get.
  auto bem = std::make_unique<tStdBemerkung>(QStringLiteral("AB12345"));
  bem->SetText(QStringLiteral("Greifen und fügen"));
  // The strings "AB", "123" and "45", the text, six factor slots of which only "E1" and "E5" are
  // not blank, method 'A' and the remark.
  tStandardtext kat(QStringLiteral("AB"), QStringLiteral("123"), QStringLiteral("45"), QStringLiteral("Montieren"),
                    {QStringLiteral("E1"), QString(), QStringLiteral("  "), QString(), QStringLiteral("E5"), QString()},
                    u'A', std::move(bem));
  // The provider holds only E1 and E5; E5 carries record number 42.
  provider->AddEFG(MakeEFG("E1"));
  auto e5 = MakeEFG("E5");
  e5->SetRecordNo(42);
  provider->AddEFG(std::move(e5));
  tSTDText t(0, &kat);
  // The code "AB12345" joins "AB", "123" and "45"; the look-up turns "123" into time kind 7, and
  // "45" becomes the number.
  EXPECT_EQ(t.Code, QStringLiteral("AB12345"));
  EXPECT_EQ(t.AVCode, QStringLiteral("AB"));
  EXPECT_EQ(t.GetIdentNr(), QStringLiteral("45"));
  EXPECT_EQ(t.GetText(), QStringLiteral("Montieren"));
  EXPECT_EQ(t.GetEMVCode(), 'A');
  EXPECT_EQ(t.ZAMensch, 7);
  EXPECT_EQ(t.GetBemerkung()->GetText(), QStringLiteral("Greifen und fügen"));
  // Blank and empty slots give no entries; a factor's number is its slot, so E5 is number 5.
  ASSERT_EQ(t.GetEFGAnzahl(), 2);
  EXPECT_EQ(t.GetEFGNummer(2), 5);
  // Mode 0: the entries loaded their factors at once and learnt the record numbers.
  tEFGIdx* entry = t.EFGListe->FindEntry(5);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->HasObject());
  EXPECT_EQ(entry->Datensatz, 42);
  EXPECT_EQ(entry->Code, QStringLiteral("E5"));
  // HasEFGCode trims the code before comparing.
  EXPECT_TRUE(t.HasEFGCode(QStringLiteral(" E1 ")));
  EXPECT_FALSE(t.HasEFGCode(QStringLiteral("E2")));
  // The code rule cuts work method and number to 5, then the whole to 7 characters.
  tStandardtext lang(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("x"), {}, u'P',
                     nullptr);
  lang.AVCode = QStringLiteral("ABCD");
  lang.Nummer = QStringLiteral("001");
  lang.Zusatz = QStringLiteral("XYZ");
  tSTDText t2(1, &lang);
  // Traced: "ABCD" plus "001" is cut to "ABCD0", adding "XYZ" gives "ABCD0XYZ", and that is cut to
  // "ABCD0XY"; "001" gives time kind 4.
  EXPECT_EQ(t2.Code, QStringLiteral("ABCD0XY"));
  EXPECT_EQ(t2.ZAMensch, 4);
  EXPECT_EQ(t2.GetEFGAnzahl(), 0);
}

TEST_F(STDText, ATextFromAVersion60RecordCutsOverlongFields) {
  QByteArray rec(300, '\0');
  // Writes a length byte at the offset, s's size unless len is given, and s after it, so a length
  // can claim more than is written.
  auto put = [&](int at, const QByteArray& s, int len = -1) {
    rec[at] = static_cast<char>(len >= 0 ? len : s.size());
    for (int i = 0; i < s.size(); ++i) rec[at + 1 + i] = s[i];
  };
  // Offsets: method code at 116, length-prefixed fields at 117, 120, 124 and 127, and factor slot
  // k at 159 + 20 * k.
  rec[116] = 'X';
  put(117, "AB");
  put(120, "001");
  put(124, "45");
  put(127, QByteArray("  Schrauben ") + char(0x81) + "ber  ");  // 0x81 is ü in the DOS code page
  put(159 + 20 * 1, "E1");
  put(159 + 20 * 3, "   ");
  put(159 + 20 * 6, "E6");
  std::unique_ptr<tSTDText> t = tSTDText::CreateFromSatz60(reinterpret_cast<const uint8_t*>(rec.constData()), 300);
  EXPECT_EQ(t->GetEMVCode(), 'X');
  // The text is trimmed and converted from the DOS code page.
  EXPECT_EQ(t->GetText(), QStringLiteral("Schrauben über"));
  // The code is built from "AB", "001" and "45" as for a catalogue line, and "001" gives time kind
  // 4.
  EXPECT_EQ(t->Code, QStringLiteral("AB00145"));
  EXPECT_EQ(t->ZAMensch, 4);
  EXPECT_EQ(t->GetIdentNr(), QStringLiteral("45"));
  // Slot 3 is blank, so slots 1 and 6 give two entries, numbers 1 and 6.
  ASSERT_EQ(t->GetEFGAnzahl(), 2);
  EXPECT_EQ(t->GetEFGNummer(2), 6);
  // Entries built from a record have mode 1, unlike the mode 0 used for the catalogue line.
  EXPECT_EQ(t->EFGListe->GetEntry(1)->Modus, 1);
  EXPECT_EQ(t->EFGListe->GetEntry(2)->Code, QStringLiteral("E6"));

  // Length bytes beyond their fields and beyond the record are cut.
  put(117, "ABCDEFG", 200);
  put(127, QByteArray(60, 'T'), 255);
  // The record now ends at 282 bytes, so after slot 6's length byte at 279, which claims 200, only
  // two bytes remain.
  rec.resize(159 + 20 * 6 + 3);
  rec[159 + 20 * 6] = static_cast<char>(200);
  t = tSTDText::CreateFromSatz60(reinterpret_cast<const uint8_t*>(rec.constData()), static_cast<int>(rec.size()));
  // The work method field ends before the next length byte at 120, so only "AB" is taken.
  EXPECT_EQ(t->AVCode, QStringLiteral("AB"));
  // The text field is cut to 51 characters.
  EXPECT_EQ(t->GetText(), QString(51, u'T'));
  ASSERT_EQ(t->GetEFGAnzahl(), 2);
  // Slot 6 is cut at the end of the record and still reads "E6".
  EXPECT_EQ(t->EFGListe->GetEntry(2)->Code, QStringLiteral("E6"));
  // A record that ends before the method code gives the empty text.
  t = tSTDText::CreateFromSatz60(reinterpret_cast<const uint8_t*>(rec.constData()), 100);
  EXPECT_EQ(t->GetEMVCode(), 'P');
  EXPECT_EQ(t->GetEFGAnzahl(), 0);
}

TEST_F(STDText, AWorkMethodFromACatalogueEntry) {
  // A null catalogue entry throws, with a message starting as checked below.
  EXPECT_THROW(tArbeitsverfahren(static_cast<const tGrundtext*>(nullptr)), EDevException);
  try {
    tArbeitsverfahren a(static_cast<const tGrundtext*>(nullptr));
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültiges Arbeitsverfahren.")));
  }
  tGrundtext entry(QStringLiteral("AB"), QStringLiteral("Montage"));
  auto a = MakeStreamable<tArbeitsverfahren>(&entry);
  EXPECT_EQ(a->GetCode(), QStringLiteral("AB"));
  QString s;
  a->GetListText(s);
  // The list text is the code, two spaces and the name.
  EXPECT_EQ(s, QStringLiteral("AB  Montage"));
  // The child a work method creates is a standard text; adding it puts an entry of the text-entry
  // type at position 1 of list 0.
  std::unique_ptr<tStammKalkObject> child = a->CreateChild();
  ASSERT_NE(dynamic_cast<tSTDText*>(child.get()), nullptr);
  EXPECT_TRUE(a->AddChild(std::move(child)));
  EXPECT_NE(dynamic_cast<tSTDTextIdx*>(a->Liste(0).Entry(1)), nullptr);
  EXPECT_EQ(a->GetClassCaption(), QStringLiteral("Arbeitsverfahren"));
}

TEST_F(STDText, AnEntryLoadsItsTextThroughTheProvider) {
  auto text = MakeStreamable<tSTDText>(uint8_t{1});
  text->SetCode(QStringLiteral("S1"));
  provider->AddText(std::move(text));
  auto parent = MakeStreamable<tArbeitsverfahren>();
  auto entry = MakeStreamable<tSTDTextIdx>(uint8_t{0}, 3, QStringLiteral("S1"));
  entry->Besitzer = parent.get();
  // The first call loads a copy through the provider and gives it the entry's owner.
  tSTDText* loaded = entry->GetSTDText();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Besitzer, parent.get());
  EXPECT_EQ(provider->loads, 1);
  // A second call returns the loaded text; the load count stays at 1.
  entry->GetSTDText();
  EXPECT_EQ(provider->loads, 1);
  // Only standard texts are taken.
  entry->SetObject(MakeEFG("E"));
  EXPECT_EQ(entry->GetSTDText(), loaded);
  tSTDTextIdx missing(0, 0, QStringLiteral("S9"));
  // A code the provider does not hold gives null, and the entry is not reported outdated.
  EXPECT_EQ(missing.GetSTDText(), nullptr);
  EXPECT_FALSE(missing.IsObjectVeraltet());
}

TEST_F(STDText, AReferenceKeepsOnlyFactorAndFrequencyEditable) {
  auto t = MakeStreamable<tSTDText>(uint8_t{1});
  // Reference info naming the text class and the code "AB12345".
  t->Referenz = MakeStreamable<tReferenzInfo>(kSTDTextOldClassID, 0, QStringLiteral("AB12345"));
  ASSERT_TRUE(t->IsReferenz());
  // Without a database for the class the referenced record cannot be read: no code.
  EXPECT_EQ(t->GetCode(), QString());
  struct Case {
    uint16_t classId, nr;
    tDataType type;
    uint8_t state;
  };
  for (const Case& c : {Case{kSTDTextOldClassID, 10, dtDouble, 0}, Case{kSTDTextOldClassID, 11, dtDouble, 0},
                        Case{kSTDTextOldClassID, 12, dtDouble, 1}, Case{kSTDTextOldClassID, 8, dtZeit8, 1},
                        Case{kSTDTextOldClassID, 6, dtPShortString, 1}, Case{kStammKalkObjectClassInfoID, 1, dtPShortString, 1}}) {
    // Only factor (10) and frequency (11) show flag 0; divisor, time, field 6 and base field 1
    // show 1.
    auto p = FeldPfad(c.classId, c.nr);
    tDataValue v(c.type);
    t->TransferFieldData(p.get(), &v, false, 0);
    EXPECT_EQ(v.DisplayFlag, c.state) << c.classId << '/' << c.nr;
  }
  // On a text that is no reference only the code is read-only.
  auto plain = MakeStreamable<tSTDText>(uint8_t{1});
  auto p = FeldPfad(kStammKalkObjectClassInfoID, 1);
  tDataValue v(dtPShortString);
  plain->TransferFieldData(p.get(), &v, false, 0);
  // Base field 1 shows 0 on a plain text.
  EXPECT_EQ(v.DisplayFlag, 0);
}

TEST_F(STDText, TextsCompareMethodCodeFactorsAndTimeKinds) {
  auto a = MakeStreamable<tSTDText>(uint8_t{1});
  auto b = MakeStreamable<tSTDText>(uint8_t{1});
  a->SetEFG(1, MakeEFG("E1"));
  b->SetEFG(1, MakeEFG("E1"));
  // Two texts with the same factor in slot 1 and defaults elsewhere are equal.
  EXPECT_TRUE(a->IsEqual(b.get()));
  // The machine time kind, the method code and the factor code each make texts differ.
  b->ZAMaschine = 3;
  EXPECT_FALSE(a->IsEqual(b.get()));
  b->ZAMaschine = a->ZAMaschine;
  b->SetEMVCode('A');
  EXPECT_FALSE(a->IsEqual(b.get()));
  b->SetEMVCode('P');
  b->SetEFG(1, MakeEFG("E2"));
  EXPECT_FALSE(a->IsEqual(b.get()));
  // The time sums do not take part.
  b->SetEFG(1, MakeEFG("E1"));
  // A different time still compares equal.
  b->ZeitSummen->SetZeit(7);
  EXPECT_TRUE(a->IsEqual(b.get()));
  // A factor object does not compare equal to a text.
  EXPECT_FALSE(a->IsEqual(MakeEFG("E1").get()));
}
