// Data-entry sheet layouts: stored layouts byte for byte, what the objects draw and print,
// and what they do for a designer (attributes, hit tests, dragging, menus).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "base/fields/classinfo.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/formroutines.h"
#include "formtestsupport.h"
#include "media/mediaitem.h"
#include "media/registerclasses.h"
#include "printing/metafilerecorder.h"
#include "erfbgtestsupport.h"

using namespace erfbgtest;
using fieldtest::LoadedAs;
using fieldtest::Stored;
using formtest::MessageOf;
using platform::tCanvasCall;

namespace {

// A test class reached from the sheet's own paths: 1 Fertig (yes/no), 2 Medien (media items).
constexpr uint16_t kExtra = 30600;

// A sheet that also answers the test class and can mark its values as erroneous.
class tExtraSheet : public tTestSheet {
 public:
  // When set, every field of the test class other than number 1 hands this list pointer to the
  // value; when null, the value is left as it is and the method still answers true.
  tMediaItems* Media = nullptr;
  // Fed to field 1 as a single byte; the direction flag is not looked at for the test class, so
  // printing always reads this value.
  uint8_t Done = 0;
  // When not empty, each value reached through the base sheet's paths is marked erroneous with
  // this code after the base transfer; values of the test class return early and are never marked.
  QString ErrorCode;
  // Answers paths through the test class itself and sends every other path, including a null one,
  // to the base sheet, then applies ErrorCode to whatever the base produced.
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override {
    if (path && FieldIDClass(path->GetFieldID(level)) == kExtra) {
      if (FieldIDNr(path->GetFieldID(level)) == 1) {
        uint8_t b = Done;
        value->TransferData(&b, false);
      } else if (Media) {
        value->SetDataValue(&Media, -1);
      }
      // True tells the caller the path was handled even when Media is null and no value was set.
      return true;
    }
    // The base result is kept and returned unchanged; marking the error does not turn a successful
    // transfer into a failed one.
    const bool r = tTestSheet::TransferFieldData(path, value, toObject, level);
    if (!ErrorCode.isEmpty()) {
      value->SetError(true);
      value->SetErrorCode(ErrorCode);
    }
    return r;
  }
};

// Shared setup: a printing version with its test layout, a printer, a sheet with entries, and a
// canvas log that a print job writes into while a tCanvasLogScope over it is alive.
struct Layout : ::testing::Test {
  SheetFixture fixture;
  TestPrinter printer;
  TestLayout tl;
  // A reference into tl, so tl must stay declared before v for it to be constructed first.
  tErfbgPrintingVersion& v = tl.Version;
  tFormularType type{QStringLiteral("Bogen"), kFormularKindErfassbogen, 2100, 2970};
  tExtraSheet sheet;
  platform::tCanvasLog pageLog;

  // Ties the version to the form type and registers the test class with its two visible fields in
  // the fixture dictionary, so paths through kExtra can be resolved when fields are given them.
  Layout() {
    v.Owner = &type;
    auto ci = std::make_unique<tClassInfo>(kExtra, QStringLiteral("Extra"), false);
    auto add = [&](uint16_t nr, const char* name, tDataType t) {
      auto f = MakeStreamable<tClassField>(kExtra, nr, QString::fromUtf8(name), t, 0, false);
      f->SetVisible(true);
      ci->AddField(std::move(f));
    };
    add(1, "Fertig", dtBoolean);
    add(2, "Medien", dtMediaItems);
    fixture.dictionary.Add(std::move(ci));
  }

  // Objects loaded here are tied to the fixture version through InitAfterLoad before use; a failed
  // load returns null without that call.
  template <class T>
  std::unique_ptr<T> Load(const QByteArray& bytes) {
    auto o = LoadedAs<T>(bytes);
    if (o) o->InitAfterLoad(&v);
    return o;
  }

  // Prints page pageNo of a job over the layout and answers the logged calls of the page.
  std::vector<tCanvasCall> PrintPage(int32_t pageNo = 1, tErfassbogen* s = nullptr) {
    // Cleared first so calls of an earlier page in the same test do not mix into the answer.
    pageLog.Clear();
    platform::tCanvasLogScope scope(pageLog);
    // A null sheet stands for the fixture's own sheet; the job always prints one copy.
    auto job = MakePrinting<tFormularErfbgPrinting>(&v, s ? s : &sheet, 1);
    job->WritePage(pageNo);
    // Copied out while the scope still routes drawing into pageLog; the job is destroyed on
    // return.
    return pageLog.Calls;
  }
  // Keeps the logged calls with the given operation name, in the order they were drawn.
  static std::vector<tCanvasCall> Of(const std::vector<tCanvasCall>& calls, const char* op) {
    std::vector<tCanvasCall> out;
    for (const auto& c : calls)
      if (c.Op == QLatin1String(op)) out.push_back(c);
    return out;
  }

  // Builds a data field on field nr of the test class with bounds and drag rectangle both r; the
  // path is handed over through SetAttributes with only the FieldPath attribute, so the field's
  // own path handling runs as it would in the designer.
  std::unique_ptr<tErfbgPrintingField> ExtraField(uint16_t nr, tRect r) {
    auto f = std::make_unique<tErfbgPrintingField>(&v);
    f->Bounds = r;
    f->DragRect = r;
    // This path object lives only until the function returns.
    auto path = fieldtest::Path(kExtra, {MakeFieldID(kExtra, nr)});
    tFormularObjectAttributesRec rec;
    rec.FieldPath = path.get();
    f->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec);
    return f;
  }
};

// ------------------------------------------------------------------ stored layouts

TEST_F(Layout, VersionLayoutByteDecidesEntriesPerPage) {
  // A standalone version, not the fixture one, so the stored bytes carry no owner or earlier
  // objects.
  tErfbgPrintingVersion version;
  version.VersionNo = 3;
  version.SetName(QStringLiteral("Bogen A"));
  version.EntriesPerPage = 12;
  auto line = std::make_unique<tErfbgPrintingLine>(&version);
  line->Bounds = {10, 20, 30, 40};
  line->LineColor = 0x0000FF;
  line->LineWidth = 2;
  version.AddObject(std::move(line));
  // The set lists attributes 0, 1, 10 and 11; after the rectangle come only their values: the
  // colour as four bytes and the width as one.
  const QByteArray lineBytes =
      Bytes().u16(26114).rect(10, 20, 30, 40).set({0, 1, 10, 11}).i32(0xFF).u8(2).b;
  // The count 1 matches the single object added; the same 10 and 5 follow the member count in the
  // stored group further down. Then come the version number, the name and a 0 byte.
  const QByteArray head = Bytes().u16(26110).u8(0).u16(1).u16(10).u16(5).raw(lineBytes).u16(3).pstr("Bogen A").u8(0).b;
  // Layout byte 1 means a 32-bit entries-per-page number follows.
  const QByteArray expected = Bytes().raw(head).u8(1).i32(12).b;
  // Compared as hex so a failure shows which byte differs.
  EXPECT_EQ(Stored(&version).toHex(), expected.toHex());

  auto back = LoadedAs<tErfbgPrintingVersion>(expected);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->EntriesPerPage, 12);
  // Storing the loaded version again must give the very same bytes, so nothing is added or
  // reordered on load.
  EXPECT_EQ(Stored(back.get()), expected);

  // Layout byte 0: no number follows and none is read.
  auto zero = LoadedAs<tErfbgPrintingVersion>(Bytes().raw(head).u8(0).b);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->EntriesPerPage, 0);
  // The rest of the head still loads with layout byte 0: the one line, and a factor of 10 units
  // per millimetre that the position texts use later.
  EXPECT_EQ(zero->Count(), 1);
  EXPECT_EQ(zero->GetCoordFactor(), 10);
  EXPECT_EQ(zero->GetCoordUnitName(), QStringLiteral("mm"));
}

