// Work places: sections from points, lookups, rebuilding, filling ratings, the work-place
// rating, the section history, the largest FZ and the stored layouts old and new.
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/zusatzdaten.h"
#include "study/ablauftext.h"
#include "study/aktdaten.h"
#include "study/aplatzliste.h"
#include "studysupport.h"

using namespace studysupport;

namespace {

// One tAPlatzListe whose places share the same texts, basic values, protocol and rating settings;
// AnzahlVorgabe 2 and MengeVorgabe 3 are the AK and BZM defaults that new places and defaulted
// points are expected to show.
class APlatz : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareOnce();
    // The presenter is cleared before and after, so texts() holds only notes shown by the current
    // test.
    testsupport::presenter().clear();
    gw.AnzahlVorgabe = 2;
    gw.MengeVorgabe = 3.0f;
  }
  void TearDown() override { testsupport::presenter().clear(); }

  // Adds a place named "AP <nr>" to liste; a number already taken gives nullptr.
  tTaluAPlatz* Neu(uint16_t nr = 1, uint8_t zaListe = 0) {
    return liste.AddAPlatz(nr, &texte, zaListe, 0, QStringLiteral("AP %1").arg(nr), &gw, &protokoll, &lg);
  }
  // Takes bzm before ak, while the tTaluMesspunkt constructor takes ak before bzm; callers pass
  // them in the helper's order.
  static std::unique_ptr<tTaluMesspunkt> MP(uint16_t aa, int32_t fz, uint8_t lg = 100, float bzm = 1.0f,
                                            float ak = 1.0f) {
    return std::make_unique<tTaluMesspunkt>(aa, fz, lg, ak, bzm, 0);
  }
  // Returns the first kind number, counted from 1, whose class in the own ZA list of the group
  // equals klasse, or 0 when none has it.
  int KindOfClass(uint8_t group, uint8_t klasse) {
    const tZAListe& za = access.ownList;
    for (int n = 1; n <= za.GetCount(group); ++n)
      if (za.GetKlasse(group, n) == klasse) return n;
    return 0;
  }

  TestAccess access;
  tGrundwerte gw;
  tLGEinstellung lg;
  tAblauftextListe texte{20, 20};
  tTaluProtokollListe protokoll;
  tAPlatzListe liste;
};

TEST_F(APlatz, NewWorkPlace) {
  tTaluAPlatz* ap = Neu(3);
  ASSERT_TRUE(ap);
  // A new place starts expecting AA 1 and observation 1, with AK and BZM from the fixture's
  // defaults.
  EXPECT_EQ(ap->GetAktDaten().AANr, 1);
  EXPECT_EQ(ap->GetAktDaten().NaechsteBeobNr, 1);
  EXPECT_FLOAT_EQ(ap->GetAktDaten().AK, 2.0f);
  EXPECT_FLOAT_EQ(ap->GetAktDaten().BZM, 3.0f);
  EXPECT_EQ(ap->GetMPListe()->Limit(), 20);
  EXPECT_EQ(liste.FindAPlatz(3), ap);
  EXPECT_EQ(liste.FindAPlatz(4), nullptr);
  // GetAPlatzName and GetAPlatzNr take a 1-based position; position 2 does not exist yet and gives
  // 0.
  EXPECT_EQ(liste.GetAPlatzName(1), QStringLiteral("AP 3"));
  EXPECT_EQ(liste.GetAPlatzNr(2), 0);
  EXPECT_EQ(liste.AddAPlatz(3, &texte, 0, 0, QString(), &gw, &protokoll, &lg), nullptr);

  // An 11th work place in a list created with limit 5 grows it by 5.
  for (uint16_t nr = 10; nr < 20; ++nr) Neu(nr);
  EXPECT_EQ(liste.Count(), 11);
  EXPECT_EQ(liste.Limit(), 15);
  // Places are kept in number order, so place 10 follows place 3 at position 2.
  EXPECT_EQ(liste.IndexOfAPlatz(10), 2);
  liste.DeleteAPlatz(10);
  liste.DeleteAPlatz(99);
  EXPECT_EQ(liste.Count(), 10);
  // A place without points counts as empty, and so does an unknown number.
  EXPECT_TRUE(liste.IsAPlatzLeer(3));
  EXPECT_TRUE(liste.IsAPlatzLeer(99));
}

