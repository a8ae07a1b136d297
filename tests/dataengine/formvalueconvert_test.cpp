/*
 * Checks the conversion of typed data values to and from form text, plus the date format helpers
 * used alongside it. Most tests run under the GermanSeparator fixture, so ',' is the decimal
 * separator unless a SeparatorScope changes it for a block. The helpers build typed values and
 * option sets: Value holds data, Empty holds none, and Opts fills in width, decimals and ShowZero.
 * FakeZeitarten is installed through SetZeitartAccess for one test and removed at its end, because
 * that source is global state that the other tests expect to be absent.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/fields/datavalue.h"
#include "base/text/decimalseparator.h"
#include "base/stream/exceptions.h"
#include "common/testsupport.h"
#include "dataengine/formvalueconvert.h"

namespace {

// Pins the decimal separator for one test and restores it afterwards.
struct SeparatorScope {
  // The old separator is captured before the new one is set, so the destructor can restore
  // whatever was in force, even when scopes are nested.
  explicit SeparatorScope(QChar sep) : old_(DecimalSeparator()) { SetDecimalSeparator(sep); }
  ~SeparatorScope() { SetDecimalSeparator(old_); }
  QChar old_;
};

// The separator member is built before each TEST_F body runs and destroyed after it, so every test
// using this fixture sees ',' as the separator.
struct GermanSeparator : ::testing::Test {
  SeparatorScope sep{u','};
};

QString AsStr(const tDataValue& v, const tDataValueConvertOptions& o) {
  // The text is preloaded with a non-empty value, so an expected empty result proves that
  // GetDataValueAsStr cleared it rather than leaving the old text.
  QString text = QStringLiteral("vorher");
  EXPECT_TRUE(GetDataValueAsStr(&v, o, text));
  return text;
}

template <class T>
std::unique_ptr<tDataValue> Value(tDataType type, const T& v) {
  // Each case passes a T whose type is spelled out to match the data type, such as int32_t{0} for
  // dtInt32 or uint8_t for dtBoolean, so Set receives the width that the type stores.
  auto d = std::make_unique<tDataValue>(type);
  d->Set(v);
  return d;
}

// This value never has Set called on it, so the tables can tell the output for "empty" apart from
// the output for an explicit zero.
std::unique_ptr<tDataValue> Empty(tDataType type) { return std::make_unique<tDataValue>(type); }

// Only these three fields are set; every other option keeps its default-constructed value.
tDataValueConvertOptions Opts(int width, int decimals, bool showZero = true) {
  tDataValueConvertOptions o;
  o.Width = width;
  o.Decimals = static_cast<int16_t>(decimals);
  o.ShowZero = showZero;
  return o;
}

// Three time kinds per list: codes A1..A3, B1..B3 and C1..C3.
class FakeZeitarten : public tZeitartAccess {
 public:
  // The list argument is ignored, so every list reports three entries.
  int GetCount(uint8_t) const override { return 3; }
  QString GetCode(uint8_t list, int n) const override {
    // Numbers outside 1..3 give an empty code, which is why the value 9 converts to an empty text
    // in the Zeitart test.
    if (n < 1 || n > 3) return {};
    // The list index is added to 'A', so list 0 yields A1..A3 and list 1 yields B1..B3. With
    // zaMaschine the test reads B codes, so that option queries list 1.
    return QStringLiteral("%1%2").arg(QChar(u'A' + list)).arg(n);
  }
  QString GetName(uint8_t, int n) const override { return QStringLiteral("Zeitart %1").arg(n); }
  // The input is trimmed before comparing, so " B3 " is found. A code that does not match returns
  // 0.
  int FindCode(uint8_t list, const QString& code) const override {
    for (int n = 1; n <= 3; ++n)
      if (GetCode(list, n) == code.trimmed()) return n;
    return 0;
  }
};

}  // namespace

using ValueText = GermanSeparator;

// Width 3 and TrueText "x" are overwritten to 10 and "Ja", which shows that
// InitDataValueConvertOptions resets every field it knows, not just unset ones.
TEST_F(ValueText, DefaultOptions) {
  tDataValueConvertOptions o;
  o.Width = 3;
  o.TrueText = QStringLiteral("x");
  InitDataValueConvertOptions(o);
  EXPECT_TRUE(o.ShowZero);
  EXPECT_EQ(o.Decimals, 0);
  EXPECT_EQ(o.Width, 10);
  EXPECT_EQ(o.ZeitFormat, zfHM);
  EXPECT_EQ(o.ZeitartTyp, zaMensch);
  EXPECT_EQ(o.AdditionFormat, afAdditionPerCent);
  EXPECT_EQ(o.TrueText, QStringLiteral("Ja"));
  EXPECT_EQ(o.FalseText, QStringLiteral("Nein"));
  EXPECT_FALSE(o.UpperCase);
}

TEST_F(ValueText, ZeroAndEmptyValuesWithAndWithoutShowZero) {
  struct Case {
    const char* what;
    std::unique_ptr<tDataValue> value;
    const char* shown;     // ShowZero on
    const char* hidden;    // ShowZero off
  };
  // Empty and zero values mostly print the same, with three exceptions. An empty date prints ""
  // while a zero date prints "00.00.0000". A boolean prints "Nein" even with ShowZero off. Texts
  // and lists print "" either way.
  Case cases[] = {
      {"int32 0", Value(dtInt32, int32_t{0}), "0", ""},
      {"int32 empty", Empty(dtInt32), "0", ""},
      {"byte empty", Empty(dtByte), "0", ""},
      {"double 0", Value(dtDouble, 0.0), "0,00", ""},
      {"extended empty", Empty(dtExtended), "0,00", ""},
      {"duration empty", Empty(dtZeit8), "0,00", ""},
      {"surcharge empty", Empty(dtAddition), "0,00", ""},
      {"time 0", Value(dtUhrzeit, tUhrzeitRec{}), "00:00:00", ""},
      {"time empty", Empty(dtUhrzeit), "00:00:00", ""},
      {"date 0", Value(dtDatum, tDatumRec{}), "00.00.0000", ""},
      {"date empty", Empty(dtDatum), "", ""},
      {"boolean empty", Empty(dtBoolean), "Nein", "Nein"},
      {"text empty", Empty(dtShortString), "", ""},
      {"time kind empty", Empty(dtZeitart), "", ""},
      {"media empty", Empty(dtMediaItems), "", ""},
      {"list empty", Empty(dtList), "", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs with width 10 and 2 decimals, so floating zeros appear as "0,00" under the
    // fixture's separator.
    EXPECT_EQ(AsStr(*c.value, Opts(10, 2, true)), QString::fromUtf8(c.shown));
    EXPECT_EQ(AsStr(*c.value, Opts(10, 2, false)), QString::fromUtf8(c.hidden));
  }
  // The blank form is never upper-cased; a held value is.
  auto o = Opts(10, 0);
  o.UpperCase = true;
  // An empty boolean still yields "Nein" unchanged, while held values 0 and 1 become "NEIN" and
  // "JA".
  EXPECT_EQ(AsStr(tDataValue(dtBoolean), o), QStringLiteral("Nein"));
  EXPECT_EQ(AsStr(*Value(dtBoolean, uint8_t{0}), o), QStringLiteral("NEIN"));
  EXPECT_EQ(AsStr(*Value(dtBoolean, uint8_t{1}), o), QStringLiteral("JA"));
  // The expected text keeps ß as it is, while ö and é are upper-cased.
  EXPECT_EQ(AsStr(*Value(dtPChar, QStringLiteral("Größe é")), o), QStringLiteral("GRÖßE É"));

  QString text = QStringLiteral("x");
  // A null value returns false and also clears the output text from "x" to an empty string.
  EXPECT_FALSE(GetDataValueAsStr(nullptr, o, text));
  EXPECT_EQ(text, QString());
}

TEST_F(ValueText, ValuesByType) {
  tDataValueConvertOptions o;
  struct Case {
    const char* what;
    std::unique_ptr<tDataValue> value;
    const char* text;
  };
  Case cases[] = {
      {"byte", Value(dtByte, uint8_t{255}), "255"},
      {"word", Value(dtWord, uint16_t{65535}), "65535"},
      {"int16", Value(dtInt16, int16_t{-32768}), "-32768"},
      {"int32", Value(dtInt32, int32_t{-7}), "-7"},
      {"single", Value(dtSingle, 2.5f), "3"},  // width 10, no decimals: rounded
      {"double", Value(dtDouble, -1.25), "-1"},
      {"short string", Value(dtShortString, QStringLiteral(" a b ")), " a b "},
      {"running text", Value(dtFliesstext, QStringLiteral("x\r\ny")), "x\r\ny"},
      {"true", Value(dtBoolean, uint8_t{7}), "Ja"},
      {"time", Value(dtUhrzeit, tUhrzeitRec{3, 5, 4, 13}), "13:04:05"},
      {"date", Value(dtDatum, tDatumRec{5, 3, 2004}), "05.03.2004"},
      {"char", Value(dtChar, uint8_t{0xE4}), "ä"},
      {"date-time with time", Value(dtDateTime, 38051.75), "05.03.2004 18:00:00"},
      {"date-time midnight", Value(dtDateTime, 38051.0), "05.03.2004"},
      {"date-time zero", Value(dtDateTime, 0.0), "30.12.1899"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AsStr(*c.value, o), QString::fromUtf8(c.text));
  }
  // Floating values: width, decimals and the separator in force.
  EXPECT_EQ(AsStr(*Value(dtDouble, 3.14159), Opts(8, 2)), QStringLiteral("3,14"));
  // "12345,6" needs 7 characters, which does not fit width 3, so the field is filled with three
  // stars instead.
  EXPECT_EQ(AsStr(*Value(dtExtended, 12345.6L), Opts(3, 1)), QStringLiteral("***"));
  {
    SeparatorScope point(u'.');
    EXPECT_EQ(AsStr(*Value(dtDouble, 3.14159), Opts(8, 2)), QStringLiteral("3.14"));
  }

  // Only dtMediaItems and dtList reach the conversion; the other types skip the check through the
  // continue. Those two, once given a value, make GetDataValueAsStr throw EDevException whose
  // message carries the numeric type.
  for (tDataType bad : {dtClass, tDataType{7}, dtMediaItems, dtList, tDataType{25}}) {
    tDataValue v(bad);
    if (bad == dtMediaItems || bad == dtList) {
      auto* ref = reinterpret_cast<void*>(0x10);
      v.SetDataValue(&ref, 0);
    } else {
      continue;  // types without data never hold a value
    }
    QString text;
    try {
      GetDataValueAsStr(&v, o, text);
      FAIL() << int(bad);
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Unbekannter Datentyp (%1).").arg(bad));
    }
  }
}

TEST_F(ValueText, DurationsInEachTimeUnit) {
  // 150 HM in every unit, width 10 and 3 decimals.
  const char* texts[] = {"1500,000", "150,000", "90,000", "2,500", "1,500", "0,025", "2500,000",
                         "0,250"};
  // The loop tries units 0..7 with the same stored value of 150, giving texts from "0,025" to
  // "2500,000".
  for (int unit = 0; unit < 8; ++unit) {
    SCOPED_TRACE(unit);
    auto o = Opts(10, 3);
    o.ZeitFormat = static_cast<uint8_t>(unit);
    // dtZeit8 is set from a double and dtZeit10 from a long double, so both storage widths take
    // the same round trip.
    for (tDataType t : {dtZeit8, dtZeit10}) {
      tDataValue v(t);
      if (t == dtZeit8)
        v.Set(150.0);
      else
        v.Set(150.0L);
      EXPECT_EQ(AsStr(v, o), QString::fromLatin1(texts[unit]));
      // Back into HM.
      tDataValue back(t);
      ASSERT_TRUE(SetDataValueAsStr(&back, QString::fromLatin1(texts[unit]), o));
      // EXPECT_NEAR is used because the value passes through text with 3 decimals before it is
      // parsed back.
      EXPECT_NEAR(double(back.GetAsExtended()), 150.0, 1e-9);
    }
  }
  auto o = Opts(10, 2);
  o.ZeitFormat = zfMin;
  // zfMin with 2 decimals shows 150 as "1,50", and parsing "1,5" restores exactly 150.
  EXPECT_EQ(AsStr(*Value(dtZeit8, 150.0), o), QStringLiteral("1,50"));
  tDataValue d(dtZeit8);
  ASSERT_TRUE(SetDataValueAsStr(&d, QStringLiteral("1,5"), o));
  EXPECT_EQ(d.Get<double>(), 150.0);
}

TEST_F(ValueText, SurchargesInEachFormat) {
  const char* texts[] = {"1,15", "115,00", "0,15", "15,00"};
  for (int format = 0; format < 4; ++format) {
    SCOPED_TRACE(format);
    auto o = Opts(10, 2);
    o.AdditionFormat = static_cast<uint8_t>(format);
    // The stored 15 prints as "1,15", "115,00", "0,15" and "15,00" across formats 0..3. A stored 0
    // still prints "0,00" in every format.
    EXPECT_EQ(AsStr(*Value(dtAddition, 15.0L), o), QString::fromLatin1(texts[format]));
    EXPECT_EQ(AsStr(*Value(dtAddition, 0.0L), o), QStringLiteral("0,00"));  // 0 stays 0
    o.ShowZero = false;
    EXPECT_EQ(AsStr(*Value(dtAddition, 0.0L), o), QString());
    tDataValue back(dtAddition);
    ASSERT_TRUE(SetDataValueAsStr(&back, QString::fromLatin1(texts[format]), o));
    EXPECT_NEAR(double(back.GetAsExtended()), 15.0, 1e-12);
  }
  // Parsing 0 converts too: no surcharge as a factor is -100 percent on top.
  auto o = Opts(10, 2);
  o.AdditionFormat = afFactor;
  tDataValue v(dtAddition);
  ASSERT_TRUE(SetDataValueAsStr(&v, QStringLiteral("0"), o));
  // The -100 follows from reading 0 as a factor: (0 − 1) × 100.
  EXPECT_EQ(v.GetAsExtended(), -100);
}

TEST_F(ValueText, ParsingNumbersRangeErrorsAndBadText) {
  tDataValueConvertOptions o;
  tDataValue b(dtByte);
  b.Set(uint8_t{9});
  // A number outside the byte range throws ERangeError, and the earlier value 9 survives. Text
  // that is not a number only returns false.
  EXPECT_THROW(SetDataValueAsStr(&b, QStringLiteral("300"), o), ERangeError);
  EXPECT_EQ(b.Get<uint8_t>(), 9);
  EXPECT_FALSE(SetDataValueAsStr(&b, QStringLiteral("12a"), o));
  EXPECT_EQ(b.Get<uint8_t>(), 9);
  // Empty text counts as a valid input: it stores 0 and leaves the value marked as held.
  EXPECT_TRUE(SetDataValueAsStr(&b, QString(), o));
  EXPECT_TRUE(b.HasValue());
  EXPECT_EQ(b.Get<uint8_t>(), 0);

  struct Case {
    tDataType type;
    const char* text;
    bool range;
  };
  const Case ranges[] = {{dtByte, "-1", true},      {dtByte, "255", false},
                         {dtWord, "65536", true},   {dtWord, "65535", false},
                         {dtInt16, "-32769", true}, {dtInt16, "32767", false},
                         {dtInt32, "2147483648", false}};
  for (const auto& c : ranges) {
    tDataValue v(c.type);
    if (c.range)
      EXPECT_THROW(SetDataValueAsStr(&v, QString::fromLatin1(c.text), o), ERangeError) << c.text;
    else
      EXPECT_NO_THROW(SetDataValueAsStr(&v, QString::fromLatin1(c.text), o)) << c.text;
  }
  // The 32-bit value beyond its range is a text that is no number.
  tDataValue i(dtInt32);
  EXPECT_FALSE(SetDataValueAsStr(&i, QStringLiteral("2147483648"), o));
  EXPECT_FALSE(i.HasValue());
  // The dot here is the middle dot '·', not the decimal separator.
  EXPECT_TRUE(SetDataValueAsStr(&i, QStringLiteral(" ·-42· "), o));  // trimmed of blanks and dots
  EXPECT_EQ(i.Get<int32_t>(), -42);
  EXPECT_TRUE(SetDataValueAsStr(&i, QStringLiteral("$1F"), o));      // the library's hex form
  EXPECT_EQ(i.Get<int32_t>(), 31);

  // Floating values take the decimal separator in force.
  tDataValue d(dtDouble);
  EXPECT_TRUE(SetDataValueAsStr(&d, QStringLiteral("-1,25"), o));
  EXPECT_EQ(d.Get<double>(), -1.25);
  // A '.' is not accepted while ',' is the separator, and the failed parse keeps -1.25.
  EXPECT_FALSE(SetDataValueAsStr(&d, QStringLiteral("1.5"), o));
  EXPECT_EQ(d.Get<double>(), -1.25);
  EXPECT_TRUE(SetDataValueAsStr(&d, QStringLiteral("2,5E3"), o));
  EXPECT_EQ(d.Get<double>(), 2500);
  // A text beyond the double range returns false instead of throwing.
  EXPECT_FALSE(SetDataValueAsStr(&d, QStringLiteral("1e999"), o));  // beyond a double
  {
    SeparatorScope point(u'.');
    EXPECT_TRUE(SetDataValueAsStr(&d, QStringLiteral("1.5"), o));
    EXPECT_EQ(d.Get<double>(), 1.5);
  }
  tDataValue s(dtSingle);
  // 1E39 lies past the single range, so the parse fails and the value stays empty.
  EXPECT_FALSE(SetDataValueAsStr(&s, QStringLiteral("1E39"), o));
  EXPECT_FALSE(s.HasValue());

  EXPECT_FALSE(SetDataValueAsStr(nullptr, QStringLiteral("1"), o));
  // Unlike the output test, every type in this list reaches the conversion and throws, including
  // type 0.
  for (tDataType bad : {dtClass, tDataType{7}, dtMediaItems, dtList, tDataType{0}}) {
    tDataValue v(bad);
    try {
      SetDataValueAsStr(&v, QStringLiteral("1"), o);
      FAIL() << int(bad);
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Unbekannter Datentyp (%1).").arg(bad));
    }
  }
}

TEST_F(ValueText, ParsingTextsBooleansTimesAndDates) {
  tDataValueConvertOptions o;
  tDataValue t(dtShortString);
  // dtShortString cuts 300 characters down to 255, while dtPChar keeps all 300.
  EXPECT_TRUE(SetDataValueAsStr(&t, QString(300, u'a'), o));
  EXPECT_EQ(t.GetText().size(), 255);
  tDataValue p(dtPChar);
  EXPECT_TRUE(SetDataValueAsStr(&p, QString(300, u'a'), o));
  EXPECT_EQ(p.GetText().size(), 300);
  tDataValue ps(dtPShortString);
  auto up = o;
  up.UpperCase = true;
  EXPECT_TRUE(SetDataValueAsStr(&ps, QStringLiteral("straße"), up));
  EXPECT_EQ(ps.GetText(), QStringLiteral("STRAßE"));

  tDataValue b(dtBoolean);
  // The text is trimmed and compared without regard to case, so " ja " gives 1 and "NEIN" gives 0.
  EXPECT_TRUE(SetDataValueAsStr(&b, QStringLiteral(" ja "), o));
  EXPECT_EQ(b.Get<uint8_t>(), 1);
  EXPECT_TRUE(SetDataValueAsStr(&b, QStringLiteral("NEIN"), o));
  EXPECT_EQ(b.Get<uint8_t>(), 0);
  b.Set(uint8_t{1});
  // An unrecognised word returns false and keeps the earlier 1.
  EXPECT_FALSE(SetDataValueAsStr(&b, QStringLiteral("vielleicht"), o));
  EXPECT_EQ(b.Get<uint8_t>(), 1);

  tDataValue c(dtChar);
  // Only the first character is stored, so "ärger" yields 0xE4, the Latin-1 code of ä. Empty text
  // stores 0.
  EXPECT_TRUE(SetDataValueAsStr(&c, QStringLiteral("ärger"), o));
  EXPECT_EQ(c.Get<uint8_t>(), 0xE4);
  EXPECT_TRUE(SetDataValueAsStr(&c, QString(), o));
  EXPECT_EQ(c.Get<uint8_t>(), 0);

  tDataValue u(dtUhrzeit);
  // In the record the last field is the hour and the two before it are minute and second, as the
  // 13:04:05 case shows. The missing seconds therefore become 0.
  EXPECT_TRUE(SetDataValueAsStr(&u, QStringLiteral(" 8:5 "), o));
  EXPECT_EQ(u.Get<tUhrzeitRec>(), (tUhrzeitRec{0, 0, 5, 8}));
  // 24:00 is rejected and the earlier 8:05 is kept.
  EXPECT_FALSE(SetDataValueAsStr(&u, QStringLiteral("24:00"), o));
  EXPECT_EQ(u.Get<tUhrzeitRec>(), (tUhrzeitRec{0, 0, 5, 8}));

  tDataValue d(dtDatum);
  EXPECT_TRUE(SetDataValueAsStr(&d, QStringLiteral("29.2.2004"), o));
  EXPECT_EQ(d.Get<tDatumRec>(), (tDatumRec{29, 2, 2004}));
  // Here the calendar is checked, so 31 April fails, unlike StrToDatum, which accepts 31.02.
  EXPECT_FALSE(SetDataValueAsStr(&d, QStringLiteral("31.4.2007"), o));
  EXPECT_EQ(d.Get<tDatumRec>(), (tDatumRec{29, 2, 2004}));

  tDataValue dt(dtDateTime);
  EXPECT_TRUE(SetDataValueAsStr(&dt, QStringLiteral("05.03.2004 18:00:00"), o));
  // The whole part counts days from 30.12.1899 and the fraction 0.75 of a day is 18:00:00.
  EXPECT_EQ(dt.Get<double>(), 38051.75);
  EXPECT_TRUE(SetDataValueAsStr(&dt, QStringLiteral("30.12.1899"), o));
  EXPECT_EQ(dt.Get<double>(), 0);
  EXPECT_FALSE(SetDataValueAsStr(&dt, QStringLiteral("31.02.2004"), o));
  // A failed parse leaves the 0 set by the previous line.
  EXPECT_FALSE(SetDataValueAsStr(&dt, QStringLiteral("heute"), o));
  EXPECT_EQ(dt.Get<double>(), 0);
}

TEST_F(ValueText, TimeKindsThroughTheInstalledSource) {
  tDataValueConvertOptions o;
  o.ZeitartTyp = zaMaschine;
  tDataValue z(dtZeitart);
  z.Set(uint8_t{2});
  // Without an installed source the value prints "" and parsing fails.
  EXPECT_EQ(AsStr(z, o), QString());  // no source: no time kinds
  EXPECT_FALSE(SetDataValueAsStr(&z, QStringLiteral("B3"), o));

  FakeZeitarten fake;
  SetZeitartAccess(&fake);
  EXPECT_EQ(AsStr(z, o), QStringLiteral("B2"));
  EXPECT_TRUE(SetDataValueAsStr(&z, QStringLiteral(" B3 "), o));
  EXPECT_EQ(z.Get<uint8_t>(), 3);
  EXPECT_FALSE(SetDataValueAsStr(&z, QStringLiteral("A3"), o));  // a code of another list
  EXPECT_EQ(z.Get<uint8_t>(), 3);
  z.Set(uint8_t{9});
  EXPECT_EQ(AsStr(z, o), QString());
  // The global source is cleared at the end because the fake is a local that goes out of scope.
  SetZeitartAccess(nullptr);
}

TEST_F(ValueText, PatternMatchUsesTheConversion) {
  // After this call MatchesPattern formats the value with the given number of decimals before
  // matching against the pattern text.
  InstallFormValueConversions();
  tDataValue pattern(dtShortString);
  pattern.Set(QStringLiteral("*1,5*"));
  tDataValue v(dtDouble);
  v.Set(21.5);
  EXPECT_TRUE(v.MatchesPattern(&pattern, 1));   // "21,5"
  EXPECT_FALSE(v.MatchesPattern(&pattern, 0));  // "22"
  // Matching returns false both for a null pattern and for a value that holds nothing.
  EXPECT_FALSE(v.MatchesPattern(nullptr, 1));
  EXPECT_FALSE(tDataValue(dtDouble).MatchesPattern(&pattern, 1));
}

TEST(ValueAccess, DefaultsAndBuffers) {
  struct Case {
    tDataType type;
    bool hasValue;
  };
  for (const Case c : {Case{dtByte, true}, Case{dtExtended, true}, Case{dtShortString, true},
                       Case{dtPChar, true}, Case{dtBoolean, true}, Case{dtUhrzeit, true},
                       Case{dtDatum, true}, Case{dtZeitart, true}, Case{dtDateTime, true},
                       Case{dtAddition, true}, Case{dtChar, true}, Case{dtClass, false},
                       Case{dtMediaItems, false}, Case{dtList, false}}) {
    SCOPED_TRACE(int(c.type));
    tDataValue v(c.type);
    // With no default value, plain types receive a value but dtClass, dtMediaItems and dtList do
    // not. dtChar is set to 32, a blank.
    SetDataValueDefault(&v, nullptr);
    EXPECT_EQ(v.HasValue(), c.hasValue);
    if (c.type == dtChar) {
      EXPECT_EQ(v.Get<uint8_t>(), 32);
    }
    if (c.type == dtExtended) {
      EXPECT_EQ(v.GetAsExtended(), 0);
    }
  }
  tDataValue def(dtInt32);
  def.Set(int32_t{12});
  tDataValue v(dtInt32);
  v.Set(int32_t{3});
  // A given default is copied over the current value, so 3 becomes 12. An empty default resets the
  // value to 0.
  SetDataValueDefault(&v, &def);
  EXPECT_EQ(v.Get<int32_t>(), 12);
  tDataValue emptyDef(dtInt32);
  SetDataValueDefault(&v, &emptyDef);
  EXPECT_EQ(v.Get<int32_t>(), 0);
  try {
    // A null target throws EDevException instead of returning false.
    SetDataValueDefault(nullptr, &def);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültige Datenwerteinstanz."));
  }

  // Buffers: the value itself, or the current list element's value.
  int32_t n = 5;
  // With false the buffer maps to the value itself; with true it maps to the current element of a
  // list value.
  SetDataValue(&v, false, &n);
  int32_t out = 0;
  EXPECT_TRUE(GetDataValue(&v, false, &out));
  EXPECT_EQ(out, 5);
  tListDataValue list;
  // GetSubValue creates the element value, and the later SetDataValue with true writes into it.
  list.GetSubValue(dtInt32);
  n = 8;
  SetDataValue(&list, true, &n);
  EXPECT_EQ(list.ElementValue->Get<int32_t>(), 8);
  out = 0;
  EXPECT_TRUE(GetDataValue(&list, true, &out));
  EXPECT_EQ(out, 8);
  // The unary + turns the capture-less lambdas into plain function pointers, so both entries of
  // the initializer list share one type.
  for (auto fn : {+[] { GetDataValue(nullptr, false, nullptr); },
                  +[] { SetDataValue(nullptr, false, nullptr); }}) {
    try {
      fn();
      FAIL();
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Ungültiges Datenwert-Objekt."));
    }
  }
}

TEST(DatumFormats, WriteInEachFormat) {
  struct Case {
    const char* format;
    tDatumRec date;
    const char* text;
  };
  // Formats are trimmed and compared without regard to case. Two-digit years pivot at 50: 49
  // becomes 2049 and 50 becomes 1950. A JJ format prints the last two digits, so 150 appears as
  // "50".
  const Case cases[] = {
      {"tt.mm.jj", {5, 3, 2004}, "05.03.04"},
      {" TT.MM.JJJJ ", {5, 3, 2004}, "05.03.2004"},
      {"JJJJMMTT", {5, 3, 2004}, "20040305"},
      {"JJMMTT", {5, 3, 2004}, "040305"},
      {"MM-TT-JJJJ", {5, 3, 2004}, "03-05-2004"},
      {"mm-tt-jj", {5, 3, 1999}, "03-05-99"},
      {"JJJJMMTT", {0, 0, 0}, "20000000"},       // an all-zero date is in the year 2000
      {"TT.MM.JJJJ", {1, 2, 49}, "01.02.2049"},  // two-digit years are expanded
      {"TT.MM.JJJJ", {1, 2, 50}, "01.02.1950"},
      {"TT.MM.JJ", {1, 2, 150}, "01.02.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_TRUE(IsDatumFormat(QString::fromLatin1(c.format)));
    QString text;
    DatumToStr(QString::fromLatin1(c.format), c.date, text);
    EXPECT_EQ(text, QString::fromLatin1(c.text));
  }
  // A format without a year is invalid, and so is an empty one.
  EXPECT_FALSE(IsDatumFormat(QStringLiteral("TT.MM")));
  EXPECT_FALSE(IsDatumFormat(QString()));
  QString text;
  try {
    DatumToStr(QStringLiteral(" jj.mm "), {1, 1, 2000}, text);
    FAIL();
  } catch (const EDevException& e) {
    // The message shows the format trimmed and upper-cased.
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültiges Datumsformat \"JJ.MM\"."));
  }
}

TEST(DatumFormats, ReadWithTheCenturyPivot) {
  struct Case {
    const char* format;
    const char* text;
    tDatumRec date;
  };
  const Case cases[] = {
      {"TT.MM.JJ", "05.03.49", {5, 3, 2049}},
      {"TT.MM.JJ", "05.03.50", {5, 3, 1950}},
      {"TT.MM.JJJJ", "05.03.2004", {5, 3, 2004}},
      {"TT.MM.JJJJ", "05.03.0049", {5, 3, 2049}},
      {"JJJJMMTT", "20040305", {5, 3, 2004}},
      {"JJMMTT", "990305", {5, 3, 1999}},
      {"MM-TT-JJJJ", "03-05-2004", {5, 3, 2004}},
      {"MM-TT-JJ", " 03-05-04 ", {5, 3, 2004}},
      {"TT.MM.JJJJ", "31.02.2004", {31, 2, 2004}},  // not checked against the calendar
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToDatum(QString::fromLatin1(c.format), QString::fromLatin1(c.text)), c.date);
  }
  struct Bad {
    const char* format;
    const char* text;
  };
  // Single-digit fields, missing parts, a sign and letters all fail, because every part must fill
  // its fixed width with digits.
  for (const Bad b : {Bad{"TT.MM.JJJJ", "5.3.2004"}, Bad{"TT.MM.JJJJ", "05.03"},
                      Bad{"JJJJMMTT", "200403"}, Bad{"TT.MM.JJJJ", "05.03.-004"},
                      Bad{"TT.MM.JJ", "xx.03.04"}}) {
    SCOPED_TRACE(b.text);
    try {
      StrToDatum(QString::fromLatin1(b.format), QString::fromLatin1(b.text));
      FAIL();
    } catch (const EDevException&) {
      FAIL() << "a plain exception was expected";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(),
                QStringLiteral("Die Zeichenkette \"%1\" kann mit dem Datumsformat \"%2\" nicht "
                               "als Datum ausgewertet werden.")
                    .arg(QString::fromLatin1(b.text).trimmed(), QString::fromLatin1(b.format)));
    }
  }
  // An invalid format counts as a developer error, not as a failure to read the text.
  EXPECT_THROW(StrToDatum(QStringLiteral("XX"), QStringLiteral("1")), EDevException);
}
