/*
 * Plays a media file through a QMediaPlayer whose frames pass through a QVideoSink into an image
 * view, with seven toolbar actions, a per-cent position bar, a rate field and a status area.
 * OpenFile clears the previous file and calls connectFile, which waits in a nested event loop
 * until the media is loaded or fails, then marks the player connected and stopped. While not
 * playing, the position comes from heldPosition_ rather than from the backend, and Stop pauses the
 * backend instead of stopping it, so the picture stays on screen. SetPositionMS waits, within a
 * time limit, for a frame near the seek target. The action handlers and the position bar catch
 * Exception, show its message, and then recompute which actions are enabled.
 */
#include "media/ui/mediaplayer.h"

#include <QAction>
#include <QAudioOutput>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "frame/dmimagelistjox.h"
#include "frame/ui/breloxtbxitem.h"
#include "media/ui/imageenviewer.h"

namespace {

// Limits for waitFor: opening or reopening a file may block for up to 10 s, and a seek waiting for
// its picture for up to 2 s.
constexpr int kLoadTimeoutMs = 10000;
constexpr int kSeekTimeoutMs = 2000;
// A picture belongs to a seek when it starts within this distance of the target.
constexpr int64_t kFrameToleranceUs = 250000;

// Routine name passed with each EDevException that Seek raises for a bad option or percentage.
const QString kRoutineSeek = QStringLiteral("tCustomBreloxMediaPlayer.Seek");

// Returns the 16x16 icon at index from the shared image list, or an empty icon when there is no
// list or the index is past its end.
QIcon image16(int index) {
  TDMImageListJOX* list = DMImageListJOX();
  return list && index < list->ImageList16x16.size() ? list->ImageList16x16[index] : QIcon();
}

// autoFillBackground makes the widget paint the palette's Window colour, which gives a black
// background with white text.
void setBlack(QWidget* w) {
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, Qt::black);
  p.setColor(QPalette::WindowText, Qt::white);
  w->setPalette(p);
}

// Formats whole seconds as hours:minutes:seconds, with hours not wrapped at 24. For example,
// 3725000 ms gives s = 3725, then 1, 2 and 5, shown as 01:02:05.
QString clockText(int64_t ms) {
  const int64_t s = ms / 1000;
  return DelphiFormat(QStringLiteral("%.2D:%.2D:%.2D"), {qlonglong(s / 3600), qlonglong(s / 60 % 60), qlonglong(s % 60)});
}

// The status area: three labels placed by hand (the time at the left, the units at the right,
// the file name below).
class tInfoPanel : public QWidget {
 public:
  explicit tInfoPanel(QWidget* parent) : QWidget(parent) {}
  // Called after every resize so that the owner can place the labels for the new size.
  std::function<void()> OnResize;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (OnResize) OnResize();
  }
};

}  // namespace

