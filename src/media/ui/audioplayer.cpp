/*
 * Builds a Qt Multimedia player panel and runs its playback. Load blocks in a local event loop
 * until the backend reports the file loaded, invalid or failed, with a 10 second limit. Without a
 * sound output device, a file with no video plays silently: silentFrom_, silentClock_ and a 20 ms
 * timer stand in for the backend's position, and position() and PlayState() read whichever source
 * applies. Both the backend's end-of-media status and the silent timer lead to endReached, which
 * counts rounds and restarts, rewinds or stops; updateStatus refreshes the status line, seek bar
 * and buttons after each change.
 */
#include "media/ui/audioplayer.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "media/ui/imageenviewer.h"

namespace {

// Longest wait of Load, in milliseconds, before it gives up with a timeout error.
constexpr int kLoadTimeoutMs = 10000;

// Formats milliseconds as minutes and seconds, and minutes do not wrap into hours: 125000 ms is
// 125 s, that is 2 minutes 5 seconds, while 3700 s shows 61 minutes.
QString clock(int64_t ms) {
  const int64_t s = ms / 1000;
  return DelphiFormat(QStringLiteral("%.2D:%.2D"), {qlonglong(s / 60), qlonglong(s % 60)});
}

QToolButton* button(QWidget* parent, const QString& text, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  return b;
}

QWidget* row(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(2);
  return w;
}

}  // namespace

tAudioPlayerPanel::tAudioPlayerPanel(QWidget* parent) : QWidget(parent) {
  player_ = new QMediaPlayer(this);
  audio_ = new QAudioOutput(this);
  sink_ = new QVideoSink(this);
  player_->setVideoSink(sink_);

  Display = new QWidget(this);
  auto* displayLayout = new QVBoxLayout(Display);
  displayLayout->setContentsMargins(0, 0, 0, 0);
  View = new tImageView(Display);
  View->SetAutoFit(true);
  displayLayout->addWidget(View);

  Tracker = new QSlider(Qt::Horizontal, this);
  // Per-mille scale: with a 200000 ms duration, value 250 seeks to 50000 ms.
  Tracker->setRange(0, 1000);
  connect(Tracker, &QSlider::valueChanged, this, [this](int v) {
    // updatingTracker_ is set while updateStatus moves the slider, so only user moves seek;
    // nothing happens before a duration is known.
    if (updatingTracker_ || player_->duration() <= 0) return;
    player_->setPosition(player_->duration() * v / 1000);
    // The silent clock is moved to the same spot, so position() follows the seek in silent mode
    // too.
    silentFrom_ = player_->duration() * v / 1000;
    silentClock_.restart();
  });

  auto* bar = row(this);
  Controls = row(bar);
  BtnPlay = button(Controls, QStringLiteral("▶"), QStringLiteral("Abspielen"));
  BtnPause = button(Controls, QStringLiteral("❚❚"), QStringLiteral("Pause"));
  BtnStop = button(Controls, QStringLiteral("■"), QStringLiteral("Stoppen"));
  for (QToolButton* b : {BtnPlay, BtnPause, BtnStop}) Controls->layout()->addWidget(b);
  connect(BtnPlay, &QToolButton::clicked, this, [this] { Play(); });
  connect(BtnPause, &QToolButton::clicked, this, [this] { Pause(); });
  connect(BtnStop, &QToolButton::clicked, this, [this] { Stop(); });
  PositionControls = row(bar);
  QToolButton* back = button(PositionControls, QStringLiteral("◀◀"), QStringLiteral("Zurück"));
  QToolButton* forward = button(PositionControls, QStringLiteral("▶▶"), QStringLiteral("Vorwärts"));
  PositionControls->layout()->addWidget(back);
  PositionControls->layout()->addWidget(forward);
  // Back and forward jump 5 seconds, clamped to 0 and to the duration.
  connect(back, &QToolButton::clicked, this, [this] { player_->setPosition(std::max<qint64>(player_->position() - 5000, 0)); });
  connect(forward, &QToolButton::clicked, this,
          [this] { player_->setPosition(std::min<qint64>(player_->position() + 5000, player_->duration())); });
  AudioControls = row(bar);
  QToolButton* mute = button(AudioControls, QStringLiteral("Ton"), QStringLiteral("Ton aus"));
  mute->setCheckable(true);
  auto* volume = new QSlider(Qt::Horizontal, AudioControls);
  volume->setRange(0, 100);
  volume->setValue(100);
  volume->setMaximumWidth(80);
  AudioControls->layout()->addWidget(mute);
  AudioControls->layout()->addWidget(volume);
  connect(mute, &QToolButton::toggled, audio_, &QAudioOutput::setMuted);
  connect(volume, &QSlider::valueChanged, this, [this](int v) { audio_->setVolume(v / 100.0f); });
  static_cast<QHBoxLayout*>(bar->layout())->addWidget(Controls);
  static_cast<QHBoxLayout*>(bar->layout())->addWidget(PositionControls);
  static_cast<QHBoxLayout*>(bar->layout())->addStretch();
  static_cast<QHBoxLayout*>(bar->layout())->addWidget(AudioControls);

  StatusBar = new QLabel(this);
  StatusBar->setFrameShape(QFrame::StyledPanel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Display, 1);
  layout->addWidget(Tracker);
  layout->addWidget(bar);
  layout->addWidget(StatusBar);
  // The picture area stays hidden until the first valid video frame arrives.
  Display->setVisible(false);

  connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
    if (!f.isValid()) return;
    View->SetImage(f.toImage());
    Display->setVisible(true);
  });
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this] { mediaStatusChanged(); });
  connect(player_, &QMediaPlayer::playbackStateChanged, this, [this] { updateStatus(); });
  silentTimer_ = new QTimer(this);
  silentTimer_->setInterval(20);
  connect(silentTimer_, &QTimer::timeout, this, [this] { silentTick(); });
  connect(player_, &QMediaPlayer::positionChanged, this, [this] { updateStatus(); });
  connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
    // Errors are passed on only after a successful Load; errors raised while loading are collected
    // by Load itself.
    if (loaded_ && OnError) OnError(text.isEmpty() ? QStringLiteral("(unbekannter Fehler)") : text);
  });
  updateStatus();
}

