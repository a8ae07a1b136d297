#pragma once
// The index file of an object database ("<object file>.idx"): one 322-byte entry per object
// and index, two fixed keys (record number, index number) and one supplemental key per
// index definition, created by the record manager from the definition's key
// layout. Keeps the entries in step with the objects, builds a new index over all
// objects, finds entries by key values, walks an index and answers index membership.
#include <QString>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dataengine/btrievedatei.h"
#include "dataengine/objectdb/indexdefinition.h"

class tObjectDb;

// Progress of an index build: Kind 0 start (Count = number of objects, Text "Neuer Index
// wird erzeugt"), Kind 1 one object done (Count 1).
using tIndexProgress = std::function<void(int Kind, int32_t Count, const QString& Text)>;

class tIndexDb : public tBtrieveDatei {
 public:
  ~tIndexDb() override;

  uint8_t GetKeyLength(uint8_t KeyNo) const override;
  uint16_t GetRecordLength() const override { return kIndexEntrySize; }
  void CreateFile() override;
  // A status 2 without the engine's words names the file.
  void CheckStatus() override {
    NameFileOfIoError();
    tBtrieveDatei::CheckStatus();
  }
  // Takes the key number modulo 128, so an access path with bit 7 can be passed unchanged.
  void SetKeyNumber(uint8_t KeyNo) override;
  void CreateKeyBuffer(const tStreamable* Object, std::vector<uint8_t>& Buffer, uint8_t& Length) override;
  // At open: keys 0 and 1 as CreateFile makes them, and each index of the list that the file
  // stores as its definition gives it (the key buffers and values rely on it).
  void CheckKeyDefinitions() override;

  void InsertEntry(int Position, const tStreamable* Object);
  void InsertEntries(const tDbObject* Object, const std::bitset<256>& Done);
  void DeleteEntries(const tDbObject* Object);
  void DeleteEntriesOf(int32_t RecordNo);
  void UpdateEntries(const tDbObject* Object);
  const uint8_t* GetEntryBuffer() const { return RecordBuffer.data(); }
  int32_t EntryRecordNo() const { return dbimage::GetI32(RecordBuffer.data(), 0); }
  // Whether the record has an entry of the index that is the current key. Never raises.
  bool IsInIndex(int32_t RecordNo);
  // Positions on the first entry matching the values on the current key; a missing key
  // raises the record manager's error.
  void FindByKeys(int GetOp, const void* const* Values, int Count);
  void Navigate(int Op);
  // Creates and fills the index of a new definition (the list takes it). A failure leaves
  // neither the definition nor a supplemental key behind.
  void CreateIndex(std::unique_ptr<tIndexDefinition>&& Definition, tObjectDb& ObjectFile,
                   const tIndexProgress& Progress);

  tIndexList* GetIndexList() const { return IndexList.get(); }

  // Write marks: entries with record number 0 and index number 0 that name a record an
  // object-database write changes and the transaction that wrote them (Owner). Their index
  // flag bytes are 0, so they belong to no index. The current key stays selected.
  struct tWriteMarkOwner {
    uint64_t Process = 0;      // a number drawn once per process
    uint32_t Transaction = 0;  // the process's transaction serial
    bool operator==(const tWriteMarkOwner&) const = default;
  };
  void AddWriteMark(int32_t RecordNo, const tWriteMarkOwner& Owner);
  // The record numbers of the marks of other owners than Except (and Committed), and removing
  // the marks of other owners than Except.
  std::vector<int32_t> ReadWriteMarks(const tWriteMarkOwner& Except, const tWriteMarkOwner& Committed);
  std::vector<int32_t> ReadWriteMarks(const tWriteMarkOwner& Except) { return ReadWriteMarks(Except, Except); }
  void RemoveWriteMarks(const tWriteMarkOwner& Except);

  // The index file of the database file: "<database file>.idx", found in any case beside it
  // (FindCompanionAnyCase), so that a database copied from another system keeps its index.
  static QString FileNameFor(const QString& DatabaseFileName);

 protected:
  friend class tBtrieveDatei;
  tIndexDb(const QString& DatabaseFileName, std::unique_ptr<tIndexList> IndexList, int8_t OpenMode);
  // Keys 0 and 1 as the file was made, an index by its definition.
  bool KeyDefinition(uint8_t KeyNo, platform::recordmanager::KeyDef& Key) const override;
  QString RecordAt(uint32_t Position) const override;

 private:
  // Raises for an entry whose index number lies outside 10..68 (a damaged index file).
  void CheckEntryNumber() const;
  std::unique_ptr<tIndexList> IndexList;
};