// Each row of the table holds the member that receives the action, its hint text (the action text
// and its tooltip), its icon index and what it runs.
TBreloxMediaPlayer::TBreloxMediaPlayer(QWidget* parent) : QWidget(parent) {
  setBlack(this);
  const struct {
    QAction** action;
    const char* hint;
    int image;
    std::function<void()> execute;
  } actions[] = {
      {&StartAction, "Anfang", 6, [this] { Seek(soStart, 0); }},
      {&RewindAction, "Zurück", 7, [this] { Seek(soRewind, 1); }},
      {&PlayAction, "Abspielen", 8, [this] { Play(); }},
      {&PauseAction, "Pause", 9, [this] { Pause(); }},
      {&StopAction, "Stoppen", 10, [this] { Stop(true); }},
      {&ForwardAction, "Vorwärts", 11, [this] { Seek(soForward, 1); }},
      {&EndAction, "Ende", 12, [this] { Seek(soEnd, 0); }},
  };
  for (const auto& a : actions) {
    QAction* action = new QAction(image16(a.image), QString::fromUtf8(a.hint), this);
    action->setToolTip(QString::fromUtf8(a.hint));
    // Start, rewind, forward and end count as seeks, stop as a stop, and play and pause as
    // neither.
    const bool seeks = a.action != &PlayAction && a.action != &PauseAction && a.action != &StopAction;
    const bool stops = a.action == &StopAction;
    auto execute = a.execute;
    // After the command runs, seeks and stop fetch the new picture, and seeks also update the
    // labels and the bar. UpdateActions runs even when the command raised, so the buttons match
    // whatever state was reached.
    connect(action, &QAction::triggered, this, [this, execute, seeks, stops] {
      try {
        execute();
        if (seeks || stops) RefreshFrame();
        if (seeks) {
          UpdateTimeLabels();
          UpdatePositionBar();
        }
      } catch (const Exception& e) {
        ShowError(e.Message());
      }
      UpdateActions();
    });
    *a.action = action;
  }

  View = new tImageView(this);
  View->SetAutoFit(true);
  View->setCursor(Qt::ArrowCursor);

  // The bar works in per cent (0..100). Each value change seeks through positionBarChanged, except
  // while UpdatePositionBar sets it.
  PositionBar = new QSlider(Qt::Horizontal, this);
  PositionBar->setFixedHeight(20);
  PositionBar->setRange(0, 100);
  PositionBar->setPageStep(5);
  PositionBar->setTickPosition(QSlider::NoTicks);
  connect(PositionBar, &QSlider::valueChanged, this, [this](int v) { positionBarChanged(v); });

  ControlPanel = new QWidget(this);
  setBlack(ControlPanel);
  auto* controlLayout = new QVBoxLayout(ControlPanel);
  controlLayout->setContentsMargins(0, 0, 0, 0);
  ToolBar = new QToolBar(ControlPanel);
  ToolBar->setMovable(false);
  ToolBar->setIconSize(QSize(16, 16));
  controlLayout->addWidget(ToolBar);
  // Rewind and forward get their own TBreloxTBXItem buttons. A click triggers the action, and the
  // button's enabled state follows the action whenever the action changes.
  auto addRepeating = [this](QAction* action) {
    auto* button = new TBreloxTBXItem(ToolBar);
    button->setIcon(action->icon());
    button->setToolTip(action->toolTip());
    button->setAutoRaise(true);
    connect(button, &TBreloxTBXItem::itemClicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    ToolBar->addWidget(button);
    return button;
  };
  ToolBar->addAction(StartAction);
  RewindButton = addRepeating(RewindAction);
  ToolBar->addAction(PlayAction);
  ToolBar->addAction(PauseAction);
  ToolBar->addAction(StopAction);
  ForwardButton = addRepeating(ForwardAction);
  ToolBar->addAction(EndAction);
  ToolBar->addSeparator();
  auto* rateLabel = new QLabel(QStringLiteral("Rate"), ToolBar);
  rateLabel->setMargin(2);
  // addWidget returns the QAction that controls the widget's visibility in the tool bar.
  // SetShowRate toggles these actions, and both start hidden.
  RateLabel = ToolBar->addWidget(rateLabel);
  RateEdit = new QDoubleSpinBox(ToolBar);
  // German locale, so the value uses a decimal comma. The rate runs from 0.1 to 99.0 in steps of
  // 0.1, and Play reads it when playback starts.
  RateEdit->setLocale(QLocale(QLocale::German, QLocale::Germany));
  RateEdit->setDecimals(1);
  RateEdit->setSingleStep(0.1);
  RateEdit->setRange(0.1, 99.0);
  RateEdit->setValue(1.0);
  RateEditItem = ToolBar->addWidget(RateEdit);
  RateLabel->setVisible(false);
  RateEditItem->setVisible(false);

  auto* info = new tInfoPanel(this);
  InfoPanel = info;
  setBlack(InfoPanel);
  // The labels inside are not in a layout. layoutInfoPanel places them on each resize of the
  // panel.
  InfoPanel->setFixedHeight(41);
  TimeLabel = new QLabel(InfoPanel);
  UnitLabel = new QLabel(InfoPanel);
  UnitLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
  FileLabel = new QLabel(InfoPanel);
  // The labels take the white text colour but paint no background of their own, so the panel's
  // black shows through.
  for (QLabel* l : {TimeLabel, UnitLabel, FileLabel}) setBlack(l), l->setAutoFillBackground(false);
  info->OnResize = [this] { layoutInfoPanel(); };

  // From top to bottom: the view, the position bar, the tool bar, the status area.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(View, 1);
  layout->addWidget(PositionBar);
  layout->addWidget(ControlPanel);
  layout->addWidget(InfoPanel);

  // The player, audio output and sink are children of this widget. New frames go to frameArrived
  // and status changes to mediaStatusChanged.
  player_ = new QMediaPlayer(this);
  audio_ = new QAudioOutput(this);
  sink_ = new QVideoSink(this);
  player_->setVideoSink(sink_);
  connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) { frameArrived(f); });
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this] { mediaStatusChanged(); });
  // At this point the player is unconnected, so the labels show zero, the file label shows the
  // no-file text and all actions except stop's state are disabled.
  UpdateTimeLabels();
  UpdatePositionBar();
  UpdateFileLabel();
  UpdateActions();
}

