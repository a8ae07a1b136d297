// The main window's commands in-process, offscreen: menus and tool bar, texts and help
// contexts, enabling by rights and study, the printing-right guards, the handlers, and the
// commands whose dialog is not built yet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <memory>

#include "app/taluapp.h"
#include "printing/printing.h"
#include "printing/printingcontainer.h"
#include "printing/ui/dlgprint.h"
#include "reports/formularsupport.h"
#include "appsupport.h"
#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/lang/languages.h"
#include "base/lang/languagetexts.h"
#include "base/settings/tedisplaysettings.h"
#include "base/text/decimalseparator.h"
#include "common/testsupport.h"
#include "dataengine/classdictionary.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/forms/formularclass.h"
#include "dataengine/forms/formulartype.h"
#include "evaluation/ui/dlgaw.h"
#include "evaluation/ui/dlgvaliditycheck.h"
#include "evaluation/talugrep.h"
#include "evaluation/ui/dlggreptalu.h"
#include "frame/filecollection32.h"
#include "frame/grepbase.h"
#include "base/text/codepage.h"
#include "frame/dialogscript.h"
#include "frame/normpath.h"
#include "frame/right.h"
#include "frame/rights.h"
#include "frame/ui/dlgabout.h"
#include "frame/ui/dlgmultiopen32.h"
#include "frame/ui/framedialogs.h"
#include "transfer/comportenumerator.h"
#include "transfer/ui/dlgtransferfromzentralog.h"
#include "transfer/ui/dlgtransfertraxpad.h"
#include "frame/user.h"
#include "frame/userlist.h"
#include "masterdata/einstkalk.h"
#include "printing/extendedprinter.h"
#include "printing/ui/dlgprintersetup.h"
#include "samplestudies.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/ui/dlgprotokoll.h"
#include "study/zeitstudie.h"
#include "transfer/comportstatus.h"
#include "transfer/transferhelpers.h"

namespace {

// The exact refusal text of the printing-right guards. The guard test compares the single message
// box with it, and the case without a user list compares the collected texts with it.
const QString kGesperrt = QStringLiteral("Dieser Ausdruck wurde vom Administrator gesperrt.");

using Handler = void (tTaluApp::*)();

// Each test gets a fresh program tree in its own temporary folder. It holds a bin folder with the
// language file, the default files written by the helper tool, and a Daten folder with the two
// sample studies. Start builds the main window on that tree, and TearDown puts back the global
// settings the tests change.
class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs once per process, so every test after the first reuses the units set up here.
    InitializeUnitsOnce();
    ASSERT_TRUE(tmp.isValid());
    bin = tmp.path() + QStringLiteral("/prog/bin/");
    ASSERT_TRUE(QDir().mkpath(bin));
    // QFile::copy refuses to overwrite, which is why each test needs a fresh temporary folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"), bin + QStringLiteral("TALUViewer.049")));
    QProcess tool;
    // The helper tool gets the bin folder and a stamp path inside the temporary folder. Its files
    // must exist before the window is built in Start.
    tool.start(QStringLiteral(TALU_BIN_DIR "/../tools/makedefaultfiles"), {bin, tmp.path() + QStringLiteral("/stamp")});
    // waitForFinished returns false on timeout, so a hanging tool fails the test here instead of
    // blocking it. A nonzero exit code fails it on the next line.
    ASSERT_TRUE(tool.waitForFinished(testsupport::kChildWaitMs));
    ASSERT_EQ(tool.exitCode(), 0);
    daten = bin + QStringLiteral("Daten/");
    ASSERT_TRUE(QDir().mkpath(daten));
    // Copies both sample studies under their own names; Beispiel and the raw-data test open them
    // from the Daten folder.
    for (const char* name : {samplestudies::kKleineStudie, samplestudies::kRohdaten})
      ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/Daten/") + QString::fromLatin1(name),
                              daten + QString::fromLatin1(name)));
    // Both user variables are cleared so no value from the environment running the tests reaches
    // start-up.
    qunsetenv("BRELOX_USER");
    qunsetenv("TALUViewer_USER");
    // The login stub answers "Warden" whatever list and text it gets. The rights tests switch back
    // to "Warden" for their administrator case.
    SetLoginDialog([](TUserList&, const QString&) { return QStringLiteral("Warden"); });
    // The presenter collects the message boxes the window shows. Clearing it here and after
    // start-up means each assertion sees only its own test's messages.
    testsupport::presenter().clear();
    // Saved before the comma is forced, so TearDown can restore whatever separator the process
    // had.
    separator_ = DecimalSeparator();
    SetDecimalSeparator(u',');
  }
  // Undoes the global changes tests make: the login stub, the separator, both transfer block
  // sizes, the display settings (the form-field test writes teeinheit) and the collected messages.
  void TearDown() override {
    SetLoginDialog({});
    SetDecimalSeparator(separator_);
    SetSendBlockSize(kDefaultTransferBlockSize);
    SetReceiveBlockSize(kDefaultTransferBlockSize);
    TeDisplaySettings() = tTeDisplaySettings();
    testsupport::presenter().clear();
  }
  std::unique_ptr<tTaluApp> Start(const QStringList& params = {}) {
    // The parameters go in by pointer. With Beispiel() as the only parameter, the window starts
    // with the small sample study open.
    auto w = std::make_unique<tTaluApp>(bin, bin + QStringLiteral("TALUViewer"), &params);
    // On a failed start, the message texts joined by '|' explain why. The presenter is cleared
    // afterwards so start-up messages never count in later checks.
    EXPECT_FALSE(w->StartFailed()) << testsupport::presenter().texts().join(u'|').toStdString();
    testsupport::presenter().clear();
    return w;
  }
  // Full path of the small sample study in the copied Daten folder.
  QString Beispiel() const { return daten + QString::fromLatin1(samplestudies::kKleineStudie); }
  // Logs "Anna" in (password check on) with every right except the sub-rights given as off.
  static void LoginAnna(tTaluApp& w, std::initializer_list<std::pair<int32_t, int32_t>> off = {}) {
    // Anna is added only once, so calling this again for the next case reuses her and just resets
    // the three sub-rights below.
    TUserList& users = *w.App()->GetUserList();
    if (!users.FindUser(QStringLiteral("Anna"))) users.AddNewUser(QStringLiteral("Anna"), QString());
    TRights& rights = users.FindUser(QStringLiteral("Anna"))->GetRights();
    // All rights are created first. The loop then switches on three sub-rights explicitly: 32/1,
    // 32/2 and 0x8000/1.
    rights.CreateAllRights();
    for (auto [id, sub] : {std::pair<int32_t, int32_t>{32, 1}, {32, 2}, {0x8000, 1}})
      rights.GetRight(id)->SetSubRightValue(sub, true);
    // The off list is applied after the on list, so a pair named in both ends up off. Each case
    // therefore starts from the same three rights on, whatever the previous case switched off.
    for (auto [id, sub] : off) rights.GetRight(id)->SetSubRightValue(sub, false);
    // Password checking on and Anna current: the rights are checked for her instead of the
    // administrator.
    users.SetPasswordCheckFlag(true);
    users.SetCurrentUser(QStringLiteral("Anna"));
  }
  // Texts of the message boxes shown since the last clear, in order.
  static QStringList Texts() { return testsupport::presenter().texts(); }
  static QString NichtVerfuegbar() { return GetLanguageText(kTextNichtVerfuegbar); }

  // Removed with all its files when the fixture is destroyed, after the window from Start is gone.
  QTemporaryDir tmp;
  QString bin;
  QString daten;
  // The separator in effect before SetUp forced the comma; TearDown puts it back.
  QChar separator_;
};

// The entries of a menu or tool bar: object names, "-" for a separator.
QStringList Entries(const QList<QAction*>& actions) {
  // A submenu entry is listed by its menu's object name, not its action's, so the expected lists
  // name menus like "Transfer1".
  QStringList names;
  for (QAction* a : actions) {
    if (a->isSeparator())
      names << QStringLiteral("-");
    else if (a->menu())
      names << a->menu()->objectName();
    else
      names << a->objectName();
  }
  return names;
}

// Every action reachable through the visible menus of the menu bar (submenus too).
void Reachable(const QList<QAction*>& actions, QList<QAction*>& out) {
  // Depth first: an action comes before the entries of its submenu. Hidden actions are skipped
  // together with their whole submenu, and separators never appear. An action placed in two menus
  // appears twice; the absent-commands test removes such duplicates.
  for (QAction* a : actions) {
    if (!a->isVisible() || a->isSeparator()) continue;
    out << a;
    if (a->menu()) Reachable(a->menu()->actions(), out);
  }
}

