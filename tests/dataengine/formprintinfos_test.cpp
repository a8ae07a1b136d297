// The bookkeeping of the form print engine: input queries, running sums, continued texts and
// the texts of the system fields; and one whole document printed to PDF.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "dataengine/formprint/formdatetexts.h"
#include "dataengine/printlayout/printingshapes.h"
#include "formprintsupport.h"
#include "formtestsupport.h"
#include "frame/userlist.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/printingcontainer.h"
#include "common/testsupport.h"

using namespace formprinttest;
using formtest::MessageOf;

// ---------------------------------------------------------------- input queries

TEST_F(FormPrint, QueriesAreAskedOnceBeforeTheFirstPage) {
  // Both top-level queries share one set of bounds, so they sit at one position; the expected list
  // below puts "Zweite" before "Erste", the reverse of the order they are added.
  auto a = SystemField(13, {100, 500, 600, 560});
  a->Prompt = QStringLiteral("Erste");
  // Only the first query has a default answer; after ordering by position it lands at index 2,
  // which the last check reads back as its Answer.
  a->DefaultAnswer = QStringLiteral("eins");
  auto b = SystemField(13, {100, 500, 600, 560});
  b->Prompt = QStringLiteral("Zweite");
  Add(std::move(a));
  Add(std::move(b));
  // A query inside a group is collected too, and with its top at 100 it sorts ahead of the two at
  // 500.
  auto group = std::make_unique<tPrintingGroup>(&v);
  auto inGroup = SystemField(13, {100, 100, 600, 160});
  inGroup->Prompt = QStringLiteral("In der Gruppe");
  group->AddChild(std::move(inGroup));
  Add(std::move(group));
  // Fields in a table row are searched for queries as well, unlike the continued texts further
  // down, so four queries are expected in all.
  auto* t = Table(1000, 1000, 0, 100, 0, 0);
  auto inRow = SystemField(13, {100, 1000, 600, 1060});
  inRow->Prompt = QStringLiteral("In der Zeile");
  t->Row->AddChild(std::move(inRow));
  // Two records are supplied, yet queriesAsked must hold exactly one entry, 4: the dialog is asked
  // once before printing, not once for each row.
  supplier.Add();
  supplier.Add();
  auto job = Job(1);
  EXPECT_EQ(queriesAsked, std::vector<int>{4});
  QStringList prompts;
  for (int i = 0; i < job->InputQueries->Count(); ++i) {
    QString d;
    job->InputQueries->GetInfo(i)->GetDescription(d);
    prompts << d;
  }
  // By position; the two at one position in the reverse order of the walk.
  EXPECT_EQ(prompts, (QStringList{QStringLiteral("In der Gruppe"), QStringLiteral("Zweite"),
                                  QStringLiteral("Erste"), QStringLiteral("In der Zeile")}));
  EXPECT_EQ(job->InputQueries->GetInfo(2)->Answer, QStringLiteral("eins"));
}

TEST_F(FormPrint, NoQueryNoDialog) {
  // A field of kind 4 has no prompt, so no query is made and the fixture records no dialog call.
  Add(SystemField(4, {100, 100, 600, 160}));
  supplier.Add();
  Job(1);
  EXPECT_TRUE(queriesAsked.empty());
}

// Each info type checks its argument in its constructor and raises a German message, which
// MessageOf captures.
TEST_F(FormPrint, QueryInfosRefuseWrongFieldsAndVersions) {
  auto page = SystemField(4, {0, 0, 100, 100});
  // A kind-4 field is neither a query nor a sum, so both info constructors reject it with the same
  // message.
  EXPECT_EQ(MessageOf([&] { tPrintingInputQueryInfo info(page.get()); }), QStringLiteral("Ungültiges Systemfeldobjekt."));
  EXPECT_EQ(MessageOf([&] { tSumObjectInfo info(page.get()); }), QStringLiteral("Ungültiges Systemfeldobjekt."));
  // A null version is refused alike by the query, sum and continued-text collections; a null field
  // given to a single continued-text info raises a different message.
  EXPECT_EQ(MessageOf([&] { tInputQueryInfos::Create<tPrintingInputQueryInfos>(nullptr); }),
            QStringLiteral("Ungültige Druckausgabeversion."));
  EXPECT_EQ(MessageOf([&] { tSumObjectInfos sums(nullptr); }), QStringLiteral("Ungültige Druckausgabeversion."));
  EXPECT_EQ(MessageOf([&] { tExtTextInfos texts(nullptr); }), QStringLiteral("Ungültige Druckausgabeversion."));
  EXPECT_EQ(MessageOf([&] { tExtTextInfo info(nullptr); }), QStringLiteral("Ungültiges Druckobjekt."));
}

