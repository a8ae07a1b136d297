// Taking over version-6.0 files: the old file classes, loading the section records, operations
// and remarks that belong to a main record, the work-plan file names, and the cost-centre
// import with its skipped records, cancel and repeated runs.
#include <gtest/gtest.h>

#include <QDir>
#include <cstring>

#include "base/text/codepage.h"
#include "dataengine/objectdb/dbobject.h"
#include "import60support.h"
#include "kalksupport.h"
#include "masterdata/kalk/import60.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/stammdatenalt.h"
#include "masterdata/stammapp.h"
#include "masterdatasupport.h"
#include "platform/clock.h"

using namespace kalktest;
using namespace import60test;

namespace {

// Resolves only the cost-centre class id to its class info and every other id to null; the fixture
// installs it so stored cost centres can be rebuilt when the database reads them back.
class KostenstellenDictionary : public tClassDictionaryAccess {
 public:
  KostenstellenDictionary() : info(MakeStreamable<tKostenstelle>()->CreateClassInfo()) {}
  tClassInfo* FindClassInfo(uint16_t id) override { return id == kKostenstelleClassID ? info.get() : nullptr; }
  std::unique_ptr<tClassInfo> info;
};

// Records what the import shows; Step answers false from step CancelAt on.
struct Anzeige : tImportAnzeige60 {
  void Start(const QString& z, int32_t g) override {
    ++starts;
    zeile = z;
    gesamt = g;
  }
  // steps is counted before the comparison, so with cancelAt 3 the first two calls answer true and
  // the third false; cancelAt -1 never cancels.
  bool Step() override {
    ++steps;
    return cancelAt < 0 || steps < cancelAt;
  }
  int starts = 0;
  QString zeile;
  int32_t gesamt = 0;
  int steps = 0;
  int cancelAt = -1;
};

// A cost-centre database whose N-th write check fails.
class FailingKstDb : public tKostenstellenDB {
 public:
  explicit FailingKstDb(int8_t mode) : tKostenstellenDB(mode) {}
  // Every call is counted and the failAt-th throws, e.g. failAt 2 fails only the second record's
  // check; failAt -1 is never reached because counting starts at 1.
  void CheckWritable() override {
    if (++checks == failAt) throw Exception(QStringLiteral("Schreibfehler"));
    tKostenstellenDB::CheckWritable();
  }
  int checks = 0;
  int failAt = -1;
};

class Import60 : public KalkFixture {
 protected:
  void SetUp() override {
    KalkFixture::SetUp();
    // Installed before any cost-centre database reads objects back.
    SetClassDictionaryAccess(&kdict);
    // Ends with a slash so folder plus a file name gives the path the expected messages spell.
    folder = dir.path() + QLatin1Char('/');
    masterdatasupport::SetStammPfad(app, folder);
  }
  // The cost centres of the database in record-number order.
  std::vector<std::unique_ptr<tKostenstelle>> Alle(tKostenstellenDB& db) {
    std::vector<std::unique_ptr<tKostenstelle>> out;
    for (int32_t nr = 1; nr < 100; ++nr) {
      std::unique_ptr<tDbObject> o = db.GetObject(nr, false);
      if (!o) continue;
      out.emplace_back(static_cast<tKostenstelle*>(o.release()));
    }
    return out;
  }
  QString folder;
  KostenstellenDictionary kdict;
  tStammApp app{tBreloxAppParams{}, {}, 0};
};

// Returns the thrown message, or "(nichts)" when nothing is thrown, so a comparison fails visibly
// instead of matching an empty text.
QString Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("(nichts)");
}

}  // namespace

// ---------------------------------------------------------------------- files

TEST_F(Import60, MissingFilesStopTheImportWithTheirNameAndForeignFilesAreRefused) {
  // The message names the full path of the missing file and stops the conversion; the import does
  // not create the file.
  EXPECT_EQ(Message([&] { tKSTImport(folder, nullptr); }),
            QStringLiteral("Die Datei ") + folder + QStringLiteral("MASCHINE.DAT wurde nicht gefunden.") +
                QStringLiteral("Datenbankkonvertierung wird abgebrochen."));
  EXPECT_FALSE(QFile::exists(Path("MASCHINE.DAT")));
  WriteOldFile(Path("STDVOR2S.STD"), 1000, kKeyNummer, {});
  // With STDVOR2S present, the next missing file, STDVOR3S, is the one named.
  EXPECT_EQ(Message([&] { tSTDVorImport(folder, nullptr); }),
            QStringLiteral("Die Datei ") + folder +
                QStringLiteral("STDVOR3S.STD wurde nicht gefunden.Datenbankkonvertierung wird abgebrochen."));

  // A file written by the original program is not one of the record manager's: refused at
  // open with its status, and left as it was.
  masterdatasupport::WriteFile(Path("MASCHINE.DAT"), QByteArray(4096, '\x11'));
  // The message carries the status 30 and the file name, and the content stays byte for byte the
  // same.
  const QString msg = Message([&] { tKSTImport(folder, nullptr); });
  EXPECT_TRUE(msg.contains(QStringLiteral("30"))) << msg.toStdString();
  EXPECT_TRUE(msg.contains(QStringLiteral("MASCHINE.DAT"))) << msg.toStdString();
  QFile f(Path("MASCHINE.DAT"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray(4096, '\x11'));
}

TEST_F(Import60, TheOldFilesDeclareTheirRecordAndKeyLengths) {
  WriteOldFile(Path("A"), 1000, kKeyNummer, {});
  struct Case {
    std::unique_ptr<tImportDb60> file;
    uint16_t record;
    std::vector<uint8_t> keys;
  };
  // Every class opens the same file A, written with 1000-byte records, yet each reports its own
  // record and key lengths, so the lengths come from the class and not from the file.
  Case cases[] = {
      {tBtrieveDatei::Make<tSTDVorDb60>(Path("A")), 1000, {4, 30, 21}},
      {tBtrieveDatei::Make<tSTDAblDb60>(Path("A")), 500, {6, 30}},
      {tBtrieveDatei::Make<tBemerkungsDb60>(Path("A")), 8324, {4, 31}},
      {tBtrieveDatei::Make<tKSTDb60>(Path("A")), 994, {4, 30, 21}},
      {tBtrieveDatei::Make<tAplanDb60>(Path("A")), 2500, {4, 30, 4}},
      {tBtrieveDatei::Make<tVorgangDb60>(Path("A")), 1000, {8, 30}},
      {tBtrieveDatei::Make<tAblaufDb60>(Path("A")), 500, {10, 30}},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.file->GetRecordLength(), c.record);
    for (size_t k = 0; k < c.keys.size(); ++k) EXPECT_EQ(c.file->GetKeyLength(static_cast<uint8_t>(k)), c.keys[k]);
    // The key after the last one has length 0.
    EXPECT_EQ(c.file->GetKeyLength(static_cast<uint8_t>(c.keys.size())), 0);
    // Opened read-only: nothing can be written through them.
    EXPECT_EQ(c.file->GetRecordCount(0), 0u);
    EXPECT_FALSE(c.file->GetFirst());
  }
}

