// The conversion of the TRAXPAD's study lines into a time study, from lines written field by
// field as the device sends them.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

#include "common/testsupport.h"
#include "common/zahlentexte.h"
#include "base/lang/languagetexts.h"
#include "base/stream/tvstream.h"
#include "platform/safefile.h"
#include "masterdata/lgeinstellung.h"
#include "study/agendaitem.h"
#include "study/aplatz.h"
#include "study/deckblatt.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/studysupport.h"
#include "study/zeitstudie.h"
#include "transfer/traxpadkonvertierung.h"

namespace {

// A field right-aligned in `width` characters.
QByteArray R(const QByteArray& v, int width) { return QByteArray(std::max<qsizetype>(0, width - v.size()), ' ') + v; }
QByteArray L(const QByteArray& v, int width) { return (v + QByteArray(width, ' ')).left(width); }

// Header: flag, fill, rating, name, character, second name, values A and B.
QByteArray Kopf(char flag = '0', char fuellen = '0', const QByteArray& lg = "100", const QByteArray& a = "001500",
                const QByteArray& b = "00060") {
  return QByteArray(1, flag) + " " + QByteArray(1, fuellen) + " " + lg + " " + L("STUDIE 4711", 12) + " X " +
         L("ABT-12", 8) + " " + a + " " + b;
}
QByteArray Periode(const QByteArray& start = "08:00:00", const QByteArray& datum = "05.03",
                   const QByteArray& ende = "09:30:00") {
  return start + " " + datum + " " + ende;
}
QByteArray Block(int nr, const QByteArray& code = "12", char divisor = '1', const QByteArray& faktor = "0001") {
  return QByteArray("\x02") + R(QByteArray::number(nr), 4).replace(' ', '0') + " " + code + " " +
         QByteArray(1, divisor) + " " + faktor + " " + "0001";
}
QByteArray Gruppe(int ez, int fz, int lg = 0, bool gestoert = false) {
  return QByteArray(gestoert ? "*" : " ") + R(QByteArray::number(ez), 5) + " " + R(QByteArray::number(fz), 6) + " " +
         R(QByteArray::number(lg), 3) + " ";
}

class TraxpadKonvertierung : public ::testing::Test {
 protected:
  void SetUp() override {
    studysupport::PrepareOnce();
    testsupport::presenter().clear();
  }
  void TearDown() override { testsupport::presenter().clear(); }

  std::unique_ptr<tZeitstudie> Konvertiere(const QList<QByteArray>& zeilen) {
    return KonvertiereTraxpad(zeilen, &info, 2004);
  }
  static tMPListe& Punkte(tZeitstudie& z) { return *z.GetAktAPlatz()->GetMPListe(); }

