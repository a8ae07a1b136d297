// The data-entry sheet print job: pages, entry offsets, input prompts, system fields, the
// factory and a PDF through the print container.
#include <gtest/gtest.h>

#include <QFile>
#include <QPdfDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "base/fields/classinfo.h"
#include "dataengine/classdictionary.h"
#include "dataengine/formularclasslist.h"
#include "dataengine/registerclasses.h"
#include "dataengine/forms/formularclass.h"
#include "dataengine/forms/formulartype.h"
#include "formtestsupport.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/metafilerecorder.h"
#include "printing/printingcontainer.h"
#include "erfbgtestsupport.h"
#include "common/testsupport.h"

using namespace erfbgtest;
using formtest::MessageOf;
using platform::tCanvasCall;

namespace {

// Fixture for one sheet layout: the sheet classes and dictionary are registered, the version
// belongs to a sheet-kind type of 2100 by 2970, and each test fills the layout and the sheet
// before building a job with Job.
struct SheetJob : ::testing::Test {
  SheetFixture fixture;
  TestLayout tl;
  // v is a reference into tl, so changes made through v reach the layout the jobs print.
  tErfbgPrintingVersion& v = tl.Version;
  tFormularType type{QStringLiteral("Bogen"), kFormularKindErfassbogen, 2100, 2970};
  tTestSheet sheet;

