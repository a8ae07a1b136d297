// The formula language's lexer, keyword look-up and error texts.
#include <gtest/gtest.h>

#include <QStringList>

#include "base/lang/languagetexts.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/formula/formel.h"
#include "masterdata/formula/formelfehler.h"

namespace {

// One token as the lexer delivers it: kind, payload in text form, consumed length, code.
struct Lexed {
  int error;
  int length;
  tFormelToken token;
};

// Wraps ReadToken, whose return value is the error code. position is a start index counted from 0,
// while token.Pos counts from 1, and length includes leading blanks: "  abc+1" gives length 5 and
// Pos 3.
Lexed Lex(const QString& text, int position = 0) {
  Lexed r{};
  r.error = tFormel::ReadToken(text, position, r.length, r.token);
  return r;
}

// Every token of a text, as "kind:payload" words.
QStringList Tokens(const QString& text, int* lastError = nullptr) {
  QStringList out;
  int pos = 0;
  // The guard caps the loop at 300 tokens. The loop also stops at feEndOfText, after a token that
  // carries an error (written as "!code"), or when nothing was consumed, so it cannot stay on one
  // position.
  for (int guard = 0; guard < 300; ++guard) {
    Lexed l = Lex(text, pos);
    if (l.error == feEndOfText) break;
    QString w;
    switch (l.token.Kind) {
      case tkOperation: w = QStringLiteral("op%1").arg(l.token.OpCode); break;
      case tkInteger: w = QStringLiteral("int%1").arg(l.token.IntValue); break;
      case tkReal: w = QStringLiteral("real%1").arg(static_cast<double>(l.token.RealValue)); break;
      case tkBoolean: w = QStringLiteral("bool%1").arg(l.token.BoolValue); break;
      case tkIdentifier: w = QStringLiteral("id:") + l.token.Name; break;
      case tkString: w = QStringLiteral("str:") + l.token.Text; break;
      default: w = QStringLiteral("?");
    }
    if (l.error) w += QStringLiteral("!%1").arg(l.error);
    out << w;
    if (lastError) *lastError = l.error;
    if (l.error || l.length == 0) break;
    pos += l.length;
  }
  return out;
}

// Keywords match in any case, and German and English spellings share one op code. "1E5" splits
// into int 1 and identifier E5, "1.2.3" splits into real 1.2, "." and int 3, and punctuation such
// as "(" comes back as identifier tokens.
TEST(FormelLexer, TokensOfTexts) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"und Und UND", "op17 op17 op17"},
      {"oder exoder nicht", "op11 op14 op24"},
      {"strl\xC3\xA4nge STRL\xC3\x84NGE length", "op48 op48 op48"},
      {"JA NEIN true False", "bool1 bool0 bool1 bool0"},
      {"32767 32768", "int32767 real32768"},
      {"1.5", "real1.5"},
      {"1E5", "int1 id:E5"},
      {"'It''s' ''", "str:It's str:"},
      {"<= < = <> >= > =", "op31 op29 op27 op28 op32 op30 op27"},
      {"( ) , . [", "id:( id:) id:, id:. id:["},
      {"+ - * / ^", "op2 op3 op4 op5 op8"},
      {"RANDOM ZUFALL POS EXP EXP2 EXP10", "op66 op66 op67 op9 op64 op65"},
      {"wenn(x,1,2)", "op55 id:( id:x id:, int1 id:, int2 id:)"},
      {"\xC3\x84rger_1 \xC3\x9F", "id:\xC3\x84rger_1 id:\xC3\x9F"},
      {"a<b", "id:a op29 id:b"},
      {"1.2.3", "real1.2 id:. int3"},
      {"2. + 1", "real2 op2 int1"},
      {"x1<", "id:x1 op29"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tokens(QString::fromUtf8(c.text)).join(u' '), QString::fromUtf8(c.tokens)) << c.text;
  }
}

TEST(FormelLexer, LengthsCountLeadingBlanksAndGiveBackTheEnd) {
  Lexed l = Lex(QStringLiteral("  abc+1"));
  EXPECT_EQ(l.error, 0);
  EXPECT_EQ(l.length, 5);
  EXPECT_EQ(l.token.Pos, 3);
  l = Lex(QStringLiteral("abc+1"), 3);
  // From a start inside the text, the length is counted from that start.
  EXPECT_EQ(l.length, 1);
  EXPECT_TRUE(l.token.IsOp(2));
  l = Lex(QStringLiteral("x <= 1"), 1);
  EXPECT_EQ(l.length, 3);
  EXPECT_TRUE(l.token.IsOp(31));
  // With a blank between them, "<" and "=" are separate tokens, so only "<" and its leading blank
  // (length 2) are read.
  l = Lex(QStringLiteral("x < = 1"), 1);
  EXPECT_EQ(l.length, 2);
  EXPECT_TRUE(l.token.IsOp(29));
  // Blanks alone give feEndOfText but still report the blanks as consumed.
  l = Lex(QStringLiteral("   "));
  EXPECT_EQ(l.error, feEndOfText);
  EXPECT_EQ(l.length, 3);
  l = Lex(QStringLiteral("ab"), 7);  // beyond the text
  EXPECT_EQ(l.error, feEndOfText);
}

