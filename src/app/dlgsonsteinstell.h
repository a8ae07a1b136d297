#pragma once
// The other-settings dialog "Allgemeine Einstellungen": calculation and evaluation switches,
// the device link's port and block sizes, the customer logo and printout header, the program
// language, the recent-files list and the time unit of media playback, on six pages. It keeps
// no settings of its own: it loads every control from the value's owner when it opens and
// writes the values back to their owners on OK; the owners store them at shutdown.
//
// Owners: the calculation settings of the master-data application object (tEinstKalk), the
// application object (LG_wirkt_auf_tw, Kundentextanzeige, Kopftext1/2, Druckkopf, Language,
// MedienZeiteinheit, the client logo), the port settings given at creation, the program-wide
// block sizes of the transfer, and the main window (tSonstEinstellMainWindow below).
#include <QDialog>
#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TBreloxSimpleField;
class tComPortEnumerator;
class tFileHistory;
class tTALUComPortStatus;

inline constexpr int kDlgSonstEinstellHelpContext = 27630;

// The main window's values the dialog edits: given in when it opens, written back by OK.
struct tSonstEinstellMainWindow {
  bool LGmitTRG = false;             // include trg in the rating study
  bool AutoUpdateDeckblatt = false;  // update the cover sheet before form printing
  tFileHistory* FileHistory = nullptr;  // the recent-files list (not owned); none: fields unused
};

class tDlgSonstEinstell : public QDialog {
  Q_OBJECT
 public:
  // The sub-rights of the settings right 0x4000, one per page.
  enum : int { kRightKalk = 1, kRightAuswertung = 2, kRightSchnittstelle = 4, kRightLogo = 8,
               kRightSprache = 16, kRightAnzeige = 32 };

  // A nil port-settings object raises "Ungültige Schnittstellenstatusinstanz." (routine
  // "tDlgSonstEinstell.Create"). `mainWindow` must outlive the dialog.
  tDlgSonstEinstell(tTALUComPortStatus* portStatus, tSonstEinstellMainWindow& mainWindow,
                    QWidget* parent = nullptr);
  ~tDlgSonstEinstell() override;

  // Page captions and control texts from the language file (also after a language change).
  void SetCaptions();
  // Rebuilds the port list and selects the stored port, else the one selected before.
  void UpdateComPortList();
  // OK: every control to its owner, then the dialog closes with OK. An entry the number fields
  // refuse is reported and keeps the dialog open.
  void BtnOkClick();
  // Cancel: the logo file name of the opening is restored; nothing else is written.
  void BtnCancelClick();

  bool HasRight(int subRight) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void BuildPageKalk(QWidget* page);
  void BuildPageAuswertung(QWidget* page);
  void BuildPageSchnittstelle(QWidget* page);
  void BuildPageLogo(QWidget* page);
  void BuildPageSprache(QWidget* page);
  void BuildPageAnzeige(QWidget* page);
  void LoadValues();
  void EnableByRights();
  void UpdateEpsilonControls();
  void UpdateRundungControls();
  void ShowLogo();
  void BtnSelectLogoClick();
  void BtnDeleteLogoClick();
  // Reports an entry error of a number field as the field is left (or at OK).
  void ReportEntryError(TBreloxSimpleField* field, int code);
  bool CheckNumberField(TBreloxSimpleField* field);
  tComPortEnumerator& Enumerator() const;

  tTALUComPortStatus* PortStatus;
  tSonstEinstellMainWindow& MainWindow;
  QString LogoFileAtStart;
  std::array<bool, 6> Rights{};  // sub-rights 1, 2, 4, 8, 16, 32
  std::function<void(tComPortEnumerator*)> previousOnChange_;

  QTabWidget* PageControl;
  // Page 0: calculation.
  QLabel* LblEpsVorgabe;
  TBreloxSimpleField* FeldEpsVorgabe;
  QLabel* LblEpsProzent;
  QCheckBox* CBEpsilon;
  QGroupBox* RGEpsilon;
  QGroupBox* rgEpsBerechnung;
  QGroupBox* RGBZMAK;
  QGroupBox* GBoxLGRundung;
  QCheckBox* CBoxLGRundungInaktiv;
  QLabel* LblLGRundungsgrenze;
  TBreloxSimpleField* SFieldLGRundungsgrenze;
  // Page 1: evaluation.
  QGroupBox* GBoxAlleMesspunkte;
  QCheckBox* cbVerteil;
  QCheckBox* cbKenn;
  QCheckBox* cbZa;
  QCheckBox* CBLGStudie;
  QCheckBox* CBoxLGAnalyseTRG;
  QCheckBox* cbMengeDeckblatt;
  QCheckBox* CBoxLGAffectsTw;
  QCheckBox* cbAWEinhFormular;
  QCheckBox* CBoxAutoUpdateDeckblatt;
  QLabel* LblAutoValidityCheck;
  QPushButton* BtnAutoValidityCheck;
  // Page 2: interface.
  std::array<QLabel*, 4> LblSchnittstelleInfo{};
  QComboBox* ComboBox1;
  QToolButton* BtnUpdateComPorts;
  QCheckBox* CBoxAutoUpdate;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QComboBox* CBoxTransferSizeSend;
  QComboBox* CBoxTransferSizeReceive;
  // Page 3: logo and printout texts.
  QFrame* PnlLogo;
  QLabel* LblLogoLeer;
  QLineEdit* EditLogo;
  QToolButton* BtnSelectLogo;
  QToolButton* BtnDeleteLogo;
  QLineEdit* EditTextLeft;
  QLineEdit* EditTextRight;
  QCheckBox* CBoxShowClient;
  QComboBox* CBoxHeaderStyle;
  // Page 4: language.
  std::array<QRadioButton*, 12> LanguageButtons{};
  QButtonGroup* LanguageGroup;
  // Page 5: display.
  QSpinBox* NFieldFileHistoryCount;
  QSpinBox* NFieldFileHistoryCharCount;
  QComboBox* CBoxTimeUnit;
  QCheckBox* CBoxShowFileInfo;
  QCheckBox* CBoxFlatFormularEdits;

  QPushButton* BtnOk;
  QPushButton* BtnCancel;
  QPushButton* BtnHelp;

  bool okCheck_ = false;
  TBreloxSimpleField* lastErrorField_ = nullptr;
  QString lastErrorText_;
};

// Shows the dialog modally with the main window's values; true when it was closed with OK. A
// failure while it is created or shown is reported as "Fehler bei der Anzeige des Dialogs
// (Sontiges Einstellungen)." with the exception's text, and answers false.
bool ExecuteDlgSonstEinstell(tTALUComPortStatus* portStatus, tSonstEinstellMainWindow& mainWindow,
                             QWidget* parent = nullptr);