TEST_F(Layout, EveryClassRoundTripsByteForByte) {
  // Each layout is a two-byte tag, a rectangle, an attribute set, and then only the values of the
  // listed attributes in their stored order.
  std::vector<QByteArray> layouts = {
      // button: line colour, width, transparent, fill, text, font colour, name, size, style
      Bytes().u16(26113).rect(0, 0, 200, 100).set({0, 1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 44, 45})
          .i32(0x112233).u8(3).u8(0).i32(0x00FF00).lstr("OK").i32(0).lstr("Arial").u8(10).u8(1).b,
      Bytes().u16(26114).rect(0, 100, 100, 0).set({0, 1, 10, 11}).i32(0).u8(1).b,
      // rectangle: line colour, width, fill, transparent
      Bytes().u16(26115).rect(5, 5, 50, 60).set({0, 1, 2, 3, 10, 11, 44, 45})
          .i32(0xFF).u8(4).i32(0xC0C0C0).u8(1).b,
      // text: text, alignments, font colour, name, size, style, frame on, colour, width, fill,
      // transparent
      Bytes().u16(26116).rect(0, 0, 400, 60)
          .set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 24, 25, 26, 44, 45})
          .lstr("Erfa\xDF" "bogen").u8(1).u8(2).i32(0).lstr("Times New Roman").u8(12).u8(3)
          .u8(1).i32(0xFF0000).u8(2).i32(0xFFFFFF).u8(0).b,
      // image: file name, own size, frame on, colour, width
      Bytes().u16(26117).rect(0, 0, 300, 300).set({0, 1, 2, 3, 17, 18, 24, 25, 26})
          .lstr("logo.bmp").u8(1).u8(0).i32(0).u8(1).b,
      // system field (a prompt): font colour, name, style, size, alignments, frame, kind, fill,
      // transparent, default value, description
      Bytes().u16(26119).rect(0, 0, 500, 50)
          .set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 24, 25, 26, 28, 44, 45, 46, 47})
          .i32(0).lstr("Arial").u8(0).u8(10).u8(0).u8(1).u8(0).i32(0).u8(1).u8(13).i32(0xFFFFFF)
          .u8(1).lstr("Meier").lstr("Name").b,
      // system field "Seite": no prompt texts
      Bytes().u16(26119).rect(0, 0, 500, 50)
          .set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 24, 25, 26, 28, 44, 45})
          .i32(0).lstr("Arial").u8(0).u8(10).u8(2).u8(1).u8(0).i32(0).u8(1).u8(4).i32(0).u8(1).b,
      // data field without path and attributes
      Bytes().u16(26118).rect(0, 0, 100, 50)
          .set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 20, 24, 25, 26, 44, 45})
          .u16(0).i32(0).lstr("Arial").u8(0).u8(10).u8(0).u8(1).u8(0).i32(0).u8(1).i32(0).u8(1).u16(0).b,
      // group of a rectangle and a line: edges (informative), then the members as a collection
      Bytes().u16(26112).rect(0, 0, 150, 50).u16(2).u16(10).u16(5)
          .u16(26115).rect(0, 0, 50, 50).set({0, 1, 2, 3, 10, 11, 44, 45}).i32(0).u8(1).i32(0).u8(1)
          .u16(26114).rect(100, 0, 150, 50).set({0, 1, 10, 11}).i32(0).u8(1).b,
  };
  // Loaded through the base type, so the loader itself must pick each class from the tag.
  for (const QByteArray& bytes : layouts) {
    auto o = LoadedAs<tErfbgPrintingObject>(bytes);
    // The hex of the failing layout is printed, since the loop otherwise does not tell which entry
    // broke.
    ASSERT_NE(o, nullptr) << bytes.toHex().toStdString();
    EXPECT_EQ(Stored(o.get()).toHex(), bytes.toHex());
  }
  // The single stored byte DF of the text comes back as ß.
  auto text = LoadedAs<tErfbgPrintingText>(layouts[3]);
  EXPECT_EQ(text->Text, QStringLiteral("Erfaßbogen"));
  EXPECT_EQ(text->FontName, QStringLiteral("Times New Roman"));
  // The prompt with 46 and 47 in its set carries a default and a description, and the description
  // appears in parentheses in its type name.
  auto prompt = LoadedAs<tErfbgPrintingSystemField>(layouts[5]);
  EXPECT_EQ(prompt->DefaultValue, QStringLiteral("Meier"));
  EXPECT_EQ(prompt->Description, QStringLiteral("Name"));
  EXPECT_EQ(prompt->GetObjectTypeName(), QStringLiteral("Systemfeld Eingabeaufforderung (Name)"));
}

TEST_F(Layout, DataFieldWithPathRoundTripsAndGoesByTheStoredSet) {
  // Field on the Code of entry 1, 300 by 50.
  auto f = MakeEntryField(v, 1, erfbgfield::Code, {0, 0, 300, 50});
  f->FontColor = 0x804020;
  // Path and attributes are taken from the object's own storing, so the expected layout need not
  // spell their bytes out.
  const QByteArray path = Stored(f->Path.get());
  const QByteArray attributes = Stored(f->Attributes.get());
  const QByteArray expected =
      Bytes().u16(26118).rect(0, 0, 300, 50)
          .set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 20, 24, 25, 26, 44, 45})
          .raw(path).i32(0x804020).lstr("Arial").u8(0).u8(10).u8(0).u8(0).u8(0).i32(0).u8(0)
          .i32(0).u8(0).raw(attributes).b;
  EXPECT_EQ(Stored(f.get()).toHex(), expected.toHex());
  auto back = Load<tErfbgPrintingField>(expected);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Stored(back.get()), expected);
  // Only the prefix is compared; the rest of the name follows the path's caption.
  EXPECT_EQ(back->GetObjectTypeName().left(10), QStringLiteral("Datenfeld "));

  // Without 44 the field is transparent; without 4 to 6 it has no stored alignment.
  const QByteArray bare = Bytes().u16(26118).rect(0, 0, 300, 50).set({0, 1, 2, 3, 13, 14, 15, 16, 20})
                              .raw(path).i32(0).lstr("Arial").u8(0).u8(10).u8(0).i32(0).u8(0)
                              .raw(attributes).b;
  auto loaded = Load<tErfbgPrintingField>(bare);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Transparent, 1);
  EXPECT_EQ(loaded->HorzAlign, 0);
  // One entry, so page 1 holds just entry 1.
  sheet.Entries = {Entry{QStringLiteral("A1"), {}, {}, 0, {}}};
  tl.Add(std::move(loaded));
  auto texts = Of(PrintPage(), "DrawTextEx");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, QStringLiteral("A1"));
  // Neither centre nor right flag: the text is drawn left-aligned.
  EXPECT_EQ(texts[0].Args[4] & (platform::DT_CENTER | platform::DT_RIGHT), 0);
}

