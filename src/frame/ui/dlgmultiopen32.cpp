/*
 * Runs a file open/save dialog with a folder tree, a file list in four view styles, a file-type
 * combo and an optional search hook. TWideFileDlg32 copies its settings into a tDlgMultiOpen32 and
 * runs it modally; showEvent calls DoShow, which settles folder, name and type. Refresh then
 * builds Files.Path from folder and mask, FillList reads matching entries into Files, and ShowList
 * filters, sorts and rebuilds the model behind both views. Updating and filling_ block re-entry
 * while controls are filled, and CheckOk decides whether the typed name may close the dialog.
 */
#include "frame/ui/dlgmultiopen32.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStorageInfo>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <set>

#include "base/text/codepage.h"
#include "base/text/delphiformat.h"
#include "base/text/fileroutines.h"
#include "base/ui/formwidth.h"
#include "base/ui/languageprojecteditor.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/text/stringroutines.h"
#include "frame/breloxapp.h"
#include "frame/breloxextensionlist.h"
#include "frame/grepbase.h"
#include "platform/beep.h"
#include "platform/hooks.h"
#include "platform/messagepresenter.h"

namespace {

// A function-local static, so the handler exists on first use and is shared by every dialog.
std::function<void(int)>& helpHandler() {
  static std::function<void(int)> handler;
  return handler;
}

// Restores the normal cursor when the scope ends.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Adds a trailing slash only when missing; an empty folder stays empty so callers can still test
// for it.
QString WithSep(const QString& dir) {
  if (dir.isEmpty()) return dir;
  return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// Either separator counts: "C:\a/b.txt" gives 4, so FolderPartOf returns "C:\a/" and NamePartOf
// returns "b.txt".
int LastSep(const QString& path) {
  return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}
QString FolderPartOf(const QString& path) {
  const int sep = LastSep(path);
  return sep < 0 ? QString() : path.left(sep + 1);
}
QString NamePartOf(const QString& path) { return path.mid(LastSep(path) + 1); }
// The extension with its dot, empty when the name part has none.
QString ExtensionOf(const QString& path) {
  // Only the name part is searched, so a dot in a folder name is not taken as an extension.
  const QString name = NamePartOf(path);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot);
}

// One icon per image of the list: a page, a marked page and six coloured pages.
QIcon MakeIcon(int image, int size) {
  static const QColor kColors[] = {Qt::white,   QColor(255, 255, 160), QColor(160, 200, 255), QColor(160, 255, 160),
                                   QColor(255, 180, 180), QColor(220, 180, 255), QColor(255, 210, 140),
                                   QColor(180, 230, 230)};
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  // The page is three quarters wide and centred; a size of 16 gives a 12-pixel page starting at x
  // 2.
  const int w = size * 3 / 4;
  const QRect page((size - w) / 2, 0, w, size - 1);
  p.setPen(Qt::darkGray);
  // Images below 1 take white and above 8 the last colour; images from 2 on add a dark-blue mark
  // in the page's corner.
  p.setBrush(kColors[std::clamp(image - 1, 0, 7)]);
  p.drawRect(page);
  if (image >= 2) {
    p.setBrush(Qt::darkBlue);
    p.drawRect(page.left() + 2, page.top() + 2, size / 4, size / 4);
  }
  return QIcon(pm);
}

}  // namespace

// Replaces the handler used by the help button of every dialog; an empty handler makes the button
// show the no-help text instead.
void SetFileDialogHelpHandler(std::function<void(int)> handler) {
  platform::noteHook("SetFileDialogHelpHandler", static_cast<bool>(handler));
  helpHandler() = std::move(handler);
}

