#pragma once
// Stored test items for the collection tests: a 16-bit key and a tag, with a counter of
// living objects to check who frees what.
#include "base/collections/collection.h"
#include "base/registerclasses.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"

namespace collectiontest {

inline constexpr uint16_t kKeyItemClassID = 60101;

class tKeyItem : public tStreamable {
 public:
  tKeyItem(uint16_t key, QString tag) : Key(key), Tag(std::move(tag)) { ++alive; }
  explicit tKeyItem(LoadingTag t) : tStreamable(t) { ++alive; }
  ~tKeyItem() override { --alive; }
  uint16_t GetClassID() const override { return kKeyItemClassID; }
  void Store(tTVStream& s) const override {
    s.WriteU16(Key);
    s.WriteStr(Tag);
  }
  void Load(tTVStream& s) override {
    Key = s.ReadU16();
    Tag = s.ReadStr();
  }
  uint16_t Key = 0;
  QString Tag;
  static inline int alive = 0;
};

inline std::unique_ptr<tStreamable> Item(uint16_t key, const QString& tag = {}) {
  return std::make_unique<tKeyItem>(key, tag);
}

// Sorted by Key.
class tKeyList : public tSortedWordCollection {
 public:
  using tSortedWordCollection::tSortedWordCollection;
  const void* KeyOf(const tStreamable* item) const override {
    return &static_cast<const tKeyItem*>(item)->Key;
  }
};

// The tags of a collection of tKeyItems, joined by blanks.
template <class C>
QString Tags(const C& c) {
  QStringList out;
  for (int i = 0; i < c.Count(); ++i) out << static_cast<const tKeyItem*>(c.At(i))->Tag;
  return out.join(u' ');
}

// Registers the base classes and the test item for the lifetime of a test.
struct Registry {
  Registry() {
    ClearStreamRegistry();
    RegisterBaseClasses();
    RegisterStreamClass({kKeyItemClassID, &CreateFromStream<tKeyItem>});
  }
  ~Registry() { ClearStreamRegistry(); }
};

}  // namespace collectiontest