TEST_F(Layout, AttributeSetsLongerAndShorterThanEightBytes) {
  // A set of 10 bytes: bytes 9 and 10 are read and dropped.
  QByteArray ten = Bytes().u16(26114).rect(0, 0, 10, 10).u8(10)
                       .u8(0x03).u8(0x0C).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0x80).u8(0xFF).u8(0xFF)
                       .i32(7).u8(1).b;
  auto line = LoadedAs<tErfbgPrintingLine>(ten);
  ASSERT_NE(line, nullptr);
  // The colour 7 is read correctly only if the two extra set bytes were consumed first.
  EXPECT_EQ(line->LineColor, 7);
  EXPECT_TRUE(line->StoredSet.Contains(63));
  EXPECT_EQ(line->StoredSet.Bytes[7], 0x80);
  // A set of 4 bytes clears 32 to 63: a prompt stored so has neither default nor description.
  QByteArray four = Bytes().u16(26119).rect(0, 0, 10, 10).u8(4).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF)
                        .i32(0).lstr("Arial").u8(0).u8(10).u8(0).u8(0).u8(0).i32(0).u8(1).u8(13)
                        .i32(0).u8(1).b;
  // Read through a stream directly so status and read position can be checked after loading.
  tTVMemoryStream s;
  s.SetData(four);
  auto field = s.GetAs<tErfbgPrintingSystemField>();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(s.GetStatus(), 0);
  // Reading stops exactly at the end: no value of the cleared attributes was looked for.
  EXPECT_EQ(s.GetPosition(), four.size());
  for (int n = 32; n < 64; ++n) EXPECT_FALSE(field->StoredSet.Contains(n)) << n;
  EXPECT_EQ(field->DefaultValue, QString());
}

TEST_F(Layout, HostileLengthsEndWithTheStreamStatus) {
  // A text head with only attribute 0 in its set, followed by a length and three bytes.
  const QByteArray head = Bytes().u16(26116).rect(0, 0, 10, 10).set({0}).b;
  // Negative, near the 32-bit maximum, and merely larger than the three bytes that follow: each
  // must leave an error status.
  for (int32_t length : {-1, 0x7FFFFFFF, 5000000}) {
    tTVMemoryStream s;
    s.SetData(Bytes().raw(head).i32(length).raw("abc").b);
    // The returned object is not checked; only the stream status matters here.
    auto o = s.Get();
    EXPECT_NE(s.GetStatus(), 0) << length;
  }
  // Edges at the ends of the 32-bit range are brought into the range a layout can hold.
  auto far = LoadedAs<tErfbgPrintingLine>(
      Bytes().u16(26114).rect(INT32_MIN, INT32_MAX, 0, 5).set({0, 1, 10, 11}).i32(0).u8(1).b);
  ASSERT_NE(far, nullptr);
  // INT32_MIN becomes -(1 << 30), that is -1073741824, and INT32_MAX becomes 1 << 30; the small
  // edges stay as stored.
  EXPECT_EQ(far->Bounds, (tRect{-(1 << 30), 1 << 30, 0, 5}));
  // A group claiming 30000 members ends with the stream's status.
  tTVMemoryStream g;
  // The group claims 30000 members, but only one tag follows.
  g.SetData(Bytes().u16(26112).rect(0, 0, 0, 0).u16(30000).u16(30000).u16(5).u16(26114).b);
  g.Get();
  EXPECT_NE(g.GetStatus(), 0);
  // Cut anywhere, the loader ends without a crash (a memory stream reads zeros past its end).
  const QByteArray whole =
      Bytes().u16(26119).rect(0, 0, 500, 50)
          .set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 24, 25, 26, 28, 44, 45, 46, 47})
          .i32(0).lstr("Arial").u8(0).u8(10).u8(0).u8(1).u8(0).i32(0).u8(1).u8(13).i32(0)
          .u8(1).lstr("Meier").lstr("Name").b;
  // Every prefix from one byte up to one byte short is loaded; there is no assertion, so only a
  // crash would fail the test.
  for (int cut = 1; cut < whole.size(); ++cut) {
    tTVMemoryStream c;
    c.SetData(whole.left(cut));
    c.Get();
  }
}

// ------------------------------------------------------------------ printing

