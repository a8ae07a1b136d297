// The time-formula kinds: the general formula, the TOMBEL formula with its terms and
// pre-transformations, their records from older formula files, and their error kinds.
#include <gtest/gtest.h>

#include <cmath>

#include "base/lang/languagetexts.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "base/text/realformats.h"
#include "masterdata/formula/allgemeineformel.h"
#include "masterdata/formula/tombelformel.h"
#include "masterdata/formula/vortransformation.h"
#include "masterdata/formula/zeitformelfehler.h"
#include "masterdata/kalk/efg.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/stdtextsupport.h"

namespace {

using masterdatasupport::PutBytes;

// Influence-factor values of one calculation, with the factors they belong to.
struct Werte {
  // The values handed to a formula; Add inserts each item here and Calculate receives the address
  // of this list.
  tEFGWertListe list;
  // Owns the factors made for codes, so the factor pointers the values hold stay valid as long as
  // this object lives.
  std::vector<std::unique_ptr<tEFG>> efgs;

  // A defined value (or an undefined one when value is the undefined number); code names a factor.
  tEFGWert* Add(int nr, long double value, const char* code = nullptr, int32_t zusatzwert = 0) {
    tEFG* efg = nullptr;
    if (code) {
      // A factor with the given code, which pre-transformation texts can use as a name; Zusatzwert
      // is set so the IsEFGRequired cases can vary it.
      efgs.push_back(stdtexttest::MakeEFG(code));
      efg = efgs.back().get();
      efg->Zusatzwert = zusatzwert;
    }
    auto w = std::make_unique<tEFGWert>(efg, 0, nullptr, nullptr, static_cast<int16_t>(nr));
    // Only a defined number is stored; passing the undefined number leaves the item without a
    // value, which the tests use to make a factor's value missing.
    if (!IsUndefinedValue(value)) w->Set<long double>(value);
    // Taken before the move, because w is empty once the list owns the item.
    tEFGWert* p = w.get();
    list.Insert(std::move(w));
    return p;
  }
};


// Messages are numbered from 1 to GetCount; an empty list gives an empty QStringList, which the
// cases without errors compare against.
QStringList Texts(const tBerechnungsFehlerListe& errors) {
  QStringList t;
  for (int i = 1; i <= errors.GetCount(); ++i) t << errors.GetItem(i)->GetText();
  return t;
}

// A length-prefixed field: the byte at offset holds the size and the bytes follow, e.g. "T1" puts
// 2 at offset, then 'T' and '1'.
void PutStr(QByteArray& rec, int offset, const QByteArray& s) {
  rec[offset] = static_cast<char>(s.size());
  rec.replace(offset + 1, s.size(), s);
}
// Stores v as the 6-byte real that the old records use for numbers.
void PutReal(QByteArray& rec, int offset, long double v) {
  const tReal48Bytes b = PackReal48(v);
  rec.replace(offset, 6, QByteArray(reinterpret_cast<const char*>(b.data()), 6));
}
// Low byte first, so -7 becomes 0xF9 followed by 0xFF.
void PutI16(QByteArray& rec, int offset, int16_t v) {
  rec[offset] = static_cast<char>(v & 0xFF);
  rec[offset + 1] = static_cast<char>((v >> 8) & 0xFF);
}

class ZeitformelArtenTest : public stdtexttest::Fixture {
 protected:
  void SetUp() override {
    stdtexttest::Fixture::SetUp();
    masterdatasupport::PrepareOnce();
  }
};

// ---- general formula ------------------------------------------------------------------------

std::unique_ptr<tAllgemeineFormel> AFormel(const QByteArray& program) {
  auto f = MakeStreamable<tAllgemeineFormel>(nullptr);
  // The text ends with character 26, the end mark the text is compared up to, and is padded with
  // zero bytes to the fixed field size kAFormelTextSize.
  f->Text = (program + char(26)).leftJustified(kAFormelTextSize, '\0');
  return f;
}

TEST_F(ZeitformelArtenTest, GeneralFormulaReadsInputsByEFGNumber) {
  // A = 1, B has no value, C = 3: the missing B is reported as a hint and counts as 0, so 1·100 +
  // 0·10 + 3 = 103; GetErrorCount stays 0 because a hint is no error.
  auto f = AFormel("VAR A, B, C, R; BEGIN ?A; ?B; ?C; R := A * 100 + B * 10 + C; RETURN R END.");
  Werte w;
  w.Add(1, 1);
  w.Add(3, 3);
  tBerechnungsFehlerListe errors;
  EXPECT_EQ(f->Calculate(&w.list, &errors), 103);
  ASSERT_EQ(errors.GetCount(), 1);
  EXPECT_EQ(errors.GetErrorCount(), 0);
  const tBerechnungsfehler* e = errors.GetItem(1);
  EXPECT_EQ(e->Code, 100);
  EXPECT_EQ(e->EfgNr, 2);
  EXPECT_TRUE(e->IsHint);
  EXPECT_EQ(e->GetText(), QStringLiteral("[Hinweis]\tAllgemeine Formel:\tEFG-Nr 2: \tKein Wert für Einflußgröße"));
  // Compiled is set by the first Calculate.
  EXPECT_EQ(f->Code->Compiled, 1);
}

TEST_F(ZeitformelArtenTest, GeneralFormulaCompileErrorsCarryKindAndPosition) {
  struct Case {
    const char* program;
    uint16_t code;
    int16_t position;
  } cases[] = {{"VAR X; X = 1.", 2, 9}, {"X.", 1, 0}};
  for (const Case& c : cases) {
    auto f = AFormel(c.program);
    Werte w;
    w.Add(1, 5);
    tBerechnungsFehlerListe errors;
    // A compile failure gives time 0, one message that is not a hint, and leaves Compiled at 0.
    EXPECT_EQ(f->Calculate(&w.list, &errors), 0);
    ASSERT_EQ(errors.GetCount(), 1) << c.program;
    const auto* e = dynamic_cast<const tAFormelBerechnungsFehler*>(errors.GetItem(1));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Code, c.code);
    EXPECT_EQ(e->Position, c.position);
    EXPECT_FALSE(e->IsHint);
    EXPECT_EQ(f->Code->Compiled, 0);
  }
}

