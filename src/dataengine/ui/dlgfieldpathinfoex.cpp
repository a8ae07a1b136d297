/*
 * Shows a field path as a tree with one node per step under its first class. Each node has an icon
 * for its field kind. Beside the full path text, an image shows the kind of the end field. A
 * context menu toggles the extended labels or opens the five-page dialog. The constructor builds
 * the widgets at fixed positions. BuildPathTree fills the tree from the path and runs again
 * whenever the extended action toggles. resizeEvent moves the controls as if they were anchored.
 */
#include "dataengine/ui/dlgfieldpathinfoex.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/ui/formini.h"
#include "dataengine/formroutines.h"
#include "dataengine/ui/dlgfieldpathinfo.h"
#include "dataengine/ui/fieldpathimages.h"
#include "platform/messagepresenter.h"

namespace {

// Roles that keep each node's normal and selected image index in its item data, beside the icon
// built from them.
constexpr int kImageRole = Qt::UserRole;
constexpr int kSelectedImageRole = Qt::UserRole + 1;

QTreeWidgetItem* AddNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text,
                         int image, int selectedImage) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
  item->setText(0, text);
  item->setData(0, kImageRole, image);
  item->setData(0, kSelectedImageRole, selectedImage);
  // One icon, with the selected image added for Selected mode, so a node's picture changes when it
  // is selected.
  QIcon icon(FieldPathImage(image));
  icon.addPixmap(FieldPathImage(selectedImage), QIcon::Selected);
  item->setIcon(0, icon);
  return item;
}

}  // namespace

tDlgFieldPathInfoEx::tDlgFieldPathInfoEx(tFieldPath* path, bool extended, QWidget* parent)
    : QDialog(parent), Path(path) {
  setObjectName(QStringLiteral("tDlgFieldPathInfoEx"));
  setWindowTitle(QStringLiteral("Informationen Datenfeldpfad"));
  resize(328, 233);
  setMinimumSize(252, 233);

  TViewPath = new QTreeWidget(this);
  TViewPath->setObjectName(QStringLiteral("TViewPath"));
  TViewPath->setGeometry(5, 5, 317, 145);
  TViewPath->setHeaderHidden(true);
  TViewPath->setIndentation(19);
  TViewPath->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TViewPath->setContextMenuPolicy(Qt::CustomContextMenu);

  ImageField = new QLabel(this);
  ImageField->setObjectName(QStringLiteral("ImageField"));
  ImageField->setGeometry(5, 159, 21, 21);
  EditPath = new QLineEdit(this);
  EditPath->setObjectName(QStringLiteral("EditPath"));
  // The height comes from the edit's own size hint, and resizeEvent keeps it.
  EditPath->setGeometry(30, 159, 292, EditPath->sizeHint().height());
  EditPath->setReadOnly(true);
  EditPath->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
  BevSep = new QFrame(this);
  BevSep->setObjectName(QStringLiteral("BevSep"));
  BevSep->setFrameShape(QFrame::HLine);
  BevSep->setGeometry(5, 194, 317, 2);
  BtnClose = new QPushButton(QStringLiteral("Schließen"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setGeometry(246, 204, 75, 25);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);

  ActionExtended = new QAction(QStringLiteral("erweiterte Anzeige"), this);
  ActionExtended->setObjectName(QStringLiteral("ActionExtended"));
  ActionExtended->setToolTip(QStringLiteral("erweiterte Anzeige"));
  ActionExtended->setCheckable(true);
  ActionExtended->setChecked(extended);
  ActionFieldPathInfo = new QAction(QStringLiteral("erweiterte Datenfeldpfadinformationen ..."), this);
  ActionFieldPathInfo->setObjectName(QStringLiteral("ActionFieldPathInfo"));
  ActionFieldPathInfo->setToolTip(QStringLiteral("erweiterte Datenfeldpfadinformationen"));
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  // The menu items are the two actions themselves (PMItemExtended, PMItemFieldPathInfo).
  PopupMenu->addAction(ActionExtended);
  PopupMenu->addAction(ActionFieldPathInfo);
  connect(TViewPath, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu->popup(TViewPath->viewport()->mapToGlobal(p)); });
  // The action toggles its own check state; the tree follows.
  connect(ActionExtended, &QAction::triggered, this, [this] { BuildPathTree(); });
  // Opens the five-page dialog on the same path, modally over this one.
  connect(ActionFieldPathInfo, &QAction::triggered, this, [this] { ShowFieldPathInfo(Path); });

  FormIni = new TFormIni(this);

  BuildPathTree();
  DrawFieldImage();
  QString text;
  GetFieldPathText(Path, true, text);
  EditPath->setText(text);
}

int tDlgFieldPathInfoEx::FieldKindImage(const tBasicClassField* f) {
  // A missing field gets index 4. Otherwise a value field adds 4, a user field 2 and a list field
  // 1, so a value field that is also a user and list field gets 7, and a plain list field gets 1.
  if (!f) return 4;
  return (f->IsValueField() ? 4 : 0) + (f->IsUserField() ? 2 : 0) + (f->IsListField() ? 1 : 0);
}

