// The seven time charts: which rows they build from a study, the values, captions, headings,
// the sum row of the tg and ti charts and how a failure while building is handled.
#include "evaluation/zeitprinting.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>
#include <typeinfo>

#include "base/lang/languagetexts.h"
#include "chartsupport.h"
#include "evaluation/zeitcharts.h"
#include "evaluationsupport.h"
#include "masterdata/grundwerte.h"
#include "masterdata/zaliste.h"
#include "study/ablaufabschnitt.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/zeiteinheiten.h"
#include "study/zeitstudie.h"

using namespace chartsupport;

namespace {

// One section: the class of its time kind, its observed times (rating 100), AK and BZM.
struct Sec {
  // Class number of the section's time kind; Studie looks the kind up in time-kind list 0 through
  // evalsupport::KindOfClass.
  uint8_t klasse;
  // Each entry is added to a running clock, so {100, 300} puts points at 100 and 400, which are
  // observations of 100 and 300.
  std::vector<int32_t> zeiten;
  float ak = 1;
  float bzm = 1;
};

// Builds a study with one sequence section per Sec, numbered from 1. With ownTexts, each section
// gets a text with code "C<n>" and text "Text <n>". Each observation becomes a measurement point
// at rating 100 with the section's AK and BZM. For example, {{4, {100, 300}}, {1, {50, 50}}} gives
// points at 100 and 400 for section 1 and at 450 and 500 for section 2.
std::unique_ptr<tZeitstudie> Studie(const tZAListe& liste, const std::vector<Sec>& secs, bool ownTexts = true,
                                    uint16_t modus = 0) {
  auto z = std::make_unique<tZeitstudie>(ownTexts);
  // The mode word is set before any point is added; SectionValues varies it per case.
  z->GetGrundwerte().Modus = modus;
  tAPlatz* ap = z->GetAktAPlatz();
  // List 0, the same index every liste() call passes as its first argument.
  ap->ZAListe = 0;
  int32_t fz = 0;
  uint16_t nr = 0;
  for (const Sec& s : secs) {
    ++nr;
    const auto kind = static_cast<uint8_t>(evalsupport::KindOfClass(liste, 0, s.klasse));
    // Without own texts no sequence text is inserted, and the section charts then find no rows
    // (see StudyOnMasterDataTextsGivesTheSectionChartsNoRows).
    if (ownTexts)
      z->GetAblauftextListe()->Insert(std::make_unique<tAblauftext>(
          nr, QStringLiteral("C%1").arg(nr), QStringLiteral("Text %1").arg(nr), 0, tEFGCodes{}, kind, 11, 10, true));
    for (int32_t t : s.zeiten) {
      fz += t;
      // The point's time is the running clock fz, not the single observation.
      ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(nr, fz, 100, s.ak, s.bzm, 0), kind);
    }
  }
  return z;
}

struct ZeitCharts : evalsupport::Evaluation {
  // Page width 2770 is what the ChartWidth and text-column width checks in SectionTableColumns
  // derive from.
  ClientPrinter printer{2770, 1900};
  tZAListe& liste() { return *access.zeitarten; }
  // Sets Summe of time kinds 1..GetCount(0) of list 0 from summen in order and 0 beyond its end.
  // For example, {200, 0, 100} gives kinds 1 to 3 the values 200, 0 and 100, and every later kind
  // 0.
  void SetSummen(const std::vector<float>& summen) {
    for (int i = 1; i <= liste().GetCount(0); ++i)
      liste().GetZA(0, i)->Summe = i <= static_cast<int>(summen.size()) ? summen[static_cast<size_t>(i - 1)] : 0;
  }
  // Resets every Summe to 0 after each test.
  void TearDown() override { SetSummen({}); }
};

using Factory = std::function<std::unique_ptr<tZeitPrinting>(tZeitstudie*, int16_t)>;
// Wraps MakeZeitPrinting<T> into one Factory type so the table below can hold all seven chart
// classes.
template <class T>
Factory Make() {
  return [](tZeitstudie* z, int16_t unit) -> std::unique_ptr<tZeitPrinting> { return MakeZeitPrinting<T>(z, unit); };
}

