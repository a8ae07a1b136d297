/*
 * Maintains interface texts inside the running program. A TLanguageProjectEditor watches every key
 * press of the application. When its shortcut is pressed in its owner's window, it calls
 * EditLanguageProject. That function runs tDlgLanguageProjectEditor modally. The dialog loads the
 * language project and those range-item files that hold the requested categories, and shows one
 * row per matching entry. Edits in the second column are written straight into the loaded entries.
 * SaveEntries writes the changed range files, and Compile rebuilds the language file from the
 * files on disk. tDlgSelectLanguages picks the display and edit language pair, and the dialog
 * keeps that pair and the backup option in the settings section kSection.
 */
#include "base/ui/languageprojecteditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/settings/breloxinifile.h"
#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/text/fileroutines.h"
#include "base/lang/languagefile.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "platform/beep.h"
#include "platform/hooks.h"
#include "platform/inifile.h"
#include "platform/messagepresenter.h"

namespace {

const tLanguageEditorServices& services() { return LanguageEditorServices(); }

// The slash or backslash that comes last decides where the name starts. For example,
// "dir/sub\\f.dlp" has '/' at 3 and '\\' at 7, so the result is mid(8), which is "f.dlp". A path
// with no separator gives -1 and is returned whole.
QString NamePart(const QString& path) {
  const int sep = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return path.mid(sep + 1);
}

// A trailing '/' is left as it is, and any other end gets one '/' added. An empty folder stays
// empty, so file names joined to it stay bare names.
QString WithSep(const QString& dir) {
  if (dir.isEmpty() || dir.endsWith(QLatin1Char('/'))) return dir;
  return dir + QLatin1Char('/');
}

// The range-item file of a range in the folder of the range files, found in any case: the
// project may name it otherwise than a folder copied from another system spells it.
QString RangeFileName(const QString& dir, const langproject::tRange& range) {
  return FindFileAnyCase(dir + NamePart(range.GetFileName()));
}

// nullopt becomes a list with one empty name, which is how the entries without category are asked
// for.
QStringList CategoryNames(const std::optional<QStringList>& categories) {
  return categories ? *categories : QStringList{QString()};
}

const QString kSection = QStringLiteral("DlgLanguageProjectEditor");

}  // namespace



// ---------------------------------------------------------------------------------------

TLanguageProjectEditor::TLanguageProjectEditor(QWidget* owner) : QObject(owner), owner_(owner) {
  setObjectName(QStringLiteral("LanguageProjectEditor"));
  // Without a LanguageEditingOn service, editing counts as switched on.
  const bool editing = !services().LanguageEditingOn || services().LanguageEditingOn();
  // The filter is installed on the whole application, so it sees key events for every widget.
  // eventFilter narrows them down to the owner's window.
  if (KeyboardRedirection() && editing && owner) {
    qApp->installEventFilter(this);
    hooked_ = true;
  }
}

TLanguageProjectEditor::~TLanguageProjectEditor() { UnhookOwner(); }

void TLanguageProjectEditor::SetLanguageProject(const QString& fileName) { LanguageProject = NamePart(fileName); }

QString TLanguageProjectEditor::ProjectFileName() const {
  return FindFileAnyCase(LanguageEditorProgramDirectory() + LanguageProject);
}

void TLanguageProjectEditor::UnhookOwner() {
  if (!hooked_) return;
  qApp->removeEventFilter(this);
  hooked_ = false;
}

