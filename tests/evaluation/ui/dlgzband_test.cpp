// The time-band chart driven offscreen through its controls.
#include "evaluation/ui/dlgzband.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "study/studysupport.h"
#include "common/testsupport.h"
#include "frame/colorallocation.h"
#include "masterdata/zaliste.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/studyaccess.h"
#include "study/zeitstudie.h"

namespace {

// Installs itself as the global study access for its lifetime and restores the previous one on
// destruction. It serves its own time-kind list and no calculation settings. Copying is deleted,
// since a copy would also restore the old access on destruction.
class Access : public tStudyAccess {
 public:
  Access() {
    previous = StudyAccess();
    SetStudyAccess(this);
  }
  ~Access() override { SetStudyAccess(previous); }
  Access(const Access&) = delete;
  Access& operator=(const Access&) = delete;
  // The interface getter is const but hands out a mutable list, so the member's constness is cast
  // away.
  tZAListe* GetZeitarten() const override { return const_cast<tZAListe*>(&liste); }
  const tEinstKalk* GetEinstKalk() const override { return nullptr; }
  bool GetLGWirktAufTw() const override { return false; }
  tZAListe liste{true};
  tStudyAccess* previous = nullptr;
};

// Adds points with the single times given to the work place, numbers from `nr` on.
void Fill(tAPlatz* ap, const std::vector<int32_t>& zeiten, uint16_t nr = 1) {
  // End times accumulate: {3, 2} gives points ending at 3 and at 5. The numbers count up from
  // `nr`.
  int32_t fz = 0;
  for (int32_t ez : zeiten) {
    fz += ez;
    ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(nr++, fz, 100, 1.0f, 1.0f, 0), 0);
  }
}

// Each test gets a fresh Access, which becomes the study access for that test only, and default
// zeitband settings that the dialog reads and writes back.
struct ZBand : ::testing::Test {
  void SetUp() override {
    studysupport::PrepareOnce();
    testsupport::presenter().clear();
  }
  Access access;
  tZeitbandSettings settings;
};

// At factor 1 one unit is 30 pixels from x 25, so segment 1 covers 25 to 115 and segment 2 covers
// 115 to 175. Beyond that SegmentAt returns 0. Rows start at y 20 and span 40 pixels.
TEST_F(ZBand, FaktorOneDrawsThirtyPixelsPerHundredthAndCountsLabels) {
  tZeitstudie z(true);
  Fill(z.GetAktAPlatz(), {3, 2});
  TDlgZBand dlg(&z, settings);
  ASSERT_EQ(dlg.Faktor(), 1);
  ASSERT_EQ(dlg.UnitItem(), 0);
  const QRect row = dlg.RowRect(0);
  EXPECT_EQ(row.top(), 20);
  EXPECT_EQ(row.height() - 1, 40);
  const int y = row.top() + 5;
  EXPECT_EQ(dlg.SegmentAt({25, y}), 1);
  EXPECT_EQ(dlg.SegmentAt({25 + 89, y}), 1);   // 3 x 30 pixels
  EXPECT_EQ(dlg.SegmentAt({25 + 91, y}), 2);
  EXPECT_EQ(dlg.SegmentAt({25 + 149, y}), 2);  // 5 x 30 pixels in all
  EXPECT_EQ(dlg.SegmentAt({25 + 151, y}), 0);

  const auto labels = dlg.GridLabels(400);
  ASSERT_GE(labels.size(), 5u);
  for (size_t k = 0; k < labels.size(); ++k) {
    // Label k sits at 25 + 30 * k and reads k, so the grid marks each unit from 0 on.
    EXPECT_EQ(labels[k].first, 25 + 30 * static_cast<int>(k));
    EXPECT_EQ(labels[k].second, QString::number(k));
  }
  // Half-height bands.
  dlg.CheckBoxHoehe->setChecked(false);
  // With full height off, row 1 starts 40 below row 0's top.
  EXPECT_EQ(dlg.RowRect(1).top(), 20 + 40);
}

