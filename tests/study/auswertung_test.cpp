#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <memory>

#include "base/decimalseparator.h"
#include "base/exceptions.h"
#include "base/languagetexts.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"
#include "study/aalistsettings.h"
#include "study/auswertung.h"
#include "study/unitcombobox.h"
#include "study/zeiteinheiten.h"
#include "studysupport.h"

using namespace studysupport;

namespace {

struct Auswertung : ::testing::Test {
  void SetUp() override { PrepareOnce(); }
  TestAccess access;
};

// The message of an exception raised by `f`, with the routine name shown.
template <class F>
QString MessageOf(F f) {
  SetDebugSettingSource([] { return true; });
  QString message;
  try {
    f();
  } catch (const Exception& e) {
    message = e.Message();
  }
  SetDebugSettingSource(nullptr);
  return message;
}

}  // namespace

TEST_F(Auswertung, StoredFormSkipsTheSetupTimeBeforeAdditions) {
  tAuswertung a;
  float v = 1;
  for (float* f : {&a.tnb, &a.thb, &a.tnu, &a.thu, &a.tw, &a.tg, &a.ter, &a.tvp, &a.tvs, &a.tsonst,
                   &a.tflex, &a.tunbe, &a.te, &a.trg, &a.trgOhneZusatz, &a.tr, &a.SummeN, &a.SummeF,
                   &a.ZyklusEpsilon})
    *f = v++;
  QByteArray expected;
  for (int i = 1; i <= 19; ++i)
    if (i != 15) expected += f32(static_cast<float>(i));
  EXPECT_EQ(expected.size(), 72);
  EXPECT_EQ(PutBytes(a), u16(20001) + expected);

  tTVMemoryStream s;
  s.SetData(u16(20001) + expected);
  auto back = s.GetAs<tAuswertung>();
  ASSERT_TRUE(back);
  EXPECT_EQ(s.Status, 0);
  EXPECT_EQ(back->trgOhneZusatz, 0.0f);
  EXPECT_EQ(back->trg, 14.0f);
  EXPECT_EQ(back->tr, 16.0f);
  EXPECT_EQ(back->ZyklusEpsilon, 19.0f);
  EXPECT_EQ(StoreBytes(tAuswertung()), QByteArray(72, 0));
}

