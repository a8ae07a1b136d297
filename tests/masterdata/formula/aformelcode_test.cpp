// The general-formula compiler and p-code machine: code images, compile errors with their
// positions, the stored image, run results with their guards, and damaged images.
#include <gtest/gtest.h>

#include <cmath>

#include "base/collections/stringcollection.h"
#include "base/stream/tvstream.h"
#include "masterdata/formula/aformelcode.h"
#include "masterdata/masterdatasupport.h"
#include "threadcpu.h"

namespace {

// Appends character 26, the end character the compiler looks for; without it Compile fails with
// afeNoEndChar.
QByteArray Text(const QByteArray& program) { return program + char(26); }

// The first n instructions as "F L A" separated by "; ".
QString Listing(const tAFormelCode& c, int n) {
  QStringList parts;
  // Instruction codes 0 to 8 map to these mnemonics in order, so LIT is 0 and JMP is 6. Any other
  // code is printed as its number. The operand A is unpacked from its 48-bit real before printing,
  // giving for example "JMP 0 1".
  static const char* kNames[] = {"LIT", "OPR", "LOA", "STO", "CAL", "INT", "JMP", "JPC", "RET"};
  for (int i = 0; i < n; ++i) {
    const tAFormelInstruction& in = c.Code[static_cast<size_t>(i)];
    const QString name = in.F >= 0 && in.F <= 8 ? QString::fromLatin1(kNames[in.F]) : QString::number(in.F);
    parts << QStringLiteral("%1 %2 %3").arg(name).arg(in.L).arg(static_cast<double>(UnpackReal48(in.A)));
  }
  return parts.join(QStringLiteral("; "));
}

// Scans back from kAFormelCodeSlots to the last slot that differs from a default instruction and
// counts up to it; "." compiles to 3 slots.
int UsedSlots(const tAFormelCode& c) {
  int n = kAFormelCodeSlots;
  while (n > 0 && c.Code[static_cast<size_t>(n - 1)] == tAFormelInstruction{}) --n;
  return n;
}

struct CompileCase {
  const char* program;
  int32_t error;
};

class AFormelCompileTest : public ::testing::TestWithParam<CompileCase> {};

// Compile returns the first error code and stores the same code in ErrorCode; Compiled is 1 only
// when that code is 0.
TEST_P(AFormelCompileTest, RecordsTheFirstErrorAndFinishes) {
  const CompileCase& c = GetParam();
  tAFormelCode code;
  EXPECT_EQ(code.Compile(Text(c.program)), c.error) << c.program;
  EXPECT_EQ(code.ErrorCode, c.error);
  EXPECT_EQ(code.Compiled, c.error == 0 ? 1 : 0);
}

// Each text is paired with the code Compile must return. "=" in place of ":=" gives 13. Six
// prompts compile but seven give 32. 1E99 and a 33-digit number give 23, while 32 digits compile.
// An unclosed string or comment gives 33, a second declaration of X gives 22, and an assignment to
// a constant gives 12.
INSTANTIATE_TEST_SUITE_P(
    Texts, AFormelCompileTest,
    ::testing::Values(
        CompileCase{".", 0}, CompileCase{"BEGIN END.", 0}, CompileCase{"var x; return x.", 0},
        CompileCase{"(*a*)VAR(* b *)X(**);(*c*)RETURN(*d*)X(*e*).(*f*)", 0},
        CompileCase{"CONST A = 2, B = 3.5E2; VAR X; BEGIN X := A * B; RETURN X END.", 0},
        CompileCase{"VAR X; BEGIN ? \"Laenge\", X; RETURN X END.", 0},
        CompileCase{"VAR X; X = 1.", 13}, CompileCase{"VAR X; X 1 .", 13},
        CompileCase{"VAR X; ?", 14}, CompileCase{"VAR X; RETURN", 25},
        CompileCase{"VAR X; BEGIN ?X; ?X; ?X; ?X; ?X; ?X; ?X END.", 32},
        CompileCase{"VAR X; BEGIN ?X; ?X; ?X; ?X; ?X; ?X END.", 0},
        CompileCase{"VAR X; X := 'A'.", 6}, CompileCase{"CONST A := 1; .", 1},
        CompileCase{"CONST A = X; .", 2}, CompileCase{"CONST A 1; .", 3}, CompileCase{"VAR ; .", 4},
        CompileCase{"VAR X Y; .", 6}, CompileCase{"VAR X .", 5}, CompileCase{"VAR X; X := (1 .", 7},
        CompileCase{"VAR X; X := ; .", 8}, CompileCase{"VAR X; RETURN X", 9},
        CompileCase{"VAR X; BEGIN X := 1 END", 9}, CompileCase{"THEN .", 10},
        CompileCase{"RETURN Y.", 11}, CompileCase{"CONST A = 1; A := 2 .", 12},
        CompileCase{"CONST A = 1; ? A.", 12}, CompileCase{"CALL 1 .", 14},
        CompileCase{"VAR X; CALL X.", 15}, CompileCase{"VAR X; IF X > 0 RETURN X.", 16},
        CompileCase{"VAR X; BEGIN X := 1 X := 2 END.", 17}, CompileCase{"VAR X; WHILE X > 0 X := 0 .", 18},
        CompileCase{"VAR X; X := 1 2 .", 19}, CompileCase{"VAR X; IF X THEN .", 20},
        CompileCase{"VAR X; PROCEDURE P; ; X := P .", 21}, CompileCase{"VAR X, X; .", 22},
        CompileCase{"CONST A = 1; RETURN A.", 22}, CompileCase{"VAR X; X := 1.2.3 .", 23},
        CompileCase{"VAR X; X := 1E .", 23}, CompileCase{"VAR X; X := 1E99 .", 23},
        CompileCase{"VAR X; X := 123456789012345678901234567890123 .", 23},
        CompileCase{"VAR X; X := 12345678901234567890123456789012 .", 0},
        CompileCase{"VAR X; X := SQR 2 .", 24}, CompileCase{"VAR X; ? \"ohne Ende", 33},
        CompileCase{"(* offen", 33}));

// "." alone compiles to a jump to slot 1, then INT 0 3 for a three-cell frame, then OPR 0 0 to
// return. ErrorChars is 2: the dot plus the end character.
TEST(AFormelCompiler, DotAloneIsJumpFrameAndReturn) {
  tAFormelCode code;
  ASSERT_EQ(code.Compile(Text(".")), 0);
  EXPECT_EQ(UsedSlots(code), 3);
  EXPECT_EQ(Listing(code, 3), QStringLiteral("JMP 0 1; INT 0 3; OPR 0 0"));
  EXPECT_EQ(code.InputCount, 0);
  EXPECT_EQ(code.ErrorChars, 2);
}

TEST(AFormelCompiler, WennCompilesLikeIf) {
  tAFormelCode a, b;
  ASSERT_EQ(a.Compile(Text("VAR X; WENN X > 0 THEN RETURN X.")), 0);
  ASSERT_EQ(b.Compile(Text("VAR X; IF X > 0 THEN RETURN X.")), 0);
  EXPECT_EQ(a.Code, b.Code);
  // Slot 0 is the jump. Slot 1 is a four-cell frame with X in cell 3. Slots 2 to 4 load X, push 0
  // and compare with OPR 12. Slot 5 is JPC to slot 8 when the test is false. Slots 6 and 7 load X
  // and return it, and slot 8 is OPR 0 0.
  EXPECT_EQ(Listing(a, UsedSlots(a)),
            QStringLiteral("JMP 0 1; INT 0 4; LOA 0 3; LIT 0 0; OPR 0 12; JPC 0 8; LOA 0 3; RET 0 0; OPR 0 0"));
}

TEST(AFormelCompiler, ProceduresAndInputs) {
  tAFormelCode c;
  ASSERT_EQ(c.Compile(Text("VAR R; PROCEDURE P; VAR Y; BEGIN ?Y; R := Y END; BEGIN CALL P; RETURN R END.")), 0);
  // Slot 0 jumps to the main block at slot 8. P starts at slot 1 with its own jump to slot 2 and
  // keeps Y in cell 3. It reads the input with OPR 14 into Y and copies it with STO 1 3 into R,
  // one level out. The main block calls P at slot 1, loads R and returns it. The single prompt
  // gives InputCount 1.
  EXPECT_EQ(Listing(c, UsedSlots(c)),
            QStringLiteral("JMP 0 8; JMP 0 2; INT 0 4; OPR 0 14; STO 0 3; LOA 0 3; STO 1 3; OPR 0 0; "
                           "INT 0 4; CAL 0 1; LOA 0 3; RET 0 0; OPR 0 0"));
  EXPECT_EQ(c.InputCount, 1);
}

TEST(AFormelCompiler, PromptTextsAreStoredWithTheirLength) {
  tAFormelCode c;
  ASSERT_EQ(c.Compile(Text("VAR A, B; BEGIN ?\"Breite\", A; ?\"x\" B END.")), 0);
  // Prompts are stored in upper case behind a length byte that counts itself, 7 for the six
  // letters of "BREITE" and 2 for "X", followed by zero bytes.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(c.Strings.data()), 11), QByteArray("\x07" "BREITE" "\x02" "X\0\0", 11));
  EXPECT_EQ(c.InputCount, 2);
}

TEST(AFormelCompiler, CompiledCodeIsKeptAndAFailedOneRecompiles) {
  tAFormelCode c;
  ASSERT_EQ(c.Compile(Text("VAR X; RETURN X.")), 0);
  const auto image = c.Code;
  // While Compiled is 1, Compile returns 0 and leaves Code untouched.
  EXPECT_EQ(c.Compile(Text("VAR X; X = 1.")), 0);  // already compiled: nothing happens
  EXPECT_EQ(c.Code, image);
  c.Compiled = 0;
  // After Compiled is cleared the text is compiled. A failed compile leaves Compiled at 0, so the
  // next call compiles again.
  EXPECT_EQ(c.Compile(Text("VAR X; X = 1.")), 13);
  EXPECT_EQ(c.Compile(Text(".")), 0);
  EXPECT_EQ(c.Compiled, 1);
}

// CompileAndLocate gives kind 0 and pos 0 when there is no error. For kind 2, pos is the index of
// the offending character, which is two less than ErrorChars; for example it is 9 for the "=" in
// "VAR X; X = 1.".
TEST(AFormelCompiler, LocatesTheFirstError) {
  struct Case {
    const char* program;
    int32_t kind, pos;
  } cases[] = {
      {"VAR X; RETURN X.", 0, 0},
      {"VAR X; X = 1.", 2, 9},  // at the "="
      {"'", 1, 0},
      {"X.", 1, 0},        // undeclared X: the error lies in the first two characters
      {"  X := 1 .", 2, 2},
  };
  for (const Case& c : cases) {
    tAFormelCode code;
    int32_t kind = -1, pos = -1;
    code.CompileAndLocate(Text(c.program), kind, pos);
    EXPECT_EQ(kind, c.kind) << c.program;
    EXPECT_EQ(pos, c.pos) << c.program;
    if (kind == 2) {
      EXPECT_EQ(pos, code.ErrorChars - 2);
    }
  }
}

TEST(AFormelCompiler, TheFirstErrorStopsTheCharacterCount) {
  tAFormelCode c;
  EXPECT_EQ(c.Compile(Text("VAR X; X = 1; Y := 2; Z := 3 .")), 13);
  // The undeclared Y and Z later in the text do not move the count: ErrorChars stops at 11, two
  // past the "=" at index 9.
  EXPECT_EQ(c.ErrorChars, 11);
}

TEST(AFormelCompiler, BufferBounds) {
  // No end character within 4096 characters.
  tAFormelCode a;
  EXPECT_EQ(a.Compile(QByteArray(".")), afeNoEndChar);
  tAFormelCode a2;
  // The end character here comes after 4100 blanks, beyond the limit.
  EXPECT_EQ(a2.Compile(QByteArray(4100, ' ') + char(26)), afeNoEndChar);
  tAFormelCode a3;
  // 4094 blanks, the dot and the end character make exactly 4096 characters, and this still
  // compiles.
  EXPECT_EQ(a3.Compile(QByteArray(4094, ' ') + "." + char(26)), 0);
}

TEST(AFormelCompiler, NameBufferFull) {
  // The keywords take 116 of the 1000 bytes; each name takes its length plus one.
  auto declare = [](int count, int length) {
    QByteArray t = "VAR ";
    for (int i = 0; i < count; ++i) {
      QByteArray name(length, 'A');
      name[length - 1] = char('A' + i);
      t += (i ? ", " : "") + name;
    }
    return Text(t + "; .");
  };
  tAFormelCode fits, full;
  EXPECT_EQ(fits.Compile(declare(4, 220)), 0);    // 4 x 221 = 884
  EXPECT_EQ(full.Compile(declare(5, 176)), afeNameBufferFull);  // 5 x 177 = 885
}

TEST(AFormelCompiler, PromptBounds) {
  const QByteArray p253(253, 'P');
  tAFormelCode fits, tooLong, full;
  // Each 253-letter prompt takes 254 bytes with its length byte. The prompt area from body offset
  // 10241 to 11265 holds 1024 bytes, so four fit (1016 bytes). A fifth prompt of nine bytes (1025
  // in all) gives 31, and a single 254-letter prompt gives 34.
  EXPECT_EQ(fits.Compile(Text("VAR X; BEGIN ?\"" + p253 + "\" X; ?\"" + p253 + "\" X; ?\"" + p253 + "\" X; ?\"" +
                              p253 + "\" X END.")),
            0);  // 4 x 254 = 1016 bytes
  EXPECT_EQ(tooLong.Compile(Text("VAR X; ?\"" + QByteArray(254, 'P') + "\" X.")), 34);
  EXPECT_EQ(full.Compile(Text("VAR X; BEGIN ?\"" + p253 + "\" X; ?\"" + p253 + "\" X; ?\"" + p253 + "\" X; ?\"" +
                              p253 + "\" X; ?\"abcdefgh\" X END.")),
            31);
}

TEST(AFormelCompiler, AtMost1023Instructions) {
  QByteArray t = "BEGIN ";
  // Each "!1" compiles to two instructions. Adding the opening jump, the frame and the closing
  // return, 510 of them make 2 × 510 + 3 = 1023 slots.
  for (int i = 0; i < 510; ++i) t += "!1;";  // 2 instructions each, 3 around them
  tAFormelCode fits;
  EXPECT_EQ(fits.Compile(Text(t + "END.")), 0);
  EXPECT_EQ(UsedSlots(fits), 1023);
  tAFormelCode over;
  // One more statement needs two more slots, so Compile returns 30 and slot 1023 stays a default
  // instruction.
  EXPECT_EQ(over.Compile(Text(t + "!1 END.")), 30);
  EXPECT_EQ(over.Code[1023], tAFormelInstruction{});
}

TEST(AFormelCompiler, DeepNestingFinishes) {
  tAFormelCode parens, begins;
  // 4000 open parentheses end with code 7, the same code as the one unclosed parenthesis in the
  // compile table. The 600 nested BEGINs must end with some nonzero error.
  EXPECT_EQ(parens.Compile(Text("VAR X; X := " + QByteArray(4000, '(') + "1 .")), 7);
  QByteArray t;
  for (int i = 0; i < 600; ++i) t += "BEGIN ";
  EXPECT_NE(begins.Compile(Text(t + ".")), 0);
}

TEST(AFormelCode, StoredImageRoundTripsByteForByte) {
  masterdatasupport::PrepareOnce();
  tAFormelCode c;
  ASSERT_EQ(c.Compile(Text("VAR A; BEGIN ?\"Mass\" A; RETURN A END.")), 0);
  const QByteArray bytes = masterdatasupport::PutBytes(c);
  // The image is two bytes of class ID, then the body. Byte 0 of the body is 1. From offset 1 come
  // 1024 instructions of 10 bytes: F and L as 16-bit little-endian values, then A as a 6-byte
  // real. The 1024-byte prompt area starts at 10241, twelve bytes follow at 11265, and the names
  // collection starts at 11277.
  ASSERT_GE(bytes.size(), 2 + 11277 + 2);
  EXPECT_EQ(bytes.left(2), QByteArray("\xAA\x75", 2));  // 30122
  const QByteArray body = bytes.mid(2);
  EXPECT_EQ(body[0], 1);
  // Slot 1: INT 0 4.
  EXPECT_EQ(body.mid(1 + 10, 4), QByteArray("\x05\x00\x00\x00", 4));
  const tReal48Bytes four = PackReal48(4);
  EXPECT_EQ(body.mid(1 + 14, 6), QByteArray(reinterpret_cast<const char*>(four.data()), 6));
  EXPECT_EQ(body.mid(10241, 6), QByteArray("\x05MASS\0", 6));
  // These are three 32-bit little-endian numbers, 0, 38 and 1; 38 equals the length of the text
  // with its end character, and 1 the number of prompts.
  EXPECT_EQ(body.mid(11265, 12), QByteArray("\0\0\0\0\x26\0\0\0\x01\0\0\0", 12));
  EXPECT_EQ(body.mid(11277, 2), QByteArray("\x6E\x00", 2));  // Names, class 110

  tTVMemoryStream s;
  // Reading the image back restores the code and an empty names collection, and writing the loaded
  // object again gives the same bytes.
  s.SetData(bytes);
  auto loaded = s.GetAs<tAFormelCode>();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(s.GetStatus(), 0);
  EXPECT_EQ(loaded->Code, c.Code);
  ASSERT_TRUE(loaded->Names);
  EXPECT_EQ(loaded->Names->Count(), 0);
  EXPECT_EQ(masterdatasupport::PutBytes(*loaded), bytes);
}

TEST(AFormelCode, AnImageCutShortDoesNotRun) {
  masterdatasupport::PrepareOnce();
  tAFormelCode c;
  ASSERT_EQ(c.Compile(Text(".")), 0);
  tTVMemoryStream s;
  // 5000 bytes end inside the instruction area, so loading sets a stream error and leaves Compiled
  // at 0.
  s.SetData(masterdatasupport::PutBytes(c).left(5000));
  auto loaded = s.GetAs<tAFormelCode>();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Compiled, 0);
  EXPECT_NE(s.GetStatus(), 0);
}