  SheetJob() {
    // The owner type gives the version its paper dimensions; the orientation and paper-size checks
    // below swap it.
    v.Owner = &type;
    v.SetName(QStringLiteral("Erfassungsbogen Montage"));
    // Twelve entries per page: 25 entries make pages 1-12, 13-24 and 25.
    v.EntriesPerPage = 12;
  }
  // Builds a job on v for sheet s, which may be null; the tests build a new job after changing the
  // entries or the per-page count.
  std::unique_ptr<tFormularErfbgPrinting> Job(tErfassbogen* s) {
    return MakePrinting<tFormularErfbgPrinting>(&v, s, 1);
  }
  // Replaces the sheet's entries with n entries coded E1..En and every other value empty; n of 0
  // leaves the list empty.
  void SetEntries(int n) {
    sheet.Entries.clear();
    for (int i = 1; i <= n; ++i)
      sheet.Entries.push_back(Entry{QStringLiteral("E%1").arg(i), {}, {}, 0, {}});
  }
  // The texts of one recorded page, in drawing order.
  static QStringList PageTexts(tFormularErfbgPrinting& job, int32_t pageNo) {
    QStringList out;
    // Only text operations count; lines and frames recorded on the page are skipped.
    for (const auto& op : job.Recorder->FindPage(pageNo)->Metafile.Ops)
      if (op.kind == platform::tDrawOp::Text) out << op.text;
    return out;
  }
};

// Adds the test printer, which sets itself as application printer and clears it again on
// destruction.
struct PrinterJob : SheetJob {
  TestPrinter printer;
};

TEST_F(PrinterJob, PagesFollowTheEntryCount) {
  struct Case {
    int entries;
    int pages;
  };
  // Pages are the entry count divided by EntriesPerPage, rounded up, with at least one: 25/12
  // gives 3, 24/12 gives 2, and zero entries still give one page; the page objects follow the same
  // count.
  for (Case c : {Case{25, 3}, Case{24, 2}, Case{1, 1}, Case{0, 1}}) {
    SetEntries(c.entries);
    auto job = Job(&sheet);
    EXPECT_EQ(job->GetPageCount(), c.pages) << c.entries;
    EXPECT_EQ(job->PageObjects->Count(), c.pages) << c.entries;
  }
  // A job without a sheet has one page.
  auto none = Job(nullptr);
  EXPECT_EQ(none->GetPageCount(), 1);
  // No usable number of entries per page: one page with every entry at offset 0.
  v.EntriesPerPage = 0;
  SetEntries(25);
  auto zero = Job(&sheet);
  EXPECT_EQ(zero->GetPageCount(), 1);
  // A stale offset shows that writing the page resets it to 0 when there is no usable per-page
  // count.
  sheet.EntryOffset = 7;
  zero->WritePage(1);
  EXPECT_EQ(sheet.EntryOffset, 0);
  // A negative per-page count is treated like zero.
  v.EntriesPerPage = -3;
  EXPECT_EQ(Job(&sheet)->GetPageCount(), 1);
}

TEST_F(PrinterJob, EachPageSetsTheEntryOffsetAndPrintsItsEntries) {
  SetEntries(25);
  // Entry field i sits on row i at y 100+60i and asks for entry i relative to the page; the sheet
  // adds EntryOffset, so the same twelve fields show entries 13-24 on page 2.
  for (int i = 1; i <= 12; ++i) tl.Add(MakeEntryField(v, i, erfbgfield::Code, {100, 100 + 60 * i, 400, 150 + 60 * i}));
  tl.Add(MakeSystemField(v, 4, {1500, 100, 1700, 150}));   // Seite
  tl.Add(MakeSystemField(v, 5, {1700, 100, 1900, 150}));   // Seitenanzahl
  auto job = Job(&sheet);
  EXPECT_EQ(job->Title, QStringLiteral("Erfassungsbogen Montage"));
  // Pages lists the page numbers 1..3 in order.
  EXPECT_EQ(job->Pages.Items(), (std::vector<int32_t>{1, 2, 3}));
  // Pages are written out of order; each write sets the offset from its own page number alone.
  job->WritePage(3);
  // Page 3 gives (3-1)*12 = 24.
  EXPECT_EQ(sheet.EntryOffset, 24);
  // The rows past the last entry print nothing.
  EXPECT_EQ(PageTexts(*job, 3), (QStringList{QStringLiteral("E25"), QStringLiteral("3"), QStringLiteral("3")}));
  job->WritePage(2);
  EXPECT_EQ(sheet.EntryOffset, 12);
  EXPECT_EQ(PageTexts(*job, 2).first(), QStringLiteral("E13"));
  // After the twelve codes E13..E24 come the page number 2 and the page count 3.
  EXPECT_EQ(PageTexts(*job, 2).mid(12), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
  job->WritePage(1);
  // Index 11 is the last row, E12, followed by page number 1 and count 3.
  EXPECT_EQ(PageTexts(*job, 1).mid(11), (QStringList{QStringLiteral("E12"), QStringLiteral("1"), QStringLiteral("3")}));
}

TEST_F(PrinterJob, PagesAndPartsAndOrientation) {
  // One system field and one group make the layout's two objects.
  tl.Add(MakeSystemField(v, 4, {0, 0, 10, 10}));
  auto group = std::make_unique<tErfbgPrintingGroup>(&v);
  group->AddMember(MakeSystemField(v, 9, {0, 0, 10, 10}));
  group->AddMember(MakeSystemField(v, 9, {20, 0, 30, 10}));
  tl.Add(std::move(group));
  auto job = Job(nullptr);
  // The page object for page 1 exists even without a sheet.
  auto* page = dynamic_cast<tFormularErfbgPrintingPage*>(job->PageObjects->FindPage(1));
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Parts.size(), 2u);  // a group is one part
  // Parts keep the layout order, so part 1 is the group.
  EXPECT_EQ(page->Parts[1]->Object, v.ObjectAt(1));
  EXPECT_EQ(page->GetOrientation(), 1);
  EXPECT_EQ(job->GetPaperSize(), 2);  // A4
  tFormularType landscape{QStringLiteral("Quer"), kFormularKindErfassbogen, 4200, 2970};
  // Orientation and paper size are read from the current owner at call time: the same page
  // switches from 1 to 2 once the owner is the 4200 by 2970 type.
  v.Owner = &landscape;
  EXPECT_EQ(page->GetOrientation(), 2);
  EXPECT_EQ(job->GetPaperSize(), 1);  // A3
  // The first owner is restored before the page is printed.
  v.Owner = &type;
  // The group's members print the title.
  job->WritePage(1);
  // Kind 4 prints the page number "1", and each kind-9 member prints the version's name.
  EXPECT_EQ(PageTexts(*job, 1), (QStringList{QStringLiteral("1"), QStringLiteral("Erfassungsbogen Montage"),
                                             QStringLiteral("Erfassungsbogen Montage")}));

  // The part and the job throw on a null page, object or version; each message is checked.
  EXPECT_EQ(MessageOf([&] { tFormularErfbgPrintingPart part(nullptr, v.ObjectAt(0)); }),
            QStringLiteral("Ungültige Seiteninstanz."));
  EXPECT_EQ(MessageOf([&] { tFormularErfbgPrintingPart part(page, nullptr); }),
            QStringLiteral("Ungültige Druckausgabeobjektinstanz."));
  EXPECT_EQ(MessageOf([&] { tFormularErfbgPrinting j(nullptr, nullptr, 1); }),
            QStringLiteral("Ungültige Erfaßbogendruckausgabeversion."));
}

TEST_F(PrinterJob, InputPromptsAreOrderedByPlaceAndPrintTheirValues) {
  // Three kind-13 prompts: one at top 500, one at top 200 inside a group, one at top 200 further
  // right at left 600.
  auto low = MakeSystemField(v, 13, {100, 500, 400, 550});
  low->DefaultValue = QStringLiteral("unten");
  low->Description = QStringLiteral("Unten");
  tl.Add(std::move(low));
  auto group = std::make_unique<tErfbgPrintingGroup>(&v);
  auto inGroup = MakeSystemField(v, 13, {100, 200, 400, 250});
  inGroup->DefaultValue = QStringLiteral("gruppe");
  inGroup->Description = QStringLiteral("In der Gruppe");
  group->AddMember(MakeSystemField(v, 4, {0, 0, 10, 10}));
  group->AddMember(std::move(inGroup));
  tl.Add(std::move(group));
  auto right = MakeSystemField(v, 13, {600, 200, 900, 250});
  right->DefaultValue = QStringLiteral("rechts");
  tl.Add(std::move(right));
  std::vector<QString> hooked;
  auto job = Job(nullptr);
  // Prompts are collected from group members too, so there are three.
  ASSERT_EQ(job->InputQueries->Count(), 3);
  QStringList values, descriptions;
  for (int i = 0; i < 3; ++i) {
    auto* info = dynamic_cast<tErfbgPrintingInputQueryInfo*>(job->InputQueries->GetInfo(i));
    ASSERT_NE(info, nullptr);
    values << info->Value();
    QString d;
    info->GetDescription(d);
    descriptions << d;
  }
  // Order is by top, then left: the group member at (100, 200) and the right one at (600, 200)
  // come before the low one at top 500, whatever the order they were added in.
  EXPECT_EQ(values, (QStringList{QStringLiteral("gruppe"), QStringLiteral("rechts"), QStringLiteral("unten")}));
  // The description comes from the field's Description.
  EXPECT_EQ(descriptions.first(), QStringLiteral("In der Gruppe"));
  // A changed value prints, and the job's hook has the last word.
  dynamic_cast<tErfbgPrintingInputQueryInfo*>(job->InputQueries->GetInfo(1))->Value() = QStringLiteral("geändert");
  // The hook receives each system field's kind and text and may change the text before it is
  // drawn.
  job->OnGetSystemFieldText = [&](uint8_t kind, QString& text) {
    hooked.push_back(text);
    if (kind == 13 && text == QStringLiteral("unten")) text = QStringLiteral("ganz unten");
  };
  job->WritePage(1);
  // The page prints in layout order, not prompt order: the low field with the hook's text, then
  // the group's page number and prompt, then the changed right field.
  EXPECT_EQ(PageTexts(*job, 1), (QStringList{QStringLiteral("ganz unten"), QStringLiteral("1"),
                                             QStringLiteral("gruppe"), QStringLiteral("geändert")}));
  // The hook ran once per system field drawn, the kind-4 page number included.
  EXPECT_EQ(hooked.size(), 4u);

  // A kind-4 field is refused as a prompt.
  EXPECT_EQ(MessageOf([&] { tErfbgPrintingInputQueryInfo info(MakeSystemField(v, 4, {}).get()); }),
            QStringLiteral("Ungültiges Systemfeldobjekt."));
  // The prompt list needs a version.
  EXPECT_EQ(MessageOf([] { tInputQueryInfos::Create<tErfbgPrintingInputQueryInfos>(nullptr); }),
            QStringLiteral("Ungültige Druckausgabeversion."));
}

TEST_F(PrinterJob, SystemFieldTexts) {
  // Eight system fields, kinds 6 to 14 without 13, all on the same spot.
  for (uint8_t kind : {6, 7, 8, 9, 10, 11, 12, 14}) tl.Add(MakeSystemField(v, kind, {0, 0, 100, 50}));
  auto job = Job(nullptr);
  job->SourceFileName = QStringLiteral("C:\\Studien\\a.nvo");
  job->CustomerText = QStringLiteral("Musterfirma");
  job->Caption = QStringLiteral("Kopf");
  job->Info = QStringLiteral("Info");
  job->WritePage(1);
  // Only five texts are recorded; the three fields that print empty texts add nothing to the
  // recorded page.
  EXPECT_EQ(PageTexts(*job, 1),
            (QStringList{QStringLiteral("C:\\Studien\\a.nvo"), QStringLiteral("Musterfirma"), QStringLiteral("Kopf"),
                         QStringLiteral("Erfassungsbogen Montage"), QStringLiteral("Info")}));
  // Alignment flags: always one line; centre and bottom as set.
  auto* f = dynamic_cast<tErfbgPrintingSystemField*>(v.ObjectAt(0));
  // Alignment 2 on both axes yields DT_RIGHT and DT_BOTTOM in the flags checked below.
  f->HorzAlign = 2;
  f->VertAlign = 2;
  platform::tCanvasLog log;
  // The scope routes canvas calls into log, which is read below for the second write.
  platform::tCanvasLogScope scope(log);
  job->Refresh();
  job->WritePage(1);
  auto calls = log.Of(QStringLiteral("DrawTextEx"));
  ASSERT_EQ(calls.size(), 8u);  // line number, user (no user list) and sum print empty texts
  // Empty texts still reach DrawTextEx, as call 5 shows.
  EXPECT_EQ(calls[5].Text, QString());
  // The calls carry DT_NOPREFIX and DT_SINGLELINE; the first field adds the right and bottom flags
  // from its alignment.
  EXPECT_EQ(calls[0].Args[4], platform::DT_NOPREFIX | platform::DT_RIGHT | platform::DT_SINGLELINE | platform::DT_BOTTOM);
  // The second field keeps the default alignment, which adds no position flags.
  EXPECT_EQ(calls[1].Args[4], platform::DT_NOPREFIX | platform::DT_SINGLELINE);
}

TEST_F(PrinterJob, FactoryFindsKindSevenLayouts) {
  // A class list built in memory: the sheet class holds a "Bogen" type of sheet kind with version
  // 2, and a "Druck" type of printing kind with version 1.
  tFormularClassList classes;
  auto cls = std::make_unique<tFormularClass>(QStringLiteral("Erfaßbogen"), kErfassbogenClassID);
  auto sheetType = std::make_unique<tFormularType>(QStringLiteral("Bogen"), kFormularKindErfassbogen, 2100, 2970);
  auto version = std::make_unique<tErfbgPrintingVersion>();
  version->VersionNo = 2;
  version->SetName(QStringLiteral("Montage"));
  version->EntriesPerPage = 10;
  // The type takes ownership of the version through the streamable base.
  sheetType->Insert(std::unique_ptr<tStreamable>(std::move(version)));
  auto printType = std::make_unique<tFormularType>(QStringLiteral("Druck"), kFormularKindPrinting, 2100, 2970);
  auto other = std::make_unique<tErfbgPrintingVersion>();
  other->VersionNo = 1;
  printType->Insert(std::unique_ptr<tStreamable>(std::move(other)));
  cls->Insert(std::unique_ptr<tStreamable>(std::move(sheetType)));
  cls->Insert(std::unique_ptr<tStreamable>(std::move(printType)));
  classes.Insert(std::unique_ptr<tStreamable>(std::move(cls)));
  // InitAfterLoad runs after all inserts, before the factory searches the list.
  classes.InitAfterLoad();

  SetEntries(25);
  // Lookup by class ID, type name and version number; the job takes its title from the version
  // name.
  auto job = CreateFormularErfbgPrinting(&classes, kErfassbogenClassID, QStringLiteral("Bogen"), 2, &sheet, 1);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->Title, QStringLiteral("Montage"));
  // Ten per page for 25 entries gives 3 pages.
  EXPECT_EQ(job->GetPageCount(), 3);

