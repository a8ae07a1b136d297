// The import of the work-method and influence-factor catalogues, run offscreen through the
// Import operations of their databases and through the progress dialogs themselves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "frame/dialogscript.h"
#include "masterdata/formula/allgemeineformel.h"
#include "masterdata/formula/tombelformel.h"
#include "masterdata/kalk/efg.h"
#include "masterdata/kalk/importroutinen.h"
#include "masterdata/kalk/stammdatenalt.h"
#include "masterdata/kalk/stammdatendb.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/kalksupport.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/grundliste.h"
#include "masterdata/stammapp.h"
#include "masterdata/standardliste.h"
#include "masterdata/stdtextsupport.h"
#include "masterdata/ui/dlgcodeeingabe.h"
#include "masterdata/ui/katalogimport.h"
#include "platform/clock.h"

using namespace kalktest;

namespace {

// A clock that moves one second on every reading, so the progress dialog pumps at every step.
class SteppingClock : public platform::VirtualClock {
 public:
  // Advancing before reading makes each reading 1000 ms later than the one before it, with no real
  // time passing.
  qint64 Milliseconds() override {
    Advance(1000);
    return VirtualClock::Milliseconds();
  }
};

// A work-method dialog whose message pump presses cancel at its N-th run.
class CancellingAV : public tDlgProgressAV {
 public:
  // The dialog clicks cancel at the at-th call of ProcessMessages, counted from 1. The count is
  // public as runs.
  CancellingAV(tKalkDatenbank* db, tGrundListe* liste, int at) : tDlgProgressAV(db, liste), at_(at) {}
  int runs = 0;

 protected:
  // This replaces the dialog's pump: every call only increments runs, and the cancel button is
  // clicked once, when runs reaches at_. With at 3, the first two calls do nothing.
  void ProcessMessages() override {
    if (++runs == at_) BtnCancel->click();
  }

 private:
  int at_;
};

// The influence-factor counterpart of CancellingAV, with its run counter kept private.
class CancellingEFG : public tDlgProgressEFG {
 public:
  CancellingEFG(tKalkDatenbank* db, tGrundListe* liste, int at) : tDlgProgressEFG(db, liste), at_(at) {}

 protected:
  void ProcessMessages() override {
    if (++runs_ == at_) BtnCancel->click();
  }