TEST_F(APlatz, PointsIntoSections) {
  tTaluAPlatz* ap = Neu();
  ap->AddMesspunkt(MP(5, 100, 100, 1.0f), 0);
  ap->AddMesspunkt(MP(6, 150), 0);
  ap->AddMesspunkt(MP(5, 230, 100, 2.0f), 0);  // same AA and remark, another BZM
  // Points with the same AA and remark share a section even when their BZM differs, so three
  // points make two sections.
  EXPECT_EQ(ap->GetAnzahlAblaufabschnitte(), 2);
  EXPECT_EQ(ap->GetAblaufabschnitt(1)->GetAnzahlMP(), 2);
  // Ende follows the FZ of the last point added.
  EXPECT_EQ(ap->Ende, 230u);
  EXPECT_EQ(ap->GetAktDaten().AANr, 6);  // the cycle without definition expects the next
  // Texts for the points were created with the group defaults and marked used.
  ASSERT_TRUE(texte.FindNr(5));
  EXPECT_EQ(texte.FindNr(5)->Benutzt, 1);
  // New texts take the group defaults, read back here as {19, 11, 10}.
  EXPECT_EQ(texte.FindNr(5)->GetZeitarten(), (std::array<uint8_t, 3>{19, 11, 10}));

  // A time kind given with a point is set on the section (and logged).
  texte.SetProtokoll(&protokoll);
  ap->AddMesspunkt(MP(6, 300), 4);
  EXPECT_EQ(ap->GetZeitart(6), 4);
  // The section records that its kind changed and what it was before, 19 for unset; the protocol
  // entry appears because texte now has a protocol.
  EXPECT_EQ(ap->GetAblaufListe().ZAGeaendert, 1);
  EXPECT_EQ(ap->GetAblaufListe().VorherigeZeitart, 19);
  EXPECT_EQ(protokoll.Count(), 1);
  // An AA without a section reads as 19.
  EXPECT_EQ(ap->GetZeitart(77), 19);
}

TEST_F(APlatz, LookupInCodeOrderShowsNoteAndKeepsOrder) {
  tTaluAPlatz* ap = Neu();
  // Each point comes 10 after the last, so AA 3, 1 and 2 arrive in that time order.
  for (uint16_t aa : {3, 1, 2}) ap->AddMesspunkt(MP(aa, ap->GetMPListe()->GetLetzteFZ() + 10), 0);
  texte.FindNr(1)->SetCode(QStringLiteral("C"));
  texte.FindNr(2)->SetCode(QStringLiteral("A"));
  texte.FindNr(3)->SetCode(QStringLiteral("B"));
  // Order 4 sorts by code: A (AA 2), B (AA 3), C (AA 1).
  ap->SetAblaufIndex(4);
  EXPECT_EQ(ap->GetAblaufabschnitt(1)->GetAANr(), 2);
  tAAKey key;
  key.AANr = 3;
  tAblaufabschnitt* a = ap->FindAblaufabschnitt(key);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetAANr(), 3);
  // The lookup by key shows note 1341 once, and the sort order is 4 again afterwards.
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{GetLanguageText(1341)});
  EXPECT_EQ(ap->GetAblaufListe().GetSortOrder(), 4);
  EXPECT_EQ(ap->GetAblaufabschnitt(1)->GetAANr(), 2);
  // AA 1, with code C, is third in code order.
  EXPECT_EQ(ap->IndexOfAblaufabschnitt(1, -1), 3);
  // Order 3 is chronological.
  ap->SetAblaufIndex(3);
  EXPECT_EQ(ap->GetAblaufabschnitt(1)->GetAANr(), 3);
}

// The section list holds sections only: anything else stays with the caller, and the list
// sorts on as before.
TEST_F(APlatz, SectionListTakesSectionsOnly) {
  tTaluAPlatz* ap = Neu();
  for (uint16_t aa : {2, 1}) ap->AddMesspunkt(MP(aa, ap->GetMPListe()->GetLetzteFZ() + 10), 0);
  tAblaufListe& liste = ap->GetAblaufListe();
  // A point is a tStreamable but not a section.
  std::unique_ptr<tStreamable> fremd(MP(5, 10).release());
  EXPECT_FALSE(liste.Insert(std::move(fremd)));
  // A refused object stays with the caller and is not destroyed.
  EXPECT_TRUE(fremd);
  EXPECT_EQ(liste.Count(), 2);
  ap->SetAblaufIndex(3);
  // Order 3 follows insertion, AA 2 first; order 0 sorts by AA number.
  EXPECT_EQ(ap->GetAblaufabschnitt(1)->GetAANr(), 2);
  ap->SetAblaufIndex(0);
  EXPECT_EQ(ap->GetAblaufabschnitt(1)->GetAANr(), 1);
}