  // A missing version number names the class, type and version in the message.
  EXPECT_EQ(MessageOf([&] {
              CreateFormularErfbgPrinting(&classes, kErfassbogenClassID, QStringLiteral("Bogen"), 9, &sheet, 1);
            }),
            QStringLiteral("Erfaßbogendruckausgabe (Klasse: 26100, Type: Bogen, Version: 9) nicht gefunden."));
  // Version 1 of "Druck" is an erfbg printing version as well, yet it is refused: its type is of
  // the printing kind, not the sheet kind.
  EXPECT_EQ(MessageOf([&] {
              CreateFormularErfbgPrinting(&classes, kErfassbogenClassID, QStringLiteral("Druck"), 1, &sheet, 1);
            }),
            QStringLiteral("Angegebene Version (Klasse: 26100, Type: Druck, Version: 1) ist keine "
                           "Erfassbogendruckausgabe."));
  // Without a dictionary nothing is found.
  EXPECT_EQ(MessageOf([&] { CreateFormularErfbgPrinting(kErfassbogenClassID, QStringLiteral("Bogen"), 2, &sheet, 1); })
                .right(17),
            QStringLiteral(") nicht gefunden."));
  // The plain exception, not the developer's one.
  try {
    // The EDevException handler is listed before Exception, so a thrown EDevException is caught
    // there and fails the test.
    CreateFormularErfbgPrinting(&classes, kErfassbogenClassID, QStringLiteral("Bogen"), 9, &sheet, 1);
  } catch (const EDevException&) {
    ADD_FAILURE() << "an EDevException";
  } catch (const Exception&) {
  }
}

