// The search-path settings dialog, the filter editor and the directory chooser, driven
// through their controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "frame/ui/dlgpathsettings.h"
#include "frame/normpath.h"
#include "frame/passwordhash.h"
#include "frame/pathkinds.h"
#include "frame/product.h"
#include "frame/userlist.h"
#include "framesupport.h"

namespace {

// Each test gets a throw-away program tree with a two-setting path list and a logged-in user. The
// user's rights decide which controls the dialogs enable.
class PathDialogs : public ::testing::Test {
 protected:
  // The language file supplies the message texts that the assertions compare against. The lowered
  // hash count keeps user handling fast.
  void SetUp() override {
    framesupport::RegisterClassesOnce();
    SetPasswordHashIterations(1000);
    OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
    testsupport::presenter().clear();
    bin = tmp.path() + QStringLiteral("/prog/bin/");
    QDir().mkpath(bin);
    list = std::make_unique<TPathSettingList>(bin, kViewerProductNo);
    list->AddDefaultSetting();
    list->AddSetting(QStringLiteral("Halle"));
    list->SelectSetting(QStringLiteral("Grundeinstellungen"));
    // Only the folders of the kinds the viewer requires are created, so accepting the dialog
    // unchanged raises no creation question.
    for (int32_t kind : AllPathKinds())
      if (kind & GetRequiredKinds(kViewerProductNo)) QDir().mkpath(list->GetPath(kind)->Directory);
    users.AddNewUser(QStringLiteral("Anna"), QString());
    users.SetPasswordCheckFlag(true);
    users.SetCurrentUser(QStringLiteral("Anna"));
    // Anna starts with every right; SetPathRights then takes back the search-path ones where a
    // test needs that.
    users.FindUser(QStringLiteral("Anna"))->GetRights().CreateAllRights();
    // The source captures this, so it must be cleared before the fixture and its user list go
    // away.
    SetApplicationUserListSource([this] { return &users; });
  }
  void TearDown() override {
    // Clears the user-list source first, so nothing can reach the destroyed users through the
    // captured pointer.
    SetApplicationUserListSource({});
    CloseLanguageFile();
    SetPasswordHashIterations(kDefaultPasswordIterations);
    testsupport::presenter().clear();
  }
  // Sets sub-rights 1 and 2 of right 65536. The tests show that select alone enables only the
  // setting box, and change enables editing.
  void SetPathRights(bool select, bool change) {
    TRights& r = users.FindUser(QStringLiteral("Anna"))->GetRights();
    r.GetRight(65536)->SetSubRightValue(1, select);
    r.GetRight(65536)->SetSubRightValue(2, change);
  }
  QStringList Shown() const { return testsupport::presenter().texts(); }
  // Returns nullptr when the dialog has no row for that kind.
  static QLineEdit* DirectoryOf(tDlgPathSettings& dlg, int32_t kind) {
    for (const auto& row : dlg.Rows())
      if (row.Kind == kind) return row.Directory;
    return nullptr;
  }

