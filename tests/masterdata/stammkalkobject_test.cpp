// The record base: stored forms byte for byte, the old layouts, record numbering in a real
// object database and the neutral tree operations.
#include <gtest/gtest.h>

#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/tvstream.h"
#include "dataengine/btrievedatei.h"
#include "masterdata/kalk/bemerkung.h"
#include "masterdata/kalk/stammkalkobject.h"
#include "masterdata/kalk/userinfo.h"
#include "masterdata/kalksupport.h"
#include "media/mediaitem.h"

using namespace kalktest;

namespace {

// The font name a remark gets when it is created; the record test below checks that a new record's
// remark carries it.
const QByteArray kArial = QByteArray("Arial");
// An empty media list as stored: class id 51000, count 0, limit 10, delta 5, index -1.
QByteArray EmptyMedia() { return B().u16(51000).u16(0).u16(10).u16(5).u16(0xFFFF).b; }
// A new remark as stored: class id 30203, empty text, font "Arial" 10 style 0.
QByteArray NewRemark() { return B().u16(30203).u32(0).str(kArial).u32(10).u8(0).b; }

// Adds nothing to KalkFixture; the tests use its helpers, such as OpenDb, B, Image, FromImage and
// DbObjectPart.
class StammKalk : public KalkFixture {};

}  // namespace

