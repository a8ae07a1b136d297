#pragma once
// The reversible, length-preserving scramble under which user names are stored. It works on
// the stored bytes of a short string (after the code-page step), so any text survives it.
#include <QByteArray>
#include <QString>
#include <cstdint>

class tTVStream;

// Seeds of the stored text kinds.
namespace scrambleseed {
inline constexpr uint8_t UserName = 0x3B;
inline constexpr uint8_t UserPassword = 0x71;
inline constexpr uint8_t AdminPassword = 0xA5;
}  // namespace scrambleseed

QByteArray ScrambleText(const QByteArray& text, uint8_t seed);
QByteArray UnscrambleText(const QByteArray& text, uint8_t seed);

// A short string whose stored bytes are scrambled: length byte, then the scrambled bytes of
// the text as WriteStr would store them (DOS code page while the stream converts).
void WriteScrambledStr(tTVStream& s, const QString& text, uint8_t seed);
QString ReadScrambledStr(tTVStream& s, uint8_t seed);
