// The language project editor, its component on a form, the language choice and the text
// search tool, driven offscreen through their controls.
#include "base/ui/languageprojecteditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <map>

#include "base/settings/breloxinifile.h"
#include "base/lang/languagefile.h"
#include "base/registerclasses.h"
#include "base/text/codepage.h"
#include "base/text/searchtool.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"

using langproject::tRange;
using langproject::tRangeItem;

namespace {

// Without wildcards every pattern character is literal, so '.', '*', '?' and regular expression
// symbols match only themselves. Whole word needs a word boundary on both sides, and ignoring case
// also covers umlauts such as ö and Ö.
TEST(SearchTool, LiteralPatternsWithOptions) {
  struct Case {
    const char* pattern;
    bool matchCase;
    bool wholeWord;
    const char* text;
    bool found;
  };
  const Case cases[] = {
      {"a.b", false, true, "x a.b y", true},  {"a.b", false, true, "x axb y", false},
      {"a.b", false, true, "xa.by", false},   {"*", false, false, "ohne", false},
      {"*", false, false, "mit * Stern", true}, {"?", false, false, "ja?", true},
      {"öffnen", false, false, "Datei ÖFFNEN", true}, {"öffnen", true, false, "Datei ÖFFNEN", false},
      {"(x)[y]{z}|^$+\\", false, false, "a(x)[y]{z}|^$+\\b", true},
  };
  tSearchTool tool;
  for (const Case& c : cases) {
    tool.SetPattern(QString::fromUtf8(c.pattern));
    tool.SetCaseSensitive(c.matchCase);
    tool.SetWholeWord(c.wholeWord);
    EXPECT_EQ(tool.Find(QString::fromUtf8(c.text)), c.found) << c.pattern << " in " << c.text;
  }
  tool.SetCaseSensitive(false);
  tool.SetWholeWord(true);
  tool.SetPattern(QStringLiteral("a.b"));
  // A case-insensitive pattern is stored uppercased and escaped, and whole word adds \b on both
  // sides.
  EXPECT_EQ(tool.ExpressionText(), QStringLiteral("\\bA\\.B\\b"));
  EXPECT_TRUE(tool.Find(QStringLiteral("zz a.b")));
  // MatchPos counts from 1: the 'a' at zero-based index 3 of "zz a.b" gives 4.
  EXPECT_EQ(tool.MatchPos, 4);
  EXPECT_EQ(tool.MatchLen, 3);
  // Find has built the expression, and setting the same pattern again does not mark it for
  // rebuilding.
  EXPECT_FALSE(tool.IsDirty());
  tool.SetPattern(QStringLiteral("a.b"));  // unchanged: stays built
  EXPECT_FALSE(tool.IsDirty());
  tool.SetWildcards(true);
  tool.SetWholeWord(false);
  tool.SetPattern(QStringLiteral("a*c?"));
  // With wildcards on, '*' becomes ".*" and '?' becomes ".". In "abbbcd" the final "C." matches
  // "cd".
  EXPECT_EQ(tool.ExpressionText(), QStringLiteral("A.*C."));
  EXPECT_TRUE(tool.Find(QStringLiteral("abbbcd")));
}

// Each test gets a fresh program folder holding the project BRELOX.dlp, its range files in lang/
// and an app.ini, and the editor services point at that folder.
class LanguageEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is cleared and filled again so that the project and its items can be written
    // and read as streamed objects.
    ClearStreamRegistry();
    RegisterBaseClasses();
    testsupport::presenter().clear();
    dir_ = tmp_.path() + QLatin1Char('/');
    tLanguageEditorServices s;
    // The services read dir_ when called, which lets the last test move the program folder in each
    // round.
    s.ProgramDirectory = [this] { return dir_; };
    s.LanguagePath = [this] { return dir_ + QStringLiteral("lang/"); };
    s.IndexColor = [](int index) { return index == 1 ? 0x000000FFu : 0x0000FF00u; };
    SetLanguageEditorServices(std::move(s));
    SetAppIniFileFactory([this] { return std::make_unique<tBreloxIniFile>(nullptr, dir_ + QStringLiteral("app.ini")); });
    // Needed for the F3 shortcut. Components created while redirection is off are not hooked, as
    // the end of the shortcut test shows.
    SetKeyboardRedirection(true);
    QDir(dir_).mkdir(QStringLiteral("lang"));
    writeProject();
  }
  void TearDown() override {
    SetLanguageEditorServices({});
    SetAppIniFileFactory({});
    testsupport::presenter().clear();
    ClearStreamRegistry();
  }
  // Builds a project with language 0 and language 1, whose file name is englishFile, plus two
  // ranges. The language 0 file is given with a full path. The compile test expects the relative
  // name of language 1 to end up in the program folder.
  void writeProject(const QString& englishFile = QStringLiteral("TEST.044")) {
    tLanguageProject project;
    project.Languages->Insert(std::unique_ptr<tStreamable>(new tLanguage(0, QStringLiteral("c:\\x\\TEST.049"))));
    project.Languages->Insert(std::unique_ptr<tStreamable>(new tLanguage(1, englishFile)));
    project.Ranges->Insert(std::unique_ptr<tStreamable>(new tRange(QStringLiteral("Dialoge"), QStringLiteral("c:\\alt"))));
    project.Ranges->Insert(std::unique_ptr<tStreamable>(new tRange(QStringLiteral("Meldungen"), QString())));
    tTVFileStream s(dir_ + QStringLiteral("BRELOX.dlp"), tTVFileStream::ModeCreate);
    // The file starts with the header string, followed by the streamed project. Status 0 means
    // both writes went through.
    s.WriteLongStr(QByteArray(kLanguageProjectHeader));
    s.Put(&project);
    ASSERT_EQ(s.GetStatus(), 0);

    // E2 has no text for language 1 and E3 belongs to another category. M1 has no category at all,
    // which is what the editor lists when no categories are given.
    tRangeItems dialoge;
    dialoge.AddItem(item("E1", "Dateidialog", "Öffnen", "Open"));
    dialoge.AddItem(item("E2", "Dateidialog", "Schließen", ""));
    dialoge.AddItem(item("E3", "Anderes", "Drucken", "Print"));
    SaveRangeProject(rangeFile("Dialoge"), &dialoge);
    tRangeItems meldungen;
    meldungen.AddItem(item("M1", "", "Fehler a.b", "Error"));
    SaveRangeProject(rangeFile("Meldungen"), &meldungen);
  }
  static std::unique_ptr<tRangeItem> item(const char* name, const char* cat, const char* de, const char* en) {
    auto i = std::make_unique<tRangeItem>(QString::fromUtf8(name), QString::fromUtf8(cat));
    i->AddLanguageItem(0, QString::fromUtf8(de));
    // An empty translation is left out rather than stored as an empty text.
    if (*en) i->AddLanguageItem(1, QString::fromUtf8(en));
    return i;
  }
  QString rangeFile(const char* name) const { return dir_ + QStringLiteral("lang/") + QLatin1String(name) + ".dri"; }
  // With both languages stored, the editor opens without asking. The first-start test leaves them
  // out and gets the selection dialog.
  void storeLanguages(const char* display, const char* edit) {
    tBreloxIniFile ini(nullptr, dir_ + QStringLiteral("app.ini"));
    ini.WriteString(QStringLiteral("DlgLanguageProjectEditor"), QStringLiteral("Anzeigesprache"), QLatin1String(display));
    ini.WriteString(QStringLiteral("DlgLanguageProjectEditor"), QStringLiteral("Bearbeitungssprache"), QLatin1String(edit));
  }
  std::unique_ptr<tDlgLanguageProjectEditor> editor(std::optional<QStringList> categories) {
    return std::make_unique<tDlgLanguageProjectEditor>(dir_ + QStringLiteral("BRELOX.dlp"), categories);
  }
  // Writing into column 1 of the tree counts as an edit: the title gets the changed mark and the
  // cell loses its fallback colour.
  void editCell(tDlgLanguageProjectEditor& e, int row, const QString& text) {
    e.VTItems->topLevelItem(row)->setText(1, text);
  }

  QTemporaryDir tmp_;
  QString dir_;
};

