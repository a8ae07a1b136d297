#pragma once
// The one global decimal separator of number texts. Read once at start-up from the program's
// locale (default "."), settable in tests. Settings files do not use it.
#include <QChar>

QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);
// Takes the decimal point of the default locale (the program sets the German one first, so
// "," whatever the environment says); "." when the locale gives none.
void InitDecimalSeparatorFromLocale();