TBreloxMediaPlayer::~TBreloxMediaPlayer() {
  // Stop(false) leaves the position alone. The disconnects keep later backend signals from
  // reaching this half-destroyed widget while its children are torn down.
  Stop(false);
  disconnect(sink_, nullptr, this, nullptr);
  disconnect(player_, nullptr, this, nullptr);
}

// ---------------------------------------------------------------- file

void TBreloxMediaPlayer::SetFileName(const QString& fileName) {
  try {
    // Errors go to an error box here instead of propagating to the caller.
    OpenFile(fileName);
  } catch (const Exception& e) {
    ShowError(e.Message());
  }
}

void TBreloxMediaPlayer::OpenFile(const QString& fileName) {
  // Nothing to do when the same file is already connected, or when both names are empty. After a
  // failed open, connected_ is false, so setting the same name tries again.
  if (fileName == fileName_ && (connected_ || fileName.isEmpty())) return;
  disconnectFile();
  fileName_ = fileName;
  // The destructor of tAfter runs when the function leaves, including when connectFile throws.
  // This way the display shows the new state (unconnected after a failure) before the exception
  // goes on.
  struct tAfter {
    TBreloxMediaPlayer* p;
    ~tAfter() {
      p->RefreshFrame();
      p->UpdateTimeLabels();
      p->UpdatePositionBar();
      p->UpdateFileLabel();
      p->UpdateActions();
      if (p->autoFit_) p->fitPicture();
    }
  } after{this};
  if (!fileName.isEmpty()) connectFile();
}