tAudioPlayerPanel::~tAudioPlayerPanel() {
  // The signals are cut before stopping, so state changes emitted by stop() do not reach the
  // handlers of a panel being destroyed.
  disconnect(player_, nullptr, this, nullptr);
  disconnect(sink_, nullptr, this, nullptr);
  player_->stop();
}

void tAudioPlayerPanel::Load(const QString& fileName) {
  // loaded_ stays false until the file is open, which keeps the member error handler and Play
  // quiet in the meantime.
  loaded_ = false;
  Stop();
  fileName_ = fileName;
  // Without a sound device the backend's audio renderer fails (Qt 6.4 crashes writing to the
  // missing device): the output is attached only when there is one.
  const bool haveDevice = !QMediaDevices::audioOutputs().isEmpty();
  player_->setAudioOutput(haveDevice ? audio_ : nullptr);
  QString error;
  // Only the first error text is kept; this connection belongs to this call and is removed before
  // it returns.
  const auto onError = connect(player_, &QMediaPlayer::errorOccurred, this, [&error](QMediaPlayer::Error, const QString& t) {
    if (error.isEmpty()) error = t.isEmpty() ? QStringLiteral("(unbekannter Fehler)") : t;
  });
  player_->setSource(QUrl::fromLocalFile(fileName));
  auto done = [&] {
    const auto s = player_->mediaStatus();
    return !error.isEmpty() || s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::InvalidMedia;
  };
  // The loop is skipped when the status is already final. Otherwise it ends on a final status, an
  // error or the timeout, without handling user input meanwhile.
  if (!done()) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto c1 = connect(player_, &QMediaPlayer::mediaStatusChanged, &loop, [&] { if (done()) loop.quit(); });
    const auto c2 = connect(player_, &QMediaPlayer::errorOccurred, &loop, [&] { if (done()) loop.quit(); });
    timer.start(kLoadTimeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(c1);
    disconnect(c2);
  }
  disconnect(onError);
  // No error but not loaded means either invalid media, reported with the backend's text, or the
  // timer ran out.
  if (error.isEmpty() && player_->mediaStatus() != QMediaPlayer::LoadedMedia)
    error = player_->mediaStatus() == QMediaPlayer::InvalidMedia ? player_->errorString()
                                                                  : QStringLiteral("Zeitüberschreitung beim Öffnen.");
  if (!error.isEmpty()) {
    player_->setSource(QUrl());
    throw Exception(error);
  }
  loaded_ = true;
  // A sound without a device is played silently by the panel's own clock.
  silent_ = !haveDevice && !player_->hasVideo();
  updateStatus();
}

qint64 tAudioPlayerPanel::position() const {
  if (!silent_) return player_->position();
  // While playing silently, the position is the start point plus the elapsed time, for example
  // 3000 plus 1500 ms gives 4500; when paused or stopped it is the start point alone.
  return silentState_ == 2 ? silentFrom_ + silentClock_.elapsed() : silentFrom_;
}

