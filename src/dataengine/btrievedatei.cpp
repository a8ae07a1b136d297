#include "dataengine/btrievedatei.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstring>

#include "dataengine/btrvoperations.h"
#include "base/lang/messages.h"
#include "dataengine/recordmanageraccess.h"
#include "platform/recordmanager/recordmanager.h"

int tBtrieveDatei::TransactionDepth = 0;
bool tBtrieveDatei::TransactionAborted = false;
uint32_t tBtrieveDatei::TransactionSerial = 0;
uint32_t tBtrieveDatei::CommittedSerial = 0;

namespace {
constexpr uint16_t kOpOpen = 0;
constexpr uint16_t kOpClose = 1;
constexpr uint16_t kOpGetNext = 6;
constexpr uint16_t kOpGetPrevious = 7;
constexpr uint16_t kOpGetGreater = 8;
constexpr uint16_t kOpGetFirst = 12;
constexpr uint16_t kOpGetLast = 13;
constexpr uint16_t kOpCreate = 14;
constexpr uint16_t kOpStat = 15;
constexpr uint16_t kOpBegin = 1019;
constexpr uint16_t kOpBeginWithLocks = 1219;
constexpr uint16_t kOpEnd = 20;
constexpr uint16_t kOpAbort = 21;
constexpr uint16_t kOpGetPosition = 22;
constexpr uint16_t kOpGetDirect = 23;
constexpr int16_t kStatusIoError = 2;
constexpr int16_t kStatusEndOfFile = 9;
constexpr int16_t kStatusDataBufferTooShort = 22;
constexpr int16_t kStatusNoTransaction = 39;
constexpr int kStatBufferSize = 1920;
constexpr int kStatKeyBufferSize = 64;
constexpr int kMaxKeyBlocks = 119;
}  // namespace

tBtrieveDatei::tBtrieveDatei(const QString& fileName, int8_t openMode) : FileName(fileName), OpenMode(openMode) {}

tBtrieveDatei::~tBtrieveDatei() {
  uint16_t len = 0;
  BtrvCall(kOpClose, PosBlock.data(), NoBuffer, len, NoBuffer, 0, 0);  // status ignored
}

QByteArray tBtrieveDatei::EncodedFileName() const { return QFile::encodeName(FileName); }

void tBtrieveDatei::Open() {
  if (!QFileInfo::exists(FileName)) CreateFile();
  QByteArray name = EncodedFileName();  // zero-terminated, never cut
  uint16_t len = 0;
  Execute(kOpOpen, NoBuffer, len, name.data(), NameKeyLength(name), OpenMode);
  CheckStatus();
  Opened = true;
  CheckKeyDefinitions();
  SetKeyNumber(0);
  RecordLength = GetRecordLength();
  RecordBuffer.assign(RecordLength, 0);
}

void tBtrieveDatei::SetKeyNumber(uint8_t KeyNo) {
  const uint8_t len = GetKeyLength(KeyNo);
  if (len == 0)
    throw Exception(QStringLiteral("Ein Index mit der Nummer %1 existiert nicht.").arg(KeyNo));
  KeyNumber = KeyNo;
  KeyBuffer.assign(len, 0);
}

void tBtrieveDatei::CreateKeyBuffer(const tStreamable*, std::vector<uint8_t>& Buffer, uint8_t& Length) {
  Length = GetKeyLength(KeyNumber);
  Buffer.assign(Length, 0);
}

int16_t tBtrieveDatei::Execute(uint16_t Op, void* DataBuf, uint16_t& DataLen, void* KeyBuf, uint8_t KeyLen,
                               int8_t KeyNum) {
  Operation = Op;
  ++CallCount;
  AtBOF = false;
  AtEOF = false;
  Status = BtrvCall(Op, PosBlock.data(), DataBuf, DataLen, KeyBuf, KeyBuf ? KeyLen : 0, KeyNum);
  return Status;
}

