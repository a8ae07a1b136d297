/*
 * Reads and writes the plausibility option bits as an integer in a settings file, keeping only
 * bits 0..4.
 */
#include "evaluation/validitycheckoptions.h"

#include "base/stream/exceptions.h"
#include "platform/inifile.h"

namespace {
constexpr int32_t kBits = 0x1F;

void checkFile(const platform::TCustomIniFile* ini, const char* routine) {
  if (!ini) throw EDevException(QStringLiteral("Ungültige Einstellungsdateiinstanz."), QString::fromLatin1(routine));
}
}  // namespace

uint8_t ReadValidityCheckOptions(platform::TCustomIniFile* ini, const QString& section, const QString& key,
                                 uint8_t def) {
  checkFile(ini, "ReadValidityCheckOptions");
  const int32_t value = ini->ReadInteger(section, key, -1);
  // A stored -1 cannot be told apart from a missing key, so it also gives `def`; any other value
  // is masked, so 39 gives 7.
  if (value == -1) return def;
  return static_cast<uint8_t>(value & kBits);
}

void WriteValidityCheckOptions(platform::TCustomIniFile* ini, const QString& section, const QString& key,
                               uint8_t options) {
  checkFile(ini, "WriteValidityCheckOptions");
  ini->WriteInteger(section, key, options & kBits);
}