tDlgMultiOpen32::tDlgMultiOpen32(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgMultiOpen32"));
  // The help button hands this property to the handler; it stays 0 unless a caller sets it.
  setProperty("helpContext", 0);
  resize(560, 420);

  auto* top = new QVBoxLayout(this);
  auto* toolbar = new QHBoxLayout;
  auto makeTool = [&](const char* name, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setIcon(style()->standardIcon(icon));
    b->setAutoRaise(true);
    toolbar->addWidget(b);
    return b;
  };
  BtnRefresh = makeTool("BtnRefresh", QStyle::SP_BrowserReload);
  BtnSearch = makeTool("BtnSearch", QStyle::SP_FileDialogContentsView);
  BtnParent = makeTool("BtnParent", QStyle::SP_FileDialogToParent);
  BtnDelete = makeTool("BtnDelete", QStyle::SP_TrashIcon);
  toolbar->addSpacing(12);
  BtnLargeIcons = makeTool("BtnLargeIcons", QStyle::SP_FileDialogListView);
  BtnSmallIcons = makeTool("BtnSmallIcons", QStyle::SP_FileDialogListView);
  BtnList = makeTool("BtnList", QStyle::SP_FileDialogListView);
  BtnDetails = makeTool("BtnDetails", QStyle::SP_FileDialogDetailedView);
  for (QToolButton* b : {BtnLargeIcons, BtnSmallIcons, BtnList, BtnDetails}) b->setCheckable(true);
  toolbar->addStretch();
  top->addLayout(toolbar);

  auto* split = new QSplitter(this);
  auto* left = new QWidget(split);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  LblDrives = new QLabel(left);
  CBoxDrive = new QComboBox(left);
  CBoxDrive->setObjectName(QStringLiteral("CBoxDrive"));
  for (const QFileInfo& d : QDir::drives()) CBoxDrive->addItem(d.absoluteFilePath());
  LblFolders = new QLabel(left);
  TreeFolders = new QTreeView(left);
  TreeFolders->setObjectName(QStringLiteral("TreeFolders"));
  folderModel_ = new QFileSystemModel(this);
  // The tree lists only folders and drives; files reach the list through listModel_ instead.
  folderModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  folderModel_->setRootPath(QDir::rootPath());
  TreeFolders->setModel(folderModel_);
  // Only the name column of the file-system model is shown.
  for (int c = 1; c < folderModel_->columnCount(); ++c) TreeFolders->hideColumn(c);
  TreeFolders->setHeaderHidden(true);
  leftLayout->addWidget(LblDrives);
  leftLayout->addWidget(CBoxDrive);
  leftLayout->addWidget(LblFolders);
  leftLayout->addWidget(TreeFolders);

  // One model with name, size and date columns feeds both the icon view and the details view.
  listModel_ = new QStandardItemModel(0, 3, this);
  listStack_ = new QStackedWidget(split);
  ListIcons = new QListView(listStack_);
  ListIcons->setObjectName(QStringLiteral("ListIcons"));
  ListIcons->setModel(listModel_);
  ListDetails = new QTreeView(listStack_);
  ListDetails->setObjectName(QStringLiteral("ListDetails"));
  ListDetails->setModel(listModel_);
  ListDetails->setRootIsDecorated(false);
  // Both views share one selection model, so switching views keeps the selection and
  // SelectionChanged listens to a single source.
  ListDetails->setSelectionModel(ListIcons->selectionModel());
  ListDetails->header()->setSectionsClickable(true);
  // Each column keeps the width of its texts; none is squeezed to fill the view.
  ListDetails->header()->setStretchLastSection(false);
  for (QAbstractItemView* v : std::initializer_list<QAbstractItemView*>{ListIcons, ListDetails}) {
    // Editing starts only by the edit key or RenameCurrent, not by clicks. The viewport filters
    // record mouse positions and catch select-all.
    v->setEditTriggers(QAbstractItemView::EditKeyPressed);
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    v->viewport()->installEventFilter(this);
  }
  listStack_->addWidget(ListIcons);
  listStack_->addWidget(ListDetails);
  split->addWidget(left);
  split->addWidget(listStack_);
  split->setStretchFactor(1, 3);
  top->addWidget(split, 1);

  auto* status = new QHBoxLayout;
  LblStatusLeft = new QLabel(this);
  LblStatusLeft->setObjectName(QStringLiteral("LblStatusLeft"));
  LblStatusRight = new QLabel(this);
  LblStatusRight->setObjectName(QStringLiteral("LblStatusRight"));
  LblStatusRight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  status->addWidget(LblStatusLeft, 1);
  status->addWidget(LblStatusRight, 1);
  top->addLayout(status);

  auto* grid = new QGridLayout;
  LblFileName = new QLabel(this);
  LblFileType = new QLabel(this);
  EditFileName = new QLineEdit(this);
  EditFileName->setObjectName(QStringLiteral("EditFileName"));
  // The filter catches Enter in the name field before the dialog handles it.
  EditFileName->installEventFilter(this);
  CBoxFileType = new QComboBox(this);
  CBoxFileType->setObjectName(QStringLiteral("CBoxFileType"));
  BtnOk = new QPushButton(this);
  BtnCancel = new QPushButton(this);
  BtnHelp = new QPushButton(this);
  for (QPushButton* b : {BtnOk, BtnCancel, BtnHelp}) {
    // No button is default, so Enter never presses OK by itself; keyPressEvent and the name-field
    // filter decide what Enter does.
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  grid->addWidget(LblFileName, 0, 0);
  grid->addWidget(EditFileName, 0, 1);
  grid->addWidget(BtnOk, 0, 2);
  grid->addWidget(LblFileType, 1, 0);
  grid->addWidget(CBoxFileType, 1, 1);
  grid->addWidget(BtnCancel, 1, 2);
  grid->addWidget(BtnHelp, 2, 2);
  top->addLayout(grid);

  PopupMenu = new QMenu(this);
  ActReset = PopupMenu->addAction(QString());
  ActSearch = PopupMenu->addAction(QString());
  ActParent = PopupMenu->addAction(QString());
  ActDelete = PopupMenu->addAction(QString());
  ActRename = PopupMenu->addAction(QString());
  QMenu* viewMenu = PopupMenu->addMenu(QString());
  ActViewMenu = viewMenu->menuAction();
  ActLargeIcons = viewMenu->addAction(QString());
  ActSmallIcons = viewMenu->addAction(QString());
  ActList = viewMenu->addAction(QString());
  ActDetails = viewMenu->addAction(QString());
  for (QAction* a : {ActLargeIcons, ActSmallIcons, ActList, ActDetails}) a->setCheckable(true);
  ActPropertiesSep = PopupMenu->addSeparator();
  ActProperties = PopupMenu->addAction(QStringLiteral("Eigenschaften"));
  // The properties entry and its separator stay hidden.
  ActPropertiesSep->setVisible(false);
  ActProperties->setVisible(false);

  BelegeCaptions();
  LanguageProjectEditor = new TLanguageProjectEditor(this);
  LanguageProjectEditor->Categories = QStringList{QStringLiteral("Dateidialog")};
  // After the language texts are recompiled the captions are refilled. The title is set again from
  // Title because BelegeCaptions sets the default title.
  LanguageProjectEditor->OnCompiled = [this](TLanguageProjectEditor*) {
    BelegeCaptions();
    setWindowTitle(Title);
  };

  connect(BtnRefresh, &QToolButton::clicked, this, &tDlgMultiOpen32::ResetSearch);
  connect(ActReset, &QAction::triggered, this, &tDlgMultiOpen32::ResetSearch);
  connect(BtnSearch, &QToolButton::clicked, this, &tDlgMultiOpen32::RunSearch);
  connect(ActSearch, &QAction::triggered, this, &tDlgMultiOpen32::RunSearch);
  connect(BtnParent, &QToolButton::clicked, this, &tDlgMultiOpen32::GoToParent);
  connect(ActParent, &QAction::triggered, this, &tDlgMultiOpen32::GoToParent);
  connect(ActRename, &QAction::triggered, this, &tDlgMultiOpen32::RenameCurrent);
  const std::pair<QToolButton*, tFileViewStyle> views[] = {
      {BtnLargeIcons, vsIcon}, {BtnSmallIcons, vsSmallIcon}, {BtnList, vsList}, {BtnDetails, vsReport}};
  for (const auto& [button, style] : views)
    connect(button, &QToolButton::clicked, this, [this, s = style] { SetViewStyle(s); });
  const std::pair<QAction*, tFileViewStyle> viewActs[] = {
      {ActLargeIcons, vsIcon}, {ActSmallIcons, vsSmallIcon}, {ActList, vsList}, {ActDetails, vsReport}};
  for (const auto& [action, style] : viewActs)
    connect(action, &QAction::triggered, this, [this, s = style] { SetViewStyle(s); });
  connect(ListDetails->header(), &QHeaderView::sectionClicked, this, &tDlgMultiOpen32::SortByColumn);
  connect(ListIcons->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &tDlgMultiOpen32::SelectionChanged);
  connect(ListIcons, &QListView::doubleClicked, this, &tDlgMultiOpen32::EntryDoubleClicked);
  connect(ListDetails, &QTreeView::doubleClicked, this, &tDlgMultiOpen32::EntryDoubleClicked);
  for (QAbstractItemView* v : std::initializer_list<QAbstractItemView*>{ListIcons, ListDetails})
    connect(v, &QWidget::customContextMenuRequested, this,
            [this, v](const QPoint& pos) { PopupMenu->popup(v->viewport()->mapToGlobal(pos)); });
  // ShowList, ResetState and ItemEdited set filling_ while they write cells, so only a user's edit
  // of a name cell reaches ItemEdited.
  connect(listModel_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    if (!filling_ && item->column() == 0) ItemEdited(item->row());
  });
  connect(TreeFolders, &QTreeView::clicked, this, &tDlgMultiOpen32::FolderActivated);
  connect(TreeFolders, &QTreeView::activated, this, &tDlgMultiOpen32::FolderActivated);
  connect(CBoxDrive, &QComboBox::activated, this, [this](int i) { GoToFolder(CBoxDrive->itemText(i), true); });
  connect(CBoxFileType, &QComboBox::currentIndexChanged, this, &tDlgMultiOpen32::FileTypeChanged);
  connect(EditFileName, &QLineEdit::textEdited, this, [this] { UpdateButtons(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] {
    // CheckOk(false) only checks the name; closing happens here on success.
    if (CheckOk(false)) accept();
  });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnHelp, &QPushButton::clicked, this, [this] {
    const int context = property("helpContext").toInt();
    if (helpHandler())
      helpHandler()(context);
    else
      ShowInfo(platform::NoHelpFileText(context));
  });

  // Every new dialog starts from the defaults and the details view.
  ResetState();
  SetViewStyle(vsReport);
}

