// The version-6.0 field dictionary: items from FELDDEF.DDF records, the conversion of free-field
// slots into typed values, the kinds with their ranges and classes, field paths, and the
// containers of version-6.0 operations.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/text/codepage.h"
#include "common/testsupport.h"
#include "common/zahlentexte.h"
#include "masterdata/kalk/fieldddf60.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdatasupport.h"
#include "platform/recordmanager/recordmanager.h"
#include "../dataengine/rmfixture.h"

namespace rm = platform::recordmanager;

namespace {

// Builds a 60-byte definition record with all other bytes zero. The field number goes
// little-endian into bytes 0 and 1 (0x1234 gives 0x34, 0x12), the name length into byte 4, the
// name from byte 5 and the type into byte 35. The name area is the 30 bytes before the type byte.
QByteArray DefRecord(uint16_t nr, const QByteArray& name, uint8_t type) {
  QByteArray rec(60, '\0');
  rec[0] = static_cast<char>(nr & 0xFF);
  rec[1] = static_cast<char>(nr >> 8);
  rec[4] = static_cast<char>(name.size());
  rec.replace(5, name.size(), name);
  rec[35] = static_cast<char>(type);
  return rec;
}

// Every item built here carries field number 1, so only name and type differ between them.
tFieldDDFItem Item(const QByteArray& name, uint8_t type) { return tFieldDDFItem(DefRecord(1, name, type)); }

// Test fixture based on the record manager fixture. SetUp runs the base setup before it prepares
// the master-data support.
class FieldDDF : public RecordManagerFixture {
 protected:
  void SetUp() override {
    RecordManagerFixture::SetUp();
    masterdatasupport::PrepareOnce();
  }
  // FELDDEF.DDF in the fixture's folder with these records.
  void WriteDictionary(const std::vector<QByteArray>& records, const char* name = "FELDDEF.DDF") {
    // The 32-byte file definition puts 60 in byte 0, the same record length that each insert
    // passes; its other bytes go to the record manager as they stand.
    std::vector<uint8_t> fileDef(32, 0);
    fileDef[0] = 60;
    fileDef[3] = 4;
    fileDef[4] = 1;
    fileDef[16] = 1;
    fileDef[18] = 4;
    fileDef[20] = rm::kfBinary;
    QByteArray n = QFile::encodeName(Path(name));
    uint8_t pb[128] = {};
    uint32_t len = static_cast<uint32_t>(fileDef.size());
    // An ASSERT inside this helper returns only from the helper, so a failed create or open stops
    // the writing while the calling test goes on.
    ASSERT_EQ(rm::Call(rm::opCreate, pb, fileDef.data(), &len, n.data(), 255, 0), 0);
    ASSERT_EQ(rm::Call(rm::opOpen, pb, nullptr, &len, n.data(), 255, 0), 0);
    // Each record is taken by value because the insert call needs the writable pointer that data()
    // gives only on a non-const QByteArray.
    for (QByteArray r : records) {
      uint8_t key[4];
      uint32_t l = 60;
      ASSERT_EQ(rm::Call(rm::opInsert, pb, r.data(), &l, key, 255, 0), 0);
    }
    // The close result is not checked; the file is read back later by tFieldDDFListe from
    // Folder().
    rm::Call(rm::opClose, pb, nullptr, &len, nullptr, 0, 0);
  }
  // The folder path ends in a slash, and tFieldDDFListe takes it in that form.
  QString Folder() const { return dir.path() + QLatin1Char('/'); }
};

}  // namespace

