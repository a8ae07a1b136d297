// The windows of the version-6.0 import ("Bitte warten", "Anteile") and the cost-centre routine
// driven through its path dialog, offscreen.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "common/testsupport.h"
#include "frame/dialogscript.h"
#include "frame/ui/dlgpathsettings.h"
#include "frame/pathkinds.h"
#include "frame/pathsettinglist.h"
#include "frame/ui/dlgrunning.h"
#include "masterdata/import60support.h"
#include "masterdata/kalk/importroutinen.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/nachweisdb.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalksupport.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/stammapp.h"
#include "masterdata/ui/dlgcodeeingabe.h"
#include "masterdata/ui/import60ui.h"
#include "platform/clock.h"

using namespace kalktest;
using namespace import60test;

namespace {

// Knows the cost centres, operations and work plans.
class KostenstellenDictionary : public tClassDictionaryAccess {
 public:
  // One class info is made from a sample object of each kind and kept for the lifetime of the
  // dictionary.
  KostenstellenDictionary()
      : info(MakeStreamable<tKostenstelle>()->CreateClassInfo()),
        vorgang(calc::tVorgang().CreateClassInfo()),
        plan(calc::tArbeitsplan().CreateClassInfo()) {}
  // Looks up the three known class IDs and returns nullptr for every other ID.
  tClassInfo* FindClassInfo(uint16_t id) override {
    if (id == kKostenstelleClassID) return info.get();
    if (id == calc::kVorgangClassID) return vorgang.get();
    if (id == calc::kArbeitsplanClassID) return plan.get();
    return nullptr;
  }
  std::unique_ptr<tClassInfo> info, vorgang, plan;
};

class Import60Ui : public KalkFixture {
 protected:
  // SetUp installs the dictionary before the imports need it, creates the calc folder inside the
  // master-data folder and makes it the calculation path.
  void SetUp() override {
    KalkFixture::SetUp();
    SetClassDictionaryAccess(&kdict);
    folder = dir.path() + QLatin1Char('/');
    masterdatasupport::SetStammPfad(app, folder);
    kalk = folder + QStringLiteral("kalk/");
    QDir().mkpath(kalk);
    app.PathSettings->GetPath(pathkind::Kalkulation)->Directory = kalk;
    InstallMasterdataUi();
  }
  void TearDown() override {
    // Every import kind's runner is emptied, so no runner set by a test stays installed.
    for (tImportArt a : {tImportArt::Standardvorgaenge, tImportArt::Kostenstellen, tImportArt::Arbeitsplaene,
                         tImportArt::Arbeitsverfahren, tImportArt::Einflussgroessen})
      SetImportRunner(a, {});
    SetCodeEingabeFactory({});
    KalkFixture::TearDown();
  }
  QString folder;
  QString kalk;  // the calculation-data folder
  KostenstellenDictionary kdict;
  tStammApp app{tBreloxAppParams{}, {}, 0};
};

// Chooses Folder in the path dialog and closes it with OK; Start receives the folder shown.
DialogScript::Step ChooseFolder(const QString& folder, QString* start) {
  // Records the folder the dialog started with before replacing it, then accepts.
  return [=](QDialog* d) {
    auto* dlg = qobject_cast<TfrmPathDlg*>(d);
    ASSERT_TRUE(dlg);
    *start = dlg->PathEdit->text();
    dlg->PathEdit->setText(folder);
    dlg->accept();
  };
}

}  // namespace

TEST_F(Import60Ui, TheCostCentreImportAsksForTheFolderStartingAtTheMasterData) {
  const QString old = dir.path() + QStringLiteral("/alt/");
  ASSERT_TRUE(QDir().mkpath(old));
  // The old cost-centre file is placed outside the master-data folder, so it can only be found
  // through the chosen path.
  WriteOldFile(old + QStringLiteral("MASCHINE.DAT"), 994, kKeyNummer, {Kostenstelle(1, "K1"), Kostenstelle(2, "K2")});
  auto db = tKostenstellenDB::Create(0);

  // Cancelled: nothing happens.
  {
    DialogScript script({[](QDialog* d) { d->reject(); }});
    db->Import();
    EXPECT_TRUE(script.Done());
  }
  // After cancelling, not even the first cost centre exists.
  EXPECT_EQ(db->GetObject(1, false), nullptr);

  QString start;
  DialogScript script({ChooseFolder(old, &start)});
  db->Import();
  EXPECT_TRUE(script.Done());
  // The path dialog opened at the master-data folder.
  EXPECT_EQ(start, folder);
  ASSERT_NE(db->GetObject(2, false), nullptr);
  EXPECT_EQ(static_cast<tKostenstelle*>(db->GetObject(2, false).get())->Code, QStringLiteral("K2"));
  // The import's progress window was closed when the import ended.
  EXPECT_EQ(DlgRunning(), nullptr);  // the progress window is gone
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(Import60Ui, ACostCentreFileMissingInTheChosenFolderReachesTheCaller) {
  auto db = tKostenstellenDB::Create(0);
  QString start;
  DialogScript script({ChooseFolder(folder, &start)});
  try {
    // The master-data folder holds no MASCHINE.DAT, so the exception reaches the caller with the
    // full path in its message.
    db->Import();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Die Datei ") + folder +
                               QStringLiteral("MASCHINE.DAT wurde nicht gefunden.Datenbankkonvertierung wird abgebrochen."));
  }
}

