#pragma once
// The check tree of the complete sequence-section printout: which values each section block shows
// and which rows its measuring-point blocks have. Works on a copy of the options; OK commits.
#include <QDialog>

#include "reports/aaparts.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormIni;

class tDlgEditAAPrintingOptions : public QDialog {
  Q_OBJECT
 public:
  // Node kinds, kept in the item's user data.
  enum NodeKind : uint8_t { nkAARoot, nkMPRoot, nkAA, nkMP, nkEZSumme, nkSZSumme };

  explicit tDlgEditAAPrintingOptions(const tAAPrintingOptions& options, QWidget* parent = nullptr);

  const tAAPrintingOptions& Options() const { return Optionen; }
  bool IsChanged() const { return Changed; }

  void FormShow();
  void BtnOkClick();
  // True when the dialog may close with `result`; asks after changes unless it is OK.
  bool FormCloseQuery(int& result);
  void done(int result) override;

  // The item of a node kind with its option member (the member is ignored for roots and the
  // two sum nodes).
  QTreeWidgetItem* Item(NodeKind kind, int member = 0) const;

  QTreeWidget* VTOptions;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;
  TFormIni* FormIni;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build();
  void VTOptionsChecked(QTreeWidgetItem* item);

  tAAPrintingOptions Optionen;
  bool Changed = false;
  bool Building = true;
  bool closing_ = false;
};

// Shows the dialog on a copy of `options`; on OK the copy is written back and true answered.
// A failure shows "Fehler bei der Anzeige des Dialogs (Ausdruck der Ablaufabschnitte)." and the
// exception text.
bool ShowEditAAPrintingOptions(tAAPrintingOptions& options);