// ---- the machine ----------------------------------------------------------------------------

struct RunCase {
  // The inputs are floats. The expected result is a long double, checked within 1e-9 relative with
  // an absolute floor of 1e-9. inputCount is the value InputCount must hold after the run.
  const char* program;
  std::vector<float> inputs;
  long double result;
  int32_t inputCount;
  int32_t error;
};

class AFormelRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(AFormelRunTest, ResultInputCountAndError) {
  const RunCase& c = GetParam();
  tAFormelCode code;
  ASSERT_EQ(code.Compile(Text(c.program)), 0) << c.program;
  long double result = 0;
  std::array<tReal48Bytes, 6> resultSlots{};
  // Run takes the inputs, writes the result and six result slots, and returns the error that it
  // also stores in ErrorCode.
  EXPECT_EQ(code.Run(c.inputs, result, resultSlots), c.error) << c.program;
  EXPECT_EQ(code.ErrorCode, c.error);
  EXPECT_NEAR(static_cast<double>(result), static_cast<double>(c.result),
              1e-9 * std::max(1.0, std::fabs(static_cast<double>(c.result))))
      << c.program;
  EXPECT_EQ(code.InputCount, c.inputCount) << c.program;
}

// Missing inputs read as 0, so {1} gives 10, and extra inputs are ignored. InputCount is 1 after a
// run without prompts. A failed operation leaves the result at 0. Division by 0 or 1E-38 gives 39,
// overflows give 35 and 37, EXP above 87.3 gives 43, SQR of ±9.1E18 gives 40, SQRT of a negative
// gives 41 and LN(0) gives 42. ODD holds only for odd integers, and the last RETURN wins.
// TRUNC(0-2.7)+90+ATAN(1)*4 gives 88 plus pi. A seventh prompt reached at run time gives 32 with
// InputCount 6.
INSTANTIATE_TEST_SUITE_P(
    Programs, AFormelRunTest,
    ::testing::Values(
        RunCase{"VAR A, B, R; BEGIN ?A; ?B; R := A * 10 + B; RETURN R END.", {1, 2}, 12, 2, 0},
        RunCase{"VAR A, B, R; BEGIN ?A; ?B; R := A * 10 + B; RETURN R END.", {1}, 10, 2, 0},
        RunCase{"VAR R; BEGIN R := 5; RETURN R END.", {7}, 5, 1, 0},
        RunCase{"VAR X, R; BEGIN ?X; R := 0 * X; RETURN R END.", {3e38f}, 0, 1, 0},
        RunCase{"VAR X, R; BEGIN ?X; R := X * 0; RETURN R END.", {3e38f}, 0, 1, 0},
        RunCase{"VAR X, R; BEGIN ?X; R := X / 0; RETURN R END.", {1}, 0, 1, 39},
        RunCase{"VAR X, R; BEGIN ?X; R := X / 1E-38; RETURN R END.", {1}, 0, 1, 39},
        RunCase{"VAR R; BEGIN R := 0 / 5; RETURN R END.", {}, 0, 1, 0},
        RunCase{"VAR R; BEGIN R := 1E30 * 1E30; RETURN R END.", {}, 0, 1, 35},
        RunCase{"VAR R; BEGIN R := 1E30 / 1E-30; RETURN R END.", {}, 0, 1, 37},
        RunCase{"VAR R; BEGIN R := EXP(87); RETURN R END.", {}, std::exp(87.0L), 1, 0},
        RunCase{"VAR R; BEGIN R := EXP(88); RETURN R END.", {}, 0, 1, 43},
        RunCase{"VAR R; BEGIN R := SQR(1E18); RETURN R END.", {}, 1e36L, 1, 0},
        RunCase{"VAR R; BEGIN R := SQR(1E19); RETURN R END.", {}, 0, 1, 40},
        // The bounds themselves, as literals of a formula: EXP takes 87.3 and refuses only what is
        // above it, SQR refuses 9.1E18 and takes what is below it.
        RunCase{"VAR R; BEGIN R := EXP(87.3); RETURN R END.", {}, std::exp(87.3L), 1, 0},
        RunCase{"VAR R; BEGIN R := EXP(87.3000000003); RETURN R END.", {}, 0, 1, 43},
        RunCase{"VAR R; BEGIN R := SQR(9.1E18); RETURN R END.", {}, 0, 1, 40},
        RunCase{"VAR R; BEGIN R := SQR(0-9.1E18); RETURN R END.", {}, 0, 1, 40},
        RunCase{"VAR R; BEGIN R := SQR(9.0999999E18); RETURN R END.", {}, 9.0999999E18L * 9.0999999E18L, 1, 0},
        RunCase{"VAR R; BEGIN R := SQRT(0-1); RETURN R END.", {}, 0, 1, 41},
        RunCase{"VAR R; BEGIN R := LN(0); RETURN R END.", {}, 0, 1, 42},
        RunCase{"VAR R; BEGIN R := 0; IF ODD 2.5 THEN R := 1; RETURN R END.", {}, 0, 1, 0},
        RunCase{"VAR R; BEGIN R := 0; IF ODD 3.5 THEN R := 1; RETURN R END.", {}, 0, 1, 0},
        RunCase{"VAR R; BEGIN R := 0; IF ODD 3 THEN R := 1; RETURN R END.", {}, 1, 1, 0},
        RunCase{"VAR A, B; BEGIN A := 1; B := 2; RETURN A; RETURN B END.", {}, 2, 1, 0},
        RunCase{"VAR X, I; BEGIN I := 0; WHILE I < 7 DO BEGIN ?X; I := I + 1 END; RETURN I END.",
                {1, 2, 3, 4, 5, 6, 7}, 0, 6, 32},
        RunCase{"VAR R; PROCEDURE P; BEGIN R := R + 1 END; BEGIN R := 1; CALL P; CALL P; RETURN R END.",
                {}, 3, 1, 0},
        RunCase{"VAR N, F; PROCEDURE FAK; BEGIN IF N > 1 THEN BEGIN F := F * N; N := N - 1; CALL FAK END "
                "END; BEGIN N := 5; F := 1; CALL FAK; RETURN F END.",
                {}, 120, 1, 0},
        RunCase{"VAR R; PROCEDURE A; VAR X; PROCEDURE B; BEGIN X := X * 2; R := X END; BEGIN X := 21; "
                "CALL B END; BEGIN CALL A; RETURN R END.",
                {}, 42, 1, 0},
        RunCase{"VAR R; BEGIN R := -2.5 + 4 - 1; !R; RETURN R END.", {}, 0.5L, 1, 0},
        RunCase{"VAR R; BEGIN R := TRUNC(0-2.7) + DEG(RAD(90)) + ATAN(1) * 4; RETURN R END.", {}, 88 + 3.14159265358979L,
                1, 0},
        RunCase{"VAR R; BEGIN R := SIN(0) + COS(0) + TAN(0); RETURN R END.", {}, 1, 1, 0},
        RunCase{"VAR R; BEGIN R := 0; IF 2 >= 2 THEN R := R + 1; IF 2 # 3 THEN R := R + 10; "
                "IF 3 <= 2 THEN R := R + 100; IF 1 = 1 THEN R := R + 1000; RETURN R END.",
                {}, 1011, 1, 0},
        RunCase{"VAR R; R := 5 .", {}, 0, 1, 0},  // no RETURN: the result keeps its value
        RunCase{"PROCEDURE P; CALL P; CALL P.", {}, 0, 1, afeBounds}));