// Each small class is written to its stored form and compared hex for hex, then read back and
// written again to prove that the read keeps every byte.
TEST_F(StammKalk, SmallClassesStoreTheirFieldsByteForByte) {
  tUserInfo user;
  user.Name = QStringLiteral("Anna");
  user.Datum = {13, 12, 2026};
  user.Zeit = {5, 6, 7, 8};
  tPPSInfo pps;
  pps.Name = QStringLiteral("Bo");
  pps.Datum = {1, 2, 2003};
  pps.Zeit = {0, 0, 30, 12};
  pps.Kennung = 1;
  pps.PPSUebertragungen = 300;
  tFreigabeInfo frei;
  frei.Freigabe = 1;
  auto remark = MakeStreamable<tBemerkung>();
  auto texted = MakeStreamable<tBemerkung>();
  texted->SetText(QStringLiteral("Zeile"));
  texted->Font->Groesse = 12;
  texted->Font->Stil = 3;
  // The constructor's two numbers and name land right after the class id 30219, as u16 30100, u16
  // 7 and the string "AV1"; Datensatz follows them as a u32.
  tReferenzInfo ref(30100, 7, QStringLiteral("AV1"));
  ref.Datensatz = 70000;
  // Each stamp is stored as 29 raw bytes: a length byte and 20 name characters, then more bytes.
  // Erstellt here gives 2, "Bo", 18 zeros, then byte 21 = 3 and 7 zeros; Geaendert gives 28 zeros,
  // then byte 28 = 9.
  ref.Erstellt[0] = 2;
  ref.Erstellt[1] = 'B';
  ref.Erstellt[2] = 'o';
  ref.Erstellt[21] = 3;
  ref.Geaendert[28] = 9;
  // Pairs a label for SCOPED_TRACE with the object and its expected stored bytes.
  struct Case {
    const char* name;
    const tStreamable* object;
    QByteArray expected;
  } cases[] = {
      {"new remark", remark.get(), NewRemark()},
      {"remark with text", texted.get(), B().u16(30203).u32(5).raw("Zeile").str(kArial).u32(12).u8(3).b},
      {"user", &user, B().u16(30204).str("Anna").u8(13).u8(12).u16(2026).u8(5).u8(6).u8(7).u8(8).b},
      {"pps", &pps, B().u16(30127).str("Bo").u8(1).u8(2).u16(2003).u8(0).u8(0).u8(30).u8(12).u8(1).u32(300).b},
      {"release", &frei, B().u16(30205).u8(0).u32(0).u32(0).u8(1).b},
      {"reference",
       &ref,
       B().u16(30219).u16(30100).u16(7).u32(70000).str("AV1")
           .u8(2).raw("Bo").zero(18).u8(3).zero(7)
           .zero(28).u8(9).b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray got = Image(*c.object);
    EXPECT_EQ(got.toHex(' '), c.expected.toHex(' '));
    // Reading gives the same stored form back.
    int16_t status = -1;
    auto back = FromImage(got, &status);
    ASSERT_TRUE(back);
    EXPECT_EQ(status, 0);
    // Writing the object that was read must reproduce the image exactly, which also covers fields
    // the getters do not expose.
    EXPECT_EQ(Image(*back), got);
  }
}

// A stamp is 29 bytes: length byte 200, 20 'x', day 4, month 4, u16 year 2020 and a u32. The
// reader takes the 20-byte name field as it stands and does not use the length byte to run into
// the date.
TEST_F(StammKalk, AStampWithAnOverlongNameIsCutAtItsField) {
  // Name length byte 200: the name is read as its 21-byte field, cut after 20 characters.
  QByteArray b = B().u16(30219).u16(1).u16(0).u32(5).str("").b;
  QByteArray stamp = B().u8(200).raw(QByteArray(20, 'x')).u8(4).u8(4).u16(2020).u32(0).b;
  b.append(stamp).append(stamp);
  auto o = FromImage(b);
  auto* ref = dynamic_cast<tReferenzInfo*>(o.get());
  ASSERT_TRUE(ref);
  // Both stamps are identical, so Erstellt shows the cut name and Geaendert shows the year that
  // follows the name field.
  EXPECT_EQ(dbimage::GetShortStr(ref->Erstellt.data(), 20), QString(20, u'x'));
  EXPECT_EQ(dbimage::StampDatum(ref->Geaendert.data()).Jahr, 2020);
  // A truncated stamp is a read error.
  int16_t status = 0;
  // Dropping 3 bytes leaves the second stamp short, and the read must report it.
  FromImage(b.left(b.size() - 3), &status);
  EXPECT_NE(status, 0);
}

TEST_F(StammKalk, ARecordStoresItsFieldsAfterTheDatabaseObject) {
  auto o = MakeStreamable<tTestKalk>();
  EXPECT_EQ(o->Bemerkung->Font->Name, QStringLiteral("Arial"));
  EXPECT_EQ(o->GetEbene(), 0);
  o->SetCode(QStringLiteral("K-1"));
  o->SetText(QStringLiteral("Fräsen"));
  o->SetNummer(0x01020304);
  // The layout is: class id, the database object's own part, the number as u32, code, text in a
  // single-byte code page (ä as 0xE4), then a full remark and an empty media list.
  const QByteArray expected = B()
                                  .u16(kKalkClass)
                                  .raw(DbObjectPart(*o))
                                  .u32(0x01020304)
                                  .str("K-1")
                                  .str("Fr\xE4sen")
                                  .raw(NewRemark())
                                  .raw(EmptyMedia())
                                  .b;
  EXPECT_EQ(Image(*o).toHex(' '), expected.toHex(' '));
  auto back = FromImage(expected);
  auto* k = dynamic_cast<tTestKalk*>(back.get());
  ASSERT_TRUE(k);
  EXPECT_EQ(k->GetCode(), QStringLiteral("K-1"));
  EXPECT_EQ(k->GetText(), QStringLiteral("Fräsen"));
  EXPECT_EQ(k->GetNummer(), 0x01020304);
  EXPECT_TRUE(k->IsEqual(o.get()));
  QString list;
  k->GetListText(list);
  // The list text is the code, two spaces, then the text.
  EXPECT_EQ(list, QStringLiteral("K-1  Fräsen"));
}

TEST_F(StammKalk, OldLayoutsWithoutRemarkOrMediaReadAsEmpty) {
  auto o = MakeStreamable<tTestKalk>();
  const QByteArray head = B().u16(kKalkClass).raw(DbObjectPart(*o)).u32(3).str("C").str("T").b;
  // Three old tails, where a u16 0 stands in place of a class id: neither remark nor media, media
  // only, and remark only. Each must read with status 0.
  for (const QByteArray& tail : {B().u16(0).u16(0).b, B().u16(0).raw(EmptyMedia()).b, B().raw(NewRemark()).u16(0).b}) {
    int16_t status = -1;
    auto back = FromImage(head + tail, &status);
    auto* k = dynamic_cast<tTestKalk*>(back.get());
    ASSERT_TRUE(k);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(k->Bemerkung);
    ASSERT_TRUE(k->Mediacontainer);
    EXPECT_EQ(k->Bemerkung->Text, QString());
    EXPECT_EQ(k->Mediacontainer->Count(), 0);
    // Whatever tail was read, writing always gives the current layout with a default remark and an
    // empty media list.
    EXPECT_EQ(Image(*k), head + NewRemark() + EmptyMedia());
  }
}

TEST_F(StammKalk, DamagedRecordsFailWithTheStreamStatus) {
  auto o = MakeStreamable<tTestKalk>();
  const QByteArray good = Image(*o);
  int16_t status = 0;
  // An unknown class id in place of the remark.
  QByteArray unknown = B().u16(kKalkClass).raw(DbObjectPart(*o)).u32(0).str("").str("").u16(4711).b;
  FromImage(unknown, &status);
  EXPECT_EQ(status, streamstatus::UnregisteredClass);
  // A release info where the remark belongs.
  QByteArray wrong = B().u16(kKalkClass).raw(DbObjectPart(*o)).u32(0).str("").str("").raw(Image(tFreigabeInfo())).b;
  FromImage(wrong, &status);
  EXPECT_NE(status, 0);
  // Cut short inside the remark's class id.
  FromImage(good.left(2 + DbObjectPart(*o).size() + 4 + 1 + 1 + 1), &status);
  EXPECT_NE(status, 0);
}

TEST_F(StammKalk, SettersMarkModifiedOnlyOnChange) {
  auto o = MakeStreamable<tTestKalk>();
  o->SetCode(QStringLiteral("A"));
  o->ClearModified();
  o->SetCode(QStringLiteral("A"));
  // An empty text and number 0 equal the values already held, so none of these three calls may set
  // the modified flag.
  o->SetText(QString());
  o->SetNummer(0);
  EXPECT_FALSE(o->IsModified());
  o->SetNummer(4);
  EXPECT_TRUE(o->IsModified());
  o->ClearModified();
  // A change inside the owned remark counts as a change to the record.
  o->Bemerkung->SetText(QStringLiteral("neu"));
  EXPECT_TRUE(o->IsModified());
  o->ClearModified();
  EXPECT_FALSE(o->IsModified());
}

TEST_F(StammKalk, EqualityComparesCodeTextRemarkAndMedia) {
  auto a = MakeStreamable<tTestKalk>();
  auto b = MakeStreamable<tTestKalk>();
  EXPECT_TRUE(a->IsEqual(b.get()));
  b->Bemerkung->Font->Groesse = 11;
  EXPECT_FALSE(a->IsEqual(b.get()));
  b->Bemerkung->Font->Groesse = 10;
  b->Bemerkung->SetText(QStringLiteral("x"));
  // The texts differ only in case, and that difference alone makes the records unequal.
  a->Bemerkung->SetText(QStringLiteral("X"));
  EXPECT_FALSE(a->IsEqual(b.get()));
  a->Bemerkung->SetText(QStringLiteral("x"));
  EXPECT_TRUE(a->IsEqual(b.get()));
  b->SetText(QStringLiteral("t"));
  EXPECT_FALSE(a->IsEqual(b.get()));
}

TEST_F(StammKalk, RemarkFromRecordTakesTheLengthAt130AndTheTextFrom132) {
  QByteArray rec(200, 'z');
  // The little-endian u16 at 130..131 is the text length (3), and the text starts at 132. Byte
  // 0xE4 decodes to ä.
  rec[130] = 3;
  rec[131] = 0;
  rec[132] = 'a';
  rec[133] = '\xE4';
  rec[134] = 'c';
  tBemerkung b;
  b.SetFromRecord(reinterpret_cast<const uint8_t*>(rec.constData()), static_cast<int>(rec.size()));
  EXPECT_EQ(b.Text, QStringLiteral("aäc"));
  // A zero length and a null record both leave the existing text untouched.
  rec[130] = 0;
  tBemerkung keep;
  keep.SetText(QStringLiteral("alt"));
  keep.SetFromRecord(reinterpret_cast<const uint8_t*>(rec.constData()), static_cast<int>(rec.size()));
  keep.SetFromRecord(nullptr, 0);
  EXPECT_EQ(keep.Text, QStringLiteral("alt"));
  // A length beyond the record reads only what is there.
  rec[130] = 100;
  tBemerkung cut;
  // With a length of 100 but a record of only 140 bytes, 140 - 132 = 8 characters are read.
  cut.SetFromRecord(reinterpret_cast<const uint8_t*>(rec.constData()), 140);
  EXPECT_EQ(cut.Text.size(), 8);
}

TEST_F(StammKalk, AssignCopiesCodeTextRemarkAndMediaAndRefusesOtherKinds) {
  auto a = MakeStreamable<tTestKalk>();
  a->SetCode(QStringLiteral("C"));
  a->SetText(QStringLiteral("T"));
  a->Bemerkung->SetText(QStringLiteral("R"));
  auto b = MakeStreamable<tTestKalk>();
  b->Assign(a.get());
  EXPECT_TRUE(b->IsEqual(a.get()));
  // The remark is copied into a separate object, not shared between the two records.
  EXPECT_NE(b->Bemerkung.get(), a->Bemerkung.get());
  tDbObject plain;
  EXPECT_THROW(b->Assign(&plain), EInvalidCast);
}

// A stamm record is a leaf: it has no children, refuses AddChild and creates none. The clipboard
// instead reports the level and list text of the entry it holds.
TEST_F(StammKalk, NeutralTreeOperationsAndTheClipboard) {
  auto o = MakeStreamable<tTestKalk>();
  EXPECT_EQ(o->GetChildCount(), 0);
  EXPECT_EQ(o->GetChild(1), nullptr);
  // A leaf answers 0 here even when asked for itself.
  EXPECT_EQ(o->IndexOfChild(o.get()), 0);
  EXPECT_EQ(o->ExtractChildObject(o.get()), nullptr);
  EXPECT_FALSE(o->AddChild(MakeStreamable<tTestKalk>()));
  EXPECT_FALSE(o->IsReferenz());
  EXPECT_EQ(o->CreateChild(), nullptr);
  tStammKalkClipboard clip;
  EXPECT_EQ(clip.GetEbene(), 0);
  QString text = QStringLiteral("x");
  clip.GetListText(text);
  EXPECT_EQ(text, QString());
  clip.Eintraege.Insert(std::unique_ptr<tStreamable>(MakeStreamable<tParent>().release()));
  // An empty clipboard gives level 0 and an empty list text. With a tParent entry it reports level
  // 2 and the text "Elternsatz".
  EXPECT_EQ(clip.GetEbene(), 2);
  clip.GetListText(text);
  EXPECT_EQ(text, QStringLiteral("Elternsatz"));
  EXPECT_EQ(clip.GetChildCount(), 1);
  EXPECT_EQ(clip.GetChild(2), nullptr);
}

TEST_F(StammKalk, BeforeInsertNumbersAfterTheLastRecordOnIndex10) {
  auto db = OpenDb();
  auto a = MakeStreamable<tTestKalk>();
  db->InsertObject(a.get(), true);
  EXPECT_EQ(a->GetNummer(), 1);
  auto b = MakeStreamable<tTestKalk>();
  // A preset number is ignored: the insert draws 2, one past the highest number so far.
  b->SetNummer(41);
  db->InsertObject(b.get(), true);
  EXPECT_EQ(b->GetNummer(), 2);
  // A record with a high number stored directly: the next one follows it.
  b->Datensatznummer = 40;
  db->UpdateObject(b.get(), true, false);
  // The insert switches to its own index for the look-up and must switch back to the path set
  // here.
  db->SetIndex(0);
  auto c = MakeStreamable<tTestKalk>();
  db->InsertObject(c.get(), true);
  EXPECT_EQ(c->GetNummer(), 41);
  EXPECT_EQ(db->GetAccessPath(), 0);  // the access path is restored
  // The number as stored, read back by record number, shows that it was set before the write.
  auto stored = db->GetObject(c->GetRecordNo(), false);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->GetNummer(), 41);
}

