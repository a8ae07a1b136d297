/*
 * Checks the data values: the stored form of each data type and its reload, how stored empty texts
 * read back, text code pages, the list and item-count values, the modified flag, comparison, type
 * conversion with rounding and range loss, the undefined sentinel and state operations. Free
 * routines for type names, time formats, surcharge conversion and packed date and time records are
 * checked too. The fixture registers the data value classes; Stored and Reload put a value through
 * a memory stream, and Make builds a named value of a given type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/fields/datavalue.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "common/testsupport.h"
#include "base/stream/tvstream.h"

using testsupport::fromHex;
using testsupport::hex;

namespace {

struct DataValueFixture : ::testing::Test {
  void SetUp() override {
    // Registration is done only when the data value class is not yet found; the registry left by
    // another suite is cleared first.
    if (!FindStreamClass(tDataValue::ClassID, true)) {
      ClearStreamRegistry();
      RegisterDataValueClasses();
    }
  }
};

// Writes the object with Put and returns the stream's bytes.
QByteArray Stored(const tStreamable& v) {
  tTVMemoryStream s;
  s.Put(&v);
  return s.Data();
}

// Reads one object and fails the test on any non-zero stream status, but still returns what was
// read.
std::unique_ptr<tStreamable> Reload(const QByteArray& bytes) {
  tTVMemoryStream s;
  s.SetData(bytes);
  auto o = s.Get();
  EXPECT_EQ(s.Status, 0);
  return o;
}

template <class T>
std::unique_ptr<tDataValue> Make(tDataType type, const T& v, const char* name = "N") {
  auto d = std::make_unique<tDataValue>(type);
  // The default name "N" appears in every expected layout; an empty name gives the unnamed case.
  d->Name = QString::fromLatin1(name);
  d->Set(v);
  return d;
}

long double Undefined() { return GetUndefinedValue(); }

}  // namespace

using DataValue = DataValueFixture;

TEST_F(DataValue, StoredLayoutForEachDataSize) {
  struct Case {
    const char* what;
    std::unique_ptr<tDataValue> value;
    const char* bytes;
  };
  // A value without data stores no data bytes after its flag, unlike the holding cases below.
  tDataValue empty(dtInt32);
  empty.Name = QStringLiteral("N");
  EXPECT_EQ(hex(Stored(empty)), QStringLiteral("7C 69 05 01 4E 00"));

  Case cases[] = {
      {"byte", Make(dtByte, uint8_t{7}), "7C 69 02 01 4E 01 07"},
      {"boolean", Make(dtBoolean, uint8_t{1}), "7C 69 0E 01 4E 01 01"},
      {"char", Make(dtChar, uint8_t{'x'}), "7C 69 15 01 4E 01 78"},
      {"time kind", Make(dtZeitart, uint8_t{19}), "7C 69 16 01 4E 01 13"},
      {"word", Make(dtWord, uint16_t{0x1234}), "7C 69 03 01 4E 01 34 12"},
      {"int16", Make(dtInt16, int16_t{-2}), "7C 69 04 01 4E 01 FE FF"},
      {"int32", Make(dtInt32, int32_t{5}), "7C 69 05 01 4E 01 05 00 00 00"},
      {"single", Make(dtSingle, 1.0f), "7C 69 06 01 4E 01 00 00 80 3F"},
      {"time", Make(dtUhrzeit, tUhrzeitRec{5, 4, 3, 2}), "7C 69 0F 01 4E 01 05 04 03 02"},
      {"date", Make(dtDatum, tDatumRec{5, 3, 2004}), "7C 69 10 01 4E 01 05 03 D4 07"},
      {"double", Make(dtDouble, 1.0), "7C 69 08 01 4E 01 00 00 00 00 00 00 F0 3F"},
      {"duration 8", Make(dtZeit8, 1.0), "7C 69 11 01 4E 01 00 00 00 00 00 00 F0 3F"},
      {"date-time", Make(dtDateTime, 1.0), "7C 69 17 01 4E 01 00 00 00 00 00 00 F0 3F"},
      {"extended", Make(dtExtended, 1.0L), "7C 69 09 01 4E 01 00 00 00 00 00 00 00 80 FF 3F"},
      {"extended undefined", Make(dtExtended, Undefined()),
       "7C 69 09 01 4E 01 A8 A6 61 2D 05 01 08 84 FC 2F"},
      {"duration 10 undefined", Make(dtZeit10, Undefined()),
       "7C 69 12 01 4E 01 A8 A6 61 2D 05 01 08 84 FC 2F"},
      {"surcharge", Make(dtAddition, 15.0L), "7C 69 18 01 4E 01 00 00 00 00 00 00 00 F0 02 40"},
      {"short string", Make(dtShortString, QStringLiteral("Ab")), "7C 69 0A 01 4E 01 02 41 62"},
      {"pstring", Make(dtPShortString, QStringLiteral("Ab")), "7C 69 0B 01 4E 01 02 41 62"},
      {"pchar", Make(dtPChar, QStringLiteral("Ab")), "7C 69 0C 01 4E 01 02 00 00 00 41 62"},
      {"running text", Make(dtFliesstext, QStringLiteral("A\r\nb")),
       "7C 69 14 01 4E 01 04 00 00 00 41 0D 0A 62"},
      {"unnamed", Make(dtByte, uint8_t{1}, ""), "7C 69 02 00 01 01"},
  };
  // Each case is stored, compared byte for byte, reloaded, checked for type, name, value and
  // undefined state, then stored again.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray stored = Stored(*c.value);
    EXPECT_EQ(hex(stored), QString::fromLatin1(c.bytes));
    // Loading gives the same value back (the sentinel included), stored the same again.
    auto back = Reload(stored);
    auto* v = dynamic_cast<tDataValue*>(back.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->DataType, c.value->DataType);
    EXPECT_EQ(v->Name, c.value->Name);
    EXPECT_TRUE(v->HasValue());
    // CompareValue with false compares case-sensitively; 0 means equal.
    EXPECT_EQ(v->CompareValue(*c.value, false), 0);
    EXPECT_EQ(v->IsUndefined(), c.value->IsUndefined());
    EXPECT_EQ(hex(Stored(*v)), QString::fromLatin1(c.bytes));
  }
}

TEST_F(DataValue, StoredEmptyTextReadsBackWithoutValue) {
  // A text set empty in memory holds a value and stores its has-value byte 1 with a text of
  // length 0; a stored text of length 0 reads as no text, so the value read back holds none
  // and is stored with the has-value byte 0.
  EXPECT_EQ(hex(Stored(*Make(dtShortString, QString()))), QStringLiteral("7C 69 0A 01 4E 01 00"));
  struct Case {
    tDataType type;
    const char* stored;
    const char* storedAgain;
  };
  const Case cases[] = {
      {dtShortString, "7C 69 0A 04 6C 65 65 72 01 00", "7C 69 0A 04 6C 65 65 72 00"},
      {dtPShortString, "7C 69 0B 04 6C 65 65 72 01 00", "7C 69 0B 04 6C 65 65 72 00"},
      {dtPChar, "7C 69 0C 04 6C 65 65 72 01 00 00 00 00", "7C 69 0C 04 6C 65 65 72 00"},
      {dtFliesstext, "7C 69 14 04 6C 65 65 72 01 00 00 00 00", "7C 69 14 04 6C 65 65 72 00"},
  };
  // Each text type is loaded from a stored text of length 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    auto back = Reload(fromHex(c.stored));
    auto* v = dynamic_cast<tDataValue*>(back.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->DataType, c.type);
    EXPECT_EQ(v->Name, QStringLiteral("leer"));
    EXPECT_FALSE(v->HasValue());
    EXPECT_EQ(v->GetDataPtr(), nullptr);
    EXPECT_TRUE(v->IsNull());
    EXPECT_TRUE(v->IsUndefined());
    // SetNull answers false because no value is held.
    EXPECT_FALSE(v->SetNull(true));
    EXPECT_TRUE(IsUndefinedValue(v->GetAsExtended()));
    EXPECT_EQ(v->GetText(), QString());
    EXPECT_EQ(hex(Stored(*v)), QString::fromLatin1(c.storedAgain));

    // Comparisons: without a value CompareData is -1; CompareValue counts it as the empty text.
    const QString emptyText, someText = QStringLiteral("Ab");
    // CompareData takes a pointer to raw data; without a value it answers -1 even against the
    // empty text.
    EXPECT_EQ(v->CompareData(&emptyText, false), -1);
    tDataValue setEmpty(c.type), holdsText(c.type), none(c.type);
    setEmpty.Set(emptyText);
    holdsText.Set(someText);
    EXPECT_EQ(v->CompareValue(setEmpty, false), 0);
    EXPECT_EQ(setEmpty.CompareValue(*v, false), 0);
    EXPECT_EQ(v->CompareValue(holdsText, false), -1);
    EXPECT_EQ(holdsText.CompareValue(*v, false), 1);
    // Two values without text compare equal.
    EXPECT_EQ(v->CompareValue(none, false), 0);

    // Conversions: the caller receives the empty text; another text type stays without value.
    QString dest = QStringLiteral("alt");
    // The answer is true because the destination changed from "alt" to the empty text.
    EXPECT_TRUE(v->GetDataValue(&dest));
    EXPECT_EQ(dest, QString());
    EXPECT_EQ(v->Get<QString>(), QString());
    // Switching to another text type keeps no value, since there was none to convert.
    v->SetDataType(c.type == dtShortString ? dtPChar : dtShortString);
    EXPECT_FALSE(v->HasValue());
    v->SetDataType(c.type);

    // Assigned to a value that holds a text, it empties it.
    holdsText.Assign(*v);
    // Assign copies the absence of a value too.
    EXPECT_FALSE(holdsText.HasValue());
    // A pattern that holds nothing matches nothing.
    EXPECT_FALSE(v->MatchesPattern(&setEmpty, 0));
    EXPECT_FALSE(setEmpty.MatchesPattern(v, 0));

    // Set again, it holds a value.
    v->Set(someText);
    EXPECT_TRUE(v->HasValue());
    EXPECT_TRUE(v->IsModified());
  }
}

TEST_F(DataValue, TextsAreStoredInTheirCodePages) {
  // Short strings in the DOS code page (ä = 84), zero-terminated texts in Windows-1252 (E4).
  EXPECT_EQ(hex(Stored(*Make(dtShortString, QStringLiteral("ä")))),
            QStringLiteral("7C 69 0A 01 4E 01 01 84"));
  // Zero-terminated text: the Windows-1252 code page.
  EXPECT_EQ(hex(Stored(*Make(dtPChar, QStringLiteral("ä")))),
            QStringLiteral("7C 69 0C 01 4E 01 01 00 00 00 E4"));
}

TEST_F(DataValue, EmptyValuesAndTypesWithoutData) {
  tDataValue media(dtMediaItems);
  // Media items have no data size, so nothing follows the has-value flag.
  EXPECT_EQ(hex(Stored(media)), QStringLiteral("7C 69 0D 00 00"));
  auto* fakeList = reinterpret_cast<tMediaItems*>(0x1000);
  // The pointer only marks the value as held.
  media.Set(fakeList);
  EXPECT_TRUE(media.HasValue());
  EXPECT_EQ(media.GetDataSize(), 0);
  EXPECT_EQ(hex(Stored(media)), QStringLiteral("7C 69 0D 00 01"));  // the reference is not stored
  auto back = Reload(Stored(media));
  // The stored flag alone does not give the reloaded value a value.
  EXPECT_FALSE(dynamic_cast<tDataValue&>(*back).HasValue());

  // Types without a size raise as soon as a size is needed.
  for (tDataType t : {dtClass, tDataType{7}, tDataType{25}}) {
    tDataValue v(t);
    EXPECT_FALSE(v.HasValue());
    try {
      v.ResetData();
      FAIL() << "no exception for type " << int(t);
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Unbekannter Datentyp (%1).").arg(t));
    }
  }
}

TEST_F(DataValue, ListValueWithItsElementValue) {
  tListDataValue list;
  list.Name = QStringLiteral("L");
  // GetSubValue creates the element value of the requested type on first use.
  list.GetSubValue(dtInt16)->Name = QStringLiteral("E");
  list.ElementValue->Set(int16_t{3});
  EXPECT_EQ(hex(Stored(list)), QStringLiteral("89 69 13 01 4C 00 7C 69 04 01 45 01 03 00"));

  auto* fakeList = reinterpret_cast<tCollection*>(0x2000);
  // The list is passed by the address of its pointer together with the path level of the element's
  // field.
  list.SetDataValue(&fakeList, 2);
  EXPECT_EQ(list.List(), fakeList);
  EXPECT_EQ(list.Level, 2);
  // Holding a list changes only one byte of the stored form; the list itself is not written.
  EXPECT_EQ(hex(Stored(list)), QStringLiteral("89 69 13 01 4C 01 7C 69 04 01 45 01 03 00"));

  auto back = Reload(Stored(list));
  auto* l = dynamic_cast<tListDataValue*>(back.get());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->List(), nullptr);  // references are not stored
  ASSERT_NE(l->ElementValue, nullptr);
  EXPECT_EQ(l->ElementValue->Get<int16_t>(), 3);

  // Without an element value nothing follows but the nil object.
  tListDataValue bare;
  // With no element value, the nil object is stored in its place.
  EXPECT_EQ(hex(Stored(bare)), QStringLiteral("89 69 13 00 00 00 00"));

  // A negative path index is refused; GetSubValue replaces an element of another type.
  EXPECT_THROW(list.SetDataValue(&fakeList, -1), Exception);
  // The same type returns the existing element unchanged.
  tDataValue* e = list.GetSubValue(dtInt16);
  EXPECT_EQ(e, list.ElementValue.get());
  // Another type replaces the element with a new one that holds no value.
  EXPECT_NE(list.GetSubValue(dtShortString), nullptr);
  EXPECT_EQ(list.ElementValue->DataType, dtShortString);
  EXPECT_FALSE(list.ElementValue->HasValue());

  // Error state lives on the element.
  list.SetErrorText(QStringLiteral("falsch"));
  EXPECT_EQ(list.ElementValue->GetErrorText(), QStringLiteral("falsch"));
  EXPECT_EQ(bare.GetErrorText(), QString());
  EXPECT_FALSE(bare.HasError());
}

TEST_F(DataValue, ItemCountValueIsAnInt32PresetToZero) {
  tItemCountDataValue c;
  // Holds a value from construction, preset to 0.
  EXPECT_TRUE(c.HasValue());
  EXPECT_EQ(c.GetCount(), 0);
  c.SetCount(42);
  EXPECT_EQ(c.GetCount(), 42);
  EXPECT_EQ(hex(Stored(c)), QStringLiteral("7C 69 05 00 01 2A 00 00 00"));
}

TEST_F(DataValue, SetDataValueMarksModifiedOnlyOnChange) {
  tDataValue v(dtInt32);
  v.Set(int32_t{5});
  // The flag is set on a first value and on every change.
  EXPECT_TRUE(v.IsModified());  // a first value is a change
  v.ClearModified();
  v.Set(int32_t{5});
  // Setting an equal value after ClearModified leaves the flag clear.
  EXPECT_FALSE(v.IsModified());
  v.Set(int32_t{6});
  EXPECT_TRUE(v.IsModified());
  v.Set(int32_t{6});
  // Only ClearModified clears the flag; Set never does.
  EXPECT_TRUE(v.IsModified());  // an equal value never clears the flag
}

TEST_F(DataValue, CompareValueCountsEmptyAsZero) {
  tDataValue empty(dtInt32), zero(dtInt32), five(dtInt32);
  zero.Set(int32_t{0});
  five.Set(int32_t{5});
  // An empty number counts as 0: equal to zero, below 5, above -3.
  EXPECT_EQ(empty.CompareValue(zero, false), 0);
  EXPECT_EQ(empty.CompareValue(five, false), -1);
  EXPECT_EQ(five.CompareValue(empty, false), 1);
  EXPECT_EQ(empty.CompareValue(empty, false), 0);

  tDataValue negative(dtInt32);
  negative.Set(int32_t{-3});
  EXPECT_EQ(empty.CompareValue(negative, false), 1);
  EXPECT_EQ(negative.CompareValue(empty, false), -1);

  tDataValue text(dtShortString), emptyText(dtShortString);
  text.Set(QStringLiteral("a"));
  // An empty text counts as the empty text, so it sorts before "a".
  EXPECT_EQ(emptyText.CompareValue(text, false), -1);
  EXPECT_EQ(text.CompareValue(emptyText, false), 1);
}

TEST_F(DataValue, CompareDataByType) {
  struct Case {
    const char* what;
    std::unique_ptr<tDataValue> a, b;
    int expected;
  };
  Case cases[] = {
      {"byte unsigned", Make(dtByte, uint8_t{200}), Make(dtByte, uint8_t{100}), 1},
      {"word unsigned", Make(dtWord, uint16_t{40000}), Make(dtWord, uint16_t{1}), 1},
      {"int16 signed", Make(dtInt16, int16_t{-1}), Make(dtInt16, int16_t{1}), -1},
      {"double", Make(dtDouble, 1.5), Make(dtDouble, 1.5), 0},
      {"extended", Make(dtExtended, 2.0L), Make(dtExtended, 3.0L), -1},
      {"date: year first", Make(dtDatum, tDatumRec{31, 12, 2003}), Make(dtDatum, tDatumRec{1, 1, 2004}), -1},
      {"date: month before day", Make(dtDatum, tDatumRec{1, 2, 2004}), Make(dtDatum, tDatumRec{31, 1, 2004}), 1},
      {"time: hours first", Make(dtUhrzeit, tUhrzeitRec{99, 59, 59, 1}), Make(dtUhrzeit, tUhrzeitRec{0, 0, 0, 2}), -1},
      {"time: hundredths last", Make(dtUhrzeit, tUhrzeitRec{2, 0, 0, 1}), Make(dtUhrzeit, tUhrzeitRec{1, 0, 0, 1}), 1},
      {"text case-sensitive", Make(dtShortString, QStringLiteral("abc")), Make(dtShortString, QStringLiteral("abd")), -1},
      {"umlaut sorts by the locale", Make(dtPChar, QStringLiteral("Äpfel")), Make(dtPChar, QStringLiteral("Birne")), -1},
  };
  // Each case is checked in both directions with the negated result, so the comparison must be
  // antisymmetric.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a->CompareValue(*c.b, false), c.expected);
    EXPECT_EQ(c.b->CompareValue(*c.a, false), -c.expected);
  }
  // The two texts differ only in case.
  auto upper = Make(dtShortString, QStringLiteral("ÄBC"));
  auto lower = Make(dtShortString, QStringLiteral("äbc"));
  EXPECT_NE(upper->CompareValue(*lower, false), 0);
  // With true, case is ignored and they compare equal.
  EXPECT_EQ(upper->CompareValue(*lower, true), 0);
  // Zero-terminated texts compare only their first 255 characters when ignoring case.
  auto longA = Make(dtPChar, QString(255, u'a') + QStringLiteral("x"));
  auto longB = Make(dtPChar, QString(255, u'A') + QStringLiteral("y"));
  // Both texts agree, ignoring case, in their first 255 characters and differ only after them.
  EXPECT_EQ(longA->CompareValue(*longB, true), 0);
  EXPECT_NE(longA->CompareValue(*longB, false), 0);
}

TEST_F(DataValue, SetDataTypeConvertsRoundsAndLosesOutOfRange) {
  struct Case {
    long double from;
    tDataType to;
    bool kept;
    long double expected;
  };
  // Ties round to even: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0. 32767.6 rounds to 32768, out of
  // range for dtInt16, so the value is lost; 1e400 is lost for dtZeit8 but kept by dtAddition.
  const Case cases[] = {
      {2.5L, dtByte, true, 2},     {3.5L, dtByte, true, 4},     {300.0L, dtByte, false, 0},
      {-0.5L, dtByte, true, 0},    {-1.0L, dtByte, false, 0},   {65535.4L, dtWord, true, 65535},
      {65536.0L, dtWord, false, 0}, {-32768.0L, dtInt16, true, -32768}, {32767.6L, dtInt16, false, 0},
      {2147483647.0L, dtInt32, true, 2147483647.0L}, {2147483648.0L, dtInt32, false, 0},
      {0.5L, dtSingle, true, 0.5L}, {1e300L, dtSingle, false, 0}, {1e300, dtDouble, true, 1e300},
      {1e400L, dtZeit8, false, 0},  {1e400L, dtAddition, true, 1e400L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << double(c.from) << " to " << int(c.to));
    tDataValue v(dtExtended);
    v.Set(c.from);
    // The type always changes; only the value may be lost.
    v.SetDataType(c.to);
    EXPECT_EQ(v.DataType, c.to);
    EXPECT_EQ(v.HasValue(), c.kept);
    if (c.kept) {
      EXPECT_EQ(v.GetAsExtended(), c.expected);
    }
  }
  // From a double, as in the worked examples.
  tDataValue d(dtDouble);
  d.Set(2.5);
  d.SetDataType(dtByte);
  // A double converts with the same rounding: 2.5 gives 2.
  EXPECT_EQ(d.Get<uint8_t>(), 2);

  // A missing number stays missing in types that cannot represent it.
  tDataValue u(dtZeit10);
  u.Set(Undefined());
  u.SetDataType(dtDouble);
  EXPECT_FALSE(u.HasValue());
  tDataValue u2(dtExtended);
  u2.Set(Undefined());
  // dtAddition keeps the sentinel, so the value stays undefined.
  u2.SetDataType(dtAddition);
  EXPECT_TRUE(u2.IsUndefined());

  // Texts: between the short and the zero-terminated form the text is kept (cut to 255
  // characters into the short form); to any other type the value is cleared.
  tDataValue t(dtShortString);
  t.Set(QStringLiteral("Hallo"));
  t.SetDataType(dtPChar);
  EXPECT_EQ(t.Get<QString>(), QStringLiteral("Hallo"));
  t.Set(QString(300, u'x'));
  t.SetDataType(dtPShortString);
  // A 300-character text is cut to 255 characters in the short form.
  EXPECT_EQ(t.Get<QString>().size(), 255);
  t.SetDataType(dtInt32);
  // A text converted to a number type is cleared, yet the type still changes.
  EXPECT_FALSE(t.HasValue());
  EXPECT_EQ(t.DataType, dtInt32);

  // Without a value only the type changes.
  tDataValue e(dtByte);
  e.SetDataType(dtDatum);
  EXPECT_EQ(e.DataType, dtDatum);
  EXPECT_FALSE(e.HasValue());
}

TEST_F(DataValue, UndefinedSentinel) {
  const long double u = GetUndefinedValue();
  unsigned char b[sizeof(long double)] = {};
  // Only the first 10 bytes of the long double are compared.
  std::memcpy(b, &u, sizeof u);
  EXPECT_EQ(hex(QByteArray(reinterpret_cast<const char*>(b), 10)),
            QStringLiteral("A8 A6 61 2D 05 01 08 84 FC 2F"));
  EXPECT_TRUE(IsUndefinedValue(u));
  EXPECT_FALSE(IsUndefinedValue(0));
  // The sentinel's magnitude is checked against a fixed constant to a relative error of 1e-14.
  EXPECT_LT(std::fabs(u / 1.234566789012345E-1234L - 1), 1e-14L);

  tDataValue v(dtExtended);
  // A value without data counts as undefined and reads back as the sentinel.
  EXPECT_TRUE(v.IsUndefined());                    // empty
  EXPECT_TRUE(IsUndefinedValue(v.GetAsExtended()));
  v.Set(0.0L);
  EXPECT_FALSE(v.IsUndefined());
  v.Set(u);
  EXPECT_TRUE(v.IsUndefined());
  tDataValue i(dtInt32);
  i.Set(int32_t{0});
  // Integer 0 is never undefined.
  EXPECT_FALSE(i.IsUndefined());
}

TEST_F(DataValue, StateOperations) {
  tDataValue v(dtInt32);
  EXPECT_TRUE(v.IsNull());
  EXPECT_FALSE(v.SetNull(true));  // nothing held: no null state
  EXPECT_EQ(v.Null, 0);
  // ResetData gives zeroed data that counts as a held value, so SetNull can then succeed.
  v.ResetData();
  EXPECT_TRUE(v.HasValue());
  EXPECT_EQ(v.Get<int32_t>(), 0);
  EXPECT_TRUE(v.SetNull(true));
  EXPECT_TRUE(v.IsNull());

  v.Attributes->SetColor(0xFF);
  v.DisplayFlag = 1;
  // Clearing the value also resets the attribute flags, the display flag and Assigned.
  v.SetHasValue(false);
  EXPECT_EQ(v.Attributes->Flags, 0);
  EXPECT_EQ(v.DisplayFlag, 0);
  EXPECT_EQ(v.Assigned, 0);

  // Text types: SetHasValue(True) makes no text.
  tDataValue t(dtPChar);
  t.SetHasValue(true);
  // Text types get no text from SetHasValue(true); their data size stays 0.
  EXPECT_FALSE(t.HasValue());
  EXPECT_EQ(t.GetDataSize(), 0);
  t.Set(QStringLiteral("abc"));
  // Three characters give a data size of 4.
  EXPECT_EQ(t.GetDataSize(), 4);

  // Assign copies value and error state, keeps name; another type beeps and raises.
  tDataValue src(dtInt32);
  src.Set(int32_t{9});
  src.SetError(true);
  src.SetErrorText(QStringLiteral("zu groß"));
  tDataValue dst(dtInt32);
  dst.Name = QStringLiteral("D");
  dst.Assign(src);
  EXPECT_EQ(dst.Get<int32_t>(), 9);
  EXPECT_TRUE(dst.HasError());
  EXPECT_EQ(dst.GetErrorText(), QStringLiteral("zu groß"));
  // Assign copies value and error state but not the name.
  EXPECT_EQ(dst.Name, QStringLiteral("D"));
  dst.ClearError();
  EXPECT_FALSE(dst.HasError());
  tDataValue other(dtWord);
  try {
    // Assign between different types raises EDevException.
    dst.Assign(other);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Datentypen bei Assign nicht identisch."));
  }
  // Assigning an empty value of the same type clears the destination.
  dst.Assign(tDataValue(dtInt32));
  EXPECT_FALSE(dst.HasValue());

  // GetDataValue answers whether the destination changed.
  tDataValue w(dtWord);
  w.Set(uint16_t{7});
  uint16_t dest = 7;
  // 7 into a destination already 7 reports no change.
  EXPECT_FALSE(w.GetDataValue(&dest));
  dest = 1;
  EXPECT_TRUE(w.GetDataValue(&dest));
  EXPECT_EQ(dest, 7);
  // GetAsExtended: numbers, sentinel without value, 0 for other types.
  EXPECT_EQ(w.GetAsExtended(), 7);
  EXPECT_EQ(Make(dtZeitart, uint8_t{4})->GetAsExtended(), 4);
  // A date is not a number, so GetAsExtended gives 0.
  EXPECT_EQ(Make(dtDatum, tDatumRec{1, 1, 2000})->GetAsExtended(), 0);
}

TEST(DataValueRoutines, TypeNames) {
  EXPECT_EQ(GetDataTypeName(dtInt32), QStringLiteral("dtInt32"));
  EXPECT_EQ(GetDataTypeGroupName(dtInt32), QStringLiteral("Ganzzahlig"));
  EXPECT_EQ(GetDataTypeName(dtFliesstext), QStringLiteral("dtFliesstext"));
  EXPECT_EQ(GetDataTypeGroupName(dtFliesstext), QStringLiteral("Fließtext"));
  EXPECT_EQ(GetDataTypeGroupName(dtAddition), QStringLiteral("Zuschlag"));
  // Unknown type codes give empty texts for both the name and the group name.
  for (int code : {0, 7, 25, 255}) {
    EXPECT_EQ(GetDataTypeName(code), QString());
    EXPECT_EQ(GetDataTypeGroupName(code), QString());
  }
}

TEST(DataValueRoutines, TimeFormats) {
  // The seconds factor is 100/60, so times 60 it gives 100.
  EXPECT_EQ(GetZeitFormatFactor(zfSek) * 60, 100.0L);
  const long double factors[] = {0.1L, 1, 100.0L / 60, 60, 100, 6000, 0.06L, 600};
  const char* texts[] = {"Min/1000", "HM", "Sek", "Std/100", "Min", "Std", "TMU", "Std/10"};
  // Format codes 0 to 7 are valid; each has a factor and a text.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(GetZeitFormatFactor(i), factors[i]);
    EXPECT_EQ(GetZeitFormatString(i), QString::fromLatin1(texts[i]));
  }
  // -1 and 8 are out of range and raise, with the code in the message.
  for (int bad : {-1, 8}) {
    try {
      GetZeitFormatFactor(bad);
      FAIL();
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Ungültiges Zeitformat (%1).").arg(bad));
    }
    EXPECT_THROW(GetZeitFormatString(bad), EDevException);
  }
  // With the debug setting on, the message also names the routine in parentheses.
  SetDebugSettingSource([] { return true; });
  try {
    GetZeitFormatFactor(8);
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültiges Zeitformat (8) (GetZeitFormatFactor)."));
  }
  // Reset so later tests get the plain message again.
  SetDebugSettingSource(nullptr);
}

TEST(DataValueRoutines, ConvertAdditionBetweenAllFormats) {
  // 15 percent in each format.
  const long double v[4] = {1.15L, 115, 0.15L, 15};
  for (int from = 0; from < 4; ++from)
    for (int to = 0; to < 4; ++to) {
      SCOPED_TRACE(testing::Message() << from << " -> " << to);
      EXPECT_NEAR(double(ConvertAddition(from, to, v[from])), double(v[to]), 1e-12);
    }
  EXPECT_NEAR(double(ConvertAddition(afFactor, afAdditionPerCent, 1.15L)), 15, 1e-12);
  EXPECT_EQ(ConvertAddition(afAdditionPerCent, afAdditionPerCent, 15), 15);
  // Factor 0 is converted as a real value, giving -100 percent, not treated as missing.
  EXPECT_EQ(ConvertAddition(afFactor, afAdditionPerCent, 0), -100);  // 0 is a real value
  // The message names the first invalid format, checking the source before the target: (4, 0)
  // reports 4, (0, -1) reports -1, (9, 9) reports 9.
  for (auto [from, to, bad] : {std::tuple{4, 0, 4}, std::tuple{0, -1, -1}, std::tuple{9, 9, 9}}) {
    try {
      ConvertAddition(from, to, 1);
      FAIL();
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Ungültiges Zuschlagsformat (%1).").arg(bad));
    }
  }
}

TEST(DataValueRoutines, ZeitartTypAndPackedRecords) {
  EXPECT_EQ(GetZeitartTypStr(zaMensch), QStringLiteral("Mensch"));
  EXPECT_EQ(GetZeitartTypStr(zaMaschine), QStringLiteral("Maschine"));
  EXPECT_EQ(GetZeitartTypStr(zaMaterial), QStringLiteral("Material"));
  // Only the three time-kind types have a name; 3 raises.
  try {
    GetZeitartTypStr(3);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültiger Zeitarttyp \"3\"."));
  }
  // Dates compare by year first, so 1 January 2004 follows 31 December 2003.
  EXPECT_EQ(CompareDatum({1, 1, 2004}, {31, 12, 2003}), 1);
  EXPECT_EQ(CompareDatum({5, 3, 2004}, {5, 3, 2004}), 0);
  EXPECT_EQ(CompareDatum({1, 2, 2004}, {2, 2, 2004}), -1);
  // Times compare hours first, so hundredths decide only when all else is equal.
  EXPECT_EQ(CompareUhrzeit({0, 0, 0, 10}, {99, 59, 59, 9}), 1);
  EXPECT_EQ(CompareUhrzeit({1, 0, 0, 0}, {2, 0, 0, 0}), -1);
}

TEST_F(DataValue, DamagedStoredValues) {
  // Cut inside the data: the stream tells, the value holds what could be read.
  {
    tTVMemoryStream s;
    // The data ends inside the four-byte value, so the stream reports ReadError.
    s.SetData(fromHex("7C 69 05 01 4E 01 05 00"));
    auto o = s.Get();
    EXPECT_EQ(s.Status, streamstatus::ReadError);
  }
  // A type without a size that claims a value raises as soon as its size is needed.
  {
    tTVMemoryStream s;
    // A type without a size that claims a value raises while loading, as soon as its size is
    // needed.
    s.SetData(fromHex("7C 69 07 00 01 00 00"));
    try {
      s.Get();
      FAIL();
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Unbekannter Datentyp (7)."));
    }
  }
}
