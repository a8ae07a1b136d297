/*
 * Maps language numbers 0..12 to one fixed table. Name and code page throw for numbers past the
 * table, while code and ISO code return an empty text instead, and the lookup by code falls back
 * to language 12.
 */
#include "base/lang/languages.h"

#include "base/stream/exceptions.h"
#include "base/text/fileroutines.h"

namespace {

struct LanguageEntry {
  const char16_t* name;
  const char16_t* code;
  uint16_t codePage;
};

// Bulgarian and Lithuanian use 1250, as the installed language files were written.
constexpr LanguageEntry kLanguages[kLanguageCount] = {
    {u"Deutsch", u"049", 1252},     {u"Englisch", u"044", 1252},   {u"Portugiesisch", u"351", 1252},
    {u"Russisch", u"007", 1251},    {u"Französisch", u"033", 1252}, {u"Bulgarisch", u"359", 1250},
    {u"Italienisch", u"039", 1252}, {u"Türkisch", u"090", 1254},   {u"Tschechisch", u"420", 1250},
    {u"Slowakisch", u"421", 1250},  {u"Rumänisch", u"040", 1250},  {u"Litauisch", u"370", 1250},
    {u"(keine)", u"", 1252},
};

// Range check shared by the throwing lookups; routine names the caller in the exception.
void checkLanguage(uint8_t language, const char* routine) {
  if (language >= kLanguageCount)
    throw EDevException::CreateFmt(QStringLiteral("Ungültige Sprachkennung (%D)."), {language},
                                   QString::fromLatin1(routine));
}

}  // namespace

QString GetLanguageName(uint8_t language) {
  checkLanguage(language, "GetLanguageName");
  return QString::fromUtf16(kLanguages[language].name);
}

uint16_t GetLanguageCodePage(uint8_t language) {
  checkLanguage(language, "GetLanguageCodePage");
  return kLanguages[language].codePage;
}

QString GetLanguageCode(uint8_t language) {
  if (language >= kLanguageCount) return {};
  return QString::fromUtf16(kLanguages[language].code);
}

QString GetLanguageIsoCode(uint8_t language) {
  static constexpr const char* kIso[kLanguageCount] = {"de", "en", "pt", "ru", "fr", "bg", "it",
                                                       "tr", "cs", "sk", "ro", "lt", ""};
  return language < kLanguageCount ? QString::fromLatin1(kIso[language]) : QString();
}

// Compares exactly, with case. An empty code matches language 12, whose code is empty.
uint8_t FindLanguageByCode(const QString& code) {
  for (uint8_t i = 0; i < kLanguageCount; ++i)
    if (code == QString::fromUtf16(kLanguages[i].code)) return i;
  return kLanguageNone;
}

QString GetLanguageFileName(const QString& programDirectory, const QString& programName,
                            uint8_t language) {
  QString dir = programDirectory;
  // A slash is added only to a non-empty folder that does not end in one, so an empty folder gives
  // the bare name, such as "Prog.049". Language 12 gives a name ending in a dot, because its code
  // is empty.
  if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
  return FindFileAnyCase(dir + programName + u'.' + GetLanguageCode(language));
}