// ---------------------------------------------------------------- running sums

TEST_F(FormPrint, SumsCarryAddOnlyPresentValuesAndFormat) {
  // Only a field with a summed path yields a sum info; the system field added next is skipped,
  // which leaves Count at 1.
  auto* sum = Add(SumField(BelegPath(3), {100, 100, 600, 160}));
  Add(SystemField(14, {100, 200, 600, 260}));  // no summed path: no info
  tSumObjectInfos sums(&v);
  ASSERT_EQ(sums.Count(), 1);
  // Find looks up by field pointer; null finds nothing instead of raising.
  EXPECT_EQ(sums.Find(sum), sums.At(0));
  EXPECT_EQ(sums.Find(nullptr), nullptr);
  Beleg a, b, none;
  a.Menge = 10;
  b.Menge = 2.5;
  // Before the first NewSum there is no current slot (Reset below shows CurrentIndex -1), so
  // AddData has nowhere to add and Totals stays empty.
  sums.AddData(&a, 0);  // no index yet: nothing
  EXPECT_TRUE(sums.At(0)->Totals.empty());
  // NewSum(false) opens slot 0; a adds 10 and b adds 2.5, while a record without the value and a
  // null record change nothing: 10 + 2.5 = 12.5.
  sums.NewSum(false);
  sums.AddData(&a, 0);
  sums.AddData(&none, 0);  // no value: adds nothing, raises nothing
  sums.AddData(&b, 0);
  sums.AddData(nullptr, 0);
  EXPECT_EQ(sums.At(0)->GetSum(0), 12.5L);
  // NewSum(true) carries the previous total into the new slot 1, so it starts at 12.5; the
  // following NewSum(false) starts slot 2 at zero.
  sums.NewSum(true);
  EXPECT_EQ(sums.At(0)->GetSum(1), 12.5L);
  sums.NewSum(false);
  EXPECT_EQ(sums.At(0)->GetSum(2), 0.0L);
  EXPECT_EQ(sums.CurrentIndex, 2);
  // Indexes past either end read as zero rather than raising.
  EXPECT_EQ(sums.At(0)->GetSum(99), 0.0L);
  EXPECT_EQ(sums.At(0)->GetSum(-1), 0.0L);

  QString text;
  // GetText formats through the field's SumAttributes; the fixture's defaults give two decimals
  // and show zero.
  sums.GetText(sum, 0, text);
  EXPECT_EQ(text, QStringLiteral("12.50"));  // the field's format: 2 decimals, zero shown
  sums.GetText(sum, 2, text);
  EXPECT_EQ(text, QStringLiteral("0.00"));
  // A changed attribute takes effect only once its bit is set in Mask, hence the OR after each
  // assignment.
  sum->SumAttributes->Decimals = 1;
  sum->SumAttributes->ShowZero = 0;
  sum->SumAttributes->Mask |= fieldattr::Decimals | fieldattr::ShowZero;
  sums.GetText(sum, 1, text);
  EXPECT_EQ(text, QStringLiteral("12.5"));
  sums.GetText(sum, 2, text);
  EXPECT_EQ(text, QString());  // zero without show-zero
  // With ShowZero off, an out-of-range index reads as zero and so also yields an empty text;
  // turning ShowZero back on gives "0.0" for both cases.
  sums.GetText(sum, 99, text);
  EXPECT_EQ(text, QString());
  sum->SumAttributes->ShowZero = 1;
  sum->SumAttributes->Mask |= fieldattr::ShowZero;
  sums.GetText(sum, 2, text);
  EXPECT_EQ(text, QStringLiteral("0.0"));
  sums.GetText(sum, 99, text);
  EXPECT_EQ(text, QStringLiteral("0.0"));
  // Visible 0 empties the text even for a nonzero total.
  sum->SumAttributes->Visible = 0;
  sum->SumAttributes->Mask |= fieldattr::Visible;
  sums.GetText(sum, 0, text);
  EXPECT_EQ(text, QString());

  // Reset clears every total and returns CurrentIndex to -1, the same state as before the first
  // NewSum.
  sums.Reset();
  EXPECT_EQ(sums.CurrentIndex, -1);
  EXPECT_TRUE(sums.At(0)->Totals.empty());
  // At the largest int, NewSum cannot advance the index and raises instead of wrapping around.
  sums.CurrentIndex = 2147483647;
  EXPECT_EQ(MessageOf([&] { sums.NewSum(false); }), QStringLiteral("Liste kann nicht weiter wachsen."));
}

