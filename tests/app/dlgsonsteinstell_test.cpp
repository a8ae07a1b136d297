// The other-settings dialog, driven offscreen through its controls with the master-data
// application object started in a temporary program directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <set>

#include "app/dlgsonsteinstell.h"
#include "appsupport.h"
#include "base/lang/languages.h"
#include "base/lang/languagetexts.h"
#include "base/stream/exceptions.h"
#include "base/text/decimalseparator.h"
#include "common/testsupport.h"
#include "dataengine/ui/entryfields.h"
#include "frame/breloxapp.h"
#include "frame/right.h"
#include "frame/rights.h"
#include "frame/ui/filehistory.h"
#include "frame/user.h"
#include "frame/userlist.h"
#include "masterdata/einstkalk.h"
#include "masterdata/stammapp.h"
#include "media/mediaitem.h"
#include "platform/inifile.h"
#include "transfer/comportstatus.h"
#include "transfer/transferhelpers.h"

namespace {

// Probe answers from the `openable` set and both system-list calls report failure. Tests change
// `openable` between refreshes to decide which ports exist. With the default {1, 3, 5} the port
// combo opens with three entries, as OpensOnSixPages expects.
class FakePorts : public tComPortDeviceSource {
 public:
  bool Probe(int number) override { return openable.count(number) > 0; }
  bool SystemListAvailable() override { return false; }
  bool SystemList(QStringList&) override { return false; }
  // Default ports COM1, COM3 and COM5. Index 2 of the port combo is therefore COM5, which the
  // OK/Cancel table relies on.
  std::set<int> openable{1, 3, 5};
};

// Looks a control up by objectName anywhere below `w`. A missing name records a non-fatal failure
// tagged with that name, and the test goes on with the null result.
template <class T>
T* Child(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// QAbstractButton::click emits clicked and toggles checkable buttons, so the dialog's handlers run
// as they would for a mouse click.
void Click(QWidget* dlg, const char* name) { Child<QAbstractButton>(dlg, name)->click(); }
bool Checked(QWidget* dlg, const char* name) { return Child<QAbstractButton>(dlg, name)->isChecked(); }
// QWidget::isEnabled is also false when an ancestor is disabled, so a control on a locked page
// reads as disabled.
bool Enabled(QWidget* dlg, const char* name) { return Child<QWidget>(dlg, name)->isEnabled(); }
// Types into a number field as the user would (the field then counts as modified).
void Type(QWidget* dlg, const char* name, const QString& text) {
  auto* e = Child<QLineEdit>(dlg, name);
  e->setText(text);
  // QLineEdit::setText resets the modified flag to false, so the flag must be set after the text,
  // not before.
  e->setModified(true);
}
// setCurrentIndex emits currentIndexChanged only when the index actually changes.
void Select(QWidget* dlg, const char* name, int index) { Child<QComboBox>(dlg, name)->setCurrentIndex(index); }

// Each test gets a fresh program directory with the language file and generated default files. It
// also gets a master-data application started from that directory, the fake port source, and ','
// as decimal separator. TearDown puts back the process-wide settings that the tests change.
class SonstEinstell : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeUnitsOnce();
    ASSERT_TRUE(tmp.isValid());
    // Ends with a slash so that file names are appended directly, as in the copy below and in
    // Params().ExeFile.
    bin = tmp.path() + QStringLiteral("/prog/bin/");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"), bin + QStringLiteral("TALUViewer.049")));
    QProcess tool;
    // The helper tool gets the program directory and a stamp path. If it does not finish within
    // kChildWaitMs or exits non-zero, the ASSERT aborts SetUp and the test body is not run.
    tool.start(QStringLiteral(TALU_BIN_DIR "/../tools/makedefaultfiles"), {bin, tmp.path() + QStringLiteral("/stamp")});
    ASSERT_TRUE(tool.waitForFinished(testsupport::kChildWaitMs));
    ASSERT_EQ(tool.exitCode(), 0);
    // The login hook answers with a fixed name and shows nothing.
    SetLoginDialog([](TUserList&, const QString&) { return QStringLiteral("Warden"); });
    SetComPortDeviceSource(&ports);
    // The current separator is saved for TearDown. Forcing ',' makes expectations such as "5,0"
    // and "0,5000" independent of the environment.
    separator = DecimalSeparator();
    SetDecimalSeparator(u',');
    // Cleared so that a start failure reports only the messages produced while the application
    // starts.
    testsupport::presenter().clear();
    app = CreateStammApp(Params(), {}, 0);
    // On failure, every collected message is joined with '|' into the assertion text.
    ASSERT_FALSE(app->GetStartFailed()) << testsupport::presenter().texts().join(u'|').toStdString();
    app->MainFormCreated();
    // The dialog works on this record. Its file history is the fixture's, whose limits the OK case
    // reads back through GetMaxCount and GetMaxChars.
    mainWindow.FileHistory = &history;
    // Zeroed after start-up, so any language change made while the application started is not
    // counted by the tests.
    languageChanges = 0;
    testsupport::presenter().clear();
  }
  void TearDown() override {
    // The application is destroyed first, while the fake port source, the port status, the file
    // history and the temporary directory are all still alive.
    app.reset();
    // The login dialog stays set (a start-up hook the hooks test expects installed).
    SetComPortDeviceSource(nullptr);
    SetDecimalSeparator(separator);
    // Both block sizes go back to the default, because tests set them through the dialog or
    // directly.
    SetSendBlockSize(kDefaultTransferBlockSize);
    SetReceiveBlockSize(kDefaultTransferBlockSize);
    // The media dialog runner is reset to one that chooses nothing, undoing the runner installed
    // by the logo test.
    SetOpenMediaDialogRunner([](const tOpenMediaRequest&) { return QString(); });
    // A test may leave the language file closed; reopening it from the build directory keeps later
    // tests supplied with texts.
    if (!IsLanguageFileOpen()) OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
    testsupport::presenter().clear();
  }
  // The application runs from the temporary `bin`. OnLanguageChange only counts calls, so tests
  // can see whether a language was really loaded.
  tBreloxAppParams Params() {
    tBreloxAppParams p;
    p.AppName = QStringLiteral("TALUViewer");
    p.Version = QStringLiteral("7.1");
    p.ProductNo = 7;
    p.ModuleFlags = 15;
    p.VariantCode = 1;
    p.ExeDir = bin;
    p.ExeFile = bin + QStringLiteral("TALUViewer");
    // Captures the fixture. This is safe in use because TearDown resets the application before the
    // fixture's members go.
    p.OnLanguageChange = [this](tBreloxApp*) { ++languageChanges; };
    return p;
  }
  // Logs "Anna" in with exactly these sub-rights of the settings right.
  void LoginWithSettingsRights(std::initializer_list<int> subRights) {
    // Anna is added to the running application's user list, so the next dialog opened reads her
    // rights.
    TUserList& users = *app->GetUserList();
    users.AddNewUser(QStringLiteral("Anna"), QString());
    TRights& rights = users.FindUser(QStringLiteral("Anna"))->GetRights();
    // All rights are created before the lookup. If the right is still missing, the ASSERT returns
    // from this helper only, and the calling test keeps running.
    rights.CreateAllRights();
    TRight* r = rights.GetRight(0x4000);
    ASSERT_NE(r, nullptr);
    // Each of the six sub-rights is set, true only when listed. For example, {1, 2, 8, 16, 32}
    // leaves sub-right 4 off and every other one on.
    for (int sub : {1, 2, 4, 8, 16, 32}) r->SetSubRightValue(sub, std::find(subRights.begin(), subRights.end(), sub) != subRights.end());
    users.SetPasswordCheckFlag(true);
    users.SetCurrentUser(QStringLiteral("Anna"));
  }
  // The dialog is built on the fixture's port status and main-window record but not executed.
  // Tests drive its controls directly, and destroying the pointer closes it.
  std::unique_ptr<tDlgSonstEinstell> Open() {
    auto dlg = std::make_unique<tDlgSonstEinstell>(&portStatus, mainWindow);
    return dlg;
  }

