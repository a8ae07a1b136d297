// The print run's progress in the frame's progress dialog, as the application's printing
// set-up installs it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "frame/breloxapp.h"
#include "frame/ui/dlgprogress.h"
#include "printing/appprinter.h"
#include "printing/printingservices.h"
#include "printing/ui/printingui.h"

namespace {

// Returns the first visible progress dialog among the application's top-level windows, or nullptr
// when none is shown, so the test reaches the dialog CreatePrintProgress opened without holding a
// pointer to it.
tDlgProgress* shownProgress() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<tDlgProgress*>(w); d && d->isVisible()) return d;
  return nullptr;
}

TEST(PrintProgress, TheProgressDialogStepsAndItsCancelStopsTheRun) {
  InstallApplicationPrinting();
  InstallPrintingUi();
  int cancelled = 0;
  {
    std::unique_ptr<tPrintProgress> progress =
        CreatePrintProgress(3, QStringLiteral("Dokument wird gedruckt ..."), [&] { ++cancelled; });
    ASSERT_NE(progress, nullptr);
    tDlgProgress* dlg = shownProgress();
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->isModal());
    EXPECT_EQ(dlg->ProgressBar->maximum(), 3);
    EXPECT_TRUE(dlg->IsCancelVisible());
    progress->SetCaption(QStringLiteral("Studie"));
    progress->SetText(QStringLiteral("Seite 2 wird gedruckt ..."));
    // Two steps against the maximum of 3 leave the bar at position 2, one short of the end.
    progress->Step();
    progress->Step();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Studie"));
    EXPECT_EQ(dlg->GetText(), QStringLiteral("Seite 2 wird gedruckt ..."));
    EXPECT_EQ(dlg->GetPosition(), 2);
    // The click must reach the callback exactly once, and it is counted while the dialog is still
    // up.
    QTest::mouseClick(dlg->BtnCancel, Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
  }
  EXPECT_EQ(shownProgress(), nullptr) << "the dialog goes with the run";
  // Clears the factories and sources again, so tests run later in the same process start without
  // them.
  SetPrintProgressFactory(nullptr);
  SetApplicationPrinterFactory({});
  SetPrintingTitleSource(nullptr);
  SetCustomerTextSource(nullptr);
  SetUserRightCheck(nullptr);
}

}  // namespace
