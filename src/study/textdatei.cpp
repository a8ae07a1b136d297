/*
 * Reads a file byte by byte through a 64 KiB buffer, stopping at the first Ctrl-Z. Peek and Get
 * sit on Fill and ignore the error flag. Every higher read checks Fehler_ first and returns
 * nothing once it is set. ReadLine, Read, ReadLn and the number readers build on those two.
 */
#include "study/textdatei.h"

#include <cmath>
#include <limits>

#include "base/text/pascalstr.h"

namespace {

constexpr int kPuffer = 65536;
// A number longer than this is no number of ours.
constexpr int kMaxZahl = 64;

bool IstZwischenraum(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

tTextDatei::tTextDatei(const QString& fileName) : File_(fileName) {
  if (!File_.open(QIODevice::ReadOnly)) Fehler_ = true;
}

bool tTextDatei::Fill() {
  // Refills only when the buffer is used up; after the end-of-file byte nothing more is read from
  // the file.
  if (Pos_ < Buffer_.size()) return true;
  if (!File_.isOpen() || Dateiende_) return false;
  Buffer_ = File_.read(kPuffer);
  Pos_ = 0;
  // The text ends at the first end-of-file byte (26, Ctrl-Z), as DOS text files did.
  if (const qsizetype eof = Buffer_.indexOf(char(26)); eof >= 0) {
    Buffer_.truncate(eof);
    Dateiende_ = true;
  }
  // An empty buffer, whether from the file's end or a Ctrl-Z at the very start, means no byte
  // left.
  return !Buffer_.isEmpty();
}

int tTextDatei::Peek() {
  if (!Fill()) return -1;
  return static_cast<uint8_t>(Buffer_[Pos_]);
}

int tTextDatei::Get() {
  const int c = Peek();
  if (c >= 0) ++Pos_;
  return c;
}

bool tTextDatei::Eof() { return Peek() < 0; }

void tTextDatei::ReadLn() {
  if (Fehler_) return;
  for (;;) {
    const int c = Get();
    if (c < 0 || c == '\n') return;
    if (c == '\r') {
      // A CR LF pair counts as one line end, while a lone CR ends the line too.
      if (Peek() == '\n') Get();
      return;
    }
  }
}

QByteArray tTextDatei::ReadLine(int max) {
  if (Fehler_) return {};
  if (Eof()) {
    // Reading a line with no byte left is the input error, unlike an empty line inside the file.
    Fehler_ = true;
    return {};
  }
  // Bytes beyond max are not kept but are still skipped by the ReadLn that follows.
  QByteArray zeile = Read(max);
  ReadLn();
  return zeile;
}

QByteArray tTextDatei::Read(int n) {
  QByteArray text;
  if (Fehler_) return text;
  while (text.size() < n) {
    const int c = Peek();
    if (c < 0 || c == '\r' || c == '\n') break;
    text.append(static_cast<char>(Get()));
  }
  return text;
}

QByteArray tTextDatei::ReadToken() {
  if (Fehler_) return {};
  while (IstZwischenraum(Peek())) Get();
  QByteArray token;
  for (int c = Peek(); c >= 0 && !IstZwischenraum(c); c = Peek()) {
    Get();
    // Once 65 characters are kept, any further character sets the error but is still consumed, so
    // the file stays behind the whole token.
    if (token.size() > kMaxZahl) {
      Fehler_ = true;
      continue;
    }
    token.append(static_cast<char>(c));
  }
  // No token at all, at the end of the text, is an input error.
  if (token.isEmpty()) Fehler_ = true;
  return token;
}

bool tTextDatei::ReadInt(int64_t& value) {
  value = 0;
  const QByteArray token = ReadToken();
  if (Fehler_) return false;
  int32_t code = 0;
  if (!PascalValInt(QString::fromLatin1(token), value, code)) {
    value = 0;
    Fehler_ = true;
  }
  return !Fehler_;
}

bool StudyReal(const QByteArray& text, long double& value) {
  // The value must also fit a float; e.g. 1e39 parses but is refused, and the reader then sets the
  // value to 0 and flags the error.
  return PascalValFloat(QString::fromLatin1(text), value) &&
         std::fabs(value) <= static_cast<long double>(std::numeric_limits<float>::max());
}

bool tTextDatei::ReadReal(long double& value) {
  value = 0;
  const QByteArray token = ReadToken();
  if (Fehler_) return false;
  if (!StudyReal(token, value)) {
    value = 0;
    Fehler_ = true;
  }
  return !Fehler_;
}

QByteArray TrimZeile(const QByteArray& zeile) {
  qsizetype a = 0;
  qsizetype b = zeile.size();
  // Strips spaces and byte 183 on both sides; a line made only of them becomes empty.
  const auto rand = [](char c) { return c == ' ' || static_cast<uint8_t>(c) == 183; };
  while (a < b && rand(zeile[a])) ++a;
  while (b > a && rand(zeile[b - 1])) --b;
  return zeile.mid(a, b - a);
}
