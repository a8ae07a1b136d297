/*
 * Tests for the class field types: the byte layout each one stores, which older ids they still
 * read and under which id they are written again, the default length and width for each data type,
 * read-only and option flags, attribute masks, and the handling of caption, name and formula.
 * ClassFieldBody uses the Bytes writer to build the stored part shared by the field types, and
 * ClassFieldLikeBody builds a tClassField meant to store exactly that part, so layouts can be
 * compared byte for byte. Stored and LoadedAs come from fieldtestsupport, and the fixture keeps a
 * Registry alive for each test.
 */
#include <gtest/gtest.h>

#include "base/fields/classfield.h"
#include "common/testsupport.h"
#include "base/fields/fieldtestsupport.h"

using namespace fieldtest;

namespace {

// The common part and the tClassField part of a field 30000/1 "Nr" (caption "Nummer",
// dtInt32) with width 12, options visible + show zero + upper case, 3 decimals, extra text
// "x", nil values and value list, time format 2, up to ZeitFormat.
Bytes ClassFieldBody() {
  Bytes b;
  // Writes in stored order: the ids, the data type, name and caption, then the numeric settings,
  // the options and the extra text, then four nil values and the time format.
  b.u16(30000).u16(1).u8(dtInt32).str("Nr").str("Nummer").u8(0);
  b.u16(0).u16(12).u32(16 | 128 | 1).u16(3).str("x");
  b.u16(0).u16(0).u16(0).u16(0);  // default, minimum, maximum, value list: nil
  b.u8(2);
  return b;
}

std::unique_ptr<tClassField> ClassFieldLikeBody() {
  // Each setter matches one value in ClassFieldBody. The four value pointers are reset because the
  // constructor creates them, while the expected bytes hold nil for each.
  auto f = MakeStreamable<tClassField>(30000, 1, QStringLiteral("Nr"), dtInt32, 0, false);
  f->SetCaption(QStringLiteral("Nummer"));
  f->Width = 12;
  f->SetUpperCase(true);
  f->Decimals = 3;
  f->ExtraText = QStringLiteral("x");
  f->DefaultValue.reset();
  f->MinValue.reset();
  f->MaxValue.reset();
  f->ValueList.reset();
  f->ZeitFormat = 2;
  return f;
}

struct ClassFields : ::testing::Test {
  Registry registry;
};

}  // namespace

TEST_F(ClassFields, ClassFieldLayoutAndItsOldForm) {
  auto f = ClassFieldLikeBody();
  f->DateFormat = QStringLiteral("JJMMTT");
  f->AdditionFormat = 1;
  // The current form appends DateFormat and AdditionFormat after the shared part.
  const QByteArray expected =
      Bytes().u16(27039).raw(ClassFieldBody().b).str("JJMMTT").u8(1).b;
  EXPECT_EQ(Stored(f.get()), expected);

  auto back = LoadedAs<tClassField>(expected);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetCaption(), QStringLiteral("Nummer"));
  EXPECT_EQ(back->GetName(), QStringLiteral("Nr"));
  EXPECT_EQ(back->GetWidth(), 12);
  EXPECT_TRUE(back->IsUpperCase());
  // Loading and then storing gives the same bytes.
  EXPECT_EQ(Stored(back.get()), expected);

  // 27000 ends after ZeitFormat; it reads with the default date and surcharge formats and is
  // written under the current id.
  auto old = LoadedAs<tClassField>(Bytes().u16(27000).raw(ClassFieldBody().b).b);
  ASSERT_TRUE(old);
  EXPECT_EQ(typeid(*old), typeid(tClassField));
  EXPECT_EQ(old->DateFormat, QStringLiteral("TT.MM.JJJJ"));
  EXPECT_EQ(old->AdditionFormat, 3);
  EXPECT_EQ(Stored(old.get()),
            Bytes().u16(27039).raw(ClassFieldBody().b).str("TT.MM.JJJJ").u8(3).b);
}

