// The time-band print dialog driven offscreen.
#include "evaluation/ui/dlgprintzeitband.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "evaluation/ui/dlgzband.h"
#include "study/studysupport.h"
#include "base/lang/languagetexts.h"
#include "base/settings/fontsettings.h"
#include "common/testsupport.h"
#include "printing/printing.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/zeitstudie.h"

namespace {

// Builds a study of three points at FZ 10, 20 and 30 and a hook that logs, for each previewed
// document, its page count and whether it is landscape; the hook returns false.
struct PrintZBand : ::testing::Test {
  void SetUp() override {
    studysupport::PrepareOnce();
    testsupport::presenter().clear();
    tAPlatz* ap = study.GetAktAPlatz();
    // Points 1 and 2 linked with an interruption mark, then point 3.
    int32_t fz = 0;
    for (uint16_t n = 1; n <= 3; ++n)
      ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(n, fz += 10, 100, 1.0f, 1.0f, 0), 0);
    ap->GetMPListe()->SetVerkettung(1, 2, 1, 1, 1.0f);
    SetPrintingPreviewDocumentHook([this](tPrinting& doc) {
      previewed.push_back(doc.GetPageCount());
      landscape.push_back(doc.Orientation == 1);
      return false;
    });
  }
  // The hook captures this, so it is removed before the fixture is destroyed.
  void TearDown() override { SetPrintingPreviewDocumentHook(nullptr); }
  tZeitstudie study{true};
  tZeitbandSettings settings;
  std::vector<int> previewed;
  std::vector<bool> landscape;
};

TEST_F(PrintZBand, LegendChoiceOnlyForLandscapeAndPrintPreviewsTheLayout) {
  TDlgZBand chart(&study, settings);
  TDlgPrintZeitband dlg(chart, settings);
  // The legend choice starts off in portrait.
  EXPECT_FALSE(dlg.RadioGroupLegende->isEnabled());
  dlg.PrintButton->click();
  ASSERT_EQ(previewed.size(), 1u);
  EXPECT_FALSE(landscape[0]);
  // Button id 1 of the direction group is landscape: the next preview has Orientation 1 and the
  // legend group turns on.
  dlg.DirectionGroup->button(1)->click();
  EXPECT_TRUE(dlg.RadioGroupLegende->isEnabled());
  dlg.PrintButton->click();
  ASSERT_EQ(previewed.size(), 2u);
  EXPECT_TRUE(landscape[1]);
  // Separate legend pages: one legend page before the band page.
  EXPECT_EQ(previewed[1], 2);
}

TEST_F(PrintZBand, InvalidFaktorShowsTheFactorErrorAndPrintsNothing) {
  TDlgZBand chart(&study, settings);
  TDlgPrintZeitband dlg(chart, settings);
  // "0" and "32768" lie outside 1 to 32767 and "abc" is no number; each shows the same factor
  // message once.
  for (const char* text : {"0", "32768", "abc"}) {
    testsupport::presenter().clear();
    dlg.FaktorXFeld->setText(QString::fromLatin1(text));
    dlg.PrintButton->click();
    ASSERT_EQ(testsupport::presenter().shown().size(), 1u) << text;
    EXPECT_EQ(testsupport::presenter().shown()[0].text, ZeitbandFaktorFehlerText(1, 32767));
  }
  EXPECT_TRUE(previewed.empty());
}

TEST_F(PrintZBand, MergeRebuildsTheChartsBandsAtOnce) {
  TDlgZBand chart(&study, settings);
  TDlgPrintZeitband dlg(chart, settings);
  // Three points give three entries in band 0 before merging.
  ASSERT_EQ(chart.Bands().GetBand(0)->GetCount(), 3);
  dlg.CBoxCombineBreaks->setChecked(true);
  EXPECT_TRUE(settings.UBZusammenfassen);
  // Ticking the box writes the setting and rebuilds the chart at once: points 1 and 2, linked by
  // the interruption mark, become one entry, leaving 2.
  EXPECT_EQ(chart.Bands().GetBand(0)->GetCount(), 2);
  dlg.CBoxTimeTypesColors->setChecked(true);
  EXPECT_TRUE(settings.Zeitartfarben);
  // AfterPrint brings the chart's own boxes in line with the settings the print dialog changed.
  chart.AfterPrint();
  EXPECT_TRUE(chart.CBoxCombineBreaks->isChecked());
  EXPECT_TRUE(chart.CBoxTimeTypesColors->isChecked());
}

TEST_F(PrintZBand, FontLabelAndSettingsWrittenBack) {
  // EinheitPrint 9 is shown as unit button 0 and FaktorPrint 0 as "10"; a height of -26 shows
  // "20", and -13 later shows "10".
  settings.EinheitPrint = 9;
  settings.FaktorPrint = 0;
  SetFontHeight(settings.Font, -26);
  TDlgZBand chart(&study, settings);
  {
    TDlgPrintZeitband dlg(chart, settings);
    EXPECT_EQ(dlg.EinheitGroup->checkedId(), 0);
    EXPECT_EQ(dlg.FaktorXFeld->text(), QStringLiteral("10"));
    EXPECT_EQ(dlg.LabelFontHeight->text(), GetLanguageText(2577) + QStringLiteral(" 20"));
    // Replaces the font dialog; returning true counts as the font being chosen.
    dlg.ChooseFont = [](QFont& f) {
      f.setFamily(QStringLiteral("Courier New"));
      SetFontHeight(f, -13);
      f.setBold(true);
      return true;
    };
    dlg.BitBtnFont->click();
    EXPECT_EQ(dlg.LabelFontName->text(), QStringLiteral("Courier New"));
    EXPECT_EQ(dlg.LabelFontHeight->text(), GetLanguageText(2577) + QStringLiteral(" 10"));
    dlg.EinheitGroup->button(2)->click();
    dlg.FaktorXFeld->setText(QStringLiteral("25"));
    dlg.DirectionGroup->button(1)->click();
    dlg.LegendeGroup->button(1)->click();
    dlg.CheckBoxColor->setChecked(false);
  }
  // Read after the dialog's scope ends: its destruction writes every choice back into settings.
  EXPECT_EQ(settings.EinheitPrint, 2);
  EXPECT_EQ(settings.FaktorPrint, 25);
  EXPECT_EQ(settings.Ausrichtung, 1);
  EXPECT_EQ(settings.Legende, 1);
  EXPECT_FALSE(settings.InFarbe);
  EXPECT_EQ(settings.Font.family(), QStringLiteral("Courier New"));
  EXPECT_EQ(FontHeight(settings.Font), -13);
  EXPECT_TRUE(settings.Font.bold());
}

}  // namespace
