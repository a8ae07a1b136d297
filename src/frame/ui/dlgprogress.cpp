/*
 * Implements the progress dialog and its image-load subclass. The constructor builds a fixed-width
 * form, and layoutAndCentre recomputes its height, the control positions and its centred place on
 * the primary screen whenever the text or the cancel button's visibility changes. StepIt and
 * ProgressEvent keep the bar inside its range, pump messages at a throttled rate, then call the
 * AfterStep hook and OnProgress. Showing posts a private event so that AfterShow runs only after
 * the show is handled. The image dialog loads the file there and closes itself, and Execute
 * rethrows a captured load failure after exec returns.
 */
#include "frame/ui/dlgprogress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "base/stream/exceptions.h"
#include "frame/breloxapp.h"
#include "platform/clock.h"

namespace {
constexpr int kFormWidth = 331;
// Posted from showEvent and recognised in customEvent to start AfterShow.
const QEvent::Type kAfterShowEvent = static_cast<QEvent::Type>(QEvent::User + 1);

QWidget* mainWindow() { return BreloxApp() ? BreloxApp()->GetMainForm() : nullptr; }

// Truncated to 32 bits; PumpMessages only compares the unsigned difference of two such ticks.
int32_t tickCount() { return static_cast<int32_t>(platform::clock().Milliseconds()); }
}  // namespace

tDlgProgress::tDlgProgress(int32_t min, int32_t max, const QString& caption, const QString& text, int32_t step,
                           bool cancelVisible)
    : QDialog(mainWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("DlgProgress"));
  LblText = new QLabel(this);
  LblText->setObjectName(QStringLiteral("LblText"));
  LblText->setWordWrap(true);
  LblText->setGeometry(5, 5, 321, 31);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setTextVisible(false);
  ProgressBar->setGeometry(5, 5, 321, 21);
  BtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  // Centres the 75-pixel button in the form: (331 - 75) / 2 = 128.
  BtnCancel->setGeometry((kFormWidth - 75) / 2, 36, 75, 25);
  connect(BtnCancel, &QPushButton::clicked, this, [this] { cancelPressed(); });

  ProgressBar->setMinimum(min);
  ProgressBar->setMaximum(max);
  ProgressBar->setValue(min);
  step_ = step;
  LblText->setText(text);
  cancelVisible_ = cancelVisible;
  PumpInterval = 500;
  setWindowTitle(caption);
  // Runs after all controls and values exist, because layoutAndCentre reads cancelVisible_ and the
  // label text; SetText also processes pending messages once during construction.
  SetText(text);
  SetCancelVisible(cancelVisible);
}

tDlgProgress::~tDlgProgress() = default;

void tDlgProgress::SetMin(int32_t value) { ProgressBar->setMinimum(value); }
void tDlgProgress::SetMax(int32_t value) { ProgressBar->setMaximum(value); }
void tDlgProgress::SetStep(int32_t value) { step_ = value; }
int32_t tDlgProgress::GetPosition() const { return ProgressBar->value(); }
QString tDlgProgress::GetText() const { return LblText->text(); }

void tDlgProgress::SetText(const QString& text) {
  LblText->setText(text);
  LblText->setVisible(!text.isEmpty());
  layoutAndCentre();
  ProcessMessages();
}

void tDlgProgress::SetCancelVisible(bool value) {
  cancelVisible_ = value;
  BtnCancel->setVisible(value);
  layoutAndCentre();
}

// Example: with text and cancel, the bar sits at 45, the button at 76 and the form is 134 high; on
// a 1920×1080 screen it moves to (794, 473). With neither, the bar sits at 5 and the form is 56
// high.
void tDlgProgress::layoutAndCentre() {
  const bool textShown = !LblText->text().isEmpty();
  int height;
  int barTop;
  if (textShown) {
    barTop = 45;
    height = cancelVisible_ ? 134 : 95;
  } else {
    barTop = 5;
    height = cancelVisible_ ? 91 : 56;
  }
  ProgressBar->move(5, barTop);
  BtnCancel->move((kFormWidth - 75) / 2, barTop + 31);
  setFixedSize(kFormWidth, height);
  // Without a primary screen the dialog keeps its current position.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    move((s.width() - kFormWidth) / 2, (s.height() - height) / 2);
  }
}