tDlgMultiOpen32::~tDlgMultiOpen32() = default;

void tDlgMultiOpen32::BelegeCaptions() {
  setWindowTitle(GetLanguageText(28));
  BtnOk->setText(GetLanguageText(289));
  BtnCancel->setText(GetLanguageText(736));
  BtnHelp->setText(GetLanguageText(417));
  LblFileName->setText(GetLanguageText(37));
  LblFileType->setText(GetLanguageText(38));
  LblDrives->setText(GetLanguageText(41));
  LblFolders->setText(GetLanguageText(42));
  listModel_->setHorizontalHeaderLabels({GetLanguageText(203), GetLanguageText(847), GetLanguageText(848)});
  BtnRefresh->setToolTip(GetLanguageText(849));
  BtnSearch->setToolTip(GetLanguageText(850));
  BtnParent->setToolTip(GetLanguageText(851));
  BtnDelete->setToolTip(GetLanguageText(718));
  BtnLargeIcons->setToolTip(GetLanguageText(852));
  BtnSmallIcons->setToolTip(GetLanguageText(853));
  BtnList->setToolTip(GetLanguageText(854));
  BtnDetails->setToolTip(GetLanguageText(855));
  ActReset->setText(GetLanguageText(480));
  ActSearch->setText(GetLanguageText(856));
  ActParent->setText(GetLanguageText(857));
  ActDelete->setText(GetLanguageText(718));
  ActRename->setText(GetLanguageText(858));
  ActViewMenu->setText(GetLanguageText(859));
  ActLargeIcons->setText(GetLanguageText(860));
  ActSmallIcons->setText(GetLanguageText(861));
  ActList->setText(GetLanguageText(862));
  ActDetails->setText(GetLanguageText(863));
}

// Returns all settings to defaults: the program folder with "*.*", open mode, no existence checks,
// the default filter and an empty list. The model is cleared under filling_ so no edit handler
// runs.
void tDlgMultiOpen32::ResetState() {
  const QString programDir = GrepProgramDirectory();
  Title = GetLanguageText(28);
  DefaultExt = QStringLiteral("*");
  FileName = programDir + QStringLiteral("*.*");
  FileMustExist = false;
  FileNotExist = false;
  Filter = GetLanguageText(29);
  FilterIndex = 0;
  InitialDir = programDir;
  Modus = faOpen;
  GrepNotify32 = nullptr;
  filling_ = true;
  listModel_->removeRows(0, listModel_->rowCount());
  filling_ = false;
  Files.Clear();
  Files.Path.clear();
  Updating = false;
  accepted_ = false;
}

