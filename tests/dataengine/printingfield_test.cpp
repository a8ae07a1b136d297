// Data fields and system fields of print layouts: stored layouts, printing and the designer.
#include <gtest/gtest.h>

#include "base/text/codepage.h"
#include "common/testsupport.h"
#include "dataengine/formroutines.h"
#include "dataengine/printlayout/printingfield.h"
#include "formtestsupport.h"
#include "media/registerclasses.h"
#include "printlayoutsupport.h"

using namespace printtest;
using fieldtest::LoadedAs;
using fieldtest::Stored;
using formtest::MessageOf;

namespace {

// Tests the printing data field and the printing system field against stored layout bytes, page
// printing and designer drawing. Each test builds a field either by loading bytes written with the
// Layout builder or with MakeField. It then checks that storing the field again gives back the
// same bytes, or prints it through tFormularPrintingPart onto a TestPage whose values come from
// the fixture's tTestData. Printed canvas calls are read from the fixture's log. Designer drawing
// goes to the TestVersion canvas and is read from its own CanvasLog.
struct PrintingFields : ::testing::Test {
  PrintFixture fixture;
  TestVersion tv;
  // Fields built with &v all share the one test version owned by tv.
  tPrintingVersion& v = tv.Version;
  platform::tCanvasLog log;
  // Declared after log so that log already exists when the scope is constructed from it; members
  // initialise in declaration order.
  platform::tCanvasLogScope scope{log};
  // Tests set data.Fill to decide which value each field path receives during printing.
  tTestData data;

  // Prints obj on a fresh test page with data and returns the page (its recording is open).
  std::unique_ptr<TestPage> PrintOn(tPrintingObject& obj, int pageNo = 1, int32_t x = 0, int32_t y = 0) {
    // A fresh page for each call, so one print's recording or kept items never mix with another's.
    auto page = std::make_unique<TestPage>();
    page->PageNo = pageNo;
    // The page points at the fixture's data, so data.Fill must outlive the returned page's use.
    page->Data = &data;
    // The part prints obj with its origin moved by x and y; tests that need other constructor
    // arguments build the part themselves.
    tFormularPrintingPart(page.get(), &obj, nullptr, x, y, 1, -1).Print();
    // The page is returned so callers can inspect its recording and Kept list after printing.
    return page;
  }
  // Only DrawTextEx calls are returned; because log accumulates across prints, tests call
  // log.Clear before counting.
  std::vector<platform::tCanvasCall> Texts() { return log.Of(QStringLiteral("DrawTextEx")); }
};

// Resolves the numbered field through its kDruck path, for building tDataFieldAttributes in the
// stored layouts.
tBasicClassField* DruckField(uint16_t nr) {
  return DruckPath(nr)->GetClassField();
}

}  // namespace