  QTemporaryDir tmp;
  QString bin;
  FakePorts ports;
  QChar separator;
  std::unique_ptr<tStammApp> app;
  // Shared between all dialogs a test opens. Values written by OK stay for the dialogs opened
  // after it.
  tTALUComPortStatus portStatus;
  QMenu menu;
  // Declared after `menu` so that the menu exists when the history is built on it.
  tFileHistory history{&menu, {}, {}};
  // Its FileHistory pointer is set in SetUp to `history`.
  tSonstEinstellMainWindow mainWindow;
  int languageChanges = 0;
};

}  // namespace

// The constructor throws for a null port status. ExecuteDlgSonstEinstell catches this, shows
// exactly one message and returns false instead of propagating.
TEST_F(SonstEinstell, ANilPortStatusIsRefusedAndReportedByTheCaller) {
  try {
    tDlgSonstEinstell dlg(nullptr, mainWindow);
    // Reached only if no exception was thrown.
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültige Schnittstellenstatusinstanz.")));
  }
  // Debug is switched on before the call. The expected report then carries the method name added
  // by AddMethodNameToMessage.
  app->Debug = true;
  EXPECT_FALSE(ExecuteDlgSonstEinstell(nullptr, mainWindow));
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_EQ(testsupport::presenter().texts().first(),
            QStringLiteral("Fehler bei der Anzeige des Dialogs (Sontiges Einstellungen).\r") +
                AddMethodNameToMessage(QStringLiteral("Ungültige Schnittstellenstatusinstanz."),
                                       QStringLiteral("tDlgSonstEinstell.Create")));
  EXPECT_TRUE(testsupport::presenter().texts().first().contains(QStringLiteral("tDlgSonstEinstell.Create")));
}

