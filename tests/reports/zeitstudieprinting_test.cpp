// The section filters of the time-study report on the small sample study: hidden outliers,
// basic times only, the first section that passes, and the nil checks with their routines.
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "masterdata/zaliste.h"
#include "reports/zeitstudieprinting.h"
#include "samplestudies.h"
#include "study/ablaufabschnitt.h"
#include "study/aplatz.h"
#include "study/studysupport.h"
#include "study/zeitstudie.h"

namespace {

// Fixture over the small sample study's current work place, which must hold at least two sections
// so the filters can differ between them.
class ReportChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    studysupport::PrepareOnce();
    SetDebugSettingSource([] { return true; });  // routine names in the messages
    studie = samplestudies::KleineStudie();
    ASSERT_TRUE(studie && studie->GetAktAPlatz());
    ap = studie->GetAktAPlatz();
    ASSERT_GT(ap->GetAnzahlAblaufabschnitte(), 1);
  }
  // Clears the source set in SetUp so it does not carry into other tests.
  void TearDown() override { SetDebugSettingSource(nullptr); }
  // True when the class of section i's time kind, taken from the work place's time-kind list, is
  // 4, 5, 9, 10 or 14; the filter checks are compared with this.
  bool Grundzeit(int i) {
    tAblaufabschnitt* aa = ap->GetAblaufabschnitt(i);
    const uint8_t k = access.zeitarten->GetKlasse(ap->GetZAListe(), aa->GetZeitart(ap->GetZAListe()));
    return k == 4 || k == 5 || k == 9 || k == 10 || k == 14;
  }
  studysupport::TestAccess access;
  std::unique_ptr<tZeitstudie> studie;
  tAPlatz* ap = nullptr;
};

template <class F>
QString Message(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<none>");
}

TEST_F(ReportChecks, FiltersFollowObservationsAndTimeKindClasses) {
  const int n = ap->GetAnzahlAblaufabschnitte();
  int ersterBeide = 0;
  for (int i = 1; i <= n; ++i) {
    SCOPED_TRACE(i);
    // A section counts as observed when it is not empty.
    const bool beobachtet = !ap->GetAblaufabschnitt(i)->IsLeer();
    // With the flag off, each check passes whatever the section holds.
    EXPECT_TRUE(CheckDisabledAA(ap, i, false));
    EXPECT_EQ(CheckDisabledAA(ap, i, true), beobachtet);
    EXPECT_TRUE(CheckBasicTimeAA(ap, i, false));
    EXPECT_EQ(CheckBasicTimeAA(ap, i, true), Grundzeit(i));
    EXPECT_EQ(IsBasicTimeAA(ap, ap->GetAblaufabschnitt(i)), Grundzeit(i));
    // Keeps the first section that is both observed and a basic time; it stays 0 when there is
    // none.
    if (!ersterBeide && beobachtet && Grundzeit(i)) ersterBeide = i;
  }
  EXPECT_EQ(GetFirstAA(ap, false, false), 1);
  // With both filters on, GetFirstAA must return that same section, or 0 when no section passes
  // both.
  EXPECT_EQ(GetFirstAA(ap, true, true), ersterBeide);
}

TEST_F(ReportChecks, NilWorkPlacesAndSectionsRaiseWithTheirRoutines) {
  const QString r = QStringLiteral("tZeitstudiePrinting.WritePageList, ");
  // One past the last section, so the lookups by index find no section.
  const int aus = ap->GetAnzahlAblaufabschnitte() + 1;
  // Each pair holds the message actually raised and the one expected, built from the text and the
  // routine prefix r.
  const std::pair<QString, QString> cases[] = {
      {Message([] { CheckDisabledAA(nullptr, 1, true); }),
       AddMethodNameToMessage(QStringLiteral("Ungültige Arbeitsplatzinstanz."), r + QStringLiteral("CheckDisabledAA"))},
      {Message([&] { CheckDisabledAA(ap, aus, true); }),
       AddMethodNameToMessage(QStringLiteral("Ungültige Ablaufabschnittsinstanz."), r + QStringLiteral("CheckDisabledAA"))},
      {Message([] { IsBasicTimeAA(nullptr, nullptr); }),
       AddMethodNameToMessage(QStringLiteral("Ungültige Arbeitsplatzinstanz."), r + QStringLiteral("IsBasicTimeAA"))},
      {Message([&] { IsBasicTimeAA(ap, nullptr); }),
       AddMethodNameToMessage(QStringLiteral("Ungültige Ablaufabschnittsimnstanz."), r + QStringLiteral("IsBasicTimeAA"))},
      {Message([] { CheckBasicTimeAA(nullptr, 1, true); }),
       AddMethodNameToMessage(QStringLiteral("Ungültiger Arbeitsplatz."), r + QStringLiteral("CheckDisabledAA"))},
      {Message([&] { CheckBasicTimeAA(ap, aus, true); }),
       AddMethodNameToMessage(QStringLiteral("Ungültiger Ablaufabschnitt."), r + QStringLiteral("CheckDisabledAA"))},
      {Message([] { GetFirstAA(nullptr, false, false); }),
       AddMethodNameToMessage(QStringLiteral("Ungültiger Arbeitsplatz."), r + QStringLiteral("GetFirstAA"))},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
  // With the filters off a missing section is never looked at.
  EXPECT_TRUE(CheckDisabledAA(ap, aus, false));
  EXPECT_TRUE(CheckBasicTimeAA(ap, aus, false));
}

}  // namespace