void TBreloxMediaPlayer::connectFile() {
  // Precondition: not connected. OpenFile guarantees this by calling disconnectFile first.
  if (connected_)
    throw Exception(QStringLiteral("Es besteht bereits eine aktive Verbindung zur DirectShow-Schnittstelle."));
  QString error;
  // Keeps only the first error text reported while loading. The lambda holds the local error by
  // reference, so it is disconnected below before error goes out of scope.
  const auto onError = connect(player_, &QMediaPlayer::errorOccurred, this,
                               [&error](QMediaPlayer::Error, const QString& text) {
                                 if (error.isEmpty()) error = text.isEmpty() ? QStringLiteral("(unbekannter Fehler)") : text;
                               });
  // Without a sound device the backend's audio renderer fails (Qt 6.4 crashes writing to the
  // missing device): the output is attached only when there is one.
  player_->setAudioOutput(QMediaDevices::audioOutputs().isEmpty() ? nullptr : audio_);
  player_->setSource(QUrl::fromLocalFile(fileName_));
  waitFor(
      [&] {
        const auto s = player_->mediaStatus();
        return !error.isEmpty() || s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::InvalidMedia;
      },
      kLoadTimeoutMs);
  disconnect(onError);
  // With no reported error, an invalid status uses the backend's error string, and any other
  // status means the wait ran out.
  if (error.isEmpty() && player_->mediaStatus() != QMediaPlayer::LoadedMedia)
    error = player_->mediaStatus() == QMediaPlayer::InvalidMedia ? player_->errorString()
                                                                  : QStringLiteral("Zeitüberschreitung beim Öffnen.");
  // A file that loads but has no positive duration is also rejected.
  if (error.isEmpty() && player_->duration() <= 0) error = QStringLiteral("Die Datei enthält keine Wiedergabe.");
  if (!error.isEmpty()) {
    // The source is cleared so that a failed file is not left loaded, and connected_ stays false.
    player_->setSource(QUrl());
    throw Exception(QStringLiteral("Fehler beim Verbindungsaufbau mit der DirectShow-Schnittstelle.\r") + error);
  }
  connected_ = true;
  stopped_ = true;
  running_ = false;
  // Not playing, so the position is held at the start.
  heldPosition_ = 0;
}

void TBreloxMediaPlayer::disconnectFile() {
  // The backend is stopped only when a file was connected. The flags return to the unconnected
  // state, and the view loses its picture.
  if (connected_) player_->stop();
  connected_ = false;
  stopped_ = true;
  running_ = false;
  heldPosition_ = -1;
  framesShown_ = 0;
  player_->setSource(QUrl());
  View->SetImage(QImage());
}