TEST_F(SonstEinstell, OpensOnSixPagesWithItsCaptions) {
  auto dlg = Open();
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Allgemeine Einstellungen"));
  EXPECT_EQ(dlg->property("helpContext").toInt(), 27630);
  auto* pages = Child<QTabWidget>(dlg.get(), "PageControl");
  ASSERT_EQ(pages->count(), 6);
  EXPECT_EQ(pages->currentIndex(), 0);
  // The first five tabs take their captions from the language file; the sixth has a fixed caption,
  // checked below.
  const int texts[5] = {1845, 1493, 1846, 1847, 1848};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pages->tabText(i), GetLanguageText(texts[i])) << i;
  // Guards the loop: if text 1845 were empty, an empty tab caption would compare equal.
  EXPECT_FALSE(GetLanguageText(1845).isEmpty());
  EXPECT_EQ(pages->tabText(5), QStringLiteral("A&nzeige"));
  EXPECT_EQ(Child<QPushButton>(dlg.get(), "BtnOk")->text(), GetLanguageText(289));
  EXPECT_EQ(Child<QPushButton>(dlg.get(), "BtnCancel")->text(), GetLanguageText(43));
  EXPECT_EQ(Child<QRadioButton>(dlg.get(), "rbDeutsch")->text(), QStringLiteral("Deutsch"));
  EXPECT_EQ(Child<QRadioButton>(dlg.get(), "RBtnTuerkisch")->text(), QStringLiteral("Türkisch"));
  for (const char* hidden : {"LblAutoValidityCheck", "BtnAutoValidityCheck", "CBoxShowFileInfo", "CBoxFlatFormularEdits"})
    EXPECT_TRUE(Child<QWidget>(dlg.get(), hidden)->isHidden()) << hidden;
  // The current language is checked; the administrator may use every page.
  EXPECT_TRUE(Checked(dlg.get(), "rbDeutsch"));
  EXPECT_TRUE(Enabled(dlg.get(), "rbDeutsch"));
  EXPECT_FALSE(Enabled(dlg.get(), "rbEnglisch")) << "no English language file";
  EXPECT_TRUE(Enabled(dlg.get(), "ComboBox1"));
  // Three entries, one per openable port in FakePorts' default set.
  EXPECT_EQ(Child<QComboBox>(dlg.get(), "ComboBox1")->count(), 3);
}

// The dialog is shown for real, so layout and font metrics apply. testsupport::cutTexts lists the
// texts that do not fit whole; each page must yield an empty list.
TEST_F(SonstEinstell, EveryPageShowsItsTabsAndTextsWholeOnAScreenOf1280By800) {
  auto dlg = Open();
  dlg->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  EXPECT_LE(dlg->width(), 1280);
  EXPECT_LE(dlg->height(), 800);
  auto* pages = Child<QTabWidget>(dlg.get(), "PageControl");
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    // Lets the newly selected page lay out before its texts are measured.
    QApplication::processEvents();
    EXPECT_EQ(testsupport::cutTexts(dlg.get()), QStringList()) << pages->tabText(i).toStdString();
  }
}

// Sub-right 4 is the only one missing. The port page is still loaded, with COM3 from the port
// status and 512 for receiving, but all its controls are disabled. Controls on other pages stay
// enabled.
TEST_F(SonstEinstell, WithoutTheInterfaceRightThePortControlsAreLoadedButDisabled) {
  LoginWithSettingsRights({1, 2, 8, 16, 32});
  portStatus.PortNumber = 3;
  // The send combo then shows "4090 Byte", as asserted below.
  SetSendBlockSize(3000);  // not one of the five sizes
  SetReceiveBlockSize(512);
  auto dlg = Open();
  for (const char* name : {"ComboBox1", "BtnUpdateComPorts", "CBoxAutoUpdate", "CheckBox1", "CheckBox2",
                           "CBoxTransferSizeSend", "CBoxTransferSizeReceive"})
    EXPECT_FALSE(Enabled(dlg.get(), name)) << name;
  EXPECT_EQ(Child<QComboBox>(dlg.get(), "ComboBox1")->currentText(), QStringLiteral("COM3"));
  EXPECT_EQ(Child<QComboBox>(dlg.get(), "CBoxTransferSizeSend")->currentText(), QStringLiteral("4090 Byte"));
  EXPECT_EQ(Child<QComboBox>(dlg.get(), "CBoxTransferSizeReceive")->currentText(), QStringLiteral("512 Byte"));
  EXPECT_TRUE(Enabled(dlg.get(), "FeldEpsVorgabe"));
  EXPECT_TRUE(Enabled(dlg.get(), "EditTextLeft"));
}

