/*
 * Holds, in one process-wide State, the tables between the upper halves of the Windows code page
 * (1252, or 1251 for variant 3) and the DOS code page of the chosen variant, and converts between
 * those bytes and Unicode. state() fills the tables for variant 0 on first use; SetOemCodePage
 * refills them. Bytes below 128 pass through unchanged in every direction. DOS conversions go
 * through the Windows bytes: Unicode to Windows, then ansiToOem, and the reverse. A character with
 * no code becomes '?' between Unicode and Windows bytes, and a space (32) between DOS and Windows
 * bytes.
 */
#include "base/text/codepage.h"

#include <array>
#include <unordered_map>

#include "base/text/codepagedata.h"

namespace {

using Table = std::array<uint8_t, 128>;

// ansiToOem[i] is the DOS byte for Windows byte 128+i and oemToAnsi[i] the Windows byte for DOS
// byte 128+i; ansiUnicode gives the Unicode of Windows bytes 128..255.
struct State {
  int variant = 0;
  Table ansiToOem{};
  Table oemToAnsi{};
  const char16_t* ansiUnicode = codepagedata::kCp1252;
};

State& state();

// Byte of `unicode` in the 128-entry table, or 0 when the code page lacks it.
uint8_t findByte(const char16_t* table, char16_t unicode) {
  // The first match wins; since a found byte is always 128 or more, 0 can safely mean "missing".
  for (int i = 0; i < 128; ++i)
    if (table[i] == unicode) return static_cast<uint8_t>(128 + i);
  return 0;
}

// The Cyrillic DOS set of variant 3: letters that look like Latin letters become those
// letters, the others take codes from 128 upward, leaving the box-drawing range 176..223 free.
// Fixed by the stored format: capital short I 128, small short I 130, capital TSE 131,
// capital GHE 137, capital ZE 144, capital BE 239. The rest follow in alphabetical order.
std::unordered_map<char16_t, uint8_t> cyrillicSet() {
  std::unordered_map<char16_t, uint8_t> m;
  const char16_t latinCaps[][2] = {{u'А', 'A'}, {u'В', 'B'}, {u'Е', 'E'}, {u'К', 'K'}, {u'М', 'M'},
                                   {u'Н', 'H'}, {u'О', 'O'}, {u'Р', 'P'}, {u'С', 'C'}, {u'Т', 'T'},
                                   {u'Х', 'X'}};
  const char16_t latinSmall[][2] = {{u'а', 'a'}, {u'е', 'e'}, {u'о', 'o'}, {u'р', 'p'},
                                    {u'с', 'c'}, {u'у', 'y'}, {u'х', 'x'}};
  for (auto& p : latinCaps) m[p[0]] = static_cast<uint8_t>(p[1]);
  for (auto& p : latinSmall) m[p[0]] = static_cast<uint8_t>(p[1]);
  m[u'Й'] = 128; m[u'й'] = 130; m[u'Ц'] = 131; m[u'Г'] = 137; m[u'З'] = 144; m[u'Б'] = 239;
  // Marks the codes the fixed placements took, so the alphabetical pass below skips them.
  std::array<bool, 256> used{};
  for (auto& [ch, code] : m) if (code >= 128) used[code] = true;
  std::vector<char16_t> rest;
  // The capital and small letters Ё sit outside the contiguous ranges А..Я and а..я, so they are
  // added separately, each just ahead of its range.
  rest.push_back(u'Ё');
  for (char16_t c = u'А'; c <= u'Я'; ++c) rest.push_back(c);
  rest.push_back(u'ё');
  for (char16_t c = u'а'; c <= u'я'; ++c) rest.push_back(c);
  int next = 128;
  // Letters already mapped (look-alikes and fixed ones) are skipped. Worked example: Ё is first
  // and gets 129, since 128 is taken; Д then skips 129, 130 and 131 and gets 132.
  for (char16_t c : rest) {
    if (m.count(c)) continue;
    while (used[next] || (next >= 176 && next <= 223)) ++next;
    m[c] = static_cast<uint8_t>(next);
    used[next] = true;
  }
  return m;
}

// Approximations of Windows characters that the DOS side lacks, common to all variants
// (expressed as Unicode so that they apply to 1252 and 1251 alike).
uint8_t commonAnsiApprox(char16_t u) {
  switch (u) {
    case 0x20AC: return 251;                 // euro sign
    case 0x201A: return 44;                  // low single quote
    case 0x201E: case 0x201D: return 34;     // low / right double quote
    case 0x02C6: return 94;                  // circumflex accent
    case 0x2018: case 0x2019: case 0x00B4: return 96;  // single quotes, acute accent
    case 0x201C: return 47;                  // left double quote
    case 0x2022: return 249;                 // bullet
    case 0x2013: case 0x2014: case 0x00AD: return 45;  // dashes, soft hyphen
    case 0x02DC: return 126;                 // small tilde
    case 0x0178: case 0x00DD: return 89;     // Y with diaeresis, Y with acute
    case 0x00FD: return 121;                 // y with acute
    case 0x00A6: return 124;                 // broken bar
    case 0x00B3: return 254;                 // superscript three
    case 0x00D7: return 120;                 // multiplication sign
    case 0x00D0: return 68;                  // capital eth
    case 0x00F0: return 111;                 // small eth
    case 0x00F8: return 237;                 // o with stroke
    default: return 0;
  }
}

// Windows bytes of variant 0 that get a fixed DOS byte before the general steps; 0 leaves the
// choice to them.
uint8_t variant0AnsiApprox(uint8_t b) {
  if (b >= 192 && b <= 195) return 65;
  if (b == 200 || b == 202 || b == 203) return 69;
  if (b >= 204 && b <= 207) return 73;
  if (b >= 210 && b <= 213) return 79;
  if (b >= 217 && b <= 219) return 85;
  if (b == 216) return 237;
  if (b == 227) return 97;
  if (b == 245) return 111;
  return 0;
}

// The same for variant 2, checked ahead of the DOS table of that variant.
uint8_t variant2AnsiApprox(uint8_t b) {
  switch (b) {
    case 131: return 159;
    case 165: return 157;
    case 196: case 197: return 65;
    case 203: return 69;
    case 206: case 207: return 73;
    case 214: case 216: return 79;
    case 219: return 85;
    case 228: case 229: return 97;
    case 230: return 145;
    case 235: return 101;
    case 238: case 239: return 105;
    case 246: return 111;
    case 251: return 117;
    case 255: return 121;
    case 198: return 32;
    default: return 0;
  }
}

// DOS characters the Windows side lacks: box drawing, blocks and a few signs.
// Returns the Windows character as Unicode, or 0.
char16_t commonOemApprox(uint8_t b) {
  // Results below 128 are used as they are; higher ones are looked up in the Windows table by the
  // caller.
  if (b == 179 || b == 186) return u'|';
  if (b == 196 || b == 205) return u'-';
  if ((b >= 180 && b <= 185) || (b >= 187 && b <= 195) || (b >= 197 && b <= 204) ||
      (b >= 206 && b <= 218))
    return u'+';
  if ((b >= 176 && b <= 178) || (b >= 219 && b <= 223)) return u' ';
  switch (b) {
    case 235: return 0x00F0;  // small eth
    case 237: return 0x00D8;  // capital O with stroke
    case 247: return u'~';
    case 249: return 0x2022;  // bullet
    case 251: return 0x20AC;  // euro sign
    case 254: return 0x00B3;  // superscript three
    default: return 0;
  }
}

// Precedence for variant 3: the Cyrillic set, then the common approximations, else a space. For
// other variants: the variant's own approximation, the common one, the byte of the same character
// in the DOS table (kCp860 for variant 2, kCp437 otherwise), else a space.
void fillTables(State& s, int variant) {
  s.variant = variant;
  if (variant == 3) {
    s.ansiUnicode = codepagedata::kCp1251;
    const auto cyr = cyrillicSet();
    std::unordered_map<uint8_t, char16_t> back;
    // Only codes of 128 or more are reversed; look-alikes map to Latin bytes, which need no table.
    for (auto& [ch, code] : cyr) if (code >= 128) back[code] = ch;
    for (int i = 0; i < 128; ++i) {
      const char16_t u = codepagedata::kCp1251[i];
      uint8_t out = 32;
      auto it = cyr.find(u);
      if (it != cyr.end()) out = it->second;
      else if (uint8_t a = commonAnsiApprox(u)) out = a;
      s.ansiToOem[i] = out;
    }
    for (int i = 0; i < 128; ++i) {
      const uint8_t b = static_cast<uint8_t>(128 + i);
      char16_t u = 0;
      auto it = back.find(b);
      if (it != back.end()) u = it->second;
      else u = commonOemApprox(b);
      uint8_t out = 32;
      if (u != 0) {
        if (u < 128) out = static_cast<uint8_t>(u);
        else if (uint8_t f = findByte(codepagedata::kCp1251, u)) out = f;
      }
      s.oemToAnsi[i] = out;
    }
    return;
  }
  s.ansiUnicode = codepagedata::kCp1252;
  const char16_t* dos = variant == 2 ? codepagedata::kCp860 : codepagedata::kCp437;
  for (int i = 0; i < 128; ++i) {
    const uint8_t b = static_cast<uint8_t>(128 + i);
    const char16_t u = codepagedata::kCp1252[i];
    uint8_t out = 0;
    if (variant == 2) out = variant2AnsiApprox(b);
    else out = variant0AnsiApprox(b);
    if (out == 0) out = commonAnsiApprox(u);
    if (out == 0) out = findByte(dos, u);
    if (out == 0) out = 32;
    s.ansiToOem[i] = out;
  }
  for (int i = 0; i < 128; ++i) {
    const uint8_t b = static_cast<uint8_t>(128 + i);
    uint8_t out = 0;
    char16_t approx = commonOemApprox(b);
    if (approx != 0) {
      out = approx < 128 ? static_cast<uint8_t>(approx) : findByte(codepagedata::kCp1252, approx);
    } else {
      // dos[i] is the Unicode of DOS byte 128+i; a character absent from 1252 gives 0 and so a
      // space.
      out = findByte(codepagedata::kCp1252, dos[i]);
    }
    if (out == 0) out = 32;
    s.oemToAnsi[i] = out;
  }
}

State& state() {
  // Filled once, for variant 0, on first use, so conversions work before SetOemCodePage is called.
  static State s = [] {
    State st;
    fillTables(st, 0);
    return st;
  }();
  return s;
}

QString bytesToUnicode(const QByteArray& bytes, const char16_t* table) {
  QString out;
  // One character per byte, so the length is unchanged.
  out.resize(bytes.size());
  QChar* d = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    d[i] = b < 128 ? QChar(b) : QChar(table[b - 128]);
  }
  return out;
}

