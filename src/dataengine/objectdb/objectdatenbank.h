#pragma once
// The object database: tDbObject objects of any registered class in one record-manager file
// (the object file) and their additional indexes in the index file.
//
// A write (insert, update, delete) changes both files in one record-manager transaction, but
// the record manager commits the two files one after the other, in the order of their first
// write. Every write therefore writes the index file first: it settles the write marks that
// earlier transactions left there and marks the record it is about to change
// (tIndexDb::AddWriteMark), so the index file commits first and the object file last. The
// object file is the authority: when its commit fails, or the process dies between the two
// commits, the index file holds the marks, and the marked records' index entries are made to
// match the object file again (SettleWriteMarks): at once after a failed end when possible,
// else at the next write or opening of the database. So a write is stored whole or, in both
// files, not at all. Marks stay after a write until the next write or opening settles them;
// settling a record whose entries already match writes nothing but the removal of its marks.
//
// An object is stored as its stream image (class id, then the object's stored form). The
// first 133 bytes are the fixed part of a variable-length record, so that the file's four
// keys lie on header fields (0 record number, 1 owner number, 2 class-info id and number,
// 3 control number); the rest is the variable part, written and read in chunks of at most
// BufferLimit bytes.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "base/stream/tvstream.h"
#include "dataengine/btrievedatei.h"
#include "dataengine/objectdb/dbobject.h"
#include "dataengine/objectdb/dbusers.h"
#include "dataengine/objectdb/indexdb.h"
#include "dataengine/objectdb/indexdefinition.h"

// A memory stream whose first 133 bytes are the record image. Short strings are not
// converted (records keep the Windows code page); every write keeps the image's stored
// length (offset 77) at the stream's size.
class tDBMemoryStream : public tTVMemoryStream {
 public:
  tDBMemoryStream();
  int32_t Write(const void* buffer, int32_t count) override;
  void Reset();
  // Copies the 133 bytes of Image into the stream.
  void SetRecord(const uint8_t* Image);
  // Position 0, status 0, size := stored length (the bytes must have been read in).
  void PrepareRead();
  void GetRecord(uint8_t* Image) const;
  uint32_t GetStoredLength() const;
  uint8_t* GetImage() { return Memory(); }
  uint8_t* GetTailAddress() { return Memory() + kRecordImageSize; }
  // Fills a shorter image with zeros up to the 133 bytes of the fixed record.
  void PadRecord();
};

class tObjectDatenbank;

// The object file.
class tObjectDb : public tBtrieveDatei {
 public:
  uint8_t GetKeyLength(uint8_t KeyNo) const override;
  uint16_t GetRecordLength() const override { return kRecordImageSize; }
  void CreateFile() override;
  // Status 22 (the record is longer than its fixed part) is success.
  void CheckStatus() override;
  void CreateKeyBuffer(const tStreamable* Object, std::vector<uint8_t>& Buffer, uint8_t& Length) override;
  // At open: keys 0 to 3 stored as CreateFile makes them (the key buffers and values rely on it).
  void CheckKeyDefinitions() override;

  // GetOp: 0 equal, 1 greater, 2 greater or equal, 3 less, 4 less or equal, 5 first,
  // other last. Key holds at least the current key's length; the found key is copied back.
  std::unique_ptr<tDbObject> FindObject(int GetOp, void* Key);
  bool KeyExists(int GetOp, void* Key);
  // Op: 0 first, 1 next, 2 next with the same key, 3 previous, 4 previous with the same
  // key, 5 last.
  std::unique_ptr<tDbObject> Navigate(int Op);
  // The record after the one the last get read, in the current key's entries (a walk that
  // made no other get on the file since); nothing at the end.
  std::unique_ptr<tDbObject> NextObject();
  // The highest valid record number stored + 1 (1 for none); numbers run from 1 to
  // kHighestRecordNumber. Raises, naming the file, when none is left or the key answers a
  // number that is not valid (a damaged file).
  int32_t NextRecordNumber();
  static constexpr int32_t kHighestRecordNumber = 0x7FFFFFFF;
  // The object with that record number, or nothing; the current key, its buffer and the
  // saved position stay as they were, so a walk goes on undisturbed.
  std::unique_ptr<tDbObject> ReadByRecordNo(int32_t RecordNo);

