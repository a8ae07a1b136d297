// The form print engine: pages over data objects in page, data-row and list-row mode, blocks
// and page breaks, the parts placed on the pages, what the pages draw, and the printer's
// offsets while jobs live.
#include <gtest/gtest.h>

#include "dataengine/printlayout/printingshapes.h"
#include "formprintsupport.h"
#include "formtestsupport.h"

using namespace formprinttest;
using formtest::MessageOf;

namespace {

std::vector<int32_t> Ys(const std::vector<tFormularPrintingPart*>& parts) {
  std::vector<int32_t> out;
  for (auto* p : parts) out.push_back(p->Y);
  return out;
}

std::vector<int32_t> ListIndexes(const std::vector<tFormularPrintingPart*>& parts) {
  std::vector<int32_t> out;
  for (auto* p : parts) out.push_back(p->ListIndex);
  return out;
}

}  // namespace

// ---------------------------------------------------------------- page mode

TEST_F(FormPrint, NoDataObjectMakesNoPage) {
  Add(Field(BelegPath(1), {100, 100, 1000, 200}));
  auto job = Job(7);
  EXPECT_EQ(job->PageObjects->Count(), 0);
  EXPECT_EQ(job->GetPageCount(), 0);
  EXPECT_EQ(job->GetNextPageNo(), 7);
  // With a table too.
  Table(300, 1000, 0, 100, 0, 0);
  EXPECT_EQ(Job(3)->GetNextPageNo(), 3);
}

TEST_F(FormPrint, PageModeGivesEveryObjectItsPageWithAllObjects) {
  auto* text = Add(Field(BelegPath(1), {100, 100, 1000, 200}));
  auto group = std::make_unique<tPrintingGroup>(&v);
  group->AddChild(Field(BelegPath(2), {100, 300, 1000, 400}));
  auto* zahl = dynamic_cast<tPrintingObject*>(group->Children.At(0));
  Add(std::move(group));
  for (int i = 1; i <= 3; ++i) {
    Beleg& b = supplier.Add();
    b.Text = QStringLiteral("Beleg %1").arg(i);
    b.Zahl = i * 10;
  }
  auto job = Job(5);
  EXPECT_EQ(job->GetNextPageNo(), 8);
  EXPECT_EQ(job->Pages.Items(), (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(job->DataTags.size(), 3u);
  for (int32_t no = 5; no <= 7; ++no) {
    tFormularPrintingPage* page = PageOf(*job, no);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->PartCount(), 2);  // the group is opened: one part per child
    EXPECT_EQ(page->GetPart(0)->PrintObject, text);
    EXPECT_EQ(page->GetPart(1)->PrintObject, zahl);
    EXPECT_EQ(page->GetPart(0)->Tag, job->DataTags[static_cast<size_t>(no - 5)].get());
    EXPECT_EQ(page->GetPart(2), nullptr);
    const QStringList texts = TextsOf(Record(*job, no));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Beleg %1").arg(no - 4), QString::number((no - 4) * 10)}));
  }
}

TEST_F(FormPrint, LongTextContinuesOverPagesAndTheNextObjectStartsANewPage) {
  platform::tCanvasLog log;
  platform::tCanvasLogScope scope(log);
  log.Metrics = {10, 10};  // every character 10 wide, lines 10 high
  auto* notiz = Add(Field(BelegPath(4), {0, 0, 1015, 540}));  // 100 characters a line, 10 lines
  notiz->ContinueText = 1;
  supplier.Add().Notiz = QString(2500, QChar(u'x'));
  supplier.Add().Notiz = QStringLiteral("kurz");
  auto job = Job(1);
  EXPECT_EQ(job->Pages.Items(), (std::vector<int32_t>{1, 2, 3, 4}));
  ASSERT_EQ(job->ExtTexts->Count(), 1);
  tExtTextInfo* info = job->ExtTexts->At(0);
  std::vector<std::pair<int, int>> entries;
  for (int32_t no = 1; no <= 4; ++no) entries.emplace_back(info->FindPage(no)->Start, info->FindPage(no)->Count);
  EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{0, 1000}, {1000, 1000}, {2000, 500}, {0, 4}}));
  // The third page prints the last five lines, the fourth the next object.
  EXPECT_EQ(Record(*job, 3).size(), 5u);
  EXPECT_EQ(TextsOf(Record(*job, 4)), QStringList{QStringLiteral("kurz")});
}

