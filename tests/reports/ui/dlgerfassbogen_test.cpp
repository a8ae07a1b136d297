// The data-entry sheet print dialog, offscreen, driven through its controls.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "base/lang/languagetexts.h"
#include "base/settings/breloxinifile.h"
#include "base/stream/exceptions.h"
#include "common/testsupport.h"
#include "frame/dialogscript.h"
#include "platform/inifile.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"
#include "reports/erfassbogenprnzl.h"
#include "reports/erfassbogenprntp.h"
#include "reports/ui/dlgerfassbogen.h"
#include "samplestudies.h"
#include "study/studysupport.h"
#include "study/ablauftext.h"
#include "study/tastatur.h"
#include "study/zeitstudie.h"

namespace {

// Clicks a radio button or check box on its indicator (a click beyond its text misses it).
void Click(QAbstractButton* button) {
  // QTest::mouseClick sends a press and a release at that point, so the button toggles and emits
  // its signals as it would for a user.
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// Each test gets its own temporary directory for the ini file, so saved choices never carry from
// one test to the next. The application ini factory is pointed there, and the application printer
// is a tExtendedPrinter over a logging device.
class DlgErfassbogen : public ::testing::Test {
 protected:
  void SetUp() override {
    studysupport::PrepareOnce();
    ASSERT_TRUE(tmp.isValid());
    iniFile = tmp.filePath(QStringLiteral("TALUViewer.INI"));
    // The factory captures this, so TearDown must reset it before the fixture is destroyed.
    SetAppIniFileFactory([this] { return std::make_unique<tBreloxIniFile>(nullptr, iniFile); });
    // The fixture owns the printer and only passes on a raw pointer. TearDown clears that pointer
    // before the unique_ptr frees the printer.
    printer = std::make_unique<tExtendedPrinter>(std::make_unique<platform::tLoggingPrinterDevice>());
    SetApplicationPrinter(printer.get());
    testsupport::presenter().clear();
  }
  void TearDown() override {
    SetAppIniFileFactory({});
    SetPrintingPreviewDocumentHook(nullptr);
    SetApplicationPrinter(nullptr);
    testsupport::presenter().clear();
  }
  // Writes into the dialog's ini section; it must be called before Make so that the constructor
  // reads the value.
  void Save(const char* key, const QString& value) {
    platform::TIniFile ini(iniFile);
    ini.WriteString(QStringLiteral("DlgErfassbogen"), QString::fromLatin1(key), value);
  }
  // The "?" default makes a key the dialog never wrote distinguishable from one it wrote empty.
  QString Saved(const char* key) {
    platform::TIniFile ini(iniFile);
    return ini.ReadString(QStringLiteral("DlgErfassbogen"), QString::fromLatin1(key), QStringLiteral("?"));
  }
  // By default the dialog is not restricted, has printing enabled and uses help context 22040.
  std::unique_ptr<tDlgErfassbogen> Make(bool restricted = false, bool printing = true, int help = 22040) {
    return std::make_unique<tDlgErfassbogen>(QStringLiteral("/daten/S.NVO"), tErfassbogenInfo{}, restricted, printing,
                                             help);
  }

  QTemporaryDir tmp;
  QString iniFile;
  std::unique_ptr<tExtendedPrinter> printer;
};

}  // namespace

TEST_F(DlgErfassbogen, CaptionsAndDefaults) {
  auto dlg = Make();
  EXPECT_EQ(dlg->windowTitle(), GetLanguageText(761));
  // The group title is expected to carry a trailing space after the language text.
  EXPECT_EQ(dlg->GBoxTP->title(), GetLanguageText(874) + u' ');
  EXPECT_EQ(dlg->RBtnTP->text(), QStringLiteral("FENOBAND / TRAXPAD"));
  EXPECT_EQ(dlg->RBtnTP1x30->text(), GetLanguageText(875));
  EXPECT_EQ(dlg->BtnClose->text(), GetLanguageText(83));
  EXPECT_TRUE(dlg->CBoxLogo->isChecked());
  EXPECT_FALSE(dlg->CBoxZA->isChecked());
  EXPECT_TRUE(dlg->RBtnZL->isChecked());
  EXPECT_TRUE(dlg->RBtnZL3x10->isChecked());
  EXPECT_TRUE(dlg->RBtnTP3x10->isChecked());
  EXPECT_FALSE(dlg->GBoxZL->isHidden());
  EXPECT_TRUE(dlg->GBoxTP->isHidden());
  EXPECT_TRUE(dlg->CBoxZA->isEnabled());
  // Choosing the TRAXPAD family shows its layouts instead.
  dlg->show();
  Click(dlg->RBtnTP);
  EXPECT_TRUE(dlg->GBoxZL->isHidden());
  EXPECT_FALSE(dlg->GBoxTP->isHidden());
  // GetGroupItemIndex gives the position of the checked button in a group. In GBoxData, TP is 1,
  // between ZL at 0 and the hand family at 2 (see the sketch table below).
  EXPECT_EQ(dlg->GetGroupItemIndex(dlg->GBoxData), 1);
  // A picture of the dialog for a look.
  QDir().mkpath(QStringLiteral(TALU_BIN_DIR "/../test-artifacts"));
  // TALU_BIN_DIR is defined at build time. The picture is only saved for viewing, not compared.
  dlg->grab().save(QStringLiteral(TALU_BIN_DIR "/../test-artifacts/dlgerfassbogen.png"));
  // A null group is rejected with an Exception whose message begins with language text 775.
  try {
    dlg->GetGroupItemIndex(nullptr);
    ADD_FAILURE() << "no group accepted";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(GetLanguageText(775)));
  }
}

