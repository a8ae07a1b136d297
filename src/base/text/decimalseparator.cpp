/*
 * Keeps the separator in one file-local variable: '.' until the setter or the locale reader
 * replaces it.
 */
#include "base/text/decimalseparator.h"

#include <QLocale>

namespace {
QChar gDecimalSeparator = u'.';
}

QChar DecimalSeparator() { return gDecimalSeparator; }
void SetDecimalSeparator(QChar separator) { gDecimalSeparator = separator; }

void InitDecimalSeparatorFromLocale() {
  const QString point = QLocale().decimalPoint();
  gDecimalSeparator = point.isEmpty() ? QChar(u'.') : point.front();
}
