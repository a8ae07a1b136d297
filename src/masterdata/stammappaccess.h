#pragma once
// What the master-data models need of the master-data application object: its preset
// switches, the program directory and the master-data folder. The master-data application
// object installs itself here when it is created and removes itself when it is destroyed.
// While none is installed the frame's application object answers (its presets, its program
// directory, the directory of search-path kind 1); without either, the presets are off and
// there is no application object.
#include <QString>

class tStammAppAccess {
 public:
  virtual ~tStammAppAccess() = default;
  // Preset 1 fixes rating and surcharge defaults, preset 2 switches the epsilon and
  // waiting-time defaults, preset 3 fixes the rating modes and the tariff ranges.
  virtual bool IsEditionVariant1() const = 0;
  virtual bool IsEditionVariant2() const = 0;
  virtual bool IsEditionVariant3() const = 0;
  // The program directory, with a trailing separator.
  virtual QString GetExePath() const = 0;
  // The master-data folder (search-path kind 1), with a trailing separator; empty without
  // path settings.
  virtual QString GetStammdatenPfad() const = 0;
};

// The installed application object (not owned), else an adapter over the frame's
// application object; nullptr when there is neither.
tStammAppAccess* StammAppAccess();
void SetStammAppAccess(tStammAppAccess* access);

// The preset switches of the installed application object; false without one.
bool IsEditionVariant1();
bool IsEditionVariant2();
bool IsEditionVariant3();
