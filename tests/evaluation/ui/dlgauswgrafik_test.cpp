// The chart preview and the column dialog, driven offscreen through their controls.
#include "evaluation/ui/dlgauswgrafik.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "evaluation/chartsupport.h"
#include "evaluation/evaluationaccess.h"
#include "evaluation/evaluationsupport.h"
#include "evaluation/ui/chartui.h"
#include "evaluation/ui/dlgspalteninfos.h"
#include "printing/ui/dlgpreview.h"

using namespace chartsupport;

namespace {

// A chart whose values give the bar scale top `max` in absolute mode.
std::unique_ptr<TestChart> ChartWithMax(double max, int rows = 2) {
  // Each tuple holds a row number, an empty text and a value. Only the first row carries `max` and
  // every other row carries 0.1, so `max` is the largest value whenever it exceeds 0.1. For
  // example, rows 2 and max 347 give the values 347 and 0.1.
  std::vector<std::tuple<int, QString, double>> werte;
  // The "Nr." column gets one text per row in the loop below, so the column and the value list
  // have the same row count.
  Spalte nr{QStringLiteral("Nr."), 2, 100, {}};
  for (int i = 0; i < rows; ++i) {
    werte.emplace_back(i + 1, QString(), i == 0 ? max : 0.1);
    nr.texts << QString::number(i + 1);
  }
  return MakeAWGrafPrinting<TestChart>(std::vector<Spalte>{nr}, werte);
}

// The main window's LVBLK as the tests keep it.
struct LvblkAccess : evalsupport::TestEvaluationAccess {
  // The get and set overrides keep LVBLK in a plain field. A test can then read, after the dialog
  // has closed, what the dialog wrote.
  bool GetLVBLK() const override { return lvblk; }
  void SetLVBLK(bool on) override { lvblk = on; }
  bool lvblk = false;
};

// The fixture clears the presenter's message list and sets the preview zoom to 60 before each
// test. PreviewZoom and SetPreviewZoom are free functions, so the zoom is kept outside any dialog
// and is reset again in TearDown.
struct Preview : evalsupport::Evaluation {
  void SetUp() override {
    Evaluation::SetUp();
    // The list is cleared so that LastMessage and shown().empty() see only what this test causes.
    testsupport::presenter().clear();
    SetPreviewZoom(60);
  }
  void TearDown() override {
    // Hooks set in a test capture that test's locals by reference, such as `calls`. They are
    // cleared here so that no later preview calls into a finished test.
    SetChartPreviewHook(nullptr);
    SetPrinterSetupDialogHook(nullptr);
    SetPrintDialogHook(nullptr);
    SetPreviewZoom(60);
  }
  // A dialog on the chart, shown (bar mode unless LVBLK is on).
  std::unique_ptr<tDlgAuswGrafik> Open(tAWGrafPrinting& chart) {
    // A new container is made on each Open. The dialog gets only its raw pointer, so the container
    // must outlive the dialog, and the chart must outlive both.
    container = std::make_unique<tAWGrafPrintingContainer>();
    container->Insert(static_cast<tPrinting*>(&chart));
    auto dlg = std::make_unique<tDlgAuswGrafik>(container.get());
    dlg->ContainerRefresh = [c = container.get()] { c->Refresh(); };
    // Captures `chart` by reference, so the chart must stay alive until Close.
    dlg->ChartRefresh = [&chart] { chart.RefreshChart(); };
    dlg->show();
    return dlg;
  }
  void Close(std::unique_ptr<tDlgAuswGrafik>& dlg) {
    // The dialog is rejected and destroyed before RemoveAll, so the container still holds the
    // chart while the dialog is torn down. ChoicesFollowTheButtonsAndReachTheChart shows that
    // chart->Choices is null afterwards.
    dlg->reject();
    dlg.reset();
    container->RemoveAll();
  }
  QString LastMessage() const {
    const auto& shown = testsupport::presenter().shown();
    // Returns an empty string when nothing has been shown yet.
    return shown.empty() ? QString() : shown.back().text;
  }

