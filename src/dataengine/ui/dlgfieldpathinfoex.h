#pragma once
// The field-path information dialog: the path as a chain of tree nodes from its first class
// down to the field it addresses, an image for the field's kind and the whole path as text.
#include <QDialog>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class TFormIni;
class tBasicClassField;
class tFieldPath;

class tDlgFieldPathInfoEx : public QDialog {
 public:
  // Path is shown, not owned; extended sets the extended display.
  tDlgFieldPathInfoEx(tFieldPath* path, bool extended, QWidget* parent = nullptr);

  // Rebuilds the tree (at creation and on every toggle of the extended display).
  void BuildPathTree();
  // The field-kind image of a field description: 4 value + 2 user field + 1 list.
  static int FieldKindImage(const tBasicClassField* field);
  // The image shown for the path's field.
  int FieldImageIndex() const { return fieldImage_; }

  tFieldPath* Path;
  QTreeWidget* TViewPath;
  QLabel* ImageField;
  QLineEdit* EditPath;
  QFrame* BevSep;
  QPushButton* BtnClose;
  QAction* ActionExtended;
  QAction* ActionFieldPathInfo;
  QMenu* PopupMenu;
  TFormIni* FormIni;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void DrawFieldImage();
  int fieldImage_ = 4;
};

// Shows the dialog modally; true when it was closed with its close button. A failure is
// shown ("Fehler bei der Anzeige des Dialogs (Informationen Datenfeldpfad)." CR message)
// and gives false.
bool ShowFieldPathInfoEx(tFieldPath* path, bool extended);