TEST_F(APlatz, Rebuild) {
  tTaluAPlatz* ap = Neu();
  tMPListe& mp = *ap->GetMPListe();
  // Inserting straight into the point list bypasses AddMesspunkt; the rebuild then has to derive
  // everything from the points.
  auto add = [&](std::unique_ptr<tTaluMesspunkt> p) { mp.Insert(std::unique_ptr<tStreamable>(p.release())); };
  add(MP(1, 100, 100, 0.0f, 0.0f));  // AK and BZM 0: takes the defaults
  add(MP(2, 100));                   // single time 0: removed
  add(MP(2, 180));
  add(MP(3, 200));                   // mark 2: in no section and not in the cycle
  add(MP(4, 260));                   // mark 3
  add(MP(2, 300));
  // Point 1 links to point 4, and the marks go on the first, fourth and fifth points, counted
  // before any removal.
  mp.GetMesspunkt(1)->SetVerkettung(4);
  mp.GetMesspunkt(1)->SetUBKennung(1);
  mp.GetMesspunkt(4)->SetUBKennung(2);
  mp.GetMesspunkt(5)->SetUBKennung(3);
  // A stale section that no point belongs to any more.
  ap->GetAblaufListe().NewAblaufabschnitt(9, 0, &lg, &gw, 0, 0, 1.0f, 1.0f);

  ap->RebuildAblaufabschnitte();
  // Of six points the second one is removed: it has a single time of 0, coming right after FZ 100.
  // That leaves five.
  EXPECT_EQ(mp.Count(), 5);
  for (int i = 1; i <= mp.Count(); ++i) EXPECT_NE(mp.GetEZ(i), 0) << i;
  // Only AA 1 and AA 2 keep sections: AA 3 and AA 4 carry marks 2 and 3, and the stale AA 9
  // section is dropped.
  ASSERT_EQ(ap->GetAnzahlAblaufabschnitte(), 2);
  for (int i = 1; i <= ap->GetAnzahlAblaufabschnitte(); ++i) EXPECT_GT(ap->GetAblaufabschnitt(i)->GetAnzahlMP(), 0);
  EXPECT_EQ(ap->IndexOfAblaufabschnitt(3, -1), 0);
  EXPECT_EQ(ap->IndexOfAblaufabschnitt(4, -1), 0);
  const tMesspunkt* first = mp.GetMesspunkt(1);
  EXPECT_FLOAT_EQ(first->GetAK(), 2.0f);
  EXPECT_FLOAT_EQ(first->GetBZM(), 3.0f);
  EXPECT_EQ(first->GetVerkettung(), 3);  // the deleted point moved the link down
  EXPECT_EQ(first->GetUBKennung(), 1);

  // The cycle saw AA 1, 2, 2 only: the expected number follows the last of them.
  EXPECT_EQ(ap->GetZyklus()->NaechsteAANr, 3);
  ap->CalcZyklus();
  // Recalculating the cycle gives the same next AA as the rebuild.
  EXPECT_EQ(ap->GetZyklus()->NaechsteAANr, 3);
}

TEST_F(APlatz, FillWholeList) {
  tTaluAPlatz* ap = Neu();
  int fz = 0;
  // Points at FZ 10, 20, 30 and 40 rated 0, 120, 0 and 100, where 0 means unrated.
  for (uint8_t r : {0, 120, 0, 100}) ap->AddMesspunkt(MP(1, fz += 10, r), 0);
  auto ratings = [&] {
    std::vector<int> v;
    for (int i = 1; i <= ap->GetMPListe()->Count(); ++i) v.push_back(ap->GetMPListe()->GetMesspunkt(i)->LG);
    return v;
  };
  lg.AuffuellModus = 4;
  lg.AuffuellVariante = 3;
  ap->LGAuffuellen();
  EXPECT_EQ(ratings(), (std::vector<int>{120, 120, 120, 100}));
  lg.AuffuellVariante = 2;
  ap->LGAuffuellen();
  // A second fill with variant 2 changes the first point again, so a rating filled earlier is not
  // treated as set.
  EXPECT_EQ(ratings()[0], 113);

  // Backward without any rated point: every point by the variant, average 100.
  tTaluAPlatz* leer = Neu(2);
  for (int i = 1; i <= 3; ++i) leer->AddMesspunkt(MP(1, 10 * i, 0), 0);
  lg.AuffuellModus = 2;
  leer->LGAuffuellen();
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(leer->GetMPListe()->GetMesspunkt(i)->LG, 100);

  // Mode 0: the default rating for every unrated point.
  lg.AuffuellModus = 0;
  lg.StandardLG = 95;
  leer->LGAuffuellen();
  // Mode 0 replaces even the 100 filled before, and the filled rating does not mark the point as
  // set.
  EXPECT_EQ(leer->GetMPListe()->GetMesspunkt(2)->LG, 95);
  EXPECT_FALSE(leer->GetMPListe()->GetMesspunkt(2)->IsLGGesetzt());
}