TEST(AFormelMachine, SlotsTakeReturn1To6) {
  tAFormelCode c;
  // RETURN1 to RETURN6 write result slots 0 to 5. The slots that are not named are set to 0 even
  // though they held 9, and the plain RETURN sets the main result to 1.
  ASSERT_EQ(c.Compile(Text("VAR A, B; BEGIN A := 1; B := 2; RETURN1 A; RETURN6 B; RETURN A END.")), 0);
  long double result = 0;
  std::array<tReal48Bytes, 6> resultSlots;
  for (auto& s : resultSlots) s = PackReal48(9);
  EXPECT_EQ(c.Run({}, result, resultSlots), 0);
  EXPECT_EQ(UnpackReal48(resultSlots[0]), 1);
  EXPECT_EQ(UnpackReal48(resultSlots[5]), 2);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(UnpackReal48(resultSlots[static_cast<size_t>(i)]), 0);
  EXPECT_EQ(result, 1);
}

TEST(AFormelMachine, ALoopingProgramEndsWithinASecond) {
  tAFormelCode c;
  // The loop never ends on its own. Run stops it with afeTooManySteps within a second of thread
  // CPU time and leaves the result at its earlier 7.
  ASSERT_EQ(c.Compile(Text("VAR X; WHILE 1 = 1 DO X := X + 1 .")), 0);
  long double result = 7;
  std::array<tReal48Bytes, 6> resultSlots{};
  const int64_t start = ThreadCpuMs();
  EXPECT_EQ(c.Run({}, result, resultSlots), afeTooManySteps);
  EXPECT_LT(ThreadCpuMs() - start, 1000);
  EXPECT_EQ(result, 7);
}