QByteArray unicodeToBytes(const QString& text, const char16_t* table) {
  QByteArray out;
  out.resize(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    uint8_t b;
    if (u < 128) b = static_cast<uint8_t>(u);
    else {
      b = findByte(table, u);
      // A character the table lacks becomes '?', which is below 128 and so survives a later DOS
      // step.
      if (b == 0) b = '?';
    }
    out[i] = static_cast<char>(b);
  }
  return out;
}

}  // namespace

void SetOemCodePage(int variant) {
  // Any other value selects variant 0, so 1 or 5 acts as 0.
  if (variant != 2 && variant != 3) variant = 0;
  fillTables(state(), variant);
}

int OemCodePageVariant() { return state().variant; }

uint8_t AnsiToOemByte(uint8_t b) { return b < 128 ? b : state().ansiToOem[b - 128]; }
uint8_t OemToAnsiByte(uint8_t b) { return b < 128 ? b : state().oemToAnsi[b - 128]; }

void ConvertOemAnsi(QByteArray& s, int direction) {
  // Direction 0 is DOS to Windows and 1 is Windows to DOS; any other value leaves the bytes as
  // they are.
  if (direction != 0 && direction != 1) return;
  const Table& t = direction == 0 ? state().oemToAnsi : state().ansiToOem;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    if (b >= 128) s[i] = static_cast<char>(t[b - 128]);
  }
}

