/*
 * Builds the fixed-size dialog that asks for the code of a new record and installs it, with a
 * standard-text choice, for the calculation databases. The dialog ends with 1 for Ok and 2 for
 * Abbruch; the runner copies the field back into the caller's code only on 1. InstallMasterdataUi
 * sets two factories: one makes a runner for each request, the other runs the standard-text choice
 * with several texts allowed.
 */
#include "masterdata/ui/dlgcodeeingabe.h"

#include "masterdata/kalk/stdtextauswahl.h"
#include "masterdata/ui/dlgwaehlestdtext.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "base/ui/formini.h"
#include "dataengine/ui/entryfields.h"
#include "masterdata/kalk/kalkdatenbank.h"

TDlgCodeEingabe::TDlgCodeEingabe(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgCodeEingabe"));
  setWindowTitle(QStringLiteral("Neuer Datensatz"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(417, 93);
  Label = new QLabel(QStringLiteral("Code / Schlüssel  des neuen Datensatzes"), this);
  Label->setGeometry(8, 8, 400, 16);
  CodeField = new TBreloxSimpleField(this);
  CodeField->setObjectName(QStringLiteral("CodeField"));
  CodeField->SetDataType(sftString);
  CodeField->SetMaxLengthEx(255);
  CodeField->SetShowError(false);
  CodeField->setGeometry(8, 28, 401, 22);
  BtnOk = new QPushButton(QStringLiteral("&Ok"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setGeometry(246, 60, 75, 25);
  BtnOk->setDefault(true);
  BtnAbbruch = new QPushButton(QStringLiteral("Abbruch"), this);
  BtnAbbruch->setObjectName(QStringLiteral("BtnAbbruch"));
  BtnAbbruch->setGeometry(334, 60, 75, 25);
  // Closing the window any other way gives QDialog's Rejected, 0, so exec returns 0, 1 or 2.
  connect(BtnOk, &QPushButton::clicked, this, [this] { done(1); });
  connect(BtnAbbruch, &QPushButton::clicked, this, [this] { done(2); });
  FormIni = new TFormIni(this);
  // Only the window's location is kept; the size is fixed.
  FormIni->WhatToSave = TFormIni::Location;
}

TDlgCodeEingabe::~TDlgCodeEingabe() = default;

void TDlgCodeEingabe::SetCode(const QString& Code) {
  CodeField->setText(Code);
  CodeField->setCursorPosition(CodeField->text().size());
}

QString TDlgCodeEingabe::GetCode() const { return CodeField->text(); }

namespace {

// The dialog as the calculation databases use it; owned by the main window while it lives.
class tDlgCodeEingabeRunner : public tCodeEingabe {
 public:
  tDlgCodeEingabeRunner() : dlg(QApplication::activeWindow()) {}
  int Execute(QString& Code) override {
    dlg.SetCode(Code);
    const int result = dlg.exec();
    // Code stays as passed unless Ok was pressed.
    if (result == 1) Code = dlg.GetCode();
    return result;
  }
  TDlgCodeEingabe dlg;
};

}  // namespace

void InstallMasterdataUi() {
  SetCodeEingabeFactory([]() -> std::unique_ptr<tCodeEingabe> { return std::make_unique<tDlgCodeEingabeRunner>(); });
  // New sections of an operation: the checked standard texts of work methods that have a
  // standard-text file.
  SetStdTextAuswahlHook([]() -> std::optional<std::vector<tStdTextWahl>> {
    // Art 1 lists only work methods with a standard-text file; true allows checking several texts;
    // no starting code is given.
    tDlgWaehleStdText dlg(1, true, QString());
    // Cancel gives no value, which callers can tell apart from an accepted choice with nothing
    // checked (an empty vector).
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    // GetFirstSelected restarts the walk over the checked rows, and each GetNextSelected goes on
    // with it until null.
    std::vector<tStdTextWahl> gewaehlt;
    for (tStandardtext* t = dlg.GetFirstSelected(); t; t = dlg.GetNextSelected())
      gewaehlt.push_back({t->AVCode, t->Nummer, t->Zusatz});
    return gewaehlt;
  });
}
