#pragma once
// Collections of texts (PStrings in memory are QStrings: the empty text stands for nil).
// Items are stored as short strings, in the DOS code page of the current language.
//
// Text order: German collation (ICU through QCollator, locale de_DE), independent of the
// machine's locale, so that sorted lists come out the same on every machine:
// a < A < ä < Ä < b, ß right after "ss". It is a word sort: the hyphen and the apostrophe
// weigh less than any letter, so "coop" < "co-op" < "cop" and "its" < "it's"; blanks and
// other punctuation keep their weight. The case-sensitive order breaks a tie between texts
// that the collation calls equal by their code units, so two different texts are never
// taken for the same key.

#include "base/collections/collection.h"

inline constexpr uint16_t kStringCollectionClassID = 51;
inline constexpr uint16_t kStrUnsortedCollectionClassID = 110;
inline constexpr uint16_t kStringCollectionExClassID = 27047;

// Locale-aware comparisons of the string collections: -1, 0 or 1.
int LocaleCompareStr(const QString& a, const QString& b);   // case-sensitive
int LocaleCompareText(const QString& a, const QString& b);  // case-insensitive

// Texts in insertion order (class id 110).
class tStrUnsortedCollection : public tCollectionOf<QString> {
 public:
  tStrUnsortedCollection(int aLimit, int aDelta) : tCollectionOf(aLimit, aDelta) {}
  explicit tStrUnsortedCollection(LoadingTag t) : tCollectionOf(t) {}
  uint16_t GetClassID() const override { return kStrUnsortedCollectionClassID; }
  // The first item equal to key (same length and characters); index is its position, or
  // Count when there is none.
  bool search(const QString& key, int& index) const override;
};

// Sorted texts (class id 51), locale-aware and case-sensitive.
class tStringCollection : public tSortedCollectionOf<tCollectionOf<QString>> {
 public:
  tStringCollection(int aLimit, int aDelta) : tSortedCollectionOf(aLimit, aDelta) {}
  explicit tStringCollection(LoadingTag t) : tSortedCollectionOf(t) {}
  uint16_t GetClassID() const override { return kStringCollectionClassID; }
  int compare(const QString& k1, const QString& k2) const override;
};

// Sorted texts (class id 27047), optionally case-insensitive; stores IgnoreCase after the
// Duplicates byte.
class tStringCollectionEx : public tStringCollection {
 public:
  tStringCollectionEx(int aLimit, int aDelta) : tStringCollection(aLimit, aDelta) {}
  explicit tStringCollectionEx(LoadingTag t) : tStringCollection(t) {}
  uint16_t GetClassID() const override { return kStringCollectionExClassID; }
  int compare(const QString& k1, const QString& k2) const override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint8_t IgnoreCase = 0;
};
