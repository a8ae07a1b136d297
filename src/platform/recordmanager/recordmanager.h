#pragma once
// Our own record manager: the engine behind the record-manager call. Each record-manager
// file is one SQLite database at the file name the caller gives; records keep their bytes,
// keys are stored as order-preserving byte strings so that SQLite's order is the key order.
//
// The call has the shape the program expects of the workstation engine: an operation code,
// a 128-byte position block owned by the caller, a data buffer with its length, a key buffer,
// a key length and a key number, and a 16-bit status as result (0 = success).
//
// Main thread only: the engine keeps one client (one transaction, one set of open files)
// for the whole process. Two position blocks on one file share one connection and so see
// each other's writes at once; other processes see them after commit.

#include <QString>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace platform::recordmanager {

// Size of a position block; the caller allocates and owns it.
inline constexpr int kPosBlockSize = 128;

// Operation codes (base values; biases are added to them).
enum Operation : uint16_t {
  opOpen = 0,
  opClose = 1,
  opInsert = 2,
  opUpdate = 3,
  opDelete = 4,
  opGetEqual = 5,
  opGetNext = 6,
  opGetPrevious = 7,
  opGetGreater = 8,
  opGetGreaterOrEqual = 9,
  opGetLess = 10,
  opGetLessOrEqual = 11,
  opGetFirst = 12,
  opGetLast = 13,
  opCreate = 14,
  opStat = 15,
  opBeginTransaction = 19,
  opEndTransaction = 20,
  opAbortTransaction = 21,
  opGetPosition = 22,
  opGetDirect = 23,
  opStepNext = 24,
  opStop = 25,
  opVersion = 26,
  opReset = 28,
  opCreateIndex = 31,
  opDropIndex = 32,
  opStepFirst = 33,
  opStepLast = 34,
  opStepPrevious = 35,
  opUpdateChunk = 53,
};

// Biases added to an operation code.
inline constexpr uint16_t kKeyOnlyBias = 50;         // get operations: key only, no data
inline constexpr uint16_t kSingleWaitLock = 100;     // record locks (a wait never waits here)
inline constexpr uint16_t kSingleNoWaitLock = 200;
inline constexpr uint16_t kMultiWaitLock = 300;
inline constexpr uint16_t kMultiNoWaitLock = 400;
inline constexpr uint16_t kConcurrentTransaction = 1000;  // 1019

// Open modes (passed as the key number of the open).
inline constexpr int8_t kOpenNormal = 0;
inline constexpr int8_t kOpenAccelerated = -1;
inline constexpr int8_t kOpenReadOnly = -2;
inline constexpr int8_t kOpenVerify = -3;
inline constexpr int8_t kOpenExclusive = -4;

// Key number -1: no currency change (update, insert); -2 (254): chunk operation of get direct.
inline constexpr int8_t kKeyNoCurrencyChange = -1;
inline constexpr int8_t kKeyChunk = -2;
// Key number bias of create / drop supplemental index: the number is given explicitly.
inline constexpr uint8_t kExplicitKeyNumber = 128;

// Key flags of a key segment.
enum KeyFlags : uint16_t {
  kfDuplicates = 0x0001,
  kfModifiable = 0x0002,
  kfBinary = 0x0004,
  kfNullAllSegments = 0x0008,
  kfSegmented = 0x0010,
  kfAltCollating = 0x0020,
  kfDescending = 0x0040,
  kfSupplemental = 0x0080,
  kfExtendedType = 0x0100,
  kfNullAnySegment = 0x0200,
  kfCaseInsensitive = 0x0400,
};

// Extended key types.
enum KeyType : uint8_t {
  ktString = 0,
  ktInteger = 1,
  ktFloat = 2,
  ktDate = 3,
  ktTime = 4,
  ktLogical = 7,
  ktLString = 10,
  ktZString = 11,
  ktUnsignedBinary = 14,
};

// File flags of a file definition.
enum FileFlags : uint16_t {
  ffVariableLength = 0x0001,
  ffCompression = 0x0008,
  ffKeyNumbersFromLayout = 0x0400,
};

