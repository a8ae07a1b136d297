#include "base/languagetexts.h"

// Until the language file is loaded there are no texts.
QString GetLanguageText(int) { return {}; }
bool IsLanguageFileOpen() { return false; }