// A dictionary file holding a sheet layout loads with the registered classes; the factory finds
// the layout there and its data fields resolve against the sheet's class information.
TEST(SheetDictionary, LayoutsLoadFromTheDictionaryAndPrint) {
  fieldtest::Registry registry;
  // The dataengine classes are registered so that the stored layout can be read back from the
  // file.
  RegisterDataengineClasses();
  TestPrinter printer;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  {
    // The layout as a designer stores it: one data field on the code of entry 2.
    fieldtest::Dictionary scratch(false);
    // The scratch dictionary gives the sheet and entry class information while the entry field's
    // path is set and stored.
    tErfassbogen proto;
    scratch.Add(proto.CreateClassInfo());
    scratch.Add(proto.EntryPrototype()->CreateClassInfo());
    tFormularClassList classes;
    auto cls = std::make_unique<tFormularClass>(QStringLiteral("Erfaßbogen"), kErfassbogenClassID);
    auto type = std::make_unique<tFormularType>(QStringLiteral("Bogen"), kFormularKindErfassbogen, 2100, 2970);
    auto version = std::make_unique<tErfbgPrintingVersion>();
    version->VersionNo = 1;
    version->SetName(QStringLiteral("Montage"));
    version->EntriesPerPage = 2;
    // Entry 2 of each page, at two entries per page.
    version->AddObject(MakeEntryField(*version, 2, erfbgfield::Code, {100, 100, 400, 150}));
    type->Insert(std::unique_ptr<tStreamable>(std::move(version)));
    cls->Insert(std::unique_ptr<tStreamable>(std::move(type)));
    classes.Insert(std::unique_ptr<tStreamable>(std::move(cls)));
    tTVMemoryStream s;
    // An empty class-info list is written ahead of the class list; the file holds both in that
    // order.
    tClassInfoList().Store(s);
    classes.Store(s);
    QFile f(dir.filePath(QStringLiteral("brelox.ddd")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(s.Data());
  }
  // The class dictionary loads from the temporary directory and becomes the global
  // ClassDictionary.
  SetClassDictionary(std::make_unique<tClassDictionary>(dir.path(), false));
  ASSERT_NE(ClassDictionary, nullptr);
  // The sheet's class information is found through the loaded dictionary.
  EXPECT_NE(ClassDictionary->GetClassInfo(kErfassbogenClassID), nullptr);
  tTestSheet sheet;
  for (int i = 1; i <= 5; ++i) sheet.Entries.push_back(Entry{QStringLiteral("K%1").arg(i), {}, {}, 0, {}});
  // The type name is given as "bogen" and still matches "Bogen".
  auto job = CreateFormularErfbgPrinting(kErfassbogenClassID, QStringLiteral("bogen"), 1, &sheet, 1);
  ASSERT_NE(job, nullptr);
  // Five entries at two per page: 3 pages.
  EXPECT_EQ(job->GetPageCount(), 3);
  job->WritePage(2);
  QStringList texts;
  for (const auto& op : job->Recorder->FindPage(2)->Metafile.Ops)
    if (op.kind == platform::tDrawOp::Text) texts << op.text;
  // Page 2 has offset 2, so the field on entry 2 shows entry 2+2 = 4, K4.
  EXPECT_EQ(texts, QStringList{QStringLiteral("K4")});
  // The job is destroyed while the global dictionary still exists.
  job.reset();
  FreeClassDictionary();
}

// A sheet of 25 entries printed to PDF through the print container: three pages, and the
// recorded pages hold the entries 1-12, 13-24 and 25 at their places on the paper.
TEST_F(SheetJob, PrintsToPdfThroughTheContainer) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath(QStringLiteral("bogen.pdf"));
  auto device = std::make_unique<platform::tQtPrinterDevice>();
  // Selects the last printer in the device's list and sends the output to the PDF file.
  device->SetPrinterIndex(static_cast<int>(device->PrinterNames().size()) - 1);
  device->SetPdfFileName(pdf);
  tExtendedPrinter printer(std::move(device));
  ApplyPrinterMargins(printer, tPrinterMargins{});
  SetApplicationPrinter(&printer);
  // Physical offsets of the printable area; recorded positions are shifted by them.
  const int32_t offLeft = printer.GetPhysicalOffsetLeft();
  const int32_t offTop = printer.GetPhysicalOffsetTop();

  SetEntries(25);
  // A framed 16-point title; its text starts with E and is excluded from the codes below.
  auto title = std::make_unique<tErfbgPrintingText>(&v);
  title->Bounds = {200, 150, 1900, 250};
  title->Text = QStringLiteral("Erfassungsbogen");
  title->FontName = QStringLiteral("Arial");
  title->FontSize = 16;
  title->Transparent = 1;
  title->FrameOn = 1;
  title->FrameWidth = 3;
  tl.Add(std::move(title));
  for (int i = 1; i <= 12; ++i) {
    // Row i: number box at x 200-400 and code box at x 450-1000, both at y 300+100i to 380+100i,
    // with a line under each row at y 390+100i.
    tl.Add(MakeEntryField(v, i, erfbgfield::Nr, {200, 300 + 100 * i, 400, 380 + 100 * i}));
    tl.Add(MakeEntryField(v, i, erfbgfield::Code, {450, 300 + 100 * i, 1000, 380 + 100 * i}));
    auto line = std::make_unique<tErfbgPrintingLine>(&v);
    line->Bounds = {200, 390 + 100 * i, 1900, 390 + 100 * i};
    line->LineWidth = 2;
    tl.Add(std::move(line));
  }
  // The page number sits at the bottom right.
  tl.Add(MakeSystemField(v, 4, {1700, 2700, 1900, 2780}));

  std::vector<std::vector<std::pair<QString, QRectF>>> pages;
  {
    // The container owns the job after Insert; raw stays usable until the container leaves this
    // scope.
    tPrintingContainer container;
    auto job = Job(&sheet);
    tFormularErfbgPrinting* raw = job.get();
    container.Insert(std::move(job));
    EXPECT_TRUE(container.Print(1));
    for (int32_t no = 1; no <= 3; ++no) {
      // Pages the print did not record are written here, so that all three can be read.
      if (!raw->Recorder->FindPage(no)) raw->WritePage(no);
      std::vector<std::pair<QString, QRectF>> texts;
      for (const auto& op : raw->Recorder->FindPage(no)->Metafile.Ops)
        if (op.kind == platform::tDrawOp::Text && !op.text.isEmpty()) texts.emplace_back(op.text, op.clip);
      pages.push_back(texts);
    }
  }
  // The printer is a local, so it is cleared as application printer before it goes.
  SetApplicationPrinter(nullptr);

  ASSERT_EQ(pages.size(), 3u);
  // Keeps the texts starting with E, except the title.
  auto codes = [](const std::vector<std::pair<QString, QRectF>>& texts) {
    QStringList out;
    for (const auto& [t, r] : texts)
      if (t.startsWith(u'E') && t != QStringLiteral("Erfassungsbogen")) out << t;
    return out;
  };
  QStringList first, second;
  // Page 1 expects E1..E12, page 2 E13..E24.
  for (int i = 1; i <= 12; ++i) first << QStringLiteral("E%1").arg(i), second << QStringLiteral("E%1").arg(i + 12);
  EXPECT_EQ(codes(pages[0]), first);
  EXPECT_EQ(codes(pages[1]), second);
  EXPECT_EQ(codes(pages[2]), QStringList{QStringLiteral("E25")});
  // "E25" stands in the first row's code box, 5 inside it and moved by the margins.
  for (const auto& [t, r] : pages[2])
    if (t == QStringLiteral("E25")) {
      // 455 is the code box's left 450 plus 5; 405 is row 1's top 400 plus 5.
      EXPECT_NEAR(r.left(), 455 - offLeft, 1.0);
      EXPECT_NEAR(r.top(), 405 - offTop, 1.0);
    }

  ASSERT_TRUE(QFile::exists(pdf));
  QPdfDocument doc;
  doc.load(pdf);
  EXPECT_EQ(doc.pageCount(), 3);
  // Height greater than width: portrait.
  EXPECT_GT(doc.pagePointSize(0).height(), doc.pagePointSize(0).width());  // A4 portrait
  // With TALU_KEEP_PDF set, the PDF is copied to the path it names.
  if (qEnvironmentVariableIsSet("TALU_KEEP_PDF")) QFile::copy(pdf, qEnvironmentVariable("TALU_KEEP_PDF"));
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  // Without pdftoppm the test ends as skipped, after the PDF checks have run.
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the pages were not drawn as pictures";
  QProcess p;
  // Renders every page at 50 dpi as PNG files prefixed with "seite".
  p.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), pdf,
                     dir.filePath(QStringLiteral("seite"))});
  ASSERT_TRUE(p.waitForFinished(testsupport::kChildWaitMs));
  // Either name is accepted, since pdftoppm may zero-pad the page number.
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("seite-3.png"))) ||
              QFile::exists(dir.filePath(QStringLiteral("seite-03.png"))));
}

}  // namespace
