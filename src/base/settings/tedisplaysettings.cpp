/*
 * Holds the target-time display settings in one static instance and moves them to and from section
 * Auswertung of a settings file, with range-checked reads and plain integer writes.
 */
#include "base/settings/tedisplaysettings.h"

#include "base/settings/breloxinifile.h"
#include "base/settings/inirange.h"

namespace {
const QString kSection = QString::fromLatin1(kAuswertungSection);
}

tTeDisplaySettings& TeDisplaySettings() {
  static tTeDisplaySettings settings;
  return settings;
}

void LoadTeDisplaySettings(tBreloxCustomIniFile& ini) {
  tTeDisplaySettings& te = TeDisplaySettings();
  te.teeinheit = ReadIntegerInRange(ini, kSection, QStringLiteral("teeinheit"), 2, 0, INT32_MAX);
  // The unit is read without an upper limit so that 8 or more becomes 0 rather than the default 2.
  if (te.teeinheit >= 8) te.teeinheit = 0;
  te.tefaktor = ReadIntegerInRange(ini, kSection, QStringLiteral("tefaktor"), 2, 0, 3);
  te.teNKS = ReadIntegerInRange(ini, kSection, QStringLiteral("teNKS"), 2, 0, 20);
}

void SaveTeDisplaySettings(tBreloxCustomIniFile& ini) {
  const tTeDisplaySettings& te = TeDisplaySettings();
  ini.WriteInteger(kSection, QStringLiteral("teeinheit"), te.teeinheit);
  ini.WriteInteger(kSection, QStringLiteral("tefaktor"), te.tefaktor);
  ini.WriteInteger(kSection, QStringLiteral("teNKS"), te.teNKS);
}
