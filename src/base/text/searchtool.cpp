/*
 * tSearchTool turns a plain search pattern and its options into a regular expression lazily. Each
 * setter marks Dirty only on a real change, and Find rebuilds the expression when Dirty is set.
 * Without case sensitivity, both pattern and text are upper-cased in the current locale. Find
 * leaves a 1-based MatchPos and a MatchLen, both 0 when nothing matches.
 */
#include "base/text/searchtool.h"

#include <QLocale>

namespace {
QString UpperLocale(const QString& s) { return QLocale().toUpper(s); }
}  // namespace

tSearchTool::tSearchTool() {
  // Fixed options: case matters to the expression itself (the texts are upper-cased
  // instead), "." matches line ends, matching is not greedy, no multi-line mode.
  Expression.setPatternOptions(QRegularExpression::DotMatchesEverythingOption |
                               QRegularExpression::InvertedGreedinessOption);
}

void tSearchTool::SetCaseSensitive(bool value) {
  if (value == CaseSensitive) return;
  CaseSensitive = value;
  Dirty = true;
}

void tSearchTool::SetWholeWord(bool value) {
  if (value == WholeWord) return;
  WholeWord = value;
  Dirty = true;
}

void tSearchTool::SetWildcards(bool value) {
  if (value == Wildcards) return;
  Wildcards = value;
  Dirty = true;
}

void tSearchTool::SetPattern(const QString& value) {
  if (value == Pattern) return;
  Pattern = value;
  Dirty = true;
}

// Regular-expression characters are escaped except * and ?, which the wildcard choice turns into
// ".*" and "." or escapes: "a.b*" with wildcards and no case sensitivity gives "A\.B.*".
QString tSearchTool::ExpressionText() const {
  QString p = CaseSensitive ? Pattern : UpperLocale(Pattern);
  // The backslash first, so that the escapes added afterwards stay as they are.
  for (const char c : {'\\', '^', '$', '+', '.', '(', ')', '|', '{', '}', '[', ']'})
    p.replace(QLatin1Char(c), QStringLiteral("\\") + QLatin1Char(c));
  if (Wildcards) {
    p.replace(QLatin1Char('*'), QStringLiteral(".*"));
    p.replace(QLatin1Char('?'), QStringLiteral("."));
  } else {
    p.replace(QLatin1Char('*'), QStringLiteral("\\*"));
    p.replace(QLatin1Char('?'), QStringLiteral("\\?"));
  }
  if (WholeWord) p = QStringLiteral("\\b") + p + QStringLiteral("\\b");
  return p;
}

// Dirty stays true for an invalid expression, so each Find tries again and returns false.
void tSearchTool::BuildExpression() {
  Expression.setPattern(ExpressionText());
  Dirty = !Expression.isValid();
}

bool tSearchTool::Find(const QString& text) {
  // These are reset first, so any false result leaves both at 0.
  MatchPos = 0;
  MatchLen = 0;
  if (Dirty) BuildExpression();
  if (Dirty) return false;
  const QRegularExpressionMatch m = Expression.match(CaseSensitive ? text : UpperLocale(text));
  if (!m.hasMatch()) return false;
  MatchPos = static_cast<int32_t>(m.capturedStart()) + 1;
  MatchLen = static_cast<int32_t>(m.capturedLength());
  return true;
}