  studysupport::TestAccess access;
  tTraxpadKonvertierung info;
};

TEST_F(TraxpadKonvertierung, AStudyOfTwoBlocksWithItsCoverSheetAndPeriods) {
  auto z = Konvertiere({Kopf(), Periode(), Periode("10:00:00", "06.03", "11:15:30"), Block(12, "12"),
                        Gruppe(100, 100, 110) + Gruppe(50, 150), Block(7, "ff"), Gruppe(0, 150) + Gruppe(25, 175)});
  ASSERT_NE(z, nullptr);
  EXPECT_TRUE(testsupport::presenter().shown().empty());
  EXPECT_EQ(z->GetErfassungstyp(), 4);
  // Periods: the first one fills fields 12 and 14; the year is the one given.
  ASSERT_EQ(z->GetPerioden().Count(), 2);
  const auto* p = z->GetPerioden().AtAs<tAgendaItem>(0);
  EXPECT_EQ(p->GetStartDatumStr(), QStringLiteral("05.03.2004"));
  EXPECT_EQ(p->GetStartZeitStr(), QStringLiteral("08:00:00"));
  EXPECT_EQ(p->GetEndeZeitStr(), QStringLiteral("09:30:00"));
  EXPECT_EQ(z->GetDeckblatt().GetFeld(12), QStringLiteral("08:00:00"));
  EXPECT_EQ(z->GetDeckblatt().GetFeld(14), QStringLiteral("09:30:00"));
  EXPECT_EQ(z->GetDeckblatt().GetFeld(5), QStringLiteral("STUDIE 4711"));
  EXPECT_EQ(z->GetDeckblatt().GetFeld(9), QStringLiteral("ABT-12"));
  EXPECT_EQ(z->GetDeckblatt().GetFeld(47), GetLanguageText(2682) + QStringLiteral("   1500 HM   ") +
                                               GetLanguageText(2684).left(30) + QStringLiteral("LGB-100"));
  EXPECT_EQ(z->GetDeckblatt().GetFeld(48),
            GetLanguageText(2686) + QStringLiteral("X") + GetLanguageText(2687) + QStringLiteral("   60 HM   "));
  // Rating settings from the header.
  EXPECT_EQ(z->GetLGEinstellung().AuffuellModus, 1);
  EXPECT_EQ(z->GetLGEinstellung().AuffuellVariante, 2);
  EXPECT_EQ(z->GetLGEinstellung().StandardLG, 100);
  // Points: the zero single time is gone, FZ rebuilt from the single times.
  tMPListe& mp = Punkte(*z);
  ASSERT_EQ(mp.Count(), 3);
  EXPECT_EQ(mp.GetMesspunkt(1)->GetAANr(), 12);
  EXPECT_EQ(mp.GetMesspunkt(1)->FZ, 100);
  EXPECT_EQ(mp.GetMesspunkt(1)->LG, 110);
  EXPECT_TRUE(mp.GetMesspunkt(1)->IsLGGesetzt());
  EXPECT_EQ(mp.GetMesspunkt(2)->FZ, 150);
  EXPECT_FALSE(mp.GetMesspunkt(2)->IsLGGesetzt());
  EXPECT_EQ(mp.GetMesspunkt(3)->GetAANr(), 7);
  EXPECT_EQ(mp.GetMesspunkt(3)->FZ, 175);
  EXPECT_EQ(mp.GetMesspunkt(3)->GetHandeingabeKennung(), 0);
  EXPECT_FLOAT_EQ(mp.GetMesspunkt(3)->GetAK(), 1.0f);
  EXPECT_TRUE(z->GetAktAPlatz()->HasAblaufabschnitte());
}

TEST_F(TraxpadKonvertierung, HeaderFlagsAndFactors) {
  struct Case {
    const char* name;
    char flag;
    char divisor;
    QByteArray faktor;
    float bzm;
    bool textFlag;
  };
  const Case cases[] = {
      {"tenths: 01234 is 123.4", '?', '1', "01234", 123.4f, true},
      {"divisor 0004 gives 0.25", '0', '0', "0004", 0.25f, true},
      {"factor 0000 gives 1", '0', '1', "0000", 1.0f, true},
      {"factor 0000 as divisor gives 1", '0', '0', "0000", 1.0f, true},
      {"0xB0: no text flag, no tenths", char(0xB0), '1', "0002", 2.0f, false},
      {"0xBF: tenths without text flag", char(0xBF), '1', "00025", 2.5f, false},
      {"another flag: text, no tenths", 'Q', '1', "0003", 3.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto z = Konvertiere({Kopf(c.flag), Periode(), Block(1, "12", c.divisor, c.faktor), Gruppe(10, 10)});
    ASSERT_NE(z, nullptr);
    EXPECT_FLOAT_EQ(Punkte(*z).GetMesspunkt(1)->GetBZM(), c.bzm);
    EXPECT_EQ(info.TextFlag, c.textFlag);
    EXPECT_TRUE(z->GetDeckblatt().GetFeld(47).startsWith(GetLanguageText(c.textFlag ? 2682 : 2683)));
  }
  // Fill mode 4 for anything but "0" at position 3.
  auto z = Konvertiere({Kopf('0', '1'), Periode(), Block(1), Gruppe(10, 10)});
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->GetLGEinstellung().AuffuellModus, 4);
  EXPECT_TRUE(z->GetDeckblatt().GetFeld(47).contains(GetLanguageText(2685).left(30) + QStringLiteral("LGB-")));
}

TEST_F(TraxpadKonvertierung, DeviceCodesGiveTheHumanTimeKinds) {
  EXPECT_EQ(TraxpadZeitart("12"), 1);
  EXPECT_EQ(TraxpadZeitart("13"), 2);
  EXPECT_EQ(TraxpadZeitart("ff"), 11);
  EXPECT_EQ(TraxpadZeitart("11"), 17);
  EXPECT_EQ(TraxpadZeitart("00"), 19);
  EXPECT_EQ(TraxpadZeitart("xx"), 19);
  EXPECT_EQ(TraxpadZeitart("FF"), 19);
  auto z = Konvertiere({Kopf(), Periode(), Block(3, "xx"), Gruppe(10, 10), Block(4, "ff"), Gruppe(10, 20),
                        Block(5, "12"), Gruppe(10, 30)});
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->GetAktAPlatz()->GetZeitart(4), 11);
  EXPECT_EQ(z->GetAktAPlatz()->GetZeitart(5), 1);
}