TEST_F(ZeitformelArtenTest, GeneralFormulaRunErrors) {
  struct Case {
    const char* program;
    const char* text;
  } cases[] = {
      {"VAR X, R; BEGIN ?X; R := X / 0; RETURN R END.", "[Fehler]\tAllgemeine Formel:\t\tDivision durch Null"},
      {"VAR R; BEGIN R := SQRT(0-1); RETURN R END.", "[Fehler]\tAllgemeine Formel:\t\tWurzel aus einer negativen Zahl"},
      {"VAR R; BEGIN R := LN(0); RETURN R END.",
       "[Fehler]\tAllgemeine Formel:\t\tLogarithmus aus einer negativen Zahl oder Null"},
      {"VAR R; BEGIN R := EXP(88); RETURN R END.", "[Fehler]\tAllgemeine Formel:\t\tUnbekannter Fehler"},
      {"VAR X; WHILE 1 = 1 DO X := X + 1 .", "[Fehler]\tAllgemeine Formel:\t\tUnbekannter Fehler"},
  };
  // Each run failure gives time 0 and exactly one message; EXP(88) and the endless WHILE both end
  // with the generic text instead of a specific one.
  for (const Case& c : cases) {
    auto f = AFormel(c.program);
    Werte w;
    w.Add(1, 5);
    tBerechnungsFehlerListe errors;
    EXPECT_EQ(f->Calculate(&w.list, &errors), 0) << c.program;
    EXPECT_EQ(Texts(errors), QStringList{QString::fromUtf8(c.text)}) << c.program;
  }
}

TEST_F(ZeitformelArtenTest, GeneralFormulaInputsBeyondTheSingleRange) {
  auto f = AFormel("VAR X; BEGIN ?X; RETURN X END.");
  Werte w;
  // -1e300 lies far outside the 6-byte range; the input keeps its sign, is held to the largest
  // 6-byte magnitude and adds no message.
  w.Add(1, -1e300L);
  tBerechnungsFehlerListe errors;
  EXPECT_EQ(f->Calculate(&w.list, &errors), -UnpackReal48(PackReal48(1e39L)));  // the largest 6-byte value
  EXPECT_EQ(errors.GetCount(), 0);
}

TEST_F(ZeitformelArtenTest, GeneralFormulaWithoutReturnGivesTimeZero) {
  auto f = AFormel("VAR R; R := 5 .");
  Werte w;
  w.Add(1, 5);
  tBerechnungsFehlerListe errors;
  // Ending without RETURN gives time 0 and no message at all.
  EXPECT_EQ(f->Calculate(&w.list, &errors), 0);
  EXPECT_EQ(errors.GetCount(), 0);
}

