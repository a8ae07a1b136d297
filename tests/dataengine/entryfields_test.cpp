/*
 * Exercises TBreloxSimpleField, a line edit that converts between its text and a typed value
 * according to its data type. The tests type through real key events, read values back through
 * GetValue and its error codes, and check per-type defaults, range checks, the user validation
 * hook, zero hiding, error painting, the rewrite on focus loss and wheel forwarding. Tests that
 * format decimals switch the process-wide decimal separator to a comma with GermanSeparator, so
 * expected texts such as "1,23" hold whatever the host locale is.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>

#include "base/text/decimalseparator.h"
#include "base/stream/exceptions.h"
#include "base/text/realformats.h"
#include "dataengine/ui/entryfields.h"

namespace {

// The member initialiser saves the separator before the constructor sets the comma, and the
// destructor restores it, so it is reset even when an ASSERT returns from the test early.
struct GermanSeparator {
  QChar old = DecimalSeparator();
  GermanSeparator() { SetDecimalSeparator(u','); }
  ~GermanSeparator() { SetDecimalSeparator(old); }
};

// Clears the field, then sends each character as a key click, so the text passes the field's key
// filtering and sets the modified flag, unlike setText; for example, "2a-5" typed into a byte
// field ends as "25".
void TypeInto(QLineEdit& f, const QString& text) {
  f.selectAll();
  f.del();
  for (QChar c : text)
    QTest::sendKeyEvent(QTest::Click, &f, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

long double ReadExt(TBreloxSimpleField& f, int* code = nullptr) {
  // Starts at -1 so a read that writes nothing is visible; the return code goes to code only when
  // a pointer is given.
  long double v = -1;
  const int c = f.GetValue(&v);
  if (code) *code = c;
  return v;
}

}  // namespace

TEST(SimpleField, ExactValueSurvivesRoundedDisplay) {
  GermanSeparator sep;
  TBreloxSimpleField f;
  ASSERT_EQ(f.DataType(), sftExtended);
  const long double in = 1.23456L;
  // The exact value is kept beside the display: 1.23456 shows with two decimals as "1,23" but
  // reads back unchanged.
  f.SetValue(&in);
  EXPECT_EQ(f.text(), "1,23");
  EXPECT_EQ(ReadExt(f), in);

  // Text that differs from the kept display reads as the new number.
  TypeInto(f, "1,24");
  EXPECT_TRUE(f.isModified());
  EXPECT_DOUBLE_EQ(double(ReadExt(f)), 1.24);

  // Restores the exact value before typing text whose rounding matches it.
  f.SetValue(&in);
  TypeInto(f, "1,230");
  EXPECT_EQ(ReadExt(f), in);  // same rounded text as the kept value
}

TEST(SimpleField, DashOnlyIsUndefinedAndErrorsHaveTheirCodes) {
  GermanSeparator sep;
  TBreloxSimpleField f;
  // A lone "-" is no parse error: it reads as the undefined value with code 0, and writing the
  // undefined value back shows dashes and no digits.
  TypeInto(f, "-");
  int code = -1;
  EXPECT_TRUE(IsUndefinedValue(ReadExt(f, &code)));
  EXPECT_EQ(code, 0);
  const long double undef = GetUndefinedValue();
  f.SetValue(&undef);
  EXPECT_FALSE(f.text().isEmpty());
  EXPECT_TRUE(f.text().contains(u'-'));
  EXPECT_FALSE(f.text().contains(QRegularExpression("[0-9]")));

  f.setText("1,5,3");
  // QLineEdit::setText clears the modified flag, so it is set again to make GetValue parse the
  // text; on an error the target keeps its 7.
  f.setModified(true);
  long double v = 7;
  EXPECT_EQ(f.GetValue(&v), kEntryErrorInvalidNum);
  EXPECT_EQ(v, 7);  // nothing produced on error

  // With the range 0 to 10, both 11 above it and -5 below it give kEntryErrorRange.
  f.RangeLo = 0;
  f.RangeHi = 10;
  f.setText("11");
  EXPECT_EQ(f.GetValue(&v), kEntryErrorRange);
  f.setText("-5");
  EXPECT_EQ(f.GetValue(&v), kEntryErrorRange);

  int seen = 0;
  // The hook gets the code by reference: it sees the range error from "-5", and its 300 becomes
  // GetValue's result.
  f.OnUserValidation = [&](int& c) { seen = c; c = 300; };
  EXPECT_EQ(f.GetValue(&v), 300);
  EXPECT_EQ(seen, kEntryErrorRange);
}

TEST(SimpleField, TypeDefaultsAndLengths) {
  GermanSeparator sep;
  TBreloxSimpleField f;
  // Lengths above 255 are clamped: 300 gives 255.
  f.SetMaxLengthEx(300);
  EXPECT_EQ(f.MaxLengthEx(), 255);

  f.SetDataType(sftDouble);
  // At length 8 a double allows at most 6 decimals, so asking for 9 gives 6.
  f.SetMaxLengthEx(8);
  EXPECT_EQ(f.DecimalsLimit(), 6);
  f.SetDecimalPlacesEx(9);
  EXPECT_EQ(f.DecimalPlacesEx(), 6);

  f.SetDataType(sftExtended);
  const long double in = 3.5L;
  f.SetValue(&in);
  // Switching type resets length, alignment, decimals and picture; switching back to extended
  // yields length 8 and 2 decimals, clears the text and drops the kept exact value 3.5.
  f.SetDataType(sftLongInt);
  EXPECT_EQ(f.MaxLengthEx(), 11);
  EXPECT_TRUE(f.alignment() & Qt::AlignRight);
  EXPECT_EQ(f.DecimalPlacesEx(), 0);
  EXPECT_EQ(f.PictureChar(), u'i');
  f.SetDataType(sftExtended);
  EXPECT_EQ(f.MaxLengthEx(), 8);
  EXPECT_EQ(f.DecimalPlacesEx(), 2);
  EXPECT_TRUE(f.text().isEmpty());
  EXPECT_EQ(ReadExt(f), 0);  // the old exact value is gone

  // Each row gives a type's default length, picture character and whether it aligns right; the
  // type number is printed when a row fails.
  struct Case { tSimpleDataType t; int len; QChar pic; bool right; };
  for (const Case& c : {Case{sftString, 15, u'X', false}, Case{sftChar, 1, u'X', false},
                        Case{sftBoolean, 1, u'B', false}, Case{sftWord, 5, u'9', true},
                        Case{sftByte, 3, u'9', true}, Case{sftComp, 14, u'i', true},
                        Case{sftSingle, 8, u'E', true}}) {
    f.SetDataType(c.t);
    EXPECT_EQ(f.MaxLengthEx(), c.len) << int(c.t);
    EXPECT_EQ(f.PictureChar(), c.pic) << int(c.t);
    EXPECT_EQ(bool(f.alignment() & Qt::AlignRight), c.right) << int(c.t);
  }
}

TEST(SimpleField, IntegerTypesUsePlainTransferAndPicture) {
  // No separator guard here: byte and string values involve no decimals.
  TBreloxSimpleField f;
  f.SetDataType(sftByte);
  const uint8_t b = 200;
  f.SetValue(&b);
  EXPECT_EQ(f.text(), "200");
  TypeInto(f, "2a-5");  // letters and "-" are refused by picture 9
  EXPECT_EQ(f.text(), "25");
  uint8_t out = 0;
  EXPECT_EQ(f.GetValue(&out), 0);
  EXPECT_EQ(out, 25);
  // "300" parses but lies outside a byte's 0 to 255 range.
  f.setText("300");
  EXPECT_EQ(f.GetValue(&out), kEntryErrorRange);
  f.SetDataType(sftString);
  // Non-ASCII text passes through the string type unchanged.
  const QString s = QStringLiteral("Größe");
  f.SetValue(&s);
  QString back;
  EXPECT_EQ(f.GetValue(&back), 0);
  EXPECT_EQ(back, s);
}

TEST(SimpleField, ZeroDisplayHidesZeroWithoutFocus) {
  GermanSeparator sep;
  TBreloxSimpleField f;
  const long double zero = 0;
  f.SetValue(&zero);
  EXPECT_EQ(f.GetDisplayText(), f.text());
  // With zdHide the display text is blank while the field lacks focus; SetForceFocus makes it show
  // the real text again.
  f.ZeroDisplay = zdHide;
  EXPECT_EQ(f.GetDisplayText().trimmed(), "");
  f.SetForceFocus(true);
  EXPECT_EQ(f.GetDisplayText(), f.text());
}

TEST(SimpleField, ShowErrorPaintsRedErrorText) {
  TBreloxSimpleField f;
  f.resize(120, 24);
  f.SetError("Fehler");
  f.SetShowError(true);
  QImage img(f.size(), QImage::Format_ARGB32);
  f.render(&img);
  // Counts strongly red pixels (red above 200, green and blue below 80); more than 5 means the
  // error text was drawn.
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
    }
  EXPECT_GT(red, 5);
  // Valid field: the background is the field colour, in the error state the error colour.
  EXPECT_EQ(img.pixelColor(img.width() - 3, img.height() / 2), f.palette().color(QPalette::Base));
  f.ErrorState = true;
  f.render(&img);
  EXPECT_NE(img.pixelColor(img.width() - 3, img.height() / 2), f.palette().color(QPalette::Base));
  f.SetShowError(false);
  f.render(&img);
  // With the error display off, no strongly red pixel may remain.
  red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
    }
  EXPECT_EQ(red, 0);
  // Painting the error without a target throws.
  EXPECT_THROW(PaintErrorEF("x", nullptr, 0), Exception);
}

TEST(SimpleField, LeavingTheFieldRewritesItInNormalFormOrReportsTheError) {
  GermanSeparator sep;
  TBreloxSimpleField f;
  int reported = 0;
  f.OnError = [&](int code) { reported = code; };
  // Leaving the field rewrites a valid "2,5" in normal form with two decimals, "2,50", and OnError
  // stays silent.
  TypeInto(f, "2,5");
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&f, &out);
  EXPECT_EQ(f.text(), "2,50");
  EXPECT_EQ(reported, 0);
  EXPECT_DOUBLE_EQ(double(ReadExt(f)), 2.5);
  // A trailing separator makes the number invalid: losing focus reports kEntryErrorInvalidNum
  // through OnError and sets ErrorState.
  f.setText("2,5,");
  QApplication::sendEvent(&f, &out);
  EXPECT_EQ(reported, kEntryErrorInvalidNum);
  EXPECT_TRUE(f.ErrorState);
}

TEST(SimpleField, WheelGoesToTheWheelEventOnly) {
  TBreloxSimpleField f;
  const long double in = 5;
  f.SetValue(&in);
  int delta = 0;
  // The wheel's angle delta of 120, one notch, reaches OnMouseWheel as given, and the field's
  // value does not change.
  f.OnMouseWheel = [&](Qt::KeyboardModifiers, int d, QPoint) { delta = d; };
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&f, &wheel);
  EXPECT_EQ(delta, 120);
  EXPECT_EQ(ReadExt(f), in);  // the value does not step
}
