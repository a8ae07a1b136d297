#pragma once
// The single-evaluation dialog "Auswertung der Zeitstudie": the evaluation of the study's
// current work place (basic and setup times, surcharges, te, ta, tr and T, the activity
// shares, the study rating and the cycle epsilon) and its outliers, one work place per tab.
// Its menu opens the time charts, the distribution-time evaluation and the time-kind analysis.
// It changes nothing in the study but the current work place and a work place's cycle
// definition.
#include <QDialog>
#include <array>
#include <memory>
#include <vector>

#include "evaluation/ausreisser.h"
#include "evaluation/awfelder.h"
#include "study/auswertung.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabBar;
class QTreeView;
class tZeitstudie;

// The seven time charts of the menu.
enum class tAWGrafik {
  IstZeiten,
  SollZeiten,
  SZBZMAK,
  TiAnteile,
  TGAnteile,
  ZeitAnteileMitNZ,
  ZeitAnteileOhneNZ,
};

class TDlgAW : public QDialog {
  Q_OBJECT
 public:
  // The dialog for the study (not owned; a nil study raises "Ungültige Zeitstudieninstanz."):
  // outliers, tabs, texts, unit and cycle combos, ratings refilled, the current work place
  // evaluated and shown.
  TDlgAW(tZeitstudie* studie, QWidget* owner);
  ~TDlgAW() override;

  // Writes captions and values of every label for the current work place's list kind.
  void BelegeFelder();
  // Rebuilds the outlier list of the current work place.
  void BelegeAusrCol();
  // Item 0 (no cycle definition), then the study's definitions; the work place's is selected.
  void BelegeZyklusCombo();
  // The table of all labels by number (1-based), in box, row and column order.
  void uebertrageLabel();
  void SetTexts();
  // The language texts were compiled again: texts, cycle combo and fields.
  void LanguageProjectEditorCompiled();
  // The line of the outlier list at the 0-based index ("" outside the list).
  QString AusrListboxGetItem(int index) const;
  // An entry field's error: 256 shows the range error text.
  void OvcController1Error(int errorCode);

  // Menu and event handlers.
  void APTabSetChange(int index);
  void ZykluscomboChange(int index);
  void Auswertung1Click();
  void ZAAnalyse1Click();
  void IstZeiten1Click() { ZeigeGrafik(tAWGrafik::IstZeiten); }
  void Sollzeiten1Click() { ZeigeGrafik(tAWGrafik::SollZeiten); }
  void SZBZMAK1Click() { ZeigeGrafik(tAWGrafik::SZBZMAK); }
  void MItemtiClick() { ZeigeGrafik(tAWGrafik::TiAnteile); }
  void MItemtgClick() { ZeigeGrafik(tAWGrafik::TGAnteile); }
  void MitNZZeiten1Click() { ZeigeGrafik(tAWGrafik::ZeitAnteileMitNZ); }
  void OhneNZZeiten1Click() { ZeigeGrafik(tAWGrafik::ZeitAnteileOhneNZ); }
  // Checks the evaluation-printout right, then builds the chart and previews it.
  void ZeigeGrafik(tAWGrafik grafik);
  // The display unit of the charts: the unit combo's when "Einheit Ausdrucke" is ticked, else 0.
  uint16_t GrafikEinheit() const;

  // The value text of the row with this caption (first or second caption), column 2 the value,
  // 3 the percentage; nullptr when no row has it.
  QLabel* WertLabel(const QString& caption, int spalte = 2) const;
  QLabel* Label(int box, int zeile, int spalte) const { return Zellen[box][zeile][spalte]; }

  const tAuswertung& GetAuswertung() const { return Auswertung; }
  const tAusreisserListe& GetAusreisser() const { return *Ausreisser; }
  const std::vector<QLabel*>& Labels() const { return LabelTabelle; }

  QMenuBar* AWMenu;
  QMenu* Uebersicht1;
  QMenu* Zeitanteile1;
  QMenu* ZAAnteile1;
  QMenu* Verteilzeiten1;
  QAction* IstZeiten1;
  QAction* Sollzeiten1;
  QAction* SZBZMAK1;
  QAction* MItemti;
  QAction* MItemtg;
  QAction* MitNZZeiten1;
  QAction* OhneNZZeiten1;
  QAction* Auswertung1;
  QAction* ZAAnalyse1;
  QTabBar* APTabSet;
  std::array<QGroupBox*, kAWBoxen> GroupBox{};  // GroupBox1, 2, 3, 4, 5 in the order of tAWBox
  QGroupBox* GroupBox6;
  QLabel* LabelHinweis;
  QLabel* LabelDatei;
  QLabel* LabelZyklus;
  QComboBox* Zykluscombo;
  QLabel* LabelEps;
  QLabel* LabelEpsWert;
  QLabel* LabelLG;
  QLabel* LabelLGWert;
  QLabel* LabelAusreisser;
  QTreeView* AusrListbox;
  QComboBox* ZEcombo;
  QCheckBox* CBoxPrintingUnit;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class AusrModel;
  // The record, accumulators and material sums of the current work place.
  void Auswerten();
  void AusrAktualisieren();
  // Selects the tab of the study's current work place (after a sub-dialog changed it).
  void FolgeAPlatz(const void* vorher);
  void ZeigeGrafikIntern(tAWGrafik grafik, uint16_t einheit);

  tZeitstudie* Studie;
  tAuswertung Auswertung;
  tAuswertungMaterial Material;
  std::unique_ptr<tAusreisserListe> Ausreisser;
  AusrModel* AusrListModel = nullptr;
  std::array<std::vector<std::array<QLabel*, 4>>, kAWBoxen> Zellen;
  std::vector<QLabel*> LabelTabelle;
  int TabIndex = -1;
};