// Only E1 and E2 carry the category Dateidialog. Column 0 shows the display language and column 1
// the edit language. E2 has no English text, so its German one is shown there in colour.
TEST_F(LanguageEditorTest, ShowsTheEntriesOfTheCategoriesWithFallBackAndColour) {
  storeLanguages("049", "044");
  auto e = editor(QStringList{QStringLiteral("Dateidialog")});
  EXPECT_EQ(e->windowTitle(), QStringLiteral("Sprachprojekt bearbeiten - BRELOX (Dateidialog)"));
  EXPECT_EQ(e->Infos().size(), 1u);  // the range without such entries is not kept
  ASSERT_EQ(e->RowCount(), 2);
  EXPECT_EQ(e->PanelStatus->text(), QStringLiteral("2 Einträge"));
  EXPECT_EQ(e->VTItems->headerItem()->text(0), QStringLiteral("Deutsch"));
  EXPECT_EQ(e->VTItems->headerItem()->text(1), QStringLiteral("Englisch"));
  EXPECT_EQ(e->CellText(0, 1), QStringLiteral("Open"));
  EXPECT_FALSE(e->CellColoured(0, 1));
  EXPECT_EQ(e->CellText(1, 1), QStringLiteral("Schließen"));
  EXPECT_TRUE(e->CellColoured(1, 1));
  EXPECT_EQ(e->VTItems->topLevelItem(1)->background(1).color(), QColor(0, 255, 0));

  // With no categories only entries without a category are shown, here M1. Several categories
  // leave the title without a category name.
  auto none = editor(std::nullopt);
  EXPECT_EQ(none->windowTitle(), QStringLiteral("Sprachprojekt bearbeiten - BRELOX (nicht zugeordnet)"));
  ASSERT_EQ(none->RowCount(), 1);
  EXPECT_EQ(none->CellText(0, 0), QStringLiteral("Fehler a.b"));
  auto several = editor(QStringList{QStringLiteral("Dateidialog"), QStringLiteral("Anderes")});
  EXPECT_EQ(several->windowTitle(), QStringLiteral("Sprachprojekt bearbeiten - BRELOX"));
  EXPECT_EQ(several->RowCount(), 3);
}

