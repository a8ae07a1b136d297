/*
 * Implements a tool button that emits itemClicked on a short click and repeatedly while held.
 * One-shot program-clock timers drive the repeats: the press arms Delay, and each firing re-arms
 * with Interval. repeating_ records that a repeat fired during the current press, so the button's
 * own clicked signal on release is not forwarded.
 */
#include "frame/ui/breloxtbxitem.h"

#include <QMouseEvent>

#include "platform/clock.h"

TBreloxTBXItem::TBreloxTBXItem(QWidget* parent) : QToolButton(parent) {
  // Our own repeat replaces the button's; a click after repeats is swallowed below.
  QToolButton::setAutoRepeat(false);
  connect(this, &QToolButton::clicked, this, [this] {
    if (!repeating_) emit itemClicked();
  });
}

TBreloxTBXItem::~TBreloxTBXItem() { stopTimer(); }

void TBreloxTBXItem::startTimer(int32_t ms) {
  stopTimer();
  // timer_ is cleared before timerFired, which may start the next timer and store a new handle.
  timer_ = platform::clock().StartTimer(ms, [this] {
    timer_ = 0;
    timerFired();
  });
}

void TBreloxTBXItem::stopTimer() {
  if (timer_) platform::clock().StopTimer(timer_);
  timer_ = 0;
}

void TBreloxTBXItem::mousePressEvent(QMouseEvent* event) {
  // Each press clears the flag, so a short click after a held one clicks again.
  repeating_ = false;
  QToolButton::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && isEnabled() && AutoRepeat) startTimer(Delay);
}

void TBreloxTBXItem::timerFired() {
  repeating_ = true;
  if (isEnabled()) emit itemClicked();
  // The timer is re-armed only while the button is still down, enabled and AutoRepeat is on.
  if (isEnabled() && AutoRepeat && isDown()) startTimer(Interval);
}

void TBreloxTBXItem::mouseReleaseEvent(QMouseEvent* event) {
  stopTimer();
  QToolButton::mouseReleaseEvent(event);
}
