/*
 * A dialog for choosing standard texts: a list of work methods, a list of the standard texts of
 * the chosen method, and below them the remark of the current text, read from the remark file.
 * Choosing a method reloads the text list, choosing a text shows its remark and writes its number
 * into the code field, and typing a code selects the matching method and text. In multiple mode
 * texts carry check boxes, toggled by Space or the context menu, and GetFirstSelected and
 * GetNextSelected walk the checked ones. The constructor opens the remark file read-only and the
 * destructor closes it; BemStatus holds the open result.
 */
#include "masterdata/ui/dlgwaehlestdtext.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <numeric>

#include "base/settings/breloxinifile.h"
#include "base/text/delphiformat.h"
#include "base/ui/formini.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "masterdata/stammapp.h"
#include "platform/beep.h"
#include "platform/messagepresenter.h"

namespace {

const QString kSection = QStringLiteral("DlgWaehleStdText");
// Minimum height of the top panel, and the room kept below it when the dialog is resized.
constexpr int kMinUnten = 80;
// Each row stores its 1-based index into AVListe or StdTexte under this role, so a row finds its
// entry whatever order the view shows.
constexpr int kRole = Qt::UserRole;

QString OhneBlanks(QString s) {
  s.remove(u' ');
  return s;
}

// A missing row gives 0, which lies outside the 1-based lists.
int IndexOf(const QTreeWidgetItem* item) { return item ? item->data(0, kRole).toInt() : 0; }

}  // namespace