TEST_F(LanguageEditorTest, EditsAreSavedWithBackupsAndSettingsAreKept) {
  storeLanguages("049", "044");
  {
    auto e = editor(QStringList{QStringLiteral("Dateidialog")});
    editCell(*e, 1, QStringLiteral("Close"));
    EXPECT_TRUE(e->windowTitle().endsWith(QStringLiteral(" [geändert]")));
    EXPECT_FALSE(e->CellColoured(1, 1));
    testsupport::presenter().enqueue(7);  // "wirklich speichern?" No
    EXPECT_FALSE(e->SaveEntries(true));
    // Declining the question writes nothing, not even the backup.
    EXPECT_FALSE(QFile::exists(rangeFile("Dialoge").replace(".dri", ".~dri")));
    testsupport::presenter().enqueue(6);
    EXPECT_TRUE(e->SaveEntries(true));
    EXPECT_FALSE(e->IsModified());
    EXPECT_FALSE(e->windowTitle().contains(QStringLiteral("geändert")));
    // With backups on, the old range file is kept as .~dri beside the new one.
    EXPECT_TRUE(QFile::exists(dir_ + QStringLiteral("lang/Dialoge.~dri")));
    e->CBoxBackups->setChecked(false);
  }
  auto items = LoadRangeItems(rangeFile("Dialoge"));
  ASSERT_TRUE(items);
  EXPECT_EQ(items->GetItem(1)->GetText(1), QStringLiteral("Close"));
  EXPECT_EQ(items->GetItem(2)->GetText(1), QStringLiteral("Print"));  // other entries kept
  tBreloxIniFile ini(nullptr, dir_ + QStringLiteral("app.ini"));
  // The backup choice made in the dialog and the edit language can be read from app.ini
  // afterwards.
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("DlgLanguageProjectEditor"), QStringLiteral("Sicherheitskopien"), true));
  EXPECT_EQ(ini.ReadString(QStringLiteral("DlgLanguageProjectEditor"), QStringLiteral("Bearbeitungssprache"), {}),
            QStringLiteral("044"));
}

