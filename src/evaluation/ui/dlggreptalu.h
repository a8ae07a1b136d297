#pragma once
// The dialog "Suchen" of the search in study files: which texts to look for where, and
// whether to look for logical errors. The search object changes only with "Suchen".
#include <QDialog>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class tTaluGrepClass;

class tDlgGrepTalu : public QDialog {
  Q_OBJECT
 public:
  // A nil search object raises "Ungültige Hilfsobjektinstanz.". Not owned.
  explicit tDlgGrepTalu(tTaluGrepClass* grep, QWidget* parent = nullptr);

  // Enables the controls as the ticks and texts allow.
  void UpdateControls();
  uint8_t GetPruefOptionen() const { return PruefOptionen; }

  QCheckBox* CBoxTextsuche;
  QLabel* LblTextsuche;
  QCheckBox* CBoxFehlersuche;
  QPushButton* BtnEinstellungen;
  QGroupBox* GroupTextsuche;
  QLineEdit* EditText1;
  QLineEdit* EditText2;
  QLineEdit* EditText3;
  QGroupBox* RGroupVerknuepfung;
  QRadioButton* RBtnUnd;
  QRadioButton* RBtnOder;
  QGroupBox* GroupSonstige;
  QCheckBox* CBoxImmerAktiv;
  QCheckBox* CBoxMatchCase;
  QGroupBox* GroupSuchenIn;
  QRadioButton* RBtnKomplett;
  QRadioButton* RBtnElemente;
  QCheckBox* CBoxThema;
  QCheckBox* CBoxDeckblatt;
  QCheckBox* CBoxBemerkung;
  QCheckBox* CBoxAblauftexte;
  QCheckBox* CBoxAbschnitte;
  QCheckBox* CBoxProtokoll;
  QPushButton* BtnSuchen;
  QPushButton* BtnCancel;

 private:
  void ShowOptions();
  void Suchen();

  tTaluGrepClass* Grep;
  uint8_t PruefOptionen = 0;
};

// Shows the dialog modally; true when it was closed with "Suchen".
bool ShowGrepDialog(tTaluGrepClass* grep);
