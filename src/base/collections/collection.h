#pragma once
// The family of streamable collections: an array of item slots with a 16-bit count,
// stored as count, limit and growth step followed by the items.
//
// The array logic (growth, index checks, insert, delete, stable sort, storing) lives in the
// template tCollectionOf<Slot>; the slot type decides what an item is:
//   std::unique_ptr<tStreamable>  owned objects (tCollection and its subclasses)
//   tStreamable*                  objects owned elsewhere (tRefCollection: referring lists)
//   QString                       texts (the string collections)
//   int32_t                       plain 32-bit values (the item collections)
//   uint64_t                      64-bit mark blocks (tMarkierungen)
// tSortedCollectionOf<Base> adds binary search, sorted insert and the Duplicates byte to any
// of them.
//
// Keys: compare, search and KeyOf work on keys. For object slots a key is an untyped pointer
// (`const void*`): by default the item itself, in subclasses whatever their KeyOf points at
// (a 16-bit word for tSortedWordCollection, a name for the stream directory); for texts the
// text, for values the value.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/stream/exceptions.h"
#include "base/stream/streamable.h"

// Largest number of items a collection can hold (the item array then fills 65,520 bytes).
inline constexpr int kMaxCollectionSize = 16380;

inline constexpr uint16_t kCollectionClassID = 50;

namespace collectiondetail {

template <class Slot>
struct SlotTraits;

template <>
struct SlotTraits<std::unique_ptr<tStreamable>> {
  using Item = tStreamable*;
  using ItemArg = const tStreamable*;
  using Key = const void*;
  static constexpr bool kObjects = true;
  static Item Get(const std::unique_ptr<tStreamable>& s) { return s.get(); }
  static Key KeyOf(ItemArg item) { return item; }
};

template <>
struct SlotTraits<tStreamable*> {
  using Item = tStreamable*;
  using ItemArg = const tStreamable*;
  using Key = const void*;
  static constexpr bool kObjects = true;
  static Item Get(tStreamable* s) { return s; }
  static Key KeyOf(ItemArg item) { return item; }
};

template <>
struct SlotTraits<QString> {
  using Item = QString;
  using ItemArg = const QString&;
  using Key = QString;
  static constexpr bool kObjects = false;
  static const QString& Get(const QString& s) { return s; }
  static Key KeyOf(ItemArg item) { return item; }
};

template <>
struct SlotTraits<int32_t> {
  using Item = int32_t;
  using ItemArg = int32_t;
  using Key = int32_t;
  static constexpr bool kObjects = false;
  static int32_t Get(int32_t s) { return s; }
  static Key KeyOf(ItemArg item) { return item; }
};

// A 64-bit block is stored as its 8 bytes with the most significant byte first, so that
// bit 63 of the value is the most significant bit of the first stored byte.
template <>
struct SlotTraits<uint64_t> {
  using Item = uint64_t;
  using ItemArg = uint64_t;
  using Key = uint64_t;
  static constexpr bool kObjects = false;
  static uint64_t Get(uint64_t s) { return s; }
  static Key KeyOf(ItemArg item) { return item; }
};

// Collections nest (a collection item can be a collection); a damaged file must not drive
// the loader into unbounded recursion. Deeper nesting than this is taken for damage.
inline constexpr int kMaxCollectionNesting = 64;
int& CollectionLoadDepth();

// The messages of the collection errors.
[[noreturn]] void RaiseCollectionError(int code);
[[noreturn]] void RaiseAbstractCollectionOp(const char* operation);

}  // namespace collectiondetail

template <class Slot>
class tCollectionOf : public tStreamable {
 public:
  using SlotType = Slot;
  using Traits = collectiondetail::SlotTraits<Slot>;
  using Item = typename Traits::Item;
  using ItemArg = typename Traits::ItemArg;
  using Key = typename Traits::Key;

