/*
 * Supplies the building blocks of the preview dialog: a scroll area holding a paint widget that
 * calls back into its owner for drawing. Helpers centre and scroll that widget, work out where the
 * page goes on the sheet, paint one page, check the zoom and page edits, scroll by arrow keys and
 * recentre the dialog after it is un-maximised. RunPreview and PreviewDocument wrap showing a
 * container. The first refuses a null or empty container and turns exceptions from the dialog into
 * an error message. The second lends one document to a container for the preview and empties the
 * container afterwards, on success and on exception alike.
 */
#include "printing/ui/previewsheet.h"

#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "platform/printing/canvas.h"
#include "printing/extendedprinter.h"
#include "printing/printing.h"
#include "printing/printingcontainer.h"
#include "printing/printingtexts.h"

namespace preview {
namespace {

// A plain widget whose paintEvent hands a painter on itself to the owner's callback. With no
// callback it paints nothing of its own.
class tSheetBox : public QWidget {
 public:
  tSheetBox(std::function<void(QPainter&)> paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint)) {
    setObjectName(QStringLiteral("PaintBox"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (paint_) paint_(p);
  }

 private:
  std::function<void(QPainter&)> paint_;
};

// Restores the normal cursor however the painting ends.
struct WaitCursor {
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Surrounding spaces are ignored. value is written even when the text is no number, so callers
// must check the result.
bool ParseInt(const QString& text, int& value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  return ok;
}

// The edit is reset to the current value before the message, so the field never keeps text that is
// not a number.
void NotANumber(QLineEdit* edit, int current, const QString& text) {
  edit->setText(QString::number(current));
  ShowError(PrintingText(74, QStringLiteral("Keine gültige Zahl (Eingabe:")) + QLatin1Char(' ') + text +
            QStringLiteral(")."));
}

}  // namespace

QIcon PrinterIcon() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(4, 1, 7, 6);
  p.setBrush(QColor(90, 90, 90));
  p.drawRect(1, 6, 13, 6);
  p.setBrush(Qt::white);
  p.drawRect(4, 10, 7, 4);
  return QIcon(pm);
}

QToolButton* NewToolButton(QWidget* parent, const char* name, const QString& glyph) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoRaise(true);
  b->setText(glyph);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// The content widget has no parent until setWidget hands it to the scroll area. The paint box is
// its child and is placed and sized by the owner, not by a layout, since widgetResizable is off.
// The owner becomes the viewport's event filter and so receives the viewport's events.
tSheetArea NewSheetArea(QWidget* owner, std::function<void(QPainter&)> paint) {
  tSheetArea a;
  a.scrollBox = new QScrollArea(owner);
  a.scrollBox->setObjectName(QStringLiteral("ScrollBox"));
  a.scrollBox->setFrameShape(QFrame::NoFrame);
  a.scrollBox->setBackgroundRole(QPalette::Dark);
  QPalette pal = a.scrollBox->palette();
  pal.setColor(QPalette::Dark, Qt::gray);
  a.scrollBox->setPalette(pal);
  a.scrollBox->setWidgetResizable(false);
  // An arrow click on a scroll bar moves 35 pixels, while ScrollKey moves 15 per key.
  a.scrollBox->horizontalScrollBar()->setSingleStep(35);
  a.scrollBox->verticalScrollBar()->setSingleStep(35);
  a.content = new QWidget;
  a.content->setObjectName(QStringLiteral("ScrollContent"));
  a.paintBox = new tSheetBox(std::move(paint), a.content);
  a.scrollBox->setWidget(a.content);
  a.scrollBox->viewport()->installEventFilter(owner);
  return a;
}

int ScreenPpi(const QWidget* widget) {
  const QScreen* s = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
  // Uses the widget's screen, else the primary screen, and rounds its logical horizontal dots per
  // inch. Without any screen the result is 96.
  return s ? static_cast<int>(std::nearbyint(s->logicalDotsPerInchX())) : 96;
}

// The content is at least the viewport's size and 10 pixels larger than the sheet. A larger sheet
// therefore keeps a 5-pixel gap on each side, while a smaller one is centred. For example, with an
// 800-wide viewport a 600-wide sheet gets x = 100, and a 900-wide sheet gets a 910-wide content
// and x = 5.
void CenterSheet(const tSheetArea& area) {
  const QSize view = area.scrollBox->viewport()->size();
  const int w = area.paintBox->width(), h = area.paintBox->height();
  area.content->resize(std::max(view.width(), w + 10), std::max(view.height(), h + 10));
  const int x = view.width() > w ? (view.width() - w) / 2 : 5;
  const int y = view.height() > h ? (view.height() - h) / 2 : 5;
  area.paintBox->move(x, y);
}

void ScrollHome(const tSheetArea& area) {
  area.scrollBox->horizontalScrollBar()->setValue(0);
  area.scrollBox->verticalScrollBar()->setValue(0);
}

// px turns printer units into sheet pixels. With MarginMode 1 the page starts at the printer's
// offsets and takes the page width and height. Otherwise it spans the sheet minus 4 pixels and the
// physical offsets on all four sides.
QRect PageRect(const tExtendedPrinter& pr, QSize sheet, const std::function<int(int32_t)>& px) {
  int left, top, right, bottom;
  if (pr.MarginMode == 1) {
    left = px(pr.GetOffsetLeft());
    top = px(pr.GetOffsetTop());
    right = left + px(pr.GetPageWidth());
    bottom = top + px(pr.GetPageHeight());
  } else {
    left = px(pr.GetPhysicalOffsetLeft());
    top = px(pr.GetPhysicalOffsetTop());
    right = sheet.width() - 4 - px(pr.GetPhysicalOffsetRight());
    bottom = sheet.height() - 4 - px(pr.GetPhysicalOffsetBottom());
  }
  // right and bottom are exclusive, so the rectangle ends one pixel before them. PaintSheet adds
  // that pixel back when it builds the canvas rectangle.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Draws the paper as a white rectangle 6 pixels smaller than the sheet, with a 5-pixel black
// shadow along the right and bottom. The container then draws the page scaled into r, on a canvas
// wrapping the same painter at the given dpi.
void PaintSheet(QPainter& p, QSize sheet, tPrintingContainer* container, int32_t page, QRect r, double dpi) {
  WaitCursor wait;
  const int w = sheet.width(), h = sheet.height();
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawRect(0, 0, w - 6, h - 6);
  p.fillRect(5, h - 5, w - 5, 5, Qt::black);
  p.fillRect(w - 5, 5, 5, h - 5, Qt::black);
  try {
    platform::tDeviceCanvas canvas;
    canvas.Painter = &p;
    canvas.DpiX = canvas.DpiY = dpi;
    // save and restore keep the container's painter changes out of later painting; the catch
    // restores as well. A failing page shows an error message rather than letting the exception
    // leave the paint event.
    p.save();
    container->StretchDrawPage(&canvas, page, platform::tRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    p.restore();
  } catch (const std::exception& e) {
    p.restore();
    ShowError(QString::fromUtf8(e.what()));  // an Exception's what() is its message
  }
}

// Accepts 10 to 500 percent. On a non-number or an out-of-range value, the edit is reset to
// current, an error is shown and false is returned, with z not to be used.
bool ReadZoomEdit(QLineEdit* edit, int current, int& z) {
  const QString text = edit->text();
  if (!ParseInt(text, z)) {
    NotANumber(edit, current, text);
    return false;
  }
  if (z < 10 || z > 500) {
    edit->setText(QString::number(current));
    ShowError(PrintingText(71, QStringLiteral("Ungültiger Zoomfaktor. Erlaubt sind die Werte")) + QLatin1Char('\r') +
              QStringLiteral("10") + PrintingText(72, QStringLiteral(" bis")) + QStringLiteral(" 500") +
              PrintingText(73, QStringLiteral(".")));
    return false;
  }
  return true;
}

// Accepts pages 1..total; with 12 pages, for example, 0 or 13 reset the edit to the current page.
// When total is 0, no number is accepted.
bool ReadPageEdit(QLineEdit* edit, int current, int total, int& n) {
  const QString text = edit->text();
  if (!ParseInt(text, n)) {
    NotANumber(edit, current, text);
    return false;
  }
  if (n < 1 || n > total) {
    edit->setText(QString::number(current));
    ShowError(PrintingText(75, QStringLiteral("Ungültige Seitenzahl.")) + QLatin1Char('\r') +
              PrintingText(76, QStringLiteral("Erlaubt sind die Seiten 1 bis")) + QLatin1Char(' ') +
              QString::number(total) + PrintingText(73, QStringLiteral(".")));
    return false;
  }
  return true;
}

// Arrow keys scroll 15 pixels in their direction and report true. Any other key returns false and
// leaves the scroll bars alone.
bool ScrollKey(const tSheetArea& area, int key) {
  QScrollBar* hs = area.scrollBox->horizontalScrollBar();
  QScrollBar* vs = area.scrollBox->verticalScrollBar();
  switch (key) {
    case Qt::Key_Left: hs->setValue(hs->value() - 15); return true;
    case Qt::Key_Right: hs->setValue(hs->value() + 15); return true;
    case Qt::Key_Up: vs->setValue(vs->value() - 15); return true;
    case Qt::Key_Down: vs->setValue(vs->value() + 15); return true;
    default: return false;
  }
}

// wasMaximized is set whenever the dialog is maximized. The first call made in the normal state
// clears it and centres the dialog on the screen's available area, clamped at 0.
void RecentreAfterRestore(QDialog* dlg, bool& wasMaximized) {
  if (dlg->isMaximized()) wasMaximized = true;
  if (wasMaximized && !dlg->isMaximized() && !dlg->isMinimized()) {
    wasMaximized = false;
    if (QScreen* s = dlg->screen()) {
      const QRect g = s->availableGeometry();
      dlg->move(std::max(0, g.x() + (g.width() - dlg->width()) / 2),
                std::max(0, g.y() + (g.height() - dlg->height()) / 2));
    }
  }
}

// A null container throws. An empty one shows a notice and returns false without calling show.
// Otherwise the result is the container's Printed flag once show returns.
bool RunPreview(tPrintingContainer* container, const std::function<void()>& show) {
  if (!container)
    throw EDevException(QStringLiteral("Ungültige Druckobjektinstanz."), QStringLiteral("PrintingPreview"));
  if (container->GetPageCount() == 0) {
    ShowInfo(PrintingText(383, QStringLiteral("Es sind keine Seiten zum Anzeigen vorhanden.")));
    return false;
  }
  try {
    show();
    return container->Printed;
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Druckvorschau).") + QLatin1Char('\r') +
              QString::fromUtf8(e.what()));
    return false;
  }
}

// A null document throws before the container is touched. The document is inserted for the preview
// only: RemoveAll runs on the normal path and on the exception path, where the exception is
// rethrown. Printed is read after RemoveAll.
bool PreviewDocument(tPrintingContainer& container, tPrinting* printing,
                     const std::function<void(tPrintingContainer*)>& preview) {
  if (!printing)
    throw EDevException(QStringLiteral("Ungültige Druckobjektinstanz."), QStringLiteral("PrintingPreview"));
  container.Insert(printing);
  try {
    preview(&container);
  } catch (...) {
    container.RemoveAll();
    throw;
  }
  container.RemoveAll();
  return container.Printed;
}

}  // namespace preview
