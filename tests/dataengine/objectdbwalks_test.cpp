// Walks over the records of a damaged object database end: the index build at the opening,
// navigation on the object file and on an index. The damages are written past the record
// manager into its tables: a record holding another record's bytes, and a record-number entry
// naming another record.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFileInfo>
#include <algorithm>
#include <QStringList>

#include "common/recorddamage.h"
#include "objectdbsupport.h"

using namespace objectdbtest;
using namespace recorddamage;

namespace {

// A database that builds its code index at the opening when it has no index (as the
// master-data and calculation databases do).
class tCodeDb : public tObjectDatenbank {
 public:
  using tObjectDatenbank::tObjectDatenbank;
  void CreateDefaultIndex() override {
    if (GetIndexList()->Count() > 0) return;
    auto d = MakeStreamable<tFilterIndexDefinition>(QStringLiteral("Code"), true, kTestObjClass, false, 0);
    d->AddField(QStringLiteral("Code"), 0, 0, true, 20);
    CreateIndex(std::move(d));
  }
};

class ObjectDbWalks : public ObjectDbFixture {
 protected:
  // Records 1..9 with the codes A..I, the code index made.
  void Fill() {
    auto db = tObjectDatenbank::Make<tCodeDb>(Path("objekte.dat"), QStringLiteral("Testdaten"), 0);
    for (char c = 'A'; c <= 'I'; ++c) db->InsertObject(MakeObj(QString(QLatin1Char(c))).get(), true);
    ASSERT_EQ(db->GetIndexList()->Count(), 1);
  }
  QStringList Walk(tObjectDatenbank& db, uint8_t Path, bool Backward = false) {
    db.SetIndex(Path);
    QStringList codes;
    for (auto o = db.Navigate(Backward ? 5 : 0); o && codes.size() < 100; o = db.Navigate(Backward ? 3 : 1))
      codes << dynamic_cast<tTestObj&>(*o).Code;
    return codes;
  }
};

struct tDamage {
  const char* name;
  void (*write)(const QString&, int32_t, int32_t);
  int32_t source, target;
  QStringList indexed;  // the index the opening builds, in code order
};

TEST_F(ObjectDbWalks, TheIndexBuildAtTheOpeningEndsAndReportsTheDamageOnce) {
  const QStringList allButE = {"A", "B", "C", "D", "F", "G", "H", "I"};
  const tDamage damages[] = {
      // Record 5 holds record 2's bytes: B is indexed once, record 5 (E) is lost.
      {"copy", &KopiereSatz, 2, 5, allButE},
      // Record 5's entry names record 2: record 5 cannot be reached by its number.
      {"entry", &UmgelenkterEintrag, 2, 5, allButE},
      // The first record holds the last one's bytes: the walk takes the copy as record 9
      // and reports the record stored under 9; I is still indexed once.
      {"copy of a later record", &KopiereSatz, 9, 1, {"B", "C", "D", "E", "F", "G", "H", "I"}},
  };
  for (const tDamage& d : damages) {
    SCOPED_TRACE(d.name);
    QFile::remove(Path("objekte.dat"));
    QFile::remove(Path("objekte.dat.idx"));
    Fill();
    d.write(Path("objekte.dat"), d.source, d.target);
    OhneIndexliste(Path("objekte.dat"));
    testsupport::presenter().clear();
    auto db = tObjectDatenbank::Make<tCodeDb>(Path("objekte.dat"), QStringLiteral("Testdaten"), 0);
    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Fehlerhafter Datensatz in der Datenbank (Testdaten), Datei ") +
                                    Path("objekte.dat") + QStringLiteral(": der Datensatz ")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("Er wurde übergangen."))) << shown[0].toStdString();
    // The database stays usable: the index holds every whole record once.
    EXPECT_EQ(Walk(*db, 128 + 10), d.indexed);
    auto neu = MakeObj(QStringLiteral("J"));
    db->InsertObject(neu.get(), true);
    EXPECT_EQ(Walk(*db, 128 + 10).size(), d.indexed.size() + 1);
    EXPECT_EQ(Shown().size(), 1);
  }
}