 private:
  int at_;
  int runs_ = 0;
};

// A line of a standard-text file: work method, number, addition, text, no factors, method code.
QByteArray StdLine(const char* av, const char* nr, const char* zusatz, const char* text, char art) {
  // Fields are 2+1+3+1+2+1+51 = 61 characters wide. leftJustified only pads, so a value longer
  // than its field shifts every field after it.
  QByteArray l = QByteArray(av).leftJustified(2, ' ') + ' ' + QByteArray(nr).leftJustified(3, ' ') + ' ' +
                 QByteArray(zusatz).leftJustified(2, ' ') + ' ' + QByteArray(text).leftJustified(51, ' ');
  // Nineteen blanks bring the line to 80 characters, so the method code is character 81.
  l += QByteArray(6 * 3 + 1, ' ');
  l += art;
  return l;
}

// Records of Size bytes whose short strings at the start are the given keys.
QByteArray FormelDatei(int size, std::initializer_list<QByteArray> keys) {
  // Each record holds a length byte at offset 0 and the key from offset 1, is zero elsewhere and
  // has 'E' in its last byte. The file is size times the number of keys long.
  QByteArray file;
  for (const QByteArray& k : keys) {
    QByteArray rec(size, '\0');
    rec[0] = static_cast<char>(k.size());
    rec.replace(1, k.size(), k);
    rec[size - 1] = 'E';
    file += rec;
  }
  return file;
}

class KatalogImport : public KalkFixture {
 protected:
  void SetUp() override {
    KalkFixture::SetUp();
    // The dictionary and time-kind access are installed before the master-data path is set and
    // before the UI is installed.
    SetClassDictionaryAccess(&stddict);
    SetZeitartAccess(&zeitarten);
    // The trailing slash lets file names be appended to folder directly.
    folder = dir.path() + QLatin1Char('/');
    masterdatasupport::SetStammPfad(app, folder);
    InstallMasterdataUi();
    // The provider is built after the path is set, on the same folder.
    provider = std::make_unique<tStammdatenAlt>(folder);
  }
  void TearDown() override {
    // Tests point the global clock at a SteppingClock on their own stack, so it has to be cleared
    // before that object is gone.
    platform::setClock(nullptr);
    // Every import runner of the five kinds and the code-entry factory are reset, so nothing
    // installed here reaches a later test.
    for (tImportArt a : {tImportArt::Standardvorgaenge, tImportArt::Kostenstellen, tImportArt::Arbeitsplaene,
                         tImportArt::Arbeitsverfahren, tImportArt::Einflussgroessen})
      SetImportRunner(a, {});
    SetCodeEingabeFactory({});
    provider.reset();
    SetZeitartAccess(nullptr);
    KalkFixture::TearDown();
  }
  // Work methods 01 (three standard texts, formulas for the first) and 02 (no standard-text
  // file).
  void WriteCatalogue() {
    // Only method 01 gets a standard-text file below, so 02 is the method that ends up without
    // texts.
    masterdatasupport::WriteFile(app.GetAVKatalogDatei(), "01 Montage\r\n02 Pr\x81" "fen\r\n");
    // The first line has the addition "A". The third line has method code 'A' where the others
    // have 'P'.
    masterdatasupport::WriteFile(app.GetStdTextDatei(QStringLiteral("01")),
                                 StdLine("01", "1", "A", "Schrauben eindrehen", 'P') + "\r\n" +
                                     StdLine("01", "2", "", "Teil einlegen", 'P') + "\r\n" +
                                     StdLine("01", "3", "", "Teil ablegen", 'A') + "\r\n");
    // The formula key is the code of the first text once it is wrapped as a tSTDText. The formula
    // records therefore carry that text's code, and the test expects only that text to get
    // formulas.
    std::unique_ptr<tStandardtext> first = ParseStandardtextZeile(QString::fromLatin1(StdLine("01", "1", "A", "Schrauben eindrehen", 'P')));
    ASSERT_TRUE(first);
    const QByteArray key = MakeStreamable<tSTDText>(uint8_t{0}, static_cast<const tStandardtext*>(first.get()))
                               ->GetCode()
                               .toLatin1();
    // Each formula file has one record, of size kTombelSatzSize and kAFormelSatzSize respectively.
    masterdatasupport::WriteFile(app.GetFormelDatei(QStringLiteral("01")), FormelDatei(kTombelSatzSize, {key}));
    masterdatasupport::WriteFile(app.GetAFormelDatei(QStringLiteral("01")), FormelDatei(kAFormelSatzSize, {key}));
  }
  // The records of class T of a database in record-number order (their children are records
  // of their own).
  template <class T>
  std::vector<std::unique_ptr<T>> Alle(tKalkDatenbank& db) {
    // Only record numbers 1 to 49 are scanned, so records further on are not returned.
    std::vector<std::unique_ptr<T>> out;
    for (int32_t nr = 1; nr < 50; ++nr) {
      std::unique_ptr<tDbObject> o = db.GetObject(nr, false);
      // Objects of another class, and empty results, fail the dynamic_cast and are freed when o
      // goes out of scope. A match is released and re-owned as T.
      if (dynamic_cast<T*>(o.get())) out.emplace_back(static_cast<T*>(o.release()));
    }
    return out;
  }
  bool ProgressShowing() const {
    // A dialog is found by its object name and counts only while visible, so a progress dialog
    // left open after an import fails the check.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && (w->objectName() == QStringLiteral("DlgProgressAV") ||
                             w->objectName() == QStringLiteral("DlgProgressEFG")))
        return true;
    return false;
  }
  QString folder;
  stdtexttest::TestDictionary stddict;
  stdtexttest::TestZeitarten zeitarten;
  // The catalogue, standard-text and formula file paths used below come from app, and follow the
  // folder set in SetUp.
  tStammApp app{tBreloxAppParams{}, {}, 0};
  std::unique_ptr<tStammdatenAlt> provider;
};

}  // namespace

