#pragma once
// Class information: the field descriptions of one class together with its class ID and
// caption, and the list of the class information of all form-capable classes that the
// data-description dictionary keeps and merges with the user's stored definitions.
//
// A tClassInfo owns its field descriptions. It keeps them sorted by one of two keys:
// index 2 by field ID (class half first, then field number, both unsigned), index 1 by the
// caption in German upper case compared byte by byte; the look-ups switch the index they need.

#include <QString>
#include <cstdint>
#include <memory>

#include "base/fields/classfield.h"
#include "base/collections/collection.h"

inline constexpr uint16_t kClassInfoOldClassID = 27002;
inline constexpr uint16_t kClassInfoListClassID = 27007;
inline constexpr uint16_t kClassInfoClassID = 27021;

// Program fields use numbers up to this one; user-defined fields take the numbers above.
inline constexpr uint16_t kMaxProgramFieldNr = 32767;

// The sub-object or linked field descriptions of a class, one per sub-class ID. Refers to
// descriptions owned by the class information; frees nothing.
class tClassFieldList : public tSortedWordRefCollection {
 public:
  tClassFieldList() : tSortedWordRefCollection(5, 5) {}
  const void* KeyOf(const tStreamable* item) const override;
  tClassClassField* FieldAt(int i) const { return static_cast<tClassClassField*>(At(i)); }
};

class tClassInfo : public tMultiIndexCollection {
 public:
  tClassInfo(uint16_t classID, const QString& name, bool isUserClass);
  explicit tClassInfo(LoadingTag t);
  ~tClassInfo() override;

  uint16_t GetClassID() const override { return kClassInfoClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void LoadOld(tTVStream& s);

  int GetMaxIndexNr() const override { return 2; }
  int compare(const void* const& k1, const void* const& k2) const override;
  const void* KeyOf(const tStreamable* item) const override;

  bool IsUserClass() const override { return false; }
  // 0: no data-link handler; the database class information answers its handler's ID.
  virtual uint16_t GetDataLinkHandlerID() const { return 0; }

  QString GetName() const { return Name; }
  void SetName(const QString& s) { Name = s.left(255); }
  tBasicClassField* FieldAt(int i) const { return static_cast<tBasicClassField*>(At(i)); }

  // Inserts F (the field-ID index is current afterwards); data type 1 also into
  // SubObjectFields, a linked field of one object also into LinkFields. False when a field
  // with the same field ID is already there; F is then freed.
  bool AddField(std::unique_ptr<tBasicClassField> f);
  tBasicClassField* FindFieldByID(uint32_t id);
  tBasicClassField* FindFieldByName(const QString& name);
  bool HasFieldWithPrefix(const QString& prefix);
  uint16_t GetMaxFieldNr();
  bool HasLinkDependants(tFieldPath* path);
  // Brings the program's descriptions in line with those stored in the dictionary.
  void MergeFields(tClassInfo& stored);

  tClassFieldList& SubObjectFields() { return *SubObjectFields_; }
  tClassFieldList& LinkFields() { return *LinkFields_; }

  uint16_t ClassID = 0;
  uint16_t OrigClassID = 0;  // the class ID given at creation; not stored
  QString Name;
  uint8_t IsUserClassFlag = 0;
  uint8_t Added = 0;
  uint16_t MaxFieldNr = kMaxProgramFieldNr;

 protected:
  // Copies this class information through a stream into target (made by the loading
  // constructor); Clone of subclasses that are stored under 27021 uses it.
  void CopyInto(tClassInfo& target) const;

 private:
  void UpdateMaxFieldNr();
  void DropForeignItems();
  void RebuildHelperLists();
  void ListField(tBasicClassField* f);

  std::unique_ptr<tClassFieldList> SubObjectFields_;
  std::unique_ptr<tClassFieldList> LinkFields_;
};

// A user-defined class; stored as 27021 like every class information. Its copies stay
// user classes.
class tUserClassInfo : public tClassInfo {
 public:
  using tClassInfo::tClassInfo;
  bool IsUserClass() const override { return true; }
  std::unique_ptr<tStreamable> Clone() const override;
};

// The class information of all classes, sorted by ClassID.
class tClassInfoList : public tSortedWordCollection {
 public:
  tClassInfoList() : tSortedWordCollection(5, 5) {}
  explicit tClassInfoList(LoadingTag t) : tSortedWordCollection(t) {}

  uint16_t GetClassID() const override { return kClassInfoListClassID; }
  const void* KeyOf(const tStreamable* item) const override;

  // The class information at i; nullptr for an item of another class.
  tClassInfo* InfoAt(int i) const { return AtAs<tClassInfo>(i); }
  tClassInfo* FindClassInfo(uint16_t classID) const;
  void Merge(const tClassInfoList& source);
};

// The class dictionary as the stored objects see it (installed by the data-description
// engine; absent while no dictionary exists).
class tClassDictionaryAccess {
 public:
  virtual ~tClassDictionaryAccess() = default;
  virtual tClassInfo* FindClassInfo(uint16_t classInfoId) = 0;
};
void SetClassDictionaryAccess(tClassDictionaryAccess* access);
tClassDictionaryAccess* ClassDictionaryAccess();

// Registers 27002 and 27021. The list's ID 27007 belongs to the dictionary's unit, which
// registers it with RegisterClassInfoListClass.
void RegisterClassInfoClasses();
void RegisterClassInfoListClass();