TEST_F(ObjectDbWalks, NavigationOverARecordCopyEnds) {
  struct {
    const char* name;
    void (*write)(const QString&, int32_t, int32_t);
    int32_t source, target;
    QStringList forward, backward;
  } cases[] = {
      // Record 9 holds record 1's bytes: its place in the record-number key is not where its
      // bytes say, so a step that went on from there would come back to record 2. Going
      // backward, get last has nothing to compare it with: it comes first, and the record
      // after it shows that it was out of place.
      {"copy at the end", &KopiereSatz, 1, 9, {"A", "B", "C", "D", "E", "F", "G", "H"},
       {"A", "H", "G", "F", "E", "D", "C", "B", "A"}},
      // Going backward the misplaced record lies in the walk's direction: it is met (its bytes
      // are B's), and the records after it are met too.
      {"copy in the middle", &KopiereSatz, 2, 5, {"A", "B", "C", "D", "F", "G", "H", "I"},
       {"I", "H", "G", "F", "B", "D", "C", "B", "A"}},
      {"entry naming an earlier record", &UmgelenkterEintrag, 2, 5, {"A", "B", "C", "D", "F", "G", "H", "I"},
       {"I", "H", "G", "F", "B", "D", "C", "B", "A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(Path("objekte.dat"));
    QFile::remove(Path("objekte.dat.idx"));
    Fill();
    c.write(Path("objekte.dat"), c.source, c.target);
    testsupport::presenter().clear();
    auto db = tObjectDatenbank::Make<tCodeDb>(Path("objekte.dat"), QStringLiteral("Testdaten"), 0);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Walk(*db, 0), c.forward);
    ASSERT_EQ(Shown().size(), 1) << Shown().join(u'\n').toStdString();
    EXPECT_TRUE(Shown()[0].contains(QStringLiteral("steht im Schlüssel 0 nicht an seiner Stelle"))) << Shown()[0].toStdString();
    // Walked again and backward: the walks end, and the same damage is not reported again.
    EXPECT_EQ(Walk(*db, 0), c.forward);
    EXPECT_EQ(Walk(*db, 0, true), c.backward);
    EXPECT_EQ(Shown().size(), 1);
    // A read between the steps (one that keeps the walk's saved position) moves the record
    // manager's place: each step finds its place again from the saved record and still ends.
    for (const bool backward : {false, true}) {
      int steps = 0;
      for (auto o = db->Navigate(backward ? 5 : 0); o && steps < 100; o = db->Navigate(backward ? 3 : 1)) {
        ++steps;
        db->GetObjectFile().ReadByRecordNo(1);
      }
      EXPECT_LE(steps, 9) << backward;
    }
  }
}

// A walk over every access path, each object read again by number (through its index, as a
// reader of the object's contents does) and the index list read between the steps: each
// object is met once, in the path's order, both ways.
TEST_F(ObjectDbWalks, AWalkKeepsItsPlaceWhateverIsReadBetweenItsSteps) {
  auto db = tObjectDatenbank::Make<tCodeDb>(Path("objekte.dat"), QStringLiteral("Testdaten"), 0);
  QStringList all;
  for (int i = 1; i <= 36; ++i) {
    all << QStringLiteral("%1").arg(37 - i, 2, 10, QLatin1Char('0'));
    db->InsertObject(MakeObj(all.back()).get(), true);
  }
  for (const uint8_t path : {0, 1, 2, 128 + 10})
    for (const bool backward : {false, true}) {
      SCOPED_TRACE(testing::Message() << "path " << int(path) << (backward ? " backward" : " forward"));
      db->SetIndex(path);
      QStringList met;
      int steps = 0;
      for (auto o = db->Navigate(backward ? 5 : 0); o && ++steps < 100; o = db->Navigate(backward ? 3 : 1)) {
        auto* t = dynamic_cast<tTestObj*>(o.get());
        if (!t) continue;  // the control records lie on the owner and class keys too
        met << t->Code;
        const int32_t no = o->GetRecordNo();
        for (const int32_t other : {no, 37 - no, no % 36 + 1}) {
          std::unique_ptr<tDbObject> read = db->GetObject(other, true);
          ASSERT_TRUE(read) << other;
          EXPECT_EQ(read->GetRecordNo(), other);
        }
        db->GetObjectFile().ReadIndexList();
      }
      // Key 0, the class key and the code index run in number or code order; the owner key in
      // the order the records were written.
      QStringList expected = all;
      if (path == 128 + 10) std::sort(expected.begin(), expected.end());
      if (backward) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(met, expected);
    }
  // An object read by its number on a key that holds no entry of it (key 3 holds the control
  // records only) is written and deleted on its own record.
  db->SetIndex(3);
  std::unique_ptr<tDbObject> fifth = db->GetObject(5, false);
  ASSERT_TRUE(fifth);
  dynamic_cast<tTestObj&>(*fifth).Zahl = 55;
  EXPECT_EQ(db->LockObject(fifth.get()), 0);
  EXPECT_TRUE(db->UpdateObject(fifth.get(), true, true));
  EXPECT_EQ(dynamic_cast<tTestObj&>(*db->GetObject(5, false)).Zahl, 55);
  db->DeleteObject(fifth.get());
  EXPECT_FALSE(db->GetObject(5, false));
  // Over a record holding an earlier record's bytes the walk with reads ends on every path and
  // reports the record once.
  db.reset();
  QFile::remove(Path("objekte.dat"));
  QFile::remove(Path("objekte.dat.idx"));
  Fill();
  KopiereSatz(Path("objekte.dat"), 2, 5);
  testsupport::presenter().clear();
  db = tObjectDatenbank::Make<tCodeDb>(Path("objekte.dat"), QStringLiteral("Testdaten"), 0);
  for (const uint8_t path : {0, 2, 128 + 10})
    for (const bool backward : {false, true}) {
      SCOPED_TRACE(testing::Message() << "copy, path " << int(path) << (backward ? " backward" : " forward"));
      db->SetIndex(path);
      int steps = 0;
      for (auto o = db->Navigate(backward ? 5 : 0); o && steps < 100; o = db->Navigate(backward ? 3 : 1)) {
        ++steps;
        db->GetObject(o->GetRecordNo(), true);
        db->GetObject(1, true);
      }
      EXPECT_LE(steps, 12);
    }
  EXPECT_LE(Shown().size(), 2) << Shown().join(u'\n').toStdString();
}

// A control record moved to another row (its key entries still name the old one), or one whose
// bytes cannot be read: the opening shows one message naming the file and the damage, the
// database is read as far as it is whole, and a new object is inserted and found again.
TEST_F(ObjectDbWalks, AMovedOrDamagedControlRecordIsReportedAtTheOpening) {
  const char* control = "(SELECT rid FROM rm_records WHERE substr(data, 11, 4) = ?1 AND substr(data, 3, 4) = x'00000000')";
  const struct {
    const char* name;
    QByteArray sql;
    int32_t controlNo;
    const char* detail;
    bool whole;  // the opening after the next finds nothing wrong
  } cases[] = {
      {"index list moved", QByteArray("UPDATE rm_records SET rid = rid + 1000 WHERE rid = ") + control, 1,
       ": ein im Schlüssel 3 eingetragener Steuersatz ist nicht zu lesen (verschoben oder gelöscht). ", false},
      {"user list moved", QByteArray("UPDATE rm_records SET rid = rid + 1000 WHERE rid = ") + control, 2,
       ": ein im Schlüssel 3 eingetragener Steuersatz ist nicht zu lesen (verschoben oder gelöscht). ", false},
      // The list is written anew over its record.
      {"index list of an unknown class", QByteArray("UPDATE rm_records SET data = x'3412' || substr(data, 3) WHERE rid = ") + control,
       1, ": die Indexliste ist nicht zu lesen, Klasse 4660 ist nicht registriert. ", true},
      {"user list of an unknown class", QByteArray("UPDATE rm_records SET data = x'3412' || substr(data, 3) WHERE rid = ") + control,
       2, ": der Steuersatz 2 ist nicht zu lesen, Klasse 4660 ist nicht registriert. ", false},
  };
  const QStringList all = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(Path("objekte.dat"));
    QFile::remove(Path("objekte.dat.idx"));
    Fill();
    Sql(Path("objekte.dat"), c.sql.constData(), c.controlNo);
    testsupport::presenter().clear();
    std::unique_ptr<tCodeDb> db;
    try {
      db = tObjectDatenbank::Make<tCodeDb>(Path("objekte.dat"), QStringLiteral("Testdaten"), 0);
    } catch (const Exception& e) {
      FAIL() << e.Message().toStdString();
    }
    ASSERT_EQ(Shown().size(), 1) << Shown().join(u'\n').toStdString();
    EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Fehlerhafter Steuersatz in der Datenbank (Testdaten), Datei ") +
                                      Path("objekte.dat") + QString::fromUtf8(c.detail)))
        << Shown()[0].toStdString();
    EXPECT_TRUE(db->HasDamagedControls());
    EXPECT_EQ(Walk(*db, 0), all);
    EXPECT_EQ(Walk(*db, 128 + 10), all);
    auto neu = MakeObj(QStringLiteral("J"));
    db->InsertObject(neu.get(), true);
    EXPECT_EQ(neu->GetRecordNo(), 10);
    EXPECT_EQ(Walk(*db, 128 + 10), all + QStringList{"J"});
    db.reset();
    testsupport::presenter().clear();
    db = tObjectDatenbank::Make<tCodeDb>(Path("objekte.dat"), QStringLiteral("Testdaten"), 0);
    EXPECT_EQ(Shown().size(), c.whole ? 0 : 1) << Shown().join(u'\n').toStdString();
    EXPECT_EQ(Walk(*db, 128 + 10), all + QStringList{"J"});
  }
}

}  // namespace

