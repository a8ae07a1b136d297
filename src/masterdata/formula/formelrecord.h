#pragma once
// Fields of the fixed records of older formula files: short strings (a length byte and the
// characters; a length larger than the field is cut to the field), 16-bit integers and
// 6-byte reals, read within the record's bounds.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace formelrecord {

// The characters of the short string in the field of `size` bytes at `offset` (raw bytes).
QByteArray StrBytes(const QByteArray& record, int offset, int size);
// The same as text (Windows code page), trimmed.
QString TrimmedStr(const QByteArray& record, int offset, int size);
int16_t I16(const QByteArray& record, int offset);
long double Real48(const QByteArray& record, int offset);
// Converts the characters of the short string at offset from the DOS to the Windows
// character set; the first `keep` characters stay as they are.
void OemToAnsiField(QByteArray& record, int offset, int size, int keep = 0);
// With long codes the first two characters of a record's name stay unconverted.
int NameCharsKept();

}  // namespace formelrecord