TEST_F(ZeitformelArtenTest, GeneralFormulaStopsAtAMissingRequiredValue) {
  // The program would not compile, yet the missing value of factor 1 is reported first under the
  // time formula's name and compiling never starts.
  auto f = AFormel("VAR X; X = 1.");
  Werte w;
  w.Add(1, GetUndefinedValue());
  tBerechnungsFehlerListe errors;
  EXPECT_EQ(f->Calculate(&w.list, &errors), 0);
  EXPECT_EQ(Texts(errors), QStringList{QStringLiteral("[Fehler]\tZeitformel:\tEFG-Nr 1: \tKein Wert für Einflußgröße")});
  EXPECT_EQ(f->Code->ErrorChars, 0);  // never compiled
}

TEST_F(ZeitformelArtenTest, GeneralFormulaTextsCompareUpToTheEndCharacter) {
  // The program has 16 characters, so the end mark sits at index 16: changing index 30 keeps the
  // two equal, changing index 3 inside the program does not.
  auto a = AFormel("VAR X; RETURN X.");
  auto b = AFormel("VAR X; RETURN X.");
  b->Text[30] = 'Z';  // after the end character
  EXPECT_TRUE(a->IsEqual(b.get()));
  b->Text[3] = 'Y';
  EXPECT_FALSE(a->IsEqual(b.get()));
}

TEST_F(ZeitformelArtenTest, GeneralFormulaRecord) {
  // Record layout used here: name at 0, release date at 81, releaser at 94, formula text from 107;
  // each string field starts with its length byte.
  QByteArray rec(kAFormelRecordSize, '\0');
  PutStr(rec, 0, "A1 Formel \x81");  // DOS ü
  PutStr(rec, 81, " 01.02.2003 ");
  PutStr(rec, 94, " MEIER ");
  rec.replace(107, 20, QByteArray("VAR X; RETURN X.\x1a\x81\x81\x81", 20));
  // Conversion turns the DOS byte 0x81 in the name into 0xFC but leaves the text's bytes after the
  // end mark as they were.
  ConvertAFormelRecord(rec);
  EXPECT_EQ(rec.mid(1, 11), QByteArray("A1 Formel \xFC"));
  EXPECT_EQ(rec.mid(107, 20), QByteArray("VAR X; RETURN X.\x1a\x81\x81\x81", 20));  // not after the end

  // The loaded text is padded to kAFormelTextSize; a date in the date field makes the formula
  // released, with day 1, month 2 and year 2003 read after trimming blanks, the releaser trimmed
  // too and the time left zero.
  auto f = tAllgemeineFormel::CreateFromRecord(rec, nullptr);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Text.size(), kAFormelTextSize);
  EXPECT_EQ(f->Text.left(17), QByteArray("VAR X; RETURN X.\x1a"));
  EXPECT_EQ(f->FreigabeInfo->Freigabe, 1);
  EXPECT_EQ(f->FreigabeInfo->Name, QStringLiteral("MEIER"));
  EXPECT_EQ(f->FreigabeInfo->Datum.Tag, 1);
  EXPECT_EQ(f->FreigabeInfo->Datum.Monat, 2);
  EXPECT_EQ(f->FreigabeInfo->Datum.Jahr, 2003);
  EXPECT_EQ(f->FreigabeInfo->Zeit, tUhrzeitRec{});

  // A blank date field gives an unreleased formula; a record cut to 4202 bytes is refused with a
  // null result.
  PutStr(rec, 81, "  ");
  auto unreleased = tAllgemeineFormel::CreateFromRecord(rec, nullptr);
  ASSERT_TRUE(unreleased);
  EXPECT_EQ(unreleased->FreigabeInfo->Freigabe, 0);
  EXPECT_FALSE(tAllgemeineFormel::CreateFromRecord(rec.left(4202), nullptr));
}

