/*
 * Parses the exclusion text once into from-to items carrying an odd/even option, and Contains
 * tests a number against them in order. Parts are split at ";" and trimmed, and empty parts are
 * skipped. A part without a dash becomes a one-number item with option 0.
 */
#include "transfer/portexclusions.h"

#include <QStringList>

#include "base/exceptions.h"

namespace {

// Trimmed, base 10; ok is false for empty text, non-digits or a value outside int.
int toInt(const QString& text, bool& ok) {
  const int v = text.trimmed().toInt(&ok, 10);
  return v;
}

QString conversionMessage(const QString& text) {
  return QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text.trimmed());
}

}  // namespace

tPortExclusions::tPortExclusions(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(';'));
  for (const QString& raw : parts) {
    const QString part = raw.trimmed();
    if (part.isEmpty()) continue;
    // The first dash splits the part, so "-3" has an empty left side and raises the range error.
    const int dash = part.indexOf(QLatin1Char('-'));
    bool ok = false;
    if (dash < 0) {
      const int v = toInt(part, ok);
      if (!ok)
        throw Exception(QStringLiteral("Der Abschnitt \"%1\" konnte nicht als Einzelwert ausgewertet werden.\r%2")
                            .arg(part, conversionMessage(part)));
      items_.push_back({v, v, 0});
      continue;
    }
    const QString left = part.left(dash).trimmed();
    QString right = part.mid(dash + 1).trimmed().toLower();
    int option = 0;
    // The right side is lowercased first, so "(U)" also matches; "1-9(u)" keeps 1, 3, 5, 7 and 9.
    if (right.endsWith(QLatin1String("(u)"))) {
      option = 1;
      right = right.chopped(3).trimmed();
    } else if (right.endsWith(QLatin1String("(g)"))) {
      option = 2;
      right = right.chopped(3).trimmed();
    }
    if (left.isEmpty() || right.isEmpty())
      throw Exception(QStringLiteral("Der Abschnitt \"%1\" ist kein gültiger Bereich.").arg(part));
    bool okTo = false;
    const int from = toInt(left, ok);
    const int to = toInt(right, okTo);
    if (!ok || !okTo)
      throw Exception(QStringLiteral("Der Abschnitt \"%1\" konnte nicht als Bereich ausgewertet werden.\r%2")
                          .arg(part, conversionMessage(ok ? right : left)));
    items_.push_back({from, to, option});
  }
}

bool tPortExclusions::Contains(int number) const {
  for (const Item& i : items_) {
    // An item with from above to matches nothing; the first matching item answers, so overlaps do
    // no harm.
    if (number < i.from || number > i.to) continue;
    if (i.option == 1 && number % 2 == 0) continue;
    if (i.option == 2 && number % 2 != 0) continue;
    return true;
  }
  return false;
}
