#pragma once
// The raw-data protocol ("Urprotokoll"): what a recording device delivered for a study before
// any evaluation. Full-width line parts (TUPPart and its subclasses) are stacked on raw-data
// protocol pages (TPageUrProt); the parts with top, side and bottom rules form boxes. The
// placement (WriteUrprotokollPages) is shared by the printout of its own (tUPPrinting) and by
// the time-study report, which places the same parts with its own running page numbers.
// Coordinates in 0.1 mm; W is the printer's client width.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/printing/canvas.h"
#include "printing/printingex.h"

class tZeitstudie;

class TUPPart {
 public:
  // Top and side rules set, bottom rule clear.
  TUPPart(int32_t y, tPrinting* printJob, tZeitstudie* studie);
  virtual ~TUPPart() = default;
  virtual int32_t GetHeight() { return 50; }
  // The common drawing state and the rules; subclasses call it first.
  virtual void Draw();

  int32_t Y;
  tPrinting* PrintJob;
  tZeitstudie* Studie;
  bool TopLine = true;
  bool SideLines = true;
  bool BottomLine = false;

 protected:
  int32_t W() const;
  void Left(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int indent, const QString& text);
  void Right(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int indent, const QString& text);
  // The same for a value: made smaller rather than cut when it is wider than its cell.
  void WertLeft(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int indent, const QString& text);
  void WertRight(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int indent, const QString& text);
  void Bold(bool on);
  // A bold label in a cell from 0 as wide as text `widthText` says, then the number.
  void LabelledCount(int32_t top, int label, int widthText, int count);
};

// A caption or row of a table: no top or bottom rule of its own.
class TUPPartRow : public TUPPart {
 public:
  TUPPartRow(int32_t y, tPrinting* printJob, tZeitstudie* studie);
};

class TUPPartSettings : public TUPPart {
 public:
  using TUPPart::TUPPart;
  int32_t GetHeight() override { return 400; }
  void Draw() override;
};

class TUPPartTimesCount : public TUPPart {
 public:
  using TUPPart::TUPPart;
  int32_t GetHeight() override { return 150; }
  void Draw() override;
};

class TUPPartTimesCaption : public TUPPartRow {
 public:
  using TUPPartRow::TUPPartRow;
  void Draw() override;
  bool ZweiSpalten = false;
};

class TUPPartTimes : public TUPPartRow {
 public:
  using TUPPartRow::TUPPartRow;
  void Draw() override;
  bool ZweiSpalten = false;
  int LinksIndex = 0;   // 0-based period index
  int RechtsIndex = 0;  // 0-based period index
};

class TUPPartAPCaption : public TUPPart {
 public:
  using TUPPart::TUPPart;
  int32_t GetHeight() override { return 200; }
  void Draw() override;
  int APlatzPos = 0;  // 1-based position in the study's work-place list
};

class TUPPartMPCaption : public TUPPartRow {
 public:
  using TUPPartRow::TUPPartRow;
  void Draw() override;
};

class TUPPartMP : public TUPPartRow {
 public:
  using TUPPartRow::TUPPartRow;
  void Draw() override;
  int APlatzPos = 0;  // 1-based
  int MPIndex = 0;    // 1-based in the work place's point list
};

class TUPPartATCount : public TUPPart {
 public:
  using TUPPart::TUPPart;
  int32_t GetHeight() override { return 150; }
  void Draw() override;
};

class TUPPartATCaption : public TUPPartRow {
 public:
  using TUPPartRow::TUPPartRow;
  void Draw() override;
};

class TUPPartAT : public TUPPartRow {
 public:
  using TUPPartRow::TUPPartRow;
  void Draw() override;
  int AblaufNr = 0;
};

class TUPPartANCount : public TUPPart {
 public:
  using TUPPart::TUPPart;
  int32_t GetHeight() override { return 150; }
  void Draw() override;
};

class TUPPartANCaption : public TUPPartRow {
 public:
  using TUPPartRow::TUPPartRow;
  void Draw() override;
};

class TUPPartAN : public TUPPartRow {
 public:
  using TUPPartRow::TUPPartRow;
  void Draw() override;
  int EintragNr = 0;  // 1-based
};

// A raw-data protocol page: its parts in insertion order, owned.
class TPageUrProt : public tPrintingPage {
 public:
  TPageUrProt(tPrintingEx* owner, int32_t pageNo);
  // Heading text 1798, no subheading, the page header, then every part.
  void Draw() override;
  TUPPart* Insert(std::unique_ptr<TUPPart> part);

  std::vector<std::unique_ptr<TUPPart>> Parts;
};

// Lays the raw-data protocol of `studie` out on TPageUrProt pages of `document`, from page
// `pageNo` on (registered with the document); `pageNo` then stands after the last page.
void WriteUrprotokollPages(tPrintingEx* document, tZeitstudie* studie, bool mitAblauftexten, int32_t& pageNo);

// The raw-data protocol printed on its own: portrait, numbered from 1.
class tUPPrinting : public tPrintingEx {
 public:
  tUPPrinting(tZeitstudie* studie, bool mitAblauftexten);
  void WritePageList() override;

  tZeitstudie* Studie;
  bool MitAblauftexten;
};
