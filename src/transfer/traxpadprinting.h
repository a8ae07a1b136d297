#pragma once
// The protocol printout of the TRAXPAD device: the print lines of a transfer as a plain
// listing in a fixed-pitch font, one line per row below the common page header, as many rows
// per page as fit (side margin 5, rows 35 high with a gap of 5, the first row 340 below the
// top of the client area).
#include <QStringList>
#include <memory>

#include "printing/printingex.h"

class tDruckInfoObj;

class tTraxPadPrinting : public tPrintingEx {
 public:
  // The lines are not owned; nullptr prints nothing. Portrait, titled with the application's
  // title and customer line.
  explicit tTraxPadPrinting(const QStringList* printLines);
  ~tTraxPadPrinting() override;

  void WritePageList() override;

  const QStringList* PrintLines;
  std::unique_ptr<tDruckInfoObj> DruckInfo;  // made by WritePageList
};

class TTraxPadPP : public tPrintingPage {
 public:
  TTraxPadPP(tTraxPadPrinting* owner, tDruckInfoObj* info, const QStringList* printLines, int index, int32_t pageNo);
  void Draw() override;

  tDruckInfoObj* Info;             // owned by the printing
  const QStringList* PrintLines;   // not owned
  int Index;                       // 1-based
};

// Geometry of the listing in 0.1 mm.
inline constexpr int kTraxPadRand = 5;
inline constexpr int kTraxPadOben = 250 + 85;
inline constexpr int kTraxPadZeile = 35;
inline constexpr int kTraxPadAbstand = 5;
