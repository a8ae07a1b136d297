/*
 * Adds a key byte to each stored byte modulo 256, and subtracting the same key byte undoes it. The
 * key byte depends only on the position and the seed, so the output is as long as the input and
 * both directions must use the same seed. The stream functions wrap this in a short string made of
 * a length byte followed by the scrambled bytes.
 */
#include "frame/scramble.h"

#include "base/text/codepage.h"
#include "base/stream/tvstream.h"

namespace {
// The key text: any fixed bytes will do; it only has to be the same in writer and reader.
constexpr char kKey[] = "Zeitaufnahme/Messpunkt#Ablaufabschnitt!7.1";
constexpr int kKeyLength = sizeof(kKey) - 1;

uint8_t keyByte(int i, uint8_t seed) {
  // The key byte is the key character at position (i + seed) modulo the key length, plus seed * (i
  // + 1), wrapped to 8 bits; with seed 0 it is just the key characters in a cycle.
  return static_cast<uint8_t>(static_cast<uint8_t>(kKey[(i + seed) % kKeyLength]) + seed * (i + 1));
}
}  // namespace

QByteArray ScrambleText(const QByteArray& text, uint8_t seed) {
  QByteArray out(text);
  for (int i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) + keyByte(i, seed));
  return out;
}

QByteArray UnscrambleText(const QByteArray& text, uint8_t seed) {
  QByteArray out(text);
  for (int i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) - keyByte(i, seed));
  return out;
}

void WriteScrambledStr(tTVStream& s, const QString& text, uint8_t seed) {
  if (s.GetStatus() != 0) return;
  // The text is cut to 255 bytes because its length is stored in a single byte.
  QByteArray bytes = UnicodeToAnsi(text).left(255);
  if (s.ConvertOem) ConvertOemAnsi(bytes, 1);
  s.WriteU8(static_cast<uint8_t>(bytes.size()));
  // Empty text is written as the single length byte 0, which ReadScrambledStr returns as an empty
  // string.
  if (!bytes.isEmpty()) s.WriteBytes(ScrambleText(bytes, seed));
}

QString ReadScrambledStr(tTVStream& s, uint8_t seed) {
  if (s.GetStatus() != 0) return {};
  const uint8_t len = s.ReadU8();
  if (len == 0) return {};
  QByteArray bytes = UnscrambleText(s.ReadBytes(len), seed);
  // The code-page step comes after unscrambling, the reverse of the order used in
  // WriteScrambledStr.
  if (s.ConvertOem) ConvertOemAnsi(bytes, 0);
  return AnsiToUnicode(bytes);
}
