/*
 * Keeps the process-wide message presenter and form adjuster, and implements the headless fallback
 * and the scripted test presenter. messagePresenter() checks the installed presenter first, then
 * the default one, then a function-local headless one, so callers always get a reference. Both
 * setters store plain pointers, so a presenter must outlive its installation. ScriptedPresenter
 * takes its queued answers front first and records each request only after the answer has written
 * into it.
 */
#include "platform/messagepresenter.h"

#include "platform/hooks.h"

namespace platform {

QString NoHelpFileText(int context) {
  return context == 0 ? QStringLiteral("Zu diesem Programm gibt es keine Hilfedatei.")
                      : QStringLiteral("Zu diesem Programm gibt es keine Hilfedatei (Hilfethema %1).").arg(context);
}

namespace {

MessagePresenter* gPresenter = nullptr;
MessagePresenter* gDefaultPresenter = nullptr;

// Without a widget layer nothing can be shown: every request takes its default answer and
// the information window only keeps whether it is open.
class HeadlessPresenter : public MessagePresenter {
 public:
  int present(MessageRequest& r) override { return r.defaultAnswer; }
  void showInfoWindow(const QString&, const QString&) override { shown_ = true; }
  void closeInfoWindow() override { shown_ = false; }
  bool infoWindowShown() const override { return shown_; }

 private:
  bool shown_ = false;
};

// A function-local static is constructed on first use, so the adjuster exists whenever adjustForm
// or setFormAdjuster first runs.
std::function<void(QWidget*)>& formAdjuster() {
  static std::function<void(QWidget*)> adjuster;
  return adjuster;
}

}  // namespace

void setFormAdjuster(std::function<void(QWidget*)> adjuster) {
  noteHook("setFormAdjuster", static_cast<bool>(adjuster));
  formAdjuster() = std::move(adjuster);
}
void adjustForm(QWidget* form) {
  if (form && formAdjuster()) formAdjuster()(form);
}

MessagePresenter& messagePresenter() {
  static HeadlessPresenter headless;
  if (gPresenter) return *gPresenter;
  return gDefaultPresenter ? *gDefaultPresenter : headless;
}
void setMessagePresenter(MessagePresenter* presenter) {
  noteHook("setMessagePresenter", static_cast<bool>(presenter));
  gPresenter = presenter;
}
void setDefaultMessagePresenter(MessagePresenter* presenter) {
  noteHook("setDefaultMessagePresenter", presenter != nullptr);
  gDefaultPresenter = presenter;
}

// onPresent sees the request before a scripted answer sets checkBoxChecked and inputText, while
// the copy kept in shown_ holds them afterwards; with an empty queue the request is recorded
// unchanged and its defaultAnswer returned.
int ScriptedPresenter::present(MessageRequest& request) {
  if (onPresent) onPresent(request);
  int answer = request.defaultAnswer;
  if (!answers_.empty()) {
    answer = answers_.front().answer;
    request.checkBoxChecked = answers_.front().checkBox;
    if (answers_.front().hasText) request.inputText = answers_.front().text;
    answers_.erase(answers_.begin());
  }
  shown_.push_back(request);
  return answer;
}

void ScriptedPresenter::clear() {
  shown_.clear();
  answers_.clear();
  infoShown_ = false;
  infoTitle_.clear();
  infoTexts_.clear();
}

void ScriptedPresenter::showInfoWindow(const QString& title, const QString& text) {
  // Only the first text after the window opens sets the title; later texts are appended under it.
  if (!infoShown_) infoTitle_ = title;
  infoShown_ = true;
  infoTexts_ << text;
}

QStringList ScriptedPresenter::texts() const {
  QStringList out;
  for (const MessageRequest& r : shown_) out << r.text;
  return out;
}

}  // namespace platform