TEST_F(Auswertung, MaterialSumsByClass) {
  tZAListe list(true);  // material: AEF 5, AEZ 10, AFH 4, AFT 9, AZ 11, AP 12, AA 14, AS 6, AL 13, NZ 0
  for (int n = 1; n <= list.GetCount(2); ++n) list.GetZA(2, n)->Summe = static_cast<float>(n);
  list.AddZA(2, std::make_unique<tZA>(QStringLiteral("X"), 1, QStringLiteral("Klasse 1")));
  list.GetZA(2, 11)->Summe = 1000;  // class 1 has no sum here
  list.AddZA(2, std::make_unique<tZA>(QStringLiteral("Y"), 0x85, QStringLiteral("Bit 7")));
  list.GetZA(2, 12)->Summe = 0.5f;  // counts as class 5
  list.GetZA(0, 1)->Summe = 500;    // another group
  tAuswertungMaterial m;
  m.Summen.fill(99);
  m.Fill(list);
  EXPECT_EQ(m.Summen, (std::array<float, 10>{1.5f, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(m.GetSumme(13), 9.0f);
  EXPECT_EQ(m.GetSumme(1), 0.0f);
}

TEST_F(Auswertung, TimeUnits) {
  struct Case {
    uint16_t unit;
    long double x, expected;
  };
  for (const Case& c : {Case{0, 123, 123}, Case{1, 100, 60}, Case{2, 100, 1}, Case{3, 6000, 1},
                        Case{4, 60, 1}, Case{5, 60, 1}, Case{6, 60, 1}, Case{7, 600, 1}})
    EXPECT_NEAR(static_cast<double>(ConvertHMValue(c.unit, c.x)), static_cast<double>(c.expected), 1e-12)
        << c.unit;

  EXPECT_EQ(MessageOf([] { ConvertHMValue(8, 1); }), "Ungültige Einheit (8) (ConvertHMValue).");
  QString name;
  EXPECT_EQ(MessageOf([&] { GetUnitName(8, false, name); }), "Ungültige Einheit (8) (GetUnitName).");
  try {
    ConvertHMValue(8, 1);
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), "Ungültige Einheit (8).");
  }

  const char* shortNames[] = {"HM", nullptr, nullptr, nullptr, "ZE", "IMin", "h/100", "ZE/1"};
  for (uint16_t unit = 0; unit < 8; ++unit) {
    QString s, l;
    GetUnitName(unit, false, s);
    GetUnitName(unit, true, l);
    if (shortNames[unit]) {
      EXPECT_EQ(s, shortNames[unit]);
      EXPECT_EQ(l, shortNames[unit]);
    } else {
      EXPECT_EQ(s, GetLanguageText(1693 + unit));
      EXPECT_EQ(l, GetLanguageText(2227 + unit));
      EXPECT_FALSE(s.isEmpty());
      EXPECT_NE(s, l);
    }
  }
}

TEST_F(Auswertung, UnitComboBoxes) {
  QComboBox box;
  EXPECT_EQ(GetComboBoxUnit(&box), 0);
  SetComboBoxUnit(&box, 3);  // empty: nothing
  EXPECT_EQ(box.currentIndex(), -1);
  FillComboBoxUnit(&box, true);
  ASSERT_EQ(box.count(), 8);
  QString name;
  GetUnitName(2, true, name);
  EXPECT_EQ(box.itemText(2), name);
  SetComboBoxUnit(&box, 5);
  EXPECT_EQ(GetComboBoxUnit(&box), 5);
  SetComboBoxUnit(&box, 9);
  EXPECT_EQ(box.currentIndex(), 0);
  SetComboBoxUnit(&box, 8);
  EXPECT_EQ(box.currentIndex(), 0);
  FillComboBoxUnit(&box, false);  // appends
  EXPECT_EQ(box.count(), 16);

  EXPECT_EQ(MessageOf([] { FillComboBoxUnit(nullptr, false); }),
            "Ungültige Aufklappliste (FillComboBoxUnit).");
  EXPECT_EQ(MessageOf([] { GetComboBoxUnit(nullptr); }), "Ungültige Aufklappliste (GetComboBoxUnit).");
  EXPECT_EQ(MessageOf([] { SetComboBoxUnit(nullptr, 1); }), "Ungültige Aufklappliste (SetComboBoxUnit).");
  EXPECT_THROW(SetComboBoxUnit(nullptr, 1), EDevException);
}

// ---------------------------------------------------------------- list columns

namespace {

// The application printer: 1880 x 2970 paper with 40 unprintable all round, so the client
// width is 1800 in portrait and 2890 in landscape.
struct AAList : Auswertung {
  void SetUp() override {
    Auswertung::SetUp();
    printer = std::make_unique<tExtendedPrinter>(
        std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(1880, 2970)));
    SetApplicationPrinter(printer.get());
    oldSeparator = DecimalSeparator();
    SetDecimalSeparator(u',');
  }
  void TearDown() override {
    SetApplicationPrinter(nullptr);
    SetDecimalSeparator(oldSeparator);
  }
  QChar oldSeparator;
  std::unique_ptr<tExtendedPrinter> printer;
};

}  // namespace

TEST_F(AAList, KeysAndWidths) {
  tAAListSettings s;
  EXPECT_EQ(s.Orientation, 0);
  EXPECT_EQ(s.Kommastellen, 2);
  EXPECT_FALSE(s.HasSpalten());
  EXPECT_EQ(tAAListSettings::GetSpaltenKey(0), "LfdNr");
  EXPECT_EQ(tAAListSettings::GetSpaltenKey(4), "Ablauftext_Bemerkungen");
  EXPECT_EQ(tAAListSettings::GetSpaltenKey(21), "TR_TE");
  EXPECT_EQ(tAAListSettings::GetSpaltenKey(22), "");
  int total = 0;
  for (int col = 0; col < kAAListSpalten; ++col) total += tAAListSettings::GetSpaltenBreite(col);
  EXPECT_EQ(total, 2990);
  EXPECT_EQ(tAAListSettings::GetSpaltenBreite(3), 210);
  EXPECT_EQ(tAAListSettings::GetSpaltenBreite(5), 80);
}