// ---------------------------------------------------------------- menus, tool bar, texts

TEST_F(Commands, MenusAndToolBarHoldTheCommandsInTheirOrder) {
  // Object names are compared, not captions, so these lists hold in any language.
  auto w = Start();
  EXPECT_EQ(Entries(w->menuBar()->actions()),
            (QStringList{"FileMenu", "Drucken2", "Auswertung1", "Einstellungen1", "Hilfe1"}));
  // Only the first eight entries are compared; entries after the exit command are not checked.
  EXPECT_EQ(Entries(w->FileMenu->actions()).mid(0, 8),
            (QStringList{"ActionOeffnenZeitstudie", "ActionOeffnenUrdaten", "-", "Transfer1", "-",
                         "ActionDruckereinrichtung", "-", "ActionBeenden"}));
  // The transfer submenu has one visible entry between two separators.
  EXPECT_EQ(Entries(w->Transfer1->actions()), (QStringList{"-", "ActionTransfervonZlog", "-"}));
  EXPECT_EQ(Entries(w->Drucken2->actions()),
            (QStringList{"ActionDruckenZeitstudie", "ActionDruckenFormulare", "ActionDruckenErfassbogen",
                         "ActionFormularErfassbogen"}));
  EXPECT_EQ(Entries(w->Auswertung1->actions()),
            (QStringList{"ActionEinzelauswertung", "ActionZeitband", "ActionArbeitsplatzchronologie", "-",
                         "ActionAenderungsprotokoll", "-", "ActionPlausibilitaetskontrolle"}));
  EXPECT_EQ(Entries(w->Einstellungen1->actions()),
            (QStringList{"ActionAnwenderrechte", "ActionPrintingRights", "ActionSuchpfade", "ActionEinstSonstige"}));
  EXPECT_EQ(Entries(w->Hilfe1->actions()), (QStringList{"ActionHilfeInhalt", "-", "ActionAbout"}));
  // The tool bar repeats six menu commands with one separator; these same six are checked for
  // images below.
  EXPECT_EQ(Entries(w->ToolBar->actions()),
            (QStringList{"ActionOeffnenZeitstudie", "ActionTransfervonZlog", "-", "ActionDruckenZeitstudie",
                         "ActionDruckenErfassbogen", "ActionEinzelauswertung", "ActionZeitband"}));
  // Tool-bar images at their indices of the 21 x 21 list; the other indices are empty.
  ASSERT_EQ(w->ImageList.size(), 21);
  // Each row pairs a tool-bar action with its index in the image list. The icon is rendered at 21
  // x 21 and compared with the list image at that index. The seen list makes sure no two of the
  // six images are the same.
  const std::pair<QAction*, int> images[] = {{w->ActionOeffnenZeitstudie, 1}, {w->ActionTransfervonZlog, 5},
                                             {w->ActionDruckenZeitstudie, 17}, {w->ActionDruckenErfassbogen, 18},
                                             {w->ActionEinzelauswertung, 19}, {w->ActionZeitband, 20}};
  QList<QImage> seen;
  for (auto [a, index] : images) {
    const QImage image = a->icon().pixmap(21, 21).toImage();
    EXPECT_EQ(image, w->ImageList[index].pixmap(21, 21).toImage()) << index;
    EXPECT_FALSE(seen.contains(image)) << index;
    seen << image;
  }
  // Index 0 stands for the empty indices. The transparent image uses the rendered icons' format so
  // the comparison is about pixels.
  QImage empty(21, 21, seen[0].format());
  empty.fill(Qt::transparent);
  EXPECT_EQ(w->ImageList[0].pixmap(21, 21).toImage(), empty);
}

TEST_F(Commands, CaptionsHintsAndHelpContextsByTextNumber) {
  auto w = Start();
  struct Case {
    QAction* Action;
    int Caption;
    int Hint;
    int Help;
  };
  // Rows are action, caption text number, hint text number and help context. A caption or hint of
  // 0 skips that check (three such actions have their fixed hints checked below). A help of 0
  // expects the property to read 0, which is also what toInt gives when the property is not set.
  const Case cases[] = {
      {w->ActionOeffnenZeitstudie, 1452, 1510, 11200}, {w->ActionOeffnenUrdaten, 1456, 1514, 11600},
      {w->ActionTransfervonZlog, 1460, 1518, 11800},   {w->ActionDruckereinrichtung, 1465, 1523, 61200},
      {w->ActionBeenden, 1466, 1524, 12150},           {w->ActionDruckenZeitstudie, 1487, 1544, 22000},
      {w->ActionDruckenFormulare, 2813, 0, 0},         {w->ActionDruckenErfassbogen, 1488, 1545, 22040},
      {w->ActionFormularErfassbogen, 2814, 0, 0},      {w->ActionEinzelauswertung, 1494, 1551, 23100},
      {w->ActionZeitband, 1496, 1553, 23300},          {w->ActionArbeitsplatzchronologie, 2815, 0, 0},
      {w->ActionAenderungsprotokoll, 1497, 1554, 23500}, {w->ActionPlausibilitaetskontrolle, 1498, 1555, 0},
      {w->ActionAnwenderrechte, 2785, 2786, 0},        {w->ActionPrintingRights, 0, 0, 0},
      {w->ActionSuchpfade, 1500, 1557, 61000},         {w->ActionEinstSonstige, 1505, 1563, 27630},
      {w->ActionHilfeInhalt, 1506, 1565, 0},           {w->ActionAbout, 1507, 1566, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Action->objectName().toStdString());
    if (c.Caption) {
      // The text must also be non-empty, so an unknown text number cannot pass by comparing an
      // empty text with an empty caption.
      EXPECT_FALSE(GetLanguageText(c.Caption).isEmpty()) << c.Caption;
      EXPECT_EQ(c.Action->text(), GetLanguageText(c.Caption));
    }
    if (c.Hint) {
      EXPECT_FALSE(GetLanguageText(c.Hint).isEmpty()) << c.Hint;
      EXPECT_EQ(c.Action->statusTip(), GetLanguageText(c.Hint));
    }
    EXPECT_EQ(c.Action->property("helpContext").toInt(), c.Help);
    EXPECT_TRUE(c.Action->isVisible());
  }
  // The entries without hint numbers carry fixed texts instead of language texts.
  EXPECT_EQ(w->ActionDruckenFormulare->statusTip(), QStringLiteral("Ausdruck der Formulare"));
  EXPECT_EQ(w->ActionFormularErfassbogen->statusTip(), QStringLiteral("Erfaßbogen (benutzerdefiniert) drucken"));
  EXPECT_EQ(w->ActionArbeitsplatzchronologie->statusTip(), QStringLiteral("Chronologische Arbeitsplatzübersicht"));
  EXPECT_EQ(w->ActionPrintingRights->text(), QStringLiteral("Druckrechte..."));
  EXPECT_EQ(w->ActionBeenden->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));

  // Rows are menu, caption text, hint text and help context, checked on the menu's own action.
  const std::tuple<QMenu*, int, int, int> menus[] = {
      {w->FileMenu, 1450, 1508, 11000},   {w->Transfer1, 1458, 1516, 11800},      {w->Drucken2, 1486, 1544, 21999},
      {w->Auswertung1, 1493, 1550, 23000}, {w->Einstellungen1, 1499, 1556, 27000}, {w->Hilfe1, 44, 1564, 0}};
  QString altKeys;
  for (auto [menu, caption, hint, help] : menus) {
    SCOPED_TRACE(menu->objectName().toStdString());
    EXPECT_FALSE(GetLanguageText(caption).isEmpty());
    // Every menu has an Alt key, its own: the language text's, else the first letter.
    const QString title = menu->title();
    // Ampersands are removed on both sides, so the title may put its Alt key at another letter
    // than the language text does.
    EXPECT_EQ(QString(title).remove(u'&'), QString(GetLanguageText(caption)).remove(u'&'));
    // The ampersand must exist and must not be the last character. altKeys collects each menu's
    // lowercased Alt letter, so two menus with the same letter, say 'D' twice, fail here.
    const qsizetype amp = title.indexOf(u'&');
    ASSERT_GE(amp, 0);
    ASSERT_LT(amp + 1, title.size());
    EXPECT_FALSE(altKeys.contains(title.at(amp + 1).toLower())) << title.toStdString();
    altKeys += title.at(amp + 1).toLower();
    EXPECT_EQ(menu->menuAction()->statusTip(), GetLanguageText(hint));
    EXPECT_EQ(menu->menuAction()->property("helpContext").toInt(), help);
  }
  // The main window's own help context; the help command's message below names the same topic
  // 10000.
  EXPECT_EQ(w->property("helpContext").toInt(), 10000);
  EXPECT_FALSE(NichtVerfuegbar().isEmpty());
}

