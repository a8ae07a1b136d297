#pragma once
// The progress dialog of long operations: a bar with an optional text line and an optional
// cancel button. Loops that step it themselves show it non-modally; subclasses that do
// their work in AfterShow are shown modally and start once the dialog is on the screen.
// Pending window messages are processed at most once per PumpInterval (see PumpMessages),
// measured with the program clock.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class tDlgProgress : public QDialog {
  Q_OBJECT
 public:
  // Owned by the application's main window when there is one.
  tDlgProgress(int32_t min, int32_t max, const QString& caption, const QString& text, int32_t step,
               bool cancelVisible);
  ~tDlgProgress() override;

  void SetMin(int32_t value);
  void SetMax(int32_t value);
  void SetStep(int32_t value);
  int32_t GetPosition() const;
  // The label shows the text and is visible only for a non-empty one; re-layout, centre,
  // then process pending messages.
  void SetText(const QString& text);
  QString GetText() const;
  void SetCancelVisible(bool value);
  bool IsCancelVisible() const { return cancelVisible_; }

  void StepIt();
  // Handler for progress callbacks of other components.
  void ProgressEvent(QObject* sender, int32_t position);
  // Processes pending messages when forced or when more than PumpInterval ms passed since
  // the previous call (every call, pumping or not, restarts the interval).
  void PumpMessages(bool force);

  int32_t PumpInterval = 500;
  int32_t LastPump = 0;
  std::function<void(tDlgProgress*)> OnCancel;
  std::function<void(tDlgProgress*, int32_t)> OnProgress;

  QLabel* LblText;
  QProgressBar* ProgressBar;
  QPushButton* BtnCancel;

 protected:
  virtual void BeforeShow();
  virtual void AfterStep() {}
  virtual void CancelClicked() {}
  virtual void AfterShow() {}
  // Runs the pending window messages (tests count the calls).
  virtual void ProcessMessages();

  void showEvent(QShowEvent* event) override;
  void customEvent(QEvent* event) override;

 private:
  void layoutAndCentre();
  void cancelPressed();
  int32_t step_ = 1;
  bool cancelVisible_ = true;
};

// What the progress dialog of an image load needs of the imaging component: a progress
// callback (percent), loading a file and the abort state of the last load.
class tImageIO {
 public:
  virtual ~tImageIO() = default;
  virtual void SetOnProgress(std::function<void(int32_t percent)> handler) = 0;
  virtual void LoadFromFile(const QString& fileName) = 0;
  virtual bool Aborting() const = 0;
};

// Loads one image file through the imaging object while showing the progress; shown
// modally, it closes with OK, or with Cancel when the load was aborted.
class tDlgImageEnProgress : public tDlgProgress {
  Q_OBJECT
 public:
  // "Ungültiges Bildobjekt." for a nil imaging object, "Ungültiger Dateiname." for a file
  // that does not exist (routine tDlgImageEnProgress.Create).
  tDlgImageEnProgress(const QString& fileName, tImageIO* imageIO, bool cancelVisible);
  // Shows the dialog modally; a failure of the load closes it and is raised again here,
  // outside the window system's event handling.
  int Execute();

 protected:
  void AfterShow() override;

 private:
  QString fileName_;
  tImageIO* imageIO_;  // not owned
  std::exception_ptr failure_;
};