TEST_F(PrintingFields, DataFieldRoundTripsWithOptionalFieldsAndRawStrings) {
  auto path = DruckPath(3);  // boolean: 29-38 stored, 4-9 and 13-16 not
  tDataFieldAttributes attributes(DruckField(3), nullptr);
  const QByteArray ja = QByteArray("J") + char(0xE4);  // raw Windows byte
  // The set lists the optional numbers present, and the values that follow are written in the
  // order the loader reads them; any mismatch breaks the reload or the final byte comparison.
  const QByteArray bytes =
      Layout()
          .u16(26026).rect(0, 0, 300, 50)
          .set({0, 1, 2, 3, 20, 24, 25, 26, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 44, 45})
          .raw(Stored(path.get()))
          .u32(0x10).s("Arial").u8(1).u8(10)
          .u8(1).u32(0xFF).u8(2)
          .u8(2).raw(ja).u32(0x20).s("Courier New").u8(12).u8(2)
          .s("Nein").u32(0x30).s("Times New Roman").u8(14).u8(4)
          .u32(0xC0C0C0).u8(0)
          .raw(Stored(&attributes)).b;
  auto f = LoadedAs<tPrintingField>(bytes);
  ASSERT_TRUE(f);
  // The raw byte written with raw() must load as the expected text, not as UTF-8.
  EXPECT_EQ(f->TrueText, QStringLiteral("Jä"));
  EXPECT_EQ(f->FalseFontName, QStringLiteral("Times New Roman"));
  EXPECT_EQ(f->Transparent, 0);
  ASSERT_TRUE(f->Attributes);
  // Storing again must reproduce every byte, including the raw true text and the attribute block.
  EXPECT_EQ(Stored(f.get()), bytes);

  // A long text keeps 4-6, 23 and 49.
  auto notiz = DruckPath(4);
  // Unlike the boolean above, this set includes 4-6 and 13-16 and ends with 49, matching the
  // members a long text stores.
  const QByteArray longText =
      Layout()
          .u16(26026).rect(0, 0, 300, 500)
          .set({0, 1, 2, 3, 4, 5, 6, 13, 14, 15, 16, 20, 23, 24, 25, 26, 44, 45, 49})
          .raw(Stored(notiz.get()))
          .u32(0).s("Arial").u8(0).u8(10).u8(2).u8(1).u8(0).u32(0).u8(0)
          .u32(0).u8(1).u8(1).u16(0).b;
  auto lt = LoadedAs<tPrintingField>(longText);
  ASSERT_TRUE(lt);
  EXPECT_EQ(lt->WordWrap, 1);
  EXPECT_EQ(lt->ContinueText, 1);
  EXPECT_EQ(lt->HorzAlign, 2);
  // Round trip of the long-text layout, so WordWrap, ContinueText and the 49 value are all written
  // back.
  EXPECT_EQ(Stored(lt.get()), longText);
}

TEST_F(PrintingFields, FieldWithoutPathOrAttributesPrintsNothing) {
  const QByteArray bytes = Layout()
                               .u16(26026).rect(0, 0, 300, 50)
                               .set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 20, 24, 25, 26, 44, 45})
                               .u16(0).u32(0).s("Arial").u8(0).u8(10).u8(0).u8(0)
                               .u8(1).u32(0).u8(1).u32(0).u8(1).u16(0).b;
  auto f = LoadedAs<tPrintingField>(bytes);
  ASSERT_TRUE(f);
  // InitAfterLoad gives the loaded field its version before printing and drawing.
  f->InitAfterLoad(&v);
  EXPECT_EQ(Stored(f.get()), bytes);
  auto page = PrintOn(*f);
  // With no path to fill, printing draws nothing at all, not even a frame.
  EXPECT_TRUE(log.Calls.empty());
  f->Draw(&tv.Canvas);
  // The designer still shows the field, as the invalid-path placeholder text.
  EXPECT_EQ(tv.CanvasLog.Texts(), QStringList{QStringLiteral("- ungültig -")});
  EXPECT_EQ(tv.CanvasLog.Of(QStringLiteral("DrawTextEx")).back().FontHeight, -28);
}