// Checks done() once up front. Otherwise it runs a nested event loop without user input, ending on
// the timeout or when any player, sink or position signal finds done() true. The loop, the timer
// and the lambdas live on the stack, so all connections are dropped before returning.
void TBreloxMediaPlayer::waitFor(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return;
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  auto check = [&] {
    if (done()) loop.quit();
  };
  const auto c1 = connect(player_, &QMediaPlayer::mediaStatusChanged, &loop, check);
  const auto c2 = connect(player_, &QMediaPlayer::errorOccurred, &loop, check);
  const auto c3 = connect(sink_, &QVideoSink::videoFrameChanged, &loop, check);
  const auto c4 = connect(player_, &QMediaPlayer::positionChanged, &loop, check);
  timer.start(timeoutMs);
  if (!done()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  for (const auto& c : {c1, c2, c3, c4}) disconnect(c);
}

// ---------------------------------------------------------------- playing

bool TBreloxMediaPlayer::IsPlaying() const {
  return connected_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

bool TBreloxMediaPlayer::IsPaused() const {
  // Stop also leaves the backend paused, so stopped_ is what separates paused from stopped.
  return connected_ && player_->playbackState() == QMediaPlayer::PausedState && !stopped_;
}

bool TBreloxMediaPlayer::IsStopped() const { return connected_ && !IsPlaying() && !IsPaused(); }

void TBreloxMediaPlayer::Play() {
  if (!connected_) return;
  player_->setPlaybackRate(RateEdit->value());
  // From the end playback starts again at the beginning. A backend that finished the file
  // is stopped first (it would otherwise finish again at once).
  const int64_t from = heldPosition_ >= player_->duration() ? 0 : std::max<int64_t>(GetPositionMS(), 0);
  if (player_->mediaStatus() == QMediaPlayer::EndOfMedia) {
    // A backend that finished the file does not reliably play it again: it is opened anew.
    const QUrl source = player_->source();
    player_->setSource(QUrl());
    player_->setSource(source);
    waitFor([this] { return player_->mediaStatus() == QMediaPlayer::LoadedMedia || player_->mediaStatus() == QMediaPlayer::InvalidMedia; }, kLoadTimeoutMs);
  }
  // From here on, the backend reports the position, and running_ lets mediaStatusChanged treat the
  // end of the file as the end of this playback.
  player_->setPosition(from);
  heldPosition_ = -1;
  stopped_ = false;
  running_ = true;
  player_->play();
}

void TBreloxMediaPlayer::Pause() {
  if (!connected_) return;
  // Captures the position before pausing, because a paused backend may report an older one.
  holdPosition();
  stopped_ = false;
  player_->pause();
}

void TBreloxMediaPlayer::Stop(bool rewind) {
  if (!connected_) return;
  // The backend's own stop rewinds and drops the picture: a stopped player holds it paused.
  holdPosition();
  // A backend that is already paused is left as it is. Only playback is paused.
  if (player_->playbackState() == QMediaPlayer::PlayingState) player_->pause();
  stopped_ = true;
  // With rewind, the held position becomes 0 through SetPositionMS.
  if (rewind) Seek(soStart, 0);
}

int64_t TBreloxMediaPlayer::GetDurationMS() const { return connected_ ? player_->duration() : 0; }

int64_t TBreloxMediaPlayer::GetPositionMS() const {
  if (!connected_) return 0;
  return heldPosition_ >= 0 ? heldPosition_ : player_->position();
}

void TBreloxMediaPlayer::holdPosition() {
  // The backend's position is taken only when coming from playback or when nothing is held yet. A
  // position already held, for example one set by a seek while paused, is kept.
  if (running_ || heldPosition_ < 0) heldPosition_ = player_->position();
  running_ = false;
}

void TBreloxMediaPlayer::SetPositionMS(int64_t ms) {
  if (!connected_) return;
  const int64_t duration = GetDurationMS();
  // Clamped to the file, for example -500 becomes 0.
  ms = std::clamp<int64_t>(ms, 0, duration);
  const bool playing = IsPlaying();
  if (playing) {
    // While playing, the backend keeps the position itself and no picture is waited for.
    heldPosition_ = -1;
    player_->setPosition(ms);
    return;
  }
  // Not playing, the position is ours: the backend shows the picture there, kept just before
  // the end so that it does not finish the file.
  heldPosition_ = ms;
  // Example: with a duration of 60000, a target of 60000 is shown at 59999. A duration of 0 gives
  // 0.
  const int64_t shown = std::min<int64_t>(ms, std::max<int64_t>(duration - 1, 0));
  // Without video there is no picture to wait for.
  if (!player_->hasVideo()) {
    player_->setPosition(shown);
    return;
  }
  // Without a picture a stopped backend would not show the new position.
  if (player_->playbackState() == QMediaPlayer::StoppedState) player_->pause();
  // frameArrived sets seekLanded_ once a frame near seekTarget_ arrives.
  seekTarget_ = shown;
  seekLanded_ = false;
  player_->setPosition(shown);
  waitFor(
      [this] {
        const auto status = player_->mediaStatus();
        return seekLanded_ || status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia;
      },
      kSeekTimeoutMs);
  // Reset so that later frames during playback no longer count as landing.
  seekTarget_ = -1;
}

void TBreloxMediaPlayer::Seek(tSeekOption option, int value) {
  if (!connected_) return;
  switch (option) {
    case soStart: SetPositionMS(0); break;
    case soEnd: SetPositionMS(GetDurationMS() - 1); break;
    // Rewind and forward step by value units in the current time unit: convert the position to
    // units, add or subtract, and convert back to ms.
    case soRewind: SetPositionMS(ToMS(ToTimeUnit(GetPositionMS()) - value)); break;
    case soForward: SetPositionMS(ToMS(ToTimeUnit(GetPositionMS()) + value)); break;
    case soPercentalPosition:
      if (value < 0 || value > 100)
        throw EDevException::CreateFmt(QStringLiteral("Ungültiger Parameter (%D)."), {value}, kRoutineSeek);
      SetPositionMS(static_cast<int64_t>(GetDurationMS() * (value / 100.0)));
      break;
    default:
      throw EDevException::CreateFmt(QStringLiteral("Ungültige Option \"%S\"."), {QString::number(int(option))},
                                     kRoutineSeek);
  }
}

void TBreloxMediaPlayer::RefreshFrame() {
  if (!connected_) return;
  // A stopped player whose backend is truly in StoppedState has no picture, so it seeks to the
  // held position again to get one back, but not at the end. After that, the sink's current frame,
  // if any, goes into the view.
  if (IsStopped() && player_->hasVideo() && player_->playbackState() == QMediaPlayer::StoppedState &&
      GetPositionMS() < GetDurationMS())
    SetPositionMS(GetPositionMS());
  const QImage image = sink_->videoFrame().toImage();
  if (!image.isNull()) View->SetImage(image);
}

void TBreloxMediaPlayer::frameArrived(const QVideoFrame& frame) {
  if (!frame.isValid()) return;
  // A frame counts as the seek's picture when its start time is unknown or within 250000 µs of the
  // target. Example: a target of 20000 ms is 20000000 µs, and a frame at 19800000 µs is 200000 µs
  // away, so it lands.
  if (seekTarget_ >= 0 &&
      (frame.startTime() < 0 || std::abs(frame.startTime() - seekTarget_ * 1000) <= kFrameToleranceUs))
    seekLanded_ = true;
  ++framesShown_;
  // During playback each frame also updates the labels, the bar and the actions. Otherwise, for
  // example during a seek, only the picture changes.
  if (connected_ && IsPlaying()) {
    RefreshFrame();
    UpdateTimeLabels();
    UpdatePositionBar();
    UpdateActions();
  } else {
    View->SetImage(frame.toImage());
  }
}

void TBreloxMediaPlayer::mediaStatusChanged() {
  // The completion event ends a playback; a paused backend that reached the end is no playback.
  if (!connected_ || !running_ || player_->mediaStatus() != QMediaPlayer::EndOfMedia) return;
  // Playback stops at the end without rewinding.
  Stop(false);
  // The position is held at the end so the display shows the end, and the next Play starts from 0.
  heldPosition_ = GetDurationMS();
  RefreshFrame();
  UpdateTimeLabels();
  UpdatePositionBar();
  UpdateActions();
}

// ---------------------------------------------------------------- display

void TBreloxMediaPlayer::UpdateTimeLabels() {
  const int64_t pos = GetPositionMS(), dur = GetDurationMS();
  TimeLabel->setText(DelphiFormat(QStringLiteral("%S / %S"), {clockText(pos), clockText(dur)}));
  TimeLabel->adjustSize();
  QString unit;
  // If no unit text is found, the unit stays empty instead of stopping the label update.
  try {
    unit = GetZeitFormatString(timeUnit_);
  } catch (const Exception&) {
  }
  UnitLabel->setText(DelphiFormat(QStringLiteral("%D / %D [%S]"), {qlonglong(ToTimeUnit(pos)), qlonglong(ToTimeUnit(dur)), unit}));
}

void TBreloxMediaPlayer::UpdatePositionBar() {
  // While updating_ is set, the bar's valueChanged does not seek. The destructor of tReset clears
  // it on every exit.
  updating_ = true;
  struct tReset {
    bool& b;
    ~tReset() { b = false; }
  } reset{updating_};
  const int64_t pos = GetPositionMS(), dur = GetDurationMS();
  // Truncated per cent. Example: a position of 30000 out of 120000 gives 25.
  PositionBar->setValue(pos != 0 && dur != 0 ? static_cast<int>(double(pos) / double(dur) * 100) : 0);
}

void TBreloxMediaPlayer::UpdateFileLabel() {
  const QString text = fileName_.isEmpty() ? QStringLiteral("(keine Datei ausgewählt)") : fileName_;
  // The name is shortened in the middle to fit the label width less 5 pixels, and the full text
  // goes into the tooltip.
  FileLabel->setText(QFontMetrics(FileLabel->font()).elidedText(text, Qt::ElideMiddle, std::max(FileLabel->width() - 5, 0)));
  FileLabel->setToolTip(text);
}

void TBreloxMediaPlayer::UpdateActions() {
  // Rewind needs at least one unit before the position, and forward needs at least one unit left
  // before the duration.
  const bool idle = connected_ && !IsPlaying();
  const int64_t p = ToTimeUnit(GetPositionMS()), d = ToTimeUnit(GetDurationMS());
  StartAction->setEnabled(idle);
  PlayAction->setEnabled(idle);
  EndAction->setEnabled(idle);
  PositionBar->setEnabled(idle);
  RewindAction->setEnabled(idle && p >= 1);
  ForwardAction->setEnabled(idle && p + 1 <= d);
  PauseAction->setEnabled(connected_ && IsPlaying());
  StopAction->setEnabled(connected_ && !IsStopped());
  // The rate can be changed only while not playing, since Play reads it when it starts.
  RateEdit->setEnabled(!IsPlaying());
}

void TBreloxMediaPlayer::positionBarChanged(int value) {
  if (updating_) return;
  try {
    Seek(soPercentalPosition, value);
    RefreshFrame();
    UpdateTimeLabels();
    UpdatePositionBar();
  } catch (const Exception& e) {
    ShowError(e.Message());
  }
  UpdateActions();
}

void TBreloxMediaPlayer::fitPicture() { View->SetAutoFit(autoFit_); }

void TBreloxMediaPlayer::layoutInfoPanel() {
  const int w = InfoPanel->width(), h = InfoPanel->height();
  TimeLabel->move(10, 5);
  // The time sits at the top left, the unit text in a 120 px strip ending 10 px from the right
  // edge, and the file name on the line below.
  UnitLabel->setGeometry(w - 130, 5, 120, h);
  FileLabel->setGeometry(10, 20, std::max(w - 20, 0), h - 20);
  UpdateFileLabel();
}

void TBreloxMediaPlayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (autoFit_) fitPicture();
  UpdateFileLabel();
}

void TBreloxMediaPlayer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  UpdateTimeLabels();
  UpdatePositionBar();
  UpdateFileLabel();
  UpdateActions();
}