TEST_F(FieldDDF, SlotsConvertByTheirType) {
  struct Case {
    const char* name;
    uint8_t type;
    QByteArray slot;
    bool hasValue;
    tDataType dataType;
  };
  // Columns are the item's name and type, the slot, whether ParseFieldValue60 gives a value and
  // what GetDataType60 returns. Type 25 reads as dtPChar for "Bemerkung" but as dtShortString with
  // no value for Änderungsname in every spelling and case. Type 26 reads as dtDouble and needs a
  // decimal dot, 27 as dtDatum, 28 as dtBoolean, 29, 30 and 32 as dtZeit8, and 33 as type 0 with
  // no value. Built from a plain literal, the first slot ends at its zero byte.
  const Case cases[] = {
      {"Bemerkung", 25, "  Text \0x", true, dtPChar},
      {"Änderungsname", 25, "Meier", false, dtShortString},
      {"\x8Enderungsname", 25, "Meier", false, dtShortString},  // DOS "Ä"
      {"ÄNDERUNGSNAME", 25, "Meier", false, dtShortString},
      {"Menge", 26, "12,5", false, dtDouble},
      {"Menge", 26, "12.5", true, dtDouble},
      // Words the number conversion also takes are no numbers of a free field.
      {"Menge", 26, "nan", false, dtDouble},
      {"Menge", 26, "-INF", false, dtDouble},
      {"Menge", 26, "1e999", false, dtDouble},
      {"Dauer", 30, "inf", false, dtZeit8},
      {"Dauer", 29, " 3.25 ", true, dtZeit8},
      {"Dauer", 32, "x", false, dtZeit8},
      {"Frei", 28, "ja", true, dtBoolean},
      {"Frei", 28, "Nein", true, dtBoolean},
      {"Frei", 28, "J", true, dtBoolean},
      {"Datum", 27, "20020304", true, dtDatum},
      {"Unbekannt", 33, "egal", false, 0},
  };
  for (const Case& c : cases) {
    // The names in the table are written in UTF-8 except the DOS one.
    QByteArray name = QByteArray(c.name);
    // Only the UTF-8 spellings contain 0xC3, the lead byte of "Ä". Converting them to the OEM code
    // page gives their records the same OEM spelling as the DOS entry.
    if (name.contains("\xC3")) name = UnicodeToOem(QString::fromUtf8(c.name));
    tFieldDDFItem item = Item(name, c.type);
    EXPECT_EQ(GetDataType60(item), c.dataType) << c.name;
    std::unique_ptr<tDataValue> v = ParseFieldValue60(item, c.slot);
    EXPECT_EQ(v != nullptr, c.hasValue) << c.name << " " << c.slot.toStdString();
    // Blanks or zero bytes only: no value for any type.
    EXPECT_EQ(ParseFieldValue60(item, QByteArray("   \0\0 ", 6)), nullptr) << c.name;
    EXPECT_EQ(ParseFieldValue60(item, QByteArray(10, '\0')), nullptr) << c.name;
  }
  // All nine bytes are passed here. The text stops at the zero byte and the blanks around it are
  // cut, so "  Text \0x" becomes "Text".
  EXPECT_EQ(ParseFieldValue60(Item("Bemerkung", 25), QByteArray("  Text \0x", 9))->Get<QString>(), QStringLiteral("Text"));
  EXPECT_EQ(ParseFieldValue60(Item("Menge", 26), "12.5")->Get<double>(), 12.5);
  // Booleans come back as a byte: "ja" gives 1, "Nein" gives 0, and the single letter "J" also
  // gives 0.
  EXPECT_EQ(ParseFieldValue60(Item("Frei", 28), "ja")->Get<uint8_t>(), 1);
  EXPECT_EQ(ParseFieldValue60(Item("Frei", 28), "Nein")->Get<uint8_t>(), 0);
  EXPECT_EQ(ParseFieldValue60(Item("Frei", 28), "J")->Get<uint8_t>(), 0);
  // "20020304" splits into year 2002, month 03 and day 04; tDatumRec lists day, month and year,
  // hence {4, 3, 2002}.
  const tDatumRec d = ParseFieldValue60(Item("Datum", 27), "20020304")->Get<tDatumRec>();
  EXPECT_EQ(d, (tDatumRec{4, 3, 2002}));
  // None of these conversions shows a message, the failed ones included.
  EXPECT_TRUE(Shown().isEmpty());
}