TEST_F(TraxpadKonvertierung, APointLineHoldsWholeGroupsOnly) {
  // 40 characters: two groups, the last 4 characters are ignored.
  const QByteArray zeile = Gruppe(30, 30) + Gruppe(40, 70) + "9999";
  ASSERT_EQ(zeile.size(), 40);
  auto z = Konvertiere({Kopf(), Periode(), Block(2), zeile});
  ASSERT_NE(z, nullptr);
  ASSERT_EQ(Punkte(*z).Count(), 2);
  EXPECT_EQ(Punkte(*z).GetMesspunkt(2)->FZ, 70);
}

TEST_F(TraxpadKonvertierung, FaultyPointsRaiseValueB) {
  auto z = Konvertiere({Kopf('0', '0', "100", "001500", "00060"), Periode(), Block(1),
                        Gruppe(30, 30, 0, true) + Gruppe(20, 50), Gruppe(50, 100, 0, true)});
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(info.Stoerzeit, 80);
  EXPECT_TRUE(z->GetDeckblatt().GetFeld(48).endsWith(QStringLiteral("   80 HM   ")));
  EXPECT_EQ(Punkte(*z).GetMesspunkt(1)->GetKennung(), 1);
  EXPECT_EQ(Punkte(*z).GetMesspunkt(2)->GetKennung(), 0);
  // A fault total below B leaves B.
  auto z2 = Konvertiere({Kopf('0', '0', "100", "001500", "00090"), Periode(), Block(1), Gruppe(30, 30, 0, true)});
  ASSERT_NE(z2, nullptr);
  EXPECT_TRUE(z2->GetDeckblatt().GetFeld(48).endsWith(QStringLiteral("   90 HM   ")));
}

TEST_F(TraxpadKonvertierung, FaultyPeriodLinesShowTheBatteryMessageOnce) {
  auto z = Konvertiere({Kopf(), Periode("xx:00:00"), Periode("08:00", "05.03", ""), Periode("08:00:00", "31.02"),
                        Periode("10:00:00", "06.03", "11:00:00"), Block(1), Gruppe(10, 10)});
  ASSERT_NE(z, nullptr);
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_EQ(testsupport::presenter().shown()[0].text, TraxpadAkkuMeldung());
  EXPECT_TRUE(info.AkkuMeldung);
  ASSERT_EQ(z->GetPerioden().Count(), 1);
  // The period list was empty until the last line: that line's times are in the cover sheet.
  EXPECT_EQ(z->GetDeckblatt().GetFeld(12), QStringLiteral("10:00:00"));
  EXPECT_EQ(Punkte(*z).Count(), 1);
}

