#pragma once
// The list pages of the time-study report: key-marked ("hidden") times, the chronology of the
// measuring points, the additional activities, the change protocol and the time-kind shares
// with their bar and pie chart. Each page knows its section's pagination object (not owned)
// and its page within the section; when drawn it finds its first entry, writes the page
// header, the frame and one row per entry until the printable height is used up.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "printing/printingex.h"

class tAPProtokollListe;
class tAendDruckInfoObj;
class tDruckInfoObj;
class tMPDruckInfoObj;
class tMesspunkt;
class tZZDruckInfoObj;
class tZeitstudie;
struct tReportChoices;

// A list page: the pagination object, the page within its section (1-based), the choices and
// the study (the main window's current study unless one is given).
template <class Info>
class tListenSeite : public tPrintingPage {
 public:
  tListenSeite(tPrintingEx* owner, Info* info, int32_t k, int32_t pageNo, const tReportChoices* choices,
               tZeitstudie* studie);
  Info* DruckInfo;  // not owned
  int32_t K;
  const tReportChoices* Choices;  // not owned; nullptr: the defaults
  tZeitstudie* Studie;
};

// Key-marked times: points with a fault mark and an interruption mark below 2.
class TPageMPKen : public tListenSeite<tDruckInfoObj> {
 public:
  TPageMPKen(tPrintingEx* owner, tDruckInfoObj* info, int32_t k, int32_t pageNo,
             const tReportChoices* choices = nullptr, tZeitstudie* studie = nullptr);
  void Draw() override;
  // Positions (1-based) of the key-marked points of the study's current work place.
  static std::vector<int> KenPunkte(tZeitstudie* studie);
  static bool IstKenPunkt(const tMesspunkt& mp);
  // The positions this page lists (without drawing).
  std::vector<int> Eintraege();
};

// The measuring-point chronology.
class TPageMPChrono : public tListenSeite<tMPDruckInfoObj> {
 public:
  TPageMPChrono(tPrintingEx* owner, tMPDruckInfoObj* info, int32_t k, int32_t pageNo,
                const tReportChoices* choices = nullptr, tZeitstudie* studie = nullptr);
  void Draw() override;
};

// The additional activities of the study's two lists (first: setup basic time, second: basic
// time), with their caption blocks and sum rows; pages follow the pagination object's starts.
class TPageZusZeiten : public tListenSeite<tZZDruckInfoObj> {
 public:
  TPageZusZeiten(tPrintingEx* owner, tZZDruckInfoObj* info, int32_t k, int32_t pageNo,
                 const tReportChoices* choices = nullptr, tZeitstudie* studie = nullptr);
  void Draw() override;
};

// The change protocol of the current work place, in Courier New.
class TPageAendProto : public tListenSeite<tAendDruckInfoObj> {
 public:
  TPageAendProto(tPrintingEx* owner, tAendDruckInfoObj* info, int32_t k, int32_t pageNo,
                 const tReportChoices* choices = nullptr, tZeitstudie* studie = nullptr);
  void Draw() override;
  // The rows of this page from a protocol list (Draw passes the work place's).
  void ZeichneListe(const tAPProtokollListe& liste);
};

// The time-kind shares: a table with bars in the upper half, a pie chart in the lower half; in
// colour on a colour printer, hatched otherwise.
class TPageZAAnteil : public tListenSeite<tDruckInfoObj> {
 public:
  TPageZAAnteil(tPrintingEx* owner, tDruckInfoObj* info, int32_t pageNo, const tReportChoices* choices = nullptr,
                tZeitstudie* studie = nullptr);
  void Draw() override;
  // Segment angles of shares in percent: round(share * 360 / 100) each, running end angles
  // capped at 360, the last closed to 360. Entries with angle 0 give no segment (-1 here).
  static std::vector<int> EndWinkel(const std::vector<double>& anteile);
};