struct Kind {
  const char* name;
  Factory make;
  // True when the rows come from the study's sections, false when they come from the time kinds'
  // sums.
  bool section;
  // True for the two charts that show a sum row.
  bool sumRow;
};
// Order matters: TgAndTiSumRowSaysHundredPercent takes entries 3 and 4 as the tg and ti charts.
const Kind kKinds[] = {
    {"Ist", Make<tIstZeitPrinting>(), true, false},
    {"Soll", Make<tSollZeitPrinting>(), true, false},
    {"SZBZMAK", Make<tSZBZMAKPrinting>(), true, false},
    {"TG", Make<tTGAnteilePrinting>(), true, true},
    {"Ti", Make<tTiAnteilePrinting>(), true, true},
    {"MitNZ", Make<tZeitAnteileMitNZPrinting>(), false, false},
    {"OhneNZ", Make<tZeitAnteileOhneNZPrinting>(), false, false},
};

// Texts of legend column i, one per row, in row order.
QStringList Column(const tZeitPrinting& c, int i) {
  QStringList out;
  const tSpaltenInfo* s = c.Legend->GetSpalte(i);
  for (int r = 0; r < s->Count(); ++r) out << s->GetText(r);
  return out;
}

TEST_F(ZeitCharts, RowsOfEveryChartFromAStudy) {
  // Sections of classes 4 (basic time) and 1 (not), each with two observations.
  auto z = Studie(liste(), {{4, {100, 300}}, {1, {50, 50}}});
  // Kind 2 has sum 0, so the time-kind charts list only kinds 1 and 3.
  SetSummen({200, 0, 100});
  for (const Kind& k : kKinds) {
    auto c = k.make(z.get(), 0);
    const bool ohneNZ = QLatin1String(k.name) == QLatin1String("OhneNZ");
    // The chart without NZ drops kinds of class 0, so its row count depends on the classes of
    // kinds 1 and 3 in the list: 0, 1 or 2.
    const int zaRows = ohneNZ ? (liste().GetKlasse(0, 1) != 0) + (liste().GetKlasse(0, 3) != 0) : 2;
    // The tg and ti charts list only the class-4 section, and the other section charts list both
    // sections.
    const int rows = k.section ? (k.sumRow ? 1 : 2) : zaRows;
    EXPECT_EQ(c->RowCount, rows) << k.name;
    EXPECT_EQ(c->Bars->Count(), rows) << k.name;
    // Section charts have 6 legend columns and time-kind charts have 4.
    EXPECT_EQ(c->Legend->Count(), k.section ? 6 : 4) << k.name;
    EXPECT_EQ(c->SumRowVisible(), k.sumRow) << k.name;
    EXPECT_TRUE(c->PercentMode) << k.name;
    EXPECT_EQ(c->RowHeight, 60);
    EXPECT_EQ(c->RowGap, 20);
    EXPECT_EQ(c->GetPageCount(), 1) << k.name;
    // The bar's index is the sequence number or the time-kind number.
    if (rows > 0 && !ohneNZ) {
      EXPECT_EQ(c->Bars->GetElement(0)->GetIndex(), 1) << k.name;
    }
    // The second bar of a time-kind chart is kind 3, because kind 2 with sum 0 got no row.
    if (!k.section && rows == 2 && !ohneNZ) {
      EXPECT_EQ(c->Bars->GetElement(1)->GetIndex(), 3) << k.name;
    }
  }
}

