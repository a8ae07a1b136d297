/*
 * Implements the non-template steps the record manager's operations share: decoding a call into a
 * Request, position blocks, checks of file definitions and stored keys, replies written into the
 * caller's buffers, stat, index create and drop, and chunk descriptors. Decode fills the Request
 * every later function reads, and it makes `*r.len` always dereferenceable. Buffer integers are
 * little-endian through U32/PutU32 and their kin. The Problem functions give a message text, empty
 * when sound, while the others give a status with stOk for success. The Pack functions at the end
 * write the same chunk layout ReadRectangle reads.
 */
#include "platform/recordmanager/enginecommon.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace platform::recordmanager::common {

void Decode(Request& r, uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf, uint8_t keyLen,
            int8_t keyNum) {
  uint16_t o = op;
  // The concurrent-transaction bias is taken off first, so the hundreds that remain are the lock
  // bias alone.
  if (o >= kConcurrentTransaction) o = static_cast<uint16_t>(o - kConcurrentTransaction);
  // Example: an op of 305 left after this gives lock 300 and base 5.
  r.lock = static_cast<uint16_t>((o / 100) * 100);
  o = static_cast<uint16_t>(o % 100);
  // Only a get shifted by the key-only bias counts as key-only; any other base is kept unchanged.
  if (o >= opGetEqual + kKeyOnlyBias && o <= opGetLast + kKeyOnlyBias) {
    r.keyOnly = true;
    o = static_cast<uint16_t>(o - kKeyOnlyBias);
  }
  r.base = o;
  r.pos = posBlock;
  r.data = static_cast<uint8_t*>(dataBuf);
  // With no length from the caller, `len` points at the request's own `noLength`, so replies write
  // `*r.len` without a check.
  r.len = dataLen ? dataLen : &r.noLength;
  r.key = static_cast<uint8_t*>(keyBuf);
  // Without a key buffer the room is 0, so ReturnKey and KeyBufferFits see none.
  r.keyLen = keyBuf ? keyLen : 0;
  r.keyNum = keyNum;
}

std::string NameOf(const uint8_t* key) {
  if (!key) return {};
  return std::string(reinterpret_cast<const char*>(key));  // the whole zero-terminated name
}

// Zeroes the whole block, then writes the magic in bytes 0–7 and the id little-endian in bytes
// 8–15; PositionBlockId reads back exactly this layout.
void WritePositionBlock(void* posBlock, const char (&magic)[8], uint64_t id) {
  uint8_t* pb = static_cast<uint8_t*>(posBlock);
  std::memset(pb, 0, kPosBlockSize);
  std::memcpy(pb, magic, sizeof magic);
  PutU64(pb + 8, id);
}

// A null block, or one whose first 8 bytes differ from `magic`, gives no id.
std::optional<uint64_t> PositionBlockId(const void* posBlock, const char (&magic)[8]) {
  if (!posBlock) return std::nullopt;
  const uint8_t* p = static_cast<const uint8_t*>(posBlock);
  if (std::memcmp(p, magic, sizeof magic) != 0) return std::nullopt;
  return U64(p + 8);
}