// ---------------------------------------------------------------------- standard operations

TEST_F(Import60, StandardOperationsGetTheirSectionRecordsOnlyWhenTheirCountSaysSo) {
  // Section records are keyed by the operation number; the test reads byte 200 of each section
  // record, where the helper's second argument shows up.
  WriteOldFile(Path("STDVOR2S.STD"), 1000, kKeyNummer,
               {StdVorgang(1, 0, 0), StdVorgang(2, 2, 0), StdVorgang(3, 1, 0), StdVorgang(4, 1, 0)});
  // Operation 1 has records although its count is 0; operation 2 has three consecutive ones.
  WriteOldFile(Path("STDVOR3S.STD"), 500, kKeyStdAblauf,
               {StdAblauf(1, 10), StdAblauf(2, 20), StdAblauf(2, 21), StdAblauf(2, 22), StdAblauf(3, 30)});
  tSTDVorImport imp(folder, nullptr);
  EXPECT_EQ(imp.Bemerkung(), nullptr);  // no STDVORBS.STD: no remarks, no message
  EXPECT_TRUE(Shown().isEmpty());

  std::vector<std::vector<int>> tags;
  bool more = imp.Vorgaenge->GetFirst();
  ASSERT_TRUE(more);
  // For each of the first three operations: load its sections, then move on. Operation 1 has count
  // 0 and takes none although record 10 exists, operation 2 has count 2 yet takes all three
  // consecutive records 20 to 22, operation 3 takes 30; so a count above 0 takes every consecutive
  // record.
  for (int i = 0; i < 3; ++i) {
    imp.LoadAbschnitte();
    std::vector<int> t;
    for (int j = 1; j <= imp.Abschnitte.Count(); ++j) t.push_back(static_cast<uint8_t>(imp.Abschnitte.GetRecord(j)->at(200)));
    tags.push_back(t);
    ASSERT_TRUE(imp.Vorgaenge->GetNext());
  }
  EXPECT_EQ(tags, (std::vector<std::vector<int>>{{}, {20, 21, 22}, {30}}));
  // Operation 4 says it has a record, but there is none: the import stops.
  EXPECT_THROW(imp.LoadAbschnitte(), EBtrieveException);
  EXPECT_FALSE(imp.Vorgaenge->GetNext());
}

