/*
 * Tests the unit combo-box helpers and the binding of list-column settings to checkboxes. The
 * combo-box test fills a box, reads and sets units, and checks the behaviour out of range and on
 * nullptr, which raises EDevException with a message naming the helper. The checkbox test binds
 * one box per column, then clicks boxes until the occupied width nears its limit. It checks which
 * unchecked boxes stay enabled, then destroys a box, unbinds and clicks again.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <array>
#include <memory>

#include "base/lang/languagetexts.h"
#include "study/aalistsettings.h"
#include "study/auswertung.h"
#include "study/auswertungfixture.h"
#include "study/ui/unitcombobox.h"
#include "study/zeiteinheiten.h"

using namespace studysupport;

TEST_F(Auswertung, UnitComboBoxes) {
  QComboBox box;
  EXPECT_EQ(GetComboBoxUnit(&box), 0);
  // On an empty box, setting a unit selects nothing and leaves the index at -1.
  SetComboBoxUnit(&box, 3);  // empty: nothing
  EXPECT_EQ(box.currentIndex(), -1);
  FillComboBoxUnit(&box, true);
  ASSERT_EQ(box.count(), 8);
  QString name;
  GetUnitName(2, true, name);
  EXPECT_EQ(box.itemText(2), name);
  SetComboBoxUnit(&box, 5);
  EXPECT_EQ(GetComboBoxUnit(&box), 5);
  // Units 9 and 8 lie outside the eight filled items 0..7, so the first item is selected.
  SetComboBoxUnit(&box, 9);
  EXPECT_EQ(box.currentIndex(), 0);
  SetComboBoxUnit(&box, 8);
  EXPECT_EQ(box.currentIndex(), 0);
  // Filling does not clear the box first, so a second fill of eight items gives 16.
  FillComboBoxUnit(&box, false);  // appends
  EXPECT_EQ(box.count(), 16);

  EXPECT_EQ(MessageOf([] { FillComboBoxUnit(nullptr, false); }),
            "Ungültige Aufklappliste (FillComboBoxUnit).");
  EXPECT_EQ(MessageOf([] { GetComboBoxUnit(nullptr); }), "Ungültige Aufklappliste (GetComboBoxUnit).");
  EXPECT_EQ(MessageOf([] { SetComboBoxUnit(nullptr, 1); }), "Ungültige Aufklappliste (SetComboBoxUnit).");
  EXPECT_THROW(SetComboBoxUnit(nullptr, 1), EDevException);
}

TEST_F(AAList, BoundCheckBoxes) {
  tAAListSettings s;
  s.SetSpalte(4, true);  // 250
  std::array<std::unique_ptr<QCheckBox>, kAAListSpalten> owned;
  std::array<QAbstractButton*, kAAListSpalten> boxes{};
  for (int col = 0; col < kAAListSpalten; ++col) {
    owned[col] = std::make_unique<QCheckBox>();
    boxes[col] = owned[col].get();
  }
  // A null slot leaves column 7 unbound; the enabled checks below skip it.
  boxes[7] = nullptr;  // unbound column
  s.BindCheckBoxes(boxes);
  EXPECT_TRUE(owned[4]->isChecked());
  EXPECT_FALSE(owned[3]->isChecked());
  for (int col = 0; col < kAAListSpalten; ++col) {
    if (col != 7) {
      EXPECT_TRUE(owned[col]->isEnabled()) << col;
    }
  }

  int changes = 0;
  s.OnChange = [&](tAAListSettings*) { ++changes; };
  // Fill up to 1700: then only columns narrower than 100 can still be added.
  for (int col : {0, 1, 2, 3, 8, 9, 10, 11, 12}) owned[col]->click();  // 250 + 300 + 210 + 720 = 1480
  owned[14]->click();                                                   // 1620
  owned[5]->click();                                                    // 1700
  EXPECT_EQ(changes, 11);
  EXPECT_EQ(s.GetBelegteBreite(), 1700);
  EXPECT_TRUE(s.IsSpalte(14));
  EXPECT_TRUE(owned[14]->isEnabled());   // checked boxes stay enabled
  // An unchecked box is enabled only while the occupied width plus its own column width stays
  // below 1800.
  EXPECT_FALSE(owned[6]->isEnabled());   // 100: 1800 is not less than 1800
  EXPECT_FALSE(owned[13]->isEnabled());  // 120
  owned[5]->click();                     // off again: 1620
  EXPECT_FALSE(s.IsSpalte(5));
  EXPECT_TRUE(owned[6]->isEnabled());
  // With column 5 off again the width is 1620; 1620 + 150 = 1770 is below 1800, so column 19 is
  // enabled.
  EXPECT_TRUE(owned[19]->isEnabled());  // 150: 1770

  // A destroyed box counts as unbound; after unbinding, clicks change nothing.
  owned[20].reset();
  s.UpdateEnabled();
  s.UnbindCheckBoxes();
  owned[6]->click();
  EXPECT_FALSE(s.IsSpalte(6));
  // The count of 12 includes the click that turned column 5 off; the click after unbinding adds
  // none.
  EXPECT_EQ(changes, 12);
}
