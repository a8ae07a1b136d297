#pragma once
// The print dialog: which pages (all, the current page or a page list), how many copies and
// whether in reverse order.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TDlgPrint : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgPrint(QWidget* parent = nullptr);

  void SetPrinterName(const QString& name);
  // 1 current page, 2 page list, else 0 (all pages).
  int GetOption() const;
  QString GetRangeText() const;
  int GetCopies() const;
  bool GetReverseOrder() const;
  void UpdateControls();
  // Sets the texts from the language file (also after a language change).
  void SetTexts();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QGroupBox* GBoxPrinter;
  QLabel* LblPrinter;
  QGroupBox* GBoxRange;
  QRadioButton* RBtnAll;
  QRadioButton* RBtnPage;
  QRadioButton* RBtnRange;
  QLineEdit* EditRange;
  QLabel* LblText[4];
  QGroupBox* GBoxOptions;
  QLabel* LblCopies;
  QSpinBox* SEditCopies;
  QCheckBox* CBoxInvertOrder;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;
};

// Installs the print and preview dialogs into the printing framework's hooks.
void InstallPrintingDialogs();
