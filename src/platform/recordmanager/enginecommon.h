#pragma once
// The steps the operation layer (operations.h) is made of, for both stores of the record manager:
// decoding a call, checking its arguments, reading a file definition, the keys a write changes,
// the currency a write leaves, the lock rules of the lock biases, the replies (record, key,
// position, stat, chunks).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/recordmanager/keylayout.h"
#include "platform/recordmanager/recordmanager.h"

namespace platform::recordmanager::common {

// Little-endian integers of position blocks and buffers.
inline uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t U64(const uint8_t* p) { return U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32); }
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutU64(uint8_t* p, uint64_t v) {
  PutU32(p, static_cast<uint32_t>(v));
  PutU32(p + 4, static_cast<uint32_t>(v >> 32));
}

// One call, decoded: the operation without its biases, the lock bias, key-only.
struct Request {
  Request() = default;
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  uint16_t base = 0;
  uint16_t lock = 0;
  bool keyOnly = false;
  void* pos = nullptr;
  uint8_t* data = nullptr;
  uint32_t* len = nullptr;  // never null: a call without a length gets `noLength`
  uint8_t* key = nullptr;
  uint8_t keyLen = 0;  // the size of the caller's key buffer (0 without one)
  int8_t keyNum = 0;
  uint32_t noLength = 0;
};

void Decode(Request& r, uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf, uint8_t keyLen,
            int8_t keyNum);

// Whether the caller's key buffer holds a value of key `k` (a call without a key buffer reads
// and gets none).
inline bool KeyBufferFits(const Request& r, const KeyDef& k) { return !r.key || r.keyLen >= k.Length(); }

// The zero-terminated file name in a key buffer.
std::string NameOf(const uint8_t* key);

// Position blocks: the engine's magic, then the handle's number.
void WritePositionBlock(void* posBlock, const char (&magic)[8], uint64_t id);
std::optional<uint64_t> PositionBlockId(const void* posBlock, const char (&magic)[8]);

// The records whose locks the block holds, but `except` (`holderOf(lock)`: a lock's block).
template <class Locks, class HolderOf>
std::vector<int64_t> LocksHeldBy(const Locks& locks, const void* block, int64_t except, HolderOf&& holderOf) {
  std::vector<int64_t> held;
  for (const auto& [rid, lock] : locks)
    if (holderOf(lock) == block && rid != except) held.push_back(rid);
  return held;
}

// The handle of a position block: the one whose number the block holds and that was opened with
// that very block (a copy of a block is no block of the engine); null for none.
template <class Handles>
auto HandleOfBlock(const Handles& handles, const void* posBlock, const char (&magic)[8])
    -> decltype(handles.begin()->second.get()) {
  const auto id = PositionBlockId(posBlock, magic);
  if (!id) return nullptr;
  auto it = handles.find(*id);
  if (it == handles.end() || it->second->posBlock != posBlock) return nullptr;
  return it->second.get();
}

// The lock rules of the lock biases, for every store. The record locked by another block of this
// process: 84 at once (waiting could never end). A record not yet locked here nor written in this
// process's transaction (`lockedHere`) is locked in the store: `tryLock()` once for the no-wait
// biases (200, 400), again and again for the wait biases (100, 300) until `waitFor` has passed,
// with `pause()` between the tries; 84 when it stays locked elsewhere. A single lock (100, 200)
// lets go of the block's other locks (`releaseOthers()`), a multiple one (300, 400) keeps them.
// `taken`: the store's lock was newly taken; then `keep(true)` notes it as the block's.
template <class Clock, class TryLock, class Pause, class ReleaseOthers, class Keep>
int16_t LockForBias(uint16_t bias, bool heldByOtherBlock, bool lockedHere, typename Clock::duration waitFor,
                    bool* taken, TryLock&& tryLock, Pause&& pause, ReleaseOthers&& releaseOthers, Keep&& keep) {
  if (taken) *taken = false;
  if (bias == 0) return stOk;
  if (heldByOtherBlock) return stRecordLocked;
  bool newly = false;
  if (!lockedHere) {
    const bool wait = bias == kSingleWaitLock || bias == kMultiWaitLock;
    const auto until = Clock::now() + waitFor;
    while (!tryLock()) {
      if (!wait || Clock::now() >= until) return stRecordLocked;
      pause();
    }
    newly = true;
    if (taken) *taken = true;
  }
  if (bias == kSingleWaitLock || bias == kSingleNoWaitLock) releaseOthers();
  keep(newly);
  return stOk;
}

