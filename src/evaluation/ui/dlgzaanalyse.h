#pragma once
// The time-kind analysis of the current work place: for each of the seven time-kind groups of
// the distribution-time evaluation (Vsk, Vsv, Vp, N, F, G, Er) the sequence texts its observed
// time came from, each with its time and share, and a sum line. Selecting a tab makes that
// work place the study's current one.
#include <QDialog>
#include <array>
#include <memory>

#include "evaluation/zainfoliste.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTabBar;
class QTreeWidget;
class QWidget;
class tZeitstudie;

class TDlgZAAnalyse : public QDialog {
  Q_OBJECT
 public:
  // The groups in the order of their lists.
  enum tGruppe { zaVsk, zaVsv, zaVp, zaN, zaF, zaG, zaEr, kGruppen };

  // The study is not owned; a nil one raises "Ungültige Zeitstudieninstanz.".
  TDlgZAAnalyse(tZeitstudie* studie, QWidget* owner);
  ~TDlgZAAnalyse() override;

  // Rebuilds the seven lists for the current work place and shows them.
  void belegeZAListen();
  // Fills one list view from its list and the group's share choice.
  void UpdateLV(QTreeWidget* lv, const tZAInfoliste& liste);
  const tZAInfoliste* Liste(int gruppe) const { return Listen[gruppe].get(); }

  QTabBar* TSetAP;
  QCheckBox* CBAnteileeinzeln;
  QSplitter* Splitter;
  QWidget* PanelBack;
  QWidget* PanelLeft;
  QWidget* PanelRight;
  std::array<QLabel*, kGruppen> PanelCaption{};
  std::array<QTreeWidget*, kGruppen> LV{};
  QPushButton* BtnClose;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int r) override;

 private:
  void TSetAPChange(int index);
  void FormResize();
  // Widens the shown dialog until every list holds its columns whole (see the definition).
  void FitColumns();
  void FreeLists();

  tZeitstudie* Studie;
  bool AnteileEinzeln = true;
  int TabIndex = -1;
  std::array<std::unique_ptr<tZAInfoliste>, kGruppen> Listen;
};

// The dialog while it is shown (nullptr otherwise).
TDlgZAAnalyse* DlgZAAnalyse();
// Creates the dialog for the study with the owner, shows it modally and frees it; the
// creation's exceptions reach the caller.
void ShowDlgZAAnalyse(tZeitstudie* studie, QWidget* owner);