  // The temporary folder and everything made inside it are removed with the fixture.
  QTemporaryDir tmp;
  QString bin;
  std::unique_ptr<TPathSettingList> list;
  TUserList users;
};

TEST_F(PathDialogs, OneRowPerRequiredKindWithFilterBoxesForFileKinds) {
  tDlgPathSettings dlg(*list, QStringLiteral("Grundeinstellungen"));
  std::vector<int32_t> kinds;
  for (const auto& row : dlg.Rows()) {
    kinds.push_back(row.Kind);
    EXPECT_TRUE(row.Description->isReadOnly());
    EXPECT_FALSE(row.Directory->isReadOnly());
    // Only kinds 2, 4, 16 and 32 get a filter box; the other rows have a null Filter.
    EXPECT_EQ(row.Filter != nullptr, row.Kind == 2 || row.Kind == 4 || row.Kind == 16 || row.Kind == 32);
  }
  // One row per required kind, in ascending order of kind.
  EXPECT_EQ(kinds, (std::vector<int32_t>{1, 2, 4, 16, 32, 2048, 4096, 8192}));
  EXPECT_EQ(dlg.Rows()[1].Filter->currentText(), QStringLiteral("NVO"));
  // Description column at least 150 wide, the folder field wide enough for about 45 characters,
  // the filter box and the button 15 and 110 to the right of it.
  const QRect dir = dlg.Rows()[1].Directory->geometry();
  // The row at index 1 is kind 2, the second row, placed at y 60.
  EXPECT_GE(dir.left(), 170);
  EXPECT_EQ(dir.top(), 60);
  EXPECT_EQ(dir.height(), 20);
  // The width is at least 300, or the advance of 45 'n' characters if that is larger.
  EXPECT_GE(dir.width(), std::max(300, dlg.fontMetrics().horizontalAdvance(QString(45, u'n'))));
  // QRect::right() is left + width − 1, so right() + 1 is the first pixel after the edit; the
  // filter sits 15 beyond it and the button 110 beyond it.
  EXPECT_EQ(dlg.Rows()[1].Filter->x(), dir.right() + 1 + 15);
  EXPECT_EQ(dlg.Rows()[1].PathButton->x(), dir.right() + 1 + 110);
  EXPECT_TRUE(dlg.CBoxSetting->isEnabled());
  EXPECT_TRUE(dlg.BtnNew->isEnabled());
  EXPECT_FALSE(dlg.BtnDelete->isEnabled());  // "Grundeinstellungen" cannot be deleted
  dlg.SettingChosen(QStringLiteral("Halle"));
  EXPECT_TRUE(dlg.BtnDelete->isEnabled());
  // Widening the dialog widens the directory edits and moves the controls right of them.
  dlg.show();
  const int before = dlg.width();
  // The requested width is clamped to the maximum, so the growth can be less than 40; the
  // assertion below requires some growth.
  dlg.resize(std::min(before + 40, dlg.maximumWidth()), dlg.height());
  // Lets the resize be handled, so the children are laid out again before they are measured.
  QApplication::processEvents();
  const int delta = dlg.width() - before;
  ASSERT_GT(delta, 0);
  // The edit takes the whole extra width, and the controls to its right shift by the same delta.
  EXPECT_EQ(dlg.Rows()[1].Directory->width(), dir.width() + delta);
  EXPECT_EQ(dlg.Rows()[1].Filter->x(), dir.right() + 1 + 15 + delta);
  EXPECT_EQ(dlg.Rows()[1].PathButton->x(), dir.right() + 1 + 110 + delta);
  EXPECT_EQ(dlg.minimumSize(), QSize(450, 300));
}

TEST_F(PathDialogs, SelectRightOnlySwitchesTheSettingAndChangesNothingElse) {
  SetPathRights(true, false);
  tDlgPathSettings dlg(*list, QStringLiteral("Grundeinstellungen"));
  EXPECT_TRUE(dlg.CBoxSetting->isEnabled());
  EXPECT_FALSE(dlg.BtnNew->isEnabled());
  EXPECT_FALSE(dlg.BtnDelete->isEnabled());
  EXPECT_TRUE(dlg.Rows()[0].Directory->isReadOnly());
  EXPECT_FALSE(dlg.Rows()[0].PathButton->isEnabled());
  EXPECT_FALSE(dlg.Rows()[1].Filter->isEnabled());
  // Without the change right the call adds nothing; the box keeps its two settings.
  dlg.NewSetting(QStringLiteral("Neu"));  // refused without the right to change
  EXPECT_EQ(dlg.CBoxSetting->count(), 2);
  dlg.SettingChosen(QStringLiteral("Halle"));
  // Accepting with only a new selection reports a change and makes Halle current, and the number
  // of settings stays the same.
  ASSERT_TRUE(dlg.TryAccept());
  EXPECT_TRUE(dlg.Changed());
  EXPECT_EQ(list->GetCurrentName(), QStringLiteral("Halle"));
  EXPECT_EQ(list->Count(), 2);
}

TEST_F(PathDialogs, WithoutRightsOnlyACloseButtonIsLeft) {
  SetPathRights(false, false);
  tDlgPathSettings dlg(*list, QStringLiteral("Grundeinstellungen"));
  EXPECT_FALSE(dlg.CBoxSetting->isEnabled());
  // With no rights the OK button is hidden, and Cancel carries the text that also labels the
  // filter editor's close button.
  EXPECT_TRUE(dlg.BtnOk->isHidden());
  EXPECT_EQ(dlg.BtnCancel->text(), GetLanguageText(328));
  EXPECT_FALSE(dlg.Changed());
}

// Blanks, dashes and any letter are ordinary in folder names; damage (a backslash, a control
// character) is refused and never offered for creation.
TEST_F(PathDialogs, FolderNamesWithBlanksDashesAndLettersAreTakenDamageIsRefused) {
  // The folder names hold a blank, an en dash and letters outside Latin-1. Each folder is created
  // first, so accepting asks nothing.
  for (const QString& good : {QStringLiteral("/stamm daten/"), QStringLiteral("/Studien 2023–2024/"),
                              QStringLiteral("/Łódź Studien/")}) {
    testsupport::presenter().clear();
    tDlgPathSettings dlg(*list, QStringLiteral("Grundeinstellungen"));
    const QString dir = tmp.path() + good;
    QDir().mkpath(dir);
    DirectoryOf(dlg, 1)->setText(dir);
    // On failure the presenter's texts are printed, joined by '|'.
    EXPECT_TRUE(dlg.TryAccept()) << Shown().join(u'|').toStdString();
    EXPECT_EQ(list->GetPath(1)->Directory, dir);
  }
  // A control character makes the path implausible.
  EXPECT_FALSE(IsPlausibleDirectory(QStringLiteral("/STAM") + QChar(1) + QStringLiteral("DAT/")));
  for (const QString& bad : {QStringLiteral("/S\\AMDAT/"), QStringLiteral("/home/anna/S\\AMDAT/")}) {
    testsupport::presenter().clear();
    tDlgPathSettings dlg(*list, QStringLiteral("Grundeinstellungen"));
    const QString dir = tmp.path() + bad;
    DirectoryOf(dlg, 1)->setText(dir);
    // The queued Yes is never used, because the dialog refuses before any creation question.
    testsupport::presenter().enqueue(platform::mrYes);  // would create the folder, were it asked
    EXPECT_FALSE(dlg.TryAccept());
    // Exactly two messages: the invalid-characters notice naming the kind's description, then the
    // three-line text.
    ASSERT_EQ(Shown().size(), 2);
    EXPECT_EQ(Shown()[0], QStringLiteral("Das Verzeichnis \"") + dir + QStringLiteral("\" für den Suchpfad \"") +
                              GetLanguageText(344) + QStringLiteral("\" enthält ungültige Zeichen."));
    EXPECT_EQ(Shown()[1], GetLanguageText(10) + QLatin1Char('\n') + GetLanguageText(11) + QLatin1Char('\n') +
                              GetLanguageText(12));
    // Nothing was created on disk, and the list keeps its old folder.
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_NE(list->GetPath(1)->Directory, dir);
  }
}

TEST_F(PathDialogs, MissingFolderIsCreatedAfterTheQuestion) {
  const QString dir = tmp.path() + QStringLiteral("/neu/studien/");
  {
    tDlgPathSettings dlg(*list, QStringLiteral("Grundeinstellungen"));
    DirectoryOf(dlg, 2)->setText(dir);
    // The first answer, No, leaves the folder uncreated and keeps the dialog open.
    testsupport::presenter().enqueue(platform::mrNo);
    EXPECT_FALSE(dlg.TryAccept());
    EXPECT_FALSE(QDir(dir).exists());
    EXPECT_TRUE(Shown()[0].startsWith(GetLanguageText(2) + QStringLiteral(" \"") + dir));
    testsupport::presenter().clear();
    // The second attempt gets Yes, so the dialog creates the whole missing chain and accepts.
    testsupport::presenter().enqueue(platform::mrYes);
    EXPECT_TRUE(dlg.TryAccept());
  }
  // The list is checked after the dialog is destroyed, so accepting wrote to the list directly.
  EXPECT_TRUE(QDir(dir).exists());
  EXPECT_EQ(list->GetPath(2)->Directory, dir);
}

// A path that differs from an existing folder only in the case of letters is damage: the
// dialog names the existing folder and offers no creation, whatever the answer would be. An
// empty path (one the start could not take back) is named as not set.
TEST_F(PathDialogs, AFolderInAnotherLetterCaseOrNoneIsNeverOfferedForCreation) {
  const QString daten = tmp.path() + QStringLiteral("/prog/bin/Daten/");
  ASSERT_TRUE(QDir().mkpath(daten));
  const QString studien = GetLanguageText(634);
  // Each case gives the typed path and the existing folder the message must name; an empty
  // existing folder means an empty path.
  const struct {
    QString dir;
    QString existing;  // empty: the path is empty
  } cases[] = {
      {tmp.path() + QStringLiteral("/pROG/bin/Daten/"), daten},
      {tmp.path() + QStringLiteral("/prog/BIN/daten/"), daten},
      {tmp.path() + QStringLiteral("/Prog/bin/Neu/"), tmp.path() + QStringLiteral("/prog/")},
      {QString(), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir.toStdString());
    testsupport::presenter().clear();
    tDlgPathSettings dlg(*list, QStringLiteral("Grundeinstellungen"));
    DirectoryOf(dlg, pathkind::Studien)->setText(c.dir);
    testsupport::presenter().enqueue(platform::mrYes);  // would create the folder, were it asked
    EXPECT_FALSE(dlg.TryAccept());
    ASSERT_EQ(Shown().size(), 2) << Shown().join(u'|').toStdString();
    if (c.existing.isEmpty())
      EXPECT_EQ(Shown()[0], GetLanguageText(7) + studien + QStringLiteral("\" ") + GetLanguageText(8) + QLatin1Char('\n') +
                                GetLanguageText(9));
    else
      EXPECT_EQ(Shown()[0], GetLanguageText(2) + QStringLiteral(" \"") + c.dir + u'"' + GetLanguageText(3) +
                                QStringLiteral(" \"") + studien + u'"' + GetLanguageText(4) +
                                QStringLiteral("\nEs gibt das Verzeichnis \"") + c.existing +
                                QStringLiteral("\", dessen Name sich nur in der Groß- und Kleinschreibung "
                                               "unterscheidet. Bitte wählen Sie das Verzeichnis neu."));
    // The temporary folder still holds only "prog", so no folder spelt in another case was made.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("prog")});
    // And no "Neu" folder appeared under the real program folder.
    EXPECT_EQ(QDir(tmp.path() + QStringLiteral("/prog/bin")).entryList({QStringLiteral("Neu")}, QDir::Dirs), QStringList{});
    EXPECT_NE(list->GetPath(pathkind::Studien)->Directory, c.dir);
  }
}

TEST_F(PathDialogs, NewAndDeletedSettings) {
  tDlgPathSettings dlg(*list, QStringLiteral("Grundeinstellungen"));
  // A name of blanks only is refused with a prompt for a name.
  dlg.NewSetting(QStringLiteral("  "));
  EXPECT_EQ(Shown().back(), QStringLiteral("Bitte geben Sie einen Namen an."));
  dlg.NewSetting(QStringLiteral("Halle"));
  // A name already in the list is refused with text 16.
  EXPECT_EQ(Shown().back(), GetLanguageText(16));
  // The new button asks for the name through the presenter (texts 14 and 15).
  testsupport::presenter().clear();
  // The queued text answers the name prompt that clicking New opens.
  testsupport::presenter().enqueueText(QStringLiteral("Werk 2"));
  dlg.BtnNew->click();
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_EQ(testsupport::presenter().shown().front().title, GetLanguageText(14));
  EXPECT_EQ(testsupport::presenter().shown().front().text, GetLanguageText(15));
  EXPECT_TRUE(testsupport::presenter().shown().front().textInput);
  EXPECT_EQ(dlg.CurrentName(), QStringLiteral("Werk 2"));
  // Cancel discards the typed text, so the current setting stays "Werk 2".
  testsupport::presenter().enqueueText(QStringLiteral("Werk 3"), platform::mrCancel);
  dlg.BtnNew->click();
  EXPECT_EQ(dlg.CurrentName(), QStringLiteral("Werk 2"));
  // Yes answers the confirmation to delete; after the current setting is deleted, the default
  // becomes current.
  testsupport::presenter().enqueue(platform::mrYes);
  dlg.SettingChosen(QStringLiteral("Halle"));
  dlg.DeleteSetting();
  EXPECT_EQ(dlg.CurrentName(), QStringLiteral("Grundeinstellungen"));
  // Accepting applies both the added and the deleted setting to the list.
  ASSERT_TRUE(dlg.TryAccept());
  EXPECT_NE(list->FindSetting(QStringLiteral("Werk 2")), nullptr);
  EXPECT_EQ(list->FindSetting(QStringLiteral("Halle")), nullptr);
}

TEST_F(PathDialogs, FilterEditorAddsUserFiltersAndRefusesDuplicates) {
  // Kind 2 is stored as a TEx1Path, the type that carries a filter list.
  auto* path = dynamic_cast<TEx1Path*>(list->GetPath(2));
  ASSERT_NE(path, nullptr);
  tFrmFilterDlg dlg(&path->GetFilters(), QStringLiteral("NVO"));
  // The fixed filter NVO cannot be deleted, and the entry field stays hidden until New is clicked.
  EXPECT_FALSE(dlg.BtnDelete->isEnabled());  // a fixed filter
  EXPECT_TRUE(dlg.EditFilter->isHidden());
  dlg.BtnNew->click();
  dlg.EditFilter->setText(QStringLiteral("NVO"));
  // A duplicate extension brings only text 66.
  dlg.Insert();
  EXPECT_EQ(Shown(), QStringList{GetLanguageText(66)});
  dlg.EditFilter->setText(QStringLiteral("ABCD"));
  dlg.Insert();
  // "ABCD" is stored cut to "ABC" at index 1, and flag 1 marks it as a filter the user added.
  EXPECT_EQ(path->GetFilters().IndexOfExtension(QStringLiteral("ABC")), 1);
  EXPECT_EQ(path->GetFilters().GetFilterFlag(1), 1);
  EXPECT_EQ(dlg.BtnClose->text(), GetLanguageText(328));
  EXPECT_TRUE(dlg.BtnDelete->isEnabled());
  EXPECT_EQ(dlg.SelectedExtension(), QStringLiteral("ABC"));
  dlg.BtnDelete->click();
  EXPECT_EQ(path->GetFilters().Count(), 1);
  // A null filter list or a null path makes the constructor throw.
  EXPECT_THROW(tFrmFilterDlg(nullptr, QString()), Exception);
  EXPECT_THROW(TfrmPathDlg(nullptr), Exception);
}

TEST_F(PathDialogs, DirectoryChooserSetsThePathsDirectory) {
  TNormPath* path = list->GetPath(1);
  TfrmPathDlg dlg(path);
  // The chooser picks only a directory, so its file-name field is hidden.
  EXPECT_TRUE(dlg.FileNameEdit->isHidden());
  dlg.PathEdit->setText(tmp.path() + QStringLiteral("/anders"));
  dlg.accept();
  // Accepting stores the typed folder with a trailing slash appended.
  EXPECT_EQ(path->Directory, tmp.path() + QStringLiteral("/anders/"));
}

}  // namespace
