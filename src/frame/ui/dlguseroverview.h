#pragma once
// The user administration and its dialogs: the overview of the users, the password change
// (also used to create a user), the administrator-password confirmation and the rights tree.
// Who may see and change what: the administrator account manages every user; any other
// user may change only its own password and, while it holds a right, look at its own rights.
#include <QDialog>
#include <QString>

#include "frame/userlist.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TDlgUserOverview : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgUserOverview(QWidget* parent = nullptr);
  void InitOverview(TUserList* list);
  void SetUserCount(int count);
  void UserSelected();

  QLineEdit* editActiveUser;
  QListWidget* vlboxUsers;
  QToolButton* sbtnNew;
  QToolButton* sbtnDelete;
  QToolButton* sbtnRights;
  QToolButton* sbtnPassword;
  QToolButton* sbtnSuperVisorPassword;
  QCheckBox* cboxNeedPassword;
  QPushButton* bitbtnClose;

 private:
  QString selectedName() const;
  bool holdsAnyRight() const;
  TUserList* list_ = nullptr;
};

class TDlgUserChangePassword : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgUserChangePassword(QWidget* parent = nullptr);
  // Hides the old-password row and moves the others up.
  void HideFirstLine();
  QLabel* lblFirstLine;
  QLineEdit* editFirstLine;
  QLabel* lblNewPassword;
  QLineEdit* editNewPassword;
  QLabel* lblVerify;
  QLineEdit* editVerify;
  QPushButton* bitbtnOk;
  QPushButton* bitbtnCancel;
};

class TDlgSuperVisorVerify : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgSuperVisorVerify(QWidget* parent = nullptr);
  QLabel* lblText;
  QLineEdit* editPassword;
  QPushButton* bitbtnOk;
  QPushButton* bitbtnCancel;
};

class tDlgUserRightsEx : public QDialog {
  Q_OBJECT
 public:
  // "Ungültige Rechteliste." (text 782) for nil rights.
  tDlgUserRightsEx(bool allowChange, TRights* rights, int32_t offeredRights, QWidget* parent = nullptr);
  void FillTree();
  bool Changed() const { return changed_; }
  QLabel* LblUser;
  QTreeWidget* VTRights;
  QCheckBox* CBoxViewAll;
  QPushButton* BtnClose;

 private:
  void itemChanged(QTreeWidgetItem* item);
  void updateChildren(QTreeWidgetItem* root);
  bool allowChange_;
  TRights* rights_;
  int32_t offered_;
  int updating_ = 0;
  bool changed_ = false;
};

// The operations of the user list that show dialogs.
void ShowUserOverview(TUserList& list);
bool ChangePassword(TUserList& list, const QString& name);
bool NewUserDlg(TUserList& list);
bool EditUserRights(TUserList& list, const QString& name);
bool SetPasswordCheck(TUserList& list, bool on);
// 1 and the typed password on OK, 2 otherwise.
int SuperVisorVerify(const QString& caption, QString& password);

// Installs the user administration behind the application object's EditUserList.
void InstallUserDialogs();
