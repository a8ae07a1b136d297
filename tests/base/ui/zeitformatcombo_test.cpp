/*
 * Checks the time-format combo helpers on a box that already holds one item: filling appends eight
 * formats behind it, reading returns the caller's default while nothing is selected, setting a
 * value with no matching entry clears the selection, and each helper given a null box throws
 * EDevException with its message.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "base/stream/exceptions.h"
#include "base/ui/zeitformatcombo.h"

TEST(ZeitFormatCombo, FillSelectAndRead) {
  QComboBox box;
  box.addItem(QStringLiteral("vorher"), 99);
  FillCBoxZeitFormat(&box);
  ASSERT_EQ(box.count(), 9);  // appended behind what was there
  EXPECT_EQ(box.itemText(1), QStringLiteral("Min/1000"));
  EXPECT_EQ(box.itemText(8), QStringLiteral("Std/10"));
  EXPECT_EQ(box.currentIndex(), -1);
  // Nothing is selected after filling, so the given default 4 comes back.
  EXPECT_EQ(GetCBoxZeitFormat(&box, 4), 4);
  SetCBoxZeitFormat(&box, 5);
  EXPECT_EQ(box.currentText(), QStringLiteral("Std"));
  EXPECT_EQ(GetCBoxZeitFormat(&box, 4), 5);
  SetCBoxZeitFormat(&box, 8);
  // No entry matches 8, so the selection is cleared to -1.
  EXPECT_EQ(box.currentIndex(), -1);
  // The unary plus turns each captureless lambda into a plain function pointer, so all three share
  // one type in the initializer list.
  for (auto fn : {+[] { FillCBoxZeitFormat(nullptr); }, +[] { GetCBoxZeitFormat(nullptr, 1); },
                  +[] { SetCBoxZeitFormat(nullptr, 1); }}) {
    try {
      fn();
      // Reached only if the call returned without throwing.
      FAIL();
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Ungültige Aufklapplistenobjektinstanz."));
    }
  }
}