TEST_F(Layout, ObjectsPrintShiftedByTheUnprintableMargins) {
  auto rect = std::make_unique<tErfbgPrintingRect>(&v);
  // Normalised to (100, 200)-(300, 400), less the margin of 40 on each axis, gives 60, 160, 260
  // and 360 before y is negated.
  rect->Bounds = {300, 400, 100, 200};  // corners in the other order
  rect->LineWidth = 3;
  rect->Transparent = 1;
  tl.Add(std::move(rect));
  auto line = std::make_unique<tErfbgPrintingLine>(&v);
  // A line is drawn from its stored first corner to its second without normalising: (100 - 40, 500
  // - 40) to (400 - 40, 200 - 40).
  line->Bounds = {100, 500, 400, 200};  // from lower left to upper right
  line->LineWidth = 1;
  tl.Add(std::move(line));
  // A button prints as an ellipse over its rectangle with its text centred on one line.
  auto button = std::make_unique<tErfbgPrintingButton>(&v);
  button->Bounds = {100, 100, 300, 200};
  button->Text = QStringLiteral("Start");
  button->FontName = QStringLiteral("Arial");
  button->FontSize = 10;
  tl.Add(std::move(button));
  auto calls = PrintPage();
  auto rects = Of(calls, "Rectangle");
  ASSERT_EQ(rects.size(), 1u);
  // The page canvas counts y upward: the recorder hands it y negated.
  EXPECT_EQ(rects[0].Args, (std::vector<int>{60, -160, 260, -360}));
  auto moves = Of(calls, "MoveTo");
  auto lines = Of(calls, "LineTo");
  ASSERT_EQ(moves.size(), 1u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(moves[0].Args, (std::vector<int>{60, -460}));
  EXPECT_EQ(lines[0].Args, (std::vector<int>{360, -160}));  // rising to the right
  auto ellipses = Of(calls, "Ellipse");
  ASSERT_EQ(ellipses.size(), 1u);
  // (100, 100)-(300, 200) less 40 on each side, y negated.
  EXPECT_EQ(ellipses[0].Args, (std::vector<int>{60, -60, 260, -160}));
  auto texts = Of(calls, "DrawTextEx");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, QStringLiteral("Start"));
  EXPECT_EQ(texts[0].FontHeight, -35);  // 10 points are 35 units high
  EXPECT_EQ(texts[0].Args[4], platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
}

TEST_F(Layout, FontHeightsAreThreeAndAHalfUnitsAPoint) {
  EXPECT_EQ(ErfbgFontHeight(10), 35);
  EXPECT_EQ(ErfbgFontHeight(8), 28);
  // 9 * 3.5 = 31.5; the half goes up.
  EXPECT_EQ(ErfbgFontHeight(9), 32);  // 31.5 rounded
  EXPECT_EQ(ErfbgFontHeight(0), 0);
  // 255 * 3.5 = 892.5, also rounded up.
  EXPECT_EQ(ErfbgFontHeight(255), 893);
}

TEST_F(Layout, GroupSpansItsMembersAndPrintsThem) {
  auto group = std::make_unique<tErfbgPrintingGroup>(&v);
  auto a = std::make_unique<tErfbgPrintingRect>(&v);
  a->Bounds = {0, 0, 50, 40};
  auto b = std::make_unique<tErfbgPrintingRect>(&v);
  b->Bounds = {100, 10, 180, 30};
  group->AddMember(std::move(a));
  group->AddMember(std::move(b));
  // The union of (0, 0)-(50, 40) and (100, 10)-(180, 30) is (0, 0)-(180, 40).
  group->RecalcBounds();
  EXPECT_EQ(group->Bounds, (tRect{0, 0, 180, 40}));
  auto* g = tl.Add(std::move(group));
  // Two rectangles for two members: the group draws nothing of its own.
  EXPECT_EQ(Of(PrintPage(), "Rectangle").size(), 2u);
  // Loaded, the stored rectangle is only informative.
  auto back = Load<tErfbgPrintingGroup>(Stored(g));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Bounds, (tRect{0, 0, 180, 40}));
  // With no members the stale bounds are dropped for an empty rectangle.
  tErfbgPrintingGroup empty(&v);
  empty.Bounds = {5, 5, 9, 9};
  empty.RecalcBounds();
  EXPECT_EQ(empty.Bounds, tRect{});
}

TEST_F(Layout, DataFieldsPrintTheEntriesOfThePage) {
  // Two entries a page: page 2 holds entries 3 and 4 of the five.
  v.EntriesPerPage = 2;
  for (int i = 1; i <= 5; ++i) sheet.Entries.push_back(Entry{QStringLiteral("C%1").arg(i), {}, {}, 0, {}});
  // Entry index 1 of page 2 is entry 3, index 2 is entry 4, and the Nr of index 2 prints 4, the
  // entry's number on the sheet.
  tl.Add(MakeEntryField(v, 1, erfbgfield::Code, {100, 100, 400, 150}));
  tl.Add(MakeEntryField(v, 2, erfbgfield::Code, {100, 200, 400, 250}));
  auto* nr = tl.Add(MakeEntryField(v, 2, erfbgfield::Nr, {500, 200, 600, 250}));
  EXPECT_EQ(nr->HorzAlign, 2);  // a number path without alignment becomes right-aligned
  auto texts = Of(PrintPage(2), "DrawTextEx");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].Text, QStringLiteral("C3"));
  EXPECT_EQ(texts[1].Text, QStringLiteral("C4"));
  EXPECT_EQ(texts[2].Text, QStringLiteral("4"));
  // The inner rectangle, 5 in from the edges, shifted by the margins of 40.
  EXPECT_EQ(std::vector<int>(texts[0].Args.begin(), texts[0].Args.begin() + 4),
            (std::vector<int>{65, -65, 355, -105}));
  EXPECT_EQ(texts[2].Args[4] & platform::DT_RIGHT, platform::DT_RIGHT);
  EXPECT_EQ(texts[0].Args[4] & 0x2000, 0x2000);  // DT_EDITCONTROL
}

TEST_F(Layout, ErroneousValuesPrintTheirCodeInRed) {
  sheet.Entries = {Entry{QStringLiteral("A1"), {}, {}, 0, {}}};
  sheet.ErrorCode = QStringLiteral("E7");
  tl.Add(MakeEntryField(v, 1, erfbgfield::Code, {100, 100, 400, 150}));
  // Logged by hand instead of through PrintPage so the job, and with it its recorder, stays alive
  // for the colour check.
  pageLog.Clear();
  platform::tCanvasLogScope scope(pageLog);
  auto job = MakePrinting<tFormularErfbgPrinting>(&v, &sheet, 1);
  job->WritePage(1);
  auto texts = Of(pageLog.Calls, "DrawTextEx");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, QStringLiteral("#E7!"));
  EXPECT_EQ(texts[0].FontName, QStringLiteral("Arial"));
  // Drawn in 8 points Arial, ErfbgFontHeight(8) = 28, whatever the field's own font, and not
  // centred sideways.
  EXPECT_EQ(texts[0].FontHeight, -28);
  EXPECT_EQ(texts[0].Args[4], platform::DT_SINGLELINE | platform::DT_VCENTER);
  // The call log holds no colour here, so the colour is read from the recorded metafile of page 1.
  const auto& ops = job->Recorder->FindPage(1)->Metafile.Ops;
  bool red = false;
  for (const auto& op : ops)
    if (op.kind == platform::tDrawOp::Text && op.text == QStringLiteral("#E7!")) red = op.textColor == QColor(255, 0, 0);
  EXPECT_TRUE(red);
}