bool TLanguageProjectEditor::eventFilter(QObject* watched, QEvent* event) {
  // With the owner gone (the QPointer is null), nothing is handled.
  if (event->type() != QEvent::KeyPress || !owner_) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != owner_->window()) return false;
  // Only the first receiver of the key (the focus widget, or the form itself) decides.
  QWidget* focus = QApplication::focusWidget();
  // The application filter sees a key press again each time Qt passes it on to a parent. Checking
  // only the focus widget, or the owner when nothing has focus, makes one press open the editor
  // once.
  if (focus ? widget != focus : widget != owner_.data()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Holding the key down would otherwise open the editor again with each repeat.
  if (key->isAutoRepeat()) return false;
  // Only Shift, Ctrl and Alt count, so other modifier flags such as the keypad flag do not stop a
  // match. For example, Shift+F3 becomes the sequence Shift+F3.
  const Qt::KeyboardModifiers mods =
      key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const QKeySequence pressed(QKeyCombination(mods, static_cast<Qt::Key>(key->key())));
  // An empty shortcut never matches. When both shortcuts are equal, first wins, so the component's
  // categories are used.
  const bool first = !ShortCut.isEmpty() && pressed == ShortCut;
  const bool second = !ShortCut2.isEmpty() && pressed == ShortCut2;
  if (!first && !second) return false;
  const QString project = ProjectFileName();
  // A disabled component or a missing project file beeps and lets the key go on to the widget.
  if (!Enabled || !QFileInfo(project).isFile()) {
    platform::Beep();
    return false;
  }
  std::optional<QStringList> categories;
  // The second shortcut leaves categories as nullopt, which opens the entries without category.
  if (first) categories = Categories;
  EditLanguageProject(project, categories, [this] { Compiled(); });
  // Returning true swallows the key.
  return true;
}

void TLanguageProjectEditor::Compiled() {
  // After compiling, the new language file is loaded again when AutoReload is set, and only then
  // is the owner's handler told.
  if (AutoReload) ReopenLanguageFile();
  if (OnCompiled) OnCompiled(this);
}

void InstallLanguageEditorUi() {
  // The deactivator unhooks every editor component found below any top-level widget, so no
  // shortcut opens the editor after that.
  SetLanguageEditorDeactivator([] {
    for (QWidget* w : QApplication::topLevelWidgets())
      for (TLanguageProjectEditor* e : w->findChildren<TLanguageProjectEditor*>()) e->UnhookOwner();
  });
}

bool EditLanguageProject(const QString& projectFileName, const std::optional<QStringList>& categories,
                         std::function<void()> onCompiled) {
  try {
    QWidget* parent = services().MainWindow ? services().MainWindow() : nullptr;
    // The dialog constructor throws when the project or a range file cannot be loaded. The catch
    // below turns that into a message and returns false.
    tDlgLanguageProjectEditor dlg(projectFileName, categories, parent);
    dlg.OnCompiled = std::move(onCompiled);
    // 1 is the code BtnOk passes to done.
    return dlg.exec() == 1;
  } catch (const std::exception& e) {
    // Exceptions of the program's own Exception type give their Message. Any other std::exception
    // falls back to what() in the local 8-bit encoding.
    const auto* ex = dynamic_cast<const Exception*>(&e);
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Sprachprojekt bearbeiten).\r") +
              (ex ? ex->Message() : QString::fromLocal8Bit(e.what())));
    return false;
  }
}

// ---------------------------------------------------------------------------------------