TEST_F(ZeitformelArtenTest, GeneralFormulaStoredWithItsCompiledCode) {
  auto f = AFormel("VAR X; BEGIN ?X; RETURN X END.");
  Werte w;
  w.Add(1, 4);
  tBerechnungsFehlerListe errors;
  // Calculating first sets Compiled to 1, so the stored bytes include compiled code.
  ASSERT_EQ(f->Calculate(&w.list, &errors), 4);
  const QByteArray bytes = PutBytes(*f);
  // The stream starts with the class id in two bytes, low byte first.
  EXPECT_EQ(bytes.left(2), QByteArray("\xC1\x75", 2));  // 30145
  tTVMemoryStream s;
  s.SetData(bytes);
  auto loaded = s.GetAs<tAllgemeineFormel>();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(s.GetStatus(), 0);
  EXPECT_EQ(loaded->Text, f->Text);
  EXPECT_EQ(loaded->Code->Compiled, 1);
  EXPECT_EQ(PutBytes(*loaded), bytes);
  // Text and code follow the time formula's part.
  const int text = bytes.size() - (2 + 11277 + 2 + 6) - kAFormelTextSize;
  // The text's offset is counted back from the end, which holds only while every part after the
  // text has the fixed length summed above; the compiled code follows the text directly, starting
  // with its own two-byte mark.
  EXPECT_EQ(bytes.mid(text, 17), QByteArray("VAR X; BEGIN ?X; "));
  EXPECT_EQ(bytes.mid(text + kAFormelTextSize, 2), QByteArray("\xAA\x75", 2));
}

// ---- TOMBEL ---------------------------------------------------------------------------------

QByteArray TombelRecord(long double b0, long double b1, int16_t code1) {
  // Layout used here: name at 0, text at 81 (GetText trims its blanks), Zusatzzahl as 16 bits at
  // 188, constant b0 at 190, b1 at 196 and term 1's transformation code at 234, Zusatzreal at 246;
  // later coefficients follow every 6 bytes after 196 and later codes every 2 bytes after 234, as
  // the junk case uses.
  QByteArray rec(kTombelRecordSize, '\0');
  PutStr(rec, 0, "T1");
  PutStr(rec, 81, " Tombel ");
  PutReal(rec, 190, b0);
  PutReal(rec, 196, b1);
  PutI16(rec, 234, code1);
  PutReal(rec, 258, 10);  // upper bound of factor 1
  PutReal(rec, 300, 1);   // lower bound of factor 1
  PutI16(rec, 188, -7);
  PutReal(rec, 246, 2.5L);
  return rec;
}

TEST_F(ZeitformelArtenTest, TombelRecordCalculates) {
  // Term 1 has code 12, the square, so with factor 1 at 3 the time is b0 + b1·3² = 1 + 2·9 = 19;
  // the empty Zusatztext field gives language text 899.
  auto f = tTombelFormel::CreateFromRecord(TombelRecord(1, 2, 12), nullptr);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->RegressionsFormel->Count(), 1);
  EXPECT_EQ(f->GetText(), QStringLiteral("Tombel"));
  EXPECT_EQ(f->Zusatzzahl, -7);
  EXPECT_EQ(f->Zusatzreal, 2.5f);
  EXPECT_EQ(f->Zusatztext, GetLanguageText(899));
  EXPECT_EQ(f->GetUntergrenzeWert(1)->GetAsExtended(), 1);
  EXPECT_EQ(f->GetObergrenzeWert(1)->GetAsExtended(), 10);
  // Bounds exist only for factor 1, the only factor with a term.
  EXPECT_FALSE(f->GetUntergrenzeWert(2));

  Werte w;
  w.Add(1, 3, "L");
  tEFGWert* second = w.Add(2, GetUndefinedValue(), "B");
  // Required only for a factor that has a term: false for factor 2 and for no factor at all; a
  // Zusatzwert of 2 makes it false, 3 makes it true again.
  EXPECT_TRUE(f->IsEFGRequired(1, w.efgs[0].get()));
  EXPECT_FALSE(f->IsEFGRequired(2, second->EFG));
  EXPECT_FALSE(f->IsEFGRequired(1, nullptr));
  w.efgs[0]->Zusatzwert = 2;
  EXPECT_FALSE(f->IsEFGRequired(1, w.efgs[0].get()));
  w.efgs[0]->Zusatzwert = 3;
  EXPECT_TRUE(f->IsEFGRequired(1, w.efgs[0].get()));

  tBerechnungsFehlerListe errors;
  EXPECT_EQ(f->Calculate(&w.list, &errors), 19);
  EXPECT_EQ(errors.GetCount(), 0);
}