void tAudioPlayerPanel::silentTick() {
  if (!silent_ || silentState_ != 2) return;
  // At the end the position is clamped to the duration and the silent state is stopped before
  // endReached decides whether to repeat.
  if (position() >= player_->duration()) {
    silentFrom_ = player_->duration();
    silentState_ = 0;
    silentTimer_->stop();
    endReached();
  }
  updateStatus();
}

void tAudioPlayerPanel::Play() {
  if (!loaded_) return;
  // Each Play starts a fresh count of rounds; the restarts in endReached call startPlaying
  // directly, so the count keeps going down.
  playsLeft_ = playCount_;
  startPlaying();
}

void tAudioPlayerPanel::startPlaying() {
  if (!silent_) {
    player_->play();
    return;
  }
  if (silentFrom_ >= player_->duration()) silentFrom_ = 0;
  silentState_ = 2;
  silentClock_.start();
  silentTimer_->start();
  updateStatus();
}

void tAudioPlayerPanel::Stop() {
  silentTimer_->stop();
  silentState_ = 0;
  silentFrom_ = 0;
  player_->pause();
  player_->setPosition(0);
  player_->stop();
  updateStatus();
}

void tAudioPlayerPanel::Pause() {
  if (silent_) {
    silentFrom_ = position();
    silentTimer_->stop();
    silentState_ = 1;
    updateStatus();
    return;
  }
  player_->pause();
}

int tAudioPlayerPanel::PlayState() const {
  if (silent_) return silentState_;
  switch (player_->playbackState()) {
    case QMediaPlayer::PlayingState: return 2;
    case QMediaPlayer::PausedState: return 1;
    default: return 0;
  }
}

void tAudioPlayerPanel::mediaStatusChanged() {
  // Only the backend's end while loaded and not silent counts here; silent playback reaches
  // endReached from silentTick.
  if (player_->mediaStatus() != QMediaPlayer::EndOfMedia || !loaded_ || silent_) return;
  endReached();
}

void tAudioPlayerPanel::endReached() {
  ++ends_;
  // The backend's own loop count is set too; it does not repeat on every backend, so the
  // panel starts the next round itself.
  if (playCount_ == 0 || --playsLeft_ > 0) {
    silentFrom_ = 0;
    player_->setPosition(0);
    startPlaying();
    return;
  }
  // After the last round the position returns to 0 only when auto rewind is on.
  if (autoRewind_) {
    silentFrom_ = 0;
    player_->setPosition(0);
  }
  updateStatus();
}

void tAudioPlayerPanel::updateStatus() {
  static const char* const states[] = {"Beendet", "Wiedergabe", "Angehalten"};
  // Both sources are mapped to the backend's enum order (stopped 0, playing 1, paused 2), which is
  // also the order of states; silent 2 becomes 1 and silent 1 becomes 2.
  const int state = silent_ ? (silentState_ == 2 ? 1 : silentState_ == 1 ? 2 : 0) : int(player_->playbackState());
  StatusBar->setText(QString::fromUtf8(states[state]) + QStringLiteral("  ") + clock(position()) +
                     QStringLiteral(" / ") + clock(player_->duration()));
  updatingTracker_ = true;
  Tracker->setValue(player_->duration() > 0 ? int(position() * 1000 / player_->duration()) : 0);
  updatingTracker_ = false;
  // Play needs a loaded file and no running playback, Pause needs running playback, and Stop any
  // state but stopped.
  BtnPlay->setEnabled(loaded_ && state != QMediaPlayer::PlayingState);
  BtnPause->setEnabled(state == QMediaPlayer::PlayingState);
  BtnStop->setEnabled(state != QMediaPlayer::StoppedState);
}

void tAudioPlayerPanel::SetShowControls(bool value) { Controls->setVisible(value); }
void tAudioPlayerPanel::SetShowAudioControls(bool value) { AudioControls->setVisible(value); }
void tAudioPlayerPanel::SetShowPositionControls(bool value) { PositionControls->setVisible(value); }
void tAudioPlayerPanel::SetShowStatusBar(bool value) { StatusBar->setVisible(value); }
void tAudioPlayerPanel::SetShowTracker(bool value) { Tracker->setVisible(value); }

void tAudioPlayerPanel::SetPlayCount(int value) {
  // Negative counts become 0, meaning endless; the backend gets Infinite for 0.
  playCount_ = std::max(value, 0);
  player_->setLoops(playCount_ == 0 ? QMediaPlayer::Infinite : playCount_);
}

void tAudioPlayerPanel::SetDisplaySize(int value) {
  displaySize_ = value;
  // Only 0 turns auto fit off; every other value fits the picture to the panel.
  View->SetAutoFit(value != 0);
}

void tAudioPlayerPanel::SetPopupMenu(QMenu* menu) { View->PopupMenu = menu; }