// For each sub-right on its own, exactly the controls listed for it are enabled, and those of
// every other sub-right are disabled.
TEST_F(SonstEinstell, EachSubRightEnablesItsPage) {
  struct Case {
    int subRight;
    std::vector<const char*> controls;
  } cases[] = {
      {1, {"FeldEpsVorgabe", "CBEpsilon", "rgEpsBerechnung", "RGBZMAK", "CBoxLGRundungInaktiv", "SFieldLGRundungsgrenze"}},
      {2, {"cbVerteil", "cbKenn", "cbZa", "CBLGStudie", "CBoxLGAnalyseTRG", "cbMengeDeckblatt", "CBoxLGAffectsTw",
           "cbAWEinhFormular", "CBoxAutoUpdateDeckblatt"}},
      {4, {"ComboBox1", "BtnUpdateComPorts", "CBoxAutoUpdate", "CheckBox1", "CheckBox2", "CBoxTransferSizeSend",
           "CBoxTransferSizeReceive"}},
      {8, {"BtnSelectLogo", "BtnDeleteLogo", "EditTextLeft", "EditTextRight", "CBoxShowClient", "CBoxHeaderStyle"}},
      {16, {"rbDeutsch"}},
      {32, {"NFieldFileHistoryCount", "NFieldFileHistoryCharCount", "CBoxTimeUnit"}},
  };
  // Anna starts with no sub-rights; the loop then grants one at a time.
  LoginWithSettingsRights({});
  for (const Case& c : cases) {
    // The rights are changed in place before each dialog opens, so each new dialog reads the
    // current set.
    TRight* r = app->GetUserList()->FindUser(QStringLiteral("Anna"))->GetRights().GetRight(0x4000);
    for (int sub : {1, 2, 4, 8, 16, 32}) r->SetSubRightValue(sub, sub == c.subRight);
    auto dlg = Open();
    for (const Case& other : cases)
      for (const char* name : other.controls)
        EXPECT_EQ(Enabled(dlg.get(), name), other.subRight == c.subRight) << "right " << c.subRight << ": " << name;
  }
}

TEST_F(SonstEinstell, LanguageButtonsNeedTheirFileAndTheLanguageRight) {
  // A copy of the German file under language 1's file name is what makes the English button
  // available.
  ASSERT_TRUE(QFile::copy(bin + QStringLiteral("TALUViewer.049"), app->GetLanguageFileName(1)));
  {
    auto dlg = Open();
    EXPECT_TRUE(Enabled(dlg.get(), "rbEnglisch"));
    EXPECT_FALSE(Enabled(dlg.get(), "rbFranzoesisch"));
    EXPECT_FALSE(Enabled(dlg.get(), "RBtnLitauisch"));
  }
  // Without sub-right 16, both available languages are locked. The current one still shows
  // checked.
  LoginWithSettingsRights({1, 2, 4, 8, 32});
  auto dlg = Open();
  EXPECT_FALSE(Enabled(dlg.get(), "rbEnglisch"));
  EXPECT_FALSE(Enabled(dlg.get(), "rbDeutsch"));
  EXPECT_TRUE(Checked(dlg.get(), "rbDeutsch"));
}

// Cancel neither loads nor reports a language. OK loads language 1 and calls OnLanguageChange
// once. OK with the language unchanged calls it no more.
TEST_F(SonstEinstell, ChoosingALanguageLoadsItAndLetsTheMainWindowReapplyItsCaptions) {
  ASSERT_TRUE(QFile::copy(bin + QStringLiteral("TALUViewer.049"), app->GetLanguageFileName(1)));
  {
    auto dlg = Open();
    Click(dlg.get(), "rbEnglisch");
    Click(dlg.get(), "BtnCancel");
    EXPECT_EQ(app->GetLanguage(), 0);
    EXPECT_EQ(languageChanges, 0);
  }
  auto dlg = Open();
  Click(dlg.get(), "rbEnglisch");
  Click(dlg.get(), "BtnOk");
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(app->GetLanguage(), 1);
  EXPECT_EQ(languageChanges, 1);
  // Unchanged language: nothing is loaded again.
  auto again = Open();
  EXPECT_TRUE(Checked(again.get(), "rbEnglisch"));
  Click(again.get(), "BtnOk");
  EXPECT_EQ(languageChanges, 1);
  // Back to language 0 before TearDown.
  app->SetLanguage(0);
}

