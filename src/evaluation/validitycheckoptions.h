#pragma once
// The option bits of the plausibility check (bits 0..4) in the settings file: read at start
// into the main window and written back at shutdown (section "Plausibilitätskontrolle", key
// "Einstellungen", default 7).
#include <QString>
#include <cstdint>

namespace platform {
class TCustomIniFile;
}

inline constexpr const char* kValidityCheckSection = "Plausibilitätskontrolle";
inline constexpr const char* kValidityCheckKey = "Einstellungen";
inline constexpr uint8_t kValidityCheckDefault = 7;

// A nil file raises "Ungültige Einstellungsdateiinstanz." (routine "ReadValidityCheckOptions").
// The stored integer (-1 when missing) gives `def` for -1, else its bits 0..4.
uint8_t ReadValidityCheckOptions(platform::TCustomIniFile* ini, const QString& section, const QString& key,
                                 uint8_t def);
// The same nil check (routine "WriteValidityCheckOptions"); writes bits 0..4 as an integer.
void WriteValidityCheckOptions(platform::TCustomIniFile* ini, const QString& section, const QString& key,
                               uint8_t options);
