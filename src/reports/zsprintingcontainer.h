#pragma once
// The print container of the print-time-study dialog: it holds the time-study report (and the
// form and data-entry sheet documents the report inserts) and builds the report anew whenever
// the preview asks for a refresh, in the orientation the printer has then, from the choices as
// they are at that moment.
#include <cstdint>

#include "printing/printingcontainer.h"

struct tReportChoices;
class tZeitstudie;

class tZSPrintingContainer : public tPrintingContainer {
 public:
  // `choices` and `study` are not owned and must outlive the container; a nil study is the
  // main window's current one.
  tZSPrintingContainer(const tReportChoices* choices, tZeitstudie* study);

  // Frees every document, then inserts a new report built with `orientation` (0 portrait,
  // 1 landscape). The report lays itself out at once; its failures are passed on.
  void InsertReport(uint8_t orientation);
  // A new report in the printer's current orientation.
  void Refresh() override;

  const tReportChoices* GetChoices() const { return Choices; }

 private:
  const tReportChoices* Choices;
  tZeitstudie* Study;
};