TEST(FormelLexer, Errors) {
  int err = 0;
  EXPECT_EQ(Tokens(QStringLiteral("'abc"), &err).join(u' '), QStringLiteral("str:abc!1008"));
  EXPECT_EQ(err, feStringOpen);
  const QString id30(30, u'a');
  // 30 characters is the longest accepted identifier; a 31st character gives feIdentTooLong.
  Lexed l = Lex(id30 + QStringLiteral(" "));
  EXPECT_EQ(l.error, 0);
  EXPECT_EQ(l.token.Name, id30);
  l = Lex(id30 + QStringLiteral("b "));
  EXPECT_EQ(l.error, feIdentTooLong);
  // A number the extended type cannot hold (400 digits it can).
  l = Lex(QString(400, u'9'));
  EXPECT_EQ(l.error, 0);
  EXPECT_EQ(l.token.Kind, tkReal);
  // 5000 nines exceed the extended type and give feSyntax rather than a real token.
  l = Lex(QString(5000, u'9'));
  EXPECT_EQ(l.error, feSyntax);
  tFormelToken t;
  EXPECT_EQ(tFormel::LookupKeyword(QStringLiteral("blah"), t), feUnknownKeyword);
  // A known word, in any case, returns 0 and sets the token's op code.
  EXPECT_EQ(tFormel::LookupKeyword(QStringLiteral("aufrunden"), t), 0);
  EXPECT_EQ(t.OpCode, 38);
  tFormel f(ftReal);
  EXPECT_TRUE(f.IsKeyword(QStringLiteral("Wurzel")));
  EXPECT_FALSE(f.IsKeyword(QStringLiteral("Menge")));
}

TEST(FormelLexer, TokenTableLimits) {
  tTokenTabelle tab;
  tFormelToken t;
  t.Kind = tkString;
  t.Text = QStringLiteral("x");
  // Valid indices run from 1 to 255, so 0 and 256 are refused.
  EXPECT_FALSE(tab.Put(0, t));
  EXPECT_FALSE(tab.Put(256, t));
  EXPECT_TRUE(tab.Put(255, t));
  // Count follows the highest index set, so a single Put at 255 gives 255.
  EXPECT_EQ(tab.Count(), 255);
  EXPECT_EQ(tab.Get(255).Text, QStringLiteral("x"));
  // Truncate(3) clears the entries from index 3 on, leaving a count of 2, and Truncate(0) changes
  // nothing.
  tab.Truncate(3);
  EXPECT_EQ(tab.Count(), 2);
  EXPECT_EQ(tab.Get(255).Kind, tkNone);
  tab.Truncate(0);
  EXPECT_EQ(tab.Count(), 2);
}

TEST(FormelFehler, TextsAndShortNames) {
  // Called first so the language texts that the expectations look up are available.
  masterdatasupport::PrepareOnce();
  struct Case {
    int code;
    int text;
    const char* shortName;
  } cases[] = {
      {1, 651, "DIV0"},    {2, 652, "UNG\xC3\x9CLT"}, {3, 653, "TYPEN"},  {4, 654, "\xC3\x9C" "BERLF"},
      {5, 655, "DEF"},     {1001, 656, "LEER"},     {1002, 657, "TOKEN"}, {1003, 658, ">(,)<"},
      {1004, 652, "UNG\xC3\x9CLT"}, {1005, 659, "BEZ"}, {1006, 660, "BEZ"},  {1007, 661, "TYP"},
      {1008, 662, ">'<"},  {1009, 663, "VAL"},      {1010, 664, "NU"},    {1011, 665, ">0..9<"},
      {1012, 666, ">0..9<"}, {1013, 667, ">0..9<"}, {1014, 668, "SFKT"},
  };
  QString text;
  QString kurz;
  // Codes 2 and 1004 share text 652 and short name, and several codes share a short name, so a
  // short name does not identify a code.
  for (const Case& c : cases) {
    GetFormelFehlerText(c.code, text);
    EXPECT_FALSE(text.isEmpty()) << c.code;
    EXPECT_EQ(text, GetLanguageText(c.text)) << c.code;
    GetFormelFehlerKurz(c.code, kurz);
    EXPECT_EQ(kurz, QString::fromUtf8(c.shortName)) << c.code;
  }
  // Code 0 gives empty texts. Other unknown codes, negative ones too, fall back to a text or short
  // name built from the number.
  GetFormelFehlerText(0, text);
  GetFormelFehlerKurz(0, kurz);
  EXPECT_TRUE(text.isEmpty());
  EXPECT_TRUE(kurz.isEmpty());
  GetFormelFehlerText(77, text);
  EXPECT_EQ(text, QStringLiteral("Unbekannter Formelfehler 77"));
  GetFormelFehlerKurz(77, kurz);
  EXPECT_EQ(kurz, QStringLiteral("FEHLER77"));
  GetFormelFehlerKurz(-3, kurz);
  EXPECT_EQ(kurz, QStringLiteral("FEHLER-3"));
  GetFormelFehlerText(1004, text);
  EXPECT_EQ(text, QStringLiteral("Die Formel ist ungültig."));
}

}  // namespace
