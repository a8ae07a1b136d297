#pragma once
// The printing rights: 18 bits that an administrator sets for the users of an installation.
// Every guarded printout asks `HasDruckrecht` before it starts; the built-in administrator
// account passes every test. The bits are read from the main window (tEvaluationAccess).
#include <cstdint>

inline constexpr uint32_t kDruckrechteDefault = 0x3FFFF;  // all 18 rights (262143)
inline constexpr uint32_t kDruckrechteMaske = 0x3FFFF;    // the known bits
inline constexpr int kDruckrechteAnzahl = 18;

// Printing-right bits (Druckrechte).
enum : uint32_t {
  kDruckDeckblatt = 0x1,
  kDruckFormulare = 0x2,  // free cover sheet and forms
  kDruckBemerkungen = 0x4,
  kDruckStartEnde = 0x8,
  kDruckErgebnisse = 0x10,
  kDruckAblaufabschnitte = 0x20,
  kDruckMesspunkte = 0x40,
  kDruckZeitarten = 0x80,
  kDruckVerteilzeiten = 0x100,
  kDruckZusatztaetigkeiten = 0x200,
  kDruckAusgeblendet = 0x400,
  kDruckAenderungsprotokoll = 0x800,
  kDruckUrprotokoll = 0x1000,
  kDruckVersionWaehlbar = 0x2000,
  kDruckErfassbogen = 0x4000,
  kDruckFormularErfassbogen = 0x8000,
  kDruckAuswertungen = 0x10000,
  kDruckTextliste = 0x20000,
};

// The logged-in user is the built-in administrator account.
bool IsDruckrechteAdmin();
// The printing rights of the main window; all rights without one.
uint32_t AktuelleDruckrechte();
// True for the administrator account, else when every bit of `bits` is granted.
bool HasDruckrecht(uint32_t bits);
// The same test on given rights (for callers that hold the rights themselves).
bool HasDruckrecht(uint32_t rights, uint32_t bits);
