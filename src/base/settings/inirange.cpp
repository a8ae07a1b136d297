#include "base/settings/inirange.h"

int32_t ReadIntegerInRange(platform::TCustomIniFile& ini, const QString& section, const QString& ident,
                           int32_t def, int64_t min, int64_t max) {
  if (!ini.ValueExists(section, ident)) return def;
  // The platform's reading answers the default for a text that is no number; a second
  // default tells such a text apart from a stored value equal to the first.
  const int32_t a = ini.ReadInteger(section, ident, 0);
  const int32_t b = ini.ReadInteger(section, ident, 1);
  if (a != b) return def;
  if (a < min || a > max) return def;
  return a;
}