// Erfassung1=0 picks the ZL family and Erfassung2=6 its hand layout. With that layout CBoxZA is
// disabled but keeps the saved Zeitart=1 tick. Choosing 3x20 enables it again.
TEST_F(DlgErfassbogen, SavedHandLayoutDisablesTheTimeKinds) {
  Save("Erfassung1", QStringLiteral("0"));
  Save("Erfassung2", QStringLiteral("6"));
  Save("Zeitart", QStringLiteral("1"));
  Save("Logo", QStringLiteral("0"));
  auto dlg = Make();
  EXPECT_TRUE(dlg->RBtnZLHand->isChecked());
  EXPECT_FALSE(dlg->CBoxZA->isEnabled());
  EXPECT_TRUE(dlg->CBoxZA->isChecked());
  EXPECT_FALSE(dlg->CBoxLogo->isChecked());
  dlg->show();
  Click(dlg->RBtnZL3x20);
  EXPECT_TRUE(dlg->CBoxZA->isEnabled());
}

// In restricted use the remark and hand layouts are disabled. The saved family 2 still checks
// RBtnHand even though that button is disabled.
TEST_F(DlgErfassbogen, RestrictedUseDisablesTheRemarkAndHandLayouts) {
  Save("Erfassung1", QStringLiteral("2"));
  Save("Zeitart", QStringLiteral("1"));
  auto dlg = Make(true);
  for (QWidget* w : {static_cast<QWidget*>(dlg->RBtnZL3x10Bem), static_cast<QWidget*>(dlg->RBtnZL1x10Bem),
                     static_cast<QWidget*>(dlg->RBtnZLHand), static_cast<QWidget*>(dlg->RBtnTP3x10Bem),
                     static_cast<QWidget*>(dlg->RBtnHand)})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(dlg->RBtnZL3x20->isEnabled());
  EXPECT_TRUE(dlg->RBtnHand->isChecked());
  EXPECT_FALSE(dlg->CBoxZA->isEnabled());
  EXPECT_FALSE(dlg->CBoxZA->isChecked());  // "Zeitart" is not read in the restricted use
}