tDlgWaehleStdText::tDlgWaehleStdText(uint8_t art, bool mehrfachAuswahl, const QString& code, QWidget* parent)
    : QDialog(parent), MehrfachAuswahl(mehrfachAuswahl), Art(art) {
  setObjectName(QStringLiteral("DlgWaehleStdText"));
  setMinimumSize(540, 398);
  // Beep goes through OnBeep, so the sound can be replaced.
  OnBeep = [] { platform::Beep(); };
  new TFormIni(this);  // keeps the window's size and position

  ActionWordWrap = new QAction(this);
  ActionWordWrap->setObjectName(QStringLiteral("ActionWordWrap"));
  ActionWordWrap->setCheckable(true);
  ActionMarkAll = new QAction(this);
  ActionMarkAll->setObjectName(QStringLiteral("ActionMarkAll"));
  ActionUnmarkAll = new QAction(this);
  ActionUnmarkAll->setObjectName(QStringLiteral("ActionUnmarkAll"));
  ActionInvertMark = new QAction(this);
  ActionInvertMark->setObjectName(QStringLiteral("ActionInvertMark"));
  ActionBemVisible = new QAction(this);
  ActionBemVisible->setObjectName(QStringLiteral("ActionBemVisible"));
  ActionBemVisible->setCheckable(true);
  // Remarks are shown unless ReadSettings turns them off.
  ActionBemVisible->setChecked(true);

  auto* outer = new QVBoxLayout(this);
  PanelBack = new QWidget(this);
  PanelBack->setObjectName(QStringLiteral("PanelBack"));
  auto* backLayout = new QVBoxLayout(PanelBack);
  backLayout->setContentsMargins(0, 0, 0, 0);
  SplitterTop = new QSplitter(Qt::Vertical, PanelBack);
  SplitterTop->setObjectName(QStringLiteral("SplitterTop"));
  SplitterTop->setChildrenCollapsible(false);
  backLayout->addWidget(SplitterTop);

  PanelTop = new QWidget(SplitterTop);
  PanelTop->setObjectName(QStringLiteral("PanelTop"));
  PanelTop->setMinimumHeight(kMinUnten);
  auto* topLayout = new QVBoxLayout(PanelTop);
  topLayout->setContentsMargins(0, 0, 0, 0);
  LblAV = new QLabel(PanelTop);
  LblAV->setObjectName(QStringLiteral("LblAV"));
  LViewAV = new QTreeWidget(PanelTop);
  LViewAV->setObjectName(QStringLiteral("LViewAV"));
  LViewAV->setColumnCount(2);
  LViewAV->setRootIsDecorated(false);
  LViewAV->setSelectionBehavior(QAbstractItemView::SelectRows);
  LViewAV->setSelectionMode(QAbstractItemView::SingleSelection);
  LViewAV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  topLayout->addWidget(LblAV);
  topLayout->addWidget(LViewAV);

  PanelMid = new QWidget(SplitterTop);
  PanelMid->setObjectName(QStringLiteral("PanelMid"));
  auto* midLayout = new QVBoxLayout(PanelMid);
  midLayout->setContentsMargins(0, 0, 0, 0);
  LblStdTexte = new QLabel(PanelMid);
  LblStdTexte->setObjectName(QStringLiteral("LblStdTexte"));
  LViewStdTexte = new QTreeWidget(PanelMid);
  LViewStdTexte->setObjectName(QStringLiteral("LViewStdTexte"));
  LViewStdTexte->setColumnCount(8);
  LViewStdTexte->setRootIsDecorated(false);
  LViewStdTexte->setSelectionBehavior(QAbstractItemView::SelectRows);
  LViewStdTexte->setSelectionMode(QAbstractItemView::SingleSelection);
  LViewStdTexte->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LViewStdTexte->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; }"));
  LViewStdTexte->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter handles Space on the text list in multiple mode.
  LViewStdTexte->installEventFilter(this);
  midLayout->addWidget(LblStdTexte);
  midLayout->addWidget(LViewStdTexte);

  PanelBottom = new QWidget(SplitterTop);
  PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
  auto* bottomLayout = new QVBoxLayout(PanelBottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  MemoBem = new QPlainTextEdit(PanelBottom);
  MemoBem->setObjectName(QStringLiteral("MemoBem"));
  MemoBem->setReadOnly(true);
  MemoBem->setContextMenuPolicy(Qt::CustomContextMenu);
  bottomLayout->addWidget(MemoBem);
  outer->addWidget(PanelBack, 1);

  auto* row = new QHBoxLayout();
  LblCode = new QLabel(this);
  LblCode->setObjectName(QStringLiteral("LblCode"));
  EditCode = new QLineEdit(this);
  EditCode->setObjectName(QStringLiteral("EditCode"));
  CBoxBemVisible = new QCheckBox(this);
  CBoxBemVisible->setObjectName(QStringLiteral("CBoxBemVisible"));
  BtnOk = new QPushButton(this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnHelp = new QPushButton(this);
  BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
  row->addWidget(LblCode);
  row->addWidget(EditCode);
  row->addWidget(CBoxBemVisible);
  row->addStretch(1);
  row->addWidget(BtnOk);
  row->addWidget(BtnCancel);
  row->addWidget(BtnHelp);
  outer->addLayout(row);

  PMenuStdTexte = new QMenu(this);
  PMenuStdTexte->setObjectName(QStringLiteral("PMenuStdTexte"));
  PMenuStdTexte->addAction(ActionMarkAll);
  PMenuStdTexte->addAction(ActionInvertMark);
  PMenuStdTexte->addAction(ActionUnmarkAll);
  PMenuBem = new QMenu(this);
  PMenuBem->setObjectName(QStringLiteral("PMenuBem"));
  PMenuBem->addAction(ActionWordWrap);

  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnHelp, &QPushButton::clicked, this, [] {
    ShowInfo(platform::NoHelpFileText(kDlgWaehleStdTextHelpContext));
  });
  connect(LViewStdTexte, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PMenuStdTexte->popup(LViewStdTexte->viewport()->mapToGlobal(p)); });
  connect(MemoBem, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PMenuBem->popup(MemoBem->viewport()->mapToGlobal(p)); });
  connect(ActionWordWrap, &QAction::triggered, this, [this](bool on) { SetWordWrap(on); });
  connect(ActionMarkAll, &QAction::triggered, this, [this] { SetMarks(1); });
  connect(ActionUnmarkAll, &QAction::triggered, this, [this] { SetMarks(0); });
  connect(ActionInvertMark, &QAction::triggered, this, [this] { SetMarks(2); });
  // The action and the check box mirror each other. Switching the remark on refills it, since it
  // is not kept current while hidden.
  connect(ActionBemVisible, &QAction::toggled, this, [this](bool on) {
    CBoxBemVisible->setChecked(on);
    PanelBottom->setVisible(on);
    if (on) ShowBemerkung();
  });
  // Both signals fire only on a change, so setting the action from the box and the box from the
  // action does not loop.
  connect(CBoxBemVisible, &QCheckBox::toggled, ActionBemVisible, &QAction::setChecked);
  connect(LViewAV, &QTreeWidget::currentItemChanged, this, [this] { AVSelected(); });
  connect(LViewStdTexte, &QTreeWidget::currentItemChanged, this, [this] { StdTextSelected(); });
  // Double-click accepts only in single mode, where it picks the text.
  connect(LViewStdTexte, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (!MehrfachAuswahl) accept();
  });
  connect(EditCode, &QLineEdit::textEdited, this, [this] { CodeEdited(); });

  // Settings are read before the panel is shown and before the file is opened, so the saved remark
  // setting decides the panel's visibility.
  ReadSettings();
  CBoxBemVisible->setChecked(ActionBemVisible->isChecked());
  PanelBottom->setVisible(ActionBemVisible->isChecked());
  // -2 opens read-only. BemStatus is 0 on success, otherwise the failure code, and then no remarks
  // are loaded.
  OpenStdBemerkungDatei(-2, BemDatei.data(), BemStatus);

  ActionMarkAll->setEnabled(MehrfachAuswahl);
  ActionUnmarkAll->setEnabled(MehrfachAuswahl);
  ActionInvertMark->setEnabled(MehrfachAuswahl);
  try {
    UpdateAV();
    UpdateStdTexte();
    // An empty work-method list is treated like an exception from the two updates.
    if (!AVListe || AVListe->Count() == 0) throw EKeineArbeitsverfahren(GetLanguageText(943));
  } catch (...) {
    // The dialog is not made: its file is closed here, its settings are not written.
    Schliessen = true;
    if (BemStatus == 0) {
      int result = 0;
      CloseStdBemerkungDatei(BemDatei.data(), result);
    }
    BemStatus = -1;
    throw;
  }
  // A starting code selects its method and text as if typed.
  if (!code.isEmpty()) {
    EditCode->setText(code);
    CodeEdited();
  }
  SetCaptions();
  setProperty("helpContext", kDlgWaehleStdTextHelpContext);
}