// Status codes.
enum Status : int16_t {
  stOk = 0,
  stInvalidOperation = 1,
  stIoError = 2,
  stFileNotOpen = 3,
  stKeyNotFound = 4,
  stDuplicateKey = 5,
  stInvalidKeyNumber = 6,
  stDifferentKeyNumber = 7,
  stInvalidPositioning = 8,
  stEndOfFile = 9,
  stKeyNotModifiable = 10,
  stInvalidFileName = 11,
  stFileNotFound = 12,
  stDiskFull = 18,
  stInactive = 20,  // the record manager is not active (a server that cannot be reached)
  stKeyBufferTooShort = 21,
  stDataBufferTooShort = 22,
  stPageSize = 24,
  stCreateIoError = 25,
  stNumberOfKeys = 26,
  stKeyPosition = 27,
  stRecordLength = 28,
  stKeyLength = 29,
  stNotRecordManagerFile = 30,
  stTransactionActive = 37,
  stNoTransaction = 39,
  stInvalidRecordAddress = 43,
  stNullKeyPath = 44,
  stInconsistentKeyFlags = 45,
  stAccessDenied = 46,
  stInvalidKeyType = 49,
  stFileExists = 59,
  stInvalidDescriptor = 62,
  stRecordLocked = 84,
  stFileLocked = 85,
  stPermission = 94,
  stChunkOffsetTooBig = 103,
};

// The record-manager call. `dataLen` is 32 bits here; the program's wrapper narrows it.
// `keyLen` is the size of the key buffer the caller holds: a key value is read from it and
// written into it only within that size, whatever key the file stores; a key longer than it
// answers 21 before anything is written (the engine's message names the file and the key).
// The key buffer of an open or create holds the zero-terminated file name (the whole name,
// whatever `keyLen` says); the name is a local path in the file system's encoding.
int16_t Call(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf,
             uint8_t keyLen, int8_t keyNum);

// Chunk descriptors of get direct (key number -2) and update chunk. The buffer address is
// carried as a full 64-bit pointer, where the original form had 32 bits, so the layouts are
// these (little-endian):
//   read  (get direct, 36 bytes): position u32, subfunction u32 (0x80000003), rows u32,
//          offset u32, bytes per row u32, distance between rows u32, buffer address u64,
//          distance between rows in the buffer u32.
//   write (update chunk, 32 bytes): the read descriptor without the position.
//   truncate (update chunk, 8 bytes): subfunction u32 (0x80000004), offset u32.
inline constexpr uint32_t kChunkRectangleIndirect = 0x80000003u;
inline constexpr uint32_t kChunkTruncate = 0x80000004u;
inline constexpr uint32_t kChunkReadDescriptorSize = 36;
inline constexpr uint32_t kChunkWriteDescriptorSize = 32;
inline constexpr uint32_t kChunkTruncateDescriptorSize = 8;

struct ChunkRectangle {
  uint32_t rows = 1;
  uint32_t offset = 0;
  uint32_t bytesPerRow = 0;
  uint32_t distance = 0;
  void* buffer = nullptr;
  uint32_t bufferDistance = 0;
};
// Writes a read descriptor into `out` (kChunkReadDescriptorSize bytes).
void PackChunkRead(uint8_t* out, uint32_t position, const ChunkRectangle& r);
// Writes a write descriptor into `out` (kChunkWriteDescriptorSize bytes).
void PackChunkWrite(uint8_t* out, const ChunkRectangle& r);
// Writes a truncate descriptor into `out` (kChunkTruncateDescriptorSize bytes).
void PackChunkTruncate(uint8_t* out, uint32_t offset);

// The version the engine reports (operation 26): version, revision, platform character.
inline constexpr uint16_t kEngineVersion = 1;
inline constexpr uint16_t kEngineRevision = 0;
inline constexpr char kEnginePlatform = 'S';

// Whether the file at `path` is a record-manager file of ours (used by callers that must
// not touch foreign files; open refuses them with status 30 itself).
bool IsRecordManagerFile(const std::filesystem::path& path);

// The engine's message of its last failure that has one (kept by the operation layer,
// operations.cpp): a failed or lost server connection (names the server), a refused folder, a
// damaged file (names the file; status 2), a file that may not be made or used where it lies.
QString LastServerMessage();
void SetLastServerMessage(const QString& message);
// Raised by every SetLastServerMessage: whether a call gave a message of its own.
uint64_t ServerMessageSerial();

// The engine's settings key in the registry (HKEY_LOCAL_MACHINE): written with the
// engine's defaults when the engine starts (its first call, or the first after a stop)
// and the key is missing. Nothing happens when the registry cannot be written.
extern const char* const kSettingsKey;
void WriteSettingsKeyIfMissing();

// The end of a transaction commits its files one after the other, in the order each was
// first written in it. A hook set here is asked before each of these commits with the file's
// path; a status other than 0 fails that commit as a failed write of the file would (the file
// and those after it are rolled back). For tests of failed and interrupted commits; an empty
// function removes it.
using CommitHook = std::function<int16_t(const std::string& path)>;
void SetCommitHook(CommitHook hook);

}  // namespace platform::recordmanager
