/*
 * Drives a sound item and its player viewer in a live widget tree. The tests cover default
 * switches and the panel parts they show, playing to the end once or endlessly, the Start/Stopp
 * switch and the options menu. They also cover the full-screen dialog and how load and playback
 * errors are reported. tShownAudio builds the item, parents its viewer to a shown widget and makes
 * the item visible; tests then wait for playback through WaitUntil. In the tests, play state 0 is
 * stopped, 1 is paused and 2 is playing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "common/testsupport.h"
#include "media/ui/audioplayer.h"
#include "media/ui/wmpviewer.h"
#include "media/wmpitem.h"
#include "mediafixtures.h"
#include "mediauisupport.h"

using mediafixtures::WaitUntil;
using mediasupport::tMediaUiBase;

namespace {

// Members are destroyed in reverse order of declaration, so item goes before parent. Player()
// returns null when the viewer is not a tWMPViewer or has no panel, as for a file that failed to
// load.
struct tShownAudio {
  explicit tShownAudio(const QString& file) : item(tWMPItem::CreateForFile(file)) {
    parent.resize(300, 200);
    parent.show();
    MediaViewer(*item).SetParent(&parent);
    item->SetVisible(true);
    viewer = dynamic_cast<tWMPViewer*>(&MediaViewer(*item));
  }
  tAudioPlayerPanel* Player() const { return viewer ? viewer->Player() : nullptr; }
  QWidget parent;
  std::unique_ptr<tWMPItem> item;
  tWMPViewer* viewer = nullptr;
};

}  // namespace

TEST(WMPItem, NewItemShowsItsPartsAndPlaysOnce) {
  tMediaUiBase base;
  const QString file = base.Path() + QStringLiteral("ton.wav");
  mediafixtures::WriteWav(file, 500);
  testsupport::presenter().clear();
  tShownAudio shown(file);
  tAudioPlayerPanel* p = shown.Player();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(shown.item->GetError()) << shown.item->GetErrorText().toStdString();
  // 187 is the default option word, the same as in the tests without a user interface.
  EXPECT_EQ(shown.item->Options, 187);
  EXPECT_TRUE(p->Controls->isVisibleTo(p));
  EXPECT_TRUE(p->AudioControls->isVisibleTo(p));
  EXPECT_FALSE(p->PositionControls->isVisibleTo(p));
  EXPECT_TRUE(p->StatusBar->isVisibleTo(p));
  EXPECT_TRUE(p->Tracker->isVisibleTo(p));
  EXPECT_TRUE(p->GetAutoRewind());
  EXPECT_EQ(p->GetPlayCount(), 1);
  EXPECT_EQ(p->GetDisplaySize(), 4);
  // A play count of 1 means one pass, which matches loops() being 1.
  EXPECT_EQ(p->MediaPlayer()->loops(), 1);
  EXPECT_EQ(p->PlayState(), 0);
  // The opening notice was shown and closed again.
  EXPECT_TRUE(testsupport::presenter().infoWindowTexts().contains(QStringLiteral("Datei wird geöffnet ...")));
  EXPECT_FALSE(testsupport::presenter().infoWindowShown());
  // Played once: the half-second file comes to its end and the player stops there.
  p->Play();
  EXPECT_TRUE(mediafixtures::WaitUntil([p] { return p->EndsReached() >= 1; }, 30000));
  EXPECT_TRUE(mediafixtures::WaitUntil([p] { return p->PlayState() == 0; }, 30000));
  // Exactly one end was reached, so the player did not start again.
  EXPECT_EQ(p->EndsReached(), 1);
  // Switching a part off hides it at once.
  shown.item->SetOption(moStatusBar, false);
  EXPECT_FALSE(p->StatusBar->isVisibleTo(p));
  shown.item->SetOption(moFitSize, false);
  EXPECT_EQ(p->GetDisplaySize(), 0);
}

TEST(WMPItem, EndlessLoopKeepsPlaying) {
  tMediaUiBase base;
  const QString file = base.Path() + QStringLiteral("ton.wav");
  mediafixtures::WriteWav(file, 500);
  tShownAudio shown(file);
  tAudioPlayerPanel* p = shown.Player();
  ASSERT_NE(p, nullptr);
  QMenu menu;
  shown.viewer->FillOptionsMenu(&menu);
  // The entry is found by its caption and triggered as a user would; this sets moLoop on the item.
  for (QAction* a : menu.actions())
    if (a->text() == QStringLiteral("Endlosschleife")) a->trigger();
  EXPECT_TRUE(shown.item->GetOption(moLoop));
  // A play count of 0 stands for endless play and maps to QMediaPlayer::Infinite.
  EXPECT_EQ(p->GetPlayCount(), 0);
  EXPECT_EQ(p->MediaPlayer()->loops(), int(QMediaPlayer::Infinite));
  p->Play();
  EXPECT_TRUE(mediafixtures::WaitUntil([p] { return p->EndsReached() >= 1; }, 30000));
  EXPECT_EQ(p->PlayState(), 2);  // past its end, still playing
  p->Stop();
  EXPECT_EQ(p->PlayState(), 0);
}

TEST(WMPItem, StartStopHidingAndTheOptionsMenu) {
  tMediaUiBase base;
  const QString file = base.Path() + QStringLiteral("lang.wav");
  mediafixtures::WriteWav(file, 2000);
  tShownAudio shown(file);
  tAudioPlayerPanel* p = shown.Player();
  ASSERT_NE(p, nullptr);
  // Start/Stopp: stopped or paused plays, playing stops.
  const struct {
    int before;
    int after;
  } table[] = {{0, 2}, {2, 0}, {1, 2}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.before);
    if (row.before == 2) p->Play();
    if (row.before == 1) {
      p->Play();
      p->Pause();
    }
    ASSERT_EQ(p->PlayState(), row.before);
    // Setting moStartStop to true acts as a command that toggles playback, which is why every row
    // sets it to true and still gets different results.
    shown.item->SetOption(moStartStop, true);
    EXPECT_EQ(p->PlayState(), row.after);
    // Stop returns to state 0 so that the next row starts from a known state.
    p->Stop();
  }
  // Hiding a playing item pauses it.
  p->Play();
  shown.item->SetVisible(false);
  EXPECT_EQ(p->PlayState(), 1);
  EXPECT_FALSE(shown.item->IsVisible());

  QMenu menu;
  shown.viewer->FillOptionsMenu(&menu);
  // Check marks are set from the item's options after filling; only the data values of checked
  // entries are collected.
  shown.viewer->UpdateOptionsMenu(&menu, false);
  QStringList captions, checked;
  for (QAction* a : menu.actions()) {
    captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    if (a->isChecked()) checked << QString::number(a->data().toInt());
  }
  EXPECT_EQ(captions.join(u'|'),
            QStringLiteral("Start/Stopp|-|Steuerelemente|Steuerelemente (Audio)|Steuerelemente (Position)|Statuszeile|"
                           "Suchleiste|-|Rücklauf nach Wiedergabe|Endlosschleife|-|Größe anpassen|Vollbild"));
  EXPECT_EQ(checked.join(u','), QStringLiteral("2,3,5,6,7,9"));  // "Vollbild" never
}

namespace {
// Runs `show` and, once a full-screen audio view is the modal window, `look` at it; then
// closes it with Escape. A safety timer closes any modal window after 10 s.
bool WithFullScreenView(const std::function<void()>& show, const std::function<void(tDlgFullScreenAudio&)>& look) {
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dlg = dynamic_cast<tDlgFullScreenAudio*>(QApplication::activeModalWidget());
    if (!dlg) return;
    poll.stop();
    seen = true;
    look(*dlg);
    // Escape closes the dialog, which ends its modal loop and lets show() return.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dlg, &esc);
  });
  QTimer safety;
  safety.setSingleShot(true);
  // Closes any modal window after 10 s, so a dialog that the poll never matches cannot block the
  // test forever.
  QObject::connect(&safety, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  safety.start(10000);
  poll.start(20);
  // show() opens the dialog modally and blocks; the 20 ms poll fires inside that loop and finds
  // the dialog once it is the active modal widget.
  show();
  // false when no full-screen audio dialog became modal.
  return seen;
}
}  // namespace

TEST(WMPItem, FullScreenShowsThePlayingPanelItselfAndEscapeGivesItBack) {
  tMediaUiBase base;
  const QString file = base.Path() + QStringLiteral("lang.wav");
  // A 20 s file leaves time to play, pause and open the view.
  mediafixtures::WriteWav(file, 20000);
  testsupport::presenter().clear();
  tShownAudio shown(file);
  tAudioPlayerPanel* p = shown.Player();
  ASSERT_NE(p, nullptr);
  // With the loop on and the status line off, the view can be checked to apply the item's own
  // switches.
  shown.item->SetOption(moLoop, true);
  shown.item->SetOption(moStatusBar, false);
  QMenu menu;
  shown.viewer->FillOptionsMenu(&menu);
  QAction* vollbild = nullptr;
  for (QAction* a : menu.actions())
    if (a->data().toInt() == 10) vollbild = a;
  ASSERT_NE(vollbild, nullptr);
  const QRect geometry = p->geometry();

  // Playing and paused: the view shows the same panel in the same state, at its position (the
  // seek bar counts thousandths of the file), and gives it back in that state.
  for (const int state : {2, 1}) {
    SCOPED_TRACE(state);
    p->Play();
    // 50 thousandths of a 20 s file is 1 s of playback.
    ASSERT_TRUE(WaitUntil([p] { return p->Tracker->value() >= 50; }, 10000));  // 1 s in
    if (state == 1) p->Pause();
    const int vorher = p->Tracker->value();
    tAudioPlayerPanel* gezeigt = nullptr;
    // These are filled inside look, because the dialog can only be reached while it is modal.
    int stateIn = -1, positionIn = -1, displaySize = -1, playCount = -1;
    bool shownHere = false, frameless = false, maximized = false, statusBar = true, closeButton = false, nested = false;
    const bool seen = WithFullScreenView([&] { vollbild->trigger(); }, [&](tDlgFullScreenAudio& dlg) {
      gezeigt = dlg.Player();
      shownHere = dlg.ShowsItemsPanel() && p->parentWidget() == &dlg && p->isVisibleTo(&dlg);
      stateIn = p->PlayState();
      positionIn = p->Tracker->value();
      displaySize = p->GetDisplaySize();
      playCount = p->GetPlayCount();
      statusBar = p->StatusBar->isVisibleTo(&dlg);
      closeButton = dlg.BtnClose->isVisibleTo(&dlg);
      frameless = dlg.windowFlags().testFlag(Qt::FramelessWindowHint);
      maximized = dlg.windowState().testFlag(Qt::WindowMaximized);
      // The panel's "Vollbild" in the view opens nothing more.
      vollbild->trigger();
      nested = QApplication::activeModalWidget() != &dlg;
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(gezeigt, p);
    EXPECT_TRUE(shownHere);
    EXPECT_FALSE(nested);
    EXPECT_EQ(stateIn, state);
    if (state == 2)
      EXPECT_GE(positionIn, vorher);  // played on, not from the start
    else
      EXPECT_EQ(positionIn, vorher);
    // Inside the view the display size is 3; back in its place it returns to 4.
    EXPECT_EQ(displaySize, 3);
    EXPECT_EQ(playCount, 0);  // the item's switches: endless, no status line
    EXPECT_FALSE(statusBar);
    EXPECT_TRUE(closeButton);
    EXPECT_TRUE(frameless);
    EXPECT_TRUE(maximized);
    // No modal window remains after Escape.
    EXPECT_FALSE(QApplication::activeModalWidget());
    // Back in its place, as it was, still in its state.
    EXPECT_EQ(p->parentWidget(), &shown.parent);
    EXPECT_EQ(p->geometry(), geometry);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->GetDisplaySize(), 4);
    EXPECT_EQ(p->PlayState(), state);
    EXPECT_GE(p->Tracker->value(), positionIn);
    p->Stop();
  }
  // No message was shown during either round.
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join(u'|').toStdString();
  // The entry never carries a check mark.
  shown.viewer->UpdateOptionsMenu(&menu, false);
  EXPECT_FALSE(vollbild->isChecked());

  // An item that was never shown has its full-screen view too; a file that cannot be played
  // gives the message and no window.
  auto bare = tWMPItem::CreateForFile(file);
  EXPECT_TRUE(WithFullScreenView([&] { bare->SetOption(moFullScreen, true); },
                                 [](tDlgFullScreenAudio& dlg) { EXPECT_FALSE(dlg.ShowsItemsPanel()); }));
  const QString bad = base.Path() + QStringLiteral("kaputt.wav");
  // Random bytes give a .wav file that the player rejects, as the error checks below show.
  mediafixtures::WriteBytes(bad, mediafixtures::RandomBytes(3000));
  testsupport::presenter().clear();
  auto broken = tWMPItem::CreateForFile(bad);
  // No dialog becomes modal here, so look is never called and the helper returns false.
  EXPECT_FALSE(WithFullScreenView([&] { broken->SetOption(moFullScreen, true); }, [](tDlgFullScreenAudio&) {}));
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_TRUE(testsupport::presenter().texts()[0].startsWith(
      QStringLiteral("Fehler beim Anzeigen des Dialogs (Vollbildansicht).\r\n")))
      << testsupport::presenter().texts()[0].toStdString();
}

TEST(WMPItem, LoadErrorsAreKeptLaterErrorsAreShown) {
  tMediaUiBase base;
  const QString bad = base.Path() + QStringLiteral("kaputt.wav");
  mediafixtures::WriteBytes(bad, mediafixtures::RandomBytes(3000));
  testsupport::presenter().clear();
  {
    tShownAudio shown(bad);
    // The load error is kept on the item but not shown, so the presenter stays empty.
    EXPECT_TRUE(shown.item->GetError());
    EXPECT_FALSE(shown.item->GetErrorText().isEmpty());
    // No panel exists for the failed file, yet the default options and the file name are kept.
    EXPECT_EQ(shown.Player(), nullptr);
    EXPECT_EQ(shown.item->Options, 187);
    EXPECT_EQ(shown.item->GetFileName(), bad);
  }
  EXPECT_TRUE(testsupport::presenter().shown().empty());
  const QString good = base.Path() + QStringLiteral("ton.wav");
  mediafixtures::WriteWav(good, 500);
  tShownAudio shown(good);
  ASSERT_NE(shown.Player(), nullptr);
  EXPECT_FALSE(shown.item->GetError());
  // Emitting the player's error signal stands for a failure after loading. The item takes over the
  // text, and the presenter shows it below a heading line.
  emit shown.Player()->MediaPlayer()->errorOccurred(QMediaPlayer::ResourceError, QStringLiteral("Gerät fehlt"));
  EXPECT_TRUE(shown.item->GetError());
  EXPECT_EQ(shown.item->GetErrorText(), QStringLiteral("Gerät fehlt"));
  EXPECT_EQ(testsupport::presenter().texts(), QStringList({QStringLiteral("Fehler beim Anzeigen der Datei.\r\nGerät fehlt")}));
  testsupport::presenter().clear();
}
