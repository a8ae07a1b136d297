/*
 * Checks the study parameter records tGrundwerte, tLGEinstellung, tZusatzDaten,
 * tZusatzAAErgaenzung and tEinstKalk against fixed hex images of their stored and transfer forms,
 * against their preset rules and against the loading of their default files. Each test builds a
 * record, writes it with StoreBytes, PutBytes or a tTVMemoryStream, compares the hex text with an
 * expected image and reads the bytes back where a round trip is claimed. The fixture sets the test
 * application's exe path to a fresh temporary folder. That is where LoadDefaultGrundwerte and
 * LoadDefaultLGEinstellung look for TALU.ZS and TALU.LG, so each test writes its own versions of
 * those files. Presets are chosen through the variant1, variant2 and variant3 flags of the
 * fixture's app. Messages raised by the loaders are collected and fetched with TakeMessages.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "base/settings/breloxinifile.h"
#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "masterdata/einstkalk.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/zusatzdaten.h"
#include "masterdatasupport.h"

using namespace masterdatasupport;
using testsupport::fromHex;
using testsupport::hex;

namespace {

struct StudyParameters : ::testing::Test {
  // The fixture's own TakeMessages call empties what earlier tests left, so each test sees only
  // the messages it caused.
  void SetUp() override {
    PrepareOnce();
    TakeMessages();
    // The path must end in a slash because file() appends the bare name to it.
    app.exePath = tmp.path() + u'/';
  }
  // Builds a path inside the temporary folder, e.g. file("TALU.ZS") is the exe path followed by
  // TALU.ZS.
  QString file(const char* name) const { return app.exePath + QString::fromLatin1(name); }
  QTemporaryDir tmp;
  TestApp app;
};

// Stored image of a default-constructed tGrundwerte. It is reused as the tail of the transfer form
// and as the expected result wherever a load must leave the defaults untouched.
constexpr const char* kNewGrundwerte = "00 00 0D 00 00 00 00 00 00 00 01 00 00 00 64 00 01 00 00 00 80 3F";

}  // namespace

TEST_F(StudyParameters, GrundwerteStoredFormAndTransferForm) {
  const tGrundwerte g;
  EXPECT_EQ(hex(StoreBytes(g)), QString::fromLatin1(kNewGrundwerte));
  tTVMemoryStream t;
  g.StoreTransfer(t);
  // The transfer form is the stored form with an eight-byte prefix in front of it.
  EXPECT_EQ(hex(t.Data()), QStringLiteral("22 4E 01 00 16 00 00 00 ") + QString::fromLatin1(kNewGrundwerte));

  // Every field is given a non-default value so that a lost or misplaced field would change the
  // image.
  tGrundwerte other;
  other.Wert0 = 0x0102;
  other.Modus = 2;
  other.Byte0 = 3;
  other.Byte2 = 3;
  // Both setters work on bit fields, Flags and Optionen; the next test checks their values.
  other.SetOhneEpsilon(true);
  other.SetOptionBit3(true);
  other.MengeVorgabe = 2.5f;
  tTVMemoryStream s;
  s.Put(&other);
  EXPECT_EQ(hex(s.Data()), QStringLiteral("22 4E 02 01 0D 00 02 00 03 00 03 01 01 00 08 00 64 00 01 00 00 00 20 40"));
  // The stream must be rewound before it can be read back from its start.
  s.SetPosition(0);
  // GetAs gives nullptr when the read fails, which the ASSERT_NE guards against before
  // dereferencing.
  auto back = s.GetAs<tGrundwerte>();
  ASSERT_NE(back, nullptr);
  // Comparing the stored images checks every stored field at once instead of one by one.
  EXPECT_EQ(hex(StoreBytes(*back)), hex(StoreBytes(other)));
  tGrundwerte copy;
  copy.Assign(other);
  EXPECT_EQ(hex(StoreBytes(copy)), hex(StoreBytes(other)));
}

TEST_F(StudyParameters, GrundwerteBitsAndCheckZAKlasse) {
  tGrundwerte g;
  g.SetOptionBit2(true);
  EXPECT_TRUE(g.GetOptionBit2());
  // Option bit 2 is the value 4 in Optionen.
  EXPECT_EQ(g.Optionen, 4);
  // In mode 0 even class 9 is refused, although bit 2 is set.
  EXPECT_FALSE(g.CheckZAKlasse(9));  // mode 0
  g.Modus = 2;
  // In mode 2 with bit 2 set, exactly the classes 4, 5, 9, 10 and 14 of the range 0 to 14 are
  // accepted.
  for (int k = 0; k <= 14; ++k)
    EXPECT_EQ(g.CheckZAKlasse(static_cast<uint8_t>(k)), k == 4 || k == 5 || k == 9 || k == 10 || k == 14) << k;
  g.SetOptionBit2(false);
  // Once bit 2 is cleared, class 9 fails again, so the accepted classes need both mode 2 and bit
  // 2.
  EXPECT_FALSE(g.CheckZAKlasse(9));
  g.SetOhneEpsilon(true);
  // The epsilon switch is bit value 1 of Flags, and clearing it brings Flags back to 0.
  EXPECT_EQ(g.Flags, 1);
  g.SetOhneEpsilon(false);
  EXPECT_EQ(g.Flags, 0);
  // Preset 2 switches the epsilon statistics off in new values.
  app.variant2 = true;
  // The preset takes effect when the object is constructed, so the flag has to be set before
  // tGrundwerte() is built.
  EXPECT_TRUE(tGrundwerte().GetOhneEpsilon());
}

TEST_F(StudyParameters, LGEinstellungTransferFormAndPresets) {
  const tLGEinstellung lg;
  tTVMemoryStream t;
  lg.StoreTransfer(t);
  // The transfer form of a default tLGEinstellung; its last five bytes are the same as the stored
  // image checked in the defaults test.
  EXPECT_EQ(hex(t.Data()), QStringLiteral("23 4E 01 00 05 00 00 00 64 01 00 02 00"));

  // Preset 3: only fill modes 3 and 5, variant 2.
  app.variant3 = true;
  tLGEinstellung p3;
  EXPECT_EQ(p3.AuffuellModus, 5);
  EXPECT_EQ(p3.AuffuellVariante, 2);
  // Mode 4 is not one of the modes preset 3 allows, so the call leaves 5 in place.
  p3.SetAuffuellModus(4);
  EXPECT_EQ(p3.AuffuellModus, 5);
  p3.SetAuffuellModus(3);
  EXPECT_EQ(p3.AuffuellModus, 3);
  // Under preset 3 the call reports true, yet the variant stays 2.
  EXPECT_TRUE(p3.SetAuffuellVariante(1));
  EXPECT_EQ(p3.AuffuellVariante, 2);
  tTVMemoryStream s;
  // Two records lie back to back in one stream; the second GetAs continues where the first read
  // stopped.
  s.SetData(fromHex("23 4E 6E 06 00 00 00 23 4E 6E 03 00 01 00"));
  auto loaded = s.GetAs<tLGEinstellung>();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->StandardLG, 110);
  // While loading, preset 3 turns the first record's mode into 5 and its variant into 2.
  EXPECT_EQ(loaded->AuffuellModus, 5);
  EXPECT_EQ(loaded->AuffuellVariante, 2);
  auto loaded3 = s.GetAs<tLGEinstellung>();
  EXPECT_EQ(loaded3->AuffuellModus, 3);  // 3 stays without force
  app.variant3 = false;

  // Preset 1 fixes 130 / 4 / 0.
  app.variant1 = true;
  tLGEinstellung p1;
  EXPECT_EQ(p1.StandardLG, 130);
  EXPECT_EQ(p1.AuffuellModus, 4);
  EXPECT_EQ(p1.AuffuellVariante, 0);
  // Under preset 1 each setter returns true. The stored image after Assign shows that the preset
  // values remain.
  EXPECT_TRUE(p1.SetStandardLG(90));
  p1.SetAuffuellModus(1);
  EXPECT_TRUE(p1.SetAuffuellVariante(3));
  tLGEinstellung other;
  other.StandardLG = 99;
  // Assign does not bring the other record's StandardLG of 99 past preset 1.
  p1.Assign(other);
  // This image equals the one the defaults test expects from loading under preset 1.
  EXPECT_EQ(hex(StoreBytes(p1)), QStringLiteral("82 04 00 00 00"));
  app.variant1 = false;

  // With no preset active the setters return false, and the stored image holds exactly the values
  // just set.
  tLGEinstellung free;
  EXPECT_FALSE(free.SetStandardLG(90));
  free.SetAuffuellModus(6);
  EXPECT_FALSE(free.SetAuffuellVariante(3));
  EXPECT_EQ(hex(StoreBytes(free)), QStringLiteral("5A 06 00 03 00"));
}

TEST_F(StudyParameters, AuffuellenModusTexts) {
  QString t;
  // With the first flag set, text 1396 and a space are put in front of the mode's plain text,
  // which for mode 0 is text 1404.
  GetLGAuffuellenModusText(0, true, false, t);
  EXPECT_EQ(t, GetLanguageText(1396) + u' ' + GetLanguageText(1404));
  // Modes 0 to 6 each map to two language-text ranges of seven: the second flag chooses 1397 plus
  // the mode or 1404 plus the mode.
  for (uint16_t m = 0; m <= 6; ++m) {
    GetLGAuffuellenModusText(m, false, true, t);
    EXPECT_EQ(t, GetLanguageText(1397 + m));
    EXPECT_FALSE(t.isEmpty());
    GetLGAuffuellenModusText(m, false, false, t);
    EXPECT_EQ(t, GetLanguageText(1404 + m));
  }
  try {
    // Mode 7 lies outside 0 to 6 and raises EDevException with a message that names the mode.
    GetLGAuffuellenModusText(7, true, true, t);
    FAIL() << "no exception";
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültiger Auffüllmodus (7)."));
  }
}

TEST_F(StudyParameters, DefaultsFilesMissingPresentAndDamaged) {
  // Missing: the built-in defaults stay, nothing is shown.
  tGrundwerte g;
  tLGEinstellung lg;
  // Neither file exists yet, so both loaders keep the constructor values and raise no message.
  LoadDefaultGrundwerte(&g);
  LoadDefaultLGEinstellung(&lg);
  EXPECT_EQ(hex(StoreBytes(g)), QString::fromLatin1(kNewGrundwerte));
  EXPECT_EQ(hex(StoreBytes(lg)), QStringLiteral("64 01 00 02 00"));
  EXPECT_TRUE(TakeMessages().isEmpty());

  // Present.
  const QByteArray zs = fromHex("01 00 0E 00 02 00 01 01 02 01 00 00 04 00 65 00 03 00 00 00 00 40");
  WriteFile(file("TALU.ZS"), zs);
  WriteFile(file("TALU.LG"), fromHex("6E 04 00 01 00"));
  LoadDefaultGrundwerte(&g);
  LoadDefaultLGEinstellung(&lg);
  // The loaded record's stored image is byte for byte the file, so TALU.ZS holds the plain stored
  // form without the transfer prefix.
  EXPECT_EQ(StoreBytes(g), zs);
  EXPECT_EQ(hex(StoreBytes(lg)), QStringLiteral("6E 04 00 01 00"));
  EXPECT_TRUE(TakeMessages().isEmpty());

  // Damaged (cut short): the message, the values unchanged.
  WriteFile(file("TALU.ZS"), fromHex("05 00 0E 00 02"));
  WriteFile(file("TALU.LG"), fromHex("50 03"));
  LoadDefaultGrundwerte(&g);
  LoadDefaultLGEinstellung(&lg);
  EXPECT_EQ(StoreBytes(g), zs);
  EXPECT_EQ(hex(StoreBytes(lg)), QStringLiteral("6E 04 00 01 00"));
  EXPECT_EQ(TakeMessages(), QStringList({GetLanguageText(1349), GetLanguageText(1350)}));
  // Makes sure the message comparison above does not pass merely because both texts are empty.
  EXPECT_FALSE(GetLanguageText(1349).isEmpty());

  // Preset 2 still applies after a damaged file; preset 1 overrides "TALU.LG".
  app.variant1 = true;
  app.variant2 = true;
  tGrundwerte g2;
  // Flags is cleared first so that only the preset can set the epsilon bit; TALU.ZS is still the
  // damaged file at this point.
  g2.Flags = 0;
  LoadDefaultGrundwerte(&g2);
  EXPECT_TRUE(g2.GetOhneEpsilon());
  // The file holds values of its own, but the result is the fixed preset-1 image.
  WriteFile(file("TALU.LG"), fromHex("6E 01 00 02 00"));
  tLGEinstellung lg1;
  LoadDefaultLGEinstellung(&lg1);
  EXPECT_EQ(hex(StoreBytes(lg1)), QStringLiteral("82 04 00 00 00"));
  // Drops the damage message from the load into g2 so that it does not remain for later checks.
  TakeMessages();
}

TEST_F(StudyParameters, EveryCutOfADefaultsFileIsReported) {
  const QByteArray zs = StoreBytes(tGrundwerte());
  // Every length from 1 up to one byte short of the stored size counts as a cut file; the fill
  // bytes are 22, the size of a stored record.
  for (int n = 1; n < zs.size(); ++n) {
    tGrundwerte g;
    // Wert3 is changed so that the record before the load differs from a fresh default, which
    // makes an untouched record recognisable.
    g.Wert3 = 7;
    const QByteArray before = StoreBytes(g);
    WriteFile(file("TALU.ZS"), fromHex("FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF").left(n));
    LoadDefaultGrundwerte(&g);
    EXPECT_EQ(StoreBytes(g), before) << n;
    EXPECT_EQ(TakeMessages(), QStringList{GetLanguageText(1349)}) << n;
  }
  // A stored tLGEinstellung is five bytes, so the lengths 1 to 4 are all cut files.
  for (int n = 1; n < 5; ++n) {
    tLGEinstellung lg;
    WriteFile(file("TALU.LG"), fromHex("FF FF FF FF FF").left(n));
    LoadDefaultLGEinstellung(&lg);
    EXPECT_EQ(hex(StoreBytes(lg)), QStringLiteral("64 01 00 02 00")) << n;
    EXPECT_EQ(TakeMessages(), QStringList{GetLanguageText(1350)}) << n;
  }
}

TEST_F(StudyParameters, ADefaultsFileWhoseBasicQuantityIsNoNumberIsReported) {
  // The basic quantity becomes the BZM of every new point: stored as NaN or an infinity it is
  // reported as a damaged file and the values stay as they were; a finite one is taken.
  tGrundwerte stored;
  // A non-default Wert3 makes a record taken from the file distinguishable from the record g had
  // before.
  stored.Wert3 = 7;
  for (float menge : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity(), 2.5f}) {
    // Labels any failure with the quantity that caused it, because NaN cannot be told apart in the
    // loop otherwise.
    SCOPED_TRACE(menge);
    stored.MengeVorgabe = menge;
    // The file is written from the record's own stored image, so from case to case only
    // MengeVorgabe differs.
    WriteFile(file("TALU.ZS"), StoreBytes(stored));
    tGrundwerte g;
    const QByteArray before = StoreBytes(g);
    LoadDefaultGrundwerte(&g);
    // NaN and both infinities fail isfinite, and 2.5 is the only case that must be taken.
    if (std::isfinite(menge)) {
      EXPECT_EQ(StoreBytes(g), StoreBytes(stored));
      EXPECT_TRUE(TakeMessages().isEmpty());
    } else {
      EXPECT_EQ(StoreBytes(g), before);
      EXPECT_EQ(TakeMessages(), QStringList{GetLanguageText(1349)});
    }
  }
}

TEST_F(StudyParameters, DefaultsNeedTheApplicationObject) {
  // The file is damaged, so reading it would raise a message; the empty message list shows that it
  // was not read.
  WriteFile(file("TALU.ZS"), fromHex("05 00"));
  // With the application access set to null, the loader changes nothing and raises no message.
  SetStammAppAccess(nullptr);
  tGrundwerte g;
  LoadDefaultGrundwerte(&g);
  // A null record is accepted without a crash.
  LoadDefaultGrundwerte(nullptr);
  EXPECT_EQ(hex(StoreBytes(g)), QString::fromLatin1(kNewGrundwerte));
  EXPECT_TRUE(TakeMessages().isEmpty());
  // The fixture's app is put back so that the access does not stay null after this test.
  SetStammAppAccess(&app);
}

TEST_F(StudyParameters, ZusatzDaten) {
  const tZusatzDaten z;
  // A default tZusatzDaten is written with no body bytes.
  EXPECT_EQ(hex(PutBytes(z)), QStringLiteral("10 52 00 00 00 00"));

  // An empty remark: its stored size, then the empty text.
  const tZusatzAAErgaenzung empty;
  EXPECT_EQ(hex(PutBytes(empty)), QStringLiteral("26 52 04 00 00 00 00 00 00 00"));

  tZusatzAAErgaenzung aa;
  auto bem = std::make_unique<tBeschreibung>();
  // The length 6 includes the terminating zero, so six bytes go into the remark.
  const QByteArray hallo("Hallo", 6);  // with the terminating 0
  for (char c : hallo) bem->AddChar(static_cast<uint8_t>(c));
  // SetBem takes the remark over through the unique_ptr.
  aa.SetBem(std::move(bem));
  tTVMemoryStream s;
  s.Put(&aa);
  const QByteArray stored = s.Data();
  EXPECT_EQ(hex(stored), QStringLiteral("26 52 0A 00 00 00 06 00 32 00 48 61 6C 6C 6F 00"));
  s.SetPosition(0);
  auto back = s.GetAs<tZusatzAAErgaenzung>();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetBem().Bytes(), hallo);
  EXPECT_EQ(back->Laenge, 10);
  EXPECT_EQ(back->Start, 6);
  // After the load the stream position is exactly at the end of the bytes written, so nothing is
  // left unread.
  EXPECT_EQ(s.GetPosition(), stored.size());
  EXPECT_EQ(back->SearchText(QStringLiteral("all"), false), 0);

  // A stored body length 0 loads as an empty remark.
  tTVMemoryStream zero;
  // Only the first of the two records is read; its body is empty.
  zero.SetData(fromHex("26 52 00 00 00 00 10 52 00 00 00 00"));
  auto z0 = zero.GetAs<tZusatzAAErgaenzung>();
  ASSERT_NE(z0, nullptr);
  EXPECT_FALSE(z0->GetBem().HasText());
  // Body bytes a reader does not know are skipped.
  tTVMemoryStream longer;
  longer.SetData(fromHex("10 52 03 00 00 00 AA BB CC 10 52 00 00 00 00"));
  auto first = longer.GetAs<tZusatzDaten>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetGelesen(longer), 3);
  // The second record can be read only because the three unknown body bytes of the first were
  // skipped.
  EXPECT_NE(longer.GetAs<tZusatzDaten>(), nullptr);
  // A Status of 0 confirms that skipping counted as a normal read.
  EXPECT_EQ(longer.Status, 0);
  // A body length beyond the stream is a read error.
  tTVMemoryStream cut;
  cut.SetData(fromHex("10 52 30 00 00 00 AA"));
  cut.GetAs<tZusatzDaten>();
  // The short read is recorded in the stream's Status instead of being thrown.
  EXPECT_EQ(cut.Status, -3);

  // SetBem(nil) raises and keeps the old remark.
  try {
    aa.SetBem(nullptr);
    FAIL() << "no exception";
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültige Bemerkungsinstanz."));
  }
  // The remark set before is unchanged after the failed call.
  EXPECT_EQ(aa.GetBem().Bytes(), hallo);
}

TEST_F(StudyParameters, RangeErrorText) {
  QString t;
  GetRangeErrorText(t);
  EXPECT_EQ(t, GetLanguageText(1073));
  EXPECT_FALSE(t.isEmpty());
}

// The constructor defaults differ from the key defaults ReadSettings uses; EinheitinFormular is
// false here but true after reading.
TEST_F(StudyParameters, EinstKalkDefaultsAndSettings) {
  const tEinstKalk k;
  EXPECT_FALSE(k.ARVerteil);
  EXPECT_TRUE(k.ARZAGraf);
  EXPECT_EQ(k.Epsilonvorgabe, 5.0f);
  EXPECT_FALSE(k.Epsilonausgleich);
  EXPECT_TRUE(k.Diffzuschlag);
  EXPECT_FALSE(k.LGRundungAktiv);
  EXPECT_EQ(k.LGRundungsgrenze, 0.5L);
  EXPECT_FALSE(k.EinheitinFormular);

  // An empty settings file gives the keys' defaults.
  tBreloxIniFile empty(nullptr, file("leer.ini"));
  tEinstKalk d;
  d.ReadSettings(empty);
  EXPECT_TRUE(d.EinheitinFormular);
  EXPECT_FALSE(d.LGRundungAktiv);
  EXPECT_EQ(d.LGRundungsgrenze, 0.5L);

  struct Case {
    const char* lines;
    bool aktiv;
    long double grenze;
  };
  // LGRundung chooses the rounding. With 0 it is off even when LGRundungAktiv=1, 1 gives a limit
  // of 0.05 and 2 gives 0.1. Any other value, such as 7, leaves LGRundungAktiv and
  // LGRundungsgrenze to be read as written.
  for (const Case& c : {Case{"LGRundung=0\nLGRundungAktiv=1\n", false, 0.5L}, Case{"LGRundung=1\n", true, 0.05L},
                        Case{"LGRundung=2\n", true, 0.1L},
                        Case{"LGRundung=7\nLGRundungAktiv=1\nLGRundungsgrenze=0.3\n", true, 0.3L}}) {
    // All keys are read from the section [Sonstige_Einstellungen].
    WriteFile(file("k.ini"), QByteArray("[Sonstige_Einstellungen]\n") + c.lines);
    tBreloxIniFile ini(nullptr, file("k.ini"));
    tEinstKalk e;
    e.ReadSettings(ini);
    EXPECT_EQ(e.LGRundungAktiv, c.aktiv) << c.lines;
    // The limit is parsed from text into a long double, so it is compared within a tolerance.
    EXPECT_NEAR(static_cast<double>(e.LGRundungsgrenze), static_cast<double>(c.grenze), 1e-12) << c.lines;
  }

  WriteFile(file("k.ini"), QByteArray("[Sonstige_Einstellungen]\nEpsilonvorgabe=7.5\nEpsilonausgleich=1\n"
                                      "ARVerteil=1\nBZMAKmitteln=2\nEinheitinFormular=0\n"));
  tBreloxIniFile ini(nullptr, file("k.ini"));
  tEinstKalk e;
  e.ReadSettings(ini);
  EXPECT_EQ(e.Epsilonvorgabe, 7.5f);
  EXPECT_TRUE(e.Epsilonausgleich);
  EXPECT_TRUE(e.ARVerteil);
  EXPECT_EQ(e.BZMAKmitteln, 2);
  EXPECT_FALSE(e.EinheitinFormular);
  // Under preset 2 the epsilon keys are not read.
  app.variant2 = true;
  // Under preset 2 the constructor already turns Epsilonausgleich on.
  tEinstKalk p2;
  EXPECT_TRUE(p2.Epsilonausgleich);
  p2.ReadSettings(ini);
  // ReadSettings skips the epsilon keys, so the file's 7.5 is not taken and the preset values
  // remain.
  EXPECT_EQ(p2.Epsilonvorgabe, 5.0f);
  EXPECT_TRUE(p2.Epsilonausgleich);
}
