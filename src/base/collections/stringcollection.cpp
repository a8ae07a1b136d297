#include "base/collections/stringcollection.h"
#include "base/stream/tvstream.h"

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

// Word sort: the hyphen and the apostrophe weigh less than any letter. Two texts are first
// compared without them ("coop" and "co-op" both as "coop"), by the collator, so letters,
// accents and case decide first; only texts that are equal then are ordered by these marks:
// the text with fewer marks first, else by the position of the first differing mark (the
// earlier one first), else by the mark's character ("'" before "-"). Blanks and all other
// punctuation keep their own weight in the collator.
bool IsWordSortMark(QChar c) { return c == u'-' || c == u'\''; }

bool HasWordSortMark(const QString& s) {
  for (QChar c : s)
    if (IsWordSortMark(c)) return true;
  return false;
}

QString WithoutWordSortMarks(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s)
    if (!IsWordSortMark(c)) out += c;
  return out;
}

// Orders two texts whose letters compared equal by their marks (-1, 0, 1).
int CompareWordSortMarks(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  for (;;) {
    while (i < a.size() && !IsWordSortMark(a[i])) ++i;
    while (j < b.size() && !IsWordSortMark(b[j])) ++j;
    const bool moreA = i < a.size(), moreB = j < b.size();
    if (!moreA || !moreB) return moreA ? 1 : moreB ? -1 : 0;
    if (i != j) return i < j ? -1 : 1;
    if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
    ++i;
    ++j;
  }
}

int WordSortCompare(const QCollator& collator, const QString& a, const QString& b) {
  if (!HasWordSortMark(a) && !HasWordSortMark(b)) return Clamp(collator.compare(a, b));
  const int r = Clamp(collator.compare(WithoutWordSortMarks(a), WithoutWordSortMarks(b)));
  return r != 0 ? r : CompareWordSortMarks(a, b);
}

}  // namespace

int LocaleCompareStr(const QString& a, const QString& b) {
  static const QCollator collator = MakeCollator(Qt::CaseSensitive);
  const int r = WordSortCompare(collator, a, b);
  if (r != 0) return r;
  return Clamp(QString::compare(a, b, Qt::CaseSensitive));
}

int LocaleCompareText(const QString& a, const QString& b) {
  static const QCollator collator = MakeCollator(Qt::CaseInsensitive);
  return WordSortCompare(collator, a, b);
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
