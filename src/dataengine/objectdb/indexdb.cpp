/*
 * Keeps the index file's entries in step with the object file through the record manager. Each
 * entry is a kIndexEntrySize-byte record with the record number at offset 0, the index number at
 * offset 4, and key parts built by the index list. Keys 0 and 1 come from one fixed layout, which
 * is used both to create the file and to describe it. Each index number gets a supplemental key
 * made from its definition's key spec. Updates walk a record's entries on key 0 and then add
 * entries for indexes it has none in, while index creation registers the definition, clears
 * leftovers, creates the key and fills it inside a transaction. Methods that switch to key 0 or 1
 * for their own walk set the caller's key number back on their normal path.
 */
#include "dataengine/objectdb/indexdb.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "base/text/fileroutines.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "dataengine/recordmanageraccess.h"
#include "platform/recordmanager/recordmanager.h"

namespace rm = platform::recordmanager;

namespace {
// Maps the caller's operation numbers 0 to 5 onto record-manager get operations; any other value,
// negative ones included, becomes get-last.
uint16_t GetOpCode(int GetOp) {
  switch (GetOp) {
    case 0: return rm::opGetEqual;
    case 1: return rm::opGetGreater;
    case 2: return rm::opGetGreaterOrEqual;
    case 3: return rm::opGetLess;
    case 4: return rm::opGetLessOrEqual;
    case 5: return rm::opGetFirst;
    default: return rm::opGetLast;
  }
}
}  // namespace

tIndexDb::tIndexDb(const QString& DatabaseFileName, std::unique_ptr<tIndexList> list, int8_t openMode)
    : tBtrieveDatei(FileNameFor(DatabaseFileName), openMode), IndexList(std::move(list)) {
  // A null list becomes an empty one, so every method can use IndexList without a check.
  if (!IndexList) IndexList = MakeStreamable<tIndexList>();
}

QString tIndexDb::FileNameFor(const QString& DatabaseFileName) {
  return FindCompanionAnyCase(DatabaseFileName, QStringLiteral(".idx"));
}

tIndexDb::~tIndexDb() = default;

uint8_t tIndexDb::GetKeyLength(uint8_t KeyNo) const {
  // Key 0 is the 4-byte record number and key 1 the 2-byte index number; an index number in range
  // gets its definition's KeyLength, and 0 stands for an unknown key or a length that does not fit
  // a byte.
  if (KeyNo == 0) return 4;
  if (KeyNo == 1) return 2;
  if (KeyNo >= kMinIndexNumber && KeyNo <= kMaxIndexNumber) {
    const int n = IndexList->KeyLength(KeyNo);
    return n <= 255 ? static_cast<uint8_t>(n) : 0;
  }
  return 0;
}

// Example: 138 and 10 both select key 10.
void tIndexDb::SetKeyNumber(uint8_t KeyNo) { tBtrieveDatei::SetKeyNumber(KeyNo % 128); }

namespace {
// The file definition: the file part, then key 0 (record number) and key 1 (index number).
std::vector<uint8_t> IndexFileLayout() {
  // A 16-byte file part followed by two 16-byte key blocks, 48 bytes in all.
  std::vector<uint8_t> layout(48, 0);
  dbimage::SetU16(layout.data(), 0, kIndexEntrySize);
  dbimage::SetU16(layout.data(), 2, 4096);
  dbimage::SetU16(layout.data(), 4, 2);
  dbimage::SetU16(layout.data(), 10, 0x0528);
  // Positions are 1-based: key 0 at position 1 with length 4 covers entry bytes 0..3 (record
  // number), and key 1 at position 5 with length 2 covers bytes 4..5 (index number); byte 14 of a
  // block carries the key number.
  auto key = [&](int i, uint16_t pos, uint16_t len, uint8_t number) {
    uint8_t* b = layout.data() + 16 + 16 * i;
    dbimage::SetU16(b, 0, pos);
    dbimage::SetU16(b, 2, len);
    dbimage::SetU16(b, 4, 7);
    b[14] = number;
  };
  key(0, 1, 4, 0);
  key(1, 5, 2, 1);
  return layout;
}

}  // namespace

