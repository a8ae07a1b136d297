#pragma once
// The form class list that the data-description dictionary keeps beside the class
// information: the forms of each data class (tFormularClass), sorted by the 16-bit
// data-class number. Below a class: its form types by name, below a type: its versions by
// number, below a version: the layout objects.
//
// Stored (26000): the collection (count, limit, delta, items) and the Duplicates byte.
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/collections/collection.h"

class tFormularClass;
class tFormularVersion;

inline constexpr uint16_t kFormularClassListClassID = 26000;

// Lines of a version list, each with the version it stands for (not owned).
using tFormularVersionLines = std::vector<std::pair<QString, tFormularVersion*>>;

class tFormularClassList : public tSortedWordCollection {
 public:
  tFormularClassList() : tSortedWordCollection(5, 5) {}
  explicit tFormularClassList(LoadingTag t) : tSortedWordCollection(t) {}

  uint16_t GetClassID() const override { return kFormularClassListClassID; }
  const void* KeyOf(const tStreamable* item) const override;

  tFormularClass* ClassAt(int i) const;
  // The form class of data-class number classNo; nullptr when there is none.
  tFormularClass* FindClass(uint16_t classNo) const;
  // Class by number, type by name (any case), version by number; nil when a step fails.
  tFormularVersion* FindVersion(uint16_t classNo, const QString& typeName,
                                uint16_t versionNo) const;
  // Whether the class has a type of that kind.
  bool HasTypeKind(uint16_t classNo, uint8_t kind) const;
  // Appends one line per version of every type of that kind, in type and version order:
  // the version name; with the class name "Class\tV", with the page format as well
  // "Class\t<page format or blank>\tV". Nothing for a nil list, an unknown class or none.
  void FillVersionList(tFormularVersionLines* lines, uint16_t classNo, uint8_t typeKind,
                       bool withClassName, bool withPageFormat) const;
  // Links every class, type, version and layout object to its owner. Called once after
  // loading, before any version is used.
  void InitAfterLoad();
};
