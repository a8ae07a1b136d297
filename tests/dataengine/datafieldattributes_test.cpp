// Field attributes, sub-class infos, field paths and data fields.
#include <gtest/gtest.h>

#include "base/fields/fieldtestsupport.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/forms/registerforms.h"
#include "dataengine/forms/subclassinfos.h"
#include "formtestsupport.h"

using namespace fieldtest;
using namespace formtest;

namespace {

// The Registry member is built before the constructor body registers the form classes, so every
// test starts with them registered.
struct FieldAttributes : ::testing::Test {
  Registry registry;
  FieldAttributes() { RegisterFormularClasses(); }
};

// An integer field: visible, writable, width 10, minimum 10, maximum 100.
std::unique_ptr<tClassField> IntField() {
  auto f = MakeStreamable<tClassField>(kAuftrag, 1, QStringLiteral("Nummer"), dtInt32, 0, false);
  f->SetVisible(true);
  f->SetWidth(10);
  // Limits are separate dtInt32 values, 10 and 100, against which the narrowing tests compare
  // their overrides.
  f->MinValue = MakeStreamable<tDataValue>(dtInt32);
  f->MinValue->Set<int32_t>(10);
  f->MaxValue = MakeStreamable<tDataValue>(dtInt32);
  f->MaxValue->Set<int32_t>(100);
  return f;
}

}  // namespace

TEST_F(FieldAttributes, StoredLayoutsByteForByte) {
  // Mask 2|4|2048|8192|32: read-only, visible, width, date format, extra text; four nil values.
  Bytes b;
  // Class id, a mask size byte of 2, the 16-bit mask, then one value per set bit in this order:
  // read-only byte, visible byte, 16-bit width, date format, extra text; four 16-bit zero words
  // follow as nil values.
  b.u16(26070).u8(2).u16(0x2826).u8(1).u8(0).u16(12).str("TT.MM.JJJJ").str("Zusatz");
  b.u16(0).u16(0).u16(0).u16(0);
  auto a = LoadedAs<tDataFieldAttributes>(b.b);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Mask, 0x2826);
  EXPECT_EQ(a->ReadOnly, 1);
  EXPECT_EQ(a->Visible, 0);
  EXPECT_EQ(a->Width, 12);
  EXPECT_EQ(a->GetDateFormat(), QStringLiteral("TT.MM.JJJJ"));
  EXPECT_EQ(a->GetExtraText(), QStringLiteral("Zusatz"));
  // Storing the loaded object again gives the same bytes, so nothing read is dropped or reordered.
  EXPECT_EQ(Stored(a.get()), b.b);

  // A made object with its values round-trips through its own bytes.
  auto f = IntField();
  tDataFieldAttributes made(f.get(), nullptr);
  made.Mask = fieldattr::Decimals | fieldattr::ShowZero;
  made.Decimals = -2;
  made.ShowZero = 1;
  const QByteArray bytes = Stored(&made);
  // Mask 0x18 is followed by the ShowZero byte 1 and Decimals -2 as the two's-complement word
  // 0xFFFE, eight bytes in all.
  EXPECT_EQ(bytes.left(8), Bytes().u16(26070).u8(2).u16(0x18).u8(1).u16(0xFFFE).b);
  auto back = LoadedAs<tDataFieldAttributes>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(Stored(back.get()), bytes);
  // The minimum is stored and reloaded with the int type even though its bit is not in the mask.
  ASSERT_TRUE(back->MinValue);
  EXPECT_EQ(back->MinValue->DataType, dtInt32);
}

