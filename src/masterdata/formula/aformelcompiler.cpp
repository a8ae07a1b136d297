// The compiler of the general-formula language: a recursive-descent translator in the manner
// of Wirth's PL/0 that reads the text one character ahead and emits p-code into a
// tAFormelCode. Only the first error is recorded; the translation goes on to the end of the
// text, so every text finishes.
#include <QByteArray>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "masterdata/formula/aformelcode.h"

namespace {

// Symbols.
enum : int {
  // The numeric order matters. Test skips every symbol below a threshold, and the BEGIN loop stops
  // on any symbol above sOutput, so renumbering changes error recovery.
  sNone = 0,
  sOdd = 1,
  sTimes = 2,
  sSlash = 3,
  sPlus = 4,
  sMinus = 5,
  sEql = 6,
  sNeq = 7,
  sLss = 8,
  sLeq = 9,
  sGtr = 10,
  sGeq = 11,
  sComma = 12,
  sRParen = 13,
  sThen = 14,
  sDo = 15,
  sLParen = 16,
  sBecomes = 17,
  sQuote = 18,
  sNumber = 19,
  sIdent = 20,
  sSemicolon = 21,
  sEnd = 22,
  sCall = 23,
  sIf = 24,
  sWhile = 25,
  sBegin = 26,
  sInput = 27,
  sOutput = 28,
  sConst = 29,
  sVar = 30,
  sReturn = 31,
  sProcedure = 32,
  sPeriod = 33,
  sFunction = 34,
  sEof = 35,
  sReturn1 = 36,  // ..41 RETURN6
};

struct Keyword {
  const char* Name;
  int Symbol;
};

// In the order of the binary search: by length, then by characters.
constexpr Keyword kKeywords[] = {
    {"DO", sDo},          {"IF", sIf},           {"END", sEnd},         {"ODD", sOdd},
    {"VAR", sVar},        {"CALL", sCall},       {"THEN", sThen},       {"WENN", sIf},
    {"BEGIN", sBegin},    {"CONST", sConst},     {"WHILE", sWhile},     {"RETURN", sReturn},
    {"RETURN1", 36},      {"RETURN2", 37},       {"RETURN3", 38},       {"RETURN4", 39},
    {"RETURN5", 40},      {"RETURN6", 41},       {"PROCEDURE", sProcedure},
};

// The index of a name gives the machine operation 17 + index: SQR is 17 and RAD is 27. Every name
// has 2 to 5 letters, which ReadWord relies on before it scans this list.
constexpr const char* kFunctions[] = {"SQR", "SQRT", "LN",    "EXP", "SIN", "COS",
                                      "TAN", "TRUNC", "ATAN", "DEG", "RAD"};

// Orders by length first and then by characters, so "IF" sorts before "END" and "END" before
// "ODD". This is the order kKeywords is sorted in.
int CompareKeyword(const std::string& a, const char* b) {
  const size_t lb = std::strlen(b);
  if (a.size() != lb) return a.size() < lb ? -1 : 1;
  return std::strcmp(a.c_str(), b);
}

enum EntryKind : uint8_t { kConstant = 0, kVariable = 1, kProcedure = 2 };

// Level is the block depth at declaration. Code addresses an entry by the difference between the
// current depth and Level, which is the number of static links to follow.
struct Entry {
  std::string Name;
  EntryKind Kind = kConstant;
  int Level = 0;
  long double Value = 0;  // constant's value, variable's address, procedure's code address
};

// Keeps one character of lookahead in ch_ and the current symbol in sym_, with its text, number or
// function index beside it. cx_ is the next free code slot, and scopes_ holds one name table per
// open Block.
class Compiler {
 public:
  // The 19 keywords take 97 characters plus 19 terminators, that is 116 bytes, which leaves 884 of
  // the 1000 for declared names.
  Compiler(tAFormelCode& code, const QByteArray& text) : code_(code), text_(text) {
    // The keywords occupy the name buffer first.
    for (const Keyword& k : kKeywords) nameBufferUsed_ += static_cast<int>(std::strlen(k.Name)) + 1;
    limit_ = static_cast<int>(std::min<qsizetype>(text_.size(), kAFormelTextSize));
  }

  // Primes the lookahead with one character and one symbol. The whole program is one block and
  // must end with a period, otherwise error 9 is recorded.
  void Run() {
    GetCh();
    GetSym();
    Block();
    if (sym_ != sPeriod) Error(9);
  }