TEST_F(FormPrint, TextFieldThatHoldsNoLineEndsAfterOnePage) {
  platform::tCanvasLog log;
  platform::tCanvasLogScope scope(log);
  log.Metrics = {10, 10};
  auto* notiz = Add(Field(BelegPath(4), {0, 0, 1015, 30}));
  notiz->ContinueText = 1;
  supplier.Add().Notiz = QString(500, QChar(u'x'));
  EXPECT_EQ(Job(1)->GetNextPageNo(), 2);
}

TEST_F(FormPrint, ContinueTextOffMeansNoInfo) {
  Add(Field(BelegPath(4), {0, 0, 1015, 540}));
  supplier.Add().Notiz = QString(2500, QChar(u'x'));
  auto job = Job(1);
  EXPECT_EQ(job->ExtTexts->Count(), 0);
  EXPECT_EQ(job->GetNextPageNo(), 2);
}

// ---------------------------------------------------------------- data-row mode

TEST_F(FormPrint, DataRowsFillTenRowsAPage) {
  auto* t = Table(300, 1000, 0, 100, 0, 0);
  t->Row->AddChild(Field(BelegPath(1), {100, 300, 1000, 400}));
  for (int i = 1; i <= 11; ++i) supplier.Add().Text = QStringLiteral("Zeile %1").arg(i);
  auto job = Job(1);
  EXPECT_EQ(job->Pages.Items(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(job->GetNextPageNo(), 3);
  auto rows1 = PartsOf(*job, 1, t->Row.get());
  EXPECT_EQ(Ys(rows1), (std::vector<int32_t>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900}));
  EXPECT_EQ(ListIndexes(rows1), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  auto rows2 = PartsOf(*job, 2, t->Row.get());
  ASSERT_EQ(rows2.size(), 1u);
  EXPECT_EQ(rows2[0]->Y, 0);
  EXPECT_EQ(rows2[0]->ListIndex, 11);
  EXPECT_EQ(rows2[0]->Tag, job->DataTags[10].get());
  // No header, no footer; the table itself is never a part.
  EXPECT_TRUE(PartsOf(*job, 1, t->Header.get()).empty());
  EXPECT_TRUE(PartsOf(*job, 1, t->Footer.get()).empty());
  EXPECT_TRUE(PartsOf(*job, 1, t).empty());
  // The second page draws the eleventh row at the row's designed place.
  auto texts = Record(*job, 2);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, QStringLiteral("Zeile 11"));
  EXPECT_GT(texts[0].Y, 300);
  EXPECT_LT(texts[0].Y, 400);
}

TEST_F(FormPrint, FooterSumCarriesOverThePageBreak) {
  auto* t = Table(300, 1000, 0, 100, 0, 100, 0);
  t->Row->AddChild(Field(BelegPath(2), {100, 300, 1000, 400}));
  auto sum = SumField(BelegPath(2), {100, t->Footer->GetTop(), 1000, t->Footer->GetTop() + 100});
  t->Footer->AddChild(std::move(sum));
  for (int i = 1; i <= 12; ++i) supplier.Add().Zahl = i;
  auto job = Job(1);
  EXPECT_EQ(job->Pages.Items(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(PartsOf(*job, 1, t->Row.get()).size(), 9u);
  EXPECT_EQ(PartsOf(*job, 2, t->Row.get()).size(), 3u);
  auto f1 = PartsOf(*job, 1, t->Footer.get());
  auto f2 = PartsOf(*job, 2, t->Footer.get());
  ASSERT_EQ(f1.size(), 1u);
  ASSERT_EQ(f2.size(), 1u);
  // Below the ninth row: (row top + 900) - footer top; below the third row on page 2.
  EXPECT_EQ(f1[0]->Y, 300 + 900 - t->Footer->GetTop());
  EXPECT_EQ(f2[0]->Y, 300 + 300 - t->Footer->GetTop());
  EXPECT_EQ(f1[0]->SumIndex, 0);
  EXPECT_EQ(f2[0]->SumIndex, 1);
  const QStringList page1 = TextsOf(Record(*job, 1));
  EXPECT_EQ(page1.last(), QStringLiteral("45"));
  const QStringList page2 = TextsOf(Record(*job, 2));
  EXPECT_EQ(page2, (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
                                QStringLiteral("78")}));
}

TEST_F(FormPrint, FooterAtTheTableBottomAndFrames) {
  auto* t = Table(300, 1000, 100, 100, 20, 100, 1);
  t->FrameOn = 1;
  t->FrameColor = 0x0000FF;
  t->FrameWidth = 3;
  for (int i = 0; i < 3; ++i) supplier.Add();
  auto job = Job(1);
  auto footer = PartsOf(*job, 1, t->Footer.get());
  ASSERT_EQ(footer.size(), 1u);
  EXPECT_EQ(footer[0]->Y, 0);  // its designed place at the bottom
  auto frames = PartsOf(*job, 1, t);
  ASSERT_EQ(frames.size(), 1u);
  auto* frame = dynamic_cast<tFormularPrintingFramePart*>(frames[0]);
  ASSERT_TRUE(frame);
  // The frame reaches the table's bottom: Y = table height - HeaderPart.
  EXPECT_EQ(frame->FrameRect, (tRect{100, 300, 2000, 300 + 900 + 100}));
  EXPECT_EQ(frame->FrameColor, 0x0000FF);
  EXPECT_EQ(frame->FrameWidth, 3);
  EXPECT_EQ(frame->Tag, nullptr);
  EXPECT_EQ(frame->SumIndex, -1);
}

TEST_F(FormPrint, InvalidFooterPlacementStopsTheLayout) {
  auto* t = Table(300, 1000, 0, 100, 0, 100, 2);
  t->Footer->Bounds = {100, 1200, 2000, 1300};
  supplier.Add();
  EXPECT_EQ(MessageOf([&] { Job(1); }), QStringLiteral("Ungültige Tabellenfußplazierung."));
}

TEST_F(FormPrint, NewGroupStartsABlockWithGapHeaderAndPageBreaks) {
  auto* t = Table(300, 1000, 100, 100, 0, 0);
  auto group = [&](int n, uint16_t classNo) {
    for (int i = 0; i < n; ++i) {
      Beleg& b = supplier.Add();
      b.ClassNo = classNo;
      b.NewGroup = i == 0 ? 1 : 0;
    }
  };
  group(2, 40001);
  group(2, 40001);  // a new block on the same page
  group(1, kBeleg);  // the layout's own class never starts a block
  auto job = Job(1);
  EXPECT_EQ(job->Pages.Items(), (std::vector<int32_t>{1}));
  auto headers = PartsOf(*job, 1, t->Header.get());
  // The page's header, then the second block's: HeaderPart + Y with Y = 2 rows + gap 50.
  EXPECT_EQ(Ys(headers), (std::vector<int32_t>{0, 100 + 250}));
  auto rows = PartsOf(*job, 1, t->Row.get());
  EXPECT_EQ(Ys(rows), (std::vector<int32_t>{0, 100, 350, 450, 550}));
  EXPECT_EQ(ListIndexes(rows), (std::vector<int32_t>{1, 2, 1, 2, 3}));
  EXPECT_EQ(headers[1]->Tag, job->DataTags[2].get());

  // The page-break list asks a page for the class: the second block starts page 2.
  const tPageBreakList breaks{{40002, 0}, {40001, 1}, {40001, 0}};
  auto broken = Job(1, false, &breaks);
  EXPECT_EQ(broken->Pages.Items(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Ys(PartsOf(*broken, 2, t->Header.get())), (std::vector<int32_t>{0}));
  EXPECT_EQ(ListIndexes(PartsOf(*broken, 2, t->Row.get())), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(FormPrint, BlockThatDoesNotFitStartsATablePage) {
  auto* t = Table(300, 1000, 100, 100, 0, 0);
  for (int i = 0; i < 7; ++i) supplier.Add();
  Beleg& b = supplier.Add();
  b.ClassNo = 40001;
  b.NewGroup = 1;
  auto job = Job(1);
  // After 7 rows and the gap: 100 + 750 + 100 > 900, so the block moves to page 2.
  EXPECT_EQ(job->Pages.Items(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Ys(PartsOf(*job, 2, t->Header.get())), (std::vector<int32_t>{0}));
}

TEST_F(FormPrint, TableInsideAGroupIsLaidOutOnce) {
  auto group = std::make_unique<tPrintingGroup>(&v);
  group->AddChild(Field(BelegPath(1), {100, 100, 1000, 200}));
  auto* t = Table(300, 1000, 0, 100, 0, 0, 0, group.get());
  t->Row->AddChild(Field(BelegPath(2), {100, 300, 1000, 400}));
  Add(std::move(group));
  for (int i = 1; i <= 3; ++i) {
    Beleg& b = supplier.Add();
    b.Text = QStringLiteral("Kopf %1").arg(i);
    b.Zahl = i;
  }
  auto job = Job(1);
  tFormularPrintingPage* page = PageOf(*job, 1);
  ASSERT_TRUE(page);
  // The group's text once (with the first object), then the three rows.
  ASSERT_EQ(page->PartCount(), 4);
  EXPECT_EQ(page->GetPart(0)->PrintObject, dynamic_cast<tPrintingObject*>(dynamic_cast<tPrintingGroup*>(v.GetObject(0))->Children.At(0)));
  EXPECT_EQ(TextsOf(Record(*job, 1)),
            (QStringList{QStringLiteral("Kopf 1"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

// ---------------------------------------------------------------- list-row mode

TEST_F(FormPrint, ListRowsFollowTheEntriesOfEachObject) {
  auto* t = Table(300, 1000, 100, 100, 0, 100, 0);
  ListRows(t);
  t->Row->AddChild(Field(PostenPath(1), {100, 400, 1000, 500}));
  t->Row->AddChild(Field(PostenPath(2), {1000, 400, 2000, 500}));
  t->Footer->AddChild(SumField(PostenPath(2), {1000, t->Footer->GetTop(), 2000, t->Footer->GetBottom()}));
  Beleg& a = supplier.Add();
  a.Posten = {{QStringLiteral("Schraube"), 2}, {QStringLiteral("Mutter"), 3}};
  supplier.Add();  // no entries, minimum 0: header and footer only
  auto job = Job(1);
  EXPECT_EQ(job->Pages.Items(), (std::vector<int32_t>{1}));
  auto headers = PartsOf(*job, 1, t->Header.get());
  auto rows = PartsOf(*job, 1, t->Row.get());
  auto footers = PartsOf(*job, 1, t->Footer.get());
  // Block 1: header 0, rows 0 and 100, footer below them; gap; block 2: header and footer.
  EXPECT_EQ(Ys(headers), (std::vector<int32_t>{0, 100 + 300 + 50}));
  EXPECT_EQ(Ys(rows), (std::vector<int32_t>{0, 100}));
  EXPECT_EQ(ListIndexes(rows), (std::vector<int32_t>{1, 2}));
  ASSERT_EQ(footers.size(), 2u);
  EXPECT_EQ(footers[0]->Y, 400 + 200 - t->Footer->GetTop());
  EXPECT_EQ(footers[1]->Y, 400 + 450 - t->Footer->GetTop());
  for (auto* p : headers) EXPECT_NE(dynamic_cast<tFormularPrintingTablePart*>(p), nullptr);
  EXPECT_EQ(ListIndexes(footers), (std::vector<int32_t>{1, 1}));
  // The values in the field's format (2 decimals); the empty block's total is a shown zero.
  EXPECT_EQ(TextsOf(Record(*job, 1)), (QStringList{QStringLiteral("Schraube"), QStringLiteral("2.00"),
                                                   QStringLiteral("Mutter"), QStringLiteral("3.00"),
                                                   QStringLiteral("5.00"), QStringLiteral("0.00")}));
}

TEST_F(FormPrint, ListEntryCountIsTheLargestItemCountOrTheMinimum) {
  auto* t = Table(300, 2000, 0, 100, 0, 0);
  ListRows(t);
  t->Row->AddChild(Field(PostenPath(1), {100, 300, 1000, 400}));
  t->MinRowCount = 4;
  supplier.Add().Posten.resize(2);
  supplier.Add().Posten.resize(6);
  auto job = Job(1);
  EXPECT_EQ(ListIndexes(PartsOf(*job, 1, t->Row.get())), (std::vector<int32_t>{1, 2, 3, 4, 1, 2, 3, 4, 5, 6}));
}

TEST_F(FormPrint, KeepBlockTogetherMovesTheWholeBlock) {
  auto* t = Table(300, 1000, 100, 100, 0, 0);
  ListRows(t);
  t->Row->AddChild(Field(PostenPath(1), {100, 400, 1000, 500}));
  supplier.Add().Posten.resize(3);
  supplier.Add().Posten.resize(5);
  // Without: the second block starts on page 1 (header at 100 + 350) and breaks after 4 rows.
  auto loose = Job(1, false);
  EXPECT_EQ(loose->Pages.Items(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(ListIndexes(PartsOf(*loose, 1, t->Row.get())), (std::vector<int32_t>{1, 2, 3, 1, 2, 3, 4}));
  EXPECT_EQ(ListIndexes(PartsOf(*loose, 2, t->Row.get())), (std::vector<int32_t>{5}));
  EXPECT_EQ(Ys(PartsOf(*loose, 2, t->Header.get())), (std::vector<int32_t>{0}));
  // With: 100 + 350 + 500 > 900, so the block goes to page 2 whole.
  auto kept = Job(1, true);
  EXPECT_EQ(ListIndexes(PartsOf(*kept, 1, t->Row.get())), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ListIndexes(PartsOf(*kept, 2, t->Row.get())), (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(FormPrint, TallHeaderBlockStartsAtTheTopWithoutABlankPage) {
  // Header 300 + row 100 fit a table of 650, but a block below another header would not:
  // the first block starts on the first page.
  auto* t = Table(300, 650, 300, 100, 0, 0);
  ListRows(t);
  t->Row->AddChild(Field(PostenPath(1), {100, 600, 1000, 700}));
  supplier.Add().Posten.resize(1);
  supplier.Add().Posten.resize(1);
  auto job = Job(1);
  EXPECT_EQ(job->Pages.Items(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(PartsOf(*job, 1, t->Row.get()).size(), 1u);
  EXPECT_EQ(PartsOf(*job, 2, t->Row.get()).size(), 1u);
}

// ---------------------------------------------------------------- errors

TEST_F(FormPrint, Errors) {
  EXPECT_EQ(MessageOf([&] { tFormularPrinting::CreateEx(0, &v, nullptr, false, nullptr, 1, false, true); }),
            QStringLiteral("Ungültige Ereignisbearbeitungsfunktion."));
  EXPECT_EQ(MessageOf([&] { tFormularPrinting::CreateEx(0, nullptr, supplier.Event(), false, nullptr, 1, false, true); }),
            QStringLiteral("Ungültige Druckausgabeversion."));
  tFormularClass unknown(QStringLiteral("Fremd"), 40999);
  formType.Owner = &unknown;
  EXPECT_EQ(MessageOf([&] { Job(1); }), QStringLiteral("Ungültige Druckausgabeversion."));
  formType.Owner = &formClass;
  // Without the event, when it is not required: no data, no page.
  auto quiet = tFormularPrinting::CreateEx(0, &v, nullptr, false, nullptr, 4, false, false);
  EXPECT_EQ(quiet->GetNextPageNo(), 4);

  supplier.Add();
  Add(Field(BelegPath(1), {100, 100, 1000, 200}));
  auto job = Job(1);
  tFormularPrintingPage* page = PageOf(*job, 1);
  EXPECT_EQ(MessageOf([&] { page->AddPart(nullptr, nullptr, 0, 0, 0, -1); }),
            QStringLiteral("Ungültiges Druckausgabeobjekt."));
  EXPECT_EQ(MessageOf([&] { tFormularPrintingTablePart(nullptr, page->GetPart(0)->PrintObject, nullptr, 0, 0, 1, -1); }),
            QStringLiteral("Ungültiges Seitenobjekt."));
}

// ---------------------------------------------------------------- drawing

TEST_F(FormPrint, DrawingTwiceGivesTheSameRecordingAndFetchesOncePerPage) {
  for (int i = 0; i < 40; ++i) Add(Field(BelegPath(1), {100, 100 + i * 60, 1000, 150 + i * 60}));
  supplier.Add().Text = QStringLiteral("eins");
  supplier.Add().Text = QStringLiteral("zwei");
  auto job = Job(1);
  supplier.Again = 0;
  const auto first = Record(*job, 2);
  EXPECT_EQ(supplier.Again, 1);
  const auto again = Record(*job, 2);
  EXPECT_EQ(supplier.Again, 2);
  ASSERT_EQ(first.size(), 40u);
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].Text, QStringLiteral("zwei"));
    EXPECT_EQ(again[i].Text, first[i].Text);
    EXPECT_EQ(again[i].Y, first[i].Y);
  }
  EXPECT_EQ(PageOf(*job, 2)->CurrentData, nullptr);  // released after drawing
}

TEST_F(FormPrint, PageHeaderTitleAndInfoComeFromTheLayout) {
  v.ShowHeader = 1;
  v.HeaderTitle = QStringLiteral("Belegliste");
  v.HeaderHeading = QStringLiteral("Abteilung 4");
  Add(SystemField(9, {100, 400, 1000, 500}));
  Add(SystemField(10, {100, 500, 1000, 600}));
  supplier.Add();
  auto job = Job(1);
  job->SubCaption = QStringLiteral("Werk Süd");
  const QStringList texts = TextsOf(Record(*job, 1));
  EXPECT_EQ(job->Caption, QStringLiteral("Belegliste"));
  EXPECT_EQ(job->Info, QStringLiteral("Abteilung 4"));
  EXPECT_TRUE(texts.contains(QStringLiteral("Werk Süd")));  // the header's heading line
  EXPECT_EQ(texts.count(QStringLiteral("Belegliste")), 2);  // header title and system field
  EXPECT_EQ(texts.last(), QStringLiteral("Abteilung 4"));
  EXPECT_EQ(job->GetPaperSize(), 2);
  EXPECT_EQ(job->GetOrientation(1), 0);
}

// ---------------------------------------------------------------- printer offsets

TEST_F(FormPrint, LayoutMarginsBecomeThePrinterOffsetsWhileJobsLive) {
  ApplyPrinterMargins(*printer, tPrinterMargins{111, 122, 133, 144});
  const tPrinterMargins before = GetPrinterMargins(*printer);
  v.MarginLeft = 250;
  v.MarginTop = 300;
  v.MarginRight = 150;
  v.MarginBottom = 200;
  auto first = Job(1);
  EXPECT_EQ(printer->GetOffsetLeft(), 250);
  EXPECT_EQ(printer->GetOffsetTop(), 300);
  EXPECT_EQ(printer->GetOffsetRight(), 150);
  EXPECT_EQ(printer->GetOffsetBottom(), 200);
  v.MarginLeft = 400;
  auto second = Job(1);
  EXPECT_EQ(printer->GetOffsetLeft(), 400);
  first.reset();  // another job still lives: its offsets stay
  EXPECT_EQ(printer->GetOffsetLeft(), 400);
  second.reset();
  const tPrinterMargins after = GetPrinterMargins(*printer);
  EXPECT_EQ(after.Left, before.Left);
  EXPECT_EQ(after.Top, before.Top);
  EXPECT_EQ(after.Right, before.Right);
  EXPECT_EQ(after.Bottom, before.Bottom);
}

// ---------------------------------------------------------------- freeing data

namespace {

// A data object that counts how many of its kind are alive.
struct Counted : Beleg {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
};

}  // namespace

TEST_F(FormPrint, FreeDataFreesEveryObjectAfterUse) {
  Add(Field(BelegPath(1), {100, 100, 1000, 200}));
  auto* t = Table(300, 1000, 0, 100, 0, 0);
  t->Row->AddChild(Field(BelegPath(1), {100, 300, 1000, 400}));
  int delivered = 0;
  // Every call makes a new object that the job takes over.
  tGetNextDataEvent make = [&](tInstanceInfo* tag, bool next, std::unique_ptr<tInstanceInfo>& newTag) -> tStreamable* {
    auto* old = static_cast<Tag*>(tag);
    const size_t i = next ? (old ? old->Index + 1 : 0) : (old ? old->Index : 99);
    if (i >= 3) return nullptr;
    if (next) {
      auto made = std::make_unique<Tag>();
      made->Index = i;
      made->ClassNo = kBeleg;
      newTag = std::move(made);
    }
    ++delivered;
    auto obj = std::make_unique<Counted>();
    obj->Text = QStringLiteral("Objekt %1").arg(i + 1);
    return obj.release();
  };
  auto job = tFormularPrinting::CreateEx(0, &v, make, true, nullptr, 1, false, true);
  EXPECT_EQ(delivered, 3);
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(TextsOf(Record(*job, 1)), (QStringList{QStringLiteral("Objekt 1"), QStringLiteral("Objekt 1"),
                                                   QStringLiteral("Objekt 2"), QStringLiteral("Objekt 3")}));
  EXPECT_EQ(delivered, 6);  // the page fetched the three objects again, one after the other
  EXPECT_EQ(Counted::alive, 0);
}

// ---------------------------------------------------------------- subclasses

namespace {

// A job that offers one data object of its own, made before the layout asks for it.
class SheetPrinting : public tFormularPrinting {
 public:
  explicit SheetPrinting(tPrintingVersion* version)
      : tFormularPrinting(0, version,
                          [this](tInstanceInfo* tag, bool next, std::unique_ptr<tInstanceInfo>& newTag) {
                            return Supply(tag, next, newTag);
                          },
                          false, nullptr, 1, false, true) {
    Sheet.Text = QStringLiteral("Deckblatt");
  }
  tStreamable* Supply(tInstanceInfo* tag, bool next, std::unique_ptr<tInstanceInfo>& newTag) {
    if (!next) return tag ? &Sheet : nullptr;
    if (tag) return nullptr;
    newTag = std::make_unique<tInstanceInfo>();
    return &Sheet;
  }
  Beleg Sheet;
};

}  // namespace

TEST_F(FormPrint, SubclassSuppliesItsOwnDataToTheLayout) {
  Add(Field(BelegPath(1), {100, 100, 1000, 200}));
  auto job = tFormularPrinting::Create<SheetPrinting>(&v);
  EXPECT_EQ(job->Pages.Items(), (std::vector<int32_t>{1}));
  EXPECT_EQ(TextsOf(Record(*job, 1)), QStringList{QStringLiteral("Deckblatt")});
}

TEST_F(FormPrint, ListRowPageBreaksByGroupClassOrFormClass) {
  auto* t = Table(300, 2000, 100, 100, 0, 0);
  ListRows(t);
  t->Row->AddChild(Field(PostenPath(1), {100, 400, 1000, 500}));
  auto add = [&](int32_t classNo, uint8_t newGroup) {
    Beleg& b = supplier.Add();
    b.Posten.resize(1);
    b.ClassNo = classNo;
    b.NewGroup = newGroup;
  };
  add(40001, 1);
  add(40001, 0);  // no new group: the class's break is not asked
  add(40001, 1);  // a new group of a class that breaks
  add(40002, 1);  // a new group of a class without a break
  const tPageBreakList groups{{40001, 1}};
  EXPECT_EQ(Job(1, false, &groups)->Pages.Items(), (std::vector<int32_t>{1, 2}));
  // The form's own class in the list breaks before every following object.
  const tPageBreakList form{{kBeleg, 1}};
  auto job = Job(1, false, &form);
  EXPECT_EQ(job->Pages.Items(), (std::vector<int32_t>{1, 2, 3, 4}));
  for (int32_t no = 1; no <= 4; ++no) EXPECT_EQ(Ys(PartsOf(*job, no, t->Header.get())), (std::vector<int32_t>{0}));
  // No list: no break.
  EXPECT_EQ(Job(1)->Pages.Items(), (std::vector<int32_t>{1}));
}

TEST_F(FormPrint, PagesTakeTheFormTypesOrientationAndPaper) {
  formType.PageWidth = 4200;
  formType.PageHeight = 2970;  // A3 landscape
  Add(Field(BelegPath(1), {100, 100, 1000, 200}));
  supplier.Add();
  auto job = Job(1);
  EXPECT_EQ(PageOf(*job, 1)->GetOrientation(), 2);
  EXPECT_EQ(job->GetOrientation(1), 1);
  EXPECT_EQ(job->GetPaperSize(), 1);
}
