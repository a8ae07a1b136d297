#pragma once
// One open record-manager file: creates it when missing, opens and closes it, owns the
// position block, the record buffer and the key buffer of the current key, performs one
// operation at a time and turns failed statuses into EBtrieveException with German texts.
// It keeps begin- and end-of-file flags, saves and restores a record position, counts
// records through the file statistics and brackets work in transactions that nest for the
// whole process (only the outermost begin and end reach the record manager).
//
// Subclasses give the key lengths, the record length and the file layout. Because these
// are virtual, a file is made and opened in two steps: `tBtrieveDatei::Make<T>(...)`
// constructs a T and opens it.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <set>
#include <vector>

#include "base/stream/exceptions.h"
#include "platform/recordmanager/keylayout.h"

class tStreamable;

TALU_DECLARE_EXCEPTION(EBtrieveException)

class tBtrieveDatei {
 public:
  virtual ~tBtrieveDatei();
  tBtrieveDatei(const tBtrieveDatei&) = delete;
  tBtrieveDatei& operator=(const tBtrieveDatei&) = delete;

  // Constructs a T with the arguments and opens it (creating the file when missing).
  template <class T, class... Args>
  static std::unique_ptr<T> Make(Args&&... args) {
    std::unique_ptr<T> file(new T(std::forward<Args>(args)...));
    file->Open();
    return file;
  }

  // Virtual operations, in slot order.
  virtual uint8_t GetKeyLength(uint8_t KeyNo) const = 0;  // 0: no such key
  virtual uint16_t GetRecordLength() const = 0;
  virtual void CreateFile() = 0;
  virtual void SetKeyNumber(uint8_t KeyNo);
  virtual void CheckStatus();
  virtual void CreateKeyBuffer(const tStreamable* Object, std::vector<uint8_t>& Buffer, uint8_t& Length);
  virtual bool IsBOF() const { return AtBOF; }
  virtual bool IsEOF() const { return AtEOF; }

  // One call on this file: remembers Op, clears the BOF/EOF flags, keeps the status and
  // the returned length. Does not check the status. KeyLen is the size of the key buffer
  // (see BtrvCall); the form without it takes the file's own key buffer (KeyBuffer) or none.
  int16_t Execute(uint16_t Op, void* DataBuf, uint16_t& DataLen, void* KeyBuf, uint8_t KeyLen, int8_t KeyNum);
  int16_t Execute(uint16_t Op, void* DataBuf, uint16_t& DataLen, void* KeyBuf, int8_t KeyNum);
  // How many record-manager calls this file made so far.
  uint64_t GetCallCount() const { return CallCount; }

  // The name given at creation. (The record manager gets it zero-terminated; the zero is
  // not part of this text, so messages do not carry it.)
  const QString& GetFileName() const { return FileName; }
  QString GetStatusNumber() const { return QString::number(Status); }
  QString GetStatusText() const;
  QString GetOperationName() const;
  static QString GetStatusText(int16_t status, uint8_t keyNumber);
  static QString GetOperationName(uint16_t op);

  // Number of different values of key KeyNo, from the file statistics.
  uint32_t GetRecordCount(uint8_t KeyNo);
  bool IsEmpty(uint8_t KeyNo) { return GetRecordCount(KeyNo) == 0; }
  uint8_t* GetRecordBuffer() { return RecordBuffer.data(); }
  uint8_t* GetKeyBuffer() { return KeyBuffer.data(); }
  uint8_t GetKeyNumber() const { return KeyNumber; }
  int16_t GetStatus() const { return Status; }
  uint16_t GetOperation() const { return Operation; }
  uint16_t GetRecordLengthField() const { return RecordLength; }

  // Transactions shared by all files of the process; each returns the depth after the call.
  // An end whose commit fails raises and leaves the depth for the caller's abort to count
  // down; that abort then counts down without an error (the record manager has no
  // transaction left by then).
  int BeginTransaction(bool WithLocks);
  int EndTransaction();
  int AbortTransaction();
  static int GetTransactionDepth() { return TransactionDepth; }
  static bool IsTransactionAborted() { return TransactionAborted; }
  // Counts the record-manager transactions this process began (the outermost begins).
  static uint32_t GetTransactionSerial() { return TransactionSerial; }
  // The serial of the last transaction whose end the record manager confirmed (0: none).
  static uint32_t GetCommittedSerial() { return CommittedSerial; }

  void SavePosition();
  void RestorePosition();
  bool IsPositionValid() const { return PositionValid; }

  // The place of a walk on this file: the current key, its key buffer and the saved position
  // of the record its last step read. A read that is no step of the walk (a record by its
  // number, a control record, an index membership) takes the place before it and puts it back
  // after it, so the walk's next step goes on from its own record, found again from the saved
  // position, whatever was read in between.
  struct tWalkPlace {
    uint8_t KeyNumber = 0;
    std::vector<uint8_t> KeyBuffer;
    uint32_t SavedPosition = 0;
    bool PositionValid = false;
    uint8_t SavedKeyNumber = 0;
    uint64_t SavedAtCall = 0;
  };
  tWalkPlace GetWalkPlace() const;
  void SetWalkPlace(const tWalkPlace& Place);

