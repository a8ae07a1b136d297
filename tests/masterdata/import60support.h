#pragma once
// Version-6.0 files for the import tests, written with the project's record manager from the
// record layouts of the old program: every file has its key 0 (further keys are not read by
// the import), numbers little-endian.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/recordmanager/recordmanager.h"

namespace import60test {

namespace rm = platform::recordmanager;

struct Seg {
  uint16_t offset;  // 0-based
  uint16_t length;
};

// Creates the file with this record length and key 0 made of the segments (duplicates
// allowed, unsigned little-endian numbers), then inserts the records in order.
inline void WriteOldFile(const QString& path, int recordLength, const std::vector<Seg>& key0,
                         const std::vector<QByteArray>& records) {
  std::vector<uint8_t> def(16 + 16 * key0.size(), 0);
  auto u16 = [&](size_t at, uint16_t v) { std::memcpy(def.data() + at, &v, 2); };
  u16(0, static_cast<uint16_t>(recordLength));
  u16(2, 4096);
  u16(4, 1);
  for (size_t i = 0; i < key0.size(); ++i) {
    const size_t at = 16 + 16 * i;
    u16(at, static_cast<uint16_t>(key0[i].offset + 1));
    u16(at + 2, key0[i].length);
    uint16_t flags = rm::kfDuplicates | rm::kfExtendedType;
    if (i + 1 < key0.size()) flags |= rm::kfSegmented;
    u16(at + 4, flags);
    def[at + 10] = rm::ktUnsignedBinary;
  }
  QByteArray n = QFile::encodeName(path);
  uint8_t pb[128] = {};
  uint32_t len = static_cast<uint32_t>(def.size());
  ASSERT_EQ(rm::Call(rm::opCreate, pb, def.data(), &len, n.data(), 255, 0), 0) << path.toStdString();
  ASSERT_EQ(rm::Call(rm::opOpen, pb, nullptr, &len, n.data(), 255, 0), 0);
  for (QByteArray r : records) {
    r.resize(recordLength, '\0');
    uint8_t key[255] = {};
    uint32_t l = static_cast<uint32_t>(recordLength);
    ASSERT_EQ(rm::Call(rm::opInsert, pb, r.data(), &l, key, 255, 0), 0);
  }
  rm::Call(rm::opClose, pb, nullptr, &len, nullptr, 0, 0);
}

inline void Put16(QByteArray& r, int at, uint16_t v) { std::memcpy(r.data() + at, &v, 2); }
inline void Put32(QByteArray& r, int at, uint32_t v) { std::memcpy(r.data() + at, &v, 4); }

// The common header: user name and both stamps (year, month, day; time 10:20:30.40).
inline void Header(QByteArray& r, const QByteArray& user, uint16_t year, uint16_t month, uint16_t day) {
  r[52] = static_cast<char>(user.size());
  r.replace(53, user.size(), user);
  for (int base : {73, 87}) {
    Put16(r, base, year);
    Put16(r, base + 2, month);
    Put16(r, base + 4, day);
    Put16(r, base + 6, 10);
    Put16(r, base + 8, 20);
    Put16(r, base + 10, 30);
    Put16(r, base + 12, 40);
  }
}

// A standard operation or an operation of a work plan (1000 bytes).
inline QByteArray StdVorgang(uint32_t nr, uint16_t ablaeufe, uint32_t bemerkung) {
  QByteArray r(1000, '\0');
  Header(r, "ALT", 1999, 12, 31);
  Put32(r, 106, nr);
  Put16(r, 118, ablaeufe);
  Put32(r, 956, bemerkung);
  return r;
}
inline QByteArray Vorgang(uint32_t plan, uint16_t nr, uint16_t ablaeufe, uint32_t bemerkung) {
  QByteArray r(1000, '\0');
  Header(r, "ALT", 1999, 12, 31);
  Put32(r, 106, 1);
  Put32(r, 110, plan);
  Put16(r, 114, nr);
  Put16(r, 118, ablaeufe);
  Put32(r, 956, bemerkung);
  return r;
}
// Section records (500 bytes); Tag is kept at byte 200 to recognise the record.
inline QByteArray StdAblauf(uint32_t vorgang, uint8_t tag) {
  QByteArray r(500, '\0');
  Header(r, "ALT", 1999, 12, 31);
  Put16(r, 106, 1);
  Put32(r, 108, vorgang);
  r[200] = static_cast<char>(tag);
  return r;
}
inline QByteArray Ablauf(uint16_t vorgang, uint32_t plan, uint8_t tag) {
  QByteArray r(500, '\0');
  Header(r, "ALT", 1999, 12, 31);
  Put16(r, 106, 1);
  Put32(r, 108, vorgang);
  Put32(r, 112, plan);
  r[200] = static_cast<char>(tag);
  return r;
}
// A remark (8324 bytes) with the stored length n and the text bytes (DOS code page).
inline QByteArray Bemerkung(uint32_t nr, int16_t n, const QByteArray& text) {
  QByteArray r(8324, '\0');
  Put32(r, 0, nr);
  std::memcpy(r.data() + 130, &n, 2);
  r.replace(132, text.size(), text);
  return r;
}
// A work plan (2500 bytes).
inline QByteArray Plan(uint32_t nr, uint16_t vorgaenge) {
  QByteArray r(2500, '\0');
  Header(r, "ALT", 2001, 5, 6);
  Put32(r, 106, nr);
  Put16(r, 110, vorgaenge);
  return r;
}
// A cost centre (994 bytes) with its code.
inline QByteArray Kostenstelle(uint32_t nr, const QByteArray& code) {
  QByteArray r(994, '\0');
  Header(r, "MEIER", 2002, 3, 4);
  Put32(r, 106, nr);
  r[110] = static_cast<char>(code.size());
  r.replace(111, code.size(), code);
  return r;
}

inline const std::vector<Seg> kKeyNummer{{106, 4}};
inline const std::vector<Seg> kKeyStdAblauf{{106, 2}, {108, 4}};
inline const std::vector<Seg> kKeyBemerkung{{0, 4}};
inline const std::vector<Seg> kKeyVorgang{{106, 4}, {110, 4}};
inline const std::vector<Seg> kKeyAblauf{{106, 2}, {108, 4}, {112, 4}};

}  // namespace import60test
