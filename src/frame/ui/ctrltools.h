#pragma once
// Control routines: a shared pool of repeating timers, grip marks for splitters and bars,
// and the drop-down width of combo boxes.
#include <QRect>
#include <cstdint>
#include <functional>

class QComboBox;
class QPainter;

// Registers a repeating timer of `intervalMs` with the shared pool (made on first use) and
// returns its handle (> 0). The handler gets the handle.
int AddControlTimer(int32_t intervalMs, std::function<void(int handle)> handler);
// Removes the timer; nothing when the pool does not exist or the handle is unknown.
void RemoveControlTimer(int handle);
// Frees the pool (the unit's shutdown).
void DoneControlTimers();

// Grip marks: for every second x (y) a light line and a dark-shadow line beside it.
// "Ungültige Zeichenflächeninstanz." for a nil painter.
void DrawHorGripper(QPainter* canvas, const QRect& rect);
void DrawVertGripper(QPainter* canvas, const QRect& rect);

// The drop-down list as wide as the widest item text plus a scroll bar and 10 pixels, never
// narrower than the combo box; nothing for nil or without a main window.
void AdjustComboDropDownWidth(QComboBox* combo);
