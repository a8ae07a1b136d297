/*
 * Lists the data-entry sheet print layouts of one form class and previews the chosen one for a
 * sheet that the caller keeps. The constructor fills the list from the class dictionary, with each
 * row holding its tFormularVersion pointer under kVersionRole. It then selects the version number
 * stored in the settings, and Print is enabled only while a row is selected. Print builds a print
 * job for that version and closes the dialog as Accepted when the preview reports printing. The
 * destructor stores the selected version number, whichever way the dialog closed.
 */
#include "reports/ui/dlgformularerfassbogen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "base/lang/messages.h"
#include "base/settings/breloxinifile.h"
#include "base/stream/exceptions.h"
#include "base/ui/formini.h"
#include "dataengine/classdictionary.h"
#include "dataengine/formularclasslist.h"
#include "dataengine/forms/formularclass.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/forms/formularversion.h"
#include "dataengine/sheets/erfbgprinting.h"
#include "frame/breloxapp.h"

namespace {

const QString kSection = QString::fromLatin1(kDlgFormularErfassbogenSection);
const QString kKey = QStringLiteral("Version");
const QString kCR = QStringLiteral("\r");
// Custom role that holds the row's version pointer beside the display text of column 0.
constexpr int kVersionRole = Qt::UserRole + 1;

// The entries' picture: a small sheet with lines.
QIcon SheetIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(2, 1, 11, 13);
  // Draws lines at y 4, 7 and 10; the loop stops before 13 because the limit is 11.
  for (int y = 4; y <= 11; y += 3) p.drawLine(4, y, 11, y);
  return QIcon(pixmap);
}

struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { Release(); }
  void Release() {
    // Only the first call restores the cursor; later calls and the destructor see active as false
    // and skip it.
    if (active) QApplication::restoreOverrideCursor();
    active = false;
  }
  bool active = true;
};

}  // namespace

