#pragma once
// Deleting parts of a study before device data are merged into it: the cover sheet, the
// description (remarks page), the measuring points and sequence sections of one or of all
// work places, the study's own sequence texts and its remarks. Work places holding points a
// device recorded are protected: deleting one needs a confirmation, and they cannot be
// deleted all at once.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class tZeitstudie;

inline constexpr int kLoeschenHelpContext = 21000;

class tDlgLoeschen : public QDialog {
  Q_OBJECT
 public:
  // Works on `studie` (the main window's current study).
  explicit tDlgLoeschen(tZeitstudie& studie, QWidget* owner = nullptr);

  void FormCreate();
  void MPCheckClick();
  void TexteCheckClick();
  void bemcheckClick();
  void EinAPRBtnClick();
  void AlleAPRbtnClick();
  void LanguageProjectEditorCompiled() { setCaptions(); }
  // Runs the deletion; true when the dialog may close.
  bool LoeschenDurchfuehren();

  void accept() override;

  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QCheckBox* Deckblattcheck = nullptr;
  QCheckBox* BemSeiteCheck = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QRadioButton* AlleAPRbtn = nullptr;
  QRadioButton* EinAPRBtn = nullptr;
  QComboBox* APCombo = nullptr;
  QCheckBox* MPCheck = nullptr;
  QCheckBox* TexteCheck = nullptr;
  QCheckBox* BemCheck = nullptr;

  bool HasData = false;

 private:
  void setCaptions();
  void textOderBemClick(QCheckBox* box);
  // Reset after work places were deleted.
  void ResetStudie();

  tZeitstudie& studie_;
};

// Whether the work place at the 1-based position holds points a device recorded.
bool HatGeraetedaten(const tZeitstudie& studie, int position);
