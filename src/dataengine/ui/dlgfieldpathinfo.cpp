/*
 * Builds the five-page field-path information dialog at fixed geometry and fills it once from the
 * path. Small helpers create a page, a read-only labelled edit, a disabled check box and a list
 * with a hidden header at given coordinates. The constructor places every control and then calls
 * Fill. Fill asks the path for its count, text, first class, end field, data type, and list and
 * parent fields. Nothing is written back to the path.
 */
#include "dataengine/ui/dlgfieldpathinfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "platform/messagepresenter.h"

namespace {

QWidget* AddPage(QTabWidget* tabs, const char* name, const QString& caption) {
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(name));
  tabs->addTab(page, caption);
  return page;
}

QLineEdit* AddEdit(QWidget* page, const char* name, const QString& label, int y, int width) {
  auto* l = new QLabel(label, page);
  // Label and edit share the row y; the label sits 3 pixels lower so it lines up with the edit's
  // text.
  l->setGeometry(8, y + 3, 90, 16);
  auto* e = new QLineEdit(page);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(64, y, width, 21);
  e->setReadOnly(true);
  // Read-only edits take the button colour so they look like display fields.
  e->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
  return e;
}

QCheckBox* AddCheck(QWidget* page, const char* name, const QString& caption, int x, int y) {
  auto* c = new QCheckBox(caption, page);
  c->setObjectName(QString::fromLatin1(name));
  c->setGeometry(x, y, 130, 17);
  // Disabled, because the boxes only show states of the path.
  c->setEnabled(false);
  return c;
}

QTreeWidget* AddList(QWidget* page, const char* name, const QStringList& columns, QRect geo) {
  auto* v = new QTreeWidget(page);
  v->setObjectName(QString::fromLatin1(name));
  v->setGeometry(geo);
  v->setRootIsDecorated(false);
  // One column per header name given.
  v->setColumnCount(static_cast<int>(columns.size()));
  v->setHeaderLabels(columns);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->header()->setSectionsClickable(false);
  // Headers start hidden; Fill shows them only when the list has rows.
  v->setHeaderHidden(true);
  return v;
}

void AddRow(QTreeWidget* view, const QStringList& cells) {
  auto* item = new QTreeWidgetItem(view);
  // Column i gets cells[i]; if fewer cells are given than columns, the rest stay empty.
  for (int i = 0; i < cells.size(); ++i) item->setText(i, cells[i]);
}

}  // namespace

