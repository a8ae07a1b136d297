/*
 * Checks the three point classes, tMesspunkt, tAkBzmMesspunkt and tTaluMesspunkt: how their
 * constructors mask the AA number and flags, how the interruption mark is split over two bits,
 * which class keeps workers, quantity and marks, and how each stores itself as bytes and loads
 * back. The last test converts any class, or no point at all, into a full point through
 * CreateFrom. Each test runs PrepareOnce first, and some switch access.lgWirktAufTw to change how
 * ratings apply.
 */
#include <gtest/gtest.h>

#include "base/fields/beschreibung.h"
#include "base/fields/datavalue.h"
#include "base/stream/exceptions.h"
#include "common/testsupport.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/zusatzdaten.h"
#include "study/messpunkt.h"
#include "studysupport.h"

using namespace studysupport;

namespace {

struct Messpunkt : ::testing::Test {
  void SetUp() override { PrepareOnce(); }
  TestAccess access;
};

// Adds the bytes and then a closing zero, and hands the text to the point's supplement. Bytes()
// later returns that zero too, so "Hallo" is compared with QByteArray("Hallo", 6).
void SetText(tTaluMesspunkt& p, const QByteArray& text) {
  auto bem = std::make_unique<tBeschreibung>();
  for (char c : text) bem->AddChar(static_cast<uint8_t>(c));
  bem->AddChar(0);  // stored texts end with a zero byte
  p.GetZusatz().SetBem(std::move(bem));
}

}  // namespace

// 0xFFFF becomes 0x3FFF, so the top two bits of the number are cleared. Flag bit 7 is never taken
// from the argument but set from a nonzero LG: 0x1F with LG 95 gives 0x9F, while 0x80 with LG 0
// gives 0x00.
TEST_F(Messpunkt, CreateClearsHighBitsAndDerivesTheOwnRatingBit) {
  const tMesspunkt a(0xFFFF, 1234, 95, 0x1F);
  EXPECT_EQ(a.Nummer, 0x3FFF);
  EXPECT_EQ(a.GetAANr(), 0x3FFF);
  EXPECT_EQ(a.Flags, 0x9F);  // bits 0-4 as given, bit 7 from LG
  EXPECT_TRUE(a.IsLGGesetzt());

  const tMesspunkt b(7, 0, 0, 0x80);
  EXPECT_FALSE(b.IsLGGesetzt());
  EXPECT_EQ(b.Flags, 0x00);

  // The arguments are AA, FZ, LG, flags, AK and BZM; the class sets bit 15 of Nummer, so AA 7 is
  // stored as 0x8007.
  const tAkBzmMesspunkt c(7, 10, 0, 0, 3.0f, 2.5f);
  EXPECT_EQ(c.Nummer, 0x8007);
  EXPECT_EQ(c.GetAANr(), 7);
  EXPECT_EQ(c.GetVerkettung(), 0);
  EXPECT_FLOAT_EQ(c.GetAK(), 3.0f);
  EXPECT_FLOAT_EQ(c.GetBZM(), 2.5f);

  // The arguments are AA, FZ, LG, AK, BZM and remark number; LG 110 sets bit 7, so Flags is 0x80.
  const tTaluMesspunkt d(9, 20, 110, 2.9f, 1.5f, 4);
  EXPECT_EQ(d.Nummer, 0x8009);
  EXPECT_EQ(d.Flags, 0x80);
  EXPECT_EQ(d.AK16, 0);  // the 16-bit workers stay unset in full points
  EXPECT_FLOAT_EQ(d.GetAK(), 2.9f);
  EXPECT_EQ(d.GetBemerkungNr(), 4);
  EXPECT_EQ(d.GetHandeingabeKennung(), 0);
  EXPECT_EQ(d.GetKennung(), 0);
  EXPECT_FALSE(d.GetZusatz().GetBem().HasText());
}