TEST_F(SonstEinstell, RoundingLimitAndEpsilonSetFollowTheirBoxes) {
  // Rounding inactive makes "CBoxLGRundungInaktiv" start checked. Compensation off keeps RGEpsilon
  // disabled at first.
  app->EinstKalk->LGRundungAktiv = false;
  app->EinstKalk->Epsilonausgleich = false;
  auto dlg = Open();
  // "keine Rundung" is checked, yet the limit field is open at opening (sub-right 1 alone).
  EXPECT_TRUE(Checked(dlg.get(), "CBoxLGRundungInaktiv"));
  EXPECT_TRUE(Enabled(dlg.get(), "SFieldLGRundungsgrenze"));
  // Trace: the first click unchecks and the field stays enabled. The second re-checks and disables
  // it. The third unchecks and enables it again. After opening, the field is enabled exactly while
  // the box is unchecked.
  Click(dlg.get(), "CBoxLGRundungInaktiv");
  EXPECT_TRUE(Enabled(dlg.get(), "SFieldLGRundungsgrenze"));
  Click(dlg.get(), "CBoxLGRundungInaktiv");
  EXPECT_FALSE(Enabled(dlg.get(), "SFieldLGRundungsgrenze"));
  Click(dlg.get(), "CBoxLGRundungInaktiv");
  EXPECT_TRUE(Enabled(dlg.get(), "SFieldLGRundungsgrenze"));

  // RGEpsilon is enabled only while CBEpsilon is checked.
  EXPECT_FALSE(Enabled(dlg.get(), "RGEpsilon"));
  Click(dlg.get(), "CBEpsilon");
  EXPECT_TRUE(Enabled(dlg.get(), "RGEpsilon"));
  Click(dlg.get(), "CBEpsilon");
  EXPECT_FALSE(Enabled(dlg.get(), "RGEpsilon"));

  // Without the calculation right the set stays disabled even with compensation on.
  app->EinstKalk->Epsilonausgleich = true;
  // Sub-right 1 is withheld, so both the epsilon set and the rounding limit stay locked whatever
  // their boxes show.
  LoginWithSettingsRights({2, 4, 8, 16, 32});
  auto locked = Open();
  EXPECT_TRUE(Checked(locked.get(), "CBEpsilon"));
  EXPECT_FALSE(Enabled(locked.get(), "RGEpsilon"));
  EXPECT_FALSE(Enabled(locked.get(), "SFieldLGRundungsgrenze"));
}

// Both fields are shown with the comma separator. A range message comes when focus leaves a
// modified field, and OK checks again without repeating that message. Cancel writes nothing.
TEST_F(SonstEinstell, NumberFieldsReportEntriesOutsideTheirRange) {
  auto dlg = Open();
  auto* eps = Child<TBreloxSimpleField>(dlg.get(), "FeldEpsVorgabe");
  auto* limit = Child<TBreloxSimpleField>(dlg.get(), "SFieldLGRundungsgrenze");
  EXPECT_EQ(eps->text(), QStringLiteral("5,0"));
  EXPECT_EQ(limit->text(), QStringLiteral("0,5000"));
  // Focus changes only take effect in a shown, active window, so the test waits for activation.
  dlg->show();
  dlg->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));

  eps->setFocus();
  // 60 lies above the allowed 1,0 to 50,0.
  Type(dlg.get(), "FeldEpsVorgabe", QStringLiteral("60"));
  limit->setFocus();  // leaving the field checks it
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_EQ(testsupport::presenter().texts().first(),
            QStringLiteral("Index liegt nicht innerhalb des gültigen Bereichs (1,0 bis 50,0)."));

  // OK checks again: the same entry is not reported twice, and the dialog stays open.
  Click(dlg.get(), "BtnOk");
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(testsupport::presenter().texts().size(), 1);
  // OK was refused, so the stored value is still 5.
  EXPECT_EQ(app->EinstKalk->Epsilonvorgabe, 5.0f);

  // 7,5 is in range, so leaving the field adds no message. The 1,5 typed next is outside 0,0001 to
  // 0,9999 and gives the second message.
  Type(dlg.get(), "FeldEpsVorgabe", QStringLiteral("7,5"));
  limit->setFocus();
  Type(dlg.get(), "SFieldLGRundungsgrenze", QStringLiteral("1,5"));
  Child<QWidget>(dlg.get(), "CBEpsilon")->setFocus();
  ASSERT_EQ(testsupport::presenter().texts().size(), 2);
  EXPECT_EQ(testsupport::presenter().texts().last(),
            QStringLiteral("Die Rundungsgrenze liegt nicht innerhalb des gültigen Bereichs (0,0001 bis 0,9999)."));

  // Leaving for Cancel: the dialog closes without writing anything.
  testsupport::presenter().clear();
  Click(dlg.get(), "BtnCancel");
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  // Neither the valid 7,5 nor the rejected 1,5 reaches the settings.
  EXPECT_EQ(app->EinstKalk->Epsilonvorgabe, 5.0f);
  EXPECT_EQ(app->EinstKalk->LGRundungsgrenze, 0.5L);
}

