#pragma once
// The fixed table of the thirteen user-interface language choices: name, code (telephone
// country code as three characters) and Windows code page. Language 12, "(keine)", means
// that no language is chosen.
#include <QString>
#include <cstdint>

inline constexpr uint8_t kLanguageGerman = 0;
inline constexpr uint8_t kLanguageNone = 12;
inline constexpr uint8_t kLanguageCount = 13;

// A set of languages: bit n stands for language n.
using tLanguageSet = uint16_t;
constexpr tLanguageSet LanguageBit(uint8_t language) {
  return static_cast<tLanguageSet>(1u << language);
}

// Above 12: EDevException "Ungültige Sprachkennung (%D)." from the routine.
QString GetLanguageName(uint8_t language);
uint16_t GetLanguageCodePage(uint8_t language);
// The code ("" for 12); callers pass only 0..12 (anything above gives the empty text).
QString GetLanguageCode(uint8_t language);
// The ISO 639 code of the language ("de" for German), empty for none.
QString GetLanguageIsoCode(uint8_t language);
// The first language whose code equals `code` exactly; 12 when none does.
uint8_t FindLanguageByCode(const QString& code);

// The language file of a language: <program directory><program name>.<code>, for German
// beside a program named TALUViewer: TALUViewer.049; the name is found in any case
// (FindFileAnyCase).
QString GetLanguageFileName(const QString& programDirectory, const QString& programName,
                            uint8_t language);