TEST_F(ZeitformelArtenTest, TombelRecordConversion) {
  QByteArray rec = TombelRecord(1, 2, 12);
  PutStr(rec, 0, "T\x81");
  PutStr(rec, 81, "Gr\x94\xE1" "e");
  PutStr(rec, 162, "\x84");
  PutStr(rec, 175, "\x8E");
  PutStr(rec, 336, "01.01.2001");
  PutStr(rec, 349, "M\x81ller");
  ConvertTombelRecord(rec);
  EXPECT_EQ(rec.mid(0, 3), QByteArray("\x02T\xFC"));
  EXPECT_EQ(rec.mid(81, 6), QByteArray("\x05Gr\xF6\xDF" "e"));
  EXPECT_EQ(rec.mid(162, 2), QByteArray("\x01\xE4"));
  EXPECT_EQ(rec.mid(175, 2), QByteArray("\x01\xC4"));
  EXPECT_EQ(rec.mid(349, 7), QByteArray("\x06M\xFCller"));
  EXPECT_EQ(rec.mid(190, 6), TombelRecord(1, 2, 12).mid(190, 6));  // numbers stay
  auto f = tTombelFormel::CreateFromRecord(rec, nullptr);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->GetText(), QStringLiteral("Größe"));
  EXPECT_EQ(f->Zusatztext, QStringLiteral("ä"));
  EXPECT_EQ(f->FreigabeInfo->Freigabe, 1);
  EXPECT_EQ(f->FreigabeInfo->Name, QStringLiteral("Müller"));
  EXPECT_EQ(f->FreigabeInfo->Zeit, tUhrzeitRec{});
}

TEST_F(ZeitformelArtenTest, TombelRecordsThatDoNotFit) {
  // Codes outside 0 to 255 refuse the record while 255 is taken; a record of only 361 bytes is
  // refused too.
  EXPECT_FALSE(tTombelFormel::CreateFromRecord(TombelRecord(1, 2, 256), nullptr));
  EXPECT_FALSE(tTombelFormel::CreateFromRecord(TombelRecord(1, 2, -1), nullptr));
  EXPECT_FALSE(tTombelFormel::CreateFromRecord(TombelRecord(1, 2, 12).left(361), nullptr));
  EXPECT_TRUE(tTombelFormel::CreateFromRecord(TombelRecord(1, 2, 255), nullptr));
  // A junk code in a slot whose coefficient is 0 creates no term and does not matter; the same
  // code under a coefficient refuses the record.
  QByteArray junk = TombelRecord(1, 2, 12);
  // 236 is term 2's code and 244 term 6's; both of their coefficients are still 0 here.
  PutI16(junk, 236, -21846);
  PutI16(junk, 246 - 2, 4000);
  auto ok = tTombelFormel::CreateFromRecord(junk, nullptr);
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->RegressionsFormel->Count(), 1);
  Werte w;
  w.Add(1, 3, "L");
  tBerechnungsFehlerListe errors;
  EXPECT_EQ(ok->Calculate(&w.list, &errors), 19);
  EXPECT_EQ(errors.GetCount(), 0);
  PutReal(junk, 196 + 6 * 5, 1);  // b6 under the code 4000
  EXPECT_FALSE(tTombelFormel::CreateFromRecord(junk, nullptr));
  // A length byte beyond its field is cut to the field.
  QByteArray rec = TombelRecord(1, 2, 12);
  // The Zusatztext field holds 12 bytes, 163 to 174, before the next field at 175; a length byte
  // of 200 is cut to those 12.
  rec[162] = static_cast<char>(200);
  rec.replace(163, 12, "ABCDEFGHIJKL");
  auto f = tTombelFormel::CreateFromRecord(rec, nullptr);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Zusatztext, QStringLiteral("ABCDEFGHIJKL"));
}

TEST_F(ZeitformelArtenTest, TombelTermErrors) {
  struct Case {
    int code;
    long double x;
    long double time;
    QStringList texts;
  } cases[] = {
      {4, 0, 0, {QStringLiteral("[Fehler]\tTombelformel:\tEFG-Nr 1: \tDivision durch Null")}},
      {9, -8, 1 + 2 * -2.0L, {}},
      {10, -4, 0, {QStringLiteral("[Fehler]\tTombelformel:\tEFG-Nr 1: \tWurzel aus einer negativen Zahl")}},
      {15, 0, 0, {QStringLiteral("[Fehler]\tTombelformel:\tEFG-Nr 1: \tLogarithmus aus einer negativen Zahl oder Null")}},
  };
  for (const Case& c : cases) {
    // For code 9 with x = -8 the cube root gives -2 without error, so the time is 1 + 2·(-2) = -3;
    // the other codes report their error for factor 1 and give time 0.
    auto f = tTombelFormel::CreateFromRecord(TombelRecord(1, 2, static_cast<int16_t>(c.code)), nullptr);
    ASSERT_TRUE(f);
    // Without the bounds 1 to 10 the values 0 and below reach the transformation.
    f->ClearEFGInfos();  // no bounds
    f->RegressionsFormel->Insert(std::make_unique<tRegressionsFormelItem>(1, 2, static_cast<uint8_t>(c.code)));
    Werte w;
    w.Add(1, c.x);
    tBerechnungsFehlerListe errors;
    EXPECT_NEAR(static_cast<double>(f->Calculate(&w.list, &errors)), static_cast<double>(c.time), 1e-12)
        << c.code;
    EXPECT_EQ(Texts(errors), c.texts) << c.code;
  }
}

