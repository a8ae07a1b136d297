/*
 * Holds the language's static tables together with the parts of tFormel that do not compile: the
 * lexer, keyword look-up, the token table, tree teardown, the constant nodes and the generator
 * behind RANDOM. The operation table gives, for each operation code, its kind, priority, arity and
 * the type masks of its result and operands. The keyword table maps English and German spellings
 * to those codes, and KeywordMap indexes it once by text. ReadToken reads one token from a
 * character offset and leaves the loop to its caller, which stores the tokens in a tTokenTabelle.
 * The generator keeps one global seed shared by every formula, and InitFormelUnit seeds it from
 * the clock.
 */
#include "masterdata/formula/formel.h"

#include <QDateTime>
#include <cmath>
#include <QHash>

#include "base/settings/tracelog.h"
#include "base/text/pascalstr.h"

// ---------------------------------------------------------------- operation table

namespace {

// One-letter aliases of the type masks, used to keep the table rows short.
constexpr uint16_t N = ftNumeric;
constexpr uint16_t I = ftInteger;
constexpr uint16_t R = ftReal;
constexpr uint16_t S = ftString;
constexpr uint16_t B = ftBoolean;
constexpr uint16_t A = ftAny;
constexpr uint16_t IB = ftIntOrBool;

// Kind, priority, arity, result, operands; indexed by operation code.
constexpr tFormelOperation kOperations[kOperationCount] = {
    {0, 0, 0, 0, {0, 0, 0}},   // 0 no operation
    {2, 0, 1, A, {A, 0, 0}},   // 1 root
    {1, 2, 2, N, {N, N, 0}},   // 2 +
    {1, 2, 2, N, {N, N, 0}},   // 3 -
    {1, 3, 2, N, {N, N, 0}},   // 4 *
    {1, 3, 2, R, {N, N, 0}},   // 5 /
    {1, 3, 2, I, {I, I, 0}},   // 6 DIV
    {1, 3, 2, I, {I, I, 0}},   // 7 MOD
    {1, 4, 2, R, {N, N, 0}},   // 8 ^
    {9, 6, 1, R, {N, 0, 0}},   // 9 EXP
    {9, 6, 1, R, {N, 0, 0}},   // 10 LN
    {1, 2, 2, A, {A, A, 0}},   // 11 OR as read
    {1, 2, 2, I, {I, I, 0}},   // 12 OR of integers
    {1, 2, 2, B, {B, B, 0}},   // 13 OR of booleans
    {1, 2, 2, A, {A, A, 0}},   // 14 XOR as read
    {1, 2, 2, I, {I, I, 0}},   // 15 XOR of integers
    {1, 2, 2, B, {B, B, 0}},   // 16 XOR of booleans
    {1, 3, 2, A, {A, A, 0}},   // 17 AND as read
    {1, 3, 2, I, {I, I, 0}},   // 18 AND of integers
    {1, 3, 2, B, {B, B, 0}},   // 19 AND of booleans
    {9, 2, 2, S, {S, S, 0}},   // 20 string concatenation
    {9, 6, 3, S, {S, I, I}},   // 21 SUBSTR
    {9, 6, 2, S, {S, I, 0}},   // 22 LEFT
    {9, 6, 2, S, {S, I, 0}},   // 23 RIGHT
    {1, 5, 1, IB, {IB, 0, 0}},  // 24 NOT as read
    {1, 5, 1, I, {I, 0, 0}},   // 25 NOT of an integer
    {1, 5, 1, B, {B, 0, 0}},   // 26 NOT of a boolean
    {1, 1, 2, B, {A, A, 0}},   // 27 =
    {1, 1, 2, B, {A, A, 0}},   // 28 <>
    {1, 1, 2, B, {A, A, 0}},   // 29 <
    {1, 1, 2, B, {A, A, 0}},   // 30 >
    {1, 1, 2, B, {A, A, 0}},   // 31 <=
    {1, 1, 2, B, {A, A, 0}},   // 32 >=
    {9, 6, 1, N, {N, 0, 0}},   // 33 ABS
    {9, 6, 1, B, {I, 0, 0}},   // 34 ODD
    {9, 6, 1, R, {R, 0, 0}},   // 35 INT
    {9, 6, 1, R, {R, 0, 0}},   // 36 FRAC
    {9, 6, 1, I, {R, 0, 0}},   // 37 ROUND
    {9, 6, 1, I, {R, 0, 0}},   // 38 ROUNDUP
    {9, 6, 1, I, {R, 0, 0}},   // 39 TRUNC
    {9, 6, 1, R, {N, 0, 0}},   // 40 COS
    {9, 6, 1, R, {N, 0, 0}},   // 41 SIN
    {9, 6, 1, R, {N, 0, 0}},   // 42 ARCTAN
    {9, 6, 0, R, {0, 0, 0}},   // 43 PI
    {9, 6, 1, R, {N, 0, 0}},   // 44 SQR
    {9, 6, 1, R, {N, 0, 0}},   // 45 SQRT
    {9, 6, 1, S, {I, 0, 0}},   // 46 CHR
    {9, 6, 1, I, {S, 0, 0}},   // 47 ASC
    {9, 6, 1, I, {S, 0, 0}},   // 48 LENGTH
    {9, 6, 1, S, {N, 0, 0}},   // 49 STR (x)
    {9, 6, 2, S, {N, I, 0}},   // 50 STR (x, w)
    {9, 6, 3, S, {N, I, I}},   // 51 STR (x, w, d)
    {9, 6, 1, R, {S, 0, 0}},   // 52 VAL
    {1, 5, 1, N, {N, 0, 0}},   // 53 unary minus
    {9, 6, 1, I, {B, 0, 0}},   // 54 BVAL
    {9, 6, 3, A, {B, A, A}},   // 55 IF as read
    {9, 6, 3, N, {B, N, N}},   // 56 IF numeric
    {9, 6, 3, S, {B, S, S}},   // 57 IF string
    {9, 6, 3, B, {B, B, B}},   // 58 IF boolean
    {9, 6, 1, N, {N, 0, 0}},   // 59 numeric argument marker
    {9, 6, 1, S, {S, 0, 0}},   // 60 string argument marker
    {9, 6, 1, B, {B, 0, 0}},   // 61 boolean argument marker
    {9, 6, 1, R, {N, 0, 0}},   // 62 LD
    {9, 6, 1, R, {N, 0, 0}},   // 63 LG
    {9, 6, 1, R, {N, 0, 0}},   // 64 EXP2
    {9, 6, 1, R, {N, 0, 0}},   // 65 EXP10
    {9, 6, 1, R, {N, 0, 0}},   // 66 RANDOM
    {9, 6, 2, I, {S, S, 0}},   // 67 POS
};

// Keywords in upper case; code 0xFF + value marks the boolean constants.
struct Keyword {
  // Upper-case spelling, matched after KeywordUpper.
  const char16_t* text;
  // tkOperation or tkBoolean.
  uint8_t kind;
  // The operation code for tkOperation; for tkBoolean, the value 0 or 1.
  uint8_t code;
};

// Several spellings share one code; for example, OR and ODER both give 11, the "as read" OR. Rows
// 12 and 13 and the two- and three-argument STR forms (50, 51) have no keyword of their own.
constexpr Keyword kKeywords[] = {
    {u"+", tkOperation, 2},        {u"-", tkOperation, 3},
    {u"*", tkOperation, 4},        {u"/", tkOperation, 5},
    {u"DIV", tkOperation, 6},      {u"MOD", tkOperation, 7},
    {u"^", tkOperation, 8},        {u"EXP", tkOperation, 9},
    {u"LN", tkOperation, 10},      {u"OR", tkOperation, 11},
    {u"ODER", tkOperation, 11},    {u"XOR", tkOperation, 14},
    {u"EXODER", tkOperation, 14},  {u"AND", tkOperation, 17},
    {u"UND", tkOperation, 17},     {u"SUBSTR", tkOperation, 21},
    {u"TEILSTR", tkOperation, 21}, {u"LEFT", tkOperation, 22},
    {u"LINKS", tkOperation, 22},   {u"RIGHT", tkOperation, 23},
    {u"RECHTS", tkOperation, 23},  {u"NOT", tkOperation, 24},
    {u"NICHT", tkOperation, 24},   {u"ABS", tkOperation, 33},
    {u"ODD", tkOperation, 34},     {u"UNGERADE", tkOperation, 34},
    {u"INT", tkOperation, 35},     {u"VORKOMMA", tkOperation, 35},
    {u"FRAC", tkOperation, 36},    {u"NACHKOMMA", tkOperation, 36},
    {u"ROUND", tkOperation, 37},   {u"RUNDEN", tkOperation, 37},
    {u"ROUNDUP", tkOperation, 38}, {u"AUFRUNDEN", tkOperation, 38},
    {u"TRUNC", tkOperation, 39},   {u"TRENNEN", tkOperation, 39},
    {u"COS", tkOperation, 40},     {u"SIN", tkOperation, 41},
    {u"ARCTAN", tkOperation, 42},  {u"PI", tkOperation, 43},
    {u"SQR", tkOperation, 44},     {u"QUADRAT", tkOperation, 44},
    {u"SQRT", tkOperation, 45},    {u"WURZEL", tkOperation, 45},
    {u"CHR", tkOperation, 46},     {u"ZEICHEN", tkOperation, 46},
    {u"ASC", tkOperation, 47},     {u"LENGTH", tkOperation, 48},
    {u"STRL\u00C4NGE", tkOperation, 48},
    {u"STR", tkOperation, 49},     {u"VAL", tkOperation, 52},
    {u"WERT", tkOperation, 52},    {u"BVAL", tkOperation, 54},
    {u"LWERT", tkOperation, 54},   {u"IF", tkOperation, 55},
    {u"WENN", tkOperation, 55},    {u"LD", tkOperation, 62},
    {u"LG", tkOperation, 63},      {u"EXP2", tkOperation, 64},
    {u"EXP10", tkOperation, 65},   {u"RANDOM", tkOperation, 66},
    {u"ZUFALL", tkOperation, 66},  {u"POS", tkOperation, 67},
    {u"TRUE", tkBoolean, 1},       {u"JA", tkBoolean, 1},
    {u"FALSE", tkBoolean, 0},      {u"NEIN", tkBoolean, 0},
};

// A function-local static built on the first call and keyed by upper-case text; the pointers refer
// into kKeywords, which lives as long as the program.
const QHash<QString, const Keyword*>& KeywordMap() {
  static const QHash<QString, const Keyword*> map = [] {
    QHash<QString, const Keyword*> m;
    for (const Keyword& k : kKeywords) m.insert(QString::fromUtf16(k.text), &k);
    return m;
  }();
  return map;
}

// German upper-casing as the keywords need it: a-z and the umlauts; everything else stays.
QString KeywordUpper(const QString& s) {
  // Only ASCII letters and ä, ö and ü change, while ß and everything else stay; for example,
  // "strlänge" becomes "STRLÄNGE" and matches the keyword.
  QString u = s;
  for (QChar& c : u) {
    const char16_t x = c.unicode();
    if (x >= u'a' && x <= u'z') c = QChar(x - 32);
    else if (x == u'\u00E4') c = QChar(u'\u00C4');
    else if (x == u'\u00F6') c = QChar(u'\u00D6');
    else if (x == u'\u00FC') c = QChar(u'\u00DC');
  }
  return u;
}

// Letters, underscore, the umlauts and ß may start an identifier; a leading digit starts a number
// instead.
bool IsIdentStart(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'\u00C4' ||
         c == u'\u00D6' || c == u'\u00DC' || c == u'\u00E4' || c == u'\u00F6' ||
         c == u'\u00FC' || c == u'\u00DF';
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsIdentChar(char16_t c) { return IsIdentStart(c) || IsDigit(c); }

// The generator's only state, shared by every formula and every call of FormelRandom.
uint32_t gRandSeed = 0;

}  // namespace

// Codes outside 0..67 get row 0, the no-operation entry with kind 0, instead of reading past the
// table.
const tFormelOperation& FormelOperation(int code) {
  if (code < 0 || code >= kOperationCount) return kOperations[0];
  return kOperations[code];
}

// ---------------------------------------------------------------- token table

tTokenTabelle::tTokenTabelle() { slots_.reserve(64); }

// Index is 1-based and stored in slot index-1. Putting index 5 into an empty table leaves slots
// 1-4 as default tokens and sets the count to 5.
bool tTokenTabelle::Put(int index, const tFormelToken& token) {
  if (index < 1 || index > kMaxTokens) return false;
  // The slots grow with use, up to the 255 of the table.
  if (static_cast<int>(slots_.size()) < index) slots_.resize(static_cast<size_t>(index));
  slots_[static_cast<size_t>(index - 1)] = token;
  if (index > count_) count_ = index;
  return true;
}

// An index below 1 or beyond the count returns one shared default token (Kind tkNone), so callers
// may read past the end without checking.
const tFormelToken& tTokenTabelle::Get(int index) const {
  static const tFormelToken none;
  if (index < 1 || index > count_) return none;
  return slots_[static_cast<size_t>(index - 1)];
}

// Slots are reset but not freed, so the vector keeps its size for later Puts; the count only
// shrinks here (Truncate(10) on a count of 4 leaves 4).
void tTokenTabelle::Truncate(int index) {
  if (index < 1) return;
  for (int i = index; i <= count_ && i <= static_cast<int>(slots_.size()); ++i)
    slots_[static_cast<size_t>(i - 1)] = tFormelToken();
  if (index - 1 < count_) count_ = index - 1;
}

// ---------------------------------------------------------------- keywords and lexer

int tFormel::LookupKeyword(const QString& text, tFormelToken& token) {
  // The match ignores case through KeywordUpper; on a miss the token is left untouched.
  const auto& map = KeywordMap();
  auto it = map.constFind(KeywordUpper(text));
  if (it == map.constEnd()) return feUnknownKeyword;
  // A hit resets the token first, so only Kind and one value field are set and Pos stays 0 until
  // the lexer fills it.
  token = tFormelToken();
  token.Kind = it.value()->kind;
  if (token.Kind == tkBoolean) token.BoolValue = it.value()->code;
  else token.OpCode = it.value()->code;
  return feOk;
}

bool tFormel::IsKeyword(const QString& name) const {
  tFormelToken t;
  return LookupKeyword(name, t) == feOk;
}

// A state machine: Start skips blanks and picks a state from the first character, then each state
// collects characters until one cannot belong to the token. Here i is 0-based, tokenStart 1-based,
// and length is counted from position.
int tFormel::ReadToken(const QString& text, int position, int& length, tFormelToken& token) {
  enum State { Start, Ident, Number, Fraction, String, Less, Greater };
  token = tFormelToken();
  length = 0;
  const int n = static_cast<int>(text.size());
  // A negative position is read as 0.
  int i = position < 0 ? 0 : position;
  State state = Start;
  QString collected;
  // 1-based: a first character at index i gives i + 1.
  int tokenStart = 0;
  // Ends an identifier or number at i (the character at i is given back).
  auto finishIdent = [&]() -> int {
    // The character at i ends the identifier and is not counted, so the next call reads it again.
    length = i - position;
    tFormelToken kw;
    // An identifier that spells a keyword becomes that keyword's token; for example, "und" becomes
    // operation 17.
    if (LookupKeyword(collected, kw) == feOk) {
      token = kw;
    } else {
      token.Kind = tkIdentifier;
      token.Name = collected;
    }
    token.Pos = tokenStart;
    return feOk;
  };
  auto finishNumber = [&](bool fraction) -> int {
    length = i - position;
    token.Pos = tokenStart;
    if (!fraction) {
      // Digits only: an integer constant when their value fits 16 bits, leading zeros
      // whatever their number.
      bool small = true;
      // The loop stops as soon as the value passes 32767, so a long run of digits cannot overflow
      // v. "32767" gives integer 32767, "32768" goes to the real parser, and "007" gives integer
      // 7.
      int v = 0;
      for (QChar c : collected) {
        v = v * 10 + (c.unicode() - u'0');
        if (v > 32767) {
          small = false;
          break;
        }
      }
      if (small) {
        token.Kind = tkInteger;
        token.IntValue = static_cast<int16_t>(v);
        return feOk;
      }
    }
    long double x = 0;
    // Fractions and large integers are parsed by PascalValReal; a text it rejects gives feSyntax
    // and no token.
    if (!PascalValReal(collected, x)) {
      token.Kind = tkNone;
      return feSyntax;
    }
    token.Kind = tkReal;
    token.RealValue = x;
    return feOk;
  };
  for (;; ++i) {
    if (i >= n) {
      // The end of the text acts as a blank, except inside a string.
      switch (state) {
        case Start:
          // Only blanks were left, so feEndOfText is returned with a length covering them.
          length = i - position;
          return feEndOfText;
        case Ident: return finishIdent();
        case Number: return finishNumber(false);
        case Fraction: return finishNumber(true);
        case String:
          length = i - position;
          token.Kind = tkString;
          token.Text = collected;
          token.Pos = tokenStart;
          // An unclosed string still returns its collected text, but with feStringOpen.
          return feStringOpen;
        case Less:
          length = i - position;
          token.Kind = tkOperation;
          // A '<' or '>' at the very end is the plain comparison.
          token.OpCode = 29;
          token.Pos = tokenStart;
          return feOk;
        case Greater:
          length = i - position;
          token.Kind = tkOperation;
          token.OpCode = 30;
          token.Pos = tokenStart;
          return feOk;
      }
    }
    const char16_t c = text[i].unicode();
    switch (state) {
      case Start:
        // Only the space counts as a blank; a tab or any other character reaches the
        // single-character branch below.
        if (c == u' ') break;
        tokenStart = i + 1;
        if (IsIdentStart(c)) {
          collected = QChar(c);
          state = Ident;
        } else if (IsDigit(c)) {
          collected = QChar(c);
          state = Number;
        } else if (c == u'\'') {
          state = String;
        } else if (c == u'<') {
          state = Less;
        } else if (c == u'>') {
          state = Greater;
        } else if (c == u'=') {
          length = i + 1 - position;
          token.Kind = tkOperation;
          token.OpCode = 27;
          token.Pos = tokenStart;
          return feOk;
        } else {
          // Any other single character is looked up as a keyword (+, -, *, /, ^); an unknown one,
          // such as a parenthesis or comma, becomes a one-character identifier, the kind IsIdent
          // tests.
          length = i + 1 - position;
          const QString one(QChar{c});
          if (LookupKeyword(one, token) != feOk) {
            token.Kind = tkIdentifier;
            token.Name = one;
          }
          token.Pos = tokenStart;
          return feOk;
        }
        break;
      case Ident:
        if (!IsIdentChar(c)) return finishIdent();
        // The 31st character ends the scan with feIdentTooLong, and length includes that
        // character.
        if (collected.size() >= kMaxIdentLength) {
          length = i + 1 - position;
          token.Pos = tokenStart;
          return feIdentTooLong;
        }
        collected.append(QChar(c));
        break;
      case Number:
        if (IsDigit(c)) {
          collected.append(QChar(c));
        } else if (c == u'.') {
          collected.append(QChar(c));
          state = Fraction;
        } else {
          return finishNumber(false);
        }
        break;
      case Fraction:
        // A second dot ends the number here and is left for the next call.
        if (!IsDigit(c)) return finishNumber(true);
        collected.append(QChar(c));
        break;
      case String:
        // Two quotes inside a string stand for one; 'it''s' gives it's.
        if (c == u'\'') {
          if (i + 1 < n && text[i + 1] == u'\'') {
            collected.append(QChar(c));
            ++i;
          } else {
            length = i + 1 - position;
            token.Kind = tkString;
            token.Text = collected;
            token.Pos = tokenStart;
            return feOk;
          }
        } else {
          collected.append(QChar(c));
        }
        break;
      case Less:
        token.Kind = tkOperation;
        token.Pos = tokenStart;
        // "<>" gives 28 and "<=" gives 31; any other character is given back, and the token is a
        // plain '<' (29).
        if (c == u'>' || c == u'=') {
          token.OpCode = c == u'>' ? 28 : 31;
          length = i + 1 - position;
        } else {
          token.OpCode = 29;
          length = i - position;
        }
        return feOk;
      case Greater:
        token.Kind = tkOperation;
        token.Pos = tokenStart;
        // ">=" gives 32; otherwise the token is a plain '>' (30) and the character is given back.
        if (c == u'=') {
          token.OpCode = 32;
          length = i + 1 - position;
        } else {
          token.OpCode = 30;
          length = i - position;
        }
        return feOk;
    }
  }
}

// ---------------------------------------------------------------- nodes

tFormel::tFormel(uint16_t type) : Type(type) {}
tFormel::tFormel(uint16_t type, uint8_t opCode) : Type(type), OpCode(opCode) {}
// Teardown goes through the iterative Clear, so destroying a deep tree does not recurse.
tFormel::~tFormel() { tFormel::Clear(); }

std::unique_ptr<tFormel> tFormel::FindVariable(const QString&, const QString&, int&, uint16_t,
                                               int& error, int&) {
  error = feOk;
  return nullptr;
}

// Null nodes are ignored, so Children never holds null.
void tFormel::AddChild(std::unique_ptr<tFormel> node) {
  if (node) Children.push_back(std::move(node));
}

void tFormel::Clear() {
  // Deep trees are taken apart iteratively, so that freeing cannot exhaust the stack.
  std::vector<std::unique_ptr<tFormel>> pending = std::move(Children);
  Children.clear();
  while (!pending.empty()) {
    std::unique_ptr<tFormel> node = std::move(pending.back());
    pending.pop_back();
    // Each node's children are moved out before the node is destroyed at the end of the iteration,
    // so no destructor finds children left to free.
    for (auto& c : node->Children) pending.push_back(std::move(c));
    node->Children.clear();
  }
}

// The base check accepts every argument.
void tFormel::Check(int, int& error) { error = feOk; }

// An integer constant fills both Int and Real, so a caller that expects a numeric value may read
// either.
void tIntegerKonst::Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) {
  buffer.Int = Value;
  buffer.Real = Value;
  resultType = ftInteger;
  error = feOk;
}