TEST_F(APlatz, RatingOfTheWorkPlace) {
  tTaluAPlatz* ap = Neu();
  ap->AddMesspunkt(MP(1, 60, 110), 0);
  ap->AddMesspunkt(MP(1, 100, 90), 0);
  // No section of a counted class: 100.
  EXPECT_FLOAT_EQ(ap->GetLG(true), 100.0f);

  // The AA 1 section gets the group 0 kind of class 4, a class the rating counts.
  const int k4 = KindOfClass(0, 4);
  ASSERT_GT(k4, 0);
  ap->GetAblaufabschnitt(1)->SetZeitart(0, static_cast<uint8_t>(k4));
  // S = 60 x 110 + 40 x 90 = 10200 -> 102 per 50: rating 102.
  gw.Modus = 0;
  // Modes 0 and 1 of the basic values give the same 102 here.
  EXPECT_NEAR(ap->GetLG(false), 102.0f, 0.001f);
  gw.Modus = 1;
  EXPECT_NEAR(ap->GetLG(false), 102.0f, 0.001f);
  // The epsilon surcharge stays out of the work-place rating.
  access.einstKalk.Epsilonausgleich = true;
  access.einstKalk.Epsilonvorgabe = 0.0f;
  // Compensation on with an Epsilonvorgabe of 0 still gives 102, and the setting is left switched
  // on.
  EXPECT_NEAR(ap->GetLG(false), 102.0f, 0.001f);
  EXPECT_TRUE(access.einstKalk.Epsilonausgleich);

  // Class 1 counts only when asked for.
  const int k1 = KindOfClass(0, 1);
  ASSERT_GT(k1, 0);
  ap->GetAblaufabschnitt(1)->SetZeitart(0, static_cast<uint8_t>(k1));
  EXPECT_FLOAT_EQ(ap->GetLG(false), 100.0f);
  // With true, class 1 counts and the rating is 102 again.
  EXPECT_NEAR(ap->GetLG(true), 102.0f, 0.001f);
}

TEST_F(APlatz, CurrentSection) {
  tTaluAPlatz* ap = Neu();
  ap->AddMesspunkt(MP(1, 40), 0);
  ap->AddMesspunkt(MP(1, 100), 0);
  ap->AddMesspunkt(MP(2, 130), 0);
  ap->SetAktAA(1);
  ASSERT_TRUE(ap->GetAktAblaufabschnitt());
  EXPECT_EQ(ap->GetAktAblaufabschnitt()->GetAANr(), 1);
  // AA 1 has times 40 and 60, so the mean is 50 and the next observation is the third.
  EXPECT_FLOAT_EQ(ap->GetAktDaten().Mittelwert, 50.0f);
  EXPECT_EQ(ap->GetAktDaten().NaechsteBeobNr, 3);
  // The section's kind is unset and reads 19.
  EXPECT_EQ(ap->GetAktDaten().Zeitart, 19);
  ap->SetAktAA(8);
  // An AA without a section leaves no current section and restarts the count at 1.
  EXPECT_EQ(ap->GetAktAblaufabschnitt(), nullptr);
  EXPECT_EQ(ap->GetAktDaten().NaechsteBeobNr, 1);

  // Returning into an interrupted sequence does not count a new observation.
  auto& merker = static_cast<tUBMerker&>(ap->GetUBMerker());
  merker.Add(3, 1);
  merker.SetZustand(kUBZustandRueckkehr);
  EXPECT_EQ(merker.GetAnzahl(), 0);
  ap->SetAktAA(1);
  // With the return state set, AA 1 stays at observation 2 instead of the 3 it had before.
  EXPECT_EQ(ap->GetAktDaten().NaechsteBeobNr, 2);

  // The multi marker: an AA number it does not hold clears its state.
  gw.Byte2 = 3;
  auto& multi = static_cast<tUBMultiMerker&>(ap->GetUBMerker());
  multi.SetZustand(kUBZustandRueckkehr);
  ap->SetAktAA(2);
  // AA 2 is not held by the marker, so its state is cleared.
  EXPECT_EQ(multi.GetZustand(), 0);
  EXPECT_EQ(ap->GetAktDaten().NaechsteBeobNr, 2);
  multi.Add(1, 0);
  ap->SetAktAA(1);
  // Once AA 1 is held, selecting it keeps the return state and observation 2.
  EXPECT_EQ(multi.GetZustand(), kUBZustandRueckkehr);
  EXPECT_EQ(ap->GetAktDaten().NaechsteBeobNr, 2);
}