TEST_F(Import60Ui, TheProgressWindowStaysOnTopShowsItsLineAndCanBeCancelled) {
  tImportAnzeigeUi a;
  // With a total of 4 steps, each step moves the bar by 25 percent.
  a.Start(QStringLiteral("Kostenstellen werden übernommen..."), 4);
  TDlgRunning* r = DlgRunning();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r, a.Running.get());
  EXPECT_TRUE(r->isVisible());
  EXPECT_TRUE(r->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(r->windowTitle(), QStringLiteral("Bitte warten ..."));
  EXPECT_EQ(r->Label1->text(), QStringLiteral("Kostenstellen werden übernommen..."));
  EXPECT_EQ(r->Total, 4);
  EXPECT_TRUE(a.Step());
  EXPECT_EQ(r->Progress(), 25);
  r->CancelBtn->click();
  // After Cancel has been clicked, Step returns false.
  EXPECT_FALSE(a.Step());
}

TEST_F(Import60Ui, TheSharesWindowShowsEachPhaseAsARoundedShareOfTheWhole) {
  tImportAnzeigeUi a;
  a.StartAnteile();
  TDlgAnteil& d = *a.Anteile;
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Anteile"));
  EXPECT_EQ(d.size(), QSize(326, 137));
  EXPECT_EQ(d.pos(), QPoint(451, 13));
  EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(d.LblLesen->text(), QStringLiteral("Lesen"));
  EXPECT_EQ(d.LblErzeugen->pos(), QPoint(15, 60));
  EXPECT_EQ(d.LblSpeichern->text(), QStringLiteral("Speichern"));
  EXPECT_EQ(d.BarSpeichern->geometry(), QRect(100, 90, 200, 16));
  EXPECT_EQ(d.BarLesen->maximum(), 100);

  // Nothing timed yet: no share, no division.
  a.AddSpeichern(0);
  EXPECT_EQ(d.BarLesen->value() + d.BarErzeugen->value() + d.BarSpeichern->value(), 0);

  // With 30, 50 and 20 the total is 100, so the bars show the same numbers.
  a.AddLesen(30);
  a.AddErzeugen(50);
  a.AddSpeichern(20);
  EXPECT_EQ(d.Gesamt, 100);
  EXPECT_EQ(d.BarLesen->value(), 30);
  EXPECT_EQ(d.BarErzeugen->value(), 50);
  EXPECT_EQ(d.BarSpeichern->value(), 20);
  a.AddLesen(1);
  a.AddErzeugen(1);
  // Each bar is the phase's share of the whole, rounded: 31×100/103 ≈ 30.1 gives 30, 51×100/103 ≈
  // 49.5 gives 50 and 21×100/103 ≈ 20.4 gives 20.
  a.AddSpeichern(1);  // 31/103, 51/103, 21/103
  EXPECT_EQ(d.Lesen, 31);
  EXPECT_EQ(d.BarLesen->value(), 30);
  EXPECT_EQ(d.BarErzeugen->value(), 50);
  EXPECT_EQ(d.BarSpeichern->value(), 20);
  // Equal thirds: each rounded down, together about 100.
  TDlgAnteil thirds;
  thirds.AddLesen(1);
  thirds.AddErzeugen(1);
  thirds.AddSpeichern(1);
  // 1×100/3 ≈ 33.3 gives 33 for each bar, so the three add up to 99.
  EXPECT_EQ(thirds.BarLesen->value(), 33);
  EXPECT_EQ(thirds.BarSpeichern->value(), 33);
  // Only AddSpeichern refreshes the bars.
  thirds.AddLesen(97);
  // AddLesen changes the count but leaves the bar at 33 until AddSpeichern refreshes it.
  EXPECT_EQ(thirds.BarLesen->value(), 33);
}

