#pragma once
// The non-modal information window: a small box with one line of text that stays on screen
// while the program works. The Qt message presenter shows it (one at a time).
#include <QDialog>

class QLabel;

namespace platform {

class tDlgInfoEx : public QDialog {
  Q_OBJECT
 public:
  tDlgInfoEx(const QString& caption, const QString& text, QWidget* owner = nullptr);
  // Shows the text at once (pending window messages are processed).
  void SetInfo(const QString& text);
  QLabel* LblInfo;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace platform