TEST_F(TraxpadKonvertierung, AHeaderErrorIsClearedByThePeriodLineAndReportedAsTheBattery) {
  // Value A is no number: the first period line is skipped, the error cleared and reported as
  // the battery problem; the second period line is read.
  auto z = Konvertiere({Kopf('0', '0', "100", "0x1500"), Periode(), Periode("10:00:00", "06.03", "11:00:00"),
                        Block(1), Gruppe(10, 10)});
  ASSERT_NE(z, nullptr);
  EXPECT_TRUE(info.AkkuMeldung);
  ASSERT_EQ(z->GetPerioden().Count(), 1);
  EXPECT_EQ(z->GetPerioden().AtAs<tAgendaItem>(0)->GetStartZeitStr(), QStringLiteral("10:00:00"));
  // Without a period line the header error drops the conversion.
  testsupport::presenter().clear();
  EXPECT_EQ(Konvertiere({Kopf('0', '0', "100", "0x1500"), Block(1), Gruppe(10, 10)}), nullptr);
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{GetLanguageText(2688)});
}

TEST_F(TraxpadKonvertierung, FormatErrorsDropTheStudyWithText2688) {
  QByteArray kontrolle = Gruppe(10, 10);
  kontrolle[3] = '\x05';
  QByteArray hoch = Gruppe(10, 10);
  hoch[10] = char(0xB2);
  const struct {
    const char* name;
    QList<QByteArray> zeilen;
  } cases[] = {
      {"no lines", {}},
      {"no block header", {Kopf(), Periode()}},
      {"point line shorter than 18", {Kopf(), Periode(), Block(1), Gruppe(10, 10).left(17)}},
      {"block header shorter than 20", {Kopf(), Periode(), Block(1).left(19), Gruppe(10, 10)}},
      {"section number no number", {Kopf(), Periode(), QByteArray(Block(1)).replace(2, 1, "A"), Gruppe(10, 10)}},
      {"section number negative", {Kopf(), Periode(), QByteArray(Block(1)).replace(1, 4, "-001"),
                                         Gruppe(10, 10)}},
      {"factor no number", {Kopf(), Periode(), QByteArray(Block(1)).replace(11, 4, "00x1"), Gruppe(10, 10)}},
      {"checked number no number", {Kopf(), Periode(), QByteArray(Block(1)).replace(16, 4, "----"),
                                    Gruppe(10, 10)}},
      {"rating beyond a byte", {Kopf(), Periode(), Block(1), Gruppe(10, 10, 256)}},
      {"blank single time", {Kopf(), Periode(), Block(1), QByteArray(Gruppe(10, 10)).replace(1, 5, "     ")}},
      {"control byte in a number", {Kopf(), Periode(), Block(1), kontrolle}},
      {"high byte in a number", {Kopf(), Periode(), Block(1), hoch}},
      {"error in a later line", {Kopf(), Periode(), Block(1), Gruppe(10, 10), Gruppe(10, 20).left(10)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::presenter().clear();
    EXPECT_EQ(Konvertiere(c.zeilen), nullptr);
    EXPECT_TRUE(info.Formatfehler);
    EXPECT_EQ(testsupport::presenter().texts().value(testsupport::presenter().texts().size() - 1),
              GetLanguageText(2688));
  }
}

// A block's factor (four places; a header value that is no number is only reported) follows
// the one rule of number texts read from files: a text that is no number drops the study.
TEST_F(TraxpadKonvertierung, FactorsFollowTheOneNumberRule) {
  for (const testsupport::ZahlenText& z : testsupport::ZahlenTexte()) {
    if (std::strlen(z.text) > 4) continue;
    SCOPED_TRACE(z.text);
    testsupport::presenter().clear();
    tTraxpadKonvertierung ergebnis;
    auto studie = KonvertiereTraxpad({Kopf(), Periode(), Block(1, "12", '1', L(z.text, 4)), Gruppe(10, 10)},
                                     &ergebnis, 2004);
    EXPECT_EQ(studie != nullptr, z.ok);
    EXPECT_EQ(ergebnis.Formatfehler, !z.ok);
  }
}

}  // namespace

namespace {

// Damaged transfers: random bytes in random places of valid lines never read past a line and
// end either in a study or in text 2688.
TEST_F(TraxpadKonvertierung, DamagedLinesNeverCrash) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  const QList<QByteArray> gut = {Kopf('?'), Periode(), Block(1, "12", '0', "00004"), Gruppe(10, 10) + Gruppe(5, 15),
                                 Block(2, "ff"), Gruppe(30, 45, 120, true)};
  for (int runde = 0; runde < 300; ++runde) {
    QList<QByteArray> zeilen = gut;
    const int eingriffe = 1 + next() % 4;
    for (int e = 0; e < eingriffe; ++e) {
      QByteArray& z = zeilen[next() % zeilen.size()];
      switch (next() % 3) {
        case 0:
          if (!z.isEmpty()) z[next() % z.size()] = static_cast<char>(next() % 256);
          break;
        case 1: z.truncate(next() % (z.size() + 1)); break;
        default: z.insert(next() % (z.size() + 1), static_cast<char>(next() % 256)); break;
      }
    }
    testsupport::presenter().clear();
    auto z = Konvertiere(zeilen);
    EXPECT_EQ(z == nullptr, info.Formatfehler);
  }
}

}  // namespace