TEST_F(PrintingFields, SystemFieldsRoundTrip) {
  const QByteArray prompt = Layout()
                                .u16(26027).rect(0, 0, 300, 50)
                                .set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 24, 25, 26, 28, 44, 45, 46, 47})
                                .u32(0).s("Arial").u8(0).u8(10).u8(1).u8(1)
                                .u8(0).u32(0).u8(1).u8(13).u32(0xFFFFFF).u8(1)
                                .u8(4).raw(QByteArray("M") + char(0xFC) + "ll").s("Ihr Name").b;
  auto q = LoadedAs<tPrintingSystemField>(prompt);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->DefaultAnswer, QStringLiteral("Müll"));
  EXPECT_EQ(q->Prompt, QStringLiteral("Ihr Name"));
  EXPECT_EQ(Stored(q.get()), prompt);

  auto sumPath = DruckPath(2);
  tDataFieldAttributes sumAttr(DruckField(2), nullptr);
  const QByteArray sum = Layout()
                             .u16(26027).rect(0, 0, 300, 50)
                             .set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 24, 25, 26, 28, 44, 45, 48})
                             .u32(0).s("Arial").u8(0).u8(10).u8(2).u8(0)
                             .u8(0).u32(0).u8(1).u8(14).u32(0).u8(1)
                             .raw(Stored(sumPath.get())).raw(Stored(&sumAttr)).b;
  auto s = LoadedAs<tPrintingSystemField>(sum);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->SumPath);
  EXPECT_EQ(Stored(s.get()), sum);

  // Without 44 and 46-48 in the set: transparent, no prompt.
  const QByteArray page = Layout()
                              .u16(26027).rect(0, 0, 300, 50).set({0, 1, 2, 3, 28})
                              .u32(0).s("Arial").u8(0).u8(10).u8(0).u32(0).u8(1).u8(4).b;
  auto p = LoadedAs<tPrintingSystemField>(page);
  ASSERT_TRUE(p);
  // The set lacks 44, so the loaded field is transparent; with 46-48 absent, nothing after the
  // system field number is read.
  EXPECT_EQ(p->Transparent, 1);
  EXPECT_EQ(p->SystemFieldNo, 4);
}

TEST_F(PrintingFields, SystemFieldLabels) {
  tPrintingSystemField f(&v);
  QString s;
  // Number 13 is the prompt field, as the type name below shows.
  f.SystemFieldNo = 13;
  f.GetObjectTypeName(s);
  EXPECT_EQ(s, QStringLiteral("Systemfeld Eingabeaufforderung"));
  f.Prompt = QStringLiteral("Ihr Name");
  f.GetLabel(s);
  EXPECT_EQ(s, QStringLiteral("Eingabeaufforderung (Ihr Name)"));
  tAttributeSet set;
  f.GetAttributeSet(set);
  // The prompt field offers 46 and 47 but not 48, which belongs to the sum field.
  EXPECT_TRUE(set.Contains(46) && set.Contains(47) && !set.Contains(48));
  f.SystemFieldNo = 14;
  auto path = DruckPath(2);
  tFormularObjectAttributesRec rec;
  rec.FieldPath = path.get();
  // Setting a sum path to a numeric field right-aligns the field (HorzAlign 2), and the label
  // takes the field's name.
  f.SetAttributes(MakeAttributeSet({formattr::SumPath}), rec);
  EXPECT_EQ(f.HorzAlign, 2);
  f.GetLabel(s);
  EXPECT_EQ(s, QStringLiteral("Summe Zahl"));
}

TEST_F(PrintingFields, SystemFieldPrintsTheJobsText) {
  tPrintingSystemField f(&v);
  f.Bounds = {0, 0, 300, 60};
  f.SystemFieldNo = 4;
  f.HorzAlign = 2;
  f.FontName = QStringLiteral("Arial");
  f.FontSize = 8;
  auto page = std::make_unique<TestPage>();
  page->SystemText = QStringLiteral("7");
  // The hook rewrites the page's system text, so "7" prints as "Seite 7".
  page->SystemFieldHook = [](QString& t) { t = QStringLiteral("Seite ") + t; };
  tFormularPrintingPart(page.get(), &f, nullptr, 0, 100, 0, -1).Print();
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0].Text, QStringLiteral("Seite 7"));
  // The rectangle is the bounds moved down by 100 and inset by 5: 0+5, 100+5, 300-5, 100+60-5 =
  // 155.
  EXPECT_EQ(Texts()[0].Args, (std::vector<int>{5, 105, 295, 155, 2048 | 2 | 32}));
  EXPECT_EQ(Texts()[0].FontHeight, -28);
}