// Deleting the logo changes the application's file name at once, before OK or Cancel, and Cancel
// puts the old name back. A picture chosen through the media dialog runner is shown and kept by
// OK.
TEST_F(SonstEinstell, LogoButtonsActAtOnceAndCancelRestoresTheFileName) {
  // A real 8x8 picture is saved, so the dialog has an image to display instead of the empty label.
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::red);
  const QString old = tmp.path() + QStringLiteral("/alt.png");
  ASSERT_TRUE(img.save(old));
  app->SetClientLogoFileName(old);
  {
    auto dlg = Open();
    EXPECT_EQ(Child<QLineEdit>(dlg.get(), "EditLogo")->text(), old);
    EXPECT_TRUE(Child<QLabel>(dlg.get(), "LblLogoLeer")->isHidden()) << "the picture is shown instead";
    Click(dlg.get(), "BtnDeleteLogo");
    EXPECT_FALSE(Child<QLabel>(dlg.get(), "LblLogoLeer")->isHidden());
    EXPECT_TRUE(Child<QLineEdit>(dlg.get(), "EditLogo")->text().isEmpty());
    // Already cleared in the application while the dialog is still open.
    EXPECT_TRUE(app->GetClientLogoFileName().isEmpty());
    Click(dlg.get(), "BtnCancel");
  }
  EXPECT_EQ(app->GetClientLogoFileName(), old);

  // A chosen picture is shown in the panel and kept by OK.
  const QString picture = tmp.path() + QStringLiteral("/logo.png");
  img.fill(Qt::blue);
  ASSERT_TRUE(img.save(picture));
  // The runner returns the blue picture's path without showing any dialog.
  SetOpenMediaDialogRunner([picture](const tOpenMediaRequest&) { return picture; });
  auto dlg = Open();
  Click(dlg.get(), "BtnSelectLogo");
  EXPECT_EQ(Child<QLineEdit>(dlg.get(), "EditLogo")->text(), picture);
  EXPECT_TRUE(Child<QLabel>(dlg.get(), "LblLogoLeer")->isHidden());
  Click(dlg.get(), "BtnOk");
  EXPECT_EQ(app->GetClientLogoFileName(), picture);
}

// Trace: the stored port is 5 and the user selects COM3. Refresh with {2, 3} keeps COM3 because 5
// is gone. With {2, 5} the stored COM5 wins over the selection. With {} the list is empty and
// disabled. After that, automatic refresh picks up {4} at once.
TEST_F(SonstEinstell, PortListRefreshKeepsTheStoredOrTheSelectedPort) {
  portStatus.PortNumber = 5;
  auto dlg = Open();
  auto* box = Child<QComboBox>(dlg.get(), "ComboBox1");
  EXPECT_EQ(box->currentText(), QStringLiteral("COM5"));
  box->setCurrentIndex(box->findText(QStringLiteral("COM3")));

  ports.openable = {2, 3};
  Click(dlg.get(), "BtnUpdateComPorts");
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->currentText(), QStringLiteral("COM3")) << "the stored COM5 is gone: the selected one stays";

  ports.openable = {2, 5};
  Click(dlg.get(), "BtnUpdateComPorts");
  EXPECT_EQ(box->currentText(), QStringLiteral("COM5")) << "the stored port wins";

  ports.openable = {};
  Click(dlg.get(), "BtnUpdateComPorts");
  EXPECT_EQ(box->count(), 0);
  EXPECT_FALSE(box->isEnabled());

  // With automatic refresh a device change rebuilds the list at once.
  ports.openable = {4};
  Click(dlg.get(), "CBoxAutoUpdate");
  // Calls the enumerator's change notification directly. With automatic refresh checked, this
  // alone rebuilds the list.
  portStatus.Enumerator().DeviceChanged();
  EXPECT_EQ(box->count(), 1);
  EXPECT_TRUE(box->isEnabled());
  // Destroying the dialog removes its handler from the enumerator.
  dlg.reset();
  EXPECT_FALSE(portStatus.Enumerator().OnChange) << "unhooked with the dialog";
}

