// The login and the user administration, driven through their controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "dialogscript.h"
#include "frame/ui/dlglogin.h"
#include "frame/ui/dlguseroverview.h"
#include "frame/passwordhash.h"
#include "frame/product.h"
#include "framesupport.h"

namespace {

// Every test starts from the same list: Anna with the password "alt", Bernd with an empty one, and
// the administrator password "geheim". The iteration count is lowered to 1000 to keep the hashing
// fast and is restored in TearDown. The static helpers build DialogScript steps; each step handles
// one dialog, in the order the dialogs appear.
class UserDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    framesupport::RegisterClassesOnce();
    SetPasswordHashIterations(1000);
    OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
    testsupport::presenter().clear();
    list.AddNewUser(QStringLiteral("Anna"), QStringLiteral("alt"));
    list.AddNewUser(QStringLiteral("Bernd"), QString());
    list.SetAdminPassword(QStringLiteral("geheim"));
  }
  void TearDown() override {
    FreeLoginSplash();
    CloseLanguageFile();
    SetPasswordHashIterations(kDefaultPasswordIterations);
    testsupport::presenter().clear();
  }
  // The texts of every box shown so far, in order.
  QStringList Shown() const { return testsupport::presenter().texts(); }
  // Fills in the name and password and clicks OK, as a user would.
  static DialogScript::Step Login(const QString& user, const QString& password) {
    return [user, password](QDialog* d) {
      auto* form = static_cast<TDlgLogin*>(d);
      form->editUser->setText(user);
      form->editPassword->setText(password);
      form->bitbtnOk->click();
    };
  }
  static DialogScript::Step Cancel() {
    return [](QDialog* d) { static_cast<TDlgLogin*>(d)->bitbtnCancel->click(); };
  }
  // Fills the three edits by object name and accepts. It serves both the change-password and the
  // new-user dialogs; the first field is the old password or the new name.
  static DialogScript::Step Passwords(const QString& first, const QString& pw, const QString& verify) {
    return [=](QDialog* d) {
      SetEdit(d, "editFirstLine", first);
      SetEdit(d, "editNewPassword", pw);
      SetEdit(d, "editVerify", verify);
      d->accept();
    };
  }
  static DialogScript::Step Reject() {
    return [](QDialog* d) { d->reject(); };
  }
  static DialogScript::Step Verify(const QString& pw) {
    return [pw](QDialog* d) {
      SetEdit(d, "editPassword", pw);
      d->accept();
    };
  }

  TUserList list;
};

TEST_F(UserDialogs, ProposedNameComesFromTheEnvironmentWithIndirection) {
  // The first variable holds a %NAME% reference, which is replaced by the value of the variable it
  // names, so "Anna" is proposed.
  qputenv("TALU_TEST_REALNAME", "Anna");
  qputenv("BRELOX_USER", "%TALU_TEST_REALNAME%");
  QString proposed;
  // A login that records the proposed name and accepts it unchanged.
  SetLoginDialog([&](TUserList&, const QString& name) {
    proposed = name;
    return name;
  });
  EXPECT_TRUE(list.InitList(QStringLiteral("TALUViewer"), 7, QStringLiteral("Zuletzt")));
  EXPECT_EQ(proposed, QStringLiteral("Anna"));
  qunsetenv("BRELOX_USER");
  // With the first variable removed, the variable built from the program name plus "_USER"
  // supplies the name.
  qputenv("TALUViewer_USER", "Bernd");
  EXPECT_TRUE(list.InitList(QStringLiteral("TALUViewer"), 7, QStringLiteral("Zuletzt")));
  EXPECT_EQ(proposed, QStringLiteral("Bernd"));
  qunsetenv("TALUViewer_USER");
  // With neither variable set, the last-user argument is proposed.
  EXPECT_TRUE(list.InitList(QStringLiteral("TALUViewer"), 7, QStringLiteral("Anna")));
  EXPECT_EQ(proposed, QStringLiteral("Anna"));
  qunsetenv("TALU_TEST_REALNAME");
  SetLoginDialog({});
}

