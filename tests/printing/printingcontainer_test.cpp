/*
 * Checks tPrintingContainer, which holds several documents and prints a page list across them as
 * one job on the logging device. A page is looked up by number in whichever document holds it.
 * Copies of a page print back to back, the reverse flag plays the list backwards, and one
 * BeginDoc/EndDoc frames the job with EndPage/NewPage between pages. Print asks the user-right
 * check first, then the dialog hook, then acts on the chosen option. A failure inside a job aborts
 * it, and afterwards neither the container nor the printer is printing.
 */
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "printing/printingcontainer.h"
#include "printingfixture.h"

namespace {

// A progress stand-in that presses cancel when the given step is reached.
class CancelAt : public tPrintProgress {
 public:
  CancelAt(int step, std::function<void()> cancel, QStringList& log)
      : step_(step), cancel_(std::move(cancel)), log_(log) {}
  void SetCaption(const QString& c) override { log_ << QStringLiteral("caption ") + c; }
  void SetText(const QString& t) override { log_ << t; }
  // Counts each Step and calls cancel once, when the count reaches step_; captions and texts go to
  // the shared log.
  void Step() override {
    if (++count_ == step_ && cancel_) cancel_();
  }

 private:
  int step_;
  int count_ = 0;
  std::function<void()> cancel_;
  QStringList& log_;
};

}  // namespace

class Container : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    // Pages 1-6 and 10 in two documents.
    first = new TextDocument({1, 2, 3});
    first->Layout();
    auto second = MakePrinting<TextDocument>(std::vector<int32_t>{4, 5, 6, 10});
    container.Insert(std::unique_ptr<tPrinting>(first));
    container.Insert(std::move(second));
    // Clears the device log so each test sees only its own job.
    device->Log.clear();
  }
  TextDocument* first = nullptr;  // owned by the container
  tPrintingContainer container;
};

TEST_F(Container, PrintsAPageListInOrderAndReversed) {
  // Blanks around the text are ignored and sections keep their written order, so 10 comes before
  // 6.
  EXPECT_TRUE(container.PrintRange(false, 1, QStringLiteral(" 1-5;10;6 ")));
  EXPECT_EQ(device->PlayedPages(), (std::vector<int>{1, 2, 3, 4, 5, 10, 6}));
  QStringList steps{"BeginDoc "};
  // Seven pages give six EndPage/NewPage pairs, and EndDoc closes the last page. The job name
  // after BeginDoc is empty because no source file is set.
  for (int i = 0; i < 6; ++i) steps << "EndPage" << "NewPage";
  steps << "EndDoc";
  EXPECT_EQ(device->Steps(), steps);
  EXPECT_EQ(device->PageImages.size(), 7u);
  EXPECT_TRUE(container.Printed);
  EXPECT_FALSE(container.Printing);

  device->Log.clear();
  // The same list reversed keeps the same framing.
  EXPECT_TRUE(container.PrintRange(true, 1, QStringLiteral("1-5;10;6")));
  EXPECT_EQ(device->PlayedPages(), (std::vector<int>{6, 10, 5, 4, 3, 2, 1}));
  EXPECT_EQ(device->Steps(), steps);
}

TEST_F(Container, CopiesOfAPageFollowEachOther) {
  EXPECT_TRUE(container.PrintRange(false, 2, QStringLiteral("1-2")));
  EXPECT_EQ(device->PlayedPages(), (std::vector<int>{1, 1, 2, 2}));
  EXPECT_EQ(device->PageImages.size(), 4u);
  device->Log.clear();
  // Three copies of page 5 in one job.
  EXPECT_TRUE(container.PrintSinglePage(3, 5));
  EXPECT_EQ(device->PlayedPages(), (std::vector<int>{5, 5, 5}));
  EXPECT_EQ(device->Steps(), (QStringList{"BeginDoc ", "EndPage", "NewPage", "EndPage", "NewPage", "EndDoc"}));
  device->Log.clear();
  EXPECT_TRUE(container.PrintAll(true, 1));
  EXPECT_EQ(device->PlayedPages(), (std::vector<int>{10, 6, 5, 4, 3, 2, 1}));
}