TEST_F(FieldAttributes, SizedMaskAndOldLayout) {
  // A size byte of 1: a one-byte mask (read-only), then its value.
  Bytes one;
  // Size byte 1 limits the mask to one byte, so the read-only byte follows at once.
  one.u16(26070).u8(1).u8(0x02).u8(1).u16(0).u16(0).u16(0).u16(0);
  auto a = LoadedAs<tDataFieldAttributes>(one.b);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Mask, 0x02);
  EXPECT_EQ(a->ReadOnly, 1);
  // Surplus mask bytes are skipped.
  Bytes four;
  // Size byte 4: the first word 0x02 becomes the mask, the word 0xFFFF is read past, then the
  // read-only byte 1.
  four.u16(26070).u8(4).u16(0x02).u16(0xFFFF).u8(1).u16(0).u16(0).u16(0).u16(0);
  a = LoadedAs<tDataFieldAttributes>(four.b);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Mask, 0x02);

  // 26004: a plain word; bit 13 set in the file never makes a date format override, and no
  // date format is read.
  Bytes old;
  old.u16(26004).u16(0x2002).u8(1).u16(0).u16(0).u16(0).u16(0);
  tTVMemoryStream s;
  s.SetData(old.b);
  // Read through the generic stream so the position can be checked after the old layout.
  std::unique_ptr<tStreamable> o = s.Get();
  auto* oa = dynamic_cast<tDataFieldAttributes*>(o.get());
  ASSERT_TRUE(oa);
  EXPECT_EQ(oa->Mask, 0x02);
  EXPECT_TRUE(oa->GetDateFormat().isEmpty());
  // All 13 bytes (2 + 2 + 1 + 8) are consumed and no more, so nothing of a date format is read.
  EXPECT_EQ(s.GetPosition(), old.b.size());
  EXPECT_EQ(oa->GetClassID(), 26070);  // stored in the current layout
}

TEST_F(FieldAttributes, CreateKeepsOnlyNarrowingOverrides) {
  Dictionary dictionary;
  struct Case {
    const char* name;
    std::function<void(tClassField&, tDataFieldAttributes&)> setup;
    uint16_t bit;
    bool kept;
  } cases[] = {
      {"read-only on writable", [](tClassField&, tDataFieldAttributes& s) { s.ReadOnly = 1; },
       fieldattr::ReadOnly, true},
      {"writable on read-only",
       [](tClassField& f, tDataFieldAttributes& s) { f.SetReadOnly(true), s.ReadOnly = 0; },
       fieldattr::ReadOnly, false},
      {"hidden on visible", [](tClassField&, tDataFieldAttributes& s) { s.Visible = 0; },
       fieldattr::Visible, true},
      {"visible on hidden",
       [](tClassField& f, tDataFieldAttributes& s) { f.SetVisible(false), s.Visible = 1; },
       fieldattr::Visible, false},
      {"narrower", [](tClassField&, tDataFieldAttributes& s) { s.Width = 5; }, fieldattr::Width,
       true},
      {"wider", [](tClassField&, tDataFieldAttributes& s) { s.Width = 20; }, fieldattr::Width,
       false},
      {"higher minimum", [](tClassField&, tDataFieldAttributes& s) { s.MinValue->Set<int32_t>(15); },
       fieldattr::MinValue, true},
      {"lower minimum", [](tClassField&, tDataFieldAttributes& s) { s.MinValue->Set<int32_t>(5); },
       fieldattr::MinValue, false},
      {"lower maximum", [](tClassField&, tDataFieldAttributes& s) { s.MaxValue->Set<int32_t>(50); },
       fieldattr::MaxValue, true},
      {"higher maximum",
       [](tClassField&, tDataFieldAttributes& s) { s.MaxValue->Set<int32_t>(500); },
       fieldattr::MaxValue, false},
      {"other show-zero",
       [](tClassField& f, tDataFieldAttributes& s) { s.ShowZero = f.IsShowZero() ? 0 : 1; },
       fieldattr::ShowZero, true},
      {"bit the field does not offer", [](tClassField&, tDataFieldAttributes& s) { s.Decimals = 3; },
       fieldattr::Decimals, false},
  };
  // Each case builds a fresh field and a source with Visible 1, applies its change, limits the
  // source mask to one bit and checks whether the constructor keeps it: against width 10, 5 stays
  // and 20 goes; against minimum 10 and maximum 100, 15 and 50 stay while 5 and 500 go.
  for (const Case& c : cases) {
    auto f = IntField();
    tDataFieldAttributes source(f.get(), nullptr);
    source.Visible = 1;
    // A setup may also change the field after the source was made from it, so the field's own
    // setting differs from the source's.
    c.setup(*f, source);
    source.Mask = c.bit;
    tDataFieldAttributes made(f.get(), &source);
    EXPECT_EQ((made.Mask & c.bit) != 0, c.kept) << c.name;
  }
  // A minimum of another data type (the path now leads to a text field) is dropped.
  auto f = IntField();
  auto text = MakeStreamable<tClassField>(kAuftrag, 2, QStringLiteral("T"), dtShortString, 0, false);
  tDataFieldAttributes source(f.get(), nullptr);
  source.MaxValue->Set<int32_t>(1);
  source.Mask = fieldattr::MaxValue;
  // A source for the int field with its maximum bit set, given to a text field: the new object has
  // an empty mask and its maximum typed after the text field.
  tDataFieldAttributes other(text.get(), &source);
  EXPECT_EQ(other.Mask, 0);
  EXPECT_EQ(other.MaxValue->DataType, dtShortString);

  // Constructing from a null field throws; MessageOf returns the thrown message.
  EXPECT_EQ(MessageOf([] { tDataFieldAttributes a(nullptr, nullptr); }),
            QStringLiteral("Ungültiges Datenfeld."));
}

