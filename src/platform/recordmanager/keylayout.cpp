/*
 * Reads key definitions from 16-byte segment blocks, checks them against the record length, and
 * turns key values into byte strings whose memcmp order is the key order. ParseKeys builds KeyDef
 * lists from consecutive blocks, and ValidateKey refuses a bad key with a status. EncodeRecord
 * first asks IsNull and then encodes each segment at its own record position. Encode instead walks
 * a raw key that RawFromRecord has already concatenated. WriteSegment uses the same byte offsets
 * as ReadSegment and also writes the unique-value count into bytes 6 to 9.
 */
#include "platform/recordmanager/keylayout.h"

#include <algorithm>
#include <cstring>

#include "platform/recordmanager/recordmanager.h"

namespace platform::recordmanager {

namespace {

// Little-endian: the bytes 0x34 0x12 read as 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Windows-1252 upper case of one byte, as Windows upper-cases ANSI text: a-z, the accented
// small letters à..þ (not ÷), š, œ, ž and ÿ; ß and µ have no upper case in the code page and stay.
uint8_t Upper1252(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  // Each byte in this range moves down by 32, so 0xE9 becomes 0xC9.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<uint8_t>(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
  }
}

bool SegmentIsNull(const KeySegment& s, const uint8_t* record) {
  // Positions count from 1, so a segment at position 1 starts at record[0].
  const uint8_t* p = record + s.position - 1;
  // A segment is null only when every byte equals nullValue; a zero-length segment therefore
  // counts as null.
  for (int i = 0; i < s.length; ++i)
    if (p[i] != s.nullValue) return false;
  return true;
}

// Appends the order-preserving form of one segment's raw bytes.
void EncodeSegment(const KeySegment& s, const uint8_t* src, std::string& out) {
  // The start is remembered so that the sign flip and the descending inversion touch only this
  // segment's bytes.
  const size_t start = out.size();
  const int len = s.length;
  const bool upper = (s.flags & kfCaseInsensitive) != 0;
  switch (s.Type()) {
    case ktInteger:  // signed little-endian: big-endian with the sign bit flipped
      for (int i = len - 1; i >= 0; --i) out.push_back(static_cast<char>(src[i]));
      // A 2-byte -1 (FF FF) becomes 7F FF and 0 (00 00) becomes 80 00, so -1 sorts below 0.
      out[start] = static_cast<char>(static_cast<uint8_t>(out[start]) ^ 0x80);
      break;
    case ktFloat: {  // IEEE: negative numbers inverted, positive ones with the sign bit set
      // The sign is in the last byte because the value is stored little-endian.
      const bool negative = (src[len - 1] & 0x80) != 0;
      for (int i = len - 1; i >= 0; --i) {
        uint8_t b = src[i];
        b = negative ? static_cast<uint8_t>(~b) : b;
        out.push_back(static_cast<char>(b));
      }
      // Negatives are fully inverted, which leaves their top bit 0; setting the top bit on
      // positives puts every positive above every negative.
      if (!negative) out[start] = static_cast<char>(static_cast<uint8_t>(out[start]) | 0x80);
      break;
    }
    case ktUnsignedBinary:  // little-endian unsigned; dates and times are ordered the same
    case ktDate:            // way: day, month, year / hundredths, seconds, minutes, hours
    case ktTime:
    case ktLogical:
      for (int i = len - 1; i >= 0; --i) out.push_back(static_cast<char>(src[i]));
      break;
    case ktZString: {
      int i = 0;
      // Everything after the terminator becomes zeros, so "AB\0x" and "AB\0y" encode alike and the
      // output still has len bytes.
      for (; i < len && src[i] != 0; ++i)
        out.push_back(static_cast<char>(upper ? Upper1252(src[i]) : src[i]));
      out.append(static_cast<size_t>(len - i), '\0');
      break;
    }
    case ktLString: {
      // The length byte is capped at len-1, so at most the segment's own bytes are read; n bytes
      // plus len-n zeros give len bytes.
      const int n = std::min<int>(src[0], len - 1);
      for (int i = 0; i < n; ++i)
        out.push_back(static_cast<char>(upper ? Upper1252(src[1 + i]) : src[1 + i]));
      out.append(static_cast<size_t>(len - n), '\0');
      break;
    }
    default:  // string
      for (int i = 0; i < len; ++i)
        out.push_back(static_cast<char>(upper ? Upper1252(src[i]) : src[i]));
      break;
  }
  // Inverting every byte reverses the memcmp order of this segment only.
  if (s.flags & kfDescending)
    for (size_t i = start; i < out.size(); ++i) out[i] = static_cast<char>(~out[i]);
}

bool TypeLengthValid(uint8_t type, uint16_t len) {
  switch (type) {
    case ktInteger:
      return len == 1 || len == 2 || len == 4 || len == 8;
    case ktFloat:
      return len == 4 || len == 8;
    case ktDate:
    case ktTime:
      return len == 4;
    case ktLogical:
      return len == 1 || len == 2;
    case ktLString:
    case ktZString:
      return len >= 2;
    case ktString:
    case ktUnsignedBinary:
      return len >= 1;
    default:
      return false;
  }
}

}  // namespace

uint8_t KeySegment::Type() const {
  if (flags & kfExtendedType) return extType;
  return (flags & kfBinary) ? ktUnsignedBinary : ktString;
}