// Answering 2 to the save question on Cancel keeps the editor open. Answering 7 on OK closes it
// with result 1 and without saving, so the stored text is still Open.
TEST_F(LanguageEditorTest, ClosingAsksAndCancelKeepsTheEditorOpen) {
  storeLanguages("049", "044");
  auto e = editor(QStringList{QStringLiteral("Dateidialog")});
  e->show();
  editCell(*e, 0, QStringLiteral("Öffnen!"));
  testsupport::presenter().enqueue(2);
  QTest::mouseClick(e->BtnCancel, Qt::LeftButton);
  EXPECT_TRUE(e->isVisible());
  EXPECT_EQ(testsupport::presenter().texts().value(0),
            QStringLiteral("Daten wurden geändert. Einträge für die Bereiche speichern?"));
  testsupport::presenter().enqueue(7);
  QTest::mouseClick(e->BtnOk, Qt::LeftButton);
  EXPECT_FALSE(e->isVisible());
  EXPECT_EQ(e->result(), 1);
  EXPECT_EQ(LoadRangeItems(rangeFile("Dialoge"))->GetItem(0)->GetText(1), QStringLiteral("Open"));
}

// Declining to save makes the compile use the range files on disk, so entry 1 is still Open, not
// Auf. The output is named after the project's language 1 file, placed in the program folder, and
// holds the four entries of both ranges, counted from 1.
TEST_F(LanguageEditorTest, CompileAfterNoUsesTheStoredFiles) {
  storeLanguages("049", "044");
  auto e = editor(QStringList{QStringLiteral("Dateidialog")});
  int compiled = 0;
  e->OnCompiled = [&] { ++compiled; };
  editCell(*e, 0, QStringLiteral("Auf"));
  testsupport::presenter().enqueue(7);  // do not save
  e->Compile();
  EXPECT_EQ(compiled, 1);
  const QString target = dir_ + QStringLiteral("TEST.044");
  auto file = LoadLanguageFile(target);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->GetCount(), 4);
  EXPECT_EQ(file->GetText(1), QStringLiteral("Open"));
  EXPECT_EQ(file->GetText(2), QStringLiteral("Schließen"));  // no English text: the German one
  EXPECT_EQ(file->GetText(4), QStringLiteral("Error"));
  // Text 0 is the save question and text 1 the compile report.
  EXPECT_EQ(testsupport::presenter().texts().value(1),
            QStringLiteral("Sprachdatei \"") + target + QStringLiteral("\" (Sprache \"Englisch\") wurde gespeichert (4 Einträge)."));

  // A missing range file stops the compile with its message.
  QFile::remove(rangeFile("Meldungen"));
  testsupport::presenter().clear();
  testsupport::presenter().enqueue(7);  // the edit is still unsaved: asked again
  e->Compile();
  // OnCompiled runs only after a compile that succeeded, so the count stays at 1.
  EXPECT_EQ(compiled, 1);
  EXPECT_EQ(testsupport::presenter().texts().value(1),
            QStringLiteral("Fehler beim Erstellen der Sprachdatei.\rDie Einträge für den Bereich \"Meldungen\" konnten "
                           "nicht geladen werden (Datei \"") +
                rangeFile("Meldungen") + QStringLiteral("\")."));
}

// The last argument gives the direction, with true searching downwards. These searches ignore
// case: "schl" finds Schließen in the first column of row 1, and "print" finds Print in the second
// column of row 2.
TEST_F(LanguageEditorTest, SearchWalksCellsAndReportsAMiss) {
  storeLanguages("049", "044");
  auto e = editor(QStringList{QStringLiteral("Dateidialog"), QStringLiteral("Anderes")});
  EXPECT_TRUE(e->FindNext(QStringLiteral("schl"), false, false, true));
  EXPECT_EQ(e->VTItems->indexOfTopLevelItem(e->VTItems->currentItem()), 1);
  EXPECT_EQ(e->VTItems->currentColumn(), 0);
  EXPECT_TRUE(e->FindNext(QStringLiteral("print"), false, false, true));
  EXPECT_EQ(e->VTItems->indexOfTopLevelItem(e->VTItems->currentItem()), 2);
  EXPECT_EQ(e->VTItems->currentColumn(), 1);
  // The next request goes on after the last hit; going up finds the first row again.
  EXPECT_TRUE(e->FindNext(QStringLiteral("n"), false, false, false));
  EXPECT_EQ(e->VTItems->indexOfTopLevelItem(e->VTItems->currentItem()), 1);
  // A miss returns false and names the search text in a message.
  EXPECT_FALSE(e->FindNext(QStringLiteral("xyz"), false, false, true));
  EXPECT_EQ(testsupport::presenter().texts().value(0), QStringLiteral("Suchtext \"xyz\" wurde nicht gefunden."));
  // Through the find dialog.
  e->VTItems->setCurrentItem(e->VTItems->topLevelItem(0), 0);
  e->StartSearch();
  e->FindText->setText(QStringLiteral("open"));
  QTest::mouseClick(e->FindButton, Qt::LeftButton);
  EXPECT_EQ(e->VTItems->indexOfTopLevelItem(e->VTItems->currentItem()), 0);
  EXPECT_EQ(e->VTItems->currentColumn(), 1);
  e->FindDialog->hide();
}