int16_t tBtrieveDatei::Execute(uint16_t Op, void* DataBuf, uint16_t& DataLen, void* KeyBuf, int8_t KeyNum) {
  // Any other buffer is declared with its size by the caller (the form above); one given here
  // that is not the file's key buffer is declared as holding nothing.
  const bool own = KeyBuf != nullptr && KeyBuf == KeyBuffer.data();
  return Execute(Op, DataBuf, DataLen, KeyBuf, own ? static_cast<uint8_t>(KeyBuffer.size()) : 0, KeyNum);
}

QString tBtrieveDatei::GetStatusText(int16_t status, uint8_t keyNumber) {
  switch (status) {
    case 4: return QStringLiteral("Schlüssel nicht gefunden");
    case 5: return QStringLiteral("Doppelter Schlüsselwert");
    case 6: return QStringLiteral("Ungültige Indexnummer");
    case 9: return QStringLiteral("Dateiende erreicht");
    case 12: return QStringLiteral("Datei nicht gefunden");
    case 20: return QStringLiteral("Btrieve ist nicht aktiv");
    case 29: return QStringLiteral("Ungültige Schlüsselgröße");
    case 43: return QStringLiteral("Ungültige Datensatzadresse");
    case 44: return QStringLiteral("Datensatz ist in diesem Index (%1) nicht vorhanden").arg(keyNumber);
    case 58: return QStringLiteral("Compression buffer zu klein");
    case 81: return QStringLiteral("Unzureichende Zugriffsrechte im Verzeichnis");
    case 84: return QStringLiteral("Datensatz ist gesperrt");
    case 85: return QStringLiteral("Datei ist gesperrt");
    case 87: return QStringLiteral("Kein freies Datei-Handle");
    case 94: return QStringLiteral("Zugriff verweigert");
    case 107: return QStringLiteral("Datei hat kein Btrieve v6.xx Fortmat");
    default: return {};
  }
}

QString tBtrieveDatei::GetOperationName(uint16_t op) {
  switch (op) {
    case 2: return QStringLiteral("Insert");
    case 5: return QStringLiteral("Get equal");
    case 6: return QStringLiteral("Step next");
    case 7: return QStringLiteral("Step previous");
    case 8: return QStringLiteral("Get greater");
    case 9: return QStringLiteral("Get greater equal");
    case 13: return QStringLiteral("Get last");
    case 23: return QStringLiteral("Get direct");
    case 31: return QStringLiteral("Create Index");
    default: return {};
  }
}

QString tBtrieveDatei::GetStatusText() const { return GetStatusText(Status, KeyNumber); }
QString tBtrieveDatei::GetOperationName() const { return GetOperationName(Operation); }

void tBtrieveDatei::CheckStatus() {
  if (Status == 0) return;
  if (Status == kStatusEndOfFile) {
    if (Operation == kOpGetFirst || Operation == kOpGetPrevious) {
      AtBOF = true;
      return;
    }
    if (Operation == kOpGetNext || Operation == kOpGetGreater || Operation == kOpGetLast) {
      AtEOF = true;
      return;
    }
  }
  // An engine that cannot reach its server, or whose server refused a statement, says why, naming
  // the server; one that met a damaged file names the file and what is wrong; one that may not make
  // or use a file there names the folder or who may; one that refused a key definition or found a
  // key longer than the key buffer names the file and the key: its message follows.
  QString server;
  if (!platform::recordmanager::LastServerMessage().isEmpty())
    server = QLatin1Char('\r') + platform::recordmanager::LastServerMessage();
  // The file name comes in as one argument, so characters like "%1" in it stay as they are. An
  // open or create names the file's folder and the reason (the engine's message among it).
  const QString reason = QLatin1Char('\r') + BtrvFileReason(FileName, Status);
  if (Operation == kOpOpen)
    throw EBtrieveException(QStringLiteral("Fehler %1 (%2) beim Öffnen der Datei %3.")
                                .arg(GetStatusNumber(), GetStatusText(), FileName) + reason);
  if (Operation == kOpCreate)
    throw EBtrieveException(QStringLiteral("Fehler %1 (%2) beim Erzeugen der Datei %3.")
                                .arg(GetStatusNumber(), GetStatusText(), FileName) + reason);
  throw EBtrieveException(QStringLiteral("Fehler %1 (%2) bei Operation %3 (%4).")
                              .arg(GetStatusNumber(), GetStatusText(), QString::number(Operation),
                                   GetOperationName()) + server);
}

