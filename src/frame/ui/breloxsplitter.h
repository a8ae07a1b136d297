#pragma once
// A splitter bar between a control and the rest of its parent, after the platform's
// aligned-controls model: the splitter and its neighbours carry an alignment (see
// SetControlAlign); dragging the splitter resizes the neighbour on its alignment side, never
// below MinSize and never so far that the rest of the parent gets less than MinSize. The bar
// lights up while the mouse is over it and shows grip marks in its middle.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

class QRubberBand;

enum class tAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
// The alignment of a control in its parent (a property of the control; alNone when unset).
void SetControlAlign(QWidget* control, tAlign align);
tAlign ControlAlign(const QWidget* control);

enum class tResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

class TBreloxSplitter : public QWidget {
  Q_OBJECT
 public:
  explicit TBreloxSplitter(QWidget* parent = nullptr);

  tAlign Align() const { return align_; }
  void SetAlign(tAlign align);
  bool Beveled = false;
  int32_t MinSize = 30;
  tResizeStyle ResizeStyle = tResizeStyle::rsPattern;
  std::function<void(TBreloxSplitter*, int32_t& newSize, bool& accept)> OnCanResize;
  std::function<void(TBreloxSplitter*)> OnMoved;
  std::function<void(TBreloxSplitter*)> OnPaint;

  bool Hot() const { return hot_; }
  bool Sizing() const { return control_ != nullptr; }
  // The grip of a splitter of this size: horizontal marks for a wide one, vertical for a
  // high one; an empty rectangle when it is too small for one.
  static QRect GripRect(const QSize& size, bool& horizontal);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* findControl() const;
  int controlSize() const;
  void updateSize(const QPoint& globalPos);
  void applySize();
  void stopSizing();
  void showFeedback();

  tAlign align_ = tAlign::alLeft;
  bool hot_ = false;
  QPointer<QWidget> control_;
  QPoint downPos_;  // global
  int splitOffset_ = 0;
  int newSize_ = 0;
  int oldSize_ = -1;
  int maxSize_ = 0;
  QRubberBand* line_ = nullptr;
};
