#include "platform/messagepresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>

#include "platform/messageform.h"

namespace platform {
namespace {

class QtPresenter : public MessagePresenter {
 public:
  int present(MessageRequest& r) override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return r.defaultAnswer;
    if (!r.systemBox && !r.checkBoxText.isEmpty()) {
      InfoNoLongerForm form(QApplication::activeWindow());
      form.setWindowTitle(r.title.isEmpty() ? form.windowTitle() : r.title);
      form.LblText->setText(DisplayText(r.text));
      form.CBoxNoLonger->setText(r.checkBoxText);
      form.CBoxNoLonger->setChecked(r.checkBoxChecked);
      const int result = form.exec();
      r.checkBoxChecked = form.CBoxNoLonger->isChecked();
      return result == QDialog::Rejected ? mrCancel : result;
    }
    if (!r.systemBox) {
      MessageForm form(r);
      return form.exec();
    }
    // The plain system box.
    QMessageBox box;
    switch (r.kind) {
      case MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
      case MessageKind::Information: box.setIcon(QMessageBox::Information); break;
      case MessageKind::Warning:
      case MessageKind::QuestionWarning: box.setIcon(QMessageBox::Warning); break;
      case MessageKind::Question: box.setIcon(QMessageBox::Question); break;
      case MessageKind::Custom: box.setIcon(QMessageBox::NoIcon); break;
    }
    box.setWindowTitle(r.title);
    box.setText(DisplayText(r.text));
    std::vector<std::pair<QAbstractButton*, int>> map;
    for (const MessageButton& b : r.buttons) {
      QPushButton* pb = box.addButton(b.caption, QMessageBox::ActionRole);
      map.emplace_back(pb, b.answer);
      if (b.answer == r.defaultAnswer) box.setDefaultButton(pb);
      if (b.answer == r.cancelAnswer) box.setEscapeButton(pb);
    }
    QCheckBox* check = nullptr;
    if (!r.checkBoxText.isEmpty()) {
      check = new QCheckBox(r.checkBoxText, &box);
      check->setChecked(r.checkBoxChecked);
      box.setCheckBox(check);
    }
    box.exec();
    if (check) r.checkBoxChecked = check->isChecked();
    QAbstractButton* clicked = box.clickedButton();
    for (auto& [button, answer] : map)
      if (button == clicked) return answer;
    return r.cancelAnswer;
  }
};

QtPresenter& qtPresenter() {
  static QtPresenter p;
  return p;
}
MessagePresenter* gPresenter = nullptr;

std::function<void(QWidget*)>& formAdjuster() {
  static std::function<void(QWidget*)> adjuster;
  return adjuster;
}

}  // namespace

void setFormAdjuster(std::function<void(QWidget*)> adjuster) { formAdjuster() = std::move(adjuster); }
void adjustForm(QWidget* form) {
  if (form && formAdjuster()) formAdjuster()(form);
}

MessagePresenter& messagePresenter() { return gPresenter ? *gPresenter : qtPresenter(); }
void setMessagePresenter(MessagePresenter* presenter) { gPresenter = presenter; }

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