TEST_F(Layout, YesNoFieldsAreCentredAndMediaFieldsPrintTheCurrentItem) {
  // Registered so values of the media field can be handled while printing.
  RegisterMediaClasses();
  auto yes = ExtraField(1, {100, 100, 300, 150});
  tAttributeSet set;
  yes->GetAttributeSet(set);
  // A yes/no field offers neither attribute 4 nor 13, but offers 29 and 38.
  EXPECT_FALSE(set.Contains(4) || set.Contains(13));
  EXPECT_TRUE(set.Contains(29) && set.Contains(38));
  yes->TrueText = QStringLiteral("ja");
  yes->FalseText = QStringLiteral("nein");
  yes->TrueFontName = QStringLiteral("Arial");
  yes->TrueFontSize = 12;
  auto* yesField = tl.Add(std::move(yes));
  auto* media = tl.Add(ExtraField(2, {100, 200, 300, 400}));
  media->GetAttributeSet(set);
  EXPECT_FALSE(set.Contains(44) || set.Contains(45) || set.Contains(4));

  // Done = 1 selects TrueText in the true font: 12 points give 12 * 3.5 = 42.
  sheet.Done = 1;
  auto texts = Of(PrintPage(), "DrawTextEx");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, QStringLiteral("ja"));
  EXPECT_EQ(texts[0].FontHeight, -42);
  EXPECT_EQ(texts[0].Args[4], platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
  // Done = 0 selects FalseText.
  sheet.Done = 0;
  EXPECT_EQ(Of(PrintPage(), "DrawTextEx")[0].Text, QStringLiteral("nein"));
  (void)yesField;

  // No media list, or one without a current item: nothing; with one: a copy that the job keeps.
  tMediaItems items;
  sheet.Media = &items;
  {
    auto job = MakePrinting<tFormularErfbgPrinting>(&v, &sheet, 1);
    job->WritePage(1);
    EXPECT_TRUE(job->MediaCopies.empty());
  }
  // After this Add the list has an item the job copies.
  tMediaItem* item = items.Add(QStringLiteral("notiz.xyz"), true);
  ASSERT_NE(item, nullptr);
  auto job = MakePrinting<tFormularErfbgPrinting>(&v, &sheet, 1);
  job->WritePage(1);
  ASSERT_EQ(job->MediaCopies.size(), 1u);
  // The job holds its own object, not the list's item, with the same file name.
  EXPECT_NE(job->MediaCopies[0].get(), item);
  EXPECT_EQ(job->MediaCopies[0]->GetFileName(), item->GetFileName());
}

TEST_F(Layout, FieldWithoutPathPrintsNothingAndShowsInvalid) {
  // A path length of 0 and an attribute count of 0: the field has neither.
  const QByteArray bytes =
      Bytes().u16(26118).rect(0, 0, 100, 50)
          .set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 20, 24, 25, 26, 44, 45})
          .u16(0).i32(0).lstr("Arial").u8(0).u8(10).u8(0).u8(1).u8(1).i32(0).u8(1).i32(0).u8(1).u16(0).b;
  auto* f = tl.Add(Load<tErfbgPrintingField>(bytes));
  ASSERT_NE(f, nullptr);
  auto calls = PrintPage();
  EXPECT_TRUE(Of(calls, "DrawTextEx").empty());
  // In the designer the field shows the invalid marker instead of a caption.
  f->Draw(&tl.Canvas);
  EXPECT_EQ(tl.CanvasLog.Texts(), QStringList{QStringLiteral("- ungültig -")});
  // Items 1 and 2 are off for a field without path, while item 0 stays on.
  EXPECT_FALSE(f->IsMenuItemEnabled(1));
  EXPECT_FALSE(f->IsMenuItemEnabled(2));
  EXPECT_TRUE(f->IsMenuItemEnabled(0));
  EXPECT_FALSE(f->ExecuteObjectDlg());
}

TEST_F(Layout, ImagesAtOwnSizePrintCentredOrStretched) {
  QTemporaryDir dir;
  const QString small = dir.filePath(QStringLiteral("klein.png"));
  const QString large = dir.filePath(QStringLiteral("gross.png"));
  // 40 by 20 fits the 400 by 200 box; 800 by 100 does not.
  QImage(40, 20, QImage::Format_RGB32).save(small);
  QImage(800, 100, QImage::Format_RGB32).save(large);
  auto image = std::make_unique<tErfbgPrintingImage>(&v);
  image->Bounds = {100, 100, 500, 300};
  image->OwnSize = 1;
  image->FileName = small;
  auto* img = tl.Add(std::move(image));
  auto job = MakePrinting<tFormularErfbgPrinting>(&v, &sheet, 1);
  job->WritePage(1);
  auto imageOps = [&](int page) {
    std::vector<QRectF> out;
    for (const auto& op : job->Recorder->FindPage(page)->Metafile.Ops)
      if (op.kind == platform::tDrawOp::Image) out.push_back(op.rect);
    return out;
  };
  auto ops = imageOps(1);
  ASSERT_EQ(ops.size(), 1u);
  // 40 x 20 at its own size, centred in (60, 60)-(460, 260).
  EXPECT_EQ(ops[0].toRect(), QRect(240, 150, 40, 20));

  tFormularObjectAttributesRec rec;
  rec.ImageFileName = large;
  // Changing the file name empties the buffer, so the next print after Refresh loads the new file.
  img->SetAttributes(MakeAttributeSet({formattr::ImageFileName}), rec);
  EXPECT_TRUE(img->ImageBuffer.IsEmpty());
  job->Refresh();
  job->WritePage(1);
  ops = imageOps(1);
  ASSERT_EQ(ops.size(), 1u);
  // 800 is wider than the 400 of the box, so own size gives way to stretching.
  EXPECT_EQ(ops[0].toRect(), QRect(60, 60, 400, 200));  // stretched over the rectangle

  // On the screen a large picture keeps its aspect: 400 wide, 50 high, centred.
  tl.CanvasLog.Clear();
  img->Draw(&tl.Canvas);
  auto stretch = tl.CanvasLog.Of(QStringLiteral("StretchImage"));
  ASSERT_EQ(stretch.size(), 1u);
  // The designer canvas is not shifted by margins: 800 by 100 scaled to 400 wide is 50 high, and
  // 100 + (200 - 50) / 2 = 175.
  EXPECT_EQ(stretch[0].Args, (std::vector<int>{100, 175, 400, 50}));
}

TEST_F(Layout, APictureThatFailsIsReportedOncePerJob) {
  QTemporaryDir dir;
  const QString bad = dir.filePath(QStringLiteral("kaputt.png"));
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Text in a file with an image name, so loading the picture fails.
  f.write("kein Bild");
  f.close();
  auto image = std::make_unique<tErfbgPrintingImage>(&v);
  image->Bounds = {100, 100, 500, 300};
  image->FileName = bad;
  auto* img = tl.Add(std::move(image));
  // Cleared so only messages of this test are counted.
  testsupport::presenter().clear();
  auto job = MakePrinting<tFormularErfbgPrinting>(&v, &sheet, 1);
  job->WritePage(1);
  // Refresh and a second page: the failure is still reported only once for this job.
  job->Refresh();
  job->WritePage(1);
  EXPECT_EQ(testsupport::presenter().shown().size(), 1u);
  // The designer reports it once too, and then shows the file name.
  tl.CanvasLog.Clear();
  img->Draw(&tl.Canvas);
  // Two draws add a single message, and the file name is drawn in place of the picture.
  img->Draw(&tl.Canvas);
  EXPECT_EQ(testsupport::presenter().shown().size(), 2u);
  EXPECT_TRUE(tl.CanvasLog.Texts().contains(bad));
  // Cleared again so later tests start without these messages.
  testsupport::presenter().clear();
}