// Each case changes one control twice. Cancel must leave the owner's value alone, and OK must
// write it. Cases run in order on the same application, so each OK'd value is the starting point
// for the cases after it.
TEST_F(SonstEinstell, OkWritesEveryControlToItsOwnerAndCancelWritesNothing) {
  tEinstKalk& k = *app->EinstKalk;
  struct Case {
    const char* name;
    std::function<void(QWidget*)> change;
    std::function<bool()> changed;  // whether the owner holds the changed value
  };
  // Toggle values are captured before any dialog opens. Each toggle check passes only if its flag
  // ends opposite to this start.
  const bool eps0 = k.Epsilonausgleich, rund0 = k.LGRundungAktiv, verteil0 = k.ARVerteil, kenn0 = k.ARkenn,
             za0 = k.ARZAGraf, studie0 = k.LGStudie, menge0 = k.MengeInDeckblatt, einh0 = k.EinheitinFormular;
  const std::vector<Case> cases = {
      {"FeldEpsVorgabe", [](QWidget* d) { Type(d, "FeldEpsVorgabe", QStringLiteral("12,5")); },
       [&] { return k.Epsilonvorgabe == 12.5f; }},
      {"CBEpsilon", [](QWidget* d) { Click(d, "CBEpsilon"); }, [&] { return k.Epsilonausgleich != eps0; }},
      {"RGEpsilon",
       [](QWidget* d) {
         // RGEpsilon is enabled only while CBEpsilon is checked. The box is checked first if the
         // state left by an earlier case has it off.
         if (!Checked(d, "CBEpsilon")) Click(d, "CBEpsilon");
         Click(d, "RGEpsilon1");
       },
       [&] { return !k.Diffzuschlag; }},
      {"rgEpsBerechnung", [](QWidget* d) { Click(d, "rgEpsBerechnung1"); }, [&] { return !k.EpsBerechnung; }},
      {"RGBZMAK", [](QWidget* d) { Click(d, "RGBZMAK2"); }, [&] { return k.BZMAKmitteln == 2; }},
      {"CBoxLGRundungInaktiv", [](QWidget* d) { Click(d, "CBoxLGRundungInaktiv"); },
       [&] { return k.LGRundungAktiv != rund0; }},
      {"SFieldLGRundungsgrenze", [](QWidget* d) { Type(d, "SFieldLGRundungsgrenze", QStringLiteral("0,25")); },
       [&] { return k.LGRundungsgrenze == 0.25L; }},
      {"cbVerteil", [](QWidget* d) { Click(d, "cbVerteil"); }, [&] { return k.ARVerteil != verteil0; }},
      {"cbKenn", [](QWidget* d) { Click(d, "cbKenn"); }, [&] { return k.ARkenn != kenn0; }},
      {"cbZa", [](QWidget* d) { Click(d, "cbZa"); }, [&] { return k.ARZAGraf != za0; }},
      {"CBLGStudie", [](QWidget* d) { Click(d, "CBLGStudie"); }, [&] { return k.LGStudie != studie0; }},
      {"cbMengeDeckblatt", [](QWidget* d) { Click(d, "cbMengeDeckblatt"); }, [&] { return k.MengeInDeckblatt != menge0; }},
      {"cbAWEinhFormular", [](QWidget* d) { Click(d, "cbAWEinhFormular"); }, [&] { return k.EinheitinFormular != einh0; }},
      {"CBoxLGAnalyseTRG", [](QWidget* d) { Click(d, "CBoxLGAnalyseTRG"); }, [&] { return mainWindow.LGmitTRG; }},
      {"CBoxAutoUpdateDeckblatt", [](QWidget* d) { Click(d, "CBoxAutoUpdateDeckblatt"); },
       [&] { return mainWindow.AutoUpdateDeckblatt; }},
      {"CBoxLGAffectsTw", [](QWidget* d) { Click(d, "CBoxLGAffectsTw"); }, [&] { return app->LG_wirkt_auf_tw; }},
      {"ComboBox1", [](QWidget* d) { Select(d, "ComboBox1", 2); }, [&] { return portStatus.PortNumber == 5; }},
      {"CBoxAutoUpdate", [](QWidget* d) { Click(d, "CBoxAutoUpdate"); }, [&] { return portStatus.Aktualisierung; }},
      {"CheckBox1", [](QWidget* d) { Click(d, "CheckBox1"); },
       [&] { return portStatus.AltesInstallationsprotokoll; }},
      {"CheckBox2", [](QWidget* d) { Click(d, "CheckBox2"); },
       [&] { return portStatus.AltesDatenuebertragungsprotokoll; }},
      {"CBoxTransferSizeSend", [](QWidget* d) { Select(d, "CBoxTransferSizeSend", 2); },
       [] { return SendBlockSize() == 1024; }},
      {"CBoxTransferSizeReceive", [](QWidget* d) { Select(d, "CBoxTransferSizeReceive", 4); },
       [] { return ReceiveBlockSize() == 256; }},
      {"CBoxShowClient", [](QWidget* d) { Click(d, "CBoxShowClient"); }, [&] { return !app->GetKundentextAnzeige(); }},
      {"EditTextLeft", [](QWidget* d) { Child<QLineEdit>(d, "EditTextLeft")->setText(QStringLiteral("Werk Süd")); },
       [&] { return app->Kopftext1 == QStringLiteral("Werk Süd"); }},
      {"EditTextRight", [](QWidget* d) { Child<QLineEdit>(d, "EditTextRight")->setText(QStringLiteral("Halle 3")); },
       [&] { return app->Kopftext2 == QStringLiteral("Halle 3"); }},
      {"CBoxHeaderStyle", [](QWidget* d) { Select(d, "CBoxHeaderStyle", 1); }, [&] { return app->Druckkopf == 1; }},
      {"NFieldFileHistoryCount", [](QWidget* d) { Child<QSpinBox>(d, "NFieldFileHistoryCount")->setValue(4); },
       [&] { return history.GetMaxCount() == 4; }},
      {"NFieldFileHistoryCharCount",
       [](QWidget* d) { Child<QSpinBox>(d, "NFieldFileHistoryCharCount")->setValue(40); },
       [&] { return history.GetMaxChars() == 40; }},
      {"CBoxTimeUnit",
       [](QWidget* d) {
         auto* box = Child<QComboBox>(d, "CBoxTimeUnit");
         // The entry is chosen by its item data 3, not by position.
         box->setCurrentIndex(box->findData(3));
       },
       [&] { return app->MedienZeiteinheit == 3; }},
  };
  // Preconditions from the generated default files. The checks for time unit 3 and port 5 can then
  // pass only through a write: index 2 of COM1, COM3, COM5 is COM5.
  ASSERT_EQ(app->MedienZeiteinheit, 1);
  ASSERT_EQ(portStatus.PortNumber, 1);
  for (const Case& c : cases) {
    {
      // Each cancelled dialog lives in its own scope, so it is gone before the OK dialog opens.
      auto dlg = Open();
      c.change(dlg.get());
      Click(dlg.get(), "BtnCancel");
      EXPECT_FALSE(c.changed()) << c.name << " written by Cancel";
    }
    auto dlg = Open();
    c.change(dlg.get());
    Click(dlg.get(), "BtnOk");
    EXPECT_EQ(dlg->result(), QDialog::Accepted) << c.name;
    EXPECT_TRUE(c.changed()) << c.name << " not written by OK";
  }
  // No message containing "Fehler" may appear during any case. On failure all messages are
  // printed, joined with '|'.
  EXPECT_TRUE(testsupport::presenter().texts().filter(QStringLiteral("Fehler")).isEmpty())
      << testsupport::presenter().texts().join(u'|').toStdString();
}