// Header fields are little-endian: bytes 0–1 record length, 2–3 page size, 4–5 key count, 10–11
// file flags; bytes 6–9 are not read. The key blocks follow the header. `problem` is only filled
// for a key ValidateKey refuses, not for a bad number.
int16_t ReadFileDefinition(const uint8_t* data, uint32_t len, FileDefinition& out, std::string& problem) {
  problem.clear();
  if (!data || len < kFileHeaderSize) return stDataBufferTooShort;
  out.recordLength = static_cast<uint16_t>(data[0] | (data[1] << 8));
  out.pageSize = static_cast<uint16_t>(data[2] | (data[3] << 8));
  const uint16_t keyCount = static_cast<uint16_t>(data[4] | (data[5] << 8));
  out.fileFlags = static_cast<uint16_t>(data[10] | (data[11] << 8));
  if (out.recordLength < 4) return stRecordLength;
  // The page size is a multiple of 512 from 512 to 4096: 1536 passes, 768 and 5120 do not.
  if (out.pageSize < 512 || out.pageSize > 4096 || out.pageSize % 512 != 0) return stPageSize;
  if (keyCount > 119) return stNumberOfKeys;
  uint32_t used = 0;
  int16_t s = ParseKeys(data + kFileHeaderSize, len - kFileHeaderSize, keyCount,
                        (out.fileFlags & ffKeyNumbersFromLayout) != 0, out.keys, used);
  if (s != stOk) return s;
  std::set<uint8_t> numbers;
  for (const auto& k : out.keys) {
    if ((s = ValidateKey(k, out.recordLength)) != stOk) {
      problem = KeyProblem(k, out.recordLength);
      return s;
    }
    // Each key number must be at most 118 and appear once; `numbers.insert` failing marks a
    // duplicate.
    if (k.number > 118 || !numbers.insert(k.number).second) return stInvalidKeyNumber;
  }
  return stOk;
}

namespace {

std::string Num(int64_t v) { return std::to_string(v); }

// The checks of one stored segment on its own (the `n`th of its key, from 1).
std::string SegmentProblem(const StoredSegment& r, size_t n, uint16_t recordLength) {
  const std::string where = "Schlüssel " + Num(r.keyNo) + ", Segment " + Num(static_cast<int64_t>(n));
  if (r.length < 1 || r.length > 255) return where + ": die Länge " + Num(r.length) + " ist ungültig";
  // Positions count from 1, so the last byte is position + length − 1: with record length 100,
  // position 95 and length 10 end at 104 and are refused.
  if (r.position < 1 || r.position + r.length - 1 > recordLength)
    return where + ": Position " + Num(r.position) + " mit " + Num(r.length) +
           " Bytes liegt nicht im Satz (Satzlänge " + Num(recordLength) + ")";
  // Any bit outside kKnownKeyFlags refuses the segment.
  if (r.flags < 0 || (r.flags & ~int64_t{kKnownKeyFlags}) != 0) return where + ": die Flags " + Num(r.flags) + " sind ungültig";
  if (r.extType < 0 || r.extType > 255) return where + ": der Typ " + Num(r.extType) + " ist ungültig";
  if (r.nullValue < 0 || r.nullValue > 255) return where + ": der Nullwert " + Num(r.nullValue) + " ist ungültig";
  return {};
}

}  // namespace

// Takes the stored values wide, so values beyond 16 bits are reported before they are narrowed; a
// record length runs from 4 to 65535.
std::string HeaderProblem(int64_t recordLength, int64_t pageSize, int64_t fileFlags) {
  if (recordLength < 4 || recordLength > 0xFFFF) return "die Satzlänge " + Num(recordLength) + " ist ungültig";
  if (pageSize < 512 || pageSize > 4096 || pageSize % 512 != 0)
    return "die Seitengröße " + Num(pageSize) + " ist ungültig";
  if (fileFlags < 0 || fileFlags > 0xFFFF) return "die Dateiflags " + Num(fileFlags) + " sind ungültig";
  return {};
}