// Schliessen makes AVSelected and StdTextSelected return at once from here on. Settings are saved
// and the file closed only when BemStatus is not -1.
tDlgWaehleStdText::~tDlgWaehleStdText() {
  Schliessen = true;
  if (BemStatus != -1) {
    WriteSettings();
    if (BemStatus == 0) {
      int result = 0;
      CloseStdBemerkungDatei(BemDatei.data(), result);
    }
    // An accepted dialog with a selected text makes that text's work method the application's
    // catalogue code. The views can still be read here, because child widgets are deleted only
    // later by QObject's destructor.
    if (result() == QDialog::Accepted && GetSelectedStdText() && StammApp())
      StammApp()->SetKatalogCode(GetSelectedAVCode());
  }
}

void tDlgWaehleStdText::SetCaptions() {
  setWindowTitle(GetLanguageText(976));
  LblAV->setText(GetLanguageText(1381));
  LblStdTexte->setText(GetLanguageText(1382));
  LblCode->setText(GetLanguageText(909));
  CBoxBemVisible->setText(GetLanguageText(1383));
  BtnOk->setText(GetLanguageText(1384));
  BtnCancel->setText(GetLanguageText(1385));
  BtnHelp->setText(GetLanguageText(1386));
  ActionBemVisible->setText(GetLanguageText(1383));
  ActionBemVisible->setToolTip(GetLanguageText(1383));
  ActionInvertMark->setText(GetLanguageText(1429));
  ActionInvertMark->setToolTip(GetLanguageText(1429));
  ActionMarkAll->setText(GetLanguageText(1155));
  ActionMarkAll->setToolTip(GetLanguageText(1430));
  ActionUnmarkAll->setText(GetLanguageText(1431));
  ActionWordWrap->setText(GetLanguageText(1432));
  ActionWordWrap->setToolTip(GetLanguageText(1432));
  LViewAV->setHeaderLabels({GetLanguageText(909), GetLanguageText(916)});
  LViewStdTexte->setHeaderLabels({GetLanguageText(909), GetLanguageText(1433), GetLanguageText(945),
                                  GetLanguageText(946), GetLanguageText(947), GetLanguageText(948),
                                  GetLanguageText(949), GetLanguageText(950)});
}