tDlgFormularErfassbogen::tDlgFormularErfassbogen(uint16_t classNo, tErfassbogen* sheet, QWidget* parent)
    : QDialog(parent), ClassNo(classNo), Sheet(sheet) {
  // Without a sheet nothing could be printed.
  if (!sheet)
    throw EDevException(QStringLiteral("Ungültige Erfaßbogeninstanz."), QStringLiteral("tDlgFormularErfassbogen.Create"));
  setObjectName(QStringLiteral("DlgFormularErfassbogen"));
  setWindowTitle(QStringLiteral("Erfaßbogenausdruck (benutzerdefiniert)"));
  setMinimumSize(310, 250);
  resize(360, 280);
  new TFormIni(this);

  auto* layout = new QVBoxLayout(this);
  LblCaption = new QLabel(QStringLiteral("Druckausgabeversion"), this);
  LblCaption->setObjectName(QStringLiteral("LblCaption"));
  LblCaption->setFrameShape(QFrame::Panel);
  LblCaption->setFrameShadow(QFrame::Raised);
  layout->addWidget(LblCaption);

  LViewVersions = new QTreeWidget(this);
  LViewVersions->setObjectName(QStringLiteral("LViewVersions"));
  LViewVersions->setColumnCount(2);
  LViewVersions->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Formulartyp")});
  LViewVersions->setRootIsDecorated(false);
  LViewVersions->setSelectionBehavior(QAbstractItemView::SelectRows);
  LViewVersions->setSelectionMode(QAbstractItemView::SingleSelection);
  LViewVersions->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LViewVersions->header()->setSectionsClickable(false);
  LViewVersions->setColumnWidth(0, 170);
  layout->addWidget(LViewVersions, 1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  BtnPrint = new QPushButton(QStringLiteral("Drucken"), this);
  BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
  BtnPrint->setDefault(true);
  BtnClose = new QPushButton(QStringLiteral("Schließen"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  buttons->addWidget(BtnPrint);
  buttons->addWidget(BtnClose);
  layout->addLayout(buttons);

  connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  // Connected before the list is filled and the stored version selected, so that selection already
  // updates Print.
  connect(LViewVersions, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateControls(); });

  // Every version of the class whose type prints data-entry sheets, in the dictionary's order.
  tFormularVersionLines lines;
  // Without a dictionary or its form class list, the list stays empty and Print stays disabled.
  if (ClassDictionary && ClassDictionary->FormularClasses)
    ClassDictionary->FormularClasses->FillVersionList(&lines, ClassNo, kFormularKindErfassbogen, false, false);
  const QIcon icon = SheetIcon();
  for (const auto& line : lines) {
    auto* item = new QTreeWidgetItem(LViewVersions);
    item->setText(0, line.first);
    // Column 1 shows the name of the owning form type, or stays empty when the version has no
    // owner.
    item->setText(1, line.second && line.second->Owner ? line.second->Owner->Name : QString());
    item->setIcon(0, icon);
    // The pointer is stored untyped; SelectedVersion casts it back, so the dictionary's version
    // objects must outlive the dialog.
    item->setData(0, kVersionRole, QVariant::fromValue<void*>(line.second));
  }
  ReadSettings();
  // Called explicitly because a stored number that matches no row selects nothing and emits no
  // selection signal.
  UpdateControls();
}

// The list still exists here because Qt deletes child widgets only after this body, so the
// selection can still be read.
tDlgFormularErfassbogen::~tDlgFormularErfassbogen() { WriteSettings(); }

tFormularVersion* tDlgFormularErfassbogen::SelectedVersion() const {
  const QList<QTreeWidgetItem*> selected = LViewVersions->selectedItems();
  // With single selection at most one row is selected, and first() takes it.
  if (selected.isEmpty()) return nullptr;
  return static_cast<tFormularVersion*>(selected.first()->data(0, kVersionRole).value<void*>());
}

void tDlgFormularErfassbogen::UpdateControls() { BtnPrint->setEnabled(SelectedVersion() != nullptr); }

void tDlgFormularErfassbogen::BtnPrintClick() {
  tFormularVersion* version = SelectedVersion();
  if (!version) return;
  try {
    const tFormularType* type = version->Owner;
    // The class number comes from the owner of the version's type when that chain exists;
    // otherwise it is the number the dialog was opened with.
    const uint16_t classNo = type && type->Owner ? type->Owner->ClassID : ClassNo;
    std::unique_ptr<tFormularErfbgPrinting> job = CreateFormularErfbgPrinting(
        classNo, type ? type->Name : QString(), version->VersionNo, Sheet, 1);
    const bool printed = job->Preview();
    // The job is destroyed before the dialog is accepted.
    job.reset();
    // A preview answering false keeps the dialog open.
    if (printed) accept();
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler bei der Druckaufbereitung.") + kCR + e.Message());
  }
}

void tDlgFormularErfassbogen::ReadSettings() {
  try {
    std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
    // Version 1 is assumed when there is no settings file or no key. Example: a stored 3 selects
    // the first row whose version number is 3, and rows with other numbers are skipped.
    const int stored = ini ? ini->ReadInteger(kSection, kKey, 1) : 1;
    for (int i = 0; i < LViewVersions->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = LViewVersions->topLevelItem(i);
      auto* version = static_cast<tFormularVersion*>(item->data(0, kVersionRole).value<void*>());
      // The first match wins when several rows share a version number.
      if (version && version->VersionNo == stored) {
        // Together these make the row current and selected, and scroll it into view.
        LViewVersions->setCurrentItem(item);
        item->setSelected(true);
        LViewVersions->scrollToItem(item);
        break;
      }
    }
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Lesen der Einstellungen.") + kCR + e.Message());
  }
}

void tDlgFormularErfassbogen::WriteSettings() {
  try {
    std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
    if (!ini) return;
    const tFormularVersion* version = SelectedVersion();
    // Without a selection 1 is written, the same as the default used when reading.
    ini->WriteInteger(kSection, kKey, version ? version->VersionNo : 1);
    ini->UpdateFile();
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Speichern der Einstellungen.") + kCR + e.Message());
  }
}

void tDlgFormularErfassbogen::showEvent(QShowEvent* event) {
  // Font adjustment runs before the base show event.
  if (tBreloxApp* app = BreloxApp()) app->AdjustFormFont(this);
  QDialog::showEvent(event);
}

bool ShowFormularErfassbogenDialog(uint16_t classNo, tErfassbogen* sheet, QWidget* parent) {
  // The cursor is released before exec, so the modal dialog and any error message show the normal
  // cursor.
  WaitCursor cursor;
  try {
    tDlgFormularErfassbogen dialog(classNo, sheet, parent);
    cursor.Release();
    // True only when BtnPrintClick accepted the dialog after the preview printed.
    return dialog.exec() == QDialog::Accepted;
  } catch (const Exception& e) {
    cursor.Release();
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Erfaßbogendruckausgabe).") + kCR + e.Message());
    return false;
  }
}
