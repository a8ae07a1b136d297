/*
 * Stores and loads one compiled general-formula program in its fixed stream layout, and holds the
 * step limit that all runs share. Store writes the 1024 instructions as 10 bytes each, then the
 * prompt area, the three counters and the name collection. Load reads them back in the same order
 * and clears Compiled when the stream failed or a block came back short. CompileAndLocate wraps
 * Compile and turns ErrorChars into an error position.
 */
#include "masterdata/formula/aformelcode.h"

#include "base/collections/stringcollection.h"
#include "base/stream/tvstream.h"

namespace {
// Shared by every instance: SetMaxSteps changes the limit for all later runs in the process.
int32_t g_maxSteps = kAFormelMaxSteps;
}

tAFormelCode::tAFormelCode() : Names(std::make_unique<tStrUnsortedCollection>(0, 5)) {}

tAFormelCode::tAFormelCode(LoadingTag t) : tStreamable(t) {}

tAFormelCode::~tAFormelCode() = default;

// Zero or a negative count restores the default, so the limit stays positive.
void tAFormelCode::SetMaxSteps(int32_t steps) { g_maxSteps = steps > 0 ? steps : kAFormelMaxSteps; }

int32_t tAFormelCode::MaxSteps() { return g_maxSteps; }

void tAFormelCode::Store(tTVStream& s) const {
  s.WriteU8(Compiled);
  QByteArray code;
  code.reserve(kAFormelCodeSlots * 10);
  for (const tAFormelInstruction& i : Code) {
    const auto f = static_cast<uint16_t>(i.F);
    const auto l = static_cast<uint16_t>(i.L);
    // Little-endian: an F of 0x0102 is written as the bytes 02 01, followed by L in the same order
    // and then the 6 raw bytes of A.
    code.append(static_cast<char>(f & 0xFF)).append(static_cast<char>(f >> 8));
    code.append(static_cast<char>(l & 0xFF)).append(static_cast<char>(l >> 8));
    code.append(reinterpret_cast<const char*>(i.A.data()), 6);
  }
  s.WriteBytes(code);
  s.WriteBytes(QByteArray(reinterpret_cast<const char*>(Strings.data()), kAFormelStringsSize));
  s.WriteI32(ErrorCode);
  s.WriteI32(ErrorChars);
  s.WriteI32(InputCount);
  s.Put(Names.get());
}

void tAFormelCode::Load(tTVStream& s) {
  Compiled = s.ReadU8();
  const QByteArray code = s.ReadBytes(kAFormelCodeSlots * 10);
  Code = {};
  // Only a complete block fills Code; a shorter read leaves every instruction zeroed.
  if (code.size() == kAFormelCodeSlots * 10) {
    const auto* p = reinterpret_cast<const uint8_t*>(code.constData());
    for (tAFormelInstruction& i : Code) {
      i.F = static_cast<int16_t>(p[0] | (p[1] << 8));
      i.L = static_cast<int16_t>(p[2] | (p[3] << 8));
      for (int k = 0; k < 6; ++k) i.A[static_cast<size_t>(k)] = p[4 + k];
      p += 10;
    }
  }
  const QByteArray strings = s.ReadBytes(kAFormelStringsSize);
  Strings = {};
  for (qsizetype k = 0; k < strings.size() && k < kAFormelStringsSize; ++k)
    Strings[static_cast<size_t>(k)] = static_cast<uint8_t>(strings[k]);
  ErrorCode = s.ReadI32();
  ErrorChars = s.ReadI32();
  InputCount = s.ReadI32();
  Names = s.GetAs<tStrUnsortedCollection>();
  // After Load, Names is never null, even when the stream held no collection.
  if (!Names) Names = std::make_unique<tStrUnsortedCollection>(0, 5);
  // A stream cut short leaves nothing runnable behind.
  if (code.size() != kAFormelCodeSlots * 10 || strings.size() != kAFormelStringsSize) {
    if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
  }
  // Any stream error, including one from an earlier object, leaves the program not runnable.
  if (s.GetStatus() != 0) Compiled = 0;
}

void tAFormelCode::CompileAndLocate(const QByteArray& text, int32_t& kind, int32_t& pos) {
  kind = 0;
  pos = 0;
  if (Compile(text) == 0) return;
  if (ErrorChars <= 2) {
    kind = 1;
  } else {
    kind = 2;
    // For example, ErrorChars 7 gives Kind 2 with Pos 5.
    pos = ErrorChars - 2;
  }
}