// UpdateButtons then shows or hides the search controls according to whether an event is set.
void tDlgMultiOpen32::SetGrep(tGrepBaseClass32* searchObject, tGrepNotify32 searchEvent) {
  grep_ = searchObject;
  searchEvent_ = std::move(searchEvent);
  UpdateButtons();
}

QItemSelectionModel* tDlgMultiOpen32::ListSelection() const { return ListIcons->selectionModel(); }

// The mask is the item's data; an index out of range, such as -1 of an empty combo, gives an empty
// mask.
QString tDlgMultiOpen32::TypeMask(int index) const {
  if (index < 0 || index >= CBoxFileType->count()) return QString();
  return CBoxFileType->itemData(index).toString();
}

void tDlgMultiOpen32::FillFileTypes() {
  // The filter alternates description and mask separated by '|'. For example
  // "Texts|*.txt;*.doc|All|*.*" gives two entries, and a trailing description without a mask is
  // dropped.
  auto fill = [this](const QString& filter) {
    CBoxFileType->clear();
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) CBoxFileType->addItem(parts[i], parts[i + 1]);
  };
  // Signals are blocked so clearing and refilling the combo does not run FileTypeChanged.
  const QSignalBlocker block(CBoxFileType);
  fill(Filter);
  // A filter that yields no entry, or whose first mask is blank, is replaced by the default filter
  // text.
  if (CBoxFileType->count() == 0 || TrimStr(TypeMask(0)).isEmpty()) fill(GetLanguageText(864));
}

int tDlgMultiOpen32::TypeIndexForExtension(const QString& ext) const {
  // Compared in upper case. ".TXT" finds the entry whose masks are "*.doc;*.txt"; an empty
  // extension or a lone dot finds none, and patterns ending in a dot are skipped.
  const QString wanted = UpperCaseGerman(ext);
  if (wanted.isEmpty() || wanted == QLatin1String(".")) return -1;
  for (int i = 0; i < CBoxFileType->count(); ++i) {
    for (const QString& pattern : TypeMask(i).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString pe = UpperCaseGerman(ExtensionOf(TrimStr(pattern)));
      if (pe != QLatin1String(".") && pe == wanted) return i;
    }
  }
  return -1;
}

void tDlgMultiOpen32::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (BreloxApp()) BreloxApp()->AdjustFormFont(this);
  // Only a show not coming from the window system, such as the one exec causes, runs DoShow.
  if (!event->spontaneous()) DoShow();
}

void tDlgMultiOpen32::DoShow() {
  // Updating keeps Refresh and FileTypeChanged idle while the controls are set up.
  Updating = true;
  WaitCursor wait;
  setWindowTitle(Title);
  // An existing folder in FileName wins over InitialDir; a blank or missing folder falls back to
  // the root.
  const QString fileFolder = TrimStr(FolderPartOf(FileName));
  if (!fileFolder.isEmpty() && DirectoryExistsEx(fileFolder)) InitialDir = fileFolder;
  if (TrimStr(InitialDir).isEmpty() || !DirectoryExistsEx(InitialDir)) InitialDir = QDir::rootPath();
  InitialDir = WithSep(InitialDir);
  // From here FileName holds only the name part.
  FileName = NamePartOf(FileName);

  FillFileTypes();
  FilterIndex = 0;
  const int dot = FileName.lastIndexOf(QLatin1Char('.'));
  // A plain name with an extension after a non-leading dot, such as "data.txt", selects the
  // matching type. A mask or a name without extension is replaced by the first type's mask, since
  // FilterIndex restarts at 0.
  const bool plainWithExt = !FileName.contains(QLatin1Char('*')) && !FileName.contains(QLatin1Char('?')) &&
                            dot > 0 && dot < FileName.size() - 1;
  if (plainWithExt) {
    const int idx = TypeIndexForExtension(FileName.mid(dot));
    if (idx >= 0) FilterIndex = idx;
  } else {
    FileName = TypeMask(FilterIndex);
  }
  {
    const QSignalBlocker block(CBoxFileType);
    CBoxFileType->setCurrentIndex(FilterIndex);
  }
  // No refresh here, since Updating is still set and Refresh would return at once.
  GoToFolder(InitialDir, false);
  // In save mode the list is read by the type mask before the name is shown; in open mode the name
  // goes into the field first, and Refresh(false) uses it as the mask.
  if (Modus == faSave) {
    Updating = false;
    Refresh(true);
    EditFileName->setText(FileName);
  } else {
    EditFileName->setText(FileName);
    Updating = false;
    Refresh(false);
  }
}

void tDlgMultiOpen32::GoToFolder(const QString& folder, bool refresh) {
  // folder_ always ends in a slash, while the tree lookup uses the cleaned path; a folder the
  // model does not know leaves the tree selection as it was.
  folder_ = WithSep(QDir::cleanPath(folder));
  const QModelIndex idx = folderModel_->index(QDir::cleanPath(folder_));
  if (idx.isValid()) {
    const QSignalBlocker block(TreeFolders);
    TreeFolders->setCurrentIndex(idx);
    TreeFolders->scrollTo(idx);
  }
  if (refresh) Refresh(true);
}

void tDlgMultiOpen32::FolderActivated(const QModelIndex& index) {
  if (!index.isValid()) return;
  GoToFolder(folderModel_->filePath(index), true);
}

