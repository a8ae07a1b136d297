#pragma once
// The TRAXPAD/FENOBAND sheets and the table for recording by hand. Each draws in an area of
// fixed size centred on the paper (never left of or above the unprintable margins):
//   list and grid 2610 x 1800, manual table 2660 x 1830.
#include "reports/erfassbogenprinting.h"

class tAblauftext;

// Places the area: max(0, (paper - area) / 2) on each axis, but not left of or above the
// unprintable margins; the result is the sheet origin (paper minus the unprintable margins).
// Also sets the printing's origin.
void PlaceErfassbogenArea(tErfassbogenPrinting& printing, int32_t width, int32_t height);

// The common base of the three: placement, logo and title, margin warning.
class tErfassbogenPrnArea : public tErfassbogenPrnEx {
 public:
  tErfassbogenPrnArea(const QString& fileName, const tErfassbogenInfo& info, bool logo, int32_t firstPage,
                      bool rotate180, int32_t width, int32_t height);

  int32_t AreaWidth, AreaHeight;

  // Sequences per page.
  virtual int32_t PerPage() const = 0;
  int64_t FirstNumber(int32_t pageNo) const;
  void WritePageList() override;

 protected:
  // Places the area, draws the logo (when chosen) and the title 130 below the area's top.
  void BeginSheet(int32_t pageNo, const QString& title);
  void SetPen(int width);
  void SetFont(int height);
  QString Text(int64_t n) const { return DoGetText(static_cast<int32_t>(n)); }
};

// TRAXPAD list: 10 blocks of 3 sequences with code, text and the six EFG codes.
class tErfassbogenPrnTP : public tErfassbogenPrnArea {
 public:
  tErfassbogenPrnTP(const QString& fileName, const tErfassbogenInfo& info, bool logo, int32_t firstPage,
                    bool rotate180);
  int32_t PerPage() const override { return 30; }
  void WritePage(int32_t pageNo) override;
};

// TRAXPAD grid: 3 x 10 cells of 1, 2 or 3 sequences (cell style 0, 1, 2). With the ZENTRALOG
// frame it is the continuous ZENTRALOG sheet.
class tErfassbogenPrnTPEx : public tErfassbogenPrnArea {
 public:
  // Remarks with a style other than 0, or time kinds with a style other than 2, raise
  // "Ungültige Parameterkombination.".
  tErfassbogenPrnTPEx(const QString& fileName, const tErfassbogenInfo& info, bool logo, int32_t firstPage,
                      bool rotate180, bool zlFrame, bool remarks, bool timeKind, int cellStyle);

  bool ZLRahmen = false;
  bool Bemerkungen = false;
  bool Zeitart = false;
  int Stil = 0;

  // 30, 60 or 90 by cell style (30 for an invalid one, which DrawBox refuses).
  int32_t PerPage() const override;
  // The first number of the cell in column i (0..2) and row j (0..9) of a page.
  int64_t CellNumber(int32_t pageNo, int i, int j) const;
  void WritePage(int32_t pageNo) override;
  // The cell at (b, a) of style 0..2 starting with number n; another style raises
  // "Ungültiger Box-Stil (%D).".
  void DrawBox(int b, int a, int64_t n);

 private:
  void DrawEFGRow(int b, int a, int64_t n);
};

// Table for recording by hand: 10 rows per page with number, text and EFG texts.
class tErfassbogenPrnHand : public tErfassbogenPrnArea {
 public:
  tErfassbogenPrnHand(const QString& fileName, const tErfassbogenInfo& info, bool logo, int32_t firstPage,
                      bool rotate180);
  int32_t PerPage() const override { return 10; }
  void WritePage(int32_t pageNo) override;

 private:
  void DrawHeader(int top);
  void DrawRow(int top, int64_t n);
  void DrawSeparators(int top, int height, bool header);
};