namespace {
// A record that notes whether its number is drawn inside the insert's transaction.
class tTransaktionsKalk : public tTestKalk {
 public:
  // The transaction depth is noted before the base class draws the number.
  void BeforeInsert(tObjectDatenbank* Database) override {
    Tiefe = tBtrieveDatei::GetTransactionDepth();
    tTestKalk::BeforeInsert(Database);
  }
  // Stays -1 unless BeforeInsert runs.
  int Tiefe = -1;
};
}  // namespace

// Two writers must not draw the same number: it is drawn inside the insert's transaction.
TEST_F(StammKalk, BeforeInsertDrawsTheNumberInsideTheTransaction) {
  auto db = OpenDb();
  auto a = MakeStreamable<tTransaktionsKalk>();
  db->InsertObject(a.get(), true);
  // A depth of 1 means the number was drawn inside the insert's single transaction, and depth 0
  // afterwards means it was closed.
  EXPECT_EQ(a->Tiefe, 1);
  EXPECT_EQ(a->GetNummer(), 1);
  EXPECT_EQ(tBtrieveDatei::GetTransactionDepth(), 0);
}

namespace {
// A record that records the edit-state calls.
class tStateKalk : public tTestKalk {
 public:
  // Counts the calls only, without storing anything.
  void SetValueState(tFieldPath*, tDataValue*, int) override { ++States; }
  int States = 0;
};
}  // namespace