TEST_F(UserDialogs, LoginWithCheckOffCreatesAnUnknownUserAndRefusesAnEmptyName) {
  list.SetPasswordCheckFlag(false);
  // With the check off, the empty name is refused with texts 351 and 352. The unknown name Clara
  // is then created with an empty password and told to the user.
  DialogScript script({Login(QString(), QString()), Login(QStringLiteral("Clara"), QString())},
                      QStringLiteral("DlgLogin"));
  EXPECT_EQ(LoginDlg(list, QString()), QStringLiteral("Clara"));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(Shown(), (QStringList{GetLanguageText(351) + QLatin1Char(' ') + GetLanguageText(352),
                                  QStringLiteral("Der Benutzer Clara wurde neu angelegt.")}));
  ASSERT_NE(list.FindUser(QStringLiteral("Clara")), nullptr);
  EXPECT_TRUE(list.FindUser(QStringLiteral("Clara"))->CheckPassword(QString()));
  // The form stays as a locked splash until the main window frees it.
  ASSERT_NE(LoginSplash(), nullptr);
  // The splash keeps the form but disables OK.
  EXPECT_FALSE(LoginSplash()->bitbtnOk->isEnabled());
}

TEST_F(UserDialogs, ANewNameTheUserFileWouldChangeIsRefusedAtTheLoginWithTheCharacterNamed) {
  // "–" is in Windows-1252 but not in the user file's DOS code page: stored, it would come back
  // as "Anna-Maria", and every login would make a new user.
  list.SetPasswordCheckFlag(false);
  const QString name = QString::fromUtf8("Anna–Maria");
  DialogScript script({Login(name, QString()), Login(QStringLiteral("Anna"), QString())}, QStringLiteral("DlgLogin"));
  EXPECT_EQ(LoginDlg(list, QString()), QStringLiteral("Anna"));
  EXPECT_TRUE(script.Done());
  // The whole message is the one NewUserNameError builds for this name, and it names the character
  // that cannot be held.
  EXPECT_EQ(Shown(), QStringList{TUserList::NewUserNameError(name)});
  EXPECT_TRUE(Shown().front().startsWith(QStringLiteral("Der Benutzername \"") + name + u'"'));
  EXPECT_TRUE(Shown().front().endsWith(QString::fromUtf8("Diese Zeichen kann die Benutzerdatei nicht halten: \"–\"")));
  // Neither the typed spelling nor its converted form was created.
  EXPECT_EQ(list.FindUser(name), nullptr);
  EXPECT_EQ(list.FindUser(QStringLiteral("Anna-Maria")), nullptr);
}

TEST_F(UserDialogs, LoginWithCheckOnAsksAgainAfterAWrongPasswordAndTakesWardenInAnyCase) {
  list.SetPasswordCheckFlag(true);
  {
    DialogScript script({Login(QStringLiteral("wARDEN"), QStringLiteral("falsch")),
                         Login(QStringLiteral("wARDEN"), QStringLiteral("GEHEIM"))},
                        QStringLiteral("DlgLogin"));
    // "wARDEN" logs in as the stored spelling "Warden". The second password differs from the
    // administrator password only in case and is accepted.
    EXPECT_EQ(LoginDlg(list, QStringLiteral("Warden")), QStringLiteral("Warden"));
    EXPECT_EQ(Shown(), QStringList{GetLanguageText(351) + QLatin1Char(' ') + GetLanguageText(352)});
  }
  // An ordinary user logs in under the stored spelling; a wrong name or password is refused.
  FreeLoginSplash();
  DialogScript second({Login(QStringLiteral("Niemand"), QStringLiteral("alt")), Login(QStringLiteral("anna"), QStringLiteral("ALT"))},
                      QStringLiteral("DlgLogin"));
  // The unknown name is refused without a message being checked. "anna" with "ALT" then logs in as
  // the stored "Anna".
  EXPECT_EQ(LoginDlg(list, QString()), QStringLiteral("Anna"));
}

