/*
 * Reads the calculation settings from the section named by kSonstigeEinstellungen of a settings
 * file, with a default for every missing key, and writes back the rounding part. In edition
 * variant 2 the epsilon settings are not read, so they keep the values they already had, starting
 * from the constructor's.
 */
#include "masterdata/einstkalk.h"

#include <QString>
#include <cmath>

#include "base/settings/breloxinifile.h"
#include "base/settings/inirange.h"
#include "masterdata/stammappaccess.h"

// Epsilonausgleich starts as true exactly in edition variant 2, where ReadSettings never
// overwrites it.
tEinstKalk::tEinstKalk() : Epsilonausgleich(IsEditionVariant2()) {}

void tEinstKalk::ReadSettings(tBreloxCustomIniFile& ini) {
  const QString section = QString::fromLatin1(kSonstigeEinstellungen);
  ARVerteil = ini.ReadBool(section, QStringLiteral("ARVerteil"), false);
  ARkenn = ini.ReadBool(section, QStringLiteral("ARkenn"), false);
  ARZAGraf = ini.ReadBool(section, QStringLiteral("ARZAGraf"), true);
  if (!IsEditionVariant2()) {
    // A value beyond the single-precision field reads as the default.
    const double eps = ini.ReadFloat(section, QStringLiteral("Epsilonvorgabe"), 5.0);
    // A stored 1e40, for example, becomes infinity as a float and therefore reads as 5.
    Epsilonvorgabe = std::isfinite(static_cast<float>(eps)) ? static_cast<float>(eps) : 5.0f;
    Epsilonausgleich = ini.ReadBool(section, QStringLiteral("Epsilonausgleich"), false);
    Diffzuschlag = ini.ReadBool(section, QStringLiteral("Diffzuschlag"), true);
  }
  EpsBerechnung = ini.ReadBool(section, QStringLiteral("EpsBerechnung"), true);
  // A stored value outside the 16-bit field (or no number) takes the default, never a wrapped one.
  BZMAKmitteln = static_cast<uint16_t>(ReadIntegerInRange(ini, section, QStringLiteral("BZMAKmitteln"), 0, 0, 65535));
  // Preset codes: 0 turns rounding off with limit 0.5, 1 turns it on with 0.05, and 2 turns it on
  // with 0.1. The code -1 that WriteRundung stores, or any other value, reads the two explicit
  // keys instead.
  switch (ini.ReadInteger(section, QStringLiteral("LGRundung"), -1)) {
    case 0:
      LGRundungAktiv = false;
      LGRundungsgrenze = 0.5L;
      break;
    case 1:
      LGRundungAktiv = true;
      LGRundungsgrenze = 0.05L;
      break;
    case 2:
      LGRundungAktiv = true;
      LGRundungsgrenze = 0.1L;
      break;
    default:
      LGRundungAktiv = ini.ReadBool(section, QStringLiteral("LGRundungAktiv"), false);
      LGRundungsgrenze = static_cast<long double>(
          ini.ReadFloat(section, QStringLiteral("LGRundungsgrenze"), 0.5));
      break;
  }
  LGStudie = ini.ReadBool(section, QStringLiteral("LGStudie"), true);
  MengeInDeckblatt = ini.ReadBool(section, QStringLiteral("MengeInDeckblatt"), true);
  EinheitinFormular = ini.ReadBool(section, QStringLiteral("EinheitinFormular"), true);
}

void tEinstKalk::WriteRundung(tBreloxCustomIniFile& ini) const {
  const QString section = QString::fromLatin1(kSonstigeEinstellungen);
  // Writes code -1 every time, so the next read takes LGRundungAktiv and LGRundungsgrenze as
  // written here instead of a preset.
  ini.WriteInteger(section, QStringLiteral("LGRundung"), -1);
  ini.WriteBool(section, QStringLiteral("LGRundungAktiv"), LGRundungAktiv);
  ini.WriteExt(section, QStringLiteral("LGRundungsgrenze"), LGRundungsgrenze);
}