// A 200000-unit band with stored factor 1 gives an x scroll range of 0 to 10000, with steps of 1
// and pages of 2.
TEST_F(ZBand, FromTenThousandEveryOtherLabelAndScrollReachesTheEnd) {
  tZeitstudie z(true);
  Fill(z.GetAktAPlatz(), {200000});
  settings.FaktorScreen = 1;
  TDlgZBand dlg(&z, settings);
  QScrollBar* x = dlg.xScrollBar;
  EXPECT_EQ(x->maximum(), 10000);
  EXPECT_EQ(x->singleStep(), 1);
  EXPECT_EQ(x->pageStep(), 2);
  x->setValue(x->maximum());
  const double span = (dlg.PaintBoxZB->width() - 50) / 30.0;
  // At the maximum, the offset plus the visible span (width minus 50, over 30 pixels a unit) must
  // reach the band's last unit, 199999.
  EXPECT_GE(dlg.OffsetUnits() + span, 200000 - 1);
  // Every label equals the time at its line; at 10000 and above only every second one.
  x->setValue(10000 * 10000 / 200000);
  const double off = dlg.OffsetUnits();
  ASSERT_GE(off, 9990);
  for (const auto& [px, text] : dlg.GridLabels(400)) {
    const int k = (px - 25) / 30;
    EXPECT_EQ(text.toDouble(), std::floor(off + k + 0.5)) << k;
    if (off + k >= 10000) {
      EXPECT_EQ(k % 2, 0);
    }
  }
  // Seconds: the whole band still comes into view.
  dlg.EinheitGroup->button(1)->click();
  x->setValue(x->maximum());
  EXPECT_GE(dlg.OffsetUnits() + span, 200000 * 0.6 - 1);
}

// 25 work places fill 20 rows. The y scroll range goes up to 24 with a page of 5. Scrolling to 24
// puts band 24 in row 0 and leaves row 1 empty (-1).
TEST_F(ZBand, MoreThanTwentyWorkPlacesGiveTwentyRowsAndScrollToEveryBand) {
  tZeitstudie z(true);
  Fill(z.GetAktAPlatz(), {5});
  for (uint16_t n = 2; n <= 25; ++n) Fill(z.AddAPlatz(n, 0, 0, QStringLiteral("AP%1").arg(n)), {5}, n);
  TDlgZBand dlg(&z, settings);
  EXPECT_EQ(dlg.RowBand(19), 19);
  EXPECT_EQ(dlg.yScrollBar->maximum(), 24);
  EXPECT_EQ(dlg.yScrollBar->pageStep(), 5);
  // The legend covers the visible rows only.
  const int visible = dlg.VisibleRows();
  EXPECT_EQ(dlg.Legend().GetCount(), visible);
  dlg.yScrollBar->setValue(24);
  EXPECT_EQ(dlg.RowBand(0), 24);
  EXPECT_EQ(dlg.RowBand(1), -1);
  ASSERT_EQ(dlg.Legend().GetCount(), 1);
  // Only work place 25 is visible after the scroll, so the legend holds one entry, and its own
  // scroll bar goes back to 0.
  EXPECT_EQ(dlg.Legend().GetEntry(0)->Nummer, 25);
  EXPECT_EQ(dlg.LScrollBar->value(), 0);
}

// The upper limit for the factor follows the longest time: 8 gives 10, 3456 gives 3000, and 25000
// gives 10000.
TEST_F(ZBand, FactorEntryRangeAndError) {
  struct Case {
    int32_t longest;
    int hi;
  };
  for (const Case& c : {Case{8, 10}, Case{3456, 3000}, Case{25000, 10000}}) {
    tZeitstudie z(true);
    Fill(z.GetAktAPlatz(), {c.longest});
    TDlgZBand dlg(&z, settings);
    EXPECT_EQ(dlg.FaktorHi(), c.hi) << c.longest;
  }
  tZeitstudie z(true);
  Fill(z.GetAktAPlatz(), {3456});
  TDlgZBand dlg(&z, settings);
  dlg.show();
  dlg.FaktorXFeld->setText(QStringLiteral("3001"));
  QTest::keyClick(dlg.FaktorXFeld, Qt::Key_Return);
  // An entry above the limit shows one error naming the range 1 to 3000 and keeps factor 1. The
  // accepted 25 then adds no message.
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_EQ(testsupport::presenter().shown()[0].text, ZeitbandFaktorFehlerText(1, 3000));
  EXPECT_EQ(dlg.Faktor(), 1);
  dlg.FaktorXFeld->setText(QStringLiteral("25"));
  QTest::keyClick(dlg.FaktorXFeld, Qt::Key_Return);
  EXPECT_EQ(dlg.Faktor(), 25);
  // The factor sets the scroll steps: a single step of 25, a page of 50, and a maximum that is a
  // multiple of 25.
  EXPECT_EQ(dlg.xScrollBar->singleStep(), 25);
  EXPECT_EQ(dlg.xScrollBar->pageStep(), 50);
  EXPECT_EQ(dlg.xScrollBar->maximum() % 25, 0);
  EXPECT_EQ(testsupport::presenter().shown().size(), 1u);
}