void tDlgMultiOpen32::FileTypeChanged(int index) {
  if (Updating) return;
  FilterIndex = index;
  // A mask in the name field is dropped so it does not override the new type; a plain name stays.
  if (EditFileName->text().contains(QLatin1Char('*'))) {
    EditFileName->clear();
    FileName.clear();
  }
  Refresh(true);
}

// With byType the selected type's mask is used. Otherwise the field's text is the mask, completed
// with the first mask's extension when it lacks one: "rep*" with "*.txt;*.log" becomes "rep*.txt".
void tDlgMultiOpen32::Refresh(bool byType) {
  if (Updating) return;
  WaitCursor wait;
  UpdateButtons();
  const QString mask = TypeMask(CBoxFileType->currentIndex());
  QString part;
  if (byType) {
    part = mask;
  } else {
    part = EditFileName->text();
    if (ExtensionOf(part).isEmpty()) part += ExtensionOf(mask.split(QLatin1Char(';')).value(0));
  }
  Files.Path = WithSep(folder_) + part;
  FillList();
}

void tDlgMultiOpen32::FillList() {
  Files.Clear();
  // The mask and folder are read back from Files.Path as Refresh set it; leading semicolons are
  // dropped from the mask.
  QString maskPart = Files.MaskPart();
  while (maskPart.startsWith(QLatin1Char(';'))) maskPart.remove(0, 1);
  const QString folder = Files.FolderPart();
  std::set<QString> seen;
  if (!maskPart.isEmpty() && !folder.isEmpty()) {
    const QStringList patterns = maskPart.split(QLatin1Char(';'));
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name | QDir::IgnoreCase);
    const QString ownName = UpperCaseGerman(TrimStr(FileName));
    // Patterns are walked from last to first. A pattern without extension becomes "*" and ends the
    // walk after its pass, since it matched every name: "*.txt;*" reads all files in the "*" pass
    // and stops.
    for (int p = patterns.size() - 1; p >= 0; --p) {
      QString pattern = TrimStr(patterns[p]);
      if (pattern.isEmpty()) continue;
      const bool noExt = ExtensionOf(pattern).isEmpty();
      if (noExt || pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
      const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                  QRegularExpression::CaseInsensitiveOption);
      for (const QFileInfo& info : entries) {
        const QString name = info.fileName();
        // Names starting with a dot are left out although hidden entries are requested.
        if (name.startsWith(QLatin1Char('.'))) continue;
        if (!re.match(name).hasMatch()) continue;
        // An entry whose attributes are exactly the directory attribute is skipped.
        if (FileAttributes(info) == kFileAttrDirectory) continue;
        // In open mode the entry equal to the current FileName, ignoring case, is not listed.
        if (Modus == faOpen && UpperCaseGerman(TrimStr(name)) == ownName) continue;
        // The set drops names that an earlier pattern already added.
        if (!seen.insert(name).second) continue;
        // At the size limit the current pattern stops adding; each later pattern also stops at its
        // first new name.
        if (Files.Count() >= kMaxCollectionSize) break;
        Files.AddFile(std::make_unique<tFileItem32>(info));
      }
      if (noExt) break;
    }
  }
  ShowList();
}

QIcon tDlgMultiOpen32::IconFor(const tFileItem32& item) const {
  const bool large = viewStyle_ == vsIcon;
  int image = 1;
  tBreloxExtensionList* list = BreloxExtList();
  // Extensions known to the extension list get a marked icon; in the large view their group picks
  // the colour, so group 0 gives image 2.
  if (list && list->HasExtension(item.Ext)) image = large ? list->GetGroup(item.Ext) + 2 : 2;
  return MakeIcon(image, large ? 32 : 16);
}

void tDlgMultiOpen32::ShowList() {
  // The grep object may filter Files before sorting. The model is then rebuilt under filling_, so
  // itemChanged and SelectionChanged do nothing meanwhile.
  if (grep_) grep_->Search(Files, false);
  Files.Sort();
  filling_ = true;
  listModel_->removeRows(0, listModel_->rowCount());
  listModel_->setRowCount(Files.Count());
  QItemSelection selection;
  for (int i = 0; i < Files.Count(); ++i) {
    const tFileItem32* item = Files.Item(i);
    auto* name = new QStandardItem(IconFor(*item), item->FullName());
    // Names are editable only when ReadOnly is off; size and date cells never are.
    name->setEditable(!ReadOnly);
    auto* size = new QStandardItem(item->GetSizeText());
    size->setEditable(false);
    size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* date = new QStandardItem(item->GetDateText());
    date->setEditable(false);
    listModel_->setItem(i, 0, name);
    listModel_->setItem(i, 1, size);
    listModel_->setItem(i, 2, date);
    // The selection is rebuilt from each item's Selected flag, covering whole rows.
    if (item->Selected) selection.select(listModel_->index(i, 0), listModel_->index(i, 2));
  }
  ListSelection()->select(selection, QItemSelectionModel::ClearAndSelect);
  // The details columns as wide as their widest text, so that no name is cut.
  for (int c = 0; c < listModel_->columnCount(); ++c) ListDetails->resizeColumnToContents(c);
  FitDetails();
  filling_ = false;
  UpdateStatus();
  UpdateButtons();
}

void tDlgMultiOpen32::FitDetails() {
  // The shown details list holds its columns whole: the dialog grows by what the list lacks,
  // as far as the screen allows (beyond that the list scrolls sideways).
  if (viewStyle_ == vsReport) WidenShownForm(this, MissingColumnWidth(ListDetails));
}