TEST_F(Import60, RemarksAreReadByNumberAndConvertedFromTheDosCodePage) {
  WriteOldFile(Path("STDVOR2S.STD"), 1000, kKeyNummer, {});
  WriteOldFile(Path("STDVOR3S.STD"), 500, kKeyStdAblauf, {});
  // "Größe ß" in the DOS code page, then bytes beyond the length that stay as they are.
  const QByteArray dos = UnicodeToOem(QStringLiteral("Größe ß"));
  WriteOldFile(Path("STDVORBS.STD"), 8324, kKeyBemerkung,
               {Bemerkung(5, static_cast<int16_t>(dos.size()), dos + "\x84"), Bemerkung(6, 9000, QByteArray(8192, '\x84')),
                Bemerkung(7, -3, "\x84\x84"), Bemerkung(8, 0, "\x84")});
  tSTDVorImport imp(folder, nullptr);
  ASSERT_NE(imp.Bemerkung(), nullptr);
  tBemerkungsDb60& b = *imp.Bemerkungen;
  auto len = [&] {
    int16_t n;
    // memcpy reads the 16 bits without assuming the buffer is aligned.
    std::memcpy(&n, b.Satz() + 130, 2);
    return n;
  };

  b.ReadBemerkung(5);
  EXPECT_EQ(len(), dos.size());
  const QByteArray text(reinterpret_cast<const char*>(b.Satz() + 132), static_cast<int>(dos.size()));
  EXPECT_EQ(text, UnicodeToAnsi(QStringLiteral("Größe ß")));
  EXPECT_EQ(static_cast<uint8_t>(b.Satz()[132 + dos.size()]), 0x84);  // beyond n: untouched

  // A length above the text field is held to it: every character converted, none beyond.
  b.ReadBemerkung(6);
  // The text field runs from 132 to the end of the 8324-byte record, 8192 bytes; a length of 9000
  // is held to that, and the first and last of those bytes are converted.
  EXPECT_EQ(len(), 8192);
  EXPECT_EQ(static_cast<uint8_t>(b.Satz()[132]), UnicodeToAnsi(QStringLiteral("ä")).at(0) & 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(b.Satz()[132 + 8191]), UnicodeToAnsi(QStringLiteral("ä")).at(0) & 0xFF);

  // A length of 0 or less: an empty remark, nothing converted.
  for (uint32_t nr : {7u, 8u}) {
    // Lengths -3 and 0 both give 0, and the first text byte stays the DOS 0x84.
    b.ReadBemerkung(nr);
    EXPECT_EQ(len(), 0) << nr;
    EXPECT_EQ(static_cast<uint8_t>(b.Satz()[132]), 0x84) << nr;
  }
  // Number 0 and a number without record: a zero-filled buffer.
  for (uint32_t nr : {0u, 99u}) {
    // The whole 8324-byte buffer is zero after each of these reads.
    b.ReadBemerkung(nr);
    EXPECT_EQ(b.SatzBytes(), QByteArray(8324, '\0')) << nr;
  }
  // None of the reads above puts up a message.
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(Import60, ARemarkFileThatCannotBeOpenedMeansNoRemarks) {
  WriteOldFile(Path("STDVOR2S.STD"), 1000, kKeyNummer, {});
  WriteOldFile(Path("STDVOR3S.STD"), 500, kKeyStdAblauf, {});
  masterdatasupport::WriteFile(Path("STDVORBS.STD"), QByteArray(100, 'x'));
  tSTDVorImport imp(folder, nullptr);
  // An unopenable remark file leaves Bemerkung null instead of stopping the import.
  EXPECT_EQ(imp.Bemerkung(), nullptr);
}

// ---------------------------------------------------------------------- work plans

TEST_F(Import60, WorkPlansTakeAllConsecutiveOperationsWithTheirSectionsAndRemarks) {
  // Plan(number, operation count); Vorgang(plan, number, section count, remark number) with 0 for
  // no remark; Ablauf(operation, plan, tag).
  WriteOldFile(Path("ABC1A.APL"), 2500, kKeyNummer, {Plan(7, 3), Plan(8, 0), Plan(9, 1)});
  // Plan 7 says 3 but has 5 operations; plan 8 says 0 but has one.
  WriteOldFile(Path("ABC2A.APL"), 1000, kKeyVorgang,
               {Vorgang(7, 1, 2, 0), Vorgang(7, 2, 0, 4), Vorgang(7, 3, 1, 0), Vorgang(7, 4, 0, 0), Vorgang(7, 5, 0, 5),
                Vorgang(8, 1, 0, 0), Vorgang(9, 1, 1, 0)});
  // Operation 1 exists in plans 7 and 9: its records are told apart by the plan number.
  WriteOldFile(Path("ABC3A.APL"), 500, kKeyAblauf,
               {Ablauf(1, 7, 11), Ablauf(1, 7, 12), Ablauf(3, 7, 31), Ablauf(1, 9, 91), Ablauf(2, 7, 21)});
  WriteOldFile(Path("ABCBA.APL"), 8324, kKeyBemerkung, {Bemerkung(4, 1, "\x81"), Bemerkung(5, 2, "ok")});
  tAplanImport imp(folder, nullptr, QStringLiteral("ABC"));
  ASSERT_NE(imp.Bemerkungen, nullptr);

  ASSERT_TRUE(imp.Plaene->GetFirst());
  // Plan 7's count 3 is above 0, so all five consecutive operations are taken.
  imp.LoadVorgaenge();
  tVorgangsListe60& v = *imp.Vorgaenge;
  ASSERT_EQ(v.Count(), 5);
  auto tags = [](const tImportVorgang60* o) {
    std::vector<int> t;
    for (int j = 1; j <= o->Abschnitte.Count(); ++j) t.push_back(static_cast<uint8_t>(o->Abschnitte.GetRecord(j)->at(200)));
    return t;
  };
  // Operation 1 takes 11 and 12 but not 91, which belongs to plan 9; operation 3 takes 31.
  EXPECT_EQ(tags(v.GetVorgang(1)), (std::vector<int>{11, 12}));
  EXPECT_EQ(tags(v.GetVorgang(2)), std::vector<int>{});  // count 0: record 21 not taken
  EXPECT_EQ(tags(v.GetVorgang(3)), std::vector<int>{31});
  // Remark number 0 gives no remark; remark 4 arrives converted at 132, remark 5 as "ok".
  EXPECT_EQ(v.GetVorgang(1)->GetBemerkung(), nullptr);
  ASSERT_NE(v.GetVorgang(2)->GetBemerkung(), nullptr);
  EXPECT_EQ(v.GetVorgang(2)->GetBemerkung()->at(132), UnicodeToAnsi(QStringLiteral("ü")).at(0));
  ASSERT_NE(v.GetVorgang(5)->GetBemerkung(), nullptr);
  EXPECT_EQ(v.GetVorgang(5)->GetBemerkung()->mid(132, 2), QByteArray("ok"));
  EXPECT_EQ(v.GetVorgang(5)->Record.size(), 1000);

  ASSERT_TRUE(imp.Plaene->GetNext());
  // Plan 8's count 0 takes no operation, though one exists.
  imp.LoadVorgaenge();
  EXPECT_EQ(imp.Vorgaenge->Count(), 0);
  ASSERT_TRUE(imp.Plaene->GetNext());
  imp.LoadVorgaenge();
  // Plan 9 takes its one operation with section 91.
  ASSERT_EQ(imp.Vorgaenge->Count(), 1);
  EXPECT_EQ(tags(imp.Vorgaenge->GetVorgang(1)), std::vector<int>{91});
  EXPECT_FALSE(imp.Plaene->GetNext());
}

TEST_F(Import60, WorkPlanFilesNeedTheirOperationAndSectionFilesButNotTheirRemarks) {
  WriteOldFile(Path("ABC1A.APL"), 2500, kKeyNummer, {Plan(1, 0)});
  WriteOldFile(Path("ABC2A.APL"), 1000, kKeyVorgang, {});
  // Without ABC3A the constructor throws and names it; without ABCBA it succeeds and Bemerkungen
  // stays null.
  EXPECT_EQ(Message([&] { tAplanImport(folder, nullptr, QStringLiteral("ABC")); }),
            QStringLiteral("Die Datei ") + folder +
                QStringLiteral("ABC3A.APL wurde nicht gefunden.Datenbankkonvertierung wird abgebrochen."));
  WriteOldFile(Path("ABC3A.APL"), 500, kKeyAblauf, {});
  tAplanImport imp(folder, nullptr, QStringLiteral("ABC"));
  EXPECT_EQ(imp.Bemerkungen, nullptr);
}

// The old files are found in any case, as a folder copied from another system may spell them;
// a work-plan file chosen as "plan1a.apl" finds its companions "PLAN2A.APL" and "Plan3a.Apl".
TEST_F(Import60, OldFilesAreFoundInAnyCase) {
  // A lower-case maschine.dat is found under the upper-case name the import asks for.
  WriteOldFile(Path("maschine.dat"), 994, kKeyNummer, {Kostenstelle(1, "K1")});
  auto db = tKostenstellenDB::Create(0);
  tKSTImport kst(folder, db.get());
  Anzeige a;
  kst.Run(a);
  EXPECT_EQ(kst.Uebernommen, 1);

  WriteOldFile(Path("stdvor2s.std"), 1000, kKeyNummer, {});
  WriteOldFile(Path("Stdvor3s.Std"), 500, kKeyStdAblauf, {});
  WriteOldFile(Path("STDVORBS.std"), 8324, kKeyBemerkung, {});
  tSTDVorImport std(folder, nullptr);
  EXPECT_NE(std.Bemerkungen, nullptr);

  WriteOldFile(Path("plan1a.apl"), 2500, kKeyNummer, {Plan(1, 0)});
  WriteOldFile(Path("PLAN2A.APL"), 1000, kKeyVorgang, {});
  WriteOldFile(Path("Plan3a.Apl"), 500, kKeyAblauf, {});
  WriteOldFile(Path("planBA.apl"), 8324, kKeyBemerkung, {});
  QString prefix;
  // The prefix comes out as "plan", and the companion files are matched whatever their case.
  ASSERT_TRUE(AplanPrefix(QStringLiteral("plan1a.apl"), prefix));
  tAplanImport plan(folder, nullptr, prefix);
  EXPECT_NE(plan.Bemerkungen, nullptr);
  EXPECT_TRUE(plan.Plaene->GetFirst());
  // No message for any of the three imports.
  EXPECT_TRUE(Shown().isEmpty());
}

TEST(AplanPrefix, NamesOfWorkPlanFilesGiveTheirPrefix) {
  struct Case {
    const char* name;
    bool ok;
    const char* prefix;
  };
  // A name must end in 1A, 2A, 3A or BA followed by .APL, in any case and with surrounding blanks
  // trimmed; the part before is the prefix and may be empty. Too short a name, 4A, a dot in the
  // prefix, another extension or an empty name are refused.
  const Case cases[] = {
      {"ABC1A.APL", true, "ABC"}, {"ABC2A.APL", true, "ABC"}, {"ABC3A.APL", true, "ABC"},
      {"ABCBA.APL", true, "ABC"}, {" PLAN1A.APL ", true, "PLAN"}, {"plan2a.apl", true, "plan"},
      {"1A.APL", true, ""},       {"A.APL", false, ""},          {"X.APL", false, ""},
      {"ABC4A.APL", false, ""},   {"AB.C1A.APL", false, ""},     {"ABC1A.DAT", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    // "?" shows the prefix is overwritten on success; on failure its value is not checked.
    QString prefix = QStringLiteral("?");
    EXPECT_EQ(AplanPrefix(QString::fromLatin1(c.name), prefix), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(prefix, QString::fromLatin1(c.prefix)) << c.name;
    }
  }
}

// ---------------------------------------------------------------------- cost centres

TEST_F(Import60, CostCentresAreImportedWithTheirStampsAndTwiceWhenRunTwice) {
  WriteOldFile(Path("MASCHINE.DAT"), 994, kKeyNummer,
               {Kostenstelle(1, "K1"), Kostenstelle(2, "K2"), Kostenstelle(3, "K3")});
  auto db = tKostenstellenDB::Create(0);
  // Each run of the same file into the same database appends all three cost centres again.
  for (int run = 1; run <= 2; ++run) {
    tKSTImport imp(folder, db.get());
    Anzeige a;
    imp.Run(a);
    // Start is called once per run, with the line and the total of 3 records.
    EXPECT_EQ(a.starts, 1);
    EXPECT_EQ(a.zeile, QStringLiteral("Kostenstellen werden übernommen..."));
    EXPECT_EQ(a.gesamt, 3);
    EXPECT_EQ(imp.Uebernommen, 3);
  }
  auto alle = Alle(*db);
  ASSERT_EQ(alle.size(), 6u);
  QStringList codes;
  for (auto& k : alle) codes << k->Code;
  EXPECT_EQ(codes, (QStringList{"K1", "K2", "K3", "K1", "K2", "K3"}));
  // Record numbers continue across runs: the fourth object is record 4.
  EXPECT_EQ(alle[3]->GetRecordNo(), 4);
  // The old record's stamps stay.
  EXPECT_EQ(dbimage::StampDatum(alle[0]->CreatorStamp()).Jahr, 2002);
  EXPECT_EQ(dbimage::StampDatum(alle[0]->ChangeStamp()).Tag, 4);
  // No message is shown for a run without skips.
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(Import60, AnEmptyCostCentreFileShowsNothingAndCancelStopsAfterTheRecordInHand) {
  WriteOldFile(Path("MASCHINE.DAT"), 994, kKeyNummer, {});
  auto db = tKostenstellenDB::Create(0);
  {
    tKSTImport imp(folder, db.get());
    Anzeige a;
    imp.Run(a);
    // An empty file never calls Start.
    EXPECT_EQ(a.starts, 0);
  }
  QFile::remove(Path("MASCHINE.DAT"));
  WriteOldFile(Path("MASCHINE.DAT"), 994, kKeyNummer,
               {Kostenstelle(1, "K1"), Kostenstelle(2, "K2"), Kostenstelle(3, "K3")});
  tKSTImport imp(folder, db.get());
  Anzeige a;
  a.cancelAt = 3;  // cancelled while the second record is in hand
  imp.Run(a);
  // Cancelled at the third Step, the second record still gets stored: two in all.
  EXPECT_EQ(Alle(*db).size(), 2u);
}

TEST_F(Import60, ACostCentreThatCannotBeStoredIsSkippedAndTheSkipsAreReported) {
  WriteOldFile(Path("MASCHINE.DAT"), 994, kKeyNummer,
               {Kostenstelle(1, "K1"), Kostenstelle(2, "K2"), Kostenstelle(3, "K3")});
  auto db = tObjectDatenbank::Make<FailingKstDb>(0);
  // Only the second record, K2, fails its write check.
  db->failAt = 2;
  tKSTImport imp(folder, db.get());
  Anzeige a;
  imp.Run(a);
  EXPECT_EQ(imp.Uebernommen, 2);
  EXPECT_EQ(imp.Uebersprungen, 1);
  QStringList codes;
  for (auto& k : Alle(*db)) codes << k->Code;
  EXPECT_EQ(codes, (QStringList{"K1", "K3"}));
  // No transaction is left open after the skipped record.
  EXPECT_EQ(tBtrieveDatei::GetTransactionDepth(), 0);
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_EQ(Shown()[0], QStringLiteral("1 Kostenstelle(n) konnte(n) nicht gespeichert werden und wurde(n) nicht übernommen."));
  // Cleared so the next check of Shown counts only the second import's message.
  testsupport::presenter().clear();

  // A write-protected database: every record is skipped, the import runs to its end.
  db.reset();
  auto ro = tKostenstellenDB::Create(-2);
  tKSTImport again(folder, ro.get());
  Anzeige b;
  again.Run(b);
  EXPECT_EQ(again.Uebersprungen, 3);
  // Three records and four Step calls: the run does not stop at the first skip.
  EXPECT_EQ(b.steps, 4);
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("3 Kostenstelle(n)")));
}

TEST_F(Import60, ACostCentreThatCannotBeBuiltEndsTheImportAndKeepsWhatWasStored) {
  QByteArray bad = Kostenstelle(2, "K2");
  Put16(bad, 89, 300);  // change month above 255
  WriteOldFile(Path("MASCHINE.DAT"), 994, kKeyNummer, {Kostenstelle(1, "K1"), bad, Kostenstelle(3, "K3")});
  auto db = tKostenstellenDB::Create(0);
  tKSTImport imp(folder, db.get());
  Anzeige a;
  try {
    // ERangeError leaves Run; its message holds the file path, the cost centre's number and code,
    // the underlying text and how many were stored, separated by \r, and the stored K1 stays.
    imp.Run(a);
    ADD_FAILURE() << "the damaged cost centre was imported";
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Fehler in der Datei ") + folder +
                               QStringLiteral("MASCHINE.DAT bei Kostenstelle 2 (K2):\rBereichsüberschreitung bei "
                                              "Stempel-Wert 300.\rBis dahin übernommene Kostenstellen: 1."));
  }
  auto alle = Alle(*db);
  ASSERT_EQ(alle.size(), 1u);
  EXPECT_EQ(alle[0]->Code, QStringLiteral("K1"));
}

