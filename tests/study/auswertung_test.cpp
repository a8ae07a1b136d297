/*
 * Checks evaluation records and list-column settings against fixed numbers. It covers the stored
 * form of tAuswertung, the per-class material sums taken from one tZAListe group, and unit
 * conversion and unit names with their error texts. It also covers how tAAListSettings drops
 * enabled columns until they fit the printable width. The AAList tests share the fixture's
 * application printer (client width 1800, or 2890 in the other orientation) and its ',' decimal
 * separator, which GetRestBreiteStr formats with. Every other object is built inside its own test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/text/decimalseparator.h"
#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"
#include "study/aalistsettings.h"
#include "study/auswertung.h"
#include "study/zeiteinheiten.h"
#include "study/auswertungfixture.h"

using namespace studysupport;

TEST_F(Auswertung, StoredFormSkipsTheSetupTimeBeforeAdditions) {
  tAuswertung a;
  float v = 1;
  // Fills the 19 floats with 1..19 in this order, so every stored value tells its field's
  // position; trgOhneZusatz gets 15.
  for (float* f : {&a.tnb, &a.thb, &a.tnu, &a.thu, &a.tw, &a.tg, &a.ter, &a.tvp, &a.tvs, &a.tsonst,
                   &a.tflex, &a.tunbe, &a.te, &a.trg, &a.trgOhneZusatz, &a.tr, &a.SummeN, &a.SummeF,
                   &a.ZyklusEpsilon})
    *f = v++;
  QByteArray expected;
  // The expected run leaves out 15, the trgOhneZusatz slot: 18 floats of 4 bytes give the 72
  // checked next.
  for (int i = 1; i <= 19; ++i)
    if (i != 15) expected += f32(static_cast<float>(i));
  EXPECT_EQ(expected.size(), 72);
  // PutBytes puts the u16 class tag 20001 in front of the field run.
  EXPECT_EQ(PutBytes(a), u16(20001) + expected);

  tTVMemoryStream s;
  // GetAs reads the tag first, then the fields; since trgOhneZusatz has no bytes, trg and tr keep
  // 14 and 16 and trgOhneZusatz comes back 0.
  s.SetData(u16(20001) + expected);
  auto back = s.GetAs<tAuswertung>();
  ASSERT_TRUE(back);
  EXPECT_EQ(s.Status, 0);
  EXPECT_EQ(back->trgOhneZusatz, 0.0f);
  EXPECT_EQ(back->trg, 14.0f);
  EXPECT_EQ(back->tr, 16.0f);
  EXPECT_EQ(back->ZyklusEpsilon, 19.0f);
  // StoreBytes writes no tag, so a default record is just 72 zero bytes.
  EXPECT_EQ(StoreBytes(tAuswertung()), QByteArray(72, 0));
}

TEST_F(Auswertung, MaterialSumsByClass) {
  tZAListe list(true);  // material: AEF 5, AEZ 10, AFH 4, AFT 9, AZ 11, AP 12, AA 14, AS 6, AL 13, NZ 0
  // Group 2 entries get the sums 1..n in list order, so entry n's sum must turn up in the slot of
  // its class.
  for (int n = 1; n <= list.GetCount(2); ++n) list.GetZA(2, n)->Summe = static_cast<float>(n);
  list.AddZA(2, std::make_unique<tZA>(QStringLiteral("X"), 1, QStringLiteral("Klasse 1")));
  list.GetZA(2, 11)->Summe = 1000;  // class 1 has no sum here
  list.AddZA(2, std::make_unique<tZA>(QStringLiteral("Y"), 0x85, QStringLiteral("Bit 7")));
  list.GetZA(2, 12)->Summe = 0.5f;  // counts as class 5
  list.GetZA(0, 1)->Summe = 500;    // another group
  tAuswertungMaterial m;
  // Pre-filled with 99 to show that Fill overwrites every slot instead of adding to it.
  m.Summen.fill(99);
  m.Fill(list);
  // The slots follow the classes 5, 10, 4, 9, 11, 12, 14, 6, 13, 0: slot 0 is AEF's 1 plus Y's
  // 0.5, while X (class 1) and the group-0 entry add nothing.
  EXPECT_EQ(m.Summen, (std::array<float, 10>{1.5f, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // GetSumme looks up by class: class 13 is AL, the ninth entry, so 9; class 1 has no slot and
  // gives 0.
  EXPECT_EQ(m.GetSumme(13), 9.0f);
  EXPECT_EQ(m.GetSumme(1), 0.0f);
}

TEST_F(Auswertung, TimeUnits) {
  struct Case {
    uint16_t unit;
    long double x, expected;
  };
  // Each case pairs a unit with an input and its expected result: unit 0 leaves 123 unchanged,
  // unit 1 turns 100 into 60, and units 2 to 7 turn their inputs into 1.
  for (const Case& c : {Case{0, 123, 123}, Case{1, 100, 60}, Case{2, 100, 1}, Case{3, 6000, 1},
                        Case{4, 60, 1}, Case{5, 60, 1}, Case{6, 60, 1}, Case{7, 600, 1}})
    EXPECT_NEAR(static_cast<double>(ConvertHMValue(c.unit, c.x)), static_cast<double>(c.expected), 1e-12)
        << c.unit;

  // MessageOf switches the debug setting on, so the message ends with the routine name in
  // brackets; 8 is the first unit out of range.
  EXPECT_EQ(MessageOf([] { ConvertHMValue(8, 1); }), "Ungültige Einheit (8) (ConvertHMValue).");
  QString name;
  EXPECT_EQ(MessageOf([&] { GetUnitName(8, false, name); }), "Ungültige Einheit (8) (GetUnitName).");
  // Called directly, after MessageOf has reset the debug setting, the message carries no routine
  // name.
  try {
    ConvertHMValue(8, 1);
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), "Ungültige Einheit (8).");
  }

  // Units 0 and 4 to 7 use one fixed abbreviation for both forms; nullptr marks units 1 to 3,
  // whose names come from the language texts.
  const char* shortNames[] = {"HM", nullptr, nullptr, nullptr, "ZE", "IMin", "h/100", "ZE/1"};
  for (uint16_t unit = 0; unit < 8; ++unit) {
    QString s, l;
    GetUnitName(unit, false, s);
    GetUnitName(unit, true, l);
    if (shortNames[unit]) {
      EXPECT_EQ(s, shortNames[unit]);
      EXPECT_EQ(l, shortNames[unit]);
    } else {
      // Short names start at text 1693 and long names at 2227, offset by the unit; the short one
      // must not be empty and must differ from the long one.
      EXPECT_EQ(s, GetLanguageText(1693 + unit));
      EXPECT_EQ(l, GetLanguageText(2227 + unit));
      EXPECT_FALSE(s.isEmpty());
      EXPECT_NE(s, l);
    }
  }
}

// ---------------------------------------------------------------- list columns

TEST_F(AAList, KeysAndWidths) {
  // A new settings object has orientation 0, two decimal places and no column switched on.
  tAAListSettings s;
  EXPECT_EQ(s.Orientation, 0);
  EXPECT_EQ(s.Kommastellen, 2);
  EXPECT_FALSE(s.HasSpalten());
  // Keys are indexed from 0; index 22 is past the last key (21) and yields an empty string.
  EXPECT_EQ(tAAListSettings::GetSpaltenKey(0), "LfdNr");
  EXPECT_EQ(tAAListSettings::GetSpaltenKey(4), "Ablauftext_Bemerkungen");
  EXPECT_EQ(tAAListSettings::GetSpaltenKey(21), "TR_TE");
  EXPECT_EQ(tAAListSettings::GetSpaltenKey(22), "");
  int total = 0;
  // All widths add up to 2990, more than either printable width, so switching on every column
  // forces columns to be dropped.
  for (int col = 0; col < kAAListSpalten; ++col) total += tAAListSettings::GetSpaltenBreite(col);
  EXPECT_EQ(total, 2990);
  EXPECT_EQ(tAAListSettings::GetSpaltenBreite(3), 210);
  EXPECT_EQ(tAAListSettings::GetSpaltenBreite(5), 80);
}

TEST_F(AAList, FittingDropsColumnsFromTheRight) {
  ASSERT_EQ(printer->GetClientWidth(), 1800);
  tAAListSettings s;
  int changes = 0;
  // OnChange gets the settings object itself; the counter shows one call per switch.
  s.OnChange = [&](tAAListSettings* who) {
    EXPECT_EQ(who, &s);
    ++changes;
  };
  // Columns 3, 4 and 8..21 make 16 switches, hence 16 change events.
  s.SetSpalte(3, true);
  s.SetSpalte(4, true);
  for (int col = 8; col <= 21; ++col) s.SetSpalte(col, true);
  EXPECT_EQ(changes, 16);
  // Their widths add up to 2390, 590 over the printable 1800.
  EXPECT_EQ(s.GetBelegteBreite(), 2390);
  EXPECT_EQ(s.GetDruckbreite(), 1800);
  // CheckBreite returns false when it had to drop columns: it takes them off from the right (21
  // down to 17) until 1700 remain.
  EXPECT_FALSE(s.CheckBreite());
  EXPECT_EQ(s.GetBelegteBreite(), 1700);
  for (int col = 17; col <= 21; ++col) EXPECT_FALSE(s.IsSpalte(col)) << col;
  EXPECT_TRUE(s.IsSpalte(16));
  // The 100 left over prints as "1,00" with the fixture's comma and two places.
  EXPECT_EQ(s.GetRestBreiteStr(), "1,00");
  // Nothing is over any more, so a second check drops nothing and returns true.
  EXPECT_TRUE(s.CheckBreite());

  // Exactly as wide as the page: nothing is dropped.
  tAAListSettings exact;
  // These 13 columns add up to exactly 1800; equality counts as fitting.
  for (int col : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13}) exact.SetSpalte(col, true);
  ASSERT_EQ(exact.GetBelegteBreite(), 1800);
  EXPECT_TRUE(exact.CheckBreite());
  EXPECT_EQ(exact.GetBelegteBreite(), 1800);
  EXPECT_EQ(exact.GetRestBreiteStr(), "0,00");
}

TEST_F(AAList, OrientationDecidesThePrintableWidth) {
  tAAListSettings s;
  // All columns on, 2990 wide.
  for (int col = 0; col < kAAListSpalten; ++col) s.SetSpalte(col, true);
  s.SetOrientation(1);  // the printer stands upright: its client height counts
  // Orientation 1 gives a printable width of 2890.
  EXPECT_EQ(s.GetDruckbreite(), 2890);
  // SetOrientation runs the fitting itself: column 21 alone is dropped, bringing 2990 down under
  // 2890.
  EXPECT_EQ(s.GetBelegteBreite(), 2840);  // 2990 - 150
  EXPECT_FALSE(s.IsSpalte(21));
  s.SetOrientation(1);  // no change, no fitting
  printer->SetOrientation(1);
  // With the printer itself turned to orientation 1, the settings' printable width equals the
  // printer's client width.
  EXPECT_EQ(s.GetDruckbreite(), printer->GetClientWidth());
}