QByteArray ConvertOemAnsiCopy(const QByteArray& src, int direction) {
  QByteArray d = src;
  ConvertOemAnsi(d, direction);
  return d;
}

// Follows the variant's table (1251 for variant 3), whereas the Latin1252 pair always uses 1252.
QString AnsiToUnicode(const QByteArray& ansi) { return bytesToUnicode(ansi, state().ansiUnicode); }
QByteArray UnicodeToAnsi(const QString& text) { return unicodeToBytes(text, state().ansiUnicode); }
QString Latin1252ToUnicode(const QByteArray& bytes) {
  return bytesToUnicode(bytes, codepagedata::kCp1252);
}
QByteArray UnicodeToLatin1252(const QString& text) {
  return unicodeToBytes(text, codepagedata::kCp1252);
}

QByteArray UnicodeToOem(const QString& text) {
  QByteArray b = UnicodeToAnsi(text);
  ConvertOemAnsi(b, 1);
  return b;
}

QString OemToUnicode(const QByteArray& oem) {
  QByteArray b = oem;
  ConvertOemAnsi(b, 0);
  return AnsiToUnicode(b);
}

// Only a to z and the three umlauts are raised; every other character, ß among them, comes back
// unchanged.
QChar UpCaseGerman(QChar ch) {
  const char16_t u = ch.unicode();
  if (u >= u'a' && u <= u'z') return QChar(static_cast<char16_t>(u - 32));
  if (u == 0x00E4) return QChar(0x00C4);
  if (u == 0x00F6) return QChar(0x00D6);
  if (u == 0x00FC) return QChar(0x00DC);
  return ch;
}

QString UpperCaseGerman(const QString& s) {
  QString out = s;
  // Each character is replaced one for one, so the length never changes.
  for (qsizetype i = 0; i < out.size(); ++i) out[i] = UpCaseGerman(out[i]);
  return out;
}
