#pragma once
// A text of the language file, or the dialog's built-in German text while none is loaded.
#include <QString>

#include "base/lang/languagetexts.h"

inline QString PrintingText(int nr, const QString& builtIn) {
  const QString t = GetLanguageText(nr);
  return t.isEmpty() ? builtIn : t;
}