 private:
  // ---- errors -----------------------------------------------------------------------------
  void Error(int n) {
    // Later errors are ignored, so ErrorCode always reports the earliest one.
    if (code_.ErrorCode == 0) code_.ErrorCode = n;
  }

  // ---- characters ---------------------------------------------------------------------------
  void GetCh() {
    // Once the end is reached, ch_ stays the end character, so every reading loop stops there.
    if (atEnd_) return;
    if (pos_ >= limit_) {
      // No end character within the text's 4096 characters.
      Error(afeNoEndChar);
      atEnd_ = true;
      ch_ = kAFormelEndChar;
      return;
    }
    char c = text_[pos_++];
    // Stops counting at the first error, so ErrorChars marks how far reading had got when the
    // error was noticed, one lookahead character included.
    if (code_.ErrorCode == 0) ++code_.ErrorChars;
    // Only ASCII a-z are upper-cased, which makes keywords and names case-insensitive; other bytes
    // pass through unchanged.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    ch_ = c;
    if (c == kAFormelEndChar) atEnd_ = true;
  }

  static bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  // Control characters, the space, { | } ~ and every byte from 127 up count as blanks. The end
  // character is excluded, so skipping stops at it.
  static bool IsBlank(char c) {
    const auto u = static_cast<uint8_t>(c);
    if (c == kAFormelEndChar) return false;
    return u <= 32 || c == '{' || c == '|' || c == '}' || c == '~' || u >= 127;
  }

  // ---- symbols ------------------------------------------------------------------------------
  void GetSym() {
    for (;;) {
      while (IsBlank(ch_) && !atEnd_) GetCh();
      if (atEnd_ && ch_ == kAFormelEndChar) {
        sym_ = sEof;
        return;
      }
      if (IsLetter(ch_)) {
        ReadWord();
        return;
      }
      if (IsDigit(ch_)) {
        ReadNumber();
        return;
      }
      if (ch_ == '(') {
        GetCh();
        // "(*" opens a comment; a "(" followed by anything else is a parenthesis.
        if (ch_ == '*' && !atEnd_) {
          GetCh();
          if (SkipComment()) continue;  // the symbol after the comment
          sym_ = sEof;
          return;
        }
        sym_ = sLParen;
        return;
      }
      // A ":" without "=" becomes sNone, which the grammar then reports wherever it is not
      // expected.
      if (ch_ == ':') {
        GetCh();
        if (ch_ == '=') {
          sym_ = sBecomes;
          GetCh();
        } else {
          sym_ = sNone;
        }
        return;
      }
      if (ch_ == '<') {
        GetCh();
        if (ch_ == '=') {
          sym_ = sLeq;
          GetCh();
        } else {
          sym_ = sLss;
        }
        return;
      }
      if (ch_ == '>') {
        GetCh();
        if (ch_ == '=') {
          sym_ = sGeq;
          GetCh();
        } else {
          sym_ = sGtr;
        }
        return;
      }
      switch (ch_) {
        case '!': sym_ = sOutput; break;
        case '"': sym_ = sQuote; break;
        case '#': sym_ = sNeq; break;
        case ')': sym_ = sRParen; break;
        case '*': sym_ = sTimes; break;
        case '+': sym_ = sPlus; break;
        case ',': sym_ = sComma; break;
        case '-': sym_ = sMinus; break;
        case '.': sym_ = sPeriod; break;
        case '/': sym_ = sSlash; break;
        case ';': sym_ = sSemicolon; break;
        case '=': sym_ = sEql; break;
        case '?': sym_ = sInput; break;
        default: sym_ = sNone; break;
      }
      // Consumes the character, so the next call starts after it.
      GetCh();
      return;
    }
  }

  // After "(*": reads up to and past "*)". False when the text ends inside (error 33).
  bool SkipComment() {
    for (;;) {
      if (atEnd_) {
        Error(33);
        return false;
      }
      if (ch_ == '*') {
        GetCh();
        // A "*" that is not followed by ")" loops back and tests the new character again, so "**)"
        // still closes the comment.
        if (ch_ == ')' && !atEnd_) {
          GetCh();
          return true;
        }
        continue;
      }
      GetCh();
    }
  }

