/*
 * Tests the free routines on field paths: the caption and text built for a path, including list
 * indexes and invalid paths; the data value created for a path from a start element; whether a
 * path may be expanded further; its attribute mask; and the value conversions the form engine
 * installs. The fixture's Registry and Dictionary provide the Auftrag, Kunde and Position classes
 * the paths resolve against.
 */
#include <gtest/gtest.h>

#include "base/fields/fieldtestsupport.h"
#include "common/testsupport.h"
#include "dataengine/formroutines.h"
#include "dataengine/formvalueconvert.h"

using namespace fieldtest;

namespace {

struct FieldPathRoutines : ::testing::Test {
  Registry registry;
  Dictionary dictionary;
};

// Builds Auftrag → Positionen at the given index, with the fixed flag chosen by the test, then →
// Menge.
std::unique_ptr<tFieldPath> ListPath(int32_t index, bool fixed) {
  auto p = MakeStreamable<tFieldPath>(kAuftrag);
  p->AddField(Fid(kAuftrag, 4), true, fixed, index);
  p->AddField(Fid(kPosition, 2), false, true, -1);
  return p;
}

}  // namespace

// A fixed index 3 is shown after the caption as " [3]", while a fixed index 0 gives the
// invalid-index marker. A non-fixed list shows no index, and with false the text starts below the
// root class. A broken path and a null path both give "- ungültig -".
TEST_F(FieldPathRoutines, CaptionsAndTexts) {
  QString text;
  auto fixed3 = ListPath(3, true);
  GetFieldPathCaption(fixed3.get(), text);
  EXPECT_EQ(text, QStringLiteral("Menge [3]"));
  GetFieldPathText(fixed3.get(), true, text);
  EXPECT_EQ(text, QStringLiteral("Auftrag.Positionen.Menge [3]"));
  auto fixed0 = ListPath(0, true);
  GetFieldPathCaption(fixed0.get(), text);
  EXPECT_EQ(text, QStringLiteral("Menge[- ungültiger Index -]"));
  auto free2 = ListPath(2, false);  // chosen at run time: no index shown
  GetFieldPathText(free2.get(), false, text);
  EXPECT_EQ(text, QStringLiteral("Positionen.Menge"));
  auto broken = Path(kAuftrag, {Fid(kAuftrag, 77)});
  GetFieldPathCaption(broken.get(), text);
  EXPECT_EQ(text, QStringLiteral("- ungültig -"));
  GetFieldPathText(nullptr, true, text);
  EXPECT_EQ(text, QStringLiteral("- ungültig -"));
}

TEST_F(FieldPathRoutines, ValuesExpansionAndMasks) {
  auto inList = ListPath(2, false);
  // Starting at element 0, the list element lies inside the value, so the result wraps an element
  // value of the end field's type. Starting at element 1 skips the list and gives a plain value of
  // that type. An unresolved path gives null.
  std::unique_ptr<tDataValue> listValue(CreateFieldPathDataValue(inList.get(), 0));
  auto* lv = dynamic_cast<tListDataValue*>(listValue.get());
  ASSERT_TRUE(lv);
  ASSERT_TRUE(lv->ElementValue);
  EXPECT_EQ(lv->ElementValue->DataType, dtExtended);
  std::unique_ptr<tDataValue> plain(CreateFieldPathDataValue(inList.get(), 1));  // list before Start
  EXPECT_EQ(plain->DataType, dtExtended);
  EXPECT_EQ(dynamic_cast<tListDataValue*>(plain.get()), nullptr);
  auto broken = Path(kAuftrag, {Fid(kAuftrag, 77)});
  EXPECT_EQ(CreateFieldPathDataValue(broken.get(), 0), nullptr);

  auto kunde = Path(kAuftrag, {Fid(kAuftrag, 3)});
  EXPECT_TRUE(CanExpandFieldPath(kunde.get(), false, false, 0));
  auto back = Path(kPosition, {Fid(kPosition, 3)});  // Position -> its Auftrag
  EXPECT_TRUE(CanExpandFieldPath(back.get(), false, false, 0));
  // A path that leads back to its first class is refused unless the second flag is true. A list
  // reached below another list is refused unless the third flag is true. A path ending in field 1
  // of Auftrag is refused even with both flags set.
  auto cycle = Path(kAuftrag, {Fid(kAuftrag, 4), Fid(kPosition, 3)});  // back to the first class
  EXPECT_FALSE(CanExpandFieldPath(cycle.get(), false, false, 0));
  EXPECT_TRUE(CanExpandFieldPath(cycle.get(), true, false, 0));
  auto nested = MakeStreamable<tFieldPath>(kAuftrag);
  nested->AddField(Fid(kAuftrag, 4), true, false, 1);
  nested->AddField(Fid(kPosition, 4), false, true, -1);
  EXPECT_FALSE(CanExpandFieldPath(nested.get(), false, false, 0));
  EXPECT_TRUE(CanExpandFieldPath(nested.get(), false, true, 0));
  EXPECT_FALSE(CanExpandFieldPath(Path(kAuftrag, {Fid(kAuftrag, 1)}).get(), true, true, 0));

  EXPECT_EQ(GetFieldAttributeMask(inList.get()), 0x09DEu);
  EXPECT_EQ(GetFieldAttributeMask(nullptr), 0u);
}

// The converters are installed first; after that, ValueToText and TextToValue go through them for
// a 32-bit integer and a short string.
TEST_F(FieldPathRoutines, TheFormEngineConvertsForTheBaseObject) {
  InstallFormValueConversions();
  tDataValue number(dtInt32);
  number.Set<int32_t>(4711);
  EXPECT_EQ(ValueToText(number), QStringLiteral("4711"));
  tDataValue text(dtShortString);
  EXPECT_TRUE(TextToValue(text, QStringLiteral("12"), {false, 0, 10}));
  EXPECT_EQ(text.GetText(), QStringLiteral("12"));
}
