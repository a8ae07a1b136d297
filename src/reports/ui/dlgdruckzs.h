#pragma once
// "Zeitaufnahmedaten drucken": the dialog in which the user chooses the sections of the
// time-study report within the printing rights, sets each section's options and the
// orientation, and starts the report in the preview. The choices are kept per user in the
// settings section "Zeitaufnahmedaten_drucken": read when the dialog is built, erased and
// written whole when it is destroyed.
//
// The controls carry the names the report and the tests know them by. Radio groups are group
// boxes with one radio button per item; `ItemIndex` / `SetItemIndex` give and set the item.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "reports/aaparts.h"
#include "reports/erfassbogenprinting.h"
#include "reports/reportchoices.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QWidget;
class tVersionInfos;
class tZeitstudie;

inline constexpr int kDlgDruckZSHelpContext = 22000;
inline constexpr char kDruckZSSection[] = "Zeitaufnahmedaten_drucken";

// A group of radio buttons, one per item, in a titled box.
class tDruckZSRadioGroup : public QWidget {
  Q_OBJECT
 public:
  tDruckZSRadioGroup(const QString& objectName, int itemCount, QWidget* parent);
  void SetCaption(const QString& caption);
  void SetItems(const QStringList& items);
  // -1 when no item is chosen.
  int ItemIndex() const;
  // An index outside the items chooses none.
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const;
  QGroupBox* Box = nullptr;

 signals:
  // A click of the user on an item.
  void Clicked();
  // The chosen item changed, by the user or by the program.
  void Changed();

 private:
  QButtonGroup* Group = nullptr;
  std::vector<QRadioButton*> Items;
};

class tDlgDruckZS : public QDialog {
  Q_OBJECT
 public:
  // `study` is the study to print (not owned; nil acts as a study without work places).
  explicit tDlgDruckZS(tZeitstudie* study, QWidget* parent = nullptr);
  // Writes the settings section.
  ~tDlgDruckZS() override;

  // ---- handlers (named as the form's)
  void APTabSetChange(int index);
  void CBoxDeckblattClick();
  void CBoxUrprotokollClick();
  void CBoxAAListClick();
  void CBoxAAAllClick();
  void BtnAAListOptionsClick();
  void BtnAAAllOptionsClick();
  void CBoxZEChange();
  void RGrpOrientationClick();
  void RGrpMitUBClick();
  void RGrpNZClick();
  void BtnErfassbogenClick();
  void ActionVersionsExecute();
  void BtnPrintClick();
  void BtnHelpClick();
  void LanguageProjectEditorCompiled();

  // The page control's layout after a click on a box that owns a tab sheet.
  void LayoutPageCtrl();
  // The bar limit: counts the used time kinds of the current work place (at most 20), makes it
  // the bar field's upper bound and `Label1`'s text; `setField` sets the field to it.
  void BerechneBalkenLimit(bool setField);
  int GetBalkenLimit() const { return BalkenLimit; }
  // The form count label from the settings of the study's free cover sheet.
  void UpdateVersionsLabel();

  // The dialog is in its tall form (page control shown).
  bool IsPageCtrlShown() const;
  uint16_t GetZeiteinheit() const { return Choices.Zeiteinheit; }
  const tAAPrintingOptions& GetAAPrintingOptions() const { return Choices.AAPrintingOptions; }
  tAAPrintingOptions& AAPrintingOptionsRef() { return Choices.AAPrintingOptions; }
  // The report's choices, in step with the controls: every change of a control the report
  // reads updates them at once.
  const tReportChoices& GetChoices() const { return Choices; }
  // Reads every control into the choices (run by each control's change).
  void UpdateChoices();
  const tErfassbogenInfo& GetErfassbogenInfo() const { return Choices.ErfassbogenInfo; }
  // The main window's check of form-field values, handed to the forms of the report.
  void SetCheckFormField(tCheckFieldValueEvent check) { Choices.CheckFormField = std::move(check); }
  tZeitstudie* GetStudy() const { return Study; }

  // The cover-sheet hint was switched off in this run (never stored).
  static bool DeckblattHinweisAus;