void tExtendedKonst::Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) {
  buffer.Real = Value;
  resultType = ftReal;
  error = feOk;
}

void tStringKonst::Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) {
  buffer.Str = Value;
  resultType = ftString;
  error = feOk;
}

void tBooleanKonst::Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) {
  buffer.Bool = Value;
  resultType = ftBoolean;
  error = feOk;
}

// ---------------------------------------------------------------- random generator

void SetFormelRandomSeed(uint32_t seed) { gRandSeed = seed; }
uint32_t FormelRandomSeed() { return gRandSeed; }

// Each call advances the seed (multiply, add 1, wrapping modulo 2^32) and divides it by 2^32, so
// the result is at least 0 and below 1. For example, seed 0 becomes 1 and gives 1/4294967296.
long double FormelRandom() {
  gRandSeed = gRandSeed * 0x08088405u + 1u;
  return static_cast<long double>(gRandSeed) / 4294967296.0L;
}

void InitFormelUnit() {
  WriteLog(QStringLiteral("\u00B7 JOX_Formel ..."), tracelog::kBegin, true);
  // The clock in milliseconds is cut to 32 bits, so two starts in the same millisecond get the
  // same sequence.
  SetFormelRandomSeed(static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch()));
  WriteLog(QStringLiteral("\u00B7 ... JOX_Formel"), tracelog::kEnd, true);
}
