/*
 * Builds and runs the read-only record-manager settings dialog. The constructor creates every
 * widget in code, wires the export action, the show-all box, the close button and the server test,
 * stacks them in a vertical layout, and then fills both lists. FillKeys reads the key into lines_,
 * and ShowLines renders lines_ with the flagged lines highlighted. The export writes the rows in
 * displayed order as code-page text. Errors in reading, exporting or opening the dialog are caught
 * and shown as messages instead of propagating.
 */
#include "dataengine/ui/dlgbtrvinfo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <memory>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/text/codepage.h"
#include "base/text/delphiformat.h"
#include "frame/breloxapp.h"
#include "frame/colors.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/safefile.h"

namespace {

// The form's minimum size of 340 x 370 includes the window frame (4 pixels each side and the
// caption): the client may not shrink below its initial 332 x 341.
constexpr int kClientWidth = 332;
constexpr int kClientHeight = 341;

// A row of the list; rows compare by name without regard to case, whatever the column.
class KeyItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Qt calls this when it sorts. Because it always compares column 0 without case, any sort orders
  // rows by name, e.g. "abc" comes before "Bcd".
  bool operator<(const QTreeWidgetItem& other) const override {
    return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
  }
};

QString ExceptionText(const std::exception& e) {
  // Program exceptions supply their own message; any other standard exception falls back to
  // what(), read as UTF-8.
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return QString::fromUtf8(e.what());
}

}  // namespace