// Rows are expected in key and segment order; `keys[...]` creates a key on its first row, and each
// row's segment number is its place among the key's segments so far. On a refused row, `keys`
// keeps what was built before it.
std::string KeysFromStore(const std::vector<StoredSegment>& rows, uint16_t recordLength,
                          std::map<uint8_t, KeyDef>& keys) {
  keys.clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    const StoredSegment& r = rows[i];
    if (r.keyNo < 0 || r.keyNo > 118) return "die Schlüsselnummer " + Num(r.keyNo) + " ist ungültig";
    KeyDef& k = keys[static_cast<uint8_t>(r.keyNo)];
    k.number = static_cast<uint8_t>(r.keyNo);
    if (std::string problem = SegmentProblem(r, k.segments.size() + 1, recordLength); !problem.empty()) return problem;
    // Every segment but a key's last carries the segmented flag (a stat reply is read that way).
    const bool last = i + 1 == rows.size() || rows[i + 1].keyNo != r.keyNo;
    // Whether a row is last is judged by the next row alone, so a key's rows must be adjacent: key
    // 0 with two rows needs the flag on the first and not on the second.
    if (((r.flags & kfSegmented) != 0) == last)
      return "Schlüssel " + Num(r.keyNo) + ", Segment " + Num(static_cast<int64_t>(k.segments.size() + 1)) +
             ": das Flag der Segmentierung passt nicht zur Zahl der Segmente";
    KeySegment seg;
    seg.keyNumber = k.number;
    seg.position = static_cast<uint16_t>(r.position);
    seg.length = static_cast<uint16_t>(r.length);
    seg.flags = static_cast<uint16_t>(r.flags);
    seg.extType = static_cast<uint8_t>(r.extType);
    seg.nullValue = static_cast<uint8_t>(r.nullValue);
    k.segments.push_back(seg);
  }
  // The whole-key checks (length, ValidateKey) run only after every key's segments are gathered.
  for (const auto& [no, k] : keys)
    if (std::string problem = KeyProblem(k, recordLength); !problem.empty()) return problem;
  return {};
}

std::string KeyProblem(const KeyDef& k, uint16_t recordLength) {
  const std::string where = "Schlüssel " + Num(k.number);
  for (size_t i = 0; i < k.segments.size(); ++i) {
    const KeySegment& s = k.segments[i];
    const StoredSegment stored{k.number, s.position, s.length, s.flags, s.extType, s.nullValue};
    if (std::string problem = SegmentProblem(stored, i + 1, recordLength); !problem.empty()) return problem;
  }
  int64_t length = 0;  // summed wide: many segments would wrap KeyDef::Length()
  for (const auto& seg : k.segments) length += seg.length;
  if (length > 255) return where + " ist " + Num(length) + " Bytes lang (höchstens 255)";
  // Only the two statuses listed get their own text; any other refusal of ValidateKey gets the
  // general one.
  switch (ValidateKey(k, recordLength)) {
    case stOk: return {};
    case stInconsistentKeyFlags: return where + ": die Flags der Segmente passen nicht zusammen";
    case stInvalidKeyType: return where + ": ein Segment hat einen Typ, der zu seiner Länge nicht passt";
    default: return where + ": die Definition ist ungültig";
  }
}

std::string RecordProblem(uint16_t recordLength, bool variable, int64_t rid, size_t size) {
  // With record length 100, a fixed file takes only 100 bytes and a variable one 100 or more; 99
  // is refused in both.
  if (size == recordLength || (variable && size > recordLength)) return {};
  return "Satz " + Num(rid) + " ist " + Num(static_cast<int64_t>(size)) + " Bytes lang, die Satzlänge der Datei ist " +
         Num(recordLength);
}

std::string KeyEntryProblem(const KeyDef& k, int64_t rid, size_t size) {
  if (size == k.Length()) return {};
  return "der Eintrag von Satz " + Num(rid) + " in Schlüssel " + Num(k.number) + " ist " +
         Num(static_cast<int64_t>(size)) + " Bytes lang, der Schlüssel " + Num(k.Length());
}

// The same length rule as RecordProblem, given as a status for a caller's buffer.
int16_t CheckLength(uint16_t recordLength, bool variable, uint32_t len) {
  if (len < recordLength) return stDataBufferTooShort;
  if (!variable && len != recordLength) return stDataBufferTooShort;
  return stOk;
}

Nav NavOf(uint16_t base) {
  switch (base) {
    case opGetEqual: return navEqual;
    case opGetNext: return navNext;
    case opGetPrevious: return navPrev;
    case opGetGreater: return navGreater;
    case opGetGreaterOrEqual: return navGreaterEq;
    case opGetLess: return navLess;
    case opGetLessOrEqual: return navLessEq;
    case opGetFirst: return navFirst;
    // Any base not listed, opGetLast included, maps to navLast.
    default: return navLast;
  }
}

