#pragma once
// A borderless one-line editor laid exactly over a screen rectangle (list editors use it to
// edit an entry in place). Enter confirms, Esc cancels.
#include <QDialog>
#include <QRect>
#include <QString>

class QLineEdit;

class tDlgInPlaceEdit : public QDialog {
  Q_OBJECT
 public:
  explicit tDlgInPlaceEdit(QWidget* owner);
  QLineEdit* EditInput;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// Edits Text over Rect (screen pixels); true and the edited text on Enter, false and Text
// unchanged on Esc.
bool ExecuteInPlaceEdit(const QRect& rect, QString& text);