// A stored factor of 0 and a unit of 7 fall back to factor 1 and unit 0. The 40000 given to the
// second dialog also falls back to 1.
TEST_F(ZBand, StoredValuesOutOfRangeTakeDefaultsAndSettingsAreWrittenBack) {
  tZeitstudie z(true);
  Fill(z.GetAktAPlatz(), {100});
  settings.FaktorScreen = 0;
  settings.EinheitScreen = 7;
  {
    TDlgZBand dlg(&z, settings);
    EXPECT_EQ(dlg.Faktor(), 1);
    EXPECT_EQ(dlg.UnitItem(), 0);
    dlg.EinheitGroup->button(2)->click();
    dlg.FaktorXFeld->setText(QStringLiteral("5"));
    QTest::keyClick(dlg.FaktorXFeld, Qt::Key_Return);
    dlg.CheckBoxGitter->setChecked(false);
    dlg.CheckBoxHoehe->setChecked(false);
    dlg.CBoxCombineBreaks->setChecked(true);
    EXPECT_TRUE(settings.UBZusammenfassen);  // at once
  }
  EXPECT_EQ(settings.EinheitScreen, 2);
  EXPECT_EQ(settings.FaktorScreen, 5);
  EXPECT_FALSE(settings.Gitter);
  EXPECT_FALSE(settings.VolleHoehe);
  settings.FaktorScreen = 40000;
  TDlgZBand again(&z, settings);
  EXPECT_EQ(again.Faktor(), 1);
}

TEST_F(ZBand, LegendCaptionNamesTheUsedListsWithUserColours) {
  tZeitstudie z(true);
  Fill(z.GetAktAPlatz(), {5});
  // The second work place is created with 1 in the second argument, and its band makes the caption
  // list the Maschine list next to Mensch once time-kind colours are on.
  Fill(z.AddAPlatz(2, 1, 0, QStringLiteral("M")), {5});
  TDlgZBand dlg(&z, settings);
  EXPECT_EQ(dlg.LblLegende->text(), QStringLiteral("Legende"));
  dlg.CBoxTimeTypesColors->setChecked(true);
  EXPECT_TRUE(settings.Zeitartfarben);
  EXPECT_EQ(dlg.LblLegende->text(), QStringLiteral("Legende (Mensch,Maschine)"));
}