// Keys are visited in key-number order. For an insert `before` stays empty, so a key whose value
// is null in the record has both sides empty and yields no change.
int16_t ChangedKeys(const std::map<uint8_t, KeyDef>& keys, const uint8_t* record, const uint8_t* old,
                    std::vector<KeyChange>& changes) {
  changes.clear();
  for (const auto& [no, k] : keys) {
    KeyChange c{no, !k.Duplicates(), std::nullopt, k.EncodeRecord(record)};
    if (old) c.before = k.EncodeRecord(old);
    // Equal encodings, both null or the same value, need no entry change.
    if (c.before == c.after) continue;
    // Only an update (with `old`) can break a key's no-modify rule, and only when its value really
    // changed.
    if (old && !k.Modifiable()) return stKeyNotModifiable;
    changes.push_back(std::move(c));
  }
  return stOk;
}

bool SameKey(const KeyDef& a, const KeyDef& b) {
  // The key numbers are not compared, so a key renumbered with the same segments counts as the
  // same.
  if (a.segments.size() != b.segments.size()) return false;
  for (size_t i = 0; i < a.segments.size(); ++i) {
    const KeySegment& x = a.segments[i];
    const KeySegment& y = b.segments[i];
    if (x.position != y.position || x.length != y.length || x.flags != y.flags || x.extType != y.extType ||
        x.nullValue != y.nullValue)
      return false;
  }
  return true;
}

int16_t ReturnRecord(Request& r, const uint8_t* data, size_t size) {
  // Without a data buffer only an empty record succeeds; the reported length is 0 either way.
  if (!r.data) {
    *r.len = 0;
    return size == 0 ? stOk : stDataBufferTooShort;
  }
  // Copies at most what the buffer holds: a 50-byte buffer and an 80-byte record give 50 bytes,
  // length 50 and status 22.
  const uint32_t n = static_cast<uint32_t>(std::min<size_t>(*r.len, size));
  if (n) std::memcpy(r.data, data, n);
  *r.len = n;
  return n < size ? stDataBufferTooShort : stOk;
}

int16_t ReturnKey(Request& r, const KeyDef& k, const uint8_t* record) {
  if (!r.key) return stOk;
  size_t room = r.keyLen;
  uint8_t* out = r.key;
  // Copies each segment's raw bytes (position counts from 1) in segment order until the room runs
  // out: room 6 and segments of 4 and 4 copy 4, then 2 bytes. KeyBufferFits then sets the status.
  for (const auto& seg : k.segments) {
    const size_t n = std::min<size_t>(room, seg.length);
    if (n) std::memcpy(out, record + seg.position - 1, n);
    out += n;
    room -= n;
  }
  return KeyBufferFits(r, k) ? int16_t{stOk} : int16_t{stKeyBufferTooShort};
}

int16_t ReturnPosition(Request& r, int64_t rid) {
  // Rid 0 means no current record. A rid above 32 bits cannot be written into the 4-byte reply and
  // gives an I/O error.
  if (!rid) return stInvalidPositioning;
  if (!r.data || *r.len < 4) return stDataBufferTooShort;
  if (rid > 0xFFFFFFFFll) return stIoError;
  PutU32(r.data, static_cast<uint32_t>(rid));
  *r.len = 4;
  return stOk;
}

size_t StatSize(const std::map<uint8_t, KeyDef>& keys) {
  size_t segments = 0;
  for (const auto& [no, k] : keys) segments += k.segments.size();
  // One block per segment of every key: keys of 1 and 3 segments give the header plus 4 blocks.
  return kFileHeaderSize + segments * kSegmentBlockSize;
}

