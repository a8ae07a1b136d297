/*
 * Provides a process-wide pool of repeating timers built from one-shot program-clock timers, a
 * grip-mark painter for splitters and bars, and a fitter for combo drop-down widths. The first
 * AddControlTimer creates the pool, and DoneControlTimers destroys it, which stops every pending
 * clock timer. Handles count up from 1 and are not reused while the pool lives.
 */
#include "frame/ui/ctrltools.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <map>
#include <memory>

#include "base/stream/exceptions.h"
#include "frame/breloxapp.h"
#include "platform/clock.h"

namespace {

// The pool's timers run on the program clock; each firing re-arms its one-shot timer.
struct TimerPool {
  struct Entry {
    int32_t interval;
    std::function<void(int)> handler;
    int clockHandle = 0;
  };
  std::map<int, Entry> timers;
  int next = 1;

  void arm(int handle) {
    auto it = timers.find(handle);
    if (it == timers.end()) return;
    // The clock callback captures the pool and the handle, and looks the entry up again when it
    // fires.
    it->second.clockHandle = platform::clock().StartTimer(it->second.interval, [this, handle] { fire(handle); });
  }
  void fire(int handle) {
    auto it = timers.find(handle);
    if (it == timers.end()) return;
    // The one-shot has run, so its clock handle is no longer valid.
    it->second.clockHandle = 0;
    // The handler is copied so it stays valid even if the handler erases its own entry.
    auto handler = it->second.handler;
    arm(handle);  // re-armed first: the handler may remove its own timer
    if (handler) handler(handle);
  }
  ~TimerPool() {
    for (auto& [h, e] : timers)
      if (e.clockHandle) platform::clock().StopTimer(e.clockHandle);
  }
};

std::unique_ptr<TimerPool>& pool() {
  // Stays null until the first AddControlTimer; DoneControlTimers resets it.
  static std::unique_ptr<TimerPool> p;
  return p;
}

void drawGripper(QPainter* canvas, const QRect& r, bool horizontal, const char* routine) {
  if (!canvas)
    throw EDevException(QStringLiteral("Ungültige Zeichenflächeninstanz."), QString::fromLatin1(routine));
  const QPalette pal = QApplication::palette();
  const QPen light(pal.color(QPalette::Light), 0);
  const QPen dark(pal.color(QPalette::Shadow), 0);
  // Rect.Right here is the exclusive right edge of the platform's rectangles.
  const int right = r.x() + r.width();
  const int bottom = r.y() + r.height();
  // save and restore keep the caller's pen.
  canvas->save();
  if (horizontal) {
    // Horizontal grips are vertical line pairs every 2 px: light at x, dark shadow at x+1 one
    // pixel lower. A 60 px wide rectangle gives 30 pairs.
    for (int x = r.x(); x <= right - 1; x += 2) {
      canvas->setPen(light);
      canvas->drawLine(x, r.y(), x, bottom - 1);
      canvas->setPen(dark);
      canvas->drawLine(x + 1, r.y() + 1, x + 1, bottom);
    }
  } else {
    for (int y = r.y(); y <= bottom - 1; y += 2) {
      canvas->setPen(light);
      canvas->drawLine(r.x(), y, right - 1, y);
      canvas->setPen(dark);
      canvas->drawLine(r.x() + 1, y + 1, right, y + 1);
    }
  }
  canvas->restore();
}

}  // namespace

int AddControlTimer(int32_t intervalMs, std::function<void(int)> handler) {
  if (!pool()) pool() = std::make_unique<TimerPool>();
  const int handle = pool()->next++;
  // next only grows, so this never overwrites a live entry.
  pool()->timers[handle] = TimerPool::Entry{intervalMs, std::move(handler)};
  pool()->arm(handle);
  return handle;
}

void RemoveControlTimer(int handle) {
  if (!pool()) return;
  auto it = pool()->timers.find(handle);
  if (it == pool()->timers.end()) return;
  if (it->second.clockHandle) platform::clock().StopTimer(it->second.clockHandle);
  pool()->timers.erase(it);
}

// The pool's destructor stops the pending clock timers.
void DoneControlTimers() { pool().reset(); }

void DrawHorGripper(QPainter* canvas, const QRect& rect) { drawGripper(canvas, rect, true, "DrawHorGripper"); }
void DrawVertGripper(QPainter* canvas, const QRect& rect) { drawGripper(canvas, rect, false, "DrawVertGripper"); }

void AdjustComboDropDownWidth(QComboBox* combo) {
  if (!combo) return;
  // Text widths are measured in the main window's font, not the combo's.
  QWidget* main = BreloxApp() ? BreloxApp()->GetMainForm() : nullptr;
  if (!main) return;
  const QFontMetrics fm(main->font());
  int widest = 0;
  for (int i = 0; i < combo->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i)));
  // With no items or only empty texts the extra is skipped, and the view is simply at least as
  // wide as the combo.
  if (widest > 0) widest += combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 10;
  combo->view()->setMinimumWidth(std::max(widest, combo->width()));
}