TEST_F(ZeitformelArtenTest, TombelTermTextOverridesTheCode) {
  auto f = MakeStreamable<tTombelFormel>(nullptr);
  f->RegressionsFormel->Constant = 1;
  // Term 1's text replaces code 12: with factor 1 at 4 it gives 2·4 + 1 = 9 instead of 16, so the
  // time is 1 + 3·9 = 28. Term 2's text does not compile, yet while factor 2 has no value this
  // first calculation adds no message.
  f->RegressionsFormel->Insert(std::make_unique<tRegressionsFormelItem>(1, 3, 12, QStringLiteral("2 * X + 1")));
  f->RegressionsFormel->Insert(std::make_unique<tRegressionsFormelItem>(2, 1, 0, QStringLiteral("X +")));
  Werte w;
  w.Add(1, 4);
  tBerechnungsFehlerListe errors;
  EXPECT_EQ(f->Calculate(&w.list, &errors), 1 + 3 * 9);
  // A text that does not compile reports when its term is evaluated.
  w.Add(2, 1);
  // Now factor 2 has a value, its term is evaluated, and the failed text gives time 0 and exactly
  // one message, since errors held none from the first run.
  EXPECT_EQ(f->Calculate(&w.list, &errors), 0);
  EXPECT_EQ(Texts(errors), QStringList{QStringLiteral("[Fehler]\tTombelformel:\tEFG-Nr 2: \tUnbekannter Fehler")});
}

TEST_F(ZeitformelArtenTest, TombelStoredLayoutsRoundTrip) {
  tRegressionsFormelItem term(3, 1.5L, 12, QStringLiteral("X*X"));
  const tExtendedBytes coef = PackExtended(1.5L);
  // Term layout: class id 0x75A2 low byte first, 16-bit factor number 3, 10-byte extended
  // coefficient, code byte 12, then the text with its length byte.
  EXPECT_EQ(PutBytes(term), QByteArray("\xA2\x75\x03\x00", 4) +
                                QByteArray(reinterpret_cast<const char*>(coef.data()), 10) +
                                QByteArray("\x0C\x03X*X", 5));

  auto f = tTombelFormel::CreateFromRecord(TombelRecord(1, 2, 12), nullptr);
  ASSERT_TRUE(f);
  f->Vortransformationen->Insert(std::make_unique<tVortransformation>(1, QStringLiteral("E1 * 2")));
  // The text replaces term 1's code 12, and the pre-transformation makes X1 = E1·2.
  f->RegressionsFormel->AtAs<tRegressionsFormelItem>(0)->SetText(QStringLiteral("X + 1"));
  const QByteArray bytes = PutBytes(*f);
  EXPECT_EQ(bytes.left(2), QByteArray("\xC0\x75", 2));  // 30144
  tTVMemoryStream s;
  s.SetData(bytes);
  auto loaded = s.GetAs<tTombelFormel>();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(s.GetStatus(), 0);
  EXPECT_TRUE(loaded->IsEqual(f.get()));
  EXPECT_EQ(loaded->Vortransformationen->Count(), 1);
  EXPECT_EQ(PutBytes(*loaded), bytes);
  // The loaded term's text is compiled again.
  Werte w;
  w.Add(1, 3);
  tBerechnungsFehlerListe errors;
  // With factor 1 at 3 the pre-transformation gives 6, the text X + 1 gives 7, and the time is 1 +
  // 2·7 = 15, so the text was compiled again after loading.
  EXPECT_EQ(loaded->Calculate(&w.list, &errors), 1 + 2 * (6 + 1));
}