  // Written, when given, receives the bytes stored (fixed part and variable part). The first
  // attempt takes FirstNumber when it is given, a number NextRecordNumber gave just before.
  void InsertObject(tDbObject* Object, bool SetStamps, QByteArray* Written = nullptr, int32_t FirstNumber = 0);
  void InsertControl(tDbObject* Control);
  // Whether the object's stored form now would be exactly Written (what InsertObject stored).
  static bool StoresAs(tDbObject* Object, const QByteArray& Written);

  // Answers false, writing nothing, when OnlyIfUnchanged and the stored change stamp
  // differs from the object's.
  bool UpdateObject(tDbObject* Object, bool SetChangeStamp, bool OnlyIfUnchanged);
  // Whether the stored change stamp differs from the object's (the record must exist).
  bool StoredStampDiffers(const tDbObject* Object);
  void DeleteObject(tDbObject* Object);

  std::unique_ptr<tDbObject> ReadControlObject(int32_t ControlNo);
  void WriteControlObject(tDbObject* Control);
  std::unique_ptr<tIndexList> ReadIndexList();
  // A list whose record cannot be read is written anew over that record.
  void WriteIndexList(const tIndexList* IndexList);
  // The position of the control record key 3 names with that number, 0 for none (its bytes
  // need not be readable as an object).
  uint32_t ControlPosition(int32_t ControlNo);
  // How many of the control records key 3 names at the open (file statistics) cannot be read:
  // records moved to another row or gone while their entries stay. 0 for a whole file.
  int32_t UnreadableControls();

  bool LockRecord(uint32_t Position);
  bool IsObjectChanged(const tDbObject* Object);
  bool IsChangedSince(int32_t RecordNo, const uint8_t* Stamp);

  void ReadObject(tDBMemoryStream* Stream);
  void WriteObject(tDBMemoryStream* Stream);

  tObjectDatenbank* GetDatabase() const { return Database; }

 protected:
  friend class tBtrieveDatei;
  tObjectDb(const QString& FileName, tObjectDatenbank* Database, int8_t OpenMode);
  bool KeyDefinition(uint8_t KeyNo, platform::recordmanager::KeyDef& Key) const override;
  QString RecordAt(uint32_t Position) const override;
  QString DamageText(const QString& Detail) const override;

 private:
  // Reads the object whose fixed part the last get left in the record buffer.
  std::unique_ptr<tDbObject> ReadCurrent();
  // The object a get found (Length bytes read), with its position saved; nothing at either end.
  std::unique_ptr<tDbObject> ReadFound(uint16_t Length);
  // Get direct at a record position with the current key into the record buffer.
  void GetDirect(uint32_t Position);
  // Writes the stream's bytes from From to its end onto the current record, in chunks.
  void WriteFrom(tDBMemoryStream* Stream, uint32_t From);
  [[noreturn]] void RaiseDamaged(const QString& detail) const;
  // Raises a failed write or a damage that the message must place: the database, the file and
  // what is wrong, after the record manager's status when one failed.
  [[noreturn]] void RaiseWithFile(const QString& detail) const;
  // How many record numbers an insert tries before it gives up (see InsertObject).
  static constexpr int kInsertAttempts = 8;
  QString DatabaseName() const;

  tObjectDatenbank* Database = nullptr;  // not owned
};

class tObjectDatenbank {
 public:
  // Constructs a T and opens it (CreateDefaultIndex is virtual, so opening is a second step).
  template <class T, class... Args>
  static std::unique_ptr<T> Make(Args&&... args) {
    std::unique_ptr<T> db(new T(std::forward<Args>(args)...));
    db->Open();
    return db;
  }
  static std::unique_ptr<tObjectDatenbank> Create(const QString& FileName, const QString& Name, int8_t OpenMode) {
    return Make<tObjectDatenbank>(FileName, Name, OpenMode);
  }
  virtual ~tObjectDatenbank();
  tObjectDatenbank(const tObjectDatenbank&) = delete;
  tObjectDatenbank& operator=(const tObjectDatenbank&) = delete;

  virtual void CreateDefaultIndex() {}
  virtual void CheckWritable();

