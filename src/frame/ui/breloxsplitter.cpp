/*
 * Implements a splitter bar that resizes the sibling it touches on its alignment side. A left
 * press finds that sibling one pixel past the bar's edge, sums the aligned siblings' sizes to get
 * the largest allowed size, and installs an application event filter so Esc works from anywhere.
 * Each move computes a clamped size, shown as a rubber-band line or, with rsUpdate, applied at
 * once. Release applies the size, and stopSizing ends the drag and calls OnMoved. A non-null
 * control_ is what marks a drag in progress.
 */
#include "frame/ui/breloxsplitter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QVariant>
#include <qdrawutil.h>

#include "frame/ui/ctrltools.h"

namespace {
// Ordinary widgets keep their alignment in a dynamic property under this name; splitters answer
// from their own align_.
constexpr const char* kAlignProperty = "Align";

bool vertical(tAlign a) { return a == tAlign::alTop || a == tAlign::alBottom; }
}  // namespace

void SetControlAlign(QWidget* control, tAlign align) {
  if (control) control->setProperty(kAlignProperty, static_cast<int>(align));
}

tAlign ControlAlign(const QWidget* control) {
  if (auto* s = qobject_cast<const TBreloxSplitter*>(control)) return s->Align();
  // An unset property converts to 0, which is tAlign::alNone.
  return control ? static_cast<tAlign>(control->property(kAlignProperty).toInt()) : tAlign::alNone;
}

TBreloxSplitter::TBreloxSplitter(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Splitter"));
  // Gives a bar 3 px thick, keeping a positive height or using 100.
  resize(3, height() > 0 ? height() : 100);
  setCursor(Qt::SplitHCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
}

void TBreloxSplitter::SetAlign(tAlign align) {
  align_ = align;
  setCursor(vertical(align) ? Qt::SplitVCursor : Qt::SplitHCursor);
}

QRect TBreloxSplitter::GripRect(const QSize& size, bool& horizontal) {
  const int w = size.width();
  const int h = size.height();
  // Example: for a 200x6 bar, left = (200-60)/2 = 70, so the grip runs from (70,1) to (129,4), 60
  // px long and one pixel inside each edge. Bars 59 px long or less, or 4 px thick or less, get no
  // grip.
  if (w > h && w > 59 && h > 4) {
    horizontal = true;
    const int left = (w - 60) / 2;
    return QRect(QPoint(left, 1), QPoint(left + 60 - 1, h - 1 - 1));
  }
  if (h > w && w > 4 && h > 59) {
    horizontal = false;
    const int top = (h - 60) / 2;
    return QRect(QPoint(1, top), QPoint(w - 1 - 1, top + 60 - 1));
  }
  horizontal = false;
  return QRect();
}

void TBreloxSplitter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette pal = palette();
  // The highlight colour is used only while hot and not beveled.
  p.fillRect(rect(), hot_ && !Beveled ? pal.color(QPalette::Highlight) : pal.color(QPalette::Window));
  if (Beveled) {
    // The panel reaches 2 px past both ends along the bar, so only its long edges show a bevel, 1
    // px inside.
    const QRect r = width() > height() ? rect().adjusted(-2, 1, 2, -1) : rect().adjusted(1, -2, -1, 2);
    qDrawShadePanel(&p, r, pal, false, 1);
  } else {
    bool horizontal = false;
    const QRect g = GripRect(size(), horizontal);
    if (!g.isEmpty()) {
      if (horizontal)
        DrawHorGripper(&p, g);
      else
        DrawVertGripper(&p, g);
    }
  }
  p.end();
  // OnPaint runs after the painter has ended, so a handler can open its own painter on the bar.
  if (OnPaint) OnPaint(this);
}

void TBreloxSplitter::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QWidget::enterEvent(event);
}

void TBreloxSplitter::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QWidget::leaveEvent(event);
}

QWidget* TBreloxSplitter::findControl() const {
  QWidget* parent = parentWidget();
  if (!parent) return nullptr;
  const QRect g = geometry();
  QPoint probe;
  switch (align_) {
    // Each probe lies one pixel beyond the bar's edge on its alignment side, at the bar's left or
    // top coordinate.
    case tAlign::alTop: probe = QPoint(g.left(), g.top() - 1); break;
    case tAlign::alBottom: probe = QPoint(g.left(), g.bottom() + 1); break;
    case tAlign::alLeft: probe = QPoint(g.left() - 1, g.top()); break;
    case tAlign::alRight: probe = QPoint(g.right() + 1, g.top()); break;
    default: return nullptr;
  }
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w == this || !w->isVisibleTo(parent) || !w->isEnabled() || w->isWindow()) continue;
    QRect r = w->geometry();
    // Zero-width or zero-height siblings are treated as one pixel so the probe can still hit them.
    if (r.width() == 0) r.setWidth(1);
    if (r.height() == 0) r.setHeight(1);
    if (r.contains(probe)) return w;
  }
  return nullptr;
}

int TBreloxSplitter::controlSize() const {
  return vertical(align_) ? control_->height() : control_->width();
}

void TBreloxSplitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  QWidget* c = findControl();
  // Without a sibling at the probe point the press starts no drag.
  if (!c) return;
  control_ = c;
  downPos_ = event->globalPosition().toPoint();
  QWidget* parent = parentWidget();
  int used = 0;
  // Sums every visible child aligned along the split direction, including this splitter through
  // its own align_, and the found control when it is aligned.
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || !w->isVisibleTo(parent)) continue;
    const tAlign a = ControlAlign(w);
    if (vertical(align_) && (a == tAlign::alTop || a == tAlign::alBottom)) used += w->height();
    if (!vertical(align_) && (a == tAlign::alLeft || a == tAlign::alRight)) used += w->width();
  }
  // The found control counts even when it carries no alignment of its own.
  const tAlign ca = ControlAlign(c);
  const bool counted = vertical(align_) ? (ca == tAlign::alTop || ca == tAlign::alBottom)
                                        : (ca == tAlign::alLeft || ca == tAlign::alRight);
  if (!counted) used += controlSize();
  const int client = vertical(align_) ? parent->height() : parent->width();
  // Example: client 800, MinSize 30, used 203 (this 3 px bar plus a 200 px left control):
  // 800-30-203+200 = 767, so the rest keeps at least MinSize.
  maxSize_ = client - MinSize - used + controlSize();
  oldSize_ = controlSize();
  newSize_ = oldSize_;
  splitOffset_ = 0;
  if (ResizeStyle == tResizeStyle::rsLine || ResizeStyle == tResizeStyle::rsPattern) {
    line_ = new QRubberBand(QRubberBand::Line, parent);
    // For rsLine and rsPattern a rubber-band line on the parent shows where the bar will land.
    showFeedback();
  }
  // Esc stops the sizing wherever the keyboard focus is.
  qApp->installEventFilter(this);
}

void TBreloxSplitter::showFeedback() {
  if (!line_) return;
  QRect r = geometry();
  if (ResizeStyle == tResizeStyle::rsUpdate) return;
  if (vertical(align_))
    r.translate(0, splitOffset_);
  else
    r.translate(splitOffset_, 0);
  line_->setGeometry(r);
  line_->show();
}

void TBreloxSplitter::updateSize(const QPoint& pos) {
  // The offset along the split direction in global coordinates since the press.
  int offset = vertical(align_) ? pos.y() - downPos_.y() : pos.x() - downPos_.x();
  // Measured from where the drag began, so an immediate resize does not shift the origin.
  const int base = oldSize_;
  const bool grows = align_ == tAlign::alTop || align_ == tAlign::alLeft;
  // A top or left control grows when the bar moves down or right; a bottom or right one grows when
  // it moves up or left.
  int size = grows ? base + offset : base - offset;
  // Clamped to MinSize..maxSize_; when maxSize_ is below MinSize the range collapses to MinSize.
  const int limited = std::clamp(size, MinSize, std::max(MinSize, maxSize_));
  // The offset is corrected by what the limit cut.
  offset += grows ? limited - size : size - limited;
  size = limited;
  bool accept = true;
  // OnCanResize may change the size or reject it; a rejection keeps the previous offset and
  // newSize_.
  if (OnCanResize) OnCanResize(this, size, accept);
  if (!accept) return;
  // A size from the handler is raised back to MinSize, but is not capped at maxSize_ again.
  if (size <= MinSize) size = MinSize;
  splitOffset_ = offset;
  newSize_ = size;
  showFeedback();
  // oldSize_ and downPos_ stay fixed, so applying live on every move does not add up the offsets.
  if (ResizeStyle == tResizeStyle::rsUpdate) applySize();
}

void TBreloxSplitter::mouseMoveEvent(QMouseEvent* event) {
  if (!control_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  updateSize(event->globalPosition().toPoint());
}

void TBreloxSplitter::applySize() {
  if (!control_) return;
  // change is how much the control grows; zero means neither control nor bar moves.
  const int change = newSize_ - controlSize();
  if (change == 0) return;
  QRect c = control_->geometry();
  switch (align_) {
    case tAlign::alTop:
      c.setHeight(newSize_);
      // Top: the control keeps its top edge and the bar follows its new bottom.
      move(x(), c.bottom() + 1);
      break;
    case tAlign::alBottom:
      // Bottom: the control keeps its bottom edge and grows upward, and the bar sits just above
      // it.
      c.setTop(c.top() - change);
      move(x(), c.top() - height());
      break;
    case tAlign::alLeft:
      c.setWidth(newSize_);
      move(c.right() + 1, y());
      break;
    case tAlign::alRight:
      // Right: the control keeps its right edge and grows leftward, and the bar sits just left of
      // it.
      c.setLeft(c.left() - change);
      move(c.left() - width(), y());
      break;
    default:
      break;
  }
  control_->setGeometry(c);
}

void TBreloxSplitter::mouseReleaseEvent(QMouseEvent* event) {
  if (!control_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  applySize();
  stopSizing();
}

void TBreloxSplitter::keyPressEvent(QKeyEvent* event) {
  if (control_ && event->key() == Qt::Key_Escape) {
    // Esc only ends the drag: with rsLine or rsPattern the control keeps its old size, while with
    // rsUpdate the sizes applied so far stay.
    stopSizing();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TBreloxSplitter::eventFilter(QObject* watched, QEvent* event) {
  // Installed on the application only while a drag runs; the Esc press is consumed.
  if (control_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    stopSizing();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TBreloxSplitter::stopSizing() {
  if (line_) {
    line_->hide();
    // deleteLater rather than delete, since stopSizing can run from within an event of the running
    // drag.
    line_->deleteLater();
    line_ = nullptr;
  }
  qApp->removeEventFilter(this);
  control_ = nullptr;
  // OnMoved is called after both release and Esc.
  if (OnMoved) OnMoved(this);
}