void WriteStat(uint8_t* out, uint16_t recordLength, uint16_t pageSize, uint16_t fileFlags,
               const std::map<uint8_t, KeyDef>& keys, int64_t records, const std::map<uint8_t, int64_t>& unique) {
  // `out` must hold StatSize(keys) bytes; the zeroing covers fields not written here. The record
  // count in bytes 6–9 is narrowed to 32 bits.
  std::memset(out, 0, StatSize(keys));
  PutU16(out, recordLength);
  PutU16(out + 2, pageSize);
  PutU16(out + 4, static_cast<uint16_t>(keys.size()));
  PutU32(out + 6, static_cast<uint32_t>(records));
  PutU16(out + 10, fileFlags);
  uint8_t* seg = out + kFileHeaderSize;
  for (const auto& [no, k] : keys) {
    const auto it = unique.find(no);
    // Every segment of a key carries that key's unique-value count, 0 when `unique` has none for
    // it.
    const uint32_t n = it != unique.end() ? static_cast<uint32_t>(it->second) : 0;
    for (const auto& s : k.segments) {
      WriteSegment(seg, s, n);
      seg += kSegmentBlockSize;
    }
  }
}

int16_t NewIndexKey(const Request& r, const std::map<uint8_t, KeyDef>& keys, uint16_t recordLength, KeyDef& out,
                    std::string& problem) {
  problem.clear();
  if (!r.data || *r.len < kSegmentBlockSize) return stDataBufferTooShort;
  std::vector<KeyDef> parsed;
  uint32_t used = 0;
  // Exactly one key is parsed from the data buffer; any status of ParseKeys is passed on as it is.
  if (int16_t s = ParseKeys(r.data, *r.len, 1, false, parsed, used)) return s;
  out = std::move(parsed.front());
  const uint8_t kn = static_cast<uint8_t>(r.keyNum);
  // The key number is read unsigned: at or above kExplicitKeyNumber it names the number, minus
  // that bias; below it the lowest free number is taken, so keys 0, 1 and 3 give 2.
  if (kn >= kExplicitKeyNumber) {
    out.number = static_cast<uint8_t>(kn - kExplicitKeyNumber);
  } else {
    out.number = 0;
    while (keys.count(out.number)) ++out.number;
  }
  for (auto& seg : out.segments) {
    seg.keyNumber = out.number;
    // Every segment of a created index is marked supplemental.
    seg.flags |= kfSupplemental;
  }
  // An explicit number that is taken, or any number above 118, is refused.
  if (out.number > 118 || keys.count(out.number)) return stInvalidKeyNumber;
  const int16_t s = ValidateKey(out, recordLength);
  if (s != stOk) problem = KeyProblem(out, recordLength);
  return s;
}

DropTarget DropIndexTarget(int8_t keyNum) {
  const uint8_t kn = static_cast<uint8_t>(keyNum);
  DropTarget t;
  // The same split as NewIndexKey: an unbiased number drops that key and moves the later ones
  // down, a biased one drops it alone.
  t.renumber = kn < kExplicitKeyNumber;
  t.number = t.renumber ? kn : static_cast<uint8_t>(kn - kExplicitKeyNumber);
  return t;
}

namespace {

bool ReadRectangle(const uint8_t* d, uint32_t len, ChunkRectangle& rect) {
  // Rectangle layout: subfunction at 0, rows at 4, offset at 8, bytes per row at 12, row distance
  // at 16, the caller's buffer address at 20–27, buffer distance at 28.
  if (len < kChunkWriteDescriptorSize || U32(d) != kChunkRectangleIndirect) return false;
  rect.rows = U32(d + 4);
  rect.offset = U32(d + 8);
  rect.bytesPerRow = U32(d + 12);
  rect.distance = U32(d + 16);
  rect.buffer = reinterpret_cast<void*>(static_cast<uintptr_t>(U64(d + 20)));
  rect.bufferDistance = U32(d + 28);
  // A null buffer is accepted only when no byte would be copied.
  return rect.buffer != nullptr || rect.rows == 0 || rect.bytesPerRow == 0;
}

}  // namespace

int16_t ReadChunkDescriptor(const Request& r, int64_t& rid, ChunkRectangle& rect) {
  // The record position comes first, in bytes 0–3, and the rectangle follows at 4.
  if (!r.data || *r.len < kChunkReadDescriptorSize) return stInvalidDescriptor;
  if (!ReadRectangle(r.data + 4, *r.len - 4, rect)) return stInvalidDescriptor;
  rid = U32(r.data);
  if (!rid) return stInvalidRecordAddress;
  return stOk;
}