  // Shows the damage of the record at Position once for this file (Detail names the record
  // and what is wrong with it); a damage met again, in a later walk too, is not shown again.
  void ReportDamagedOnce(uint32_t Position, const QString& Detail);

 protected:
  tBtrieveDatei(const QString& FileName, int8_t OpenMode);
  // Steps 2 to 4 of the creation: create when missing, open, select key 0, record buffer.
  void Open();
  void* PosBlockPtr() { return PosBlock.data(); }
  QByteArray EncodedFileName() const;  // the name in the file system's encoding

  // The segments of a key: (position from 1, length) each, in key order.
  using tKeySegments = std::vector<std::pair<uint16_t, uint16_t>>;
  // Part of the open, once the file is open: checks that the file stores the keys this class
  // builds its key buffers and values for (nothing here; see ExpectKeys).
  virtual void CheckKeyDefinitions() {}
  // The keys the file stores, by key number (from the file statistics); the number of values
  // of each key is kept in StoredKeyValues.
  std::map<uint8_t, tKeySegments> StoredKeys();
  std::map<uint8_t, uint32_t> StoredKeyValues;
  // Refuses the open as a damaged file (status 2; the message names the file and the key) when
  // a key of `Expected` is missing from `Stored` (StoredKeys) or stored with other segments.
  void ExpectKeys(const std::map<uint8_t, tKeySegments>& Expected, const std::map<uint8_t, tKeySegments>& Stored);
  // The segments of the key definitions in a create's layout (16-byte blocks; key number at 14).
  static std::map<uint8_t, tKeySegments> KeysOfLayout(const uint8_t* Blocks, size_t Count);
  // The definition of key KeyNo as the file was made with it, to compare key values in the
  // file's order; false when the file has none to give.
  virtual bool KeyDefinition(uint8_t KeyNo, platform::recordmanager::KeyDef& Key) const;
  // Key KeyNo of the segment blocks of a file or index definition (numbered by the blocks'
  // key-number bytes, or else in their order).
  static bool KeyOfLayout(const uint8_t* Blocks, size_t Size, bool NumbersFromLayout, uint8_t KeyNo,
                          platform::recordmanager::KeyDef& Key);
  // A status 2 (I/O error) for which the engine gave no words of its own is shown naming the
  // file: the files of the object database call it before raising.
  void NameFileOfIoError();
  // The record the last get left in the record buffer, as a damage report names it.
  virtual QString RecordAt(uint32_t Position) const;
  // The text of a damage report (Detail: the record and what is wrong with it).
  virtual QString DamageText(const QString& Detail) const;
  // One navigation step into the record buffer, Size bytes at most (Op: 0 first, 1 and 2 next,
  // 3 and 4 previous, 5 last); the status stays for the caller to check. A step goes on from
  // the saved position: from the entry that read it when no call on the file came since, else
  // from the place the record manager finds again from the record's own key value. A record
  // whose bytes carry another key value than its entry (a copy of another record, or an entry
  // naming another record) would there send the walk back to a place it passed and round again
  // without end. A step therefore takes only a record that lies beyond the one it went on from,
  // in the key's order and then by position; any other is reported once and stepped over
  // (going on from the entry, the record after it tells whether the one met or the one the
  // walk came from is out of place). So every walk ends. Answers the key value the step went on
  // from (empty for first and last).
  std::vector<uint8_t> NavigateStep(int Op, uint16_t Size, uint16_t& DataLen);
  // The position of the current record (operation 22); status and operation stay as they were.
  uint32_t CurrentPosition();

  std::array<uint8_t, 128> PosBlock{};
  uint8_t KeyNumber = 0;
  uint16_t RecordLength = 0;
  QString FileName;
  int8_t OpenMode = 0;
  int16_t Status = 0;
  uint16_t Operation = 0;
  uint64_t CallCount = 0;
  bool AtBOF = false;
  bool AtEOF = false;
  void* NoBuffer = nullptr;
  uint32_t SavedPosition = 0;
  bool PositionValid = false;
  uint8_t SavedKeyNumber = 0;
  uint64_t SavedAtCall = 0;  // the call count when the position was saved
  std::vector<uint8_t> RecordBuffer;
  std::vector<uint8_t> KeyBuffer;
  bool Opened = false;
  std::set<uint32_t> ReportedDamage;  // positions of the damaged records already shown

  static int TransactionDepth;
  static bool TransactionAborted;
  static uint32_t TransactionSerial;
  static uint32_t CommittedSerial;
};
