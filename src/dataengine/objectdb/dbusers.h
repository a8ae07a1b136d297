#pragma once
// The users of an object database and their marks. The database keeps, as control records,
// the list that gives every user name a database-specific number (from 256 on) and one
// information record per user with the user's marked records.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/collections/collection.h"
#include "dataengine/objectdb/dbobject.h"

inline constexpr uint16_t kDBUserClassID = 27022;
inline constexpr uint16_t kDBUserListClassID = 27023;
inline constexpr uint16_t kDBObjectUserInfoClassID = 27024;
inline constexpr uint16_t kDbObjectUserListClassID = 27025;
inline constexpr uint16_t kDBMarkItemClassID = 27026;
inline constexpr uint16_t kDBMarkierungenClassID = 27027;
inline constexpr int32_t kFirstDBUserNumber = 256;

class tDBUser : public tStreamable {
 public:
  tDBUser(const QString& Name, int32_t Number) : Name(Name.left(255)), Number(Number) {}
  explicit tDBUser(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kDBUserClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void SetName(const QString& n) { Name = n.left(255); }

  QString Name;
  int32_t Number = 0;
};

// Users; index 1 sorts by the names in German upper case, compared byte by byte.
class tDBUserList : public tMultiIndexCollection {
 public:
  tDBUserList(int aLimit, int aDelta) : tMultiIndexCollection(aLimit, aDelta) {}
  explicit tDBUserList(LoadingTag t) : tMultiIndexCollection(t) {}
  uint16_t GetClassID() const override { return kDBUserListClassID; }
  int GetMaxIndexNr() const override { return 1; }
  int compare(const void* const& k1, const void* const& k2) const override;
  void Load(tTVStream& s) override;
  tDBUser* User(int i) const { return static_cast<tDBUser*>(At(i)); }
};

// The number of the user, 0 when absent.
int32_t FindUserNumber(tDBUserList& Users, const QString& Name);
// The user's number, adding the user (Count + 256) when new.
int32_t AddUser(tDBUserList& Users, const QString& Name);

// Control record 2: the user list.
class tDbObjectUserList : public tDBControlObject {
 public:
  tDbObjectUserList();
  explicit tDbObjectUserList(LoadingTag t);
  ~tDbObjectUserList() override;
  uint16_t GetClassID() const override { return kDbObjectUserListClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // The user's number; a new user is added and the list flagged as modified.
  int32_t GetUserNumber(const QString& Name);

  std::unique_ptr<tDBUserList> Users;
};

class tDBMarkItem : public tStreamable {
 public:
  tDBMarkItem() = default;
  explicit tDBMarkItem(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kDBMarkItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  int32_t RecordNumber = 0;
  int32_t Number2 = 0;
  uint8_t Stamp[kStampSize] = {};
  std::vector<uint8_t> Key;  // a key of the current index; not stored
};

class tObjectDatenbank;

// Marks; index 1 by record number, 2 by the second number, 3 by the key of the database's
// current index. Duplicates allowed.
class tDBMarkierungen : public tMultiIndexCollection {
 public:
  tDBMarkierungen();
  explicit tDBMarkierungen(LoadingTag t) : tMultiIndexCollection(t) {}
  uint16_t GetClassID() const override { return kDBMarkierungenClassID; }
  int GetMaxIndexNr() const override { return 3; }
  int compare(const void* const& k1, const void* const& k2) const override;
  void Load(tTVStream& s) override;
  tDBMarkItem* Mark(int i) const { return static_cast<tDBMarkItem*>(At(i)); }

  tObjectDatenbank* Database = nullptr;  // not owned, not stored
};

// A user's information record (control number = the user's number).
class tDBObjectUserInfo : public tDBControlObject {
 public:
  tDBObjectUserInfo(int32_t UserNumber, tObjectDatenbank* Database);
  explicit tDBObjectUserInfo(LoadingTag t);
  ~tDBObjectUserInfo() override;
  uint16_t GetClassID() const override { return kDBObjectUserInfoClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override;
  void SetDatenbank(tObjectDatenbank* Database) override;
  // Removes every mark of the object's record.
  void RemoveMarks(const tDbObject* Object);

  std::unique_ptr<tDBMarkierungen> Marks;
  uint8_t UserFlag = 0;
  int32_t Values1 = 0, Values2 = 0, Values3 = 0, Values4 = 0;
};

// Registers 27022 to 27027.
void RegisterDBUserClasses();
