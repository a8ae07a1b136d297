/*
 * Fills a combo box from a language bit set and checks that the entries show language names, that
 * selection works by language number, and how an empty selection, an unknown number and a null box
 * are handled.
 */
#include "base/ui/languagecombobox.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include "base/lang/languages.h"
#include "base/stream/exceptions.h"
#include "common/testsupport.h"

TEST(Languages, ComboBoxShowsNamesSortedAndKeepsNumbers) {
  QComboBox box;
  // Filling removes this existing item, so three entries remain.
  box.addItem("alt");
  FillLanguageComboBox(&box, LanguageBit(0) | LanguageBit(3) | LanguageBit(1));
  ASSERT_EQ(box.count(), 3);
  EXPECT_EQ(box.itemText(0), "Deutsch");
  EXPECT_EQ(box.itemText(1), "Englisch");
  EXPECT_EQ(box.itemText(2), "Russisch");
  box.setCurrentIndex(-1);
  EXPECT_THROW(GetSelectedLanguage(&box), EDevException);
  SetSelectedLanguage(&box, 3);
  EXPECT_EQ(box.currentText(), "Russisch");
  EXPECT_EQ(GetSelectedLanguage(&box), 3);
  SetSelectedLanguage(&box, 7);
  EXPECT_EQ(box.currentIndex(), -1);
  try {
    FillLanguageComboBox(nullptr, 1);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8("Ungültige Aufklapplisteninstanz."));
  }
}
