// The work-method and influence-factor databases in a master-data folder: their files, the
// default code index, the record kinds, a failing index definition, and records with their
// children written and read back.
#include <gtest/gtest.h>

#include <QFile>

#include "common/recorddamage.h"
#include "dataengine/objectdb/indexdefinition.h"
#include "masterdata/kalk/stammdatendb.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/stdtextsupport.h"

using namespace kalktest;
using namespace stdtexttest;

namespace {

// Points the test app's master-data path at the fixture's temporary folder, so the databases are
// created there.
class StammdatenDB : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    app.stammPfad = dir.path() + QLatin1Char('/');
  }
  masterdatasupport::TestApp app;
};

// Finds no class, so each index definition that needs class information fails.
class EmptyDictionary : public tClassDictionaryAccess {
 public:
  tClassInfo* FindClassInfo(uint16_t) override { return nullptr; }
};

}  // namespace

TEST_F(StammdatenDB, ANewWorkMethodDatabaseHasTheCodeIndexOnly) {
  // Class 30100 gives the work-method database and creates its data file.
  std::unique_ptr<tKalkDatenbank> db = provider->CreateDatenbank(30100, 0);
  auto* av = dynamic_cast<tAVDB*>(db.get());
  ASSERT_NE(av, nullptr);
  EXPECT_TRUE(QFile::exists(Path("Stammdaten.dat")));
  EXPECT_EQ(av->GetName(), QStringLiteral("Stammdaten"));
  EXPECT_EQ(av->Bereit, 1);
  ASSERT_EQ(av->GetIndexList()->Count(), 1);
  tIndexDefinition* def = av->GetIndexList()->Definition(0);
  QString name;
  def->GetName(name);
  EXPECT_EQ(name, QStringLiteral("AV Code"));
  EXPECT_EQ(def->IndexNumber, 10);
  EXPECT_EQ(def->ClassNo, 30100);
  EXPECT_NE(dynamic_cast<tFilterIndexDefinition*>(def), nullptr);
  // Only index number 10 is defined; 11 is not found.
  EXPECT_EQ(av->GetIndexList()->FindDefinition(11), nullptr);
  EXPECT_EQ(av->GetKlassenID(0), 30100);
  EXPECT_EQ(av->GetKlassenID(1), 30101);
  // Past the last class id, GetKlassenID returns 0.
  EXPECT_EQ(av->GetKlassenID(2), 0);
  EXPECT_NE(dynamic_cast<tArbeitsverfahren*>(av->CreateObject().get()), nullptr);
  EXPECT_EQ(av->ObjektKlasse, 30100);
  // Opened again, the index is not defined twice.
  db.reset();
  // Reopening the existing file keeps the index count at 1.
  db = provider->CreateDatenbank(30100, 0);
  EXPECT_EQ(db->GetIndexList()->Count(), 1);
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(StammdatenDB, BothInfluenceFactorIdsGiveTheInfluenceFactorDatabase) {
  // Both ids give the same influence-factor database; its class list runs 30147 then 30102, while
  // the index is on 30102.
  for (uint16_t id : {uint16_t{30102}, uint16_t{30147}}) {
    std::unique_ptr<tKalkDatenbank> db = provider->CreateDatenbank(id, 0);
    auto* efg = dynamic_cast<tEFGDB*>(db.get());
    ASSERT_NE(efg, nullptr) << id;
    EXPECT_EQ(efg->GetName(), QStringLiteral("Einflußgrößen"));
    ASSERT_EQ(efg->GetIndexList()->Count(), 1);
    tIndexDefinition* def = efg->GetIndexList()->Definition(0);
    QString name;
    def->GetName(name);
    EXPECT_EQ(name, QStringLiteral("EFG Code"));
    EXPECT_EQ(def->ClassNo, 30102);
    EXPECT_EQ(def->IndexNumber, 10);
    EXPECT_EQ(efg->GetKlassenID(0), 30147);
    EXPECT_EQ(efg->GetKlassenID(1), 30102);
    EXPECT_NE(dynamic_cast<tEFGKategorie*>(efg->CreateObject().get()), nullptr);
  }
  EXPECT_TRUE(QFile::exists(Path("EFG.dat")));
  // 30101 is the work-method database's second class id, yet it creates no database.
  EXPECT_EQ(provider->CreateDatenbank(30101, 0), nullptr);
  // The out-of-range second argument -129 throws instead of returning null.
  EXPECT_THROW(provider->CreateDatenbank(30102, -129), ERangeError);
}

TEST_F(StammdatenDB, AFailingIndexDefinitionIsShown) {
  EmptyDictionary none;
  SetClassDictionaryAccess(&none);
  std::unique_ptr<tKalkDatenbank> db = provider->CreateDatenbank(30100, 0);
  ASSERT_NE(db, nullptr);
  // The database is still created, but without an index; the message names the method whose
  // definition failed.
  EXPECT_EQ(db->GetIndexList()->Count(), 0);
  QStringList shown = Shown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Fehler bei der Indexdefinition (tAVDB.CreateDefaultIndex).\r")))
      << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(QStringLiteral("Code")));
  // Cleared so the second database's message is counted on its own.
  testsupport::presenter().clear();
  db = provider->CreateDatenbank(30147, 0);
  shown = Shown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Fehler bei der Indexdefinition (tEFGDB.CreateDefaultIndex).\r")));
}

