/*
 * Keeps the object database's user bookkeeping: a name-to-number user list stored as control
 * record 2, and per-user records holding that user's marks on records plus a flag and four
 * numbers. Users get a number the first time their name is seen, counting up from
 * kFirstDBUserNumber, and are looked up by name through index 1. Marks sort by record number, by
 * Number2 or by record key through the database's current index definition, so the mark collection
 * needs its database. The user info record hands the database on whenever it is set or loaded.
 * Loading either collection rejects items of any other class with a read error.
 */
#include "dataengine/objectdb/dbusers.h"

#include <cstring>

#include "base/collections/itemcollection.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "dataengine/objectdb/indexdefinition.h"
#include "dataengine/objectdb/objectdatenbank.h"

// ---------------------------------------------------------------- users

void tDBUser::Store(tTVStream& s) const {
  s.WriteStr(Name);
  s.WriteI32(Number);
}

void tDBUser::Load(tTVStream& s) {
  Name = s.ReadStr();
  Number = s.ReadI32();
}

// Index 1 compares names uppercased with German rules and converted to the ANSI code page, byte by
// byte as unsigned bytes, and the shorter name sorts first on a tie. For example, "Meier" equals
// "MEIER", and "Mei" comes before "Meier".
int tDBUserList::compare(const void* const& k1, const void* const& k2) const {
  if (IndexNr() != 1) return tMultiIndexCollection::compare(k1, k2);
  const QByteArray a = UnicodeToAnsi(UpperCaseGerman(static_cast<const tDBUser*>(k1)->Name));
  const QByteArray b = UnicodeToAnsi(UpperCaseGerman(static_cast<const tDBUser*>(k2)->Name));
  const int c = std::memcmp(a.constData(), b.constData(), static_cast<size_t>(std::min(a.size(), b.size())));
  if (c != 0) return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The check stops at the first error; index 1 is selected only after a clean load.
void tDBUserList::Load(tTVStream& s) {
  tMultiIndexCollection::Load(s);
  for (int i = 0; s.GetStatus() == 0 && i < Count(); ++i)
    if (!dynamic_cast<tDBUser*>(At(i))) s.SetError(streamstatus::ReadError, At(i) ? At(i)->GetClassID() : 0);
  if (s.GetStatus() == 0) SetIndexNr(1);
}

// Switches the list to index 1 as a side effect; an unknown name returns 0.
int32_t FindUserNumber(tDBUserList& Users, const QString& Name) {
  Users.SetIndexNr(1);
  const tDBUser key(Name, 0);
  int i = 0;
  if (!Users.search(&key, i)) return 0;
  return Users.User(i)->Number;
}

int32_t AddUser(tDBUserList& Users, const QString& Name) {
  Users.SetIndexNr(1);
  const tDBUser key(Name, 0);
  int i = 0;
  if (Users.search(&key, i)) return Users.User(i)->Number;
  // Example: with 3 users stored, the new user gets kFirstDBUserNumber + 3.
  const int32_t number = Users.Count() + kFirstDBUserNumber;
  Users.Insert(std::unique_ptr<tStreamable>(MakeStreamable<tDBUser>(Name, number).release()));
  return number;
}

tDbObjectUserList::tDbObjectUserList() : tDBControlObject(2), Users(std::make_unique<tDBUserList>(10, 10)) {}

tDbObjectUserList::tDbObjectUserList(LoadingTag t) : tDBControlObject(t) {}

tDbObjectUserList::~tDbObjectUserList() = default;

void tDbObjectUserList::Store(tTVStream& s) const {
  tDbObject::Store(s);
  s.Put(Users.get());
}

void tDbObjectUserList::Load(tTVStream& s) {
  tDbObject::Load(s);
  // The old list is dropped before reading; if nothing usable is read, an empty list replaces it,
  // so Users is never null after Load.
  Users.reset();
  if (s.GetStatus() == 0) {
    std::unique_ptr<tStreamable> o = s.Get();
    if (auto* l = dynamic_cast<tDBUserList*>(o.get())) {
      o.release();
      Users.reset(l);
    } else if (o) {
      s.SetError(streamstatus::ReadError, o->GetClassID());
    }
  }
  if (!Users) Users = std::make_unique<tDBUserList>(10, 10);
}

// Adding a user marks this record modified so that the new number gets written.
int32_t tDbObjectUserList::GetUserNumber(const QString& Name) {
  int32_t n = FindUserNumber(*Users, Name);
  if (n == 0) {
    n = AddUser(*Users, Name);
    SetModified(true);
  }
  return n;
}

// ---------------------------------------------------------------- marks

void tDBMarkItem::Store(tTVStream& s) const {
  s.WriteI32(RecordNumber);
  s.WriteI32(Number2);
  s.Write(Stamp, kStampSize);
}

void tDBMarkItem::Load(tTVStream& s) {
  RecordNumber = s.ReadI32();
  Number2 = s.ReadI32();
  // A short read of the stamp sets a read error only when the stream has none yet.
  if (s.Read(Stamp, kStampSize) != kStampSize && s.GetStatus() == 0) s.SetError(streamstatus::ReadError, GetClassID());
}

tDBMarkierungen::tDBMarkierungen() : tMultiIndexCollection(20, 20) {
  Duplicates = 1;
  SetIndexNr(1);
}

int tDBMarkierungen::compare(const void* const& k1, const void* const& k2) const {
  const auto* a = static_cast<const tDBMarkItem*>(k1);
  const auto* b = static_cast<const tDBMarkItem*>(k2);
  auto sign = [](int32_t x, int32_t y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (IndexNr()) {
    case 1: return sign(a->RecordNumber, b->RecordNumber);
    case 2: return sign(a->Number2, b->Number2);
    case 3: {
      // Without a database or current index definition, all marks compare equal. A key shorter
      // than the key parts orders by key length instead of being compared.
      const tIndexDefinition* d = Database ? Database->GetCurrentIndexDefinition() : nullptr;
      if (!d) return 0;
      const size_t need = static_cast<size_t>(d->KeyPartsLength());
      if (a->Key.size() < need || b->Key.size() < need) return sign(int32_t(a->Key.size()), int32_t(b->Key.size()));
      return d->CompareKeys(a->Key.data(), b->Key.data());
    }
    default: return tMultiIndexCollection::compare(k1, k2);
  }
}

void tDBMarkierungen::Load(tTVStream& s) {
  tMultiIndexCollection::Load(s);
  for (int i = 0; s.GetStatus() == 0 && i < Count(); ++i)
    if (!dynamic_cast<tDBMarkItem*>(At(i))) s.SetError(streamstatus::ReadError, At(i) ? At(i)->GetClassID() : 0);
  if (s.GetStatus() == 0) SetIndexNr(1);
}

tDBObjectUserInfo::tDBObjectUserInfo(int32_t UserNumber, tObjectDatenbank* db)
    : tDBControlObject(UserNumber), Marks(std::make_unique<tDBMarkierungen>()) {
  SetDatenbank(db);
}

tDBObjectUserInfo::tDBObjectUserInfo(LoadingTag t) : tDBControlObject(t) {}

tDBObjectUserInfo::~tDBObjectUserInfo() = default;

void tDBObjectUserInfo::Store(tTVStream& s) const {
  tDbObject::Store(s);
  s.Put(Marks.get());
  s.WriteU8(UserFlag);
  s.WriteI32(Values1);
  s.WriteI32(Values2);
  s.WriteI32(Values3);
  s.WriteI32(Values4);
}

void tDBObjectUserInfo::Load(tTVStream& s) {
  tDbObject::Load(s);
  Marks.reset();
  if (s.GetStatus() == 0) {
    std::unique_ptr<tStreamable> o = s.Get();
    if (auto* m = dynamic_cast<tDBMarkierungen*>(o.get())) {
      o.release();
      Marks.reset(m);
    } else if (o && o->GetClassID() != kSortedItemCollectionClassID) {
      s.SetError(streamstatus::ReadError, o->GetClassID());
    }
    // Marks of the older layout (a plain sorted number collection) are dropped.
  }
  if (!Marks) Marks = std::make_unique<tDBMarkierungen>();
  // Set after every load, since index 3 of the marks compares through the database.
  Marks->Database = Database;
  UserFlag = s.ReadU8();
  Values1 = s.ReadI32();
  Values2 = s.ReadI32();
  Values3 = s.ReadI32();
  Values4 = s.ReadI32();
}

// Changed marks alone also count as a modification, so the record gets saved.
bool tDBObjectUserInfo::IsModified() const { return tDbObject::IsModified() || (Marks && Marks->IsModified()); }

void tDBObjectUserInfo::SetDatenbank(tObjectDatenbank* db) {
  tDbObject::SetDatenbank(db);
  if (Marks) Marks->Database = db;
}

// Under index 1, a binary search finds each mark of the record until none is left. Under the other
// indexes the list is not ordered by record number, so it is scanned backwards, and removing an
// item never skips the next one. The record is marked modified even when no mark matched.
void tDBObjectUserInfo::RemoveMarks(const tDbObject* Object) {
  if (!Object || !Marks) return;
  const int32_t no = Object->GetRecordNo();
  if (Marks->IndexNr() == 1) {
    tDBMarkItem key;
    key.RecordNumber = no;
    int i = 0;
    while (Marks->search(&key, i)) Marks->AtFree(i);
  } else {
    for (int i = Marks->Count() - 1; i >= 0; --i)
      if (Marks->Mark(i)->RecordNumber == no) Marks->AtFree(i);
  }
  SetModified(true);
}

// Registers the stream classes of the users, the user list, the user info record, its owning
// control record, the mark items and the mark collection.
void RegisterDBUserClasses() {
  RegisterStreamClass({kDBUserClassID, &CreateFromStream<tDBUser>});
  RegisterStreamClass({kDBUserListClassID, &CreateFromStream<tDBUserList>});
  RegisterStreamClass({kDBObjectUserInfoClassID, &CreateFromStream<tDBObjectUserInfo>});
  RegisterStreamClass({kDbObjectUserListClassID, &CreateFromStream<tDbObjectUserList>});
  RegisterStreamClass({kDBMarkItemClassID, &CreateFromStream<tDBMarkItem>});
  RegisterStreamClass({kDBMarkierungenClassID, &CreateFromStream<tDBMarkierungen>});
}
