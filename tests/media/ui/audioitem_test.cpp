#include <gtest/gtest.h>

#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QSlider>
#include <QTest>

#include "common/testsupport.h"
#include "media/ui/audioplayer.h"
#include "media/ui/wmpviewer.h"
#include "media/wmpitem.h"
#include "mediafixtures.h"
#include "mediauisupport.h"

using mediafixtures::WaitUntil;
using mediasupport::tMediaUiBase;

namespace {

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
  EXPECT_EQ(shown.item->Options, 187);
  EXPECT_TRUE(p->Controls->isVisibleTo(p));
  EXPECT_TRUE(p->AudioControls->isVisibleTo(p));
  EXPECT_FALSE(p->PositionControls->isVisibleTo(p));
  EXPECT_TRUE(p->StatusBar->isVisibleTo(p));
  EXPECT_TRUE(p->Tracker->isVisibleTo(p));
  EXPECT_TRUE(p->GetAutoRewind());
  EXPECT_EQ(p->GetPlayCount(), 1);
  EXPECT_EQ(p->GetDisplaySize(), 4);
  EXPECT_EQ(p->MediaPlayer()->loops(), 1);
  EXPECT_EQ(p->PlayState(), 0);
  // The opening notice was shown and closed again.
  EXPECT_TRUE(testsupport::presenter().infoWindowTexts().contains(QStringLiteral("Datei wird geöffnet ...")));
  EXPECT_FALSE(testsupport::presenter().infoWindowShown());
  // Played once: the half-second file comes to its end and the player stops there.
  p->Play();
  EXPECT_TRUE(mediafixtures::WaitUntil([p] { return p->EndsReached() >= 1; }, 30000));
  EXPECT_TRUE(mediafixtures::WaitUntil([p] { return p->PlayState() == 0; }, 30000));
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
  for (QAction* a : menu.actions())
    if (a->text() == QStringLiteral("Endlosschleife")) a->trigger();
  EXPECT_TRUE(shown.item->GetOption(moLoop));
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
    shown.item->SetOption(moStartStop, true);
    EXPECT_EQ(p->PlayState(), row.after);
    p->Stop();
  }
  // Hiding a playing item pauses it.
  p->Play();
  shown.item->SetVisible(false);
  EXPECT_EQ(p->PlayState(), 1);
  EXPECT_FALSE(shown.item->IsVisible());

  QMenu menu;
  shown.viewer->FillOptionsMenu(&menu);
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
  shown.item->SetOption(moFullScreen, true);
  EXPECT_EQ(p->GetDisplaySize(), 3);
  shown.viewer->UpdateOptionsMenu(&menu, false);
  for (QAction* a : menu.actions())
    if (a->data().toInt() == 10) {
      EXPECT_FALSE(a->isChecked());
    }
}

TEST(WMPItem, LoadErrorsAreKeptLaterErrorsAreShown) {
  tMediaUiBase base;
  const QString bad = base.Path() + QStringLiteral("kaputt.wav");
  mediafixtures::WriteBytes(bad, mediafixtures::RandomBytes(3000));
  testsupport::presenter().clear();
  {
    tShownAudio shown(bad);
    EXPECT_TRUE(shown.item->GetError());
    EXPECT_FALSE(shown.item->GetErrorText().isEmpty());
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
  emit shown.Player()->MediaPlayer()->errorOccurred(QMediaPlayer::ResourceError, QStringLiteral("Gerät fehlt"));
  EXPECT_TRUE(shown.item->GetError());
  EXPECT_EQ(shown.item->GetErrorText(), QStringLiteral("Gerät fehlt"));
  EXPECT_EQ(testsupport::presenter().texts(), QStringList({QStringLiteral("Fehler beim Anzeigen der Datei.\r\nGerät fehlt")}));
  testsupport::presenter().clear();
}