// No languages are stored, so the language selection comes up as a modal dialog before the editor.
TEST_F(LanguageEditorTest, FirstStartAsksForLanguagesAndCancelCloses) {
  bool okEnabledSame = true;
  bool okEnabledDiff = false;
  // The selection dialog comes up first; choosing the same language keeps OK disabled. The
  // driver looks for it until it shows (loading the project may take a while).
  QTimer driver;
  // Polls every 5 ms until the selection dialog is the active modal window. It then reads the OK
  // state for equal and for differing languages, and cancels.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* sel = qobject_cast<tDlgSelectLanguages*>(QApplication::activeModalWidget());
    if (!sel) return;
    driver.stop();
    sel->CBoxDisplayLanguage->setCurrentIndex(0);
    sel->CBoxModifyLanguage->setCurrentIndex(0);
    okEnabledSame = sel->BtnOk->isEnabled();
    sel->CBoxModifyLanguage->setCurrentIndex(1);
    okEnabledDiff = sel->BtnOk->isEnabled();
    QTest::mouseClick(sel->BtnCancel, Qt::LeftButton);
  });
  driver.start(5);
  // After 30 seconds any modal window still open is rejected, so a dialog the driver never caught
  // ends the test instead of blocking it.
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) static_cast<QDialog*>(w)->reject();
  });
  safety.start(30000);
  // Cancelling the selection makes the whole call return false.
  EXPECT_FALSE(EditLanguageProject(dir_ + QStringLiteral("BRELOX.dlp"), QStringList{QStringLiteral("Dateidialog")}, {}));
  EXPECT_FALSE(okEnabledSame);
  EXPECT_TRUE(okEnabledDiff);
}

// The message chains the dialog, the range and the file name, separated by \r.
TEST_F(LanguageEditorTest, AMissingRangeFileFailsTheDialogWithTheRangeName) {
  QFile::remove(rangeFile("Meldungen"));
  EXPECT_FALSE(EditLanguageProject(dir_ + QStringLiteral("BRELOX.dlp"), std::nullopt, {}));
  EXPECT_EQ(testsupport::presenter().texts().value(0),
            QStringLiteral("Fehler bei der Anzeige des Dialogs (Sprachprojekt bearbeiten).\rFehler beim Laden der "
                           "Bereichseinträge für den Bereich \"Meldungen\".\rBereichseintragsdatei \"") +
                rangeFile("Meldungen") + QStringLiteral("\" konnte nicht geladen werden."));
}

