// The compiler of tFormel: a recursive-descent parser that checks the syntax and the static
// types and writes the accepted tokens into a token table, then the tree builder that turns
// the table into nodes by operator priority.
//
// The boolean grammar tries three forms from the same start. Nested IFs would make that
// exponential, so the outcome of every boolean expression is remembered by its start (text
// position and token count) and replayed when the same start is parsed again.
#include <map>
#include <utility>

#include "masterdata/formula/formel.h"

namespace {

// Nesting of expressions beyond this is refused (1004) so that no text can exhaust the stack.
// A text of 255 characters nests at most about 128 levels.
constexpr int kMaxNesting = 200;

// The order of ArgKind must match kMarkerOf, because each value indexes that table: argNum picks
// 59, argStr picks 60 and argBool picks 61.
enum ArgKind : uint8_t { argNum, argStr, argBool };

// Marker codes that Argument writes before each function argument. Reduce in the tree builder
// recognises the range 59..61 and makes no node for them.
constexpr uint8_t kMarkerOf[] = {59, 60, 61};

// Every reference member points at something Compile owns, so Compile must keep those objects
// alive while the parser runs. Pos is the 0-based text offset. ErrBase trails it for error
// reporting. Memos and Lexed are caches that are only valid for this one text.
class tFormelParser {
 public:
  // There is one cache slot for each text offset plus one more, so the offset at the end of the
  // text is cached as well.
  tFormelParser(tFormel& formula, const QString& text, tTokenTabelle& table,
                std::vector<std::unique_ptr<tFormel>>& variables)
      : F(formula), T(text), Tab(table), Vars(variables), Lexed(static_cast<size_t>(text.size()) + 1) {}

  int NumExpr();
  int StrExpr();
  int BoolExpr();
  // The next token after the parsed expression must be the end of the text.
  int ExpectEnd() {
    tFormelToken t;
    int len = 0;
    return tFormel::ReadToken(T, Pos, len, t) == feEndOfText ? feOk : feSyntax;
  }
  // This is the offset just past the last accepted token. Compile reports a failed parse at
  // ErrBase + 1, moved forward past any spaces.
  int ErrBase = 0;
  int Pos = 0;
  int OverflowPos = 0;  // the first character past the token limit, once reached

 private:
  // Records one BoolExpr outcome for its start: the error code, where Pos and ErrBase ended up,
  // and, only on success, the tokens it appended so that a replay can write them again.
  struct Memo {
    int Error = 0;
    int EndPos = 0;
    int EndErrBase = 0;
    std::vector<tFormelToken> Tokens;
  };
  struct LexEntry {
    bool Done = false;
    int Error = 0;
    int Length = 0;
    tFormelToken Token;
  };
  // Counts the nesting for the lifetime of one expression call. The destructor decrements it on
  // every return path, error returns included.
  struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
  };

  // The token at the current position; every position is lexed once.
  int Peek(tFormelToken& tok, int& len) {
    // An offset outside the cache is lexed again on every call and is not stored.
    if (Pos < 0 || Pos >= static_cast<int>(Lexed.size())) return tFormel::ReadToken(T, Pos, len, tok);
    LexEntry& e = Lexed[static_cast<size_t>(Pos)];
    if (!e.Done) {
      e.Error = tFormel::ReadToken(T, Pos, e.Length, e.Token);
      e.Done = true;
    }
    tok = e.Token;
    len = e.Length;
    return e.Error;
  }
  // Accepting a token also moves ErrBase. An error found afterwards therefore points at the next
  // token, not at the one just consumed.
  void Accept(int len) {
    Pos += len;
    ErrBase = Pos;
  }
  // Writes a token; 1004 once the table is full.
  int Emit(tFormelToken tok) {
    // A token without a position takes the current one as a 1-based value. Operators pass the
    // position of their source token instead.
    if (tok.Pos == 0) tok.Pos = Pos + 1;
    if (Tab.Count() >= kMaxTokens) {
      // Only the first overflowing position is kept, and nothing clears it. Compile reports it
      // ahead of any other error, even when BoolForms goes on to fail in a different form.
      if (OverflowPos == 0) OverflowPos = tok.Pos;
      return feSyntax;
    }
    // Table indexes are 1-based, so a new token always goes at Count() + 1.
    Tab.Put(Tab.Count() + 1, tok);
    return feOk;
  }
  int EmitOp(uint8_t code, int pos = 0) {
    tFormelToken t;
    t.Kind = tkOperation;
    t.OpCode = code;
    t.Pos = pos;
    return Emit(t);
  }
  int EmitParen(bool closing) {
    tFormelToken t;
    t.Kind = tkParen;
    // The tree builder reads BoolValue 0 as an opening parenthesis and 1 as a closing one.
    t.BoolValue = closing ? 1 : 0;
    return Emit(t);
  }
  // A factor that meets the end of the text or a token it cannot start with.
  static int FactorError(int lexError) { return lexError == feEndOfText ? feSyntax : lexError; }

