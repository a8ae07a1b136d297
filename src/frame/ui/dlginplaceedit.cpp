/*
 * Runs a one-line edit as a frameless modal dialog placed on a given screen rectangle.
 * ExecuteInPlaceEdit prefills and selects the text and writes it back only on accept, while
 * resizeEvent keeps the edit one text line high and vertically centred in the dialog.
 */
#include "frame/ui/dlginplaceedit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <memory>

#include "frame/breloxapp.h"

tDlgInPlaceEdit::tDlgInPlaceEdit(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("DlgInPlaceEdit"));
  EditInput = new QLineEdit(this);
  EditInput->setObjectName(QStringLiteral("EditInput"));
  EditInput->setFrame(false);
  connect(EditInput, &QLineEdit::returnPressed, this, &QDialog::accept);
}

void tDlgInPlaceEdit::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // For example, a font 15 pixels high in a 24-pixel rectangle gives h 16 and top (24-16)/2 = 4. A
  // rectangle lower than h puts the edit at 0.
  const int h = QFontMetrics(font()).height() + 1;
  const int top = h < height() ? (height() - h) / 2 : 0;
  EditInput->setGeometry(0, top, width(), h);
}

bool ExecuteInPlaceEdit(const QRect& rect, QString& text) {
  QWidget* main = BreloxApp() ? BreloxApp()->GetMainForm() : nullptr;
  auto dlg = std::make_unique<tDlgInPlaceEdit>(main);
  if (BreloxApp()) BreloxApp()->AdjustFormFont(dlg.get());
  dlg->setGeometry(rect);
  dlg->EditInput->setText(text);
  dlg->EditInput->selectAll();
  // Only Enter (returnPressed connected to accept) yields Accepted, so Esc leaves the caller's
  // text untouched.
  if (dlg->exec() != QDialog::Accepted) return false;
  text = dlg->EditInput->text();
  return true;
}