TEST_F(Commands, ALanguageChangeAppliesTheCaptionsAgain) {
  auto w = Start();
  // Copying the language file to language 1's file name gives language 1 the same texts as
  // language 0. Overwriting the caption and title with "alt" first is what shows that switching
  // applies the texts again.
  ASSERT_TRUE(QFile::copy(bin + QStringLiteral("TALUViewer.049"), w->App()->GetLanguageFileName(1)));
  w->ActionAbout->setText(QStringLiteral("alt"));
  w->Auswertung1->setTitle(QStringLiteral("alt"));
  w->App()->SetLanguage(1);
  EXPECT_EQ(w->ActionAbout->text(), GetLanguageText(1507));
  EXPECT_EQ(w->Auswertung1->title(), GetLanguageText(1493));
  // Switches back so later tests start in language 0.
  w->App()->SetLanguage(0);
}

TEST_F(Commands, AbsentCommandsAreHiddenAndCannotBeReached) {
  // show() makes the menus take part in visibility and lets the shortcut key clicks below reach
  // the window.
  auto w = Start({Beispiel()});
  w->show();
  // The window keeps 46 commands of other editions as actions; each must be hidden, disabled,
  // without a shortcut and unreachable.
  ASSERT_EQ(w->AbsentActions.size(), 46);
  QList<QAction*> reachable;
  Reachable(w->menuBar()->actions(), reachable);
  for (QAction* a : w->ToolBar->actions())
    if (!a->isSeparator()) reachable << a;
  for (QAction* a : w->AbsentActions) {
    SCOPED_TRACE(a->objectName().toStdString());
    // findChild returns the first child with that name, so this also proves the name belongs to
    // this action alone.
    EXPECT_EQ(w->findChild<QAction*>(a->objectName()), a);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(a->shortcut().isEmpty());
    EXPECT_FALSE(reachable.contains(a));
    bool fired = false;
    // QAction::trigger does nothing on a disabled action, so the flag stays false as long as the
    // action is disabled.
    QObject::connect(a, &QAction::triggered, w.get(), [&fired] { fired = true; });
    a->trigger();
    EXPECT_FALSE(fired);
  }
  // These common command names must still exist as children, as absent ones, so code looking them
  // up by name finds them.
  for (const char* name : {"ActionSpeichern", "ActionNeu", "ActionDeckblatt", "ActionDurchfuehren",
                           "ActionErgebnisprotokoll", "ActionMitlaufendesProtokoll", "ActionTastaturfeld"})
    EXPECT_NE(w->findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;
  // The visible commands reached through the menus are exactly the twenty of this edition.
  QStringList names;
  // Only leaf actions whose names start with "Action" are counted. Duplicates are removed because
  // the tool bar repeats menu entries.
  for (QAction* a : reachable)
    if (!a->menu() && a->objectName().startsWith(QStringLiteral("Action"))) names << a->objectName();
  names.removeDuplicates();
  EXPECT_EQ(names.size(), 20) << names.join(u',').toStdString();
  // The usual keys of the absent commands do nothing.
  for (int key : {Qt::Key_S, Qt::Key_N, Qt::Key_P, Qt::Key_E, Qt::Key_W})
    QTest::keyClick(w.get(), static_cast<Qt::Key>(key), Qt::ControlModifier);
  // Lets the key events be delivered before the checks.
  QApplication::processEvents();
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---------------------------------------------------------------- enabling

TEST_F(Commands, UpdateActionsFollowsTheRightsOfTheUser) {
  // Each case gives the sub-rights to switch off, whether the user list stays, and the expected
  // state of opening, the transfer menu and its entry.
  struct Case {
    const char* Name;
    std::initializer_list<std::pair<int32_t, int32_t>> Off;
    bool WithUserList;
    bool Open, TransferMenu, TransferEntry;
  };
  // Store needs load, so dropping 32/1 also closes the transfer menu. Dropping only 0x8000/1
  // closes just the entry. In the last case all three rights are off but the user list is taken
  // away, and everything is enabled again.
  const Case cases[] = {
      {"alle Rechte", {}, true, true, true, true},
      {"ohne Speichern 32/2", {{32, 2}}, true, true, false, false},
      {"ohne Datenübernahme 0x8000/1", {{0x8000, 1}}, true, true, true, false},
      // Store needs load: taking load takes store with it.
      {"ohne Laden 32/1", {{32, 1}}, true, false, false, false},
      {"ohne Benutzerliste", {{32, 1}, {32, 2}, {0x8000, 1}}, false, true, true, true},
  };
  auto w = Start({Beispiel()});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LoginAnna(*w, c.Off);
    std::unique_ptr<TUserList> saved;
    // UserList is an owning pointer. Moving it out leaves the application without a list for
    // UpdateActions, and it is moved back after the checks so later cases and the window's
    // shutdown have it.
    if (!c.WithUserList) saved = std::move(w->App()->UserList);
    w->UpdateActions();
    EXPECT_EQ(w->ActionOeffnenZeitstudie->isEnabled(), c.Open);
    EXPECT_EQ(w->ActionOeffnenUrdaten->isEnabled(), c.Open);
    EXPECT_EQ(w->Transfer1->menuAction()->isEnabled(), c.TransferMenu);
    EXPECT_EQ(w->ActionTransfervonZlog->isEnabled(), c.TransferEntry);
    if (saved) w->App()->UserList = std::move(saved);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
  }
}

TEST_F(Commands, UpdateActionsFollowsTheStudy) {
  auto w = Start();
  // Returns the enabled states in the order the actions are given, so one comparison covers a
  // whole group.
  const auto enabled = [&](std::initializer_list<QAction*> actions) {
    QList<bool> states;
    for (QAction* a : actions) states << a->isEnabled();
    return states;
  };
  // Five commands that need a study with sequence sections; the seven in immer stay enabled in
  // every state checked here.
  const auto abschnitte = {w->ActionEinzelauswertung, w->ActionZeitband, w->ActionArbeitsplatzchronologie,
                           w->ActionAenderungsprotokoll, w->ActionPlausibilitaetskontrolle};
  const auto immer = {w->ActionBeenden,  w->ActionAnwenderrechte, w->ActionPrintingRights, w->ActionSuchpfade,
                      w->ActionEinstSonstige, w->ActionHilfeInhalt, w->ActionAbout};
  // The empty study has no sequence sections.
  ASSERT_FALSE(w->Zeitstudie->HasAblaufabschnitte());
  EXPECT_EQ(enabled(abschnitte), QList<bool>(5, false));
  EXPECT_TRUE(w->ActionDruckenZeitstudie->isEnabled());
  EXPECT_TRUE(w->ActionDruckenErfassbogen->isEnabled());
  EXPECT_TRUE(w->Transfer1->menuAction()->isEnabled());
  // No data dictionary: no form commands.
  EXPECT_FALSE(w->HasFormTypes());
  EXPECT_FALSE(w->ActionDruckenFormulare->isEnabled());
  EXPECT_FALSE(w->ActionFormularErfassbogen->isEnabled());
  EXPECT_EQ(enabled(immer), QList<bool>(7, true));
  // The printer setup and the print menu follow the application's printer.
  EXPECT_EQ(w->ActionDruckereinrichtung->isEnabled(), w->App()->GetDrucker() != nullptr);
  EXPECT_EQ(w->Drucken2->menuAction()->isEnabled(), w->App()->GetDrucker() != nullptr);

  // A study with sections.
  w->OpenRecentFile(Beispiel(), *std::make_unique<bool>(false));
  ASSERT_TRUE(w->Zeitstudie->HasAblaufabschnitte());
  EXPECT_EQ(enabled(abschnitte), QList<bool>(5, true));

  // Without a current study only opening stays.
  w->Zeitstudie.reset();
  w->UpdateActions();
  EXPECT_EQ(enabled(abschnitte), QList<bool>(5, false));
  EXPECT_FALSE(w->Transfer1->menuAction()->isEnabled());
  EXPECT_FALSE(w->ActionTransfervonZlog->isEnabled());
  EXPECT_FALSE(w->ActionDruckenZeitstudie->isEnabled());
  EXPECT_FALSE(w->ActionDruckenErfassbogen->isEnabled());
  EXPECT_TRUE(w->ActionOeffnenZeitstudie->isEnabled());
  EXPECT_TRUE(w->ActionOeffnenUrdaten->isEnabled());
  EXPECT_EQ(enabled(immer), QList<bool>(7, true));
}

TEST_F(Commands, FormCommandsNeedADictionaryAndPrintFormsAFormTypeOfTheFreeCoverSheet) {
  auto w = Start({Beispiel()});
  QTemporaryDir folder;
  {
    // An empty dictionary file is enough to make a dictionary. It has no form types, yet the
    // user-defined collection sheet is already enabled, since it needs only the dictionary.
    QFile f(folder.path() + QStringLiteral("/brelox.ddd"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  SetClassDictionary(std::make_unique<tClassDictionary>(folder.path(), false));
  w->UpdateActions();
  EXPECT_FALSE(w->HasFormTypes());
  EXPECT_FALSE(w->ActionDruckenFormulare->isEnabled());
  EXPECT_TRUE(w->ActionFormularErfassbogen->isEnabled());
  // A form type of another kind does not count.
  auto deckblatt = MakeStreamable<tFormularClass>(QStringLiteral("Deckblatt"), kDeckblattFreiClassNo);
  // Raw pointer to the class, kept for inserting the second type after the class has been moved
  // into the dictionary.
  tFormularClass* cls = deckblatt.get();
  cls->Insert(std::unique_ptr<tStreamable>(MakeStreamable<tFormularType>(QStringLiteral("Liste"), 1, 2100, 2970)));
  ClassDictionary->FormularClasses->Insert(std::unique_ptr<tStreamable>(std::move(deckblatt)));
  w->UpdateActions();
  EXPECT_FALSE(w->HasFormTypes());
  cls->Insert(std::unique_ptr<tStreamable>(MakeStreamable<tFormularType>(QStringLiteral("Druck"), 0, 2100, 2970)));
  w->UpdateActions();
  EXPECT_TRUE(w->HasFormTypes());
  EXPECT_TRUE(w->ActionDruckenFormulare->isEnabled());
  // The guard, then the form-version dialog; cancelled, nothing is printed.
  w->Druckrechte = kDruckFormulare | kDruckVersionWaehlbar;
  {
    QString opened;
    // The script step runs on the dialog the command opens, records its object name and cancels
    // it. Done tells that the step really ran.
    DialogScript script({[&opened](QDialog* d) {
      opened = d->objectName();
      d->reject();
    }});
    w->ActionDruckenFormulare->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(opened, QStringLiteral("DlgVersionProperties"));
  }
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
  // Without a study the form commands are off.
  w->Zeitstudie.reset();
  w->UpdateActions();
  EXPECT_FALSE(w->ActionDruckenFormulare->isEnabled());
  EXPECT_FALSE(w->ActionFormularErfassbogen->isEnabled());
  // Releases the global dictionary so later tests start without one; without it there are no form
  // types either.
  FreeClassDictionary();
  w->UpdateActions();
  EXPECT_FALSE(w->HasFormTypes());
}

// The print-forms loop: the dialog comes back after a preview closed without printing; a
// printed preview ends it.
TEST_F(Commands, PrintFormsPreviewsUntilPrinted) {
  auto w = Start({Beispiel()});
  QTemporaryDir folder;
  {
    QFile f(folder.path() + QStringLiteral("/brelox.ddd"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This time the file holds a real dictionary, so the form dialog has versions to check.
    const QByteArray bytes = formularsupport::BuildDictionary();
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  SetClassDictionary(std::make_unique<tClassDictionary>(folder.path(), false));
  bool ok = false;
  // The study is loaded afresh and set on the window; ok reports whether loading succeeded.
  w->SetZeitstudie(Beispiel(), LoadZeitstudie(Beispiel(), true, ok));
  ASSERT_TRUE(ok);
  ASSERT_NE(w->Zeitstudie->GetFreiesDeckblatt(), nullptr);
  w->Druckrechte = kDruckFormulare | kDruckVersionWaehlbar;
  std::vector<int> jobs;
  QStringList titles;
  // Called for each preview instead of showing it. It records how many printings the job holds and
  // the first title, and returns true only on its second call, which counts as printed and ends
  // the loop. The expected counts 1 then 2 mean the second preview holds two printings: the
  // version checked the first time and the one checked now.
  SetPrintingPreviewHook([&](tPrintingContainer& c) {
    jobs.push_back(c.GetCount());
    if (c.GetCount() > 0) titles << c.GetPrinting(0)->Title;
    return jobs.size() == 2;
  });
  // Waits up to 30 seconds for the dialog to be active, checks the row whose first column is the
  // given version name, then clicks the action button.
  auto printWith = [](QDialog* d, const char* version) {
    // The window position keeper shows the form again on its first activation: let it come
    // before the click, as it does for a user.
    EXPECT_TRUE(QTest::qWaitForWindowActive(d, 30000));
    auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("VTVersions"));
    ASSERT_NE(tree, nullptr) << d->objectName().toStdString() << " " << d->metaObject()->className();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      if (tree->topLevelItem(i)->text(0) == QString::fromLatin1(version))
        tree->topLevelItem(i)->setCheckState(0, Qt::Checked);
    auto* action = d->findChild<QPushButton*>(QStringLiteral("BtnAction"));
    action->click();
  };
  testsupport::presenter().clear();
  // By name: a dialog shown again is driven only once it is visible again.
  DialogScript script({[&](QDialog* d) { printWith(d, "Punkte"); }, [&](QDialog* d) { printWith(d, "Kurz"); }},
                      QStringLiteral("DlgVersionProperties"));
  w->ActionDruckenFormulareExecute();
  // Puts the program's printing dialogs back in place of the preview hook.
  InstallPrintingDialogs();
  EXPECT_TRUE(script.Done());
  // Overrun 0: the dialog was not shown more often than the script has steps.
  EXPECT_EQ(script.Overrun(), 0);
  EXPECT_EQ(jobs, (std::vector<int>{1, 2}));
  EXPECT_EQ(titles, (QStringList{w->Zeitstudie->GetDateiname(), w->Zeitstudie->GetDateiname()}));
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
  FreeClassDictionary();
}

// ---------------------------------------------------------------- printing rights, absent dialogs

TEST_F(Commands, PrintingRightGuardsComeBeforeEverythingElse) {
  // Each case is a handler, the printing-right bits, whether a non-administrator is refused, and
  // whether the command's dialog opens.
  struct Case {
    const char* Name;
    Handler Command;
    uint32_t Druckrechte;
    bool Refused;
    bool OpensDialog = false;  // the command's dialog exists: it opens in place of the box
  };
  // The default bits; the "ohne" cases clear just the one bit their command needs.
  constexpr uint32_t alle = kDruckrechteDefault;
  // Print forms needs both 0x2 and 0x2000: either alone is refused. The other guarded commands
  // each need one bit. The single evaluation and the time study are never refused, even with no
  // bits.
  const Case cases[] = {
      {"Formulare 0x2 ohne 0x2000", &tTaluApp::ActionDruckenFormulareExecute, 0x2, true},
      {"Formulare 0x2000 ohne 0x2", &tTaluApp::ActionDruckenFormulareExecute, 0x2000, true},
      {"Formulare 0x2|0x2000", &tTaluApp::ActionDruckenFormulareExecute, 0x2 | 0x2000, false, true},
      {"Erfassbogen ohne 0x4000", &tTaluApp::ActionDruckenErfassbogenExecute, alle & ~0x4000u, true},
      {"Erfassbogen 0x4000", &tTaluApp::ActionDruckenErfassbogenExecute, 0x4000, false, true},
      {"Erfassbogen benutzerdefiniert ohne 0x8000", &tTaluApp::ActionFormularErfassbogenExecute,
       alle & ~0x8000u, true},
      {"Erfassbogen benutzerdefiniert 0x8000", &tTaluApp::ActionFormularErfassbogenExecute, 0x8000, false, true},
      {"Zeitband ohne 0x10000", &tTaluApp::ActionZeitbandExecute, alle & ~0x10000u, true},
      {"Zeitband 0x10000", &tTaluApp::ActionZeitbandExecute, 0x10000, false, true},
      {"Chronologie ohne 0x10000", &tTaluApp::ActionArbeitsplatzchronologieExecute, alle & ~0x10000u, true},
      {"Chronologie 0x10000", &tTaluApp::ActionArbeitsplatzchronologieExecute, 0x10000, false, true},
      {"Einzelauswertung ohne Druckrechte", &tTaluApp::ActionEinzelauswertungExecute, 0, false, true},
      // Printing the time study has no guard of its own: its dialog limits the sections.
      {"Zeitstudie ohne Druckrechte", &tTaluApp::ActionDruckenZeitstudieExecute, 0, false, true},
      {"Zeitstudie mit allen Druckrechten", &tTaluApp::ActionDruckenZeitstudieExecute, alle, false, true},
  };
  auto w = Start({Beispiel()});
  // Each case runs first for Anna with password checking and then for the administrator "Warden".
  for (bool admin : {false, true}) {
    if (admin)
      w->App()->GetUserList()->SetCurrentUser(QStringLiteral("Warden"));
    else
      LoginAnna(*w);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (admin ? " (Administrator)" : ""));
      w->Druckrechte = c.Druckrechte;
      testsupport::presenter().clear();
      // The administrator passes every guard, so for him the refused cases of the five guarded
      // commands open their dialogs too. Any opened dialog is cancelled, and no message may
      // appear.
      if (c.OpensDialog || (admin && c.Command == &tTaluApp::ActionDruckenErfassbogenExecute) ||
          (admin && c.Command == &tTaluApp::ActionZeitbandExecute) ||
          (admin && c.Command == &tTaluApp::ActionArbeitsplatzchronologieExecute) ||
          (admin && c.Command == &tTaluApp::ActionDruckenFormulareExecute) ||
          (admin && c.Command == &tTaluApp::ActionFormularErfassbogenExecute)) {
        QString opened;
        DialogScript script({[&opened](QDialog* d) {
          opened = d->objectName();
          d->reject();
        }});
        ((*w).*(c.Command))();
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(opened.isEmpty());
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
        continue;
      }
      // Every command has its dialog now: what is left is a refusal of the guard.
      ASSERT_TRUE(c.Refused && !admin);
      ((*w).*(c.Command))();
      // A refusal is exactly one error box with the refusal text.
      ASSERT_EQ(testsupport::presenter().shown().size(), 1u) << Texts().join(u'|').toStdString();
      const platform::MessageRequest& r = testsupport::presenter().shown()[0];
      EXPECT_EQ(r.text, kGesperrt);
      EXPECT_EQ(r.kind, platform::MessageKind::Error);
    }
  }
  // Without a user list nobody is the administrator: the bits decide.
  auto saved = std::move(w->App()->UserList);
  w->Druckrechte = 0x2;
  testsupport::presenter().clear();
  w->ActionDruckenFormulareExecute();
  EXPECT_EQ(Texts(), QStringList{kGesperrt});
  w->App()->UserList = std::move(saved);
}

TEST_F(Commands, PrintingRightsCommandOpensTheDialogEditableOnlyForTheAdministrator) {
  auto w = Start({Beispiel()});
  for (bool admin : {false, true}) {
    SCOPED_TRACE(admin ? "Administrator" : "Anna");
    if (admin)
      w->App()->GetUserList()->SetCurrentUser(QStringLiteral("Warden"));
    else
      LoginAnna(*w);
    w->Druckrechte = kDruckrechteDefault;
    // Starts opposite to the expected value, so a dialog that never ran fails the comparison.
    bool enabled = !admin;
    DialogScript script({[&](QDialog* d) {
      auto* box = d->findChild<QCheckBox*>(QStringLiteral("CBoxDeckblatt"));
      ASSERT_NE(box, nullptr);
      enabled = box->isEnabled();
      // Only the administrator can click the cover-sheet box. His OK clears that bit; Anna's OK
      // leaves the bits unchanged.
      if (enabled) box->click();
      d->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
    }});
    testsupport::presenter().clear();
    w->ActionPrintingRights->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(enabled, admin);
    EXPECT_TRUE(Texts().isEmpty());
    // The bits are reset to the default at the start of each pass, so the administrator's result
    // is the default without the cover-sheet bit.
    EXPECT_EQ(w->Druckrechte, admin ? kDruckrechteDefault & ~kDruckDeckblatt : kDruckrechteDefault);
  }
}

TEST_F(Commands, PrintTimeStudyDialogGivesTheAdministratorEveryBoxWhateverTheBits) {
  auto w = Start({Beispiel()});
  // Boxes the sample study allows by its data; their rights alone decide.
  const char* const boxes[] = {"CBoxDeckblatt", "CBoxErfassbogen", "CBoxBemerkungsseite", "CBoxErgebnisse",
                               "CBoxAbschnitte", "CBoxChronologie", "CBoxZAAnteil",    "CBoxVerteilzeit",
                               "CBoxKen",       "CBoxTextliste"};
  for (bool admin : {false, true}) {
    SCOPED_TRACE(admin ? "Administrator" : "Anna");
    if (admin)
      w->App()->GetUserList()->SetCurrentUser(QStringLiteral("Warden"));
    else
      LoginAnna(*w);
    // With no bits at all, Anna gets every listed box and the versions button disabled, and the
    // administrator gets them all enabled.
    w->Druckrechte = 0;
    std::map<QString, bool> enabled;
    // Starts opposite to the expected value, like the boxes, so a missing button or a step that
    // never ran fails.
    bool versions = !admin;
    DialogScript script({[&](QDialog* d) {
      for (const char* name : boxes)
        if (auto* b = d->findChild<QCheckBox*>(QString::fromLatin1(name)))
          enabled[QString::fromLatin1(name)] = b->isEnabled();
      if (auto* b = d->findChild<QPushButton*>(QStringLiteral("BtnVersions"))) versions = b->isEnabled();
      d->reject();
    }});
    testsupport::presenter().clear();
    w->ActionDruckenZeitstudieExecute();
    EXPECT_TRUE(script.Done());
    // All ten boxes must be found in the dialog before their states are compared.
    ASSERT_EQ(enabled.size(), std::size(boxes));
    for (const auto& [name, on] : enabled) EXPECT_EQ(on, admin) << name.toStdString();
    EXPECT_EQ(versions, admin);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
  }
}

TEST_F(Commands, CommandsOpenTheirDialogsAlsoWithoutTheirData) {
  auto w = Start({Beispiel()});
  // Printing the time study opens its dialog for the current study with the hourglass; the
  // cursor is back afterwards.
  {
    ASSERT_TRUE(w->ActionDruckenZeitstudie->isEnabled());
    QString opened;
    // -1 fails the comparison if the dialog has no tab bar of that name.
    int tabs = -1;
    bool hourglassGone = false;
    DialogScript script({[&](QDialog* d) {
      opened = d->objectName();
      if (auto* bar = d->findChild<QTabBar*>(QStringLiteral("APTabSet"))) tabs = bar->count();
      // Read while the dialog is shown: the hourglass must already be gone by then, not only after
      // the dialog closes.
      hourglassGone = QApplication::overrideCursor() == nullptr;
      d->findChild<QPushButton*>(QStringLiteral("BtnClose"))->click();
    }});
    testsupport::presenter().clear();
    w->ActionDruckenZeitstudie->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(opened, QStringLiteral("DlgDruckZS"));
    // One tab per work place of the current study.
    EXPECT_EQ(tabs, w->Zeitstudie->GetAPlatzListe().Count());
    EXPECT_TRUE(hourglassGone);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
  }
  // The form commands are disabled without a data dictionary: their actions do nothing; their
  // handlers open their dialogs with empty lists.
  for (auto [a, handler, dialog] :
       {std::tuple<QAction*, Handler, const char*>{w->ActionDruckenFormulare, &tTaluApp::ActionDruckenFormulareExecute,
                                                   "DlgVersionProperties"},
        {w->ActionFormularErfassbogen, &tTaluApp::ActionFormularErfassbogenExecute, "DlgFormularErfassbogen"}}) {
    SCOPED_TRACE(a->objectName().toStdString());
    testsupport::presenter().clear();
    a->trigger();
    EXPECT_TRUE(Texts().isEmpty());
    QString opened;
    int entries = -1;
    DialogScript script({[&](QDialog* d) {
      opened = d->objectName();
      if (auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("VTVersions"))) entries = tree->topLevelItemCount();
      if (auto* list = d->findChild<QTreeWidget*>(QStringLiteral("LViewVersions"))) entries = list->topLevelItemCount();
      d->reject();
    }});
    ((*w).*handler)();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(opened, QString::fromLatin1(dialog));
    EXPECT_EQ(entries, 0);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
  }
  // Single evaluation and time band need a study with sections or work places.
  w->Zeitstudie.reset();
  testsupport::presenter().clear();
  w->ActionEinzelauswertungExecute();
  w->ActionZeitbandExecute();
  w->ActionAenderungsprotokollExecute();
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
}

// ---------------------------------------------------------------- open raw data

TEST_F(Commands, SingleEvaluationOpensTheEvaluationDialogOfTheCurrentWorkPlace) {
  auto w = Start({Beispiel()});
  ASSERT_TRUE(w->ActionEinzelauswertung->isEnabled());
  QString titel, datei;
  int tab = -1, tabs = 0;
  DialogScript script({[&](QDialog* d) {
    auto* dlg = qobject_cast<TDlgAW*>(d);
    ASSERT_NE(dlg, nullptr);
    titel = dlg->windowTitle();
    datei = dlg->LabelDatei->text();
    tab = dlg->APTabSet->currentIndex();
    tabs = dlg->APTabSet->count();
    dlg->CancelBtn->click();
  }});
  testsupport::presenter().clear();
  w->ActionEinzelauswertung->trigger();
  EXPECT_TRUE(script.Done());
  // The title is language text 1550, the evaluation menu's hint text number.
  EXPECT_EQ(titel, GetLanguageText(1550));
  EXPECT_EQ(datei, w->Zeitstudie->GetDateinameKurz());
  EXPECT_GE(tabs, 1);
  // The tab is the current work place's data index minus one, never below 0: index 3 selects tab
  // 2, and index 0 selects tab 0.
  EXPECT_EQ(tab, std::max(0, w->Zeitstudie->GetAktAPlatzDatenIndex() - 1));
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
}

TEST_F(Commands, PlausibilityCheckShowsTheResultDialogAndKeepsItsOptions) {
  auto w = Start({Beispiel()});
  // A value the window keeps; the dialog must receive it and cancelling must leave it unchanged.
  w->ValidityOptions = 7;
  // ok starts true so only a hidden OK button turns it false.
  bool einstellungen = false, ok = true;
  QString schliessen;
  {
    DialogScript script({[&](QDialog* d) {
      auto* dlg = qobject_cast<tDlgValidityCheck*>(d);
      ASSERT_NE(dlg, nullptr);
      einstellungen = !dlg->BtnEinstellungen->isHidden();
      ok = !dlg->BtnOK->isHidden();
      schliessen = dlg->BtnCancel->text();
      // Tabs count from 0 and work place positions from 1, so position 2 is tab 1.
      EXPECT_EQ(dlg->TabSet->currentIndex() + 1, w->Zeitstudie->GetAktAPlatzPos());
      EXPECT_EQ(dlg->GetOptions(), 7);
      d->reject();
    }});
    ASSERT_TRUE(w->ActionPlausibilitaetskontrolle->isEnabled());
    w->ActionPlausibilitaetskontrolle->trigger();
    EXPECT_TRUE(script.Done());
  }
  EXPECT_TRUE(einstellungen);
  EXPECT_FALSE(ok);
  EXPECT_EQ(schliessen, QStringLiteral("Schließen"));
  EXPECT_EQ(w->ValidityOptions, 7);
}

TEST_F(Commands, TheOpenDialogsSearchKeepsOnlyTheMatchingStudies) {
  auto w = Start({Beispiel()});
  ASSERT_NE(w->GrepObject, nullptr);
  // The search object's initial kind and check options.
  EXPECT_EQ(w->GrepObject->Suchart, 1);
  EXPECT_EQ(w->GrepObject->PruefOptionen, 31);
  QTemporaryDir ordner;
  const QString dir = ordner.path() + QLatin1Char('/');
  ASSERT_TRUE(QFile::copy(Beispiel(), dir + QStringLiteral("montage1.nvo")));
  ASSERT_TRUE(QFile::copy(Beispiel(), dir + QStringLiteral("lack.nvo")));
  {
    // A file that is not a study, listed together with two copies of the sample study.
    QFile kaputt(dir + QStringLiteral("montage2.nvo"));
    ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly));
    kaputt.write("keine Studie");
  }
  tFileCollection32 files;
  files.Path = dir + QStringLiteral("*.nvo");
  // Sorted by name: lack.nvo, montage1.nvo, montage2.nvo. This is the order of the last three
  // protocol lines.
  for (const QFileInfo& info : QDir(dir).entryInfoList({QStringLiteral("*.nvo")}, QDir::Files, QDir::Name))
    files.AddFile(std::make_unique<tFileItem32>(info));
  // A factory that makes no progress window, so the search runs without one.
  SetGrepProgressFactory([](const tGrepProgressParams&) -> std::unique_ptr<tGrepProgress> { return nullptr; });
  testsupport::presenter().clear();
  // The queued Yes answers the one message of the search, which names the unreadable montage2.nvo
  // (checked below).
  testsupport::presenter().enqueue(platform::mrYes);
  {
    DialogScript script({[](QDialog* d) {
      auto* dlg = qobject_cast<tDlgGrepTalu*>(d);
      ASSERT_NE(dlg, nullptr);
      // Search text, search kind and two option boxes are set the way a user would set them before
      // clicking search.
      dlg->EditText1->setText(QStringLiteral("Montage"));
      dlg->RBtnElemente->click();
      dlg->CBoxDeckblatt->click();
      dlg->CBoxProtokoll->click();
      dlg->BtnSuchen->click();
    }});
    // Filters the collection in place; only montage1.nvo is left afterwards.
    w->SearchListedFiles(nullptr, files);
    EXPECT_TRUE(script.Done());
  }
  SetGrepProgressFactory(nullptr);
  QStringList names;
  for (int i = 0; i < files.Count(); ++i) names << files.Item(i)->FullName();
  EXPECT_EQ(names, QStringList{QStringLiteral("montage1.nvo")});
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_TRUE(testsupport::presenter().texts()[0].contains(QStringLiteral("montage2.nvo")));
  QFile protocol(w->GrepObject->ProtocolFileName);
  ASSERT_TRUE(protocol.open(QIODevice::ReadOnly));
  // The protocol is read as ANSI text with CR LF line ends; empty lines are dropped. The last
  // three lines hold one result text per file, in the order listed.
  const QStringList lines = AnsiToUnicode(protocol.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 6);
  EXPECT_TRUE(lines[3].endsWith(GetLanguageText(413)));  // lack.nvo
  EXPECT_TRUE(lines[4].endsWith(GetLanguageText(412)));  // montage1.nvo
  EXPECT_TRUE(lines[5].endsWith(GetLanguageText(391)));  // montage2.nvo

  // An empty list asks nothing.
  tFileCollection32 leer;
  // No script and no answer are queued, so with an empty list the search must return without a
  // dialog or a question.
  w->SearchListedFiles(nullptr, leer);
}

TEST_F(Commands, OpenRawDataUsesTheRawDataPathAndItsOwnTexts) {
  auto w = Start();
  // Path 4 is the raw-data path; the filters added here are the ones the open dialog works from.
  auto* path = dynamic_cast<TEx1Path*>(w->App()->GetPathSettings()->GetPath(4));
  ASSERT_NE(path, nullptr);
  // Of the four filters, only NVO and TXT appear in the dialog's filter string below, each after
  // text 1443, with text 1448 in front.
  for (const char* ext : {"NVO", "kws", "SAV", "TXT"}) path->GetFilters().AddFilter(QString::fromLatin1(ext), 0);
  const QString before = path->GetDirectory();
  // A cancelled dialog changes nothing.
  {
    DialogScript script({[](QDialog* d) { d->reject(); }});
    w->ActionOeffnenUrdaten->trigger();
    EXPECT_TRUE(script.Done());
  }
  // After a cancel the window's file name stays at its initial value and the path keeps its
  // folder.
  EXPECT_EQ(w->Dateiname, QStringLiteral("STUDIE.NVO"));
  EXPECT_EQ(path->GetDirectory(), before);

  QVariant help;
  QString defaultExt, filter, title;
  {
    DialogScript script({[&](QDialog* d) {
      // The open command always shows its multi-open form, so the cast is known to hold.
      auto* form = static_cast<tDlgMultiOpen32*>(d);
      help = form->property("helpContext");
      defaultExt = form->DefaultExt;
      filter = form->Filter;
      title = form->windowTitle();
      // Going to the Daten folder and typing the raw-data name, then OK, must set the window's
      // file name and move the raw-data path to that folder.
      form->GoToFolder(daten, true);
      form->EditFileName->setText(QString::fromLatin1(samplestudies::kRohdaten));
      form->BtnOk->click();
    }});
    w->ActionOeffnenUrdaten->trigger();
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(help.toInt(), 11600);
  EXPECT_EQ(defaultExt, QStringLiteral("KWS"));
  EXPECT_EQ(title, GetLanguageText(1449));
  EXPECT_EQ(filter, GetLanguageText(1448) + GetLanguageText(1443) + QStringLiteral(" NVO|*.NVO") +
                        GetLanguageText(1443) + QStringLiteral(" TXT|*.TXT"));
  EXPECT_EQ(w->Dateiname, daten + QString::fromLatin1(samplestudies::kRohdaten));
  EXPECT_EQ(path->GetDirectory(), daten);
  // The studies path keeps its folder.
  EXPECT_NE(w->App()->GetPathSettings()->GetPath(2), nullptr);
}

// ---------------------------------------------------------------- form-field check

class FieldAccess : public tClassDictionaryAccess {
 public:
  // A class number used only by this access object and its three fields.
  static constexpr uint16_t kKlasse = 30900;
  // Keeps the access that was current, builds one class with fields 1, 2 and 3 of data types 17,
  // 18 and 5, and installs itself. The destructor puts the previous access back, so the object
  // must not outlive the test.
  FieldAccess() : previous_(ClassDictionaryAccess()) {
    auto ci = std::make_unique<tClassInfo>(kKlasse, QStringLiteral("Zeiten"), false);
    ci->AddField(MakeStreamable<tClassField>(kKlasse, 1, QStringLiteral("Kurz"), static_cast<tDataType>(17), 0, false));
    ci->AddField(MakeStreamable<tClassField>(kKlasse, 2, QStringLiteral("Lang"), static_cast<tDataType>(18), 0, false));
    ci->AddField(MakeStreamable<tClassField>(kKlasse, 3, QStringLiteral("Zahl"), static_cast<tDataType>(5), 0, false));
    List.Insert(std::unique_ptr<tStreamable>(std::move(ci)));
    SetClassDictionaryAccess(this);
  }
  ~FieldAccess() override { SetClassDictionaryAccess(previous_); }
  // Looks only in this object's own list.
  tClassInfo* FindClassInfo(uint16_t id) override { return List.FindClassInfo(id); }
  // A field path from the class to one of its fields; the form-field test passes it to the check.
  static std::unique_ptr<tFieldPath> Path(uint16_t nr) {
    auto p = MakeStreamable<tFieldPath>(kKlasse);
    p->AddField(MakeFieldID(kKlasse, nr), false, true, -1);
    return p;
  }
  tClassInfoList List;

 private:
  tClassDictionaryAccess* previous_;
};

TEST_F(Commands, CheckFormFieldRefusesOnlyAdaptedDurationFields) {
  auto w = Start();
  FieldAccess access;
  // Each row gives the window option, the field number, the time format and the display unit, plus
  // the expected answer.
  struct Case {
    bool EinheitinFormular;
    uint16_t Field;  // 1: type 17, 2: type 18, 3: type 5, 0: no path
    int ZeitFormat;  // -1: no format
    int32_t teeinheit;
    bool Accepted;
  };
  // By these rows, a refusal needs the option on, a type 17 or 18 field, a format, and a time
  // format other than 1 with a display unit other than 0. Switching off any one of these, or
  // leaving out the path or the format, is accepted.
  const Case cases[] = {
      {true, 1, 2, 2, false}, {true, 2, 2, 2, false}, {true, 1, 0, 3, false}, {false, 1, 2, 2, true},
      {true, 3, 2, 2, true},  {true, 1, 1, 2, true},  {true, 2, 2, 0, true},  {true, 0, 2, 2, true},
      {true, 1, -1, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.EinheitinFormular << " field " << c.Field << " unit " << c.ZeitFormat
                                    << " teeinheit " << c.teeinheit);
    // Both are global or window settings; TearDown resets the display settings afterwards.
    w->App()->EinstKalk->EinheitinFormular = c.EinheitinFormular;
    TeDisplaySettings().teeinheit = c.teeinheit;
    std::unique_ptr<tFieldPath> path = c.Field ? FieldAccess::Path(c.Field) : nullptr;
    tDataFieldAttributes format(kLoading);
    // -1 means no format: the value is clamped to 0 here, but a null format is passed instead.
    format.ZeitFormat = static_cast<uint8_t>(std::max(c.ZeitFormat, 0));
    QString code, text;
    EXPECT_EQ(w->CheckFormField(path.get(), c.ZeitFormat < 0 ? nullptr : &format, code, text), c.Accepted);
    // An accepted field leaves both outputs empty; a refused one gets the code "EINHEIT" and the
    // fixed explanation.
    if (c.Accepted) {
      EXPECT_TRUE(code.isEmpty());
      EXPECT_TRUE(text.isEmpty());
    } else {
      EXPECT_EQ(code, QStringLiteral("EINHEIT"));
      EXPECT_EQ(text, QStringLiteral("Die Option \"Formularzeitfelder an Auswertung anpassen\" ist aktiv."));
    }
  }
}

// ---------------------------------------------------------------- other settings and the rest

TEST_F(Commands, OtherSettingsRebuildEveryWorkPlaceAndWriteBackOnOk) {
  {
    // The inner scope destroys this window before the second Start, so the new values are in the
    // settings file when it starts.
    auto w = Start({Beispiel()});
    tAPlatz* a = w->Zeitstudie->GetAPlatzListe().GetAPlatz(1);
    ASSERT_NE(a, nullptr);
    const int anzahl = a->GetAnzahlAblaufabschnitte();
    ASSERT_GT(anzahl, 0);
    // Cancelled: the sections are built again all the same.
    a->GetAblaufListe().FreeAll();
    ASSERT_FALSE(a->HasAblaufabschnitte());
    const bool trg = w->LGmitTRG;
    const bool deckblatt = w->AutoUpdateDeckblatt;
    {
      DialogScript script({[](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("DlgSonstEinstell"));
        d->findChild<QCheckBox*>(QStringLiteral("CBoxLGAnalyseTRG"))->toggle();
        d->reject();
      }});
      w->ActionEinstSonstige->trigger();
      EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(a->GetAnzahlAblaufabschnitte(), anzahl);
    // Cancelling leaves the window's switch as it was, even though the box was toggled.
    EXPECT_EQ(w->LGmitTRG, trg);
    // OK writes the main window's switches.
    a->GetAblaufListe().FreeAll();
    {
      DialogScript script({[](QDialog* d) {
        d->findChild<QCheckBox*>(QStringLiteral("CBoxLGAnalyseTRG"))->toggle();
        d->findChild<QCheckBox*>(QStringLiteral("CBoxAutoUpdateDeckblatt"))->toggle();
        d->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
      }});
      w->ActionEinstSonstige->trigger();
      EXPECT_TRUE(script.Done());
    }
    // OK toggles both switches and also rebuilds the sections.
    EXPECT_EQ(a->GetAnzahlAblaufabschnitte(), anzahl);
    EXPECT_EQ(w->LGmitTRG, !trg);
    EXPECT_EQ(w->AutoUpdateDeckblatt, !deckblatt);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();

    // A dialog that cannot be made: the message with the exception's text; the sections stay.
    a->GetAblaufListe().FreeAll();
    // Without the port status the dialog cannot be made. The error box carries the exception's
    // text, and the sections stay freed. The status is moved back for the window's shutdown.
    auto ports = std::move(w->ComPortStatus);
    w->ActionEinstSonstige->trigger();
    w->ComPortStatus = std::move(ports);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Fehler bei der Anzeige des Dialogs (Sontiges Einstellungen).\r"
                                                  "Ungültige Schnittstellenstatusinstanz.")});
    EXPECT_FALSE(a->HasAblaufabschnitte());
    EXPECT_EQ(testsupport::presenter().shown()[0].kind, platform::MessageKind::Error);
  }
  // After shutdown the settings file holds the new values.
  auto w = Start();
  // Fixed values: after this test's toggles they are false and true, as written back on OK by the
  // window above.
  EXPECT_EQ(w->LGmitTRG, false);
  EXPECT_EQ(w->AutoUpdateDeckblatt, true);
}

