// The progress, wait and in-place edit dialogs, offscreen, with the program clock replaced
// by a virtual one so that the pumping intervals need no real waiting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "base/stream/exceptions.h"
#include "frame/ui/dlginplaceedit.h"
#include "frame/ui/dlgprogress.h"
#include "frame/ui/dlgrunning.h"
#include "platform/clock.h"

namespace {

// Installs the virtual clock for the scope's lifetime, so StepIt and Step read a time that the
// test moves with Advance rather than real time. The destructor passes null back, so no later test
// keeps a pointer to this member once the scope is gone.
class ClockScope {
 public:
  ClockScope() { platform::setClock(&clock); }
  ~ClockScope() { platform::setClock(nullptr); }
  platform::VirtualClock clock;
};

// Replaces the dialog's overridable hooks with counters. A test can then see how often the dialog
// pumps messages, finishes a step, appears and reports a cancel, without any real event
// processing.
class CountingProgress : public tDlgProgress {
 public:
  using tDlgProgress::tDlgProgress;
  int pumps = 0;
  int afterSteps = 0;
  int afterShows = 0;
  int cancels = 0;

 protected:
  void ProcessMessages() override { ++pumps; }
  void AfterStep() override { ++afterSteps; }
  void AfterShow() override { ++afterShows; }
  void CancelClicked() override { ++cancels; }
};

// Counts only the pump hook of the wait dialog, which is all the timing tests below need.
class CountingRunning : public TDlgRunning {
 public:
  using TDlgRunning::TDlgRunning;
  int pumps = 0;

