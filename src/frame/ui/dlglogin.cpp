/*
 * Builds the start-up login form and runs its login loop without exec. The buttons, Enter in
 * either field, closing and reject only set state_, and LoginDlg polls that state while processing
 * events. It then checks the name against the TUserList and repeats until a login succeeds or is
 * cancelled. On success the form is locked and kept in gSplash as a splash until FreeLoginSplash
 * deletes it, and InstallLoginDialog registers LoginDlg as the start-up login.
 */
#include "frame/ui/dlglogin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/settings/tracelog.h"
#include "frame/breloxapp.h"
#include "frame/userlist.h"
#include "platform/termination.h"

namespace {
// Guarded pointer: it turns null by itself if the form is destroyed elsewhere, so LoginSplash
// returns no dangling form.
QPointer<TDlgLogin> gSplash;
}

TDlgLogin::TDlgLogin(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("DlgLogin"));
  setFixedSize(520, 244);
  setCursor(Qt::WaitCursor);
  auto* grid = new QGridLayout(this);
  Label1 = new QLabel(this);
  QFont big = Label1->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() * 2);
  Label1->setFont(big);
  Label2 = new QLabel(this);
  lblUser = new QLabel(GetLanguageText(315), this);
  editUser = new QLineEdit(this);
  editUser->setObjectName(QStringLiteral("editUser"));
  lblPassword = new QLabel(GetLanguageText(316), this);
  editPassword = new QLineEdit(this);
  editPassword->setObjectName(QStringLiteral("editPassword"));
  editPassword->setEchoMode(QLineEdit::Password);
  bitbtnOk = new QPushButton(GetLanguageText(289), this);
  bitbtnOk->setObjectName(QStringLiteral("bitbtnOk"));
  bitbtnOk->setDefault(true);
  bitbtnCancel = new QPushButton(GetLanguageText(43), this);
  bitbtnCancel->setObjectName(QStringLiteral("bitbtnCancel"));
  grid->addWidget(Label1, 0, 0, 1, 3);
  grid->addWidget(Label2, 1, 0, 1, 3);
  grid->addWidget(lblUser, 2, 0);
  grid->addWidget(editUser, 2, 1, 1, 2);
  grid->addWidget(lblPassword, 3, 0);
  grid->addWidget(editPassword, 3, 1, 1, 2);
  grid->addWidget(bitbtnOk, 4, 1);
  grid->addWidget(bitbtnCancel, 4, 2);
  // None of these closes the dialog; they only set the state that the polling loop in LoginDlg
  // reads.
  connect(bitbtnOk, &QPushButton::clicked, this, [this] { state_ = 1; });
  connect(bitbtnCancel, &QPushButton::clicked, this, [this] { state_ = 2; });
  connect(editUser, &QLineEdit::returnPressed, this, [this] { state_ = 1; });
  connect(editPassword, &QLineEdit::returnPressed, this, [this] { state_ = 1; });
}

void TDlgLogin::closeEvent(QCloseEvent* event) {
  // Closing the window counts as cancel unless OK was already pressed.
  if (state_ == 0) state_ = 2;
  QDialog::closeEvent(event);
}

// QDialog::reject is not called, so the form is not hidden; only the state changes.
void TDlgLogin::reject() {
  if (state_ == 0) state_ = 2;
}

// Runs at the start of each attempt. The password is always cleared, and focus goes to the
// password only when a name is present and the password field is enabled.
void TDlgLogin::ResetLogin() {
  editPassword->clear();
  state_ = 0;
  if (!editUser->text().isEmpty() && editPassword->isEnabled())
    editPassword->setFocus();
  else
    editUser->setFocus();
}

void TDlgLogin::LockLogin() {
  setCursor(Qt::WaitCursor);
  // Every child is disabled so no input reaches the splash; processEvents lets the disabled look
  // and the wait cursor paint before loading continues.
  for (QWidget* w : findChildren<QWidget*>()) w->setEnabled(false);
  QCoreApplication::processEvents();
}

QString LoginDlg(TUserList& list, const QString& defaultName) {
  WriteLog(QStringLiteral("· tUserList.LoginDlg ..."), tracelog::kBegin, false);
  // A splash left by an earlier login is deleted before a new form is built.
  FreeLoginSplash();
  auto form = std::make_unique<TDlgLogin>();
  form->editUser->setText(defaultName);
  const bool check = list.PasswordCheckOn();
  form->lblPassword->setEnabled(check);
  form->editPassword->setEnabled(check);
  QString title = BreloxApp() ? BreloxApp()->GetTitle() : QString();
  // The borderless form shows no caption; the window title names the program to the window
  // system (task lists).
  form->setWindowTitle(title);
  // Cuts the title at " Viewer", then at " für Windows"; for example "X Viewer 2" becomes "X" for
  // the bold caption, while the second label always reads Viewer.
  if (int at = title.indexOf(QStringLiteral(" Viewer")); at >= 0) title = title.left(at);
  if (int at = title.indexOf(QStringLiteral(" für Windows")); at >= 0) title = title.left(at);
  form->Label1->setText(title);
  form->Label2->setText(QStringLiteral("Viewer"));
  form->show();

  QString result;
  for (;;) {
    form->ResetLogin();
    // A request to terminate the program answers the form as its cancel button does.
    while (form->GetLoginState() == 0 && !platform::TerminationRequested())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Cancel or a termination request ends the loop with an empty result.
    if (form->GetLoginState() != 1 || platform::TerminationRequested()) break;
    const QString name = form->editUser->text().trimmed();
    // With the check on, the administrator name must match the admin password and yields the fixed
    // account name; any other name must be a known user whose password matches, and the stored
    // name is returned.
    if (check) {
      if (TUserList::IsAdminName(name)) {
        if (list.CheckAdminPassword(form->editPassword->text())) result = QString::fromLatin1(kAdminAccountName);
      } else if (const TUser* u = list.FindUser(name); u && u->CheckPassword(form->editPassword->text())) {
        result = u->Name;
      }
    } else if (!name.isEmpty()) {
      if (TUserList::IsAdminName(name) || list.FindUser(name)) {
        result = name;
      } else if (const QString refused = TUserList::NewUserNameError(name); !refused.isEmpty()) {
        ShowError(refused);
        continue;
      } else if (list.AddNewUser(name, QString())) {
        // The text after the name has no leading blank of its own.
        ShowInfo(GetLanguageText(349) + QLatin1Char(' ') + name + QLatin1Char(' ') + GetLanguageText(350));
        result = name;
      }
    }
    if (!result.isEmpty()) break;
    // Any other failure, such as an empty name or a wrong password, shows this message and starts
    // a new attempt with a cleared password.
    ShowError(GetLanguageText(351) + QLatin1Char(' ') + GetLanguageText(352));
  }
  if (!result.isEmpty()) {
    form->LockLogin();
    gSplash = form.release();  // freed by FreeLoginSplash when the main window is shown
  }
  WriteLog(QStringLiteral("· ... tUserList.LoginDlg"), tracelog::kEnd, false);
  return result;
}

TDlgLogin* LoginSplash() { return gSplash.data(); }

void FreeLoginSplash() {
  // Moving the raw pointer into a unique_ptr deletes the form when the function returns; with no
  // splash nothing is deleted.
  std::unique_ptr<TDlgLogin> splash(gSplash.data());
  gSplash = nullptr;
}

void InstallLoginDialog() {
  SetLoginDialog([](TUserList& list, const QString& defaultName) { return LoginDlg(list, defaultName); });
}