TEST_F(Messpunkt, InterruptionMarks) {
  struct Case {
    uint8_t from, set, mark;
    bool a, b;
  };
  // Each case gives the old mark, the mark set, the mark expected and the two bits. Mark 1 is bit
  // A alone, 2 is bit B alone and 3 is both; setting 7 yields 3, and setting 0 after 3 clears both
  // bits.
  const Case cases[] = {{1, 2, 2, false, true}, {1, 7, 3, true, true}, {3, 0, 0, false, false},
                        {0, 1, 1, true, false}, {2, 3, 3, true, true}};
  for (const Case& c : cases) {
    tAkBzmMesspunkt p(5, 0, 0, 0, 1, 1);
    p.SetUBKennung(c.from);
    p.SetUBKennung(c.set);
    EXPECT_EQ(p.GetUBKennung(), c.mark) << int(c.from) << "->" << int(c.set);
    EXPECT_EQ((p.Flags & kMPFlagUBA) != 0, c.a);
    EXPECT_EQ((p.Nummer & kMPBitUBB) != 0, c.b);
    // Writing bit B into Nummer must leave the AA number and the class bit untouched.
    EXPECT_EQ(p.GetAANr(), 5);
    EXPECT_TRUE(p.Nummer & kMPBitAkBzm);
  }
  EXPECT_EQ(GetUBKennungText(0), "--");
  EXPECT_EQ(GetUBKennungText(1), "UA");
  EXPECT_EQ(GetUBKennungText(2), "UM");
  EXPECT_EQ(GetUBKennungText(3), "UE");
  // Marks above 3 have no text.
  EXPECT_EQ(GetUBKennungText(4), "");
}