void tDlgMultiOpen32::UpdateStatus() {
  // With a selection, the left label counts the selected files and the right one shows their
  // summed size. Without one, the left label shows the total count and the right one the
  // collection's status text.
  int selected = 0;
  int64_t selectedSize = 0;
  for (int i = 0; i < Files.Count(); ++i) {
    if (Files.Item(i)->Selected) {
      ++selected;
      selectedSize += Files.Item(i)->Size;
    }
  }
  if (selected > 0) {
    LblStatusLeft->setText(QString::number(selected) + GetLanguageText(866));
    QString s;
    FileSizeToStr(true, s, selectedSize);
    LblStatusRight->setText(s);
  } else {
    // One entry is named in the singular (text 869), any other count in the plural.
    LblStatusLeft->setText(QString::number(Files.Count()) + GetLanguageText(Files.Count() == 1 ? 869 : 865));
    LblStatusRight->setText(Files.GetStatusText());
  }
}

void tDlgMultiOpen32::UpdateButtons() {
  // The search controls appear only with a search event or GrepNotify32, and are enabled only
  // while files are listed.
  const bool searchVisible = searchEvent_ || GrepNotify32;
  BtnSearch->setVisible(searchVisible);
  BtnSearch->setEnabled(searchVisible && Files.Count() > 0);
  ActSearch->setVisible(searchVisible);
  ActSearch->setEnabled(BtnSearch->isEnabled());
  // Parent is enabled only for folders longer than three characters with the slash, so "C:/" or
  // "/" disables it.
  const bool parentOk = TrimStr(WithSep(folder_)).size() > 3;
  BtnParent->setEnabled(parentOk);
  ActParent->setEnabled(parentOk);
  BtnDelete->setEnabled(false);
  ActDelete->setEnabled(false);
  int selected = 0;
  for (int i = 0; i < Files.Count(); ++i) selected += Files.Item(i)->Selected ? 1 : 0;
  // Renaming needs exactly one selected file and a writable list.
  ActRename->setEnabled(selected == 1 && !ReadOnly);
}

void tDlgMultiOpen32::SelectionChanged() {
  // Selection changes made by ShowList are ignored, since the flags already match.
  if (filling_) return;
  const QModelIndex current = ListSelection()->currentIndex();
  // Copies the shared selection into each item's Selected flag, and the current item's name into
  // the field when that item is selected.
  for (int i = 0; i < Files.Count(); ++i)
    Files.Item(i)->Selected = ListSelection()->isRowSelected(i, QModelIndex());
  if (current.isValid() && current.row() < Files.Count() && Files.Item(current.row())->Selected) {
    const tFileItem32* item = Files.Item(current.row());
    EditFileName->setText(item->FullName());
  }
  UpdateStatus();
  UpdateButtons();
}

void tDlgMultiOpen32::SortByColumn(int column) {
  // Column 1 sorts by size and 2 by date, any other column by name. The same column again flips
  // the order, and a new column starts ascending.
  const uint8_t wanted = column == 1 ? kSortBySize : (column == 2 ? kSortByDate : kSortByName);
  if (wanted == Files.SortColumn)
    Files.Ascending = !Files.Ascending;
  else
    Files.Ascending = true;
  Files.SortColumn = wanted;
  ShowList();
}

void tDlgMultiOpen32::SetViewStyle(tFileViewStyle style) {
  viewStyle_ = style;
  const std::pair<QToolButton*, QAction*> controls[] = {
      {BtnLargeIcons, ActLargeIcons}, {BtnSmallIcons, ActSmallIcons}, {BtnList, ActList}, {BtnDetails, ActDetails}};
  // Position i is checked when it equals style, so the array's order must follow the style values.
  for (int i = 0; i < 4; ++i) {
    controls[i].first->setChecked(i == style);
    controls[i].second->setChecked(i == style);
  }
  switch (style) {
    case vsIcon:
      ListIcons->setViewMode(QListView::IconMode);
      ListIcons->setIconSize(QSize(32, 32));
      ListIcons->setFlow(QListView::LeftToRight);
      ListIcons->setWrapping(true);
      break;
    case vsSmallIcon:
      ListIcons->setViewMode(QListView::ListMode);
      ListIcons->setIconSize(QSize(16, 16));
      ListIcons->setFlow(QListView::LeftToRight);
      ListIcons->setWrapping(true);
      break;
    case vsList:
      ListIcons->setViewMode(QListView::ListMode);
      ListIcons->setIconSize(QSize(16, 16));
      ListIcons->setFlow(QListView::TopToBottom);
      ListIcons->setWrapping(true);
      break;
    // The details view keeps its own layout; only the stack switches to it.
    case vsReport:
      break;
  }
  // MultiSelect is read here, so it must be set before SetViewStyle runs, as Execute does.
  ListIcons->setSelectionMode(MultiSelect ? QAbstractItemView::ExtendedSelection
                                          : QAbstractItemView::SingleSelection);
  ListDetails->setSelectionMode(ListIcons->selectionMode());
  ListDetails->setSelectionBehavior(QAbstractItemView::SelectRows);
  listStack_->setCurrentWidget(style == vsReport ? static_cast<QWidget*>(ListDetails) : ListIcons);
  // Rebuilds the rows so the icons get the size of the new style.
  ShowList();
}

void tDlgMultiOpen32::ResetSearch() {
  // With the grep object turned off, the refresh lists the folder unfiltered.
  if (grep_) grep_->Active = false;
  Refresh(true);
}