TEST_F(StammKalk, FieldTransferGoesThroughTheSetters) {
  tStateKalk o;
  o.SetCode(QStringLiteral("C"));
  o.SetNummer(7);
  o.ClearModified();
  // Builds a one-step path to field nr of the stamm record's class info. In this test field 5 is
  // the code, 4 the number and 2 the remark text.
  auto path = [](uint16_t nr) {
    auto p = std::make_unique<tFieldPath>(kKalkClass);
    p->AddField(MakeFieldID(kStammKalkObjectClassInfoID, nr), false, false, 0);
    return p;
  };
  tDataValue text(dtPShortString);
  // Reading (false) returns false, copies the code and calls SetValueState once.
  EXPECT_FALSE(o.TransferFieldData(path(5).get(), &text, false, 0));
  EXPECT_EQ(text.GetText(), QStringLiteral("C"));
  EXPECT_EQ(o.States, 1);
  // The same code back does not change the record.
  EXPECT_FALSE(o.TransferFieldData(path(5).get(), &text, true, 0));
  EXPECT_FALSE(o.IsModified());
  text.Set(QStringLiteral("D"));
  EXPECT_TRUE(o.TransferFieldData(path(5).get(), &text, true, 0));
  EXPECT_EQ(o.GetCode(), QStringLiteral("D"));
  EXPECT_TRUE(o.IsModified());
  // Writing does not call SetValueState, so the count stays at 1.
  EXPECT_EQ(o.States, 1);
  // The record number only goes to the value.
  tDataValue nr(dtInt32);
  o.TransferFieldData(path(4).get(), &nr, false, 0);
  EXPECT_EQ(nr.Get<int32_t>(), 7);
  nr.Set<int32_t>(9);
  // Writing to the number field returns false and keeps 7.
  EXPECT_FALSE(o.TransferFieldData(path(4).get(), &nr, true, 0));
  EXPECT_EQ(o.GetNummer(), 7);
  // The remark's text both ways.
  tDataValue rem(dtFliesstext);
  rem.Set(QStringLiteral("Bem"));
  // Writing the remark text returns true, and the text lands in the owned remark.
  EXPECT_TRUE(o.TransferFieldData(path(2).get(), &rem, true, 0));
  EXPECT_EQ(o.Bemerkung->Text, QStringLiteral("Bem"));
}
