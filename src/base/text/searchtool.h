#pragma once
// A text search compiled to a regular expression: the pattern is taken literally (every
// special character escaped), optionally with "*" and "?" as wildcards and as a whole word,
// and compared in upper case unless letter case matters.
#include <QRegularExpression>
#include <QString>
#include <cstdint>

class tSearchTool {
 public:
  tSearchTool();

  void SetCaseSensitive(bool value);
  void SetWholeWord(bool value);
  void SetWildcards(bool value);
  void SetPattern(const QString& value);
  bool GetCaseSensitive() const { return CaseSensitive; }
  bool GetWholeWord() const { return WholeWord; }
  const QString& GetPattern() const { return Pattern; }
  bool IsDirty() const { return Dirty; }

  // The expression text built from the pattern and the options (without compiling it).
  QString ExpressionText() const;
  // Compiles the expression; a pattern that does not compile leaves Dirty set.
  void BuildExpression();
  // True when Text holds a match; MatchPos (1-based) and MatchLen describe it.
  bool Find(const QString& text);

  int32_t MatchPos = 0;
  int32_t MatchLen = 0;

 private:
  QRegularExpression Expression;
  bool Dirty = true;
  bool CaseSensitive = false;
  bool WholeWord = false;
  bool Wildcards = false;
  QString Pattern;
};
