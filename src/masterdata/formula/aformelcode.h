#pragma once
// The general-formula language: a small block-structured language of reals (constants,
// variables, nested procedures, assignment, CALL, BEGIN..END, IF/WENN..THEN, WHILE..DO, ODD,
// standard functions, an input statement "?", an output statement "!" and RETURN statements),
// compiled into p-code and run by a stack machine.
//
// tAFormelCode holds one compiled program with its stored layout (class id 30122):
//   Compiled 1 byte, Code 1024 x (F int16, L int16, A 6-byte real), Strings 1024 bytes,
//   ErrorCode int32, ErrorChars int32, InputCount int32, then Names as an object (class 110).
//
// The compiler (aformelcompiler.cpp) records only the first error of a text; the machine
// (aformelmachine.cpp) runs a compiled image within fixed bounds: every stack cell it touches
// lies in 0..256, every jump inside the code slots, every instruction is a known one, and a run
// ends after at most kAFormelMaxSteps instructions. A damaged image therefore ends its run
// with an error instead of reading or writing outside the machine.
#include <QByteArray>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/stream/streamable.h"
#include "base/text/realformats.h"

class tStrUnsortedCollection;

inline constexpr uint16_t kAFormelCodeClassID = 30122;

inline constexpr int kAFormelCodeSlots = 1024;       // instruction slots of the image
inline constexpr int kAFormelMaxInstructions = 1023;  // slots 0..1022 are filled by the compiler
inline constexpr int kAFormelStringsSize = 1024;      // prompt-text area
inline constexpr int kAFormelTextSize = 4096;         // program text, ended by the character 26
inline constexpr int kAFormelStackCells = 257;        // stack cells 0..256
inline constexpr int kAFormelMaxInputs = 6;
inline constexpr int kAFormelNameBuffer = 1000;        // keywords and declared names
inline constexpr int kAFormelMaxNumberLength = 32;
inline constexpr int kAFormelMaxPrompt = 253;
inline constexpr char kAFormelEndChar = 26;
inline constexpr int32_t kAFormelMaxSteps = 10'000'000;

// Instructions (F).
inline constexpr int16_t afLIT = 0;
inline constexpr int16_t afOPR = 1;
inline constexpr int16_t afLOA = 2;
inline constexpr int16_t afSTO = 3;
inline constexpr int16_t afCAL = 4;
inline constexpr int16_t afINT = 5;
inline constexpr int16_t afJMP = 6;
inline constexpr int16_t afJPC = 7;
inline constexpr int16_t afRETURN = 8;  // 9..14: RETURN1..RETURN6

// Compile errors beyond the language's own table (1..25, 30..34).
inline constexpr int32_t afeNoEndChar = 26;     // no character 26 within 4096 characters
inline constexpr int32_t afeNameBufferFull = 27;  // declared names exceed the name buffer
// Run errors of the machine's bounds.
inline constexpr int32_t afeBounds = 45;   // cell outside 0..256, jump outside the code, unknown instruction
inline constexpr int32_t afeTooManySteps = 46;  // more than kAFormelMaxSteps instructions

struct tAFormelInstruction {
  int16_t F = 0;
  int16_t L = 0;
  tReal48Bytes A{};
  bool operator==(const tAFormelInstruction&) const = default;
};

class tAFormelCode : public tStreamable {
 public:
  tAFormelCode();
  explicit tAFormelCode(LoadingTag t);
  ~tAFormelCode() override;

  uint16_t GetClassID() const override { return kAFormelCodeClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Compiles a program text: its first 4096 bytes (Windows code page), ended by the
  // character 26. Does nothing and answers 0 while Compiled is set; otherwise answers the
  // first error (0 = none) and sets Compiled exactly when there was none.
  int32_t Compile(const QByteArray& text);
  // Compile, then Kind 0 when it succeeded, else Kind 1 with Pos 0 when ErrorChars is at most
  // 2, else Kind 2 with Pos ErrorChars - 2.
  void CompileAndLocate(const QByteArray& text, int32_t& kind, int32_t& pos);

  // Runs the compiled program with the inputs (input 1 first). Answers the run error (0 =
  // none), also left in ErrorCode; InputCount then tells how many inputs were read (at least
  // 1). Result receives the value of the last RETURN and keeps its value when none ran; the
  // six slots are set to 0 and then receive RETURN1..RETURN6.
  int32_t Run(const std::vector<float>& inputs, long double& result,
              std::array<tReal48Bytes, 6>& resultSlots);

  // The instruction limit of a run (kAFormelMaxSteps unless a fuzz or test harness lowers it).
  static void SetMaxSteps(int32_t steps);
  static int32_t MaxSteps();

  uint8_t Compiled = 0;
  std::array<tAFormelInstruction, kAFormelCodeSlots> Code{};
  std::array<uint8_t, kAFormelStringsSize> Strings{};
  int32_t ErrorCode = 0;
  int32_t ErrorChars = 0;
  int32_t InputCount = 0;
  std::unique_ptr<tStrUnsortedCollection> Names;
};
