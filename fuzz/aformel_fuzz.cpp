// libFuzzer target for the general-formula language. The first byte chooses what the rest is:
//   even: a program text, compiled (with and without the end character 26 appended) and, when
//         it compiles, run with six inputs;
//   odd:  the code area of a stored image marked compiled, loaded through the object stream and
//         run as it stands.
// Nothing may crash, hang or leak; every run ends within the machine's bounds.
#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/registerclasses.h"
#include "base/stream/tvstream.h"
#include "masterdata/formula/aformelcode.h"
#include "masterdata/formula/zeitformelarten.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterBaseClasses();
  RegisterZeitformelArtenClasses();
  // A damaged image may walk a long static chain on every instruction: a lower instruction
  // limit keeps each input well inside the fuzzer's time-out (the limit itself is tested in
  // the unit tests).
  tAFormelCode::SetMaxSteps(100000);
  return 0;
}

namespace {

const std::vector<float> kInputs = {1.5f, -2.0f, 0.0f, 1e30f, 3.0f, -1e-30f};

void RunCode(tAFormelCode& code) {
  long double result = 0;
  std::array<tReal48Bytes, 6> resultSlots{};
  code.Run(kInputs, result, resultSlots);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  if ((data[0] & 1) == 0) {
    for (const QByteArray& text : {rest, rest + char(kAFormelEndChar)}) {
      tAFormelCode code;
      int32_t kind = 0, pos = 0;
      code.CompileAndLocate(text, kind, pos);
      if (kind == 0) RunCode(code);
    }
    return 0;
  }
  // class id, Compiled, code area from the input, the rest zero, Names nil.
  QByteArray image(2 + 11277 + 2, '\0');
  image[0] = static_cast<char>(kAFormelCodeClassID & 0xFF);
  image[1] = static_cast<char>(kAFormelCodeClassID >> 8);
  image[2] = 1;
  image.replace(3, std::min<qsizetype>(rest.size(), kAFormelCodeSlots * 10),
                rest.left(kAFormelCodeSlots * 10));
  tTVMemoryStream s;
  s.SetData(image);
  auto code = s.GetAs<tAFormelCode>();
  if (code && code->Compiled) RunCode(*code);
  return 0;
}
