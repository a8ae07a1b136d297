#pragma once
// Field paths: a first class and the field IDs to follow from it (sub-objects lead into their
// sub-class, list fields into their element class with the index of the element meant, and
// the last element names the field itself). Paths resolve against the class information of
// the class dictionary and cache what they find; the owner calls Refresh after the
// dictionary was reloaded.

#include <QString>
#include <cstdint>
#include <optional>

#include "base/collections/collection.h"
#include "base/stream/streamable.h"

class tBasicClassField;
class tClassInfo;

inline constexpr uint16_t kFieldClassOldClassID = 27010;
inline constexpr uint16_t kFieldPathOldClassID = 27011;
inline constexpr uint16_t kFieldClassClassID = 27029;
inline constexpr uint16_t kFieldPathClassID = 27030;

// One element of a path.
class tFieldClass : public tStreamable {
 public:
  static constexpr uint16_t FlagHasIndex = 1;
  static constexpr uint16_t FlagFixedIndex = 2;

  tFieldClass(uint32_t fieldID, bool hasIndex, bool fixedIndex, int32_t index);
  explicit tFieldClass(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kFieldClassClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // The 27010 layout: the field ID alone (a fixed element without index).
  void LoadOld(tTVStream& s);

  bool HasIndex() const { return Flags & FlagHasIndex; }
  void SetHasIndex(bool v);
  bool IsFixedIndex() const { return Flags & FlagFixedIndex; }
  void SetFixedIndex(bool v);

  uint32_t FieldID = 0;
  int32_t Index = -1;
  uint16_t Flags = 0;
};

class tFieldPath : public tCollection {
 public:
  explicit tFieldPath(uint16_t firstClassID);
  explicit tFieldPath(LoadingTag t) : tCollection(t) {}

  uint16_t GetClassID() const override { return kFieldPathClassID; }
  // Applies a pending list index first (so an old path is written in the new layout).
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void LoadOld(tTVStream& s);

  void AddField(uint32_t fieldID, bool hasIndex, bool fixedIndex, int32_t index);
  tFieldClass* GetElement(int i) const;
  uint32_t GetFieldID(int i) const;
  tBasicClassField* GetElementField(tClassInfo* classInfo, int i) const;

  tClassInfo* GetFirstClassInfo() const;
  tClassInfo* GetLastClassInfo() const;
  tBasicClassField* GetClassField() const;
  bool IsOk() const { return GetClassField() != nullptr; }
  uint8_t GetDataType() const;

  bool InList(bool fixOnly) const;
  // Only list fields at element Start or later count; the walk itself always starts at the
  // first element, so the element classes are those of the path.
  bool InListFrom(bool fixOnly, int start) const;
  int GetListFieldCount() const;
  int GetListFieldIdx(int mode, int n) const;
  tBasicClassField* GetListField(int mode, int n) const;
  int32_t GetListFieldIndex(int mode, int n) const;
  void SetListFieldIndex(int mode, int n, int32_t value);
  tBasicClassField* GetInnerListField() const;
  int32_t GetListIndex() const;
  tBasicClassField* ListField(int mode, int n) const;
  int32_t ListIndex(int mode, int n) const;
  void SetListIndex(int32_t value) { SetListFieldIndex(0, -1, value); }

  tBasicClassField* GetParentField(int mode, int n) const;
  tBasicClassField* ParentField(int mode, int n) const { return GetParentField(mode, n); }
  bool InParent() const;
  int GetParentFieldCount() const;
  uint8_t IsReadOnlyPath() const;

  void GetPathText(const QString& separator, bool withClassName, QString& s) const;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID);
  bool FindClassID(uint16_t classID, int level, bool includeLast) const;
  void Refresh();

  uint16_t FirstClassID = 0;
  int32_t PendingListIndex = -1;

 private:
  struct Cache {
    std::optional<tClassInfo*> FirstClassInfo;
    std::optional<tClassInfo*> LastClassInfo;
    std::optional<bool> InListAny;
    std::optional<bool> InListFixed;
    std::optional<int> ListFieldCount;
    std::optional<tBasicClassField*> InnerListField;
    std::optional<int32_t> ListIndex;
    std::optional<tBasicClassField*> ClassField;
    std::optional<uint8_t> ReadOnlyPath;
    std::optional<bool> InParent;
    std::optional<int> ParentFieldCount;
  };

  // Calls visit(i, F) for the elements 0..last in order while the walk goes on (F is the
  // element's description); the walk ends at a missing description, after a value field,
  // when visit answers false, or when a sub-class has no class information.
  template <class Visit>
  void Walk(int last, Visit visit) const;
  void ApplyPendingListIndex();
  void ClearCache() { cache_ = Cache(); }

  mutable Cache cache_;
};

bool SameFieldPath(const tFieldPath* a, const tFieldPath* b, bool checkListIndex);

// Registers 27010, 27011, 27029 and 27030.
void RegisterFieldPathClasses();