// Images that the compiler never writes, as a damaged database could hold them.
TEST(AFormelMachine, DamagedImagesEndWithTheBoundsError) {
  // Builds one instruction with its operand packed as a 48-bit real.
  auto instr = [](int16_t f, int16_t l, long double a) { return tAFormelInstruction{f, l, PackReal48(a)}; };
  // In "push beyond cell 256", slot 1 pushes 1 and slot 2 jumps back, so the stack grows every
  // round. "endless jump" pushes nothing and is stopped by the step limit instead.
  struct Case {
    const char* what;
    std::vector<tAFormelInstruction> code;
    int32_t error;
  } cases[] = {
      {"jump beyond the code", {instr(afJMP, 0, 2000)}, afeBounds},
      {"negative jump", {instr(afJMP, 0, -1)}, afeBounds},
      {"unknown instruction", {instr(99, 0, 0)}, afeBounds},
      {"unknown operation", {instr(afINT, 0, 3), instr(afOPR, 0, 99)}, afeBounds},
      {"load beyond the stack", {instr(afINT, 0, 3), instr(afLOA, 0, 300)}, afeBounds},
      {"store below the stack", {instr(afSTO, 0, -5)}, afeBounds},
      {"frame beyond the stack", {instr(afINT, 0, 300)}, afeBounds},
      {"pop of an empty stack", {instr(afOPR, 0, 2)}, afeBounds},
      {"negative level", {instr(afINT, 0, 3), instr(afLOA, -1, 3)}, afeBounds},
      {"huge level", {instr(afINT, 0, 3), instr(afLOA, 30000, 3)}, afeBounds},
      {"push beyond cell 256", {instr(afJMP, 0, 1), instr(afLIT, 0, 1), instr(afJMP, 0, 1)}, afeBounds},
      {"call beyond the code", {instr(afCAL, 0, 5000)}, afeBounds},
      {"return to a wild address", {instr(afINT, 0, 3), instr(afLIT, 0, 1e9), instr(afSTO, 0, 2), instr(afOPR, 0, 0)},
       afeBounds},
      {"the last slot runs into the end", {instr(afJMP, 0, 1023)}, afeBounds},
      {"endless jump", {instr(afJMP, 0, 1), instr(afJMP, 0, 1)}, afeTooManySteps},
  };
  for (const Case& c : cases) {
    tAFormelCode code;
    // Only the listed slots are written and the rest stay default. Compiled is set to 1 so that
    // Run takes the image without compiling.
    for (size_t i = 0; i < c.code.size(); ++i) code.Code[i] = c.code[i];
    code.Compiled = 1;
    long double result = 0;
    std::array<tReal48Bytes, 6> resultSlots{};
    EXPECT_EQ(code.Run({}, result, resultSlots), c.error) << c.what;
  }
}

}  // namespace