void tDlgProgress::StepIt() {
  // Summed in 64 bits so value plus step cannot overflow before the clamp; for example, range
  // 0..100, value 95 and step 10 gives 105, shown as 100.
  const int64_t next = static_cast<int64_t>(ProgressBar->value()) + step_;
  // The bar stops at its ends instead of ignoring a value outside its range.
  ProgressBar->setValue(static_cast<int>(std::clamp<int64_t>(next, ProgressBar->minimum(), ProgressBar->maximum())));
  PumpMessages(false);
  AfterStep();
  if (OnProgress) OnProgress(this, GetPosition());
}

void tDlgProgress::ProgressEvent(QObject*, int32_t position) {
  ProgressBar->setValue(qBound(ProgressBar->minimum(), position, ProgressBar->maximum()));
  PumpMessages(false);
  AfterStep();
  if (OnProgress) OnProgress(this, GetPosition());
}

void tDlgProgress::PumpMessages(bool force) {
  const int32_t now = tickCount();
  // Example: with PumpInterval 500, LastPump 1000 and now 1400, nothing is pumped but LastPump
  // becomes 1400, so calls always under 500 ms apart never pump unless forced.
  const bool due = force || static_cast<uint32_t>(now - LastPump) > static_cast<uint32_t>(PumpInterval);
  LastPump = now;
  if (due) ProcessMessages();
}

void tDlgProgress::ProcessMessages() { QCoreApplication::processEvents(); }

void tDlgProgress::BeforeShow() {
  if (BreloxApp()) BreloxApp()->AdjustFormFont(this);
}

void tDlgProgress::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (BreloxApp()) BreloxApp()->AdjustFormFont(this);
  BeforeShow();
  // Posted rather than called, so AfterShow starts from the event loop once the window is up; for
  // a modal dialog that loop is the one inside exec.
  QCoreApplication::postEvent(this, new QEvent(kAfterShowEvent));
}

void tDlgProgress::customEvent(QEvent* event) {
  if (event->type() == kAfterShowEvent) {
    QDialog::customEvent(event);
    AfterShow();
    return;
  }
  QDialog::customEvent(event);
}

// The subclass hook runs before OnCancel; only a modal, visible dialog is closed with Rejected, a
// non-modal one stays open for its loop to react.
void tDlgProgress::cancelPressed() {
  CancelClicked();
  if (OnCancel) OnCancel(this);
  if (isModal() && isVisible()) reject();
}

// Range 0..100 with step 1 fits the percent callbacks; the empty text hides the label.
tDlgImageEnProgress::tDlgImageEnProgress(const QString& fileName, tImageIO* imageIO, bool cancelVisible)
    : tDlgProgress(0, 100, QStringLiteral("Bild wird geöffnet ..."), QString(), 1, cancelVisible),
      fileName_(fileName),
      imageIO_(imageIO) {
  if (!imageIO)
    throw EDevException(QStringLiteral("Ungültiges Bildobjekt."), QStringLiteral("tDlgImageEnProgress.Create"));
  if (!QFileInfo(fileName).isFile())
    throw EDevException(QStringLiteral("Ungültiger Dateiname."), QStringLiteral("tDlgImageEnProgress.Create"));
}

void tDlgImageEnProgress::AfterShow() {
  // The wait cursor and the progress handler are set before loading; Unhook's destructor removes
  // the handler and restores the cursor on every exit, including the exception path.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  imageIO_->SetOnProgress([this](int32_t percent) { ProgressEvent(nullptr, percent); });
  struct Unhook {
    tImageIO* io;
    ~Unhook() {
      io->SetOnProgress({});
      QGuiApplication::restoreOverrideCursor();
    }
  } unhook{imageIO_};
  try {
    imageIO_->LoadFromFile(fileName_);
  } catch (...) {
    // Stored instead of thrown so the exception does not pass through the event loop.
    failure_ = std::current_exception();
    done(QDialog::Rejected);
    return;
  }
  // The imaging object's abort state, not the button, decides the result.
  done(imageIO_->Aborting() ? QDialog::Rejected : QDialog::Accepted);
}

int tDlgImageEnProgress::Execute() {
  // Cleared first so an earlier failure is not raised again; std::exchange empties failure_ before
  // the rethrow.
  failure_ = nullptr;
  const int result = exec();
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return result;
}