TEST_F(Layout, TypeNamesAndMissingCanvasOrPart) {
  tErfbgPrintingRect rect(&v);
  EXPECT_EQ(rect.GetObjectTypeName(), QStringLiteral("Rechteck"));
  tErfbgPrintingButton button(&v);
  EXPECT_EQ(button.GetObjectTypeName(), QStringLiteral("Knopf"));
  tErfbgPrintingGroup group(&v);
  EXPECT_EQ(group.GetObjectTypeName(), QStringLiteral("Gruppe"));
  auto seite = MakeSystemField(v, 4, {0, 0, 10, 10});
  EXPECT_EQ(seite->GetObjectTypeName(), QStringLiteral("Systemfeld Seite"));

  // A rectangle claiming an object type 9 that the name lookup does not know.
  struct Odd : tErfbgPrintingRect {
    using tErfbgPrintingRect::tErfbgPrintingRect;
    int GetObjectType() const override { return 9; }
  } odd(&v);
  // MessageOf answers the message of what the call raises.
  EXPECT_EQ(MessageOf([&] { odd.GetObjectTypeName(); }), QStringLiteral("Unbekannter Objekttyp (9)."));
  EXPECT_EQ(MessageOf([&] { rect.Draw(nullptr); }), QStringLiteral("Ungültige Zeichenflächeninstanz."));
  EXPECT_EQ(MessageOf([&] { rect.DrawXOR(nullptr); }), QStringLiteral("Ungültige Zeichenflächeninstanz."));
  EXPECT_EQ(MessageOf([&] { group.DrawXOR(nullptr); }), QStringLiteral("Ungültige Zeichenflächeninstanz."));
  EXPECT_EQ(MessageOf([&] { rect.Print(nullptr); }),
            QStringLiteral("Ungültige Druckausgabeabschnittinstanz."));
}

TEST_F(Layout, DesignerDrawing) {
  // With a path, the designer draws the path's caption as the only text.
  auto f = MakeEntryField(v, 1, erfbgfield::Code, {0, 0, 300, 50});
  f->FrameOn = 1;
  f->Draw(&tl.Canvas);
  QString caption;
  GetFieldPathCaption(f->Path.get(), caption);
  EXPECT_EQ(tl.CanvasLog.Texts(), QStringList{caption});
  // System field kind 13 with a description draws the prompt caption with it in parentheses.
  auto sys = MakeSystemField(v, 13, {0, 0, 300, 50});
  sys->Description = QStringLiteral("Name");
  tl.CanvasLog.Clear();
  sys->Draw(&tl.Canvas);
  EXPECT_EQ(tl.CanvasLog.Texts(), QStringList{QStringLiteral("Eingabeaufforderung (Name)")});
  // A rectangle is drawn as its outline only.
  tErfbgPrintingRect rect(&v);
  rect.Bounds = {0, 0, 20, 20};
  // Even not transparent, the rectangle is drawn as an outline in the designer.
  rect.Transparent = 0;
  tl.CanvasLog.Clear();
  rect.Draw(&tl.Canvas);
  EXPECT_FALSE(tl.CanvasLog.Of(QStringLiteral("Polyline")).empty());
  EXPECT_TRUE(tl.CanvasLog.Of(QStringLiteral("Rectangle")).empty());
}

// ------------------------------------------------------------------ editing

TEST_F(Layout, PositionAndSizeAttributes) {
  tErfbgPrintingRect rect(&v);
  // Corners reversed: normalised the rectangle spans 200 to 300, 100 wide.
  rect.Bounds = {300, 0, 200, 40};
  tFormularObjectAttributesRec rec;
  rec.Left = 100;
  // Left = 100 moves the normalised left edge to 100 and keeps width and corner order, so the
  // stored left becomes 200 and the right 100.
  rect.SetAttributes(MakeAttributeSet({formattr::Left}), rec);
  EXPECT_EQ(rect.Bounds.Left, 200);
  EXPECT_EQ(rect.Bounds.Right, 100);
  EXPECT_EQ(rect.DragRect, rect.Bounds);
  ASSERT_EQ(tl.Invalidated.size(), 1u);
  // The old normalised area (200, 0)-(300, 40), grown by 22 on each side.
  EXPECT_EQ(tl.Invalidated[0], (tRect{178, -22, 322, 62}));  // the old area, grown by 22
  rec.Width = 50;
  // Width 50 against the normalised left of 100... the stored right moves to 150, so the
  // normalised span becomes 150 to 200.
  rect.SetAttributes(MakeAttributeSet({formattr::Width}), rec);
  EXPECT_EQ(rect.Bounds.Right, 150);
  tFormularObjectAttributesRec got;
  // The answers are normalised: left 150, width 50, height 40.
  rect.GetAttributes(MakeAttributeSet({0, 1, 2, 3}), got);
  EXPECT_EQ(got.Left, 150);
  EXPECT_EQ(got.Width, 50);
  EXPECT_EQ(got.Height, 40);
}

TEST_F(Layout, GroupsMoveTheirMembers) {
  auto group = std::make_unique<tErfbgPrintingGroup>(&v);
  auto a = std::make_unique<tErfbgPrintingRect>(&v);
  a->Bounds = {0, 0, 50, 40};
  auto b = std::make_unique<tErfbgPrintingLine>(&v);
  // A line stored from lower right to upper left; the group's union uses its normalised span,
  // giving (0, 0)-(100, 60).
  b->Bounds = {100, 60, 60, 10};
  group->AddMember(std::move(a));
  group->AddMember(std::move(b));
  group->RecalcBounds();
  auto* g = tl.Add(std::move(group));
  tFormularObjectAttributesRec rec;
  rec.Left = 10;
  rec.Top = 20;
  // Left 10 and Top 20 move the group by (10, 20); each member moves by the same amount and keeps
  // its corner order.
  g->SetAttributes(MakeAttributeSet({0, 1}), rec);
  EXPECT_EQ(g->Member(0)->Bounds, (tRect{10, 20, 60, 60}));
  EXPECT_EQ(g->Member(1)->Bounds, (tRect{110, 80, 70, 30}));
  EXPECT_EQ(g->Bounds, (tRect{10, 20, 110, 80}));
  // Dragged by (10, 20): members and the group's rectangle follow.
  g->MoveBy(0, 0, kDragStart);
  g->MoveBy(10, 20, kDragMove);
  g->MoveBy(10, 20, kDragEnd);
  EXPECT_EQ(g->Member(0)->Bounds, (tRect{20, 40, 70, 80}));
  EXPECT_EQ(g->Member(1)->Bounds, (tRect{120, 100, 80, 50}));
  EXPECT_EQ(g->Bounds, (tRect{20, 40, 120, 100}));
  // A group cannot be resized; only moved.
  EXPECT_EQ(g->GetResizeHandles(), 0);
  EXPECT_EQ(g->GetCursor(QPoint(20, 40)), Qt::CrossCursor);
  EXPECT_TRUE(g->ContainsPoint(QPoint(25, 45)));
}

