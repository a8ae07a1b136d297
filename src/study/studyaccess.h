#pragma once
// What the study model reads of the programme-wide objects: the time-kind list and the
// calculation settings (both kept by the master-data application object) and the
// application's switch "LG_wirkt_auf_tw" (ratings also apply to waiting times, class 14).
//
// The start-up installs an access over the master-data application object; tests install
// their own.
// Without one there is no time-kind list, the calculation settings are those of a new
// tEinstKalk, and the switch is read from the frame's application object (off without one).
class tZAListe;
class tEinstKalk;

class tStudyAccess {
 public:
  virtual ~tStudyAccess() = default;
  // The programme's time-kind list; nullptr when none is loaded.
  virtual tZAListe* GetZeitarten() const = 0;
  // The calculation settings; nullptr falls back to the defaults.
  virtual const tEinstKalk* GetEinstKalk() const = 0;
  virtual bool GetLGWirktAufTw() const = 0;
};

// Installs the access (not owned); nullptr removes it.
void SetStudyAccess(tStudyAccess* access);
// Installs the program's access over the master-data application object (start-up).
void InstallStudyHooks();
tStudyAccess* StudyAccess();

// The answers of the installed access, or the fallbacks above.
tZAListe* StudyZeitarten();
const tEinstKalk& StudyEinstKalk();
bool StudyLGWirktAufTw();
