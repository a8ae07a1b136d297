#pragma once
// The time-kind analysis table of one time-kind group: a caption part with the group's title
// and the column heads (or "(nicht aufgetreten)" for an empty list), one row per info, and a
// footer with the sums. Five columns over the client width W: "Code" 0..200, "Bezeichnung"
// 200..W-600, the time W-600..W-400, "%" W-400..W-200, "% AZ" W-200..W.
#include <QString>

#include "printing/printingex.h"

class tZAInfoliste;

class tPartZAInfoCaption : public tPrintingPart {
 public:
  tPartZAInfoCaption(tPrinting* printJob, const QString& title, bool empty, int32_t y, int32_t x);
  int32_t GetWidth() override;
  int32_t GetHeight() override { return 150; }
  void Draw() override;

  QString Titel;
  bool Leer;
};

class tPartZAInfo : public tPrintingPart {
 public:
  // `liste` is not owned; `index` is 1-based.
  tPartZAInfo(tPrinting* printJob, int index, const tZAInfoliste* liste, int32_t y, int32_t x);
  int32_t GetWidth() override;
  int32_t GetHeight() override { return 50; }
  void Draw() override;

  const tZAInfoliste* Liste;
  int Index;
};

class tPartZAInfoFooter : public tPrintingPart {
 public:
  tPartZAInfoFooter(tPrinting* printJob, const tZAInfoliste* liste, int32_t y, int32_t x);
  // The footer has no width of its own: the table's width W.
  int32_t GetWidth() override;
  int32_t GetHeight() override { return 50; }
  void Draw() override;

  const tZAInfoliste* Liste;
};