bool tIndexDb::KeyDefinition(uint8_t KeyNo, rm::KeyDef& Key) const {
  if (KeyNo < kMinIndexNumber) {
    // Both fixed keys are read from the same layout CreateFile uses, skipping its 16-byte file
    // part, so this description matches the created file.
    const std::vector<uint8_t> layout = IndexFileLayout();
    return KeyOfLayout(layout.data() + 16, layout.size() - 16, true, KeyNo, Key);
  }
  const tIndexDefinition* d = IndexList->FindDefinition(KeyNo);
  if (!d) return false;
  std::vector<uint8_t> layout;
  int len = 0;
  // A definition whose spec cannot be built, such as an item type with no record-manager key type,
  // reports no key instead of raising.
  try {
    d->GetKeySpec(layout, len);
  } catch (const Exception&) {
    return false;
  }
  layout.resize(static_cast<size_t>(std::max(len, 0)));
  return KeyOfLayout(layout.data(), layout.size(), true, KeyNo, Key);
}

QString tIndexDb::RecordAt(uint32_t Position) const {
  // Names the current entry by the record number in the record buffer, for messages about a
  // damaged file position.
  return QStringLiteral("der Eintrag an Position %1 (Datensatz %2)").arg(Position).arg(EntryRecordNo());
}

void tIndexDb::CreateFile() {
  std::vector<uint8_t> layout = IndexFileLayout();
  QByteArray name = EncodedFileName();
  uint16_t len = static_cast<uint16_t>(layout.size());
  // The file is created with the two fixed keys only; supplemental keys are added later by
  // CreateIndex.
  Execute(rm::opCreate, layout.data(), len, name.data(), NameKeyLength(name), -1);
  CheckStatus();
}

void tIndexDb::CheckKeyDefinitions() {
  // Expected segments as (position, length) pairs: key 0 at 1/4 and key 1 at 5/2, as
  // IndexFileLayout makes them.
  std::map<uint8_t, tKeySegments> expected = {{0, {{1, 4}}}, {1, {{5, 2}}}};
  const std::map<uint8_t, tKeySegments> stored = StoredKeys();
  for (int i = 0; i < IndexList->Count(); ++i) {
    const int n = IndexList->IndexNumberAt(i);
    const tIndexDefinition* d = IndexList->FindDefinition(n);
    if (!d || !stored.count(static_cast<uint8_t>(n))) continue;  // not made yet: the engine answers 6
    std::vector<uint8_t> layout;
    int layoutLen = 0;
    d->GetKeySpec(layout, layoutLen);
    // Each definition contributes one key of LayoutLen/16 segment blocks; index numbers start
    // above 1, so merging does not collide with keys 0 and 1.
    expected.merge(KeysOfLayout(layout.data(), static_cast<size_t>(layoutLen) / 16));
  }
  ExpectKeys(expected, stored);
}

void tIndexDb::CreateKeyBuffer(const tStreamable* Object, std::vector<uint8_t>& Buffer, uint8_t& Length) {
  // The base buffer stays as it is for key 1. Key 0 gets the object's record number in its first 4
  // bytes. An index key is rebuilt by its definition, with Length passed in as the buffer size and
  // returned as the built length (0 for an unknown index or a class that does not match).
  tBtrieveDatei::CreateKeyBuffer(Object, Buffer, Length);
  const auto* o = dynamic_cast<const tDbObject*>(Object);
  if (KeyNumber == 0 && o && Buffer.size() >= 4) {
    dbimage::SetI32(Buffer.data(), 0, o->GetRecordNo());
  } else if (KeyNumber >= kMinIndexNumber) {
    int len = Length;
    IndexList->BuildKey(KeyNumber, Object, Buffer, len);
    Length = static_cast<uint8_t>(len);
  }
}

void tIndexDb::CheckEntryNumber() const {
  // Bytes 4..5 hold the entry's index number; checking it before use keeps UpdateEntries from
  // setting a bit outside its 256-bit set.
  const uint16_t n = dbimage::GetU16(RecordBuffer.data(), 4);
  if (n < kMinIndexNumber || n > kMaxIndexNumber)
    throw EBtrieveException(
        QStringLiteral("Fehlerhafter Indexeintrag (Index %1) in der Datei %2.").arg(QString::number(n), FileName));
}

