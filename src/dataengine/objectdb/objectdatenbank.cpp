#include "dataengine/objectdb/objectdatenbank.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstring>
#include <set>

#include "base/lang/messages.h"
#include "dataengine/recordmanageraccess.h"
#include "platform/recordmanager/recordmanager.h"

namespace rm = platform::recordmanager;
using namespace dbimage;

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

// The stored change date and time (record offsets 69..76) against a stamp's.
bool ChangeDiffers(const uint8_t* record, const uint8_t* stamp) {
  return std::memcmp(record + ChangeStamp + StampDate, stamp + StampDate, 8) != 0;
}

int32_t PieceLimit() { return std::max<int32_t>(1, BufferLimit); }

uint64_t ProcessMarkNumber() {
  static const uint64_t process = [] {
    uint64_t n = 0;
    while (n == 0) n = QRandomGenerator::system()->generate64();
    return n;
  }();
  return process;
}

// The owner of the write marks this process makes in its current transaction.
tIndexDb::tWriteMarkOwner CurrentMarkOwner() { return {ProcessMarkNumber(), tBtrieveDatei::GetTransactionSerial()}; }

// The owner of the marks of this process's last transaction whose end the record manager
// confirmed: both files hold all its writes, so its marks need removing only.
tIndexDb::tWriteMarkOwner CommittedMarkOwner() {
  const uint32_t serial = tBtrieveDatei::GetCommittedSerial();
  return serial == 0 ? tIndexDb::tWriteMarkOwner{} : tIndexDb::tWriteMarkOwner{ProcessMarkNumber(), serial};
}
}  // namespace

// ---------------------------------------------------------------- tDBMemoryStream

tDBMemoryStream::tDBMemoryStream() : tTVMemoryStream(kRecordImageSize) { ConvertOem = false; }

int32_t tDBMemoryStream::Write(const void* buffer, int32_t count) {
  const int32_t n = tTVMemoryStream::Write(buffer, count);
  if (Size >= StoredLength + 4) SetI32(Memory(), StoredLength, Size);
  return n;
}

void tDBMemoryStream::Reset() {
  Position = 0;
  Size = 0;
  Status = 0;
}

void tDBMemoryStream::SetRecord(const uint8_t* Image) {
  if (Capacity < kRecordImageSize) SetCapacity(kRecordImageSize);
  std::memcpy(Memory(), Image, kRecordImageSize);
  Size = kRecordImageSize;
  Position = 0;
}

void tDBMemoryStream::PrepareRead() {
  Position = 0;
  Status = 0;
  const int32_t stored = static_cast<int32_t>(GetStoredLength());
  if (Capacity < stored) SetCapacity(stored);
  Size = stored;
}

void tDBMemoryStream::GetRecord(uint8_t* Image) const { std::memcpy(Image, Memory(), kRecordImageSize); }

uint32_t tDBMemoryStream::GetStoredLength() const { return static_cast<uint32_t>(GetI32(Memory(), StoredLength)); }

void tDBMemoryStream::PadRecord() {
  if (Size >= kRecordImageSize) return;
  const uint8_t zeros[kRecordImageSize] = {};
  Position = Size;
  Write(zeros, kRecordImageSize - Size);
}

// ---------------------------------------------------------------- tObjectDb

tObjectDb::tObjectDb(const QString& fileName, tObjectDatenbank* db, int8_t openMode)
    : tBtrieveDatei(fileName, openMode), Database(db) {}

uint8_t tObjectDb::GetKeyLength(uint8_t KeyNo) const {
  switch (KeyNo) {
    case 0: case 1: case 3: return 4;
    case 2: return 6;
    default: return 0;
  }
}

namespace {
// The file definition: the file part, then the four keys' segments.
std::vector<uint8_t> ObjectFileLayout() {
  std::vector<uint8_t> layout(96, 0);
  SetU16(layout.data(), 0, kRecordImageSize);
  SetU16(layout.data(), 2, 2048);
  SetU16(layout.data(), 4, 4);
  SetU16(layout.data(), 10, 0x0929);
  auto segment = [&](int i, uint16_t pos, uint16_t len, uint16_t flags, uint8_t null) {
    uint8_t* b = layout.data() + 16 + 16 * i;
    SetU16(b, 0, pos);
    SetU16(b, 2, len);
    SetU16(b, 4, flags);
    b[11] = null;
  };
  segment(0, 3, 4, 14, 0);        // key 0: record number
  segment(1, 7, 4, 15, 255);      // key 1: owner number
  segment(2, 15, 2, 0x0216, 0);   // key 2: class-info id ...
  segment(3, 3, 4, 0x0206, 0);    //        ... and record number
  segment(4, 11, 4, 14, 0);       // key 3: control number
  return layout;
}
}  // namespace

void tObjectDb::CreateFile() {
  std::vector<uint8_t> layout = ObjectFileLayout();
  QByteArray name = EncodedFileName();
  uint16_t len = static_cast<uint16_t>(layout.size());
  Execute(rm::opCreate, layout.data(), len, name.data(), NameKeyLength(name), -1);
  CheckStatus();
}

void tObjectDb::CheckKeyDefinitions() {
  ExpectKeys({{0, {{3, 4}}}, {1, {{7, 4}}}, {2, {{15, 2}, {3, 4}}}, {3, {{11, 4}}}}, StoredKeys());
}

void tObjectDb::CheckStatus() {
  if (Status == rm::stDataBufferTooShort) return;
  NameFileOfIoError();
  tBtrieveDatei::CheckStatus();
}

