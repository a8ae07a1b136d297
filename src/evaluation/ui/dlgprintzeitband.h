#pragma once
// The print dialog of the time-band chart: unit, Faktor (display units per cm), font, colour,
// direction and, for landscape, where the legend goes. Its print button builds the portrait or
// landscape printout and shows it in the standard preview.
#include <QDialog>
#include <QFont>
#include <functional>

#include "evaluation/zeitbanddruck.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDlgZBand;
struct tZeitbandSettings;

class TDlgPrintZeitband : public QDialog {
  Q_OBJECT
 public:
  TDlgPrintZeitband(TDlgZBand& chart, tZeitbandSettings& settings, QWidget* parent = nullptr);
  ~TDlgPrintZeitband() override;

  // The font chooser; by default the system's font dialog. Answers false on cancel.
  std::function<bool(QFont&)> ChooseFont;

  // The printout data from the controls; false when the Faktor entry is invalid.
  bool GetDaten(tZeitbandDruckDaten& daten) const;
  const QFont& DialogFont() const { return Font; }
  // Builds the printout and previews it; shows the factor error instead when the entry is
  // invalid. Answers whether a printout was made.
  bool Print();

  QGroupBox* RadioGroupEinheit = nullptr;
  QButtonGroup* EinheitGroup = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* FaktorXFeld = nullptr;
  QGroupBox* GroupBoxFont = nullptr;
  QLabel* LabelFontName = nullptr;
  QLabel* LabelFontHeight = nullptr;
  QPushButton* BitBtnFont = nullptr;
  QCheckBox* CheckBoxColor = nullptr;
  QGroupBox* RadioGroupDirection = nullptr;
  QButtonGroup* DirectionGroup = nullptr;
  QGroupBox* RadioGroupLegende = nullptr;
  QButtonGroup* LegendeGroup = nullptr;
  QCheckBox* CBoxCombineBreaks = nullptr;
  QCheckBox* CBoxTimeTypesColors = nullptr;
  QPushButton* PrintButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QPushButton* HelpBtn = nullptr;

 protected:
  void changeEvent(QEvent* e) override;

 private:
  void SetCaptions();
  void UpdateFontLabels();
  void DirectionChanged();
  int FaktorValue(bool& ok) const;

  TDlgZBand& Chart;
  tZeitbandSettings& Settings;
  QFont Font;
};