// TopHeight stays -1 without a saved value, and showEvent then keeps the splitter's own sizes.
// Errors from the settings file are shown and the defaults stay.
void tDlgWaehleStdText::ReadSettings() {
  try {
    std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
    if (!ini) return;
    TopHeight = ini->ReadInteger(kSection, QStringLiteral("TopHeight"), -1);
    SetWordWrap(ini->ReadBool(kSection, QStringLiteral("Zeilenumbruch"), false));
    ActionBemVisible->setChecked(ini->ReadBool(kSection, QStringLiteral("Bemerkung"), true));
  } catch (const Exception& e) {
    ShowError(GetLanguageText(1387) + QStringLiteral("\n\r") + e.Message());
  }
}

void tDlgWaehleStdText::WriteSettings() {
  try {
    std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
    if (!ini) return;
    // The top panel's height is saved; showEvent divides the rest.
    ini->WriteInteger(kSection, QStringLiteral("TopHeight"), PanelTop->height());
    ini->WriteBool(kSection, QStringLiteral("Zeilenumbruch"), ActionWordWrap->isChecked());
    ini->WriteBool(kSection, QStringLiteral("Bemerkung"), ActionBemVisible->isChecked());
  } catch (const Exception& e) {
    ShowError(GetLanguageText(1388) + QStringLiteral("\n\r") + e.Message());
  }
}

// The catalogue is loaded once and kept; later calls only filter it and refill the view.
void tDlgWaehleStdText::UpdateAV() {
  tStammApp* app = StammApp();
  if (!AVListe) {
    AVListe = std::make_unique<tAVListe>(100, 10);
    bool ok = true;
    AVListe->LoadFromFile(app ? app->GetAVKatalogDatei() : QString(), false, ok);
    if (!ok) ShowInfo(GetLanguageText(986));
  }
  // Walks backwards because AtFree removes an entry and shifts the later ones; AtFree takes a
  // 0-based position, GetItem a 1-based one. Art 0 keeps every entry, Art 1 drops methods without
  // an existing standard-text file, and any other Art throws while the list is not empty.
  for (int i = AVListe->Count(); i >= 1; --i) {
    if (Art == 0) continue;
    if (Art != 1)
      throw EDevException(DelphiFormat(GetLanguageText(1389), {Art}), QStringLiteral("tDlgWaehleStdText.UpdateAV"));
    const QString file = app ? app->GetStdTextDatei(AVListe->GetItem(i)->Code) : QString();
    if (file.isEmpty() || !QFile::exists(file)) AVListe->AtFree(i - 1);
  }
  if (AVListe->Count() == 0) {
    if (Art == 0)
      ShowInfo(GetLanguageText(981));
    else
      ShowInfo(GetLanguageText(982) + QStringLiteral("\n\r") + GetLanguageText(Art == 2 ? 984 : Art == 3 ? 985 : 983));
  }
  LViewAV->clear();
  LViewAV->setHeaderHidden(AVListe->Count() == 0);
  QTreeWidgetItem* select = nullptr;
  const QString current = app ? app->GetKatalogCode() : QString();
  for (int i = 1; i <= AVListe->Count(); ++i) {
    const tGrundtext* e = AVListe->GetItem(i);
    auto* item = new QTreeWidgetItem(LViewAV, {e->GetCodeAnzeige(), e->Text});
    item->setData(0, kRole, i);
    // The application's current catalogue code is preselected, otherwise the first row.
    if (!select && !current.isEmpty() && e->Code == current) select = item;
  }
  if (!select) select = LViewAV->topLevelItem(0);
  if (select) {
    // Signals are blocked, so AVSelected does not run here; the constructor calls UpdateStdTexte
    // next.
    const QSignalBlocker block(LViewAV);
    LViewAV->setCurrentItem(select);
  }
}