  tCollectionOf(int aLimit, int aDelta) : Delta_(static_cast<int16_t>(aDelta)) {
    tCollectionOf::SetLimit(aLimit);
  }
  explicit tCollectionOf(LoadingTag t) : tStreamable(t) {}

  int16_t Count() const { return Count_; }
  int16_t Limit() const { return Limit_; }
  int16_t Delta() const { return Delta_; }
  void SetDelta(int16_t delta) { Delta_ = delta; }

  // Code -2 overflow, -1 index; raises.
  virtual void Error(int code, int /*info*/) const { collectiondetail::RaiseCollectionError(code); }
  // Frees an item that leaves the collection (the slot dies with the argument).
  virtual void FreeItem(Slot item) { (void)item; }
  virtual Slot GetItem(tTVStream& s);
  virtual void PutItem(tTVStream& s, ItemArg item) const;
  // Position of the identical item (equal value for texts and values), -1 when absent.
  virtual int IndexOf(ItemArg item) const {
    for (int i = 0; i < Count_; ++i)
      if (Traits::Get(items_[i]) == item) return i;
    return -1;
  }
  // Appends. An item that a subclass refuses (a sorted collection without Duplicates that
  // already holds its key) is not moved from: it stays with the caller. Answers whether
  // the item was taken.
  virtual bool Insert(Slot&& item) {
    AtInsert(Count_, std::move(item));
    return true;
  }
  // Copies a text or value in (object slots cannot be copied).
  template <class S = Slot>
    requires std::is_copy_constructible_v<S>
  bool Insert(const std::type_identity_t<S>& item) {
    Slot copy(item);
    return Insert(std::move(copy));
  }
  virtual void SetLimit(int aLimit);
  virtual int compare(const Key&, const Key&) const {
    collectiondetail::RaiseAbstractCollectionOp("compare");
  }
  virtual bool search(const Key&, int&) const { collectiondetail::RaiseAbstractCollectionOp("search"); }
  virtual Key KeyOf(ItemArg item) const { return Traits::KeyOf(item); }

  Item At(int index) const {
    if (index < 0 || index >= Count_) {
      Error(-1, 0);
      return Item{};
    }
    return Traits::Get(items_[index]);
  }
  // The item at `index` as T (nullptr when it is none).
  template <class T>
  T* AtAs(int index) const
    requires std::is_pointer_v<Item>
  {
    return dynamic_cast<T*>(At(index));
  }
  // Removes without freeing: the caller receives the item.
  Slot AtDelete(int index);
  void AtFree(int index) { FreeItem(AtDelete(index)); }
  void AtInsert(int index, Slot&& item);
  // Replaces the item at `index`; the old item goes back to the caller.
  Slot AtPut(int index, Slot&& item);
  Slot Delete(ItemArg item) { return AtDelete(IndexOf(item)); }
  // Empties the collection without freeing: the caller receives the items.
  std::vector<Slot> DeleteAll();
  void FreeAll();
  // Stable merge sort by compare(KeyOf(a), KeyOf(b)).
  void Sort();

  bool IsModified() const override;
  void SetModified(bool value) override;
  void ClearModified() override;
  int16_t SearchText(const QString& text, bool ignoreCase) override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

 protected:
  Slot& SlotAt(int index) { return items_[index]; }
  const Slot& SlotAt(int index) const { return items_[index]; }

 private:
  void MergeSort(std::vector<int>& order, std::vector<int>& tmp, int lo, int hi) const;

  std::vector<Slot> items_;  // Limit_ slots, the first Count_ in use
  int16_t Count_ = 0;
  int16_t Limit_ = 0;
  int16_t Delta_ = 0;
};

// ------------------------------------------------------------------ implementation