void tDlgMultiOpen32::RunSearch() {
  // GrepNotify32 takes precedence over the event given to SetGrep; either may change Files, which
  // is then shown without rereading the folder.
  if (GrepNotify32)
    GrepNotify32(this, Files);
  else if (searchEvent_)
    searchEvent_(this, Files);
  ShowList();
  UpdateButtons();
}

void tDlgMultiOpen32::GoToParent() {
  const QString current = WithSep(folder_);
  const QString parent = WithSep(GetParentDir(current));
  // The parent is used only when it differs from the current folder and exists; otherwise the
  // dialog beeps.
  if (!parent.isEmpty() && QDir::cleanPath(parent) != QDir::cleanPath(current) && DirectoryExistsEx(parent))
    GoToFolder(parent, true);
  else
    platform::Beep();
}

void tDlgMultiOpen32::RenameCurrent() {
  const QModelIndex current = ListSelection()->currentIndex();
  if (!current.isValid() || ReadOnly) return;
  QAbstractItemView* view = viewStyle_ == vsReport ? static_cast<QAbstractItemView*>(ListDetails) : ListIcons;
  // Opens the name cell of the current row in the shown view; the edited text comes back through
  // itemChanged to ItemEdited.
  view->edit(listModel_->index(current.row(), 0));
}

void tDlgMultiOpen32::ItemEdited(int row) {
  if (row < 0 || row >= Files.Count()) return;
  tFileItem32* item = Files.Item(row);
  // Only a selected item is renamed.
  if (!item->Selected) return;
  const QString text = listModel_->item(row, 0)->text();
  const QString oldPath = WithSep(folder_) + item->FullName();
  const QString newPath = WithSep(folder_) + text;
  bool ok = true;
  // A name that leaves the folder is refused like any failed rename.
  if (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) || TrimStr(text).isEmpty()) ok = false;
  // An unchanged name skips the file system and counts as success.
  if (ok && newPath != oldPath) ok = QFile::rename(oldPath, newPath);
  // filling_ keeps the following cell changes from calling ItemEdited again.
  filling_ = true;
  if (ok) {
    // Splits at the last dot: "a.b.txt" gives Name "a.b" and Ext "txt".
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    item->Name = dot < 0 ? text : text.left(dot);
    item->Ext = dot < 0 ? QString() : text.mid(dot + 1);
    listModel_->item(row, 0)->setIcon(IconFor(*item));
    EditFileName->setText(item->FullName());
  } else if (newPath != oldPath) {
    // The message names both the old and the new path.
    ShowError(GetLanguageText(500) + QLatin1Char('\n') + oldPath + QLatin1Char('\n') + GetLanguageText(867) +
              QLatin1Char('\n') + newPath + QLatin1Char('\n') + GetLanguageText(868));
  }
  // Writes the item's full name back, so a failed rename restores the old text in the cell.
  listModel_->item(row, 0)->setText(item->FullName());
  filling_ = false;
  UpdateButtons();
}

void tDlgMultiOpen32::SelectAll() {
  // Only with MultiSelect; all rows and columns are selected and the shown view takes the focus.
  if (!MultiSelect) return;
  ListSelection()->select(QItemSelection(listModel_->index(0, 0), listModel_->index(listModel_->rowCount() - 1, 2)),
                          QItemSelectionModel::ClearAndSelect);
  listStack_->currentWidget()->setFocus();
}

void tDlgMultiOpen32::EntryDoubleClicked(const QModelIndex& index) {
  QModelIndex idx = index;
  // An invalid index falls back to the item under the last recorded mouse position.
  if (!idx.isValid()) {
    QAbstractItemView* view = viewStyle_ == vsReport ? static_cast<QAbstractItemView*>(ListDetails) : ListIcons;
    idx = view->indexAt(lastMouse_);
  }
  if (!idx.isValid() || idx.row() >= Files.Count()) return;
  const tFileItem32* item = Files.Item(idx.row());
  EditFileName->setText(item->FullName());
  // A double click tries to close the dialog through CheckOk.
  CheckOk(true);
}

void tDlgMultiOpen32::ApplyNameField() {
  const QString text = EditFileName->text();
  auto applyMask = [this](bool byType) {
    const QString t = TrimStr(EditFileName->text());
    const int idx = TypeIndexForExtension(ExtensionOf(t));
    if (idx >= 0) {
      const QSignalBlocker block(CBoxFileType);
      CBoxFileType->setCurrentIndex(idx);
      FilterIndex = idx;
    }
    FileName = t;
    Refresh(byType);
  };
  // A colon or a leading slash marks a path. A relative name with '*' is applied as a mask, and
  // any other relative name goes to CheckOk.
  const bool fullPath = text.contains(QLatin1Char(':')) || text.startsWith(QLatin1Char('/'));
  if (!fullPath) {
    if (text.contains(QLatin1Char('*')))
      applyMask(false);
    else
      CheckOk(true);
    return;
  }
  QString folder = FolderPartOf(TrimStr(text));
  QString last = NamePartOf(TrimStr(text));
  // A last part with neither extension nor '*' is a folder: "C:/data/reports" opens that folder
  // with an empty name field.
  const bool lastIsFolder = ExtensionOf(last).isEmpty() && !last.contains(QLatin1Char('*'));
  if (lastIsFolder) folder = WithSep(folder + last);
  if (DirectoryExistsEx(folder)) {
    GoToFolder(folder, false);
    EditFileName->setText(lastIsFolder ? QString() : last);
  } else {
    // For a folder that does not exist, folder_ stays and the field shows the current type's mask.
    EditFileName->setText(TypeMask(CBoxFileType->currentIndex()));
  }
  // applyMask selects the type that matches the name's extension, stores the name in FileName and
  // refreshes; a folder refreshes by type, a name by the field text.
  applyMask(lastIsFolder);
  const QString full = WithSep(folder_) + FileName;
  // A path that names an existing file closes the dialog at once.
  if (!FileName.isEmpty() && QFileInfo(full).isFile()) CheckOk(true);
}