TEST_F(APlatz, HistoryKeepsTen) {
  tAAHistory h;
  for (int i = 1; i <= 12; ++i) {
    auto item = std::make_unique<tAAHistoryItem>();
    item->AANr = static_cast<uint16_t>(i);
    h.Insert(std::unique_ptr<tStreamable>(item.release()));
  }
  // Twelve inserts keep the last ten: the two oldest, AA 1 and 2, are dropped.
  ASSERT_EQ(h.Count(), 10);
  EXPECT_EQ(h.AtAs<tAAHistoryItem>(0)->AANr, 3);
  EXPECT_EQ(h.AtAs<tAAHistoryItem>(9)->AANr, 12);
}

TEST_F(APlatz, MaxFZ) {
  tTaluAPlatz* ap = Neu();
  ap->AddMesspunkt(MP(2, 100), 0);
  ap->AddMesspunkt(MP(1, 250), 0);
  // The point at FZ 250, second by FZ, becomes hand-entered.
  static_cast<tTaluMesspunkt*>(ap->GetMPListe()->GetMesspunkt(2))->SetHandeingabeKennung(kHandeingabe);
  EXPECT_EQ(ap->GetMaxFZ(true), 250);
  // Leaving hand entries out, the largest FZ is AA 2's 100.
  EXPECT_EQ(ap->GetMaxFZ(false), 100);
  ap->GetMPListe()->SetIndex(mpiAA);
  EXPECT_EQ(ap->GetMaxFZ(true), 250);
  // GetMaxFZ leaves the list's index order as it found it.
  EXPECT_EQ(ap->GetMPListe()->GetIndex(), mpiAA);
  EXPECT_EQ(liste.GetMaxFZ(true), 250);
  // An empty list gives 0.
  EXPECT_EQ(tAPlatzListe().GetMaxFZ(true), 0);

  // With the debug source reporting true, the bad index raises EDevException with the method name
  // added to the message.
  SetDebugSettingSource([] { return true; });
  try {
    tAPlatz::GetMaxFZ(*ap->GetMPListe(), 7, true);
    ADD_FAILURE() << "no exception";
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), AddMethodNameToMessage(QStringLiteral("Ungültiger Index (7)."),
                                                  QStringLiteral("tAPlatz.GetMaxFZ")));
  }
  // Reset so later tests run without this debug source.
  SetDebugSettingSource(nullptr);
}

TEST_F(APlatz, ProtocolViewOfTheWorkPlace) {
  tTaluAPlatz* ap = Neu(1, 1);
  // One change in group 0 and one in group 1 go into the shared protocol.
  protokoll.AddZeitartAenderung(4, 0, 1, 2);
  protokoll.AddZeitartAenderung(5, 1, 1, 2);
  for (int i = 1; i <= 4; ++i) ap->AddMesspunkt(MP(1, 10 * i), 0);
  for (int i : {3, 4})
    static_cast<tTaluMesspunkt*>(ap->GetMPListe()->GetMesspunkt(i))->SetHandeingabeKennung(kHandeingabe);
  auto view = ap->CreateProtokollListe();
  ASSERT_EQ(view->Count(), 2);
  // The view's first entry is the protocol's second, the change in group 1; the group 0 change is
  // not in it.
  EXPECT_EQ(view->GetEintrag(0), protokoll.GetEintrag(1));
  // The second line reports the two hand-entered points.
  EXPECT_EQ(view->GetEintrag(1)->GetZeile(), GetLanguageText(1009) + QStringLiteral(" 2") + GetLanguageText(1348));

  for (int i : {1, 2})
    static_cast<tTaluMesspunkt*>(ap->GetMPListe()->GetMesspunkt(i))->SetHandeingabeKennung(kHandeingabe);
  // With all four points hand-entered the place counts as hand-entered only, and the line becomes
  // texts 1343 and 1344.
  EXPECT_TRUE(ap->IsNurHandeingabe());
  view = ap->CreateProtokollListe();
  ASSERT_EQ(view->Count(), 2);
  EXPECT_EQ(view->GetEintrag(1)->GetZeile(), GetLanguageText(1343) + GetLanguageText(1344));
}

