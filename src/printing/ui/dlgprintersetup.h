#pragma once
// The printer-setup dialog: the printer to print on (the CUPS printers and "PDF-Datei"), its
// paper and orientation in the page set-up ("Optionen"), and the user's four margins in
// centimetres. The working state and the checks live in tPrinterSetupModel; this form shows and
// drives it. The margins live in this dialog only: the page set-up has none of its own.
#include <QDialog>
#include <QPageSize>
#include <array>
#include <functional>
#include <vector>

#include "printing/printersetupmodel.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class tExtendedPrinter;

inline constexpr int kDlgPrinterSetupHelpContext = 61200;

class tDlgPrinterSetup : public QDialog {
  Q_OBJECT
 public:
  // A nil printer raises "Ungültiger Drucker (tDlgPrinterSetup.Create).".
  tDlgPrinterSetup(bool enableMargins, bool enablePrinterButton, tExtendedPrinter* printer,
                   QWidget* parent = nullptr);
  ~tDlgPrinterSetup() override;

  tExtendedPrinter* Printer() const { return model_.Printer; }
  const tPrinterSetupModel& Model() const { return model_; }

  // The page set-up of the chosen printer ("Optionen"): tDlgPageSetup by default; tests may
  // replace it.
  std::function<void(tExtendedPrinter&)> RunPageSetup;

  // Sets the texts from the language file (also after a language change).
  void SetTexts();

  // The form's handlers, by margin index 0 left, 1 top, 2 right, 3 bottom.
  void FillOffsetEdit(int i);
  void ReadNewOffset(int i);
  void SpinClick(int i, bool up);
  void BtnSettingsClick();
  void BtnOkClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The printer's name, the orientation picture and the choice of printers.
  void ShowPrinter();
  // After another printer or other printer options: margins it refuses take its current ones.
  void PrinterChanged();
  void CBoxPrinterChange(int index);

  tPrinterSetupModel model_;
  QGroupBox* GBoxPrinter;
  QLabel* LblPrinter;
  QComboBox* CBoxPrinter;
  QGroupBox* GBoxOffset;
  QLabel* ImgOffsetsP;
  QLabel* ImgOffsetsL;
  std::array<QLineEdit*, 4> Edits{};                   // EditLeft, EditTop, EditRight, EditBottom
  std::array<std::array<QToolButton*, 2>, 4> Spins{};  // up and down button of each spinner
  QPushButton* BtnOk;
  QPushButton* BtnCancel;
  QPushButton* BtnSettings;
};

// The page set-up ("Seite einrichten"): the paper and the orientation of the printer. OK sets
// both (the paper counts as the user's choice from then on: a layout made for another paper is
// printed on it without asking); Cancel leaves the printer as it was.
class tDlgPageSetup : public QDialog {
  Q_OBJECT
 public:
  explicit tDlgPageSetup(tExtendedPrinter& printer, QWidget* parent = nullptr);

  // The papers offered, in the list's order (the printer's own, when another, comes last).
  static const std::vector<QPageSize::PageSizeId>& Papers();
  void BtnOkClick();

 private:
  tExtendedPrinter& printer_;
  std::vector<QPageSize::PageSizeId> papers_;
  QComboBox* CBoxPaper;
  QRadioButton* RBtnPortrait;
  QRadioButton* RBtnLandscape;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;
};

// Installs the dialog as the printer's setup dialog (tExtendedPrinter::ExecuteSetupDialog).
void InstallPrinterSetupDialog();