TEST_F(AAList, FittingDropsColumnsFromTheRight) {
  ASSERT_EQ(printer->GetClientWidth(), 1800);
  tAAListSettings s;
  int changes = 0;
  s.OnChange = [&](tAAListSettings* who) {
    EXPECT_EQ(who, &s);
    ++changes;
  };
  s.SetSpalte(3, true);
  s.SetSpalte(4, true);
  for (int col = 8; col <= 21; ++col) s.SetSpalte(col, true);
  EXPECT_EQ(changes, 16);
  EXPECT_EQ(s.GetBelegteBreite(), 2390);
  EXPECT_EQ(s.GetDruckbreite(), 1800);
  EXPECT_FALSE(s.CheckBreite());
  EXPECT_EQ(s.GetBelegteBreite(), 1700);
  for (int col = 17; col <= 21; ++col) EXPECT_FALSE(s.IsSpalte(col)) << col;
  EXPECT_TRUE(s.IsSpalte(16));
  EXPECT_EQ(s.GetRestBreiteStr(), "1,00");
  EXPECT_TRUE(s.CheckBreite());

  // Exactly as wide as the page: nothing is dropped.
  tAAListSettings exact;
  for (int col : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13}) exact.SetSpalte(col, true);
  ASSERT_EQ(exact.GetBelegteBreite(), 1800);
  EXPECT_TRUE(exact.CheckBreite());
  EXPECT_EQ(exact.GetBelegteBreite(), 1800);
  EXPECT_EQ(exact.GetRestBreiteStr(), "0,00");
}

TEST_F(AAList, OrientationDecidesThePrintableWidth) {
  tAAListSettings s;
  for (int col = 0; col < kAAListSpalten; ++col) s.SetSpalte(col, true);
  s.SetOrientation(1);  // the printer stands upright: its client height counts
  EXPECT_EQ(s.GetDruckbreite(), 2890);
  EXPECT_EQ(s.GetBelegteBreite(), 2840);  // 2990 - 150
  EXPECT_FALSE(s.IsSpalte(21));
  s.SetOrientation(1);  // no change, no fitting
  printer->SetOrientation(1);
  EXPECT_EQ(s.GetDruckbreite(), printer->GetClientWidth());
}

TEST_F(AAList, BoundCheckBoxes) {
  tAAListSettings s;
  s.SetSpalte(4, true);  // 250
  std::array<std::unique_ptr<QCheckBox>, kAAListSpalten> owned;
  std::array<QAbstractButton*, kAAListSpalten> boxes{};
  for (int col = 0; col < kAAListSpalten; ++col) {
    owned[col] = std::make_unique<QCheckBox>();
    boxes[col] = owned[col].get();
  }
  boxes[7] = nullptr;  // unbound column
  s.BindCheckBoxes(boxes);
  EXPECT_TRUE(owned[4]->isChecked());
  EXPECT_FALSE(owned[3]->isChecked());
  for (int col = 0; col < kAAListSpalten; ++col) {
    if (col != 7) {
      EXPECT_TRUE(owned[col]->isEnabled()) << col;
    }
  }

  int changes = 0;
  s.OnChange = [&](tAAListSettings*) { ++changes; };
  // Fill up to 1700: then only columns narrower than 100 can still be added.
  for (int col : {0, 1, 2, 3, 8, 9, 10, 11, 12}) owned[col]->click();  // 250 + 300 + 210 + 720 = 1480
  owned[14]->click();                                                   // 1620
  owned[5]->click();                                                    // 1700
  EXPECT_EQ(changes, 11);
  EXPECT_EQ(s.GetBelegteBreite(), 1700);
  EXPECT_TRUE(s.IsSpalte(14));
  EXPECT_TRUE(owned[14]->isEnabled());   // checked boxes stay enabled
  EXPECT_FALSE(owned[6]->isEnabled());   // 100: 1800 is not less than 1800
  EXPECT_FALSE(owned[13]->isEnabled());  // 120
  owned[5]->click();                     // off again: 1620
  EXPECT_FALSE(s.IsSpalte(5));
  EXPECT_TRUE(owned[6]->isEnabled());
  EXPECT_TRUE(owned[19]->isEnabled());  // 150: 1770

  // A destroyed box counts as unbound; after unbinding, clicks change nothing.
  owned[20].reset();
  s.UpdateEnabled();
  s.UnbindCheckBoxes();
  owned[6]->click();
  EXPECT_FALSE(s.IsSpalte(6));
  EXPECT_EQ(changes, 12);
}
