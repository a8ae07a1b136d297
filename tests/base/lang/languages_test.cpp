/*
 * Tests the fixed language table: each number's name, three-digit code and Windows code page, the
 * reverse lookup from code to number, the error for unknown numbers, and how language file names
 * are built from folder, base name and code.
 */
#include "base/lang/languages.h"

#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "common/testsupport.h"

TEST(Languages, TableOfNamesCodesAndCodePages) {
  struct Row {
    uint8_t nr;
    const char* name;
    const char* code;
    uint16_t cp;
  } rows[] = {{0, "Deutsch", "049", 1252},      {1, "Englisch", "044", 1252},
              {2, "Portugiesisch", "351", 1252}, {3, "Russisch", "007", 1251},
              {4, "Französisch", "033", 1252},   {5, "Bulgarisch", "359", 1250},
              {6, "Italienisch", "039", 1252},   {7, "Türkisch", "090", 1254},
              {8, "Tschechisch", "420", 1250},   {9, "Slowakisch", "421", 1250},
              {10, "Rumänisch", "040", 1250},    {11, "Litauisch", "370", 1250},
              {12, "(keine)", "", 1252}};
  // Each row is also looked up in reverse. Row 12 has an empty code, so an empty code finds 12.
  for (const Row& r : rows) {
    EXPECT_EQ(GetLanguageName(r.nr), QString::fromUtf8(r.name));
    EXPECT_EQ(GetLanguageCode(r.nr), QString::fromUtf8(r.code));
    EXPECT_EQ(GetLanguageCodePage(r.nr), r.cp);
    EXPECT_EQ(FindLanguageByCode(QString::fromUtf8(r.code)), r.nr);
  }
}

TEST(Languages, FindByCodeIsExactAndInvalidNumbersRaise) {
  EXPECT_EQ(FindLanguageByCode("049"), 0);
  // Code matching compares exact text: a missing leading zero or a leading blank gives 12, the
  // entry for no language.
  EXPECT_EQ(FindLanguageByCode("49"), 12);
  EXPECT_EQ(FindLanguageByCode(" 049"), 12);
  EXPECT_EQ(FindLanguageByCode(""), 12);
  try {
    GetLanguageName(13);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8("Ungültige Sprachkennung (13)."));
  }
  EXPECT_THROW(GetLanguageCodePage(200), EDevException);
}

TEST(Languages, FileNameRule) {
  // The code becomes the extension. A trailing slash on the folder is not doubled, and an empty
  // folder gives a bare file name.
  EXPECT_EQ(GetLanguageFileName("/opt/talu", "TALUViewer", 0), "/opt/talu/TALUViewer.049");
  EXPECT_EQ(GetLanguageFileName("/opt/talu/", "TALUViewer", 3), "/opt/talu/TALUViewer.007");
  EXPECT_EQ(GetLanguageFileName("", "TALUViewer", 1), "TALUViewer.044");
}
