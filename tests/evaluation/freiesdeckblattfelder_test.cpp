// The named fields of the free cover sheet and its point and section lists.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "base/lang/languagetexts.h"
#include "base/settings/tedisplaysettings.h"
#include "dataengine/btrvoperations.h"
#include "evaluation/auswertungswerte.h"
#include "evaluation/freiesdeckblattfelder.h"
#include "evaluation/stdbemerkungtext.h"
#include "evaluationsupport.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/parameter.h"
#include "masterdata/stammapp.h"
#include "masterdata/stdbemerkung.h"
#include "masterdata/zaliste.h"
#include "masterdata/masterdatasupport.h"
#include "platform/registry.h"
#include "study/aabemerkungen.h"
#include "study/ablaufabschnitt.h"
#include "study/ablauftext.h"
#include "study/agendaitem.h"
#include "study/aplatz.h"
#include "study/auswertung.h"
#include "study/deckblatt.h"
#include "study/formasaa.h"
#include "study/formasmp.h"
#include "study/freiesdeckblatt.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/zeitstudie.h"

using namespace evalsupport;

namespace {

// Builds a date record from day, month and year. The casts keep only what fits in a byte for day
// and month and in 16 bits for the year.
tDatumRec Datum(int t, int m, int j) {
  tDatumRec d;
  d.Tag = static_cast<uint8_t>(t);
  d.Monat = static_cast<uint8_t>(m);
  d.Jahr = static_cast<uint16_t>(j);
  return d;
}

// Builds a time-of-day record the same way, with hour, minute and second each narrowed to a byte.
tUhrzeitRec Zeit(int h, int m, int s) {
  tUhrzeitRec z;
  z.Stunde = static_cast<uint8_t>(h);
  z.Minute = static_cast<uint8_t>(m);
  z.Sekunde = static_cast<uint8_t>(s);
  return z;
}

// Each test gets its own temporary folder, which serves as the registry storage and as the
// master-data path, so files written by one test never meet another. The global display settings
// are also reset to their defaults for the duration of the test.
struct FreiesDeckblattFelder : Evaluation {
  void SetUp() override {
    Evaluation::SetUp();
    ASSERT_TRUE(tmp.isValid());
    platform::tRegistry::SetStorageFile(tmp.filePath(QStringLiteral("registry.txt")));
    masterdatasupport::SetStammPfad(app, tmp.path() + u'/');
    // The global display settings are saved before the reset so that TearDown can restore them.
    // Every test therefore starts from default settings, whatever earlier tests changed.
    alt = TeDisplaySettings();
    TeDisplaySettings() = tTeDisplaySettings{};
  }
  void TearDown() override { TeDisplaySettings() = alt; }

  // The first case of the evaluation table (te 484, tr 115) with quantity 250 and two periods.
  std::unique_ptr<tZeitstudie> Studie(uint8_t g = 0) {
    // The sections of classes 4, 5, 9 and 10 observe 400 HM. This is the value expected for fields
    // 11, 13 and 15. The class 1 section observes 100 HM, which with Zrer 10 % and Zrv 5 % becomes
    // tr 115. The expected te of 484 is 400 plus 84, and 84 is the sum of the values expected for
    // fields 16 to 19 and 4167.
    auto z = BaueStudie(access.ownList, g,
                        {{4, 100, QStringLiteral("A1"), QStringLiteral("Greifen")},
                         {5, 200, QStringLiteral("A2"), QStringLiteral("Fügen")},
                         {9, 50},
                         {10, 50},
                         {1, 100}});
    tParameter& p = z->GetParameter();
    p.SetZer(10);
    p.SetZvp(5);
    p.SetZvs(3);
    p.SetZsonst(2);
    p.SetZunbe(4);
    p.SetZrer(10);
    p.SetZrv(5);
    z->SetMenge(250);
    // Both periods fall on the same day. The test expects field 6 to show the start of the first
    // period and field 7 the end of the last, each without seconds: 07:30 and 11:45.
    for (auto [von, bis] : {std::pair{Zeit(7, 30, 15), Zeit(9, 15, 30)}, std::pair{Zeit(10, 0, 0), Zeit(11, 45, 10)}}) {
      auto per = std::make_unique<tAgendaItem>(Datum(5, 3, 2004), von);
      per->SetEnde(Datum(5, 3, 2004), bis);
      z->GetPerioden().Insert(std::move(per));
    }
    // Cover-sheet field 4 of the study reappears in the free cover sheet as text field 4181.
    z->GetDeckblatt().SetFeld(4, QStringLiteral("Flansche bohren"));
    return z;
  }