  int NumTerm();
  int NumFactor();
  int StrFactor();
  int BoolForms();
  int BoolTerm();
  int BoolFactor();
  int Argument(ArgKind kind);
  // Function token already accepted; writes it and its parenthesised arguments.
  int Call(uint8_t code, int tokenPos, std::initializer_list<ArgKind> args, int parenError,
           int* argCount = nullptr);
  // Resolves a name as a variable whose type must fit mask. On success the node moves into Vars,
  // and the token carries its slot so the tree builder can take it out again.
  int Variable(const tFormelToken& tok, int len, uint16_t mask);

  tFormel& F;
  const QString& T;
  tTokenTabelle& Tab;
  std::vector<std::unique_ptr<tFormel>>& Vars;
  int Depth = 0;
  std::map<std::pair<int, int>, Memo> Memos;
  std::vector<LexEntry> Lexed;
};

int tFormelParser::Variable(const tFormelToken& tok, int len, uint16_t mask) {
  int pos = Pos + len;
  int error = feOk;
  int errBase = ErrBase;
  // pos starts right after the name token and becomes the parser's position if the lookup
  // succeeds.
  std::unique_ptr<tFormel> var = F.FindVariable(tok.Name, T, pos, mask, error, errBase);
  // ErrBase is copied back even on failure, so the reported position reflects how far the lookup
  // read.
  ErrBase = errBase;
  // A lookup that finds nothing and sets no error code is reported as feUnknownIdent.
  if (!var) return error ? error : feUnknownIdent;
  // The found variable must have a type in mask. For example, a string variable inside a numeric
  // factor gives feTypeMismatch.
  if (!(var->Type & mask)) return feTypeMismatch;
  tFormelToken t;
  t.Kind = tkVariable;
  t.Variable = var.get();
  // The slot is the index the node will have once push_back below has run.
  t.VariableSlot = static_cast<int>(Vars.size());
  t.Pos = tok.Pos;
  Vars.push_back(std::move(var));
  Pos = pos;
  ErrBase = pos;
  return Emit(t);
}

int tFormelParser::Argument(ArgKind kind) {
  if (int e = EmitOp(kMarkerOf[kind])) return e;
  if (int e = EmitParen(false)) return e;
  int e = kind == argNum ? NumExpr() : kind == argStr ? StrExpr() : BoolExpr();
  if (e) return e;
  return EmitParen(true);
}

int tFormelParser::Call(uint8_t code, int tokenPos, std::initializer_list<ArgKind> args,
                        int parenError, int* argCount) {
  if (int e = EmitOp(code, tokenPos)) return e;
  tFormelToken t;
  int len = 0;
  Peek(t, len);
  if (!t.IsIdent(u'(')) return feSyntax;
  Accept(len);
  if (int e = EmitParen(false)) return e;
  int n = 0;
  // args gives the maximum number of arguments, and every argument after the first must be
  // preceded by a comma.
  for (ArgKind kind : args) {
    if (n > 0) {
      Peek(t, len);
      // Too few arguments pass here; the tree builder refuses them.
      if (!t.IsIdent(u',')) break;
      Accept(len);
    }
    if (int e = Argument(kind)) return e;
    ++n;
  }
  // Reports how many arguments were actually parsed. StrFactor uses this to choose the operation
  // code for 49.
  if (argCount) *argCount = n;
  Peek(t, len);
  // Extra arguments also end up here, because the token after the last listed argument is then a
  // comma, not ')'.
  if (!t.IsIdent(u')')) return parenError;
  Accept(len);
  return EmitParen(true);
}