TEST_F(DlgErfassbogen, SketchNamesByTag) {
  auto dlg = Make();
  struct Case {
    int family, tag;
    const char* name;
  };
  // ZL tags 0 and 1 both give BMPEFBGZL1. From tag 2 on, the ZL name number equals the tag, while
  // the TP name number is tag plus one. The hand family has a single name.
  const Case cases[] = {{0, 0, "BMPEFBGZL1"}, {0, 1, "BMPEFBGZL1"}, {0, 2, "BMPEFBGZL2"}, {0, 3, "BMPEFBGZL3"},
                        {0, 4, "BMPEFBGZL4"}, {0, 5, "BMPEFBGZL5"}, {0, 6, "BMPEFBGZL6"}, {1, 0, "BMPEFBGTP1"},
                        {1, 1, "BMPEFBGTP2"}, {1, 2, "BMPEFBGTP3"}, {1, 3, "BMPEFBGTP4"}, {1, 4, "BMPEFBGTP5"},
                        {2, 0, "BMPEFBGHAND"}};
  for (const Case& k : cases) {
    // The family is set first, then the layout inside that family's group. For the hand family the
    // ZL group is set, but the name does not depend on it.
    dlg->SetGroupItemIndex(dlg->GBoxData, k.family);
    dlg->SetGroupItemIndex(k.family == 1 ? dlg->GBoxTP : dlg->GBoxZL, k.tag);
    EXPECT_EQ(dlg->GetSketchName(), QString::fromLatin1(k.name)) << k.family << "/" << k.tag;
    // Every sketch is in the program's resources.
    EXPECT_FALSE(dlg->SketchLoader(dlg->GetSketchName()).isNull()) << k.name;
  }
}

// The loader throws on every call, yet the two paints below must produce only one message. After
// that, the box paints a text instead of retrying.
TEST_F(DlgErfassbogen, MissingSketchIsReportedOnceThenTheBoxSaysSo) {
  auto dlg = Make();
  int loads = 0;
  dlg->SketchLoader = [&](const QString& name) -> QImage {
    ++loads;
    throw Exception(QStringLiteral("fehlt: ") + name);
  };
  dlg->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  // grab() forces a paint, and the paint is what calls the loader.
  dlg->PBoxPreview->grab();
  dlg->PBoxPreview->grab();
  EXPECT_TRUE(dlg->SketchFailed());
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList{GetLanguageText(776) + QStringLiteral("\n\rfehlt: BMPEFBGZL1")});
  // The count is kept so that the direct paint below can be shown not to call the loader again.
  const int loadsBefore = loads;
  // The box shows text 777: something is written in its middle.
  QImage image(dlg->PBoxPreview->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    dlg->PBoxPreviewPaint(p);
  }
  EXPECT_EQ(loads, loadsBefore);
  int dark = 0;
  // Scans the middle row of a white image for pixels with lightness below 128. Any such pixel
  // means something was drawn there.
  for (int x = 0; x < image.width(); ++x) dark += image.pixelColor(x, image.height() / 2).lightness() < 128;
  EXPECT_GT(dark, 0);
  EXPECT_EQ(testsupport::presenter().texts().size(), 1);

  // Another layout: the sketch loads again.
  dlg->SketchLoader = [&](const QString& name) {
    ++loads;
    QImage i(10, 10, QImage::Format_RGB32);
    i.fill(Qt::black);
    i.setText(QStringLiteral("name"), name);
    return i;
  };
  // Choosing another layout clears the failed state. The next paint then calls the new loader
  // exactly once, and no new message appears.
  Click(dlg->RBtnZL3x30);
  EXPECT_FALSE(dlg->SketchFailed());
  dlg->PBoxPreview->grab();
  EXPECT_TRUE(dlg->SketchLoaded());
  EXPECT_EQ(loads, loadsBefore + 1);
  EXPECT_EQ(testsupport::presenter().texts().size(), 1);
}