TEST_F(Layout, HitTestsHandlesAndCursors) {
  tErfbgPrintingRect rect(&v);
  rect.Bounds = {100, 100, 300, 200};
  // Handles: corners 1 top left, 2 bottom left, 3 top right, 4 bottom right; edge middles 5 left,
  // 6 top, 7 right, 8 bottom; 0 inside.
  EXPECT_EQ(rect.GetResizeHandles(), 508);
  EXPECT_EQ(rect.HitTestHandle(QPoint(100, 100)), 1);
  EXPECT_EQ(rect.HitTestHandle(QPoint(300, 200)), 4);
  EXPECT_EQ(rect.HitTestHandle(QPoint(300, 100)), 3);
  EXPECT_EQ(rect.HitTestHandle(QPoint(100, 200)), 2);
  EXPECT_EQ(rect.HitTestHandle(QPoint(200, 100)), 6);
  EXPECT_EQ(rect.HitTestHandle(QPoint(200, 200)), 8);
  EXPECT_EQ(rect.HitTestHandle(QPoint(300, 150)), 7);
  EXPECT_EQ(rect.HitTestHandle(QPoint(100, 150)), 5);
  EXPECT_EQ(rect.HitTestHandle(QPoint(200, 150)), 0);
  // A tiny object: the corners overlap and the first in the order 1, 4, 3, 2 wins.
  tErfbgPrintingRect tiny(&v);
  tiny.Bounds = {0, 0, 8, 8};
  EXPECT_EQ(tiny.HitTestHandle(QPoint(8, 8)), 1);
  // (18, 18) is 10 from the corner at (8, 8) and still hits it, but is too far from (0, 0).
  EXPECT_EQ(tiny.HitTestHandle(QPoint(18, 18)), 4);
  EXPECT_EQ(tiny.HitTestHandle(QPoint(18, -10)), 3);
  tRect inv;
  rect.GetInvalidRect(inv);
  // Bounds grown by 22 on each side, as for the invalidated area above.
  EXPECT_EQ(inv, (tRect{78, 78, 322, 222}));

  tErfbgPrintingLine line(&v);
  line.Bounds = {0, 100, 100, 0};
  line.DragRect = line.Bounds;
  // A line offers only its two ends as handles.
  EXPECT_EQ(line.GetResizeHandles(), 16);
  EXPECT_EQ(line.HitTestHandle(QPoint(0, 100)), 1);
  EXPECT_EQ(line.HitTestHandle(QPoint(100, 0)), 4);
  EXPECT_EQ(line.GetCursor(QPoint(100, 0)), Qt::SizeAllCursor);
  EXPECT_EQ(line.GetCursor(QPoint(50, 50)), Qt::CrossCursor);
  QString s;
  line.GetPositionText(3, s);
  // Length sqrt(100² + 100²) ≈ 141, divided by the factor of 10 per millimetre gives 14.
  EXPECT_EQ(s, QStringLiteral("L 14 [mm]"));
  line.GetPositionText(4, s);
  EXPECT_EQ(s, QStringLiteral("W 45 [°]"));
  line.GetPositionText(1, s);
  EXPECT_EQ(s, QStringLiteral("X 0 [mm]"));
  rect.DragRect = rect.Bounds;
  rect.GetPositionText(3, s);
  EXPECT_EQ(s, QStringLiteral("B 20 [mm]"));
  // Item 5 has no position text for a rectangle.
  rect.GetPositionText(5, s);
  EXPECT_EQ(s, QString());
}

TEST_F(Layout, LineResizedToNothingIsDropped) {
  tErfbgPrintingLine line(&v);
  line.Bounds = {0, 0, 100, 50};
  line.DragRect = line.Bounds;
  // Dragging the end by (-100, -50) brings it onto the start, so the line would have no length.
  line.ResizeBy(-100, -50, 4, kDragStart);
  line.ResizeBy(-100, -50, 4, kDragMove);
  line.ResizeBy(-100, -50, 4, kDragEnd);
  // The zero-length result is dropped and the line keeps its old bounds.
  EXPECT_EQ(line.Bounds, (tRect{0, 0, 100, 50}));
  EXPECT_EQ(line.DragRect, line.Bounds);
  // The feedback is the dotted blue line between the tracking points, drawn as a rubber band.
  auto polylines = tl.CanvasLog.Of(QStringLiteral("Polyline"));
  ASSERT_FALSE(polylines.empty());
  // The rubber band at the last step runs from the start to the collapsed end, both at the origin.
  EXPECT_EQ(polylines[0].Args, (std::vector<int>{0, 0, 0, 0}));
  line.ResizeBy(20, 10, 4, kDragStart);
  line.ResizeBy(20, 10, 4, kDragMove);
  line.ResizeBy(20, 10, 4, kDragEnd);
  // A real resize of the end by (20, 10) is kept.
  EXPECT_EQ(line.Bounds, (tRect{0, 0, 120, 60}));
}

TEST_F(Layout, FontSizeGrowsTheObjectUpward) {
  tErfbgPrintingText text(&v);
  text.Bounds = {0, 100, 200, 140};  // 40 high
  tFormularObjectAttributesRec rec;
  rec.FontSize = 20;  // the canvas reports 70
  // 20 points are 70 units, more than the 40 of the box, so the top moves up to 140 - 70 = 70 and
  // the bottom stays.
  text.SetAttributes(MakeAttributeSet({formattr::FontSize}), rec);
  EXPECT_EQ(text.Bounds, (tRect{0, 70, 200, 140}));
  EXPECT_EQ(text.FontSize, 20);
  // Made lower than its font, the font shrinks to fit: 70 - 1 = 69 -> 20 points.
  text.Bounds = {0, 0, 200, 30};
  // Shrinking the box below the font height makes BoundsChanged shrink the font.
  text.BoundsChanged();
  EXPECT_EQ(text.FontSize, 8);  // 29 / 3.5 rounded
}

TEST_F(Layout, PathToANumberBecomesRightAligned) {
  auto f = MakeEntryField(v, 1, erfbgfield::Nr, {0, 0, 100, 50});
  EXPECT_EQ(f->HorzAlign, 2);
  auto g = MakeEntryField(v, 1, erfbgfield::Code, {0, 0, 100, 50});
  EXPECT_EQ(g->HorzAlign, 0);
  tFormularObjectAttributesRec rec;
  rec.FieldPath = nullptr;
  // A null path is refused with a message; the alignment is not touched.
  EXPECT_EQ(MessageOf([&] { g->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec); }),
            QStringLiteral("Ungültiger Datenfeldpfad."));
  // The path with an alignment in the same call keeps that alignment.
  auto path = EntryPath(1, erfbgfield::Nr);
  rec.FieldPath = path.get();
  rec.HorzAlign = 1;
  // Given together, the explicit alignment wins over the right alignment a number path would set.
  g->SetAttributes(MakeAttributeSet({formattr::FieldPath, formattr::HorzAlignCenter}), rec);
  EXPECT_EQ(g->HorzAlign, 1);
}