TEST_F(Container, AListRepeatingItsFirstOrLastPageKeepsTheJobFramed) {
  // A page number repeated at the end still gives one BeginDoc and one EndDoc, three pages and
  // three images, so the framing follows the position in the list, not the page number.
  EXPECT_TRUE(container.PrintRange(false, 1, QStringLiteral("1;2;1")));
  EXPECT_EQ(device->PlayedPages(), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(device->Steps(),
            (QStringList{"BeginDoc ", "EndPage", "NewPage", "EndPage", "NewPage", "EndDoc"}));
  EXPECT_EQ(device->PageImages.size(), 3u);
  device->Log.clear();
  EXPECT_TRUE(container.PrintRange(false, 2, QStringLiteral("2;2")));
  EXPECT_EQ(device->PlayedPages(), (std::vector<int>{2, 2, 2, 2}));
  EXPECT_EQ(device->PageImages.size(), 4u);
}

TEST_F(Container, CountsPagesOverAllDocuments) {
  auto third = MakePrinting<TextDocument>(std::vector<int32_t>{20});
  tPrinting* borrowed = third.get();
  // Inserted by plain pointer, the container does not own it; RemoveAll below leaves it alone.
  container.Insert(borrowed);
  EXPECT_EQ(container.GetPageCount(), 8);
  // Every document reports the total over the container, 3 + 4 + 1 = 8.
  EXPECT_EQ(first->GetTotalPageCount(), 8);
  EXPECT_EQ(borrowed->GetTotalPageCount(), 8);
  // Returns the index of the document holding the page, or -1 when none does; index 3 is past the
  // end and gives null.
  EXPECT_EQ(container.IndexOfPage(10), 1);
  EXPECT_EQ(container.IndexOfPage(20), 2);
  EXPECT_EQ(container.IndexOfPage(7), -1);
  EXPECT_EQ(container.GetPrinting(3), nullptr);
  EXPECT_EQ(container.GetTitle(), QStringLiteral("TALU Viewer"));
  EXPECT_TRUE(container.CheckPaperSize());
  device->SizeId = QPageSize::Letter;
  // Once the device reports Letter paper, the check fails.
  EXPECT_FALSE(container.CheckPaperSize());
  // RemoveAll hands back what the container owned and leaves the borrowed document alone.
  auto owned = container.RemoveAll();
  EXPECT_EQ(owned.size(), 2u);
  EXPECT_EQ(container.GetCount(), 0);
  // Once removed, the document counts only its own single page again.
  EXPECT_EQ(borrowed->GetTotalPageCount(), 1);
  // A null document is refused with an exception.
  EXPECT_THROW(container.Insert(static_cast<tPrinting*>(nullptr)), EDevException);
}

TEST_F(Container, AUserWithoutThePrintingRightIsRefused) {
  std::vector<std::pair<uint32_t, uint32_t>> asked;
  SetUserRightCheck([&](uint32_t r, uint32_t s) {
    asked.emplace_back(r, s);
    return false;
  });
  bool dialogShown = false;
  SetPrintDialogHook([&](const QString&, tPrintDialogChoice&) { return dialogShown = true; });
  // The refused right check stops Print before the dialog; it is asked once with (128, 1), an
  // information message is shown and nothing reaches the device.
  EXPECT_FALSE(container.Print(1));
  EXPECT_FALSE(dialogShown);
  EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{128, 1}}));
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{"Sie besitzen keine Berechtigung zum Ausdrucken."});
  EXPECT_EQ(testsupport::presenter().shown().front().kind, platform::MessageKind::Information);
  EXPECT_TRUE(device->Log.isEmpty());
}

