#pragma once
// Texts by number from the loaded language file (texts numbered from 1). With no file
// loaded, or a number of 0, below 0 or beyond the last text, the text is empty.
#include <QString>

QString GetLanguageText(int nr);
// Whether a language file is loaded.
bool IsLanguageFileOpen();
