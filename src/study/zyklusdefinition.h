#pragma once
// A cycle definition (class id 20014): a named list of AA ranges, each item holding the
// "from" AA number in its low and the "to" AA number in its high 16 bits. Stored as the item
// collection followed by the name as a short string. The use count (how many cycles follow
// the definition) is not stored.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/collections/itemcollection.h"

inline constexpr uint16_t kZyklusDefinitionClassID = 20014;

class tZyklusDefinition : public tItemCollection {
 public:
  tZyklusDefinition(int aLimit, const QString& name, int aDelta)
      : tItemCollection(aLimit, aDelta), Name(name) {}
  explicit tZyklusDefinition(LoadingTag t) : tItemCollection(t) {}

  uint16_t GetClassID() const override { return kZyklusDefinitionClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  const QString& GetName() const { return Name; }
  // "from" and "to" of item i (0-based); 1 for a position outside the list.
  uint16_t GetVon(int i) const;
  uint16_t GetBis(int i) const;
  void AddBereich(uint16_t von, uint16_t bis) {
    AddWords(von, bis);
    Index.reset();
  }
  // The 0-based position of the first range in ab..bis-1 that holds the AA number a (a range
  // whose "to" is not above its "from" holds that "from" alone); -1 when none does. Costs a
  // few looks into an index of the ranges, which the first question builds in one pass over
  // them (AddBereich and Load drop it; the ranges change by no other way).
  int ErsterBereichMit(uint16_t a, int ab, int bis) const;
  // How many range entries the index building and the questions have looked at so far.
  int64_t GetIndexBlicke() const { return IndexBlicke; }

  int GetUseCount() const { return UseCount; }
  void IncUseCount() { ++UseCount; }
  void DecUseCount() {
    if (UseCount > 0) --UseCount;
  }

  QString Name;

 private:
  // A segment tree over the stretches of AA numbers between the ranges' ends (leaf i holds
  // Grenzen[i] .. Grenzen[i + 1] - 1): each range is entered at the O(log) nodes that cover it,
  // so the ranges holding a number sit at the nodes on the path from its leaf to the root,
  // each node's in ascending order of position. Size and building time grow with the number of
  // ranges (times its logarithm).
  struct tBereichsIndex {
    std::vector<uint32_t> Grenzen;
    std::vector<uint32_t> Start;  // node i holds Positionen[Start[i] .. Start[i + 1])
    std::vector<int32_t> Positionen;
  };
  const tBereichsIndex& GetIndex() const;

  int UseCount = 0;
  mutable std::shared_ptr<const tBereichsIndex> Index;
  mutable int64_t IndexBlicke = 0;
};

void RegisterZyklusDefinitionClasses();