// The file definition of a create, checked.
struct FileDefinition {
  uint16_t recordLength = 0;
  uint16_t pageSize = 0;
  uint16_t fileFlags = 0;
  std::vector<KeyDef> keys;
};
// `problem`: for a key refused, what is wrong with it (the text KeyProblem gives).
int16_t ReadFileDefinition(const uint8_t* data, uint32_t len, FileDefinition& out, std::string& problem);

// What a store reads back of a file is checked before it is used: its header, its key
// definitions, the length of each record and of each key entry. Each check gives empty when the
// value is sound, else what is wrong (the text of the engine's message, see ops::Damaged).
// The header as stored (before any narrowing to its fields' widths).
std::string HeaderProblem(int64_t recordLength, int64_t pageSize, int64_t fileFlags);
// One key segment as stored (before any narrowing), in key and segment order.
struct StoredSegment {
  int64_t keyNo = 0, position = 0, length = 0, flags = 0, extType = 0, nullValue = 0;
};
// The key list of a file from its stored segments, each key checked as a create checks it (its
// segments within the record length, at most 255 bytes, known flags and types) and its
// segments chained by the segmented flag.
std::string KeysFromStore(const std::vector<StoredSegment>& rows, uint16_t recordLength,
                          std::map<uint8_t, KeyDef>& keys);
// What is wrong with one key (its segments, its length, ValidateKey): the same text for a key a
// create or create index is given as for one read from a file; empty when it is sound.
std::string KeyProblem(const KeyDef& k, uint16_t recordLength);
// A record of `size` bytes: a fixed-length file's records have the record length, a variable
// one's at least that.
std::string RecordProblem(uint16_t recordLength, bool variable, int64_t rid, size_t size);
// A key entry of `size` bytes of key `k`: as long as the key.
std::string KeyEntryProblem(const KeyDef& k, int64_t rid, size_t size);

// Writes need a file not opened read-only; a record's length must fit the file.
inline int16_t CheckWriteMode(int8_t openMode) {
  return openMode == kOpenReadOnly ? int16_t{stAccessDenied} : int16_t{stOk};
}
int16_t CheckLength(uint16_t recordLength, bool variable, uint32_t len);

// The search of a get operation.
enum Nav { navEqual, navGreater, navGreaterEq, navLess, navLessEq, navFirst, navLast, navNext, navPrev };
Nav NavOf(uint16_t base);

// The checks of a get by key, in their order: the key number (6), then, after `join()` (the file
// joins the client's transaction, which may read its key list anew: the key is looked up again),
// a key buffer that holds the key (21), for get next / previous a position on a key (8) on that
// very key (7), for the gets by value a key buffer (4). `key`, `nav` and `search` (the encoded value
// of the gets by value) are what the store's search needs.
template <class Block, class FindKey, class Join>
int16_t CheckKeyGet(const Request& r, const Block& h, FindKey&& findKey, Join&& join, const KeyDef*& key, Nav& nav,
                    std::string& search) {
  if (!findKey(static_cast<uint8_t>(r.keyNum))) return stInvalidKeyNumber;
  join();
  key = findKey(static_cast<uint8_t>(r.keyNum));
  if (!key) return stInvalidKeyNumber;
  if (!KeyBufferFits(r, *key)) return stKeyBufferTooShort;
  nav = NavOf(r.base);
  if (nav == navNext || nav == navPrev) {
    if (!h.logical) return stInvalidPositioning;
    if (h.keyNo != static_cast<uint8_t>(r.keyNum)) return stDifferentKeyNumber;
  } else if (nav != navFirst && nav != navLast) {
    if (!r.key) return stKeyNotFound;
    search = key->Encode(r.key);
  }
  return stOk;
}

// The checks of an insert (`positioned` false) or update (true), in their order: a file open for
// writing (46), a current record for an update (8), a record (22) of a length the file takes (22),
// a key number for the currency that the file has (6) whose value the key buffer holds (21).
template <class Block, class FindKey>
int16_t CheckRecordWrite(const Request& r, const Block& h, bool positioned, uint16_t recordLength, bool variable,
                         FindKey&& findKey) {
  if (int16_t s = CheckWriteMode(h.mode)) return s;
  if (positioned && !h.rid) return stInvalidPositioning;
  if (!r.data) return stDataBufferTooShort;
  if (int16_t s = CheckLength(recordLength, variable, *r.len)) return s;
  if (r.keyNum == kKeyNoCurrencyChange) return stOk;
  const KeyDef* k = findKey(static_cast<uint8_t>(r.keyNum));
  if (!k) return stInvalidKeyNumber;
  return KeyBufferFits(r, *k) ? int16_t{stOk} : int16_t{stKeyBufferTooShort};
}

