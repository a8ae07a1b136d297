/*
 * Tests DrawBRELOXHeader, which frames a page header in three cells (logo, titles with the source
 * file, and information) and fills them from the document, the header settings and the language
 * texts. The fixture installs a settings source that returns its own settings member, so a test
 * can change settings after SetUp and the next drawing sees the change; TearDown removes that
 * source and any logo drawer. Drawing runs inside a canvas log scope, and Draw negates y so
 * expectations read top-down. MinimizeName, the logo hook and an end-to-end PDF rendering checked
 * with pdftoppm are covered as well.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/ui/qtprinterdevice.h"
#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "printing/breloxsymbol.h"
#include "printing/header.h"
#include "printing/printingcontainer.h"
#include "printingfixture.h"
#include "common/testsupport.h"

using platform::tCanvasCall;
using platform::tCanvasLog;
using platform::tCanvasLogScope;

namespace {

// A document whose pages carry the page header and one line of body text.
class HeaderDocument : public tPrinting {
 public:
  HeaderDocument(std::vector<int32_t> pages, int width)
      : tPrinting(0, false, 1), pages_(std::move(pages)), width_(width) {}
  void WritePageList() override {
    for (int32_t n : pages_) Pages.AddPageNo(n);
  }
  void WritePage(int32_t no) override {
    // StartPage and EndPage bracket each page; the body text starts below the header's height plus
    // its distance.
    Recorder->StartPage(no);
    DrawBRELOXHeader(*this, no, width_);
    Recorder->GetFont().Height = -40;
    Recorder->SetTextAlign(0);
    Recorder->TextOut(0, GetHeaderHeight() + GetHeaderDistance(), QStringLiteral("Inhalt"));
    Recorder->EndPage();
  }

 private:
  std::vector<int32_t> pages_;
  int width_;
};

class Header : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    RegisterPrintingTestClasses();
    // The page line's wording ("Seite %d/%d") is a language text: the test needs the file.
    if (!IsLanguageFileOpen()) OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
    ASSERT_TRUE(IsLanguageFileOpen());
    settings.Text1 = QStringLiteral("Kopf links");
    settings.Text2 = QStringLiteral("Kopf rechts");
    settings.Title = QStringLiteral("TALU 7.1 Viewer");
    settings.HasApplication = true;
    // The source captures this and reads settings at each drawing, so it must be cleared in
    // TearDown before the fixture is destroyed.
    SetHeaderSettingsSource([this] { return settings; });
  }
  void TearDown() override {
    SetHeaderSettingsSource(nullptr);
    SetClientLogoDrawer(nullptr);
    PrintingTest::TearDown();
  }

  // Draws page `no` of a document of the given width and returns the logged calls with y
  // turned downward (the recorder's mapping mode counts y upward).
  std::vector<tCanvasCall> Draw(tPrinting& doc, int32_t no, int width) {
    // The scope collects canvas calls only while it lives, so the page is started and ended inside
    // it.
    tCanvasLog log;
    tCanvasLogScope scope(log);
    doc.Recorder->StartPage(no);
    DrawBRELOXHeader(doc, no, width);
    doc.Recorder->EndPage();
    // For these operations every odd argument is a y value; negating it turns the recorder's
    // upward y into downward page y.
    for (tCanvasCall& c : log.Calls) {
      if (c.Op == u"Rectangle" || c.Op == u"MoveTo" || c.Op == u"LineTo" || c.Op == u"StretchImage" ||
          c.Op == u"TextRect")
        for (size_t i = 1; i < c.Args.size(); i += 2) c.Args[i] = -c.Args[i];
    }
    return log.Calls;
  }
  // Keeps the calls of one operation in drawing order, so index 0 is the first one drawn.
  static std::vector<tCanvasCall> Of(const std::vector<tCanvasCall>& calls, const char* op) {
    std::vector<tCanvasCall> out;
    for (const auto& c : calls)
      if (c.Op == QLatin1String(op)) out.push_back(c);
    return out;
  }
  // Returns the first TextRect whose text is exactly this string, or null when there is none.
  static const tCanvasCall* TextCall(const std::vector<tCanvasCall>& calls, const QString& text) {
    for (const auto& c : calls)
      if (c.Op == u"TextRect" && c.Text == text) return &c;
    return nullptr;
  }

  tHeaderSettings settings;
};

}  // namespace

TEST_F(Header, StyleZeroPutsTheLogoLeftAndTheInformationRight) {
  // Width 1900 gives a 260-wide logo cell at 0, a middle cell from 260 to 1640 and a 260-wide
  // information cell, all 250 high.
  auto doc = MakePrinting<HeaderDocument>(std::vector<int32_t>{3}, 1900);
  doc->CustomerText = QStringLiteral("Musterfirma");
  doc->SubCaption = QStringLiteral("Zeitaufnahme");
  doc->Caption = QStringLiteral("Montage Gehäuse");
  doc->SourceFileName = QStringLiteral("/daten/studien/montage.nvo");
  doc->PrintDate = QDate(2003, 12, 24);
  doc->PrintTime = QTime(14, 5);
  doc->OnGetTotalPageCount = [] { return 12; };
  const auto calls = Draw(*doc, 3, 1900);

  const auto rects = Of(calls, "Rectangle");
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].Args, (std::vector<int>{0, 0, 260, 250}));
  EXPECT_EQ(rects[1].Args, (std::vector<int>{260, 0, 1640, 250}));
  EXPECT_EQ(rects[2].Args, (std::vector<int>{1640, 0, 1900, 250}));
  // The divider at y 130 crosses the middle and information cells but not the logo cell.
  EXPECT_EQ(Of(calls, "MoveTo").at(0).Args, (std::vector<int>{260, 130}));
  EXPECT_EQ(Of(calls, "LineTo").at(0).Args, (std::vector<int>{1900, 130}));
  const auto images = Of(calls, "StretchImage");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Args, (std::vector<int>{66, 61, 130, 130})) << "the maker symbol without a logo";

  // Middle cell: titles left, the source file right, in their rows and fonts.
  const tCanvasCall* caption = TextCall(calls, QStringLiteral("Montage Gehäuse"));
  ASSERT_NE(caption, nullptr);
  // Args[4] and Args[5] are the text position; middle-cell text starts 10 inside its left edge,
  // 260 + 10 = 270.
  EXPECT_EQ(caption->Args[4], 270);
  EXPECT_GE(caption->Args[5], 190);
  EXPECT_EQ(caption->FontHeight, -40);
  EXPECT_EQ(caption->FontStyle, platform::fsBold);
  const tCanvasCall* sub = TextCall(calls, QStringLiteral("Zeitaufnahme"));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->FontHeight, -30);
  EXPECT_GE(sub->Args[5], 130);
  EXPECT_LT(sub->Args[5], 190);
  // The source path is split into directory and file name; the directory is right-aligned 10
  // inside the middle cell's right edge, 1640 - 10 = 1630.
  const tCanvasCall* dir = TextCall(calls, QStringLiteral("/daten/studien/"));
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(dir->Args[4], 1630);
  EXPECT_EQ(dir->TextAlign, platform::TA_RIGHT);
  EXPECT_EQ(dir->FontStyle, 0);
  const tCanvasCall* file = TextCall(calls, QStringLiteral("montage.nvo"));
  ASSERT_NE(file, nullptr);
  EXPECT_GE(file->Args[5], 190);
  EXPECT_NE(TextCall(calls, QStringLiteral("Kopf links")), nullptr);
  EXPECT_EQ(TextCall(calls, QStringLiteral("Kopf rechts"))->Args[4], 1630);
  EXPECT_NE(TextCall(calls, QStringLiteral("Musterfirma")), nullptr);

  // Information cell: maker, title, date and time, page of total.
  for (const QString& t : {BRELOXMakerLine(), QStringLiteral("TALU 7.1 Viewer"),
                           QStringLiteral("24.12.2003 - 14:05")}) {
    const tCanvasCall* c = TextCall(calls, t);
    ASSERT_NE(c, nullptr) << t.toStdString();
    EXPECT_GE(c->Args[0], 1640) << t.toStdString();
  }
  // The page line takes its total from OnGetTotalPageCount and its wording from the language file.
  const tCanvasCall* page = TextCall(calls, QStringLiteral("Seite 3/12"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->FontHeight, -30);
  EXPECT_GE(page->Args[5], 130);
}

TEST_F(Header, StyleOneMirrorsTheCells) {
  // Style 1 puts the logo cell at the right, from 1640 to 1900, and runs the divider from 0 to
  // 1640.
  settings.Style = 1;
  auto doc = MakePrinting<HeaderDocument>(std::vector<int32_t>{1}, 1900);
  const auto calls = Draw(*doc, 1, 1900);
  EXPECT_EQ(Of(calls, "MoveTo").at(0).Args, (std::vector<int>{0, 130}));
  EXPECT_EQ(Of(calls, "LineTo").at(0).Args, (std::vector<int>{1640, 130}));
  EXPECT_EQ(Of(calls, "StretchImage").at(0).Args, (std::vector<int>{1704, 61, 130, 130}));
  const tCanvasCall* title = TextCall(calls, QStringLiteral("TALU 7.1 Viewer"));
  ASSERT_NE(title, nullptr);
  EXPECT_LT(title->Args[4], 260);
  // Empty titles and file name leave their rows empty; the frame is drawn all the same.
  EXPECT_EQ(Of(calls, "Rectangle").size(), 3u);
  for (const auto& c : Of(calls, "TextRect"))
    if (c.Args[0] >= 260 && c.Args[2] <= 1640 && c.Args[1] >= 130) {
      EXPECT_TRUE(c.Text.isEmpty()) << c.Text.toStdString();
    }
}

TEST_F(Header, LogoWidthAndInvalidStyle) {
  // An installed logo is drawn into its box instead of the symbol; one that is missing is not.
  std::vector<tRect> boxes;
  bool exists = true;
  // The drawer receives the logo box; returning true means it drew, so the symbol is left out.
  SetClientLogoDrawer([&](tMetaFileRecorder&, const tRect& r) {
    boxes.push_back(r);
    return exists;
  });
  auto doc = MakePrinting<HeaderDocument>(std::vector<int32_t>{1}, 1900);
  EXPECT_TRUE(Of(Draw(*doc, 1, 1900), "StretchImage").empty());
  ASSERT_EQ(boxes.size(), 1u);
  // The box lies inside the 260 by 250 logo cell, from 16,11 to 246,241.
  EXPECT_EQ(boxes[0], (tRect{16, 11, 246, 241}));
  // A drawer returning false brings the symbol back.
  exists = false;
  EXPECT_EQ(Of(Draw(*doc, 1, 1900), "StretchImage").size(), 1u);

  // Width -1 is the printer's client width.
  const auto calls = Draw(*doc, 1, -1);
  EXPECT_EQ(Of(calls, "Rectangle").at(2).Args[2], printer->GetClientWidth());

  // Only styles 0 and 1 are accepted; style 2 throws with the value in the message.
  settings.Style = 2;
  try {
    Draw(*doc, 1, 1900);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültiger Druckkopfstil (2)."))) << e.Message().toStdString();
  }
  // A null canvas is refused with an exception; the symbol bitmap is 154 pixels square.
  EXPECT_THROW(DrawBRELOXSymbol(nullptr, 0, 0), Exception);
  EXPECT_EQ(BRELOXSymbolBitmap().size(), QSize(154, 154));
}

TEST_F(Header, DirectoryIsShortenedOnlyBesideANarrowSubCaption) {
  platform::tFixedMetrics fixed{10, 30};
  // Each character counts 10 units here, matching the fixed metrics used below.
  auto width = [](const QString& t) { return static_cast<int>(t.size()) * 10; };
  EXPECT_EQ(MinimizeName(QStringLiteral("/a/b/"), 100, width), QStringLiteral("/a/b/"));
  // 28 characters make 280 > 200; replacing the leading folders by ... leaves 18 characters, 180,
  // which fits.
  EXPECT_EQ(MinimizeName(QStringLiteral("/daten/studien/2003/montage/"), 200, width),
            QStringLiteral("/.../2003/montage/"));
  // A backslash path keeps its drive: 17 characters shorten to 15, exactly 150.
  EXPECT_EQ(MinimizeName(QStringLiteral("C:\\daten\\studien\\"), 150, width), QStringLiteral("C:\\...\\studien\\"));
  // When even the last folder does not fit, only .../ remains, 40 wide.
  EXPECT_EQ(MinimizeName(QStringLiteral("/sehrlangerordner/"), 40, width), QStringLiteral(".../"));

  auto doc = MakePrinting<HeaderDocument>(std::vector<int32_t>{1}, 1900);
  // The directory is 124 characters, 1240 wide with the fixed metrics.
  const QString longDir = QStringLiteral("/") + QString(QLatin1Char('x')).repeated(60) + QStringLiteral("/") +
                          QString(QLatin1Char('y')).repeated(60) + QStringLiteral("/");
  doc->SourceFileName = longDir + QStringLiteral("s.nvo");
  {
    tCanvasLog log;
    log.Metrics = fixed;
    tCanvasLogScope scope(log);
    doc->SubCaption = QStringLiteral("kurz");
    doc->Recorder->StartPage(1);
    DrawBRELOXHeader(*doc, 1, 1900);
    doc->Recorder->EndPage();
    // A = 1900 - 560 - 40 = 1300 units, 130 characters; the 124 characters of the directory fit.
    EXPECT_TRUE(log.Texts().contains(longDir));
  }
  {
    tCanvasLog log;
    log.Metrics = fixed;
    tCanvasLogScope scope(log);
    doc->SubCaption = QString(QLatin1Char('s')).repeated(100);  // 1000 wide: A = 340
    doc->Recorder->StartPage(1);
    DrawBRELOXHeader(*doc, 1, 1900);
    doc->Recorder->EndPage();
    // 340 holds 34 characters, too few for the last folder, so only /.../ is drawn.
    EXPECT_TRUE(log.Texts().contains(QStringLiteral("/.../")));
  }
  {
    tCanvasLog log;
    log.Metrics = fixed;
    tCanvasLogScope scope(log);
    doc->SubCaption = QString(QLatin1Char('s')).repeated(140);  // wider than W - 560
    doc->Recorder->StartPage(1);
    DrawBRELOXHeader(*doc, 1, 1900);
    doc->Recorder->EndPage();
    EXPECT_TRUE(log.Texts().contains(longDir)) << "left unshortened, clipped by its cell";
  }
}

TEST_F(Header, PagesWithHeadersRenderToPdf) {
  // The test is skipped without pdftoppm, which turns the PDF into PNG images for the pixel
  // checks.
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("kopf.pdf"));
  auto device = std::make_unique<platform::tQtPrinterDevice>();
  device->SetPrinterIndex(static_cast<int>(device->PrinterNames().size()) - 1);
  device->SetPdfFileName(pdf);
  tExtendedPrinter pdfPrinter(std::move(device));
  // Default margins apply; the pixel checks below take them as 200 units from the paper edge.
  ApplyPrinterMargins(pdfPrinter, tPrinterMargins{});
  // Printing goes through the application printer, so the PDF printer is set for the job and the
  // fixture's printer is put back before the checks.
  SetApplicationPrinter(&pdfPrinter);
  {
    tPrintingContainer container;
    auto doc = MakePrinting<HeaderDocument>(std::vector<int32_t>{1, 2}, -1);
    doc->Caption = QStringLiteral("Zeitaufnahme");
    container.Insert(std::move(doc));
    // Two pages give two PNG files, and sorting by name puts page 1 first.
    EXPECT_TRUE(container.Print(1));
  }
  SetApplicationPrinter(printer.get());
  QProcess p;
  p.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), pdf,
                     dir.filePath(QStringLiteral("seite"))});
  ASSERT_TRUE(p.waitForFinished(testsupport::kChildWaitMs));
  ASSERT_EQ(p.exitCode(), 0);
  const QStringList pngs = QDir(dir.path()).entryList({QStringLiteral("seite*.png")}, QDir::Files, QDir::Name);
  ASSERT_EQ(pngs.size(), 2);
  // At 50 dpi one pixel is 0.508 mm; the header starts at the 20 mm margins.
  auto px = [](double units) { return static_cast<int>(units / 254.0 * 50.0); };
  const QImage img(dir.filePath(pngs[0]));
  // The frame's top line runs across the page, the symbol's dark disc sits in the logo cell.
  int frame = 0;
  // Counts dark pixels on the frame's top row from 500 to 1700 units; more than 1000 units' worth
  // must be dark.
  for (int x = px(200 + 300); x < px(200 + 1500); ++x) frame += img.pixelColor(x, px(200)).lightness() < 160;
  EXPECT_GT(frame, px(1000));
  // Sampled inside the symbol image placed at 66,61 in the logo cell, shifted by the margin.
  const QColor disc = img.pixelColor(px(200 + 66 + 30), px(200 + 61 + 65));
  EXPECT_LT(disc.lightness(), 120);
  EXPECT_GT(disc.blue(), disc.red());
}
