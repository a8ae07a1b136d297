#pragma once
// The pages of single values of the time-study report: the cover sheet and the evaluation
// results, drawn from page templates (CFM files in the program folder) whose data fields,
// labels and draw objects are filled here, and the distribution times with the key figures
// of the study on a fixed layout. All three are portrait pages; y grows downward in 0.1 mm.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "printing/printingex.h"
#include "study/auswertung.h"

class TCommandList;
class tAPlatz;
class tZeitstudie;
struct tReportChoices;

// The template file names.
inline constexpr const char* kDeckblattVorlage = "DECK.CFM";
inline constexpr const char* kErgebnisVorlageMensch = "ERGBFORM.CFM";
inline constexpr const char* kErgebnisVorlageMaschine = "ERGMFORM.CFM";
inline constexpr const char* kErgebnisVorlageMaterial = "ERGAFORM.CFM";

// The folder the templates are read from: the program folder unless one is set (tests).
QString VorlagenVerzeichnis();
void SetVorlagenVerzeichnis(const QString& folder);

// Loads template `name` from the template folder; a missing file, a stream error on opening
// and one after loading each show their information box and give nullptr.
std::unique_ptr<TCommandList> LadeVorlage(const QString& name);

// A page drawn from a template: loads, places and draws it under a guard that reports any
// exception with text 1769, a blank, the name and "!". The page keeps its header whatever
// happens to the template.
class tVorlagenSeite : public tPrintingPage {
 public:
  tVorlagenSeite(tPrintingEx* owner, int32_t pageNo, const tReportChoices* choices, tZeitstudie* studie);
  const tReportChoices* Choices;  // not owned; nullptr: the defaults
  tZeitstudie* Studie;

 protected:
  // Loads `name` and hands it to `zeichnen`; errors as described above.
  void ZeichneVorlage(const QString& name, const std::function<void(TCommandList&)>& zeichnen);
};

// The cover sheet: heading text 1662, template DECK.CFM at (0, 260) scaled in mode 2.
class TPageDeckblatt : public tVorlagenSeite {
 public:
  // The study is the main window's current study unless one is given.
  TPageDeckblatt(tPrintingEx* owner, int32_t pageNo, const tReportChoices* choices = nullptr,
                 tZeitstudie* studie = nullptr);
  void Draw() override;
  // The text of data field `nr` (0..128: cover field nr + 1; 129: text 1768; else empty).
  static QString DatenText(const tZeitstudie* studie, int nr);
};

// The values the results page formats, from one evaluation of the current work place.
struct tErgebnisWerte {
  tAuswertung A;
  tAuswertungMaterial M;
};
// A new evaluation record of the current work place, the time-kind sums recomputed (without
// marked points) and the material sums.
tErgebnisWerte BerechneErgebnisWerte(tZeitstudie& studie);
// The text of results data field `nr` for the work place's time-kind group (0 human, 1
// machine, 2 material); empty for a number outside the group's table.
QString ErgebnisText(tZeitstudie& studie, tAPlatz& ap, int nr, const tErgebnisWerte& w);

// The evaluation results: heading 1777, the template of the work place's time-kind group at
// (0, 350) scaled to the client width (and height when it runs below it).
class TPageErgebnisse : public tVorlagenSeite {
 public:
  TPageErgebnisse(tPrintingEx* owner, int32_t pageNo, const tReportChoices* choices = nullptr,
                  tZeitstudie* studie = nullptr);
  void Draw() override;
  static QString VorlagenName(uint8_t gruppe);
  // Evaluations made by the last Draw: the first field evaluates with the working values the
  // study had, a second evaluation serves every later field (the tariff rule of the Zunbe
  // surcharge reads the working values of the evaluation before it, so from the second on the
  // results no longer change).
  int Auswertungen = 0;
};

// The inputs of the distribution-time page (HM unless stated).
struct tVerteilEingaben {
  double G = 0, Vsk = 0, Vsv = 0, Vp = 0, Er = 0, AZ = 0, N = 0, F = 0;
  double th = 0;  // classes 5 and 10
  double tR = 0;  // classes 1, 2 and 3
  double m = 0, te = 0, tr = 0;
  double ZpVereinbart = 0;
  bool MitVereinbartemZp = false;  // RGrpVerteilzeit = 1
};
// Its values as printed: F(8, 2) texts, trimmed.
struct tVerteilWerte {
  // Left block: G, Vsk, Vsv, Vp, Er, N, F, AZ in HM and in % of AZ; Vs, Vp, V likewise.
  QString HM[8], Proz[8];
  QString VsHM, VsProz, VpHM, VpProz, VHM, VProz;
  // Calculation block.
  QString VskMal100, VsvMal100, VpMal100, GNF, GText, Zsk, Zsv, Zp, Zv, ZpVereinbart;
  // Key figures.
  QString T, AZNF, Zeitgrad, th, AZtR, Hauptnutzungsgrad, AZNFtR, Gesamtnutzungsgrad, tr, Ruestzeitgrad;
  double ZvWert = 0;
};
tVerteilWerte BerechneVerteilWerte(const tVerteilEingaben& e);
// The inputs from the study's current work place and the choices.
tVerteilEingaben VerteilEingaben(tZeitstudie& studie, bool mitVereinbartemZp);

// The distribution times and, with the key-figures flag, the key figures of the study.
class tPageVerteil : public tPrintingPage {
 public:
  tPageVerteil(tPrintingEx* owner, bool mitKennzahlen, int32_t pageNo, const tReportChoices* choices = nullptr,
               tZeitstudie* studie = nullptr);
  void Draw() override;
  // x of the calculation block: 710 below a client width of 1601, else width - 890.
  static int32_t BerechnungX(int32_t clientWidth);
  // A and B of the key-figure block: 400 and 1520 below a client width of 1521, else
  // width - 1120 and width.
  static std::pair<int32_t, int32_t> KennzahlenAB(int32_t clientWidth);

  bool MitKennzahlen;
  const tReportChoices* Choices;
  tZeitstudie* Studie;
};
