#pragma once
// How collections store and load their items: the stream side of tCollectionOf and
// tSortedCollectionOf, apart from collection.h so that users of collections need not see the
// object stream. Included where the collection templates are instantiated (collection.cpp).
#include "base/collections/collection.h"
#include "base/stream/tvstream.h"

namespace collectiondetail {

template <class Slot>
struct SlotIO;

template <>
struct SlotIO<std::unique_ptr<tStreamable>> {
  static std::unique_ptr<tStreamable> Read(tTVStream& s) { return s.Get(); }
  static void Write(tTVStream& s, typename SlotTraits<std::unique_ptr<tStreamable>>::ItemArg item) { s.Put(item); }
};

template <>
struct SlotIO<tStreamable*> {
  // A referring list owns nothing, so it cannot take objects from a stream: what is read
  // is freed again and the slot stays empty.
  static tStreamable* Read(tTVStream& s) {
    s.Get();
    return nullptr;
  }
  static void Write(tTVStream& s, typename SlotTraits<tStreamable*>::ItemArg item) { s.Put(item); }
};

template <>
struct SlotIO<QString> {
  static QString Read(tTVStream& s) { return s.ReadStr(); }
  static void Write(tTVStream& s, typename SlotTraits<QString>::ItemArg item) { s.WriteStr(item); }
};

template <>
struct SlotIO<int32_t> {
  static int32_t Read(tTVStream& s) { return s.ReadI32(); }
  static void Write(tTVStream& s, typename SlotTraits<int32_t>::ItemArg item) { s.WriteI32(item); }
};

template <>
struct SlotIO<uint64_t> {
  // A 64-bit block is stored as its 8 bytes with the most significant byte first, so that
  // bit 63 of the value is the most significant bit of the first stored byte.
  static uint64_t Read(tTVStream& s) {
    uint8_t b[8] = {};
    s.Read(b, 8);
    uint64_t v = 0;
    for (uint8_t x : b) v = (v << 8) | x;
    return v;
  }
  static void Write(tTVStream& s, typename SlotTraits<uint64_t>::ItemArg item) {
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(item >> (56 - 8 * i));
    s.Write(b, 8);
  }
};

}  // namespace collectiondetail

template <class Slot>
Slot tCollectionOf<Slot>::GetItem(tTVStream& s) {
  return collectiondetail::SlotIO<Slot>::Read(s);
}

template <class Slot>
void tCollectionOf<Slot>::PutItem(tTVStream& s, ItemArg item) const {
  collectiondetail::SlotIO<Slot>::Write(s, item);
}

template <class Slot>
void tCollectionOf<Slot>::Store(tTVStream& s) const {
  s.WriteI16(Count_);
  s.WriteI16(Limit_);
  s.WriteI16(Delta_);
  for (int i = 0; i < Count_; ++i) PutItem(s, Traits::Get(items_[i]));
}

template <class Slot>
void tCollectionOf<Slot>::Load(tTVStream& s) {
  FreeAll();
  const int16_t count = s.ReadI16();
  const int16_t limit = s.ReadI16();
  Delta_ = s.ReadI16();
  SetLimit(0);
  if (count < 0 || count > kMaxCollectionSize) {
    // No collection of ours can have written this: the data is damaged or foreign.
    if (s.GetStatus() == 0) s.Status = streamstatus::ReadError;
    return;
  }
  SetLimit(limit < count ? count : limit);
  int& depth = collectiondetail::CollectionLoadDepth();
  if (depth >= collectiondetail::kMaxCollectionNesting) {
    if (s.GetStatus() == 0) s.Status = streamstatus::ReadError;
    return;
  }
  ++depth;
  try {
    for (int i = 0; i < count; ++i) {
      items_[i] = GetItem(s);
      Count_ = static_cast<int16_t>(i + 1);
    }
  } catch (...) {
    --depth;
    throw;
  }
  --depth;
}

template <class Base>
void tSortedCollectionOf<Base>::Store(tTVStream& s) const {
  Base::Store(s);
  s.WriteU8(Duplicates);
}

template <class Base>
void tSortedCollectionOf<Base>::Load(tTVStream& s) {
  Base::Load(s);
  Duplicates = s.ReadU8();
}