namespace {

// Types the file name into the file dialog and opens it; Info receives what the dialog offers.
struct FileDialogInfo {
  QStringList filters;
  QString selectedFilter;
  QString suffix;
  QString directory;
  bool existingOnly = false;
};
// Reads the dialog's filters, suffix, folder and mode, then types the name into its fileNameEdit
// line edit.
DialogScript::Step ChooseFile(const QString& file, FileDialogInfo* info) {
  return [=](QDialog* d) {
    auto* fd = qobject_cast<QFileDialog*>(d);
    ASSERT_TRUE(fd);
    info->filters = fd->nameFilters();
    info->selectedFilter = fd->selectedNameFilter();
    info->suffix = fd->defaultSuffix();
    info->directory = fd->directory().absolutePath();
    info->existingOnly = fd->fileMode() == QFileDialog::ExistingFile;
    auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(edit);
    edit->setText(file);
    // The queued call makes the dialog accept only after this step has returned and its loop is
    // running again.
    QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
  };
}

// A clock that moves on by 3 ms at every reading.
class SteppingClock : public platform::VirtualClock {
 public:
  // Each reading advances the time by 3 ms, so every phase takes a time above zero and the total
  // is positive.
  qint64 Milliseconds() override {
    Advance(3);
    return VirtualClock::Milliseconds();
  }
};

}  // namespace

TEST_F(Import60Ui, TheWorkPlanFileIsChosenInTheFileDialogAndNamesTheOtherFiles) {
  WriteOldFile(Path("ABC1A.APL"), 2500, kKeyNummer, {Plan(1, 0)});
  // Only the first two files exist, so the third, named from the same prefix, is missing.
  WriteOldFile(Path("ABC2A.APL"), 1000, kKeyVorgang, {});
  auto db = OpenDb();

  // ABC2A.APL chosen, ABC3A.APL missing: the import stops before anything is read.
  FileDialogInfo info;
  {
    DialogScript script({ChooseFile(Path("ABC2A.APL"), &info)});
    try {
      AplanImport(db.get());
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      // The missing ABC3A.APL is named as the file not found, so choosing ABC2A.APL gives the
      // prefix ABC for all files.
      EXPECT_EQ(e.Message(), QStringLiteral("Die Datei ") + folder +
                                 QStringLiteral("ABC3A.APL wurde nicht gefunden.Datenbankkonvertierung wird abgebrochen."));
    }
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(info.filters, (QStringList{"Arbeitspläne *.APL (*.APL)", "Alle Dateien *.* (*)"}));
  EXPECT_EQ(info.selectedFilter, info.filters.first());
  EXPECT_EQ(info.suffix, QStringLiteral("APL"));
  // absolutePath has no trailing slash, so one is added before comparing with the calc folder.
  EXPECT_EQ(info.directory + u'/', kalk);
  // Only an existing file can be chosen.
  EXPECT_TRUE(info.existingOnly);

  // A name that is not that of a work-plan file is refused.
  masterdatasupport::WriteFile(Path("PLAN.APL"), "x");
  {
    DialogScript script({ChooseFile(Path("PLAN.APL"), &info)});
    AplanImport(db.get());
  }
  // A name outside the four named forms is refused with a message and nothing is imported.
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("Die Datei \"PLAN.APL\" ist keine Arbeitsplandatei (<Name>1A.APL, "
                                                "<Name>2A.APL, <Name>3A.APL oder <Name>BA.APL). Es wird nichts übernommen.")});
  // Cancelled: nothing.
  testsupport::presenter().clear();
  {
    DialogScript script({[](QDialog* d) { d->reject(); }});
    AplanImport(db.get());
  }
  // Cancelling the file dialog shows nothing.
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(Import60Ui, TheSharesOfAWorkPlanImportAddUpToAbout100) {
  std::vector<QByteArray> plaene;
  for (uint32_t i = 1; i <= 20; ++i) plaene.push_back(Plan(i, 0));
  WriteOldFile(Path("ABC1A.APL"), 2500, kKeyNummer, plaene);
  WriteOldFile(Path("ABC2A.APL"), 1000, kKeyVorgang, {});
  WriteOldFile(Path("ABC3A.APL"), 500, kKeyAblauf, {});
  auto db = OpenDb();
  SteppingClock clock;
  platform::setClock(&clock);
  // The import is built directly with the folder and prefix, so no file dialog is involved.
  tAplanImport imp(folder, db.get(), QStringLiteral("ABC"));
  int built = 0;
  // The builder is replaced by one that counts its calls and returns a plain record, one per plan.
  imp.Erzeuge = [&](const QByteArray&, tFieldDDFListe*, tVorgangsListe60&) -> std::unique_ptr<tDbObject> {
    ++built;
    return MakeStreamable<tParent>();
  };
  tImportAnzeigeUi anzeige;
  imp.Run(anzeige);
  // The real clock is put back before the results are checked.
  platform::setClock(nullptr);
  EXPECT_EQ(built, 20);
  ASSERT_TRUE(anzeige.Anteile);
  const TDlgAnteil& d = *anzeige.Anteile;
  EXPECT_GT(d.Gesamt, 0);
  // The total is the sum of the three phases.
  EXPECT_EQ(d.Gesamt, d.Lesen + d.Erzeugen + d.Speichern);
  const int sum = d.BarLesen->value() + d.BarErzeugen->value() + d.BarSpeichern->value();
  // Each bar is rounded on its own, so their sum may miss 100 by one either way.
  EXPECT_GE(sum, 99);
  EXPECT_LE(sum, 101);
  ASSERT_TRUE(anzeige.Running);
  EXPECT_EQ(anzeige.Running->Total, 20);
  // One step after the first record is read and one after each plan stored: the gauge ends
  // one step beyond the total and the bar shows its end.
  EXPECT_EQ(anzeige.Running->Done, 21);
  EXPECT_EQ(anzeige.Running->Balken->value(), 100);
}