TEST_F(UserDialogs, CancelledLoginEndsWithAnEmptyNameAndFreesTheForm) {
  list.SetPasswordCheckFlag(true);
  {
    DialogScript script({Cancel()}, QStringLiteral("DlgLogin"));
    // A cancelled login returns an empty name and frees the form instead of leaving a splash.
    EXPECT_EQ(LoginDlg(list, QString()), QString());
    EXPECT_EQ(LoginSplash(), nullptr);
  }
  SetLoginDialog([](TUserList& l, const QString& n) { return LoginDlg(l, n); });
  DialogScript again({Cancel()}, QStringLiteral("DlgLogin"));
  // With the real login installed, a cancel makes InitList fail.
  EXPECT_FALSE(list.InitList(QStringLiteral("TALUViewer"), 7, QString()));
  SetLoginDialog({});
}

TEST_F(UserDialogs, StartUpLoginShowsTheFormAlsoWhileTheCheckIsOff) {
  // Both environment variables are removed, so the proposal can only come from the last-user
  // argument.
  InstallLoginDialog();
  qunsetenv("BRELOX_USER");
  qunsetenv("TALUViewer_USER");
  list.SetPasswordCheckFlag(false);
  {
    // The last user is proposed; the password row is disabled; OK takes the name as typed.
    QString proposed;
    bool passwordEnabled = true;
    DialogScript script({[&](QDialog* d) {
                           auto* form = static_cast<TDlgLogin*>(d);
                           proposed = form->editUser->text();
                           passwordEnabled = form->editPassword->isEnabled();
                           form->bitbtnOk->click();
                         }},
                        QStringLiteral("DlgLogin"));
    EXPECT_TRUE(list.InitList(QStringLiteral("TALUViewer"), 7, QStringLiteral("anna")));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(proposed, QStringLiteral("anna"));
    EXPECT_FALSE(passwordEnabled);
    // The current user is the stored spelling "Anna", not the typed "anna", and no message is
    // shown.
    EXPECT_EQ(list.GetCurrentUserName(), QStringLiteral("Anna"));
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(LoginSplash()->editUser->text(), QStringLiteral("anna"));  // left as a splash
  }
  {
    // Nothing proposed: an empty name is refused and the form asks again.
    DialogScript script({Login(QString(), QString()), Login(QStringLiteral("warden"), QString())},
                        QStringLiteral("DlgLogin"));
    // With nothing proposed, the empty name is refused and "warden" is taken as "Warden".
    EXPECT_TRUE(list.InitList(QStringLiteral("TALUViewer"), 7, QString()));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(list.GetCurrentUserName(), QStringLiteral("Warden"));
    EXPECT_EQ(Shown(), QStringList{GetLanguageText(351) + QLatin1Char(' ') + GetLanguageText(352)});
  }
  {
    DialogScript script({Cancel()}, QStringLiteral("DlgLogin"));
    // A cancel at start-up makes InitList fail and frees the form.
    EXPECT_FALSE(list.InitList(QStringLiteral("TALUViewer"), 7, QStringLiteral("Anna")));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(LoginSplash(), nullptr);
  }
  SetLoginDialog({});
}