bool tDlgMultiOpen32::CheckOk(bool close) {
  const QString mask = TypeMask(CBoxFileType->currentIndex());
  const QString maskExt = ExtensionOf(mask.split(QLatin1Char(';')).value(0));
  QString name = TrimStr(EditFileName->text());
  // A name typed with its full path is taken as it is.
  FileName = QDir::isAbsolutePath(name) ? name : WithSep(folder_) + name;
  // A missing extension comes from the first mask, so "report" with "*.txt" becomes
  // "/folder/report.txt". If the mask has none, up to four characters after its first character
  // are appended.
  if (ExtensionOf(name).isEmpty()) FileName += maskExt;
  if (ExtensionOf(NamePartOf(FileName)).isEmpty()) FileName += mask.mid(1, 4);
  const QString namePart = NamePartOf(FileName);
  bool ok = true;
  if (Modus == faSave) {
    // In save mode only an existing file is questioned, and the user must confirm overwriting it.
    if (QFileInfo(FileName).isFile())
      ok = AskYesNo(GetLanguageText(30) + QLatin1Char('\n') + FileName + QLatin1Char('\n') + GetLanguageText(33) +
                    QLatin1Char('\n') + GetLanguageText(34));
  } else {
    const int dot = namePart.lastIndexOf(QLatin1Char('.'));
    // In open mode a wildcard, a name without a dot, or one whose last dot is its first character
    // is refused silently; then the existence flags are checked.
    if (namePart.contains(QLatin1Char('*')) || dot < 0 || dot == 0) {
      ok = false;
    } else if (FileMustExist && !QFileInfo(FileName).isFile()) {
      ShowError(GetLanguageText(30) + QLatin1Char('\n') + FileName + QLatin1Char('\n') + GetLanguageText(31) +
                QLatin1Char('\n') + GetLanguageText(32));
      ok = false;
    } else if (FileNotExist && QFileInfo(FileName).exists()) {
      ShowError(GetLanguageText(30) + QLatin1Char('\n') + FileName + QLatin1Char('\n') + GetLanguageText(33) +
                QLatin1Char('\n') + GetLanguageText(32));
      ok = false;
    }
  }
  // accepted_ keeps the outcome of the latest check.
  accepted_ = ok;
  if (!ok)
    EditFileName->setFocus();
  else if (close)
    accept();
  return ok;
}

void tDlgMultiOpen32::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();  // the dialog's own Enter handling would close it unchecked
    return;
  }
  // Select-all that reaches the dialog selects every file.
  if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool tDlgMultiOpen32::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the name field is applied as a path, mask or file name instead of reaching the
  // dialog.
  if (watched == EditFileName && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      ApplyNameField();
      return true;
    }
  }
  if ((watched == ListIcons->viewport() || watched == ListDetails->viewport()) &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
    // Recorded for EntryDoubleClicked, which falls back to this position.
    lastMouse_ = static_cast<QMouseEvent*>(event)->position().toPoint();
  }
  if ((watched == ListIcons->viewport() || watched == ListDetails->viewport()) && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
    SelectAll();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The form lives as long as this wrapper and is reused by each Execute.
TWideFileDlg32::TWideFileDlg32(QWidget* owner) : QObject(owner), form_(std::make_unique<tDlgMultiOpen32>(owner)) {}

TWideFileDlg32::~TWideFileDlg32() = default;

void TWideFileDlg32::SetGrep(tGrepBaseClass32* searchObject, tGrepNotify32 searchEvent) {
  form_->SetGrep(searchObject, std::move(searchEvent));
}

bool TWideFileDlg32::Execute() {
  // Runs on every exit: it unhooks the search and empties Files and the model, so nothing of this
  // run stays in the reused form.
  struct Cleanup {
    tDlgMultiOpen32* form;
    ~Cleanup() {
      form->SetGrep(nullptr, nullptr);
      form->GetFiles().Clear();
      form->ListModel()->removeRows(0, form->ListModel()->rowCount());
    }
  } cleanup{form_.get()};
  bool result = false;
  {
    WaitCursor wait;
    // ResetState runs first so that settings not copied below return to their defaults; a blank
    // Title keeps the default title.
    form_->ResetState();
    form_->Title = Title.isEmpty() ? form_->Title : Title;
    form_->DefaultExt = DefaultExt;
    form_->FileName = FileName;
    form_->FileMustExist = FileMustExist;
    form_->FileNotExist = FileNotExist;
    form_->Filter = Filter;
    form_->FilterIndex = FilterIndex;
    form_->InitialDir = InitialDir;
    form_->MultiSelect = MultiSelect;
    form_->Modus = Modus;
    form_->ReadOnly = ReadOnly;
    form_->GrepNotify32 = GrepNotify32;
    // Reapplying the current style makes MultiSelect and ReadOnly take effect before the dialog is
    // shown.
    form_->SetViewStyle(form_->ViewStyle());
  }
  if (form_->exec() == QDialog::Accepted) {
    // On accept, FileName is the full path that CheckOk built; on cancel it is cleared.
    FileName = TrimStr(form_->GetFileName());
    result = true;
  } else {
    FileName.clear();
  }
  // The filter index is handed back whether the dialog was accepted or not.
  FilterIndex = form_->GetFilterIndex();
  return result;
}
