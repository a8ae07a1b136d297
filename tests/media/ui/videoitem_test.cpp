/*
 * Tests the video player widget and the DMP media item built on it, using generated MJPEG AVI
 * files from whose frames FrameNumberOf reads the index of the frame shown. Player tests open a
 * file and drive the play, stop, seek and time-unit controls, waiting on real playback with
 * WaitUntil under 30 s bounds. Item tests attach the item's viewer to a parent, set options and
 * check their effect on the player. They run full-screen windows from timers and find external
 * windows through the top-level widget list. Bad or truncated files must end in the item's error
 * with its text and options kept. messageOf turns a thrown Exception into its message so error
 * texts can be compared.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "base/stream/exceptions.h"
#include "common/testsupport.h"
#include "frame/breloxapp.h"
#include "media/dmpitem.h"
#include "media/ui/dmpviewer.h"
#include "media/ui/imageenviewer.h"
#include "media/ui/mediaplayer.h"
#include "mediafixtures.h"
#include "mediauisupport.h"

using mediafixtures::FrameNumberOf;
using mediafixtures::WaitUntil;
using mediasupport::tMediaUiBase;

namespace {

// Runs f and returns the message of an Exception it throws, or a marker text when it returns
// normally, so a throw that does not happen fails the string comparison instead of passing
// unnoticed.
QString messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no exception>");
}

// Each test gets two fresh clips: the long one with 20 frames, about 2000 ms as the duration check
// shows, and the short one with 4 frames, about 400 ms.
struct tVideoFiles : tMediaUiBase {
  tVideoFiles() {
    Long = Path() + QStringLiteral("zwei.avi");
    Short = Path() + QStringLiteral("kurz.avi");
    mediafixtures::WriteMjpegAvi(Long, 20);
    mediafixtures::WriteMjpegAvi(Short, 4);
  }
  QString Long, Short;
};

}  // namespace

TEST(MediaPlayer, PlaysFramesStopsAtTheEndAndStoppenRewinds) {
  tVideoFiles files;
  TBreloxMediaPlayer player;
  player.resize(320, 300);
  player.show();
  EXPECT_FALSE(player.IsConnected());
  EXPECT_FALSE(player.PlayAction->isEnabled());
  EXPECT_EQ(player.FileLabel->toolTip(), QStringLiteral("(keine Datei ausgewählt)"));
  player.OpenFile(files.Long);
  ASSERT_TRUE(player.IsConnected());
  // The duration is compared with a 100 ms margin, about one frame of the 20 in 2 s.
  EXPECT_NEAR(player.GetDurationMS(), 2000, 100);
  EXPECT_TRUE(player.IsStopped());
  EXPECT_TRUE(player.PlayAction->isEnabled());
  EXPECT_FALSE(player.StopAction->isEnabled());
  EXPECT_FALSE(player.RewindAction->isEnabled());  // position 0 in hundredths of a minute
  EXPECT_TRUE(player.ForwardAction->isEnabled());  // 2 s are 3 hundredths of a minute

  player.PlayAction->trigger();
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_FALSE(player.PlayAction->isEnabled());
  EXPECT_TRUE(player.PauseAction->isEnabled());
  // The rate can be edited only while the player is not playing.
  EXPECT_FALSE(player.RateEdit->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return player.FramesShown() >= 5; }, 30000));
  EXPECT_FALSE(player.View->Image().isNull());
  // The view keeps the 160×120 frame size, whatever the 320×300 window size.
  EXPECT_EQ(player.View->Image().size(), QSize(160, 120));

  // The end: stopped, at the end, Play available again.
  ASSERT_TRUE(WaitUntil([&] { return !player.IsPlaying(); }, 30000));
  EXPECT_TRUE(player.IsStopped());
  // At the end the position equals the duration exactly, and the position bar stands at 100, its
  // full scale.
  EXPECT_EQ(player.GetPositionMS(), player.GetDurationMS());
  EXPECT_TRUE(player.PlayAction->isEnabled());
  EXPECT_FALSE(player.PauseAction->isEnabled());
  EXPECT_TRUE(player.RateEdit->isEnabled());
  EXPECT_EQ(player.PositionBar->value(), 100);
  // Frame 18 or later is shown, which allows the last frame or two to be dropped at the end.
  EXPECT_GE(FrameNumberOf(player.View->Image(), 20), 18);

  // Played again from the start; "Stoppen" rewinds to 0 and shows the first frame.
  player.PlayAction->trigger();
  // 300 ms is past the first frames but well before the end, so Stop has a position to rewind
  // from; the streamed values describe the player's state if playback never advances.
  ASSERT_TRUE(WaitUntil([&] { return player.GetPositionMS() >= 300; }, 30000))
      << player.IsPlaying() << " " << player.GetPositionMS() << " " << int(player.MediaPlayer()->mediaStatus())
      << " " << int(player.MediaPlayer()->playbackState()) << " " << player.FramesShown();
  EXPECT_EQ(player.StopAction->toolTip(), QStringLiteral("Stoppen"));
  player.StopAction->trigger();
  EXPECT_TRUE(player.IsStopped());
  EXPECT_EQ(player.GetPositionMS(), 0);
  EXPECT_EQ(FrameNumberOf(player.View->Image(), 20), 0);
  EXPECT_FALSE(player.StopAction->isEnabled());
}

TEST(MediaPlayer, SeeksLandAndBadPercentagesRaise) {
  tVideoFiles files;
  TBreloxMediaPlayer player;
  player.resize(320, 300);
  player.OpenFile(files.Long);
  ASSERT_TRUE(player.IsConnected());
  // 50 per cent of about 2000 ms lands near 1000 ms; after RefreshFrame the view shows frame 10 of
  // 20, within one frame.
  player.Seek(soPercentalPosition, 50);
  EXPECT_NEAR(player.GetPositionMS(), 1000, 100);
  player.RefreshFrame();
  EXPECT_NEAR(FrameNumberOf(player.View->Image(), 20), 10, 1);
  // Percentages outside 0 to 100 throw with the value in the message, and the check after them
  // shows the position is left where it was.
  EXPECT_EQ(messageOf([&] { player.Seek(soPercentalPosition, 101); }), QStringLiteral("Ungültiger Parameter (101)."));
  EXPECT_EQ(messageOf([&] { player.Seek(soPercentalPosition, -1); }), QStringLiteral("Ungültiger Parameter (-1)."));
  EXPECT_NEAR(player.GetPositionMS(), 1000, 100);
  // 100 per cent is the full duration, the end one unit before it.
  player.Seek(soPercentalPosition, 100);
  EXPECT_NEAR(player.GetPositionMS(), player.GetDurationMS(), 1);
  player.Seek(soStart, 0);
  EXPECT_EQ(player.GetPositionMS(), 0);
  // Forward and back by one unit (seconds here).
  player.SetTimeUnit(zfSek);
  player.UpdateActions();
  player.UpdatePositionBar();
  // With seconds as the unit, one step on the 2 s clip moves 1000 ms, half of the bar, so the bar
  // reads 50.
  player.ForwardAction->trigger();
  EXPECT_NEAR(player.GetPositionMS(), 1000, 100);
  EXPECT_EQ(player.PositionBar->value(), 50);
  player.RewindAction->trigger();
  EXPECT_NEAR(player.GetPositionMS(), 0, 100);
  // The position bar seeks.
  player.PositionBar->setValue(25);
  EXPECT_NEAR(player.GetPositionMS(), 500, 100);
  // A file too short for one unit has no rewind and forward.
  player.OpenFile(files.Short);
  ASSERT_TRUE(player.IsConnected());
  EXPECT_NEAR(player.GetDurationMS(), 400, 100);
  EXPECT_FALSE(player.RewindAction->isEnabled());
  EXPECT_FALSE(player.ForwardAction->isEnabled());
  EXPECT_TRUE(player.PlayAction->isEnabled());
}

TEST(MediaPlayer, StatusLinesShowClockTimeAndTimeUnits) {
  tMediaUiBase base;
  const QString file = base.Path() + QStringLiteral("lang.avi");
  // The clip lasts about 95 s, as the total in the clock label below shows, with small frames to
  // keep the file short.
  mediafixtures::WriteMjpegAvi(file, 95, 1, 32, 24);
  TBreloxMediaPlayer player;
  player.resize(400, 300);
  player.show();
  EXPECT_EQ(player.GetTimeUnit(), zfHM);
  // The default unit is hundredths of a minute: 90000 ms is 1.5 minutes, which is 150 units, and
  // converting back gives 90000 ms.
  EXPECT_EQ(player.ToTimeUnit(90000), 150);
  EXPECT_EQ(player.ToMS(150), 90000);
  player.OpenFile(file);
  ASSERT_TRUE(player.IsConnected());
  player.SetPositionMS(90000);
  player.UpdateTimeLabels();
  EXPECT_EQ(player.TimeLabel->text(), QStringLiteral("00:01:30 / 00:01:35"));
  // 95 s is 158.3 hundredths of a minute, shown as 158; switching the unit redraws the line at
  // once.
  EXPECT_EQ(player.UnitLabel->text(), QStringLiteral("150 / 158 [") + GetZeitFormatString(zfHM) + u']');
  player.SetTimeUnit(zfSek);
  EXPECT_EQ(player.UnitLabel->text(), QStringLiteral("90 / 95 [") + GetZeitFormatString(zfSek) + u']');
  // An unknown unit throws, and the message quotes the value given.
  EXPECT_EQ(messageOf([&] { player.SetTimeUnit(9); }), QStringLiteral("Ungültige Zeiteinheit \"9\"."));
  EXPECT_EQ(messageOf([&] { player.ToMS(1); }), QStringLiteral("Ungültige Zeiteinheit \"9\"."));
}

TEST(DMPItem, ViewerAppliesOptionsPausesWhenHiddenAndRateWaits) {
  tVideoFiles files;
  QWidget parent;
  parent.resize(320, 300);
  parent.show();
  auto item = tDMPItem::CreateForFile(files.Long);
  MediaViewer(*item).SetParent(&parent);
  item->SetVisible(true);
  auto* viewer = dynamic_cast<tDMPViewer*>(&MediaViewer(*item));
  ASSERT_NE(viewer, nullptr);
  TBreloxMediaPlayer* player = viewer->Player();
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(item->GetError()) << item->GetErrorText().toStdString();
  EXPECT_TRUE(player->IsConnected());
  // A new item's viewer starts with auto-fit, controls and the status line on, and the seek bar
  // and rate off; the two item options set next turn on the last two.
  EXPECT_TRUE(player->GetAutoFit());
  EXPECT_TRUE(player->GetShowCtrls());
  EXPECT_TRUE(player->GetShowInfo());
  EXPECT_FALSE(player->GetShowRate());
  EXPECT_FALSE(player->GetTrackBarVisible());
  item->SetOption(moSeekBar, true);
  item->SetOption(moRate, true);
  EXPECT_TRUE(player->GetTrackBarVisible());
  EXPECT_TRUE(player->GetShowRate());

  player->SetRate(2.0);
  // The rate is shown with a decimal comma and one decimal place.
  EXPECT_EQ(player->RateEdit->text(), QStringLiteral("2,0"));
  item->StartStop();
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_FALSE(player->RateEdit->isEnabled());
  player->SetRate(3.0);  // not while playing
  EXPECT_EQ(player->GetRate(), 2.0);
  ASSERT_TRUE(WaitUntil([&] { return player->FramesShown() >= 2; }, 30000));
  // Hiding the item pauses rather than stops, and the rate becomes editable again.
  item->SetVisible(false);
  EXPECT_TRUE(player->IsPaused());
  EXPECT_FALSE(item->IsVisible());
  EXPECT_TRUE(player->RateEdit->isEnabled());
  item->SetVisible(true);
  item->StartStop();
  EXPECT_TRUE(player->IsPlaying());
  item->StartStop();  // a playing player stops and rewinds
  EXPECT_TRUE(player->IsStopped());
  EXPECT_EQ(player->GetPositionMS(), 0);

  // The options menu: tags 1-8, check marks by the options.
  QMenu menu;
  viewer->FillOptionsMenu(&menu);
  viewer->UpdateOptionsMenu(&menu, false);
  QStringList captions;
  QList<int> checked;
  for (QAction* a : menu.actions()) {
    captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Each action's data holds its tag; the tags of the checked actions are collected in menu
    // order.
    if (a->isChecked()) checked << a->data().toInt();
  }
  EXPECT_EQ(captions.join(u'|'), QStringLiteral("Start/Stopp|-|Positionsleiste|Steuerelemente|Abspielrate|Statuszeile|-|"
                                                "Größe anpassen|Vollbild|externe Ansicht"));
  EXPECT_EQ(checked, QList<int>({2, 3, 4, 5, 6}));
  // Going by the caption order and the eight tags, tag 3 is the controls entry; triggering it
  // clears the option on the item and hides the player's controls.
  for (QAction* a : menu.actions())
    if (a->data().toInt() == 3) a->trigger();
  EXPECT_FALSE(item->GetOption(moControls));
  EXPECT_FALSE(player->GetShowCtrls());
}

TEST(DMPItem, FullScreenPlaysAtOnceAndEscapeCloses) {
  tVideoFiles files;
  auto item = tDMPItem::CreateForFile(files.Long);
  bool playing = false, sawDialog = false;
  QTimer poll;
  // The full-screen dialog is modal, so the checks run from a 20 ms poll inside its loop; Escape
  // must close it, and otherwise the safety timer closes it after 30 s so SetOption returns.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dlg = dynamic_cast<tDlgMediaPlayer*>(QApplication::activeModalWidget());
    if (!dlg) return;
    poll.stop();
    sawDialog = true;
    EXPECT_TRUE(dlg->FullScreen());
    EXPECT_FALSE(dlg->Player()->GetShowCtrls());
    EXPECT_FALSE(dlg->BtnOptions->isVisibleTo(dlg));
    EXPECT_TRUE(dlg->BtnClose->isVisibleTo(dlg));
    // Read at the first poll, before anything is clicked, so true means playback started on its
    // own when the dialog opened.
    playing = dlg->Player()->IsPlaying();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dlg, &esc);
  });
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  safety.start(30000);
  poll.start(20);
  item->SetOption(moFullScreen, true);
  EXPECT_TRUE(sawDialog);
  EXPECT_TRUE(playing);
  EXPECT_EQ(item->Options, 26);
}

namespace {
// Collects the player dialogs among the top-level widgets; the external views opened by SetOption
// are found this way.
QList<tDlgMediaPlayer*> openPlayerWindows() {
  QList<tDlgMediaPlayer*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = dynamic_cast<tDlgMediaPlayer*>(w)) found << d;
  return found;
}
}  // namespace

// Without an application object the separate views free themselves when closed (with one,
// its garbage list holds them until then and frees the rest at shutdown).
TEST(DMPItem, ExternalViewsAreSeparateWindowsFreedWhenClosed) {
  tVideoFiles files;
  // The frees checked below are those without an application object, so the test requires that
  // none exists.
  ASSERT_EQ(BreloxApp(), nullptr);
  auto item = tDMPItem::CreateForFile(files.Long);
  item->SetOption(moExternal, true);
  // Each set opens one more window, so two calls give two windows.
  item->SetOption(moExternal, true);
  const QList<tDlgMediaPlayer*> windows = openPlayerWindows();
  ASSERT_EQ(windows.size(), 2);
  // QPointer clears itself when its window is deleted, which is how the checks below see each
  // window freed.
  QPointer<tDlgMediaPlayer> first = windows[0], second = windows[1];
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Wiedergabe: ") + files.Long);
  EXPECT_FALSE(first->FullScreen());
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(first->Player()->GetShowCtrls());
  EXPECT_TRUE(first->Player()->GetTrackBarVisible());
  EXPECT_TRUE(first->BtnOptions->isVisibleTo(first));
  EXPECT_FALSE(first->BtnClose->isVisibleTo(first));
  EXPECT_FALSE(first->Player()->IsPlaying());
  // The options menu of the window toggles the player's parts.
  first->MItemShowInfo->trigger();
  EXPECT_FALSE(first->Player()->GetShowInfo());
  EXPECT_FALSE(first->MItemShowInfo->isChecked());
  first->close();
  // No event loop runs here, so the deferred delete queued on close is processed by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
  ASSERT_TRUE(second);
  second->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(second);
  EXPECT_TRUE(openPlayerWindows().isEmpty());
}

TEST(DMPItem, BadFilesKeepTheirKindAndShowTheError) {
  tMediaUiBase base;
  const QString random = base.Path() + QStringLiteral("kaputt.avi");
  const QString empty = base.Path() + QStringLiteral("leer.avi");
  mediafixtures::WriteBytes(random, mediafixtures::RandomBytes(5000));
  mediafixtures::WriteBytes(empty, QByteArray());
  QWidget parent;
  parent.resize(200, 200);
  testsupport::presenter().clear();
  // Random bytes, an empty file and a missing file must each fail to load.
  for (const QString& file : {random, empty, base.Path() + QStringLiteral("fehlt.avi")}) {
    SCOPED_TRACE(file.toStdString());
    auto item = tDMPItem::CreateForFile(file);
    item->SetText(QStringLiteral("Film"));
    item->SetOption(moSeekBar, true);
    MediaViewer(*item).SetParent(&parent);
    item->SetVisible(true);
    EXPECT_TRUE(item->GetError());
    EXPECT_FALSE(item->GetErrorText().isEmpty());
    EXPECT_EQ(MediaViewer(*item).Control(), nullptr);
    // The text and options set before the viewer is shown survive the failed load.
    EXPECT_EQ(item->GetText(), QStringLiteral("Film"));
    EXPECT_EQ(item->Options, 27);
  }
  // The errors are stored on the items; none reaches the presenter.
  EXPECT_TRUE(testsupport::presenter().shown().empty());
}

TEST(DMPItem, ATruncatedFileNeitherCrashesNorChangesTheItem) {
  tVideoFiles files;
  const QString cut = files.Path() + QStringLiteral("halb.avi");
  QFile f(files.Long);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The truncated copy holds the first half of the 20-frame clip's bytes.
  mediafixtures::WriteBytes(cut, f.read(f.size() / 2));
  QWidget parent;
  parent.resize(200, 200);
  auto item = tDMPItem::CreateForFile(cut);
  item->SetOption(moRate, true);
  MediaViewer(*item).SetParent(&parent);
  item->SetVisible(true);
  // Either the part that is there plays, or the item holds the error.
  if (auto* player = static_cast<tDMPViewer&>(MediaViewer(*item)).Player()) {
    player->Play();
    EXPECT_TRUE(WaitUntil([&] { return !player->IsPlaying(); }, 30000));
  } else {
    EXPECT_TRUE(item->GetError());
  }
  // Either way the item keeps its file name and the options set before the viewer was shown.
  EXPECT_EQ(item->GetFileName(), cut);
  EXPECT_EQ(item->Options, 26 | 4);
}
