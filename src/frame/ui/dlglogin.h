#pragma once
// The login at start-up: a borderless splash with the user name and password. The login
// loop processes window messages until OK or Cancel; after a successful login the form stays
// on screen, locked, as a splash while the program loads, until the main window frees it.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class TUserList;

class TDlgLogin : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgLogin(QWidget* parent = nullptr);

  void ResetLogin();
  int GetLoginState() const { return state_; }
  void LockLogin();
  // Escape or a reject cancels the login; the login loop frees the form.
  void reject() override;

  QLabel* Label1;
  QLabel* Label2;
  QLabel* lblUser;
  QLineEdit* editUser;
  QLabel* lblPassword;
  QLineEdit* editPassword;
  QPushButton* bitbtnOk;
  QPushButton* bitbtnCancel;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  int state_ = 0;  // 0 waiting, 1 OK, 2 cancelled
};

// The login loop for the list: the logged-in name (exactly `Warden` for the administrator,
// else the stored spelling), or empty when cancelled.
QString LoginDlg(TUserList& list, const QString& defaultName);
// The login form that LoginDlg left on screen (nullptr when none).
TDlgLogin* LoginSplash();
void FreeLoginSplash();
// Installs LoginDlg as the login of the start-up (the form is shown at every start, also
// while the password check is off).
void InstallLoginDialog();