// ---- numeric grammar

int tFormelParser::NumExpr() {
  DepthGuard g(Depth);
  // The check runs after the increment, so the 201st nested level is the first one refused.
  if (Depth > kMaxNesting) return feSyntax;
  if (int e = NumTerm()) return e;
  for (;;) {
    tFormelToken t;
    int len = 0;
    // A lexer error or any token that is not an operation ends the expression without an error.
    // The caller then decides whether the token that follows is acceptable.
    if (Peek(t, len) != feOk || t.Kind != tkOperation) return feOk;
    uint8_t code = t.OpCode;
    // Lexer codes 11 and 14 become 12 and 15 in a numeric context. BoolForms maps the same two
    // codes to 13 and 16, so the expected type chooses the operation.
    if (code == 11) code = 12;
    else if (code == 14) code = 15;
    else if (code != 2 && code != 3) return feOk;
    Accept(len);
    if (int e = EmitOp(code, t.Pos)) return e;
    if (int e = NumTerm()) return e;
  }
}

int tFormelParser::NumTerm() {
  if (int e = NumFactor()) return e;
  for (;;) {
    tFormelToken t;
    int len = 0;
    if (Peek(t, len) != feOk || t.Kind != tkOperation) return feOk;
    uint8_t code = t.OpCode;
    // 17 becomes 18 here and 19 in BoolTerm. Codes 4 to 8 are kept as they are.
    if (code == 17) code = 18;
    else if (code < 4 || code > 8) return feOk;
    Accept(len);
    if (int e = EmitOp(code, t.Pos)) return e;
    if (int e = NumFactor()) return e;
  }
}

int tFormelParser::NumFactor() {
  tFormelToken t;
  int len = 0;
  const int lex = Peek(t, len);
  if (lex) return FactorError(lex);
  switch (t.Kind) {
    case tkOperation:
      switch (t.OpCode) {
        // 24 is written as 25 and followed by a whole NumExpr. How far the operation reaches in
        // the tree is then decided by priority in the tree builder.
        case 24:
          Accept(len);
          if (int e = EmitOp(25, t.Pos)) return e;
          return NumExpr();
        case 3: {
          Accept(len);
          tFormelToken next;
          int nlen = 0;
          const int nlex = Peek(next, nlen);
          if (nlex) return FactorError(nlex);
          // A sign directly before a literal is folded into a negative constant placed at the
          // sign's position. For example, "-5" becomes one integer token, -5.
          if (next.Kind == tkInteger || next.Kind == tkReal) {
            Accept(nlen);
            next.Pos = t.Pos;
            if (next.Kind == tkInteger) next.IntValue = static_cast<int16_t>(-next.IntValue);
            else next.RealValue = -next.RealValue;
            return Emit(next);
          }
          // A second sign, or a 24, directly after the sign is refused. Otherwise 53 is written
          // and applies to the one factor that follows.
          if (next.IsOp(3) || next.IsOp(24)) return feSyntax;
          if (int e = EmitOp(53, t.Pos)) return e;
          return NumFactor();
        }
        // 43 takes no arguments and no parentheses.
        case 43:
          Accept(len);
          return EmitOp(43, t.Pos);
        case 9: case 10: case 33: case 35: case 36: case 37: case 38: case 39: case 40:
        case 41: case 42: case 44: case 45: case 62: case 63: case 64: case 65: case 66:
          Accept(len);
          return Call(t.OpCode, t.Pos, {argNum}, feParenExpected);
        case 47: case 48: case 52:
          Accept(len);
          return Call(t.OpCode, t.Pos, {argStr}, feParenExpected);
        case 54:
          Accept(len);
          return Call(54, t.Pos, {argBool}, feParenExpected);
        case 55:
          Accept(len);
          // The lexer's 55 becomes 56 here, 57 in StrFactor and 58 in BoolFactor. Its first
          // argument is boolean, and the other two have the type of the surrounding context.
          return Call(56, t.Pos, {argBool, argNum, argNum}, feParenExpected);
        case 67:
          Accept(len);
          return Call(67, t.Pos, {argStr, argStr}, feParenExpected);
        default:
          return feSyntax;
      }
    case tkInteger:
    case tkReal:
      Accept(len);
      return Emit(t);
    case tkIdentifier:
      // The lexer returns '(' as an identifier token. The explicit paren tokens written here let
      // the tree builder finish reducing inside the group before continuing outside it.
      if (t.IsIdent(u'(')) {
        Accept(len);
        if (int e = EmitParen(false)) return e;
        if (int e = NumExpr()) return e;
        tFormelToken c;
        int clen = 0;
        Peek(c, clen);
        if (!c.IsIdent(u')')) return feParenExpected;
        Accept(clen);
        return EmitParen(true);
      }
      return Variable(t, len, ftNumeric);
    default:
      return feSyntax;
  }
}

