/*
 * Tests the Transfer*Data functions that copy values between tDataValue objects and editor
 * widgets: with the last flag true the value is written into the widget, and with false the
 * widget's content is read back into the value. It covers text, number, date, time, addition,
 * time-kind combo, checkbox, memo, date-time and media-item transfers. It checks what stays when
 * text does not parse, and which exceptions mismatched types or null arguments raise. Zeitarten is
 * a fixed three-entry source that is installed globally with SetZeitartAccess for the combo test
 * and removed again at its end.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>

#include "base/text/decimalseparator.h"
#include "base/stream/exceptions.h"
#include "dataengine/ui/datetimefields.h"
#include "dataengine/ui/entrytransfers.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/ui/unitfields.h"
#include "media/mediaitem.h"
#include "media/ui/mediapanel.h"

namespace {

// Sets the comma as decimal separator for one test and restores the previous one on destruction.
struct GermanSeparator {
  QChar old = DecimalSeparator();
  GermanSeparator() { SetDecimalSeparator(u','); }
  ~GermanSeparator() { SetDecimalSeparator(old); }
};

// Answers three entries for every kind, each code and name carrying its number n; FindCode always
// answers 0.
class Zeitarten : public tZeitartAccess {
 public:
  int GetCount(uint8_t) const override { return 3; }
  QString GetCode(uint8_t, int n) const override { return QStringLiteral("Z%1").arg(n); }
  QString GetName(uint8_t, int n) const override { return QStringLiteral("Zeitart %1").arg(n); }
  int FindCode(uint8_t, const QString&) const override { return 0; }
};

}  // namespace

TEST(EntryTransfers, TextsAndNumbers) {
  TBreloxSimpleField f;
  f.SetDataType(sftString);
  tDataValue s(dtShortString);
  s.Set(QStringLiteral("Prüfung"));
  TransferStrData(&f, &s, false, dtShortString, true);
  EXPECT_EQ(f.text(), QStringLiteral("Prüfung"));
  // Reading trims trailing spaces: "Maß   " stores "Maß".
  f.setText(QStringLiteral("Maß   "));
  TransferStrData(&f, &s, false, dtShortString, false);
  EXPECT_EQ(s.Get<QString>(), QStringLiteral("Maß"));
  // A data type other than the string type, a null widget or a null value each throws
  // EDevException.
  EXPECT_THROW(TransferStrData(&f, &s, false, dtInt32, false), EDevException);
  EXPECT_THROW(TransferStrData(nullptr, &s, false, dtShortString, false), EDevException);
  EXPECT_THROW(TransferStrData(&f, nullptr, false, dtShortString, false), EDevException);

  tDataValue i(dtInt32);
  i.Set(int32_t{-1234});
  f.SetDataType(sftLongInt);
  TransferNumData(&f, &i, false, dtInt32, true);
  EXPECT_EQ(f.text(), "-1234");
  f.setText("77");
  TransferNumData(&f, &i, false, dtInt32, false);
  EXPECT_EQ(i.Get<int32_t>(), 77);
  f.setText("x");  // does not validate: the value keeps its content
  TransferNumData(&f, &i, false, dtInt32, false);
  EXPECT_EQ(i.Get<int32_t>(), 77);

  GermanSeparator sep;
  tDataValue d(dtDouble);
  d.Set(2.5);
  f.SetDataType(sftDouble);
  // 2.5 shows with the comma and two decimals, "2,50".
  TransferNumData(&f, &d, false, dtDouble, true);
  EXPECT_EQ(f.text(), "2,50");
  f.setText("3,25");
  // setText clears Qt's modified flag; it is set again so the typed 3,25 is read.
  f.setModified(true);
  TransferNumData(&f, &d, false, dtDouble, false);
  EXPECT_DOUBLE_EQ(d.Get<double>(), 3.25);
}

TEST(EntryTransfers, TimeValues) {
  GermanSeparator sep;
  TBreloxDateField df;
  tDataValue date(dtDatum);
  date.Set(tDatumRec{24, 12, 2020});
  TransferDateData(&df, &date, false, true);
  df.setText("bad");
  TransferDateData(&df, &date, false, false);
  EXPECT_EQ(date.Get<tDatumRec>(), tDatumRec{});  // an invalid text reads as the zero date

  TBreloxZeitField zf;
  // In the minute format the stored value is 100 times the shown number: 250 shows as "2,50", and
  // a typed 3 stores 300.
  zf.SetZeitformat(zfMin);
  tDataValue z(dtZeit8);
  z.Set(250.0);
  TransferZeitData(&zf, &z, false, dtZeit8, true);
  EXPECT_EQ(zf.text(), "2,50");
  zf.setText("1,5,");
  TransferZeitData(&zf, &z, false, dtZeit8, false);
  EXPECT_DOUBLE_EQ(z.Get<double>(), 250.0);  // kept
  zf.setText("3");
  zf.setModified(true);
  TransferZeitData(&zf, &z, false, dtZeit8, false);
  EXPECT_DOUBLE_EQ(z.Get<double>(), 300.0);

  TBreloxAdditionField af;
  // In factor format an addition of 20 shows as the factor 1 + 20/100 = "1,20".
  af.SetAdditionFormat(afFactor);
  tDataValue a(dtAddition);
  a.Set(20.0L);
  TransferAdditionData(&af, &a, false, true);
  EXPECT_EQ(af.text(), "1,20");
}

TEST(EntryTransfers, TimeKindComboAndOtherControls) {
  Zeitarten za;
  SetZeitartAccess(&za);
  QComboBox box;
  // Items are "code\tname" for entries 1 to 3, so item 1 holds entry 2; GetZAItemObject maps index
  // 2 to 3 and index 3, past the end, to 19, and the unknown 9 gives index 0.
  FillZAStrings(&box, 0, true);
  ASSERT_EQ(box.count(), 3);
  EXPECT_EQ(box.itemText(1), QStringLiteral("Z2\tZeitart 2"));
  EXPECT_EQ(GetZAItemObject(&box, 2), 3);
  EXPECT_EQ(GetZAItemObject(&box, 3), 19);
  EXPECT_EQ(IndexOfZAItemObject(&box, 9), 0);
  tDataValue z(dtZeitart);
  z.Set(uint8_t{3});
  // Kind 3 selects index 2; with no selection (-1) the read stores 19.
  TransferZAData(&box, &z, false, true);
  EXPECT_EQ(box.currentIndex(), 2);
  box.setCurrentIndex(-1);
  TransferZAData(&box, &z, false, false);
  EXPECT_EQ(z.Get<uint8_t>(), 19);
  // Unregisters the local source before it goes out of scope.
  SetZeitartAccess(nullptr);

  QCheckBox cb;
  tDataValue b(dtBoolean);
  b.Set(uint8_t{1});
  TransferBooleanData(&cb, &b, false, true);
  EXPECT_TRUE(cb.isChecked());
  QPlainTextEdit memo;
  // Trailing spaces go, while the inner line break stays.
  memo.setPlainText(QStringLiteral("Zeile 1\nZeile 2  "));
  tDataValue t(dtFliesstext);
  TransferFliesstextData(&memo, &t, false, false);
  EXPECT_EQ(t.Get<QString>(), QStringLiteral("Zeile 1\nZeile 2"));
}

TEST(EntryTransfers, DateTimeGoesAsText) {
  TBreloxSimpleField f;
  f.SetDataType(sftString);
  tDataValue v(dtDateTime);
  v.Set(45000.5);
  // The number is written as formatted text and parsed back to within 1e-3.
  TransferDateTimeData(&f, &v, false, true);
  const QString shown = f.text();
  EXPECT_FALSE(shown.isEmpty());
  tDataValue back(dtDateTime);
  TransferDateTimeData(&f, &back, false, false);
  EXPECT_NEAR(back.Get<double>(), 45000.5, 1e-3);
  f.setText(QStringLiteral("kein Datum"));
  TransferDateTimeData(&f, &back, false, false);
  EXPECT_NEAR(back.Get<double>(), 45000.5, 1e-3);  // unparsable text leaves the value
}

TEST(EntryTransfers, MediaItemsGoToThePanelAndBack) {
  TMediaPanel panel;
  tMediaItems list;
  tDataValue v(dtMediaItems);
  TransferMediaItemsData(&panel, &v, false, true);  // nil before reading: no list
  EXPECT_EQ(panel.GetMediaItems(), nullptr);
  EXPECT_EQ(panel.Caption(), QStringLiteral("(keine Einträge)"));
  tMediaItems* ref = &list;
  // The value carries the list's address: the panel and the value read back give the same pointer,
  // not a copy.
  v.Set(ref);
  TransferMediaItemsData(&panel, &v, false, true);
  EXPECT_EQ(panel.GetMediaItems(), &list);
  tDataValue back(dtMediaItems);
  TransferMediaItemsData(&panel, &back, false, false);
  EXPECT_EQ(back.Get<tMediaItems*>(), &list);
  // Returns the message of a thrown Exception, or an empty string when nothing is thrown.
  const auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_EQ(message([&] { TransferMediaItemsData(nullptr, &v, false, true); }), QStringLiteral("Ungültiger Editor."));
  EXPECT_EQ(message([&] { TransferMediaItemsData(&panel, nullptr, false, false); }),
            QStringLiteral("Ungültiges Datenwert-Objekt."));
  // Detaches the panel from the list, which is destroyed before the panel because it is declared
  // after it.
  panel.SetMediaItems(nullptr);
}