// A key entry a write changes: its value before and after (none: a null key, no entry).
struct KeyChange {
  uint8_t keyNo = 0;
  bool unique = false;
  std::optional<std::string> before, after;
};
// The key entries a write of `record` changes (`old`: the record before, null for an insert),
// in key order. 10 when a key that may not change changes; `changes` then holds the changes
// of the keys before it, whose unique values are checked first (status 5 before 10).
int16_t ChangedKeys(const std::map<uint8_t, KeyDef>& keys, const uint8_t* record, const uint8_t* old,
                    std::vector<KeyChange>& changes);

bool SameKey(const KeyDef& a, const KeyDef& b);

// Replies: the record (22 when the buffer is too short, filled as far as it goes), the raw key
// value in the key buffer (never past its size: 21 when the key is longer), the position.
int16_t ReturnRecord(Request& r, const uint8_t* data, size_t size);
inline int16_t ReturnRecord(Request& r, const std::string& d) {
  return ReturnRecord(r, reinterpret_cast<const uint8_t*>(d.data()), d.size());
}
int16_t ReturnKey(Request& r, const KeyDef& k, const uint8_t* record);
inline int16_t ReturnKey(Request& r, const KeyDef& k, const std::string& record) {
  return ReturnKey(r, k, reinterpret_cast<const uint8_t*>(record.data()));
}
int16_t ReturnPosition(Request& r, int64_t rid);

// After a write of the record at `rid` with key number `keyNum`: the block's currency on that
// key (none when the record's value is null there); nothing for kKeyNoCurrencyChange.
template <class Block>
void SetCurrencyAfterWrite(Block& h, const std::map<uint8_t, KeyDef>& keys, int8_t keyNum, const uint8_t* record,
                           int64_t rid) {
  h.rid = rid;
  if (keyNum == kKeyNoCurrencyChange) return;
  auto k = keys.find(static_cast<uint8_t>(keyNum));
  std::optional<std::string> enc = k != keys.end() ? k->second.EncodeRecord(record) : std::nullopt;
  h.logical = enc.has_value();
  if (enc) {
    h.keyNo = k->first;
    h.key = std::move(*enc);
    h.keyRid = rid;
  }
}

// A row found in key order: the block's currency on it, the key value in the key buffer and,
// unless the call is key-only, the record.
template <class Block>
int16_t ServeKeyRow(Request& r, Block& h, const KeyDef& k, int64_t rid, const uint8_t* key, size_t keyLength,
                    const uint8_t* record, size_t size) {
  h.key.assign(reinterpret_cast<const char*>(key), keyLength);
  h.keyRid = rid;
  h.rid = rid;
  if (int16_t s = ReturnKey(r, k, record)) return s;
  if (r.keyOnly) return stOk;
  return ReturnRecord(r, record, size);
}

// The row a get or step with a lock bias hands back is the one current when its lock was
// granted. `find(fresh, rid)` searches the row the operation lands on (a status when there is
// none), `fresh`: read anew from the store, past anything read before; `lock(rid, &taken)` takes
// the record's lock as the bias asks (`taken`: newly, not held already); `unlock(rid)` lets go
// of it. Without `lockRow` the row found is the answer. Otherwise, once the lock is newly taken,
// the row is searched again: when the search now lands on another record (the one locked was
// changed or deleted meanwhile), its lock goes and that record is locked in turn.
template <class Find, class Lock, class Unlock>
int16_t FindLocked(bool lockRow, Find&& find, Lock&& lock, Unlock&& unlock) {
  int64_t rid = 0;
  if (int16_t s = find(false, rid)) return s;
  if (!lockRow) return stOk;
  for (;;) {
    bool taken = false;
    if (int16_t s = lock(rid, &taken)) return s;
    if (!taken) return stOk;  // held before: nobody else changed it since it was taken
    int64_t now = 0;
    const int16_t s = find(true, now);
    if (s == stOk && now == rid) return stOk;
    unlock(rid);
    if (s) return s;
    rid = now;
  }
}

// After the key list changed (`old` before, `now` after): blocks of the file positioned on a key
// that is gone or now defined otherwise lose their position on it.
template <class Handles, class File>
void LoseChangedKeyPositions(Handles& handles, const File* f, const std::map<uint8_t, KeyDef>& old,
                             const std::map<uint8_t, KeyDef>& now) {
  for (auto& [id, h] : handles) {
    if (h->file.get() != f || !h->logical) continue;
    auto before = old.find(h->keyNo);
    auto after = now.find(h->keyNo);
    if (before == old.end() || after == now.end() || !SameKey(before->second, after->second)) h->logical = false;
  }
}

