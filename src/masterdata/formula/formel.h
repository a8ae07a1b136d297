#pragma once
// The typed formula language: value types, tokens, the keyword and operation tables, the
// lexer, and tFormel, which is at once a compiled formula and a node of its expression tree.
//
// A formula is created with a result type (ftInteger, ftReal, ftNumeric, ftString or
// ftBoolean), compiles a text into a tree of tFormel nodes and evaluates that tree as often as
// asked. The base class knows no variables: a subclass overrides FindVariable and returns
// variable nodes whose Evaluate reads the current value from wherever the subclass keeps its
// data. Compiling and evaluating never raise: they report the numbered codes of
// formelfehler.h.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// ---- Type masks ----------------------------------------------------------------------------
inline constexpr uint16_t ftNone = 0;
inline constexpr uint16_t ftInteger = 1;   // signed 32 bits
inline constexpr uint16_t ftReal = 2;      // x87 extended
inline constexpr uint16_t ftNumeric = 3;   // integer or real (mask only)
inline constexpr uint16_t ftString = 4;
inline constexpr uint16_t ftBoolean = 8;
inline constexpr uint16_t ftIntOrBool = 9;  // mask only
inline constexpr uint16_t ftAny = 0xFFFF;   // mask only

// ---- Error codes (texts and short names: formelfehler.h) -----------------------------------
inline constexpr int feOk = 0;
inline constexpr int feDivByZero = 1;
inline constexpr int feNotCompiled = 2;
inline constexpr int feTypeMismatch = 3;
inline constexpr int feOverflow = 4;
inline constexpr int feDomain = 5;
inline constexpr int feEndOfText = 1001;
inline constexpr int feUnknownKeyword = 1002;
inline constexpr int feParenExpected = 1003;
inline constexpr int feSyntax = 1004;
inline constexpr int feIdentTooLong = 1005;
inline constexpr int feUnknownIdent = 1006;
inline constexpr int feBadFormulaType = 1007;
inline constexpr int feStringOpen = 1008;
inline constexpr int feNoNumber = 1009;
inline constexpr int feNoData = 1014;

// ---- Tokens --------------------------------------------------------------------------------
inline constexpr uint8_t tkNone = 0;
inline constexpr uint8_t tkOperation = 1;   // OpCode
inline constexpr uint8_t tkInteger = 3;     // IntValue (16-bit literal)
inline constexpr uint8_t tkReal = 4;        // RealValue
inline constexpr uint8_t tkBoolean = 5;     // BoolValue
inline constexpr uint8_t tkIdentifier = 6;  // Name
inline constexpr uint8_t tkString = 7;      // Text
inline constexpr uint8_t tkVariable = 8;    // Variable (written by the compiler only)
inline constexpr uint8_t tkParen = 10;      // BoolValue 0 opening, 1 closing (compiler only)

inline constexpr int kMaxIdentLength = 30;
inline constexpr int kMaxTokens = 255;
inline constexpr int kMaxFormulaLength = 255;  // the text with its closing blank
inline constexpr int kMaxStackEntries = 30;

class tFormel;

struct tFormelToken {
  uint8_t Kind = tkNone;
  uint8_t OpCode = 0;
  int16_t IntValue = 0;
  uint8_t BoolValue = 0;
  long double RealValue = 0;
  QString Name;
  QString Text;
  // A variable token refers to a node the compiler keeps until the tree takes it; the slot
  // number in the compiler's variable store travels with it.
  tFormel* Variable = nullptr;
  int VariableSlot = -1;
  // 1-based position of the token's first character in the text (0 where unknown).
  int Pos = 0;

  bool IsIdent(QChar c) const { return Kind == tkIdentifier && Name.size() == 1 && Name[0] == c; }
  bool IsOp(uint8_t code) const { return Kind == tkOperation && OpCode == code; }
};

// The tokens of one compile, in text order: at most 255, 1-based.
class tTokenTabelle {
 public:
  tTokenTabelle();
  // Copies the token into slot index (1..255); the count grows to index when it is beyond.
  // False (nothing stored) for an index outside 1..255.
  bool Put(int index, const tFormelToken& token);
  const tFormelToken& Get(int index) const;
  // Drops the slots from index on; the count becomes index - 1 (index 0 does nothing).
  void Truncate(int index);
  int Count() const { return count_; }

