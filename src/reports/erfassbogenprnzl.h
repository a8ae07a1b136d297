#pragma once
// The ZENTRALOG key sheets: the recorder's 30 keys as a grid of 3 columns by 10 rows of cells
// beside grey key circles, each cell holding either the key's label and name or the next
// sequence numbers with their texts; and the sheet for recording by hand.
//
// Key grid, landscape, origin (70, 200) on the paper:
//   key circle (column c = 0.., row r = 0..9): 110 x 110 at (x + 990c, y + 30 + 180r)
//   frame: (x, y) to (x + 2830, y + 1790)
//   cell (column i = 1..3, row j = 1..10): (x + 990i - 880, y + 179(j - 1)), 745 x 179
// Every right or bottom coordinate is limited to the printable area (ClipX, ClipY).
#include "reports/erfassbogenprinting.h"

class tErfassbogenPrnZL : public tErfassbogenPrnEx {
 public:
  tErfassbogenPrnZL(const QString& fileName, const tErfassbogenInfo& info, bool logo, bool timeKind,
                    int32_t firstPage, bool rotate180);

  bool ZeitartOption = false;

  void WritePageList() override;
  void WritePage(int32_t pageNo) override;

  // The key letters in device order: A..Z, ":", "*", ".", " " (then A again).
  static QChar NextDeviceKey(QChar key);
  // Columns of key circles and cells (3; the 1x10 sheet has 1).
  virtual int Columns() const { return 3; }
  // Sequence numbers per page (P of the page count).
  virtual int64_t PerPage() const = 0;
  // Cell index 10 (column - 1) + row outside the record's first..last cell, or every cell with
  // no entries per sheet: the cell shows a key.
  bool IsKeyCell(int column, int row) const;
  // The first sequence number of a page.
  int64_t FirstNumber(int32_t pageNo) const;
  // The (first) sequence number a cell shows on a page, counted cell by cell down the columns
  // over the sequence cells; -1 for a key cell.
  virtual int64_t CellNumber(int32_t pageNo, int column, int row) const;

  int CellLeft(int column) const { return X + 990 * column - 880; }
  int CellTop(int row) const { return Y + 179 * (row - 1); }

  // The inner lines of a cell by box style 0..4; another raises "Ungültiger Box-Stil (%D).".
  void DrawBox(int left, int top, int style);
  // A text of a cell by box style and position (see the tables in the .cpp); another position
  // raises "Ungültige Positionsoption (%D).", another style "Ungültiger Box-Stil (%D).".
  void DrawText(int column, int row, int position, int style, int line, const QString& text);

 protected:
  // The sequence cell k (0-based on the page, column by column) with first number n.
  virtual void DrawSequenceCell(int column, int row, int64_t n) = 0;
  virtual int SequenceStyle() const = 0;
  // Page content after the cells (the remarks of the 1x10 sheet).
  virtual void DrawExtra(int32_t) {}
  // The number, time kind and text of one sequence on a line of the cell.
  void DrawSequenceLine(int column, int row, int style, int line, int64_t n);
  // Line 4 of a style-3 cell: the EFG codes, or the first line of the standard remark.
  void DrawEFGLine(int column, int row, int64_t n, bool remark);

  int ClipX(int x) const;
  int ClipY(int y) const;

 private:
  void DrawKeyLetters();
  void DrawCell(int column, int row, int style);
  void DrawKeyCell(int column, int row);
};

// 30 keys, one sequence per key; optionally the first line of the standard remark.
class tErfassbogenPrnZL3x10 : public tErfassbogenPrnZL {
 public:
  tErfassbogenPrnZL3x10(const QString& fileName, const tErfassbogenInfo& info, bool logo, bool timeKind,
                        bool remarks, int32_t firstPage, bool rotate180);
  bool Bemerkungen = false;
  int64_t PerPage() const override;

 protected:
  int SequenceStyle() const override { return 3; }
  void DrawSequenceCell(int column, int row, int64_t n) override;
};

// 30 keys, two sequences per key: n and n + entries per sheet.
class tErfassbogenPrnZL3x20 : public tErfassbogenPrnZL {
 public:
  using tErfassbogenPrnZL::tErfassbogenPrnZL;
  int64_t PerPage() const override;

 protected:
  int SequenceStyle() const override { return 1; }
  void DrawSequenceCell(int column, int row, int64_t n) override;
};

// 30 keys, three sequences per key: n, n + entries, n + 2 x entries.
class tErfassbogenPrnZL3x30 : public tErfassbogenPrnZL {
 public:
  using tErfassbogenPrnZL::tErfassbogenPrnZL;
  int64_t PerPage() const override;

 protected:
  int SequenceStyle() const override { return 2; }
  void DrawSequenceCell(int column, int row, int64_t n) override;
};

// 10 keys with EFG codes, and the whole standard remark beside each.
class tErfassbogenPrnZL1x10Bem : public tErfassbogenPrnZL {
 public:
  tErfassbogenPrnZL1x10Bem(const QString& fileName, const tErfassbogenInfo& info, bool logo, bool timeKind,
                           int32_t firstPage, bool rotate180);
  int Columns() const override { return 1; }
  int64_t PerPage() const override { return 10; }
  // The numbers follow the rows, whichever cells are key cells.
  int64_t CellNumber(int32_t pageNo, int column, int row) const override;

 protected:
  int SequenceStyle() const override { return 3; }
  void DrawSequenceCell(int column, int row, int64_t n) override;
  void DrawExtra(int32_t pageNo) override;
};

// The ZENTRALOG sheet for recording by hand: one page, two empty tables.
class tErfassbogenPrnZLHand : public tErfassbogenPrinting {
 public:
  using tErfassbogenPrinting::tErfassbogenPrinting;
  void WritePageList() override;
  void WritePage(int32_t pageNo) override;
};