// ---------------------------------------------------------------------- the import loops

namespace {

// A clock that moves on by 7 ms at every reading.
class SteppingClock : public platform::VirtualClock {
 public:
  // Each reading adds 7 ms, so every measured span is at least 7 and every share comes out
  // positive.
  qint64 Milliseconds() override {
    Advance(7);
    return VirtualClock::Milliseconds();
  }
};

struct AnteilAnzeige : Anzeige {
  void StartAnteile() override { ++anteile; }
  void AddLesen(int32_t ms) override { lesen += ms; }
  void AddErzeugen(int32_t ms) override { erzeugen += ms; }
  // refreshes counts calls, one per stored object: two plans give two.
  void AddSpeichern(int32_t ms) override {
    speichern += ms;
    ++refreshes;
  }
  int anteile = 0, refreshes = 0;
  int32_t lesen = 0, erzeugen = 0, speichern = 0;
};

// A built object records its old record number as its code.
std::unique_ptr<tDbObject> Objekt(const QByteArray& satz, const QString& extra) {
  auto o = MakeStreamable<tParent>();
  uint32_t nr;
  std::memcpy(&nr, satz.constData() + 106, 4);
  o->SetCode(QString::number(nr));
  o->Text = extra;
  o->AssignStamps60(reinterpret_cast<const uint8_t*>(satz.constData()));
  return o;
}

class Import60Run : public Import60 {
 protected:
  // Like Alle: record numbers 1 to 99, each found object cast to tParent.
  std::vector<std::unique_ptr<tParent>> Gespeichert(tKalkDatenbank& db) {
    std::vector<std::unique_ptr<tParent>> out;
    for (int32_t nr = 1; nr < 100; ++nr)
      if (std::unique_ptr<tDbObject> o = db.GetObject(nr, false)) out.emplace_back(static_cast<tParent*>(o.release()));
    return out;
  }
  QStringList Codes(tKalkDatenbank& db) {
    QStringList out;
    // "code:text", so one string shows both the record number and what Erzeuge put in.
    for (auto& o : Gespeichert(db)) out << o->Code + u':' + o->Text;
    return out;
  }
};

}  // namespace