void tDlgFieldPathInfoEx::BuildPathTree() {
  const bool extended = ActionExtended->isChecked();
  // Updates are off while the tree is cleared and rebuilt, so it repaints once at the end.
  TViewPath->setUpdatesEnabled(false);
  TViewPath->clear();
  // Without a path or a first class, the tree stays empty.
  tClassInfo* c = Path ? Path->GetFirstClassInfo() : nullptr;
  if (c) {
    QString rootText = c->GetName();
    // The extended label appends the class ID in parentheses after two spaces, e.g. "Name  (12)".
    if (extended) rootText = QStringLiteral("%1  (%2)").arg(rootText).arg(c->ClassID);
    QTreeWidgetItem* last = AddNode(TViewPath, nullptr, rootText, 0, 8);
    // Each step looks up its field ID in the current class. The field's sub class becomes the
    // class for the next step, and the walk stops when a step has no sub class.
    for (int i = 0; i < Path->Count() && c; ++i) {
      const uint32_t id = Path->GetFieldID(i);
      tBasicClassField* f = c->FindFieldByID(id);
      // An unknown ID adds an invalid node as a sibling of the last node and ends the walk; under
      // the root it becomes a top-level node.
      if (!f) {
        AddNode(TViewPath, last->parent(), QStringLiteral("- ungültig -"), 4, 4);
        break;
      }
      QString text = f->GetCaption();
      tFieldClass* element = Path->GetElement(i);
      // A list field with a fixed index shows that index, e.g. "Caption [2]".
      if (f->IsListField() && element && element->IsFixedIndex())
        text = QStringLiteral("%1 [%2]").arg(text).arg(element->Index);
      // Extended labels append the class part and the number part of the field ID.
      if (extended)
        text = QStringLiteral("%1  (%2/%3)").arg(text).arg(FieldIDClass(id)).arg(FieldIDNr(id));
      const int image = FieldKindImage(f);
      // Each node hangs under the previous one, so the path forms a single chain. Its selected
      // image is the same kind in the second half of the image list, kFieldPathImageCount / 2
      // further on.
      last = AddNode(TViewPath, last, text, image, image + kFieldPathImageCount / 2);
      c = f->GetSubClassInfo();
    }
  }
  TViewPath->expandAll();
  TViewPath->setUpdatesEnabled(true);
}

void tDlgFieldPathInfoEx::DrawFieldImage() {
  int k = 4;
  // Only a valid path gets a computed kind. Here the list bit comes from InList(true), not from
  // the field's own list flag as in the tree.
  if (Path && Path->IsOk()) {
    tBasicClassField* f = Path->GetClassField();
    k = (f->IsValueField() ? 4 : 0) + (f->IsUserField() ? 2 : 0) + (Path->InList(true) ? 1 : 0);
  }
  // The index is kept in fieldImage_ and also in the label's imageIndex property.
  fieldImage_ = k;
  QPixmap pm(ImageField->size());
  pm.fill(Qt::white);
  {
    QPainter p(&pm);
    // The 16-pixel image is centred on a white pixmap the size of the label; for 21 x 21 the
    // offset is 2 on each axis.
    p.drawPixmap((pm.width() - 16) / 2, (pm.height() - 16) / 2, FieldPathImage(k));
  }
  ImageField->setPixmap(pm);
  ImageField->setProperty("imageIndex", k);
  // The tooltip names the data type group; without a path, it names the group of type 0.
  ImageField->setToolTip(QStringLiteral("Datenfeldtyp: ") +
                         GetDataTypeGroupName(Path ? Path->GetDataType() : 0));
}

void tDlgFieldPathInfoEx::showEvent(QShowEvent* e) {
  platform::adjustForm(this);
  QDialog::showEvent(e);
}

void tDlgFieldPathInfoEx::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Anchors of the form: the tree on all sides; image, path and separator at the bottom;
  // the button at the bottom right.
  const int dw = width() - 328, dh = height() - 233;
  // dw and dh are the growth past the design size of 328 x 233. For example, at 400 x 300 the tree
  // becomes 389 x 212 and the button moves to 318, 271.
  TViewPath->setGeometry(5, 5, 317 + dw, 145 + dh);
  ImageField->move(5, 159 + dh);
  EditPath->setGeometry(30, 159 + dh, 292 + dw, EditPath->height());
  BevSep->setGeometry(5, 194 + dh, 317 + dw, 2);
  BtnClose->move(246 + dw, 204 + dh);
}

bool ShowFieldPathInfoEx(tFieldPath* path, bool extended) {
  try {
    tDlgFieldPathInfoEx dlg(path, extended, QApplication::activeWindow());
    // True only when closed with the button, which accepts; Esc or the window's close gives false.
    return dlg.exec() == QDialog::Accepted;
  } catch (const Exception& e) {
    // An Exception thrown while building or running the dialog is reported, and the call then
    // returns false.
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Informationen Datenfeldpfad).\r") +
              e.Message());
  }
  return false;
}