  QTemporaryDir tmp;
  tStammApp app{tBreloxAppParams{}, {}, 0};
  tTeDisplaySettings alt;
};

TEST_F(FreiesDeckblattFelder, NamedFieldsOfTheFirstCase) {
  auto z = Studie();
  auto fd = MakeStreamable<tFreiesDeckblatt>(z.get());
  BelegeFelderFreiesDeckblatt(z.get(), fd.get());

  EXPECT_EQ(fd->GetText(3), QString());
  // Field 4 holds the current work place's number, right-aligned before a colon, followed by its
  // name.
  EXPECT_EQ(fd->GetText(4), QStringLiteral("  1: ") + z->GetAktAPlatz()->GetName());
  EXPECT_EQ(fd->GetText(5), QStringLiteral("05.03.2004"));
  const QString bis = QStringLiteral(" ") + GetLanguageText(907) + QStringLiteral(" ");
  EXPECT_EQ(fd->GetText(6), QStringLiteral("05.03.2004") + bis + QStringLiteral("07:30"));
  EXPECT_EQ(fd->GetText(7), QStringLiteral("05.03.2004") + bis + QStringLiteral("11:45"));
  EXPECT_EQ(fd->GetText(10), QString());  // "EinheitinFormular" off
  EXPECT_EQ(fd->GetText(4181), QStringLiteral("Flansche bohren"));
  QString fuell;
  // The fill-mode text is built with the same helper the evaluation uses. The expectation
  // therefore checks only how it is joined with the variant text.
  GetLGAuffuellenModusText(z->GetLGEinstellung().AuffuellModus, true, false, fuell);
  EXPECT_EQ(fd->GetText(8), fuell + GetLanguageText(1017 + z->GetLGEinstellung().AuffuellVariante));

  // The values can be traced from the inputs. Field 23 is 250 × 484 = 121000, and field 24 adds tr
  // for 121115. Fields 38 to 40 are te times 10, 100 and 1000. Field 44 is the quantity per hour,
  // 6000 / 484 ≈ 12.40, with te in HM. Field 67 works out to 121115 × 100 / 500 = 24223, and field
  // 70 is tr's share of the order time, 115 × 100 / 121115 ≈ 0.095 %.
  const long double m = 250, te = 484, tr = 115;
  const struct {
    uint16_t nr;
    long double wert;
  } werte[] = {
      {11, 400}, {12, 0}, {13, 400}, {14, 0}, {15, 400}, {16, 40}, {17, 20}, {18, 12}, {19, 4}, {20, 0},
      {4167, 8}, {21, m}, {22, te}, {23, m * te}, {24, tr + m * te}, {25, 100}, {26, 0}, {27, 10}, {28, 5},
      {29, tr}, {30, 100}, {31, 50}, {32, 200}, {33, 50}, {34, 300}, {35, 100}, {36, 150}, {37, 250},
      {38, 4840}, {39, 48400}, {40, 484000}, {41, 480}, {44, 6000 / te}, {45, 404},
      // Group sums: G = trg + tnb + thb + tnu + thu.
      {53, 500}, {54, 500}, {55, 0}, {56, 0}, {57, 0}, {58, 0}, {59, 0}, {60, 0}, {61, 0}, {62, 0},
      {63, 0}, {64, 0}, {65, 0}, {66, 0}, {4172, 100}, {4173, 0}, {4178, 0},
      // Degrees: A 500, Ar 100 (trg), Ah 250 (thb + thu).
      {67, (m * te + tr) * 100 / 500}, {68, 62.5L}, {69, 100}, {70, tr * 100 / (tr + m * te)},
  };
  // Every field is checked to within 1e-3. The field number is streamed into the failure message
  // so a mismatch names its field.
  for (const auto& w : werte)
    EXPECT_NEAR(static_cast<double>(fd->GetWert(w.nr)), static_cast<double>(w.wert), 1e-3) << w.nr;
  // Field 43 is compared with the study's own LG computation rather than with a fixed number.
  EXPECT_NEAR(static_cast<double>(fd->GetWert(43)), z->GetLGStudie(true), 1e-6);

  // Durations in the te unit with "EinheitinFormular".
  access.einstKalk.EinheitinFormular = true;
  // Filling the same sheet a second time overwrites the fields written by the first call.
  BelegeFelderFreiesDeckblatt(z.get(), fd.get());
  EXPECT_EQ(fd->GetText(10), GetLanguageText(2229));
  EXPECT_NEAR(static_cast<double>(fd->GetWert(22)), 4.84, 1e-5);
  EXPECT_NEAR(static_cast<double>(fd->GetWert(38)), 48.4, 1e-4);
  EXPECT_NEAR(static_cast<double>(fd->GetWert(23)), 250 * 4.84, 1e-3);
  EXPECT_NEAR(static_cast<double>(fd->GetWert(53)), 500, 1e-6);  // group sums stay in HM
  EXPECT_NEAR(static_cast<double>(fd->GetWert(44)), 6000 / 484.0, 1e-4);
}

// For a machine work place (group 1), the degree fields come from the accumulators of the human
// list (group 0), not from the machine's own sections.
TEST_F(FreiesDeckblattFelder, DegreesOverTheHumanListForAMachineAndFLSForTeZero) {
  auto z = Studie(1);
  // The human accumulators as a previous evaluation left them.
  for (int n = 1; n <= access.ownList.GetCount(0); ++n) access.ownList.GetZA(0, n)->Summe = 0;
  const auto setze = [&](uint8_t klasse, float v) { access.ownList.GetZA(0, KindOfClass(access.ownList, 0, klasse))->Summe = v; };
  setze(5, 600);   // thb
  setze(11, 200);  // N
  setze(1, 200);   // trg
  auto fd = MakeStreamable<tFreiesDeckblatt>(z.get());
  BelegeFelderFreiesDeckblatt(z.get(), fd.get());
  // Machine: te 420, tr 105; A 1000, An 200, Ar 200, Ah 600.
  const long double m = 250, te = 420, tr = 105;
  // The divisor is 800 = A − An = 1000 − 200, so field 67 expects (250 × 420 + 105) × 100 / 800 =
  // 13138.125.
  EXPECT_NEAR(static_cast<double>(fd->GetWert(67)), static_cast<double>((m * te + tr) * 100 / 800), 1e-3);
  // 75 is thb's 600 × 100 / 800.
  EXPECT_NEAR(static_cast<double>(fd->GetWert(68)), 75, 1e-6);
  EXPECT_NEAR(static_cast<double>(fd->GetWert(69)), 75, 1e-6);
  EXPECT_NEAR(static_cast<double>(fd->GetWert(53)), 500, 1e-6);  // the machine group sums

  // A study whose only section is class 11 has te 0. Field 44 is preset to 7 to show that it is
  // overwritten with 0 rather than left alone or divided by zero.
  auto n = BaueStudie(access.ownList, 0, {{11, 30}});
  auto fd2 = MakeStreamable<tFreiesDeckblatt>(n.get());
  fd2->SetWert(44, 7);
  BelegeFelderFreiesDeckblatt(n.get(), fd2.get());
  EXPECT_EQ(fd2->GetWert(22), 0);
  EXPECT_EQ(fd2->GetWert(44), 0);
  EXPECT_EQ(fd2->GetWert(67), 0);  // A - An - Af = 0
}

TEST_F(FreiesDeckblattFelder, WithoutSectionsOnlyTheFirstFiveTexts) {
  tZeitstudie z(true);
  z.GetDeckblatt().SetFeld(4, QStringLiteral("Aufgabe"));
  auto fd = MakeStreamable<tFreiesDeckblatt>(&z);
  // Fields 5, 10 and 22 are preset to show that, without sections, the filling stops after the
  // first texts and leaves these fields untouched.
  fd->SetText(5, QStringLiteral("bleibt"));
  fd->SetText(10, QStringLiteral("bleibt"));
  fd->SetWert(22, 9);
  BelegeFelderFreiesDeckblatt(&z, fd.get());
  // Text field 2 holds the name of capture type 0 for a study created this way.
  EXPECT_EQ(fd->GetText(2), tZeitstudie::GetErfassungstypName(0));
  EXPECT_EQ(fd->GetText(4181), QStringLiteral("Aufgabe"));
  EXPECT_FALSE(fd->GetText(4).isEmpty());
  EXPECT_EQ(fd->GetText(5), QStringLiteral("bleibt"));
  EXPECT_EQ(fd->GetText(10), QStringLiteral("bleibt"));
  EXPECT_EQ(fd->GetWert(22), 9);
}

TEST_F(FreiesDeckblattFelder, MasterDataTextsGiveSectionRowsWithoutRemarks) {
  // A study on the master-data sequence texts has none of its own: no code, no text, no
  // standard remark, and no exception for the missing sequence text.
  tZeitstudie z(false);
  tAPlatz* ap = z.GetAktAPlatz();
  // The point is added without any sequence text. The section therefore exists but has no text of
  // its own to look up.
  ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(1, 100, 100, 1.0f, 1.0f, 0),
                   static_cast<uint8_t>(KindOfClass(access.ownList, 0, 4)));
  ASSERT_TRUE(ap->HasAblaufabschnitte());
  auto fd = MakeStreamable<tFreiesDeckblatt>(&z);
  // The three false flags ask for unsorted lists without interruptions. GetAllZAKenWord admits
  // every class.
  BelegeFreieListen(&z, fd.get(), false, false, false, GetAllZAKenWord());
  ASSERT_EQ(fd->GetAAColl()->Count(), 1);
  EXPECT_EQ(fd->GetAAColl()->GetAA(0)->Code, QString());
  EXPECT_EQ(fd->GetAAColl()->GetAA(0)->StandardtextBemerkung, QString());
  ASSERT_EQ(fd->GetMPColl()->Count(), 1);
  EXPECT_EQ(fd->GetMPColl()->GetMP(0)->Zeitart, QString());
}