// ---------------------------------------------------------------- properties

void TBreloxMediaPlayer::SetAutoFit(bool value) {
  if (value == autoFit_) return;
  autoFit_ = value;
  View->SetAutoFit(value);
}

double TBreloxMediaPlayer::GetRate() const { return RateEdit->value(); }

void TBreloxMediaPlayer::SetRate(double value) {
  // Ignored while playing, like the rate field itself.
  if (value != RateEdit->value() && !IsPlaying()) RateEdit->setValue(value);
}

void TBreloxMediaPlayer::SetTimeUnit(uint8_t value) {
  if (value == timeUnit_) return;
  timeUnit_ = value;
  UpdateTimeLabels();
}

// isHidden reports the widget's own flag, so these getters answer the same way whether or not the
// player itself is shown.
bool TBreloxMediaPlayer::GetShowCtrls() const { return !ControlPanel->isHidden(); }
void TBreloxMediaPlayer::SetShowCtrls(bool value) { ControlPanel->setVisible(value); }
bool TBreloxMediaPlayer::GetShowRate() const { return RateEditItem->isVisible(); }

void TBreloxMediaPlayer::SetShowRate(bool value) {
  if (value == GetShowRate()) return;
  RateLabel->setVisible(value);
  RateEditItem->setVisible(value);
}

bool TBreloxMediaPlayer::GetShowInfo() const { return !InfoPanel->isHidden(); }
void TBreloxMediaPlayer::SetShowInfo(bool value) { InfoPanel->setVisible(value); }
bool TBreloxMediaPlayer::GetTrackBarVisible() const { return !PositionBar->isHidden(); }
void TBreloxMediaPlayer::SetTrackBarVisible(bool value) { PositionBar->setVisible(value); }

void TBreloxMediaPlayer::SetPopupMenu(QMenu* menu) { View->PopupMenu = menu; }
