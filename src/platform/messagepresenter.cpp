#include "platform/messagepresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "platform/dlginfoex.h"
#include "platform/hooks.h"
#include "platform/messageform.h"

namespace platform {
namespace {

class QtPresenter : public MessagePresenter {
 public:
  int present(MessageRequest& r) override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return r.defaultAnswer;
    if (r.textInput) {
      bool ok = false;
      const QString text = QInputDialog::getText(QApplication::activeWindow(), r.title, DisplayText(r.text),
                                                 QLineEdit::Normal, r.inputText, &ok);
      if (!ok) return r.cancelAnswer;
      r.inputText = text;
      return r.defaultAnswer;
    }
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

  void showInfoWindow(const QString& title, const QString& text) override {
    if (info_) {
      info_->SetInfo(text);
      return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    auto* w = new tDlgInfoEx(title, text, QApplication::activeWindow());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    info_ = w;
    w->show();
    QCoreApplication::processEvents();
  }

  void closeInfoWindow() override {
    delete info_.data();
    info_ = nullptr;
  }

  bool infoWindowShown() const override { return !info_.isNull(); }
  tDlgInfoEx* infoWindow() const { return info_.data(); }

 private:
  QPointer<tDlgInfoEx> info_;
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

void setFormAdjuster(std::function<void(QWidget*)> adjuster) {
  noteHook("setFormAdjuster", static_cast<bool>(adjuster));
  formAdjuster() = std::move(adjuster);
}
void adjustForm(QWidget* form) {
  if (form && formAdjuster()) formAdjuster()(form);
}

MessagePresenter& messagePresenter() { return gPresenter ? *gPresenter : qtPresenter(); }
void setMessagePresenter(MessagePresenter* presenter) {
  noteHook("setMessagePresenter", static_cast<bool>(presenter));
  gPresenter = presenter;
}
tDlgInfoEx* qtInfoWindow() { return qtPresenter().infoWindow(); }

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