TEST_F(PrintingFields, InvisibleFieldPrintsNothingNotEvenItsFrame) {
  auto f = MakeField(v, 1, {0, 0, 300, 50});
  f->FrameOn = 1;
  f->Transparent = 0;
  // The mask bit must be set, or the Visible value is ignored.
  f->Attributes->Mask |= fieldattr::Visible;
  f->Attributes->Visible = 0;
  data.Fill = [](tFieldPath*, tDataValue* value) { value->Set<QString>(QStringLiteral("da")); };
  auto page = PrintOn(*f);
  // Visibility is checked before the frame, so a frame with a value still draws nothing.
  EXPECT_TRUE(log.Calls.empty());
}

TEST_F(PrintingFields, VetoedValuePrintsItsCodeInRed) {
  auto f = MakeField(v, 2, {0, 0, 300, 50});
  data.Fill = [](tFieldPath*, tDataValue* value) { value->Set<int32_t>(12); };
  auto page = std::make_unique<TestPage>();
  page->Data = &data;
  // A veto returning false replaces the value with its code.
  page->Veto = [](QString& text, QString& code) {
    text = QStringLiteral("falsche Einheit");
    code = QStringLiteral("EINHEIT");
    return false;
  };
  tFormularPrintingPart(page.get(), f.get(), nullptr, 0, 0, 0, -1).Print();
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0].Text, QStringLiteral("#EINHEIT!"));
  // The format flags differ from a plain right-aligned number's, since the code is drawn instead
  // of the value.
  EXPECT_EQ(Texts()[0].Args.back(), 36);
  EXPECT_EQ(Texts()[0].FontName, QStringLiteral("Arial"));
  EXPECT_EQ(Texts()[0].FontHeight, -28);
  bool red = false;
  // Only the last text operation's colour is kept, which is the one drawn text.
  for (const auto& op : page->Recording().Ops)
    if (op.kind == platform::tDrawOp::Text) red = op.textColor == QColor(255, 0, 0);
  EXPECT_TRUE(red);
}

TEST_F(PrintingFields, BooleansPrintTheirTexts) {
  auto f = MakeField(v, 3, {0, 0, 300, 50});
  f->TrueText = QStringLiteral("erledigt");
  f->TrueFontName = QStringLiteral("Courier New");
  f->TrueFontSize = 12;
  f->FalseText = QStringLiteral("offen");
  f->FalseFontName = QStringLiteral("Arial");
  f->FalseFontSize = 8;
  bool on = true;
  // on is captured by reference, so flipping it between prints switches the same fill from 1 to 0.
  data.Fill = [&](tFieldPath*, tDataValue* value) { value->Set<uint8_t>(on ? 1 : 0); };
  auto p1 = PrintOn(*f);
  on = false;
  auto p2 = PrintOn(*f);
  ASSERT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Texts()[0].Text, QStringLiteral("erledigt"));
  // The true branch uses the true font, here size 12.
  EXPECT_EQ(Texts()[0].FontHeight, -42);
  EXPECT_EQ(Texts()[0].Args.back(), 2085);
  EXPECT_EQ(Texts()[1].Text, QStringLiteral("offen"));
  EXPECT_EQ(Texts()[1].FontName, QStringLiteral("Arial"));
  // Cleared so the empty-text check sees only the third print.
  log.Clear();
  f->TrueText.clear();
  on = true;
  auto p3 = PrintOn(*f);
  // An empty true text prints nothing for a true value.
  EXPECT_TRUE(Texts().empty());
}

