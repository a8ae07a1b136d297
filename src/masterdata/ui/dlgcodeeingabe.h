#pragma once
// The dialog that asks for the code of a new record ("Neuer Datensatz").
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class TBreloxSimpleField;
class TFormIni;

class TDlgCodeEingabe : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgCodeEingabe(QWidget* parent = nullptr);
  ~TDlgCodeEingabe() override;

  // Shows Code in the field with the caret at its end.
  void SetCode(const QString& Code);
  QString GetCode() const;

  QLabel* Label;
  TBreloxSimpleField* CodeField;
  QPushButton* BtnOk;
  QPushButton* BtnAbbruch;
  TFormIni* FormIni;
};

// Installs the dialog as the code entry of the calculation databases.
void InstallMasterdataUi();
