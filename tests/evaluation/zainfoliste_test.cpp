// The time-kind analysis lines of a work place.
#include <gtest/gtest.h>

#include "evaluation/zainfoliste.h"
#include "evaluationsupport.h"
#include "masterdata/zaliste.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/zeitstudie.h"

using namespace evalsupport;

namespace {

// Classes of group G: 1, 4, 5, 9, 10, 14.
constexpr uint32_t kMaskeG = (1u << 1) | (1u << 4) | (1u << 5) | (1u << 9) | (1u << 10) | (1u << 14);

// One analysis line: code, text, summed time and its shares of the group total and of the second
// total.
struct Zeile {
  QString code, text;
  long double summe, anteilGruppe, anteilAZ;
};

std::vector<Zeile> Zeilen(const tZAInfoliste& l) {
  std::vector<Zeile> out;
  // Lines are numbered from 1 to Count.
  for (int i = 1; i <= l.Count(); ++i) {
    const tZAInfo* z = l.GetInfo(i);
    out.push_back({z->GetCode(), z->GetText(), z->GetSumme(), z->GetAnteilGruppe(), z->GetAnteilAZ()});
  }
  return out;
}

TEST_F(Evaluation, ZAInfolisteMergesCodesInOrderOfFirstAppearance) {
  const QString a1 = QStringLiteral("A1");
  // Classes 4 and 5 are in group G and 11 is not. The second A1 section is merged because the
  // code's first section already passed the test. Sections without a code each get a line of their
  // own.
  auto z = BaueStudie(access.ownList, 0,
                      {{4, 100, a1, QStringLiteral("Greifen")},
                       {11, 30, QStringLiteral("N"), QStringLiteral("Nicht gezählt")},
                       {4, 60, QStringLiteral("B"), QStringLiteral("Bohren")},
                       {11, 50, a1, QStringLiteral("Greifen 2")},  // merged: only the first's class is tested
                       {4, 20, QString(), QStringLiteral("ohne Code 1")},
                       {5, 30, QString(), QStringLiteral("ohne Code 2")}});
  // Shares come from the totals passed in: A1 has 150, which is 75 percent of 200 and 37.5 percent
  // of 400.
  auto l = CreateZAInfoliste(*z, 1, kMaskeG, 200, 400);
  const auto e = Zeilen(*l);
  ASSERT_EQ(e.size(), 4u);
  const Zeile erwartet[] = {{a1, QStringLiteral("Greifen"), 150, 75, 37.5L},
                            {QStringLiteral("B"), QStringLiteral("Bohren"), 60, 30, 15},
                            {QString(), QStringLiteral("ohne Code 1"), 20, 10, 5},
                            {QString(), QStringLiteral("ohne Code 2"), 30, 15, 7.5L}};
  for (size_t i = 0; i < e.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(e[i].code, erwartet[i].code);
    EXPECT_EQ(e[i].text, erwartet[i].text);
    EXPECT_DOUBLE_EQ(static_cast<double>(e[i].summe), static_cast<double>(erwartet[i].summe));
    EXPECT_DOUBLE_EQ(static_cast<double>(e[i].anteilGruppe), static_cast<double>(erwartet[i].anteilGruppe));
    EXPECT_DOUBLE_EQ(static_cast<double>(e[i].anteilAZ), static_cast<double>(erwartet[i].anteilAZ));
  }
  // The list total is 260, although the group total passed was 200. The second-total share is 260
  // / 400 = 65 percent.
  EXPECT_DOUBLE_EQ(static_cast<double>(l->GetSumme()), 260);
  EXPECT_DOUBLE_EQ(static_cast<double>(l->GetAnteilAZSumme()), 65);
  // Code lookup ignores surrounding spaces but is case-sensitive.
  EXPECT_TRUE(l->HasCode(QStringLiteral(" A1 ")));
  EXPECT_FALSE(l->HasCode(QStringLiteral("a1")));

  // The N group: the class test falls on the first section of a code that is reached, so the
  // later A1 section of class 11 makes a line of its own here.
  auto n = CreateZAInfoliste(*z, 1, 1u << 11, 80, 400);
  ASSERT_EQ(n->Count(), 2);
  EXPECT_EQ(n->GetInfo(1)->GetCode(), QStringLiteral("N"));
  EXPECT_DOUBLE_EQ(static_cast<double>(n->GetInfo(1)->GetSumme()), 30);
  EXPECT_EQ(n->GetInfo(2)->GetText(), QStringLiteral("Greifen 2"));
  EXPECT_DOUBLE_EQ(static_cast<double>(n->GetInfo(2)->GetSumme()), 50);

  // A group total of 0 yields no lines at all rather than divided shares.
  EXPECT_EQ(CreateZAInfoliste(*z, 1, kMaskeG, 0, 400)->Count(), 0);  // group total 0
  EXPECT_EQ(CreateZAInfoliste(*z, 2, kMaskeG, 200, 400)->Count(), 0);  // no such work place
  tZAInfoliste leer;
  // A default list reports zero sums.
  EXPECT_EQ(leer.GetSumme(), 0);
  EXPECT_EQ(leer.GetAnteilAZSumme(), 0);
}

TEST_F(Evaluation, ZAInfolisteIsEmptyWithMasterDataTexts) {
  // A study built this way has no sequence text list, so its section yields no line.
  tZeitstudie z(false);
  ASSERT_EQ(z.GetAblauftextListe(), nullptr);
  tAPlatz* ap = z.GetAktAPlatz();
  ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(1, 100, 100, 1.0f, 1.0f, 0), 3);
  ASSERT_TRUE(ap->HasAblaufabschnitte());
  EXPECT_EQ(CreateZAInfoliste(z, 1, kMaskeG, 100, 100)->Count(), 0);
}

}  // namespace
