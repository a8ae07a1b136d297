/*
 * Shows the program's message requests on Qt dialogs and picks the dialog from the request.
 * Without a QApplication it answers the request's default answer, and after a termination request
 * it answers the cancel answer, with no dialog in either case. A text-input request goes to an
 * input dialog. A request with check-box text, and not marked as a system box, goes to the "no
 * longer show" form. Other requests not marked as a system box go to the message form, and the
 * rest go to a plain QMessageBox. The typed text and the check-box state are written back into the
 * request. One static presenter also keeps a single information window in a QPointer, so a window
 * deleted elsewhere reads as none.
 */
#include "platform/ui/qtmessagepresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>

#include "platform/messagepresenter.h"
#include "platform/termination.h"
#include "platform/ui/dlginfoex.h"
#include "platform/ui/messageform.h"

namespace platform {
namespace {

// A text taller than the screen leaves room for scrolls inside the plain box: its label goes
// into a scroll area of the height that keeps the box, with its buttons, on the screen.
void ScrollTallText(QMessageBox& box, const QString& text, int wrapWidth) {
  // The label is found by the object name QMessageBox gives its text label; without that label or
  // a grid layout, the box stays as Qt built it.
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!label || !grid) return;
  const QFontMetrics fm(label->font());
  const QRect textRect =
      fm.boundingRect(QRect(0, 0, wrapWidth, 0), Qt::TextWordWrap | Qt::TextExpandTabs, text);
  // Room for eight text lines is kept for title and buttons, but the scroll height never drops
  // below three lines: with 20 px lines, at least 60 px.
  const int limit = std::max(3 * fm.height(), AvailableScreenArea().height() - 2 * kWindowFrameAllowance -
                                                  8 * fm.height());
  if (textRect.height() <= limit) return;
  const int index = grid->indexOf(label);
  if (index < 0) return;
  int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
  // The label's cell is recorded before removal so that the scroll area takes exactly its place in
  // the grid.
  grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
  grid->removeWidget(label);
  auto* area = new QScrollArea(&box);
  area->setObjectName(QStringLiteral("MessageScroll"));
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  label->setWordWrap(true);
  // A fixed size from the wrapped bounding rectangle, plus 4 px, keeps the label from wrapping
  // again to the narrower width of the scroll area.
  label->setFixedSize(textRect.width() + 4, textRect.height() + 4);
  area->setWidget(label);
  // The vertical bar is always on, so its width is added to the label's width; the height is the
  // computed limit.
  area->setFixedSize(label->width() + box.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2, limit);
  grid->addWidget(area, row, column, rowSpan, columnSpan);
}

class QtPresenter : public MessagePresenter {
 public:
  int present(MessageRequest& r) override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return r.defaultAnswer;
    // The program is ending on a request to terminate: nobody is left to answer, and the
    // settings are written only once the boxes are gone.
    if (TerminationRequested()) {
      qWarning("%s", qUtf8Printable(r.text));
      return r.cancelAnswer;
    }
    if (r.textInput) {
      bool ok = false;
      const QString text = QInputDialog::getText(QApplication::activeWindow(), r.title, DisplayText(r.text),
                                                 QLineEdit::Normal, r.inputText, &ok);
      // A cancelled input dialog leaves inputText unchanged.
      if (!ok) return r.cancelAnswer;
      r.inputText = text;
      return r.defaultAnswer;
    }
    if (!r.systemBox && !r.checkBoxText.isEmpty()) {
      InfoNoLongerForm form(QApplication::activeWindow());
      form.setWindowTitle(r.title.isEmpty() ? form.windowTitle() : r.title);
      form.LblText->setText(BreakLongWords(DisplayText(r.text), form.LblText->fontMetrics(), form.LblText->width()));
      form.CBoxNoLonger->setText(r.checkBoxText);
      form.CBoxNoLonger->setChecked(r.checkBoxChecked);
      const int result = form.exec();
      r.checkBoxChecked = form.CBoxNoLonger->isChecked();
      // A rejected form (Escape or close) answers mrCancel; any other exec result is the answer
      // itself, and the check-box state is written back either way.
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
    // The plain box wraps its text at about half the screen (at most 500 px).
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Example: an available width of 1920 px gives 960, capped to 500; 800 px gives 400; with no
    // primary screen the width is 400.
    const int wrapWidth = std::min(500, screen ? screen->availableGeometry().width() / 2 : 400);
    const QString text = BreakLongWords(DisplayText(r.text), QFontMetrics(QApplication::font("QMessageBox")), wrapWidth);
    box.setText(text);
    ScrollTallText(box, text, wrapWidth);
    // Every button is added with ActionRole, so this map from the clicked button is the only way
    // back to its answer.
    std::vector<std::pair<QAbstractButton*, int>> map;
    for (const MessageButton& b : r.buttons) {
      QPushButton* pb = box.addButton(b.caption, QMessageBox::ActionRole);
      map.emplace_back(pb, b.answer);
      // When several buttons share an answer, the last one becomes the default or escape button.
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
    // A box closed without clicking one of the mapped buttons answers the cancel answer.
    return r.cancelAnswer;
  }

  void showInfoWindow(const QString& title, const QString& text) override {
    // While a window exists, a further call only replaces its text; the title passed is ignored.
    if (info_) {
      info_->SetInfo(text);
      return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    auto* w = new tDlgInfoEx(title, text, QApplication::activeWindow());
    // Closing the window only hides it, so infoWindowShown() stays true until closeInfoWindow()
    // deletes it.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    info_ = w;
    w->show();
    // Pending events are handled at once so the window can be drawn before the caller goes on.
    QCoreApplication::processEvents();
  }

  void closeInfoWindow() override {
    // Deleting a null pointer does nothing, so this also holds when no window exists.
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

}  // namespace

void InstallQtMessagePresenter() { setDefaultMessagePresenter(&qtPresenter()); }

tDlgInfoEx* qtInfoWindow() { return qtPresenter().infoWindow(); }

}  // namespace platform