template <class Slot>
void tCollectionOf<Slot>::SetLimit(int aLimit) {
  int limit = static_cast<int16_t>(aLimit);
  if (limit < Count_) limit = Count_;
  if (limit > kMaxCollectionSize) limit = kMaxCollectionSize;
  if (limit == Limit_) return;
  std::vector<Slot> fresh(static_cast<size_t>(limit));
  for (int i = 0; i < Count_; ++i) fresh[i] = std::move(items_[i]);
  items_ = std::move(fresh);
  Limit_ = static_cast<int16_t>(limit);
}

template <class Slot>
Slot tCollectionOf<Slot>::AtDelete(int index) {
  if (index < 0 || index >= Count_) {
    Error(-1, 0);
    return Slot{};
  }
  Slot item = std::move(items_[index]);
  for (int i = index; i < Count_ - 1; ++i) items_[i] = std::move(items_[i + 1]);
  items_[Count_ - 1] = Slot{};
  --Count_;
  return item;
}

template <class Slot>
void tCollectionOf<Slot>::AtInsert(int index, Slot&& item) {
  if (index < 0 || index > Count_) {
    Error(-1, 0);
    return;
  }
  if (Limit_ == Count_) SetLimit(Limit_ + Delta_);
  if (Count_ >= Limit_) {
    Error(-2, 0);
    return;
  }
  for (int i = Count_; i > index; --i) items_[i] = std::move(items_[i - 1]);
  items_[index] = std::move(item);
  ++Count_;
}

template <class Slot>
Slot tCollectionOf<Slot>::AtPut(int index, Slot&& item) {
  if (index < 0 || index >= Count_) {
    Error(-1, 0);
    return Slot{};
  }
  Slot old = std::move(items_[index]);
  items_[index] = std::move(item);
  return old;
}

template <class Slot>
std::vector<Slot> tCollectionOf<Slot>::DeleteAll() {
  std::vector<Slot> out;
  out.reserve(static_cast<size_t>(Count_));
  for (int i = 0; i < Count_; ++i) out.push_back(std::move(items_[i]));
  for (int i = 0; i < Count_; ++i) items_[i] = Slot{};
  Count_ = 0;
  return out;
}

template <class Slot>
void tCollectionOf<Slot>::FreeAll() {
  const int n = Count_;
  for (int i = 0; i < n; ++i) FreeItem(std::move(items_[i]));
  for (int i = 0; i < n; ++i) items_[i] = Slot{};
  Count_ = 0;
}

template <class Slot>
void tCollectionOf<Slot>::MergeSort(std::vector<int>& order, std::vector<int>& tmp, int lo,
                                    int hi) const {
  if (lo >= hi) return;
  const int m = lo + (hi - lo + 1) / 2;
  MergeSort(order, tmp, lo, m - 1);
  MergeSort(order, tmp, m, hi);
  for (int i = lo; i <= hi; ++i) tmp[i] = order[i];
  int l = lo, r = m, out = lo;
  while (l < m && r <= hi) {
    // The right run's item goes first only when it is strictly smaller: equal keys keep
    // their order.
    if (compare(KeyOf(Traits::Get(items_[tmp[l]])), KeyOf(Traits::Get(items_[tmp[r]]))) > 0)
      order[out++] = tmp[r++];
    else
      order[out++] = tmp[l++];
  }
  while (l < m) order[out++] = tmp[l++];
  while (r <= hi) order[out++] = tmp[r++];
}

template <class Slot>
void tCollectionOf<Slot>::Sort() {
  if (Count_ < 2) return;
  // Already in order (a stable sort would keep everything in place): the common case of
  // lists that are sorted again after loading.
  bool inOrder = true;
  for (int i = 1; i < Count_ && inOrder; ++i)
    inOrder = compare(KeyOf(Traits::Get(items_[i - 1])), KeyOf(Traits::Get(items_[i]))) <= 0;
  if (inOrder) return;
  // The order is worked out on indexes first, so that a compare that raises leaves the
  // collection untouched.
  std::vector<int> order(static_cast<size_t>(Count_)), tmp(static_cast<size_t>(Count_));
  for (int i = 0; i < Count_; ++i) order[i] = i;
  MergeSort(order, tmp, 0, Count_ - 1);
  std::vector<Slot> sorted(static_cast<size_t>(Count_));
  for (int i = 0; i < Count_; ++i) sorted[i] = std::move(items_[order[i]]);
  for (int i = 0; i < Count_; ++i) items_[i] = std::move(sorted[i]);
}