TEST_F(Import60Run, StandardOperationsAreBuiltWithTheirSectionsAndRemarkAndStoredWithTheirStamps) {
  WriteOldFile(Path("STDVOR2S.STD"), 1000, kKeyNummer, {StdVorgang(1, 1, 5), StdVorgang(2, 0, 0), StdVorgang(3, 2, 9)});
  WriteOldFile(Path("STDVOR3S.STD"), 500, kKeyStdAblauf, {StdAblauf(1, 10), StdAblauf(2, 20), StdAblauf(3, 30), StdAblauf(3, 31)});
  WriteOldFile(Path("STDVORBS.STD"), 8324, kKeyBemerkung, {Bemerkung(5, 2, "\x81x")});
  auto db = OpenDb();
  for (int run = 1; run <= 2; ++run) {
    tSTDVorImport imp(folder, db.get());
    // Replaces the real constructor; it receives the record, its sections, its remark buffer and
    // the field list.
    imp.Erzeuge = [](const QByteArray& satz, const tAblaufListe60& abschnitte, const QByteArray* bemerkung,
                     tFieldDDFListe* felder) {
      EXPECT_NE(felder, nullptr);
      EXPECT_NE(bemerkung, nullptr);
      QString extra = QString::number(abschnitte.Count());
      // The text holds the section count and the first two text bytes of the remark.
      if (bemerkung) extra += u'/' + QString::fromLatin1(bemerkung->mid(132, 2));
      return Objekt(satz, extra);
    };
    Anzeige a;
    imp.Run(a);
    EXPECT_EQ(a.zeile, QStringLiteral("Standardvorgänge werden übernommen..."));
    EXPECT_EQ(a.gesamt, 3);
  }
  // Remark 9 does not exist: an empty buffer. Every run stores everything again.
  const QStringList once{QStringLiteral("1:1/") + QString::fromLatin1(UnicodeToAnsi(QStringLiteral("ü")) + "x"),
                         QString::fromUtf8("2:0/\0\0", 6), QString::fromUtf8("3:2/\0\0", 6)};
  // Operation 2's remark number 0 and operation 3's number 9 without a record both arrive as
  // zero-filled buffers, not null, while the remark file exists; the section counts are 1, 0 and
  // 2, and the second run appends all three again.
  EXPECT_EQ(Codes(*db), once + once);
  auto alle = Gespeichert(*db);
  // The fifth object is record 5; the change stamp comes from the old record.
  EXPECT_EQ(alle[4]->GetRecordNo(), 5);
  EXPECT_EQ(dbimage::StampDatum(alle[0]->ChangeStamp()).Jahr, 1999);
}