// ---- string grammar

int tFormelParser::StrExpr() {
  DepthGuard g(Depth);
  if (Depth > kMaxNesting) return feSyntax;
  if (int e = StrFactor()) return e;
  for (;;) {
    tFormelToken t;
    int len = 0;
    // Between strings, lexer code 2 is written as 20.
    if (Peek(t, len) != feOk || !t.IsOp(2)) return feOk;
    Accept(len);
    if (int e = EmitOp(20, t.Pos)) return e;
    if (int e = StrFactor()) return e;
  }
}

int tFormelParser::StrFactor() {
  tFormelToken t;
  int len = 0;
  const int lex = Peek(t, len);
  if (lex) return FactorError(lex);
  switch (t.Kind) {
    case tkOperation:
      switch (t.OpCode) {
        case 21:
          Accept(len);
          return Call(21, t.Pos, {argStr, argNum, argNum}, feParenExpected);
        case 22: case 23:
          Accept(len);
          return Call(t.OpCode, t.Pos, {argStr, argNum}, feParenExpected);
        case 46:
          Accept(len);
          return Call(46, t.Pos, {argNum}, feParenExpected);
        case 49: {
          Accept(len);
          // The function token will land at this index, so it can be rewritten once the number of
          // arguments is known.
          const int index = Tab.Count() + 1;
          int n = 0;
          if (int e = Call(49, t.Pos, {argNum, argNum, argNum}, feParenExpected, &n)) return e;
          // With 2 arguments the code becomes 50, and with 3 it becomes 51. With one argument it
          // stays 49.
          if (n > 1) {
            tFormelToken fn = Tab.Get(index);
            fn.OpCode = static_cast<uint8_t>(48 + n);
            Tab.Put(index, fn);
          }
          return feOk;
        }
        case 55:
          Accept(len);
          return Call(57, t.Pos, {argBool, argStr, argStr}, feParenExpected);
        default:
          return feSyntax;
      }
    case tkString:
      Accept(len);
      return Emit(t);
    case tkIdentifier:
      if (t.IsIdent(u'(')) {
        Accept(len);
        if (int e = EmitParen(false)) return e;
        if (int e = StrExpr()) return e;
        tFormelToken c;
        int clen = 0;
        Peek(c, clen);
        if (!c.IsIdent(u')')) return feParenExpected;
        Accept(clen);
        return EmitParen(true);
      }
      return Variable(t, len, ftString);
    default:
      return feSyntax;
  }
}

// ---- boolean grammar

