#pragma once
// The "Bitte warten" window of import loops: two text lines, a percentage gauge and an abort
// button. The loop steps it and asks NotCancelled; stepping processes pending window
// messages at most once per second, or at once when the percentage changed.
#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

class TDlgRunning : public QDialog {
  Q_OBJECT
 public:
  // Caption text 298, button text 43. `stayOnTop` gives the stay-on-top style.
  explicit TDlgRunning(QWidget* owner = nullptr, bool stayOnTop = false);
  ~TDlgRunning() override;

  void Start(const QString& caption, const QString& line1, const QString& line2, int32_t total);
  // Counts Amount as done; true while not cancelled.
  bool Step(int32_t amount, bool pump);
  bool NotCancelled() const { return modalResult_ != kAbort; }

  int32_t Total = 0;
  int32_t Done = 0;
  int32_t LastPump = 0;
  // The gauge's progress (it may run beyond 100; the bar then shows its maximum).
  int32_t Progress() const { return progress_; }

  QProgressBar* Balken;
  QLabel* Label1;
  QLabel* Label2;
  QPushButton* CancelBtn;

 protected:
  // Runs the pending window messages (tests count the calls).
  virtual void ProcessMessages();

 private:
  static constexpr int kAbort = 3;
  void setProgress(int32_t value);
  int32_t progress_ = 0;
  int modalResult_ = 0;
};

// The running instance (the most recently created one still alive), nullptr when none.
TDlgRunning* DlgRunning();