 private:
  std::vector<tFormelToken> slots_;
  int count_ = 0;
};

// ---- Operation table -----------------------------------------------------------------------
struct tFormelOperation {
  uint8_t Kind;      // 0 none, 1 operator, 2 root, 9 function
  uint8_t Priority;  // 0..6
  uint8_t Arity;     // 0..3
  uint16_t Result;
  uint16_t Operands[3];
};
inline constexpr int kOperationCount = 68;
const tFormelOperation& FormelOperation(int code);

// The two stored logarithms that LD, LG, EXP2 and EXP10 use (15 significant digits).
inline constexpr long double kFormelLn2 = 0.693147180559945L;
inline constexpr long double kFormelLn10 = 2.30258509299405L;

// ---- Values --------------------------------------------------------------------------------
// The buffer Evaluate writes: the member of the reported type holds the value.
struct tFormelWert {
  int32_t Int = 0;
  long double Real = 0;
  QString Str;
  uint8_t Bool = 0;
};

// ---- tFormel -------------------------------------------------------------------------------
class tFormel {
 public:
  explicit tFormel(uint16_t type);
  tFormel(uint16_t type, uint8_t opCode);
  virtual ~tFormel();
  tFormel(const tFormel&) = delete;
  tFormel& operator=(const tFormel&) = delete;

  // A variable node for Name, or nullptr. Text is the whole formula text, Pos the number of
  // characters consumed up to the end of the identifier (a look-up that reads further
  // advances it), TypeMask what the context expects. Error is the code to report when
  // nothing is returned (0 lets the compiler report 1006); ErrPos may be moved to the start of
  // the offending part. The base class knows no variables.
  virtual std::unique_ptr<tFormel> FindVariable(const QString& name, const QString& text,
                                                int& pos, uint16_t typeMask, int& error,
                                                int& errPos);
  virtual void AddChild(std::unique_ptr<tFormel> node);
  // Frees every child; OpCode is kept.
  virtual void Clear();
  // Compiles text into this formula. Error 0 or a code; ErrPos the 1-based position of the
  // offending token's first character.
  virtual void Compile(const QString& text, int& error, int& errPos);
  virtual void Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error);
  virtual void Check(int argument, int& error);
  virtual bool IsCompiled() const { return OpCode == 1; }
  virtual bool IsKeyword(const QString& name) const;

  // The lexer: reads the token after the first Position characters of text. Length returns
  // the characters the token consumed, blanks before it included.
  static int ReadToken(const QString& text, int position, int& length, tFormelToken& token);
  static int LookupKeyword(const QString& text, tFormelToken& token);

  int ChildCount() const { return static_cast<int>(Children.size()); }
  tFormel* Child(int i) const { return Children[static_cast<size_t>(i)].get(); }

  uint16_t Type = ftNone;
  uint8_t OpCode = 0;

 protected:
  std::vector<std::unique_ptr<tFormel>> Children;

 private:
  void EvaluateOperation(tFormelWert& buffer, uint16_t& resultType, int& error);
};

// ---- Constant nodes ------------------------------------------------------------------------
class tIntegerKonst : public tFormel {
 public:
  explicit tIntegerKonst(int32_t value) : tFormel(ftInteger, 1), Value(value) {}
  void Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) override;
  int32_t Value;
};

class tExtendedKonst : public tFormel {
 public:
  explicit tExtendedKonst(long double value) : tFormel(ftReal, 1), Value(value) {}
  void Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) override;
  long double Value;
};

class tStringKonst : public tFormel {
 public:
  explicit tStringKonst(const QString& value) : tFormel(ftString, 1), Value(value) {}
  void Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) override;
  QString Value;
};

class tBooleanKonst : public tFormel {
 public:
  explicit tBooleanKonst(uint8_t value) : tFormel(ftBoolean, 1), Value(value ? 1 : 0) {}
  void Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) override;
  uint8_t Value;
};

// ---- The random generator of RANDOM ---------------------------------------------------------
// A 32-bit linear congruential generator; InitFormelUnit seeds it from the clock.
void SetFormelRandomSeed(uint32_t seed);
uint32_t FormelRandomSeed();
// A uniform number in [0, 1).
long double FormelRandom();

// The unit start-up: seeds the generator between the trace lines "· JOX_Formel ..." and
// "· ... JOX_Formel".
void InitFormelUnit();