tDlgSelectLanguages::tDlgSelectLanguages(tLanguageSet languages, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgSelectLanguages"));
  setWindowTitle(QStringLiteral("Sprachauswahl"));
  auto* layout = new QGridLayout(this);
  LblText = new QLabel(
      QStringLiteral("Bitte wählen Sie die Sprachen für die Anzeige (Spalte 1) und für die Bearbeitung (Spalte 2) aus."),
      this);
  LblText->setWordWrap(true);
  CBoxDisplayLanguage = new QComboBox(this);
  CBoxModifyLanguage = new QComboBox(this);
  // Both boxes get the same languages, in number order, only those whose bit is in the set.
  for (uint8_t l = 0; l < kLanguageNone; ++l) {
    if (!(languages & LanguageBit(l))) continue;
    CBoxDisplayLanguage->addItem(GetLanguageName(l), l);
    CBoxModifyLanguage->addItem(GetLanguageName(l), l);
  }
  // Both boxes start with no selection, so OK stays disabled until SetLanguages or the user picks
  // both.
  CBoxDisplayLanguage->setCurrentIndex(-1);
  CBoxModifyLanguage->setCurrentIndex(-1);
  BtnOk = new QPushButton(QStringLiteral("OK"), this);
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  layout->addWidget(LblText, 0, 0, 1, 2);
  layout->addWidget(new QLabel(QStringLiteral("Anzeige"), this), 1, 0);
  layout->addWidget(new QLabel(QStringLiteral("Bearbeitung"), this), 1, 1);
  layout->addWidget(CBoxDisplayLanguage, 2, 0);
  layout->addWidget(CBoxModifyLanguage, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  layout->addLayout(buttons, 3, 0, 1, 2);
  connect(BtnOk, &QPushButton::clicked, this, [this] { done(1); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
  connect(CBoxDisplayLanguage, &QComboBox::currentIndexChanged, this, &tDlgSelectLanguages::UpdateOk);
  connect(CBoxModifyLanguage, &QComboBox::currentIndexChanged, this, &tDlgSelectLanguages::UpdateOk);
  UpdateOk();
}

void tDlgSelectLanguages::SetLanguages(uint8_t display, uint8_t edit) {
  // kLanguageNone leaves a box without selection. A language that is not in the box also clears
  // it, because findData returns -1.
  if (display != kLanguageNone) CBoxDisplayLanguage->setCurrentIndex(CBoxDisplayLanguage->findData(display));
  if (edit != kLanguageNone) CBoxModifyLanguage->setCurrentIndex(CBoxModifyLanguage->findData(edit));
  UpdateOk();
}

uint8_t tDlgSelectLanguages::DisplayLanguage() const {
  // With no selection the result is kLanguageNone.
  return CBoxDisplayLanguage->currentIndex() < 0 ? kLanguageNone
                                                 : static_cast<uint8_t>(CBoxDisplayLanguage->currentData().toInt());
}

uint8_t tDlgSelectLanguages::EditLanguage() const {
  return CBoxModifyLanguage->currentIndex() < 0 ? kLanguageNone
                                                : static_cast<uint8_t>(CBoxModifyLanguage->currentData().toInt());
}

void tDlgSelectLanguages::UpdateOk() {
  // OK needs two different languages. For example, a display and edit language that are both the
  // same number keep OK disabled.
  BtnOk->setEnabled(CBoxDisplayLanguage->currentIndex() >= 0 && CBoxModifyLanguage->currentIndex() >= 0 &&
                    DisplayLanguage() != EditLanguage());
}

void tDlgSelectLanguages::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  platform::adjustForm(this);
}

bool SelectLanguages(uint8_t& display, uint8_t& edit, tLanguageSet languages) {
  try {
    QWidget* parent = services().MainWindow ? services().MainWindow() : nullptr;
    tDlgSelectLanguages dlg(languages, parent);
    dlg.SetLanguages(display, edit);
    // Only OK (code 1) writes back into display and edit. On cancel, the caller's values stay as
    // they were.
    if (dlg.exec() != 1) return false;
    display = dlg.DisplayLanguage();
    edit = dlg.EditLanguage();
    return true;
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Sprachauswahl).\r") + e.Message());
    return false;
  }
}

// ---------------------------------------------------------------------------------------

tInfo::tInfo(langproject::tRange* range, QString fileName, std::unique_ptr<tRangeItems> items)
    : Range(range), FileName(std::move(fileName)), RangeItems(std::move(items)) {
  // Both a range and its items are required, so later code can read RangeItems without checking
  // it.
  if (!Range) throw EDevException(QStringLiteral("Ungültige Bereichsinstanz."), QStringLiteral("tInfo.Create"));
  if (!RangeItems)
    throw EDevException(QStringLiteral("Ungültige Bereichseintragsliste."), QStringLiteral("tInfo.Create"));
}

tDlgLanguageProjectEditor::tDlgLanguageProjectEditor(const QString& projectFileName,
                                                     const std::optional<QStringList>& categories, QWidget* parent)
    : QDialog(parent), projectFileName_(projectFileName), categories_(categories) {
  setObjectName(QStringLiteral("DlgLanguageProjectEditor"));
  setMinimumSize(360, 280);
  resize(640, 420);
  auto* layout = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  // Each toolbar entry is an action shown by its own tool button. The button pointer is handed
  // back through the reference, and the action is returned.
  auto makeAction = [&](const QString& text, const QString& hint, QToolButton*& button) {
    auto* action = new QAction(text, this);
    action->setToolTip(hint);
    button = new QToolButton(this);
    button->setDefaultAction(action);
    tools->addWidget(button);
    return action;
  };
  ActSelectLanguages = makeAction(QStringLiteral("&Sprachauswahl..."), QStringLiteral("Sprachauswahl"), BtnSelectLanguages);
  ActSearch = makeAction(QStringLiteral("&Suchen..."), QStringLiteral("Suchen"), BtnSearch);
  ActSave = makeAction(QStringLiteral("&Einträge speichern"), QStringLiteral("Einträge speichern"), BtnSave);
  ActCompile = makeAction(QStringLiteral("&Compilieren"), QStringLiteral("Compilieren"), BtnCompile);
  tools->addStretch();
  CBoxBackups = new QCheckBox(QStringLiteral("Sicherheitskopien"), this);
  CBoxBackups->setChecked(true);
  tools->addWidget(CBoxBackups);
  layout->addLayout(tools);
  layout->addWidget(new QLabel(QStringLiteral("Einträge"), this));
  VTItems = new tEditorTree(this);
  VTItems->setObjectName(QStringLiteral("VTItems"));
  VTItems->setColumnCount(2);
  VTItems->setRootIsDecorated(false);
  VTItems->setSelectionMode(QAbstractItemView::SingleSelection);
  VTItems->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
  // A fixed-pitch font keeps texts that use spaces for alignment lined up in the cells.
  QFont font(QStringLiteral("Courier New"));
  VTItems->setFont(font);
  layout->addWidget(VTItems, 1);
  auto* bottom = new QHBoxLayout;
  PanelStatus = new QLabel(this);
  PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
  bottom->addWidget(PanelStatus, 1);
  BtnOk = new QPushButton(QStringLiteral("OK"), this);
  BtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  BtnOk->setAutoDefault(false);
  BtnCancel->setAutoDefault(false);
  bottom->addWidget(BtnOk);
  bottom->addWidget(BtnCancel);
  layout->addLayout(bottom);

  FindDialog = new QDialog(this);
  FindDialog->setObjectName(QStringLiteral("FindDialog"));
  FindDialog->setWindowTitle(QStringLiteral("Suchen"));
  auto* fl = new QGridLayout(FindDialog);
  FindText = new QLineEdit(FindDialog);
  FindMatchCase = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung"), FindDialog);
  FindWholeWord = new QCheckBox(QStringLiteral("Nur ganzes Wort"), FindDialog);
  FindUp = new QCheckBox(QStringLiteral("Nach oben"), FindDialog);
  FindButton = new QPushButton(QStringLiteral("Weitersuchen"), FindDialog);
  FindButton->setDefault(true);
  fl->addWidget(FindText, 0, 0, 1, 2);
  fl->addWidget(FindButton, 0, 2);
  fl->addWidget(FindMatchCase, 1, 0);
  fl->addWidget(FindWholeWord, 1, 1);
  fl->addWidget(FindUp, 2, 0);
  connect(FindButton, &QPushButton::clicked, this, [this] {
    FindNext(FindText->text(), FindMatchCase->isChecked(), FindWholeWord->isChecked(), !FindUp->isChecked());
  });

  connect(ActSelectLanguages, &QAction::triggered, this, &tDlgLanguageProjectEditor::ChooseLanguages);
  connect(ActSearch, &QAction::triggered, this, &tDlgLanguageProjectEditor::StartSearch);
  connect(ActSave, &QAction::triggered, this, [this] { SaveEntries(true); });
  connect(ActCompile, &QAction::triggered, this, &tDlgLanguageProjectEditor::Compile);
  connect(BtnOk, &QPushButton::clicked, this, [this] { done(1); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
  connect(VTItems, &QTreeWidget::itemChanged, this, &tDlgLanguageProjectEditor::CellEdited);
  // FillCell leaves the current cell uncoloured, so a change of the current item refills every
  // cell of every row to move that exception. This costs one pass over all rows. During Refresh,
  // filling_ skips it.
  connect(VTItems, &QTreeWidget::currentItemChanged, this, [this] {
    if (filling_) return;
    for (int r = 0; r < VTItems->topLevelItemCount(); ++r)
      for (int c = 0; c < 2; ++c) FillCell(VTItems->topLevelItem(r), c);
  });

  // A project that fails to load throws out of the constructor. The caller's catch then shows the
  // error.
  project_ = LoadLanguageProject(projectFileName_);
  if (!project_) throw Exception(QStringLiteral("Ungültiges Sprachprojekt."));
  project_->GetLanguageSet(languages_);
  // Settings are read before LoadRanges and Refresh, because Refresh uses DisplayLanguage and
  // EditLanguage for the headers and cell texts.
  ReadSettings();
  LoadRanges();
  Refresh();
}

// The settings are written on every close, whether by OK or Cancel.
tDlgLanguageProjectEditor::~tDlgLanguageProjectEditor() { WriteSettings(); }

void tDlgLanguageProjectEditor::ReadSettings() {
  try {
    std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
    if (!ini) return;
    auto language = [&](const char* key) {
      const QString code = ini->ReadString(kSection, QLatin1String(key), QString());
      // A missing or empty code gives kLanguageNone, and showEvent then asks for the languages.
      return code.isEmpty() ? kLanguageNone : FindLanguageByCode(code);
    };
    DisplayLanguage = language("Anzeigesprache");
    EditLanguage = language("Bearbeitungssprache");
    // Backups are on when the setting is missing.
    CBoxBackups->setChecked(ini->ReadBool(kSection, QStringLiteral("Sicherheitskopien"), true));
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Lesen der Einstellungen.\r") + e.Message());
  }
}

void tDlgLanguageProjectEditor::WriteSettings() {
  try {
    std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
    if (!ini) return;
    ini->WriteString(kSection, QStringLiteral("Anzeigesprache"), GetLanguageCode(DisplayLanguage));
    ini->WriteString(kSection, QStringLiteral("Bearbeitungssprache"), GetLanguageCode(EditLanguage));
    ini->WriteBool(kSection, QStringLiteral("Sicherheitskopien"), CBoxBackups->isChecked());
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Sichern der Einstellungen.\r") + e.Message());
  }
}

void tDlgLanguageProjectEditor::LoadRanges() {
  // Range files come from the LanguagePath service, or from the program folder when that service
  // is not set.
  const QString dir = WithSep(services().LanguagePath ? services().LanguagePath() : LanguageEditorProgramDirectory());
  const QStringList names = CategoryNames(categories_);
  ShowInfoWindow(QStringLiteral("Bereichseinträge werden geladen ..."));
  // The destructor of close shuts the info window on every way out of this routine, including the
  // exceptions thrown below.
  struct Close {
    ~Close() { CloseInfoWindow(); }
  } close;
  infos_.reserve(project_->GetRangeCount());
  for (int i = 0; i < project_->GetRangeCount(); ++i) {
    langproject::tRange* range = project_->GetRange(i);
    // A range without a name gets no file name, which leads to the load error below.
    const QString fileName = range->Name.isEmpty() ? QString() : RangeFileName(dir, *range);
    std::unique_ptr<tRangeItems> items;
    try {
      items = fileName.isEmpty() ? nullptr : LoadRangeItems(fileName);
      if (!items)
        throw Exception(DelphiFormat(QStringLiteral("Bereichseintragsdatei \"%S\" konnte nicht geladen werden."),
                                     {fileName}));
    } catch (const Exception& e) {
      // Any range that fails to load stops the whole load. The range name is put in front of the
      // original message.
      throw Exception(DelphiFormat(QStringLiteral("Fehler beim Laden der Bereichseinträge für den Bereich \"%S\"."),
                                   {range->Name}) +
                      QLatin1Char('\r') + e.Message());
    }
    // Ranges with no entry of the requested categories are dropped. Their items are freed when
    // items goes out of scope.
    if (items->HasCategory(names)) infos_.push_back(std::make_unique<tInfo>(range, fileName, std::move(items)));
  }
  // Every kept range starts as unchanged, so the caption starts without "[geändert]".
  for (auto& info : infos_) info->RangeItems->ClearModified();
}

void tDlgLanguageProjectEditor::Refresh() {
  // filling_ keeps the itemChanged signals raised while rows are filled from reaching CellEdited
  // as user edits.
  filling_ = true;
  VTItems->setHeaderLabels({GetLanguageName(DisplayLanguage), GetLanguageName(EditLanguage)});
  VTItems->clear();
  const QStringList names = CategoryNames(categories_);
  for (const auto& info : infos_) {
    for (int i = 0; i < info->RangeItems->GetCount(); ++i) {
      langproject::tRangeItem* item = info->RangeItems->GetItem(i);
      if (!item->HasCategory(names)) continue;
      auto* row = new QTreeWidgetItem(VTItems);
      // The row keeps a raw pointer to the entry. The entry is owned by infos_ through RangeItems,
      // which lives as long as the dialog, so rows must be rebuilt only from infos_.
      row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(item)));
      row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
      FillCell(row, 0);
      FillCell(row, 1);
    }
  }
  PanelStatus->setText(DelphiFormat(QStringLiteral("%D Einträge"), {VTItems->topLevelItemCount()}));
  filling_ = false;
  UpdateCaption();
}

langproject::tRangeItem* tDlgLanguageProjectEditor::RowItem(int row) const {
  QTreeWidgetItem* r = VTItems->topLevelItem(row);
  // A row number outside the tree gives nullptr.
  return r ? static_cast<langproject::tRangeItem*>(r->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

int tDlgLanguageProjectEditor::RowCount() const { return VTItems->topLevelItemCount(); }

QString tDlgLanguageProjectEditor::CellText(int row, int column) const {
  const QTreeWidgetItem* r = VTItems->topLevelItem(row);
  return r ? r->text(column) : QString();
}

bool tDlgLanguageProjectEditor::CellColoured(int row, int column) const {
  const QTreeWidgetItem* r = VTItems->topLevelItem(row);
  return r && r->background(column).style() != Qt::NoBrush;
}

void tDlgLanguageProjectEditor::FillCell(QTreeWidgetItem* row, int column) {
  auto* item = static_cast<langproject::tRangeItem*>(row->data(0, Qt::UserRole).value<void*>());
  if (!item) return;
  // The old flag is restored, not cleared, because Refresh calls this while it is already filling.
  const bool wasFilling = filling_;
  filling_ = true;
  const QString own = item->GetText(column == 0 ? DisplayLanguage : EditLanguage);
  QString shown = own;
  // An empty edit text shows the display text instead. The own text, not the shown one, decides
  // the colour below.
  if (column == 1 && shown.isEmpty()) shown = item->GetText(DisplayLanguage);
  row->setText(column, shown);
  const bool focused = VTItems->currentItem() == row && VTItems->currentColumn() == column;
  // An empty text is marked by colour, except in the current cell. For example, the default
  // 0x00C0FFFF has red in the low byte: red 255, green 255, blue 192.
  if (own.isEmpty() && !focused) {
    const uint32_t c = services().IndexColor ? services().IndexColor(column + 1) : 0x00C0FFFFu;
    row->setBackground(column, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  } else {
    row->setBackground(column, QBrush());
  }
  filling_ = wasFilling;
}

void tDlgLanguageProjectEditor::CellEdited(QTreeWidgetItem* row, int column) {
  if (filling_) return;
  // The display column is not stored. Refilling it from the entry undoes any typing there.
  if (column != 1) {
    FillCell(row, column);  // only the edit language can be changed
    return;
  }
  auto* item = static_cast<langproject::tRangeItem*>(row->data(0, Qt::UserRole).value<void*>());
  // The typed text goes into the entry under the edit language. An emptied cell then shows the
  // fall-back text again through FillCell.
  if (item && EditLanguage != kLanguageNone) item->SetText(EditLanguage, row->text(1));
  FillCell(row, 1);
  UpdateCaption();
}

bool tDlgLanguageProjectEditor::IsModified() const {
  // A single changed range makes the whole editor count as changed.
  for (const auto& info : infos_)
    if (info->IsModified()) return true;
  return false;
}

QString tDlgLanguageProjectEditor::CaptionText() const {
  // For example, "…/BRELOX.dlp" gives "Sprachprojekt bearbeiten - BRELOX". One category adds its
  // name in brackets, while several categories add nothing.
  QString caption = QStringLiteral("Sprachprojekt bearbeiten - ") + QFileInfo(projectFileName_).completeBaseName();
  if (!categories_)
    caption += QStringLiteral(" (nicht zugeordnet)");
  else if (categories_->size() == 1)
    caption += QStringLiteral(" (") + categories_->first() + QLatin1Char(')');
  if (IsModified()) caption += QStringLiteral(" [geändert]");
  return caption;
}

void tDlgLanguageProjectEditor::UpdateCaption() { setWindowTitle(CaptionText()); }

void tDlgLanguageProjectEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  platform::adjustForm(this);
  // The language choice opens once, on the first show with a language missing. singleShot(0)
  // defers it until the dialog is shown and its event loop runs.
  if ((DisplayLanguage == kLanguageNone || EditLanguage == kLanguageNone) && !asked_) {
    asked_ = true;
    QTimer::singleShot(0, this, &tDlgLanguageProjectEditor::AskLanguagesOnShow);
  }
}

void tDlgLanguageProjectEditor::AskLanguagesOnShow() {
  if (SelectLanguages(DisplayLanguage, EditLanguage, languages_))
    Refresh();
  else
    QDialog::done(2);
}

void tDlgLanguageProjectEditor::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The first column takes half the visible width, and the second column fills the rest.
  VTItems->setColumnWidth(0, VTItems->viewport()->width() / 2);
}

bool tDlgLanguageProjectEditor::ChooseLanguages() {
  if (!SelectLanguages(DisplayLanguage, EditLanguage, languages_)) return false;
  Refresh();
  return true;
}

void tDlgLanguageProjectEditor::StartSearch() {
  // Forgetting the last hit lets the first search also find the cell that is current now.
  lastHitColumn_ = -1;
  lastHitRow_ = -1;
  FindDialog->show();
}

bool tDlgLanguageProjectEditor::FindNext(const QString& pattern, bool matchCase, bool wholeWord, bool down) {
  search_.SetCaseSensitive(matchCase);
  search_.SetWholeWord(wholeWord);
  search_.SetPattern(pattern);
  const int rows = VTItems->topLevelItemCount();
  int row = -1;
  int column = 0;
  // The search starts at the current cell. When that cell is the last hit, it starts on the next
  // row (or previous row when searching up) at column 0. With no current row, it starts at the
  // first or last row.
  if (QTreeWidgetItem* current = VTItems->currentItem()) {
    row = VTItems->indexOfTopLevelItem(current);
    column = std::max(0, VTItems->currentColumn());
    if (row == lastHitRow_ && column == lastHitColumn_) {
      row += down ? 1 : -1;
      column = 0;
    }
  } else {
    row = down ? 0 : rows - 1;
  }
  for (; row >= 0 && row < rows; row += down ? 1 : -1, column = 0) {
    langproject::tRangeItem* item = RowItem(row);
    if (!item) continue;
    int hit = -1;
    // From column 1 only the edit text is checked. In every other case, the display text comes
    // first. The edit text searched is the entry's own text, not the fall-back that is shown.
    if (column != 1 && search_.Find(item->GetText(DisplayLanguage)))
      hit = 0;
    else if (search_.Find(item->GetText(EditLanguage)))
      hit = 1;
    if (hit >= 0) {
      lastHitRow_ = row;
      lastHitColumn_ = hit;
      QTreeWidgetItem* r = VTItems->topLevelItem(row);
      VTItems->setCurrentItem(r, hit, QItemSelectionModel::ClearAndSelect);
      VTItems->setFocus();
      return true;
    }
  }
  // Running off either end of the list beeps and tells the user. There is no wrap-around.
  platform::Beep();
  ShowInfo(DelphiFormat(QStringLiteral("Suchtext \"%S\" wurde nicht gefunden."), {pattern}));
  return false;
}

bool tDlgLanguageProjectEditor::SaveEntries(bool ask) {
  // Committing an open cell editor first puts its text into the entry before the modified check.
  VTItems->EndEdit();
  if (ask && !AskYesNo(QStringLiteral("Einträge für die Bereiche wirklich speichern?"))) return false;
  bool ok = true;
  ShowInfoWindow(QStringLiteral("Bereichseinträge werden gespeichert ..."));
  try {
    for (const auto& info : infos_) {
      if (!info->IsModified()) continue;
      // A backup is made only when the option is on and the file already exists.
      if (CBoxBackups->isChecked() && QFileInfo::exists(info->FileName)) MakeBackupCopy(info->FileName);
      // Each changed range is saved and marked unchanged. An exception stops the loop, and the
      // ranges saved before it stay saved.
      SaveRangeProject(info->FileName, info->RangeItems.get());
      info->RangeItems->ClearModified();
    }
  } catch (const Exception& e) {
    // The info window closes before the error message so that it does not cover it.
    CloseInfoWindow();
    ShowError(QStringLiteral("Fehler beim Speichern der Bereichseinträge.\r") + e.Message());
    ok = false;
  }
  CloseInfoWindow();
  UpdateCaption();
  return ok;
}

bool tDlgLanguageProjectEditor::CloseQuery() {
  VTItems->EndEdit();
  if (!IsModified()) return true;
  // Answer 6 saves and closes only if the save succeeds. Answer 7 closes without saving. Any other
  // answer keeps the dialog open.
  switch (AskYesNoCancel(QStringLiteral("Daten wurden geändert. Einträge für die Bereiche speichern?"))) {
    case 6:
      return SaveEntries(false);
    case 7:
      return true;
    default:
      return false;
  }
}

void tDlgLanguageProjectEditor::done(int r) {
  // closing_ stops a second close, arriving while CloseQuery's questions are open, from asking
  // again or closing twice.
  if (closing_) return;
  closing_ = true;
  const bool close = CloseQuery();
  closing_ = false;
  if (close) QDialog::done(r);
}

void tDlgLanguageProjectEditor::Compile() {
  // Compile reads the range files from disk, so changes must first be saved or discarded.
  // Cancelling the question cancels the compile.
  if (!CloseQuery()) return;
  try {
    const int index = project_->IndexOfLanguage(EditLanguage);
    if (index < 0)
      throw EDevException(DelphiFormat(QStringLiteral("Sprache \"%S\" konnte nicht ermittelt werden."),
                                       {EditLanguage < kLanguageCount ? GetLanguageName(EditLanguage) : QString()}),
                          QStringLiteral("tDlgLanguageProjectEditor.Compile"));
    std::unique_ptr<tLanguageEditorProgress> progress;
    if (services().Progress) progress = services().Progress(project_->GetRangeCount(), QStringLiteral("Sprachdatei erstellen ..."));
    const QString dir =
        WithSep(services().LanguagePath ? services().LanguagePath() : LanguageEditorProgramDirectory());
    tLanguageFile file;
    for (int i = 0; i < project_->GetRangeCount(); ++i) {
      langproject::tRange* range = project_->GetRange(i);
      const QString fileName = RangeFileName(dir, *range);
      // Every range of the project is loaded anew, not only those shown in the editor.
      std::unique_ptr<tRangeItems> items = range->Name.isEmpty() ? nullptr : LoadRangeItems(fileName);
      if (!items)
        throw Exception(DelphiFormat(
            QStringLiteral("Die Einträge für den Bereich \"%S\" konnten nicht geladen werden (Datei \"%S\")."),
            {range->Name, fileName}));
      FillLanguageFile(&file, items.get(), EditLanguage);
      if (progress) progress->StepIt();
    }
    tLanguage* language = project_->GetLanguage(index);
    if (!language)
      throw EDevException(QStringLiteral("Ungültige Sprachinstanz."), QStringLiteral("tDlgLanguageProjectEditor.Compile"));
    // An existing language file is written over in whatever case it is spelt.
    const QString target = FindFileAnyCase(LanguageEditorProgramDirectory() + NamePart(language->FileName));
    SaveLanguageFile(target, &file);
    // The progress display is closed before the result message appears.
    progress.reset();
    ShowInfo(DelphiFormat(QStringLiteral("Sprachdatei \"%S\" (Sprache \"%S\") wurde gespeichert (%D Einträge)."),
                          {target, language->GetName(), static_cast<int>(file.GetCount())}));
    // OnCompiled runs only after the language file was saved. Any error skips it.
    if (OnCompiled) OnCompiled();
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Erstellen der Sprachdatei.\r") + e.Message());
  }
}
