#include "dataengine/objectdb/indexdb.h"

#include <cstring>

#include "base/text/fileroutines.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "dataengine/recordmanageraccess.h"
#include "platform/recordmanager/recordmanager.h"

namespace rm = platform::recordmanager;

namespace {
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
  if (!IndexList) IndexList = MakeStreamable<tIndexList>();
}

QString tIndexDb::FileNameFor(const QString& DatabaseFileName) {
  return FindCompanionAnyCase(DatabaseFileName, QStringLiteral(".idx"));
}

tIndexDb::~tIndexDb() = default;

uint8_t tIndexDb::GetKeyLength(uint8_t KeyNo) const {
  if (KeyNo == 0) return 4;
  if (KeyNo == 1) return 2;
  if (KeyNo >= kMinIndexNumber && KeyNo <= kMaxIndexNumber) {
    const int n = IndexList->KeyLength(KeyNo);
    return n <= 255 ? static_cast<uint8_t>(n) : 0;
  }
  return 0;
}

void tIndexDb::SetKeyNumber(uint8_t KeyNo) { tBtrieveDatei::SetKeyNumber(KeyNo % 128); }

void tIndexDb::CreateFile() {
  std::vector<uint8_t> layout(48, 0);
  dbimage::SetU16(layout.data(), 0, kIndexEntrySize);
  dbimage::SetU16(layout.data(), 2, 4096);
  dbimage::SetU16(layout.data(), 4, 2);
  dbimage::SetU16(layout.data(), 10, 0x0528);
  auto key = [&](int i, uint16_t pos, uint16_t len, uint8_t number) {
    uint8_t* b = layout.data() + 16 + 16 * i;
    dbimage::SetU16(b, 0, pos);
    dbimage::SetU16(b, 2, len);
    dbimage::SetU16(b, 4, 7);
    b[14] = number;
  };
  key(0, 1, 4, 0);
  key(1, 5, 2, 1);
  QByteArray name = EncodedFileName();
  uint16_t len = static_cast<uint16_t>(layout.size());
  Execute(rm::opCreate, layout.data(), len, name.data(), NameKeyLength(name), -1);
  CheckStatus();
}

void tIndexDb::CheckKeyDefinitions() {
  std::map<uint8_t, tKeySegments> expected = {{0, {{1, 4}}}, {1, {{5, 2}}}};
  const std::map<uint8_t, tKeySegments> stored = StoredKeys();
  for (int i = 0; i < IndexList->Count(); ++i) {
    const int n = IndexList->IndexNumberAt(i);
    const tIndexDefinition* d = IndexList->FindDefinition(n);
    if (!d || !stored.count(static_cast<uint8_t>(n))) continue;  // not made yet: the engine answers 6
    std::vector<uint8_t> layout;
    int layoutLen = 0;
    d->GetKeySpec(layout, layoutLen);
    expected.merge(KeysOfLayout(layout.data(), static_cast<size_t>(layoutLen) / 16));
  }
  ExpectKeys(expected, stored);
}

void tIndexDb::CreateKeyBuffer(const tStreamable* Object, std::vector<uint8_t>& Buffer, uint8_t& Length) {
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
  const uint16_t n = dbimage::GetU16(RecordBuffer.data(), 4);
  if (n < kMinIndexNumber || n > kMaxIndexNumber)
    throw EBtrieveException(
        QStringLiteral("Fehlerhafter Indexeintrag (Index %1) in der Datei %2.").arg(QString::number(n), FileName));
}

void tIndexDb::InsertEntry(int Position, const tStreamable* Object) {
  const std::optional<tIndexEntry> e = IndexList->BuildEntry(Position, Object);
  if (!e) return;
  std::memcpy(RecordBuffer.data(), e->data(), kIndexEntrySize);
  uint16_t len = kIndexEntrySize;
  Execute(rm::opInsert, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
  CheckStatus();
}

void tIndexDb::InsertEntries(const tDbObject* Object, const std::bitset<256>& Done) {
  for (int i = 0; i < IndexList->Count(); ++i)
    if (!Done.test(static_cast<uint8_t>(IndexList->IndexNumberAt(i)))) InsertEntry(i, Object);
}

void tIndexDb::DeleteEntries(const tDbObject* Object) { DeleteEntriesOf(Object->GetRecordNo()); }

void tIndexDb::DeleteEntriesOf(int32_t no) {
  if (IndexList->Count() == 0) return;
  const uint8_t oldKey = KeyNumber;
  SetKeyNumber(0);
  for (;;) {
    dbimage::SetI32(KeyBuffer.data(), 0, no);
    uint16_t len = kIndexEntrySize;
    Execute(rm::opGetEqual, RecordBuffer.data(), len, KeyBuffer.data(), 0);
    if (Status != 0) break;
    len = kIndexEntrySize;
    Execute(rm::opDelete, RecordBuffer.data(), len, KeyBuffer.data(), 0);
    CheckStatus();
  }
  if (Status == rm::stKeyNotFound) Status = 0;
  CheckStatus();
  // The access path stays on its index.
  SetKeyNumber(oldKey);
}

void tIndexDb::UpdateEntries(const tDbObject* Object) {
  if (IndexList->Count() == 0) return;
  const uint8_t oldKey = KeyNumber;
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
    const int what = IndexList->UpdateEntry(Object, entry);
    done.set(dbimage::GetU16(RecordBuffer.data(), 4));
    if (what == 1) {
      std::memcpy(RecordBuffer.data(), entry.data(), kIndexEntrySize);
      len = kIndexEntrySize;
      Execute(rm::opUpdate, RecordBuffer.data(), len, KeyBuffer.data(), rm::kKeyNoCurrencyChange);
    } else if (what == 2) {
      len = kIndexEntrySize;
      Execute(rm::opDelete, RecordBuffer.data(), len, KeyBuffer.data(), 0);
    }
    if (Status == 0) {
      len = kIndexEntrySize;
      Execute(rm::opGetNext, RecordBuffer.data(), len, KeyBuffer.data(), 0);
      if (Status == 0 && EntryRecordNo() != no) Status = rm::stEndOfFile;
    }
  }
  if (Status == rm::stKeyNotFound || Status == rm::stEndOfFile) Status = 0;
  CheckStatus();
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

bool IsWriteMark(const uint8_t* entry) { return dbimage::GetI32(entry, 0) == 0 && dbimage::GetU16(entry, 4) == 0; }
}  // namespace