// Rebuilds the text list for the selected work method; without a selection, a blank code or an
// application the list stays empty.
void tDlgWaehleStdText::UpdateStdTexte() {
  if (Art != 0 && Art != 1)
    throw EDevException(DelphiFormat(GetLanguageText(1389), {Art}), QStringLiteral("tDlgWaehleStdText.UpdateStdTexte"));
  if (!StdTexte)
    StdTexte = std::make_unique<tStandardliste>(100, 10);
  else
    StdTexte->FreeAll();
  const tGrundtext* av = GetSelectedAV();
  if (av && !TrimKatalogText(av->Code).isEmpty() && StammApp()) {
    bool ok = true;
    StdTexte->LoadFromFile(StammApp()->GetStdTextDatei(av->Code), ok);
  }
  // Blocked signals keep StdTextSelected from running for each change; the remark is shown once at
  // the end.
  const QSignalBlocker block(LViewStdTexte);
  LViewStdTexte->clear();
  // Eight columns leave six for EFG values after number and text.
  const int efgColumns = std::min(6, LViewStdTexte->columnCount() - 2);
  for (int i = 1; i <= StdTexte->Count(); ++i) {
    const tStandardtext* t = StdTexte->GetItem(i);
    QStringList columns{t->GetNummerText(), t->Text};
    for (int k = 0; k < efgColumns; ++k) columns << t->EFG[k];
    auto* item = new QTreeWidgetItem(LViewStdTexte, columns);
    item->setData(0, kRole, i);
    if (MehrfachAuswahl) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, Qt::Unchecked);
    }
  }
  // The first text becomes current; with an empty list the current row is cleared.
  LViewStdTexte->setCurrentItem(LViewStdTexte->topLevelItem(0));
  // In the constructor Schliessen is still false, so the first remark shows; the file was opened
  // before.
  if (!Schliessen && ActionBemVisible->isChecked()) ShowBemerkung();
}

void tDlgWaehleStdText::AVSelected() {
  if (Schliessen || !LViewAV->currentItem()) return;
  UpdateStdTexte();
  UpdateCode();
}

void tDlgWaehleStdText::StdTextSelected() {
  if (Schliessen) return;
  if (ActionBemVisible->isChecked()) ShowBemerkung();
  UpdateCode();
}

// The field is not overwritten while the user types in it or while CodeEdited moves the selection,
// so typing is never replaced by the selected text's number.
void tDlgWaehleStdText::UpdateCode() {
  if (EditCode->hasFocus() || InCodeChange) return;
  // Enables Ok in single mode; CodeEdited may disable it again.
  if (!MehrfachAuswahl) BtnOk->setEnabled(true);
  if (const tStandardtext* t = GetSelectedStdText())
    EditCode->setText(t->GetNummerText());
  else if (const tGrundtext* av = GetSelectedAV())
    EditCode->setText(av->Code);
  else
    EditCode->clear();
}

