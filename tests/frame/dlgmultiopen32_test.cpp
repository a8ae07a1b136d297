// The multi-select open dialog, driven through its controls offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "base/text/fileroutines.h"
#include "base/ui/languageprojecteditor.h"
#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "dialogscript.h"
#include "frame/ui/dlgmultiopen32.h"
#include "frame/grepbase.h"
#include "framesupport.h"

namespace {

// SetUp loads the language file and clears the message presenter. It then creates five files of
// known size and an empty sub-folder in a fresh temporary folder, so every test starts from the
// same listing.
class OpenDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    framesupport::RegisterClassesOnce();
    // The expected captions and messages below are built with GetLanguageText from this same file,
    // so they match whatever its texts are.
    OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
    testsupport::presenter().clear();
    dir_ = tmp_.path() + QLatin1Char('/');
    // b.txt is created before a.txt, so a listing in name order differs from creation order. Sizes
    // 10, 3000 and 5000 for a.txt, b.txt and c.dat make size order equal name order for those
    // three.
    write("b.txt", 3000);
    write("a.txt", 10);
    write("c.dat", 5000);
    write("d.kws", 1);
    write("z.doc", 1);
    QDir(dir_).mkdir(QStringLiteral("sub"));
  }
  // Clearing again keeps message texts of one test from showing up in the next.
  void TearDown() override { testsupport::presenter().clear(); }
  void write(const char* name, int size) {
    QFile f(dir_ + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
  }
  // A dialog shown non-modally on the temporary folder.
  std::unique_ptr<tDlgMultiOpen32> open(const QString& filter, const QString& fileName = QString()) {
    // Filter, InitialDir and FileName are all set before show(). Without a given name, FileName is
    // the folder plus "*.*", a mask rather than a file.
    auto dlg = std::make_unique<tDlgMultiOpen32>();
    dlg->Filter = filter;
    dlg->InitialDir = dir_;
    dlg->FileName = fileName.isEmpty() ? dir_ + QStringLiteral("*.*") : fileName;
    dlg->show();
    return dlg;
  }
  // Reads column 0 in row order, so the result reflects the list's current sorting.
  static QStringList listed(tDlgMultiOpen32& d) {
    QStringList r;
    for (int i = 0; i < d.ListModel()->rowCount(); ++i) r << d.ListModel()->item(i, 0)->text();
    return r;
  }
  // The edit gets focus first, so Return is handled by it the way a user's key press would be.
  static void enter(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  QTemporaryDir tmp_;
  QString dir_;
};

// The filter alternates descriptions and patterns with '|'. The "Texte" type carries two patterns
// joined by ';', and both appear in the name field and list together. The first click on column 1
// sorts by size ascending (10, 3000, 5000 bytes, the same as name order), the second click
// reverses it, and column 0 returns to name order.
TEST_F(OpenDialogTest, TwoPatternsOfOneTypeAreListedAndSortedTogether) {
  auto d = open(QStringLiteral("Texte|*.txt;*.dat|Alle|*.*"));
  EXPECT_EQ(d->windowTitle(), GetLanguageText(28));
  ASSERT_TRUE(d->LanguageProjectEditor);
  EXPECT_EQ(d->LanguageProjectEditor->Categories, QStringList{QStringLiteral("Dateidialog")});
  EXPECT_EQ(d->LanguageProjectEditor->ShortCut, QKeySequence(Qt::Key_F3));
  EXPECT_EQ(d->CurrentFolder(), dir_);
  EXPECT_EQ(d->EditFileName->text(), QStringLiteral("*.txt;*.dat"));
  EXPECT_EQ(listed(*d), (QStringList{"a.txt", "b.txt", "c.dat"}));
  // Column clicks: size ascending, then the same column again reverses.
  d->ListDetails->header()->sectionClicked(1);
  EXPECT_EQ(listed(*d), (QStringList{"a.txt", "b.txt", "c.dat"}));
  d->ListDetails->header()->sectionClicked(1);
  EXPECT_EQ(listed(*d), (QStringList{"c.dat", "b.txt", "a.txt"}));
  d->ListDetails->header()->sectionClicked(0);
  EXPECT_EQ(listed(*d), (QStringList{"a.txt", "b.txt", "c.dat"}));
  // Another type lists all files; the sub-folder (a plain directory) is not listed.
  d->CBoxFileType->setCurrentIndex(1);
  EXPECT_EQ(d->EditFileName->text(), QString());
  EXPECT_EQ(listed(*d), (QStringList{"a.txt", "b.txt", "c.dat", "d.kws", "z.doc"}));
  EXPECT_EQ(d->GetFilterIndex(), 1);
}

// The left label shows the count with text 865 while nothing is selected and with text 866 once
// rows are selected. The right label shows the listed files' total and then the free space.
TEST_F(OpenDialogTest, StatusLineShowsSelectionOrCountWithFreeSpace) {
  // One entry is counted in the singular, none and more in the plural.
  for (const auto& [filter, count] : {std::pair{"Daten|*.dat", "1 Eintrag"}, std::pair{"Keine|*.xyz", "0 Einträge"}})
    EXPECT_EQ(open(QString::fromUtf8(filter))->LblStatusLeft->text(), QString::fromUtf8(count));
  auto d = open(QStringLiteral("Texte|*.txt"));
  EXPECT_EQ(d->LblStatusLeft->text(), QStringLiteral("2") + GetLanguageText(865));
  QString total;
  // The two text files give 10 + 3000 = 3010 bytes. The expected text is formatted by the same
  // FileSizeToStr call, so only the bracketed free space is matched by pattern.
  FileSizeToStr(true, total, 3010);
  // "3010 Bytes (belegt, frei: 72.99 GB)": the free space in brackets.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(total) +
                                 QStringLiteral(" \\(belegt, frei: [0-9.,]+ (Bytes|KB|MB|GB)\\)$"))
                  .match(d->LblStatusRight->text())
                  .hasMatch())
      << d->LblStatusRight->text().toStdString();
  // Selecting row 1 (b.txt) switches both labels to the selection: its count with text 866 and
  // only its 3000 bytes. The name also goes into the edit field, and rename is enabled while both
  // delete controls stay disabled.
  d->ListSelection()->setCurrentIndex(d->ListModel()->index(1, 0), QItemSelectionModel::ClearAndSelect |
                                                                          QItemSelectionModel::Rows);
  EXPECT_EQ(d->LblStatusLeft->text(), QStringLiteral("1") + GetLanguageText(866));
  QString size;
  FileSizeToStr(true, size, 3000);
  EXPECT_EQ(d->LblStatusRight->text(), size);
  EXPECT_EQ(d->EditFileName->text(), QStringLiteral("b.txt"));
  EXPECT_TRUE(d->ActRename->isEnabled());
  EXPECT_FALSE(d->ActDelete->isEnabled());
  EXPECT_FALSE(d->BtnDelete->isEnabled());
}