TEST_F(Commands, AboutHelpChangeProtocolPrinterSetupAndTheFrameCommands) {
  auto w = Start({Beispiel()});
  QString name1, name2, version, implementation, systemLine;
  // Starts non-empty, and beyondEdge starts true, so a dialog that never ran fails both checks.
  QStringList cut{QStringLiteral("not shown")};
  bool systems = false, beyondEdge = true;
  {
    DialogScript script({[&](QDialog* d) {
      auto* about = qobject_cast<tDlgAbout*>(d);
      ASSERT_NE(about, nullptr);
      // Shown in the program's font, every line whole.
      cut = testsupport::cutTexts(about);
      systemLine = about->LblSystem->text();
      beyondEdge = about->LblSystem->geometry().right() >= about->width();
      name1 = about->LblName1->text();
      name2 = about->LblName2->text();
      version = about->LblVersion->text();
      implementation = about->LblImplementation->text();
      systems = !about->LblSystem->isHidden();
      d->accept();
    }});
    // The dialog takes the main window's font when it is shown; a larger one than the
    // dialog was laid out in makes the system line longer than the dialog's first width.
    const QFont before = w->font();
    // A 16-pixel font set on the main window before the trigger and restored after the dialog has
    // closed. The system line must still fit inside the dialog.
    QFont larger(QStringLiteral("DejaVu Sans"));
    larger.setPixelSize(16);
    w->setFont(larger);
    w->ActionAbout->trigger();
    w->setFont(before);
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(name1, QStringLiteral("TALU 7.1"));
  EXPECT_EQ(name2, QStringLiteral("Viewer"));
  EXPECT_TRUE(version.startsWith(QStringLiteral("7.1.02 vom "))) << version.toStdString();
  EXPECT_TRUE(implementation.startsWith(QStringLiteral("Viewer-Version")));
  EXPECT_TRUE(systems);
  EXPECT_EQ(cut, QStringList());
  EXPECT_EQ(systemLine, SystemVersionText());
  EXPECT_FALSE(beyondEdge);

  testsupport::presenter().clear();
  w->ActionHilfeInhalt->trigger();
  // No help file exists, so the help command only reports topic 10000, the main window's help
  // context.
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Zu diesem Programm gibt es keine Hilfedatei (Hilfethema 10000).")});

  // The change protocol shows the viewer for the current study.
  bool protokoll = false;
  {
    DialogScript script({[&](QDialog* d) {
      protokoll = qobject_cast<TDlgProtokoll*>(d) != nullptr;
      d->accept();
    }});
    ASSERT_TRUE(w->ActionAenderungsprotokoll->isEnabled());
    w->ActionAenderungsprotokoll->trigger();
    EXPECT_TRUE(script.Done());
  }
  EXPECT_TRUE(protokoll);

  // The printer setup asks the application's printer with offsets and printer button.
  if (w->App()->GetDrucker()) {
    std::vector<std::pair<bool, bool>> calls;
    // The hook records whether margins and the printer button were asked for, and returns false,
    // that is, nothing was changed.
    SetPrinterSetupDialogHook([&](tExtendedPrinter&, bool margins, bool button) {
      calls.emplace_back(margins, button);
      return false;
    });
    w->ActionDruckereinrichtung->trigger();
    // Puts the printer setup dialog back in place of the hook.
    InstallPrinterSetupDialog();
    EXPECT_EQ(calls, (std::vector<std::pair<bool, bool>>{{true, true}}));
  }

  // User rights and search paths are the application object's.
  int administered = 0;
  SetUserAdministrationDialog([&](TUserList&) { ++administered; });
  w->ActionAnwenderrechte->trigger();
  EXPECT_EQ(administered, 1);
  bool paths = false;
  // The comma operator sets the flag and then returns false from the stub.
  SetPathSettingsDialog([&](TPathSettingList&, int, bool) { return paths = true, false; });
  w->ActionSuchpfade->trigger();
  EXPECT_TRUE(paths);
  // The program's own dialogs again.
  InstallFrameDialogs();
  testsupport::presenter().clear();
}

}  // namespace

