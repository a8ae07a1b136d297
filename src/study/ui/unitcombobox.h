#pragma once
// Combo boxes that offer the display units of durations: item i is unit i.
#include <cstdint>

class QComboBox;

// Appends the eight unit names (short or long). A nil box raises "Ungültige Aufklappliste.".
void FillComboBoxUnit(QComboBox* box, bool longForm);
// The selected item, 0 when none is selected; a nil box raises.
uint16_t GetComboBoxUnit(QComboBox* box);
// Selects item `unit`; a unit at or beyond the item count selects item 0 (nothing in an
// empty box); a nil box raises.
void SetComboBoxUnit(QComboBox* box, uint16_t unit);