TEST_F(UserDialogs, OverviewEnablesByAccount) {
  list.SetPasswordCheckFlag(true);
  list.SetCurrentUser(QStringLiteral("Warden"));
  {
    // As the administrator, every button and the password-check box are enabled. The first row is
    // selected.
    TDlgUserOverview dlg;
    dlg.InitOverview(&list);
    EXPECT_EQ(dlg.vlboxUsers->count(), 2);
    EXPECT_EQ(dlg.vlboxUsers->currentRow(), 0);
    for (QToolButton* b : {dlg.sbtnNew, dlg.sbtnDelete, dlg.sbtnRights, dlg.sbtnPassword, dlg.sbtnSuperVisorPassword})
      EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(dlg.cboxNeedPassword->isEnabled());
  }
  list.SetCurrentUser(QStringLiteral("Bernd"));
  TDlgUserOverview dlg;
  dlg.InitOverview(&list);
  // The row of the current user is selected. An ordinary user may change only their own password
  // and see their own rights.
  EXPECT_EQ(dlg.editActiveUser->text(), QStringLiteral("Bernd"));
  EXPECT_EQ(dlg.vlboxUsers->currentRow(), 1);
  EXPECT_FALSE(dlg.sbtnNew->isEnabled());
  EXPECT_FALSE(dlg.sbtnDelete->isEnabled());
  EXPECT_FALSE(dlg.sbtnSuperVisorPassword->isEnabled());
  EXPECT_TRUE(dlg.sbtnPassword->isEnabled());
  EXPECT_TRUE(dlg.sbtnRights->isEnabled());
  EXPECT_FALSE(dlg.cboxNeedPassword->isEnabled());  // the check is on: only the administrator
  dlg.vlboxUsers->setCurrentRow(0);                    // another user: no password, no rights
  EXPECT_FALSE(dlg.sbtnPassword->isEnabled());
  EXPECT_FALSE(dlg.sbtnRights->isEnabled());
  // With the check off, re-initialising enables the password-check box for this ordinary user too.
  list.SetPasswordCheckFlag(false);
  dlg.InitOverview(&list);
  EXPECT_TRUE(dlg.cboxNeedPassword->isEnabled());
}

TEST_F(UserDialogs, AdministratorChangesAnotherUsersPasswordWithoutTheOldOne) {
  list.SetCurrentUser(QStringLiteral("Warden"));
  bool oldRowVisible = true;
  // With the administrator logged in, the old-password row is hidden. "neu" and "NEU" pass the
  // verification.
  DialogScript script({[&](QDialog* d) {
    oldRowVisible = static_cast<TDlgUserChangePassword*>(d)->editFirstLine->isVisible();
    Passwords(QString(), QStringLiteral("neu"), QStringLiteral("NEU"))(d);
  }});
  EXPECT_TRUE(ChangePassword(list, QStringLiteral("Anna")));
  EXPECT_FALSE(oldRowVisible);
  EXPECT_TRUE(list.FindUser(QStringLiteral("Anna"))->CheckPassword(QStringLiteral("neu")));
  EXPECT_EQ(Shown(), QStringList{GetLanguageText(357) + QStringLiteral(" Anna ") + GetLanguageText(358)});
}

TEST_F(UserDialogs, UserPasswordChangeChecksOldPasswordVerificationAndEmptyPassword) {
  list.SetCurrentUser(QStringLiteral("Anna"));
  // Every box takes the next answer: two errors, the question (no), the information, the
  // question again (yes).
  for (int answer : {platform::mrOk, platform::mrOk, platform::mrNo, platform::mrOk, platform::mrYes})
    testsupport::presenter().enqueue(answer);
  {
    // First a wrong old password, then a verification that does not match. Refusing the empty
    // password returns to the dialog, and the fourth attempt sets it. Only the first five of the
    // six texts are checked.
    DialogScript script({Passwords(QStringLiteral("falsch"), QStringLiteral("x"), QStringLiteral("x")),
                         Passwords(QStringLiteral("alt"), QStringLiteral("x"), QStringLiteral("y")),
                         Passwords(QStringLiteral("alt"), QString(), QString()),
                         Passwords(QStringLiteral("alt"), QString(), QString())});
    EXPECT_TRUE(ChangePassword(list, QStringLiteral("Anna")));
    EXPECT_TRUE(script.Done());
  }
  const QStringList shown = Shown();
  ASSERT_EQ(shown.size(), 6);
  EXPECT_EQ(shown[0], GetLanguageText(354) + QLatin1Char('\n') + GetLanguageText(355));
  EXPECT_EQ(shown[1], GetLanguageText(360) + QLatin1Char('\n') + GetLanguageText(361) + QLatin1Char('\n') +
                          GetLanguageText(355));
  EXPECT_EQ(shown[2], GetLanguageText(356));
  EXPECT_EQ(shown[3], GetLanguageText(359));
  EXPECT_EQ(shown[4], GetLanguageText(356));
  // Anna now has an empty password.
  EXPECT_TRUE(list.FindUser(QStringLiteral("Anna"))->CheckPassword(QString()));
  // Cancel: nothing changes.
  testsupport::presenter().clear();
  // A rejected dialog returns false and shows text 362. A user not in the list also returns false.
  DialogScript cancel({Reject()});
  EXPECT_FALSE(ChangePassword(list, QStringLiteral("Anna")));
  EXPECT_EQ(Shown(), QStringList{GetLanguageText(362) + QLatin1Char('\n') + GetLanguageText(355)});
  EXPECT_FALSE(ChangePassword(list, QStringLiteral("Niemand")));
}