void tObjectDb::CreateKeyBuffer(const tStreamable* Object, std::vector<uint8_t>& Buffer, uint8_t& Length) {
  tBtrieveDatei::CreateKeyBuffer(Object, Buffer, Length);
  const auto* o = dynamic_cast<const tDbObject*>(Object);
  if (!o) return;
  switch (KeyNumber) {
    case 0: SetI32(Buffer.data(), 0, o->GetRecordNo()); break;
    case 1: SetI32(Buffer.data(), 0, o->GetOwnerNo()); break;
    case 2:
      SetU16(Buffer.data(), 0, o->GetClassID());
      SetI32(Buffer.data(), 2, o->GetRecordNo());
      break;
    case 3: SetI32(Buffer.data(), 0, o->GetControlNo()); break;
    default: break;
  }
}

void tObjectDb::RaiseWithFile(const QString& detail) const {
  if (Status == 0 || Status == rm::stDataBufferTooShort)
    throw EBtrieveException(
        QStringLiteral("Fehler in der Datenbank (%1), Datei %2: %3.").arg(DatabaseName(), FileName, detail));
  throw EBtrieveException(QStringLiteral("Fehler %1 (%2) bei Operation %3 (%4).\rDatenbank (%5), Datei %6: %7.")
                              .arg(GetStatusNumber(), GetStatusText(), QString::number(Operation), GetOperationName(),
                                   DatabaseName(), FileName, detail));
}

QString tObjectDb::DatabaseName() const { return Database ? Database->GetName() : FileName; }

void tObjectDb::RaiseDamaged(const QString& detail) const {
  throw EBtrieveException(
      QStringLiteral("Fehlerhafter Datensatz in der Datenbank (%1), Datei %2: %3.").arg(DatabaseName(), FileName, detail));
}

bool tObjectDb::KeyDefinition(uint8_t KeyNo, rm::KeyDef& Key) const {
  const std::vector<uint8_t> layout = ObjectFileLayout();
  return KeyOfLayout(layout.data() + 16, layout.size() - 16, false, KeyNo, Key);
}

QString tObjectDb::RecordAt(uint32_t Position) const {
  return QStringLiteral("der Datensatz an Position %1 (Nummer %2)")
      .arg(QString::number(Position), QString::number(GetI32(RecordBuffer.data(), RecordNo)));
}

QString tObjectDb::DamageText(const QString& Detail) const {
  return QStringLiteral("Fehlerhafter Datensatz in der Datenbank (%1), Datei %2: %3. Er wurde übergangen.")
      .arg(DatabaseName(), FileName, Detail);
}