namespace {

// A status the record manager gives no text for (2, a damaged file) leaves the parentheses
// empty; the engine's own words follow on a line of their own and name the file and the damage.
TEST_F(ObjectDbWalks, AnErrorOfADamagedFileNamesTheFileAfterTheStatus) {
  Fill();
  Sql(Path("objekte.dat"), "UPDATE rm_keys SET k = x'00' WHERE keyno = 0 AND rid = " RID_OF("?1"), 1);
  auto db = tObjectDatenbank::Make<tCodeDb>(Path("objekte.dat"), QStringLiteral("Testdaten"), 0);
  db->SetIndex(0);
  QString message;
  try {
    db->Navigate(0);
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_TRUE(message.startsWith(QStringLiteral("Fehler 2 () bei Operation 12 ().\rDie Datei ") + Path("objekte.dat") +
                                 QStringLiteral(" ist beschädigt: ")))
      << message.toStdString();
}

}  // namespace

namespace {

// Statements on one file, the integers bound in order; failures of a statement are ignored
// (a random damage may name a row that is not there).
void Schaden(const QString& File, const std::vector<std::pair<QByteArray, std::vector<int64_t>>>& Statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(File.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  for (const auto& [sql, values] : Statements) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK) continue;
    for (size_t i = 0; i < values.size(); ++i) sqlite3_bind_int64(s, static_cast<int>(i + 1), values[i]);
    sqlite3_step(s);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
}

// Random damage of the tables of both files, the index list often gone: opening (with its
// index build), walking every key both ways, the index and reading each record by its number
// end, with a record-manager error or a box at most. TALU_FUZZ_ITERATIONS raises the rounds.
TEST_F(ObjectDbWalks, RandomDamageOfTheTablesEndsEveryWalk) {
  int rounds = 40;
  if (qEnvironmentVariableIsSet("TALU_FUZZ_ITERATIONS")) rounds = qEnvironmentVariableIntValue("TALU_FUZZ_ITERATIONS");
  Fill();
  const QString files[] = {Path("objekte.dat"), Path("objekte.dat.idx")};
  QByteArray sound[2];
  for (int f = 0; f < 2; ++f) {
    QFile in(files[f]);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    sound[f] = in.readAll();
    ASSERT_FALSE(QFile::exists(files[f] + QStringLiteral("-wal")) && QFileInfo(files[f] + QStringLiteral("-wal")).size() > 0);
  }
  uint32_t seed = 4711;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int64_t>((seed >> 8) % n);
  };
  int opened = 0, walked = 0, inserted = 0;
  qsizetype shown = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int f = 0; f < 2; ++f) {
      QFile::remove(files[f] + QStringLiteral("-wal"));
      QFile::remove(files[f] + QStringLiteral("-shm"));
      QFile out(files[f]);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(sound[f]);
    }
    std::vector<std::pair<QByteArray, std::vector<int64_t>>> damage[2];
    const int count = 1 + static_cast<int>(next(3));
    for (int i = 0; i < count; ++i) {
      const int f = next(4) == 0 ? 1 : 0;
      const int64_t a = 1 + next(14), b = 1 + next(14), key = next(f == 0 ? 4 : 3);
      switch (next(6)) {
        case 0:
          damage[f].push_back({"UPDATE rm_records SET data = (SELECT data FROM rm_records WHERE rid = ?1) WHERE rid = ?2", {a, b}});
          break;
        case 1:
          damage[f].push_back({"UPDATE rm_keys SET rid = ?1 WHERE rowid IN (SELECT rowid FROM rm_keys WHERE keyno = ?3 AND rid = ?2)",
                               {a, b, key}});
          damage[f].push_back({"UPDATE rm_keys SET rid = ?1 WHERE keyno = ?3 AND rid = ?2", {a, b, key}});
          break;
        case 2:
          damage[f].push_back({"UPDATE rm_keys SET k = (SELECT k FROM rm_keys WHERE keyno = ?3 AND rid = ?1) WHERE keyno = ?3 AND rid = ?2",
                               {a, b, key}});
          break;
        case 3:
          damage[f].push_back({"DELETE FROM rm_records WHERE rid = ?1", {a}});
          break;
        case 4:
          damage[f].push_back({"UPDATE rm_records SET data = substr(data, 1, ?1) || randomblob(4) || substr(data, ?1 + 5)"
                               " WHERE rid = ?2",
                               {next(20), b}});
          break;
        default:
          break;
      }
    }
    if (next(2) == 0) {
      const QByteArray list = "(SELECT rid FROM rm_records WHERE substr(data, 11, 4) = x'01000000'"
                              " AND substr(data, 3, 4) = x'00000000')";
      damage[0].push_back({"DELETE FROM rm_keys WHERE rid = " + list, {}});
      damage[0].push_back({"DELETE FROM rm_records WHERE rid = " + list, {}});
    }
    for (int f = 0; f < 2; ++f) Schaden(files[f], damage[f]);
    if (qEnvironmentVariableIsSet("TALU_WALKS_VERBOSE"))
      for (int f = 0; f < 2; ++f)
        for (const auto& [sql, values] : damage[f]) qInfo() << round << f << sql << values;
    testsupport::presenter().clear();
    try {
      auto db = tObjectDatenbank::Make<tCodeDb>(Path("objekte.dat"), QStringLiteral("Testdaten"), 0);
      std::vector<uint8_t> paths = {0, 1, 2, 3};
      if (db->GetIndexList()->Count() > 0) paths.push_back(128 + 10);
      for (const uint8_t path : paths)
        for (const bool backward : {false, true}) {
          try {
            db->SetIndex(path);
            int steps = 0;
            for (auto o = db->Navigate(backward ? 5 : 0); o; o = db->Navigate(backward ? 3 : 1)) {
              ASSERT_LT(++steps, 30) << round;
              // Every other round a read between the steps makes each step find its place again.
              if (round % 2 && path < 128) db->GetObjectFile().ReadByRecordNo(1);
            }
            walked += steps;
          } catch (const Exception& e) {
            if (qEnvironmentVariableIsSet("TALU_WALKS_VERBOSE")) qInfo() << "walk" << round << path << e.Message();
          }
        }
      for (const uint8_t path : paths) {
        db->SetIndex(path);
        for (int32_t n = 1; n <= 12; ++n) {
          try {
            db->GetObject(n, true);
          } catch (const Exception&) {
          }
        }
      }
      // After the opening's index build a new object is stored and found by its number and its
      // code, or the insert names the file.
      try {
        auto neu = MakeObj(QStringLiteral("Z"));
        db->InsertObject(neu.get(), true);
        ++inserted;
        std::unique_ptr<tDbObject> back = db->GetObject(neu->GetRecordNo(), false);
        EXPECT_TRUE(back && dynamic_cast<tTestObj&>(*back).Code == QStringLiteral("Z")) << round;
        if (db->GetIndexList()->Count() > 0) {
          db->SetIndex(128 + 10);
          const QString z = QStringLiteral("Z");
          const void* values[] = {&z};
          std::unique_ptr<tDbObject> found = db->FindObject(0, values, 0);
          EXPECT_TRUE(found && found->GetRecordNo() == neu->GetRecordNo()) << round;
        }
      } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(Path("objekte.dat"))) << round << ": " << e.Message().toStdString();
      }
      ++opened;
    } catch (const Exception& e) {
      if (qEnvironmentVariableIsSet("TALU_WALKS_VERBOSE")) qInfo() << "open" << round << e.Message();
    }
    shown += Shown().size();
  }
  // Most rounds open and walk their records: the damage is not all refused at the opening.
  EXPECT_GT(opened, rounds / 2);
  EXPECT_GT(walked, opened * 20);
  EXPECT_GT(inserted, opened / 2);
  if (qEnvironmentVariableIsSet("TALU_WALKS_VERBOSE")) qInfo() << "opened" << opened << "walked" << walked << "shown" << shown;
  testsupport::presenter().clear();
}

}  // namespace
