#pragma once
// The column choice of the sequence-section list printout: 22 check boxes bound to the list
// settings (only boxes whose column still fits stay enabled), the remaining free width, the
// decimals of the times and whether outliers are left out. Works on the settings directly.
#include <QDialog>
#include <array>

#include "study/aalistsettings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

inline constexpr int kAAListOptionsHelpContext = 22010;

class tDlgAAListOptions : public QDialog {
  Q_OBJECT
 public:
  explicit tDlgAAListOptions(tAAListSettings& settings, QWidget* parent = nullptr);
  ~tDlgAAListOptions() override;

  // Captions, the boxes in column order, the free width.
  void FormCreate();
  // Shows the settings' remaining free width.
  void UpdateSpace();
  int HelpContext() const { return kAAListOptionsHelpContext; }

  QGroupBox* GBoxOptions;
  std::array<QCheckBox*, kAAListSpalten> Boxes{};
  QLineEdit* EditSpace;
  QLabel* LblSpace;
  QSpinBox* NFieldDigits;
  QLabel* LblDigits1;
  QLabel* LblDigits2;
  QCheckBox* CBoxDisableOuts;
  QLabel* LblDisableOuts;
  QPushButton* BtnClose;

 private:
  tAAListSettings& Settings;
};

// The print dialog's list-options run: reports dropped columns (texts 1700 and 1701), shows the
// dialog bound to the settings and takes the decimals (0..5) and the outlier switch back. A
// failure shows "Fehler beim Anzeigen des Dialogs (Optionsauswahl)." and the exception text.
void RunAAListOptions(tAAListSettings& settings, QWidget* owner);