  void ReadWord() {
    word_.clear();
    while (!atEnd_ && (IsLetter(ch_) || IsDigit(ch_))) {
      word_.push_back(ch_);
      GetCh();
    }
    // Keyword table: binary search by length, then characters.
    int lo = 0, hi = static_cast<int>(std::size(kKeywords)) - 1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      const int c = CompareKeyword(word_, kKeywords[mid].Name);
      if (c == 0) {
        sym_ = kKeywords[mid].Symbol;
        return;
      }
      if (c < 0)
        hi = mid - 1;
      else
        lo = mid + 1;
    }
    // Only words of 2 to 5 characters can be function names, so other lengths skip the scan.
    if (word_.size() >= 2 && word_.size() <= 5) {
      for (size_t i = 0; i < std::size(kFunctions); ++i) {
        if (word_ == kFunctions[i]) {
          sym_ = sFunction;
          function_ = static_cast<int>(i);
          return;
        }
      }
    }
    sym_ = sIdent;
  }

  void ReadNumber() {
    std::string t;
    // Any points are gathered with the digits. "1.2.3" is read whole and then rejected by
    // ConvertNumber as error 23.
    while (!atEnd_ && (IsDigit(ch_) || ch_ == '.')) {
      t.push_back(ch_);
      GetCh();
    }
    // Because input is upper-cased, "e" also starts an exponent. "2E" without digits fails
    // conversion.
    if (!atEnd_ && ch_ == 'E') {
      t.push_back(ch_);
      GetCh();
      if (!atEnd_ && (ch_ == '+' || ch_ == '-')) {
        t.push_back(ch_);
        GetCh();
      }
      while (!atEnd_ && IsDigit(ch_)) {
        t.push_back(ch_);
        GetCh();
      }
    }
    sym_ = sNumber;
    number_ = 0;
    // A number that is too long or does not convert becomes 0 after error 23, so parsing
    // continues.
    if (t.size() > static_cast<size_t>(kAFormelMaxNumberLength) || !ConvertNumber(t, number_)) {
      Error(23);
      number_ = 0;
    }
  }

  // Digits, an optional point with optional digits, an optional exponent; the value must fit
  // the 6-byte real.
  static bool ConvertNumber(const std::string& t, long double& value) {
    size_t i = 0;
    long double mantissa = 0;
    int scale = 0;
    while (i < t.size() && IsDigit(t[i])) mantissa = mantissa * 10 + (t[i++] - '0');
    if (i < t.size() && t[i] == '.') {
      ++i;
      while (i < t.size() && IsDigit(t[i])) {
        mantissa = mantissa * 10 + (t[i++] - '0');
        --scale;
      }
    }
    if (i < t.size() && t[i] == 'E') {
      ++i;
      bool negative = false;
      if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
      if (i >= t.size()) return false;
      int e = 0;
      while (i < t.size() && IsDigit(t[i])) {
        // Capping e keeps the int from overflowing; a positive exponent this large already makes
        // the value infinite, and that value is rejected.
        if (e < 100000) e = e * 10 + (t[i] - '0');
        ++i;
      }
      scale += negative ? -e : e;
    }
    if (i != t.size()) return false;
    // A zero mantissa returns at once, so "0E99999" never computes 0 times an infinite power.
    if (mantissa == 0) {
      value = 0;
      return true;
    }
    value = mantissa * std::pow(10.0L, static_cast<long double>(scale));
    tReal48Bytes bytes{};
    return std::isfinite(value) && PackReal48(value, bytes);
  }

  // ---- code -------------------------------------------------------------------------------
  void Gen(int16_t f, int l, long double a) {
    // Slot 1023 is never filled. Past slot 1022 the instruction is dropped with error 30, and cx_
    // stays put.
    if (cx_ >= kAFormelMaxInstructions) {
      Error(30);
      return;
    }
    tAFormelInstruction& i = code_.Code[static_cast<size_t>(cx_++)];
    i.F = f;
    i.L = static_cast<int16_t>(l);
    PackReal48(a, i.A);
  }

  // Points the jump at slot at to the next instruction to be generated. When that jump itself was
  // dropped for overflow, at equals cx_ and nothing is patched.
  void Fix(int at) {
    if (at >= 0 && at < cx_) PackReal48(cx_, code_.Code[static_cast<size_t>(at)].A);
  }

  // On a symbol numbered below the threshold, records the error and skips symbols until one is at
  // or above it. sEof (35) lies above every threshold used, so skipping ends at the text end at
  // the latest.
  void Test(int threshold, int error) {
    if (sym_ < threshold) {
      Error(error);
      while (sym_ < threshold) GetSym();
    }
  }