tDlgFieldPathInfo::tDlgFieldPathInfo(tFieldPath* path, QWidget* parent)
    : QDialog(parent), Path(path) {
  setObjectName(QStringLiteral("tDlgFieldPathInfo"));
  setWindowTitle(QStringLiteral("Informationen Datenfeldpfad"));
  // Fixed size, because every control is placed at absolute coordinates.
  setFixedSize(417, 179);

  BtnClose = new QPushButton(QStringLiteral("Schließen"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setGeometry(336, 152, 75, 25);
  BtnClose->setDefault(true);
  // Close accepts the dialog.
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);

  PageCtrl = new QTabWidget(this);
  PageCtrl->setObjectName(QStringLiteral("PageCtrl"));
  PageCtrl->setGeometry(8, 8, 401, 137);

  QWidget* p = AddPage(PageCtrl, "TSheetPath", QStringLiteral("Allgemein"));
  EditCount = AddEdit(p, "EditCount", QStringLiteral("Einträge"), 8, 60);
  EditPath = AddEdit(p, "EditPath", QStringLiteral("Pfad"), 36, 321);
  p = AddPage(PageCtrl, "TSheetFirstClassInfo", QStringLiteral("erste Klasseninfo"));
  EditFirstClassID = AddEdit(p, "EditFirstClassID", QStringLiteral("ID"), 8, 80);
  EditFirstClassInfo = AddEdit(p, "EditFirstClassInfo", QStringLiteral("Name"), 36, 250);
  p = AddPage(PageCtrl, "TSheetClassField", QStringLiteral("Datenfeld"));
  CBoxClassFieldOk = AddCheck(p, "CBoxClassFieldOk", QStringLiteral("IsOk"), 64, 8);
  EditClassField = AddEdit(p, "EditClassField", QStringLiteral("Name"), 32, 250);
  EditClassFieldDataTyp = AddEdit(p, "EditClassFieldDataTyp", QStringLiteral("Datentyp"), 60, 150);
  p = AddPage(PageCtrl, "TSheetListFields", QStringLiteral("Listenfelder"));
  CBoxInList = AddCheck(p, "CBoxInList", QStringLiteral("InList"), 8, 8);
  CBoxInListFixOnly = AddCheck(p, "CBoxInListFixOnly", QStringLiteral("InList[FixOnly]"), 8, 30);
  EditListFieldCount = AddEdit(p, "EditListFieldCount", QStringLiteral("Anzahl"), 56, 60);
  LViewListFields = AddList(p, "LViewListFields", {QStringLiteral("Name"), QStringLiteral("Index")},
                            QRect(150, 6, 240, 98));
  p = AddPage(PageCtrl, "TSheetParentFields", QStringLiteral("Elternfelder"));
  CBoxInParent = AddCheck(p, "CBoxInParent", QStringLiteral("InParent"), 8, 8);
  EditParentFieldCount = AddEdit(p, "EditParentFieldCount", QStringLiteral("Anzahl"), 34, 60);
  LViewParentFields =
      AddList(p, "LViewParentFields", {QStringLiteral("Name")}, QRect(150, 6, 240, 98));

  // Filled before the first page is selected, so the dialog opens on Allgemein with its data in
  // place.
  Fill();
  PageCtrl->setCurrentIndex(0);
}

void tDlgFieldPathInfo::Fill() {
  LViewListFields->clear();
  LViewParentFields->clear();
  if (Path) {
    // List and parent fields are numbered from 1 to their count, with 1 as the first argument. A
    // null field is skipped, so a list can hold fewer rows than the count on its page; e.g. a
    // count of 3 with field 2 null gives 2 rows.
    for (int n = 1; n <= Path->GetListFieldCount(); ++n)
      if (tBasicClassField* f = Path->ListField(1, n))
        AddRow(LViewListFields, {f->GetCaption(), QString::number(Path->ListIndex(1, n))});
    for (int n = 1; n <= Path->GetParentFieldCount(); ++n)
      if (tBasicClassField* f = Path->ParentField(1, n)) AddRow(LViewParentFields, {f->GetCaption()});

    EditCount->setText(QString::number(Path->Count()));
    QString text;
    Path->GetPathText(QStringLiteral("."), true, text);
    EditPath->setText(text);
    EditFirstClassID->setText(QString::number(Path->FirstClassID));
    tClassInfo* first = Path->GetFirstClassInfo();
    // A null class info, or below a null field, leaves its edit empty.
    EditFirstClassInfo->setText(first ? first->GetName() : QString());
    CBoxClassFieldOk->setChecked(Path->IsOk());
    tBasicClassField* field = Path->GetClassField();
    EditClassField->setText(field ? field->GetCaption() : QString());
    EditClassFieldDataTyp->setText(GetDataTypeName(Path->GetDataType()));
    // InList is asked once with false and once with true, and each answer fills one of the two
    // boxes.
    CBoxInList->setChecked(Path->InList(false));
    CBoxInListFixOnly->setChecked(Path->InList(true));
    EditListFieldCount->setText(QString::number(Path->GetListFieldCount()));
    CBoxInParent->setChecked(Path->InParent());
    EditParentFieldCount->setText(QString::number(Path->GetParentFieldCount()));
  }
  // An empty list shows no header. When Path is null, every list is empty.
  LViewListFields->setHeaderHidden(LViewListFields->topLevelItemCount() == 0);
  LViewParentFields->setHeaderHidden(LViewParentFields->topLevelItemCount() == 0);
  // "Name" fits its contents, "Index" its header.
  LViewListFields->resizeColumnToContents(0);
  LViewParentFields->resizeColumnToContents(0);
}

void tDlgFieldPathInfo::showEvent(QShowEvent* e) {
  // The form is adjusted before the base show event.
  platform::adjustForm(this);
  QDialog::showEvent(e);
}

// Only Exception is caught here; its message follows the prefix after LF CR, and other exceptions
// pass on to the caller.
void ShowFieldPathInfo(tFieldPath* path) {
  try {
    tDlgFieldPathInfo dlg(path, QApplication::activeWindow());
    dlg.exec();
  } catch (const Exception& e) {
    ShowError(QStringLiteral("fehler bei der Anzeige des Dialogs (Informationen Datenfeldpfad).\n\r") +
              e.Message());
  }
}