TEST_F(ZeitformelArtenTest, TombelEqualityIgnoresPreTransformations) {
  auto a = tTombelFormel::CreateFromRecord(TombelRecord(1, 2, 12), nullptr);
  auto b = tTombelFormel::CreateFromRecord(TombelRecord(1, 2, 12), nullptr);
  b->Vortransformationen->Insert(std::make_unique<tVortransformation>(1, QStringLiteral("E1")));
  // Equal despite the pre-transformation; a changed Zusatztext marks b modified and unequal, and
  // code 13 instead of 12 is unequal as well.
  EXPECT_TRUE(a->IsEqual(b.get()));
  b->SetZusatztext(QStringLiteral("anders"));
  EXPECT_TRUE(b->IsModified());
  EXPECT_FALSE(a->IsEqual(b.get()));
  auto c = tTombelFormel::CreateFromRecord(TombelRecord(1, 2, 13), nullptr);
  EXPECT_FALSE(a->IsEqual(c.get()));
}

// The older layouts: the older record form in front of the same fields; stored again with the
// current class ids.
TEST_F(ZeitformelArtenTest, OlderLayoutsLoad) {
  auto tombel = tTombelFormel::CreateFromRecord(TombelRecord(1, 2, 12), nullptr);
  auto general = AFormel("VAR X; RETURN X.");
  struct Case {
    tZeitformel* formel;
    uint16_t oldId;
  } cases[] = {{tombel.get(), kTombelFormelOldClassID}, {general.get(), kAllgemeineFormelOldClassID}};
  for (const Case& c : cases) {
    tTVMemoryStream current;
    current.ConvertOem = false;
    current.Put(c.formel);
    tTVMemoryStream old;
    old.ConvertOem = false;
    // Builds the old stream: the old class id, the base class's stored part, then the current
    // stream's bytes after its id and base part; it must load as the current class and compare
    // equal.
    old.WriteU16(c.oldId);
    c.formel->tStammKalkObject::Store(old);
    const QByteArray own = current.Data().mid(2 + stdtexttest::StammdatenPart(*c.formel).size());
    old.Write(own.constData(), static_cast<int32_t>(own.size()));
    old.SetPosition(0);
    auto back = old.GetAs<tZeitformel>();
    ASSERT_TRUE(back) << c.oldId;
    EXPECT_EQ(old.GetStatus(), 0);
    EXPECT_EQ(back->GetClassID(), c.formel->GetClassID());
    EXPECT_TRUE(back->IsEqual(c.formel));
  }
}

// ---- pre-transformations --------------------------------------------------------------------

std::unique_ptr<tTombelFormel> WithPreTransformation(int16_t xnr, const char* text) {
  auto f = MakeStreamable<tTombelFormel>(nullptr);
  f->Vortransformationen->Insert(std::make_unique<tVortransformation>(xnr, QString::fromUtf8(text)));
  // One term with coefficient 1 and code 0, which keeps x, so the time equals the pre-transformed
  // value.
  f->RegressionsFormel->Insert(std::make_unique<tRegressionsFormelItem>(xnr, 1, 0));
  return f;
}

TEST_F(ZeitformelArtenTest, PreTransformationNamesFactorsByNumberAndCode) {
  struct Case {
    const char* text;
    long double time;
    QStringList texts;
  } cases[] = {
      {"E1 * E2", 12, {}},
      {"e2 + 1", 5, {}},
      {"LAENGE + 1", 4, {}},
      {"laenge + 1", 4, {}},
      {"Laenge2 * 2", 0, {QStringLiteral("[Fehler]\tVortransformation:\tX-Nr 2: \tUnbekannter Fehler")}},
      {"E7", 0, {QStringLiteral("[Fehler]\tVortransformation:\tX-Nr 2: \tUnbekannter Fehler")}},
  };
  // Factor 1 is 3 with code LAENGE, factor 2 is 4 with code Laenge2: E numbers and codes match in
  // any case, E1·E2 = 12, e2 + 1 = 5, LAENGE + 1 = 4; the code Laenge2 and E7, which has no
  // factor, fail with the generic text for X 2.
  for (const Case& c : cases) {
    auto f = WithPreTransformation(2, c.text);
    Werte w;
    w.Add(1, 3, "LAENGE");
    w.Add(2, 4, "Laenge2");
    tBerechnungsFehlerListe errors;
    EXPECT_EQ(f->Calculate(&w.list, &errors), c.time) << c.text;
    EXPECT_EQ(Texts(errors), c.texts) << c.text;
  }
  // E7 falls back to the factor's code.
  auto f = WithPreTransformation(2, "E7 * 2");
  Werte w;
  w.Add(1, 3, "E7");
  tBerechnungsFehlerListe errors;
  // With a factor coded E7 the name resolves to it: 3·2 = 6.
  EXPECT_EQ(f->Calculate(&w.list, &errors), 6);
}