TEST_F(Layout, WithoutCanvasTheFirstDragRaises) {
  tErfbgPrintingRect rect(&v);
  rect.Bounds = {0, 0, 10, 10};
  // No hook at all raises a different message than a hook that answers no canvas.
  v.DoGetCanvas = nullptr;
  EXPECT_EQ(MessageOf([&] { rect.MoveBy(5, 5, kDragStart); }), QStringLiteral("Ereignis nicht zugeordnet."));
  v.DoGetCanvas = [] { return static_cast<platform::tCanvas*>(nullptr); };
  EXPECT_EQ(MessageOf([&] { rect.MoveBy(5, 5, kDragStart); }), QStringLiteral("Ungültige Zeichenfläche."));
}

TEST_F(Layout, MenusDialogsAndNotifiers) {
  std::vector<std::pair<int, tErfbgPrintingObject*>> told;
  tErfbgNotifiers notifiers;
  // Six notifiers record their index and the object they are told about.
  for (int i = 0; i < 6; ++i)
    notifiers.Notify[static_cast<size_t>(i)] = [&told, i](tErfbgPrintingObject* o, const tAttributeSet&) {
      told.emplace_back(i, o);
    };
  v.GetNotifiers = [&] { return &notifiers; };
  std::vector<tErfbgPrintingObject*> dialogs;
  std::vector<tErfbgPrintingField*> selected, attributed;
  v.DoExecuteObjectDlg = [&](tErfbgPrintingObject* o) { dialogs.push_back(o); return true; };
  v.DoSelectField = [&](tErfbgPrintingField* f) { selected.push_back(f); return true; };
  v.DoSetFieldAttributes = [&](tErfbgPrintingField* f) { attributed.push_back(f); return true; };
  tFieldPath* shown = nullptr;
  // The path info dialog is a global hook, set here and reset before the test ends.
  SetErfbgFieldPathInfoDialog([&](tFieldPath* p) { shown = p; });

  auto f = MakeEntryField(v, 1, erfbgfield::Code, {0, 0, 300, 50});
  ASSERT_EQ(told.size(), 1u);
  // Making the field already tells notifier 5, once.
  EXPECT_EQ(told[0], std::make_pair(5, static_cast<tErfbgPrintingObject*>(f.get())));
  EXPECT_EQ(f->GetMenuItemCount(), 4);
  QString text;
  f->GetMenuItemText(1, text);
  EXPECT_EQ(text, QStringLiteral("Datenfeldpfad ..."));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(f->IsMenuItemEnabled(i));
  // The four items between them reach each of the four hooks once.
  f->ExecuteMenuItem(0);
  f->ExecuteMenuItem(1);
  f->ExecuteMenuItem(2);
  f->ExecuteMenuItem(3);
  EXPECT_EQ(selected.size(), 1u);
  EXPECT_EQ(shown, f->Path.get());
  EXPECT_EQ(attributed.size(), 1u);
  EXPECT_EQ(dialogs.size(), 1u);
  // Reset so the hook no longer refers to locals of this test.
  SetErfbgFieldPathInfoDialog(nullptr);

  tErfbgPrintingLine line(&v);
  EXPECT_EQ(line.GetMenuItemCount(), 1);
  line.GetMenuItemText(0, text);
  EXPECT_EQ(text, QStringLiteral("Objekteigenschaften ..."));
  line.ExecuteMenuItem(0);
  EXPECT_EQ(dialogs.size(), 2u);
  tFormularObjectAttributesRec rec;
  line.SetAttributes(MakeAttributeSet({formattr::LineWidth}), rec);
  // A line width change tells notifier 1 about the line.
  EXPECT_EQ(told.back(), std::make_pair(1, static_cast<tErfbgPrintingObject*>(&line)));
  // The group tells nobody.
  tErfbgPrintingGroup group(&v);
  const size_t before = told.size();
  // Setting group attributes sends nothing, so the count stays.
  group.SetAttributes(MakeAttributeSet({0}), rec);
  EXPECT_EQ(told.size(), before);

  // Dialog kinds and the new-object edits.
  EXPECT_EQ(tErfbgPrintingButton(&v).GetObjectDlgKind(), 3);
  EXPECT_EQ(line.GetObjectDlgKind(), 3);
  EXPECT_EQ(tErfbgPrintingText(&v).GetObjectDlgKind(), 5);
  EXPECT_EQ(tErfbgPrintingImage(&v).GetObjectDlgKind(), 6);
  EXPECT_EQ(f->GetObjectDlgKind(), 7);
  EXPECT_EQ(MakeSystemField(v, 4, {0, 0, 1, 1})->GetObjectDlgKind(), 9);
  EXPECT_EQ(group.GetObjectDlgKind(), 0);
  EXPECT_EQ(tErfbgPrintingRect(&v).GetObjectDlgKind(), 0);
  // A new data field opens field selection, not the object dialog.
  f->EditNewObject();
  EXPECT_EQ(selected.size(), 2u);
  // A new rectangle needs no dialog and still answers true; the dialog count is unchanged.
  EXPECT_TRUE(tErfbgPrintingRect(&v).EditNewObject());
  EXPECT_EQ(dialogs.size(), 2u);

  // Unassigned dialog events raise.
  v.DoSelectField = nullptr;
  EXPECT_EQ(MessageOf([&] { f->ExecuteMenuItem(0); }), QStringLiteral("Ereignis nicht zugeordnet."));
}

TEST_F(Layout, PathOperationsReachGroupMembers) {
  auto group = std::make_unique<tErfbgPrintingGroup>(&v);
  // The member sits at entry index 3 inside the group.
  group->AddMember(MakeEntryField(v, 3, erfbgfield::Code, {0, 0, 10, 10}));
  auto* g = tl.Add(std::move(group));
  auto list = EntryPath(1, erfbgfield::Code);
  // The group answers for its member; a null list answers -1.
  EXPECT_EQ(g->GetListEntryCount(list.get()), 4);
  EXPECT_EQ(g->GetListEntryCount(nullptr), -1);
  EXPECT_TRUE(g->UsesListEntry(list.get(), 3));
  EXPECT_TRUE(v.ReplaceFieldID(MakeFieldID(kErfbgItemExClassID, erfbgfield::Code),
                               MakeFieldID(kErfbgItemExClassID, erfbgfield::Text)));
  // The first call replaced the member's Code; with none left the second finds nothing.
  EXPECT_FALSE(v.ReplaceFieldID(MakeFieldID(kErfbgItemExClassID, erfbgfield::Code),
                                MakeFieldID(kErfbgItemExClassID, erfbgfield::Text)));
  // After refreshing, the member's path has the type of the new field.
  v.RefreshFieldPaths();
  auto* member = dynamic_cast<tErfbgPrintingField*>(g->Member(0));
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->PathDataType(), dtFliesstext);
  auto path = EntryPath(3, erfbgfield::Text);
  // Found through the group by the new path.
  EXPECT_EQ(g->FindByFieldPath(path.get(), true), member);
}

}  // namespace