std::map<uint8_t, tBtrieveDatei::tKeySegments> tBtrieveDatei::KeysOfLayout(const uint8_t* Blocks, size_t Count) {
  std::map<uint8_t, tKeySegments> keys;
  for (size_t i = 0; i < Count; ++i) {
    const uint8_t* b = Blocks + 16 * i;
    keys[b[14]].emplace_back(static_cast<uint16_t>(b[0] | (b[1] << 8)), static_cast<uint16_t>(b[2] | (b[3] << 8)));
  }
  return keys;
}

std::map<uint8_t, tBtrieveDatei::tKeySegments> tBtrieveDatei::StoredKeys() {
  std::vector<uint8_t> stat(kStatBufferSize, 0);
  std::array<uint8_t, kStatKeyBufferSize> key{};
  uint16_t len = kStatBufferSize;
  Execute(kOpStat, stat.data(), len, key.data(), kStatKeyBufferSize, 0);
  CheckStatus();
  const size_t blocks = std::min<size_t>(kMaxKeyBlocks, (std::max<size_t>(len, 16) - 16) / 16);
  StoredKeyValues.clear();
  for (size_t i = 0; i < blocks; ++i) {
    const uint8_t* b = stat.data() + 16 + 16 * i;
    uint32_t count;
    std::memcpy(&count, b + 6, 4);
    StoredKeyValues.emplace(b[14], count);
  }
  return KeysOfLayout(stat.data() + 16, blocks);
}

void tBtrieveDatei::ExpectKeys(const std::map<uint8_t, tKeySegments>& Expected,
                               const std::map<uint8_t, tKeySegments>& stored) {
  const auto describe = [](const tKeySegments& segments) {
    QStringList parts;
    for (const auto& [position, length] : segments)
      parts << (length == 1 ? QStringLiteral("Position %1 mit 1 Byte").arg(position)
                            : QStringLiteral("Position %1 mit %2 Bytes").arg(position).arg(length));
    return parts.join(QStringLiteral(", "));
  };
  for (const auto& [no, segments] : Expected) {
    const auto it = stored.find(no);
    if (it != stored.end() && it->second == segments) continue;
    const QString what = it == stored.end()
                             ? QStringLiteral("Schlüssel %1 fehlt").arg(no)
                             : QStringLiteral("Schlüssel %1 hat %2, erwartet wird %3")
                                   .arg(QString::number(no), describe(it->second), describe(segments));
    platform::recordmanager::SetLastServerMessage(
        QStringLiteral("Die Datei %1 ist beschädigt: %2.").arg(FileName, what));
    Operation = kOpOpen;
    Status = kStatusIoError;
    CheckStatus();
  }
}

uint32_t tBtrieveDatei::GetRecordCount(uint8_t KeyNo) {
  std::vector<uint8_t> stat(kStatBufferSize, 0);
  std::array<uint8_t, kStatKeyBufferSize> key{};
  uint16_t len = kStatBufferSize;
  Execute(kOpStat, stat.data(), len, key.data(), kStatKeyBufferSize, 0);
  CheckStatus();
  const int blocks = std::min<int>(kMaxKeyBlocks, (std::max<int>(len, 16) - 16) / 16);
  for (int i = 0; i < blocks; ++i) {
    const uint8_t* b = stat.data() + 16 + 16 * i;
    if (b[14] == KeyNo) {
      uint32_t count;
      std::memcpy(&count, b + 6, 4);
      return count;
    }
  }
  return 0;
}

int tBtrieveDatei::BeginTransaction(bool WithLocks) {
  if (TransactionDepth == 0) {
    uint16_t len = 0;
    Execute(WithLocks ? kOpBeginWithLocks : kOpBegin, NoBuffer, len, NoBuffer, 0);
    CheckStatus();
    TransactionAborted = false;
    ++TransactionSerial;
  }
  return ++TransactionDepth;
}