void tIndexDb::InsertEntry(int Position, const tStreamable* Object) {
  // No entry is written when the definition declines the object: wrong class, failed filter,
  // unreadable field, or a position outside the list.
  const std::optional<tIndexEntry> e = IndexList->BuildEntry(Position, Object);
  if (!e) return;
  std::memcpy(RecordBuffer.data(), e->data(), kIndexEntrySize);
  uint16_t len = kIndexEntrySize;
  Execute(rm::opInsert, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
  CheckStatus();
}

void tIndexDb::InsertEntries(const tDbObject* Object, const std::bitset<256>& Done) {
  // Done holds the index numbers that already have an entry for the object, so each index gets at
  // most one new entry here.
  for (int i = 0; i < IndexList->Count(); ++i)
    if (!Done.test(static_cast<uint8_t>(IndexList->IndexNumberAt(i)))) InsertEntry(i, Object);
}

void tIndexDb::DeleteEntries(const tDbObject* Object) { DeleteEntriesOf(Object->GetRecordNo()); }

void tIndexDb::DeleteEntriesOf(int32_t no) {
  // Without definitions the file is not touched.
  if (IndexList->Count() == 0) return;
  const uint8_t oldKey = KeyNumber;
  SetKeyNumber(0);
  for (;;) {
    // The record number is written back before each search, so each pass finds the next remaining
    // entry of the record; the loop ends on the first non-zero status.
    dbimage::SetI32(KeyBuffer.data(), 0, no);
    uint16_t len = kIndexEntrySize;
    Execute(rm::opGetEqual, RecordBuffer.data(), len, KeyBuffer.data(), 0);
    if (Status != 0) break;
    len = kIndexEntrySize;
    Execute(rm::opDelete, RecordBuffer.data(), len, KeyBuffer.data(), 0);
    CheckStatus();
  }
  // Running out of entries is the normal end; any other status raises.
  if (Status == rm::stKeyNotFound) Status = 0;
  CheckStatus();
  // The access path stays on its index.
  SetKeyNumber(oldKey);
}

void tIndexDb::UpdateEntries(const tDbObject* Object) {
  if (IndexList->Count() == 0) return;
  const uint8_t oldKey = KeyNumber;
  // Entries of one record lie together on key 0, so the walk starts at its first entry and ends
  // where the next entry carries another record number.
  SetKeyNumber(0);
  std::bitset<256> done;
  const int32_t no = Object->GetRecordNo();
  dbimage::SetI32(KeyBuffer.data(), 0, no);
  uint16_t len = kIndexEntrySize;
  Execute(rm::opGetEqual, RecordBuffer.data(), len, KeyBuffer.data(), 0);
  while (Status == 0) {
    CheckEntryNumber();
    tIndexEntry entry;
    std::memcpy(entry.data(), RecordBuffer.data(), kIndexEntrySize);
    // UpdateEntry answers 0 when the stored entry still matches, 1 with Entry rewritten when the
    // object's key parts changed, and 2 when the index is gone or no longer takes the object.
    const int what = IndexList->UpdateEntry(Object, entry);
    // The index is marked done even when its entry is deleted, so InsertEntries does not add it
    // back.
    done.set(dbimage::GetU16(RecordBuffer.data(), 4));
    if (what == 1) {
      std::memcpy(RecordBuffer.data(), entry.data(), kIndexEntrySize);
      len = kIndexEntrySize;
      // The update keeps the position on key 0, so the following get-next continues after this
      // entry.
      Execute(rm::opUpdate, RecordBuffer.data(), len, KeyBuffer.data(), rm::kKeyNoCurrencyChange);
    } else if (what == 2) {
      len = kIndexEntrySize;
      Execute(rm::opDelete, RecordBuffer.data(), len, KeyBuffer.data(), 0);
    }
    if (Status == 0) {
      len = kIndexEntrySize;
      Execute(rm::opGetNext, RecordBuffer.data(), len, KeyBuffer.data(), 0);
      // Example: while walking record 17, reaching an entry of record 18 counts as end of file.
      if (Status == 0 && EntryRecordNo() != no) Status = rm::stEndOfFile;
    }
  }
  if (Status == rm::stKeyNotFound || Status == rm::stEndOfFile) Status = 0;
  CheckStatus();
  // Indexes the object had no entry in, such as one whose filter it now passes, get one now.
  InsertEntries(Object, done);
  SetKeyNumber(oldKey);
}

// A mark: record number 0, index number 0, class 0 and index flags 0 (offsets 0 to 66); the
// marked record number at 67, the owner's process number at 71 and transaction at 79.
namespace {
constexpr int kMarkRecordNo = kIndexKeyPartOffset;
constexpr int kMarkProcess = kIndexKeyPartOffset + 4;
constexpr int kMarkTransaction = kIndexKeyPartOffset + 12;

tIndexDb::tWriteMarkOwner MarkOwner(const uint8_t* entry) {
  tIndexDb::tWriteMarkOwner o;
  std::memcpy(&o.Process, entry + kMarkProcess, 8);
  o.Transaction = static_cast<uint32_t>(dbimage::GetI32(entry, kMarkTransaction));
  return o;
}

// A write mark has record number 0 and index number 0; index entries carry their index number at
// offset 4, which CheckEntryNumber requires to lie in the index range.
bool IsWriteMark(const uint8_t* entry) { return dbimage::GetI32(entry, 0) == 0 && dbimage::GetU16(entry, 4) == 0; }
}  // namespace

void tIndexDb::AddWriteMark(int32_t RecordNo, const tWriteMarkOwner& Owner) {
  // The buffer is cleared first, so class and every membership byte are 0 and the mark falls in no
  // supplemental key.
  std::memset(RecordBuffer.data(), 0, kIndexEntrySize);
  dbimage::SetI32(RecordBuffer.data(), kMarkRecordNo, RecordNo);
  std::memcpy(RecordBuffer.data() + kMarkProcess, &Owner.Process, 8);
  dbimage::SetI32(RecordBuffer.data(), kMarkTransaction, static_cast<int32_t>(Owner.Transaction));
  uint16_t len = kIndexEntrySize;
  // Inserted without changing the position, so a walk on the current key is not disturbed.
  Execute(rm::opInsert, RecordBuffer.data(), len, KeyBuffer.data(), rm::kKeyNoCurrencyChange);
  CheckStatus();
}

std::vector<int32_t> tIndexDb::ReadWriteMarks(const tWriteMarkOwner& Except, const tWriteMarkOwner& Committed) {
  const uint8_t oldKey = KeyNumber;
  SetKeyNumber(1);
  std::vector<int32_t> marks;
  uint16_t len = kIndexEntrySize;
  Execute(rm::opGetEqual, RecordBuffer.data(), len, KeyBuffer.data(), 1);
  // Index number 0 sorts first on key 1, so the walk stops at the first entry of a real index;
  // entries with index number 0 that are not write marks are passed over.
  while (Status == 0 && dbimage::GetU16(RecordBuffer.data(), 4) == 0) {
    if (IsWriteMark(RecordBuffer.data())) {
      const tWriteMarkOwner owner = MarkOwner(RecordBuffer.data());
      // Marks of Except and of Committed are left out; the one-argument overload passes Except
      // twice.
      if (!(owner == Except) && !(owner == Committed))
        marks.push_back(dbimage::GetI32(RecordBuffer.data(), kMarkRecordNo));
    }
    len = kIndexEntrySize;
    Execute(rm::opGetNext, RecordBuffer.data(), len, KeyBuffer.data(), 1);
  }
  if (Status == rm::stKeyNotFound || Status == rm::stEndOfFile) Status = 0;
  CheckStatus();
  SetKeyNumber(oldKey);
  return marks;
}

void tIndexDb::RemoveWriteMarks(const tWriteMarkOwner& Except) {
  const uint8_t oldKey = KeyNumber;
  SetKeyNumber(1);
  uint16_t len = kIndexEntrySize;
  Execute(rm::opGetEqual, RecordBuffer.data(), len, KeyBuffer.data(), 1);
  while (Status == 0 && dbimage::GetU16(RecordBuffer.data(), 4) == 0) {
    if (IsWriteMark(RecordBuffer.data()) && !(MarkOwner(RecordBuffer.data()) == Except)) {
      len = kIndexEntrySize;
      Execute(rm::opDelete, RecordBuffer.data(), len, KeyBuffer.data(), 1);
      CheckStatus();
    }
    // After a delete the position in the key stays, so the walk goes on from there.
    len = kIndexEntrySize;
    Execute(rm::opGetNext, RecordBuffer.data(), len, KeyBuffer.data(), 1);
  }
  if (Status == rm::stKeyNotFound || Status == rm::stEndOfFile) Status = 0;
  CheckStatus();
  SetKeyNumber(oldKey);
}

bool tIndexDb::IsInIndex(int32_t RecordNo) {
  // The question is no step of a walk on the index: the walk keeps its place.
  const tWalkPlace place = GetWalkPlace();
  const uint8_t wanted = KeyNumber;
  bool found = false;
  try {
    SetKeyNumber(0);
    const void* values[1] = {&RecordNo};
    // Get-equal on key 0 for the record number (GetOp 0); a record without entries raises, which
    // ends the search as not found.
    FindByKeys(0, values, 0);
    for (;;) {
      CheckEntryNumber();
      // Example: with key 12 current, the record's entry whose bytes 4..5 hold 12 answers true.
      if (dbimage::GetU16(RecordBuffer.data(), 4) == wanted) {
        found = true;
        break;
      }
      // Navigate(2) turns a step onto another record number into not-found, which raises and ends
      // the search through the catch.
      Navigate(2);
      if (IsEOF()) break;
    }
  } catch (const Exception&) {
    found = false;
  }
  try {
    // If the walk place cannot be restored, the key number is still set back, and a failure there
    // is swallowed too, so the method never raises.
    SetWalkPlace(place);
  } catch (const Exception&) {
    // The access path stays on its index, so that the next search does not run on key 0.
    try {
      SetKeyNumber(wanted);
    } catch (const Exception&) {
    }
  }
  return found;
}

void tIndexDb::FindByKeys(int GetOp, const void* const* Values, int Count) {
  // Index keys are built from the values by their definition; for keys 0 and 1 Values[0] is copied
  // as the raw key, and null values leave KeyBuffer unchanged.
  if (KeyNumber >= kMinIndexNumber) {
    IndexList->BuildKeyFromValues(KeyNumber, KeyBuffer.data(), Values, Count);
  } else if (Values && Values[0]) {
    std::memcpy(KeyBuffer.data(), Values[0], KeyBuffer.size());
  }
  uint16_t len = kIndexEntrySize;
  Execute(GetOpCode(GetOp), RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
  CheckStatus();
  // The found position is saved so that later steps and walk places start from it.
  SavePosition();
}

void tIndexDb::Navigate(int Op) {
  uint16_t len = 0;
  const std::vector<uint8_t> before = NavigateStep(Op, kIndexEntrySize, len);
  // For ops 2 and 4, a step that changes the key buffer becomes not-found, so these steps stay
  // among entries of the same key value.
  if (Status == 0 && (Op == 2 || Op == 4) && before != KeyBuffer) Status = rm::stKeyNotFound;
  CheckStatus();
  // Only a successful step moves the saved position.
  if (Status == 0) SavePosition();
}

namespace {

// The record numbers a walk over the record-number key read, with the positions they were
// read at. In a whole file they come in rising order and are kept in a sorted list; any other
// is kept apart.
class tGeleseneNummern {
 public:
  // Empty when the record (Number, read at Position) is new; else what is wrong with it.
  QString Add(int32_t Number, uint32_t Position) {
    const QString record = QStringLiteral("der Datensatz an Position %1").arg(Position);
    if (Number < 1) return record + QStringLiteral(" trägt die ungültige Nummer %1").arg(Number);
    // Rising numbers are appended to InOrder, which stays sorted because only larger numbers are
    // appended there.
    if (InOrder.empty() || Number > InOrder.back().first) {
      InOrder.emplace_back(Number, Position);
      return {};
    }
    // Example: after 3@100 and 5@200, 4@300 is found in neither list and is kept apart; 5@200
    // again is the same record listed twice; 5@400 carries the number of the record at 200.
    std::optional<uint32_t> before;
    const auto at = std::lower_bound(InOrder.begin(), InOrder.end(), std::make_pair(Number, uint32_t{0}));
    if (at != InOrder.end() && at->first == Number) before = at->second;
    if (auto other = Apart.find(Number); other != Apart.end()) before = other->second;
    if (!before) {
      // Numbers read out of order are kept in the map, so they are still found by later
      // duplicates.
      Apart.emplace(Number, Position);
      return {};
    }
    if (*before == Position) return QStringLiteral("der Datensatz %1 (Position %2) ist mehrfach eingetragen").arg(Number).arg(Position);
    return record + QStringLiteral(" trägt die Nummer %1 wie der Datensatz an Position %2").arg(Number).arg(*before);
  }

 private:
  std::vector<std::pair<int32_t, uint32_t>> InOrder;
  std::map<int32_t, uint32_t> Apart;
};

}  // namespace

void tIndexDb::CreateIndex(std::unique_ptr<tIndexDefinition>&& Definition, tObjectDb& ObjectFile,
                           const tIndexProgress& Progress) {
  // AddDefinition picks the first free number and raises for a definition that does not fit,
  // before anything in the file changes.
  const int N = IndexList->AddDefinition(std::move(Definition))->IndexNumber;
  const int8_t explicitKey = static_cast<int8_t>(N + rm::kExplicitKeyNumber);
  try {
    // Leftovers of an earlier index with this number.
    uint16_t len = 0;
    // The status of the drop is not checked, so a missing key is no error.
    Execute(rm::opDropIndex, NoBuffer, len, NoBuffer, explicitKey);
    SetKeyNumber(1);
    for (;;) {
      // Each pass searches key 1 for index number N again and deletes the entry found, until a
      // non-zero status ends the loop.
      dbimage::SetU16(KeyBuffer.data(), 0, static_cast<uint16_t>(N));
      len = kIndexEntrySize;
      Execute(rm::opGetEqual, RecordBuffer.data(), len, KeyBuffer.data(), 1);
      if (Status != 0) break;
      len = kIndexEntrySize;
      Execute(rm::opDelete, RecordBuffer.data(), len, KeyBuffer.data(), 1);
      CheckStatus();
    }
    std::vector<uint8_t> layout;
    int layoutLen = 0;
    IndexList->FindDefinition(N)->GetKeySpec(layout, layoutLen);
    len = static_cast<uint16_t>(layoutLen);
    // The supplemental key is created from the definition's spec under the explicit key number.
    Execute(rm::opCreateIndex, layout.data(), len, NoBuffer, explicitKey);
    CheckStatus();
    bool begun = false;
    try {
      ObjectFile.SetKeyNumber(0);
      // InsertEntry takes the definition's position in the sorted list, not its index number.
      const int position = IndexList->PositionOf(N);
      BeginTransaction(false);
      begun = true;
      // The count sizes the progress; damaged records make no progress call, so fewer steps than
      // the count can be reported.
      const int32_t count = static_cast<int32_t>(ObjectFile.GetRecordCount(0));
      if (Progress) Progress(0, count, QStringLiteral("Neuer Index wird erzeugt"));
      // The records are read in the order of their record-number entries, each step going on
      // from the entry the last one was read under. A damaged record (one without a valid
      // number, one whose number a record read before carries, or a record its entries name
      // twice) is reported once and enters no index; the walk goes on past it, so it ends and
      // every whole record is indexed.
      tGeleseneNummern gelesen;
      int32_t first = 0;
      std::unique_ptr<tDbObject> o = ObjectFile.FindObject(5, &first);
      while (o) {
        const QString damage = gelesen.Add(o->GetRecordNo(), o->GetRecordPos());
        if (damage.isEmpty()) {
          InsertEntry(position, o.get());
          if (Progress) Progress(1, 1, QString());
        } else {
          ObjectFile.ReportDamagedOnce(o->GetRecordPos(), damage);
        }
        o.reset();
        o = ObjectFile.NextObject();
      }
      EndTransaction();
    } catch (...) {
      // On failure the transaction is aborted if it began and the new key is dropped; the outer
      // catch then removes the definition, leaving the list as before.
      if (begun) AbortTransaction();
      uint16_t l = 0;
      Execute(rm::opDropIndex, NoBuffer, l, NoBuffer, explicitKey);
      throw;
    }
  } catch (...) {
    IndexList->DeleteDefinition(N);
    throw;
  }
}
