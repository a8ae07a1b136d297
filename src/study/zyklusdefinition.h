#pragma once
// A cycle definition (class id 20014): a named list of AA ranges, each item holding the
// "from" AA number in its low and the "to" AA number in its high 16 bits. Stored as the item
// collection followed by the name as a short string. The use count (how many cycles follow
// the definition) is not stored.
#include <QString>
#include <cstdint>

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
  void AddBereich(uint16_t von, uint16_t bis) { AddWords(von, bis); }

  int GetUseCount() const { return UseCount; }
  void IncUseCount() { ++UseCount; }
  void DecUseCount() {
    if (UseCount > 0) --UseCount;
  }

  QString Name;

 private:
  int UseCount = 0;
};

void RegisterZyklusDefinitionClasses();