// A number slot follows the one rule of number texts read from files (blanks and zero bytes
// around it are cut before).
TEST_F(FieldDDF, NumberSlotsFollowTheOneRule) {
  // Each text gets two zero bytes appended, and the result must still equal what the shared table
  // gives for the bare text.
  for (const testsupport::ZahlenText& z : testsupport::ZahlenTexte()) {
    SCOPED_TRACE(z.text);
    std::unique_ptr<tDataValue> v = ParseFieldValue60(Item("Menge", 26), QByteArray(z.text) + QByteArray(2, '\0'));
    ASSERT_EQ(v != nullptr, z.ok);
    if (z.ok) {
      EXPECT_EQ(v->Get<double>(), z.value);
    }
  }
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(FieldDDF, DatesKeepAnyMonthAndDayAndShowMalformedTexts) {
  // Eight digits are read as year, month and day without a range check, so month 13 and day 45 are
  // kept and no message is shown.
  EXPECT_EQ(ParseDate60(QStringLiteral("20021345")), (tDatumRec{45, 13, 2002}));
  EXPECT_TRUE(Shown().isEmpty());
  // A text of seven characters gives the zero date and shows one message that quotes the text.
  EXPECT_EQ(ParseDate60(QStringLiteral("2002034")), tDatumRec{});
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_EQ(Shown()[0], QStringLiteral("Fehler bei der Umwandlung des Datums \"2002034\".\rUngültiger Zeichenkettenaufbau."));
  // Clearing the presenter makes the next count start from zero.
  testsupport::presenter().clear();
  // A negative month does not fit a byte; letters are no number.
  EXPECT_EQ(ParseDate60(QStringLiteral("2002-101")), tDatumRec{});
  EXPECT_EQ(ParseDate60(QStringLiteral("2002ab01")), tDatumRec{});
  // Each of the two malformed texts adds one message.
  EXPECT_EQ(Shown().size(), 2);
  // The date field of a slot of seven characters stores the zero date.
  testsupport::presenter().clear();
  // The slot conversion still returns a value, the zero date, and shows the same message.
  std::unique_ptr<tDataValue> v = ParseFieldValue60(Item("Datum", 27), "2002034");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Get<tDatumRec>(), tDatumRec{});
  EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Fehler bei der Umwandlung des Datums \"2002034\".\r")));
}

// Bytes 40 to 46 fill the five definition values. Def1 comes from bytes 40 and 41 little-endian
// (0x0201), Def2, Def3 and Def4 each from one byte (42 to 44), and Def5 from bytes 45 and 46
// (0x0706).
TEST_F(FieldDDF, ItemsCopyTheRecordAndCutAnOverlongName) {
  QByteArray rec = DefRecord(0x1234, "Feld", 26);
  rec[40] = 1;
  rec[41] = 2;
  rec[42] = 3;
  rec[43] = 4;
  rec[44] = 5;
  rec[45] = 6;
  rec[46] = 7;
  tFieldDDFItem item(rec);
  EXPECT_EQ(item.FieldNo, 0x1234);
  EXPECT_EQ(item.Name, QStringLiteral("Feld"));
  EXPECT_EQ(item.FieldType, 26);
  EXPECT_EQ(item.Def1, 0x0201);
  EXPECT_EQ(item.Def2, 3);
  EXPECT_EQ(item.Def3, 4);
  EXPECT_EQ(item.Def4, 5);
  EXPECT_EQ(item.Def5, 0x0706);
  // A length byte of 200 is larger than the 30 name bytes from 5 to 34, so the name is cut to
  // those 30.
  rec[4] = static_cast<char>(200);
  rec.replace(5, 30, QByteArray(30, 'n'));
  EXPECT_EQ(tFieldDDFItem(rec).Name, QString(30, u'n'));
}

