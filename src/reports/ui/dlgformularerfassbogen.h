#pragma once
// The user-defined data-entry sheet dialog: the print layouts of kind 7 (data-entry sheet
// printing) of one form class, one of which is previewed and printed for a data-entry sheet.
// The version number of the entry chosen last is kept per user in section
// "Dialog_Erfassbogendruckausgaben", key "Version".
#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class tErfassbogen;
class tFormularVersion;

inline constexpr const char* kDlgFormularErfassbogenSection = "Dialog_Erfassbogendruckausgaben";

class tDlgFormularErfassbogen : public QDialog {
  Q_OBJECT
 public:
  // The sheet is not owned; nil raises "Ungültige Erfaßbogeninstanz.".
  tDlgFormularErfassbogen(uint16_t classNo, tErfassbogen* sheet, QWidget* parent = nullptr);
  // Stores the chosen entry's version number (1 without a choice).
  ~tDlgFormularErfassbogen() override;

  // The version of the selected entry, nil without a selection.
  tFormularVersion* SelectedVersion() const;
  // Makes the sheet's print job for the selected version and previews it; closes the dialog
  // with OK when the preview printed.
  void BtnPrintClick();
  void UpdateControls();

  QLabel* LblCaption;
  QTreeWidget* LViewVersions;
  QPushButton* BtnPrint;
  QPushButton* BtnClose;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ReadSettings();
  void WriteSettings();
  uint16_t ClassNo;
  tErfassbogen* Sheet;  // not owned
};

// Shows the dialog modally; true when it was closed after printing. A failure while the
// dialog is made or shown is reported ("Fehler bei der Anzeige des Dialogs
// (Erfaßbogendruckausgabe)." + CR + the text) and answers false.
bool ShowFormularErfassbogenDialog(uint16_t classNo, tErfassbogen* sheet, QWidget* parent = nullptr);
