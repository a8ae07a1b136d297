/*
 * Drives the standard-text selection dialog tDlgWaehleStdText on screen, against a small catalogue
 * written into a temporary master-data folder. The fixture writes standard.kat with three work
 * methods but standard-text files for only 03 and 04. It points the registry and the master-data
 * path at that folder, calls BtrvReset before and after each test and installs a progress factory
 * that yields none. Make builds and shows a dialog and counts its beeps; Type feeds the code field
 * key by key, and Paste gives it the whole text as one edit. The tests cover which methods and
 * texts are listed, how a code selects them, single and multiple choice, the remark panel and its
 * saved settings, invalid kinds, and inserting chosen texts into an operation.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "base/settings/breloxinifile.h"
#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "dataengine/recordmanageraccess.h"
#include "frame/dialogscript.h"
#include "frame/grepbase.h"
#include "masterdata/kalk/kalkdatenbank.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/kalk/stdtextauswahl.h"
#include "masterdata/ui/dlgcodeeingabe.h"
#include "masterdata/stammapp.h"
#include "masterdata/stdbemerkung.h"
#include "masterdata/ui/dlgwaehlestdtext.h"
#include "masterdata/masterdatasupport.h"
#include "platform/inifile.h"
#include "platform/registry.h"

using namespace masterdatasupport;

namespace {

struct DlgWaehleStdText : ::testing::Test {
  void SetUp() override {
    PrepareOnce();
    ASSERT_TRUE(tmp.isValid());
    // The registry goes to a file in the temporary folder, so its settings do not outlast the
    // test.
    platform::tRegistry::SetStorageFile(tmp.filePath("registry.txt"));
    BtrvReset();
    TakeMessages();
    SetStammPfad(app, folder());
    // The factory returns an empty pointer, so the remark file is handled without a progress
    // window.
    SetStdBemerkungProgressFactory([](const tGrepProgressParams&) { return std::unique_ptr<tGrepProgress>(); });
    WriteFile(File("standard.kat"), "03 Montage\r\n04 Pr\x81" "fen\r\n05 Lager\r\n");
    // The title is padded to 51 characters so that the two trailing fields sit at fixed columns,
    // where they are read as columns 2 and 3 of the list.
    WriteFile(File("standard.t03"),
              "03  12  A " + QByteArray("Schrauben").leftJustified(51, ' ') + " 01 02\r\n03  13    Kleben\r\n");
    WriteFile(File("standard.t04"), "04   7    Messen\r\n04  71    Wiegen\r\n");
  }
  void TearDown() override {
    BtrvReset();
    SetStdBemerkungProgressFactory({});
    TakeMessages();
  }
  QString folder() const { return tmp.path() + u'/'; }
  QString File(const char* name) const { return folder() + QString::fromLatin1(name); }
  // The dialog is shown and exposed before it is returned, so key clicks sent later reach its
  // widgets.
  std::unique_ptr<tDlgWaehleStdText> Make(uint8_t art, bool mehrfach, const QString& code = QString()) {
    auto dlg = std::make_unique<tDlgWaehleStdText>(art, mehrfach, code);
    dlg->OnBeep = [this] { ++beeps; };
    dlg->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    return dlg;
  }
  static QStringList Column0(const QTreeWidget* view) {
    QStringList out;
    for (int i = 0; i < view->topLevelItemCount(); ++i) out << view->topLevelItem(i)->text(0);
    return out;
  }
  static void Type(tDlgWaehleStdText& dlg, const QString& text) {
    dlg.EditCode->clear();
    // Sending single key clicks runs the dialog's edit handling once per character.
    QTest::keyClicks(dlg.EditCode, text);
  }
  // The whole text at once, as pasted.
  static void Paste(tDlgWaehleStdText& dlg, const QString& text) {
    // QLineEdit::setText does not emit textEdited, so the signal is sent by hand to act like a
    // single edit.
    dlg.EditCode->setText(text);
    emit dlg.EditCode->textEdited(text);
  }

  QTemporaryDir tmp;
  tStammApp app{tBreloxAppParams{}, {}, 0};
  int beeps = 0;
};

}  // namespace

TEST_F(DlgWaehleStdText, OffersMethodsByKindAndShowsTheirTexts) {
  auto dlg = Make(1, false);
  // Kind 1 lists only the methods that have a standard-text file, while kind 0 further down lists
  // all three.
  EXPECT_EQ(Column0(dlg->LViewAV), (QStringList{"03", "04"}));  // 05 has no standard-text file
  EXPECT_EQ(dlg->GetSelectedAVCode(), QStringLiteral("03"));
  // Each text row joins the method, the number and the trailing field, as the expected strings
  // show.
  EXPECT_EQ(Column0(dlg->LViewStdTexte), (QStringList{"03 12  A", "03 13  "}));
  EXPECT_EQ(dlg->LViewStdTexte->topLevelItem(0)->text(2), QStringLiteral("01"));
  EXPECT_EQ(dlg->LViewStdTexte->topLevelItem(0)->text(3), QStringLiteral("02"));
  EXPECT_EQ(dlg->windowTitle(), GetLanguageText(976));
  EXPECT_EQ(dlg->LViewStdTexte->headerItem()->text(1), GetLanguageText(1433));
  dlg.reset();
  auto all = Make(0, false);
  EXPECT_EQ(Column0(all->LViewAV), (QStringList{"03", "04", "05"}));
  EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(DlgWaehleStdText, NoMethodRaises943) {
  // Without any text file, kind 1 has no method to offer.
  QFile::remove(File("standard.t03"));
  QFile::remove(File("standard.t04"));
  try {
    tDlgWaehleStdText dlg(1, false, QString());
    FAIL() << "no exception";
  } catch (const EKeineArbeitsverfahren& e) {
    EXPECT_EQ(e.Message(), GetLanguageText(943));
  }
  // Besides the exception, the combined message of texts 982 and 983, joined by "\n\r", is shown.
  EXPECT_EQ(TakeMessages(), QStringList{GetLanguageText(982) + QStringLiteral("\n\r") + GetLanguageText(983)});
  QFile::remove(File("standard.kat"));
  // Without standard.kat even kind 0 fails, this time with message 981.
  EXPECT_THROW(tDlgWaehleStdText(0, true, QString()), EKeineArbeitsverfahren);
  EXPECT_EQ(TakeMessages(), QStringList{GetLanguageText(981)});
  // The remark file was closed again: it can be opened exclusively... and anew.
  tBemerkungDatei pb{};
  int result = -1;
  OpenStdBemerkungDatei(0, pb.data(), result);
  EXPECT_EQ(result, 0);
  CloseStdBemerkungDatei(pb.data(), result);
}

TEST_F(DlgWaehleStdText, TypingACodeSelectsAndSingleChoiceNeedsAnExactNumber) {
  auto dlg = Make(1, false);
  // A method code alone selects that method and its first text beginning with the typed digits. OK
  // stays disabled until a number matches exactly.
  Type(*dlg, QStringLiteral("04"));
  EXPECT_EQ(dlg->GetSelectedAVCode(), QStringLiteral("04"));
  ASSERT_NE(dlg->GetSelectedStdText(), nullptr);
  EXPECT_EQ(dlg->GetSelectedStdText()->Nummer, QStringLiteral("7"));  // first that begins so
  EXPECT_FALSE(dlg->BtnOk->isEnabled());
  Type(*dlg, QStringLiteral("04 71"));
  EXPECT_EQ(dlg->GetSelectedStdText()->Nummer, QStringLiteral("71"));
  EXPECT_TRUE(dlg->BtnOk->isEnabled());
  // On an exact match the field is rewritten in the padded form.
  EXPECT_EQ(dlg->EditCode->text(), QStringLiteral("04 71  "));
  // A code without spaces is split too: 0312A gives method 03 and text 12.
  Type(*dlg, QStringLiteral("0312A"));
  EXPECT_EQ(dlg->GetSelectedAVCode(), QStringLiteral("03"));
  EXPECT_EQ(dlg->GetSelectedStdText()->Nummer, QStringLiteral("12"));
  EXPECT_TRUE(dlg->BtnOk->isEnabled());
  // There is no text 19 under 03, so the selection is cleared and one beep sounds.
  Type(*dlg, QStringLiteral("0319"));
  EXPECT_EQ(dlg->GetSelectedStdText(), nullptr);
  EXPECT_FALSE(dlg->BtnOk->isEnabled());
  EXPECT_EQ(beeps, 1);
  beeps = 0;
  // With no method 9, the method and the text are both cleared; one beep or more may sound.
  Type(*dlg, QStringLiteral("9"));
  EXPECT_GE(beeps, 1);
  EXPECT_EQ(dlg->GetSelectedAV(), nullptr);
  EXPECT_EQ(dlg->GetSelectedStdText(), nullptr);
  EXPECT_FALSE(dlg->BtnOk->isEnabled());
}

TEST_F(DlgWaehleStdText, FourCharacterCodesSelectByThePackedCode) {
  // With long codes the catalogue keeps two-character codes, lists them as four digits and reads
  // its texts from files named stan followed by four digits and .dat.
  app.SetLongCodes(true);
  WriteFile(File("standard.kat"), "gp Montage\r\nhq Pr\x81" "fen\r\n");
  WriteFile(File("stan0312.dat"), "gp  12  A Schrauben\r\n");
  WriteFile(File("stan0413.dat"), "hq   7    Messen\r\n");
  auto dlg = Make(1, false);
  EXPECT_EQ(Column0(dlg->LViewAV), (QStringList{"0312", "0413"}));
  Paste(*dlg, QStringLiteral("0413"));
  // The four digits pasted select the method whose code KatalogCodeChar forms from 104 and 113.
  EXPECT_EQ(dlg->GetSelectedAVCode(), QString(KatalogCodeChar(104)) + KatalogCodeChar(113));
  Paste(*dlg, QStringLiteral("04137"));
  ASSERT_NE(dlg->GetSelectedStdText(), nullptr);
  EXPECT_EQ(dlg->EditCode->text(), QStringLiteral("04137  "));
  EXPECT_TRUE(dlg->BtnOk->isEnabled());
  // A whole code pasted in one edit raises no beep.
  EXPECT_EQ(beeps, 0);
  EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(DlgWaehleStdText, CancelKeepsTheCatalogueCodeAndOkSetsIt) {
  app.SetKatalogCode(QStringLiteral("04"));
  {
    auto dlg = Make(1, false);
    // The app's current catalogue code is preselected when no code is passed.
    EXPECT_EQ(dlg->GetSelectedAVCode(), QStringLiteral("04"));  // the current code is preselected
    Type(*dlg, QStringLiteral("0312A"));
    // Cancel leaves the app's catalogue code as it was, even though 03 was selected.
    dlg->BtnCancel->click();
  }
  EXPECT_EQ(app.GetKatalogCode(), QStringLiteral("04"));
  {
    // A code passed to the constructor selects its method and text at once.
    auto dlg = Make(1, false, QStringLiteral("0312A"));
    EXPECT_EQ(dlg->GetSelectedStdText()->Nummer, QStringLiteral("12"));
    dlg->BtnOk->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
  }
  // OK writes the chosen method into the app's catalogue code.
  EXPECT_EQ(app.GetKatalogCode(), QStringLiteral("03"));
}

TEST_F(DlgWaehleStdText, MultipleChoiceWalksTheCheckedTexts) {
  {
    auto single = Make(1, false);
    // In single choice there are no marks: GetFirstSelected gives nullptr and marking all is
    // disabled.
    EXPECT_EQ(single->GetFirstSelected(), nullptr);
    EXPECT_FALSE(single->ActionMarkAll->isEnabled());
  }
  auto dlg = Make(1, true);
  ASSERT_EQ(dlg->LViewStdTexte->topLevelItemCount(), 2);
  EXPECT_EQ(dlg->GetFirstSelected(), nullptr);
  // Space checks the current text and moves to the next.
  dlg->LViewStdTexte->setFocus();
  dlg->LViewStdTexte->setCurrentItem(dlg->LViewStdTexte->topLevelItem(0));
  // Space checks the current text and moves on to the next one.
  QTest::keyClick(dlg->LViewStdTexte, Qt::Key_Space);
  EXPECT_EQ(dlg->LViewStdTexte->currentItem(), dlg->LViewStdTexte->topLevelItem(1));
  tStandardtext* first = dlg->GetFirstSelected();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Nummer, QStringLiteral("12"));
  // GetNextSelected continues after the text GetFirstSelected returned and gives nullptr once no
  // checked text is left.
  EXPECT_EQ(dlg->GetNextSelected(), nullptr);
  dlg->ActionInvertMark->trigger();
  // The copy is a separate object owned by the caller, not the dialog's own entry.
  std::unique_ptr<tStandardtext> copy = dlg->GetFirstSelectedCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Nummer, QStringLiteral("13"));
  EXPECT_NE(copy.get(), dlg->GetSelectedStdText());
  EXPECT_EQ(dlg->GetNextSelectedCopy(), nullptr);
  dlg->ActionMarkAll->trigger();
  EXPECT_NE(dlg->GetFirstSelected(), nullptr);
  EXPECT_NE(dlg->GetNextSelected(), nullptr);
  EXPECT_EQ(dlg->GetNextSelected(), nullptr);
  dlg->ActionUnmarkAll->trigger();
  EXPECT_EQ(dlg->GetFirstSelected(), nullptr);
}

TEST_F(DlgWaehleStdText, ShowsTheRemarkAndKeepsItsSettings) {
  {
    tBemerkungDatei pb{};
    int result = -1;
    OpenStdBemerkungDatei(0, pb.data(), result);
    // The remark is written under the text code 0312A, which is the text preselected in method 03.
    tStdBemerkung b(QStringLiteral("0312A"));
    b.SetText(QStringLiteral("Erste Zeile\r\nzweite Zeile"));
    ASSERT_TRUE(b.Write(pb.data()));
    CloseStdBemerkungDatei(pb.data(), result);
  }
  const QString iniFile = File("TALUViewer.INI");
  SetAppIniFileFactory([&] { return std::make_unique<tBreloxIniFile>(nullptr, iniFile); });
  {
    auto dlg = Make(1, false);
    EXPECT_TRUE(dlg->ActionBemVisible->isChecked());
    EXPECT_TRUE(dlg->PanelBottom->isVisible());
    // The remark's line ends \r\n are shown as single line breaks.
    EXPECT_EQ(dlg->MemoBem->toPlainText(), QStringLiteral("Erste Zeile\nzweite Zeile"));
    Type(*dlg, QStringLiteral("0313"));
    // Text 13 has no remark, so the memo is emptied.
    EXPECT_EQ(dlg->MemoBem->toPlainText(), QString());
    dlg->ActionBemVisible->trigger();
    EXPECT_FALSE(dlg->PanelBottom->isVisible());
    dlg->ActionWordWrap->trigger();
    EXPECT_EQ(dlg->MemoBem->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  }
  // The dialog stored its settings when it was destroyed at the end of the block: the remark
  // hidden, word wrap on and a positive top height.
  platform::TIniFile ini(iniFile);
  EXPECT_EQ(ini.ReadString(QStringLiteral("DlgWaehleStdText"), QStringLiteral("Bemerkung"), QString()),
            QStringLiteral("0"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("DlgWaehleStdText"), QStringLiteral("Zeilenumbruch"), QString()),
            QStringLiteral("1"));
  EXPECT_GT(ini.ReadInteger(QStringLiteral("DlgWaehleStdText"), QStringLiteral("TopHeight"), -1), 0);
  {
    // A new dialog reads the settings back and opens with the remark hidden and word wrap on.
    auto dlg = Make(1, false);
    EXPECT_FALSE(dlg->ActionBemVisible->isChecked());
    EXPECT_FALSE(dlg->PanelBottom->isVisible());
    EXPECT_TRUE(dlg->ActionWordWrap->isChecked());
  }
  SetAppIniFileFactory({});
  EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(DlgWaehleStdText, InvalidKindRaises) {
  try {
    tDlgWaehleStdText dlg(2, false, QString());
    FAIL() << "no exception";
  } catch (const EDevException& e) {
    // Kind 2 is invalid; message 1389 has its %D replaced by the kind given.
    EXPECT_EQ(e.Message(), GetLanguageText(1389).replace(QStringLiteral("%D"), QStringLiteral("2")));
  }
}

TEST_F(DlgWaehleStdText, AnOperationInsertsTheTextsCheckedInTheDialog) {
  InstallMasterdataUi();
  SetCtrlTasteHook([] { return false; });
  calc::tVorgang v;
  // Three sections without a text index form the existing content.
  for (int i = 0; i < 3; ++i) v.AddChildObject(MakeStreamable<calc::tAblaufabschnitt>(std::unique_ptr<tSTDTextIdx>()));
  int shown = 0;
  {
    // The script checks every text in the dialog and confirms with OK.
    DialogScript script({[&](QDialog* d) {
      auto* dlg = qobject_cast<tDlgWaehleStdText*>(d);
      ASSERT_TRUE(dlg);
      ++shown;
      dlg->ActionMarkAll->trigger();
      dlg->BtnOk->click();
    }});
    // Position 5 lies beyond the three sections: both checked texts are appended.
    EXPECT_TRUE(v.InsertChild(5, nullptr));
  }
  EXPECT_EQ(shown, 1);
  // Three sections plus the two checked texts make five.
  ASSERT_EQ(v.GetChildCount(), 5);
  auto code = [&](int i) {
    auto* a = dynamic_cast<calc::tAblaufabschnitt*>(v.GetChildObject(i));
    return a && a->GetSTDTextIdx() ? a->GetSTDTextIdx()->Code : QString();
  };
  // As the expectations show, 3 is the last original section, and 4 and 5 are the inserted texts
  // in list order.
  EXPECT_EQ(code(3), QString());
  EXPECT_EQ(code(4), QStringLiteral("0312A"));
  EXPECT_EQ(code(5), QStringLiteral("0313"));
  {
    // Cancelled: nothing is added.
    DialogScript script({[](QDialog* d) { d->reject(); }});
    // A rejected dialog makes AddChild return false and adds nothing.
    EXPECT_FALSE(v.AddChild(nullptr));
  }
  EXPECT_EQ(v.GetChildCount(), 5);
  // No work method with a standard-text file: the failure is shown.
  QFile::remove(File("standard.t03"));
  QFile::remove(File("standard.t04"));
  TakeMessages();
  // Without text files the dialog cannot be built. The failure is shown as a message that ends
  // with text 943, and AddChild returns false.
  EXPECT_FALSE(v.AddChild(nullptr));
  const QStringList messages = TakeMessages();
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_EQ(messages.last(), QStringLiteral("Fehler beim Anzeigen des Dialogs (Auswahl Standardtext). \r") +
                                 GetLanguageText(943));
  EXPECT_EQ(v.GetChildCount(), 5);
  // The global hooks and factory are emptied so that they do not stay in effect after this test.
  SetStdTextAuswahlHook({});
  SetCodeEingabeFactory({});
  SetCtrlTasteHook({});
}
