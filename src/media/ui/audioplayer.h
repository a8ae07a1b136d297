#pragma once
// The player panel of the audio kind, on Qt Multimedia: each display switch of the player is
// a part of the panel (play controls, volume, position buttons, status line, seek bar, and a
// picture area for files that carry one); the play count and rewinding after playback follow
// the item's options.
#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QMenu;
class QSlider;
class QTimer;
class QToolButton;
class QVideoSink;
class tImageView;

class tAudioPlayerPanel : public QWidget {
 public:
  explicit tAudioPlayerPanel(QWidget* parent = nullptr);
  ~tAudioPlayerPanel() override;

  // Opens the file and waits (bounded) until it is loaded; raises with the backend's error
  // description when it cannot be opened.
  void Load(const QString& fileName);
  const QString& GetFileName() const { return fileName_; }
  void Play();
  void Stop();
  void Pause();
  // 0 stopped, 1 paused, 2 playing.
  int PlayState() const;

  void SetShowControls(bool value);
  void SetShowAudioControls(bool value);
  void SetShowPositionControls(bool value);
  void SetShowStatusBar(bool value);
  void SetShowTracker(bool value);
  void SetAutoRewind(bool value) { autoRewind_ = value; }
  bool GetAutoRewind() const { return autoRewind_; }
  // 0 plays without end, n plays n times.
  void SetPlayCount(int value);
  int GetPlayCount() const { return playCount_; }
  // 0 the picture's own size, 3 full screen, 4 fitted to the panel.
  void SetDisplaySize(int value);
  int GetDisplaySize() const { return displaySize_; }
  void SetPopupMenu(QMenu* menu);

  // An error of the backend after the file was loaded.
  std::function<void(const QString& description)> OnError;
  QMediaPlayer* MediaPlayer() const { return player_; }
  // How many times playback reached the end of the file.
  int EndsReached() const { return ends_; }

  QWidget* Display;
  tImageView* View;
  QWidget* Controls;        // play, pause, stop
  QWidget* AudioControls;   // mute and volume
  QWidget* PositionControls;  // back and forward
  QSlider* Tracker;
  QLabel* StatusBar;
  QToolButton* BtnPlay;
  QToolButton* BtnPause;
  QToolButton* BtnStop;

 private:
  void mediaStatusChanged();
  void endReached();
  void startPlaying();
  void silentTick();
  qint64 position() const;
  void updateStatus();

  QString fileName_;
  QMediaPlayer* player_;
  QAudioOutput* audio_;
  QVideoSink* sink_;
  bool loaded_ = false;
  bool autoRewind_ = true;
  bool updatingTracker_ = false;
  int playCount_ = 1;
  int displaySize_ = 4;
  int playsLeft_ = 0;
  int ends_ = 0;
  // Playing without a sound device: the panel's own clock.
  bool silent_ = false;
  int silentState_ = 0;
  qint64 silentFrom_ = 0;
  QElapsedTimer silentClock_;
  QTimer* silentTimer_ = nullptr;
};