  // Section boxes.
  QGroupBox* GrpBoxOptions;
  QCheckBox* CBoxDeckblatt;
  QCheckBox* CBoxFormular;
  QCheckBox* CBoxErfassbogen;
  QCheckBox* CBoxBemerkungsseite;
  QCheckBox* CBoxStartEndTime;
  QCheckBox* CBoxErgebnisse;
  QCheckBox* CBoxAbschnitte;
  QCheckBox* CBoxChronologie;
  QCheckBox* CBoxZAAnteil;
  QCheckBox* CBoxVerteilzeit;
  QCheckBox* CBoxZuszeit;
  QCheckBox* CBoxKen;
  QCheckBox* CBoxAendProto;
  QCheckBox* CBoxUrprotokoll;
  QCheckBox* CBoxAblauftexte;
  QCheckBox* CBoxTextliste;
  QLabel* LblDeckblattInfo;

  // Option sheets.
  QTabWidget* PageCtrl;
  QWidget* TSheetErfassbogen;
  QWidget* TSheetFormular;
  QWidget* TSheetAA;
  QWidget* TSheetMP;
  QWidget* TSheetZA;
  QWidget* TSheetVZ;
  QWidget* TSheetTextliste;

  QLabel* LblVersions;
  QPushButton* BtnVersions;
  QAction* ActionVersions;
  QCheckBox* CBoxRotateErfassbogen;
  QPushButton* BtnErfassbogen;
  QCheckBox* CBoxAAAll;
  QCheckBox* CBoxAAList;
  QPushButton* BtnAAAllOptions;
  QPushButton* BtnAAListOptions;
  tDruckZSRadioGroup* RGrpOrder;
  QComboBox* CBoxZE;
  QCheckBox* CBoxBasicTimesOnly;
  tDruckZSRadioGroup* RGrpMitUB;
  tDruckZSRadioGroup* RGrpMPOrder;
  QCheckBox* CBoxMPBem;
  QCheckBox* CBoxMPNr;
  QCheckBox* CBoxTextlisteBemerkungen;
  QLabel* Label1;
  QSpinBox* Balkenfeld;
  QLabel* Label2;
  QDoubleSpinBox* KreissegFeld;
  QLabel* Label3;
  tDruckZSRadioGroup* RGrpNZ;
  tDruckZSRadioGroup* RGrpVerteilzeit;
  QCheckBox* CBoxKennzahlen;
  QCheckBox* CBoxZAAnalyse;

  tDruckZSRadioGroup* RGrpOrientation;
  QTabBar* APTabSet;
  QPushButton* BtnPrint;
  QPushButton* BtnClose;
  QPushButton* BtnHelp;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetCaptions();
  void ReadSettings();
  void WriteSettings();
  // The six boxes whose section needs sequence sections of the current work place, by its
  // content and the rights.
  void EnableBySections();
  // Every disabled section box but "Ablauftexte", whose tick stays the user's choice.
  void UncheckDisabled();
  void CheckDeckblattHinweis();
  // The device settings of section "DlgErfassbogen" into the choices (printing, step 3).
  void ReadErfassbogenSettings();

  tZeitstudie* Study;
  bool Initialising = true;
  int BalkenLimit = 20;
  // The unit number (`Zeiteinheit`) and the sequence-section print options record live here
  // as well: the dialog keeps them, the settings store them.
  tReportChoices Choices;
  std::unique_ptr<tVersionInfos> VersionInfos;
};

// The main window's print-time-study command: the dialog for `study` with the hourglass while
// it is built, shown modally. An exception is swallowed; the cursor is restored.
// `checkFormField` is the main window's check of form-field values (empty: every value passes).
void ShowDruckZeitstudieDialog(tZeitstudie* study, QWidget* parent,
                               const tCheckFieldValueEvent& checkFormField = {});

// The settings as integers: member i of a set is bit i + 1; reading keeps only the members'
// bits.
int32_t AAOptionenToInt(const tAAPrintingAAOptions& set);
int32_t MPOptionenToInt(const tAAPrintingMPOptions& set);
tAAPrintingAAOptions IntToAAOptionen(int64_t value);
tAAPrintingMPOptions IntToMPOptionen(int64_t value);
// `Ant_Grafikausgabe`: trimmed, cut to 6 characters, converted; no number gives 5.
float ReadAntGrafikausgabe(const QString& text);
// Width 6, 2 decimals, trimmed ("5.00").
QString FormatAntGrafikausgabe(float value);