TEST_F(FormPrint, DurationSumIsShownInTheAttributesTimeUnit) {
  auto* sum = Add(SumField(BelegPath(5), {100, 100, 600, 160}));
  // With zfStd and zero decimals, the summed duration is shown in that unit rather than as the raw
  // stored value: a stored 6000 prints as "1".
  sum->SumAttributes->ZeitFormat = zfStd;
  sum->SumAttributes->Decimals = 0;
  sum->SumAttributes->Mask |= fieldattr::ZeitFormat | fieldattr::Decimals;
  tSumObjectInfos sums(&v);
  sums.NewSum(false);
  Beleg b;
  b.Dauer = 6000;  // HM
  sums.AddData(&b, 0);
  QString text;
  sums.GetText(sum, 0, text);
  EXPECT_EQ(text, QStringLiteral("1"));
}

TEST_F(FormPrint, SumOverASurchargeStopsAtTheFirstValue) {
  // The footer sums path 6; records without a value there add nothing and raise nothing.
  auto* t = Table(300, 1000, 0, 100, 0, 100, 0);
  t->Footer->AddChild(SumField(BelegPath(6), {100, t->Footer->GetTop(), 1000, t->Footer->GetBottom()}));
  supplier.Add();  // no value: no error
  supplier.Add();
  // Two valueless records fit on one page, so the next page would be 2.
  EXPECT_EQ(Job(1)->GetNextPageNo(), 2);
  // The first record that carries a surcharge value makes the whole job raise, naming the data
  // type instead of summing it.
  supplier.Add().Zuschlag = 1.15L;
  EXPECT_EQ(MessageOf([&] { Job(1); }), QStringLiteral("Ungültiger Datentyp 24."));
}

// ---------------------------------------------------------------- continued texts

TEST_F(FormPrint, ContinuedTextInfosAreKeptPerPage) {
  // Continued-text infos are made for fields with ContinueText set whose path holds a long text; a
  // flagged field on path 1 is left out.
  auto* notiz = Add(Field(BelegPath(4), {0, 0, 1000, 500}));
  notiz->ContinueText = 1;
  auto group = std::make_unique<tPrintingGroup>(&v);
  auto inGroup = Field(BelegPath(4), {0, 600, 1000, 900});
  inGroup->ContinueText = 1;
  auto* grouped = inGroup.get();
  group->AddChild(std::move(inGroup));
  Add(std::move(group));
  Add(Field(BelegPath(1), {0, 1000, 1000, 1100}))->ContinueText = 1;  // no long text
  auto* t = Table(1200, 1000, 0, 100, 0, 0);
  auto inTable = Field(BelegPath(4), {100, 1200, 1000, 1300});
  inTable->ContinueText = 1;
  t->Row->AddChild(std::move(inTable));
  tExtTextInfos texts(&v);
  texts.Rebuild();
  // Rebuild collects top-level fields and group children but not table rows, which gives 2 infos.
  ASSERT_EQ(texts.Count(), 2);  // groups searched, tables not
  // The group's child follows the top-level field, so it is the second info.
  EXPECT_EQ(texts.At(1)->Field, grouped);
  // AddPage adds a page entry to each info; the repeated page 3 is kept once, so three calls leave
  // 2 entries.
  texts.AddPage(3);
  texts.AddPage(1);
  texts.AddPage(3);
  EXPECT_EQ(texts.FindInfo(notiz)->Count(), 2);
  EXPECT_EQ(texts.FindPageInfo(notiz, 1)->PageNo, 1);
  EXPECT_EQ(texts.FindPageInfo(notiz, 2), nullptr);
  EXPECT_EQ(texts.FindPageInfo(nullptr, 1), nullptr);
  // Rebuild drops the page entries collected so far, so the infos start empty again.
  texts.Rebuild();
  EXPECT_EQ(texts.FindInfo(notiz)->Count(), 0);
}