TEST_F(FreiesDeckblattFelder, NilArgumentsRaise) {
  auto z = Studie();
  auto fd = MakeStreamable<tFreiesDeckblatt>(z.get());
  const struct {
    std::function<void()> f;
    const char* text;
    const char* routine;
  } faelle[] = {
      {[&] { BelegeFelderFreiesDeckblatt(nullptr, fd.get()); }, "Ungültige Zeitstudieninstanz.", "BelegeFelderFreiesDeckblatt"},
      {[&] { BelegeFelderFreiesDeckblatt(z.get(), nullptr); }, "Ungültige Deckblattinstanz.", "BelegeFelderFreiesDeckblatt"},
      {[&] { BelegeFreieListen(nullptr, fd.get(), false, false, false, 0x7FFF); }, "Ungültige Zeitstudieninstanz.", "BelegeFreieListen"},
      {[&] { BelegeFreieListen(z.get(), nullptr, false, false, false, 0x7FFF); }, "Ungültige Deckblattinstanz.", "BelegeFreieListen"},
      {[&] {
         QString text = QStringLiteral("alt");
         // The expected routine for this case is BelegeFreieListen, even though
         // GetStdBemerkungText is the function called here.
         GetStdBemerkungText(nullptr, nullptr, 1, text);
       },
       "Ungültige Ablauftextinstanz.", "BelegeFreieListen"},
  };
  for (const auto& f : faelle) {
    // MessageOf turns the debug setting on for the call, so that the routine name appears in the
    // message checked below.
    const QString msg = MessageOf(f.f);
    // chopped(1) drops the expected text's last character, its full stop. The message therefore
    // only has to begin with the sentence up to that point.
    EXPECT_TRUE(msg.startsWith(QString::fromUtf8(f.text).chopped(1))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QString::fromLatin1(f.routine))) << msg.toStdString();
  }
}

