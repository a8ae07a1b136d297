#pragma once
// The column dialog of a chart's table: one check box per column of the legend, ticked for
// the visible ones; OK makes the ticked columns visible and the others hidden. Fixed columns
// are shown as empty items that cannot be ticked and keep their visibility.
#include <QDialog>

class QPushButton;
class QTreeWidget;
class tSpaltenLegende;

class TDlgSpaltenInfos : public QDialog {
  Q_OBJECT
 public:
  // The legend is not owned; it must outlive the dialog.
  TDlgSpaltenInfos(tSpaltenLegende* legend, QWidget* parent = nullptr);

  QTreeWidget* ListBox;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;

  void OKBtnClick();

 private:
  void SetTexts();
  tSpaltenLegende* legend_;
};
