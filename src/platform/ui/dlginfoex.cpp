/*
 * A non-modal dialog with a title bar but no window buttons, a wait cursor and one black label,
 * centred on the primary screen when it is built. SetInfo replaces the text and widens the window
 * to the label width plus 8 px on each side, but it never makes the window narrower. It then
 * processes pending events so that the new text is painted while the caller keeps working.
 */
#include "platform/ui/dlginfoex.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include "platform/ui/messageform.h"
#include "platform/messagepresenter.h"

namespace platform {

tDlgInfoEx::tDlgInfoEx(const QString& caption, const QString& text, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("DlgInfoEx"));
  setModal(false);
  setCursor(Qt::WaitCursor);
  resize(281, 30);
  LblInfo = new QLabel(QStringLiteral("Info ..."), this);
  LblInfo->setObjectName(QStringLiteral("LblInfo"));
  LblInfo->move(8, 8);
  QPalette p = LblInfo->palette();
  p.setColor(QPalette::WindowText, Qt::black);
  LblInfo->setPalette(p);
  setWindowTitle(caption);
  SetInfo(text);
  if (QScreen* s = QGuiApplication::primaryScreen())
    move(s->geometry().center() - QPoint(width() / 2, height() / 2));
}

void tDlgInfoEx::SetInfo(const QString& text) {
  LblInfo->setText(DisplayText(text));
  LblInfo->adjustSize();
  if (LblInfo->width() + 16 > width()) resize(LblInfo->width() + 16, height());
  QCoreApplication::processEvents();
}

void tDlgInfoEx::showEvent(QShowEvent* event) {
  adjustForm(this);
  QDialog::showEvent(event);
}

}  // namespace platform
