#pragma once
// Key definitions of the record manager and the order-preserving form of key values.
// A key value in a record (or in a caller's key buffer) is turned segment by segment into
// bytes whose plain byte order (memcmp) is the key order of the segment's type: numbers
// big-endian with the sign bit flipped, strings as they are (upper-cased for
// case-insensitive keys), zero-terminated and length-prefixed strings zero-padded.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::recordmanager {

struct KeySegment {
  uint16_t position = 1;  // counted from 1
  uint16_t length = 0;
  uint16_t flags = 0;
  uint8_t extType = 0;
  uint8_t nullValue = 0;
  uint8_t keyNumber = 0;
  uint8_t acs = 0;

  // The comparing type: the extended type, or binary / string for keys without one.
  uint8_t Type() const;
};

struct KeyDef {
  uint8_t number = 0;
  std::vector<KeySegment> segments;

  uint16_t Length() const;
  bool Duplicates() const;
  bool Modifiable() const;
  // Whether the record holds a null value for this key (it then has no entry).
  bool IsNull(const uint8_t* record) const;
  // The raw key value of the record: the segments' bytes one after the other.
  std::string RawFromRecord(const uint8_t* record) const;
  // The order-preserving form of a raw key value (Length() bytes).
  std::string Encode(const uint8_t* raw) const;
  // The order-preserving form of the record's key, nothing for a null key.
  std::optional<std::string> EncodeRecord(const uint8_t* record) const;
};

// Size of one key-segment block of a file definition.
inline constexpr int kSegmentBlockSize = 16;
// Size of the file part of a file definition.
inline constexpr int kFileHeaderSize = 16;

// Reads one 16-byte segment block.
KeySegment ReadSegment(const uint8_t* block);
// Writes one 16-byte segment block with the given unique-value count.
void WriteSegment(uint8_t* block, const KeySegment& s, uint32_t uniqueCount);

// The key flags this engine knows; a segment with any other bit set is refused (45) by create,
// create index and open alike.
inline constexpr uint16_t kKnownKeyFlags = 0x07FF;

// Checks a key against the fixed record length; 0 or the status that refuses it. The one check
// of a key definition for create, create index and open.
int16_t ValidateKey(const KeyDef& key, uint16_t recordLength);

// Parses `count` keys from consecutive segment blocks (a segment with the segmented flag is
// followed by the next segment of the same key). Returns 0 or a status; `used` gets the
// number of bytes taken.
int16_t ParseKeys(const uint8_t* blocks, uint32_t available, int count, bool numbersFromLayout,
                  std::vector<KeyDef>& keys, uint32_t& used);

}  // namespace platform::recordmanager