TEST_F(FieldAttributes, PrepareLetsTheStricterSideWin) {
  auto f = IntField();
  tDataFieldAttributes a(f.get(), nullptr);
  a.Mask = fieldattr::ReadOnly | fieldattr::Width | fieldattr::MinValue;
  a.ReadOnly = 0;
  a.Width = 20;
  a.MinValue->Set<int32_t>(5);
  // Mask ReadOnly|Width|MinValue over a field of width 10 and minimum 10: read-only 0 becomes 1,
  // width 20 becomes 10, minimum 5 becomes 10, and Visible, outside the mask, takes the field's
  // value.
  a.Prepare(f.get(), true);
  EXPECT_EQ(a.ReadOnly, 1);  // the argument wins over the override
  EXPECT_EQ(a.Width, 10);    // the field is narrower
  EXPECT_EQ(a.MinValue->Get<int32_t>(), 10);  // the field's minimum is higher
  EXPECT_EQ(a.Visible, 1);   // not overridden: the field's
  // Without the argument the override keeps the field writable.
  tDataFieldAttributes b(f.get(), nullptr);
  b.Mask = fieldattr::ReadOnly;
  b.ReadOnly = 1;
  // The override ReadOnly 1 stays when the argument is false.
  b.Prepare(f.get(), false);
  EXPECT_EQ(b.ReadOnly, 1);
  b.Prepare(nullptr, true);  // nothing
  // ConvertOptions from the attributes.
  tDataValueConvertOptions o;
  b.Decimals = 2;
  b.Width = 8;
  // Decimals and Width are copied although b's mask holds only ReadOnly.
  InitConvertOptionsFromAttributes(o, &b);
  EXPECT_EQ(o.Decimals, 2);
  EXPECT_EQ(o.Width, 8);
}

// ---- Sub-class infos ---------------------------------------------------------------------

