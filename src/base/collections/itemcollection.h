#pragma once
// Collections of plain 32-bit values kept in the item slots: integers, two 16-bit words or
// single-precision floats. Values are stored as their 4 raw bytes and never freed.

#include "base/collections/collection.h"

inline constexpr uint16_t kItemCollectionClassID = 53;
inline constexpr uint16_t kExItemCollectionClassID = 54;
inline constexpr uint16_t kSortedItemCollectionClassID = 121;

// 32-bit values in insertion order (class id 53); IndexOf finds an equal value.
class tItemCollection : public tCollectionOf<int32_t> {
 public:
  tItemCollection(int aLimit, int aDelta) : tCollectionOf(aLimit, aDelta) {}
  explicit tItemCollection(LoadingTag t) : tCollectionOf(t) {}
  uint16_t GetClassID() const override { return kItemCollectionClassID; }

  void AddInteger(int32_t v);
  void AddWords(uint16_t lo, uint16_t hi);
  void AddSingle(float f);
  void SetInteger(int i, int32_t v);
  void SetWords(int i, uint16_t lo, uint16_t hi);
  void SetLoWord(int i, uint16_t v);
  void SetHiWord(int i, uint16_t v);
  void SetSingle(int i, float f);
  int32_t GetInteger(int i) const;
  uint16_t GetLoWord(int i) const;
  uint16_t GetHiWord(int i) const;
  float GetSingle(int i) const;
  int IndexOfInteger(int32_t v) const { return IndexOf(v); }

  // Replaces the contents by the integers of a range text such as "1-5;7". Raises a plain
  // Exception naming the section for an open range or a section that is no integer.
  void SetRangeText(const QString& text);

 private:
  bool CheckIndex(int i) const;
};

// A tItemCollection with one flag byte stored in front of the collection (class id 54). The
// byte's meaning belongs to the users of the collection.
class TExItemCollection : public tItemCollection {
 public:
  TExItemCollection(int aLimit, int aDelta) : tItemCollection(aLimit, aDelta) {}
  explicit TExItemCollection(LoadingTag t) : tItemCollection(t) {}
  uint16_t GetClassID() const override { return kExItemCollectionClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint8_t ExFlag = 0;
};

// Signed 32-bit values in ascending order (class id 121).
class tSortedItemCollection : public tSortedCollectionOf<tCollectionOf<int32_t>> {
 public:
  tSortedItemCollection(int aLimit, int aDelta) : tSortedCollectionOf(aLimit, aDelta) {}
  explicit tSortedItemCollection(LoadingTag t) : tSortedCollectionOf(t) {}
  uint16_t GetClassID() const override { return kSortedItemCollectionClassID; }
  int compare(const int32_t& k1, const int32_t& k2) const override {
    return k1 > k2 ? 1 : k1 < k2 ? -1 : 0;
  }
  virtual bool SearchValue(int32_t value, int& index) const { return search(value, index); }
  virtual bool InsertValue(int32_t value) { return Insert(value); }
  int32_t GetValue(int index) const { return At(index); }
};