// Points 1..5: AA 1 (100), AA 2 (200), then an interrupted measurement of AA 1: begin (ub 1)
// at FZ 350, AA 2 in between at 420 (ub 2), the end at 500 (ub 3).
std::unique_ptr<tZeitstudie> MitUnterbrechung(const tZAListe& liste) {
  // Points 1 and 2 have FZ 100 and 300. The three points added below continue at 350, 420 and 500,
  // and they alternate between AA 1 and AA 2.
  auto z = BaueStudie(liste, 0, {{4, 100, QStringLiteral("A1"), QStringLiteral("Greifen")},
                                 {5, 200, QStringLiteral("A2"), QStringLiteral("Fügen")}});
  tAPlatz* ap = z->GetAktAPlatz();
  const uint8_t tnb = static_cast<uint8_t>(KindOfClass(liste, 0, 4));
  const uint8_t thb = static_cast<uint8_t>(KindOfClass(liste, 0, 5));
  ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(1, 350, 100, 1.0f, 1.0f, 0), tnb);
  ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(2, 420, 100, 1.0f, 1.0f, 0), thb);
  ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(1, 500, 100, 1.0f, 1.0f, 0), tnb);
  tMPListe* mp = ap->GetMPListe();
  // Marks 1, 2 and 3 flag the begin, the part in between and the end of one interrupted
  // measurement of AA 1.
  mp->GetMesspunkt(3)->SetUBKennung(1);
  mp->GetMesspunkt(4)->SetUBKennung(2);
  mp->GetMesspunkt(5)->SetUBKennung(3);
  // Kennung 1 on point 2 is expected back as KennungNr 1 in the list's second row.
  mp->GetMesspunkt(2)->SetKennung(1);
  z->GetBemerkungen()->Insert(QStringLiteral("Werkzeug gewechselt"));
  // Point 1 refers to remark 1, the one just inserted. Its text is expected in the point list.
  mp->GetMesspunkt(1)->SetBemerkungNr(1);
  // The sections are rebuilt after the marks change, so that the section data matches the marked
  // points before the lists are filled.
  ap->RebuildAblaufabschnitte();
  return z;
}

