/*
 * Tests the date, time, duration and addition entry fields. The checks cover their start values,
 * how they keep a value when the window is recreated, which typed characters they accept, their
 * error codes for invalid or out-of-range text, unit conversions and length limits. Typed input
 * goes through key events one character at a time, so the fields' own filtering applies. Tests
 * that compare number texts set a comma as the decimal separator through GermanSeparator.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "base/text/converters.h"
#include "base/text/decimalseparator.h"
#include "base/stream/exceptions.h"
#include "base/text/stringroutines.h"
#include "dataengine/ui/datetimefields.h"
#include "dataengine/ui/unitfields.h"

namespace {

// Member initializers run before the constructor body, so old holds the separator from before the
// change, and the destructor puts it back. A test that fails midway still leaves the next test the
// separator it had.
struct GermanSeparator {
  QChar old = DecimalSeparator();
  GermanSeparator() { SetDecimalSeparator(u','); }
  ~GermanSeparator() { SetDecimalSeparator(old); }
};

// Selecting and deleting first empties the field, so the typed text replaces any earlier content.
// setText, used elsewhere, puts text in without this filtering, which lets the tests store invalid
// texts.
void TypeInto(QLineEdit& f, const QString& text) {
  f.selectAll();
  f.del();
  for (QChar c : text)
    QTest::sendKeyEvent(QTest::Click, &f, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace

TEST(DateTimeFields, NewFieldsShowNowAndRecreationKeepsTheValue) {
  tDatumRec today;
  GetCurrentDatumRec(today);
  TBreloxDateField d;
  EXPECT_EQ(d.GetAsDatum(), today);
  const tDatumRec other{3, 4, 2001};
  d.SetAsDatum(other);
  const QString shown = d.text();
  d.RecreateWnd();
  EXPECT_EQ(d.text(), shown);
  EXPECT_EQ(d.GetAsDatum(), other);

  TBreloxTimeField t;
  tUhrzeitRec now;
  GetCurrentUhrzeitRec(now);
  // Only the hour is compared with the clock read just before, since minutes and seconds can move
  // on between the two reads.
  const tUhrzeitRec first = t.GetAsUhrzeit();
  EXPECT_EQ(first.Stunde, now.Stunde);
  const tUhrzeitRec noon{0, 0, 30, 12};
  t.SetAsUhrzeit(noon);
  t.RecreateWnd();
  EXPECT_EQ(t.GetAsUhrzeit(), noon);
}

TEST(DateTimeFields, CharactersAndInvalidTexts) {
  TBreloxDateField d;
  // The date field keeps digits and "." and the time field keeps digits and ":", so "a1:2." ends
  // as "12." and "1:2".
  TypeInto(d, "a1:2.");
  EXPECT_EQ(d.text(), "12.");
  TBreloxTimeField t;
  TypeInto(t, "a1:2.");
  EXPECT_EQ(t.text(), "1:2");

  d.setText("99.99.");
  // r starts non-zero, so the zero record read back below comes from the invalid text and not from
  // an untouched record.
  tDatumRec r{1, 1, 1};
  EXPECT_EQ(d.GetValue(&r), kEntryErrorRange);
  EXPECT_EQ(d.GetAsDatum(), tDatumRec{});
  t.setText("99:99");
  EXPECT_EQ(t.GetAsUhrzeit(), tUhrzeitRec{});
}

TEST(DateTimeFields, ZeroDateHiddenWithoutFocus) {
  TBreloxDateField d;
  d.SetAsDatum(tDatumRec{});
  const QString zeroText = d.text();
  // With zdHide the zero date is shown as blanks of the same width, and forcing focus shows the
  // real text again.
  d.ZeroDisplay = zdHide;
  EXPECT_EQ(d.GetDisplayText().trimmed(), "");
  EXPECT_EQ(d.GetDisplayText().size(), zeroText.size());
  d.SetForceFocus(true);
  EXPECT_EQ(d.GetDisplayText(), zeroText);
}

TEST(ZeitField, UnitsAndExactValue) {
  GermanSeparator sep;
  TBreloxZeitField f;
  f.SetZeitformat(zfMin);
  // 150 shown in minutes reads "1,50" and in seconds "90,00", so 100 stored units make one minute
  // and 150 make 90 seconds.
  f.SetAsZeit(150);
  EXPECT_EQ(f.text(), "1,50");
  f.SetZeitformat(zfSek);
  EXPECT_EQ(f.text(), "90,00");
  EXPECT_NEAR(double(f.GetAsZeit()), 150.0, 1e-9);

  f.SetZeitformat(zfStd);
  // 100 units are one minute, which is 1/60 hour and shows as "0,017". Changing the format keeps
  // the exact stored value instead of parsing the rounded text back.
  f.SetAsZeit(100);
  EXPECT_EQ(f.text(), "0,017");
  EXPECT_NEAR(double(f.GetAsZeit()), 100.0, 1e-9);  // not 0.017 * 6000

  // 0,02 hours at 6000 units per hour gives 120.
  TypeInto(f, "0,02");
  EXPECT_NEAR(double(f.GetAsZeit()), 120.0, 1e-9);

  f.SetDataType(ztZeit10);
  EXPECT_TRUE(f.text().isEmpty());
  f.SetZeitformat(zfHM);
  f.SetAsZeit(12.5L);
  long double e = 0;
  // A return of 0 from GetValue is success, and the exact 12.5 comes back.
  EXPECT_EQ(f.GetValue(&e), 0);
  EXPECT_EQ(e, 12.5L);
}

TEST(ZeitField, ErrorCodesAndLengths) {
  GermanSeparator sep;
  TBreloxZeitField f;
  f.RangeLo = 0;
  // With RangeLo 0, "-5" reads as 0 and LastError holds the range error. A second comma instead
  // gives the invalid-number error.
  f.setText("-5");
  EXPECT_EQ(f.GetAsZeit(), 0);
  EXPECT_EQ(f.LastError(), kEntryErrorRange);
  f.setText("1,5,3");
  EXPECT_EQ(f.GetAsZeit(), 0);
  EXPECT_EQ(f.LastError(), kEntryErrorInvalidNum);

  TypeInto(f, "1.5 x");  // "." is not the separator here, letters never enter
  EXPECT_EQ(f.text(), "15 ");

  // A maximum length of 1 is answered with 14. With length 4 at most 2 decimal places are kept,
  // even when 5 are asked for, and with length 3 only 1 is kept.
  f.SetMaxLengthEx(1);
  EXPECT_EQ(f.MaxLengthEx(), 14);
  f.SetMaxLengthEx(4);
  EXPECT_EQ(f.DecimalPlacesEx(), 2);
  f.SetDecimalPlacesEx(5);
  EXPECT_EQ(f.DecimalPlacesEx(), 2);
  f.SetMaxLengthEx(3);
  EXPECT_EQ(f.DecimalPlacesEx(), 1);
}

TEST(AdditionField, FormatsConvertAndRangeIsPerCent) {
  GermanSeparator sep;
  struct Case { uint8_t fmt; const char* text; };
  // The value 15 is a per-cent addition: as a factor it shows 1,15, as a factor per cent 115,00,
  // as an addition 0,15 and as an addition per cent 15,00.
  for (const Case& c : {Case{afFactor, "1,15"}, Case{afFactorPerCent, "115,00"},
                        Case{afAddition, "0,15"}, Case{afAdditionPerCent, "15,00"}}) {
    TBreloxAdditionField f;
    f.SetAdditionFormat(c.fmt);
    const long double v = 15;
    f.SetValue(&v);
    EXPECT_EQ(f.text(), c.text) << int(c.fmt);
  }
  // The default format shows the per-cent addition. Switching the format redraws the text, and
  // GetValue still returns 15.
  TBreloxAdditionField f;
  const long double v = 15;
  f.SetValue(&v);
  EXPECT_EQ(f.text(), "15,00");
  f.SetAdditionFormat(afFactor);
  EXPECT_EQ(f.text(), "1,15");
  long double back = 0;
  EXPECT_EQ(f.GetValue(&back), 0);
  EXPECT_NEAR(double(back), 15.0, 1e-9);

  // RangeLo applies to the per-cent value. Typed as a factor, 0,5 is -50 per cent, which is below
  // 0 and gives the range error.
  f.RangeLo = 0;
  TypeInto(f, "0,5");
  EXPECT_EQ(f.GetValue(&back), kEntryErrorRange);
  // The letter is dropped, and the second comma leaves "1,2," which is no number.
  TypeInto(f, "x1,2,");
  EXPECT_EQ(f.GetValue(&back), kEntryErrorInvalidNum);
}