int tBtrieveDatei::EndTransaction() {
  if (TransactionDepth < 1) return TransactionDepth;
  if (TransactionDepth == 1 && !TransactionAborted) {
    uint16_t len = 0;
    Execute(kOpEnd, NoBuffer, len, NoBuffer, 0);
    CheckStatus();
    CommittedSerial = TransactionSerial;
  }
  return --TransactionDepth;
}

// A failed end leaves the depth for the caller's abort to count down. By then the record
// manager has ended its transaction itself and answers the abort with status 39 (no
// transaction): nothing is left to undo, so that is no error. The depth is counted down
// before any other error of the abort is raised, so it never sticks above 0.
int tBtrieveDatei::AbortTransaction() {
  if (TransactionDepth < 1) return TransactionDepth;
  if (!TransactionAborted) {
    uint16_t len = 0;
    Execute(kOpAbort, NoBuffer, len, NoBuffer, 0);
    TransactionAborted = true;
    --TransactionDepth;
    if (Status != kStatusNoTransaction) CheckStatus();
    return TransactionDepth;
  }
  return --TransactionDepth;
}

void tBtrieveDatei::SavePosition() {
  uint8_t pos[4] = {};
  uint16_t len = sizeof pos;
  Execute(kOpGetPosition, pos, len, NoBuffer, static_cast<int8_t>(KeyNumber));
  PositionValid = Status == 0;
  if (PositionValid) std::memcpy(&SavedPosition, pos, 4);
  SavedKeyNumber = KeyNumber;
  SavedAtCall = CallCount;
}

