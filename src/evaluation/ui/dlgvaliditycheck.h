#pragma once
// The dialogs of the plausibility check: the options (which rules run) and the result (the
// hints of the current work place, one tab per work place).
#include <QDialog>
#include <cstdint>
#include <memory>

#include "evaluation/validitycheck.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTabBar;
class QToolButton;
class QTreeView;
class tZeitstudie;

// Style bits of the result dialog.
inline constexpr uint8_t kVCStyleEinstellungen = 0x01;  // shows "Einstellungen"
inline constexpr uint8_t kVCStyleOK = 0x02;             // shows OK; cancel becomes "Abbrechen"

class tDlgValidityCheckOptions : public QDialog {
  Q_OBJECT
 public:
  explicit tDlgValidityCheckOptions(QWidget* parent = nullptr);

  void SetOptions(uint8_t options);
  uint8_t GetOptions() const;

  QLabel* LblPruefen;
  QCheckBox* CBoxMPLGUnequal100;
  QCheckBox* CBoxMPLGInvalid;
  QCheckBox* CBoxAANoTimeType;
  QCheckBox* CBoxAANoEFGValues;
  QCheckBox* CBoxParametersChanged;
  QAction* ActionSelectAll;
  QAction* ActionDeselectAll;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCheckBox* box(int bit) const;
};

class tDlgValidityCheck : public QDialog {
  Q_OBJECT
 public:
  // A nil study raises "Ungültige Zeitstudieninstanz.". The study is not owned; selecting a
  // tab makes that work place the study's current one.
  tDlgValidityCheck(tZeitstudie* studie, uint8_t options, uint8_t style, int32_t aplatzNr, QWidget* parent = nullptr);
  ~tDlgValidityCheck() override;

  uint8_t GetOptions() const { return Options; }
  const tValidityCheckInfos& GetInfos() const { return *Infos; }
  // Runs the check on the current work place and fills the tree.
  void Refresh();
  void ShowOptions();

  QTabBar* TabSet;
  QLabel* PanelHinweise;
  QTreeView* VTInfos;
  QPushButton* BtnEinstellungen;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetTexts();
  void TabChanged(int index);
  // Widens the shown dialog until every column holds its longest text (see the definition).
  void FitColumns();

  tZeitstudie* Studie;
  uint8_t Style;
  uint8_t Options;
  std::unique_ptr<tValidityCheckInfos> Infos;
  QStandardItemModel* Model;
  int TabIndex = -1;
};

// Shows the options dialog; true on OK with the new options in `options`.
bool ShowValidityCheckOptionsDialog(uint8_t& options);
// Shows the result dialog modally; true when it was closed with OK. `options` receives the
// options as they were when it closed. aplatzNr -1 selects the current work place.
bool ShowValidityCheckDialog(tZeitstudie* studie, uint8_t& options, uint8_t style, int32_t aplatzNr);
