#include "base/collections/stringcollection.h"

#include <QCollator>
#include <QLocale>

namespace {

QCollator MakeCollator(Qt::CaseSensitivity cs) {
  QCollator c{QLocale(QLocale::German, QLocale::Germany)};
  c.setCaseSensitivity(cs);
  c.setNumericMode(false);
  c.setIgnorePunctuation(false);
  return c;
}

int Clamp(int r) { return r < 0 ? -1 : r > 0 ? 1 : 0; }

}  // namespace

int LocaleCompareStr(const QString& a, const QString& b) {
  static const QCollator collator = MakeCollator(Qt::CaseSensitive);
  const int r = Clamp(collator.compare(a, b));
  if (r != 0) return r;
  return Clamp(QString::compare(a, b, Qt::CaseSensitive));
}

int LocaleCompareText(const QString& a, const QString& b) {
  static const QCollator collator = MakeCollator(Qt::CaseInsensitive);
  return Clamp(collator.compare(a, b));
}

bool tStrUnsortedCollection::search(const QString& key, int& index) const {
  for (int i = 0; i < Count(); ++i) {
    if (SlotAt(i) == key) {
      index = i;
      return true;
    }
  }
  index = Count();
  return false;
}

int tStringCollection::compare(const QString& k1, const QString& k2) const {
  return LocaleCompareStr(k1, k2);
}

int tStringCollectionEx::compare(const QString& k1, const QString& k2) const {
  return IgnoreCase ? LocaleCompareText(k1, k2) : LocaleCompareStr(k1, k2);
}

void tStringCollectionEx::Store(tTVStream& s) const {
  tStringCollection::Store(s);
  s.WriteU8(IgnoreCase);
}

void tStringCollectionEx::Load(tTVStream& s) {
  tStringCollection::Load(s);
  IgnoreCase = s.ReadU8();
}