TEST_F(Messpunkt, WorkersByClass) {
  tAkBzmMesspunkt a(1, 0, 0, 0, 1, 1);
  a.SetAK(2.9f);
  // AK16 holds whole workers, so 2.9 truncates to 2 and 65535.9 to 65535.
  EXPECT_FLOAT_EQ(a.GetAK(), 2.0f);
  a.SetAK(65535.9f);
  EXPECT_EQ(a.AK16, 65535);
  a.SetAK(-0.5f);  // truncates to 0, which fits
  EXPECT_EQ(a.AK16, 0);
  a.SetAK(7);
  // Outside the 16-bit field: refused, the old value stays (no wrap to 0 or 65535).
  for (float bad : {65536.0f, -1.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_THROW(a.SetAK(bad), ERangeError) << bad;
    EXPECT_EQ(a.AK16, 7);
  }
  // The constructor applies the same range check.
  EXPECT_THROW(tAkBzmMesspunkt(1, 0, 0, 0, 70000.0f, 1), ERangeError);

  tTaluMesspunkt t(1, 0, 0, 1, 1, 0);
  t.SetAK(2.9f);
  // The full point keeps AK as a float with no range limit and never writes AK16.
  EXPECT_FLOAT_EQ(t.GetAK(), 2.9f);
  t.SetAK(70000.0f);
  EXPECT_FLOAT_EQ(t.GetAK(), 70000.0f);
  EXPECT_EQ(t.AK16, 0);

  tMesspunkt m(1, 0, 0, 0);
  m.SetAK(3);
  m.SetBZM(3);
  m.SetBemerkungNr(3);
  // The plain point ignores the setters, and its getters return zero.
  EXPECT_EQ(m.GetAK(), 0.0f);
  EXPECT_EQ(m.GetBZM(), 0.0f);
  EXPECT_EQ(m.GetBemerkungNr(), 0);
}

TEST_F(Messpunkt, FaultMarkAndAbstractOperations) {
  tMesspunkt m(1, 0, 0, 0);
  m.SetKennung(17);
  // The plain point keeps only the flag bit kMPFlagKennung, so 17 reads back as 1.
  EXPECT_EQ(m.GetKennung(), 1);
  EXPECT_EQ(m.Flags, kMPFlagKennung);
  m.SetKennung(0);
  EXPECT_EQ(m.GetKennung(), 0);

  tTaluMesspunkt t(1, 0, 0, 1, 1, 0);
  t.SetKennung(200);
  // The full point keeps the whole value and leaves the flag bit clear.
  EXPECT_EQ(t.GetKennung(), 200);
  EXPECT_EQ(t.Flags & kMPFlagKennung, 0);

  tAkBzmMesspunkt a(1, 0, 0, 0, 1, 1);
  try {
    (void)a.GetHandeingabeKennung();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Aufruf der abstrakten Methode tAkBzmMesspunkt.GetHandeingabeKennung.");
  }
  EXPECT_THROW(a.SetHandeingabeKennung(8), Exception);
  // The plain point has no link field, so setting one throws as well.
  EXPECT_THROW(m.SetVerkettung(2), Exception);
  a.SetVerkettung(4);
  EXPECT_EQ(a.GetVerkettung(), 4);
}

TEST_F(Messpunkt, EffectiveRatingByClass) {
  const tMesspunkt p(1, 0, 120, 0);
  // With lgWirktAufTw off, only classes 0, 1, 4 and 5 use the point's LG of 120; every other class
  // from 0 to 14 gets 100.
  for (int k = 0; k <= 14; ++k) {
    const bool own = k == 0 || k == 1 || k == 4 || k == 5;
    EXPECT_EQ(p.GetEffektivLG(static_cast<uint8_t>(k)), own ? 120 : 100) << k;
  }
  // Switching the setting on adds class 14 to the classes that use the point's own rating, but not
  // class 13.
  access.lgWirktAufTw = true;
  EXPECT_EQ(p.GetEffektivLG(14), 120);
  EXPECT_EQ(p.GetEffektivLG(13), 100);
}

TEST_F(Messpunkt, SectionKey) {
  // The constructor clears the 0x4000 bit, so the key gets AA 5.
  const tTaluMesspunkt p(0x4005, 0, 0, 2.5f, 3.0f, 12);
  tAAKey key;
  p.GetAAKey(key);
  EXPECT_EQ(key.AANr, 5);
  EXPECT_EQ(key.BemerkungNr, 12);
  EXPECT_FLOAT_EQ(key.BZM, 3.0f);
  EXPECT_FLOAT_EQ(key.AK, 2.5f);
}

TEST_F(Messpunkt, LayoutOfThePlainPoint) {
  tMesspunkt p(0x0123, 0x01020304, 95, 0x05);
  p.SetUBKennung(3);
  // The 8 bytes are u16 Nummer, u32 FZ, u8 LG and u8 Flags. Mark 3 adds 0x4000 to the number (bit
  // B) and 0x20 to the flags (bit A), and LG 95 adds 0x80.
  const QByteArray expected = u16(0x4123) + u32(0x01020304) + u8(95) + u8(0x85 | 0x20);
  EXPECT_EQ(StoreBytes(p), expected);
  EXPECT_EQ(expected.size(), 8);

  tTVMemoryStream s;
  s.SetData(expected);
  // kLoading builds an empty point that Load then fills from the stream.
  tMesspunkt back(kLoading);
  back.Load(s);
  EXPECT_EQ(s.Status, 0);
  EXPECT_EQ(StoreBytes(back), expected);
  EXPECT_EQ(back.GetUBKennung(), 3);
  EXPECT_EQ(back.FZ, 0x01020304);
}

TEST_F(Messpunkt, LayoutOfThePointWithWorkers) {
  tAkBzmMesspunkt p(42, -5, 0, 0x03, 3.0f, 1.5f);
  p.SetVerkettung(-2);
  // After the 8 plain bytes come the link as u16 (-2 is 0xFFFE), AK16 and BZM as f32. With LG 0,
  // flag bit 7 stays clear.
  const QByteArray expected =
      u16(0x802A) + u32(-5) + u8(0) + u8(0x03) + u16(0xFFFE) + u16(3) + f32(1.5f);
  EXPECT_EQ(StoreBytes(p), expected);
  EXPECT_EQ(expected.size(), 16);
  tTVMemoryStream s;
  s.SetData(expected);
  tAkBzmMesspunkt back(kLoading);
  back.Load(s);
  EXPECT_EQ(StoreBytes(back), expected);
  EXPECT_EQ(back.GetVerkettung(), -2);
}

TEST_F(Messpunkt, LayoutOfTheFullPoint) {
  tTaluMesspunkt p(7, 300, 105, 2.5f, 4.0f, 9);
  p.SetVerkettung(12);
  p.SetHandeingabeKennung(8);
  p.SetKennung(33);
  p.AK16 = 0x0102;  // as read from a file: kept and written back
  p.SavedEZ = 999;  // transient
  SetText(p, "Hallo");
  const QByteArray supplement = u32(10) + u16(6) + u16(50) + QByteArray("Hallo", 6);
  // The 26 fixed bytes are the 8 plain bytes, then link, AK16, BZM f32, AK f32, remark number,
  // hand-entry kind and Kennung. The supplement starts with its body length, 10 = 2 + 2 + 6.
  const QByteArray expected = u16(0x8007) + u32(300) + u8(105) + u8(0x80) + u16(12) +
                              u16(0x0102) + f32(4.0f) + f32(2.5f) + u16(9) + u16(8) + u16(33) +
                              supplement;
  EXPECT_EQ(StoreBytes(p), expected);
  // PutBytes writes 21003 ahead of the body, and GetAs reads that number to build a
  // tTaluMesspunkt.
  EXPECT_EQ(PutBytes(p), u16(21003) + expected);

  tTVMemoryStream s;
  s.SetData(u16(21003) + expected);
  auto back = s.GetAs<tTaluMesspunkt>();
  ASSERT_TRUE(back);
  EXPECT_EQ(s.Status, 0);
  EXPECT_EQ(StoreBytes(*back), expected);
  // SavedEZ is not part of the stored form, so it loads as 0.
  EXPECT_EQ(back->SavedEZ, 0);
  EXPECT_EQ(back->GetZusatz().GetBem().Bytes(), QByteArray("Hallo", 6));

  // A blank point: 26 bytes and the empty supplement (body length 4: no text, no room).
  const tTaluMesspunkt blank(1, 0, 0, 0, 0, 0);
  EXPECT_EQ(StoreBytes(blank).size(), 26 + 8);
  EXPECT_EQ(StoreBytes(blank).right(8), u32(4) + u16(0) + u16(0));
}

TEST_F(Messpunkt, CreateFromConvertsAnyPoint) {
  // An old point with a rating that is not its own: LG 0 in the full point.
  tAkBzmMesspunkt old(12, 500, 0, 0, 3.0f, 2.0f);
  // LG is set directly, so the own-rating bit stays clear even though LG is nonzero.
  old.LG = 90;
  old.SetUBKennung(2);
  old.SetKennung(1);
  old.SetVerkettung(6);
  auto p = tTaluMesspunkt::CreateFrom(&old, nullptr);
  EXPECT_EQ(p->GetAANr(), 12);
  EXPECT_EQ(p->FZ, 500);
  EXPECT_EQ(p->LG, 0);
  EXPECT_FALSE(p->IsLGGesetzt());
  EXPECT_FLOAT_EQ(p->GetAK(), 3.0f);
  EXPECT_FLOAT_EQ(p->GetBZM(), 2.0f);
  EXPECT_EQ(p->GetUBKennung(), 2);
  EXPECT_EQ(p->GetKennung(), 1);
  EXPECT_EQ(p->GetVerkettung(), 6);
  // A converted point always gets the kKonvertiert input kind unless the source is a full point.
  EXPECT_EQ(p->GetHandeingabeKennung(), kKonvertiert);
  EXPECT_EQ(p->GetBemerkungNr(), 0);

  const tMesspunkt plain(3, 40, 115, 0);
  p = tTaluMesspunkt::CreateFrom(&plain, nullptr);
  EXPECT_EQ(p->LG, 115);
  EXPECT_TRUE(p->IsLGGesetzt());
  // A plain source has no workers, so AK comes over as 0.
  EXPECT_EQ(p->GetAK(), 0.0f);
  EXPECT_EQ(p->GetHandeingabeKennung(), kKonvertiert);

  tTaluMesspunkt full(4, 80, 100, 1.0f, 1.0f, 5);
  full.SetHandeingabeKennung(8);
  SetText(full, "Text");
  p = tTaluMesspunkt::CreateFrom(&full, nullptr);
  EXPECT_EQ(p->GetHandeingabeKennung(), 8);
  EXPECT_EQ(p->GetBemerkungNr(), 5);
  EXPECT_EQ(p->GetZusatz().GetBem().Bytes(), QByteArray("Text", 5));
  // The copy has its own text.
  EXPECT_NE(&p->GetZusatz().GetBem(), &full.GetZusatz().GetBem());

  // With no source, the new point gets AA 1, FZ 0, AK and BZM 1, and LG 100, or StandardLG when
  // settings are given.
  p = tTaluMesspunkt::CreateFrom(nullptr, nullptr);
  EXPECT_EQ(p->GetAANr(), 1);
  EXPECT_EQ(p->FZ, 0);
  EXPECT_EQ(p->LG, 100);
  EXPECT_FLOAT_EQ(p->GetAK(), 1.0f);
  EXPECT_FLOAT_EQ(p->GetBZM(), 1.0f);
  tLGEinstellung settings;
  settings.StandardLG = 125;
  p = tTaluMesspunkt::CreateFrom(nullptr, &settings);
  EXPECT_EQ(p->LG, 125);
}
