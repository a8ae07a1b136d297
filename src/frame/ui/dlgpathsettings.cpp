/*
 * Edits the search-path settings of a TPathSettingList through a cloned working copy, so Cancel
 * leaves the given list untouched. One row is built per shown path kind: a description, a folder
 * field, a file-name field for paths of type 3, a filter box for paths of type 2 and up, and a
 * button that opens TfrmPathDlg. Rows are written into the current setting (writeRows) before any
 * switch, new setting, sub-dialog or OK, and read back (readRows) afterwards. On OK, validate
 * checks every shown folder and may create missing ones; with the change right, the given list is
 * then replaced by clones of the working copy. tFrmFilterDlg edits a filter list, and
 * InstallPathSettingsDialog registers the dialog as the settings and path-check handler.
 */
#include "frame/ui/dlgpathsettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTreeView>
#include <QVBoxLayout>

#include "base/stream/exceptions.h"
#include "base/text/fileroutines.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "frame/breloxapp.h"
#include "frame/normpath.h"
#include "frame/pathkinds.h"
#include "frame/userlist.h"

namespace {

const QString kDefaultName = QString::fromLatin1(kDefaultSettingName);
// Single-bit kinds in row order; a row is built for each bit that is also set in shownKinds_.
constexpr int32_t kAllKinds[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192};

// The program's own Exception carries its message text; any other exception falls back to what(),
// read as UTF-8.
QString errorText(const std::exception& e) {
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return QString::fromUtf8(e.what());
}

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Names the kind by its number, for a setting that holds no path for a shown kind.
QString missingPathText(int32_t kind) {
  return GetLanguageText(7) + QLatin1Char(' ') + QString::number(kind) + QStringLiteral("\" ") + GetLanguageText(8) +
         QLatin1Char('\n') + GetLanguageText(9);
}

// A filter box that opens the filter editor on a right click.
class tFilterComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // When unset, a right click behaves like any other click.
  std::function<void()> OnRightClick;

 protected:
  // A right click with a handler is consumed, so the drop-down list does not open.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton && OnRightClick) {
      OnRightClick();
      return;
    }
    QComboBox::mousePressEvent(e);
  }
};