int tFormelParser::BoolExpr() {
  DepthGuard g(Depth);
  if (Depth > kMaxNesting) return feSyntax;
  // The key is the start offset together with the current table length. The same text can be
  // reached with different tables in front of it, and this keeps those cases apart.
  const std::pair<int, int> key{Pos, Tab.Count()};
  auto it = Memos.find(key);
  if (it != Memos.end()) {
    const Memo& m = it->second;
    // Cuts the table back to the length it had at this start, as restore in BoolForms does, then
    // writes the stored tokens again. A stored failure writes none but restores Pos and ErrBase,
    // so the error position is the same as the first time.
    Tab.Truncate(key.second + 1);
    for (const tFormelToken& tok : m.Tokens) Tab.Put(Tab.Count() + 1, tok);
    Pos = m.EndPos;
    ErrBase = m.EndErrBase;
    return m.Error;
  }
  const int e = BoolForms();
  Memo m;
  m.Error = e;
  m.EndPos = Pos;
  m.EndErrBase = ErrBase;
  if (!e)
    for (int i = key.second + 1; i <= Tab.Count(); ++i) m.Tokens.push_back(Tab.Get(i));
  Memos.emplace(key, std::move(m));
  return e;
}

int tFormelParser::BoolForms() {
  // Tries three forms from the same start: a numeric comparison, then a string comparison, then a
  // chain of boolean terms. restore rewinds the position, the error base and the table between
  // attempts, but it does not rewind Vars.
  const int startPos = Pos;
  const int startErr = ErrBase;
  const int startCount = Tab.Count();
  auto restore = [&] {
    Pos = startPos;
    ErrBase = startErr;
    Tab.Truncate(startCount + 1);
  };
  // Parses an expression, one comparison code from 27 to 32, and a second expression of the same
  // kind.
  auto comparison = [&](bool numeric) -> int {
    if (int e = numeric ? NumExpr() : StrExpr()) return e;
    tFormelToken t;
    int len = 0;
    if (Peek(t, len) != feOk || t.Kind != tkOperation || t.OpCode < 27 || t.OpCode > 32)
      return feSyntax;
    Accept(len);
    if (int e = EmitOp(t.OpCode, t.Pos)) return e;
    return numeric ? NumExpr() : StrExpr();
  };
  // When no form parses, the error of the form that came furthest is reported.
  int bestError = comparison(true);
  if (bestError == feOk) return feOk;
  // How far a form came is measured by its ErrBase. On a tie the earlier form's error is kept, and
  // ErrBase is always set back to the best one. For example, a numeric failure at 7 and a string
  // failure at 3 report the numeric error at 7.
  int bestErrBase = ErrBase;
  auto keepFurthest = [&](int e) {
    if (ErrBase > bestErrBase) {
      bestError = e;
      bestErrBase = ErrBase;
    }
    ErrBase = bestErrBase;
    return bestError;
  };
  restore();
  int e = comparison(false);
  if (e == feOk) return feOk;
  keepFurthest(e);
  restore();
  e = BoolTerm();
  // Only a failure of the first term is weighed against the comparison forms. Failures later in
  // the chain are returned directly.
  if (e) return keepFurthest(e);
  for (;;) {
    tFormelToken t;
    int len = 0;
    if (Peek(t, len) != feOk || t.Kind != tkOperation) return feOk;
    uint8_t code = t.OpCode;
    if (code == 11) code = 13;
    else if (code == 14) code = 16;
    else return feOk;
    Accept(len);
    if (int e2 = EmitOp(code, t.Pos)) return e2;
    if (int e2 = BoolTerm()) return e2;
  }
}

int tFormelParser::BoolTerm() {
  if (int e = BoolFactor()) return e;
  for (;;) {
    tFormelToken t;
    int len = 0;
    if (Peek(t, len) != feOk || !t.IsOp(17)) return feOk;
    Accept(len);
    if (int e = EmitOp(19, t.Pos)) return e;
    if (int e = BoolFactor()) return e;
  }
}