TEST_F(Container, PrintFollowsTheDialogChoice) {
  QString shownPrinter;
  // Option 2 prints the range text given in the dialog; the hook receives the printer name.
  SetPrintDialogHook([&](const QString& name, tPrintDialogChoice& c) {
    shownPrinter = name;
    c.Option = 2;
    c.RangeText = QStringLiteral("3-4");
    c.Copies = 1;
    return true;
  });
  container.GetPrinting(0)->SourceFileName = QStringLiteral("/daten/Montage.NVO");
  EXPECT_TRUE(container.Print(1));
  EXPECT_EQ(shownPrinter, QStringLiteral("Testdrucker"));
  // The job name is the file name part of the first document's source file.
  EXPECT_EQ(device->Steps().front(), QStringLiteral("BeginDoc Montage.NVO"));
  EXPECT_EQ(device->PlayedPages(), (std::vector<int>{3, 4}));
  // The current page of the preview.
  SetPrintDialogHook([](const QString&, tPrintDialogChoice& c) { return c.Option = 1, true; });
  device->Log.clear();
  // Option 1 prints the page passed to Print.
  EXPECT_TRUE(container.Print(6));
  EXPECT_EQ(device->PlayedPages(), (std::vector<int>{6}));
  // Cancelled dialog: nothing printed.
  SetPrintDialogHook([](const QString&, tPrintDialogChoice&) { return false; });
  device->Log.clear();
  EXPECT_FALSE(container.Print(1));
  EXPECT_TRUE(device->Log.isEmpty());
  // An unknown option is reported.
  SetPrintDialogHook([](const QString&, tPrintDialogChoice& c) { return c.Option = 7, true; });
  // An unknown option yields false and an error message naming it.
  EXPECT_FALSE(container.Print(1));
  EXPECT_EQ(testsupport::presenter().texts().back(),
            QStringLiteral("Fehler beim Drucken.\rUngültige Option 7 (tPrintingContainer.Print)."));
}

TEST_F(Container, AnUnknownPageAbortsTheJobAndIsReported) {
  try {
    // Page 1 is played, then 99 is not found; the job is aborted and the exception passes through
    // PrintRange.
    container.PrintRange(false, 1, QStringLiteral("1;99;2"));
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Die Druckobjektinstanz für Seite (99) konnte nicht ermittelt werden."));
  }
  EXPECT_EQ(device->Steps(), (QStringList{"BeginDoc ", "EndPage", "Abort"}));
  EXPECT_FALSE(container.Printing);
  EXPECT_FALSE(printer->Printing());
  // A single page that no document holds: no job at all.
  device->Log.clear();
  // A single unknown page throws before any job starts.
  EXPECT_THROW(container.PrintSinglePage(1, 99), EDevException);
  EXPECT_EQ(device->Steps(), QStringList{});
  // Through Print the user sees the message.
  SetPrintDialogHook([](const QString&, tPrintDialogChoice& c) {
    c.Option = 2;
    c.RangeText = QStringLiteral("99");
    return true;
  });
  testsupport::presenter().clear();
  EXPECT_FALSE(container.Print(1));
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList{"Fehler beim Drucken.\rDie Druckobjektinstanz für Seite (99) konnte nicht ermittelt werden."});
  // A page list without a page, and one that is no list.
  testsupport::presenter().clear();
  // A descending range and a blank section leave no page; this returns false with one error
  // message instead of throwing.
  EXPECT_FALSE(container.PrintRange(false, 1, QStringLiteral("5-1; ")));
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_EQ(testsupport::presenter().shown().front().kind, platform::MessageKind::Error);
  // A section that is no range throws out of PrintRange, and the container is not left printing.
  EXPECT_THROW(container.PrintRange(false, 1, QStringLiteral("3-")), Exception);
  EXPECT_FALSE(container.Printing);
}