// Matches the typed code, blanks removed, first to a work method by its leading characters, then
// to a standard text by its number.
void tDlgWaehleStdText::CodeEdited() {
  const QString typed = OhneBlanks(EditCode->text());
  if (typed.isEmpty() || InCodeChange) return;
  // InCodeChange stops UpdateCode, which the selection changes below would otherwise run and which
  // would rewrite the field.
  InCodeChange = true;
  if (!MehrfachAuswahl) BtnOk->setEnabled(true);
  tStammApp* app = StammApp();
  // The first GetCodeLaenge characters name the work method: code length 2 and "12345" give "12".
  // With long codes they are packed to the two-character form the list holds.
  QString prefix = typed.left(app ? app->GetCodeLaenge() : 2);
  if (app && app->GetLongCodes()) {
    QString packed;
    ConvertCode4ToCode2(prefix, packed);
    prefix = packed;
  }
  const tGrundtext* av = GetSelectedAV();
  if (!av || av->Code != prefix) {
    QTreeWidgetItem* exact = nullptr;
    QTreeWidgetItem* partial = nullptr;
    // An exact code wins, otherwise the first code starting with the prefix. Making it current
    // runs AVSelected, which reloads the texts.
    for (int i = 0; i < LViewAV->topLevelItemCount() && !exact; ++i) {
      QTreeWidgetItem* item = LViewAV->topLevelItem(i);
      const QString c = AVListe->GetItem(IndexOf(item))->Code;
      if (c == prefix)
        exact = item;
      else if (!partial && c.startsWith(prefix))
        partial = item;
    }
    if (QTreeWidgetItem* found = exact ? exact : partial) {
      LViewAV->setCurrentItem(found);
      LViewAV->scrollToItem(found);
    } else {
      // No method matches: beep and clear both selections with their signals blocked.
      Beep();
      ClearSelection(LViewAV);
      ClearSelection(LViewStdTexte);
    }
  }
  bool found = false;
  QTreeWidgetItem* first = nullptr;
  for (int i = 0; i < LViewStdTexte->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = LViewStdTexte->topLevelItem(i);
    const QString nummer = StdTexte->GetItem(IndexOf(item))->GetNummerText();
    const QString plain = OhneBlanks(nummer);
    // An exact number match also writes the number back in its listed form, blanks included.
    if (plain == typed) {
      LViewStdTexte->setCurrentItem(item);
      LViewStdTexte->scrollToItem(item);
      EditCode->setText(nummer);
      found = true;
      break;
    }
    // The first text whose number starts with the typed code, used only when no exact match
    // exists.
    if (!first && plain.startsWith(typed)) first = item;
  }
  if (!found) {
    if (first) {
      LViewStdTexte->setCurrentItem(first);
      LViewStdTexte->scrollToItem(first);
    } else {
      Beep();
      ClearSelection(LViewStdTexte);
    }
  }
  // In single mode Ok stays enabled only for an exact text match.
  if (!MehrfachAuswahl) BtnOk->setEnabled(found);
  InCodeChange = false;
}

// Reads the remark from the file when the file is open and no remark with text is loaded yet, then
// fills the memo line by line. GetLine drops the CR LF pairs, so the lines are joined with LF
// alone.
void tDlgWaehleStdText::ShowBemerkung() {
  MemoBem->clear();
  tStandardtext* t = GetSelectedStdText();
  if (!t) return;
  if (BemStatus == 0 && (!t->Bemerkung || !t->Bemerkung->HasText())) t->LoadBemerkung(BemDatei.data());
  if (!t->Bemerkung) return;
  QStringList lines;
  for (int i = 1; i <= t->Bemerkung->GetLineCount(); ++i) lines << t->Bemerkung->GetLine(i);
  MemoBem->setPlainText(lines.join(u'\n'));
  MemoBem->verticalScrollBar()->setValue(0);
}