TEST_F(StammdatenDB, WorkMethodsKeepTheirTextsInTheDatabase) {
  std::unique_ptr<tAVDB> db = tAVDB::Create(0);
  auto av = MakeStreamable<tArbeitsverfahren>();
  av->SetCode(QStringLiteral("AB"));
  av->SetText(QStringLiteral("Montage"));
  auto text = MakeStreamable<tSTDText>(uint8_t{1});
  text->SetCode(QStringLiteral("AB12345"));
  text->SetEFG(1, MakeEFG("E1"));
  text->ZeitSummen->SetZeit(1.25);
  av->AddChild(std::move(text));
  // With the second argument true, the child text is stored as a record of its own.
  db->InsertObject(av.get(), true);
  ASSERT_GT(av->GetRecordNo(), 0);
  std::unique_ptr<tDbObject> back = db->GetObject(av->GetRecordNo(), false);
  auto* bav = dynamic_cast<tArbeitsverfahren*>(back.get());
  ASSERT_NE(bav, nullptr);
  EXPECT_EQ(bav->GetText(), QStringLiteral("Montage"));
  ASSERT_EQ(bav->GetChildCount(), 1);
  // The text is a record of its own, found through its entry's record number.
  tStammdatenIdx* entry = bav->Liste(0).Entry(1);
  ASSERT_NE(entry, nullptr);
  std::unique_ptr<tDbObject> child = db->GetObject(entry->Datensatz, false);
  auto* bt = dynamic_cast<tSTDText*>(child.get());
  ASSERT_NE(bt, nullptr);
  EXPECT_EQ(bt->Code, QStringLiteral("AB12345"));
  EXPECT_EQ(bt->ZeitSummen->GetZeit(), 1.25);
  EXPECT_EQ(bt->GetEFG(1)->GetCode(), QStringLiteral("E1"));
}

// The opening builds the code index when the index list is gone. A record holding another
// record's bytes, or a record-number entry naming another record, is reported once and left
// out; the walk ends and the other work methods are indexed.
TEST_F(StammdatenDB, TheCodeIndexOfADamagedFileIsBuiltAroundTheDamage) {
  // Each kind of damage is applied in turn to a freshly written file of five work methods.
  for (auto* schaden : {&recorddamage::KopiereSatz, &recorddamage::UmgelenkterEintrag}) {
    QFile::remove(Path("Stammdaten.dat"));
    QFile::remove(Path("Stammdaten.dat.idx"));
    std::vector<int32_t> nr;
    {
      std::unique_ptr<tAVDB> db = tAVDB::Create(0);
      for (const char* code : {"A1", "B2", "C3", "D4", "E5"}) {
        auto av = MakeStreamable<tArbeitsverfahren>();
        av->SetCode(QString::fromLatin1(code));
        db->InsertObject(av.get(), true);
        nr.push_back(av->GetRecordNo());
      }
    }
    // Damages the file between the records of B2 and D4, then removes the index list so the next
    // opening has to rebuild the code index.
    schaden(Path("Stammdaten.dat"), nr[1], nr[3]);
    recorddamage::OhneIndexliste(Path("Stammdaten.dat"));
    testsupport::presenter().clear();
    std::unique_ptr<tAVDB> db = tAVDB::Create(0);
    // The damage is reported exactly once.
    ASSERT_EQ(Shown().size(), 1) << Shown().join(u'\n').toStdString();
    EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Fehlerhafter Datensatz in der Datenbank (Stammdaten), Datei ")))
        << Shown()[0].toStdString();
    ASSERT_EQ(db->GetIndexList()->Count(), 1);
    db->SetIndex(128 + 10);
    QStringList codes;
    // The cap of 10 codes ends the walk even if navigation were to keep going.
    for (auto o = db->Navigate(0); o && codes.size() < 10; o = db->Navigate(1))
      codes << dynamic_cast<tStammKalkObject&>(*o).GetCode();
    // D4, the damaged record, is left out; the others are indexed in code order.
    EXPECT_EQ(codes, (QStringList{"A1", "B2", "C3", "E5"}));
    testsupport::presenter().clear();
  }
}
