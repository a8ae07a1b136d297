#pragma once
// The forms of one data class: the class's name as lists show it, the stream class id of the
// data class, and its form types sorted by name after ANSI upper-casing.
//
// Stored (26001): ClassID (2 bytes), Name (short string), then the collection (count, limit,
// delta, items) and the Duplicates byte.
#include <QString>
#include <cstdint>

#include "base/collections/collection.h"

class tFormularType;
class tFormularVersion;

inline constexpr uint16_t kFormularClassClassID = 26001;

// -1, 0 or 1 for two type names after Windows upper-casing, compared as code-page bytes.
int CompareFormularTypeNames(const QString& a, const QString& b);

class tFormularClass : public tSortedCollection {
 public:
  tFormularClass(const QString& name, uint16_t classID);
  explicit tFormularClass(LoadingTag t) : tSortedCollection(t) {}

  uint16_t GetClassID() const override { return kFormularClassClassID; }
  // Keys are the types' names (QString).
  const void* KeyOf(const tStreamable* item) const override;
  int compare(const void* const& k1, const void* const& k2) const override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  void GetName(QString& s) const { s = Name; }
  void SetName(const QString& s) { Name = s.left(255); }
  tFormularType* TypeAt(int i) const;
  tFormularType* FindType(const QString& typeName) const;
  // Type by name (any case), then version by number; nil when a step fails.
  tFormularVersion* FindVersion(const QString& typeName, uint16_t versionNo) const;
  void InitAfterLoad();

  uint16_t ClassID = 0;
  QString Name;
};