TEST_F(Container, CancelStopsAfterTheCurrentPageAndEndsTheJob) {
  QStringList progressLog;
  SetPrintProgressFactory([&](int max, const QString& text, std::function<void()> cancel) {
    progressLog << QStringLiteral("max %1 %2").arg(max).arg(text);
    return std::make_unique<CancelAt>(2, std::move(cancel), progressLog);
  });
  // The factory receives 3, the number of pages in the list. Cancel on the second step comes after
  // page 1's three copies, so the call returns false with Aborted and Printed set, and the job
  // still ends with EndDoc rather than Abort.
  EXPECT_FALSE(container.PrintRange(false, 3, QStringLiteral("1-3")));
  EXPECT_TRUE(container.Aborted);
  EXPECT_TRUE(container.Printed);
  // Page 1 in three copies; cancel arrives before page 2 is printed.
  EXPECT_EQ(device->PlayedPages(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(device->Steps().back(), QStringLiteral("EndDoc"));
  EXPECT_EQ(progressLog.mid(0, 3),
            (QStringList{"max 3 Dokument wird gedruckt ...", "caption TALU Viewer", "Seite 1 wird gedruckt ..."}));
  // The next run starts afresh.
  SetPrintProgressFactory(nullptr);
  // A new run clears Aborted.
  EXPECT_TRUE(container.PrintRange(false, 1, QStringLiteral("1")));
  EXPECT_FALSE(container.Aborted);
}

TEST_F(Container, TurnedPagesAndPageOrientationsReachThePrinter) {
  auto doc = MakePrinting<TextDocument>(std::vector<int32_t>{30, 31}, 0, false,
                                        [](TextDocument* d, int32_t n) {
                                          // Page 30 is portrait and turned by 180; page 31 is
                                          // landscape.
                                          return std::make_unique<TextPage>(d, n, n == 31 ? 2 : 1, n == 30 ? 180 : 0);
                                        });
  container.Insert(std::move(doc));
  device->Log.clear();
  EXPECT_TRUE(container.PrintRange(false, 1, QStringLiteral("30-31")));
  // The play entry for page 30 carries the rotation, and the orientation switch reaches the device
  // before the NewPage of page 31.
  EXPECT_TRUE(device->Log.filter("Play 30").front().endsWith("rot180"));
  EXPECT_EQ(device->Log.indexOf("Orientation 1") < device->Log.indexOf("NewPage"), true);
  ASSERT_EQ(device->PageImages.size(), 2u);
  EXPECT_LT(device->PageImages[0].width(), device->PageImages[0].height());
  EXPECT_GT(device->PageImages[1].width(), device->PageImages[1].height());
}

TEST_F(Container, APageThatFailsToDrawAbortsTheJob) {
  auto doc = MakePrinting<TextDocument>(std::vector<int32_t>{40, 41}, 0, false, [](TextDocument* d, int32_t n) {
    return std::make_unique<TextPage>(d, n, 0, 0, n == 41);
  });
  tPrinting* raw = doc.get();
  container.Insert(std::move(doc));
  device->Log.clear();
  // Page 41 fails while drawing after page 40 was sent: the job aborts after NewPage, the printer
  // stops and the recorder holds no open page.
  EXPECT_THROW(container.PrintRange(false, 1, QStringLiteral("40-41")), Exception);
  EXPECT_EQ(device->Steps(), (QStringList{"BeginDoc ", "EndPage", "NewPage", "Abort"}));
  EXPECT_FALSE(printer->Printing());
  EXPECT_EQ(raw->Recorder->CurrentPage(), nullptr);
  // The next job runs normally.
  device->Log.clear();
  // The failed job leaves nothing behind, so the next one ends normally.
  EXPECT_TRUE(container.PrintRange(false, 1, QStringLiteral("40")));
  EXPECT_EQ(device->Steps().back(), QStringLiteral("EndDoc"));
}

TEST(PageList, SectionsInTheOrderWritten) {
  // Sections expand in written order and repeats are kept. A descending range is empty, and blanks
  // and empty sections are skipped. A section with a dash but no end is an invalid range, while
  // text that is no number has the parse error appended after \r.
  EXPECT_EQ(PageListFromRangeText(QStringLiteral("1-5;10;6")), (std::vector<int32_t>{1, 2, 3, 4, 5, 10, 6}));
  EXPECT_EQ(PageListFromRangeText(QStringLiteral("1-3;2")), (std::vector<int32_t>{1, 2, 3, 2}));
  EXPECT_EQ(PageListFromRangeText(QStringLiteral("5-1")), std::vector<int32_t>{});
  EXPECT_EQ(PageListFromRangeText(QStringLiteral(" 2 - 3 ;; ")), (std::vector<int32_t>{2, 3}));
  try {
    PageListFromRangeText(QStringLiteral("3-"));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Der Abschnitt \"3-\" ist kein gültiger Bereich."));
  }
  try {
    PageListFromRangeText(QStringLiteral("x"));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Der Abschnitt \"x\" konnte nicht ausgewertet werden.\r")));
  }
  // A range too large for a list is refused instead of exhausting memory.
  EXPECT_THROW(PageListFromRangeText(QStringLiteral("1-2000000000")), ECollectionOverflow);
}
