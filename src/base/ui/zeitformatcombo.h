#pragma once
// Combo boxes that offer the eight time formats, each item carrying its format code.
#include <cstdint>

class QComboBox;

// Appends the eight time-format texts with their codes and leaves nothing selected.
void FillCBoxZeitFormat(QComboBox* box);
// The code of the selected item; defaultCode when none is selected.
uint8_t GetCBoxZeitFormat(QComboBox* box, uint8_t defaultCode);
// Selects the first item carrying the code; none when no item carries it.
void SetCBoxZeitFormat(QComboBox* box, uint8_t code);