void tObjectDb::GetDirect(uint32_t Position) {
  SetI32(RecordBuffer.data(), 0, static_cast<int32_t>(Position));
  uint16_t len = kRecordImageSize;
  Execute(rm::opGetDirect, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
  // A record without an entry in the current key (key 3 holds the control records only) is
  // read by its position alone: the writes on it need the record, not a place in the key.
  if (Status == rm::stNullKeyPath) {
    SetI32(RecordBuffer.data(), 0, static_cast<int32_t>(Position));
    len = kRecordImageSize;
    Execute(rm::opGetDirect, RecordBuffer.data(), len, KeyBuffer.data(), rm::kKeyNoCurrencyChange);
  }
}

void tObjectDb::ReadObject(tDBMemoryStream* Stream) {
  if (!Stream) throw EDevException(QStringLiteral("Ungültige Streamobjektinstanz."), QStringLiteral("tObjectDB.ReadObject"));
  const bool longer = Status == rm::stDataBufferTooShort;
  uint32_t position = 0;
  uint16_t len = 4;
  Execute(rm::opGetPosition, &position, len, NoBuffer, static_cast<int8_t>(KeyNumber));
  CheckStatus();
  SetI32(RecordBuffer.data(), RecordPos, static_cast<int32_t>(position));
  const uint32_t stored = static_cast<uint32_t>(GetI32(RecordBuffer.data(), StoredLength));
  // The stored length comes from the file: it must cover the fixed part and, when the
  // record has no more than its fixed part, must not claim more.
  if (stored < kRecordImageSize || (!longer && stored > kRecordImageSize) || stored > 0x7FFFFFFFu)
    RaiseDamaged(QStringLiteral("gespeicherte Länge %1").arg(stored));
  Stream->SetRecord(RecordBuffer.data());
  const uint32_t tail = stored - kRecordImageSize;
  uint32_t done = 0;
  while (done < tail) {
    const uint32_t piece = std::min<uint32_t>(tail - done, static_cast<uint32_t>(PieceLimit()));
    // The memory grows with what the record really holds, never ahead of it.
    const int32_t need = static_cast<int32_t>(kRecordImageSize + done + piece);
    if (Stream->Capacity < need) {
      const int64_t doubled = std::min<int64_t>(stored, int64_t(Stream->Capacity) * 2);
      Stream->SetCapacity(static_cast<int32_t>(std::max<int64_t>(need, doubled)));
    }
    rm::ChunkRectangle rect;
    rect.rows = 1;
    rect.offset = kRecordImageSize + done;
    rect.bytesPerRow = piece;
    rect.distance = static_cast<uint32_t>(PieceLimit());
    rect.buffer = Stream->GetTailAddress() + done;
    rect.bufferDistance = static_cast<uint32_t>(PieceLimit());
    uint8_t desc[rm::kChunkReadDescriptorSize];
    rm::PackChunkRead(desc, position, rect);
    len = rm::kChunkReadDescriptorSize;
    Execute(rm::opGetDirect, desc, len, KeyBuffer.data(), rm::kKeyChunk);
    CheckStatus();
    if (len < piece) RaiseDamaged(QStringLiteral("Datensatz kürzer als seine Länge %1").arg(stored));
    done += piece;
    Stream->Size = static_cast<int32_t>(kRecordImageSize + done);
  }
  Stream->PrepareRead();
}

void tObjectDb::WriteObject(tDBMemoryStream* Stream) {
  if (!Stream) throw EDevException(QStringLiteral("Ungültige Streamobjektinstanz."), QStringLiteral("tObjectDB.WriteObject"));
  const uint32_t stored = Stream->GetStoredLength();
  if (stored <= kRecordImageSize) return;
  uint32_t position = 0;
  uint16_t len = 4;
  Execute(rm::opGetPosition, &position, len, NoBuffer, static_cast<int8_t>(KeyNumber));
  CheckStatus();
  GetDirect(position);
  CheckStatus();
  uint8_t cut[rm::kChunkTruncateDescriptorSize];
  rm::PackChunkTruncate(cut, kRecordImageSize);
  len = rm::kChunkTruncateDescriptorSize;
  Execute(rm::opUpdateChunk, cut, len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
  if (Status == rm::stChunkOffsetTooBig) Status = 0;
  CheckStatus();
  WriteFrom(Stream, kRecordImageSize);
}

void tObjectDb::WriteFrom(tDBMemoryStream* Stream, uint32_t From) {
  const uint32_t stored = std::max<uint32_t>(Stream->GetStoredLength(), kRecordImageSize);
  for (uint32_t offset = From; offset < stored;) {
    const uint32_t piece = std::min<uint32_t>(stored - offset, static_cast<uint32_t>(PieceLimit()));
    rm::ChunkRectangle rect;
    rect.rows = 1;
    rect.offset = offset;
    rect.bytesPerRow = piece;
    rect.distance = static_cast<uint32_t>(PieceLimit());
    rect.buffer = Stream->GetImage() + offset;
    rect.bufferDistance = static_cast<uint32_t>(PieceLimit());
    uint8_t desc[rm::kChunkWriteDescriptorSize];
    rm::PackChunkWrite(desc, rect);
    uint16_t len = rm::kChunkWriteDescriptorSize;
    Execute(rm::opUpdateChunk, desc, len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
    CheckStatus();
    offset += piece;
  }
}

std::unique_ptr<tDbObject> tObjectDb::ReadCurrent() {
  tDBMemoryStream s;
  ReadObject(&s);
  std::unique_ptr<tStreamable> o = s.Get();
  if (s.GetStatus() == streamstatus::UnregisteredClass)
    RaiseDamaged(QStringLiteral("Klasse %1 ist nicht registriert").arg(GetU16(s.GetImage(), ClassID)));
  if (s.GetStatus() != 0 || !o) RaiseDamaged(QStringLiteral("Lesefehler %1").arg(s.GetStatus()));
  auto* dbo = dynamic_cast<tDbObject*>(o.get());
  if (!dbo) RaiseDamaged(QStringLiteral("Klasse %1 ist kein Datenbankobjekt").arg(o->GetClassID()));
  o.release();
  std::unique_ptr<tDbObject> result(dbo);
  result->SetImage(s.GetImage());
  return result;
}

std::unique_ptr<tDbObject> tObjectDb::ReadFound(uint16_t Length) {
  if (AtBOF || AtEOF) return nullptr;
  if (Length < kRecordImageSize) RaiseDamaged(QStringLiteral("Datensatzlänge %1").arg(Length));
  std::unique_ptr<tDbObject> o = ReadCurrent();
  SavePosition();
  o->SetDatenbank(Database);
  return o;
}

std::unique_ptr<tDbObject> tObjectDb::FindObject(int GetOp, void* Key) {
  if (Key) std::memcpy(KeyBuffer.data(), Key, KeyBuffer.size());
  uint16_t len = kRecordImageSize;
  Execute(GetOpCode(GetOp), RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
  if (Status == rm::stKeyNotFound) return nullptr;
  CheckStatus();
  std::unique_ptr<tDbObject> o = ReadFound(len);
  if (o && Key) std::memcpy(Key, KeyBuffer.data(), KeyBuffer.size());
  return o;
}

std::unique_ptr<tDbObject> tObjectDb::NextObject() {
  uint16_t len = kRecordImageSize;
  Execute(rm::opGetNext, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
  CheckStatus();
  return ReadFound(len);
}

bool tObjectDb::KeyExists(int GetOp, void* Key) {
  if (Key) std::memcpy(KeyBuffer.data(), Key, KeyBuffer.size());
  uint16_t len = kRecordImageSize;
  Execute(static_cast<uint16_t>(GetOpCode(GetOp) + rm::kKeyOnlyBias), RecordBuffer.data(), len, KeyBuffer.data(),
          static_cast<int8_t>(KeyNumber));
  if (Status != 0) return false;
  if (Key) std::memcpy(Key, KeyBuffer.data(), KeyBuffer.size());
  return true;
}

std::unique_ptr<tDbObject> tObjectDb::Navigate(int Op) {
  uint16_t len = 0;
  const std::vector<uint8_t> before = NavigateStep(Op, kRecordImageSize, len);
  CheckStatus();
  if ((Op == 2 || Op == 4) && before != KeyBuffer) return nullptr;
  return ReadFound(len);
}

std::unique_ptr<tDbObject> tObjectDb::ReadByRecordNo(int32_t RecordNo) {
  const tWalkPlace place = GetWalkPlace();
  std::unique_ptr<tDbObject> o;
  try {
    SetKeyNumber(0);
    o = FindObject(0, &RecordNo);
  } catch (...) {
    SetWalkPlace(place);
    throw;
  }
  SetWalkPlace(place);
  return o;
}

int32_t tObjectDb::NextRecordNumber() {
  // Key 0 orders the numbers as unsigned: the numbers of damaged records (0 has no entry, the
  // negative ones sort after 2147483647) never count. The number asked for is the highest
  // valid one, the last at or below 2147483647.
  uint8_t key[4] = {};
  SetI32(key, 0, kHighestRecordNumber);
  uint16_t len = kRecordImageSize;
  Execute(static_cast<uint16_t>(rm::opGetLessOrEqual + rm::kKeyOnlyBias), RecordBuffer.data(), len, key, sizeof key,
          0);
  if (Status == rm::stKeyNotFound || Status == rm::stEndOfFile) return 1;
  CheckStatus();
  const int32_t highest = GetI32(key, 0);
  if (highest < 1)
    RaiseWithFile(QStringLiteral("die Datensatznummern sind beschädigt, die höchste wird als %1 gelesen").arg(highest));
  if (highest == kHighestRecordNumber)
    RaiseWithFile(QStringLiteral("keine Datensatznummer mehr frei, die höchste (%1) ist vergeben").arg(highest));
  return highest + 1;
}

void tObjectDb::InsertObject(tDbObject* Object, bool SetStamps, QByteArray* Written, int32_t FirstNumber) {
  tDBMemoryStream s;
  s.Put(Object);
  if (s.GetStatus() != 0) RaiseDamaged(QStringLiteral("Schreibfehler %1").arg(s.GetStatus()));
  s.PadRecord();
  uint8_t* img = s.GetImage();
  if (SetStamps) {
    SetStamp(img + CreatorStamp);
    std::memcpy(img + ChangeStamp, img + CreatorStamp, kStampSize);
  }
  // A number taken meanwhile (another writer) is followed by the next free one. A number whose
  // key entries a damaged file still holds is passed over for the one after it, a few times at
  // most: the insert then fails naming the file.
  int32_t previous = 0;
  for (int attempt = 0;; ++attempt) {
    int32_t n = attempt == 0 && FirstNumber > 0 ? FirstNumber : NextRecordNumber();
    if (attempt > 0 && n <= previous) {
      if (previous == kHighestRecordNumber)
        RaiseWithFile(QStringLiteral("keine Datensatznummer mehr frei, die höchste (%1) ist vergeben").arg(previous));
      n = previous + 1;
    }
    SetI32(img, RecordNo, n);
    std::memcpy(RecordBuffer.data(), img, kRecordImageSize);
    uint16_t len = kRecordImageSize;
    Execute(rm::opInsert, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
    if (Status != rm::stDuplicateKey) break;
    if (attempt == kInsertAttempts - 1)
      RaiseWithFile(QStringLiteral("der Datensatz %1 kann nicht eingefügt werden, ein Schlüssel ist schon vergeben").arg(n));
    previous = n;
  }
  CheckStatus();
  uint32_t position = 0;
  uint16_t len = 4;
  Execute(rm::opGetPosition, &position, len, NoBuffer, static_cast<int8_t>(KeyNumber));
  CheckStatus();
  SetI32(img, RecordPos, static_cast<int32_t>(position));
  Object->SetRecordPos(position);
  // The insert left the new record current, holding the fixed part without the position
  // (known only now). The record is completed on it: a short image by an update of the fixed
  // part, a longer one by chunks from the position field on, which carry the variable part.
  if (s.GetStoredLength() > kRecordImageSize) {
    WriteFrom(&s, RecordPos);
  } else {
    std::memcpy(RecordBuffer.data(), img, kRecordImageSize);
    len = kRecordImageSize;
    Execute(rm::opUpdate, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
    CheckStatus();
  }
  Object->SetImage(img);
  if (Written) *Written = s.Data();
}

bool tObjectDb::StoresAs(tDbObject* Object, const QByteArray& Written) {
  tDBMemoryStream s;
  s.Put(Object);
  if (s.GetStatus() != 0) return false;
  s.PadRecord();
  return s.Data() == Written;
}

void tObjectDb::InsertControl(tDbObject* Control) {
  tDBMemoryStream s;
  s.Put(Control);
  if (s.GetStatus() != 0) RaiseDamaged(QStringLiteral("Schreibfehler %1").arg(s.GetStatus()));
  s.PadRecord();
  uint8_t* img = s.GetImage();
  SetStamp(img + CreatorStamp);
  std::memcpy(img + ChangeStamp, img + CreatorStamp, kStampSize);
  std::memcpy(RecordBuffer.data(), img, kRecordImageSize);
  uint16_t len = kRecordImageSize;
  Execute(rm::opInsert, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
  CheckStatus();
  uint32_t position = 0;
  len = 4;
  Execute(rm::opGetPosition, &position, len, NoBuffer, static_cast<int8_t>(KeyNumber));
  CheckStatus();
  SetI32(img, RecordPos, static_cast<int32_t>(position));
  Control->SetRecordPos(position);
  WriteObject(&s);
  Control->SetImage(img);
}

bool tObjectDb::StoredStampDiffers(const tDbObject* Object) {
  GetDirect(Object->GetRecordPos());
  CheckStatus();
  return ChangeDiffers(RecordBuffer.data(), Object->ChangeStamp());
}

bool tObjectDb::UpdateObject(tDbObject* Object, bool SetChangeStamp, bool OnlyIfUnchanged) {
  GetDirect(Object->GetRecordPos());
  CheckStatus();
  if (OnlyIfUnchanged && ChangeDiffers(RecordBuffer.data(), Object->ChangeStamp())) return false;
  tDBMemoryStream s;
  s.Put(Object);
  if (s.GetStatus() != 0) RaiseDamaged(QStringLiteral("Schreibfehler %1").arg(s.GetStatus()));
  s.PadRecord();
  uint8_t* img = s.GetImage();
  if (SetChangeStamp) SetStamp(img + ChangeStamp);
  std::memcpy(RecordBuffer.data(), img, kRecordImageSize);
  uint16_t len = kRecordImageSize;
  Execute(rm::opUpdate, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
  CheckStatus();
  WriteObject(&s);
  Object->SetImage(img);
  return true;
}

void tObjectDb::DeleteObject(tDbObject* Object) {
  GetDirect(Object->GetRecordPos());
  if (Status == 0 || Status == rm::stDataBufferTooShort) {
    uint16_t len = kRecordImageSize;
    Execute(rm::opDelete, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
  }
  CheckStatus();
}

std::unique_ptr<tDbObject> tObjectDb::ReadControlObject(int32_t ControlNo) {
  const tWalkPlace place = GetWalkPlace();
  std::unique_ptr<tDbObject> o;
  try {
    SetKeyNumber(3);
    o = FindObject(0, &ControlNo);
  } catch (...) {
    SetWalkPlace(place);
    throw;
  }
  SetWalkPlace(place);
  return o;
}

void tObjectDb::WriteControlObject(tDbObject* Control) {
  const tWalkPlace place = GetWalkPlace();
  try {
    SetKeyNumber(3);
    int32_t no = Control->GetControlNo();
    if (KeyExists(0, &no)) {
      UpdateObject(Control, true, true);
    } else {
      InsertControl(Control);
    }
  } catch (...) {
    const bool stale = Status == rm::stDuplicateKey && Operation == rm::opInsert;
    SetWalkPlace(place);
    // Key 3 still names a control record with that number that cannot be read: its record
    // was moved to another row or is gone, and no write through the record manager can mend it.
    if (stale) {
      Status = rm::stDuplicateKey;
      Operation = rm::opInsert;
      RaiseWithFile(QStringLiteral("der Steuersatz %1 ist im Schlüssel 3 eingetragen, aber nicht zu lesen "
                                   "(verschoben oder gelöscht)")
                        .arg(Control->GetControlNo()));
    }
    throw;
  }
  SetWalkPlace(place);
}

uint32_t tObjectDb::ControlPosition(int32_t ControlNo) {
  const tWalkPlace place = GetWalkPlace();
  uint32_t position = 0;
  try {
    SetKeyNumber(3);
    SetI32(KeyBuffer.data(), 0, ControlNo);
    uint16_t len = kRecordImageSize;
    Execute(rm::opGetEqual, RecordBuffer.data(), len, KeyBuffer.data(), 3);
    if (Status == 0 || Status == rm::stDataBufferTooShort) position = CurrentPosition();
  } catch (const Exception&) {
    position = 0;
  }
  SetWalkPlace(place);
  return position;
}

int32_t tObjectDb::UnreadableControls() {
  const auto stored = StoredKeyValues.find(3);
  if (stored == StoredKeyValues.end() || stored->second == 0) return 0;
  uint32_t readable = 0;
  uint8_t key[4] = {};
  uint16_t len = kRecordImageSize;
  Execute(static_cast<uint16_t>(rm::opGetFirst + rm::kKeyOnlyBias), RecordBuffer.data(), len, key, sizeof key, 3);
  while ((Status == 0 || Status == rm::stDataBufferTooShort) && readable < stored->second) {
    ++readable;
    len = kRecordImageSize;
    Execute(static_cast<uint16_t>(rm::opGetNext + rm::kKeyOnlyBias), RecordBuffer.data(), len, key, sizeof key, 3);
  }
  Status = 0;
  return static_cast<int32_t>(stored->second - std::min(readable, stored->second));
}

std::unique_ptr<tIndexList> tObjectDb::ReadIndexList() {
  std::unique_ptr<tDbObject> o = ReadControlObject(1);
  if (!o) return MakeStreamable<tIndexList>();
  auto* l = dynamic_cast<tDbObjectIndexList*>(o.get());
  if (!l) RaiseDamaged(QStringLiteral("Indexliste der Klasse %1").arg(o->GetClassID()));
  std::unique_ptr<tIndexList> list = std::move(l->IndexList);
  return list ? std::move(list) : MakeStreamable<tIndexList>();
}

void tObjectDb::WriteIndexList(const tIndexList* IndexList) {
  std::unique_ptr<tDbObject> o;
  uint32_t damaged = 0;
  try {
    o = ReadControlObject(1);
  } catch (const EBtrieveException&) {
    // A list that cannot be read is written anew over its record: the list written is whole.
    damaged = ControlPosition(1);
    if (damaged == 0) throw;
  }
  auto* l = dynamic_cast<tDbObjectIndexList*>(o.get());
  std::unique_ptr<tDbObjectIndexList> fresh;
  if (l) {
    l->SetIndexList(IndexList);
  } else {
    fresh = std::make_unique<tDbObjectIndexList>(IndexList);
    l = fresh.get();
  }
  if (damaged != 0) {
    const tWalkPlace place = GetWalkPlace();
    l->SetRecordPos(damaged);
    try {
      SetKeyNumber(3);
      UpdateObject(l, true, false);
    } catch (...) {
      SetWalkPlace(place);
      throw;
    }
    SetWalkPlace(place);
    return;
  }
  WriteControlObject(l);
}

bool tObjectDb::LockRecord(uint32_t Position) {
  SetI32(RecordBuffer.data(), 0, static_cast<int32_t>(Position));
  uint16_t len = kRecordImageSize;
  Execute(static_cast<uint16_t>(rm::opGetDirect + rm::kSingleNoWaitLock), RecordBuffer.data(), len, KeyBuffer.data(),
          static_cast<int8_t>(KeyNumber));
  if (Status == rm::stNullKeyPath) {  // no entry in the current key: locked by its position (see GetDirect)
    SetI32(RecordBuffer.data(), 0, static_cast<int32_t>(Position));
    len = kRecordImageSize;
    Execute(static_cast<uint16_t>(rm::opGetDirect + rm::kSingleNoWaitLock), RecordBuffer.data(), len, KeyBuffer.data(),
            rm::kKeyNoCurrencyChange);
  }
  if (Status == rm::stDataBufferTooShort) Status = 0;
  CheckStatus();
  return Status == 0;
}

bool tObjectDb::IsObjectChanged(const tDbObject* Object) {
  GetDirect(Object->GetRecordPos());
  if (Status == rm::stDataBufferTooShort) Status = 0;
  if (Status != 0) return true;
  return ChangeDiffers(RecordBuffer.data(), Object->ChangeStamp());
}

bool tObjectDb::IsChangedSince(int32_t RecordNo, const uint8_t* Stamp) {
  const uint8_t old = KeyNumber;
  SetKeyNumber(0);
  SetI32(KeyBuffer.data(), 0, RecordNo);
  uint16_t len = kRecordImageSize;
  Execute(rm::opGetEqual, RecordBuffer.data(), len, KeyBuffer.data(), 0);
  const int16_t status = Status == rm::stDataBufferTooShort ? 0 : Status;
  SetKeyNumber(old);
  if (status != 0) return true;
  return ChangeDiffers(RecordBuffer.data(), Stamp);
}

// ---------------------------------------------------------------- tObjectDatenbank

tObjectDatenbank::tObjectDatenbank(const QString& fileName, const QString& name, int8_t openMode)
    : FileName(fileName), Name(name), OpenMode(openMode) {}

void tObjectDatenbank::Open() {
  ObjectFile = tBtrieveDatei::Make<tObjectDb>(FileName, this, 0);
  // Control records that key 3 names but no read finds (moved to another row, or gone): no
  // write can mend them, and writing one anew would meet its stale entry. The database is read
  // as far as it is whole.
  if (const int32_t lost = ObjectFile->UnreadableControls(); lost > 0)
    ReportControlDamage(lost == 1 ? QStringLiteral("ein im Schlüssel 3 eingetragener Steuersatz ist nicht zu lesen "
                                                   "(verschoben oder gelöscht)")
                                  : QStringLiteral("%1 im Schlüssel 3 eingetragene Steuersätze sind nicht zu lesen "
                                                   "(verschoben oder gelöscht)")
                                        .arg(lost));
  std::unique_ptr<tIndexList> list;
  try {
    list = ObjectFile->ReadIndexList();
  } catch (const EBtrieveException& e) {
    // A damaged index list: the indexes are made anew as far as the database makes them itself.
    if (ObjectFile->GetStatus() != 0 && ObjectFile->GetStatus() != rm::stDataBufferTooShort) throw;
    ReportControlDamage(QStringLiteral("die Indexliste ist nicht zu lesen, %1").arg(DamageDetail(e.Message())));
    list = MakeStreamable<tIndexList>();
  }
  IndexFile = tBtrieveDatei::Make<tIndexDb>(FileName, std::move(list), 0);
  // A write that was cut off between the commits of the two files is settled now.
  try {
    if (!IndexFile->ReadWriteMarks({}).empty()) SettleWriteMarksNow();
  } catch (const std::exception&) {
    // An index file that cannot be read here fails the next operation with its own error.
  }
  CreateDefaultIndex();
  std::unique_ptr<tDbObject> o = ReadControlChecked(2);
  std::unique_ptr<tDbObjectUserList> users;
  if (o) {
    if (auto* l = dynamic_cast<tDbObjectUserList*>(o.get())) {
      o.release();
      users.reset(l);
    } else {
      ReportControlDamage(QStringLiteral("die Benutzerliste ist von der Klasse %1").arg(o->GetClassID()));
    }
  }
  if (!users) users = MakeStreamable<tDbObjectUserList>();
  UserNumber = users->GetUserNumber(CurrentUserName());
  if (users->IsModified() && !ControlsDamaged) {
    try {
      ObjectFile->WriteControlObject(users.get());
    } catch (const EBtrieveException& e) {
      if (ObjectFile->GetStatus() != rm::stDuplicateKey) throw;
      ReportControlDamage(QStringLiteral("die Benutzerliste (Steuersatz 2) ist im Schlüssel 3 eingetragen, aber nicht "
                                         "zu lesen (verschoben oder gelöscht)"));
    }
  }
  std::unique_ptr<tDbObject> info = ReadControlChecked(UserNumber);
  if (auto* i = dynamic_cast<tDBObjectUserInfo*>(info.get())) {
    info.release();
    UserInfo.reset(i);
  } else {
    UserInfo = MakeStreamable<tDBObjectUserInfo>(UserNumber, this);
  }
  UserInfo->SetDatenbank(this);
  UserInfo->ClearModified();
}

QString tObjectDatenbank::DamageDetail(const QString& Message) const {
  // "... Datei <file>: <detail>." of tObjectDb::RaiseDamaged
  const QString file = ObjectFile->GetFileName() + QStringLiteral(": ");
  const qsizetype at = Message.indexOf(file);
  QString detail = at < 0 ? Message : Message.mid(at + file.size());
  if (detail.endsWith(QLatin1Char('.'))) detail.chop(1);
  return detail;
}

std::unique_ptr<tDbObject> tObjectDatenbank::ReadControlChecked(int32_t ControlNo) {
  try {
    return ObjectFile->ReadControlObject(ControlNo);
  } catch (const EBtrieveException& e) {
    // Only the damage of the record itself is passed over; a failure of the record manager ends the open.
    if (ObjectFile->GetStatus() != 0 && ObjectFile->GetStatus() != rm::stDataBufferTooShort) throw;
    ReportControlDamage(
        QStringLiteral("der Steuersatz %1 ist nicht zu lesen, %2").arg(ControlNo).arg(DamageDetail(e.Message())));
    return nullptr;
  }
}

void tObjectDatenbank::ReportControlDamage(const QString& Detail) {
  if (ControlsDamaged) return;
  ControlsDamaged = true;
  ShowError(QStringLiteral("Fehlerhafter Steuersatz in der Datenbank (%1), Datei %2: %3. Die Datenbank wird gelesen, "
                           "soweit sie ganz ist.")
                .arg(Name, ObjectFile ? ObjectFile->GetFileName() : FileName, Detail));
}

tObjectDatenbank::~tObjectDatenbank() {
  if (OpenMode != rm::kOpenReadOnly && !ControlsDamaged && UserInfo && ObjectFile && UserInfo->IsModified()) {
    try {
      ObjectFile->WriteControlObject(UserInfo.get());
    } catch (const std::exception&) {
      // Closing cannot report: the marks of this session are lost, the file stays whole.
    }
  }
}

void tObjectDatenbank::CheckWritable() {
  if (OpenMode == rm::kOpenReadOnly)
    throw Exception(QStringLiteral("Diese Datenbank (") + Name + QStringLiteral(") ist schreibgeschützt."));
}

void tObjectDatenbank::SetIndex(uint8_t Path) {
  if (Path & 0x80)
    IndexFile->SetKeyNumber(Path);
  else
    ObjectFile->SetKeyNumber(Path);
  AccessPath = Path;
}

std::unique_ptr<tDbObject> tObjectDatenbank::GetObject(int32_t RecordNo, bool CheckIndex) {
  if (CheckIndex && !IsObjectPath()) {
    if (IndexFile->GetKeyNumber() != AccessPath % 128) IndexFile->SetKeyNumber(AccessPath);
    if (!IndexFile->IsInIndex(RecordNo)) return nullptr;
  }
  // A read by number is no step of a walk: the walk on the access path keeps its place.
  return ObjectFile->ReadByRecordNo(RecordNo);
}

std::unique_ptr<tDbObject> tObjectDatenbank::ObjectByRecordNo(int32_t RecordNo) {
  ObjectFile->SetKeyNumber(0);
  return ObjectFile->FindObject(0, &RecordNo);
}

std::unique_ptr<tDbObject> tObjectDatenbank::FindObject(int GetOp, const void* const* Values, int Count) {
  if (IsObjectPath()) {
    std::vector<uint8_t> key(ObjectFile->GetKeyLength(AccessPath), 0);
    if (Values && Values[0]) std::memcpy(key.data(), Values[0], key.size());
    return ObjectFile->FindObject(GetOp, key.data());
  }
  IndexFile->FindByKeys(GetOp, Values, Count);
  if (IndexFile->IsBOF() || IndexFile->IsEOF()) return nullptr;
  return ObjectByRecordNo(IndexFile->EntryRecordNo());
}

std::unique_ptr<tDbObject> tObjectDatenbank::Navigate(int Op) {
  if (IsObjectPath()) return ObjectFile->Navigate(Op);
  IndexFile->Navigate(Op);
  if (IndexFile->IsBOF() || IndexFile->IsEOF()) return nullptr;
  return ObjectByRecordNo(IndexFile->EntryRecordNo());
}

void tObjectDatenbank::InsertObject(tDbObject* Object, bool SetStamps) {
  CheckWritable();
  // A failed insert leaves the object as it was (no number, no stamps).
  std::array<uint8_t, kRecordImageSize> before;
  std::memcpy(before.data(), Object->Image(), kRecordImageSize);
  BeginTransaction();
  bool ending = false;
  try {
    // The object draws its number inside the transaction: another writer cannot draw the same
    // one before this insert is committed.
    Object->BeforeInsert(this);
    ObjectFile->SetKeyNumber(IsObjectPath() ? AccessPath : 0);
    SettleWriteMarks();
    const int32_t expected = ObjectFile->NextRecordNumber();
    IndexFile->AddWriteMark(expected, CurrentMarkOwner());
    // From its mark on the transaction holds the index file, so no other writer can take that
    // number first: the insert tries it without asking again.
    QByteArray written;
    ObjectFile->InsertObject(Object, SetStamps, &written, expected);
    if (Object->GetRecordNo() != expected) IndexFile->AddWriteMark(Object->GetRecordNo(), CurrentMarkOwner());
    const uint64_t calls = ObjectFile->GetCallCount();
    Object->AfterInsert(this, SetStamps);
    // The record is written again when the hook changed what the object stores (numbers of
    // parts stored with it) or used the object file (which leaves another record current).
    if (ObjectFile->GetCallCount() != calls || !tObjectDb::StoresAs(Object, written))
      ObjectFile->UpdateObject(Object, false, true);
    IndexFile->InsertEntries(Object, {});
    ending = true;
    EndTransaction();
  } catch (...) {
    AbortWrite(ending);
    Object->SetImage(before.data());
    throw;
  }
  Object->SetDatenbank(this);
}

bool tObjectDatenbank::UpdateObject(tDbObject* Object, bool SetChangeStamp, bool OnlyIfUnchanged) {
  CheckWritable();
  // A failed update leaves the object's record image (stamps) as it was.
  std::array<uint8_t, kRecordImageSize> before;
  std::memcpy(before.data(), Object->Image(), kRecordImageSize);
  BeginTransaction();
  bool ending = false;
  try {
    SettleWriteMarks();
    // Someone else changed the record meanwhile: neither the entries nor the record change.
    if (OnlyIfUnchanged && ObjectFile->StoredStampDiffers(Object)) {
      EndTransaction();
      return false;
    }
    IndexFile->AddWriteMark(Object->GetRecordNo(), CurrentMarkOwner());
    Object->BeforeUpdate(this, SetChangeStamp, 0);
    IndexFile->UpdateEntries(Object);
    ObjectFile->UpdateObject(Object, SetChangeStamp, false);
    ending = true;
    EndTransaction();
  } catch (...) {
    AbortWrite(ending);
    Object->SetImage(before.data());
    throw;
  }
  if (Object->GetRecordNo() == LockedRecordNo) LockedRecordNo = 0;
  return true;
}

void tObjectDatenbank::DeleteObject(tDbObject* Object) {
  CheckWritable();
  BeginTransaction();
  bool ending = false;
  try {
    SettleWriteMarks();
    IndexFile->AddWriteMark(Object->GetRecordNo(), CurrentMarkOwner());
    Object->BeforeDelete(this);
    IndexFile->DeleteEntries(Object);
    ObjectFile->DeleteObject(Object);
    ending = true;
    EndTransaction();
  } catch (...) {
    AbortWrite(ending);
    throw;
  }
  if (UserInfo) UserInfo->RemoveMarks(Object);
  if (Object->GetRecordNo() == LockedRecordNo) LockedRecordNo = 0;
}

void tObjectDatenbank::CreateIndex(std::unique_ptr<tIndexDefinition>&& Definition, const tIndexProgress& Progress) {
  // The build walks the object file: a walk on an object path goes on from its own record.
  const tBtrieveDatei::tWalkPlace place = ObjectFile->GetWalkPlace();
  try {
    IndexFile->CreateIndex(std::move(Definition), *ObjectFile, Progress);
    try {
      ObjectFile->WriteIndexList(GetIndexList());
    } catch (const EBtrieveException&) {
      // The list's control record cannot be written (key 3 names one that cannot be read): the
      // index serves this opening; the damage is shown naming the file.
      if (ObjectFile->GetStatus() != rm::stDuplicateKey) throw;
      ReportControlDamage(QStringLiteral("die Indexliste (Steuersatz 1) ist im Schlüssel 3 eingetragen, aber nicht zu "
                                         "lesen (verschoben oder gelöscht)"));
    }
  } catch (...) {
    ObjectFile->SetWalkPlace(place);
    throw;
  }
  ObjectFile->SetWalkPlace(place);
}

void tObjectDatenbank::SettleWriteMarks() {
  // Marks of other owners are settled once per record-manager transaction: the first write of
  // a transaction removes them all, and from its first mark on the transaction holds the
  // index file, so no other owner adds any before it ends. The later writes of a long
  // transaction therefore do not walk the marks it made itself, and a transaction of n writes
  // stays linear in n. An abort takes the settling back with it: after one, and in every new
  // transaction (a new serial), the marks are read again.
  const uint32_t serial = tBtrieveDatei::GetTransactionSerial();
  if (tBtrieveDatei::GetTransactionDepth() > 0 && !tBtrieveDatei::IsTransactionAborted() && serial == MarksSettledIn)
    return;
  // The marks of the current transaction belong to writes not committed yet (an outer
  // transaction of the caller, or a write from a hook of this one): they stay.
  const std::vector<int32_t> marks = IndexFile->ReadWriteMarks(CurrentMarkOwner(), CommittedMarkOwner());
  std::set<int32_t> records(marks.begin(), marks.end());
  for (const int32_t no : records) {
    if (no < 1) continue;
    std::unique_ptr<tDbObject> o;
    try {
      o = ObjectFile->ReadByRecordNo(no);
    } catch (const Exception&) {
      // A record that is there but cannot be read as an object keeps its entries (reading it
      // reports the damage) and blocks no write; a failure of the record manager ends this one.
      const int16_t status = ObjectFile->GetStatus();
      if (status != 0 && status != rm::stDataBufferTooShort) throw;
      continue;
    }
    if (o)
      IndexFile->UpdateEntries(o.get());
    else
      IndexFile->DeleteEntriesOf(no);
  }
  IndexFile->RemoveWriteMarks(CurrentMarkOwner());
  MarksSettledIn = serial;
}

void tObjectDatenbank::SettleWriteMarksNow() noexcept {
  try {
    BeginTransaction();
    try {
      SettleWriteMarks();
      EndTransaction();
    } catch (...) {
      AbortWrite(false);
      throw;
    }
  } catch (...) {
    // The marks stay; the next write or opening settles them.
  }
}

void tObjectDatenbank::AbortWrite(bool Ending) noexcept {
  try {
    AbortTransaction();
  } catch (...) {
    // The write's own error is the one to report.
  }
  if (Ending && tBtrieveDatei::GetTransactionDepth() == 0) SettleWriteMarksNow();
}

tIndexDefinition* tObjectDatenbank::GetCurrentIndexDefinition() const {
  if (IsObjectPath()) return nullptr;
  return GetIndexList()->FindDefinition(AccessPath - 128);
}

int tObjectDatenbank::LockObject(tDbObject* Object) {
  if (Object->GetRecordNo() == 0) return 1;
  if (Object->GetRecordNo() != LockedRecordNo) {
    if (!ObjectFile->LockRecord(Object->GetRecordPos())) return 2;
    LockedRecordNo = Object->GetRecordNo();
  }
  return 0;
}

bool tObjectDatenbank::IsObjectChanged(tDbObject* Object) {
  if (Object->GetRecordNo() == 0) return false;
  return ObjectFile->IsObjectChanged(Object);
}

void RegisterObjectDbClasses() {
  RegisterDbObjectClasses();
  RegisterIndexDefinitionClasses();
  RegisterDBUserClasses();
}
