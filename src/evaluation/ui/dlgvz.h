#pragma once
// The distribution-time evaluation of a work place: its time-kind group sums with their
// shares of the working time AZ, and the allowances Zsk, Zsv, Zp and Zv with their formulas.
// A work place without basic time cannot be shown: the dialog refuses to open (EGrundzeitNull)
// and refuses a tab of such a work place.
#include <QDialog>
#include <array>

#include "evaluation/verteilzeiten.h"

class QLabel;
class QPushButton;
class QTabBar;
class tZeitstudie;

class TDlgVZ : public QDialog {
  Q_OBJECT
 public:
  // Shows the current work place of the study (not owned; a nil study raises
  // "Ungültige Zeitstudieninstanz."). The accumulators of the time kinds must hold that work
  // place's times. Without basic time: information text 2777, then EGrundzeitNull.
  TDlgVZ(tZeitstudie* studie, QWidget* owner);
  ~TDlgVZ() override;

  // Takes the group sums of the current work place and writes every value; `ok` false (and
  // nothing written) when G is not positive.
  void BelegeFelder(bool& ok);
  void SetTexts();

  // The group rows G, Vsk, Vsv, Vp, Er, N, F, then AZ; and Vs, Vp, V.
  enum { kG, kVsk, kVsv, kVp, kEr, kN, kF, kAZ, kVs, kVp2, kV, kZeilen };
  std::array<QLabel*, kZeilen> Caption{};
  std::array<QLabel*, kZeilen> Wert{};
  std::array<QLabel*, kZeilen> Anteil{};
  // The three formulas Zsk, Zsv, Zp: caption, numerator and denominator texts, numbers, result.
  enum { kZsk, kZsv, kZp, kFormeln };
  std::array<QLabel*, kFormeln> FormelCaption{};
  std::array<QLabel*, kFormeln> ZaehlerText{};
  std::array<QLabel*, kFormeln> NennerText{};
  std::array<QLabel*, kFormeln> Zaehler{};
  std::array<QLabel*, kFormeln> Nenner{};
  std::array<QLabel*, kFormeln> Ergebnis{};
  QLabel* ZvCaption;
  QLabel* ZvFormel;
  QLabel* ZvErgebnis;
  QLabel* Panel1Heading;
  QLabel* ZuschlagHeading;
  QTabBar* APTabSet;
  QPushButton* OKBtn;
  QPushButton* HelpBtn;

 private:
  void APTabSetChange(int index);
  void Refill(bool& ok);

  tZeitstudie* Studie;
  int TabIndex = -1;
};

// The dialog while it is shown (nullptr otherwise).
TDlgVZ* DlgVZ();
// Creates the dialog for the study with the owner, shows it modally and frees it; the
// creation's exceptions reach the caller.
void ShowDlgVZ(tZeitstudie* studie, QWidget* owner);