// If `select` is not among the extensions, findText gives -1 and the box shows no current item.
void fillFilterBox(QComboBox* box, const TFilterList& filters, const QString& select) {
  box->clear();
  for (int i = 0; i < filters.Count(); ++i) box->addItem(filters.GetExtension(i));
  box->setCurrentIndex(box->findText(select));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Settings dialog

tDlgPathSettings::tDlgPathSettings(TPathSettingList& list, const QString& settingName, QWidget* parent)
    : QDialog(parent), given_(list) {
  setObjectName(QStringLiteral("DlgPathSettings"));
  setWindowTitle(QStringLiteral("Suchpfade"));
  // Settings are cloned into a list with the same base folder and product number; all editing
  // happens on this copy until TryAccept.
  working_ = std::make_unique<TPathSettingList>(list.GetBaseDir(), list.GetProductNo());
  for (int i = 0; i < list.Count(); ++i)
    if (const TPathSetting* s = list.SettingAt(i)) working_->AddSettingObject(s->CloneSetting());
  // Without a user list, both rights keep their initial values.
  if (TUserList* users = ApplicationUserList()) {
    canSelect_ = users->CheckUserRight(65536, 1);
    canChange_ = users->CheckUserRight(65536, 2);
  }
  // The bit mask of required kinds decides which rows exist and which kinds validate checks.
  shownKinds_ = working_->GetRequiredKinds();

  auto* top = new QHBoxLayout;
  CBoxSetting = new QComboBox(this);
  CBoxSetting->setObjectName(QStringLiteral("CBoxSetting"));
  BtnNew = new QPushButton(GetLanguageText(25), this);
  BtnDelete = new QPushButton(GetLanguageText(26), this);
  top->addWidget(CBoxSetting, 1);
  top->addWidget(BtnNew);
  top->addWidget(BtnDelete);
  scroll_ = new QScrollArea(this);
  rowArea_ = new QWidget;
  scroll_->setWidget(rowArea_);
  auto* bottom = new QHBoxLayout;
  BtnOk = new QPushButton(GetLanguageText(289), this);
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(GetLanguageText(43), this);
  bottom->addStretch();
  bottom->addWidget(BtnOk);
  bottom->addWidget(BtnCancel);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addWidget(scroll_, 1);
  v->addLayout(bottom);

  // currentName_ takes the name the working list reports after selecting, which is not necessarily
  // settingName itself.
  working_->SelectSetting(settingName);
  currentName_ = working_->GetCurrentName();
  for (int i = 0; i < working_->Count(); ++i)
    if (TPathSetting* s = working_->SettingAt(i)) {
      // Defaults are completed for every setting before any row is read from it.
      s->CompleteDefaults();
      CBoxSetting->addItem(s->GetSettingName());
    }
  CBoxSetting->setCurrentIndex(CBoxSetting->findText(currentName_));
  // Order matters: buildRows creates the widgets, readRows fills them and applyRights then locks
  // them by the user's rights.
  buildRows();
  readRows();
  applyRights();
  // Size limits: at least 450 by 300; at most the work area, and no higher than the rows need.
  setMinimumSize(450, 300);
  // Example: 4 rows give 160, and 160 + 20 < 220, so the height is capped at 300. With 10 rows,
  // 400 + 20 = 420, so the cap is min(work height, 560) and the start height is min(560, max(300,
  // 540)) = 540 on a tall enough screen.
  const int rowsHeight = 40 * static_cast<int>(rows_.size());
  const QRect work = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  const int maxHeight = rowsHeight + 20 < 220 ? 300 : std::min(work.height(), rowsHeight + 20 + 80 + 60);
  setMaximumSize(work.width(), std::max(300, maxHeight));
  resize(std::max(450, rowArea_->width() + 2 * 10 + 10), std::min(maximumHeight(), std::max(300, rowsHeight + 140)));

  // textActivated fires only on a user choice, not on the setCurrentIndex calls made elsewhere.
  connect(CBoxSetting, &QComboBox::textActivated, this, [this](const QString& n) { SettingChosen(n); });
  connect(BtnNew, &QPushButton::clicked, this, [this] {
    QString name;
    // The name starts empty; NewSetting rejects blank and duplicate names.
    if (InputQuery(GetLanguageText(14), GetLanguageText(15), name)) NewSetting(name);
  });
  connect(BtnDelete, &QPushButton::clicked, this, [this] { DeleteSetting(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] { TryAccept(); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

tDlgPathSettings::~tDlgPathSettings() = default;

// Width changes are passed on to the rows: each folder field grows or shrinks by the difference
// (never below 20) and the controls to its right move with it. Example: going from 600 to 650
// widens each folder field by 50 and moves the file-name field, filter box and button right by 50.
// The first event only records the width.
void tDlgPathSettings::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int width = event->size().width();
  if (lastWidth_ >= 0 && width != lastWidth_) {
    const int delta = width - lastWidth_;
    for (Row& r : rows_) {
      r.Directory->resize(std::max(20, r.Directory->width() + delta), r.Directory->height());
      for (QWidget* w : {static_cast<QWidget*>(r.FileName), static_cast<QWidget*>(r.Filter),
                         static_cast<QWidget*>(r.PathButton)})
        if (w) w->move(w->x() + delta, w->y());
    }
    rowArea_->resize(std::max(1, rowArea_->width() + delta), rowArea_->height());
  }
  lastWidth_ = width;
}

// Rows are built once, from the setting current at construction; switching settings later only
// refills them. The highest path type among the shown kinds fixes the columns. Example: descWidth
// 150 and dirWidth 300 give dirLeft 170 and dirRight 470. With type 3, the filter sits at 580 and
// the button at 675; with type 2, the button sits at 580; with type 1, it sits at 485.
void tDlgPathSettings::buildRows() {
  TPathSetting* setting = working_->FindSetting(currentName_);
  int highest = 1;
  for (int32_t kind : kAllKinds)
    if ((kind & shownKinds_) && setting)
      if (const TNormPath* p = setting->GetKindPath(kind)) highest = std::max(highest, p->GetPathType());
  // The description column fits the widest description; the folder field shows a path of
  // ordinary length (about 45 characters) whole.
  const QFontMetrics fm(font());
  int descWidth = 150;
  for (int32_t kind : kAllKinds)
    if ((kind & shownKinds_) && setting)
      if (const TNormPath* p = setting->GetKindPath(kind))
        descWidth = std::max(descWidth, fm.horizontalAdvance(p->Description) + 12);
  const int dirLeft = 5 + descWidth + 15;
  const int dirWidth = std::max(300, fm.horizontalAdvance(QString(45, u'n')));
  const int dirRight = dirLeft + dirWidth;
  const int filterLeft = highest == 3 ? dirRight + 110 : dirRight + 15;
  const int buttonLeft = highest == 3 ? dirRight + 205 : (highest == 2 ? dirRight + 110 : dirRight + 15);
  int i = 0;
  for (int32_t kind : kAllKinds) {
    if (!(kind & shownKinds_)) continue;
    Row row;
    row.Kind = kind;
    const int y = 40 * i + 20;
    const TNormPath* p = setting ? setting->GetKindPath(kind) : nullptr;
    row.Description = new QLineEdit(rowArea_);
    row.Description->setGeometry(5, y, descWidth, 20);
    row.Description->setReadOnly(true);
    row.Directory = new QLineEdit(rowArea_);
    row.Directory->setGeometry(dirLeft, y, dirWidth, 20);
    if (p && p->GetPathType() == 3) {
      row.FileName = new QLineEdit(rowArea_);
      row.FileName->setGeometry(dirRight + 15, y, 80, 20);
      row.FileName->setMaxLength(8);
    }
    if (p && p->GetPathType() >= 2) {
      auto* box = new tFilterComboBox(rowArea_);
      box->setGeometry(filterLeft, y, 80, 20);
      // This is the index the row will have in rows_ after the push_back below, so the lambdas can
      // find their row later.
      const int index = static_cast<int>(rows_.size());
      box->OnRightClick = [this, index] { EditFilters(index); };
      row.Filter = box;
    }
    row.PathButton = new QPushButton(GetLanguageText(1), rowArea_);
    row.PathButton->setGeometry(buttonLeft, y, 80, 20);
    const int index = static_cast<int>(rows_.size());
    // Field edits are written first so the chooser starts from them, and rows are reread after OK
    // so the chosen folder shows. A missing path reaches TfrmPathDlg as null; it throws, and the
    // error is shown here.
    connect(row.PathButton, &QPushButton::clicked, this, [this, index] {
      if (!canChange_) return;
      writeRows();
      TPathSetting* s = working_->FindSetting(currentName_);
      TNormPath* path = s ? s->GetKindPath(rows_[index].Kind) : nullptr;
      try {
        TfrmPathDlg dlg(path, this);
        if (dlg.exec() == QDialog::Accepted) readRows();
      } catch (const std::exception& e) {
        ShowError(QStringLiteral("Fehler beim Anzeigen des Dialogs (Pfadeinstellung).\r") + errorText(e));
      }
    });
    rows_.push_back(row);
    ++i;
  }
  // The area spans up to the 80-wide button plus a margin of 10, and is 40 high per row plus 20.
  rowArea_->resize(buttonLeft + 90, 40 * i + 20);
}

// The default setting can never be deleted. With neither right, OK is hidden and Cancel gets
// another caption.
void tDlgPathSettings::applyRights() {
  CBoxSetting->setEnabled(canSelect_);
  BtnNew->setEnabled(canChange_);
  BtnDelete->setEnabled(canChange_ && currentName_ != kDefaultName);
  for (Row& r : rows_) {
    r.Directory->setReadOnly(!canChange_);
    if (r.FileName) r.FileName->setReadOnly(!canChange_);
    if (r.Filter) r.Filter->setEnabled(canChange_);
    r.PathButton->setEnabled(canChange_);
  }
  const bool any = canSelect_ || canChange_;
  BtnOk->setVisible(any);
  BtnCancel->setText(GetLanguageText(any ? 43 : 328));
}

// A kind the current setting lacks is reported once per call, and its row keeps its previous text.
void tDlgPathSettings::readRows() {
  TPathSetting* setting = working_->FindSetting(currentName_);
  for (Row& r : rows_) {
    const int i = setting ? setting->IndexOfKind(r.Kind) : -1;
    TNormPath* p = i >= 0 ? setting->GetPathAt(i) : nullptr;
    if (!p) {
      ShowError(missingPathText(r.Kind));
      continue;
    }
    r.Description->setText(p->Description);
    r.Directory->setText(p->Directory);
    // The file-name text exists only on TEx2Path and the filters only on TEx1Path; a row without
    // the matching widget is skipped.
    if (auto* e2 = dynamic_cast<TEx2Path*>(p); e2 && r.FileName) r.FileName->setText(e2->ExtraText);
    if (auto* e1 = dynamic_cast<TEx1Path*>(p); e1 && r.Filter)
      fillFilterBox(r.Filter, e1->GetFilters(), e1->DefaultExtension);
  }
}

// Mirror of readRows: copies the row widgets into the current setting's paths.
void tDlgPathSettings::writeRows() {
  TPathSetting* setting = working_->FindSetting(currentName_);
  for (Row& r : rows_) {
    const int i = setting ? setting->IndexOfKind(r.Kind) : -1;
    TNormPath* p = i >= 0 ? setting->GetPathAt(i) : nullptr;
    if (!p) {
      ShowError(missingPathText(r.Kind));
      continue;
    }
    p->SetDescription(r.Description->text());
    // An empty row stays empty (a path not set), never the root folder.
    if (r.Directory->text().isEmpty())
      p->Directory.clear();
    else
      p->SetDirectory(r.Directory->text());
    // Only the first three characters of the box text are kept as the default extension.
    if (auto* e1 = dynamic_cast<TEx1Path*>(p); e1 && r.Filter) e1->DefaultExtension = r.Filter->currentText().left(3);
    if (auto* e2 = dynamic_cast<TEx2Path*>(p); e2 && r.FileName) e2->ExtraText = r.FileName->text();
  }
}

// Ignored without the select right or for an unknown name. The rows go into the old setting first,
// so edits to several settings all survive until OK.
void tDlgPathSettings::SettingChosen(const QString& name) {
  if (!canSelect_ || !working_->FindSetting(name)) return;
  writeRows();
  currentName_ = name;
  CBoxSetting->setCurrentIndex(CBoxSetting->findText(name));
  readRows();
  applyRights();
}

// Names that are empty after trimming are refused, and so is a name FindSetting already finds. If
// AddSetting fails, nothing else changes apart from the rows already written.
void tDlgPathSettings::NewSetting(const QString& name) {
  if (!canChange_) return;
  if (name.trimmed().isEmpty()) {
    ShowError(QStringLiteral("Bitte geben Sie einen Namen an."));
    return;
  }
  if (working_->FindSetting(name)) {
    ShowInfo(GetLanguageText(16));
    return;
  }
  writeRows();
  TPathSetting* s = working_->AddSetting(name);
  if (!s) return;
  s->CompleteDefaults();
  CBoxSetting->addItem(name);
  currentName_ = name;
  CBoxSetting->setCurrentIndex(CBoxSetting->findText(name));
  readRows();
  applyRights();
}

// The rows are not written first, since the setting they belong to is freed. Afterwards the dialog
// falls back to the default setting.
void tDlgPathSettings::DeleteSetting() {
  if (!canChange_ || currentName_ == kDefaultName) return;
  if (!AskYesNo(GetLanguageText(17) + currentName_ + GetLanguageText(18))) return;
  const int i = working_->IndexOfSetting(currentName_);
  if (i >= 0) working_->AtFree(i);
  CBoxSetting->removeItem(CBoxSetting->findText(currentName_));
  currentName_ = kDefaultName;
  CBoxSetting->setCurrentIndex(CBoxSetting->findText(currentName_));
  readRows();
  applyRights();
}

// Only TEx1Path paths whose FilterEditFlag is set can be edited. After OK in the editor, the box
// is refilled and selects the extension chosen there; an empty choice leaves no current item.
void tDlgPathSettings::EditFilters(int rowIndex) {
  if (rowIndex < 0 || rowIndex >= static_cast<int>(rows_.size()) || !canChange_) return;
  TPathSetting* s = working_->FindSetting(currentName_);
  auto* p = s ? dynamic_cast<TEx1Path*>(s->GetKindPath(rows_[rowIndex].Kind)) : nullptr;
  if (!p || !p->FilterEditFlag) return;
  writeRows();
  QString ext = rows_[rowIndex].Filter->currentText();
  if (EditFilterList(&p->GetFilters(), ext)) fillFilterBox(rows_[rowIndex].Filter, p->GetFilters(), ext);
}

// Rejects backslashes, control characters below 32, DEL and U+FFFD. An empty string passes here
// and is rejected separately in validate.
bool IsPlausibleDirectory(const QString& dir) {
  for (QChar c : dir)
    if (c == u'\\' || c.unicode() < 32 || c.unicode() == 127 || c == QChar::ReplacementCharacter) return false;
  return true;
}

// Checks every shown kind of the setting named in the box, and stops at the first failure: bad
// characters, then an empty folder, then a name that differs only in case, then a folder that does
// not exist.
bool tDlgPathSettings::validate() {
  TPathSetting* setting = working_->FindSetting(CBoxSetting->currentText());
  for (int32_t kind : kAllKinds) {
    if (!(kind & shownKinds_)) continue;
    const int i = setting ? setting->IndexOfKind(kind) : -1;
    const TNormPath* p = i >= 0 ? setting->GetPathAt(i) : nullptr;
    if (!p) {
      ShowError(missingPathText(kind));
      return false;
    }
    const QString dir = p->Directory;
    // Blanks, dashes and any letter are ordinary in a folder name; a backslash, a control
    // character is damage (a path file written elsewhere or cut), never a
    // folder to be created.
    if (!IsPlausibleDirectory(dir)) {
      ShowError(QStringLiteral("Das Verzeichnis ") + quoted(dir) + QStringLiteral(" für den Suchpfad ") +
                quoted(p->Description) + QStringLiteral(" enthält ungültige Zeichen."));
      return false;
    }
    // Same text as missingPathText, but it names the path's description instead of the kind
    // number.
    if (dir.isEmpty()) {
      ShowError(GetLanguageText(7) + p->Description + QStringLiteral("\" ") + GetLanguageText(8) + QLatin1Char('\n') +
                GetLanguageText(9));
      return false;
    }
    // A folder that exists in another letter case is what the path stands for, damaged: it is
    // named, and the path is chosen anew instead of a second folder being made beside it.
    if (const QString other = FolderInOtherCase(dir); !other.isEmpty()) {
      ShowError(GetLanguageText(2) + QLatin1Char(' ') + quoted(dir) + GetLanguageText(3) + QLatin1Char(' ') +
                quoted(p->Description) + GetLanguageText(4) + QLatin1Char('\n') +
                QStringLiteral("Es gibt das Verzeichnis %1, dessen Name sich nur in der Groß- und Kleinschreibung "
                               "unterscheidet. Bitte wählen Sie das Verzeichnis neu.")
                    .arg(quoted(other)));
      return false;
    }
    // A missing folder is created only with mayCreate_ and the change right, after the user
    // agrees. mkpath also creates any missing parents.
    if (!DirectoryExistsEx(dir)) {
      if (mayCreate_ && canChange_) {
        if (!AskYesNo(GetLanguageText(2) + QLatin1Char(' ') + quoted(dir) + GetLanguageText(3) + QLatin1Char(' ') +
                      quoted(p->Description) + GetLanguageText(4) + QLatin1Char('\n') + GetLanguageText(5)))
          return false;
        if (!QDir().mkpath(dir)) {
          ShowError(GetLanguageText(2) + QLatin1Char(' ') + quoted(dir) + QLatin1Char('\n') + GetLanguageText(6));
          return false;
        }
      } else {
        ShowError(GetLanguageText(2) + QLatin1Char(' ') + quoted(dir) + QLatin1Char('\n') + GetLanguageText(3) +
                  QLatin1Char(' ') + quoted(p->Description) + QLatin1Char('\n') + GetLanguageText(4));
        return false;
      }
    }
  }
  return true;
}

// The rows are written first so validation sees the fields. changed_ is set even when validation
// fails, which keeps the dialog open. With only the select right, the given list keeps its
// settings and just switches its current one.
bool tDlgPathSettings::TryAccept() {
  writeRows();
  changed_ = canSelect_ || canChange_;
  if (!validate()) {
    ShowError(GetLanguageText(10) + QLatin1Char('\n') + GetLanguageText(11) + QLatin1Char('\n') + GetLanguageText(12));
    return false;
  }
  if (canChange_) {
    given_.FreeAll();
    for (int i = 0; i < working_->Count(); ++i)
      if (const TPathSetting* s = working_->SettingAt(i)) given_.AddSettingObject(s->CloneSetting());
  }
  if (changed_) given_.SelectSetting(CBoxSetting->currentText());
  QDialog::accept();
  return true;
}

// Routes every accept, including the default button, through validation.
void tDlgPathSettings::accept() { TryAccept(); }

// ---------------------------------------------------------------------------------------
// Directory chooser

TfrmPathDlg::TfrmPathDlg(TNormPath* path, QWidget* parent) : QDialog(parent), path_(path) {
  // Throws on a null path; the path buttons catch this and show the error.
  if (!path) throw EDevException(QStringLiteral("Ungültige Suchpfadinstanz."), QStringLiteral("tFrmPathDlg.Create"));
  setWindowTitle(GetLanguageText(path->GetPathType() == 3 ? 62 : 61));
  auto* model = new QFileSystemModel(this);
  model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  model->setRootPath(QDir::rootPath());
  auto* tree = new QTreeView(this);
  tree->setModel(model);
  for (int c = 1; c < model->columnCount(); ++c) tree->hideColumn(c);
  PathEdit = new QLineEdit(this);
  PathEdit->setReadOnly(true);
  FileNameEdit = new QLineEdit(this);
  // Starts at the path's folder if it exists, else at the application's program folder, else at
  // the working folder.
  const QString start = DirectoryExistsEx(path->Directory) ? path->Directory
                                                          : (BreloxApp() ? BreloxApp()->GetExePath() : QDir::currentPath());
  const QString startDir = QDir::cleanPath(start);
  // The field holds the folder with a trailing separator, and accept hands this text to
  // SetDirectory.
  PathEdit->setText(AddBackslash(startDir));
  // The tree opens at the folder of the field: its parents expanded, the folder in view. The
  // model reads folders in the background, so it is brought into view again as they arrive
  // while the user has not chosen another folder.
  const QModelIndex startIndex = model->index(startDir);
  tree->setCurrentIndex(startIndex);
  for (QModelIndex p = startIndex.parent(); p.isValid(); p = p.parent()) tree->expand(p);
  tree->scrollTo(startIndex, QAbstractItemView::PositionAtCenter);
  // Rescrolls only while the start folder is still current, so a folder the user clicked is not
  // pulled away.
  connect(model, &QFileSystemModel::directoryLoaded, tree, [tree, model, startDir](const QString&) {
    const QModelIndex i = model->index(startDir);
    if (tree->currentIndex() == i) tree->scrollTo(i, QAbstractItemView::PositionAtCenter);
  });
  connect(tree, &QTreeView::clicked, this,
          [this, model](const QModelIndex& i) { PathEdit->setText(AddBackslash(model->filePath(i))); });
  auto* lblPath = new QLabel(GetLanguageText(63), this);
  auto* lblFileName = new QLabel(GetLanguageText(23), this);
  auto* ok = new QPushButton(GetLanguageText(289), this);
  auto* cancel = new QPushButton(GetLanguageText(43), this);
  connect(ok, &QPushButton::clicked, this, &TfrmPathDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* v = new QVBoxLayout(this);
  v->addWidget(lblPath);
  v->addWidget(PathEdit);
  v->addWidget(tree, 1);
  v->addWidget(lblFileName);
  v->addWidget(FileNameEdit);
  auto* h = new QHBoxLayout;
  h->addStretch();
  h->addWidget(ok);
  h->addWidget(cancel);
  v->addLayout(h);
  // Type 1 has no file name. A TEx2Path gets an editable name, "*.*" when empty. Any other path is
  // taken as TEx1Path and shows its default extension as a read-only mask.
  if (path->GetPathType() == 1) {
    lblFileName->hide();
    FileNameEdit->hide();
  } else if (auto* e2 = dynamic_cast<TEx2Path*>(path)) {
    FileNameEdit->setText(e2->ExtraText.isEmpty() ? QStringLiteral("*.*") : e2->ExtraText);
  } else {
    FileNameEdit->setText(QStringLiteral("*.") + static_cast<TEx1Path*>(path)->DefaultExtension);
    FileNameEdit->setReadOnly(true);
  }
}

void TfrmPathDlg::accept() {
  path_->SetDirectory(PathEdit->text());
  // Keeps the text before the first dot: "*.*" becomes "*" and "report.txt" becomes "report".
  if (auto* e2 = dynamic_cast<TEx2Path*>(path_)) e2->ExtraText = FileNameEdit->text().section(u'.', 0, 0);
  QDialog::accept();
}

// ---------------------------------------------------------------------------------------
// Filter editor

tFrmFilterDlg::tFrmFilterDlg(TFilterList* filters, const QString& ext, QWidget* parent)
    : QDialog(parent), filters_(filters) {
  if (!filters)
    throw EDevException(QStringLiteral("Ungültige Filterlisteninstanz."), QStringLiteral("tFrmFilterDlg.Create"));
  setWindowTitle(GetLanguageText(67));
  ListBox = new QListWidget(this);
  BtnNew = new QPushButton(GetLanguageText(25), this);
  BtnDelete = new QPushButton(GetLanguageText(26), this);
  BtnInsert = new QPushButton(GetLanguageText(65), this);
  BtnInsert->setDefault(true);
  BtnClose = new QPushButton(GetLanguageText(43), this);
  EditFilter = new QLineEdit(this);
  EditFilter->setMaxLength(3);
  auto* v = new QVBoxLayout(this);
  v->addWidget(ListBox, 1);
  v->addWidget(EditFilter);
  auto* h = new QHBoxLayout;
  h->addWidget(BtnNew);
  h->addWidget(BtnDelete);
  h->addWidget(BtnInsert);
  h->addWidget(BtnClose);
  v->addLayout(h);
  // An extension not in the list gives -1, which leaves no row selected.
  fill(filters->IndexOfExtension(ext));
  connect(ListBox, &QListWidget::currentRowChanged, this, [this] { selectionChanged(); });
  // Clearing the selection makes Insert add a new entry rather than rename one. The disabled New
  // button marks this mode and keeps the edit field visible.
  connect(BtnNew, &QPushButton::clicked, this, [this] {
    EditFilter->clear();
    EditFilter->show();
    EditFilter->setFocus();
    BtnInsert->show();
    BtnNew->setEnabled(false);
    ListBox->setCurrentRow(-1);
  });
  connect(BtnInsert, &QPushButton::clicked, this, [this] { Insert(); });
  // Entries with flag 0 cannot be deleted; after a deletion the first entry is selected.
  connect(BtnDelete, &QPushButton::clicked, this, [this] {
    const int row = ListBox->currentRow();
    if (row < 0 || filters_->GetFilterFlag(row) == 0) return;
    filters_->AtFree(row);
    dirty_ = true;
    BtnClose->setText(GetLanguageText(328));
    fill(0);
  });
  // Closing counts as accepted only after a change, so EditFilterList reports true only then.
  connect(BtnClose, &QPushButton::clicked, this, [this] {
    if (dirty_)
      QDialog::accept();
    else
      reject();
  });
}

// Signals are blocked during the rebuild so currentRowChanged does not fire for each item;
// selectionChanged then runs once. An index beyond the list selects nothing.
void tFrmFilterDlg::fill(int select) {
  ListBox->blockSignals(true);
  ListBox->clear();
  for (int i = 0; i < filters_->Count(); ++i) ListBox->addItem(filters_->GetExtension(i));
  ListBox->setCurrentRow(select < filters_->Count() ? select : -1);
  ListBox->blockSignals(false);
  selectionChanged();
}

void tFrmFilterDlg::selectionChanged() {
  const int row = ListBox->currentRow();
  // Only entries with flag 1 can be renamed or deleted.
  const bool own = row >= 0 && filters_->GetFilterFlag(row) == 1;
  BtnDelete->setEnabled(own);
  EditFilter->setVisible(own || !BtnNew->isEnabled());
  BtnInsert->setVisible(own || !BtnNew->isEnabled());
  if (own) EditFilter->setText(filters_->GetExtension(row));
}

// Text is cut to three characters. Without a selected row, it is added with flag 1; when AddFilter
// refuses, an info message is shown. A rename is refused whenever the text exists anywhere in the
// list, including the selected entry itself.
void tFrmFilterDlg::Insert() {
  const QString text = EditFilter->text().left(3);
  if (text.isEmpty()) return;
  const int row = ListBox->currentRow();
  if (row < 0) {
    if (!filters_->AddFilter(text, 1)) {
      ShowInfo(GetLanguageText(66));
    } else {
      dirty_ = true;
      BtnNew->setEnabled(true);
      fill(filters_->Count() - 1);
    }
  } else if (filters_->GetFilterFlag(row) == 1) {
    if (filters_->IndexOfExtension(text) >= 0) {
      ShowInfo(GetLanguageText(66));
    } else {
      filters_->FilterAt(row)->Extension = text;
      dirty_ = true;
      fill(row);
    }
  }
  if (dirty_) BtnClose->setText(GetLanguageText(328));
}

QString tFrmFilterDlg::SelectedExtension() const {
  const int row = ListBox->currentRow();
  return row >= 0 ? filters_->GetExtension(row) : QString();
}

// `ext` changes only after an accepted close. Construction errors are shown and count as not
// accepted.
bool EditFilterList(TFilterList* filters, QString& ext) {
  try {
    tFrmFilterDlg dlg(filters, ext);
    if (dlg.exec() != QDialog::Accepted) return false;
    ext = dlg.SelectedExtension();
    return true;
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Filterliste bearbeiten).\r") + errorText(e));
    return false;
  }
}

// The wait cursor covers construction, where rights are read and rows are built. The handler
// returns true only when OK was accepted and the user had at least one right. The path-check
// handler shows the same dialog, and the third argument is unused.
void InstallPathSettingsDialog() {
  auto show = [](TPathSettingList& list, int helpContext, bool) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tDlgPathSettings dlg(list, list.GetCurrentName(), BreloxApp() ? BreloxApp()->GetMainForm() : nullptr);
    QApplication::restoreOverrideCursor();
    // The help context is kept as a dynamic property on the dialog.
    dlg.setProperty("helpContext", helpContext);
    return dlg.exec() == QDialog::Accepted && dlg.Changed();
  };
  SetPathSettingsDialog(show);
  SetPathCheckDialog([show](TPathSettingList& list, int helpContext) { return show(list, helpContext, true); });
}