  LvblkAccess window;
  // This is the client area used by the page-count tests. For example, 50 rows at 19 rows a page
  // give 3 pages.
  ClientPrinter printer{2770, 1900};
  std::unique_ptr<tAWGrafPrintingContainer> container;
};

TEST_F(Preview, ZoomSteps) {
  auto chart = MakeRows(3, false);
  auto dlg = Open(*chart);
  // The spin buttons and keypad keys are checked at the edges of the range. 95 up gives 100 and 15
  // down gives 10. Keypad plus at 500 stays at 500, and keypad minus from 500 gives 490.
  SetPreviewZoom(95);
  QTest::mouseClick(dlg->spinbtnZoomUp, Qt::LeftButton);
  EXPECT_EQ(PreviewZoom(), 100);
  SetPreviewZoom(15);
  QTest::mouseClick(dlg->spinbtnZoomDown, Qt::LeftButton);
  EXPECT_EQ(PreviewZoom(), 10);
  SetPreviewZoom(500);
  QTest::keyClick(dlg.get(), Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(PreviewZoom(), 500);
  QTest::keyClick(dlg.get(), Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(PreviewZoom(), 490);

  // editZoomExit reads the edit text. A valid value is taken as it is, and no message is shown.
  dlg->editZoom->setText(QStringLiteral("95"));
  dlg->editZoomExit();
  EXPECT_EQ(PreviewZoom(), 95);  // typed values are not rounded
  EXPECT_TRUE(testsupport::presenter().shown().empty());

  // 600 is above 500, so the zoom stays 95 and the edit is set back to "95". The message joins
  // text 71, "\r10", text 72, " 500" and text 73.
  dlg->editZoom->setText(QStringLiteral("600"));
  dlg->editZoomExit();
  EXPECT_EQ(PreviewZoom(), 95);
  EXPECT_EQ(dlg->editZoom->text(), QStringLiteral("95"));
  EXPECT_EQ(LastMessage(), GetLanguageText(71) + QStringLiteral("\r10") + GetLanguageText(72) +
                               QStringLiteral(" 500") + GetLanguageText(73));
  // A non-numeric entry gives text 74 followed by the entry in the message, and the zoom is
  // unchanged.
  dlg->editZoom->setText(QStringLiteral("x1"));
  dlg->editZoomExit();
  EXPECT_EQ(LastMessage(), GetLanguageText(74) + QStringLiteral(" x1)."));
  EXPECT_EQ(PreviewZoom(), 95);
  Close(dlg);
}

TEST_F(Preview, SheetSizeFollowsZoomAndPaper) {
  // An A4 printer with unprintable margins of 40: landscape paper 2970 x 2100.
  printer.printer = std::make_unique<tExtendedPrinter>(std::make_unique<platform::tLoggingPrinterDevice>());
  SetApplicationPrinter(printer.printer.get());
  auto chart = MakeRows(3, false);
  auto dlg = Open(*chart);
  // The size is derived as zoom × paper length in tenths of a millimetre ÷ 254 × 96 pixels per
  // inch, plus 5. Width: 0.6 × 2970 = 1782, then ÷ 254 × 96 ≈ 673.5, truncated to 673, plus 5
  // gives 678. Height: 0.6 × 2100 ÷ 254 × 96 ≈ 476.2, truncated to 476, plus 5 gives 481.
  EXPECT_EQ(dlg->PaintBox()->width(), static_cast<int>(0.6 * 2970 / 254 * 96) + 5);
  EXPECT_EQ(dlg->PaintBox()->width(), 678);
  EXPECT_EQ(dlg->PaintBox()->height(), static_cast<int>(0.6 * 2100 / 254 * 96) + 5);
  // The sheet paints without a failure.
  QImage image(dlg->PaintBox()->size(), QImage::Format_RGB32);
  // Rendering into an image runs the paint code offscreen. An empty presenter list afterwards
  // means painting reported nothing.
  dlg->PaintBox()->render(&image);
  EXPECT_TRUE(testsupport::presenter().shown().empty());
  Close(dlg);
}

TEST_F(Preview, GridStepSpinsBetweenScaleMinAndMax) {
  struct Case {
    double max;      // gives the scale top in absolute mode
    int32_t scaleMax, scaleMin;
    // Each pair is a spin direction (true for up) and the GridStep expected after that click.
    std::vector<std::pair<bool, int32_t>> spins;  // up?, expected step after it
  };
  // In the first case the step moves by 20, which is ScaleMin, and stays within 20..200. In the
  // second case it moves by 1 within 0..1. In the third case both bounds are 0, so no click can
  // move the step.
  const Case cases[] = {
      // Scale top 400: Unit = 199 div 100 x 10 + 10 = 20.
      {347, 200, 20, {{true, 200}, {false, 180}, {false, 160}, {true, 180}, {true, 200}}},
      // Scale top 2.
      {1, 1, 0, {{false, 0}, {false, 0}, {true, 1}, {true, 1}}},
      // Scale top 1: half of it rounds to 0 (halves to even).
      {0.4, 0, 0, {{true, 0}, {false, 0}}},
  };
  for (const Case& c : cases) {
    auto chart = ChartWithMax(c.max);
    auto dlg = Open(*chart);
    // sbSumme turns percent bars off, so the scale comes from the values instead of from 100.
    QTest::mouseClick(dlg->sbSumme, Qt::LeftButton);
    EXPECT_FALSE(chart->PercentMode);
    EXPECT_EQ(dlg->ScaleMax, c.scaleMax) << c.max;
    EXPECT_EQ(dlg->ScaleMin, c.scaleMin) << c.max;
    // After switching, the grid step starts at ScaleMax.
    EXPECT_EQ(dlg->GridStep, c.scaleMax) << c.max;
    for (const auto& [up, step] : c.spins) {
      QTest::mouseClick(up ? dlg->SpinButtonSkalaUp : dlg->SpinButtonSkalaDown, Qt::LeftButton);
      EXPECT_EQ(dlg->GridStep, step) << c.max;
      // Choices.GridStep must follow every spin because the chart reads the dialog's Choices.
      EXPECT_EQ(dlg->Choices.GridStep, step) << c.max;
    }
    Close(dlg);
  }
}

TEST_F(Preview, TypedGridStep) {
  auto chart = ChartWithMax(347);
  auto dlg = Open(*chart);
  QTest::mouseClick(dlg->sbSumme, Qt::LeftButton);
  // The typed 35 is kept although it is not a multiple of ScaleMin 20. 201 is above ScaleMax 200,
  // so it is refused and the step stays 35. The message carries the range 20 and 200.
  dlg->EditSkala->setText(QStringLiteral("35"));
  dlg->EditSkalaExit();
  EXPECT_EQ(dlg->GridStep, 35);
  dlg->EditSkala->setText(QStringLiteral("201"));
  dlg->EditSkalaExit();
  EXPECT_EQ(dlg->GridStep, 35);
  EXPECT_EQ(LastMessage(), GetLanguageText(2353) + QStringLiteral("\r20") + GetLanguageText(2348) +
                               QStringLiteral(" 200") + GetLanguageText(2349));
  // A non-numeric entry gives text 2350 and the entry. The edit is set back to the last valid
  // step, 35.
  dlg->EditSkala->setText(QStringLiteral("zehn"));
  dlg->EditSkalaExit();
  EXPECT_EQ(LastMessage(), GetLanguageText(2350) + QStringLiteral(" zehn)!"));
  EXPECT_EQ(dlg->EditSkala->text(), QStringLiteral("35"));
  // Back to percent bars: scale top 100.
  QTest::mouseClick(dlg->sbProz, Qt::LeftButton);
  EXPECT_TRUE(chart->PercentMode);
  // A scale top of 100 gives ScaleMax 50, and the grid step is reset to it.
  EXPECT_EQ(dlg->ScaleMax, 50);
  EXPECT_EQ(dlg->GridStep, 50);
  Close(dlg);
}

TEST_F(Preview, ChoicesFollowTheButtonsAndReachTheChart) {
  auto chart = MakeRows(3, false);
  auto dlg = Open(*chart);
  // The chart points at the dialog's own Choices while the dialog is open. The buttons of the
  // modes already active start disabled.
  EXPECT_EQ(chart->Choices, &dlg->Choices);
  EXPECT_TRUE(dlg->Choices.BarMode);
  EXPECT_TRUE(dlg->Choices.ColourMode);
  EXPECT_TRUE(dlg->Choices.PercentMode);
  EXPECT_FALSE(dlg->sbBalken->isEnabled());
  EXPECT_FALSE(dlg->sbColor->isEnabled());
  QTest::mouseClick(dlg->sbSW, Qt::LeftButton);
  EXPECT_FALSE(dlg->Choices.ColourMode);
  // Pie mode disables the scale edit and both the percent and sum buttons. It also clears the
  // chart's PercentMode.
  QTest::mouseClick(dlg->sbKreis, Qt::LeftButton);
  EXPECT_FALSE(dlg->Choices.BarMode);
  EXPECT_TRUE(dlg->PieMode);
  EXPECT_FALSE(dlg->EditSkala->isEnabled());
  EXPECT_FALSE(dlg->sbProz->isEnabled());
  EXPECT_FALSE(dlg->sbSumme->isEnabled());
  EXPECT_FALSE(chart->PercentMode);
  // The chart draws its next page with the dialog's choices: a pie in hatches.
  const Page p = Record(*chart, 1);
  EXPECT_FALSE(p.Of(QStringLiteral("Pie")).empty());
  // Back to bars: percent bars, the scale of percent bars.
  QTest::mouseClick(dlg->sbBalken, Qt::LeftButton);
  EXPECT_TRUE(dlg->Choices.BarMode);
  EXPECT_TRUE(dlg->Choices.PercentMode);
  EXPECT_TRUE(chart->PercentMode);
  EXPECT_EQ(dlg->ScaleMax, 50);
  Close(dlg);
  // Close detaches the chart from the dialog's Choices.
  EXPECT_EQ(chart->Choices, nullptr);
}

TEST_F(Preview, PageKeysAndTypedPages) {
  printer.Set(2770, 1900);
  // 50 rows at 19 a page split into 19, 19 and 12 rows.
  auto chart = MakeRows(50, false);  // 19 rows a page: 3 pages
  ASSERT_EQ(chart->GetPageCount(), 3);
  auto dlg = Open(*chart);
  EXPECT_EQ(dlg->PageNr, 1);
  // PageUp on page 1 and PageDown on the last page leave PageNr unchanged. End and Home jump to
  // the last and the first page.
  QTest::keyClick(dlg.get(), Qt::Key_PageUp);
  EXPECT_EQ(dlg->PageNr, 1);
  QTest::keyClick(dlg.get(), Qt::Key_PageDown);
  EXPECT_EQ(dlg->PageNr, 2);
  QTest::keyClick(dlg.get(), Qt::Key_End);
  EXPECT_EQ(dlg->PageNr, 3);
  QTest::keyClick(dlg.get(), Qt::Key_PageDown);
  EXPECT_EQ(dlg->PageNr, 3);
  QTest::keyClick(dlg.get(), Qt::Key_PageUp);
  EXPECT_EQ(dlg->PageNr, 2);
  QTest::keyClick(dlg.get(), Qt::Key_Home);
  EXPECT_EQ(dlg->PageNr, 1);
  // The form sees the keys before the edit that has the focus.
  dlg->editPage->setFocus();
  // The key goes to the edit, but the dialog acts on it first, so End still jumps to page 3.
  QTest::keyClick(dlg->editPage, Qt::Key_End);
  EXPECT_EQ(dlg->PageNr, 3);
  QTest::mouseClick(dlg->spinbtnPageDown, Qt::LeftButton);
  EXPECT_EQ(dlg->PageNr, 2);

  // Page 4 is beyond the 3 pages, so PageNr stays 2. The message names the last page, 3.
  dlg->editPage->setText(QStringLiteral("4"));
  dlg->editPageExit();
  EXPECT_EQ(dlg->PageNr, 2);
  EXPECT_EQ(LastMessage(), GetLanguageText(75) + QStringLiteral("\r") + GetLanguageText(76) + QStringLiteral(" 3") +
                               GetLanguageText(73));
  dlg->editPage->setText(QStringLiteral("3"));
  dlg->editPageExit();
  EXPECT_EQ(dlg->PageNr, 3);
  // GetLegend returns the chart's own legend and not a copy.
  EXPECT_EQ(dlg->GetLegend(), chart->Legend.get());
  Close(dlg);
}

TEST_F(Preview, PrinterSetupThatLowersThePageCountGoesToPageOne) {
  printer.Set(2770, 1900);
  // ExtraTop 1000 leaves a client height of 900, so 20 rows split into 7, 7 and 6.
  printer.printer->ExtraTop = 1000;  // client 900 high: 7 rows a page
  auto chart = MakeRows(20, false);
  ASSERT_EQ(chart->GetPageCount(), 3);
  auto dlg = Open(*chart);
  QTest::keyClick(dlg.get(), Qt::Key_End);
  ASSERT_EQ(dlg->PageNr, 3);
  int calls = 0;
  // The hook stands in for the printer setup dialog. It restores the full height and returns true,
  // as if the user confirmed.
  SetPrinterSetupDialogHook([&](tExtendedPrinter& p, bool, bool) {
    ++calls;
    p.ExtraTop = 0;
    return true;
  });
  QTest::mouseClick(dlg->sbtnPrinterSetting, Qt::LeftButton);
  EXPECT_EQ(calls, 1);
  // With 19 rows a page, 20 rows need only 2 pages, so the current page 3 no longer exists and
  // PageNr returns to 1.
  EXPECT_EQ(chart->GetPageCount(), 2);
  EXPECT_EQ(dlg->PageNr, 1);
  Close(dlg);
}

TEST_F(Preview, PieModeCarriesToTheNextPreview) {
  auto chart = MakeRows(3, false);
  auto dlg = Open(*chart);
  EXPECT_FALSE(dlg->PieMode);
  QTest::mouseClick(dlg->sbKreis, Qt::LeftButton);
  Close(dlg);
  // The pie choice is written through SetLVBLK when the dialog closes, and the next Open reads it
  // back.
  EXPECT_TRUE(window.lvblk);
  dlg = Open(*chart);
  EXPECT_TRUE(dlg->PieMode);
  EXPECT_FALSE(dlg->sbKreis->isEnabled());
  EXPECT_FALSE(dlg->Choices.BarMode);
  // Switching back to bars and closing writes false again, so the next preview starts in bar mode.
  QTest::mouseClick(dlg->sbBalken, Qt::LeftButton);
  Close(dlg);
  EXPECT_FALSE(window.lvblk);
}

TEST_F(Preview, EmptyAndNilContainers) {
  tAWGrafPrintingContainer empty;
  // An empty container gives false, exactly one message (text 383) and no modal dialog left open.
  EXPECT_FALSE(PrintingPreview(&empty));
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_EQ(LastMessage(), GetLanguageText(383));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  const QString expected = QStringLiteral("Ungültige Druckobjektinstanz (PrintingPreview).");
  // MessageOf returns the message that the call reports. A null container, a null chart and a
  // dialog on null each name the function that was called.
  EXPECT_EQ(evalsupport::MessageOf([] { PrintingPreview(static_cast<tAWGrafPrintingContainer*>(nullptr)); }),
            expected);
  EXPECT_EQ(evalsupport::MessageOf([] { PrintingPreview(static_cast<tAWGrafPrinting*>(nullptr)); }), expected);
  EXPECT_EQ(evalsupport::MessageOf([] { tDlgAuswGrafik dlg(nullptr); }),
            QStringLiteral("Ungültige Druckobjektinstanz (tDlgAuswGrafik.Create)."));

  // A chart without pages previewed through its own Preview.
  InstallChartUi();
  auto none = MakeRows(0, false);
  // The list is cleared after MakeRows so that LastMessage sees only what Preview reports.
  testsupport::presenter().clear();
  EXPECT_FALSE(none->Preview());
  EXPECT_EQ(LastMessage(), GetLanguageText(383));
}

TEST_F(Preview, PrintingClosesTheDialogOnlyWhenPrinted) {
  auto chart = MakeRows(3, false);
  auto dlg = Open(*chart);
  // When the print dialog hook answers false, the preview stays open and Printed stays false. When
  // it answers true, the dialog is accepted and hidden, and Printed becomes true.
  SetPrintDialogHook([](const QString&, tPrintDialogChoice&) { return false; });
  QTest::mouseClick(dlg->sbtnPrintAll, Qt::LeftButton);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_FALSE(container->Printed);
  SetPrintDialogHook([](const QString&, tPrintDialogChoice&) { return true; });
  QTest::mouseClick(dlg->sbtnPrintAll, Qt::LeftButton);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_TRUE(container->Printed);
  Close(dlg);
}

TEST_F(Preview, ModalPreviewAnswersThePrintedFlag) {
  InstallChartUi();
  auto chart = MakeRows(3, false);
  SetPrintDialogHook([](const QString&, tPrintDialogChoice&) { return true; });
  bool seen = false;
  // Preview runs the dialog modally and blocks. The zero-delay timer fires inside that event loop,
  // finds the active modal dialog and prints from there. A failing ASSERT_NE leaves only the
  // lambda.
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<tDlgAuswGrafik*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    seen = dlg->objectName() == QLatin1String("DlgAuswGrafik");
    dlg->sbtnPrintAllClick();
  });
  QTimer safety;
  safety.setSingleShot(true);
  // If a run goes wrong, this timer rejects whatever modal widget is open after 30 s, so Preview
  // returns instead of waiting for ever.
  QObject::connect(&safety, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) static_cast<QDialog*>(w)->reject();
  });
  safety.start(30000);
  // Preview answers true because the print hook reported printing.
  EXPECT_TRUE(chart->Preview());
  EXPECT_TRUE(seen);

  // Closed without printing.
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<tDlgAuswGrafik*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    QTest::mouseClick(dlg->BtnClose, Qt::LeftButton);
  });
  // Closing with BtnClose without printing makes Preview answer false.
  EXPECT_FALSE(chart->Preview());
  SetChartPreviewHook(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Column dialog

TEST_F(Preview, ColumnDialogTicksVisibleColumnsAndKeepsFixedOnes) {
  tSpaltenLegende legend;
  // Column A is visible and column B is hidden. Column F, inserted through the five-argument
  // constructor, is the fixed one.
  legend.AddSpalte(QStringLiteral("A"), 0, 100, true);
  legend.AddSpalte(QStringLiteral("B"), 0, 100, false);
  legend.Insert(std::make_unique<tSpaltenInfo>(QStringLiteral("F"), 0, 100, true, true));
  {
    TDlgSpaltenInfos dlg(&legend);
    ASSERT_EQ(dlg.ListBox->topLevelItemCount(), 3);
    EXPECT_EQ(dlg.ListBox->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(dlg.ListBox->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(dlg.ListBox->topLevelItem(1)->text(0), QStringLiteral("B"));
    // A fixed column is listed as an item with no text and no check box, so its visibility cannot
    // be changed here.
    EXPECT_TRUE(dlg.ListBox->topLevelItem(2)->text(0).isEmpty());  // fixed: an empty item
    EXPECT_FALSE(dlg.ListBox->topLevelItem(2)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(dlg.windowTitle(), GetLanguageText(2594));
    EXPECT_EQ(dlg.ListBox->headerItem()->text(0), GetLanguageText(2595));
    dlg.ListBox->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    dlg.ListBox->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // The ticks are changed and then cancelled, so the legend must keep its old visibility.
    QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
  }
  EXPECT_TRUE(legend.GetSpalte(0)->Visible);  // Cancel changes nothing
  EXPECT_FALSE(legend.GetSpalte(1)->Visible);
  {
    TDlgSpaltenInfos dlg(&legend);
    dlg.ListBox->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    dlg.ListBox->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // OK writes the ticks back to the legend.
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  EXPECT_FALSE(legend.GetSpalte(0)->Visible);
  EXPECT_TRUE(legend.GetSpalte(1)->Visible);
  EXPECT_TRUE(legend.GetSpalte(2)->Visible);  // fixed columns keep their visibility
}

TEST_F(Preview, UntickingEveryColumnHidesTheTable) {
  printer.Set(2770, 1900);
  auto chart = MakeRows(3, false);
  auto dlg = Open(*chart);
  // sbLegende opens the column dialog modally. A zero-delay timer unticks every column and
  // confirms from inside that dialog's loop.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TDlgSpaltenInfos*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < d->ListBox->topLevelItemCount(); ++i)
      d->ListBox->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  });
  QTest::mouseClick(dlg->sbLegende, Qt::LeftButton);
  // Every column of the chart's legend is hidden afterwards.
  for (int i = 0; i < chart->Legend->Count(); ++i) EXPECT_FALSE(chart->Legend->GetSpalte(i)->Visible);
  const Page p = Record(*chart, 1);
  EXPECT_TRUE(p.TextCalls(QStringLiteral("Zeile 1")).empty());
  // With no table drawn, the bars start 70 to the right of x = 10.
  EXPECT_EQ(chart->Bars->GetLeft(), 10 + 70);  // as if the table ended at x = 10
  Close(dlg);
}

}  // namespace