namespace {

// The stray byte of a damaged period line: a character the study file's DOS code page lacks.
const QByteArray kStoerbyte("\xA6");

}  // namespace

TEST_F(TraxpadKonvertierung, AStrayByteInAPeriodLineStillGivesAStudyThatSavesAndLoadsBack) {
  // The period line fills the cover sheet's fields 12 and 14 before it is read as a period, and
  // the header its names: every text of the device's lines is stored as the code page can hold
  // it, the byte it lacks as '?'.
  QByteArray kopf = Kopf();
  kopf[11] = kStoerbyte[0];
  auto z = Konvertiere({kopf, "07:00:0" + kStoerbyte + " 05.03 09:30:0" + kStoerbyte, Block(1), Gruppe(10, 10)});
  ASSERT_NE(z, nullptr);
  EXPECT_TRUE(info.AkkuMeldung);
  EXPECT_EQ(z->GetDeckblatt().GetFeld(12), QStringLiteral("07:00:0?"));
  EXPECT_EQ(z->GetDeckblatt().GetFeld(14), QStringLiteral("09:30:0?"));
  EXPECT_EQ(z->GetDeckblatt().GetFeld(5), QStringLiteral("STU?IE 4711"));
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("STOER.SAV"));
  ASSERT_EQ(z->Speichern(name), 0);
  bool ok = false;
  auto geladen = LoadZeitstudie(name, true, ok);
  ASSERT_TRUE(ok && geladen);
  EXPECT_EQ(geladen->GetDeckblatt().GetFeld(12), QStringLiteral("07:00:0?"));
  EXPECT_EQ(Punkte(*geladen).Count(), 1);
}

TEST_F(TraxpadKonvertierung, ASaveThatFailsLeavesNoEmptyFileAndTheOlderFileWhole) {
  auto z = Konvertiere({Kopf(), Periode(), Block(1), Gruppe(10, 10)});
  ASSERT_NE(z, nullptr);
  QTemporaryDir dir;
  const QString neu = dir.filePath(QStringLiteral("NEU.SAV"));
  // A text the file cannot hold fails the save before a byte is written; a full disk fails it
  // at any write: a new name is never made, an older file keeps its bytes.
  z->GetDeckblatt().SetFeld(3, QStringLiteral("Ω"));
  EXPECT_EQ(z->Speichern(neu), streamstatus::WriteError);
  EXPECT_FALSE(QFileInfo::exists(neu));
  EXPECT_EQ(testsupport::namesIn(dir.path()), QStringList());
  z->GetDeckblatt().SetFeld(3, QString());
  {
    platform::safefiletest::Scope voll({1, false, 16});
    EXPECT_EQ(z->Speichern(neu), streamstatus::WriteError);
  }
  EXPECT_EQ(testsupport::namesIn(dir.path()), QStringList());
  const QString alt = dir.filePath(QStringLiteral("ALT.SAV"));
  ASSERT_EQ(z->Speichern(alt), 0);
  z->GetDeckblatt().SetFeld(5, QStringLiteral("GEÄNDERT"));
  testsupport::expectFullDiskKeepsFile(alt, [&] { return z->Speichern(alt) != 0; }, 4096);
}
