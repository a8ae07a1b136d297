#pragma once
// A tool button that repeats its click while it is held: the first repeat after Delay ms,
// then every Interval ms, timed by the program clock. A release after repeats does not click
// once more; a short click clicks once.
#include <QToolButton>
#include <cstdint>

class TBreloxTBXItem : public QToolButton {
  Q_OBJECT
 public:
  explicit TBreloxTBXItem(QWidget* parent = nullptr);
  ~TBreloxTBXItem() override;

  bool AutoRepeat = true;
  int32_t Delay = 200;
  int32_t Interval = 100;
  bool Repeating() const { return repeating_; }

 signals:
  // The item's click (once per short click, once per repeat).
  void itemClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void startTimer(int32_t ms);
  void stopTimer();
  void timerFired();
  int timer_ = 0;
  bool repeating_ = false;
};
