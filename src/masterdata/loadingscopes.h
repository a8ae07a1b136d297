#pragma once
// Tariff ranges: each range sets the surcharge for non-influenceable time whose share lies
// up to its upper limit; its lower limit is the upper limit of the range before it. The list
// is kept in ascending order of the upper limits by whoever fills it.
//
// Stored forms: a range (class id 21050) is a flag byte 1 followed by ObereGrenze and Zuschlag
// as 10-byte extended reals; the list (class id 21051) is a flag byte 1 followed by the plain
// collection as an object (class id 50). A flag byte 0 stands for an empty range / list.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/stream/streamable.h"

inline constexpr uint16_t kLoadingScopeClassID = 21050;
inline constexpr uint16_t kLoadingScopesClassID = 21051;

class tLoadingScope : public tStreamable {
 public:
  tLoadingScope() = default;
  explicit tLoadingScope(LoadingTag t) : tStreamable(t) {}
  // Copy of another range (without its predecessor); nil raises.
  explicit tLoadingScope(const tLoadingScope* other);
  static std::unique_ptr<tLoadingScope> CreateGrenze(long double obereGrenze, long double zuschlag);

  uint16_t GetClassID() const override { return kLoadingScopeClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  QString GetClassCaption() const override;
  // Form fields (class 21050, read-only): 1 "Untere Grenze", 2 "Obere Grenze", 3 "Zuschlag".
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  // Copies limit and surcharge and clears Vorgaenger; nil raises.
  void Assign(const tLoadingScope* other);
  long double GetUntereGrenze() const;
  bool IsEqual(const tLoadingScope* other) const;

  tLoadingScope* Vorgaenger = nullptr;  // not owned, not stored
  long double ObereGrenze = 0;
  long double Zuschlag = 0;
};

class tLoadingScopes : public tStreamable {
 public:
  // An empty list; under preset 3 the preset ranges.
  tLoadingScopes();
  explicit tLoadingScopes(LoadingTag t);

  uint16_t GetClassID() const override { return kLoadingScopesClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  QString GetClassCaption() const override;
  // Form fields (class 21051, read-only): 1 "Anzahl", 2 "Bereich" (list of ranges).
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  int GetCount() const { return Bereiche->Count(); }
  tLoadingScope* GetBereich(int index) const;  // 0-based; nullptr outside the list
  tLoadingScope* First() const { return GetBereich(0); }
  tLoadingScope* Last() const { return GetBereich(GetCount() - 1); }

  // Links the range to the current last range and appends it; under preset 3 nothing is
  // added (and false returned).
  bool Add(std::unique_ptr<tLoadingScope> range);
  // Frees all ranges; under preset 3 then adds the preset ranges.
  void Clear();
  void Relink();
  // Nil raises; without preset 3 a copy of every range of the other list.
  void Assign(const tLoadingScopes* other);
  bool IsEqual(const tLoadingScopes& other) const;
  // The surcharge of the first range whose upper limit is at least p, else of the last
  // range; 0 for an empty list.
  long double FindZuschlag(long double p) const;

  // Empties the list and adds (50 -> 20) and (100 -> 25).
  void SetPresetRanges();

  std::unique_ptr<tCollection> Bereiche;
};