TEST_F(FreiesDeckblattFelder, PointListWithAndWithoutInterruptions) {
  auto z = MitUnterbrechung(access.ownList);
  tMPListe* mp = z->GetAktAPlatz()->GetMPListe();
  auto fd = MakeStreamable<tFreiesDeckblatt>(z.get());
  BelegeFreieListen(z.get(), fd.get(), false, false, false, GetAllZAKenWord());
  tFormasMPColl& l = *fd->GetMPColl();
  // Without interruptions, the list shows only points 1 to 3. Point 3 carries the chained single
  // time of the interrupted measurement.
  ASSERT_EQ(l.Count(), 3);  // the points with interruption mark 2 and 3 are left out
  const int nummern[] = {1, 2, 3};
  int32_t r = 0;
  for (int j = 0; j < 3; ++j) {
    SCOPED_TRACE(j);
    const tFormasMP* rec = l.GetMP(j);
    const int i = nummern[j];
    EXPECT_EQ(rec->MessPunktNr, i);
    EXPECT_EQ(rec->AblaufNr, mp->GetMesspunkt(i)->GetAANr());
    EXPECT_EQ(rec->Einzelzeit, mp->GetEZKette(i));
    r += mp->GetEZKette(i);
    // In this mode the progress time is the running sum of the chained single times of the listed
    // points. It is not the FZ stored on the point.
    EXPECT_EQ(rec->Fortschrittszeit, r);
  }
  EXPECT_EQ(l.GetMP(0)->Unterbrechung, QStringLiteral("--"));
  EXPECT_EQ(l.GetMP(2)->Unterbrechung, QStringLiteral("UB"));
  EXPECT_EQ(l.GetMP(0)->Code, QStringLiteral("A1"));
  EXPECT_EQ(l.GetMP(1)->Text, QStringLiteral("Fügen"));
  EXPECT_EQ(l.GetMP(0)->Zeitart, access.ownList.GetCode4(0, KindOfClass(access.ownList, 0, 4)));
  EXPECT_EQ(l.GetMP(0)->BemerkungNr, 1);
  EXPECT_EQ(l.GetMP(0)->BemerkungText, QStringLiteral("Werkzeug gewechselt"));
  EXPECT_EQ(l.GetMP(1)->BemerkungText, QString());
  EXPECT_EQ(l.GetMP(1)->KennungNr, 1);
  EXPECT_EQ(l.GetMP(0)->ZABeeinflussbar, 1);  // class 4
  EXPECT_EQ(l.GetMP(0)->LGGesetzt, mp->GetMesspunkt(1)->IsLGGesetzt() ? 1 : 0);
  EXPECT_FALSE(l.Sortiert);

  // With interruptions: every point, its saved single time and its FZ.
  BelegeFreieListen(z.get(), fd.get(), false, true, false, GetAllZAKenWord());
  ASSERT_EQ(l.Count(), 5);
  const char* ub[] = {"--", "--", nullptr, nullptr, nullptr};
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    const tFormasMP* rec = l.GetMP(i - 1);
    EXPECT_EQ(rec->Einzelzeit, mp->GetEZ(i));
    EXPECT_EQ(rec->Fortschrittszeit, mp->GetMesspunkt(i)->FZ);
    if (ub[i - 1]) {
      EXPECT_EQ(rec->Unterbrechung, QString::fromLatin1(ub[i - 1]));
    }
  }
  EXPECT_EQ(l.GetMP(2)->Unterbrechung, GetLanguageText(1757));
  EXPECT_EQ(l.GetMP(3)->Unterbrechung, GetLanguageText(1758));
  EXPECT_EQ(l.GetMP(4)->Unterbrechung, GetLanguageText(1759));

  // Sorted by AA number: a stable sort keeps the points of one number in FZ order.
  BelegeFreieListen(z.get(), fd.get(), true, true, false, GetAllZAKenWord());
  EXPECT_TRUE(l.Sortiert);
  const int sortiert[] = {1, 3, 5, 2, 4};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(l.GetMP(j)->MessPunktNr, sortiert[j]) << j;

  // A study without sections empties the lists.
  tZeitstudie leer(true);
  // Filling from an empty study clears both lists and resets the sorted flag left over from the
  // previous call.
  BelegeFreieListen(&leer, fd.get(), true, true, false, GetAllZAKenWord());
  EXPECT_EQ(l.Count(), 0);
  EXPECT_FALSE(l.Sortiert);
  EXPECT_EQ(fd->GetAAColl()->Count(), 0);
}