  // ---- symbol table -----------------------------------------------------------------------
  void Enter(EntryKind kind, long double value) {
    // A duplicate in the same scope is error 22 but is still entered; Find then returns the later
    // one.
    std::vector<Entry>& scope = scopes_.back();
    for (const Entry& e : scope)
      if (e.Name == word_) {
        Error(22);
        break;
      }
    const int need = static_cast<int>(word_.size()) + 1;
    // An overlong name or a full buffer gives error 27, yet the entry is still added so that later
    // uses resolve.
    if (word_.size() > 254 || nameBufferUsed_ + need > kAFormelNameBuffer)
      Error(afeNameBufferFull);
    else
      nameBufferUsed_ += need;
    scope.push_back({word_, kind, level_, value});
  }

  // Searches the innermost scope first and the newest entry first, so inner declarations shadow
  // outer ones.
  const Entry* Find(const std::string& name) const {
    for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s)
      for (auto e = s->rbegin(); e != s->rend(); ++e)
        if (e->Name == name) return &*e;
    return nullptr;
  }

  static int Address(const Entry& e) { return static_cast<int>(e.Value); }

  // ---- grammar ------------------------------------------------------------------------------
  void Block() {
    // Offsets 0 to 2 of a frame hold the three cells CAL writes: static link, dynamic link and
    // return address. The first variable is therefore at offset 3.
    ++level_;
    int frame = 3;
    scopes_.emplace_back();
    // A placeholder jump over the bodies of nested procedures, patched to the INT once they are
    // compiled.
    const int jump = cx_;
    Gen(afJMP, 0, 0);

    if (sym_ == sConst) {
      GetSym();
      for (;;) {
        ConstDeclaration();
        if (sym_ == sComma) {
          GetSym();
          continue;
        }
        if (sym_ == sSemicolon) {
          GetSym();
          break;
        }
        Error(5);
        // After a missing separator, a following identifier is taken as the next constant.
        if (sym_ == sIdent) continue;
        break;
      }
    }
    if (sym_ == sVar) {
      GetSym();
      VarDeclaration(frame);
      while (sym_ == sComma) {
        GetSym();
        VarDeclaration(frame);
      }
      if (sym_ == sSemicolon)
        GetSym();
      else
        Error(sym_ == sIdent ? 6 : 5);
    }
    while (sym_ == sProcedure) {
      GetSym();
      if (sym_ == sIdent) {
        // Records the slot where the nested Block emits its leading jump, which is where CAL
        // lands. Entered before Block raises the level, so the procedure belongs to the enclosing
        // scope.
        Enter(kProcedure, cx_);
        GetSym();
      } else {
        Error(4);
      }
      if (sym_ == sSemicolon)
        GetSym();
      else
        Error(5);
      Block();
      if (sym_ == sSemicolon)
        GetSym();
      else
        Error(5);
    }
    Fix(jump);
    // Reserves the frame: 3 plus one cell per variable, so "VAR A, B" gives INT 5.
    Gen(afINT, 0, frame);
    Statement();
    // OPR 0 returns through the frame's saved cells. For the outermost block the return address is
    // 0, which ends the machine's run.
    Gen(afOPR, 0, 0);
    scopes_.pop_back();
    --level_;
  }

  void ConstDeclaration() {
    if (sym_ != sIdent) {
      Error(4);
      return;
    }
    const std::string name = word_;
    GetSym();
    if (sym_ == sEql || sym_ == sBecomes) {
      if (sym_ == sBecomes) Error(1);
      GetSym();
      if (sym_ == sNumber) {
        // GetSym has overwritten word_ by now, and Enter takes the name from word_, so it is
        // restored first.
        word_ = name;
        Enter(kConstant, number_);
        GetSym();
      } else {
        Error(2);
      }
    } else {
      Error(3);
    }
  }

  void VarDeclaration(int& frame) {
    if (sym_ == sIdent) {
      // Each variable takes the next frame offset: 3, 4, and so on.
      Enter(kVariable, frame++);
      GetSym();
    } else {
      Error(4);
    }
  }

  // The variable the current identifier names, or nullptr after recording the error.
  const Entry* VariableOf(int notVariableError) {
    const Entry* e = Find(word_);
    if (!e) {
      Error(11);
      return nullptr;
    }
    if (e->Kind != kVariable) {
      Error(notVariableError);
      return nullptr;
    }
    return e;
  }

  void Statement() {
    // Skips anything numbered below sIdent, such as operators and punctuation, that cannot begin
    // or follow a statement.
    Test(sIdent, 10);
    switch (sym_) {
      case sIdent: {
        // When the name is not a variable, v is null. The expression is still parsed but no STO is
        // emitted.
        const Entry* v = VariableOf(12);
        GetSym();
        if (sym_ == sBecomes) {
          GetSym();
        } else if (sym_ == sEql) {
          Error(13);
          GetSym();
        } else {
          Error(13);
        }
        Expression();
        if (v) Gen(afSTO, level_ - v->Level, Address(*v));
        break;
      }
      case sCall: {
        GetSym();
        if (sym_ != sIdent) {
          Error(14);
        } else {
          const Entry* e = Find(word_);
          if (!e)
            Error(11);
          else if (e->Kind != kProcedure)
            Error(15);
          else
            Gen(afCAL, level_ - e->Level, e->Value);
          GetSym();
        }
        break;
      }
      case sBegin: {
        GetSym();
        for (;;) {
          Statement();
          if (sym_ == sSemicolon) {
            GetSym();
            continue;
          }
          if (sym_ == sEnd) {
            GetSym();
            break;
          }
          Error(17);
          // A symbol above sOutput, such as a declaration keyword, a period or the end of the
          // text, ends the loop. Anything else is parsed as the next statement after error 17.
          if (sym_ > sOutput) break;
        }
        break;
      }
      case sIf: {
        GetSym();
        Condition();
        if (sym_ == sThen)
          GetSym();
        else
          Error(16);
        // The conditional jump is patched to follow the THEN statement; the language has no ELSE.
        const int jump = cx_;
        Gen(afJPC, 0, 0);
        Statement();
        Fix(jump);
        break;
      }
      case sWhile: {
        // The loop start is taken before the condition, so the back jump evaluates the condition
        // again.
        const int loop = cx_;
        GetSym();
        Condition();
        const int jump = cx_;
        Gen(afJPC, 0, 0);
        if (sym_ == sDo)
          GetSym();
        else
          Error(18);
        Statement();
        Gen(afJMP, 0, loop);
        Fix(jump);
        break;
      }
      case sInput:
        Input();
        break;
      case sOutput:
        GetSym();
        Expression();
        Gen(afOPR, 0, 15);
        break;
      case sReturn:
      case 36:
      case 37:
      case 38:
      case 39:
      case 40:
      case 41: {
        // RETURN gives instruction 8, and RETURN1 (36) to RETURN6 (41) give 9 to 14.
        const int16_t f = static_cast<int16_t>(sym_ == sReturn ? afRETURN : afRETURN + (sym_ - sReturn1) + 1);
        GetSym();
        if (sym_ != sIdent) {
          Error(25);
          break;
        }
        if (const Entry* v = VariableOf(22)) {
          Gen(afLOA, level_ - v->Level, Address(*v));
          Gen(f, 0, 0);
        }
        GetSym();
        break;
      }
      default:
        break;  // the empty statement
    }
    Test(sIdent, 19);
  }

  void Input() {
    // Counts input statements only while no error is recorded. The seventh one gives error 32.
    if (code_.ErrorCode == 0 && ++code_.InputCount > kAFormelMaxInputs) Error(32);
    GetSym();
    if (sym_ == sQuote) {
      // The prompt text runs from the character after the quote to the next quote.
      std::string prompt;
      bool closed = false;
      // Characters come through GetCh, so the prompt is stored upper-cased and counted in
      // ErrorChars.
      while (!atEnd_) {
        if (ch_ == '"') {
          GetCh();
          closed = true;
          break;
        }
        prompt.push_back(ch_);
        GetCh();
      }
      if (!closed) {
        Error(33);
      } else if (prompt.size() > static_cast<size_t>(kAFormelMaxPrompt)) {
        Error(34);
      } else if (stringsUsed_ + 1 + static_cast<int>(prompt.size()) > kAFormelStringsSize) {
        Error(31);
      } else {
        // Each prompt is stored as a byte of its length plus one, followed by its characters: "AB"
        // becomes 3, 'A', 'B'.
        code_.Strings[static_cast<size_t>(stringsUsed_++)] = static_cast<uint8_t>(prompt.size() + 1);
        for (char c : prompt) code_.Strings[static_cast<size_t>(stringsUsed_++)] = static_cast<uint8_t>(c);
      }
      GetSym();
      // Emitted even when the prompt was rejected; the machine treats OPR 16 as doing nothing.
      Gen(afOPR, 0, 16);
      if (sym_ == sComma) GetSym();
    }
    if (sym_ != sIdent) {
      Error(14);
      return;
    }
    if (const Entry* v = VariableOf(12)) {
      // OPR 14 pushes the next input, and STO moves it into the variable.
      Gen(afOPR, 0, 14);
      Gen(afSTO, level_ - v->Level, Address(*v));
    }
    GetSym();
  }

  void Condition() {
    if (sym_ == sOdd) {
      GetSym();
      Expression();
      Gen(afOPR, 0, 6);
      return;
    }
    Expression();
    int opr = 0;
    switch (sym_) {
      case sEql: opr = 8; break;
      case sNeq: opr = 9; break;
      case sLss: opr = 10; break;
      case sGeq: opr = 11; break;
      case sGtr: opr = 12; break;
      case sLeq: opr = 13; break;
      default:
        // Without a relation, error 20 is recorded and no comparison is emitted.
        Error(20);
        return;
    }
    GetSym();
    Expression();
    Gen(afOPR, 0, opr);
  }

  void Expression() {
    // The sign applies to the first term as a whole: "-A*B" negates the product A*B.
    if (sym_ == sPlus || sym_ == sMinus) {
      const bool negate = sym_ == sMinus;
      GetSym();
      Term();
      if (negate) Gen(afOPR, 0, 1);
    } else {
      Term();
    }
    while (sym_ == sPlus || sym_ == sMinus) {
      // Left to right: "A-B-C" computes (A-B)-C.
      const int opr = sym_ == sPlus ? 2 : 3;
      GetSym();
      Term();
      Gen(afOPR, 0, opr);
    }
  }

  void Term() {
    Factor();
    while (sym_ == sTimes || sym_ == sSlash) {
      const int opr = sym_ == sTimes ? 4 : 5;
      GetSym();
      Factor();
      Gen(afOPR, 0, opr);
    }
  }

  void Factor() {
    // Skips symbols numbered below sLParen, such as operators, relations, commas, ")", THEN and
    // DO.
    Test(sLParen, 6);
    switch (sym_) {
      case sIdent: {
        const Entry* e = Find(word_);
        if (!e) {
          Error(11);
          // Error 11, plus a load with offset 0, so that the expression still leaves one value on
          // the stack.
          Gen(afLOA, level_, 0);
        } else if (e->Kind == kConstant) {
          Gen(afLIT, 0, e->Value);
        } else if (e->Kind == kVariable) {
          Gen(afLOA, level_ - e->Level, Address(*e));
        } else {
          // A procedure name here is error 21, and nothing is emitted.
          Error(21);
        }
        GetSym();
        break;
      }
      case sNumber:
        Gen(afLIT, 0, number_);
        GetSym();
        break;
      case sFunction: {
        const int f = function_;
        GetSym();
        if (sym_ == sLParen)
          GetSym();
        else
          Error(24);
        Expression();
        if (sym_ == sRParen)
          GetSym();
        else
          Error(7);
        Gen(afOPR, 0, 17 + f);
        break;
      }
      case sLParen:
        GetSym();
        Expression();
        if (sym_ == sRParen)
          GetSym();
        else
          Error(7);
        break;
      default:
        Error(8);
        break;
    }
  }

  tAFormelCode& code_;
  const QByteArray& text_;
  int limit_ = 0;
  int pos_ = 0;
  char ch_ = ' ';
  bool atEnd_ = false;
  int sym_ = sNone;
  std::string word_;
  int function_ = 0;
  long double number_ = 0;
  int cx_ = 0;
  int level_ = 0;
  int nameBufferUsed_ = 0;
  int stringsUsed_ = 0;
  std::vector<std::vector<Entry>> scopes_;
};

}  // namespace

int32_t tAFormelCode::Compile(const QByteArray& text) {
  // An already compiled object is left untouched and reports 0.
  if (Compiled) return 0;
  ErrorCode = 0;
  ErrorChars = 0;
  InputCount = 0;
  // Cleared so that no instruction or prompt from an earlier attempt survives into this image.
  Code = {};
  Strings = {};
  Compiler(*this, text).Run();
  Compiled = ErrorCode == 0 ? 1 : 0;
  return ErrorCode;
}
