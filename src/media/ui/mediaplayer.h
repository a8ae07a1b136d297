#pragma once
// The video player panel: plays a file through Qt Multimedia (QMediaPlayer with an audio
// output, frames through a QVideoSink into our image view), with seven actions (start,
// rewind, play, pause, stop, forward, end), a position bar in per cent, a playback-rate field
// and a status area with the position as clock time and in a time unit of the studies.
//
// States: unconnected until a file is loaded; then stopped, paused or playing. "Stopped"
// keeps the position (the backend itself rewinds on stop, so the panel holds the picture in
// the backend's paused state); the end of the file stops playback with the position at the
// end. Seeking waits, bounded, until the picture of the new position has arrived.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "base/fields/datavalue.h"
#include "media/dmpitem.h"

class QAction;
class QAudioOutput;
class QDoubleSpinBox;
class QLabel;
class QMediaPlayer;
class QMenu;
class QSlider;
class QToolBar;
class QVideoFrame;
class QVideoSink;
class TBreloxTBXItem;
class tImageView;

enum tSeekOption : int { soStart, soEnd, soRewind, soForward, soPercentalPosition };

class TBreloxMediaPlayer : public QWidget {
 public:
  explicit TBreloxMediaPlayer(QWidget* parent = nullptr);
  ~TBreloxMediaPlayer() override;

  // Shows a file; a failure to open it is shown as an error box and leaves the player
  // unconnected.
  void SetFileName(const QString& fileName);
  // As SetFileName, but a failure raises (the video item keeps it as its error).
  void OpenFile(const QString& fileName);
  const QString& GetFileName() const { return fileName_; }

  void Seek(tSeekOption option, int value);
  void Play();
  void Pause();
  void Stop(bool rewind);
  bool IsConnected() const { return connected_; }
  bool IsPlaying() const;
  bool IsPaused() const;
  bool IsStopped() const;
  int64_t GetDurationMS() const;
  int64_t GetPositionMS() const;
  void SetPositionMS(int64_t ms);
  int64_t ToTimeUnit(int64_t ms) const { return ::MediaToTimeUnit(ms, timeUnit_); }
  int64_t ToMS(int64_t value) const { return ::MediaToMS(value, timeUnit_); }

  void RefreshFrame();
  void UpdateTimeLabels();
  void UpdatePositionBar();
  void UpdateFileLabel();
  void UpdateActions();

  bool GetAutoFit() const { return autoFit_; }
  void SetAutoFit(bool value);
  double GetRate() const;
  void SetRate(double value);
  uint8_t GetTimeUnit() const { return timeUnit_; }
  void SetTimeUnit(uint8_t value);
  bool GetShowCtrls() const;
  void SetShowCtrls(bool value);
  bool GetShowRate() const;
  void SetShowRate(bool value);
  bool GetShowInfo() const;
  void SetShowInfo(bool value);
  bool GetTrackBarVisible() const;
  void SetTrackBarVisible(bool value);
  void SetPopupMenu(QMenu* menu);

  // How many frames reached the view since the file was set.
  int FramesShown() const { return framesShown_; }
  QMediaPlayer* MediaPlayer() const { return player_; }

  QAction* StartAction;
  QAction* RewindAction;
  QAction* PlayAction;
  QAction* PauseAction;
  QAction* StopAction;
  QAction* ForwardAction;
  QAction* EndAction;
  QSlider* PositionBar;
  QWidget* InfoPanel;
  QLabel* TimeLabel;
  QLabel* UnitLabel;
  QLabel* FileLabel;
  QWidget* ControlPanel;
  QToolBar* ToolBar;
  TBreloxTBXItem* RewindButton;
  TBreloxTBXItem* ForwardButton;
  QAction* RateLabel;
  QAction* RateEditItem;
  QDoubleSpinBox* RateEdit;
  tImageView* View;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void connectFile();
  void holdPosition();
  void disconnectFile();
  void fitPicture();
  void layoutInfoPanel();
  void positionBarChanged(int value);
  void frameArrived(const QVideoFrame& frame);
  void mediaStatusChanged();
  // Waits (bounded, without busy looping) until done() answers true.
  void waitFor(const std::function<bool()>& done, int timeoutMs);

  QString fileName_;
  QMediaPlayer* player_ = nullptr;
  QAudioOutput* audio_ = nullptr;
  QVideoSink* sink_ = nullptr;
  bool connected_ = false;
  bool stopped_ = true;  // stopped, as opposed to paused, while the backend holds a picture
  bool running_ = false;  // playing since Play (the end of the file completes it)
  // The position while not playing (the backend reports its own until its picture arrives,
  // and rewinds when it finishes); -1 while playing.
  int64_t heldPosition_ = -1;
  bool updating_ = false;
  bool autoFit_ = true;
  uint8_t timeUnit_ = zfHM;
  int framesShown_ = 0;
  int64_t seekTarget_ = -1;  // while a seek waits for its picture
  bool seekLanded_ = false;
};