// SetLanguageProject keeps only the file name. The project is then found in the program folder, as
// the F3 presses below show.
TEST_F(LanguageEditorTest, ShortcutOpensTheEditorOnlyWhenItCan) {
  storeLanguages("049", "044");
  QDialog form;
  auto* edit = new QLineEdit(&form);
  auto* component = new TLanguageProjectEditor(&form);
  component->Categories = QStringList{QStringLiteral("Dateidialog")};
  component->SetLanguageProject(QStringLiteral("c:\\irgendwo\\BRELOX.dlp"));
  EXPECT_EQ(component->GetLanguageProject(), QStringLiteral("BRELOX.dlp"));
  form.show();
  edit->setFocus();
  // F3 is pressed in a child edit of the form, so the form's component must pick it up there.
  QApplication::setActiveWindow(&form);

  // Whenever the editor shows, it is closed and its title noted.
  QString opened;
  // Checks every 5 ms for an editor as the active modal window. The 40 ms waits below give it time
  // to catch an editor that should not have opened.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* e = qobject_cast<tDlgLanguageProjectEditor*>(QApplication::activeModalWidget())) {
      opened = e->windowTitle();
      e->reject();
    }
  });
  closer.start(5);
  QTest::keyClick(edit, Qt::Key_F3);
  EXPECT_EQ(opened, QStringLiteral("Sprachprojekt bearbeiten - BRELOX (Dateidialog)"));

  opened.clear();
  QTest::keyClick(edit, Qt::Key_F3, Qt::ControlModifier);  // does not match F3
  QTest::qWait(40);
  EXPECT_TRUE(opened.isEmpty());

  // A disabled component ignores F3.
  component->Enabled = false;
  QTest::keyClick(edit, Qt::Key_F3);
  QTest::qWait(40);
  EXPECT_TRUE(opened.isEmpty());

  component->Enabled = true;
  // Without the project file, F3 opens nothing and shows no message.
  QFile::remove(dir_ + QStringLiteral("BRELOX.dlp"));
  QTest::keyClick(edit, Qt::Key_F3);
  QTest::qWait(40);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(testsupport::presenter().shown().empty());

  // Redirection affects only components created afterwards. The new one is not hooked, while the
  // existing one stays hooked until all editors are deactivated.
  SetKeyboardRedirection(false);
  TLanguageProjectEditor off(&form);
  EXPECT_FALSE(off.IsHooked());
  EXPECT_TRUE(component->IsHooked());
  DeactivateAllLanguageEditors();
  EXPECT_FALSE(component->IsHooked());
  off.setParent(nullptr);
}

