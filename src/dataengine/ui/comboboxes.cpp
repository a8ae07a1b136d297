/*
 * Combo boxes whose items are drawn with tab stops: the item text is drawn onto a page canvas in
 * pixels, recorded, and the recording is replayed into the Qt item or edit-field rectangle.
 * Without tab stops, both the popup delegate and paintEvent leave painting to Qt. The table-cell
 * variant sends navigation keys and focus changes to its table cell. Keys reach it through
 * keyPressEvent when the box is not editable, and through an event filter on its line edit, which
 * HookEdit installs, when it is.
 */
#include "dataengine/ui/comboboxes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "platform/printing/canvas.h"

namespace {

// Draws popup items through the box's DrawItem and falls back to Qt's painting whenever DrawItem
// answers false.
class tTabbedItemDelegate : public QStyledItemDelegate {
 public:
  explicit tTabbedItemDelegate(tBreloxCustomComboBox* box) : QStyledItemDelegate(box), box_(box) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (!box_->DrawItem(*painter, index.row(), option.rect,
                        option.state & QStyle::State_Selected))
      QStyledItemDelegate::paint(painter, option, index);
  }

 private:
  tBreloxCustomComboBox* box_;
};

}  // namespace

tBreloxCustomComboBox::tBreloxCustomComboBox(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new tTabbedItemDelegate(this));
}

tBreloxCustomComboBox::~tBreloxCustomComboBox() = default;

bool tBreloxCustomComboBox::DrawItem(QPainter& painter, int index, const QRect& rect,
                                     bool selected) const {
  // False means the caller paints: no tab stops are set or the row is outside the items.
  if (tabs_.Count() == 0 || index < 0 || index >= count()) return false;
  const QPalette& pal = palette();
  painter.fillRect(rect, pal.color(selected ? QPalette::Highlight : QPalette::Base));
  // The text goes through the canvas's tab drawing in pixels, replayed into the item.
  platform::tPageRecording rec;
  const double unit = platform::PageUnitsPerLogicalUnit(platform::MM_TEXT);
  // The recording's page is the item rectangle converted to page units, so the replay below maps
  // it 1:1 onto the item.
  rec.Size = QSizeF(rect.width() * unit, rect.height() * unit);
  {
    platform::tPageCanvas canvas(rec, platform::MM_TEXT);
    canvas.Font().Name = font().family();
    // The height is stored negated and derived from the widget font's metrics, so the recorded
    // text matches the box's own font.
    canvas.Font().Height = -QFontMetrics(font()).height() + QFontMetrics(font()).leading();
    canvas.Font().Color = pal.color(selected ? QPalette::HighlightedText : QPalette::Text);
    canvas.Brush().Style = platform::tBrushStyle::Clear;
    DrawTabbedText(canvas, platform::tRect{0, 0, rect.width(), rect.height()}, tabs_,
                   itemText(index), clip_);
  }
  // Replays the recording into the item rectangle using the painter's device DPI.
  platform::tDeviceCanvas dev;
  dev.Painter = &painter;
  dev.DpiX = painter.device()->logicalDpiX();
  dev.DpiY = painter.device()->logicalDpiY();
  platform::PlayRecording(dev, rec, QRectF(rect));
  return true;
}

void tBreloxCustomComboBox::paintEvent(QPaintEvent* event) {
  if (tabs_.Count() == 0 || currentIndex() < 0 || isEditable()) {
    QComboBox::paintEvent(event);
    return;
  }
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  // Clearing the text lets the style draw only the frame and arrow; DrawItem then paints the
  // tabbed text into the edit field.
  opt.currentText.clear();
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  const QRect r = style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                          QStyle::SC_ComboBoxEditField, this);
  DrawItem(p, currentIndex(), r, false);
}

// ---- table-cell combo box ----------------------------------------------------------------
tBreloxTCComboBoxEdit::tBreloxTCComboBoxEdit(platform::tTableCell* cell, QWidget* parent)
    : tBreloxCustomComboBox(parent), cell_(cell) {
  // The table learns which widget had the focus before the editor.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // Reports only when focus comes into the box or its line edit from outside both, so moves
    // between the two are not reported.
    if (cell_ && now && (now == this || now == lineEdit()) && old != this && old != lineEdit())
      cell_->PostFocusNotice(old);
  });
}

tBreloxTCComboBoxEdit::~tBreloxTCComboBoxEdit() {
  if (hookedEdit_) hookedEdit_->removeEventFilter(this);
}

void tBreloxTCComboBoxEdit::HookEdit() {
  // The previous line edit is unhooked first, so a replaced edit keeps no filter; call this again
  // after the line edit changes.
  if (hookedEdit_) hookedEdit_->removeEventFilter(this);
  hookedEdit_ = lineEdit();
  if (hookedEdit_) hookedEdit_->installEventFilter(this);
}

bool tBreloxTCComboBoxEdit::FilterTableKey(int key, Qt::KeyboardModifiers modifiers) {
  if (!cell_) return false;
  const int f = cell_->FilterKey(key, modifiers);
  // A filter answer of 2 always hands the key to the table; 1 hands over every key but Left and
  // Right, which stay with the editor. For example, answer 1 with Key_Down is posted and consumed.
  if (f == 2 || (f == 1 && key != Qt::Key_Left && key != Qt::Key_Right)) {
    cell_->PostTableKey(key, modifiers);
    return true;
  }
  return false;
}

bool tBreloxTCComboBoxEdit::WantsTab() const { return cell_ && cell_->TableWantsTab(); }

bool tBreloxTCComboBoxEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == hookedEdit_ && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (FilterTableKey(k->key(), k->modifiers())) return true;
    // Tab, Enter and Esc never become part of the text.
    switch (k->key()) {
      case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return: case Qt::Key_Enter:
      case Qt::Key_Escape:
        return true;
      default:
        break;
    }
  }
  return tBreloxCustomComboBox::eventFilter(watched, event);
}

void tBreloxTCComboBoxEdit::keyPressEvent(QKeyEvent* event) {
  // Editable boxes are filtered on their line edit instead, so each key is checked once.
  if (!isEditable() && FilterTableKey(event->key(), event->modifiers())) {
    event->accept();
    return;
  }
  tBreloxCustomComboBox::keyPressEvent(event);
}

bool tBreloxTCComboBoxEdit::focusNextPrevChild(bool next) {
  // A table that wants Tab keys gets them instead of the dialog's focus change.
  if (WantsTab()) {
    if (cell_) cell_->PostTableKey(next ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier);
    return true;
  }
  return tBreloxCustomComboBox::focusNextPrevChild(next);
}
