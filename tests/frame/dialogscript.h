#pragma once
// Drives dialogs that a routine under test shows (modally, or as the login form with its own
// message loop): every few milliseconds the next step gets the dialog when one is showing.
// A dialog still showing after the last step is rejected, so a test can never hang.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

class DialogScript {
 public:
  using Step = std::function<void(QDialog*)>;
  // `objectName` empty: the active modal dialog; otherwise a visible top-level dialog of
  // that name that is enabled.
  explicit DialogScript(std::deque<Step> steps, QString objectName = QString())
      : steps_(std::move(steps)), name_(std::move(objectName)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start(5);
  }
  bool Done() const { return steps_.empty(); }
  int Overrun() const { return overrun_; }

 private:
  QDialog* find() const {
    if (name_.isEmpty()) return qobject_cast<QDialog*>(QApplication::activeModalWidget());
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == name_ && w->isVisible() && w->isEnabled()) return qobject_cast<QDialog*>(w);
    return nullptr;
  }
  void tick() {
    QDialog* d = find();
    if (!d || d == last_) return;
    if (steps_.empty()) {
      ++overrun_;
      d->reject();
      return;
    }
    Step s = std::move(steps_.front());
    steps_.pop_front();
    s(d);
  }

  std::deque<Step> steps_;
  QString name_;
  QTimer timer_;
  QDialog* last_ = nullptr;
  int overrun_ = 0;
};

// Types a text into the named line edit of a dialog.
inline void SetEdit(QWidget* dialog, const char* name, const QString& text) {
  if (auto* e = dialog->findChild<QLineEdit*>(QString::fromLatin1(name))) e->setText(text);
}