TEST_F(PrintingFields, NumbersAreRightAlignedWhenNoAlignmentIsGiven) {
  for (int t = 0; t < 30; ++t) {
    // Of the types 0 to 29, only 2-6, 8, 9, 17, 18 and 24 count as right-aligned.
    const bool right = (t >= 2 && t <= 6) || t == 8 || t == 9 || t == 17 || t == 18 || t == 24;
    EXPECT_EQ(IsRightAlignedDataType(static_cast<uint8_t>(t)), right) << t;
  }
  EXPECT_EQ(MakeField(v, 2, {0, 0, 10, 10})->HorzAlign, 2);  // dtInt32
  EXPECT_EQ(MakeField(v, 6, {0, 0, 10, 10})->HorzAlign, 2);  // dtDouble
  EXPECT_EQ(MakeField(v, 1, {0, 0, 10, 10})->HorzAlign, 0);  // text
  // A given alignment stays.
  auto f = std::make_unique<tPrintingField>(&v);
  auto path = DruckPath(2);
  tFormularObjectAttributesRec rec;
  rec.FieldPath = path.get();
  rec.HorzAlign = 1;
  // An explicit centre alignment in the record wins over the right alignment a number would get.
  f->SetAttributes(MakeAttributeSet({formattr::FieldPath, formattr::HorzAlignCenter}), rec);
  EXPECT_EQ(f->HorzAlign, 1);
  // A path that does not resolve is refused.
  auto bad = fieldtest::Path(kDruck, {fieldtest::Fid(kDruck, 99)});
  rec.FieldPath = bad.get();
  EXPECT_EQ(MessageOf([&] { f->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec); }),
            QStringLiteral("Ungültiger Datenfeldpfad."));
}

TEST_F(PrintingFields, UpperCaseOnlyForTexts) {
  struct Case {
    uint16_t nr;
    std::function<void(tDataValue*)> fill;
    QString expected;
  } cases[] = {
      {1, [](tDataValue* v) { v->Set<QString>(QStringLiteral("müller é ß")); }, QStringLiteral("MÜLLER É ß")},
      {7, [](tDataValue* v) { v->Set<QString>(QStringLiteral("abc")); }, QStringLiteral("ABC")},
      {4, [](tDataValue* v) { v->Set<QString>(QStringLiteral("notiz")); }, QStringLiteral("NOTIZ")},
  };
  for (const Case& c : cases) {
    log.Clear();
    auto f = MakeField(v, c.nr, {0, 0, 300, 50});
    // Both the mask bit and the value are set, as for Visible.
    f->Attributes->Mask |= fieldattr::UpperCase;
    f->Attributes->UpperCase = 1;
    data.Fill = [&](tFieldPath*, tDataValue* value) { c.fill(value); };
    auto page = PrintOn(*f);
    ASSERT_EQ(Texts().size(), 1u) << c.nr;
    EXPECT_EQ(Texts()[0].Text, c.expected) << c.nr;
  }
  // A number is printed as it is, right-aligned in one line.
  log.Clear();
  auto n = MakeField(v, 2, {0, 0, 300, 50});
  // Here only the value is set, not the mask bit; the number prints unchanged with the
  // right-aligned single-line flags.
  n->Attributes->UpperCase = 1;
  data.Fill = [](tFieldPath*, tDataValue* value) { value->Set<int32_t>(42); };
  auto page = PrintOn(*n);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0].Text, QStringLiteral("42"));
  EXPECT_EQ(Texts()[0].Args.back(), 10240 | 2 | 32);
}

TEST_F(PrintingFields, MediaFieldPrintsACloneOfTheCurrentItem) {
  // Media classes are registered before any media item is added or printed.
  RegisterMediaClasses();
  auto f = MakeField(v, 5, {0, 0, 300, 300});
  tAttributeSet set;
  f->GetAttributeSet(set);
  // A media field offers none of 44, 45 or 4.
  EXPECT_FALSE(set.Contains(44) || set.Contains(45) || set.Contains(4));
  tMediaItems items;
  data.Fill = [&](tFieldPath*, tDataValue* value) { value->Set<tMediaItems*>(&items); };
  auto empty = PrintOn(*f);
  // An empty media list leaves nothing on the page.
  EXPECT_TRUE(empty->Kept.empty());
  tMediaItem* item = items.Add(QStringLiteral("notiz.xyz"), true);
  ASSERT_TRUE(item);
  auto page = PrintOn(*f);
  ASSERT_EQ(page->Kept.size(), 1u);
  // The page keeps its own copy with the same file name, not the item in the list.
  EXPECT_NE(page->Kept[0].get(), item);
  EXPECT_EQ(page->Kept[0]->GetFileName(), item->GetFileName());
}