// The kind ranges decide which records are kept: kind 0 covers fields 33 to 102, kind 1 covers 160
// to 164, kind 2 covers 241 to 275 and kind 3 covers 293 to 327. Of the six records written, 200
// falls outside them, so five remain.
TEST_F(FieldDDF, DictionaryReadsTheKindRangesOnly) {
  // No file: empty, silently.
  tFieldDDFListe none(Folder());
  EXPECT_EQ(none.Count(), 0);
  EXPECT_TRUE(Shown().isEmpty());

  WriteDictionary({DefRecord(33, "Plan", 25), DefRecord(164, "Vorgang", 25), DefRecord(200, "Lohngruppe", 25),
                   DefRecord(241, "Lohngruppe", 25), DefRecord(242, "Gibt es nicht", 25),
                   DefRecord(327, "Art 3", 26)});
  // The dictionary answers only the Kostenstelle class ID, with class information made from a
  // tKostenstelle streamable. So only a kind tied to that class can build field paths.
  struct Dict : tClassDictionaryAccess {
    std::unique_ptr<tClassInfo> info = MakeStreamable<tKostenstelle>()->CreateClassInfo();
    tClassInfo* FindClassInfo(uint16_t id) override { return id == kKostenstelleClassID ? info.get() : nullptr; }
  } dict;
  // The access set here stays in place until it is set again, which is why the test resets it to
  // null before dict goes out of scope.
  SetClassDictionaryAccess(&dict);
  tFieldDDFListe liste(Folder());
  EXPECT_EQ(liste.Count(), 5);
  EXPECT_EQ(liste.FindItem(200), nullptr);  // outside every range
  // Before any SetKind the list reports kind 4, first field 0 and no class information.
  EXPECT_EQ(liste.GetKind(), 4);
  EXPECT_EQ(liste.GetFirstFieldNo(), 0);
  EXPECT_EQ(liste.GetClassInfo(), nullptr);

  const uint16_t ranges[][2] = {{33, 102}, {160, 164}, {241, 275}, {293, 327}};
  for (uint8_t k = 0; k < 4; ++k) {
    liste.SetKind(k);
    EXPECT_EQ(liste.GetFirstFieldNo(), ranges[k][0]);
    EXPECT_EQ(liste.GetLastFieldNo(), ranges[k][1]);
  }
  liste.SetKind(2);
  // Kind 2 is the kind whose class information is the Kostenstelle one.
  EXPECT_EQ(liste.GetClassInfo(), dict.info.get());
  tFieldPath* first = liste.GetFieldPath(241);
  ASSERT_NE(first, nullptr);
  // Record 241 is named "Lohngruppe", and that name resolves to field 3 of the Kostenstelle class.
  EXPECT_EQ(first->GetFieldID(0), MakeFieldID(kKostenstelleClassID, 3));
  EXPECT_EQ(liste.GetFieldPath(242), nullptr);  // no such caption; the first path is freed
  // A path for 241 can be fetched again after the failed lookup.
  tFieldPath* second = liste.GetFieldPath(241);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(liste.GetFieldPath(999), nullptr);
  liste.SetKind(3);  // no class
  EXPECT_EQ(liste.GetFieldPath(327), nullptr);
  // Values still convert without a class. 327 is a type-26 record, so "1.5" gives a number, while
  // 328 is not in the dictionary and gives nothing.
  EXPECT_NE(liste.GetFieldValue(327, "1.5"), nullptr);
  EXPECT_EQ(liste.GetFieldValue(328, "1.5"), nullptr);
  SetClassDictionaryAccess(nullptr);
}

// A dictionary copied from another system as "felddef.ddf" is read.
TEST_F(FieldDDF, TheDictionaryIsFoundInAnyCase) {
  WriteDictionary({DefRecord(33, "Plan", 25)}, "felddef.ddf");
  EXPECT_EQ(tFieldDDFListe(Folder()).Count(), 1);
  EXPECT_TRUE(Shown().isEmpty());
}

TEST(ImportRecords60, ContainersGiveTheirItemsByOneBasedIndex) {
  // Both containers count from 1, and index 0 or any index past the last gives null.
  tVorgangsListe60 liste;
  auto v = std::make_unique<tImportVorgang60>();
  // The remark stays null until it is set. Setting it fills a buffer of kBemerkung60Size with the
  // text and then zero bytes.
  EXPECT_EQ(v->GetBemerkung(), nullptr);
  v->SetBemerkung(QByteArray("Notiz"));
  ASSERT_NE(v->GetBemerkung(), nullptr);
  EXPECT_EQ(v->GetBemerkung()->size(), kBemerkung60Size);
  EXPECT_TRUE(v->GetBemerkung()->startsWith(QByteArray("Notiz\0\0", 7)));
  EXPECT_EQ(v->Record.size(), kVorgang60Size);
  v->Abschnitte.Add(QByteArray(kAblauf60Size, 'a'));
  // The 10-byte section still comes back with kAblauf60Size bytes, so Add brings each record to
  // the fixed size.
  v->Abschnitte.Add(QByteArray(10, 'b'));
  EXPECT_EQ(v->Abschnitte.GetRecord(2)->size(), kAblauf60Size);
  EXPECT_EQ(v->Abschnitte.GetRecord(0), nullptr);
  EXPECT_EQ(v->Abschnitte.GetRecord(3), nullptr);
  tImportVorgang60* raw = v.get();
  // The list takes ownership; raw is kept only to compare it with the pointer that GetVorgang
  // returns.
  liste.Add(std::move(v));
  EXPECT_EQ(liste.GetVorgang(1), raw);
  EXPECT_EQ(liste.GetVorgang(0), nullptr);
  EXPECT_EQ(liste.GetVorgang(2), nullptr);
}