TEST_F(ZBand, RightButtonHighlightsAndCopyPutsTheClickedBoxOnTheClipboard) {
  tZeitstudie z(true);
  Fill(z.GetAktAPlatz(), {3, 4});
  TDlgZBand dlg(&z, settings);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  const int y = dlg.RowRect(0).top() + 5;
  // Holding the right button highlights segment 1 (x 30). Moving to x 125 highlights segment 2,
  // and release clears the highlight without opening the menu.
  QTest::mousePress(dlg.PaintBoxZB, Qt::RightButton, {}, QPoint(30, y));
  EXPECT_EQ(dlg.Highlighted(), 1);
  QMouseEvent move(QEvent::MouseMove, QPointF(25 + 100, y), dlg.PaintBoxZB->mapToGlobal(QPointF(125, y)),
                   Qt::NoButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(dlg.PaintBoxZB, &move);
  EXPECT_EQ(dlg.Highlighted(), 2);
  QTest::mouseRelease(dlg.PaintBoxZB, Qt::RightButton, {}, QPoint(125, y));
  EXPECT_EQ(dlg.Highlighted(), 0);
  EXPECT_FALSE(dlg.PopupMenu->isVisible());

  // A right click beside the segments opens the menu; its copy takes the band area.
  QApplication::clipboard()->clear();
  // A right click away from the segments opens the menu. Its copy action puts a pixmap the size of
  // the area that was clicked on the clipboard: first the band area, then the legend.
  QTest::mouseClick(dlg.PaintBoxZB, Qt::RightButton, {}, QPoint(300, 200));
  EXPECT_TRUE(dlg.PopupMenu->isVisible());
  dlg.ActionCopyToClipboard->trigger();
  dlg.PopupMenu->close();
  EXPECT_EQ(QApplication::clipboard()->pixmap().size(), dlg.PaintBoxZB->size());
  QTest::mouseClick(dlg.PaintBoxLegende, Qt::RightButton, {}, QPoint(10, 10));
  dlg.ActionCopyToClipboard->trigger();
  dlg.PopupMenu->close();
  EXPECT_EQ(QApplication::clipboard()->pixmap().size(), dlg.PaintBoxLegende->size());
}

TEST_F(ZBand, ResizingKeepsTheMinimumAndFollowsTheDialog) {
  tZeitstudie z(true);
  Fill(z.GetAktAPlatz(), {5});
  TDlgZBand dlg(&z, settings);
  dlg.show();
  // The minimum size is 500 by 300. Resizing by 100 and 50 grows the band area's height by 50,
  // moves the x scroll bar below it, and keeps the y scroll bar against its right edge.
  EXPECT_EQ(dlg.minimumSize(), QSize(500, 300));
  EXPECT_EQ(dlg.PaintBoxZB->geometry(), QRect(5, 20, 400, 246));
  dlg.resize(611 + 100, 431 + 50);
  EXPECT_EQ(dlg.PaintBoxZB->height(), 246 + 50);
  EXPECT_EQ(dlg.xScrollBar->geometry().top(), 20 + 296);
  EXPECT_EQ(dlg.yScrollBar->geometry().left(), dlg.PaintBoxZB->geometry().right() + 1);
  EXPECT_LE(dlg.LScrollBar->geometry().right(), dlg.width());
}

}  // namespace

namespace {

// A left press on the border hides the band area while dragging and shows it again on release. A
// 50-pixel drag moves that much width from the bands to the legend.
TEST_F(ZBand, TheBorderBetweenBandsAndLegendCanBeDragged) {
  tZeitstudie z(true);
  Fill(z.GetAktAPlatz(), {5});
  TDlgZBand dlg(&z, settings);
  dlg.show();
  const int border = dlg.PaintBoxLegende->x();
  const int bandW = dlg.PaintBoxZB->width();
  const int legendW = dlg.PaintBoxLegende->width();
  const int y = dlg.PaintBoxZB->y() + 50;
  QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(border + 2, y));
  EXPECT_FALSE(dlg.PaintBoxZB->isVisible());
  QMouseEvent move(QEvent::MouseMove, QPointF(border - 50, y), dlg.mapToGlobal(QPointF(border - 50, y)),
                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dlg, &move);
  QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(border - 50, y));
  EXPECT_TRUE(dlg.PaintBoxZB->isVisible());
  EXPECT_NEAR(dlg.PaintBoxZB->width(), bandW - 50, 1);
  EXPECT_NEAR(dlg.PaintBoxLegende->width(), legendW + 50, 1);
  // Neither side gets below 100 pixels.
  QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(dlg.PaintBoxLegende->x(), y));
  QMouseEvent far(QEvent::MouseMove, QPointF(dlg.width() - 5, y), dlg.mapToGlobal(QPointF(dlg.width() - 5, y)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dlg, &far);
  QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(dlg.width() - 5, y));
  EXPECT_GE(dlg.PaintBoxLegende->width(), 100);
  EXPECT_GT(dlg.PaintBoxZB->width(), bandW);
}

}  // namespace