TEST_F(Import60Run, EveryImportStopsAfterTheObjectInHandWhenCancelledAndShowsNothingForAnEmptyFile) {
  auto db = OpenDb();
  auto build = [](const QByteArray& satz, tFieldDDFListe*, tVorgangsListe60&) { return Objekt(satz, {}); };
  WriteOldFile(Path("P1A.APL"), 2500, kKeyNummer, {});
  WriteOldFile(Path("P2A.APL"), 1000, kKeyVorgang, {});
  WriteOldFile(Path("P3A.APL"), 500, kKeyAblauf, {});
  {
    tAplanImport imp(folder, db.get(), QStringLiteral("P"));
    imp.Erzeuge = build;
    AnteilAnzeige a;
    imp.Run(a);
    // An empty plan file calls neither Start nor StartAnteile.
    EXPECT_EQ(a.starts + a.anteile, 0);
  }
  WriteOldFile(Path("Q1A.APL"), 2500, kKeyNummer, {Plan(1, 0), Plan(2, 0), Plan(3, 0)});
  WriteOldFile(Path("Q2A.APL"), 1000, kKeyVorgang, {});
  WriteOldFile(Path("Q3A.APL"), 500, kKeyAblauf, {});
  tAplanImport imp(folder, db.get(), QStringLiteral("Q"));
  imp.Erzeuge = build;
  AnteilAnzeige a;
  // Cancelled at the third Step: plans 1 and 2 are stored.
  a.cancelAt = 3;
  imp.Run(a);
  EXPECT_EQ(Codes(*db), (QStringList{"1:", "2:"}));

  WriteOldFile(Path("STDVOR2S.STD"), 1000, kKeyNummer, {});
  // A section record without operations still leaves the file empty, and Start is not called.
  WriteOldFile(Path("STDVOR3S.STD"), 500, kKeyStdAblauf, {StdAblauf(1, 1)});
  {
    tSTDVorImport leer(folder, db.get());
    Anzeige e;
    leer.Run(e);
    EXPECT_EQ(e.starts, 0);
  }
  QFile::remove(Path("STDVOR2S.STD"));
  WriteOldFile(Path("STDVOR2S.STD"), 1000, kKeyNummer, {StdVorgang(1, 0, 0), StdVorgang(2, 0, 0)});
  tSTDVorImport std(folder, db.get());
  std.Erzeuge = [](const QByteArray& satz, const tAblaufListe60&, const QByteArray* bemerkung, tFieldDDFListe*) {
    EXPECT_EQ(bemerkung, nullptr);  // no remark file
    return Objekt(satz, QStringLiteral("S"));
  };
  Anzeige b;
  // Cancelled at the second Step: only operation 1 is stored, after the two plans already there.
  b.cancelAt = 2;
  std.Run(b);
  EXPECT_EQ(Codes(*db), (QStringList{"1:", "2:", "1:S"}));
}