// ---------------------------------------------------------------- system fields

TEST(FormDateTexts, GermanFormatsInOnePlace) {
  const QDate d(2026, 12, 13);
  const QTime t(9, 5, 7);
  // The short date is day.month.year; the long form adds the German weekday and month name. Times
  // are padded to two digits, with seconds only in the long form.
  EXPECT_EQ(FormDateText(d, false), QStringLiteral("13.12.2026"));
  EXPECT_EQ(FormDateText(d, true), QStringLiteral("Sonntag, 13. Dezember 2026"));
  EXPECT_EQ(FormTimeText(t, false), QStringLiteral("09:05"));
  EXPECT_EQ(FormTimeText(t, true), QStringLiteral("09:05:07"));
}

TEST_F(FormPrint, SystemFieldTexts) {
  // Both sources are global hooks and are cleared again once the page is recorded.
  SetCustomerTextSource([] { return QStringLiteral("Musterfirma"); });
  TUserList users;
  users.CurrentUserName = QStringLiteral("Meier");
  SetApplicationUserListSource([&users] { return &users; });
  SetInputQueryDialog([](tInputQueryInfos& infos) { infos.GetInfo(0)->Answer = QStringLiteral("Antwort"); });
  v.HeaderTitle = QStringLiteral("Titeltext");
  v.HeaderHeading = QStringLiteral("Infotext");
  // One system field for each kind from 0 through 13, stacked 60 apart, so their texts come out in
  // kind order. The row field of kind 11 then reads 1, 2, 3, after the top-level one read 0, and
  // the footer sum closes the list at 100 + 200 + 300 = 600.
  for (uint8_t n = 0; n <= 13; ++n) Add(SystemField(n, {100, 100 + n * 60, 1000, 150 + n * 60}));
  auto* t = Table(1200, 1000, 0, 100, 0, 100, 0);
  t->Row->AddChild(SystemField(11, {100, 1200, 1000, 1300}));
  t->Footer->AddChild(SumField(BelegPath(2), {100, t->Footer->GetTop(), 1000, t->Footer->GetBottom()}));
  for (int i = 1; i <= 3; ++i) supplier.Add().Zahl = i * 100;

  // A second document with its own plain version, placed ahead of the job in the container; the
  // job's page texts count its pages as well.
  Supplier other;
  other.Add();
  other.Add();
  tPrintingVersion plain;
  plain.Owner = &formType;
  plain.ListInsert(std::unique_ptr<tStreamable>(SystemField(4, {100, 100, 1000, 160}).release()));
  auto first = tFormularPrinting::CreateEx(0, &plain, other.Event(), false, nullptr, 1, false, true);
  auto job = Job(3);
  job->SourceFileName = QStringLiteral("beleg.nvo");
  job->SubCaption = QStringLiteral("Überschrift");
  std::vector<uint8_t> asked;
  // The hook runs after each system text is built and may change it: 14 top-level fields, 3 row
  // fields and the footer sum give 18 calls. Kind 6 gets "!" appended, and the last call comes
  // from the sum field.
  job->OnGetSystemFieldText = [&asked](uint8_t n, QString& text) {
    asked.push_back(n);
    if (n == 6) text += QStringLiteral("!");
  };
  tPrintingContainer container;
  container.Insert(first.get());
  container.Insert(job.get());
  // The texts come from page 3 of the job.
  const QStringList texts = TextsOf(Record(*job, 3));
  // RemoveAll empties the container while first and job are still alive.
  container.RemoveAll();
  SetApplicationUserListSource(nullptr);
  SetCustomerTextSource(nullptr);

  // The date and time texts are built the same way, from today's date and the job's own PrintTime,
  // so the check does not depend on when the clock ticks.
  const QStringList expected{FormDateText(QDate::currentDate(), false),
                             FormDateText(QDate::currentDate(), true),
                             FormTimeText(job->PrintTime, false),
                             FormTimeText(job->PrintTime, true),
                             QStringLiteral("3"),
                             QStringLiteral("3"),  // pages of both documents
                             QStringLiteral("beleg.nvo!"),
                             QStringLiteral("Musterfirma"),
                             QStringLiteral("Überschrift"),
                             QStringLiteral("Titeltext"),
                             QStringLiteral("Infotext"),
                             QStringLiteral("0"),
                             QStringLiteral("Meier"),
                             QStringLiteral("Antwort"),
                             QStringLiteral("1"),
                             QStringLiteral("2"),
                             QStringLiteral("3"),
                             QStringLiteral("600")};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(asked.size(), 18u);
  EXPECT_EQ(asked[11], 11);
  EXPECT_EQ(asked.back(), 14);
}