// Unlike the numeric and string factors, a missing ')' after 34 or 55 here is reported as
// feSyntax, not feParenExpected.
int tFormelParser::BoolFactor() {
  tFormelToken t;
  int len = 0;
  const int lex = Peek(t, len);
  if (lex) return FactorError(lex);
  switch (t.Kind) {
    case tkOperation:
      switch (t.OpCode) {
        case 24:
          Accept(len);
          // 24 is written as 26 and followed by a whole BoolExpr, so nested IFs and groups all go
          // through the memo.
          if (int e = EmitOp(26, t.Pos)) return e;
          return BoolExpr();
        case 34:
          Accept(len);
          return Call(34, t.Pos, {argNum}, feSyntax);
        case 55:
          Accept(len);
          return Call(58, t.Pos, {argBool, argBool, argBool}, feSyntax);
        default:
          return feSyntax;
      }
    case tkBoolean:
      Accept(len);
      return Emit(t);
    case tkIdentifier:
      if (t.IsIdent(u'(')) {
        Accept(len);
        if (int e = EmitParen(false)) return e;
        if (int e = BoolExpr()) return e;
        tFormelToken c;
        int clen = 0;
        Peek(c, clen);
        if (!c.IsIdent(u')')) return feParenExpected;
        Accept(clen);
        return EmitParen(true);
      }
      return Variable(t, len, ftBoolean);
    default:
      return feSyntax;
  }
}

// ---- tree building

class tTreeBuilder {
 public:
  tTreeBuilder(const tTokenTabelle& table, std::vector<std::unique_ptr<tFormel>>& variables)
      : Tab(table), Vars(variables) {}

  // 0 and the root, or a code; ErrPos is set for an overflow of the stacks.
  int Build(std::unique_ptr<tFormel>& root, int& errPos) {
    for (int i = 1; i <= Tab.Count(); ++i) {
      const tFormelToken& t = Tab.Get(i);
      switch (t.Kind) {
        case tkInteger:
          if (int e = PushOperand(std::make_unique<tIntegerKonst>(t.IntValue), t, errPos)) return e;
          break;
        case tkReal:
          if (int e = PushOperand(std::make_unique<tExtendedKonst>(t.RealValue), t, errPos)) return e;
          break;
        case tkString:
          if (int e = PushOperand(std::make_unique<tStringKonst>(t.Text), t, errPos)) return e;
          break;
        case tkBoolean:
          if (int e = PushOperand(std::make_unique<tBooleanKonst>(t.BoolValue), t, errPos)) return e;
          break;
        case tkVariable: {
          if (t.VariableSlot < 0 || t.VariableSlot >= static_cast<int>(Vars.size()))
            return feSyntax;
          // The node is moved out of its slot. A second token naming the same slot therefore finds
          // null and fails.
          std::unique_ptr<tFormel> v = std::move(Vars[static_cast<size_t>(t.VariableSlot)]);
          if (!v) return feSyntax;
          if (int e = PushOperand(std::move(v), t, errPos)) return e;
          break;
        }
        case tkParen:
          if (t.BoolValue == 0) {
            // Records the height of the operator stack at the opening paren. Reductions triggered
            // inside the group never go below this height.
            Levels.push_back(static_cast<int>(Ops.size()));
          } else {
            if (Levels.empty()) return feSyntax;
            while (static_cast<int>(Ops.size()) > Levels.back())
              if (int e = Reduce()) return e;
            Levels.pop_back();
          }
          break;
        case tkOperation: {
          const int prio = FormelOperation(t.OpCode).Priority;
          for (;;) {
            // An empty level counts as priority 0, so any code with a higher priority is pushed
            // without reducing.
            const int base = Levels.empty() ? 0 : Levels.back();
            const int top = static_cast<int>(Ops.size()) > base
                                ? FormelOperation(Ops.back()).Priority
                                : 0;
            if (prio > top) break;
            if (int e = Reduce()) return e;
          }
          // Operators and operands share the cap kMaxStackEntries. errPos receives the position of
          // the token that would exceed it.
          if (static_cast<int>(Ops.size()) >= kMaxStackEntries) {
            errPos = t.Pos;
            return feSyntax;
          }
          Ops.push_back(t.OpCode);
          break;
        }
        default:
          return feSyntax;
      }
    }
    while (!Ops.empty())
      if (int e = Reduce()) return e;
    // Success needs exactly one operand left and every paren closed.
    if (Operands.size() != 1 || !Levels.empty()) return feSyntax;
    root = std::move(Operands.back());
    Operands.clear();
    return feOk;
  }