TEST_F(KatalogImport, WorkMethodsComeWithTheirStandardTextsAndFormulas) {
  WriteCatalogue();
  auto db = tAVDB::Create(0);
  db->Import();
  // On failure the stream shows every message joined by '|'.
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
  EXPECT_FALSE(ProgressShowing());
  // Alle returns records in record-number order, so index 0 is method 01 and index 1 is method 02.
  auto alle = Alle<tArbeitsverfahren>(*db);
  ASSERT_EQ(alle.size(), 2u);
  EXPECT_EQ(alle[0]->Code, QStringLiteral("01"));
  EXPECT_EQ(alle[0]->Text, QStringLiteral("Montage"));
  // The three children are the three standard texts of method 01.
  EXPECT_EQ(alle[0]->GetChildCount(), 3);
  // The texts and formulas are records of their own below their owners.
  auto texte = Alle<tSTDText>(*db);
  ASSERT_EQ(texte.size(), 3u);
  EXPECT_EQ(texte[0]->Text, QStringLiteral("Schrauben eindrehen"));
  EXPECT_EQ(texte[2]->Text, QStringLiteral("Teil ablegen"));
  for (auto& t : texte) EXPECT_EQ(t->GetOwnerNo(), alle[0]->GetRecordNo());
  // Both formula records exist for the first text: it gets both formulas; the others none.
  EXPECT_EQ(texte[0]->Liste(2).Count(), 2);
  EXPECT_EQ(texte[1]->Liste(2).Count(), 0);
  auto tombel = Alle<tTombelFormel>(*db);
  auto allgemein = Alle<tAllgemeineFormel>(*db);
  ASSERT_EQ(tombel.size(), 1u);
  ASSERT_EQ(allgemein.size(), 1u);
  EXPECT_EQ(tombel[0]->GetOwnerNo(), texte[0]->GetRecordNo());
  EXPECT_EQ(allgemein[0]->GetOwnerNo(), texte[0]->GetRecordNo());
  // No standard-text file: stored without texts.
  EXPECT_EQ(alle[1]->Text, QStringLiteral("Prüfen"));
  EXPECT_EQ(alle[1]->GetChildCount(), 0);
}

TEST_F(KatalogImport, CancellingKeepsTheWorkMethodsStoredAndTheOneInHandWithItsTextsSoFar) {
  WriteCatalogue();
  auto db = tAVDB::Create(0);
  SteppingClock clock;
  // With the stepping clock, every step of the dialog reaches the overridden pump, so the run
  // count is exact.
  platform::setClock(&clock);
  tAVListe liste(100, 50);
  bool ok = false;
  // The list is loaded and the dialog is driven directly instead of through Import, so the
  // cancelling subclass can be used.
  liste.LoadFromFile(app.GetAVKatalogDatei(), false, ok);
  ASSERT_EQ(liste.Count(), 2);
  // Runs: 1 position of method 01, 2 and 3 after its first and second text: cancelled there.
  CancellingAV dlg(db.get(), &liste, 3);
  dlg.Execute();
  EXPECT_EQ(dlg.Abbruch, 1);
  auto alle = Alle<tArbeitsverfahren>(*db);
  // Method 02 is never reached, so only 01 is stored.
  ASSERT_EQ(alle.size(), 1u);
  EXPECT_EQ(alle[0]->GetChildCount(), 2);
  auto texte = Alle<tSTDText>(*db);
  ASSERT_EQ(texte.size(), 2u);
  // The first text was imported before the cancel and keeps both of its formulas.
  EXPECT_EQ(texte[0]->Liste(2).Count(), 2);
}