TEST_F(ZeitformelArtenTest, XValues) {
  tVortransformationen none;
  Werte w;
  w.Add(2, 5);
  w.Add(4, 7);
  none.SetValues(&w.list);
  tBerechnungsFehlerListe errors;
  // Without pre-transformations Mode is 1 and each value passes on under its own number.
  auto x = ComputeXValues(none, &errors);
  EXPECT_EQ(x->Mode, 1);
  ASSERT_EQ(x->Count(), 2);
  EXPECT_EQ(x->At(0).Nr, 2);
  EXPECT_EQ(x->At(0).Value, 5);
  EXPECT_EQ(x->At(1).Nr, 4);

  tVortransformationen pre;
  pre.Insert(std::make_unique<tVortransformation>(3, QStringLiteral("E2 + E4")));
  pre.Insert(std::make_unique<tVortransformation>(1, QStringLiteral("E2")));
  pre.SetValues(&w.list);
  // With pre-transformations Mode is 0 and the X values are ordered by X number, not by insertion:
  // X1 = E2 = 5, X3 = E2 + E4 = 5 + 7 = 12.
  x = ComputeXValues(pre, &errors);
  EXPECT_EQ(x->Mode, 0);
  ASSERT_EQ(x->Count(), 2);
  EXPECT_EQ(x->At(0).Nr, 1);
  EXPECT_EQ(x->At(1).Nr, 3);
  EXPECT_EQ(x->At(1).Value, 12);

  tVortransformationen unset;
  try {
    // SetValues was never called on these pre-transformations.
    ComputeXValues(unset, &errors);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Keine Einflußgrößenwerte vorhanden."));
  }
  auto f = MakeStreamable<tTombelFormel>(nullptr);
  // A null value list throws instead of giving a time.
  EXPECT_THROW(f->Calculate(nullptr, &errors), Exception);
}

TEST_F(ZeitformelArtenTest, PreTransformationsRecompileForEveryCalculation) {
  auto f = WithPreTransformation(1, "LAENGE");
  Werte w;
  tEFGWert* first = w.Add(1, 5, "LAENGE");
  tEFGWert* second = w.Add(2, 9, "BREITE");
  tBerechnungsFehlerListe errors;
  EXPECT_EQ(f->Calculate(&w.list, &errors), 5);
  // The same list object now names LAENGE as factor 2.
  std::swap(first->EFG, second->EFG);
  errors.Clear();
  // The same list now gives LAENGE to the value 9, so names are resolved again for each
  // calculation.
  EXPECT_EQ(f->Calculate(&w.list, &errors), 9);
}

// ---- error kinds ----------------------------------------------------------------------------

TEST_F(ZeitformelArtenTest, ErrorKinds) {
  // A pre-transformation error holds no factor number; its text names X number 3 instead.
  tVortransFehler v(41, 3, false);
  EXPECT_EQ(v.EfgNr, 0);
  EXPECT_EQ(v.GetText(), QStringLiteral("[Fehler]\tVortransformation:\tX-Nr 3: \tWurzel aus einer negativen Zahl"));
  tAFormelEFGFehler hint(2);
  EXPECT_EQ(hint.Code, 100);
  EXPECT_TRUE(hint.IsHint);
  tBerechnungsFehlerListe errors;
  errors.Add(std::make_unique<tAFormelEFGFehler>(2));
  EXPECT_EQ(errors.GetErrorCount(), 0);
  // The hint leaves GetErrorCount at 0, yet FindEFG(2) gives 2 for it.
  EXPECT_EQ(errors.FindEFG(2), 2);
  tPFormelFehler p(39, 0, 4, false);
  EXPECT_EQ(p.VariablenNr, 4);
  // The variable number 4 is kept, but the text shows an empty number column.
  EXPECT_EQ(p.GetText(), QStringLiteral("[Fehler]\tTombelformel:\t\tDivision durch Null"));
  tAFormelBerechnungsFehler a(44, 0);
  EXPECT_EQ(a.GetText(), QStringLiteral("[Fehler]\tAllgemeine Formel:\t\tUnbekannter Fehler"));
}

}  // namespace
