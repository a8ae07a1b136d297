#pragma once
// Drop-down lists that offer a choice of languages: the language number is kept as each
// item's data, the names show in alphabetical order.
#include <cstdint>

#include "base/lang/languages.h"

class QComboBox;

// A nil box raises "Ungültige Aufklapplisteninstanz." from the routine.
void FillLanguageComboBox(QComboBox* box, tLanguageSet languages);
// A box without selection raises "Ungültige Sprachauswahl.".
uint8_t GetSelectedLanguage(QComboBox* box);
// Selects the first item with that language; none when no item has it.
void SetSelectedLanguage(QComboBox* box, uint8_t language);