TEST_F(DlgErfassbogen, HelpContextZeroHidesHelpAndMovesTheButtons) {
  auto normal = Make(false, true, 22040);
  normal->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(normal.get()));
  EXPECT_TRUE(normal->BtnHelp->isVisible());
  EXPECT_LT(normal->BtnPrint->x(), normal->BtnClose->x());
  EXPECT_LT(normal->BtnClose->x(), normal->BtnHelp->x());

  auto noHelp = Make(false, true, 0);
  // Given the same size as the normal dialog, so that button positions compare on equal widths.
  noHelp->resize(normal->size());
  noHelp->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(noHelp.get()));
  EXPECT_FALSE(noHelp->BtnHelp->isVisible());
  EXPECT_LT(noHelp->BtnPrint->x(), noHelp->BtnClose->x());
  // The close button stands where the help button stood, the print button where close stood.
  EXPECT_EQ(noHelp->BtnClose->geometry().right(), normal->BtnHelp->geometry().right());

  // Without printing, only the print button goes; help stays.
  auto settingsOnly = Make(false, false, 22040);
  EXPECT_TRUE(settingsOnly->BtnPrint->isHidden());
  EXPECT_FALSE(settingsOnly->BtnHelp->isHidden());
}

// The block ends the dialog's life, and destroying it writes the choices. Erfassung2=5 is stored
// although the ZL group was hidden, Logo becomes 0 because the click unticked the default, and
// Erfassung3=3 is the position of TP3x30.
TEST_F(DlgErfassbogen, ChoicesAreWrittenAtClose) {
  {
    auto dlg = Make();
    dlg->show();
    Click(dlg->RBtnTP);
    Click(dlg->RBtnTP3x30);
    Click(dlg->CBoxLogo);
    dlg->SetGroupItemIndex(dlg->GBoxZL, 5);
    dlg->CBoxZA->setChecked(true);
  }
  EXPECT_EQ(Saved("Erfassung1"), QStringLiteral("1"));
  EXPECT_EQ(Saved("Erfassung2"), QStringLiteral("5"));
  EXPECT_EQ(Saved("Erfassung3"), QStringLiteral("3"));
  EXPECT_EQ(Saved("Logo"), QStringLiteral("0"));
  EXPECT_EQ(Saved("Zeitart"), QStringLiteral("1"));
  auto again = Make();
  EXPECT_TRUE(again->RBtnTP3x30->isChecked());
  // Stored ZL index 5 comes back as RBtnZL1x10Bem.
  EXPECT_TRUE(again->RBtnZL1x10Bem->isChecked());
  EXPECT_FALSE(again->CBoxLogo->isChecked());
}

TEST_F(DlgErfassbogen, ClosingWithoutPrintingAnswersFalse) {
  DialogScript script({[](QDialog* d) {
    // ShowErfassbogenDialog builds the dialog itself, so its buttons are found by object name.
    auto* close = d->findChild<QPushButton*>(QStringLiteral("BtnClose"));
    ASSERT_NE(close, nullptr);
    close->click();
  }});
  EXPECT_FALSE(ShowErfassbogenDialog(QStringLiteral("S.NVO"), tErfassbogenInfo{}, false, 22040));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.Overrun(), 0);
}

// Erfassung1=1 and Erfassung3=4 choose a TRAXPAD layout, so both previews get a tErfassbogenPrnTP.
// The hook's return value says whether the preview printed: false keeps the dialog open, true ends
// it, and the call returns true.
TEST_F(DlgErfassbogen, PrintPreviewsTheChosenSheetAndEndsWhenPrinted) {
  Save("Erfassung1", QStringLiteral("1"));
  Save("Erfassung3", QStringLiteral("4"));
  std::vector<std::string> previewed;
  bool printed = false;
  SetPrintingPreviewDocumentHook([&](tPrinting& doc) {
    previewed.push_back(dynamic_cast<tErfassbogenPrnTP*>(&doc) ? "TP" : "other");
    EXPECT_EQ(doc.SourceFileName, QStringLiteral("S.NVO"));
    return printed;
  });
  DialogScript script({[&](QDialog* d) {
    auto* print = d->findChild<QPushButton*>(QStringLiteral("BtnPrint"));
    print->click();  // preview closed without printing: the dialog stays
    EXPECT_TRUE(d->isVisible());
    printed = true;
    print->click();
  }});
  EXPECT_TRUE(ShowErfassbogenDialog(QStringLiteral("S.NVO"), tErfassbogenInfo{}, false, 22040));
  EXPECT_EQ(previewed, (std::vector<std::string>{"TP", "TP"}));
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());
}

