/*
 * Tests for tIntegerRange: parsing semicolon-separated texts of single values and from-to ranges
 * with an optional bracketed suffix, checking membership, giving back each parsed item's text, and
 * the messages thrown for malformed sections. ErrorOf parses a text into a fresh range and returns
 * the thrown message, or an empty string when parsing succeeds, so each error case can be compared
 * whole.
 */
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "base/collections/range.h"

namespace {

QString ErrorOf(const QString& text) {
  tIntegerRange r;
  try {
    r.SetAsString(text);
  } catch (const Exception& e) {
    return e.Message();
  }
  return QString();
}

TEST(IntegerRange, ContainsWithOptions) {
  struct Case {
    const char* text;
    std::vector<int32_t> in;
    std::vector<int32_t> out;
  };
  // Each case lists values that must be inside and values that must be outside. "5-3" shows that a
  // reversed range holds nothing, and ";;7;;" shows that empty sections are passed over instead of
  // being rejected.
  const Case cases[] = {
      {"1-5;7", {1, 2, 3, 4, 5, 7}, {0, 6, 8}},
      {"1-9(u)", {1, 3, 9}, {2, 4, 10}},
      {"2-8 (G)", {2, 4, 8}, {3, 5, 9}},  // the suffix is compared in lower case
      {"5-3", {}, {3, 4, 5}},
      {"", {}, {0, 1}},
      {";;7;;", {7}, {6, 8}},
      {" 10 - 20 (g) ", {10, 20}, {11, 9, 22}},
  };
  for (const auto& c : cases) {
    tIntegerRange r;
    r.SetAsString(QString::fromLatin1(c.text));
    for (int32_t v : c.in) EXPECT_TRUE(r.Contains(v)) << c.text << " " << v;
    for (int32_t v : c.out) EXPECT_FALSE(r.Contains(v)) << c.text << " " << v;
  }
  // Empty sections create no item, so only the 7 becomes an item, and it is a tSimpleIntegerItem.
  // Indexes past either end, 1 and -1, give nullptr instead of throwing.
  tIntegerRange r;
  r.SetAsString(QStringLiteral(";;7;;"));
  ASSERT_EQ(r.GetCount(), 1);
  QString s;
  r.GetItem(0)->GetAsString(s);
  EXPECT_EQ(s, QStringLiteral("7"));
  EXPECT_EQ(r.GetItem(1), nullptr);
  EXPECT_EQ(r.GetItem(-1), nullptr);
  EXPECT_TRUE(dynamic_cast<tSimpleIntegerItem*>(r.GetItem(0)));
}

TEST(IntegerRange, TextsOfItems) {
  tIntegerRange r;
  // Spaces are dropped and the suffix is lower-cased in each item's text, so joining the item
  // texts with the range's separator gives the compact form below.
  r.SetAsString(QStringLiteral("1-9(U); 2-8(g); 4-6; 12"));
  QStringList texts;
  for (int i = 0; i < r.GetCount(); ++i) {
    QString s;
    r.GetItem(i)->GetAsString(s);
    texts << s;
  }
  EXPECT_EQ(texts.join(r.GetSeparator()), QStringLiteral("1-9(u);2-8(g);4-6;12"));
  // Digits pads both ends to three places, so 1-9 becomes 001-009 and the suffix is unchanged.
  r.Digits = 3;
  QString s;
  r.GetItem(0)->GetAsString(s);
  EXPECT_EQ(s, QStringLiteral("001-009(u)"));
  // An item built directly with option 3 passes construction; the bad option only shows when its
  // text is requested.
  tIntegerItem bad(&r, 1, 2, 3);
  try {
    bad.GetAsString(s);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültige Option (3)"))) << e.Message().toStdString();
  }
}

TEST(IntegerRange, Errors) {
  EXPECT_EQ(ErrorOf(QStringLiteral("-5")), QStringLiteral("Der Abschnitt \"-5\" ist kein gültiger Bereich."));
  EXPECT_EQ(ErrorOf(QStringLiteral("3-")), QStringLiteral("Der Abschnitt \"3-\" ist kein gültiger Bereich."));
  EXPECT_EQ(ErrorOf(QStringLiteral("1-x")),
            QStringLiteral("Der Abschnitt \"1-x\" konnte nicht als Bereich ausgewertet werden.\r"
                           "'x' ist kein gültiger Integerwert."));
  EXPECT_EQ(ErrorOf(QStringLiteral("1;abc")),
            QStringLiteral("Der Abschnitt \"abc\" konnte nicht als Einzelwert ausgewertet werden.\r"
                           "'abc' ist kein gültiger Integerwert."));
  // Spaces inside the brackets are refused, although spaces around the numbers and the dash are
  // accepted.
  EXPECT_TRUE(ErrorOf(QStringLiteral("10-20( g )")).startsWith(QStringLiteral("Der Abschnitt \"10-20( g )\" konnte nicht")));
  // Items made before the failure stay.
  tIntegerRange r;
  // Parsing stops at the first bad section without undoing earlier work: 1 and 2-3 come before x,
  // so the count is 2 and 3 is still contained.
  EXPECT_THROW(r.SetAsString(QStringLiteral("1;2-3;x;4")), Exception);
  EXPECT_EQ(r.GetCount(), 2);
  EXPECT_TRUE(r.Contains(3));
  // A nil range instance.
  try {
    tSimpleIntegerItem item(nullptr, 1);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültige Bereichsinstanz")));
  }
  // Both item kinds check the range pointer in the constructor and throw EDevException for null.
  EXPECT_THROW(tIntegerItem(nullptr, 1, 2, 0), EDevException);
  tRangeItem base;
  QString s;
  try {
    base.GetAsString(s);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Aufruf der abstrakten Methode tRangeItem.GetAsString"));
  }
  // A plain tRange throws even for a valid single value, so parsing depends on the tIntegerRange
  // type.
  tRange plain;
  EXPECT_THROW(plain.SetAsString(QStringLiteral("1")), Exception);
}

}  // namespace