TEST_F(ZeitCharts, SectionValues) {
  // Section 1: basic-time class 4, observations 100 and 300 at rating 100, AK 2, BZM 4: mean 200,
  // target 200 (400 under the mode word 2, which multiplies by n = 2), AK / BZM = 0.5. Section 2:
  // class 1, observations 50 and 70: mean 60, target 120 under the mode words 0 and 2 (class 1 is
  // no surcharge class), 60 under the mode word 1. The charts multiply the target by n under the
  // mode word 1, and under 0 for a basic-time class; the tg chart never does.
  struct Case {
    // The mode word and the expected column texts for it.
    uint16_t modus;
    QStringList soll, sollProzent, szbzmak, tg, ti;
  };
  // Only the tg and ti columns change with the mode word: under mode word 2 they double from
  // 100.00 to 200.00.
  const Case cases[] = {
      {0, {"400.00", "120.00"}, {"76.92", "23.08"}, {"200.00", "120.00"}, {"100.00"}, {"100.00"}},
      {1, {"400.00", "120.00"}, {"76.92", "23.08"}, {"200.00", "120.00"}, {"100.00"}, {"100.00"}},
      {2, {"400.00", "120.00"}, {"76.92", "23.08"}, {"200.00", "120.00"}, {"200.00"}, {"200.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modus);
    auto z = Studie(liste(), {{4, {100, 300}, 2, 4}, {1, {50, 70}}}, true, c.modus);
    // Totals per section: 100 + 300 = 400 and 50 + 70 = 120, and 400 / 520 = 76.92 %.
    EXPECT_EQ(Column(*MakeZeitPrinting<tIstZeitPrinting>(z.get(), 0), 4), (QStringList{"400.00", "120.00"}));
    EXPECT_EQ(Column(*MakeZeitPrinting<tIstZeitPrinting>(z.get(), 0), 5), (QStringList{"76.92", "23.08"}));
    auto soll = MakeZeitPrinting<tSollZeitPrinting>(z.get(), 0);
    EXPECT_EQ(Column(*soll, 4), c.soll);
    EXPECT_EQ(Column(*soll, 5), c.sollProzent);
    // 400 × AK 2 / BZM 4 = 200 for section 1, and 120 × 1 for section 2.
    EXPECT_EQ(Column(*MakeZeitPrinting<tSZBZMAKPrinting>(z.get(), 0), 4), c.szbzmak);
    // tg and ti: only the basic-time section.
    EXPECT_EQ(Column(*MakeZeitPrinting<tTGAnteilePrinting>(z.get(), 0), 4), c.tg);
    EXPECT_EQ(Column(*MakeZeitPrinting<tTiAnteilePrinting>(z.get(), 0), 4), c.ti);
    // In minutes (unit 2): the SZ/BZM*AK total 320 HM is 3.20 min.
    EXPECT_FLOAT_EQ(MakeZeitPrinting<tSZBZMAKPrinting>(z.get(), 2)->Total, 3.2f);
  }
  // A basic-time section with BZM 0 has the value 0 and no row in the tg chart.
  auto z = Studie(liste(), {{4, {100}}, {5, {80}}});
  // Section 2 is the class-5 section with the single observation 80.
  tAblaufabschnitt* s2 = z->GetAktAPlatz()->GetAblaufabschnitt(2);
  s2->BZMFest = 1;
  s2->BZM = 0;
  auto tg = MakeZeitPrinting<tTGAnteilePrinting>(z.get(), 0);
  // Only sequence number 1 remains, because the BZM-0 section gives no row.
  EXPECT_EQ(Column(*tg, 1), (QStringList{"1"}));
  EXPECT_EQ(MakeZeitPrinting<tTiAnteilePrinting>(z.get(), 0)->RowCount, 1);
  EXPECT_EQ(MakeZeitPrinting<tSZBZMAKPrinting>(z.get(), 0)->RowCount, 1);
}

TEST_F(ZeitCharts, SectionTableColumns) {
  auto z = Studie(liste(), {{4, {100}}, {1, {300}}});
  // Unit 2, so the value column below is in minutes.
  auto c = MakeZeitPrinting<tIstZeitPrinting>(z.get(), 2);
  QString unitName;
  GetUnitName(2, true, unitName);
  const tSpaltenLegende& l = *c->Legend;
  EXPECT_EQ(l.GetSpalte(0)->Caption, GetLanguageText(2479));
  EXPECT_EQ(l.GetSpalte(1)->Caption, GetLanguageText(2480));
  EXPECT_EQ(l.GetSpalte(2)->Caption, GetLanguageText(909));
  EXPECT_EQ(l.GetSpalte(3)->Caption, GetLanguageText(2308));
  EXPECT_EQ(l.GetSpalte(4)->Caption, QStringLiteral("EZ [") + unitName + QStringLiteral("]"));
  EXPECT_EQ(l.GetSpalte(5)->Caption, QStringLiteral("%"));
  EXPECT_EQ(l.GetSpalte(4)->Width, 200);
  EXPECT_FALSE(l.GetSpalte(0)->IsLeftAligned());
  EXPECT_TRUE(l.GetSpalte(2)->IsLeftAligned());
  EXPECT_EQ(Column(*c, 0), (QStringList{"1", "2"}));
  EXPECT_EQ(Column(*c, 1), (QStringList{"1", "2"}));
  EXPECT_EQ(Column(*c, 2), (QStringList{"C1", "C2"}));
  EXPECT_EQ(Column(*c, 3), (QStringList{"Text 1", "Text 2"}));
  // 100 and 300 at the same scale as 320 → 3.20 give 1.00 and 3.00.
  EXPECT_EQ(Column(*c, 4), (QStringList{"1.00", "3.00"}));  // minutes
  // 1 / 4 = 25 % and 3 / 4 = 75 %.
  EXPECT_EQ(Column(*c, 5), (QStringList{"25.00", "75.00"}));
  EXPECT_FLOAT_EQ(c->Total, 4.0f);
  // A bar's text is the sequence number.
  EXPECT_EQ(c->Bars->GetElement(1)->GetText(), QStringLiteral("2"));
  // The text column takes what the others leave of two thirds of the page.
  EXPECT_EQ(c->ChartWidth, 2770 / 3);
  // 2770 − 750 − 60 − 923 − 140 = 897.
  EXPECT_EQ(l.GetSpalte(3)->Width, 2770 - (100 + 100 + 200 + 200 + 150) - 60 - 2770 / 3 - 140);

  EXPECT_EQ(l.GetSpalte(3)->Font.Height, -35);  // the short texts fit

  // A sequence text too long for the text column: its font is made smaller, at most to -27.
  z->GetAblauftextListe()->FindNr(2)->SetText(QString(200, u'W'));
  auto lang = MakeZeitPrinting<tIstZeitPrinting>(z.get(), 2);
  EXPECT_EQ(lang->Legend->GetSpalte(3)->Font.Height, -27);
  // Only the text column shrinks; the code column keeps its -35.
  EXPECT_EQ(lang->Legend->GetSpalte(2)->Font.Height, -35);

  auto s = MakeZeitPrinting<tSZBZMAKPrinting>(z.get(), 0);
  // The caption follows the chart's unit, here unit 0.
  EXPECT_EQ(s->Legend->GetSpalte(4)->Caption, QStringLiteral("SZ/BZM*AK [") + [] {
    QString n;
    GetUnitName(0, true, n);
    return n;
  }() + QStringLiteral("]"));
  // The SZ/BZM*AK value column is wider than the Ist chart's 200.
  EXPECT_EQ(s->Legend->GetSpalte(4)->Width, 300);
}

TEST_F(ZeitCharts, StudyOnMasterDataTextsGivesTheSectionChartsNoRows) {
  auto z = Studie(liste(), {{4, {100}}, {1, {300}}}, false);
  // Kind 1 alone has a sum, so each time-kind chart gets exactly one row.
  SetSummen({200});
  for (const Kind& k : kKinds) {
    auto c = k.make(z.get(), 0);
    EXPECT_EQ(c->RowCount, k.section ? 0 : 1) << k.name;
    // Only the sum row of the tg and ti charts still makes a page.
    EXPECT_EQ(c->GetPageCount(), k.section && !k.sumRow ? 0 : 1) << k.name;
  }
  // Without a study, no rows and no subheading.
  for (const Kind& k : kKinds) {
    // A null study is accepted by every factory and yields an empty chart.
    auto c = k.make(nullptr, 0);
    EXPECT_EQ(c->RowCount, 0) << k.name;
    // Records page 1 before SubCaption is read.
    Record(*c, 1);
    EXPECT_TRUE(c->SubCaption.isEmpty()) << k.name;
  }
}

TEST_F(ZeitCharts, ZeroAndNegativeValuesGiveNoRowButCountInTheTotal) {
  auto z = Studie(liste(), {{4, {100}}});
  // The total is 100 − 50 + 0 + 30 = 80; only the positive kinds 1 and 4 get rows.
  SetSummen({100, -50, 0, 30});
  auto mit = MakeZeitPrinting<tZeitAnteileMitNZPrinting>(z.get(), 0);
  EXPECT_FLOAT_EQ(mit->Total, 80.0f);
  EXPECT_EQ(Column(*mit, 0), (QStringList{"1", "4"}));
  EXPECT_EQ(Column(*mit, 2), (QStringList{"100.00", "30.00"}));
  // Percentages use that total: 100 / 80 = 125 % and 30 / 80 = 37.5 %.
  EXPECT_EQ(Column(*mit, 3), (QStringList{"125.00", "37.50"}));
  // The label is the trimmed four-character code, a space and the kind's name.
  EXPECT_EQ(Column(*mit, 1)[0], liste().GetCode4(0, 1).trimmed() + QStringLiteral(" ") + liste().GetName(0, 1));
  EXPECT_EQ(mit->Bars->GetElement(1)->GetIndex(), 4);
  EXPECT_EQ(mit->Bars->GetElement(0)->GetText(), liste().GetCode4(0, 1).trimmed());

  // Without NZ only the kinds of a class other than 0 count.
  int nz = 0;
  // The first kind of list 0 whose class is 0; the loop stops once nz is set.
  for (int i = 1; i <= liste().GetCount(0) && !nz; ++i)
    if (liste().GetKlasse(0, i) == 0) nz = i;
  ASSERT_GT(nz, 0);
  // Kind 1 gets 100 and kind nz gets 300; when nz is 1, both writes hit one element, which keeps
  // 300.
  std::vector<float> summen(static_cast<size_t>(nz), 0);
  summen[0] = 100;
  summen[static_cast<size_t>(nz - 1)] = 300;
  SetSummen(summen);
  EXPECT_EQ(MakeZeitPrinting<tZeitAnteileMitNZPrinting>(z.get(), 0)->RowCount, nz == 1 ? 1 : 2);
  auto ohne = MakeZeitPrinting<tZeitAnteileOhneNZPrinting>(z.get(), 0);
  // Kind nz is left out here, so only kind 1 can remain, and only when it is not kind nz.
  EXPECT_EQ(ohne->RowCount, nz == 1 ? 0 : 1);

  // All values 0: total 0, no rows.
  SetSummen({});
  EXPECT_EQ(MakeZeitPrinting<tZeitAnteileMitNZPrinting>(z.get(), 0)->RowCount, 0);
  // A section chart with a negative value lowers the total: sections of 0 give no row.
  auto z0 = Studie(liste(), {{4, {0}}, {4, {100}}});
  // The first section's single observation is 0, so only section 2 is listed.
  auto ist = MakeZeitPrinting<tIstZeitPrinting>(z0.get(), 0);
  EXPECT_EQ(Column(*ist, 1), (QStringList{"2"}));
}

TEST_F(ZeitCharts, TgAndTiSumRowSaysHundredPercent) {
  // Three sections of 100 each, of classes 4, 5 and 9, all listed by both charts.
  auto z = Studie(liste(), {{4, {100}}, {5, {100}}, {9, {100}}});
  for (const Kind& k : {kKinds[3], kKinds[4]}) {
    auto c = k.make(z.get(), 0);
    EXPECT_EQ(c->SumLabelColumn, 3);
    EXPECT_EQ(c->SumValueColumn, 4);
    EXPECT_EQ(c->SumPercentColumn, 5);
    // 3 × 100.
    EXPECT_FLOAT_EQ(c->SumValue, 300.0f) << k.name;
    // Each section is 100 / 300 of the sum.
    EXPECT_EQ(Column(*c, 5), (QStringList{"33.33", "33.33", "33.33"})) << k.name;
    // The sum row prints "100 %" and the value "300.00" once each on the recorded page.
    const Page p = Record(*c, 1);
    EXPECT_EQ(p.TextCalls(QStringLiteral("100 %")).size(), 1u) << k.name;
    EXPECT_EQ(p.TextCalls(QStringLiteral("300.00")).size(), 1u) << k.name;
  }
}

TEST_F(ZeitCharts, HeadingsAndSubheading) {
  auto z = Studie(liste(), {{4, {100}}}, true, 2);
  z->GetAktAPlatz()->Name = QStringLiteral("Montage");
  SetSummen({100});
  // Language text 1771 followed by the workplace's number 1 and its name.
  const QString sub = GetLanguageText(1771) + QStringLiteral(" 1: Montage");
  struct Case {
    Factory make;
    QString heading;
  };
  for (const Case& c : {Case{Make<tIstZeitPrinting>(), GetLanguageText(2802)},
                        Case{Make<tSollZeitPrinting>(), GetLanguageText(2804)},
                        Case{Make<tSZBZMAKPrinting>(), GetLanguageText(2806)},
                        Case{Make<tTGAnteilePrinting>(), QStringLiteral("tg-Anteile (Summen)")},
                        Case{Make<tTiAnteilePrinting>(), QStringLiteral("ti-Anteile (Summen)")},
                        Case{Make<tZeitAnteileMitNZPrinting>(), GetLanguageText(1789)},
                        Case{Make<tZeitAnteileOhneNZPrinting>(), GetLanguageText(1790)}}) {
    auto chart = c.make(z.get(), 0);
    const Page p = Record(*chart, 1);
    EXPECT_EQ(chart->Caption, c.heading);
    EXPECT_FALSE(c.heading.isEmpty());
    EXPECT_EQ(chart->SubCaption, sub);
    EXPECT_FALSE(p.TextCalls(c.heading).empty()) << c.heading.toStdString();
  }
  // Under mode word 0 the tg heading changes from sums to means; Caption is checked only after
  // recording.
  z->GetGrundwerte().Modus = 0;
  auto tg = MakeZeitPrinting<tTGAnteilePrinting>(z.get(), 0);
  Record(*tg, 1);
  EXPECT_EQ(tg->Caption, QStringLiteral("tg-Anteile (Mittelwerte)"));
}

TEST_F(ZeitCharts, OnlyTheTiChartLetsAFailureThrough) {
  auto z = Studie(liste(), {{4, {100}}});
  SetSummen({100});
  for (const Kind& k : kKinds) {
    // Unit 9 makes the ti chart throw, and ShowTiAnteileChart passes that Exception on.
    if (QLatin1String(k.name) == QLatin1String("Ti")) {
      const QString m = evalsupport::MessageOf([&] { k.make(z.get(), 9); });
      EXPECT_TRUE(m.startsWith(QStringLiteral("Ungültige Einheit (9)"))) << m.toStdString();
      EXPECT_THROW(ShowTiAnteileChart(z.get(), 9), Exception);
    } else {
      std::unique_ptr<tZeitPrinting> c;
      // Every other chart takes unit 9 without throwing and simply has no rows.
      EXPECT_NO_THROW(c = k.make(z.get(), 9)) << k.name;
      EXPECT_EQ(c->RowCount, 0) << k.name;
    }
  }
  EXPECT_NO_THROW(ShowIstZeitChart(z.get(), 9));
}

TEST_F(ZeitCharts, CommandsShowTheirChartInThePreview) {
  auto z = Studie(liste(), {{4, {100}}, {1, {200}}});
  SetSummen({100});
  std::vector<QString> shown;
  // Records each shown chart's dynamic type name and returns true only for the second chart. The
  // Show functions return that result: the first gives false and the second true.
  SetChartPreviewHook([&](tAWGrafPrintingContainer* c) {
    tAWGrafPrinting* chart = c->GetChart();
    // The name typeid gives for the chart contains its class name, which the loop at the end
    // checks.
    shown.push_back(chart ? QString::fromLatin1(typeid(*chart).name()) : QString());
    return shown.size() == 2;
  });
  EXPECT_FALSE(ShowIstZeitChart(z.get(), 0));
  EXPECT_TRUE(ShowSollZeitChart(z.get(), 0));
  ShowSZBZMAKChart(z.get(), 0);
  ShowTiAnteileChart(z.get(), 0);
  ShowTGAnteileChart(z.get(), 0);
  ShowZeitAnteileMitNZChart(z.get(), 0);
  ShowZeitAnteileOhneNZChart(z.get(), 0);
  SetChartPreviewHook(nullptr);
  // One preview per Show call, in call order, so the ti chart comes before the tg chart.
  ASSERT_EQ(shown.size(), 7u);
  const char* names[] = {"tIstZeitPrinting", "tSollZeitPrinting", "tSZBZMAKPrinting", "tTiAnteilePrinting",
                         "tTGAnteilePrinting", "tZeitAnteileMitNZPrinting", "tZeitAnteileOhneNZPrinting"};
  for (size_t i = 0; i < 7; ++i) EXPECT_TRUE(shown[i].contains(QLatin1String(names[i]))) << i;
  // Without a preview nothing is shown and nothing printed.
  EXPECT_FALSE(ShowIstZeitChart(z.get(), 0));
}

}  // namespace