tDlgBtrvInfo::tDlgBtrvInfo(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("DlgBtrvInfo"));
  setWindowTitle(QStringLiteral("Btrieve Einstellungen"));

  ActionExport = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                             QStringLiteral("Einstellungen exportieren"), this);
  ActionExport->setObjectName(QStringLiteral("ActionExport"));
  ActionExport->setToolTip(QStringLiteral("Einstellungen exportieren"));
  connect(ActionExport, &QAction::triggered, this, &tDlgBtrvInfo::ActionExportExecute);

  ToolBar = new QToolBar(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  TBtnExport = new QToolButton(ToolBar);
  TBtnExport->setObjectName(QStringLiteral("TBtnExport"));
  // The button takes its icon, text, tooltip and trigger from the action, so only the action is
  // connected.
  TBtnExport->setDefaultAction(ActionExport);
  TBtnExport->setAutoRaise(true);
  ToolBar->addWidget(TBtnExport);

  VTKeys = new QTreeWidget(this);
  VTKeys->setObjectName(QStringLiteral("VTKeys"));
  VTKeys->setColumnCount(2);
  VTKeys->setHeaderLabels({QStringLiteral("Schlüssel"), QStringLiteral("Wert")});
  VTKeys->setRootIsDecorated(false);
  VTKeys->setSelectionBehavior(QAbstractItemView::SelectRows);
  VTKeys->setSelectionMode(QAbstractItemView::SingleSelection);
  VTKeys->setAllColumnsShowFocus(true);
  VTKeys->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QHeaderView* header = VTKeys->header();
  header->setSectionsMovable(true);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setStretchLastSection(false);
  // Initial widths only. The last section does not stretch, so the columns keep these widths until
  // the user drags them.
  VTKeys->setColumnWidth(0, 218);
  VTKeys->setColumnWidth(1, 100);

  CBoxAll = new QCheckBox(QStringLiteral("alle Schlüssel anzeigen"), this);
  CBoxAll->setObjectName(QStringLiteral("CBoxAll"));
  connect(CBoxAll, &QCheckBox::clicked, this, &tDlgBtrvInfo::CBoxAllClick);

  BevelSep1 = new QFrame(this);
  BevelSep1->setObjectName(QStringLiteral("BevelSep1"));
  BevelSep1->setFrameShape(QFrame::HLine);
  BevelSep1->setFrameShadow(QFrame::Sunken);

  BtnClose = new QPushButton(QStringLiteral("Schließen"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setDefault(true);
  // Close ends the dialog through reject, the same result as Esc.
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

  LblServers = new QLabel(QStringLiteral("Ordner auf einem Datenbankserver:"), this);
  LblServers->setObjectName(QStringLiteral("LblServers"));
  VTServers = new QTreeWidget(this);
  VTServers->setObjectName(QStringLiteral("VTServers"));
  VTServers->setColumnCount(3);
  VTServers->setHeaderLabels({QStringLiteral("Ordner"), QStringLiteral("Verbindung"), QStringLiteral("Hinweis")});
  VTServers->setRootIsDecorated(false);
  VTServers->setSelectionBehavior(QAbstractItemView::SelectRows);
  VTServers->setSelectionMode(QAbstractItemView::SingleSelection);
  VTServers->setEditTriggers(QAbstractItemView::NoEditTriggers);
  BtnTestServer = new QPushButton(QStringLiteral("Verbindung testen"), this);
  BtnTestServer->setObjectName(QStringLiteral("BtnTestServer"));
  // Not auto-default, so Enter still goes to the close button and does not start a connection
  // test.
  BtnTestServer->setAutoDefault(false);
  connect(BtnTestServer, &QPushButton::clicked, this, &tDlgBtrvInfo::BtnTestServerClick);
  LblServerResult = new QLabel(this);
  LblServerResult->setObjectName(QStringLiteral("LblServerResult"));
  LblServerResult->setWordWrap(true);
  LblServerResult->setTextInteractionFlags(Qt::TextSelectableByMouse);

  SaveDialog = new QFileDialog(this);
  SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
  SaveDialog->setWindowTitle(QStringLiteral("Einstellungen exportieren"));
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setFileMode(QFileDialog::AnyFile);
  SaveDialog->setDefaultSuffix(QStringLiteral("txt"));
  SaveDialog->setNameFilters({QStringLiteral("Textdateien (*.txt)"), QStringLiteral("Alle Dateien (*.*)")});
  // Saving over an existing file asks for confirmation first.
  SaveDialog->setOption(QFileDialog::DontConfirmOverwrite, false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 0, 4, 6);
  layout->addWidget(ToolBar);
  layout->addWidget(VTKeys, 1);
  layout->addWidget(CBoxAll);
  layout->addWidget(LblServers);
  layout->addWidget(VTServers);
  auto* test = new QHBoxLayout;
  test->addWidget(BtnTestServer);
  test->addWidget(LblServerResult, 1);
  layout->addLayout(test);
  layout->addWidget(BevelSep1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BtnClose);
  layout->addLayout(buttons);

  // The dialog is resized and then floored at the same size, so it opens at its smallest size and
  // can only grow.
  resize(kClientWidth, kClientHeight);
  setMinimumSize(kClientWidth, kClientHeight);

  // Keys first, then servers. FillServers hides the whole server part when no folder is kept on a
  // server.
  FillKeys();
  FillServers();
}

void tDlgBtrvInfo::FillServers() {
  // Rebuilt from the current folder list on each call.
  VTServers->clear();
  // A connection over the network that its setting lets go unencrypted is marked as such.
  for (const auto& [folder, connection] : platform::recordmanager::ServerFolders()) {
    const bool plain = platform::recordmanager::ConnectionUnencrypted(connection);
    auto* row = new QTreeWidgetItem(VTServers, {folder, platform::recordmanager::ConnectionForDisplay(connection),
                                                plain ? QStringLiteral("Verbindung unverschlüsselt") : QString()});
    if (plain) row->setForeground(2, QBrush(Qt::red));
  }
  // The first folder is preselected so the test button has a row to act on. With no folder, all
  // four server widgets are hidden together.
  const bool any = VTServers->topLevelItemCount() > 0;
  if (any) VTServers->setCurrentItem(VTServers->topLevelItem(0));
  for (QWidget* w : {static_cast<QWidget*>(LblServers), static_cast<QWidget*>(VTServers),
                     static_cast<QWidget*>(BtnTestServer), static_cast<QWidget*>(LblServerResult)})
    w->setVisible(any);
}

void tDlgBtrvInfo::BtnTestServerClick() {
  const QTreeWidgetItem* item = VTServers->currentItem();
  // With no row selected, nothing is tested.
  if (!item) return;
  // The stored connection, not the shown one: a password never reaches the list.
  QString connection;
  // The folder is matched by its shown name; if several rows match, the last one wins.
  for (const auto& [folder, stored] : platform::recordmanager::ServerFolders())
    if (folder == item->text(0)) connection = stored;
  QString message;
  // The wait cursor covers the blocking test and is restored before the result is shown.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = platform::recordmanager::TestServerConnection(connection, &message);
  QApplication::restoreOverrideCursor();
  // On success the server's message is shown alone; on failure the same message gets a prefix.
  LblServerResult->setText(ok ? message : QStringLiteral("Verbindung fehlgeschlagen: ") + message);
}

void tDlgBtrvInfo::FillKeys() {
  // The free function ::FillKeys fills lines_. On an exception the read error is shown and
  // ShowLines still runs, so whatever lines_ holds is displayed.
  try {
    ::FillKeys(lines_, CBoxAll->isChecked());
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler beim Auslesen der Registrierungsdatenbank.\r") + ExceptionText(e));
  }
  ShowLines();
}

void tDlgBtrvInfo::ShowLines() {
  // Sorting is off while rows are inserted; otherwise each row would be placed by sort order as it
  // is added, and the five lines would lose their order.
  VTKeys->setSortingEnabled(false);
  VTKeys->clear();
  // One brush from colour index 1 serves every highlighted cell in both columns.
  const QBrush highlight(ColorRefToQColor(GetIndexColor(1)));
  for (const tKeyInfo& line : lines_) {
    auto* item = new KeyItem(VTKeys, {line.Name, line.Value});
    if (line.Highlight)
      for (int column = 0; column < 2; ++column) item->setBackground(column, highlight);
  }
  // Every value of the key appears sorted by name; the five lines keep their order.
  if (CBoxAll->isChecked()) {
    // Sorted once by name, and sorting is then left on so that header clicks re-sort.
    VTKeys->sortByColumn(0, Qt::AscendingOrder);
    VTKeys->setSortingEnabled(true);
  }
}

void tDlgBtrvInfo::CBoxAllClick() {
  try {
    // FillKeys reports its own read errors; this catch handles anything thrown outside that, such
    // as while rendering.
    FillKeys();
  } catch (const std::exception& e) {
    ShowError(ExceptionText(e));
  }
}

void tDlgBtrvInfo::ActionExportExecute() {
  try {
    // Cancelling, or closing with no file chosen, ends the export without a message.
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return;
    const QString fileName = SaveDialog->selectedFiles().constFirst();
    QByteArray text;
    for (int i = 0; i < VTKeys->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = VTKeys->topLevelItem(i);
      // Each row becomes name;value in the order the list shows, converted to the ANSI code page
      // with CR LF after it. For example, the row (Cache, 4096) is written as Cache;4096.
      text += UnicodeToAnsi(DelphiFormat(QStringLiteral("%S;%S"), {item->text(0), item->text(1)}));
      text += "\r\n";
    }
    // A nonzero system error code is thrown as an exception, so the catch below reports it with
    // the export prefix.
    if (const int error = platform::WriteFileSafely(fileName, text))
      throw Exception(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden (%2).")
                          .arg(fileName, qt_error_string(error)));
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler beim Exportieren der Einstellungen.\r") + ExceptionText(e));
  }
}

void tDlgBtrvInfo::showEvent(QShowEvent* event) {
  // The font is adjusted only when the application object exists, and this happens before the base
  // show.
  if (BreloxApp()) BreloxApp()->AdjustFormFont(this);
  QDialog::showEvent(event);
}

void ShowBtrvInfoDialog() {
  try {
    // The unique_ptr frees the dialog when the modal run ends or throws. Without an application
    // object, the dialog has no owner.
    auto dlg = std::make_unique<tDlgBtrvInfo>(BreloxApp() ? BreloxApp()->GetMainForm() : nullptr);
    dlg->exec();
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Btrieve Einstellungen).\r") + ExceptionText(e));
  }
}
