/*
 * Paints a scrolled list whose row texts come from OnGetItem at paint time, so only the row count
 * is stored. The vertical scroll bar counts rows rather than pixels: its value is the first
 * visible row. current_ is the cursor row, -1 when the list is empty. Marks live in a
 * tMarkierungen and are toggled by keys and double clicks when CanMark is on. RowColors picks
 * marked colours, then cursor colours, then base colours, in that order.
 */
#include "frame/ui/breloxvirtuallistbox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include "base/collections/markierungen.h"

namespace {
// The check-box pictures, drawn with the style's own check box.
QPixmap checkBoxPixmap(QWidget* w, bool on) {
  // Each picture is a square whose side is the style's check-box indicator width.
  const int side = w->style()->pixelMetric(QStyle::PM_IndicatorWidth);
  QPixmap pm(side, side);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  QStyleOptionButton opt;
  opt.rect = QRect(0, 0, side, side);
  opt.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
  w->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, w);
  return pm;
}
}  // namespace

tBreloxVirtualListBox::tBreloxVirtualListBox(QWidget* parent)
    : QAbstractScrollArea(parent), marks_(std::make_unique<tMarkierungen>(100, 5)) {
  setObjectName(QStringLiteral("VirtualListBox"));
  const QPalette pal = palette();
  MarkedTextColor = pal.color(QPalette::HighlightedText);
  MarkedBackColor = pal.color(QPalette::Highlight);
  IndexTextColor = pal.color(QPalette::ButtonText);
  IndexBackColor = pal.color(QPalette::Button);
  // The pictures are drawn once here, so a later style change does not redraw them.
  checkOn_ = checkBoxPixmap(this, true);
  checkOff_ = checkBoxPixmap(this, false);
  setFocusPolicy(Qt::StrongFocus);
}

tBreloxVirtualListBox::~tBreloxVirtualListBox() = default;

QSize tBreloxVirtualListBox::PictureSize() const {
  return QSize(std::max(checkOn_.width(), checkOff_.width()), std::max(checkOn_.height(), checkOff_.height()));
}

// Rows are the text height plus 2, or the check-box height if that is taller.
int tBreloxVirtualListBox::RowHeight() const { return std::max(fontMetrics().height() + 2, PictureSize().height()); }

void tBreloxVirtualListBox::SetNumItems(int32_t n) {
  // A negative count is treated as 0.
  numItems_ = std::max(0, n);
  // Shrinking moves the cursor to the new last row; with no rows it becomes -1.
  if (current_ >= numItems_) current_ = numItems_ - 1;
  updateScrollBars();
  viewport()->update();
}

void tBreloxVirtualListBox::SetItemIndex(int32_t index) {
  // Out-of-range indexes are clamped, e.g. -1 becomes 0 and 50 in a 20-row list becomes 19.
  current_ = numItems_ == 0 ? -1 : std::clamp(index, 0, numItems_ - 1);
  ensureVisible(current_);
  viewport()->update();
}

bool tBreloxVirtualListBox::IsMarked(int32_t row) const { return marks_->IsMarked(row); }

void tBreloxVirtualListBox::ToggleMark(int32_t row) {
  if (row < 0 || row >= numItems_) return;
  marks_->Toggle(row);
  viewport()->update();
}

std::pair<QColor, QColor> tBreloxVirtualListBox::RowColors(int32_t row) const {
  if (UseMarkedColor && IsMarked(row)) return {MarkedTextColor, MarkedBackColor};
  if (row == current_) return {IndexTextColor, IndexBackColor};
  const QPalette pal = palette();
  return {pal.color(QPalette::Text), pal.color(QPalette::Base)};
}

int32_t tBreloxVirtualListBox::RowAt(const QPoint& pos) const {
  // Example: first visible row 10, RowHeight 18, y 40 gives row 12; points below the last row give
  // -1.
  const int32_t row = verticalScrollBar()->value() + pos.y() / RowHeight();
  return row >= 0 && row < numItems_ ? row : -1;
}