TEST_F(DlgErfassbogen, AFailingPrintIsReported) {
  // The hook throws on the first preview. The message is language text 780, then "\n\r", then the
  // exception text, and the result stays 0.
  SetPrintingPreviewDocumentHook([](tPrinting&) -> bool { throw Exception(QStringLiteral("kaputt")); });
  auto dlg = Make();
  // Called directly, without showing the dialog.
  dlg->BtnPrintClick();
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{GetLanguageText(780) + QStringLiteral("\n\rkaputt")});
  EXPECT_EQ(dlg->result(), 0);
}

// With no saved choices, the default ZL 3x10 layout is printed. The record takes 30 entries a
// sheet, first cell 11 from layout.Erste, last cell 30 and the study's highest sequence number.
// Macro 1's label comes from key 1's text "ANF".
TEST_F(DlgErfassbogen, TheCommandFillsTheRecordFromLayoutAndStudy) {
  studysupport::TestAccess access;
  std::unique_ptr<tZeitstudie> study = samplestudies::KleineStudie();
  tTastatur layout;
  layout.Erste = 11;
  layout.GetTasten().GetTaste(1)->Text = QStringLiteral("ANF");
  QStringList seen;
  SetPrintingPreviewDocumentHook([&](tPrinting& doc) {
    auto* sheet = dynamic_cast<tErfassbogenPrnZL3x10*>(&doc);
    EXPECT_NE(sheet, nullptr);
    // The hook returns early on a wrong type so that the sheet is never dereferenced as null.
    if (!sheet) return false;
    const tErfassbogenInfo& info = sheet->GetInfo();
    seen << QString::number(info.EintraegeProBogen) << QString::number(info.ErsteZelle)
         << QString::number(info.LetzteZelle) << QString::number(info.AnzahlAblaeufe);
    QChar key;
    QString label, name;
    sheet->DoGetMakro(1, key, label, name);
    seen << label;
    // The text for the first sequence text's number must match that text in the study.
    seen << sheet->DoGetText(study->GetAblauftextListe()->GetAblauftext(1)->GetNr());
    return true;
  });
  DialogScript script({[](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("BtnPrint"))->click(); }});
  EXPECT_TRUE(ExecuteDruckenErfassbogen(study.get(), &layout, QStringLiteral("/daten/BEISPIEL.NVO")));
  // ASSERT rather than EXPECT, because the checks below index into seen.
  ASSERT_EQ(seen.size(), 6);
  EXPECT_EQ(seen.mid(0, 4), (QStringList{QStringLiteral("30"), QStringLiteral("11"), QStringLiteral("30"),
                                         QString::number(study->GetMaxAblaufNr())}));
  EXPECT_EQ(seen[4], QStringLiteral("ANF"));
  EXPECT_EQ(seen[5], study->GetAblauftextListe()->GetAblauftext(1)->GetText());
}

// The settings use hides the print button but keeps help. Choosing the hand family and closing
// stores Erfassung1=2 and shows no message.
TEST_F(DlgErfassbogen, SettingsUseHasNoPrintButtonAndKeepsTheChoice) {
  DialogScript script({[](QDialog* d) {
    EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("BtnPrint"))->isVisible());
    EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("BtnHelp"))->isVisible());
    d->findChild<QRadioButton*>(QStringLiteral("RBtnHand"))->click();
    d->findChild<QPushButton*>(QStringLiteral("BtnClose"))->click();
  }});
  ShowErfassbogenSettingsDialog(false, 22040);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(Saved("Erfassung1"), QStringLiteral("2"));
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());
}