TEST_F(FormPrint, CheckFieldValueMarksVetoedValues) {
  Add(Field(BelegPath(1), {100, 100, 1000, 160}));
  Add(Field(BelegPath(2), {100, 200, 1000, 260}));
  Beleg& b = supplier.Add();
  b.Text = QStringLiteral("gut");
  b.Zahl = 7;
  auto job = Job(1);
  int checked = 0;
  // The hook runs once for each data field. Returning false vetoes the value: the printed text
  // becomes the code wrapped as "#E7!", and the text set in the hook does not appear.
  job->OnCheckFieldValue = [&](tFieldPath* path, tDataFieldAttributes*, QString& text, QString& code) {
    ++checked;
    // The text field passes unchanged; only the int32 field is vetoed.
    if (path->GetDataType() != dtInt32) return true;
    text = QStringLiteral("zu klein");
    code = QStringLiteral("E7");
    return false;
  };
  EXPECT_EQ(TextsOf(Record(*job, 1)), (QStringList{QStringLiteral("gut"), QStringLiteral("#E7!")}));
  EXPECT_EQ(checked, 2);
}

// ---------------------------------------------------------------- end to end

TEST_F(FormPrint, DocumentPrintsThroughTheContainerToPdf) {
  QTemporaryDir out;
  // If TALU_FORMPRINT_PDF is set, the PDF goes to that path; otherwise it goes into the temporary
  // directory.
  const QString pdf = qEnvironmentVariableIsSet("TALU_FORMPRINT_PDF") ? qEnvironmentVariable("TALU_FORMPRINT_PDF")
                                                                       : out.filePath(QStringLiteral("formular.pdf"));
  auto dev = std::make_unique<platform::tQtPrinterDevice>();
  // Selects the last entry of PrinterNames and routes output to the PDF file.
  dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);
  dev->SetPdfFileName(pdf);
  tExtendedPrinter pdfPrinter(std::move(dev));
  // With zero printer margins the form's own margins decide the offset, so GetOffsetLeft reads
  // MarginLeft, 150, while the job is in the container.
  ApplyPrinterMargins(pdfPrinter, tPrinterMargins{});
  SetApplicationPrinter(&pdfPrinter);

  v.ShowHeader = 1;
  v.HeaderTitle = QStringLiteral("Belegliste");
  v.MarginLeft = 150;
  v.MarginTop = 150;
  v.MarginRight = 100;
  v.MarginBottom = 150;
  auto* notiz = Add(Field(BelegPath(4), {100, 500, 1900, 700}));
  notiz->ContinueText = 1;
  notiz->WordWrap = 1;
  // The header part is 100 and the footer part 120, with rows of 120. By the note below, 10 rows
  // fit on a page, so 25 records take pages 1, 2 and 3, with 5 rows on the last page.
  auto* t = Table(800, 1500, 100, 120, 0, 120, 0);
  t->FrameOn = 1;
  t->Header->Lines = tablelines::Bottom;
  t->Row->Lines = tablelines::Bottom;
  auto caption = std::make_unique<tPrintingText>(&v);
  caption->Bounds = {120, 810, 1000, 890};
  caption->Text = QStringLiteral("Bezeichnung");
  caption->FontName = QStringLiteral("Arial");
  caption->FontSize = 10;
  caption->FontStyle = 1;
  t->Header->AddChild(std::move(caption));
  t->Row->AddChild(Field(BelegPath(1), {120, 900, 1400, 1020}));
  t->Row->AddChild(Field(BelegPath(2), {1400, 900, 1980, 1020}));
  t->Footer->AddChild(SumField(BelegPath(2), {1400, t->Footer->GetTop(), 1980, t->Footer->GetBottom()}));
  int total = 0;
  // total is 1 + 2 + … + 25 = 325, which the footer sum must print as the last text of page 3.
  for (int i = 1; i <= 25; ++i) {
    Beleg& b = supplier.Add();
    b.Text = QStringLiteral("Arbeitsgang %1 – Rüsten").arg(i);
    b.Zahl = i;
    b.Notiz = QStringLiteral("Hinweis zum Beleg %1: Werkstück vor dem Spannen entgraten.").arg(i);
    total += i;
  }
  tPrintingContainer container;
  {
    auto job = Job(1);
    tFormularPrinting* raw = job.get();
    // The container now owns the job; raw stays usable until FreeAll below.
    container.Insert(std::move(job));
    // Header part 100 + footer part 120: rows of 120 fit 10 to a page.
    ASSERT_EQ(raw->Pages.Items(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(PartsOf(*raw, 3, t->Row.get()).size(), 5u);
    const QStringList last = TextsOf(Record(*raw, 3));
    EXPECT_TRUE(last.contains(QStringLiteral("Belegliste")));
    EXPECT_TRUE(last.contains(QStringLiteral("Arbeitsgang 25 – Rüsten")));
    EXPECT_EQ(last.last(), QString::number(total));
    EXPECT_EQ(pdfPrinter.GetOffsetLeft(), 150);
    // Print(1) sends the job to pdfPrinter and must report success.
    EXPECT_TRUE(container.Print(1));
  }
  // FreeAll destroys the job, which restores the printer's offset; the fixture's printer is then
  // put back as the application printer.
  container.FreeAll();
  EXPECT_NE(pdfPrinter.GetOffsetLeft(), 150);  // restored with the job
  SetApplicationPrinter(printer.get());

  ASSERT_TRUE(QFile::exists(pdf));
  // The written file must exceed 2000 bytes, a rough lower bound for a non-empty PDF.
  EXPECT_GT(QFileInfo(pdf).size(), 2000);
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  // Rendering needs pdftoppm; without it the test is skipped after the file checks rather than
  // failed.
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  QProcess p;
  // Renders every page at 30 dpi to files named seite-N.png, numbered from 1.
  p.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"), pdf,
                     out.filePath(QStringLiteral("seite"))});
  // kChildWaitMs bounds the wait, so a renderer that hangs fails the test instead of blocking it.
  ASSERT_TRUE(p.waitForFinished(testsupport::kChildWaitMs));
  EXPECT_EQ(p.exitCode(), 0);
  QImage first(out.filePath(QStringLiteral("seite-1.png")));
  ASSERT_FALSE(first.isNull());
  EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("seite-3.png"))));
  // Something dark was drawn on the white page.
  int dark = 0;
  // Counts the pixels on page 1 darker than mid grey; more than 100 shows that text or lines were
  // drawn.
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x)
      if (qGray(first.pixel(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 100);
}
