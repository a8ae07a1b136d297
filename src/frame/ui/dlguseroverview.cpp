/*
 * Builds the user-administration dialogs on top of TUserList and connects them. The overview lists
 * the users and enables its buttons from two facts: whether the administrator account is logged
 * in, and which row is selected. Each button hands its action to a free function (ChangePassword,
 * NewUserDlg, EditUserRights, SetPasswordCheck) that runs its own modal dialog in a loop until the
 * input passes or the user cancels. The password dialog also creates users by relabelling its
 * first row. The rights dialog writes ticks straight into the TRights object it was given, and
 * InstallUserDialogs registers ShowUserOverview as the entry point.
 */
#include "frame/ui/dlguseroverview.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "base/text/codepage.h"
#include "base/ui/formini.h"
#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "frame/breloxapp.h"

namespace {

// Both texts are stored as UTF-8 and decoded with QString::fromUtf8 where ChangePassword and
// SetPasswordCheck show them.
const char* const kAdminPasswordEmpty = "Das Administratorkennwort darf nicht leer sein, solange die Kennwortabfrage eingeschaltet ist.";
const char* const kCheckNeedsAdminPassword =
    "Die Kennwortabfrage kann erst eingeschaltet werden, wenn ein Administratorkennwort vergeben ist.";

// Owner for every modal dialog here; it is null while there is no application object, so the
// dialogs then open without a parent.
QWidget* mainForm() { return BreloxApp() ? BreloxApp()->GetMainForm() : nullptr; }

// The program's own Exception carries its message as a QString and is preferred; any other
// exception falls back to what(), read as UTF-8.
QString errorText(const std::exception& e) {
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return QString::fromUtf8(e.what());
}

// One language text serves as both tooltip and caption; the object name lets the button be looked
// up by name.
QToolButton* toolButton(QWidget* parent, int hint, const char* name) {
  auto* b = new QToolButton(parent);
  b->setToolTip(GetLanguageText(hint));
  b->setText(GetLanguageText(hint));
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Overview

TDlgUserOverview::TDlgUserOverview(QWidget* parent) : QDialog(parent) {
  setWindowTitle(GetLanguageText(319));
  setProperty("helpContext", 61100);
  auto* lblActiveUser = new QLabel(GetLanguageText(325), this);
  editActiveUser = new QLineEdit(this);
  // Only shows the logged-in user; it is set once in InitOverview.
  editActiveUser->setReadOnly(true);
  auto* header = new QLabel(GetLanguageText(326), this);
  vlboxUsers = new QListWidget(this);
  sbtnNew = toolButton(this, 321, "sbtnNew");
  sbtnDelete = toolButton(this, 322, "sbtnDelete");
  sbtnRights = toolButton(this, 323, "sbtnRights");
  sbtnPassword = toolButton(this, 324, "sbtnPassword");
  sbtnSuperVisorPassword = toolButton(this, 320, "sbtnSuperVisorPassword");
  cboxNeedPassword = new QCheckBox(GetLanguageText(327), this);
  bitbtnClose = new QPushButton(GetLanguageText(328), this);
  auto* v = new QVBoxLayout(this);
  auto* h1 = new QHBoxLayout;
  h1->addWidget(lblActiveUser);
  h1->addWidget(editActiveUser, 1);
  v->addLayout(h1);
  auto* h2 = new QHBoxLayout;
  for (QToolButton* b : {sbtnNew, sbtnDelete, sbtnRights, sbtnPassword, sbtnSuperVisorPassword}) h2->addWidget(b);
  h2->addStretch();
  v->addLayout(h2);
  v->addWidget(header);
  v->addWidget(vlboxUsers, 1);
  v->addWidget(cboxNeedPassword);
  v->addWidget(bitbtnClose, 0, Qt::AlignRight);
  connect(bitbtnClose, &QPushButton::clicked, this, &QDialog::accept);
  // Every change of the selected row recomputes which buttons are enabled.
  connect(vlboxUsers, &QListWidget::currentRowChanged, this, [this] { UserSelected(); });
  connect(sbtnPassword, &QToolButton::clicked, this, [this] {
    // list_ stays null until InitOverview receives a list, so each handler checks it before use.
    if (list_ && !selectedName().isEmpty()) ChangePassword(*list_, selectedName());
  });
  connect(sbtnSuperVisorPassword, &QToolButton::clicked, this,
          [this] { if (list_) ChangePassword(*list_, QString::fromLatin1(kAdminAccountName)); });
  connect(sbtnRights, &QToolButton::clicked, this, [this] {
    if (list_ && !selectedName().isEmpty()) EditUserRights(*list_, selectedName());
  });
  connect(sbtnDelete, &QToolButton::clicked, this, [this] {
    const QString name = selectedName();
    if (!list_ || name.isEmpty()) return;
    if (AskYesNo(GetLanguageText(329) + QLatin1Char(' ') + name + QLatin1Char(' ') + GetLanguageText(330))) {
      list_->DeleteUser(name);
      // The list is refilled after the deletion; SetUserCount clamps the old row to the new count.
      SetUserCount(list_->GetUserCount());
    }
  });
  connect(sbtnNew, &QToolButton::clicked, this, [this] {
    if (!list_) return;
    NewUserDlg(*list_);
    // NewUserDlg's result is not needed: the list is refilled whether or not a user was added.
    SetUserCount(list_->GetUserCount());
  });
  connect(cboxNeedPassword, &QCheckBox::clicked, this, [this](bool checked) {
    if (!list_) return;
    // SetPasswordCheck can refuse or be cancelled, so the box is reset from the list's real state
    // rather than left as clicked. Once the check is on, only the administrator may switch it off
    // again.
    SetPasswordCheck(*list_, checked);
    cboxNeedPassword->setChecked(list_->PasswordCheckOn());
    cboxNeedPassword->setEnabled(!list_->PasswordCheckOn() || list_->IsAdminAccount());
  });
}

QString TDlgUserOverview::selectedName() const {
  // Empty without a list; callers treat an empty name as "no user selected".
  return list_ ? list_->GetUserName(vlboxUsers->currentRow()) : QString();
}

// The administrator, or anyone while the password check is off, counts as holding a right.
// Otherwise the result is true as soon as one sub-right of any right of the current user is set,
// and false when there is no current user.
bool TDlgUserOverview::holdsAnyRight() const {
  if (!list_) return false;
  if (list_->IsAdminAccount() || !list_->PasswordCheckOn()) return true;
  const TUser* u = list_->GetCurrentUser();
  if (!u) return false;
  // GetRights is reached through a non-const pointer, but the rights are only read here.
  const TRights& rights = const_cast<TUser*>(u)->GetRights();
  for (int i = 0; i < rights.Count(); ++i)
    if (const TRight* r = rights.RightAt(i))
      for (int s = 0; s < r->GetSubRightCount(); ++s)
        if (r->GetSubRightValue(r->GetSubRightID(s))) return true;
  return false;
}

// Rebuilds the rows and keeps the old row where possible. For example, row 3 with count 2 becomes
// row 1, and with count 0 min(keep, -1) yields -1, which means no selection.
void TDlgUserOverview::SetUserCount(int count) {
  const int keep = vlboxUsers->currentRow();
  // Blocked so that clear, addItem and setCurrentRow do not run UserSelected once per step; it
  // runs once at the end instead.
  vlboxUsers->blockSignals(true);
  vlboxUsers->clear();
  // Without a list the rows are created empty, so the count still matches.
  for (int i = 0; i < count; ++i) vlboxUsers->addItem(list_ ? list_->GetUserName(i) : QString());
  vlboxUsers->setCurrentRow(std::min(keep, count - 1));
  vlboxUsers->blockSignals(false);
  UserSelected();
}

void TDlgUserOverview::InitOverview(TUserList* list) {
  list_ = list;
  if (!list) return;
  editActiveUser->setText(list->GetCurrentUserName());
  SetUserCount(list->GetUserCount());
  // The administrator starts on the first user. Anyone else starts on their own row, so the
  // buttons for their own account are enabled at once.
  if (list->IsAdminAccount()) {
    vlboxUsers->setCurrentRow(list->GetUserCount() > 0 ? 0 : -1);
  } else {
    vlboxUsers->setCurrentRow(list->IndexOfUser(list->GetCurrentUserName()));
  }
  cboxNeedPassword->setChecked(list->PasswordCheckOn());
  cboxNeedPassword->setEnabled(!list->PasswordCheckOn() || list->IsAdminAccount());
  // setCurrentRow emits no signal when the row is unchanged, so the buttons are recomputed
  // explicitly after the checkbox state is known.
  UserSelected();
}

// The administrator gets every button, each acting on the selected row where one is needed. Any
// other user can never delete, and can change a password or view rights only on their own row;
// viewing rights also needs at least one right held.
void TDlgUserOverview::UserSelected() {
  if (!list_) return;
  const bool admin = list_->IsAdminAccount();
  const QString name = selectedName();
  const bool selected = !name.isEmpty();
  sbtnSuperVisorPassword->setEnabled(admin);
  sbtnNew->setEnabled(admin);
  if (admin) {
    sbtnDelete->setEnabled(selected);
    sbtnRights->setEnabled(selected);
    sbtnPassword->setEnabled(selected);
  } else {
    // An exact name comparison: the selected row must be the logged-in user.
    const bool own = selected && name == list_->GetCurrentUserName();
    sbtnDelete->setEnabled(false);
    sbtnRights->setEnabled(own && holdsAnyRight());
    sbtnPassword->setEnabled(own);
  }
}

// The dialog lives on the stack and exec blocks until it closes, so the list only needs to outlive
// this call.
void ShowUserOverview(TUserList& list) {
  TDlgUserOverview dlg(mainForm());
  dlg.InitOverview(&list);
  dlg.exec();
}

// ---------------------------------------------------------------------------------------
// Password change and new user

TDlgUserChangePassword::TDlgUserChangePassword(QWidget* parent) : QDialog(parent) {
  lblFirstLine = new QLabel(GetLanguageText(311), this);
  editFirstLine = new QLineEdit(this);
  editFirstLine->setObjectName(QStringLiteral("editFirstLine"));
  editFirstLine->setEchoMode(QLineEdit::Password);
  lblNewPassword = new QLabel(GetLanguageText(312), this);
  editNewPassword = new QLineEdit(this);
  editNewPassword->setObjectName(QStringLiteral("editNewPassword"));
  editNewPassword->setEchoMode(QLineEdit::Password);
  lblVerify = new QLabel(GetLanguageText(313), this);
  editVerify = new QLineEdit(this);
  editVerify->setObjectName(QStringLiteral("editVerify"));
  editVerify->setEchoMode(QLineEdit::Password);
  bitbtnOk = new QPushButton(GetLanguageText(289), this);
  bitbtnOk->setDefault(true);
  bitbtnCancel = new QPushButton(GetLanguageText(43), this);
  // Rows at fixed positions: label and edit of each row 16 apart, rows 48 apart.
  const int w = 260;
  lblFirstLine->setGeometry(8, 8, w, 16);
  editFirstLine->setGeometry(8, 24, w, 22);
  lblNewPassword->setGeometry(8, 56, w, 16);
  editNewPassword->setGeometry(8, 72, w, 22);
  lblVerify->setGeometry(8, 104, w, 16);
  editVerify->setGeometry(8, 120, w, 22);
  bitbtnOk->setGeometry(100, 160, 80, 25);
  bitbtnCancel->setGeometry(188, 160, 80, 25);
  // 8 pixels of margin on each side give width w + 16. The buttons end at 160 + 25 = 185, which
  // leaves the rest of the 214 as bottom space.
  setFixedSize(w + 16, 214);
  connect(bitbtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(bitbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Every remaining row moves up by 48 and the buttons move from 160 to 104, so the height shrinks
// by 54, from 214 to 160.
void TDlgUserChangePassword::HideFirstLine() {
  lblFirstLine->hide();
  editFirstLine->hide();
  const int w = 260;
  lblNewPassword->setGeometry(8, 8, w, 16);
  editNewPassword->setGeometry(8, 24, w, 22);
  lblVerify->setGeometry(8, 56, w, 16);
  editVerify->setGeometry(8, 72, w, 22);
  bitbtnOk->move(100, 104);
  bitbtnCancel->move(188, 104);
  setFixedSize(w + 16, 160);
}

// Returns false without showing anything when the name is neither the administrator nor a known
// user. Nothing is stored until every check in the loop has passed.
bool ChangePassword(TUserList& list, const QString& name) {
  const bool forAdmin = TUserList::IsAdminName(name);
  TUser* user = forAdmin ? nullptr : list.FindUser(name);
  if (!forAdmin && !user) return false;
  TDlgUserChangePassword dlg(mainForm());
  dlg.setWindowTitle(GetLanguageText(353) + QLatin1Char(' ') + name);
  // An administrator setting another user's password does not need that user's old password.
  // Changing the administrator password, or one's own, always needs the old one.
  const bool hideOld = list.IsAdminAccount() && !forAdmin;
  if (hideOld) dlg.HideFirstLine();
  for (;;) {
    // Only the old-password field is cleared on each round, so a wrong entry is not resubmitted;
    // the new and verify fields keep their text.
    dlg.editFirstLine->clear();
    // Cancelling shows a notice and returns false; neither password store has been touched.
    if (dlg.exec() != QDialog::Accepted) {
      ShowInfo(GetLanguageText(362) + QLatin1Char('\n') + GetLanguageText(355));
      return false;
    }
    if (!hideOld) {
      const QString old = dlg.editFirstLine->text();
      const bool ok = forAdmin ? list.CheckAdminPassword(old) : user->CheckPassword(old);
      if (!ok) {
        ShowError(GetLanguageText(354) + QLatin1Char('\n') + GetLanguageText(355));
        continue;
      }
    }
    // Both entries are compared after UpperCaseGerman, so entries differing only in letter case,
    // such as "abc" and "ABC", count as matching.
    if (UpperCaseGerman(dlg.editNewPassword->text()) != UpperCaseGerman(dlg.editVerify->text())) {
      ShowError(GetLanguageText(360) + QLatin1Char('\n') + GetLanguageText(361) + QLatin1Char('\n') +
                GetLanguageText(355));
      continue;
    }
    // This check runs before the generic empty-password question, so the administrator cannot
    // confirm an empty password while the check is on.
    if (forAdmin && list.PasswordCheckOn() && dlg.editNewPassword->text().isEmpty()) {
      // An empty administrator password would let anybody in as administrator.
      ShowError(QString::fromUtf8(kAdminPasswordEmpty));
      continue;
    }
    // An empty password for anyone else needs an explicit yes; answering no returns to the dialog.
    if (dlg.editNewPassword->text().isEmpty() && !AskYesNo(GetLanguageText(356))) {
      ShowInfo(GetLanguageText(359));
      continue;
    }
    if (forAdmin)
      list.SetAdminPassword(dlg.editNewPassword->text());
    else
      user->SetPassword(dlg.editNewPassword->text());
    ShowInfo(GetLanguageText(357) + QLatin1Char(' ') + name + QLatin1Char(' ') + GetLanguageText(358));
    return true;
  }
}

// Reuses the password dialog: its first row takes the new user's name, shown as plain text instead
// of dots.
bool NewUserDlg(TUserList& list) {
  TDlgUserChangePassword dlg(mainForm());
  dlg.setWindowTitle(GetLanguageText(363));
  dlg.lblFirstLine->setText(GetLanguageText(364));
  dlg.editFirstLine->setEchoMode(QLineEdit::Normal);
  for (;;) {
    if (dlg.exec() != QDialog::Accepted) {
      ShowInfo(GetLanguageText(362) + QLatin1Char('\n') + GetLanguageText(366));
      return false;
    }
    // Surrounding blanks are dropped, so "  anna " is stored as "anna".
    const QString name = dlg.editFirstLine->text().trimmed();
    if (name.isEmpty()) {
      ShowError(GetLanguageText(365) + QLatin1Char('\n') + GetLanguageText(366));
      continue;
    }
    // Any non-empty text from NewUserNameError is the reason the name is refused and is shown as
    // is.
    if (const QString refused = TUserList::NewUserNameError(name); !refused.isEmpty()) {
      ShowError(refused);
      continue;
    }
    // The administrator's name is refused like an existing user. Only in this case is the name
    // field cleared.
    if (list.FindUser(name) || TUserList::IsAdminName(name)) {
      ShowError(GetLanguageText(367) + QLatin1Char(' ') + name + GetLanguageText(368) + QLatin1Char('\n') +
                GetLanguageText(366));
      dlg.editFirstLine->clear();
      continue;
    }
    if (UpperCaseGerman(dlg.editNewPassword->text()) != UpperCaseGerman(dlg.editVerify->text())) {
      ShowError(GetLanguageText(360) + QLatin1Char('\n') + GetLanguageText(361) + QLatin1Char('\n') +
                GetLanguageText(369));
      continue;
    }
    // When AddNewUser fails, the function returns false without a message of its own.
    if (!list.AddNewUser(name, dlg.editNewPassword->text())) return false;
    ShowInfo(GetLanguageText(349) + QLatin1Char(' ') + name + QLatin1Char(' ') + GetLanguageText(350));
    return true;
  }
}

// ---------------------------------------------------------------------------------------
// Administrator password and the password check

TDlgSuperVisorVerify::TDlgSuperVisorVerify(QWidget* parent) : QDialog(parent) {
  setWindowTitle(GetLanguageText(317));
  lblText = new QLabel(GetLanguageText(318), this);
  auto* lblPassword = new QLabel(GetLanguageText(316), this);
  editPassword = new QLineEdit(this);
  editPassword->setObjectName(QStringLiteral("editPassword"));
  editPassword->setEchoMode(QLineEdit::Password);
  bitbtnOk = new QPushButton(GetLanguageText(289), this);
  bitbtnOk->setDefault(true);
  bitbtnCancel = new QPushButton(GetLanguageText(43), this);
  auto* g = new QGridLayout(this);
  g->addWidget(lblText, 0, 0, 1, 3);
  g->addWidget(lblPassword, 1, 0);
  g->addWidget(editPassword, 1, 1, 1, 2);
  g->addWidget(bitbtnOk, 2, 1);
  g->addWidget(bitbtnCancel, 2, 2);
  connect(bitbtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(bitbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int SuperVisorVerify(const QString& caption, QString& password) {
  TDlgSuperVisorVerify dlg(mainForm());
  dlg.setWindowTitle(caption);
  if (dlg.exec() != QDialog::Accepted) return 2;
  // The password is assigned only on OK; on cancel the caller's string keeps its value.
  password = dlg.editPassword->text();
  return 1;
}

// Asking for the state the list already has succeeds at once without a prompt. Either direction
// otherwise needs the administrator password; a wrong one shows an error and asks again until it
// is right or cancelled.
bool SetPasswordCheck(TUserList& list, bool on) {
  if (on == list.PasswordCheckOn()) return true;
  // CheckAdminPassword accepting the empty string means the administrator password is empty.
  if (on && list.CheckAdminPassword(QString())) {
    // With an empty administrator password the check would protect nothing.
    ShowError(QString::fromUtf8(kCheckNeedsAdminPassword));
    return false;
  }
  for (;;) {
    QString password;
    // Caption and cancel text are chosen by direction: 370/371 for switching on, 372/373 for
    // switching off.
    if (SuperVisorVerify(GetLanguageText(on ? 370 : 372), password) != 1) {
      ShowInfo(GetLanguageText(362) + QLatin1Char('\n') + GetLanguageText(on ? 371 : 373));
      return false;
    }
    if (list.CheckAdminPassword(password)) {
      list.SetPasswordCheckFlag(on);
      return true;
    }
    ShowError(GetLanguageText(374));
  }
}

// ---------------------------------------------------------------------------------------
// Rights tree

namespace {
// Each tree item carries its TRight pointer under the first role; sub-right items also carry the
// sub-right id under the second role.
constexpr int kRightRole = Qt::UserRole + 1;
constexpr int kSubRole = Qt::UserRole + 2;
// The pointer points into rights_ and is valid only while that object lives.
TRight* rightOf(QTreeWidgetItem* item) {
  return static_cast<TRight*>(item->data(0, kRightRole).value<void*>());
}
}  // namespace

// A null rights object throws before any widget is built. allowChange decides whether ticks are
// stored, and offeredRights is the bit mask that filters which rights are listed.
tDlgUserRightsEx::tDlgUserRightsEx(bool allowChange, TRights* rights, int32_t offeredRights, QWidget* parent)
    : QDialog(parent), allowChange_(allowChange), rights_(rights), offered_(offeredRights) {
  if (!rights) throw EDevException(GetLanguageText(782), QStringLiteral("tDlgUserRightsEx.Create"));
  setWindowTitle(GetLanguageText(332));
  setMinimumSize(300, 340);
  new TFormIni(this);  // keeps the window's size and position
  auto* lblUserStr = new QLabel(GetLanguageText(315), this);
  LblUser = new QLabel(this);
  VTRights = new QTreeWidget(this);
  VTRights->setHeaderHidden(true);
  CBoxViewAll = new QCheckBox(GetLanguageText(783), this);
  BtnClose = new QPushButton(GetLanguageText(328), this);
  auto* v = new QVBoxLayout(this);
  auto* h = new QHBoxLayout;
  h->addWidget(lblUserStr);
  h->addWidget(LblUser, 1);
  v->addLayout(h);
  v->addWidget(VTRights, 1);
  v->addWidget(CBoxViewAll);
  v->addWidget(BtnClose, 0, Qt::AlignRight);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
  // Switching between all rights and only the offered ones rebuilds the whole tree.
  connect(CBoxViewAll, &QCheckBox::toggled, this, [this] { FillTree(); });
  connect(VTRights, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* i) { itemChanged(i); });
  FillTree();
}

void tDlgUserRightsEx::FillTree() {
  // setCheckState while building emits itemChanged. Raising the counter makes itemChanged ignore
  // those calls, and a counter stays correct if updates nest.
  ++updating_;
  VTRights->clear();
  std::vector<TRight*> shown;
  for (int i = 0; i < rights_->Count(); ++i)
    if (TRight* r = rights_->RightAt(i))
      if (CBoxViewAll->isChecked() || (r->GetRightID() & offered_) == r->GetRightID()) shown.push_back(r);
  // Locale-aware ordering by name; stable_sort keeps equal names in their list order.
  std::stable_sort(shown.begin(), shown.end(),
                   [](TRight* a, TRight* b) { return QString::localeAwareCompare(a->GetName(), b->GetName()) < 0; });
  for (TRight* r : shown) {
    auto* root = new QTreeWidgetItem(VTRights, QStringList{r->GetName()});
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    root->setData(0, kRightRole, QVariant::fromValue(static_cast<void*>(r)));
    for (int s = 0; s < r->GetSubRightCount(); ++s) {
      const int32_t id = r->GetSubRightID(s);
      auto* child = new QTreeWidgetItem(root, QStringList{r->GetSubRightLabel(id)});
      child->setData(0, kRightRole, QVariant::fromValue(static_cast<void*>(r)));
      child->setData(0, kSubRole, id);
      // Only ids that IsSubRightID accepts get a check box; any other child is a plain text row.
      if (r->IsSubRightID(id)) {
        child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
        child->setCheckState(0, r->GetSubRightValue(id) ? Qt::Checked : Qt::Unchecked);
      }
    }
    root->setExpanded(true);
  }
  // Every right and sub-right shows its whole text: the tree is at least as wide as its rows.
  int widest = 0;
  for (QTreeWidgetItemIterator it(VTRights); *it; ++it) {
    int depth = 0;
    for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
    // Allowance is 24 for a check box and 12 of padding. For example, a checkable child (depth 1)
    // with indentation 20 and text 100 pixels wide needs 20·2 + 100 + 24 + 12 = 176.
    widest = std::max(widest, VTRights->indentation() * (depth + 1) +
                                  QFontMetrics((*it)->font(0)).horizontalAdvance((*it)->text(0)) +
                                  ((*it)->flags() & Qt::ItemIsUserCheckable ? 24 : 0) + 12);
  }
  // Both frame edges and the scroll bar width are added, so a vertical scroll bar does not cover
  // text.
  VTRights->setMinimumWidth(widest + 2 * VTRights->frameWidth() + VTRights->verticalScrollBar()->sizeHint().width());
  --updating_;
}

// Every child of the right is reread from the stored values, not only the clicked one, so each box
// shows what the right actually holds.
void tDlgUserRightsEx::updateChildren(QTreeWidgetItem* root) {
  TRight* r = rightOf(root);
  ++updating_;
  for (int i = 0; i < root->childCount(); ++i) {
    QTreeWidgetItem* c = root->child(i);
    const int32_t id = c->data(0, kSubRole).toInt();
    if (r->IsSubRightID(id)) c->setCheckState(0, r->GetSubRightValue(id) ? Qt::Checked : Qt::Unchecked);
  }
  --updating_;
}

void tDlgUserRightsEx::itemChanged(QTreeWidgetItem* item) {
  // Root items have no check box, and changes made while the tree is being filled or refreshed are
  // not user clicks.
  if (updating_ || !item->parent()) return;
  TRight* r = rightOf(item);
  const int32_t id = item->data(0, kSubRole).toInt();
  if (!allowChange_) {
    // A change by the user is refused: the box springs back to the value.
    updateChildren(item->parent());
    return;
  }
  r->SetSubRightValue(id, item->checkState(0) == Qt::Checked);
  updateChildren(item->parent());
  // Set only after a tick was stored; EditUserRights reports it through Changed.
  changed_ = true;
}

bool EditUserRights(TUserList& list, const QString& name) {
  TUser* user = list.FindUser(name);
  // An unknown user throws from outside the try, so the exception reaches the caller instead of
  // the error box below.
  if (!user) throw EDevException(GetLanguageText(786), QStringLiteral("EditUserRights"));
  try {
    // Only the administrator may store changes; anyone else sees the rights read-only.
    tDlgUserRightsEx dlg(list.IsAdminAccount(), &user->GetRights(), list.GetOfferedRights(), mainForm());
    dlg.LblUser->setText(name);
    // Only the administrator may widen the tree to rights outside the offered mask.
    dlg.CBoxViewAll->setVisible(list.IsAdminAccount());
    if (!list.PasswordCheckOn()) dlg.setWindowTitle(dlg.windowTitle() + GetLanguageText(648));
    dlg.exec();
    return dlg.Changed();
  } catch (const std::exception& e) {
    ShowError(GetLanguageText(787) + QLatin1Char('\r') + errorText(e));
    return false;
  }
}

void InstallUserDialogs() {
  // From then on, the registered dialog entry opens this overview for the given list.
  SetUserAdministrationDialog([](TUserList& list) { ShowUserOverview(list); });
}