uint16_t KeyDef::Length() const {
  uint16_t n = 0;
  for (const auto& s : segments) n = static_cast<uint16_t>(n + s.length);
  return n;
}

// Only the first segment is asked; ValidateKey makes every segment carry the same duplicates and
// modifiable bits.
bool KeyDef::Duplicates() const { return !segments.empty() && (segments[0].flags & kfDuplicates); }
bool KeyDef::Modifiable() const { return !segments.empty() && (segments[0].flags & kfModifiable); }

bool KeyDef::IsNull(const uint8_t* record) const {
  bool allFlag = false;
  bool allNull = true;
  for (const auto& s : segments) {
    const bool isNull = SegmentIsNull(s, record);
    // One null segment that carries the any-segment flag is enough to make the key null.
    if ((s.flags & kfNullAnySegment) && isNull) return true;
    if (s.flags & kfNullAllSegments) allFlag = true;
    if (!isNull) allNull = false;
  }
  // The all-segments case needs at least one segment with that flag, and every segment must be
  // null.
  return allFlag && allNull;
}

std::string KeyDef::RawFromRecord(const uint8_t* record) const {
  std::string raw;
  raw.reserve(Length());
  for (const auto& s : segments)
    raw.append(reinterpret_cast<const char*>(record + s.position - 1), s.length);
  return raw;
}

std::string KeyDef::Encode(const uint8_t* raw) const {
  std::string out;
  out.reserve(Length());
  for (const auto& s : segments) {
    EncodeSegment(s, raw, out);
    // A raw key holds its segments back to back, so the pointer moves by length rather than by
    // record position.
    raw += s.length;
  }
  return out;
}

std::optional<std::string> KeyDef::EncodeRecord(const uint8_t* record) const {
  if (IsNull(record)) return std::nullopt;
  std::string out;
  out.reserve(Length());
  for (const auto& s : segments) EncodeSegment(s, record + s.position - 1, out);
  return out;
}

KeySegment ReadSegment(const uint8_t* b) {
  KeySegment s;
  // The offsets are 0, 2 and 4 as little-endian 16-bit values; bytes 6 to 9 hold the unique count,
  // which only WriteSegment fills.
  s.position = U16(b);
  s.length = U16(b + 2);
  s.flags = U16(b + 4);
  s.extType = b[10];
  s.nullValue = b[11];
  s.keyNumber = b[14];
  s.acs = b[15];
  return s;
}

void WriteSegment(uint8_t* b, const KeySegment& s, uint32_t uniqueCount) {
  // Zeroing first leaves bytes 12 and 13, which are never set here, at 0.
  std::memset(b, 0, kSegmentBlockSize);
  PutU16(b, s.position);
  PutU16(b + 2, s.length);
  PutU16(b + 4, s.flags);
  PutU32(b + 6, uniqueCount);
  b[10] = s.extType;
  b[11] = s.nullValue;
  b[14] = s.keyNumber;
  b[15] = s.acs;
}

int16_t ValidateKey(const KeyDef& key, uint16_t recordLength) {
  if (key.segments.empty()) return stKeyLength;
  int total = 0;  // summed wide: Length() wraps past 65535
  for (const auto& s : key.segments) total += s.length;
  // Segments of 200 and 100 bytes (300 in all) are refused here.
  if (total > 255) return stKeyLength;
  const uint16_t common = key.segments[0].flags & (kfDuplicates | kfModifiable);
  for (const auto& s : key.segments) {
    if (s.length == 0) return stKeyLength;
    // A segment at position 10 with length 5 ends at byte 14, so the record must be at least 14
    // bytes long.
    if (s.position == 0 || s.position + s.length - 1 > recordLength) return stKeyPosition;
    if (s.flags & ~kKnownKeyFlags) return stInconsistentKeyFlags;
    if (s.flags & kfAltCollating) return stInconsistentKeyFlags;  // no collating tables
    if ((s.flags & (kfDuplicates | kfModifiable)) != common) return stInconsistentKeyFlags;
    if (!TypeLengthValid(s.Type(), s.length)) return stInvalidKeyType;
  }
  return stOk;
}

int16_t ParseKeys(const uint8_t* blocks, uint32_t available, int count, bool numbersFromLayout,
                  std::vector<KeyDef>& keys, uint32_t& used) {
  used = 0;
  for (int k = 0; k < count; ++k) {
    KeyDef key;
    for (;;) {
      // Each block is bounds-checked before it is read; a short buffer stops the parse with
      // stDataBufferTooShort.
      if (used + kSegmentBlockSize > available) return stDataBufferTooShort;
      KeySegment s = ReadSegment(blocks + used);
      used += kSegmentBlockSize;
      key.segments.push_back(s);
      // A key with more than 119 segments is refused.
      if (key.segments.size() > 119) return stNumberOfKeys;
      if (!(s.flags & kfSegmented)) break;
    }
    // The number comes from segment 0's block or from the key's index, and is then copied into
    // every segment so that all of them agree.
    key.number = numbersFromLayout ? key.segments[0].keyNumber : static_cast<uint8_t>(k);
    for (auto& s : key.segments) s.keyNumber = key.number;
    keys.push_back(std::move(key));
  }
  return stOk;
}

}  // namespace platform::recordmanager