TEST_F(FreiesDeckblattFelder, SectionListByClassWordAndMode) {
  // The sections observe 100, 50 and 20 HM, so the last FZ is 170. The second measurement of AA 1
  // at FZ 230 therefore has a single time of 60.
  auto z = BaueStudie(access.ownList, 0, {{4, 100, QStringLiteral("A1"), QStringLiteral("Greifen")},
                                          {1, 50, QStringLiteral("R1"), QStringLiteral("Rüsten")},
                                          {4, 20, QString(), QStringLiteral("ohne Code")}});
  tAPlatz* ap = z->GetAktAPlatz();
  // A second measurement of AA 1.
  ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(1, 230, 100, 1.0f, 1.0f, 0),
                   static_cast<uint8_t>(KindOfClass(access.ownList, 0, 4)));
  tParameter& p = z->GetParameter();
  p.SetZer(10);
  p.SetZrv(5);

  // A standard remark for the code A1 only.
  {
    // The standard-remark file is opened, a remark keyed by AA 1's code is written, and the file
    // is closed, all within this block. A result of 0 is the success the assertions expect.
    tBemerkungDatei pb{};
    int result = -1;
    OpenStdBemerkungDatei(0, pb.data(), result);
    ASSERT_EQ(result, 0);
    tStdBemerkung b(BuildStdBemerkungKey(z->GetAblauftext(1)->GetCodeKey()));
    b.SetText(QStringLiteral("Nur mit Handschuhen"));
    ASSERT_TRUE(b.Write(pb.data()));
    CloseStdBemerkungDatei(pb.data(), result);
  }

  auto fd = MakeStreamable<tFreiesDeckblatt>(z.get());
  uint16_t nurG = 0;
  // BuildZAKenWord adds one class to the word for each call. Here the word admits classes 1 and 4.
  for (uint8_t k : {1, 4}) BuildZAKenWord(k, nurG);
  BelegeFreieListen(z.get(), fd.get(), false, false, true, nurG);
  tFormasAAColl& l = *fd->GetAAColl();
  ASSERT_EQ(l.Count(), 3);
  const tFormasAA& a1 = *l.GetAA(0);
  EXPECT_EQ(a1.AbschnittNr, 1);
  EXPECT_EQ(a1.Code, QStringLiteral("A1"));
  EXPECT_DOUBLE_EQ(static_cast<double>(a1.Einzelzeit), 80);  // mode word 0, class 4: the mean of 100 and 60
  EXPECT_DOUBLE_EQ(static_cast<double>(a1.Sollzeit), 80);
  EXPECT_DOUBLE_EQ(static_cast<double>(a1.SZBZMAK), 80);
  // 88 = 80 × 1.10 under Zer 10 %. The class 1 section below gets 50 × 1.05 = 52.5 under Zrv 5 %.
  EXPECT_NEAR(static_cast<double>(a1.TeTr), 88, 1e-4);  // + 10 %
  EXPECT_NEAR(static_cast<double>(a1.StueckProStunde), 6000 / 88.0, 1e-3);
  EXPECT_EQ(a1.AnzMP, 2);
  EXPECT_EQ(a1.StandardtextBemerkung, QStringLiteral("Nur mit Handschuhen"));
  EXPECT_EQ(a1.ZABeeinflussbar, 1);
  const tFormasAA& r1 = *l.GetAA(1);
  EXPECT_DOUBLE_EQ(static_cast<double>(r1.Einzelzeit), 50);  // class 1: the sum
  EXPECT_NEAR(static_cast<double>(r1.TeTr), 52.5, 1e-4);
  EXPECT_EQ(r1.StandardtextBemerkung, QString());            // no remark for R1
  EXPECT_EQ(l.GetAA(2)->StandardtextBemerkung, QString());
  // Shares of the single times: 80, 50, 20.
  EXPECT_NEAR(static_cast<double>(a1.EinzelzeitProz), 80 * 100 / 150.0, 1e-4);

  // Only class 1.
  uint16_t nurRuesten = 0;
  // A word with only class 1 leaves AA 2 (Rüsten) as the single row.
  BuildZAKenWord(1, nurRuesten);
  BelegeFreieListen(z.get(), fd.get(), false, false, true, nurRuesten);
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.GetAA(0)->AbschnittNr, 2);

  // Mode word 2: the sum for every class; 1: the mean for every class.
  z->GetGrundwerte().Modus = 2;
  BelegeFreieListen(z.get(), fd.get(), false, false, true, nurG);
  // With mode 2, AA 1's two single times 100 and 60 add up to 160.
  EXPECT_DOUBLE_EQ(static_cast<double>(l.GetAA(0)->Einzelzeit), 160);
  z->GetGrundwerte().Modus = 1;
  BelegeFreieListen(z.get(), fd.get(), false, false, true, nurG);
  // With mode 1, AA 2 has one measurement, so its mean is still 50, and AA 1 returns to the mean
  // of 80.
  EXPECT_DOUBLE_EQ(static_cast<double>(l.GetAA(1)->Einzelzeit), 50);
  EXPECT_DOUBLE_EQ(static_cast<double>(l.GetAA(0)->Einzelzeit), 80);
  // The section order is back to the section key afterwards.
  EXPECT_EQ(ap->GetAblaufListe().GetSortOrder(), 0);
}

