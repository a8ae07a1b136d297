#pragma once
// The one global decimal separator of number texts. Read once at start-up from the system
// locale (default "."), settable in tests. Settings files do not use it.
#include <QChar>

QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);
// Takes the decimal point of the system locale; "." when the locale gives none.
void InitDecimalSeparatorFromLocale();