// The record at `rid`, locked as the call's lock bias asks (`lock(rid, &taken)`), read with
// `read(rid)`: 43 when it is not there, the lock's status when it is locked elsewhere.
// `lockExistingOnly`: the lock is tried only for a record that is there; otherwise it is taken
// before the record is read (so the record given is the one locked) and released
// (`unlock(rid)`) when the record is not there.
template <class Read, class Lock, class Unlock>
int16_t ReadLocked(const Request& r, int64_t rid, bool lockExistingOnly, std::optional<std::string>& out, Read&& read,
                   Lock&& lock, Unlock&& unlock) {
  bool taken = false;
  if (lockExistingOnly) {
    if (r.lock) {
      if (!read(rid)) return stInvalidRecordAddress;
      if (int16_t ls = lock(rid, &taken)) return ls;
    }
  } else if (int16_t ls = lock(rid, &taken)) {
    if (!read(rid)) return stInvalidRecordAddress;
    return ls;
  }
  out = read(rid);
  if (!out) {
    if (taken) unlock(rid);
    return stInvalidRecordAddress;
  }
  return stOk;
}

// Get direct: the record at the position in the data buffer, with the block's currency on it
// and, for a key number, its place in that key's order (status 82 for a null value there).
// `findKey(number)`: the file's key of that number or null; a read may read the key list anew,
// so the key is looked up again after it.
template <class Block, class FindKey, class Read, class Lock, class Unlock>
int16_t GetDirectRecord(Request& r, Block& h, FindKey&& findKey, Read&& read, Lock&& lock, Unlock&& unlock) {
  if (!r.data || *r.len < 4) return stDataBufferTooShort;
  const int64_t rid = U32(r.data);
  const KeyDef* k = nullptr;
  if (r.keyNum != kKeyNoCurrencyChange) {
    k = findKey(static_cast<uint8_t>(r.keyNum));
    if (!k) return stInvalidKeyNumber;
    if (!KeyBufferFits(r, *k)) return stKeyBufferTooShort;
  }
  if (!rid) return stInvalidRecordAddress;
  std::optional<std::string> data;
  if (int16_t s = ReadLocked(r, rid, false, data, read, lock, unlock)) return s;
  h.rid = rid;
  if (!k) return ReturnRecord(r, *data);
  k = findKey(static_cast<uint8_t>(r.keyNum));
  if (!k) return stInvalidKeyNumber;
  if (!KeyBufferFits(r, *k)) return stKeyBufferTooShort;
  auto enc = k->EncodeRecord(reinterpret_cast<const uint8_t*>(data->data()));
  if (!enc) {
    h.logical = false;
    return stNullKeyPath;
  }
  h.logical = true;
  h.keyNo = k->number;
  h.key = std::move(*enc);
  h.keyRid = rid;
  if (int16_t s = ReturnKey(r, *k, *data)) return s;
  return ReturnRecord(r, *data);
}

// Get direct with the chunk key number: the descriptor's part of the record at its position
// copied into the caller's rectangle.
int16_t ReadChunkDescriptor(const Request& r, int64_t& rid, ChunkRectangle& rect);
int16_t CopyChunk(Request& r, const ChunkRectangle& rect, const std::string& record);
template <class Block, class Read, class Lock, class Unlock>
int16_t ReadChunkRecord(Request& r, Block& h, Read&& read, Lock&& lock, Unlock&& unlock) {
  ChunkRectangle rect;
  int64_t rid = 0;
  if (int16_t s = ReadChunkDescriptor(r, rid, rect)) return s;
  std::optional<std::string> data;
  if (int16_t s = ReadLocked(r, rid, true, data, read, lock, unlock)) return s;
  if (int16_t s = CopyChunk(r, rect, *data)) return s;
  h.rid = rid;
  return stOk;
}

// Stat: the size of its reply, and the reply (unique-value counts by key number).
size_t StatSize(const std::map<uint8_t, KeyDef>& keys);
void WriteStat(uint8_t* out, uint16_t recordLength, uint16_t pageSize, uint16_t fileFlags,
               const std::map<uint8_t, KeyDef>& keys, int64_t records, const std::map<uint8_t, int64_t>& unique);

// Create index: the key the call defines, numbered and checked against the file's keys (`problem`:
// what is wrong with a key refused, see KeyProblem).
int16_t NewIndexKey(const Request& r, const std::map<uint8_t, KeyDef>& keys, uint16_t recordLength, KeyDef& out,
                    std::string& problem);
// Drop index: the key number; `renumber` when the keys after it move down.
struct DropTarget {
  uint8_t number = 0;
  bool renumber = false;
};
DropTarget DropIndexTarget(int8_t keyNum);

// An update chunk applied to the record (truncate, or a rectangle written, growing a variable
// record); a status when the descriptor does not fit.
int16_t ApplyChunkUpdate(const Request& r, uint16_t recordLength, bool variable, std::string& record);

}  // namespace platform::recordmanager::common