TEST_F(KatalogImport, FailuresAreShownUnderTheHeadingAndCloseTheDialog) {
  auto db = tAVDB::Create(0);
  // An empty catalogue.
  masterdatasupport::WriteFile(app.GetAVKatalogDatei(), "");
  db->Import();
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("Fehler beim Importieren der Arbeitsverfahren.\n\r"
                                                "Keine Arbeitsverfahren zum Importieren gefunden.")});
  EXPECT_FALSE(ProgressShowing());
  // Clearing the presenter makes Shown() reflect only the next step.
  testsupport::presenter().clear();

  // A failing insert ends the import with its message; what was stored before stays.
  WriteCatalogue();
  // A database created with -2 fails on insert, with a message containing "schreibgeschützt".
  auto ro = tAVDB::Create(-2);
  ro->Import();
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Fehler beim Importieren der Arbeitsverfahren.\n\r")));
  EXPECT_TRUE(Shown()[0].contains(QStringLiteral("schreibgeschützt")));
  EXPECT_FALSE(ProgressShowing());
  // The first database, whose import failed on the empty catalogue, is still empty.
  EXPECT_TRUE(Alle<tArbeitsverfahren>(*db).empty());
  testsupport::presenter().clear();

  // A nil database.
  AVImport(nullptr);
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_TRUE(Shown()[0].contains(QStringLiteral("Ungültige Arbeitsverfahrendatenbank.")));
}

TEST_F(KatalogImport, ARemarkFileThatCannotBeOpenedRaisesText1014) {
  WriteCatalogue();
  // The remark file is filled with 3000 'x' bytes.
  masterdatasupport::WriteFile(folder + QStringLiteral("bemerk.dat"), QByteArray(3000, 'x'));
  auto db = tAVDB::Create(0);
  db->Import();
  ASSERT_FALSE(Shown().isEmpty());
  EXPECT_TRUE(Shown().last().startsWith(QStringLiteral("Fehler beim Importieren der Arbeitsverfahren.\n\r")));
  EXPECT_TRUE(Shown().last().contains(GetLanguageText(1014))) << Shown().last().toStdString();
  // A contains check on an empty text would always pass, so the text is required to be non-empty.
  EXPECT_FALSE(GetLanguageText(1014).isEmpty());
  EXPECT_TRUE(Alle<tArbeitsverfahren>(*db).empty());
}

TEST_F(KatalogImport, InfluenceFactorsGoIntoOneCategoryPerRunOrNowhereWhenCancelled) {
  masterdatasupport::WriteFile(app.GetEFGKatalogDatei(), "01 Gewicht\r\n02 L\x84nge\r\n03 Weg\r\n");
  auto db = tEFGDB::Create(0);
  // Each run adds a new category holding all three factors: two runs give 2 categories and 6
  // factors.
  db->Import();
  db->Import();
  EXPECT_TRUE(Shown().isEmpty());
  auto alle = Alle<tEFGKategorie>(*db);
  ASSERT_EQ(alle.size(), 2u);
  for (auto& k : alle) {
    EXPECT_EQ(k->Text, QStringLiteral("Allgemeine Einflußgrößen"));
    EXPECT_EQ(k->GetChildCount(), 3);
  }
  auto efgs = Alle<tEFG>(*db);
  ASSERT_EQ(efgs.size(), 6u);
  EXPECT_EQ(efgs[0]->Code, QStringLiteral("01"));
  EXPECT_EQ(efgs[1]->Text, QStringLiteral("Länge"));
  // Factor index 3 is the first factor of the second run, so it belongs to the second category.
  EXPECT_EQ(efgs[3]->GetOwnerNo(), alle[1]->GetRecordNo());

  SteppingClock clock;
  platform::setClock(&clock);
  tEFGListe liste(100, 50);
  bool ok = false;
  liste.LoadFromFile(app.GetEFGKatalogDatei(), false, ok);
  // Cancelling at the second pump leaves the category count at 2, so the cancelled run stored no
  // category.
  CancellingEFG dlg(db.get(), &liste, 2);
  dlg.Execute();
  EXPECT_EQ(dlg.Abbruch, 1);
  EXPECT_EQ(Alle<tEFGKategorie>(*db).size(), 2u);

  // An empty catalogue through EFGImport gives its own heading and message, and the dialog is
  // closed afterwards.
  masterdatasupport::WriteFile(app.GetEFGKatalogDatei(), "");
  EFGImport(db.get());
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("Fehler beim Importieren der Einflußgrößen.\n\r"
                                                "Keine Einflußgrößen zum Importieren gefunden.")});
  EXPECT_FALSE(ProgressShowing());
}