// The statistics columns of a section, worked out by hand: the five counted times 90, 110, 95,
// 105, 100 (mean 100, SS 250) give epsilon sqrt(c(4) x 250 / 5) = 9.8536 % with c(4) = 1.94189, and
// from NStrich = 5 the ten steps of n' end at 12.029, read as 12. The confidence range is
// epsilon x mean / 100 = 9.8536 HM. A sixth, marked point of 300 is counted by "Anz. MP" and
// "Anz. MP (Ken)" only.
TEST_F(FreiesDeckblattFelder, SectionStatisticsColumns) {
  // The section starts at 90. The loop then appends 110, 95, 300, 105 and 100 as further points of
  // AA 1, each starting from the previous FZ.
  auto z = BaueStudie(access.ownList, 0, {{4, 90, QStringLiteral("E1"), QStringLiteral("Messen")}});
  tAPlatz* ap = z->GetAktAPlatz();
  const auto kind = static_cast<uint8_t>(KindOfClass(access.ownList, 0, 4));
  int32_t fz = ap->GetMPListe()->GetLetzteFZ();
  for (int32_t zeit : {110, 95, 300, 105, 100}) {
    fz += zeit;
    auto p = std::make_unique<tTaluMesspunkt>(1, fz, 100, 1.0f, 1.0f, 0);
    // Only the 300 point is marked. It is expected to be counted by AnzMP and AnzMPKen but left
    // out of the mean and epsilon.
    if (zeit == 300) p->SetKennung(1);
    ap->AddMesspunkt(std::move(p), kind);
  }
  ASSERT_EQ(ap->GetAnzahlAblaufabschnitte(), 1);
  // With a target of 5 % against an epsilon of 9.85 %, more measurements are needed. NStrich is
  // expected to be 12.
  access.einstKalk.Epsilonvorgabe = 5.0f;
  auto fd = MakeStreamable<tFreiesDeckblatt>(z.get());
  BelegeFreieListen(z.get(), fd.get(), false, false, true, GetAllZAKenWord());
  ASSERT_EQ(fd->GetAAColl()->Count(), 1);
  const tFormasAA& a = *fd->GetAAColl()->GetAA(0);
  EXPECT_EQ(a.AnzMP, 6);
  EXPECT_EQ(a.AnzMPKen, 1);
  EXPECT_EQ(a.AnzMPOhneKen, 5);
  EXPECT_NEAR(static_cast<double>(a.Epsilon), 9.8536, 1e-4);
  EXPECT_NEAR(static_cast<double>(a.Vertrauensbereich), 9.8536, 1e-4);
  EXPECT_EQ(a.NStrich, 12);
  EXPECT_DOUBLE_EQ(static_cast<double>(a.Einzelzeit), 100);  // the mean: mode word 0, class 4
  EXPECT_DOUBLE_EQ(static_cast<double>(a.Sollzeit), 100);
  EXPECT_DOUBLE_EQ(static_cast<double>(a.Leistungsgrad), 100);

  // A target that is met: n' 0; statistics off: epsilon and confidence range 0 as well.
  access.einstKalk.Epsilonvorgabe = 10.0f;
  // The section is flagged as not calculated before each refill. The refill then works with the
  // new target and switches instead of the previous results.
  ap->GetAblaufabschnitt(1)->SetBerechnet(false);
  BelegeFreieListen(z.get(), fd.get(), false, false, true, GetAllZAKenWord());
  // An epsilon of 9.85 % already meets the 10 % target, so NStrich is 0 while epsilon itself is
  // still reported.
  EXPECT_EQ(fd->GetAAColl()->GetAA(0)->NStrich, 0);
  EXPECT_NEAR(static_cast<double>(fd->GetAAColl()->GetAA(0)->Epsilon), 9.8536, 1e-4);
  z->GetGrundwerte().SetOhneEpsilon(true);
  ap->GetAblaufabschnitt(1)->SetBerechnet(false);
  BelegeFreieListen(z.get(), fd.get(), false, false, true, GetAllZAKenWord());
  EXPECT_EQ(fd->GetAAColl()->GetAA(0)->NStrich, 0);
  EXPECT_EQ(fd->GetAAColl()->GetAA(0)->Epsilon, 0);
  EXPECT_EQ(fd->GetAAColl()->GetAA(0)->Vertrauensbereich, 0);
}