// A fixed modification time lets the date column be compared with an exact dd.MM.yyyy hh:mm:ss
// text. Each of the first three columns must be at least as wide as its text's advance in the
// list's font.
TEST_F(OpenDialogTest, DetailsShowWholeNamesAndDatesInTheGermanForm) {
  write("EINE_RECHT_LANGE_BEISPIELSTUDIE.NVO", 10);
  const QDateTime stamp(QDate(2026, 12, 13), QTime(9, 5, 7));
  {
    QFile f(dir_ + QStringLiteral("EINE_RECHT_LANGE_BEISPIELSTUDIE.NVO"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
  }
  auto d = open(QStringLiteral("Studien|*.NVO"));
  ASSERT_EQ(listed(*d), QStringList{QStringLiteral("EINE_RECHT_LANGE_BEISPIELSTUDIE.NVO")});
  EXPECT_EQ(d->ListModel()->item(0, 2)->text(), QStringLiteral("13.12.2026 09:05:07"));
  for (int c = 0; c < 3; ++c) {
    const QString text = d->ListModel()->item(0, c)->text();
    EXPECT_GE(d->ListDetails->columnWidth(c), d->ListDetails->fontMetrics().horizontalAdvance(text)) << c;
  }
}

// A 123456-byte file gives a longer size text than the one-byte file. Together with the long
// names, this pushes the columns toward the screen width.
TEST_F(OpenDialogTest, DetailsShowEveryColumnWholeOnAScreenOf1280By800) {
  // Names as long as real studies get: the "Geändert am" column is still whole.
  write("Zeitstudie_Montage_Halle_3_Linie_2_Fruehschicht_2026.NVO", 123456);
  write("Zeitstudie_Lackiererei_Vorbehandlung_Spaetschicht.NVO", 1);
  auto d = open(QStringLiteral("Studien|*.NVO"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  // processEvents runs the events posted by the switch to details before anything is measured.
  d->SetViewStyle(vsReport);
  QApplication::processEvents();
  ASSERT_EQ(d->ListModel()->rowCount(), 2);
  EXPECT_EQ(d->ListModel()->headerData(2, Qt::Horizontal).toString(), GetLanguageText(848));
  EXPECT_LE(d->width(), 1280);
  EXPECT_LE(d->height(), 800);
  // The folder tree may scroll sideways as every folder tree does.
  EXPECT_EQ(testsupport::cutTexts(d.get(), {QStringLiteral("TreeFolders")}), QStringList());
}

// Triggering the details action must uncheck the other three view actions. The toolbar buttons
// follow the actions: clicking the list button checks the list action and unchecks details.
TEST_F(OpenDialogTest, DetailsViewIsTheOnlyCheckedEntry) {
  auto d = open(QStringLiteral("Alle|*.*"));
  d->ActLargeIcons->trigger();
  EXPECT_EQ(d->ViewStyle(), vsIcon);
  d->ActDetails->trigger();
  EXPECT_EQ(d->ViewStyle(), vsReport);
  for (QAction* a : {d->ActLargeIcons, d->ActSmallIcons, d->ActList}) EXPECT_FALSE(a->isChecked());
  EXPECT_TRUE(d->ActDetails->isChecked());
  EXPECT_TRUE(d->BtnDetails->isChecked());
  EXPECT_FALSE(d->BtnList->isChecked());
  QTest::mouseClick(d->BtnList, Qt::LeftButton);
  EXPECT_TRUE(d->ActList->isChecked());
  EXPECT_FALSE(d->ActDetails->isChecked());
}

// While MultiSelect is off, Ctrl+A selects at most one row. With it on, both text files are
// selected and the count uses text 866 for a selection. Double-clicking row 1 then accepts the
// dialog with b.txt's full path, even though two rows were selected.
TEST_F(OpenDialogTest, SelectAllNeedsMultiSelectAndDoubleClickTakesTheEntry) {
  auto d = open(QStringLiteral("Texte|*.txt"));
  d->ListDetails->setFocus();
  QTest::keyClick(d->ListDetails, Qt::Key_A, Qt::ControlModifier);
  EXPECT_LE(d->ListSelection()->selectedRows().size(), 1);
  d->MultiSelect = true;
  d->SetViewStyle(vsReport);
  QTest::keyClick(d->ListDetails, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(d->ListSelection()->selectedRows().size(), 2);
  EXPECT_EQ(d->LblStatusLeft->text(), QStringLiteral("2") + GetLanguageText(866));
  EXPECT_FALSE(d->ActRename->isEnabled());  // rename needs exactly one entry
  emit d->ListDetails->doubleClicked(d->ListModel()->index(1, 0));
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->GetFileName(), dir_ + QStringLiteral("b.txt"));
}

// A missing initial folder falls back to the root path, where the parent button is disabled
// because there is nothing above it.
TEST_F(OpenDialogTest, AMissingInitialFolderStartsAtTheRoot) {
  auto dlg = std::make_unique<tDlgMultiOpen32>();
  dlg->InitialDir = dir_ + QStringLiteral("gibtsnicht/");
  dlg->FileName = QStringLiteral("x.txt");
  dlg->show();
  EXPECT_EQ(dlg->CurrentFolder(), QDir::rootPath());
  EXPECT_TRUE(dlg->BtnParent->isEnabled() == false);
}

// Enter with a folder path opens that folder with a trailing slash, clears the name field and
// keeps the dialog open.
TEST_F(OpenDialogTest, EnterWithAFolderPathSwitchesFolderAndStaysOpen) {
  auto d = open(QStringLiteral("Alle|*.*"));
  write("sub/in.txt", 5);
  enter(d->EditFileName, dir_ + QStringLiteral("sub"));
  EXPECT_EQ(d->CurrentFolder(), dir_ + QStringLiteral("sub/"));
  EXPECT_EQ(d->EditFileName->text(), QString());
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(listed(*d), (QStringList{"in.txt"}));
  // The parent button goes back; a mask typed with Enter filters and keeps the dialog open.
  QTest::mouseClick(d->BtnParent, Qt::LeftButton);
  EXPECT_EQ(d->CurrentFolder(), dir_);
  enter(d->EditFileName, QStringLiteral("*.doc"));
  EXPECT_EQ(listed(*d), (QStringList{"z.doc"}));
  EXPECT_TRUE(d->isVisible());
  // A full path of an existing file closes with OK.
  enter(d->EditFileName, dir_ + QStringLiteral("a.txt"));
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->GetFileName(), dir_ + QStringLiteral("a.txt"));
}

// With FileMustExist, "fehlt" gets the type's extension appended, in the filter's upper case,
// before the check. The refusal message is texts 30, the full path, 31 and 32, one per line, and
// the dialog stays open. An existing "da" is accepted as da.KWS.
TEST_F(OpenDialogTest, MustExistChecksTheNameWithTheTypesExtension) {
  auto d = open(QStringLiteral("Daten|*.KWS"));
  d->FileMustExist = true;
  testsupport::presenter().clear();
  d->EditFileName->setText(QStringLiteral("fehlt"));
  QTest::mouseClick(d->BtnOk, Qt::LeftButton);
  EXPECT_TRUE(d->isVisible());
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_EQ(testsupport::presenter().texts()[0], GetLanguageText(30) + '\n' + dir_ + QStringLiteral("fehlt.KWS") +
                                                     '\n' + GetLanguageText(31) + '\n' + GetLanguageText(32));
  write("da.KWS", 1);
  d->EditFileName->setText(QStringLiteral("da"));
  QTest::mouseClick(d->BtnOk, Qt::LeftButton);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->GetFileName(), dir_ + QStringLiteral("da.KWS"));
}

// A full path into another folder is checked as typed. No extension is appended and no message
// appears.
TEST_F(OpenDialogTest, AFullPathConfirmedWithOkIsTakenAsItIs) {
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  const QString elsewhere = other.filePath(QStringLiteral("STUDIE.NVO"));
  QFile f(elsewhere);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  auto d = open(QStringLiteral("Studien|*.NVO"));
  d->FileMustExist = true;
  testsupport::presenter().clear();
  d->EditFileName->setText(elsewhere);
  QTest::mouseClick(d->BtnOk, Qt::LeftButton);
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join(u'|').toStdString();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->GetFileName(), elsewhere);
}

// CheckOk(false) refuses a mask, ".profile" and a bare "abc" under "*.*". With FileNotExist, the
// existing a.txt is refused with text 33 on the third line.
TEST_F(OpenDialogTest, OpenCheckRefusesMasksAndNamesWithoutExtension) {
  auto d = open(QStringLiteral("Alle|*.*"));
  for (const char* text : {"*.txt", ".profile", "abc"}) {
    d->EditFileName->setText(QLatin1String(text));
    EXPECT_FALSE(d->CheckOk(false)) << text;
  }
  d->FileNotExist = true;
  d->EditFileName->setText(QStringLiteral("a.txt"));
  testsupport::presenter().clear();
  EXPECT_FALSE(d->CheckOk(false));
  EXPECT_EQ(testsupport::presenter().texts().value(0),
            GetLanguageText(30) + '\n' + dir_ + "a.txt\n" + GetLanguageText(33) + '\n' + GetLanguageText(32));
}

// In faSave mode an existing a.txt causes a question. A queued answer of 7 makes CheckOk fail and
// 6 lets it pass; the question ends with text 34 instead of 32. A new name "neu" passes without a
// question and gets ".txt" appended.
TEST_F(OpenDialogTest, SaveAsksBeforeOverwriting) {
  auto d = std::make_unique<tDlgMultiOpen32>();
  d->Modus = faSave;
  d->Filter = QStringLiteral("Texte|*.txt");
  d->FileName = dir_ + QStringLiteral("a.txt");
  d->show();
  EXPECT_EQ(d->EditFileName->text(), QStringLiteral("a.txt"));
  EXPECT_EQ(listed(*d), (QStringList{"a.txt", "b.txt"}));
  testsupport::presenter().enqueue(7);
  EXPECT_FALSE(d->CheckOk(false));
  testsupport::presenter().enqueue(6);
  EXPECT_TRUE(d->CheckOk(false));
  EXPECT_EQ(testsupport::presenter().texts().value(0),
            GetLanguageText(30) + '\n' + dir_ + "a.txt\n" + GetLanguageText(33) + '\n' + GetLanguageText(34));
  d->EditFileName->setText(QStringLiteral("neu"));
  EXPECT_TRUE(d->CheckOk(false));
  EXPECT_EQ(d->GetFileName(), dir_ + QStringLiteral("neu.txt"));
}

// Editing the item's text renames the file on disk and copies the new name into the edit field. A
// name with a slash fails: the item text goes back to neu.txt, the message begins with text 500,
// the old path and text 867, and b.txt is left untouched.
TEST_F(OpenDialogTest, RenameInTheListRenamesTheFileOrReportsTheFailure) {
  auto d = open(QStringLiteral("Texte|*.txt"));
  d->ListSelection()->setCurrentIndex(d->ListModel()->index(0, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  d->ListModel()->item(0, 0)->setText(QStringLiteral("neu.txt"));
  EXPECT_TRUE(QFile::exists(dir_ + QStringLiteral("neu.txt")));
  EXPECT_FALSE(QFile::exists(dir_ + QStringLiteral("a.txt")));
  EXPECT_EQ(d->EditFileName->text(), QStringLiteral("neu.txt"));
  testsupport::presenter().clear();
  d->ListModel()->item(0, 0)->setText(QStringLiteral("b.txt/x"));
  EXPECT_EQ(d->ListModel()->item(0, 0)->text(), QStringLiteral("neu.txt"));
  const QString shown = testsupport::presenter().texts().value(0);
  EXPECT_TRUE(shown.startsWith(GetLanguageText(500) + '\n' + dir_ + "neu.txt\n" + GetLanguageText(867)));
  EXPECT_TRUE(QFile::exists(dir_ + QStringLiteral("b.txt")));
}

// Keeps files whose name begins with "a".
class NameGrep : public tGrepBaseClass32 {
 public:
  NameGrep() : tGrepBaseClass32(QStringLiteral("a"), {}, {}, 0, false, false) {}
  // Decides file by file. Of the fixture's text files only a.txt passes.
  bool MatchFile(const QString& f) override { return QFileInfo(f).fileName().startsWith('a'); }
};

// Execute shows the dialog modally, and the script acts inside it. The search handler runs once
// when the button is clicked, filters the list and sets Active. Refresh clears Active and lists
// everything again. After OK the component holds the chosen path, and its form's list is empty
// with the search button hidden.
TEST_F(OpenDialogTest, SearchButtonFiltersAndResetShowsAllAgain) {
  TWideFileDlg32 comp;
  NameGrep grep;
  int calls = 0;
  comp.SetGrep(&grep, [&](QObject*, tFileCollection32& files) {
    ++calls;
    grep.Search(files, true);
    grep.Active = true;
  });
  comp.Filter = QStringLiteral("Texte|*.txt");
  comp.InitialDir = dir_;
  comp.FileName = dir_ + QStringLiteral("*.txt");
  QStringList before, afterSearch, afterReset;
  bool searchVisible = false;
  {
  // The braces end this script and its timer before the second Execute. Left alive with no steps,
  // it would reject the next dialog it finds.
  DialogScript script({[&](QDialog* dlg) {
    auto* d = static_cast<tDlgMultiOpen32*>(dlg);
    before = listed(*d);
    searchVisible = d->BtnSearch->isVisible() && d->BtnSearch->isEnabled();
    QTest::mouseClick(d->BtnSearch, Qt::LeftButton);
    afterSearch = listed(*d);
    QTest::mouseClick(d->BtnRefresh, Qt::LeftButton);
    afterReset = listed(*d);
    d->EditFileName->setText(QStringLiteral("b.txt"));
    QTest::mouseClick(d->BtnOk, Qt::LeftButton);
  }});
  EXPECT_TRUE(comp.Execute());
  }
  EXPECT_TRUE(searchVisible);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(before, (QStringList{"a.txt", "b.txt"}));
  EXPECT_EQ(afterSearch, (QStringList{"a.txt"}));
  EXPECT_FALSE(grep.Active);
  EXPECT_EQ(afterReset, (QStringList{"a.txt", "b.txt"}));
  EXPECT_EQ(comp.FileName, dir_ + QStringLiteral("b.txt"));
  EXPECT_EQ(comp.Form()->ListModel()->rowCount(), 0);
  EXPECT_FALSE(comp.Form()->BtnSearch->isVisible());

  // Without a search event the button is hidden; cancelling empties the file name.
  comp.SetGrep(nullptr, nullptr);
  bool hidden = false;
  DialogScript cancel({[&](QDialog* dlg) {
    auto* d = static_cast<tDlgMultiOpen32*>(dlg);
    hidden = !d->BtnSearch->isVisibleTo(d);
    QTest::mouseClick(d->BtnCancel, Qt::LeftButton);
  }});
  EXPECT_FALSE(comp.Execute());
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(comp.FileName.isEmpty());
}

// An object already Active filters even the first listing. Refresh clears Active, as in the test
// above, so both text files return.
TEST_F(OpenDialogTest, ActiveSearchObjectFiltersEveryListing) {
  NameGrep grep;
  grep.Active = true;
  auto d = std::make_unique<tDlgMultiOpen32>();
  d->SetGrep(&grep, nullptr);
  d->Filter = QStringLiteral("Texte|*.txt");
  d->InitialDir = dir_;
  d->FileName = QStringLiteral("*.txt");
  d->show();
  EXPECT_EQ(listed(*d), (QStringList{"a.txt"}));
  QTest::mouseClick(d->BtnRefresh, Qt::LeftButton);
  EXPECT_EQ(listed(*d), (QStringList{"a.txt", "b.txt"}));
}

// Name is split off at the last dot, so "Bericht.neu.kws" keeps "Bericht.neu". The type text is
// the upper-cased extension followed by text 835. Sizes round up to whole KB: 1025 bytes gives 2
// KB, 1024 gives 1 KB and 0 gives 0 KB.
TEST(FileItem32, DisplayTexts) {
  framesupport::RegisterClassesOnce();
  OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
  QTemporaryDir tmp;
  QFile f(tmp.path() + QStringLiteral("/Bericht.neu.kws"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(1025, 'x'));
  f.close();
  tFileItem32 item{QFileInfo(f.fileName())};
  EXPECT_EQ(item.FullName(), QStringLiteral("Bericht.neu.kws"));
  // A path without a dot, whose file is never created, still gives its whole name back.
  EXPECT_EQ(tFileItem32(QFileInfo(tmp.path() + QStringLiteral("/LIESMICH"))).FullName(), QStringLiteral("LIESMICH"));
  EXPECT_EQ(item.Name, QStringLiteral("Bericht.neu"));
  EXPECT_EQ(item.Ext, QStringLiteral("kws"));
  EXPECT_EQ(item.GetSizeText(), QStringLiteral("2 KB"));
  EXPECT_EQ(item.GetTypeText(), QStringLiteral("KWS") + GetLanguageText(835));
  EXPECT_EQ(item.GetAttrText(), QStringLiteral("A"));
  item.Size = 1024;
  EXPECT_EQ(item.GetSizeText(), QStringLiteral("1 KB"));
  item.Size = 0;
  EXPECT_EQ(item.GetSizeText(), QStringLiteral("0 KB"));
}

}  // namespace
