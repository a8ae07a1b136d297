/*
 * Checks two combo box behaviours: tab-separated item text drawn in columns at the box's tab
 * stops, and how the table-cell editor combo routes keys from its line edit. The drawing test
 * paints into an in-memory image and reads back the logged text calls. The key test drives the
 * line edit with QTest and watches what a fake table cell receives.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include "dataengine/ui/comboboxes.h"
#include "platform/printing/canvas.h"

namespace {

class FakeCell : public platform::tTableCell {
 public:
  int Answer = 0;
  bool Tabs = false;
  std::vector<int> Posted;
  int Notices = 0;
  int FilterKey(int, Qt::KeyboardModifiers) const override { return Answer; }
  bool TableWantsTab() const override { return Tabs; }
  void PostTableKey(int key, Qt::KeyboardModifiers) override { Posted.push_back(key); }
  void PostFocusNotice(QWidget*) override { ++Notices; }
};

}  // namespace

TEST(ComboBoxes, ItemsDrawnInColumnsAtTabStops) {
  tBreloxCustomComboBox box;
  box.addItem(QStringLiteral("A1\tMensch"));
  QImage img(200, 20, QImage::Format_ARGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    EXPECT_FALSE(box.DrawItem(p, 0, QRect(0, 0, 200, 20), false));  // no tab stops yet
  }
  // With stops at 0 and 30, "A1" lands before the first stop and "Mensch" at or past the second,
  // as the x checks below show.
  box.Tabs().AddTab(0, 0);
  box.Tabs().AddTab(30, 0);
  platform::tCanvasLog log;
  {
    platform::tCanvasLogScope scope(log);
    QPainter p(&img);
    EXPECT_TRUE(box.DrawItem(p, 0, QRect(0, 0, 200, 20), false));
    EXPECT_FALSE(box.DrawItem(p, 1, QRect(0, 0, 200, 20), false));
  }
  const QStringList texts = log.Texts();
  ASSERT_EQ(texts, (QStringList{QStringLiteral("A1"), QStringLiteral("Mensch")}));
  std::vector<int> xs;
  for (const auto& c : log.Calls)
    if (!c.Text.isEmpty() && !c.Args.empty()) xs.push_back(c.Args[0]);
  ASSERT_GE(xs.size(), 2u);
  EXPECT_LT(xs[0], 5);
  EXPECT_GE(xs[1], 30);
}

TEST(ComboBoxes, TableCellEditorKeys) {
  FakeCell cell;
  tBreloxTCComboBoxEdit box(&cell);
  box.setEditable(true);
  box.HookEdit();
  QLineEdit* edit = box.lineEdit();
  ASSERT_NE(edit, nullptr);
  // With Answer 0 the typed text stays, and Return, Escape and Tab post nothing to the cell.
  QTest::keyClicks(edit, "ab");
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClick(edit, Qt::Key_Escape);
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_EQ(edit->text(), "ab");
  EXPECT_TRUE(cell.Posted.empty());

  cell.Answer = 1;  // left arrow stays in the text
  QTest::keyClick(edit, Qt::Key_Left);
  EXPECT_EQ(edit->cursorPosition(), 1);
  EXPECT_TRUE(cell.Posted.empty());
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(cell.Posted, std::vector<int>{Qt::Key_Down});

  cell.Answer = 2;  // now it reaches the table
  // The cursor stays at 1 from the last Left: this time the key went to the table instead of
  // moving the cursor.
  QTest::keyClick(edit, Qt::Key_Left);
  EXPECT_EQ(edit->cursorPosition(), 1);
  EXPECT_EQ(cell.Posted.back(), Qt::Key_Left);

  EXPECT_FALSE(box.WantsTab());
  cell.Tabs = true;
  EXPECT_TRUE(box.WantsTab());
}
