#pragma once
// Additional indexes of an object database: key items naming fields of the indexed objects,
// index definitions (optionally restricted to one class and filtered), the filter chains,
// the index list of one database and the control record that stores it.
//
// From a definition come the index entry of an object (the 322-byte record of the index
// file), the key value of an object or of given values, and the key layout with
// which the record manager creates the index.
//
// Index entry: 0 record number (4), 4 index number (2), 6 class-info id (2), 8..66 one
// membership byte per index number 10..68 (at offset number - 2, holding the number),
// 67..321 the key parts of the items in item order.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/collections/collection.h"
#include "base/fields/datavalue.h"
#include "dataengine/objectdb/dbobject.h"

class tBasicClassField;

inline constexpr uint16_t kDbObjectIndexListClassID = 27012;
inline constexpr uint16_t kClassIndexItemClassID = 27013;
inline constexpr uint16_t kFieldIndexItemClassID = 27014;
inline constexpr uint16_t kIndexDefinitionClassID = 27015;
inline constexpr uint16_t kIndexListClassID = 27016;
inline constexpr uint16_t kFilterDefinitionClassID = 27019;
inline constexpr uint16_t kFilterIndexDefinitionClassID = 27020;

inline constexpr int kIndexEntrySize = 322;
inline constexpr int kIndexKeyPartOffset = 67;
inline constexpr int kIndexKeyArea = kIndexEntrySize - kIndexKeyPartOffset;  // 255
inline constexpr int kMinIndexNumber = 10;
inline constexpr int kMaxIndexNumber = 68;
inline constexpr int kMaxKeySegments = 119;

using tIndexEntry = std::array<uint8_t, kIndexEntrySize>;

// One key item (abstract).
class tIndexItem : public tStreamable {
 public:
  // Raises "Unzulässiger Datentyp für ein Schlüsselfeld." for a type that cannot be a key.
  tIndexItem(tDataType DataType, uint8_t Option, bool UpperCase, uint8_t MaxLength, bool HasNullValue,
             uint8_t NullValue);
  explicit tIndexItem(LoadingTag t) : tStreamable(t) {}

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  virtual tBasicClassField* GetObjectClassField(const tStreamable* Object) const = 0;
  virtual bool MatchesField(const tBasicClassField*) const { return false; }
  virtual tBasicClassField* GetClassField(uint16_t ClassNo) const;

  // Appends the object's key part at Buffer[Pos] (BufLen bytes in all) and advances Pos.
  void BuildKeyPart(const tStreamable* Object, uint8_t* Buffer, int& Pos, int BufLen) const;

  // Whether a data type can be a key part, and its size (text types: MaxLength + 1).
  static bool IsKeyDataType(tDataType t);
  static uint8_t KeyDataSize(tDataType t);

  uint8_t DataType = 0;
  uint8_t Option = 0;
  uint8_t UpperCase = 0;
  uint8_t Length = 0;
  uint8_t HasNullValue = 0;  // not stored
  uint8_t NullValue = 0;     // not stored
};

// A key item naming a field by its field id.
class tClassIndexItem : public tIndexItem {
 public:
  tClassIndexItem(tDataType DataType, uint8_t Option, bool UpperCase, uint8_t MaxLength, bool HasNullValue,
                  uint8_t NullValue, uint32_t ClassFieldID);
  explicit tClassIndexItem(LoadingTag t) : tIndexItem(t) {}
  uint16_t GetClassID() const override { return kClassIndexItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  tBasicClassField* GetObjectClassField(const tStreamable* Object) const override;
  bool MatchesField(const tBasicClassField* f) const override;
  tBasicClassField* GetClassField(uint16_t ClassNo) const override;

  uint32_t ClassFieldID = 0;
};

// A key item naming a field by its caption.
class tFieldIndexItem : public tIndexItem {
 public:
  tFieldIndexItem(tDataType DataType, uint8_t Option, bool UpperCase, uint8_t MaxLength, bool HasNullValue,
                  uint8_t NullValue, const QString& FieldName);
  explicit tFieldIndexItem(LoadingTag t) : tIndexItem(t) {}
  uint16_t GetClassID() const override { return kFieldIndexItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  tBasicClassField* GetObjectClassField(const tStreamable* Object) const override;
  bool MatchesField(const tBasicClassField* f) const override;
  tBasicClassField* GetClassField(uint16_t ClassNo) const override;

  QString FieldName;
};

class tFilterDefinition;

// One index: key items in key order (owned).
class tIndexDefinition : public tCollection {
 public:
  tIndexDefinition(const QString& Name, bool Duplicates, uint16_t ClassNo, bool ClassInKey, uint8_t ExtraFlag);
  explicit tIndexDefinition(LoadingTag t) : tCollection(t) {}