TEST_F(Import60Run, WorkPlansAreBuiltWithCachingOnAndTheSharesAddUpToTheWhole) {
  WriteOldFile(Path("ABC1A.APL"), 2500, kKeyNummer, {Plan(7, 2), Plan(8, 1)});
  WriteOldFile(Path("ABC2A.APL"), 1000, kKeyVorgang, {Vorgang(7, 1, 0, 0), Vorgang(7, 2, 0, 0), Vorgang(8, 1, 0, 0)});
  WriteOldFile(Path("ABC3A.APL"), 500, kKeyAblauf, {});
  auto db = OpenDb();
  // The old master data provider; its caching is checked on inside Erzeuge and off after Run.
  tStammdatenAlt provider(folder);
  SteppingClock clock;
  // Every timing during the run reads the stepping clock.
  platform::setClock(&clock);
  tAplanImport imp(folder, db.get(), QStringLiteral("ABC"));
  imp.Erzeuge = [&](const QByteArray& satz, tFieldDDFListe* felder, tVorgangsListe60& vorgaenge) {
    EXPECT_TRUE(provider.IsCaching());
    EXPECT_NE(felder, nullptr);
    return Objekt(satz, QString::number(vorgaenge.Count()));
  };
  AnteilAnzeige a;
  imp.Run(a);
  // Restored so later code does not read the stepping clock.
  platform::setClock(nullptr);
  EXPECT_FALSE(provider.IsCaching());
  // One StartAnteile, one AddSpeichern per stored plan and every share positive.
  EXPECT_EQ(a.anteile, 1);
  EXPECT_EQ(a.zeile, QStringLiteral("Arbeitspläne werden übernommen..."));
  EXPECT_EQ(a.refreshes, 2);
  EXPECT_GT(a.lesen, 0);
  EXPECT_GT(a.erzeugen, 0);
  EXPECT_GT(a.speichern, 0);
  // Plan 7 got its two operations, plan 8 its one.
  EXPECT_EQ(Codes(*db), (QStringList{"7:2", "8:1"}));

  // A plan that cannot be built ends the import; the plans stored before stay, caching is off.
  tAplanImport again(folder, db.get(), QStringLiteral("ABC"));
  int n = 0;
  // The second Erzeuge call throws; Run passes the ERangeError on, plan 7 stays stored as "7:x"
  // and caching is off again.
  again.Erzeuge = [&](const QByteArray& satz, tFieldDDFListe*, tVorgangsListe60&) -> std::unique_ptr<tDbObject> {
    if (++n == 2) throw ERangeError(QStringLiteral("Bereichsüberschreitung bei Stempel-Wert 300."));
    return Objekt(satz, QStringLiteral("x"));
  };
  AnteilAnzeige b;
  EXPECT_THROW(again.Run(b), ERangeError);
  EXPECT_FALSE(provider.IsCaching());
  EXPECT_EQ(Codes(*db), (QStringList{"7:2", "8:1", "7:x"}));
}

TEST_F(Import60Run, TheVersion6ConstructorsBuildOperationsAndWorkPlans) {
  const QByteArray dos = UnicodeToOem(QStringLiteral("Größe"));
  // Standard operation 1 has section records although its count is 0.
  WriteOldFile(Path("STDVOR2S.STD"), 1000, kKeyNummer, {StdVorgang(1, 0, 5), StdVorgang(2, 2, 0)});
  WriteOldFile(Path("STDVOR3S.STD"), 500, kKeyStdAblauf, {StdAblauf(1, 1), StdAblauf(2, 2), StdAblauf(2, 3)});
  WriteOldFile(Path("STDVORBS.STD"), 8324, kKeyBemerkung, {Bemerkung(5, static_cast<int16_t>(dos.size()), dos)});
  // Work plan 7 says 3 operations but has 5.
  WriteOldFile(Path("ABC1A.APL"), 2500, kKeyNummer, {Plan(7, 3)});
  WriteOldFile(Path("ABC2A.APL"), 1000, kKeyVorgang,
               {Vorgang(7, 1, 1, 0), Vorgang(7, 2, 0, 0), Vorgang(7, 3, 0, 0), Vorgang(7, 4, 0, 0), Vorgang(7, 5, 0, 0)});
  WriteOldFile(Path("ABC3A.APL"), 500, kKeyAblauf, {Ablauf(1, 7, 1)});

  auto vorgaenge = OpenDb(true, "vorgang.dat");
  {
    // No Erzeuge set: the real constructors build the objects.
    tSTDVorImport imp(folder, vorgaenge.get());
    Anzeige a;
    imp.Run(a);
  }
  std::vector<std::unique_ptr<calc::tVorgang>> ops;
  for (int32_t nr = 1; nr < 20; ++nr) {
    std::unique_ptr<tDbObject> o = vorgaenge->GetObject(nr, false);
    if (auto* v = dynamic_cast<calc::tVorgang*>(o.get())) {
      o.release();
      ops.emplace_back(v);
    }
  }
  ASSERT_EQ(ops.size(), 2u);
  // Standard operation 1 has count 0, so no children although a section record exists; operation 2
  // has two, and operation 1's remark arrives converted from DOS as "Größe".
  EXPECT_EQ(ops[0]->GetChildCount(), 0);
  EXPECT_EQ(ops[1]->GetChildCount(), 2);
  ASSERT_NE(ops[0]->GetBemerkung(), nullptr);
  EXPECT_EQ(ops[0]->GetBemerkung()->GetText(), QStringLiteral("Größe"));
  EXPECT_EQ(dbimage::StampDatum(ops[1]->CreatorStamp()).Jahr, 1999);

  auto plaene = OpenDb(true, "plan.dat");
  {
    tAplanImport imp(folder, plaene.get(), QStringLiteral("ABC"));
    Anzeige a;
    imp.Run(a);
  }
  std::unique_ptr<calc::tArbeitsplan> plan;
  for (int32_t nr = 1; nr < 20 && !plan; ++nr) {
    std::unique_ptr<tDbObject> o = plaene->GetObject(nr, false);
    if (auto* p = dynamic_cast<calc::tArbeitsplan*>(o.get())) {
      o.release();
      plan.reset(p);
    }
  }
  ASSERT_NE(plan, nullptr);
  // All five operations of plan 7 become children although the plan says 3; the change stamp comes
  // from the old plan record.
  EXPECT_EQ(plan->GetChildCount(), 5);
  EXPECT_EQ(dbimage::StampDatum(plan->ChangeStamp()).Jahr, 2001);
}