template <class Slot>
bool tCollectionOf<Slot>::IsModified() const {
  if (tStreamable::IsModified()) return true;
  if constexpr (Traits::kObjects) {
    for (int i = 0; i < Count_; ++i)
      if (items_[i] && items_[i]->IsModified()) return true;
  }
  return false;
}

template <class Slot>
void tCollectionOf<Slot>::SetModified(bool value) {
  tStreamable::SetModified(value);
  if constexpr (Traits::kObjects) {
    if (!value)
      for (int i = 0; i < Count_; ++i)
        if (items_[i]) items_[i]->SetModified(false);
  }
}

template <class Slot>
void tCollectionOf<Slot>::ClearModified() {
  tStreamable::ClearModified();
  if constexpr (Traits::kObjects) {
    for (int i = 0; i < Count_; ++i)
      if (items_[i]) items_[i]->ClearModified();
  }
}

template <class Slot>
int16_t tCollectionOf<Slot>::SearchText(const QString& text, bool ignoreCase) {
  if constexpr (Traits::kObjects) {
    for (int i = 0; i < Count_; ++i) {
      if (!items_[i]) continue;
      const int16_t r = items_[i]->SearchText(text, ignoreCase);
      if (r != -1) return r;
    }
  }
  return -1;
}

// ------------------------------------------------------------------ sorted collections

template <class Base>
class tSortedCollectionOf : public Base {
 public:
  using typename Base::Item;
  using typename Base::ItemArg;
  using typename Base::Key;
  using typename Base::SlotType;
  using typename Base::Traits;

  tSortedCollectionOf(int aLimit, int aDelta) : Base(aLimit, aDelta) {}
  explicit tSortedCollectionOf(LoadingTag t) : Base(t) {}

  // Binary search: the position of an equal key (with Duplicates the first of them), or
  // where the key belongs.
  bool search(const Key& key, int& index) const override {
    int lo = 0, hi = this->Count() - 1;
    bool found = false;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      const int c = this->compare(this->KeyOf(Traits::Get(this->SlotAt(mid))), key);
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        if (c == 0) {
          found = true;
          if (!Duplicates) lo = mid;
        }
      }
    }
    index = lo;
    return found;
  }

  using Base::Insert;
  bool Insert(SlotType&& item) override {
    int i = 0;
    if (!search(this->KeyOf(Traits::Get(item)), i) || Duplicates) {
      this->AtInsert(i, std::move(item));
      return true;
    }
    return false;
  }

  int IndexOf(ItemArg item) const override {
    int i = 0;
    if (!search(this->KeyOf(item), i)) return -1;
    if (!Duplicates) return i;
    for (; i < this->Count(); ++i)
      if (Traits::Get(this->SlotAt(i)) == item) return i;
    return -1;
  }

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint8_t Duplicates = 0;  // whether equal keys may coexist
};

// ------------------------------------------------------------------ owned objects

// The plain collection of owned objects (class id 50). Items are kept in insertion order.
class tCollection : public tCollectionOf<std::unique_ptr<tStreamable>> {
 public:
  tCollection(int aLimit, int aDelta) : tCollectionOf(aLimit, aDelta) {}
  explicit tCollection(LoadingTag t) : tCollectionOf(t) {}
  uint16_t GetClassID() const override { return kCollectionClassID; }
};

// Sorted by compare and KeyOf of the subclass; stored as 50 with the Duplicates byte.
class tSortedCollection : public tSortedCollectionOf<tCollection> {
 public:
  tSortedCollection(int aLimit, int aDelta) : tSortedCollectionOf(aLimit, aDelta) {}
  explicit tSortedCollection(LoadingTag t) : tSortedCollectionOf(t) {}
};