TEST_F(ClassFields, ValuesAndValueListSurviveARoundTrip) {
  // The constructor already creates the default, minimum and maximum values and the value list,
  // and they are filled in here.
  auto f = MakeStreamable<tClassField>(30000, 2, QStringLiteral("Menge"), dtInt32, 5, true);
  f->DefaultValue->Set<int32_t>(42);
  f->MinValue->Set<int32_t>(1);
  f->MaxValue->Set<int32_t>(99);
  auto item = MakeStreamable<tDataValue>(dtInt32);
  item->Set<int32_t>(7);
  f->ValueList->Insert(std::move(item));
  auto back = LoadedAs<tClassField>(Stored(f.get()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetDefaultValue()->Get<int32_t>(), 42);
  EXPECT_EQ(back->GetMinValue()->Get<int32_t>(), 1);
  EXPECT_EQ(back->GetMaxValue()->Get<int32_t>(), 99);
  ASSERT_EQ(back->GetValueList()->Count(), 1);
  EXPECT_TRUE(back->IsFixedReadOnly());
  // The stored bytes of the loaded copy equal the original's, values and list included.
  EXPECT_EQ(Stored(back.get()), Stored(f.get()));
}

TEST_F(ClassFields, DatabaseFieldLayoutAndItsOldForm) {
  auto db = LoadedAs<tDBClassField>(
      Bytes().u16(27036).raw(ClassFieldBody().b).str("KDNR").u32(4).b);
  ASSERT_TRUE(db);
  QString column;
  db->GetDBFieldName(column);
  EXPECT_EQ(column, QStringLiteral("KDNR"));
  EXPECT_EQ(db->DBFieldIndex, 4);
  EXPECT_TRUE(db->IsUserDefined());
  EXPECT_EQ(Stored(db.get()), Bytes()
                                  .u16(27040)
                                  .raw(ClassFieldBody().b)
                                  .str("TT.MM.JJJJ")
                                  .u8(3)
                                  .str("KDNR")
                                  .u32(4)
                                  .b);
}

TEST_F(ClassFields, FormulaSubObjectAndListLayouts) {
  auto formula = MakeStreamable<tFormulaClassField>(30000, 7, QStringLiteral("Summe"), dtExtended, 0, false);
  formula->DefaultValue.reset();
  formula->MinValue.reset();
  formula->MaxValue.reset();
  formula->ValueList.reset();
  formula->SetFormula(QStringLiteral("A+B"));
  // Compared with ClassFieldBody, this field stores width 0, options without the 1 bit, 2 decimals
  // and time format 1. Its caption repeats the name, and the formula text follows AdditionFormat.
  const QByteArray fBytes = Bytes()
                                .u16(27043)
                                .u16(30000).u16(7).u8(dtExtended).str("Summe").str("Summe").u8(0)
                                .u16(0).u16(0).u32(16 | 128).u16(2).str("")
                                .u16(0).u16(0).u16(0).u16(0)
                                .u8(1).str("TT.MM.JJJJ").u8(3)
                                .str("A+B")
                                .b;
  EXPECT_EQ(Stored(formula.get()), fBytes);
  auto fBack = LoadedAs<tFormulaClassField>(fBytes);
  ASSERT_TRUE(fBack);
  QString text;
  fBack->GetFormula(text);
  EXPECT_EQ(text, QStringLiteral("A+B"));

  // Sub-object, list and parent descriptions are all stored as 27001; a list comes back as a
  // plain sub-object description that keeps the data type.
  tListClassField list(30000, 4, QStringLiteral("Pos"), 30002, true);
  const QByteArray lBytes =
      Bytes().u16(27001).u16(30000).u16(4).u8(dtList).str("Pos").str("Pos").u8(0).u16(30002).b;
  EXPECT_EQ(Stored(&list), lBytes);
  tParentClassField parent(30002, 3, QStringLiteral("Auf"), 30000, false);
  EXPECT_EQ(Stored(&parent),
            Bytes().u16(27001).u16(30002).u16(3).u8(dtClass).str("Auf").str("Auf").u8(0).u16(30000).b);
  // The list bytes load as a tClassClassField, not as a tListClassField; only DataType still marks
  // the field as a list.
  auto lBack = LoadedAs<tClassClassField>(lBytes);
  ASSERT_TRUE(lBack);
  EXPECT_EQ(typeid(*lBack), typeid(tClassClassField));
  EXPECT_EQ(lBack->DataType, dtList);
  EXPECT_TRUE(lBack->IsListField());
  EXPECT_FALSE(lBack->IsValueField());
  EXPECT_EQ(lBack->SubClassID, 30002);
  EXPECT_EQ(lBack->ReadOnlyLink, 0);  // not stored
}

TEST_F(ClassFields, LengthWidthAndReadOnly) {
  struct Case { tDataType type; int length; };
  // Default length and width for each type: 3 for dtByte, 10 for dtWord, dtInt32, dtSingle,
  // dtZeit10 and dtAddition, 255 for dtShortString and dtPChar, 1 for dtChar, and 0 for dtDatum,
  // dtBoolean and dtFliesstext.
  for (const Case c : {Case{dtByte, 3}, Case{dtWord, 10}, Case{dtInt32, 10}, Case{dtSingle, 10},
                       Case{dtZeit10, 10}, Case{dtAddition, 10}, Case{dtShortString, 255},
                       Case{dtPChar, 255}, Case{dtChar, 1}, Case{dtDatum, 0}, Case{dtBoolean, 0},
                       Case{dtFliesstext, 0}}) {
    tClassField f(1, 1, QStringLiteral("F"), c.type, 0, false);
    EXPECT_EQ(f.GetLength(), c.length) << int(c.type);
    EXPECT_EQ(f.GetWidth(), c.length) << int(c.type);
  }
  tClassField f(1, 1, QStringLiteral("F"), dtByte, 0, true);
  // SetWidth changes only the width; GetLength keeps the dtByte default of 3.
  f.SetWidth(12);
  EXPECT_EQ(f.GetWidth(), 12);
  EXPECT_EQ(f.GetLength(), 3);
  EXPECT_TRUE(f.IsReadOnly());
  f.SetReadOnly(false);
  EXPECT_TRUE(f.IsReadOnly());  // fixed read-only stays
  // A new field is visible and shows zero, with 2 decimals and zfHM by default.
  EXPECT_TRUE(f.IsVisible());
  EXPECT_TRUE(f.IsShowZero());
  EXPECT_EQ(f.GetDecimals(), 2);
  EXPECT_EQ(f.GetZeitFormat(), zfHM);

  // A sub-object field has width 0, the default date format and AdditionFormat 3, and it creates
  // no data value; a list field creates a tListDataValue.
  tClassClassField sub(1, 2, QStringLiteral("S"), 5, false);
  EXPECT_EQ(sub.GetWidth(), 0);
  EXPECT_TRUE(sub.IsVisible());
  EXPECT_FALSE(sub.IsReadOnly());
  QString s;
  sub.GetDateFormat(s);
  EXPECT_EQ(s, QStringLiteral("TT.MM.JJJJ"));
  EXPECT_EQ(sub.GetAdditionFormat(), 3);
  EXPECT_EQ(sub.CreateDataValue(), nullptr);
  EXPECT_NE(dynamic_cast<tListDataValue*>(tListClassField(1, 3, QStringLiteral("L"), 5, false).CreateDataValue().get()),
            nullptr);
}

TEST_F(ClassFields, AttributeMasks) {
  struct Case { tDataType type; bool user; bool fixed; uint16_t mask; };
  // The user and fixed read-only flags vary between rows, so the compared mask depends on them as
  // well as on the data type.
  for (const Case c : {Case{dtExtended, true, false, 0x19DE}, Case{dtByte, false, false, 0x09CE},
                       Case{dtShortString, false, true, 0x0845}, Case{dtZeit10, false, false, 0x0C5E},
                       Case{dtAddition, false, false, 0x485E}, Case{dtDatum, false, false, 0x2006},
                       Case{dtBoolean, false, false, 0x0046}, Case{dtUhrzeit, false, false, 0x0006},
                       Case{dtChar, true, true, 0x1845}}) {
    tClassField f(1, 1, QStringLiteral("F"), c.type, 0, c.fixed);
    f.SetUserField(c.user);
    EXPECT_EQ(f.GetAttributeMask(), c.mask) << int(c.type);
  }
  tFormulaClassField formula(1, 1, QStringLiteral("F"), dtExtended, 0, false);
  formula.SetUserField(true);  // a formula field ignores this
  EXPECT_FALSE(formula.IsUserField());
  // Setting foUserField directly in Options still counts: 0x99DE is the dtExtended user mask
  // 0x19DE plus 0x8000.
  formula.Options |= foUserField;
  EXPECT_EQ(formula.GetAttributeMask(), 0x99DE);
  // A sub-object field has mask 0.
  EXPECT_EQ(tClassClassField(1, 1, QStringLiteral("S"), 2, false).GetAttributeMask(), 0);
}

TEST_F(ClassFields, PlainBasicFieldHasNoClassID) {
  // tBasicClassField has no id of its own, so GetClassID throws a message that names the class.
  tBasicClassField f(1, 1, QStringLiteral("F"), dtInt32);
  try {
    f.GetClassID();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Für die Klasse tBasicClassField wurde keine ClassID definiert."));
  }
}

TEST_F(ClassFields, CaptionNameAndFormulaLine) {
  // A 300-character name is cut to 255 characters.
  tFormulaClassField f(1, 1, QString(300, u'a'), dtExtended, 0, false);
  EXPECT_EQ(f.GetName().size(), 255);
  f.SetCaption(QString());
  EXPECT_EQ(f.GetCaption(), f.GetName());  // an empty caption shows the name
  f.SetFormula(QStringLiteral("A\r\n+B"));
  QString line;
  // What replaces the line break is left open; the checks only require that no CR or LF remains
  // and that both ends are kept.
  f.GetFormulaLine(line);
  EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n'));
  EXPECT_TRUE(line.startsWith(u'A') && line.endsWith(QStringLiteral("+B")));
}
