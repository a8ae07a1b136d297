#pragma once
// The Qt forms behind the message presenter: the message box built at run time from a
// request (icon, word-wrapped text, one button per answer, sized in dialog units of the
// system message font) and the hint box with its "do not show again" check box.
#include <QDialog>
#include <QRect>

#include "platform/messagepresenter.h"

class QFontMetrics;
class QLabel;
class QCheckBox;
class QPushButton;

namespace platform {

class MessageForm : public QDialog {
  Q_OBJECT
 public:
  explicit MessageForm(const MessageRequest& request, QWidget* parent = nullptr);

  QPushButton* defaultButton() const { return defaultButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  int helpContext() const { return helpContext_; }
  void setHelpContext(int context) { helpContext_ = context; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 public slots:
  // Closing the form through its close button answers mrCancel.
  void reject() override;

 private:
  QPushButton* defaultButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  int helpContext_ = 0;
};

// The hint dialog "Hinweis": text, check box, OK.
class InfoNoLongerForm : public QDialog {
  Q_OBJECT
 public:
  explicit InfoNoLongerForm(QWidget* parent = nullptr);
  QLabel* LblText;
  QCheckBox* CBoxNoLonger;
  QPushButton* BtnOk;
};

// Message texts break lines at CR, LF or CR LF; the labels want LF alone.
QString DisplayText(const QString& text);

// The text with every word wider than `width` in `metrics` (a path without blanks) broken
// into lines that fit, after a path separator where one falls in the line's second half;
// word wrapping breaks only at blanks, so such a word would make a box wider than the screen.
QString BreakLongWords(const QString& text, const QFontMetrics& metrics, int width);

// The caption width, in pixels, measured once per button name for the rest of the run.
int MeasuredButtonWidth(const QString& name);

// Room left around a box's client area for the frame and title bar of the window system.
inline constexpr int kWindowFrameAllowance = 40;
// The part of the screen boxes may use (without the desktop's panels).
QRect AvailableScreenArea();
// Where a box of client rectangle `box` goes so that it lies inside `area` with its frame
// (moved as little as needed; a box larger than the area keeps its top left corner inside).
QPoint PlaceInside(const QRect& box, const QRect& area);

}  // namespace platform