TEST_F(PrintingFields, ContinuedTextSpreadsOverPages) {
  log.Metrics = {10, 10};  // every character 10 wide, lines 10 high
  auto f = MakeField(v, 4, {0, 0, 1015, 540});  // 100 characters a line, 10 lines
  f->ContinueText = 1;
  const QString text(2500, QChar(u'x'));
  data.Fill = [&](tFieldPath*, tDataValue* value) { value->Set<QString>(text); };
  TestPage page;
  page.Data = &data;
  tFormularPrintingPart part(&page, f.get(), nullptr, 0, 0, 0, -1);
  // Without a page-info entry for the current page, CheckSpace fails with this message.
  EXPECT_EQ(MessageOf([&] { part.CheckSpace(true); }), QStringLiteral("Ungültiges Seiteninfo-Objekt."));
  std::vector<std::pair<int, int>> entries;
  bool done = false;
  // Each page gets its entry before CheckSpace; only the first call passes true. At 1000
  // characters a page, 2500 characters end on page 3 with 500.
  for (int no = 1; no <= 5 && !done; ++no) {
    page.PageNo = no;
    page.ExtPages.emplace(no, tExtTextPageInfo(no));
    done = part.CheckSpace(no == 1);
    entries.emplace_back(page.ExtPages[no].Start, page.ExtPages[no].Count);
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{0, 1000}, {1000, 1000}, {2000, 500}}));
  // The third page prints its five lines from character 2000, 52 units apart.
  log.Clear();
  // PageNo is still 3, so printing draws the last 500 characters as five lines of 100.
  part.Print();
  auto lines = log.Of(QStringLiteral("TextOut"));
  ASSERT_EQ(lines.size(), 5u);
  // The first line starts at x 5, and its y centres the 10-high text in a 52-high slot: 5 +
  // (52-10)/2 = 26.
  EXPECT_EQ(lines[0].Args, (std::vector<int>{5, 5 + (52 - 10) / 2}));
  EXPECT_EQ(lines[1].Args[1] - lines[0].Args[1], 52);

  // A rectangle that holds no line counts as complete at once.
  auto low = MakeField(v, 4, {0, 0, 1015, 30});
  low->ContinueText = 1;
  tFormularPrintingPart lowPart(&page, low.get(), nullptr, 0, 0, 0, -1);
  page.PageNo = 1;
  EXPECT_TRUE(lowPart.CheckSpace(true));
  EXPECT_EQ(page.ExtPages[1].Count, 0);
  // Not continued: complete without a page entry.
  f->ContinueText = 0;
  page.ExtPages.clear();
  // Switched off continuation needs no page entry, so checking after clearing the entries still
  // succeeds.
  EXPECT_TRUE(part.CheckSpace(true));
}

TEST_F(PrintingFields, DesignerDrawsTheCaption) {
  auto f = MakeField(v, 2, {0, 0, 300, 60});
  f->FrameOn = 1;
  f->Draw(&tv.Canvas);
  // The designer draws the field's name as its caption.
  ASSERT_EQ(tv.CanvasLog.Texts(), QStringList{QStringLiteral("Zahl")});
  EXPECT_EQ(tv.CanvasLog.Of(QStringLiteral("DrawTextEx"))[0].Args.back(), 2084 + 2);
  QString s;
  f->GetObjectTypeName(s);
  EXPECT_EQ(s, QStringLiteral("Datenfeld Zahl"));
  // The data field offers four menu items, the first being field selection.
  EXPECT_EQ(f->GetMenuItemCount(), 4);
  f->GetMenuItemText(0, s);
  EXPECT_EQ(s, QStringLiteral("Datenfeld auswählen ..."));
  EXPECT_TRUE(f->IsMenuItemEnabled(3));
}
