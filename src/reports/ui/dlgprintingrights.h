#pragma once
// The "Druckrechte" dialog: one check box per printing-right bit. Only the administrator may
// change the boxes; other users see them disabled. OK gives the sum of the checked boxes;
// Cancel after a change asks first.
#include <QDialog>
#include <array>
#include <cstdint>

#include "evaluation/druckrechte.h"

class QCheckBox;
class QFrame;
class QPushButton;

class tDlgPrintingRights : public QDialog {
  Q_OBJECT
 public:
  explicit tDlgPrintingRights(bool editable, QWidget* parent = nullptr);

  // Checks each box whose bit is set in `rights` (bits above the 18 are not shown).
  void SetRights(uint32_t rights);
  // The sum of the values of the checked boxes.
  uint32_t GetRights() const;
  bool IsChanged() const { return Changed; }

  void FormShow();
  void CBoxClick();
  // True when the dialog may close with `result` (asks after a change unless it is OK).
  bool FormCloseQuery(int result);
  void done(int result) override;

  QFrame* PanelBack;
  QCheckBox* CBoxDeckblatt;
  QCheckBox* CBoxFormulare;
  QCheckBox* CBoxBemerkung;
  QCheckBox* CBoxStartEndeZeiten;
  QCheckBox* CBoxErgebnisse;
  QCheckBox* CBoxAA;
  QCheckBox* CBoxMP;
  QCheckBox* CBoxZeitarten;
  QCheckBox* CBoxVerteilzeiten;
  QCheckBox* CBoxTaetigkeiten;
  QCheckBox* CBoxAusgeblendeteZeiten;
  QCheckBox* CBoxAenderungsprotokoll;
  QCheckBox* CBoxUrprotokoll;
  QCheckBox* CBoxVersionWaehlbar;
  QCheckBox* CBoxErfassbogen;
  QCheckBox* CBoxErfassbogen2;
  QCheckBox* CBoxAuswertung;
  QCheckBox* CBoxTextliste;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;

  // The boxes in bit order (box i holds bit i).
  std::array<QCheckBox*, kDruckrechteAnzahl> Boxes{};

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool Changed = false;
  bool Editable;
  bool closing_ = false;
};

// Shows the dialog preset with `rights`. OK: `rights` receives the new bits, true; otherwise
// false and `rights` unchanged. A failure is shown as an error box.
bool ShowPrintingRightsDialog(uint32_t& rights, bool editable);
