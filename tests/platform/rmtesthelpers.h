/*
 * Helpers that build the raw arguments of rm::Call and run it for tests. FileDef packs a file
 * definition into bytes, and Create passes it on, through the AroundCreate hook when one is set. A
 * Block keeps a position block across calls, so it must be opened before its other operations run.
 * Transaction issues calls that need no file.
 */
#pragma once
// Helpers for driving the record manager at the level of its call.
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/recordmanager/recordmanager.h"

namespace rmtest {

namespace rm = platform::recordmanager;

// One key segment, copied by FileDef into a 16-byte segment block.
struct Seg {
  uint16_t pos;  // from 1
  uint16_t len;
  uint16_t flags;
  uint8_t type = 0;
  uint8_t nullValue = 0;
  uint8_t keyNo = 0;
};

// A file definition: record length, page size, key count, flags, then segment blocks.
inline std::vector<uint8_t> FileDef(uint16_t recLen, uint16_t flags, int keyCount, const std::vector<Seg>& segs,
                                 uint16_t pageSize = 1024) {
  // A 16-byte header plus 16 bytes per segment, all zero where nothing is put; two segments give
  // 48 bytes.
  std::vector<uint8_t> b(16 + 16 * segs.size(), 0);
  // Low byte first.
  auto put16 = [&](size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(0, recLen);
  put16(2, pageSize);
  put16(4, static_cast<uint16_t>(keyCount));
  put16(10, flags);
  for (size_t i = 0; i < segs.size(); ++i) {
    const size_t o = 16 + 16 * i;
    put16(o, segs[i].pos);
    put16(o + 2, segs[i].len);
    put16(o + 4, segs[i].flags);
    b[o + 10] = segs[i].type;
    b[o + 11] = segs[i].nullValue;
    b[o + 14] = segs[i].keyNo;
  }
  return b;
}

// What a test's set-up puts around each create of the helpers (see OwnerCreatesFiles in rmengines.h).
inline std::function<int16_t(const std::function<int16_t()>&)>& AroundCreate() {
  // A single hook for the whole process, empty until a set-up assigns one and shared by every
  // test.
  static std::function<int16_t(const std::function<int16_t()>&)> around;
  return around;
}

inline int16_t Create(const std::string& name, std::vector<uint8_t> fileDef, int8_t keyNum = 0) {
  uint8_t pb[128] = {};
  uint32_t len = static_cast<uint32_t>(fileDef.size());
  std::string n = name;
  // The name is copied so the call gets a writable buffer; len starts as the definition's size.
  const auto call = [&] { return rm::Call(rm::opCreate, pb, fileDef.data(), &len, n.data(), 255, keyNum); };
  // With a hook set, the hook decides when the create runs, for instance switching connections
  // around it.
  return AroundCreate() ? AroundCreate()(call) : call();
}

// One position block on a file.
struct Block {
  // The state of one open file; every later call on that file must use this same block.
  alignas(8) uint8_t pb[128] = {};
  uint8_t key[256] = {};
  std::vector<uint8_t> data = std::vector<uint8_t>(8192);
  uint32_t len = 0;

  int16_t Open(const std::string& name, int8_t mode = 0, uint16_t op = rm::opOpen) {
    std::string n = name;
    uint32_t l = 0;
    return rm::Call(op, pb, nullptr, &l, n.data(), 255, mode);
  }
  int16_t Close() {
    uint32_t l = 0;
    return rm::Call(rm::opClose, pb, nullptr, &l, nullptr, 255, 0);
  }
  int16_t Op(uint16_t op, int8_t keyNum, uint32_t bufLen = 8192) {
    len = bufLen;
    return rm::Call(op, pb, data.data(), &len, key, 255, keyNum);
  }
  int16_t Write(uint16_t op, const std::vector<uint8_t>& rec, int8_t keyNum = 0) {
    data.assign(rec.begin(), rec.end());
    // The buffer stays at least 8192 bytes, while len tells the call only the record's own length.
    data.resize(std::max<size_t>(rec.size(), 8192));
    len = static_cast<uint32_t>(rec.size());
    return rm::Call(op, pb, data.data(), &len, key, 255, keyNum);
  }
  int16_t Insert(const std::vector<uint8_t>& rec, int8_t keyNum = 0) { return Write(rm::opInsert, rec, keyNum); }
  int16_t Update(const std::vector<uint8_t>& rec, int8_t keyNum = 0) { return Write(rm::opUpdate, rec, keyNum); }
  int16_t Delete() {
    uint32_t l = 0;
    return rm::Call(rm::opDelete, pb, nullptr, &l, nullptr, 255, 0);
  }
  template <class T>
  void SetKey(const T& v) {
    std::memcpy(key, &v, sizeof v);
  }
  uint32_t Position() {
    len = 4;
    uint8_t p[4] = {};
    // 0 when the call fails.
    if (rm::Call(rm::opGetPosition, pb, p, &len, nullptr, 255, 0) != 0) return 0;
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  int16_t GetDirect(uint32_t pos, int8_t keyNum) {
    // The position goes in the first four bytes of the data buffer, in host byte order.
    std::memcpy(data.data(), &pos, 4);
    len = 8192;
    return rm::Call(rm::opGetDirect, pb, data.data(), &len, key, 255, keyNum);
  }
  uint32_t RecordCount() {
    std::vector<uint8_t> st(1920);
    uint32_t l = 1920;
    uint8_t k[64] = {};
    // 0xFFFFFFFF marks a failed call; otherwise the count is the four bytes at offset 6.
    if (rm::Call(rm::opStat, pb, st.data(), &l, k, sizeof k, 0) != 0) return 0xFFFFFFFF;
    uint32_t n;
    std::memcpy(&n, st.data() + 6, 4);
    return n;
  }
};

inline int16_t Transaction(uint16_t op) {
  uint32_t l = 0;
  return rm::Call(op, nullptr, nullptr, &l, nullptr, 255, 0);
}

}  // namespace rmtest
