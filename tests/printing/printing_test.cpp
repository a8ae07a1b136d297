/*
 * Checks the document base classes. Creating a document lays out its page list and takes title and
 * customer text from the application hooks. Page orientation codes are resolved against the
 * document's own orientation, and parts must fit the printer's client area. Text is split, clipped
 * and placed in cells, and a page that throws while recording is discarded. Where drawn calls
 * matter, a tCanvasLog scope with metrics {10, 40} captures them; the cases below fit text 10 wide
 * per character and 40 high. messageOf turns a thrown Exception into its text so messages compare
 * directly.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "base/stream/exceptions.h"
#include "printingfixture.h"

using platform::tCanvasLog;
using platform::tCanvasLogScope;

namespace {

// Returns a marker text when f returns normally, so a missing throw shows up as a mismatch instead
// of passing silently.
QString messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no exception>");
}

// A part of fixed size that draws its outline as one rectangle on the document's recorder; its
// width and height decide whether AddPart accepts it.
class BoxPart : public tPrintingPart {
 public:
  BoxPart(tPrinting* p, int32_t x, int32_t y, int32_t w, int32_t h) : tPrintingPart(p, x, y), w_(w), h_(h) {}
  int32_t GetWidth() override { return w_; }
  int32_t GetHeight() override { return h_; }
  void Draw() override { Printing->Recorder->Rectangle(X, Y, X + w_, Y + h_); }

 private:
  int32_t w_, h_;
};

// A plain document whose WritePage draws nothing (for the base class).
class PlainDocument : public tPrinting {
 public:
  PlainDocument() : tPrinting(0, false, 1) {}
  void WritePageList() override { Pages.AddPageNo(1); }
  // Records an empty page so the base class has a page to handle.
  void WritePage(int32_t no) override {
    Recorder->StartPage(no);
    Recorder->EndPage();
  }
};

}  // namespace

using Printing = PrintingTest;

TEST_F(Printing, CreationLaysOutAndTakesTheApplicationTexts) {
  auto doc = MakePrinting<TextDocument>(std::vector<int32_t>{1, 2, 3});
  // Creation lays out exactly once, which WritePageList counts in layouts.
  EXPECT_EQ(doc->layouts, 1);
  EXPECT_EQ(doc->GetPageCount(), 3);
  EXPECT_EQ(doc->GetTotalPageCount(), 3);
  EXPECT_EQ(doc->Title, QStringLiteral("TALU Viewer"));
  EXPECT_EQ(doc->CustomerText, QStringLiteral("Musterfirma"));
  EXPECT_EQ(doc->Recorder->CurrentPage(), nullptr);  // the measuring page is gone again
  // Creating the document sets the printer's map and margin modes to 1.
  EXPECT_EQ(printer->PrintMapMode, 1);
  EXPECT_EQ(printer->MarginMode, 1);
  // Refresh lays out again yet still holds 3 pages and 3 page objects, so the earlier pages are
  // not kept alongside the new ones.
  doc->Refresh();
  EXPECT_EQ(doc->layouts, 2);
  EXPECT_EQ(doc->GetPageCount(), 3);
  EXPECT_EQ(doc->PageObjects->Count(), 3);
}

TEST_F(Printing, PageOrientationCodesAndTheirMessages) {
  auto doc = MakePrinting<TextDocument>(std::vector<int32_t>{1}, 1);
  TextPage follows(doc.get(), 10, 0), portrait(doc.get(), 11, 1), landscape(doc.get(), 12, 2), bad(doc.get(), 13, 1);
  // Code 0 follows the document (orientation 1 here), code 1 gives portrait 0 and code 2 landscape
  // 1. After the document switches to 0, only the following page changes.
  EXPECT_EQ(doc->GetPageOrientation(&follows), 1);
  EXPECT_EQ(doc->GetPageOrientation(&portrait), 0);
  EXPECT_EQ(doc->GetPageOrientation(&landscape), 1);
  doc->Orientation = 0;
  EXPECT_EQ(doc->GetPageOrientation(&follows), 0);
  EXPECT_EQ(doc->GetPageOrientation(&landscape), 1);
  bad.OrientationCode = 3;
  EXPECT_EQ(messageOf([&] { doc->GetPageOrientation(&bad); }), QStringLiteral("Ungültige Seitenausrichting (3)."));
  EXPECT_EQ(messageOf([&] { doc->GetPageOrientation(nullptr); }), QStringLiteral("Ungültige Seitenobjekinstanz"));
  EXPECT_EQ(messageOf([&] { doc->GetPageRotation(99); }),
            QStringLiteral("Die Seitenobjekinstanz für Seite (99) konnte nicht ermittelt werden."));
  EXPECT_EQ(messageOf([&] { doc->SetPrinterSettings(static_cast<tPrintingPage*>(nullptr)); }),
            QStringLiteral("Ungültige Seitenobjektinstanz."));
  // A landscape page turns the printer; back to the document's page only margin mode counts.
  printer->SetOrientation(0);
  // Returns true when it had to change the printer. The second call finds nothing to change, and
  // lowering margin mode to 0 makes the next call change it back.
  EXPECT_TRUE(doc->SetPrinterSettings(&landscape));
  EXPECT_EQ(printer->GetOrientation(), 1);
  EXPECT_FALSE(doc->SetPrinterSettings(&landscape));
  printer->MarginMode = 0;
  EXPECT_TRUE(doc->SetPrinterSettings(&landscape));
  EXPECT_EQ(printer->MarginMode, 1);
}

TEST_F(Printing, FreeingTheDocumentRestoresThePrinterOrientation) {
  printer->SetOrientation(0);
  {
    // A document with orientation 1 turns the printer while it lives; leaving the scope restores
    // the earlier 0.
    auto doc = MakePrinting<TextDocument>(std::vector<int32_t>{1}, 1);
    EXPECT_EQ(printer->GetOrientation(), 1);
  }
  EXPECT_EQ(printer->GetOrientation(), 0);
  // A document that follows the printer adopts the orientation on refresh and gives back the
  // orientation of its last refresh.
  {
    auto doc = MakePrinting<TextDocument>(std::vector<int32_t>{1}, 0, true);
    printer->SetOrientation(1);
    doc->Refresh();
    EXPECT_EQ(doc->Orientation, 1);
    printer->SetOrientation(0);
  }
  EXPECT_EQ(printer->GetOrientation(), 1);
}

TEST_F(Printing, PartsMustFitTheClientArea) {
  auto doc = MakePrinting<TextDocument>(std::vector<int32_t>{1});
  tPrintingPageEx page(doc.get(), 50);
  const int cw = printer->GetClientWidth(), ch = printer->GetClientHeight();
  std::unique_ptr<tPrintingPart> exact = std::make_unique<BoxPart>(doc.get(), 100, 0, cw - 100, 300);
  // x 100 plus width cw - 100 ends exactly on the client edge and is accepted; the page takes the
  // part, leaving the pointer null.
  EXPECT_TRUE(page.AddPart(exact, true));
  EXPECT_EQ(exact, nullptr);
  std::unique_ptr<tPrintingPart> wider = std::make_unique<BoxPart>(doc.get(), 100, 0, cw - 99, 300);
  // One pixel too wide. With false the refused part stays with the caller; with true it is freed.
  EXPECT_FALSE(page.AddPart(wider, false));
  EXPECT_NE(wider, nullptr);  // stays with the caller
  EXPECT_FALSE(page.AddPart(wider, true));
  EXPECT_EQ(wider, nullptr);  // freed
  std::unique_ptr<tPrintingPart> low = std::make_unique<BoxPart>(doc.get(), 0, ch - 10, 10, 11);
  // y ch - 10 plus height 11 overshoots the bottom by one.
  EXPECT_FALSE(page.AddPart(low, true));
  std::unique_ptr<tPrintingPart> negative = std::make_unique<BoxPart>(doc.get(), -1, 0, 10, 10);
  EXPECT_FALSE(page.AddPart(negative, true));
  // Ends at x 10 + 20 = 30 and y 400 + 30 = 430.
  std::unique_ptr<tPrintingPart> small = std::make_unique<BoxPart>(doc.get(), 10, 400, 20, 30);
  EXPECT_TRUE(page.AddPart(small, true));
  // The extents of the part added last, not the largest.
  EXPECT_EQ(page.PartsRight, 30);
  EXPECT_EQ(page.PartsBottom, 430);
  EXPECT_EQ(page.Parts.size(), 2u);
  // A part without a document throws while being built.
  EXPECT_EQ(messageOf([] { BoxPart p(nullptr, 0, 0, 1, 1); }),
            QStringLiteral("Ungültiges tPrinting-Objekt (tPrintingPart.CreateAt)."));
}

TEST_F(Printing, SplitTextKeepsSeparatorsAndShortHeads) {
  tCanvasLog log;
  log.Metrics = {10, 40};
  tCanvasLogScope scope(log);
  auto doc = MakePrinting<TextDocument>(std::vector<int32_t>{1});
  doc->Recorder->StartTestPage();
  struct Case {
    const char* text;
    int width;
    const char* line;
    const char* rest;
  } cases[] = {
      {"passt", 50, "passt", ""},
      {"Rüst-zeiten", 80, "Rüst-", "zeiten"},
      {"eins zwei", 70, "eins ", "zwei"},
      {"Ende.Anfang", 70, "Ende.", "Anfang"},
      {"abcdefgh", 50, "abcde", "fgh"},
      {"abcdef", 20, "abcdef", ""},     // two characters fit: no split
      {"a bcdefgh", 60, "a bcde", "fgh"},  // a blank at position 2 is no break point
      {"ab cdefgh", 60, "ab ", "cdefgh"},  // at position 3 it is
  };
  // A line breaks after a hyphen, blank or period, and the separator stays on the line. Without
  // one the text is cut hard at the width, so 50 keeps five characters. When only two characters
  // fit, or the first break point lies at position 2, no early break is used.
  for (const Case& c : cases) {
    QString line, rest;
    doc->SplitText(QString::fromUtf8(c.text), c.width, line, rest);
    EXPECT_EQ(line, QString::fromUtf8(c.line)) << c.text;
    EXPECT_EQ(rest, QString::fromUtf8(c.rest)) << c.text;
  }
  QStringList lines;
  // Width 100 holds ten characters; "eins zwei " is exactly ten, so it fills the first line.
  doc->SplitTextToList(QStringLiteral("eins zwei drei vier"), 100, lines);
  EXPECT_EQ(lines, (QStringList{"eins zwei ", "drei vier"}));
  doc->Recorder->EndTestPage();
}

TEST_F(Printing, GetTitleFromTheSourceFileOrTheApplication) {
  auto doc = MakePrinting<TextDocument>(std::vector<int32_t>{1});
  // Both backslash and slash paths give the file name part.
  doc->SourceFileName = QStringLiteral("C:\\Studien\\Montage.NVO");
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("Montage.NVO"));
  doc->SourceFileName = QStringLiteral("/home/a/Studien/Lager.NVO");
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("Lager.NVO"));
  doc->SourceFileName.clear();
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("TALU Viewer"));
  // With no title source a fixed text is used instead.
  SetPrintingTitleSource(nullptr);
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("BRELOX Druckauftrag"));
}

TEST_F(Printing, TextCellsCentreAndIndentInsideTheirRectangles) {
  tCanvasLog log;
  log.Metrics = {10, 40};
  tCanvasLogScope scope(log);
  auto doc = MakePrinting<TextDocument>(std::vector<int32_t>{1});
  tMetaFileRecorder& r = *doc->Recorder;
  r.StartPage(1);
  doc->DrawTextCenter(tRect{0, 0, 200, 60}, QStringLiteral("Mitte"));        // 50 wide
  doc->DrawTextCenter(tRect{0, 0, 100, 60}, QStringLiteral("zu breit hier")); // wider than 80
  doc->DrawTextLeft(tRect{0, 100, 100, 160}, 10, QStringLiteral("Zeitstudie"), true);
  r.SetTextAlign(2);
  doc->DrawTextRight(tRect{0, 200, 300, 260}, 10, QStringLiteral("rechts"));
  r.EndPage();
  const auto calls = log.Of("TextRect");
  ASSERT_EQ(calls.size(), 4u);
  // The log stores y negated. "Mitte" is 50 wide: x = (200 - 50) / 2 = 75 and y = -(60 - 40) / 2 =
  // -10. Text wider than 80 is placed at the left, inside a rectangle inset by 10 on both sides.
  EXPECT_EQ(calls[0].Args, (std::vector<int>{0, 0, 200, -60, 75, -10}));
  EXPECT_EQ(calls[1].Args, (std::vector<int>{10, 0, 90, -60, 10, -10}));
  // Indented by 10 with the right edge drawn in to 90; "Zeitstudie" is cut to eight characters
  // ending in "...", 80 wide.
  EXPECT_EQ(calls[2].Args, (std::vector<int>{0, -100, 90, -160, 10, -110}));
  EXPECT_EQ(calls[2].Text, QStringLiteral("Zeits..."));
  // Right-aligned with align 2: the left edge moves in by 10 and x = 300 - 10 = 290.
  EXPECT_EQ(calls[3].Args, (std::vector<int>{10, -200, 300, -260, 290, -210}));
  EXPECT_EQ(calls[3].TextAlign, 2);

  tRect cell;
  SetCellRect(cell, 10, 20, 100, 50);
  // SetCellRect takes left, top, width and height. NextCellRow starts at the old bottom with the
  // new height, and NextCellColumn starts at the old right with the new width.
  EXPECT_EQ(cell, (tRect{10, 20, 110, 70}));
  NextCellRow(cell, 30);
  EXPECT_EQ(cell, (tRect{10, 70, 110, 100}));
  NextCellColumn(cell, 40);
  EXPECT_EQ(cell, (tRect{110, 70, 150, 100}));
}

TEST_F(Printing, AFailedPageIsDroppedAndLaterPagesStillRecord) {
  auto doc = MakePrinting<TextDocument>(std::vector<int32_t>{1, 2, 3}, 0, false,
                                        [](TextDocument* d, int32_t n) {
                                          return std::make_unique<TextPage>(d, n, 0, 0, n == 2);
                                        });
  QImage img(100, 100, QImage::Format_RGB32);
  QPainter painter(&img);
  platform::tDeviceCanvas canvas{&painter, 10, 10, {}};
  // Page 2 throws while recording. The error reaches the caller, no page is left open, and page 2
  // is not kept.
  EXPECT_EQ(messageOf([&] { doc->Recorder->DrawPage(&canvas, 2, 0, 0); }), QStringLiteral("Zeichenfehler"));
  EXPECT_EQ(doc->Recorder->CurrentPage(), nullptr);
  EXPECT_EQ(doc->Recorder->FindPage(2), nullptr);
  EXPECT_NO_THROW(doc->Recorder->DrawPage(&canvas, 3, 0, 0));
  EXPECT_NE(doc->Recorder->FindPage(3), nullptr);
}

TEST_F(Printing, APlainDocumentUsesTheBaseDefaults) {
  auto doc = MakePrinting<PlainDocument>();
  EXPECT_EQ(doc->GetOrientation(1), 0);
  EXPECT_EQ(doc->GetPageRotation(1), 0);
  EXPECT_EQ(doc->GetPaperSize(), 2);
  EXPECT_FALSE(doc->Preview());
  // Offsets are the extra margins in printer pixels (50 dpi) in margin mode 1 only.
  EXPECT_EQ(doc->GetPrintOffsetX(), doc->MMToPrinterPixels(printer->ExtraLeft));
  // 254 tenths of a millimetre are one inch, giving 50 pixels at 50 dpi.
  EXPECT_EQ(doc->MMToPrinterPixels(254), 50);
  EXPECT_EQ(doc->MMToPrinterPixels(127), 25);  // 25 exactly: no rounding question
  // Outside margin mode 1 the offset is 0.
  printer->MarginMode = 0;
  EXPECT_EQ(doc->GetPrintOffsetY(), 0);
}