namespace {
// A port source where no port exists and no system list is available; the transfer dialogs
// therefore find no port.
class NoPorts : public tComPortDeviceSource {
 public:
  bool Probe(int) override { return false; }
  bool SystemListAvailable() override { return false; }
  bool SystemList(QStringList&) override { return false; }
};
}  // namespace

TEST_F(Commands, TransferCommandOpensTheZentralogDialog) {
  auto w = Start({Beispiel()});
  NoPorts ports;
  // The source is installed for this test only and removed at its end.
  SetComPortDeviceSource(&ports);
  // Makes the port list be built again from the source installed above when the dialog opens.
  w->ComPortStatus->Enumerator().NeedsUpdate = true;
  QString shownTitle;
  bool takeover = false;
  // Runs once the dialog's modal loop has started, reads the title and the takeover box, and
  // cancels. If no such dialog is active, it returns and the checks below fail.
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<tDlgTransferFromZentralog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    shownTitle = dlg->windowTitle();
    takeover = dlg->cbAblauftexte->isEnabled();
    dlg->reject();
  });
  ASSERT_TRUE(w->ActionTransfervonZlog->isEnabled());
  w->ActionTransfervonZlog->trigger();
  EXPECT_EQ(shownTitle, GetLanguageText(1595) + QStringLiteral(" (Neues Protokoll)"));
  EXPECT_TRUE(takeover);  // the main window's study is the one open before
  // With no port found, the information box made of texts 433 and 434 joined by CR is shown as
  // well.
  EXPECT_EQ(Texts(), QStringList{GetLanguageText(433) + QStringLiteral("\r") + GetLanguageText(434)});

  // A dialog that cannot be shown is reported with the reason.
  testsupport::presenter().clear();
  // Without the port status the dialog cannot be shown; the error names the dialog and the reason.
  // The status is moved back afterwards.
  auto status = std::move(w->ComPortStatus);
  w->ActionTransfervonZlog->trigger();
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Fehler bei der Anzeige des Dialogs (Datentransfer).\r"
                                                "Ungültige Schnittstellenstatusinstanz.")});
  w->ComPortStatus = std::move(status);
  SetComPortDeviceSource(nullptr);
}

