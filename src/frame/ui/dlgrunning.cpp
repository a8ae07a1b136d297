/*
 * Implements the wait window and a global pointer to the most recently constructed one, which the
 * destructor clears only while it still points to this instance. Step adds to Done and recomputes
 * the percentage of Total. When the percentage changes, Step resets LastPump so the next pumping
 * call processes messages at once. The cancel button only records an abort result, which
 * NotCancelled reports to the loop.
 */
#include "frame/ui/dlgrunning.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "base/lang/languagetexts.h"
#include "platform/clock.h"

namespace {
TDlgRunning* gRunning = nullptr;
}

TDlgRunning* DlgRunning() { return gRunning; }

TDlgRunning::TDlgRunning(QWidget* owner, bool stayOnTop)
    : QDialog(owner, Qt::Dialog | (stayOnTop ? Qt::WindowStaysOnTopHint : Qt::WindowFlags())) {
  setObjectName(QStringLiteral("DlgRunning"));
  setFixedSize(425, 136);
  setCursor(Qt::WaitCursor);
  Balken = new QProgressBar(this);
  Balken->setObjectName(QStringLiteral("Balken"));
  Balken->setGeometry(8, 52, 410, 35);
  Balken->setRange(0, 100);
  Balken->setValue(0);
  Balken->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: teal; }"));
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 8, 410, 18);
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(8, 28, 410, 18);
  CancelBtn = new QPushButton(QStringLiteral("&Abbruch"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setGeometry((425 - 75) / 2, 100, 75, 25);
  // Clicking does not close the window; it only sets the result that NotCancelled reads.
  connect(CancelBtn, &QPushButton::clicked, this, [this] { modalResult_ = kAbort; });
  setWindowTitle(GetLanguageText(298));
  // An empty language text keeps the default caption.
  if (const QString t = GetLanguageText(43); !t.isEmpty()) CancelBtn->setText(t);
  gRunning = this;
}

TDlgRunning::~TDlgRunning() {
  if (gRunning == this) gRunning = nullptr;
}

void TDlgRunning::Start(const QString& caption, const QString& line1, const QString& line2, int32_t total) {
  setWindowTitle(caption);
  Label1->setText(line1);
  Label2->setText(line2);
  Balken->setRange(0, 100);
  setProgress(0);
  // A total of zero or less keeps the previous Total; Done is not reset here.
  if (total > 0) Total = total;
}

void TDlgRunning::setProgress(int32_t value) {
  progress_ = value;
  Balken->setValue(qBound(0, value, 100));
}

bool TDlgRunning::Step(int32_t amount, bool pump) {
  Done += amount;
  if (Total > 0) {
    // Rounded to the nearest whole number, halves to the even neighbour; computed in double so
    // Done * 100 cannot overflow, and held to the 32-bit range for a Done far past Total.
    const double exact = std::nearbyint(static_cast<double>(Done) * 100.0 / Total);
    const auto percent = static_cast<int32_t>(std::clamp(exact, double(INT32_MIN), double(INT32_MAX)));
    // Example: Done 1 of Total 8 gives 12.5, rounded to 12; Done 3 gives 37.5, rounded to 38.
    if (percent != progress_) {
      setProgress(percent);
      // With LastPump 0 the check below compares against the clock value itself, so a pumping call
      // processes messages unless the clock reads within a second of zero.
      LastPump = 0;
    }
  }
  if (pump) {
    const auto now = static_cast<int32_t>(platform::clock().Milliseconds());
    // Absolute difference in 64 bits, so a clock reading lower than LastPump also counts as
    // elapsed time.
    if (std::llabs(static_cast<long long>(now) - LastPump) > 1000) {
      ProcessMessages();
      LastPump = now;
    }
  }
  return NotCancelled();
}

void TDlgRunning::ProcessMessages() { QCoreApplication::processEvents(); }
