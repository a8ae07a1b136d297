/*
 * Keeps a growable byte buffer of free text and streams it. SetLength sizes the buffer in 50-byte
 * steps and AddChar appends through it, while Load and LoadOld both leave the text ending in a 0
 * byte. Line access counts CR bytes and cuts lines at a CR or a 0, and the text search runs
 * GetLine over every line. The subclass with system fields empties its field list on each load and
 * fills a placeholder from the first field that accepts its name.
 */
#include "base/fields/beschreibung.h"

#include <cstring>

#include "base/text/codepage.h"
#include "base/stream/streamregistry.h"
#include "base/text/stringroutines.h"
#include "base/stream/tvstream.h"

namespace {
constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kCtrlZ = 26;
constexpr uint16_t kMaxLength = 65535;
}  // namespace

void tBeschreibung::SetLength(uint16_t n) {
  if (n == Length) return;
  // Rounds up to the next multiple of 50: n = 51 gives 100, and n = 0 gives 0 and frees the
  // buffer. Within the same step only Length changes.
  const int32_t newCapacity = (n + kCapacityStep - 1) / kCapacityStep * kCapacityStep;
  if (newCapacity != Capacity) {
    std::unique_ptr<uint8_t[]> buffer;
    if (newCapacity > 0) {
      buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(newCapacity));  // zero-filled
      // Keeps the shared prefix: growing leaves the new tail zero, and shrinking drops the bytes
      // past the new capacity.
      if (Text) std::memcpy(buffer.get(), Text.get(), static_cast<size_t>(std::min(Capacity, newCapacity)));
    }
    Text = std::move(buffer);
    Capacity = newCapacity;
  }
  Length = n;
}

void tBeschreibung::AddChar(uint8_t ch) {
  if (Length == kMaxLength) return;  // the 16-bit length is full
  SetLength(static_cast<uint16_t>(Length + 1));
  Text[Length - 1] = ch;
}

QByteArray tBeschreibung::Bytes() const {
  if (!Text || Length == 0) return {};
  return QByteArray(reinterpret_cast<const char*>(Text.get()), Length);
}

int tBeschreibung::GetLineCount() const {
  if (Length == 0) return 0;
  if (Length == 1) return Text[0] == 0 ? 0 : 1;
  int count = 1;
  // Counts one line plus one per CR anywhere in the used bytes, so "a" CR LF "b" 0 counts 2.
  for (int i = 0; i < Length; ++i)
    if (Text[i] == kCR) ++count;
  return count;
}

void tBeschreibung::GetLine(int& lineNo, QString& line) const {
  line.clear();
  if (lineNo < 1 || lineNo > GetLineCount()) return;
  int current = 1;
  int i = 0;
  while (i < Length) {
    const int start = i;
    while (i < Length && Text[i] != kCR && Text[i] != 0) ++i;
    if (current == lineNo) {
      line = AnsiToUnicode(QByteArray(reinterpret_cast<const char*>(Text.get()) + start, i - start));
      break;
    }
    // A 0 byte ends the text, so lines after it are never reached.
    if (i >= Length || Text[i] == 0) break;
    ++i;  // the CR
    if (i < Length && Text[i] == kLF) ++i;
    ++current;
  }
  ++lineNo;
}

int16_t tBeschreibung::SearchText(const QString& pattern, bool ignoreCase) {
  const int count = GetLineCount();
  // When case is ignored, both sides are upper-cased by German rules. The result is 0 on the first
  // line that contains the pattern and -1 otherwise; GetLine advances lineNo, which ends the loop.
  const QString p = ignoreCase ? UpperCaseGerman(pattern) : pattern;
  int lineNo = 1;
  while (lineNo <= count) {
    QString line;
    GetLine(lineNo, line);
    if (ignoreCase) line = UpperCaseGerman(line);
    if (line.contains(p)) return 0;
  }
  return -1;
}

void tBeschreibung::Store(tTVStream& s) const {
  s.WriteU16(Length);
  // The loader does not use the capacity; it stays within 16 bits.
  s.WriteU16(static_cast<uint16_t>(std::min<int32_t>(Capacity, 65500)));
  if (Length > 0) s.Write(Text.get(), Length);
}