TEST_F(UserDialogs, NewUserRefusesEmptyAndExistingNames) {
  list.SetCurrentUser(QStringLiteral("Warden"));
  // The empty name is refused, then "ANNA", which matches Anna regardless of case, then a
  // verification that does not match. The fourth attempt creates Dora.
  DialogScript script({Passwords(QString(), QStringLiteral("a"), QStringLiteral("a")),
                       Passwords(QStringLiteral("ANNA"), QStringLiteral("a"), QStringLiteral("a")),
                       Passwords(QStringLiteral("Dora"), QStringLiteral("a"), QStringLiteral("b")),
                       Passwords(QStringLiteral("Dora"), QStringLiteral("a"), QStringLiteral("a"))});
  EXPECT_TRUE(NewUserDlg(list));
  ASSERT_NE(list.FindUser(QStringLiteral("Dora")), nullptr);
  EXPECT_TRUE(list.FindUser(QStringLiteral("Dora"))->CheckPassword(QStringLiteral("a")));
  const QStringList shown = Shown();
  ASSERT_EQ(shown.size(), 4);
  EXPECT_EQ(shown[0], GetLanguageText(365) + QLatin1Char('\n') + GetLanguageText(366));
  EXPECT_EQ(shown[1], GetLanguageText(367) + QStringLiteral(" ANNA") + GetLanguageText(368) + QLatin1Char('\n') +
                          GetLanguageText(366));
  EXPECT_EQ(shown[2], GetLanguageText(360) + QLatin1Char('\n') + GetLanguageText(361) + QLatin1Char('\n') +
                          GetLanguageText(369));
}

TEST_F(UserDialogs, PasswordCheckSwitchNeedsTheAdministratorPassword) {
  list.SetPasswordCheckFlag(true);
  // Asking for the state already set returns true without a dialog.
  EXPECT_TRUE(SetPasswordCheck(list, true));  // no change: nothing asked
  {
    // The wrong password shows text 374 and asks again. The rejection then shows 362 with 373 and
    // leaves the check on.
    DialogScript script({Verify(QStringLiteral("falsch")), Reject()});
    EXPECT_FALSE(SetPasswordCheck(list, false));
  }
  EXPECT_TRUE(list.PasswordCheckOn());
  EXPECT_EQ(Shown(), (QStringList{GetLanguageText(374), GetLanguageText(362) + QLatin1Char('\n') + GetLanguageText(373)}));
  {
    // "Geheim" is accepted for the administrator password "geheim".
    DialogScript ok({Verify(QStringLiteral("Geheim"))});
    EXPECT_TRUE(SetPasswordCheck(list, false));
    EXPECT_FALSE(list.PasswordCheckOn());
  }
  DialogScript on({Verify(QStringLiteral("geheim"))});
  EXPECT_TRUE(SetPasswordCheck(list, true));
  EXPECT_TRUE(list.PasswordCheckOn());
}

