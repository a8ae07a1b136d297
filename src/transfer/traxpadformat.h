#pragma once
// The text lines of the TRAXPAD device: printer-style lines in the device's character set,
// kept as the bytes received (CR LF removed). FormatTraxpadLine turns one of them into the
// plain text that the running display and the protocol printout show.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Start, end and line-end characters of the device's text protocol.
inline constexpr char kTraxpadDC1 = 0x11;
inline constexpr char kTraxpadDC3 = 0x13;
inline constexpr char kTraxpadESC = 0x1B;
inline constexpr char kTraxpadSTX = 0x02;
// A line never holds more characters than this.
inline constexpr int kTraxpadMaxLine = 255;

// Character by character: LF adds a print line of one blank (with print lines) and is
// dropped; ESC is dropped, and with it a following "!", '"', "-", "G", "H" or "W" (the
// parameter byte after that stays an ordinary character); blank, "%", 0x28 to 0x3E and the
// letters A-Z, a-z are kept; 0xCD becomes "=", 0xDF the bullet (0x95 in Windows-1252);
// everything else is dropped. With print lines the result and one blank are added as a print
// line. Answers the result (the display text).
QString FormatTraxpadLine(const QByteArray& line, QStringList* printLines);