void tIndexDb::AddWriteMark(int32_t RecordNo, const tWriteMarkOwner& Owner) {
  std::memset(RecordBuffer.data(), 0, kIndexEntrySize);
  dbimage::SetI32(RecordBuffer.data(), kMarkRecordNo, RecordNo);
  std::memcpy(RecordBuffer.data() + kMarkProcess, &Owner.Process, 8);
  dbimage::SetI32(RecordBuffer.data(), kMarkTransaction, static_cast<int32_t>(Owner.Transaction));
  uint16_t len = kIndexEntrySize;
  Execute(rm::opInsert, RecordBuffer.data(), len, KeyBuffer.data(), rm::kKeyNoCurrencyChange);
  CheckStatus();
}

std::vector<int32_t> tIndexDb::ReadWriteMarks(const tWriteMarkOwner& Except, const tWriteMarkOwner& Committed) {
  const uint8_t oldKey = KeyNumber;
  SetKeyNumber(1);
  std::vector<int32_t> marks;
  uint16_t len = kIndexEntrySize;
  Execute(rm::opGetEqual, RecordBuffer.data(), len, KeyBuffer.data(), 1);
  while (Status == 0 && dbimage::GetU16(RecordBuffer.data(), 4) == 0) {
    if (IsWriteMark(RecordBuffer.data())) {
      const tWriteMarkOwner owner = MarkOwner(RecordBuffer.data());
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
  const uint8_t wanted = KeyNumber;
  try {
    SetKeyNumber(0);
    const void* values[1] = {&RecordNo};
    FindByKeys(0, values, 0);
    bool found = false;
    for (;;) {
      CheckEntryNumber();
      if (dbimage::GetU16(RecordBuffer.data(), 4) == wanted) {
        found = true;
        break;
      }
      Navigate(2);
      if (IsEOF()) break;
    }
    SetKeyNumber(wanted);
    RestorePosition();
    return found;
  } catch (const Exception&) {
    // The access path stays on its index, so that the next search does not run on key 0.
    try {
      SetKeyNumber(wanted);
    } catch (const Exception&) {
    }
    return false;
  }
}

void tIndexDb::FindByKeys(int GetOp, const void* const* Values, int Count) {
  if (KeyNumber >= kMinIndexNumber) {
    IndexList->BuildKeyFromValues(KeyNumber, KeyBuffer.data(), Values, Count);
  } else if (Values && Values[0]) {
    std::memcpy(KeyBuffer.data(), Values[0], KeyBuffer.size());
  }
  uint16_t len = kIndexEntrySize;
  Execute(GetOpCode(GetOp), RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
  CheckStatus();
  SavePosition();
}

void tIndexDb::Navigate(int Op) {
  uint16_t op;
  switch (Op) {
    case 0: op = rm::opGetFirst; break;
    case 1: case 2: op = rm::opGetNext; break;
    case 5: op = rm::opGetLast; break;
    default: op = rm::opGetPrevious; break;
  }
  if (Op != 0 && Op != 5) RestorePosition();
  std::vector<uint8_t> before;
  if (Op == 2 || Op == 4) before = KeyBuffer;
  uint16_t len = kIndexEntrySize;
  Execute(op, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
  if (Status == 0 && (Op == 2 || Op == 4) && before != KeyBuffer) Status = rm::stKeyNotFound;
  CheckStatus();
  if (Status == 0) SavePosition();
}

void tIndexDb::CreateIndex(std::unique_ptr<tIndexDefinition>&& Definition, tObjectDb& ObjectFile,
                           const tIndexProgress& Progress) {
  const int N = IndexList->AddDefinition(std::move(Definition))->IndexNumber;
  const int8_t explicitKey = static_cast<int8_t>(N + rm::kExplicitKeyNumber);
  try {
    // Leftovers of an earlier index with this number.
    uint16_t len = 0;
    Execute(rm::opDropIndex, NoBuffer, len, NoBuffer, explicitKey);
    SetKeyNumber(1);
    for (;;) {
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
    Execute(rm::opCreateIndex, layout.data(), len, NoBuffer, explicitKey);
    CheckStatus();
    bool begun = false;
    try {
      ObjectFile.SetKeyNumber(0);
      const int position = IndexList->PositionOf(N);
      BeginTransaction(false);
      begun = true;
      const int32_t count = static_cast<int32_t>(ObjectFile.GetRecordCount(0));
      if (Progress) Progress(0, count, QStringLiteral("Neuer Index wird erzeugt"));
      int32_t recNo = 0;
      std::unique_ptr<tDbObject> o = ObjectFile.FindObject(5, &recNo);
      while (o) {
        if (o->GetRecordNo() < 1) throw Exception(QStringLiteral("Ungültiges Objekt bei IndexDB.CreateIndex."));
        InsertEntry(position, o.get());
        recNo = o->GetRecordNo();
        o.reset();
        if (Progress) Progress(1, 1, QString());
        o = ObjectFile.FindObject(1, &recNo);
      }
      EndTransaction();
    } catch (...) {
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