  uint16_t GetClassID() const override { return kIndexDefinitionClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Added operations, in slot order.
  virtual void GetName(QString& S) const { S = Name; }
  virtual void SetName(const QString& S) { Name = S.left(255); }
  virtual tFilterDefinition* GetFilter() const { return nullptr; }
  virtual std::optional<tIndexEntry> BuildIndexEntry(const tStreamable* Object) const;
  virtual bool HasFilter() const { return false; }
  virtual void Assign(const tIndexDefinition* Source);

  // A new item for the field: by id in the dictionary's class ClassNo, or by caption.
  std::unique_ptr<tIndexItem> CreateIndexItem(const QString& FieldName, tDataType DataType, uint8_t Option,
                                              bool UpperCase, uint8_t MaxLength, bool HasNullValue,
                                              uint8_t NullValue) const;
  void AddField(const QString& FieldName, tDataType DataType, uint8_t Option, bool UpperCase, uint8_t MaxLength,
                bool HasNullValue = false, uint8_t NullValue = 0);
  tIndexItem* GetItem(int Index) const;

  // The object's key value into Key (KeyLen bytes); nothing (Key empty, KeyLen 0) for an
  // object of another class. Raises "Fehlerhafte Indexdefinition für Index "%s"." when an
  // item does not fit.
  void BuildKeyFromObject(const tStreamable* Object, std::vector<uint8_t>& Key, int& KeyLen) const;
  // A key of KeyLength bytes from values, one per item (Count + 1 of them, item 0 first):
  // a QString for the text types, the value's bytes for the others.
  void BuildKeyFromValues(uint8_t* Key, const void* const* Values, int Count) const;
  int KeyLength() const;
  // Sum of the items' lengths (the key-part area they take).
  int KeyPartsLength() const;
  void GetKeySpec(std::vector<uint8_t>& Layout, int& LayoutLen) const;
  int CompareKeys(const uint8_t* KeyA, const uint8_t* KeyB) const;
  // Whether the definition fits the entry and key formats (number 10..68, key parts at most
  // 255 bytes, every part starting within the first 255 bytes of the entry).
  bool FitsFormat() const;

  int8_t IndexNumber = 0;
  QString Name;
  uint8_t Duplicates = 0;
  uint16_t ClassNo = 0;
  uint8_t ClassInKey = 0;
  uint8_t ExtraFlag = 0;

  // The sort word of the index list: IndexNumber and a zero byte.
  mutable uint16_t SortWord = 0;

 protected:
  void AssignBase(const tIndexDefinition* Source);
  std::optional<tIndexEntry> BuildEntryBase(const tStreamable* Object) const;
};

// One filter condition (abstract); Link 1 = AND with the following, 0 = OR.
class tFilterBedingung : public tStreamable {
 public:
  tFilterBedingung() = default;
  explicit tFilterBedingung(LoadingTag t) : tStreamable(t) {}
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  virtual bool Matches(const tStreamable* Object) = 0;

  uint8_t Link = 0;
};

class tFilterDefinition : public tCollection {
 public:
  tFilterDefinition();
  explicit tFilterDefinition(LoadingTag t) : tCollection(t) {}
  uint16_t GetClassID() const override { return kFilterDefinitionClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  virtual void GetName(QString& S) const { S = Name; }
  virtual void SetName(const QString& S) { Name = S.left(255); }
  // Left to right without precedence: A AND B OR C is (A AND B) OR C; a condition whose
  // result cannot change the outcome is not evaluated.
  virtual bool Matches(const tStreamable* Object) const;
  tFilterBedingung* Condition(int i) const { return static_cast<tFilterBedingung*>(At(i)); }

  QString Name;
};

class tFilterIndexDefinition : public tIndexDefinition {
 public:
  tFilterIndexDefinition(const QString& Name, bool Duplicates, uint16_t ClassNo, bool ClassInKey,
                         uint8_t ExtraFlag);
  explicit tFilterIndexDefinition(LoadingTag t);
  ~tFilterIndexDefinition() override;
  uint16_t GetClassID() const override { return kFilterIndexDefinitionClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  tFilterDefinition* GetFilter() const override { return Filter.get(); }
  bool HasFilter() const override { return Filter && Filter->Count() > 0; }
  std::optional<tIndexEntry> BuildIndexEntry(const tStreamable* Object) const override;
  void Assign(const tIndexDefinition* Source) override;

  std::unique_ptr<tFilterDefinition> Filter;
};

// The index definitions of one database, sorted by index number.
class tIndexList : public tSortedWordCollection {
 public:
  tIndexList() : tSortedWordCollection(5, 5) {}
  explicit tIndexList(LoadingTag t) : tSortedWordCollection(t) {}
  uint16_t GetClassID() const override { return kIndexListClassID; }
  const void* KeyOf(const tStreamable* item) const override;
  // Sets the stream's error for a definition whose number lies outside 10..68.
  void Load(tTVStream& s) override;

  tIndexDefinition* Definition(int i) const { return static_cast<tIndexDefinition*>(At(i)); }
  int NextFreeIndexNumber() const;
  // Gives the definition the next free number and takes it. A definition that does not fit
  // the entry format raises "Fehlerhafte Indexdefinition für Index "%s"." and stays with
  // the caller.
  tIndexDefinition* AddDefinition(std::unique_ptr<tIndexDefinition>&& Definition);
  tIndexDefinition* FindDefinition(int Number) const;
  int PositionOf(int Number) const;  // -1 when absent
  void DeleteDefinition(int Number);
  int IndexNumberAt(int Position) const;
  std::optional<tIndexEntry> BuildEntry(int Position, const tStreamable* Object) const;
  // 0 entry unchanged, 1 Entry rewritten with the new entry, 2 the entry must go.
  int UpdateEntry(const tStreamable* Object, tIndexEntry& Entry) const;
  int KeyLength(int Number) const;
  void BuildKey(int Number, const tStreamable* Object, std::vector<uint8_t>& Key, int& KeyLen) const;
  void BuildKeyFromValues(int Number, uint8_t* Key, const void* const* Values, int Count) const;
};

// Control record 1: the database's index list.
class tDbObjectIndexList : public tDBControlObject {
 public:
  explicit tDbObjectIndexList(const tIndexList* List = nullptr);
  explicit tDbObjectIndexList(LoadingTag t);
  ~tDbObjectIndexList() override;
  uint16_t GetClassID() const override { return kDbObjectIndexListClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void SetIndexList(const tIndexList* List);

  std::unique_ptr<tIndexList> IndexList;
};

// Registers 27012 to 27016, 27019 and 27020.
void RegisterIndexDefinitionClasses();
