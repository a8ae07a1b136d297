#pragma once
// The extended field-path information: what a path computes (class, field, data type, list
// and parent fields) on five pages, for checking layouts.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class tFieldPath;

class tDlgFieldPathInfo : public QDialog {
 public:
  // Path is shown, not owned; nil leaves every field empty.
  explicit tDlgFieldPathInfo(tFieldPath* path, QWidget* parent = nullptr);

  tFieldPath* Path;
  QTabWidget* PageCtrl;
  QPushButton* BtnClose;
  QLineEdit* EditCount;
  QLineEdit* EditPath;
  QLineEdit* EditFirstClassID;
  QLineEdit* EditFirstClassInfo;
  QCheckBox* CBoxClassFieldOk;
  QLineEdit* EditClassField;
  QLineEdit* EditClassFieldDataTyp;
  QCheckBox* CBoxInList;
  QCheckBox* CBoxInListFixOnly;
  QLineEdit* EditListFieldCount;
  QTreeWidget* LViewListFields;
  QCheckBox* CBoxInParent;
  QLineEdit* EditParentFieldCount;
  QTreeWidget* LViewParentFields;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Fill();
};

// Shows the dialog modally. A failure is shown ("fehler bei der Anzeige des Dialogs
// (Informationen Datenfeldpfad)." LF CR message).
void ShowFieldPathInfo(tFieldPath* path);
