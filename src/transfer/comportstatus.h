#pragma once
// The chosen port and the protocol flags of the device link, kept by the main window and
// stored in its settings file.

#include <QString>
#include <memory>

#include "transfer/comportenumerator.h"

namespace platform {
class TCustomIniFile;
}

class tComPortStatus {
 public:
  tComPortStatus();
  virtual ~tComPortStatus();
  tComPortStatus(const tComPortStatus&) = delete;
  tComPortStatus& operator=(const tComPortStatus&) = delete;

  // Keys "Schnittstellennummer" and "Aktualisierung" of the section; the current values
  // are the defaults. A missing file raises "Ungültige Einstellungsdateiinstanz.".
  virtual void ReadIni(platform::TCustomIniFile* file, const QString& section);
  virtual void WriteIni(platform::TCustomIniFile* file, const QString& section);

  tComPortEnumerator& Enumerator() { return *enumerator_; }
  int PortNumber = 1;
  // Rebuild the port list in a dialog when the enumerator reports a change. On Linux the
  // enumerator's change reports are reliable, but the default stays off as on every system
  // the original did not name.
  bool Aktualisierung = false;

 private:
  std::unique_ptr<tComPortEnumerator> enumerator_;
};

// The status the main window chooses: two protocol flags besides.
class tTALUComPortStatus : public tComPortStatus {
 public:
  // Old keys in "Sonstige_Einstellungen" ("MProtoInst", "MProtoData") are taken over and
  // deleted; WriteIni writes the new keys to the caller's section.
  void ReadIni(platform::TCustomIniFile* file, const QString& section) override;
  void WriteIni(platform::TCustomIniFile* file, const QString& section) override;

  bool AltesInstallationsprotokoll = false;
  bool AltesDatenuebertragungsprotokoll = false;
};