// Values accepted with OK must appear in TALUViewer.INI once the closing hook has run and the
// application is destroyed.
TEST_F(SonstEinstell, TheSettingsFileHoldsTheNewValuesAfterShutdown) {
  auto dlg = Open();
  Child<QLineEdit>(dlg.get(), "EditTextLeft")->setText(QStringLiteral("Links oben"));
  Select(dlg.get(), "CBoxHeaderStyle", 1);
  Click(dlg.get(), "CBoxLGAffectsTw");
  // Clicking the box toggles rounding. The file must then hold LGRundungAktiv=1 together with the
  // typed limit.
  Click(dlg.get(), "CBoxLGRundungInaktiv");
  Type(dlg.get(), "SFieldLGRundungsgrenze", QStringLiteral("0,3"));
  auto* unit = Child<QComboBox>(dlg.get(), "CBoxTimeUnit");
  unit->setCurrentIndex(unit->findData(2));
  Click(dlg.get(), "BtnOk");
  dlg.reset();
  // The file is read only after the closing hook and the application's destruction.
  app->MainFormClosing();
  app.reset();

  platform::TIniFile ini(bin + QStringLiteral("TALUViewer.INI"));
  QString all;
  // Every entry is flattened to "section/key=value" lines, so one string search finds a key in any
  // section.
  for (const QString& section : ini.ReadSections())
    for (const QString& key : ini.ReadSection(section))
      all += section + u'/' + key + u'=' + ini.ReadString(section, key, QString()) + u'\n';
  // Only a leading slash is matched where the key's section is not pinned down.
  EXPECT_TRUE(all.contains(QStringLiteral("/Kopftext1=Links oben\n"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("Sonstige_Einstellungen/Druckkopf=1\n"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("Sonstige_Einstellungen/LG_wirkt_auf_tw=1\n"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("/Zeiteinheit_Medienwiedergabe=2\n"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("/LGRundungAktiv=1\n"))) << all.toStdString();
}