// ---------------------------------------------------------------- stored layouts

// An empty cycle without definition.
QByteArray ZyklusLeer() {
  return u16(0) + u32(0) + u8(0) + u8(0) + f32(0) + u32(0) + f32(0) + u16(0) + u16(10) + u16(10) + u8(0) +
         u16(1) + u16(0xFFFF) + u32(0) + u8(0) + u16(0) + u16(1) + u16(0xFFFF) + u32(0) + u8(0);
}
// A section list holding no section.
QByteArray AblaufListeLeer() { return u16(0) + u16(20) + u16(20) + u8(0) + u8(0) + u8(0); }
// Current data whose first field is the place number; every other field is fixed.
QByteArray AktDaten(int nr) {
  return u16(nr) + u16(1) + u16(1) + u8(0) + u8(0) + u8(0) + f32(1.0f) + u16(0) + f32(0) + u16(0) + f32(0) +
         u16(0) + f32(1.0f);
}
// Fields after the current data: the place number again, then the name "AP" as a length-prefixed
// string.
QByteArray Felder5bis11(int nr) {
  return u32(7) + u32(250) + u8(1) + u8(9) + u16(nr) + u8(2) + QByteArray("AP") + u8(3);
}
// Two full points AA 1 (FZ 100, LG 110) and AA 2 (FZ 250).
QByteArray TaluPunkte() {
  // Each point carries type id 21003 and its AA with the high bit set. The flag byte is 0x80 only
  // for a rated point, and each point ends with a stored tZusatzAAErgaenzung.
  QByteArray b = u16(2) + u16(20) + u16(20);
  for (auto [aa, fz, lgv] : {std::tuple{1, 100, 110}, std::tuple{2, 250, 0}}) {
    b += u16(21003) + u16(0x8000 | aa) + u32(fz) + u8(lgv) + u8(lgv ? 0x80 : 0) + u16(0) + u16(0) + f32(1.0f) +
         f32(2.0f) + u16(0) + u16(0) + u16(0) + StoreBytes(tZusatzAAErgaenzung());
  }
  return b + u32(0) + u16(0);
}