TEST_F(Commands, TraxpadProtocolCommandsOpenTheirModeAlone) {
  auto w = Start({Beispiel()});
  NoPorts ports;
  SetComPortDeviceSource(&ports);
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    testsupport::presenter().clear();
    QString shownTitle;
    bool nurDieser = false;
    // Set again in every pass so each opening builds the port list anew and shows the no-port box
    // again.
    w->ComPortStatus->Enumerator().NeedsUpdate = true;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<tDlgTransferTraxpad*>(QApplication::activeModalWidget());
      if (!dlg) return;
      shownTitle = dlg->windowTitle();
      // True only when the dialog is in the mode asked for, both other transfer kinds are
      // disabled, and only that mode's protocol button can be used. Mode 1 has "Mit" checked and
      // "Pruef" disabled; mode 2 is the reverse.
      nurDieser = dlg->Mode == mode && !dlg->rbTranZS->isEnabled() && !dlg->rbTranAW->isEnabled() &&
                  (mode == 1 ? !dlg->rbTranProtoPruef->isEnabled() && dlg->rbTranProtoMit->isChecked()
                             : !dlg->rbTranProtoMit->isEnabled() && dlg->rbTranProtoPruef->isChecked());
      dlg->reject();
    });
    w->ShowTraxpadProtokoll(mode);
    EXPECT_EQ(shownTitle, GetLanguageText(2702));
    EXPECT_TRUE(nurDieser);
    // No port: the information box of the port list.
    EXPECT_EQ(Texts(), QStringList{GetLanguageText(433) + QStringLiteral("\r") + GetLanguageText(434)});
  }
  // A dialog that cannot be shown is reported with the reason.
  testsupport::presenter().clear();
  auto status = std::move(w->ComPortStatus);
  w->ShowTraxpadProtokoll(1);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Fehler bei der Anzeige des Dialogs (Datentransfer TRAXPAD).\r"
                                                "Ungültige Schnittstellenstatusinstanz.")});
  w->ComPortStatus = std::move(status);
  SetComPortDeviceSource(nullptr);
}