void tBeschreibung::Load(tTVStream& s) {
  const uint16_t length = s.ReadU16();
  // Read only to keep the stream position; SetLength computes its own capacity.
  s.ReadU16();  // the stored capacity
  SetLength(length);
  if (length == 0) return;
  s.Read(Text.get(), length);
  // The text must end in 0: a stored "ab" of length 2 becomes length 3 with a 0. At 65535 bytes
  // the last byte is overwritten instead.
  if (Text[length - 1] != 0) {
    if (length == kMaxLength) Text[length - 1] = 0;  // no room for one more byte
    else AddChar(0);
  }
}

void tBeschreibung::LoadOld(tTVStream& s) {
  const uint16_t stored = s.ReadU16();
  const QByteArray raw = s.ReadBytes(stored);
  SetLength(0);
  for (int i = 0; i < raw.size(); ++i) {
    const auto b = static_cast<uint8_t>(raw[i]);
    AddChar(b);
    // Turns a lone CR into CR LF: a CR b loads as a CR LF b, and the closing 0 then makes Length
    // 5.
    if (b == kCR && (i + 1 >= raw.size() || static_cast<uint8_t>(raw[i + 1]) != kLF)) AddChar(kLF);
  }
  if (Length == 0 || Text[Length - 1] != 0) AddChar(0);
  // DOS code page to Windows for the bytes before the terminating 0 and the first Ctrl-Z.
  int end = 0;
  while (end < Length && Text[end] != 0 && Text[end] != kCtrlZ) ++end;
  QByteArray part(reinterpret_cast<const char*>(Text.get()), end);
  ConvertOemAnsi(part, 0);
  std::memcpy(Text.get(), part.constData(), static_cast<size_t>(end));
}

std::unique_ptr<tStreamable> tBeschreibung::Clone() const {
  tTVMemoryStream m(GetStoreSize());
  Store(m);
  m.SetPosition(0);
  return CreateFromStream(&m);
}

std::unique_ptr<tStreamable> tBeschreibung::CreateFromStream(tTVStream* s) {
  return ::CreateFromStream<tBeschreibung>(s);
}

void tBeschrMitSysFeldern::Load(tTVStream& s) {
  SysFelder.clear();
  tBeschreibung::Load(s);
}

void tBeschrMitSysFeldern::GetSysFeldText(const QString& placeholder, uint16_t& len, QByteArray& buffer) {
  len = 0;
  buffer.clear();
  const auto comma1 = placeholder.indexOf(u',');
  // Only the text before the first comma names the field, trimmed and upper-cased: "Seite,2,5"
  // looks for SEITE with x 2 and y 5.
  const QString name = UpperCaseGerman(TrimStr(comma1 < 0 ? placeholder : placeholder.left(comma1)));
  tSysFeld* field = nullptr;
  for (const auto& f : SysFelder)
    if (f->AcceptsName(name)) {
      field = f.get();
      break;
    }
  if (!field) {
    SetSysFeldText(len, buffer, u'[' + placeholder + u']');
    return;
  }
  if (comma1 >= 0) {
    const auto comma2 = placeholder.indexOf(u',', comma1 + 1);
    const QString xText = comma2 < 0 ? placeholder.mid(comma1 + 1) : placeholder.mid(comma1 + 1, comma2 - comma1 - 1);
    int16_t v = 0;
    int32_t code = 0;
    ValSmallInt(xText, v, code);
    // A number that does not parse leaves the field's x or y as it was.
    if (code == 0) field->SetX(v);
    if (comma2 >= 0) {
      v = 0;
      ValSmallInt(placeholder.mid(comma2 + 1), v, code);
      if (code == 0) field->SetY(v);
    } else {
      field->ResetMode();
    }
  } else {
    field->SetX(-1);
    field->ResetMode();
  }
  field->GetFieldText(len, buffer);
}

void RegisterBeschreibungClasses() {
  RegisterStreamClass({tBeschreibung::kClassID, &CreateFromStream<tBeschreibung>});
  RegisterStreamClass({tBeschreibung::kOldClassID, &CreateFromStreamOld<tBeschreibung>});
  RegisterStreamClass({tBeschrMitSysFeldern::kClassID, &CreateFromStream<tBeschrMitSysFeldern>});
}