void tBreloxVirtualListBox::updateScrollBars() {
  const int visible = std::max(1, viewport()->height() / RowHeight());
  // The maximum keeps the last page full: 50 rows with 12 visible give a range of 0..38.
  verticalScrollBar()->setRange(0, std::max(0, numItems_ - visible));
  verticalScrollBar()->setPageStep(visible);
}

void tBreloxVirtualListBox::ensureVisible(int32_t row) {
  if (row < 0) return;
  const int visible = std::max(1, viewport()->height() / RowHeight());
  QScrollBar* sb = verticalScrollBar();
  if (row < sb->value()) sb->setValue(row);
  // A row below the page is scrolled to become the last visible row.
  if (row >= sb->value() + visible) sb->setValue(row - visible + 1);
}

void tBreloxVirtualListBox::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void tBreloxVirtualListBox::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const int h = RowHeight();
  const int first = verticalScrollBar()->value();
  const int xScroll = horizontalScrollBar()->value();
  // The check pictures show only with both ShowPicture and CanMark.
  const bool picture = ShowPicture && CanMark;
  const QSize ps = PictureSize();
  for (int y = 0, row = first; y < viewport()->height(); y += h, ++row) {
    const QRect r(0, y, viewport()->width(), h);
    if (row >= numItems_) {
      p.fillRect(r, palette().color(QPalette::Base));
      continue;
    }
    const auto [text, back] = RowColors(row);
    p.fillRect(r, back);
    if (picture) {
      const QPixmap& pm = IsMarked(row) ? checkOn_ : checkOff_;
      // The picture is centred vertically when it is lower than the row.
      const int top = pm.height() < h ? y + (h - pm.height()) / 2 : y;
      p.drawPixmap(PictureOffset - xScroll, top, pm);
    }
    // Text starts at TextOffset, plus the picture's offset and width when shown, all shifted left
    // by the horizontal scroll value.
    const int textX = TextOffset + (picture ? PictureOffset + ps.width() : 0) - xScroll;
    p.setPen(text);
    // Clipping per row keeps a long text from spilling into the neighbouring rows.
    p.setClipRect(r);
    p.drawText(QRect(textX, y, r.width() - textX, h), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextExpandTabs,
               OnGetItem ? OnGetItem(row) : QString());
    p.setClipping(false);
  }
}

void tBreloxVirtualListBox::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // The mark keys work only with CanMark, SpaceEnabled and a cursor row.
  if (CanMark && SpaceEnabled && current_ >= 0) {
    if (key == Qt::Key_Space) {
      ToggleMark(current_);
      // On the last row the clamp in SetItemIndex keeps the cursor there.
      SetItemIndex(current_ + 1);  // then as the Down key
      return;
    }
    // Shift toggles the row being left, then the switch below moves the cursor.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && (event->modifiers() & Qt::ShiftModifier)) ToggleMark(current_);
  }
  switch (key) {
    case Qt::Key_Up: SetItemIndex(current_ - 1); return;
    case Qt::Key_Down: SetItemIndex(current_ + 1); return;
    case Qt::Key_Home: SetItemIndex(0); return;
    case Qt::Key_End: SetItemIndex(numItems_ - 1); return;
    // The page step is the number of fully visible rows set in updateScrollBars.
    case Qt::Key_PageUp: SetItemIndex(current_ - verticalScrollBar()->pageStep()); return;
    case Qt::Key_PageDown: SetItemIndex(current_ + verticalScrollBar()->pageStep()); return;
    default: QAbstractScrollArea::keyPressEvent(event);
  }
}

void tBreloxVirtualListBox::mousePressEvent(QMouseEvent* event) {
  const int32_t row = RowAt(event->position().toPoint());
  if (row >= 0) SetItemIndex(row);
  QAbstractScrollArea::mousePressEvent(event);
}

void tBreloxVirtualListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  const int32_t row = RowAt(event->position().toPoint());
  // The press before the double click has already moved the cursor to this row.
  if (CanMark && row >= 0) ToggleMark(row);
  QAbstractScrollArea::mouseDoubleClickEvent(event);
}