  void SetIndex(uint8_t Path);
  bool IsObjectPath() const { return (AccessPath & 0x80) == 0; }
  std::unique_ptr<tDbObject> GetObject(int32_t RecordNo, bool CheckIndex);
  // Values: one per key item (Count + 1 of them); on an object-file path the first points
  // at the key's bytes, on an index path text items take a QString.
  std::unique_ptr<tDbObject> FindObject(int GetOp, const void* const* Values, int Count);
  std::unique_ptr<tDbObject> Navigate(int Op);
  // The record after the one the last get read, in the current key's entries (a walk that
  // made no other get on the file since); nothing at the end.
  std::unique_ptr<tDbObject> NextObject();
  void InsertObject(tDbObject* Object, bool SetStamps);
  // False when OnlyIfUnchanged and someone changed the record meanwhile: nothing written.
  bool UpdateObject(tDbObject* Object, bool SetChangeStamp, bool OnlyIfUnchanged);
  void DeleteObject(tDbObject* Object);
  void CreateIndex(std::unique_ptr<tIndexDefinition>&& Definition, const tIndexProgress& Progress = {});
  void GetName(QString& S) const { S = Name; }
  const QString& GetName() const { return Name; }
  int BeginTransaction() { return ObjectFile->BeginTransaction(true); }
  int EndTransaction() { return ObjectFile->EndTransaction(); }
  int AbortTransaction() { return ObjectFile->AbortTransaction(); }
  tIndexList* GetIndexList() const { return IndexFile->GetIndexList(); }
  tIndexDefinition* GetCurrentIndexDefinition() const;
  // 0 locked (also when already held), 1 not stored yet, 2 refused.
  int LockObject(tDbObject* Object);
  bool IsObjectChanged(tDbObject* Object);
  bool IsChangedSince(int32_t RecordNo, const uint8_t* Stamp) { return ObjectFile->IsChangedSince(RecordNo, Stamp); }

  // Whether the open found a damaged control record (shown once, naming the file): the
  // database is read as far as it is whole; the user list and the user's information are then
  // not written, so that no other user's record is overwritten.
  bool HasDamagedControls() const { return ControlsDamaged; }

  tObjectDb& GetObjectFile() { return *ObjectFile; }
  tIndexDb& GetIndexFile() { return *IndexFile; }
  uint8_t GetAccessPath() const { return AccessPath; }
  int32_t GetUserNumber() const { return UserNumber; }
  int32_t GetLockedRecordNo() const { return LockedRecordNo; }
  tDBObjectUserInfo* GetUserInfo() const { return UserInfo.get(); }
  int8_t GetOpenMode() const { return OpenMode; }

 protected:
  tObjectDatenbank(const QString& FileName, const QString& Name, int8_t OpenMode);
  // Opens both files, creates the default indexes and registers the current user.
  void Open();

  std::unique_ptr<tObjectDb> ObjectFile;
  std::unique_ptr<tIndexDb> IndexFile;
  uint8_t AccessPath = 0;
  QString FileName;
  QString Name;
  int32_t LockedRecordNo = 0;
  int32_t UserNumber = 0;
  std::unique_ptr<tDBObjectUserInfo> UserInfo;
  int8_t OpenMode = 0;

 private:
  // The transaction serial in which SettleWriteMarks last left no marks of other owners.
  uint32_t MarksSettledIn = 0;
  bool ControlsDamaged = false;
  // Shows the damage of a control record once per opening: the database, the file and Detail.
  void ReportControlDamage(const QString& Detail);
  // The control record with that number; a damaged one is reported and answers nothing.
  std::unique_ptr<tDbObject> ReadControlChecked(int32_t ControlNo);
  // What is wrong, from the message of a damaged record of the object file.
  QString DamageDetail(const QString& Message) const;
  std::unique_ptr<tDbObject> ObjectByRecordNo(int32_t RecordNo);
  // Brings the index entries of every record marked by an earlier transaction in line with
  // the object file and removes those marks. The first step of every write; a no-op for the
  // later writes of a transaction that settled already. The marks of this process's last
  // transaction whose end the record manager confirmed are removed without reading their
  // records: both files hold that transaction whole.
  void SettleWriteMarks();
  // SettleWriteMarks in a transaction of its own; a failure leaves the marks for later.
  void SettleWriteMarksNow() noexcept;
  // Aborts after a failed write without hiding its error; after a failed end the marks are
  // settled at once.
  void AbortWrite(bool Ending) noexcept;
};

// Registers the object-database classes: 27008, 27012 to 27016, 27019, 27020, 27022 to 27027.
void RegisterObjectDbClasses();
