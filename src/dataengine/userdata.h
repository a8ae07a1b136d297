#pragma once
// Typed user data: the values of the fields that the data-description dictionary adds to a
// class of the user's own (user fields), the formula fields among them, the list of such
// values that one object carries, and tUserClass, the base of every object that has one.
//
// A field ID has the declaring class ID in its low and the field number in its high word;
// the list is sorted by the two words as unsigned numbers, class ID first.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/collections/collection.h"
#include "base/fields/datavalue.h"
#include "base/stream/streamable.h"

class tMediaItems;
class tClassInfo;

inline constexpr uint16_t kUserDataFieldClassID = 27009;
inline constexpr uint16_t kUserDataClassID = 27028;
inline constexpr uint16_t kMediaDataValueClassID = 27031;
inline constexpr uint16_t kFormulaDataFieldClassID = 27044;

// A value of type dtMediaItems that owns its media list. GetDataValue hands out the list
// itself, so an editor changes it in place; the value is modified when the list is.
class tMediaDataValue : public tDataValue {
 public:
  tMediaDataValue();
  explicit tMediaDataValue(LoadingTag t);
  ~tMediaDataValue() override;

  uint16_t GetClassID() const override { return kMediaDataValueClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override;
  void ClearModified() override;
  // Ignores src: the list is changed in place; only takes over the list's modified state.
  void SetDataValue(const void* src, int32_t index) override;

  tMediaItems* Items() const { return items_.get(); }

 private:
  void BindItems();
  std::unique_ptr<tMediaItems> items_;
};

// One value of one user field.
class tUserDataField : public tStreamable {
 public:
  // Raises "Ungültiger Datentyp (%D) für das Anwenderfeld (%D/%D)." for a type that a user
  // field cannot have.
  tUserDataField(tDataType dataType, uint32_t fieldID);
  explicit tUserDataField(LoadingTag t);
  ~tUserDataField() override;

  uint16_t GetClassID() const override { return kUserDataFieldClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override;
  void ClearModified() override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  uint32_t FieldID = 0;
  std::unique_ptr<tDataValue> Value;

 protected:
  // Brings Value to the data type of other (converting what it holds).
  void MatchType(const tDataValue& other);
  // Hands Value to reader, converted to the reader's data type.
  void ReadInto(tDataValue& reader) const;
};

class tFormulaDataField;
using tFormulaGetDataFn = std::function<void(tFormulaDataField&)>;

// A user field whose value a formula computes. Every read recomputes it; it cannot be written
// and never makes its object modified.
class tFormulaDataField : public tUserDataField {
 public:
  // Raises "Ungültige Ereignisroutine." without onGetData.
  tFormulaDataField(tDataType dataType, uint32_t fieldID, tFormulaGetDataFn onGetData);
  explicit tFormulaDataField(LoadingTag t);

  uint16_t GetClassID() const override { return kFormulaDataFieldClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override { return false; }
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  void InitAfterLoad(tFormulaGetDataFn onGetData);
  void DoGetData();
  // Recomputes the value unless a computation of this field is already running.
  void Refresh();

  uint8_t Reserved = 0;
  tFormulaGetDataFn OnGetData;
  uint8_t InGetData = 0;
};

// The user data fields of one object, sorted by field ID.
class tUserData : public tSortedCollection {
 public:
  // Raises "Ungültiger Besitzer." without owner; aligns the new list with the class info
  // (align false: the owner is still being constructed and aligns it later).
  explicit tUserData(tStreamable* owner, bool align = true);
  explicit tUserData(LoadingTag t);

  uint16_t GetClassID() const override;
  uint16_t GetClassInfoID() const override;
  // The plain collection form: Count, Limit, Delta, then the fields (no duplicates byte).
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  int compare(const void* const& k1, const void* const& k2) const override;
  const void* KeyOf(const tStreamable* item) const override;
  std::unique_ptr<tStreamable> Clone() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  // Binds a loaded list to owner and its formula fields to this list.
  void InitAfterLoad(tStreamable* owner);
  // Adds the user fields the owner's class info declares and drops those it no longer does.
  virtual void UpdateFields();
  // Computes a formula field of this list (the OnGetData of its formula fields).
  void GetFormulaData(tFormulaDataField* field);
  // The owner's class info, nullptr when there is none or the query fails.
  tClassInfo* GetOwnerClassInfo();
  void SetFieldText(uint32_t fieldID, const QString& text);

  tUserDataField* FindField(uint32_t fieldID) const;
  tUserDataField* FieldAt(int i) const { return static_cast<tUserDataField*>(At(i)); }

  tStreamable* Owner = nullptr;
  uint8_t OwnerMode = 0;

 private:
  tFormulaGetDataFn FormulaEvent();
};

// An object that carries user data. Subclasses have their own class IDs and write their own
// data around the list.
class tUserClass : public tStreamable {
 public:
  tUserClass();
  explicit tUserClass(LoadingTag t);
  ~tUserClass() override;

  bool IsModified() const override;
  void ClearModified() override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  int16_t SearchText(const QString& text, bool ignoreCase) override;
  bool IsUserClass() const override { return true; }
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  // Takes a copy of source's user data; nothing without source.
  virtual void Assign(const tUserClass* source);
  // Sets the user field captioned fieldName from text; nothing when there is none.
  void SetUserFieldText(const QString& fieldName, const QString& text);
  bool HasUserField(tFieldPath* path, int level) const;

  tUserData& UserData() const { return *UserData_; }

  // Aligns the list with the class info (the subclass is complete by now), then the defaults.
  void SetDefaultValues() override;

 private:
  std::unique_ptr<tUserData> UserData_;
};

// Registers 27009, 27028, 27031 and 27044.
void RegisterUserDataClasses();