void tBtrieveDatei::RestorePosition() {
  if (!PositionValid) return;
  if (RecordBuffer.size() < 4) RecordBuffer.resize(4, 0);
  std::memcpy(RecordBuffer.data(), &SavedPosition, 4);
  uint16_t len = RecordLength;
  Execute(kOpGetDirect, RecordBuffer.data(), len, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
  CheckStatus();
}

tBtrieveDatei::tWalkPlace tBtrieveDatei::GetWalkPlace() const {
  return {KeyNumber, KeyBuffer, SavedPosition, PositionValid, SavedKeyNumber, SavedAtCall};
}

void tBtrieveDatei::SetWalkPlace(const tWalkPlace& Place) {
  if (Place.KeyNumber != KeyNumber || KeyBuffer.size() != Place.KeyBuffer.size()) SetKeyNumber(Place.KeyNumber);
  KeyBuffer = Place.KeyBuffer;
  SavedPosition = Place.SavedPosition;
  PositionValid = Place.PositionValid;
  SavedKeyNumber = Place.SavedKeyNumber;
  // After any call in between the next step finds the walk's record again (see NavigateStep).
  SavedAtCall = Place.SavedAtCall;
}

uint32_t tBtrieveDatei::CurrentPosition() {
  const int16_t status = Status;
  const uint16_t operation = Operation;
  uint8_t pos[4] = {};
  uint16_t len = sizeof pos;
  Execute(kOpGetPosition, pos, len, NoBuffer, static_cast<int8_t>(KeyNumber));
  uint32_t position = 0;
  if (Status == 0) std::memcpy(&position, pos, 4);
  Status = status;
  Operation = operation;
  return position;
}

bool tBtrieveDatei::KeyDefinition(uint8_t, platform::recordmanager::KeyDef&) const { return false; }

bool tBtrieveDatei::KeyOfLayout(const uint8_t* Blocks, size_t Size, bool NumbersFromLayout, uint8_t KeyNo,
                                platform::recordmanager::KeyDef& Key) {
  namespace rm = platform::recordmanager;
  int number = 0;
  for (size_t at = 0; at + rm::kSegmentBlockSize <= Size; ++number) {
    std::vector<rm::KeyDef> keys;
    uint32_t used = 0;
    if (rm::ParseKeys(Blocks + at, static_cast<uint32_t>(Size - at), 1, NumbersFromLayout, keys, used) != 0 ||
        used == 0)
      return false;
    if (!NumbersFromLayout) keys[0].number = static_cast<uint8_t>(number);
    if (keys[0].number == KeyNo) {
      Key = std::move(keys[0]);
      return true;
    }
    at += used;
  }
  return false;
}

QString tBtrieveDatei::RecordAt(uint32_t Position) const {
  return QStringLiteral("der Datensatz an Position %1").arg(Position);
}

QString tBtrieveDatei::DamageText(const QString& Detail) const {
  return QStringLiteral("Fehlerhafter Datensatz in der Datei %1: %2. Er wurde übergangen.").arg(FileName, Detail);
}

void tBtrieveDatei::NameFileOfIoError() {
  if (Status == kStatusIoError && Operation != kOpOpen && Operation != kOpCreate &&
      platform::recordmanager::LastServerMessage().isEmpty())
    platform::recordmanager::SetLastServerMessage(
        QStringLiteral("Die Datei %1 meldet einen Ein-/Ausgabefehler (beschädigt oder nicht zu schreiben).").arg(FileName));
}

void tBtrieveDatei::ReportDamagedOnce(uint32_t Position, const QString& Detail) {
  if (!ReportedDamage.insert(Position).second) return;
  ShowError(DamageText(Detail));
}

std::vector<uint8_t> tBtrieveDatei::NavigateStep(int Op, uint16_t Size, uint16_t& DataLen) {
  uint16_t op;
  switch (Op) {
    case 0: op = kOpGetFirst; break;
    case 1: case 2: op = kOpGetNext; break;
    case 5: op = kOpGetLast; break;
    default: op = kOpGetPrevious; break;
  }
  const bool step = Op != 0 && Op != 5;
  // When no call on the file came since the last read saved its position, the record manager
  // still stands on the entry that read it: the step goes on from there.
  const bool exact = step && PositionValid && SavedAtCall == CallCount && SavedKeyNumber == KeyNumber;
  if (step && !exact) RestorePosition();
  std::vector<uint8_t> fromKey;
  if (step) fromKey = KeyBuffer;
  auto stepOnce = [&](uint16_t o) {
    DataLen = Size;
    Execute(o, RecordBuffer.data(), DataLen, KeyBuffer.data(), static_cast<int8_t>(KeyNumber));
    return Status == 0 || Status == kStatusDataBufferTooShort;
  };
  platform::recordmanager::KeyDef key;
  const bool check = step && PositionValid && KeyDefinition(KeyNumber, key) && key.Length() <= KeyBuffer.size();
  if (!stepOnce(op) || !check) return fromKey;
  // Places in the walk: the record's key value in the key's order, then its position.
  struct tPlace {
    std::string Key;
    uint32_t Position = 0;
  };
  const bool forward = op == kOpGetNext;
  auto beyond = [&](const tPlace& a, const tPlace& b) {
    int c = a.Key.compare(b.Key);
    if (c == 0) c = a.Position < b.Position ? -1 : a.Position > b.Position ? 1 : 0;
    return forward ? c > 0 : c < 0;
  };
  auto here = [&] { return tPlace{key.Encode(KeyBuffer.data()), CurrentPosition()}; };
  auto report = [&](uint32_t Position, const QString& Record) {
    ReportDamagedOnce(Position, Record + QStringLiteral(" steht im Schlüssel %1 nicht an seiner Stelle").arg(KeyNumber));
  };
  const tPlace from{key.Encode(fromKey.data()), SavedPosition};
  tPlace at = here();
  for (;;) {
    if (beyond(at, from)) return fromKey;
    const QString record = RecordAt(at.Position);
    if (exact) {
      // The step met a record that does not lie beyond the one it came from: one of the two is
      // out of its place. The record after it tells which.
      if (!stepOnce(op)) {
        report(at.Position, record);
        return fromKey;
      }
      const tPlace after = here();
      if (!beyond(after, from) && beyond(after, at)) {
        // The record the walk came from was out of place: the one met is the next.
        report(from.Position, tBtrieveDatei::RecordAt(from.Position));
        stepOnce(forward ? kOpGetPrevious : kOpGetNext);
        return fromKey;
      }
      report(at.Position, record);
      at = after;
      continue;
    }
    // The walk went on from the place the record's bytes name; the record met lies out of its
    // key's place. The next step goes on from the record manager's place in the key, past it.
    report(at.Position, record);
    if (!stepOnce(op)) return fromKey;
    at = here();
  }
}
