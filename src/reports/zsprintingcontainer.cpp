#include "reports/zsprintingcontainer.h"

#include "printing/extendedprinter.h"
#include "printing/printing.h"
#include "reports/reportchoices.h"
#include "reports/zeitstudieprinting.h"

tZSPrintingContainer::tZSPrintingContainer(const tReportChoices* choices, tZeitstudie* study)
    : Choices(choices), Study(study) {}

void tZSPrintingContainer::InsertReport(uint8_t orientation) {
  // The old documents go first: the new report inserts its form and data-entry sheet
  // documents into this container while it lays itself out.
  FreeAll();
  Title.clear();
  auto report = MakePrinting<tZeitstudiePrinting>(orientation, this, Choices, Study);
  // The job is named after the report's study, also when the form documents come first.
  Title = report->GetTitle();
  Insert(std::move(report));
}

void tZSPrintingContainer::Refresh() { InsertReport(GetPrinter().GetOrientation()); }
