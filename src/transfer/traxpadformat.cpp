/*
 * Turns one device line into display text byte by byte. IsKept decides which bytes pass unchanged
 * and IsEscCommand which following byte an ESC swallows. When print lines are requested, each LF
 * adds a blank print line and the result adds one more.
 */
#include "transfer/traxpadformat.h"

namespace {

bool IsKept(unsigned char c) {
  return c == 0x20 || c == 0x25 || (c >= 0x28 && c <= 0x3E) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The command characters an ESC takes with it.
bool IsEscCommand(unsigned char c) {
  return c == '!' || c == '"' || c == '-' || c == 'G' || c == 'H' || c == 'W';
}

}  // namespace

QString FormatTraxpadLine(const QByteArray& line, QStringList* printLines) {
  QString result;
  result.reserve(line.size());
  for (int i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == 0x0A) {
      if (printLines) printLines->append(QStringLiteral(" "));
      continue;
    }
    if (c == 0x1B) {
      // An ESC at the end of the line is dropped alone; ESC "G" "5" yields "5", since only the
      // command byte is swallowed.
      if (i + 1 < line.size() && IsEscCommand(static_cast<unsigned char>(line[i + 1]))) ++i;
      continue;
    }
    if (IsKept(c))
      result += QLatin1Char(static_cast<char>(c));
    else if (c == 0xCD)
      result += QLatin1Char('=');
    else if (c == 0xDF)
      result += QChar(0x2022);  // the bullet, 0x95 in Windows-1252
  }
  // The trailing blank goes only into the print line, not into the returned display text.
  if (printLines) printLines->append(result + QLatin1Char(' '));
  return result;
}