TEST_F(APlatz, OldLayoutsConvertAndStoreAsCurrent) {
  // A length-prefixed block of three bytes that the 21005 and 21028 layouts carry.
  const QByteArray extra = u32(3) + QByteArray("xyz");
  // The trailing block that only 21028 carries.
  const QByteArray verbinden = u16(0) + u16(10) + u16(10);
  // 20020: 8- and 16-byte points of the first generation, the value as u16.
  const QByteArray altPunkte = u16(2) + u16(20) + u16(20) +
                               (u16(1) + u32(100) + u8(110) + u8(0x80)) +
                               (u16(0x8000 | 2) + u32(250) + u8(0) + u8(0) + u16(0) + u16(2) + f32(2.0f)) +
                               u32(0) + u16(0);
  struct Case {
    int id;
    QByteArray body;
  };
  // The three layouts differ in their point records, in how Wert is stored (u16 in 20020, f32
  // later) and in the trailing blocks.
  const std::vector<Case> cases = {
      {20020, altPunkte + ZyklusLeer() + AblaufListeLeer() + AktDaten(4) + Felder5bis11(4) + u16(5) + u32(6)},
      {21005, TaluPunkte() + ZyklusLeer() + AblaufListeLeer() + AktDaten(4) + Felder5bis11(4) + f32(5.0f) +
                  u32(6) + extra},
      {21028, TaluPunkte() + ZyklusLeer() + AblaufListeLeer() + AktDaten(4) + Felder5bis11(4) + f32(5.0f) +
                  u32(6) + extra + verbinden},
  };
  for (const Case& c : cases) {
    tTVMemoryStream s;
    s.SetData(u16(c.id) + c.body);
    tAPlatzListe aps;
    auto obj = s.Get();
    // Every layout must be read to its last byte with status 0.
    ASSERT_EQ(s.GetStatus(), 0) << c.id;
    EXPECT_EQ(s.GetPosition(), s.Size) << c.id;
    auto* ap = dynamic_cast<tAPlatz*>(obj.get());
    ASSERT_TRUE(ap) << c.id;
    EXPECT_EQ(ap->GetNr(), 4);
    EXPECT_EQ(ap->GetName(), QStringLiteral("AP"));
    EXPECT_FLOAT_EQ(ap->Wert, 5.0f);
    aps.Insert(std::move(obj));
    // Conversion turns the read tAPlatz into a tTaluAPlatz with tTaluMesspunkt points.
    aps.ConvertToTalu();
    auto* talu = dynamic_cast<tTaluAPlatz*>(aps.GetAPlatz(1));
    ASSERT_TRUE(talu) << c.id;
    ASSERT_EQ(talu->GetMPListe()->Count(), 2);
    const tMesspunkt* p1 = talu->GetMPListe()->GetMesspunkt(1);
    EXPECT_TRUE(dynamic_cast<const tTaluMesspunkt*>(p1));
    EXPECT_EQ(p1->LG, 110);
    EXPECT_EQ(talu->GetMPListe()->GetMesspunkt(2)->GetAANr(), 2);
    if (c.id == 20020) {
      // Points read from 20020 are marked as converted.
      EXPECT_EQ(p1->GetHandeingabeKennung(), kKonvertiert);
    }

    // Stored again: 21028 with every part of the current layout.
    tTVMemoryStream out;
    out.Put(talu);
    // 20020 points are stored in the current point layout, so their expected bytes come from the
    // list itself; the other layouts keep their point bytes.
    const QByteArray punkte = c.id == 20020 ? studysupport::StoreBytes(*talu->GetMPListe()) : TaluPunkte();
    // 20020 had no extra block, so one of length 0 is written.
    const QByteArray extraOut = c.id == 20020 ? u32(0) : extra;
    const QByteArray expected = u16(21028) + punkte + ZyklusLeer() + AblaufListeLeer() + AktDaten(4) +
                                Felder5bis11(4) + f32(5.0f) + u32(6) + extraOut + verbinden;
    EXPECT_EQ(out.Data(), expected) << c.id;

    // And read back, connected and rebuilt, it has its sections.
    talu->Connect(&texte, &gw, &lg, &protokoll, nullptr);
    talu->RebuildAblaufabschnitte();
    EXPECT_EQ(talu->GetAnzahlAblaufabschnitte(), 2) << c.id;
  }
}

TEST_F(APlatz, WorkPlaceListRoundTrip) {
  tTaluAPlatz* ap = Neu(2);
  ap->AddMesspunkt(MP(1, 60), 0);
  ap->AddMesspunkt(MP(2, 90), 0);
  // Place 1 is added after place 2 but comes first in the list.
  Neu(1);
  tTVMemoryStream s;
  s.Put(&liste);
  s.SetPosition(0);
  auto back = s.GetAs<tAPlatzListe>();
  ASSERT_TRUE(back);
  EXPECT_EQ(s.GetPosition(), s.Size);
  ASSERT_EQ(back->Count(), 2);
  EXPECT_EQ(back->GetAPlatzNr(1), 1);
  // After Connect, place 2 has its two sections again.
  back->Connect(&texte, &gw, &lg, &protokoll, nullptr);
  tAPlatz* b2 = back->FindAPlatz(2);
  ASSERT_TRUE(b2);
  EXPECT_EQ(b2->GetAnzahlAblaufabschnitte(), 2);
  // The second section, AA 2 at FZ 90 after 60, has the value 30.
  EXPECT_EQ(b2->GetAblaufabschnitt(2)->GetWert(1), 30);
  // Stored again, a second reading gives the same bytes (a section stored without influence
  // values reads back with six values of 0.0 and is stored so from then on).
  tTVMemoryStream again;
  again.Put(back.get());
  again.SetPosition(0);
  auto third = again.GetAs<tAPlatzListe>();
  ASSERT_TRUE(third);
  tTVMemoryStream last;
  last.Put(third.get());
  EXPECT_EQ(last.Data(), again.Data());
  EXPECT_EQ(again.Size, s.Size + 2 * 6 * 4);
}

}  // namespace