// A damaged record ends the import with a message that names the file, the plan, the operation
// (number and code) and the section record, and how many plans were stored before; the
// exception keeps its kind and nothing stored goes.
TEST_F(Import60Run, AFailureNamesFileRecordAndWhatWasStoredBefore) {
  // Writes the operation code as a length byte at 204 with the text from 205, which the messages
  // name in brackets.
  auto vorgang = [](uint32_t plan, uint16_t nr, uint16_t ablaeufe, const QByteArray& code) {
    QByteArray r = Vorgang(plan, nr, ablaeufe, 0);
    r[204] = static_cast<char>(code.size());
    r.replace(205, code.size(), code);
    return r;
  };
  // Section 2 of operation 2 in plan 8.
  QByteArray kaputt = Ablauf(2, 8, 2);
  Put16(kaputt, 89, 300);  // change month above 255
  WriteOldFile(Path("ABC1A.APL"), 2500, kKeyNummer, {Plan(7, 1), Plan(8, 2), Plan(9, 0)});
  WriteOldFile(Path("ABC2A.APL"), 1000, kKeyVorgang,
               {vorgang(7, 1, 0, "V-1"), vorgang(8, 1, 0, "V-1"), vorgang(8, 2, 2, "V-2")});
  WriteOldFile(Path("ABC3A.APL"), 500, kKeyAblauf, {Ablauf(2, 8, 1), kaputt});
  auto db = OpenDb(true, "plan.dat");
  {
    tAplanImport imp(folder, db.get(), QStringLiteral("ABC"));
    AnteilAnzeige a;
    try {
      // Plan 7 is stored first; plan 8 fails at its operation 2, section 2, and the message names
      // ABC3A, plan, operation with code, section, the underlying text and the count 1.
      imp.Run(a);
      ADD_FAILURE() << "the damaged section was imported";
    } catch (const ERangeError& e) {
      const QString m = e.Message();
      EXPECT_TRUE(m.startsWith(QStringLiteral("Fehler in der Datei ") + folder + QStringLiteral("ABC3A.APL bei ") +
                               QStringLiteral("Arbeitsplan 8, Vorgang 2 (V-2), Ablaufabschnitt 2:\r")))
          << m.toStdString();
      EXPECT_TRUE(m.contains(QStringLiteral("\rBereichsüberschreitung"))) << m.toStdString();
      EXPECT_TRUE(m.endsWith(QStringLiteral("\rBis dahin übernommene Arbeitspläne: 1."))) << m.toStdString();
    }
    EXPECT_EQ(imp.Uebernommen, 1);
  }
  // Counts every object stored under record numbers 1 to 49.
  int gespeichert = 0;
  for (int32_t nr = 1; nr < 50; ++nr) gespeichert += db->GetObject(nr, false) ? 1 : 0;
  EXPECT_EQ(gespeichert, 1 + 1);  // plan 7 and its operation

  // A section record the operation announces but the file lacks: the reading fails.
  QFile::remove(Path("ABC3A.APL"));
  WriteOldFile(Path("ABC3A.APL"), 500, kKeyAblauf, {});
  tAplanImport again(folder, db.get(), QStringLiteral("ABC"));
  AnteilAnzeige b;
  // With the section record missing, the message names plan and operation but no section.
  const QString m = Message([&] { again.Run(b); });
  EXPECT_TRUE(m.startsWith(QStringLiteral("Fehler in der Datei ") + folder +
                           QStringLiteral("ABC3A.APL bei Arbeitsplan 8, Vorgang 2 (V-2):\r")))
      << m.toStdString();
  EXPECT_TRUE(m.endsWith(QStringLiteral("\rBis dahin übernommene Arbeitspläne: 1."))) << m.toStdString();

  // A standard operation that cannot be built names its record in the same way.
  QByteArray std2 = StdVorgang(2, 0, 0);
  // Month 300 and the code S2 on standard operation 2: the message names STDVOR2S, the operation
  // with its code and the one operation stored before.
  Put16(std2, 89, 300);
  std2[204] = 2;
  std2.replace(205, 2, "S2");
  WriteOldFile(Path("STDVOR2S.STD"), 1000, kKeyNummer, {StdVorgang(1, 0, 0), std2});
  WriteOldFile(Path("STDVOR3S.STD"), 500, kKeyStdAblauf, {});
  auto vorgaenge = OpenDb(true, "vorgang.dat");
  tSTDVorImport std(folder, vorgaenge.get());
  Anzeige c;
  EXPECT_EQ(Message([&] { std.Run(c); }),
            QStringLiteral("Fehler in der Datei ") + folder +
                QStringLiteral("STDVOR2S.STD bei Standardvorgang 2 (S2):\rBereichsüberschreitung bei Stempel-Wert 300."
                               "\rBis dahin übernommene Standardvorgänge: 1."));
}