// The files of the language project are found in any case: a program folder copied from
// another system may spell them "BRELOX.DLP", "DIALOGE.DRI" or "test.044". Each kind is
// written under the names of a case (with a marker) and read through the editor's own path.
TEST_F(LanguageEditorTest, ProjectFilesAreFoundInAnyCase) {
  // Gross is the German uppercase form. Gemischt lowercases and then capitalises the first letter
  // and each letter after a dot, so "BRELOX.dlp" becomes "Brelox.Dlp" and "test.044" becomes
  // "Test.044".
  enum class Form { Exakt, Gross, Gemischt };
  const auto spelling = [](const QString& name, Form form) {
    if (form == Form::Exakt) return name;
    if (form == Form::Gross) return UpperCaseGerman(name);
    QString s = name.toLower();
    for (int i = 0; i < s.size(); ++i)
      if (i == 0 || s[i - 1] == u'.') s[i] = s[i].toUpper();
    return s;
  };
  // A marker is written as its index in this list. Reading maps the index back through value(),
  // which gives an empty string for an index outside the list.
  const QStringList marken = {QString(), QStringLiteral("exakt"), QStringLiteral("gross"), QStringLiteral("gemischt")};
  std::map<QString, QString> written;  // file -> marker, for the compiled language file
  QByteArray project;                  // the project's bytes; its last byte is the unused flag
  // One kind of project file: the folder it lies in, how a file of one spelling is written with a
  // marker, and how the program is made to read it. Reading returns the marker found, or an empty
  // string. creates marks the kind the program writes itself when none is present.
  struct Art {
    QString name;    // as the project and the program name it
    QString folder;  // below the program folder
    std::function<void(const QString& file, const QString& marke)> write;
    std::function<QString()> read;
    bool creates;
  };
  const std::vector<Art> arten = {
      {QStringLiteral("BRELOX.dlp"), QString(),
       [&](const QString& f, const QString& m) {
         QByteArray b = project;
         // The last byte carries the marker's index, so the loaded project shows which spelling
         // was read.
         b[b.size() - 1] = static_cast<char>(marken.indexOf(m));
         QFile file(f);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(b);
       },
       [&] {
         // The component resolves the project name the way the program does, and a failure to load
         // counts as not found.
         TLanguageProjectEditor component(nullptr);
         try {
           return marken.value(LoadLanguageProject(component.ProjectFileName())->Reserved);
         } catch (const Exception&) {
           return QString();
         }
       },
       false},
      {QStringLiteral("Dialoge.dri"), QStringLiteral("lang/"),
       [&](const QString& f, const QString& m) {
         tRangeItems items;
         // The marker is the German text of the only entry, which the editor shows in its first
         // cell.
         items.AddItem(item("E1", "Dateidialog", m.toUtf8().constData(), "Open"));
         SaveRangeProject(f, &items);
       },
       [&] {
         try {
           auto e = editor(QStringList{QStringLiteral("Dateidialog")});
           const QString text = e->VTItems->topLevelItem(0)->text(0);
           // Saved where it was found: no second file beside it.
           editCell(*e, 0, QStringLiteral("Offen"));
           EXPECT_TRUE(e->SaveEntries(false));
           return text;
         } catch (const Exception&) {
           return QString();
         }
       },
       false},
      {QStringLiteral("test.044"), QString(),
       [&](const QString& f, const QString& m) {
         // Each seeded language file holds a single text, the marker. written maps the file's full
         // path to that marker.
         tLanguageFile file;
         file.AddText(m);
         SaveLanguageFile(f, &file);
         written[f] = m;
       },
       [&] {
         // The compile writes the language file. The compiled one is the match holding four texts,
         // and written gives the marker of the spelling it overwrote. A path never seeded yields a
         // default QString.
         editor(QStringList{QStringLiteral("Dateidialog")})->Compile();
         for (const QString& entry : QDir(dir_).entryList(QDir::Files)) {
           auto file = UpperCaseGerman(entry) == QStringLiteral("TEST.044") ? LoadLanguageFile(dir_ + entry) : nullptr;
           if (file && file->GetCount() == 4) return written[dir_ + entry];
         }
         return QString();
       },
       true},
  };
  // Each case lists the spellings to write and the marker expected back. An exact name wins over
  // an uppercase one, uppercase wins over mixed case, and with no file the read finds nothing.
  const struct {
    const char* label;
    std::vector<std::pair<Form, const char*>> files;
    const char* found;
  } faelle[] = {
      {"exact", {{Form::Exakt, "exakt"}, {Form::Gross, "gross"}}, "exakt"},
      {"upper", {{Form::Gross, "gross"}}, "gross"},
      {"mixed", {{Form::Gemischt, "gemischt"}}, "gemischt"},
      {"two candidates", {{Form::Gemischt, "gemischt"}, {Form::Gross, "gross"}}, "gross"},
      {"none", {}, ""},
  };
  const QString root = dir_;
  int n = 0;
  for (const Art& art : arten) {
    for (const auto& fall : faelle) {
      SCOPED_TRACE(art.name.toStdString() + ", " + fall.label);
      // A program folder of its own with the whole project, but for the kind's file.
      dir_ = root + QStringLiteral("%1/").arg(++n);
      ASSERT_TRUE(QDir().mkpath(dir_ + QStringLiteral("lang")));
      // The project names its language 1 file test.044 in lowercase, which is the name a created
      // file is expected under.
      writeProject(QStringLiteral("test.044"));
      storeLanguages("049", "044");
      // The project bytes are read once. Every round writes the same project, so only the marker
      // byte differs.
      if (project.isEmpty()) {
        QFile f(dir_ + QStringLiteral("BRELOX.dlp"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        project = f.readAll();
      }
      const QString folder = dir_ + art.folder;
      // Removes the kind's regular file so that only the spellings written below exist.
      // writeProject does not create test.044, so that removal may fail.
      ASSERT_TRUE(QFile::remove(folder + art.name) || art.name == QStringLiteral("test.044"));
      QStringList expected;
      for (const auto& [form, marke] : fall.files) {
        art.write(folder + spelling(art.name, form), QString::fromLatin1(marke));
        expected << spelling(art.name, form);
      }
      EXPECT_EQ(art.read(), QString::fromLatin1(fall.found));
      // Only the compile creates a file, and only when none was there, under the name the project
      // gives.
      if (art.creates && fall.files.empty()) expected << art.name;
      QStringList present;
      for (const QString& entry : QDir(folder).entryList(QDir::Files))
        if (UpperCaseGerman(entry) == UpperCaseGerman(art.name)) present << entry;
      present.sort();
      expected.sort();
      // No spelling may appear or vanish: the files that match the name ignoring case must be
      // exactly those written.
      EXPECT_EQ(present, expected);
      testsupport::presenter().clear();
    }
  }
}

}  // namespace