TEST_F(FieldAttributes, BuildListsListFieldsWithoutEnteringTheirElements) {
  Dictionary dictionary;
  tSubClassInfos infos;
  tClassInfo* auftrag = dictionary.FindClassInfo(kAuftrag);
  // FillOption is still 0 here, and Build adds no entries with it.
  infos.Build(auftrag, nullptr, false);
  EXPECT_EQ(infos.GetCount(), 0);  // FillOption 0
  infos.FillOption = 1;
  infos.Build(auftrag, nullptr, true);
  // Positionen only: its element's list "Teile" is never reached.
  ASSERT_EQ(infos.GetCount(), 1);
  QString text;
  // With true the path text starts with the class name; the later call with false gives the bare
  // field name.
  infos.EntryAt(0)->Path->GetPathText(QStringLiteral("."), true, text);
  EXPECT_EQ(text, QStringLiteral("Auftrag.Positionen"));
  EXPECT_EQ(infos.GetFirstSelected(), nullptr);
  infos.GetCaptionText(QStringLiteral(", "), text);
  EXPECT_TRUE(text.isEmpty());
  infos.EntryAt(0)->Selected = 1;
  EXPECT_EQ(infos.GetFirstSelected(), infos.EntryAt(0));
  // Caption text comes only from selected entries: empty before, the entry's caption after
  // selecting the one entry.
  infos.GetCaptionText(QStringLiteral(", "), text);
  EXPECT_EQ(text, QStringLiteral("Positionen"));

  // Starting at a position, the list below it is reachable.
  infos.Build(dictionary.FindClassInfo(kPosition), nullptr, false);
  ASSERT_EQ(infos.GetCount(), 1);
  infos.EntryAt(0)->Path->GetPathText(QStringLiteral("."), false, text);
  EXPECT_EQ(text, QStringLiteral("Teile"));

  // Fill options 2 and 7 are both rejected with the same nested message, as is a null class info
  // below.
  for (uint8_t option : {2, 7}) {
    infos.FillOption = option;
    EXPECT_EQ(MessageOf([&] { infos.Build(auftrag, nullptr, false); }),
              QStringLiteral("Fehler beim Aufbauen der Sub-Klasseninfoliste.\rUngültige Fülloption."));
  }
  infos.FillOption = 1;
  EXPECT_EQ(MessageOf([&] { infos.Build(nullptr, nullptr, false); }),
            QStringLiteral("Fehler beim Aufbauen der Sub-Klasseninfoliste.\rUngültige Klasseninfo."));
  EXPECT_EQ(MessageOf([] { tSubClassInfo e(nullptr); }), QStringLiteral("Ungültiger Datenfeldpfad."));
}

TEST_F(FieldAttributes, SelectionIsWrittenFromTheEntriesOrKeptAsLoaded) {
  Dictionary dictionary;
  tSubClassInfos infos;
  // An unfilled list stores only its class id and FillOption 0, with no collection after it.
  EXPECT_EQ(Stored(&infos), Bytes().u16(26038).u8(0).b);
  infos.FillOption = 1;
  infos.Build(dictionary.FindClassInfo(kAuftrag), nullptr, false);
  infos.EntryAt(0)->Selected = 1;
  const QByteArray path = Stored(infos.EntryAt(0)->Path.get());
  const QByteArray stored = Stored(&infos);
  // FillOption, then a collection (50) of count 1, limit 1 (the entry count), delta 1.
  EXPECT_EQ(stored, Bytes().u16(26038).u8(1).u16(50).u16(1).u16(1).u16(1).raw(path).b);
  auto loaded = LoadedAs<tSubClassInfos>(stored);
  ASSERT_TRUE(loaded);
  // PathsLoaded counts the paths read; with them kept, the object stores the same bytes again
  // without a rebuild.
  EXPECT_EQ(loaded->PathsLoaded, 1);
  EXPECT_EQ(Stored(loaded.get()), stored);

  // Field paths and data fields.
  tDataFields fields;
  fields.FieldPaths->Option = 1;
  const QByteArray df = Stored(&fields);
  // The data fields object stores its sub-class infos first, then its field paths, each under its
  // own class id.
  EXPECT_EQ(df, Bytes().u16(26040).u16(26038).u8(0).u16(26039).u8(1).b);
  auto back = LoadedAs<tDataFields>(df);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->FieldPaths->Option, 1);
  tTVMemoryStream s;
  // Field paths in the place of the sub-class infos make the read end with ReadError.
  s.SetData(Bytes().u16(26040).u16(26039).u8(1).u16(0).b);
  s.Get();
  EXPECT_EQ(s.GetStatus(), streamstatus::ReadError);
}