TEST_F(UserDialogs, AnEmptyAdministratorPasswordNeverGuardsThePasswordCheck) {
  list.SetAdminPassword(QString());
  list.SetPasswordCheckFlag(false);
  // With an empty administrator password, switching on is refused with a message; no dialog is
  // scripted or shown.
  EXPECT_FALSE(SetPasswordCheck(list, true));
  EXPECT_FALSE(list.PasswordCheckOn());
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("Die Kennwortabfrage kann erst eingeschaltet werden, wenn ein "
                                                "Administratorkennwort vergeben ist.")});
  // While the check is on, the administrator password cannot be emptied.
  testsupport::presenter().clear();
  list.SetAdminPassword(QStringLiteral("geheim"));
  list.SetPasswordCheckFlag(true);
  list.SetCurrentUser(QStringLiteral("Warden"));
  {
    // The attempt to empty the administrator password is refused; the dialog is then rejected and
    // the old password stays valid.
    DialogScript script({Passwords(QStringLiteral("geheim"), QString(), QString()), Reject()});
    EXPECT_FALSE(ChangePassword(list, QStringLiteral("Warden")));
  }
  EXPECT_EQ(Shown().front(), QStringLiteral("Das Administratorkennwort darf nicht leer sein, solange die "
                                            "Kennwortabfrage eingeschaltet ist."));
  EXPECT_TRUE(list.CheckAdminPassword(QStringLiteral("geheim")));
}

TEST_F(UserDialogs, RightsTreeShowsOfferedRightsAndTheSubRightImplications) {
  TRights& rights = list.FindUser(QStringLiteral("Anna"))->GetRights();
  rights.CreateAllRights();
  list.SetProductNo(kViewerProductNo);
  // The viewer product decides the offered rights: 13 top-level entries are shown, 17 once
  // view-all is checked.
  tDlgUserRightsEx dlg(true, &rights, list.GetOfferedRights());
  EXPECT_EQ(dlg.VTRights->topLevelItemCount(), 13);
  QTreeWidgetItem* paths = nullptr;
  for (int i = 0; i < dlg.VTRights->topLevelItemCount(); ++i)
    if (dlg.VTRights->topLevelItem(i)->text(0) == QStringLiteral("Suchpfade")) paths = dlg.VTRights->topLevelItem(i);
  ASSERT_NE(paths, nullptr);
  ASSERT_EQ(paths->childCount(), 2);
  // Unchecking the first sub-right unchecks the second, and the change reaches Anna's rights
  // object at once.
  paths->child(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(paths->child(1)->checkState(0), Qt::Unchecked);
  EXPECT_FALSE(list.FindUser(QStringLiteral("Anna"))->GetRightValue(65536, 2));
  // Checking the second sub-right checks the first.
  paths->child(1)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(paths->child(0)->checkState(0), Qt::Checked);
  EXPECT_TRUE(dlg.Changed());
  dlg.CBoxViewAll->setChecked(true);
  EXPECT_EQ(dlg.VTRights->topLevelItemCount(), 17);

  // Without the right to change, a click springs back.
  tDlgUserRightsEx view(false, &rights, list.GetOfferedRights());
  for (int i = 0; i < view.VTRights->topLevelItemCount(); ++i)
    if (view.VTRights->topLevelItem(i)->text(0) == QStringLiteral("Suchpfade")) paths = view.VTRights->topLevelItem(i);
  // Without the right to change, the check box reverts and the dialog reports no change.
  paths->child(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(paths->child(0)->checkState(0), Qt::Checked);
  EXPECT_FALSE(view.Changed());
  // A null rights object is refused at construction.
  EXPECT_THROW(tDlgUserRightsEx(true, nullptr, 0), Exception);
}

}  // namespace