 private:
  int PushOperand(std::unique_ptr<tFormel> node, const tFormelToken& t, int& errPos) {
    if (static_cast<int>(Operands.size()) >= kMaxStackEntries) {
      errPos = t.Pos;
      return feSyntax;
    }
    Operands.push_back(std::move(node));
    return feOk;
  }

  // Pops one code and gives it the top Arity operands as children, in left-to-right order. This is
  // where a function given too few arguments fails, with feSyntax.
  int Reduce() {
    const uint8_t code = Ops.back();
    Ops.pop_back();
    const tFormelOperation& op = FormelOperation(code);
    if (static_cast<int>(Operands.size()) < op.Arity) return feSyntax;
    // A marker pops nothing: the argument value stays on the stack for the function's own
    // reduction.
    if (code >= 59 && code <= 61) return feOk;  // argument markers make no node
    auto node = std::make_unique<tFormel>(op.Result, code);
    const size_t first = Operands.size() - op.Arity;
    for (size_t i = first; i < Operands.size(); ++i) node->AddChild(std::move(Operands[i]));
    Operands.resize(first);
    Operands.push_back(std::move(node));
    return feOk;
  }

  const tTokenTabelle& Tab;
  std::vector<std::unique_ptr<tFormel>>& Vars;
  std::vector<std::unique_ptr<tFormel>> Operands;
  std::vector<uint8_t> Ops;
  std::vector<int> Levels;
};

// Frees a list of subtrees without deep recursion.
void FreeNodes(std::vector<std::unique_ptr<tFormel>>& nodes) {
  for (auto& n : nodes)
    if (n) n->Clear();
  nodes.clear();
}

}  // namespace

void tFormel::Compile(const QString& source, int& error, int& errPos) {
  // OpCode 0 marks the formula as not compiled, and it stays 0 on every failure path. Evaluate
  // checks for it and reports feNotCompiled.
  Clear();
  OpCode = 0;
  error = feOk;
  errPos = 0;
  QString text = source;
  int end = static_cast<int>(text.size());
  while (end > 0 && text[end - 1] == u' ') --end;
  text.truncate(end);
  text.append(u' ');
  if (text.size() > kMaxFormulaLength) {
    error = feSyntax;
    // On a length error, the reported position is the first character past the limit.
    errPos = kMaxFormulaLength + 1;
    return;
  }

  tTokenTabelle table;
  std::vector<std::unique_ptr<tFormel>> variables;
  tFormelParser parser(*this, text, table, variables);
  int e;
  // The formula's own Type chooses the grammar, and the numeric bit is tested first.
  if (Type & ftNumeric) e = parser.NumExpr();
  else if (Type & ftString) e = parser.StrExpr();
  else if (Type & ftBoolean) e = parser.BoolExpr();
  else e = feBadFormulaType;
  if (!e) e = parser.ExpectEnd();

  int fixedPos = 0;
  std::unique_ptr<tFormel> root;
  if (!e) {
    tTreeBuilder builder(table, variables);
    e = builder.Build(root, fixedPos);
  }
  // The root's type must share a bit with the formula's type. An integer root is also accepted for
  // a real formula, because Evaluate converts the result.
  if (!e && !((Type & root->Type) || (Type == ftReal && root->Type == ftInteger)))
    e = feTypeMismatch;
  if (e) {
    if (root) root->Clear();
    FreeNodes(variables);
    error = e;
    // The position is chosen in this order: a token-table overflow, then a stack overflow in the
    // builder, then ErrBase + 1 moved forward over spaces so that it points at the next non-space
    // character.
    if (parser.OverflowPos) {
      errPos = parser.OverflowPos;
    } else if (fixedPos) {
      errPos = fixedPos;
    } else {
      errPos = parser.ErrBase + 1;
      while (errPos <= text.size() && text[errPos - 1] == u' ') ++errPos;
    }
    return;
  }
  // Variables left in Vars by abandoned BoolForms attempts were never moved into the tree, so they
  // are released here.
  FreeNodes(variables);
  Children.push_back(std::move(root));
  // The formula node becomes a pass-through over its one child: operation 1 in EvaluateOperation
  // returns the child's value unchanged.
  OpCode = 1;
}
