/*
 * Reads and writes the chosen port and its protocol flags to a settings file. The base class
 * stores the port number and the update flag. The derived class reads the base values first, then
 * adds two protocol flags, taking over their old keys once. Each ReadIni passes the current field
 * values as defaults, so a field whose key is missing keeps what it had. The status owns one
 * enumerator, made in the constructor.
 */
#include "transfer/comportstatus.h"

#include "base/stream/exceptions.h"
#include "platform/inifile.h"

namespace {

// Throws EDevException with the routine name as second argument when there is no file. It is
// called before any file access in the base ReadIni and WriteIni; the derived methods reach it
// through their base call.
void checkFile(platform::TCustomIniFile* file, const char* routine) {
  if (!file) throw EDevException(QStringLiteral("Ungültige Einstellungsdateiinstanz."), QString::fromLatin1(routine));
}

const QString kSonstige = QStringLiteral("Sonstige_Einstellungen");

// The old key in "Sonstige_Einstellungen" wins once and is deleted; else the new key.
bool readMigrated(platform::TCustomIniFile* file, const QString& section, const QString& oldKey,
                  const QString& newKey, bool current) {
  // Example: with MProtoInst in "Sonstige_Einstellungen" the flag takes that value and the key is
  // deleted, so later reads use "Altes_Installationsprotokoll" in the caller's section, which
  // WriteIni writes.
  if (file->ValueExists(kSonstige, oldKey)) {
    const bool v = file->ReadBool(kSonstige, oldKey, false);
    file->DeleteKey(kSonstige, oldKey);
    return v;
  }
  return file->ReadBool(section, newKey, current);
}

}  // namespace

// The enumerator is created here and held by unique_ptr, so Enumerator() always dereferences a
// live object; copying is deleted to keep this single owner.
tComPortStatus::tComPortStatus() : enumerator_(std::make_unique<tComPortEnumerator>()) {}

tComPortStatus::~tComPortStatus() = default;

void tComPortStatus::ReadIni(platform::TCustomIniFile* file, const QString& section) {
  checkFile(file, "tComPortStatus.ReadIni");
  PortNumber = file->ReadInteger(section, QStringLiteral("Schnittstellennummer"), PortNumber);
  Aktualisierung = file->ReadBool(section, QStringLiteral("Aktualisierung"), Aktualisierung);
}

void tComPortStatus::WriteIni(platform::TCustomIniFile* file, const QString& section) {
  checkFile(file, "tComPortStatus.WriteIni");
  file->WriteInteger(section, QStringLiteral("Schnittstellennummer"), PortNumber);
  file->WriteBool(section, QStringLiteral("Aktualisierung"), Aktualisierung);
}

void tTALUComPortStatus::ReadIni(platform::TCustomIniFile* file, const QString& section) {
  tComPortStatus::ReadIni(file, section);
  // The base read runs first, so a null file throws before readMigrated touches it.
  AltesInstallationsprotokoll = readMigrated(file, section, QStringLiteral("MProtoInst"),
                                             QStringLiteral("Altes_Installationsprotokoll"),
                                             AltesInstallationsprotokoll);
  AltesDatenuebertragungsprotokoll = readMigrated(file, section, QStringLiteral("MProtoData"),
                                                  QStringLiteral("Altes_Datenuebertragungsprotokoll"),
                                                  AltesDatenuebertragungsprotokoll);
}

void tTALUComPortStatus::WriteIni(platform::TCustomIniFile* file, const QString& section) {
  tComPortStatus::WriteIni(file, section);
  file->WriteBool(section, QStringLiteral("Altes_Installationsprotokoll"), AltesInstallationsprotokoll);
  file->WriteBool(section, QStringLiteral("Altes_Datenuebertragungsprotokoll"), AltesDatenuebertragungsprotokoll);
}