namespace {

// Scans record numbers 1 to 99 in order and keeps only the objects that are T. Ownership of a
// match is moved into the result with release, and every other object is freed.
template <class T>
std::vector<std::unique_ptr<T>> Alle(tKalkDatenbank& db) {
  std::vector<std::unique_ptr<T>> out;
  for (int32_t nr = 1; nr < 100; ++nr) {
    std::unique_ptr<tDbObject> o = db.GetObject(nr, false);
    if (dynamic_cast<T*>(o.get())) out.emplace_back(static_cast<T*>(o.release()));
  }
  return out;
}

}  // namespace

TEST_F(Import60Ui, ChoosingAnyOfTheWorkPlanFilesImportsThePlansOfThatPrefix) {
  WriteOldFile(Path("ABC1A.APL"), 2500, kKeyNummer, {Plan(7, 3), Plan(8, 1)});
  WriteOldFile(Path("ABC2A.APL"), 1000, kKeyVorgang,
               {Vorgang(7, 1, 0, 4), Vorgang(7, 2, 0, 0), Vorgang(7, 3, 0, 0), Vorgang(7, 4, 0, 0), Vorgang(7, 5, 0, 0),
                Vorgang(8, 1, 0, 0)});
  WriteOldFile(Path("ABC3A.APL"), 500, kKeyAblauf, {});
  auto db = tArbeitsplanDB::Create(0);
  FileDialogInfo info;
  {
    DialogScript script({ChooseFile(Path("ABC1A.APL"), &info)});
    // The first import runs without a remark file, so its operations get no remark.
    db->Import();  // no ABCBA.APL: no remarks
    EXPECT_TRUE(script.Done());
  }
  // The remark file exists only for the second import, which is started from ABC2A.APL.
  WriteOldFile(Path("ABCBA.APL"), 8324, kKeyBemerkung, {Bemerkung(4, 3, "alt")});
  {
    DialogScript script({ChooseFile(Path("ABC2A.APL"), &info)});
    db->Import();
  }
  EXPECT_TRUE(Shown().isEmpty());
  auto plaene = Alle<calc::tArbeitsplan>(*db);
  // Each import brings the same two plans again, so there are four.
  ASSERT_EQ(plaene.size(), 4u);
  EXPECT_EQ(plaene[0]->GetChildCount(), 5);  // count 3, five consecutive operations
  EXPECT_EQ(plaene[1]->GetChildCount(), 1);
  EXPECT_EQ(plaene[2]->GetChildCount(), 5);
  auto ops = Alle<calc::tVorgang>(*db);
  // Each import brings six operations, twelve in all.
  ASSERT_EQ(ops.size(), 12u);
  auto text = [](const calc::tVorgang& v) { return v.GetBemerkung() ? v.GetBemerkung()->GetText() : QString(); };
  EXPECT_EQ(text(*ops[0]), QString());
  // The first operation found has no remark, while the seventh carries the remark read from
  // ABCBA.APL.
  EXPECT_EQ(text(*ops[6]), QStringLiteral("alt"));
}

TEST_F(Import60Ui, TheStandardOperationImportAsksForTheFolderStartingAtTheCalculationData) {
  WriteOldFile(Path("STDVOR2S.STD"), 1000, kKeyNummer, {StdVorgang(1, 0, 0), StdVorgang(2, 1, 0)});
  WriteOldFile(Path("STDVOR3S.STD"), 500, kKeyStdAblauf, {StdAblauf(2, 1)});
  auto db = tArbeitsvorgangsDB::Create(0);
  QString start;
  DialogScript script({ChooseFolder(folder, &start)});
  db->Import();
  EXPECT_TRUE(script.Done());
  // Unlike the cost-centre import, this dialog starts in the calculation-data folder.
  EXPECT_EQ(start, kalk);
  auto ops = Alle<calc::tVorgang>(*db);
  ASSERT_EQ(ops.size(), 2u);
  // The second standard operation gets the one sequence entry from STDVOR3S.STD as its child.
  EXPECT_EQ(ops[1]->GetChildCount(), 1);
  EXPECT_TRUE(Shown().isEmpty());
}
