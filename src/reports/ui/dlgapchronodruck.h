#pragma once
// The print dialog of the chronology of all work places: which work places (all, or those a
// selection text such as "1-3, 5" names), with or without interruptions, portrait or
// landscape. Its print button builds the chronology and shows it in the standard preview;
// a printout made from the preview closes the dialog. The choices are kept per user in the
// section "Einstellungen_APChronologie" when the dialog closes.
#include <QDialog>

#include "reports/chronoallapprinting.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFormIni;
class tZeitstudie;

class TDlgAPChronoDruck : public QDialog {
  Q_OBJECT
 public:
  static const QString kSection;  // "Einstellungen_APChronologie"

  // The study is the main window's current one unless given.
  explicit TDlgAPChronoDruck(QWidget* parent = nullptr, tZeitstudie* studie = nullptr);
  ~TDlgAPChronoDruck() override;

  void FormCreate();
  void FormClose();
  // True when the key may enter the selection field: blank, digits, ",", ";", "-", backspace.
  static bool EditAPAuswahlKeyPress(QChar key);
  // The parameters the controls give.
  tMPChronoAPAllPara GetPara() const;
  // Builds the chronology and previews it; closes the dialog when it was printed there.
  void PrintButtonClick();

  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* RBAlleARbeitsplaetze = nullptr;
  QRadioButton* RBAPAuswahl = nullptr;
  QLineEdit* EditAPAuswahl = nullptr;
  QGroupBox* RadioGroupMitUB = nullptr;
  QButtonGroup* MitUBGroup = nullptr;
  QGroupBox* rgrpOrientation = nullptr;
  QButtonGroup* OrientationGroup = nullptr;
  QPushButton* PrintButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QPushButton* HelpButton = nullptr;
  TFormIni* FormIni = nullptr;

 protected:
  void done(int r) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  tZeitstudie* Studie;
  bool Closed = false;
};

// Shows the dialog modally over the main window.
void ShowAPChronoDruck(tZeitstudie* studie = nullptr);