int16_t CopyChunk(Request& r, const ChunkRectangle& rect, const std::string& record) {
  // An offset equal to the record's size is allowed and copies nothing.
  if (rect.offset > record.size()) return stChunkOffsetTooBig;
  uint64_t total = 0;
  for (uint32_t row = 0; row < rect.rows; ++row) {
    const uint64_t from = uint64_t(rect.offset) + uint64_t(row) * rect.distance;
    // Rows starting at or past the end stop the copy, and the last row may be cut short: a
    // 100-byte record, offset 10, distance 40, 30 bytes per row and 3 rows copy 30, 30 and 10
    // bytes, 70 in all.
    if (from >= record.size()) break;
    const uint64_t n = std::min<uint64_t>(rect.bytesPerRow, record.size() - from);
    std::memcpy(static_cast<uint8_t*>(rect.buffer) + uint64_t(row) * rect.bufferDistance, record.data() + from, n);
    total += n;
  }
  *r.len = static_cast<uint32_t>(total);
  return stOk;
}

int16_t ApplyChunkUpdate(const Request& r, uint16_t recordLength, bool variable, std::string& record) {
  const uint32_t sub = U32(r.data);
  // Truncate keeps the first `offset` bytes. With record length 100 and a 150-byte record, 120
  // cuts, 150 gives status "offset too big", and 80 is refused because it cuts into the fixed
  // part.
  if (sub == kChunkTruncate) {
    const uint32_t offset = U32(r.data + 4);
    if (offset >= record.size()) return stChunkOffsetTooBig;  // nothing to cut
    if (offset < recordLength) return stInvalidDescriptor;    // the fixed part stays whole
    record.resize(offset);
    return stOk;
  }
  ChunkRectangle rect;
  if (*r.len < kChunkWriteDescriptorSize || !ReadRectangle(r.data, *r.len, rect)) return stInvalidDescriptor;
  if (rect.offset > record.size()) return stChunkOffsetTooBig;
  for (uint32_t row = 0; row < rect.rows; ++row) {
    const uint64_t to = uint64_t(rect.offset) + uint64_t(row) * rect.distance;
    const uint64_t end = to + rect.bytesPerRow;
    // A row ending past 0x7FFFFFFF is refused; rows before it are already written into `record`.
    if (end > 0x7FFFFFFFull) return stChunkOffsetTooBig;
    // Only a variable record grows, zero-filled up to the row's end; a fixed one is refused.
    if (end > record.size()) {
      if (!variable) return stChunkOffsetTooBig;
      record.resize(end, '\0');
    }
    std::memcpy(record.data() + to, static_cast<const uint8_t*>(rect.buffer) + uint64_t(row) * rect.bufferDistance,
                rect.bytesPerRow);
  }
  return stOk;
}

}  // namespace platform::recordmanager::common

namespace platform::recordmanager {

using common::PutU32;
using common::PutU64;

// Writes the layout ReadRectangle reads, with the buffer address as a 64-bit integer.
void PackChunkWrite(uint8_t* out, const ChunkRectangle& r) {
  PutU32(out, kChunkRectangleIndirect);
  PutU32(out + 4, r.rows);
  PutU32(out + 8, r.offset);
  PutU32(out + 12, r.bytesPerRow);
  PutU32(out + 16, r.distance);
  PutU64(out + 20, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(r.buffer)));
  PutU32(out + 28, r.bufferDistance);
}

// The record position in bytes 0–3, then the rectangle, as ReadChunkDescriptor reads it.
void PackChunkRead(uint8_t* out, uint32_t position, const ChunkRectangle& r) {
  PutU32(out, position);
  PackChunkWrite(out + 4, r);
}

// The truncate subfunction, then the offset from which the record is cut.
void PackChunkTruncate(uint8_t* out, uint32_t offset) {
  PutU32(out, kChunkTruncate);
  PutU32(out + 4, offset);
}

}  // namespace platform::recordmanager
