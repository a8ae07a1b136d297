/*
 * Reads short strings, 16-bit integers and 6-byte reals out of raw fixed records, and converts
 * string fields between character sets in place. Every access is checked against the record's
 * size: a read past the end yields 0 or an empty string, never an error.
 */
#include "masterdata/formula/formelrecord.h"

#include <algorithm>

#include "base/text/codepage.h"
#include "base/text/realformats.h"
#include "base/text/stringroutines.h"
#include "frame/breloxapp.h"

namespace formelrecord {

namespace {
int FieldLength(const QByteArray& record, int offset, int size) {
  if (offset < 0 || offset >= record.size() || size < 1) return 0;
  const int len = static_cast<uint8_t>(record[offset]);
  // Example: a 13-byte field at offset 160 of a 170-byte record whose length byte is 20 gives
  // min(20, 12, 9) = 9 characters.
  return std::max(0, std::min({len, size - 1, static_cast<int>(record.size()) - offset - 1}));
}
}  // namespace

QByteArray StrBytes(const QByteArray& record, int offset, int size) {
  return record.mid(offset + 1, FieldLength(record, offset, size));
}

QString TrimmedStr(const QByteArray& record, int offset, int size) {
  return TrimStr(AnsiToUnicode(StrBytes(record, offset, size)));
}

int16_t I16(const QByteArray& record, int offset) {
  if (offset < 0 || offset + 2 > record.size()) return 0;
  // Little-endian: low byte first; the sign comes from the high byte.
  return static_cast<int16_t>(static_cast<uint8_t>(record[offset]) | (static_cast<uint8_t>(record[offset + 1]) << 8));
}

long double Real48(const QByteArray& record, int offset) {
  if (offset < 0 || offset + 6 > record.size()) return 0;
  return UnpackReal48(reinterpret_cast<const uint8_t*>(record.constData()) + offset);
}

void OemToAnsiField(QByteArray& record, int offset, int size, int keep) {
  const int len = FieldLength(record, offset, size);
  for (int i = keep; i < len; ++i)
    record[offset + 1 + i] = static_cast<char>(OemToAnsiByte(static_cast<uint8_t>(record[offset + 1 + i])));
}

int NameCharsKept() {
  const tBreloxApp* app = BreloxApp();
  return app && app->GetLongCodes() ? 2 : 0;
}

}  // namespace formelrecord