// The vertical bar always shows; the horizontal one only without wrapping.
void tDlgWaehleStdText::SetWordWrap(bool on) {
  ActionWordWrap->setChecked(on);
  MemoBem->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  MemoBem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoBem->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

// Mode 1 checks every row, 0 unchecks every row, 2 inverts each row.
void tDlgWaehleStdText::SetMarks(int mode) {
  for (int i = 0; i < LViewStdTexte->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = LViewStdTexte->topLevelItem(i);
    const bool on = mode == 2 ? item->checkState(0) != Qt::Checked : mode == 1;
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  }
}

// Iterator is the next row to test and moves past each checked row returned, so repeated calls
// walk the checked rows in view order. Single mode returns nothing.
tStandardtext* tDlgWaehleStdText::NextChecked() {
  if (!MehrfachAuswahl) return nullptr;
  while (Iterator < LViewStdTexte->topLevelItemCount()) {
    QTreeWidgetItem* item = LViewStdTexte->topLevelItem(Iterator++);
    if (item->checkState(0) == Qt::Checked) return StdTexte->GetItem(IndexOf(item));
  }
  return nullptr;
}

tStandardtext* tDlgWaehleStdText::GetFirstSelected() {
  Iterator = 0;
  return NextChecked();
}

tStandardtext* tDlgWaehleStdText::GetNextSelected() { return NextChecked(); }

// Each returns a copy made by CopyStandardtext from the same walk, owned by the caller.
std::unique_ptr<tStandardtext> tDlgWaehleStdText::GetFirstSelectedCopy() { return CopyStandardtext(GetFirstSelected()); }

std::unique_ptr<tStandardtext> tDlgWaehleStdText::GetNextSelectedCopy() { return CopyStandardtext(GetNextSelected()); }

tGrundtext* tDlgWaehleStdText::GetSelectedAV() const {
  QTreeWidgetItem* item = LViewAV->currentItem();
  // A current row that is not also selected counts as no choice, as after ClearSelection.
  if (!item || !item->isSelected() || !AVListe) return nullptr;
  return AVListe->GetItem(IndexOf(item));
}

QString tDlgWaehleStdText::GetSelectedAVCode() const {
  const tGrundtext* av = GetSelectedAV();
  return av ? av->Code : QString();
}

tStandardtext* tDlgWaehleStdText::GetSelectedStdText() const {
  QTreeWidgetItem* item = LViewStdTexte->currentItem();
  if (!item || !item->isSelected() || !StdTexte) return nullptr;
  return StdTexte->GetItem(IndexOf(item));
}

// Signals are blocked so clearing does not run AVSelected or StdTextSelected.
void tDlgWaehleStdText::ClearSelection(QTreeWidget* view) {
  const QSignalBlocker block(view);
  view->clearSelection();
  view->setCurrentItem(nullptr);
}

void tDlgWaehleStdText::Beep() {
  if (OnBeep) OnBeep();
}

bool tDlgWaehleStdText::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LViewStdTexte && MehrfachAuswahl && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    // Space toggles the current text and moves on to the next one.
    if (QTreeWidgetItem* item = LViewStdTexte->currentItem()) {
      item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
      const int next = LViewStdTexte->indexOfTopLevelItem(item) + 1;
      // On the last row the check still toggles but the current row stays.
      if (next < LViewStdTexte->topLevelItemCount()) {
        LViewStdTexte->setCurrentItem(LViewStdTexte->topLevelItem(next));
        LViewStdTexte->scrollToItem(LViewStdTexte->topLevelItem(next));
      }
    }
    // Returning true consumes the key, so the view never gets this Space press.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Applies the saved top height once the splitter has real sizes. With a total of 400 and TopHeight
// 120 the rest of 280 gives 140 to the list and 140 to the remark, or all 280 to the list when the
// remark is hidden.
void tDlgWaehleStdText::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  PanelBottom->setVisible(ActionBemVisible->isChecked());
  if (TopHeight > 0) {
    QList<int> sizes = SplitterTop->sizes();
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    if (sizes.size() == 3 && total > 0) {
      const int rest = std::max(total - TopHeight, 0);
      sizes[0] = TopHeight;
      const int bottom = PanelBottom->isVisible() ? rest / 2 : 0;
      sizes[1] = rest - bottom;
      sizes[2] = bottom;
      SplitterTop->setSizes(sizes);
    }
  }
  FitColumns();
}

void tDlgWaehleStdText::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitColumns();
  // At least 80 pixels stay below the top panel, the splitter and the remark panel.
  QList<int> sizes = SplitterTop->sizes();
  if (sizes.size() == 3) {
    // Back panel 300, top 200, handle 5 and remark 50 leave 45 free; the top gives min(35, 120) =
    // 35 pixels to the list.
    const int used = sizes[0] + SplitterTop->handleWidth() + (PanelBottom->isVisible() ? sizes[2] : 0);
    const int free = PanelBack->height() - used;
    if (free < kMinUnten && sizes[0] > kMinUnten) {
      sizes[1] += std::min(kMinUnten - free, sizes[0] - kMinUnten);
      sizes[0] -= std::min(kMinUnten - free, sizes[0] - kMinUnten);
      SplitterTop->setSizes(sizes);
    }
  }
}

// Gives the text column of each list the width left after the other columns and a scroll bar. When
// the room is short by more than 2 pixels the width is left alone; otherwise it is at least 0.
void tDlgWaehleStdText::FitColumns() {
  const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int avWidth = LViewAV->viewport()->width() - LViewAV->columnWidth(0) - scroll;
  if (avWidth >= -2) LViewAV->setColumnWidth(1, std::max(avWidth, 0));
  int others = 0;
  for (int c = 0; c < LViewStdTexte->columnCount(); ++c)
    if (c != 1) others += LViewStdTexte->columnWidth(c);
  const int textWidth = LViewStdTexte->viewport()->width() - others - scroll;
  if (textWidth >= -2) LViewStdTexte->setColumnWidth(1, std::max(textWidth, 0));
}