 protected:
  void ProcessMessages() override { ++pumps; }
};

// Both dialogs are expected to centre on the primary screen, so the expected x and y are derived
// from this size.
QSize screenSize() { return QGuiApplication::primaryScreen()->geometry().size(); }

TEST(DlgProgress, LayoutByTextAndCancelButton) {
  struct Case {
    QString text;
    bool cancel;
    int height, barTop, buttonTop;
  };
  // The layout rules follow from the numbers. A text moves the bar from 5 to 45. The cancel button
  // adds 35 to the height without text (56 to 91) and 39 with text (95 to 134). The button sits 31
  // below the bar's top (5 to 36, 45 to 76). A buttonTop of -1 means no button is checked.
  const Case cases[] = {{QString(), true, 91, 5, 36},
                        {QString(), false, 56, 5, -1},
                        {QStringLiteral("Seite 1"), true, 134, 45, 76},
                        {QStringLiteral("Seite 1"), false, 95, 45, -1}};
  for (const Case& c : cases) {
    // Each case has its own height, so the height alone identifies the failing case.
    SCOPED_TRACE(c.height);
    tDlgProgress dlg(0, 10, QStringLiteral("Titel"), c.text, 1, c.cancel);
    EXPECT_EQ(dlg.height(), c.height);
    EXPECT_EQ(dlg.width(), 331);
    EXPECT_EQ(dlg.ProgressBar->y(), c.barTop);
    EXPECT_EQ(dlg.IsCancelVisible(), c.cancel);
    EXPECT_EQ(dlg.LblText->isVisibleTo(&dlg), !c.text.isEmpty());
    if (c.buttonTop >= 0) {
      EXPECT_EQ(dlg.BtnCancel->y(), c.buttonTop);
    }
    // Centring is integer halving: on a 1920-wide screen, x = (1920 - 331) / 2 = 794.
    EXPECT_EQ(dlg.x(), (screenSize().width() - 331) / 2);
    EXPECT_EQ(dlg.y(), (screenSize().height() - c.height) / 2);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Titel"));
  }
}

TEST(DlgProgress, SetTextShrinksAndGrowsTheForm) {
  tDlgProgress dlg(0, 10, QString(), QStringLiteral("a"), 1, false);
  EXPECT_EQ(dlg.height(), 95);
  // Emptying the text hides the label and falls back to the text-less height. Setting a text again
  // restores 95 and centres the form vertically again.
  dlg.SetText(QString());
  EXPECT_EQ(dlg.height(), 56);
  EXPECT_FALSE(dlg.LblText->isVisibleTo(&dlg));
  dlg.SetText(QStringLiteral("wieder da"));
  EXPECT_EQ(dlg.height(), 95);
  EXPECT_EQ(dlg.y(), (screenSize().height() - 95) / 2);
  // Showing the cancel button later lays the form out as the constructor would: 95 grows to 134.
  dlg.SetCancelVisible(true);
  EXPECT_EQ(dlg.height(), 134);
}

TEST(DlgProgress, StepsPumpOnlyAfterAPauseLongerThanTheInterval) {
  ClockScope cs;
  // The range is 0 to 100 with a step of 5, so each StepIt moves the bar by 5.
  CountingProgress dlg(0, 100, QString(), QString(), 5, true);
  int lastPosition = -1;
  dlg.OnProgress = [&](tDlgProgress*, int32_t pos) { lastPosition = pos; };
  // The first StepIt may pump, so its pump count becomes the baseline for the checks below.
  dlg.StepIt();  // the first call sees a LastPump far in the past
  const int first = dlg.pumps;
  // These gaps of 100 ms never exceed the 500 ms interval the later checks imply, so none of the
  // ten steps pumps.
  for (int i = 0; i < 10; ++i) {
    cs.clock.Advance(100);
    dlg.StepIt();
  }
  EXPECT_EQ(dlg.pumps, first) << "steps 100 ms apart never pump";
  // A pause of 600 ms is more than 500, so this step pumps once.
  cs.clock.Advance(600);
  dlg.StepIt();
  EXPECT_EQ(dlg.pumps, first + 1);
  cs.clock.Advance(500);  // exactly the interval is not more than it
  dlg.StepIt();
  EXPECT_EQ(dlg.pumps, first + 1);
  // With true, PumpMessages pumps even though no time has passed since the last step.
  dlg.PumpMessages(true);
  EXPECT_EQ(dlg.pumps, first + 2);
  // StepIt ran 1 + 10 + 1 + 1 = 13 times, and AfterStep ran once for each. The position is 13 × 5
  // = 65; PumpMessages itself does not step.
  EXPECT_EQ(dlg.afterSteps, 13);
  EXPECT_EQ(lastPosition, 65);
  EXPECT_EQ(dlg.GetPosition(), 65);

  // ProgressEvent sets an absolute position and reports it through OnProgress; a null sender is
  // accepted.
  dlg.ProgressEvent(nullptr, 40);
  EXPECT_EQ(dlg.GetPosition(), 40);
  EXPECT_EQ(lastPosition, 40);
  // Twenty more steps would reach 40 + 20 × 5 = 140, but the position is held at the maximum of
  // 100.
  for (int i = 0; i < 20; ++i) dlg.StepIt();
  EXPECT_EQ(dlg.GetPosition(), 100) << "the bar stops at its maximum";
}

TEST(DlgProgress, CancelFiresHandlersAndClosesAModalDialog) {
  CountingProgress dlg(0, 10, QString(), QString(), 1, true);
  int cancelled = 0;
  dlg.OnCancel = [&](tDlgProgress*) { ++cancelled; };
  // The zero-delay timer runs inside the event loop of exec, after the dialog is shown, so the
  // click reaches a visible modal dialog.
  QTimer::singleShot(0, &dlg, [&] { QTest::mouseClick(dlg.BtnCancel, Qt::LeftButton); });
  // The guard ends the dialog with 99, which the expectation below does not accept, so a cancel
  // that fails to close the dialog fails the test instead of hanging it.
  QTimer::singleShot(30000, &dlg, [&] { dlg.done(99); });  // only against a hang
  // On a modal dialog the cancel click rejects it, after calling the OnCancel handler and the
  // CancelClicked hook once each.
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(dlg.cancels, 1);
  EXPECT_EQ(dlg.afterShows, 1) << "the work starts once the dialog is on the screen";

  // Non-modal: the click only reports, the loop decides.
  CountingProgress loose(0, 10, QString(), QString(), 1, true);
  loose.OnCancel = [&](tDlgProgress*) { ++cancelled; };
  // Shown without exec, the dialog only reports the click through OnCancel and stays visible; the
  // caller's loop decides what to do.
  loose.show();
  QTest::mouseClick(loose.BtnCancel, Qt::LeftButton);
  EXPECT_EQ(cancelled, 2);
  EXPECT_TRUE(loose.isVisible());
}

// Records the file it is asked to load and whether a progress callback was hooked at that moment.
// It reports 50 through that callback, and can be set to report an abort through Aborting or to
// throw from LoadFromFile.
class FakeImageIO : public tImageIO {
 public:
  void SetOnProgress(std::function<void(int32_t)> handler) override { progress = std::move(handler); }
  void LoadFromFile(const QString& fileName) override {
    loaded = fileName;
    hookedDuringLoad = static_cast<bool>(progress);
    if (progress) progress(50);
    if (fail) throw std::runtime_error("kaputt");
  }
  bool Aborting() const override { return abort; }
  std::function<void(int32_t)> progress;
  QString loaded;
  bool hookedDuringLoad = false;
  bool abort = false;
  bool fail = false;
};

TEST(DlgImageEnProgress, LoadsAfterShowingAndReportsAbortAndFailure) {
  // An empty file is enough for the existing-file check; the loader never reads the content.
  QTemporaryDir tmp;
  const QString file = tmp.filePath(QStringLiteral("bild.png"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();

  FakeImageIO io;
  try {
    // A null loader is refused at construction even for an existing file. A missing file is
    // refused separately with its own message.
    tDlgImageEnProgress dlg(file, nullptr, false);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültiges Bildobjekt")));
  }
  try {
    tDlgImageEnProgress dlg(tmp.filePath(QStringLiteral("fehlt.png")), &io, false);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültiger Dateiname")));
  }

  {
    // With the cancel button and no text, the height matches the 91 of the first layout case.
    tDlgImageEnProgress dlg(file, &io, true);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Bild wird geöffnet ..."));
    EXPECT_EQ(dlg.height(), 91);
    // Execute shows the dialog and then loads. The callback is hooked during the load and removed
    // afterwards, and the 50 the loader reported becomes the dialog's position.
    EXPECT_EQ(dlg.Execute(), QDialog::Accepted);
    EXPECT_EQ(io.loaded, file);
    EXPECT_TRUE(io.hookedDuringLoad);
    EXPECT_FALSE(io.progress) << "the callback is unhooked after the load";
    EXPECT_EQ(dlg.GetPosition(), 50);
  }
  {
    // When the loader reports an abort, Execute returns Rejected instead of Accepted.
    io.abort = true;
    tDlgImageEnProgress dlg(file, &io, true);
    EXPECT_EQ(dlg.Execute(), QDialog::Rejected);
  }
  {
    io.abort = false;
    // A throwing load passes the exception out of Execute, yet the callback is still unhooked and
    // the dialog is hidden.
    io.fail = true;
    tDlgImageEnProgress dlg(file, &io, true);
    EXPECT_THROW(dlg.Execute(), std::runtime_error);
    EXPECT_FALSE(io.progress);
    EXPECT_FALSE(dlg.isVisible());
  }
}

TEST(DlgRunning, StepCountsRoundsAndPumpsOncePerSecondOrOnChange) {
  ClockScope cs;
  // True adds the stays-on-top flag. Construction makes this dialog the one DlgRunning() returns,
  // and destruction clears it again (see the last DlgRunning test).
  CountingRunning dlg(nullptr, true);
  EXPECT_EQ(DlgRunning(), &dlg);
  EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
  dlg.Start(QStringLiteral("Import"), QStringLiteral("Zeile 1"), QStringLiteral("Zeile 2"), 0);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Import"));
  EXPECT_EQ(dlg.Label2->text(), QStringLiteral("Zeile 2"));

  // Total 0: only counting, the gauge stays; pumping still by time.
  EXPECT_TRUE(dlg.Step(3, true));
  EXPECT_EQ(dlg.Done, 3);
  EXPECT_EQ(dlg.Progress(), 0);
  const int p0 = dlg.pumps;
  // Without a change in percentage and within a second of the last pump, a step does not pump.
  EXPECT_TRUE(dlg.Step(1, true));
  EXPECT_EQ(dlg.pumps, p0) << "no second pump within a second";

  dlg.Done = 0;
  dlg.Start(QStringLiteral("Import"), QString(), QString(), 200);
  EXPECT_EQ(dlg.Total, 200);
  // 1 of 200 is 0.5 %, and half to even rounds it to 0, so nothing changes and nothing is pumped.
  dlg.Step(1, true);  // 0.5 % rounds to 0 (half to even): no change
  EXPECT_EQ(dlg.Progress(), 0);
  EXPECT_EQ(dlg.pumps, p0);
  // Done is now 3 of 200, which is 1.5 % and rounds to 2. A changed percentage pumps without
  // waiting for the second to pass.
  dlg.Step(2, true);  // 1.5 % -> 2: the change pumps at once
  EXPECT_EQ(dlg.Progress(), 2);
  EXPECT_EQ(dlg.pumps, p0 + 1);
  cs.clock.Advance(1001);
  // Even after 1001 ms, a step with Pump false never pumps.
  dlg.Step(0, false);
  EXPECT_EQ(dlg.pumps, p0 + 1) << "without Pump nothing runs";
  dlg.Step(0, true);
  EXPECT_EQ(dlg.pumps, p0 + 2);

  // Beyond the total: above 100 %, the bar at its maximum.
  dlg.Step(297, false);
  EXPECT_EQ(dlg.Progress(), 150);
  EXPECT_EQ(dlg.Balken->value(), 100);

  // A later Start with total 0 keeps the previous total.
  dlg.Start(QStringLiteral("x"), QString(), QString(), 0);
  EXPECT_EQ(dlg.Total, 200);
  EXPECT_EQ(dlg.Progress(), 0);
}

// Counts far past the 32-bit range of Done * 100: the percentage stays exact, the bar at most full.
TEST(DlgRunning, PercentageOfLargeCountsDoesNotOverflow) {
  struct Case {
    int32_t total, done, percent, bar;
  };
  // 32 bits end at 2147483647. For example, 30'000'000 × 100 = 3e9 is past that, yet 50 % comes
  // out. In the last case 2147483647 / 3 × 100 is about 7.2e10 %, which is reported as the int32
  // maximum.
  const Case cases[] = {
      {60'000'000, 30'000'000, 50, 50},          // Done * 100 = 3e9, past 32 bits
      {100, 21'474'837, 21'474'837, 100},        // the first Done whose * 100 leaves 32 bits
      {2'000'000'000, 1'999'999'999, 100, 100},  // 99.99999995 % rounds up
      {2'000'000'000, 2'000'000'000, 100, 100},
      {1'000'000'000, 2'147'483'647, 215, 100},  // the largest Done
      {3, 2'147'483'647, 2'147'483'647, 100},    // over 7e10 %: the largest progress
  };
  ClockScope cs;
  for (const Case& c : cases) {
    // Each case gets a fresh dialog, so no count carries over from the previous case.
    CountingRunning dlg;
    dlg.Start(QStringLiteral("Import"), QString(), QString(), c.total);
    // Step returns true while the dialog is not cancelled, even with Pump false.
    EXPECT_TRUE(dlg.Step(c.done, false));
    EXPECT_EQ(dlg.Done, c.done);
    EXPECT_EQ(dlg.Progress(), c.percent) << c.total << " " << c.done;
    EXPECT_EQ(dlg.Balken->value(), c.bar) << c.total << " " << c.done;
  }
}

TEST(DlgRunning, AbortButtonCancelsTheLoop) {
  {
    TDlgRunning dlg;
    dlg.show();
    EXPECT_TRUE(dlg.NotCancelled());
    // The abort button sets the cancelled state. From then on Step returns false, which lets a
    // processing loop stop.
    QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
    EXPECT_FALSE(dlg.NotCancelled());
    EXPECT_FALSE(dlg.Step(1, false));
  }
  // Leaving the block destroyed the dialog, and DlgRunning() no longer returns it.
  EXPECT_EQ(DlgRunning(), nullptr);
}

TEST(DlgInPlaceEdit, EnterTakesTheTextEscLeavesItAlone) {
  const QRect rect(100, 120, 200, 40);
  QString text = QStringLiteral("alt");
  // The zero-delay timer runs inside the modal loop of ExecuteInPlaceEdit, so the dialog can be
  // found as the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<tDlgInPlaceEdit*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    // The dialog takes the given rectangle exactly, and the edit fills its width. The edit is
    // centred vertically: an edit 24 high gives y = (40 - 24) / 2 = 8.
    EXPECT_EQ(dlg->geometry(), rect);
    EXPECT_EQ(dlg->EditInput->width(), 200);
    EXPECT_EQ(dlg->EditInput->text(), QStringLiteral("alt"));
    EXPECT_EQ(dlg->EditInput->y(), (40 - dlg->EditInput->height()) / 2);
    dlg->EditInput->setText(QStringLiteral("neu"));
    QTest::keyClick(dlg->EditInput, Qt::Key_Return);
  });
  // The safety timer repeats, and every 30 s it ends any modal dialog with 77, so a missed key
  // press cannot hang the test.
  QTimer safety;
  safety.callOnTimeout([] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(77);
  });
  safety.start(30000);
  // Return accepts the dialog, and the edited text is written back into text.
  EXPECT_TRUE(ExecuteInPlaceEdit(rect, text));
  EXPECT_EQ(text, QStringLiteral("neu"));

  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<tDlgInPlaceEdit*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->EditInput->setText(QStringLiteral("verworfen"));
    QTest::keyClick(dlg->EditInput, Qt::Key_Escape);
  });
  // Escape returns false and leaves text at the value the first edit wrote.
  EXPECT_FALSE(ExecuteInPlaceEdit(rect, text));
  EXPECT_EQ(text, QStringLiteral("neu"));
}

}  // namespace
