// The record-manager call: sends each operation to the engine that keeps the file.
#include <filesystem>

#include "platform/recordmanager/engines.h"
#include "platform/recordmanager/folderchecks.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverconnect.h"
#include "platform/recordmanager/serverfolders.h"

namespace platform::recordmanager {

namespace {

// The operation without its biases.
uint16_t BaseOperation(uint16_t op) {
  if (op >= kConcurrentTransaction) op = static_cast<uint16_t>(op - kConcurrentTransaction);
  op = static_cast<uint16_t>(op % 100);
  if (op >= opGetEqual + kKeyOnlyBias && op <= opGetLast + kKeyOnlyBias) op = static_cast<uint16_t>(op - kKeyOnlyBias);
  return op;
}

bool OnServer(const void* keyBuf) {
  if (!keyBuf) return false;
  return ServerLocationFor(std::string(static_cast<const char*>(keyBuf))).has_value();
}

// A SQLite file is neither made nor opened on a network file system (folderchecks.h): the
// status says the file may not be used there, the engine's message names the folder. An open of
// a file that does not exist goes on to the engine, which answers it as for any missing file.
int16_t RefusedOnNetworkFolder(uint16_t base, const void* keyBuf) {
  if (!keyBuf) return stOk;
  const std::string name(static_cast<const char*>(keyBuf));
  std::error_code ec;
  if (base == opOpen && !std::filesystem::exists(name, ec)) return stOk;
  const QString message = NetworkFolderRefusal(name);
  if (message.isEmpty()) return stOk;
  SetLastServerMessage(message);
  return stPermission;
}

}  // namespace

int16_t Call(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf, uint8_t keyLen,
             int8_t keyNum) {
  // Every wait for a server in this call ends by one moment.
  const ServerCallBound bound;
  const uint16_t base = BaseOperation(op);
  // The message of an earlier call is not this call's (close, the transaction's end or abort,
  // reset and stop keep it: they come after the call that failed).
  if (base != opClose && base != opEndTransaction && base != opAbortTransaction && base != opReset && base != opStop)
    SetLastServerMessage({});
  // At the start (the version call the program makes first), the files that the configured
  // servers keep get their local markers, so the program's "does the file exist" tests see the
  // files other workstations made; a server reached later writes its markers at its first
  // connection. A call on a local file never waits for a server.
  static bool markersWritten = false;
  if (!markersWritten && base == opVersion) {
    markersWritten = true;
    if (!ServerFolders().empty()) WriteServerFileMarkers();
  }
  if (base == opStop) markersWritten = false;
  switch (base) {
    case opOpen: {
      // A block holds one file at a time: a file of the other engine in it is closed first.
      const bool server = OnServer(keyBuf);
      if (!server) {
        if (const int16_t refused = RefusedOnNetworkFolder(base, keyBuf)) return refused;
      }
      uint32_t none = 0;
      if (server && !ServerEngineHolds(posBlock)) {
        if (posBlock) SqliteEngineCall(opClose, posBlock, nullptr, &none, nullptr, 255, 0);
      } else if (!server && ServerEngineHolds(posBlock)) {
        ServerEngineCall(opClose, posBlock, nullptr, &none, nullptr, 255, 0);
      }
      return server ? ServerEngineCall(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum)
                    : SqliteEngineCall(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
    }
    case opCreate: {
      if (OnServer(keyBuf)) return ServerEngineCall(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
      if (const int16_t refused = RefusedOnNetworkFolder(base, keyBuf)) return refused;
      return SqliteEngineCall(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
    }
    case opBeginTransaction: {
      const int16_t s = SqliteEngineCall(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
      if (s != stOk) return s;
      const int16_t t = ServerEngineCall(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
      if (t != stOk) {
        uint32_t none = 0;
        SqliteEngineCall(opAbortTransaction, nullptr, nullptr, &none, nullptr, 255, 0);
      }
      return t;
    }
    case opEndTransaction:
    case opAbortTransaction:
    case opReset:
    case opStop: {
      // Both engines end their part; the first failure is the answer.
      const int16_t s = SqliteEngineCall(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
      const int16_t t = ServerEngineCall(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
      return s != stOk ? s : t;
    }
    case opVersion:
      return SqliteEngineCall(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
    default:
      return ServerEngineHolds(posBlock) ? ServerEngineCall(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum)
                                         : SqliteEngineCall(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
  }
}

bool IsRecordManagerFile(const std::filesystem::path& path) {
  const ServerCallBound bound;
  if (ServerLocationFor(path.string())) return ServerIsRecordManagerFile(path.string());
  return SqliteIsRecordManagerFile(path);
}

}  // namespace platform::recordmanager