// Compares two keys that point at unsigned 16-bit words (a missing key counts as 0).
int CompareWordKeys(const void* k1, const void* k2);

// Sorted by an unsigned 16-bit word that the subclass's KeyOf points at. Look-up by a word:
// search(&word, index).
class tSortedWordCollection : public tSortedCollection {
 public:
  tSortedWordCollection(int aLimit, int aDelta) : tSortedCollection(aLimit, aDelta) {}
  explicit tSortedWordCollection(LoadingTag t) : tSortedCollection(t) {}
  int compare(const void* const& k1, const void* const& k2) const override {
    return CompareWordKeys(k1, k2);
  }
};

// A sorted collection with a selectable key: IndexNr 0 keeps insertion order, another
// number sorts by the key the subclass defines for it in compare and KeyOf.
class tMultiIndexCollection : public tSortedCollection {
 public:
  tMultiIndexCollection(int aLimit, int aDelta) : tSortedCollection(aLimit, aDelta) {}
  explicit tMultiIndexCollection(LoadingTag t) : tSortedCollection(t) {}

  uint16_t IndexNr() const { return IndexNr_; }
  // Selects a key and re-sorts (stable: the previous order stays among equal keys).
  void SetIndexNr(uint16_t n);
  virtual int GetMaxIndexNr() const;
  int DoGetMaxIndexNr() const;

  int compare(const void* const&, const void* const&) const override { return -1; }
  int IndexOf(const tStreamable* item) const override;
  using tSortedCollection::Insert;
  bool Insert(std::unique_ptr<tStreamable>&& item) override;

  // Answers the highest valid index number of the collection; may be unassigned.
  std::function<int(const tMultiIndexCollection&)> OnGetMaxIndexNr;

 private:
  uint16_t IndexNr_ = 0;
};

// ------------------------------------------------------------------ referring lists

// A list of objects owned elsewhere: it holds raw pointers and frees nothing. Not stored.
class tRefCollection : public tCollectionOf<tStreamable*> {
 public:
  tRefCollection(int aLimit, int aDelta) : tCollectionOf(aLimit, aDelta) {}
};

class tSortedRefCollection : public tSortedCollectionOf<tRefCollection> {
 public:
  tSortedRefCollection(int aLimit, int aDelta) : tSortedCollectionOf(aLimit, aDelta) {}
};

// The referring counterpart of tSortedWordCollection.
class tSortedWordRefCollection : public tSortedRefCollection {
 public:
  tSortedWordRefCollection(int aLimit, int aDelta) : tSortedRefCollection(aLimit, aDelta) {}
  int compare(const void* const& k1, const void* const& k2) const override {
    return CompareWordKeys(k1, k2);
  }
};

extern template class tCollectionOf<std::unique_ptr<tStreamable>>;
extern template class tCollectionOf<tStreamable*>;
extern template class tCollectionOf<QString>;
extern template class tCollectionOf<int32_t>;
extern template class tCollectionOf<uint64_t>;
// The stream side of the sorted collections is instantiated in collection.cpp.
extern template void tSortedCollectionOf<tCollection>::Store(tTVStream&) const;
extern template void tSortedCollectionOf<tCollection>::Load(tTVStream&);
extern template void tSortedCollectionOf<tRefCollection>::Store(tTVStream&) const;
extern template void tSortedCollectionOf<tRefCollection>::Load(tTVStream&);
extern template void tSortedCollectionOf<tCollectionOf<QString>>::Store(tTVStream&) const;
extern template void tSortedCollectionOf<tCollectionOf<QString>>::Load(tTVStream&);
extern template void tSortedCollectionOf<tCollectionOf<int32_t>>::Store(tTVStream&) const;
extern template void tSortedCollectionOf<tCollectionOf<int32_t>>::Load(tTVStream&);

