#include "platform/messagepresenter.h"

namespace platform {
namespace {

MessagePresenter* gPresenter = nullptr;
MessagePresenter* gDefaultPresenter = nullptr;

// Without a widget layer nothing can be shown: every request takes its default answer.
class HeadlessPresenter : public MessagePresenter {
 public:
  int present(MessageRequest& r) override { return r.defaultAnswer; }
};

std::function<void(QWidget*)>& formAdjuster() {
  static std::function<void(QWidget*)> adjuster;
  return adjuster;
}

}  // namespace

void setFormAdjuster(std::function<void(QWidget*)> adjuster) { formAdjuster() = std::move(adjuster); }
void adjustForm(QWidget* form) {
  if (form && formAdjuster()) formAdjuster()(form);
}

MessagePresenter& messagePresenter() {
  static HeadlessPresenter headless;
  if (gPresenter) return *gPresenter;
  return gDefaultPresenter ? *gDefaultPresenter : headless;
}
void setMessagePresenter(MessagePresenter* presenter) { gPresenter = presenter; }
void setDefaultMessagePresenter(MessagePresenter* presenter) { gDefaultPresenter = presenter; }

void MessagePresenter::showInfoWindow(const QString&, const QString& text) {
  infoText_ = text.isNull() ? QStringLiteral("") : text;
}
void MessagePresenter::closeInfoWindow() { infoText_ = QString(); }

void ScriptedPresenter::showInfoWindow(const QString& title, const QString& text) {
  MessagePresenter::showInfoWindow(title, text);
  infoTexts_ << text;
}

int ScriptedPresenter::present(MessageRequest& request) {
  if (onPresent) onPresent(request);
  int answer = request.defaultAnswer;
  if (!answers_.empty()) {
    answer = answers_.front().answer;
    request.checkBoxChecked = answers_.front().checkBox;
    answers_.erase(answers_.begin());
  }
  shown_.push_back(request);
  return answer;
}

QStringList ScriptedPresenter::texts() const {
  QStringList out;
  for (const MessageRequest& r : shown_) out << r.text;
  return out;
}

}  // namespace platform
