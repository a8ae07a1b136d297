/*
 * Lays out and draws the TRAXPAD protocol printout. WritePageList sets up one tDruckInfoObj with
 * the listing geometry, asks it how many pages the print lines need, and adds one TTraxPadPP per
 * page. Each page's Draw prints the common header and a frame, then the lines that belong to its
 * 1-based Index. Every page points at the one tDruckInfoObj the printing owns, so that object must
 * outlive the pages.
 */
#include "transfer/traxpadprinting.h"

#include "base/lang/languagetexts.h"
#include "platform/printing/canvas.h"
#include "printing/extendedprinter.h"
#include "printing/header.h"
#include "printing/printingservices.h"
#include "reports/druckinfoobj.h"

tTraxPadPrinting::tTraxPadPrinting(const QStringList* printLines)
    : tPrintingEx(0, false, 1), PrintLines(printLines) {
  Title = ApplicationTitle();
  CustomerText = ApplicationCustomerText();
  Caption.clear();
  SubCaption.clear();
  SourceFileName.clear();
}

tTraxPadPrinting::~tTraxPadPrinting() = default;

void tTraxPadPrinting::WritePageList() {
  // The old pages go first, because they point at the DruckInfo that is replaced a few lines
  // below.
  Pages.FreeAll();
  PageObjects->FreeAll();
  if (!PrintLines) return;
  DruckInfo = std::make_unique<tDruckInfoObj>(this);
  DruckInfo->SetRaender(kTraxPadRand, kTraxPadOben);
  DruckInfo->SetZeilenhoehe(kTraxPadZeile, kTraxPadAbstand);
  const int32_t seiten = DruckInfo->GetSeitenanzahl(static_cast<int32_t>(PrintLines->size()));
  for (int32_t p = 1; p <= seiten; ++p) {
    Pages.AddPageNo(p);
    // Index and page number are both p, so page p prints the p-th slice of lines.
    PageObjects->InsertPage(std::make_unique<TTraxPadPP>(this, DruckInfo.get(), PrintLines, p, p));
  }
}

TTraxPadPP::TTraxPadPP(tTraxPadPrinting* owner, tDruckInfoObj* info, const QStringList* printLines, int index,
                       int32_t pageNo)
    : tPrintingPage(owner, pageNo, 0), Info(info), PrintLines(printLines), Index(index) {}

void TTraxPadPP::Draw() {
  tPrintingEx& doc = *Owner;
  tMetaFileRecorder& r = *doc.Recorder;
  const int32_t breite = doc.GetPrinter().GetClientWidth();
  const int32_t hoehe = doc.GetPrinter().GetClientHeight();
  doc.Caption = GetLanguageText(2790);
  DrawBRELOXHeader(doc, PageNo, breite);

  platform::tCanvasFont& f = r.GetFont();
  f.Name = QStringLiteral("Courier New");
  f.Style = platform::fsBold;
  f.Color = Qt::black;
  f.Height = -28;
  r.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  r.Rectangle(0, 250, breite, hoehe);

  // Top and Bottom both start at Info->Oben, so the first row's Top lands Abstand below it. With
  // Oben 335, Abstand 5 and Zeilenhoehe 35, the first row spans 340 to 375 and the next one 380 to
  // 415.
  tRect zeile{Info->Rand, Info->Oben, breite, Info->Oben};
  int32_t rest = Info->GetDruckhoehe();
  const int32_t schritt = Info->Zeilenhoehe + Info->Abstand;
  if (!PrintLines) return;
  // Page Index starts at line GetZeilenProSeite() * (Index - 1). The loop stops at the end of the
  // list or when less than one step (40) of print height is left.
  for (int i = Info->GetZeilenProSeite() * (Index - 1); rest >= schritt && i < PrintLines->size(); ++i) {
    zeile.Top = zeile.Bottom + Info->Abstand;
    zeile.Bottom = zeile.Top + Info->Zeilenhoehe;
    r.TextRect(zeile, zeile.Left + 1, zeile.Top + 1, PrintLines->at(i));
    rest -= schritt;
  }
}