// Work place 2 of the large sample study is a machine work place. With every surcharge set, the
// "te bzw. tr" of its sections (the human-only Zer, Zvp, Zunbe and Zrer left out, as for the work
// place itself) add up to the work place's te and tr.
TEST_F(FreiesDeckblattFelder, MachineSectionsOfTheLargeSampleAddUpToTheWorkPlace) {
  bool ok = false;
  // TALU_BIN_DIR locates the sample studies written by the build. ok reports whether loading
  // succeeded.
  auto z = LoadZeitstudie(QStringLiteral(TALU_BIN_DIR "/Daten/GROSS.NVO"), true, ok);
  ASSERT_TRUE(ok && z) << "the build writes the sample studies";
  z->SelectAPlatzNr(2);
  tAPlatz* ap = z->GetAktAPlatz();
  ASSERT_EQ(ap->GetNr(), 2);
  // Kind list 1 marks the machine work place. FillAuswertungAP is then expected to leave ter and
  // tunbe at 0.
  ASSERT_EQ(ap->GetZAListe(), 1);
  tParameter& p = z->GetParameter();
  p.SetZer(10);
  p.SetZvp(5);
  p.SetZvs(3);
  p.SetZsonst(2);
  p.SetZunbe(4);
  p.SetZrer(10);
  p.SetZrv(5);
  p.SetZflex(6);
  // The flexible surcharge of 6 % is switched on through switches 0 and 6, so that surcharges
  // beyond the fixed set also take part in the comparison.
  p.SetFlexSchalter(0, true);
  p.SetFlexSchalter(6, true);

  tAuswertung werte;
  FillAuswertungAP(z.get(), z->GetAktAPlatzPos(), werte);
  ASSERT_GT(werte.te, 0);
  ASSERT_GT(werte.tr, 0);
  EXPECT_EQ(werte.ter, 0);
  EXPECT_EQ(werte.tunbe, 0);

  // The lambda fills a fresh sheet restricted to the given classes and returns the sum of the
  // sections' TeTr values together with the row count.
  auto summe = [&](std::initializer_list<uint8_t> klassen) {
    uint16_t word = 0;
    for (uint8_t k : klassen) BuildZAKenWord(k, word);
    auto fd = MakeStreamable<tFreiesDeckblatt>(z.get());
    BelegeFreieListen(z.get(), fd.get(), false, false, true, word);
    long double s = 0;
    for (int i = 0; i < fd->GetAAColl()->Count(); ++i) s += fd->GetAAColl()->GetAA(i)->TeTr;
    return std::pair{static_cast<double>(s), fd->GetAAColl()->Count()};
  };
  // Classes 4, 5, 9, 10 and 14 give the te sections, and class 1 gives the tr sections.
  const auto [te, teAbschnitte] = summe({4, 5, 9, 10, 14});
  const auto [tr, trAbschnitte] = summe({1});
  EXPECT_GT(teAbschnitte, 1);
  EXPECT_GT(trAbschnitte, 0);
  // The tolerance is relative to the work place value: 1e-5 of te and of tr.
  EXPECT_NEAR(te, werte.te, werte.te * 1e-5);
  EXPECT_NEAR(tr, werte.tr, werte.tr * 1e-5);
}

}  // namespace
