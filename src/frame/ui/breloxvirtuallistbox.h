#pragma once
// A virtual list box: it holds no texts, it asks for the text of a row when it paints it.
// With CanMark, each row has a check box picture and a mark; a double click, the space key
// (then the cursor moves on) and Shift with Up or Down (before moving) toggle the mark.
#include <QAbstractScrollArea>
#include <QColor>
#include <QPixmap>
#include <cstdint>
#include <functional>
#include <memory>

class tMarkierungen;

class tBreloxVirtualListBox : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit tBreloxVirtualListBox(QWidget* parent = nullptr);
  ~tBreloxVirtualListBox() override;

  bool CanMark = false;
  QColor MarkedTextColor;
  QColor MarkedBackColor;
  QColor IndexTextColor;
  QColor IndexBackColor;
  int32_t PictureOffset = 0;
  int32_t TextOffset = 0;
  bool ShowPicture = true;
  bool UseMarkedColor = true;
  bool SpaceEnabled = true;

  int32_t NumItems() const { return numItems_; }
  // Also repaints.
  void SetNumItems(int32_t n);
  int32_t ItemIndex() const { return current_; }
  void SetItemIndex(int32_t index);
  // The text of a row.
  std::function<QString(int32_t row)> OnGetItem;

  tMarkierungen& Marks() { return *marks_; }
  bool IsMarked(int32_t row) const;
  void ToggleMark(int32_t row);
  int RowHeight() const;
  QSize PictureSize() const;
  // The colours a row is painted in (text, background).
  std::pair<QColor, QColor> RowColors(int32_t row) const;
  int32_t RowAt(const QPoint& viewportPos) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void updateScrollBars();
  void ensureVisible(int32_t row);
  std::unique_ptr<tMarkierungen> marks_;
  QPixmap checkOn_;
  QPixmap checkOff_;
  int32_t numItems_ = 0;
  int32_t current_ = -1;
};
