/*
 * Implements the one-time set-up, the access point that is installed while it lives, and
 * little-endian byte builders for expected layouts.
 */
#include "studysupport.h"

#include <QtEndian>
#include <cstring>

#include "base/lang/languagetexts.h"
#include "base/registerclasses.h"
#include "dataengine/registerclasses.h"
#include "frame/registerclasses.h"
#include "masterdata/registerclasses.h"
#include "media/registerclasses.h"
#include "study/registerclasses.h"

namespace studysupport {

void PrepareOnce() {
  // A function-local flag makes each later call return at once; it is set before the registrations
  // run, so they are not run a second time even if one throws.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterBaseClasses();
  RegisterDataengineClasses();
  RegisterFrameClasses();
  RegisterMediaClasses();
  RegisterMasterdataClasses();
  RegisterStudyClasses();
  OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
}

// The object installs itself as the study access when built and clears the access when destroyed.
TestAccess::TestAccess() { SetStudyAccess(this); }
TestAccess::~TestAccess() { SetStudyAccess(nullptr); }

// Only the low 8 bits of v are kept.
QByteArray u8(int v) { return QByteArray(1, static_cast<char>(v & 0xFF)); }

QByteArray u16(int v) {
  QByteArray b(2, 0);
  qToLittleEndian<uint16_t>(static_cast<uint16_t>(v), b.data());
  return b;
}

QByteArray u32(int64_t v) {
  QByteArray b(4, 0);
  qToLittleEndian<uint32_t>(static_cast<uint32_t>(v), b.data());
  return b;
}

// Copies the float's bit pattern unchanged and writes it as a 32-bit value.
QByteArray f32(float v) {
  uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  return u32(bits);
}

}  // namespace studysupport
