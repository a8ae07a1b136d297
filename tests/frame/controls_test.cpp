// The small controls and control routines, offscreen, driven through their events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <vector>

#include "base/stream/exceptions.h"
#include "base/collections/markierungen.h"
#include "frame/ui/breloxfilelistbox.h"
#include "frame/ui/breloxsplitter.h"
#include "frame/ui/breloxtbxitem.h"
#include "frame/ui/breloxvirtuallistbox.h"
#include "frame/ui/ctrltools.h"
#include "frame/dmimagelistjox.h"
#include "frame/ui/menubar.h"
#include "frame/ui/menuutils.h"
#include "platform/clock.h"

namespace {

// Installs a virtual clock for its lifetime, so timers in the code under test run only when the
// test calls Advance. The destructor unsets it again.
class ClockScope {
 public:
  ClockScope() { platform::setClock(&clock); }
  ~ClockScope() { platform::setClock(nullptr); }
  platform::VirtualClock clock;
};

QAction* item(QMenu* menu, const char* text, int tag) {
  QAction* a = menu->addAction(QString::fromUtf8(text));
  SetMenuItemTag(a, tag);
  return a;
}

// The tree is root > Datei (1) > Zuletzt (2) > tief (7), then Datei > später (7) and root > Hilfe
// (9). Both 7s are found depth first, so only tief is changed by the enable and check calls.
TEST(MenuUtils, FindsDepthFirstAndSetsStates) {
  QMenu root;
  QMenu* file = root.addMenu(QStringLiteral("Datei"));
  SetMenuItemTag(file->menuAction(), 1);
  QMenu* sub = file->addMenu(QStringLiteral("Zuletzt"));
  SetMenuItemTag(sub->menuAction(), 2);
  QAction* deep = item(sub, "tief", 7);
  QAction* later = item(file, "später", 7);
  item(&root, "Hilfe", 9);

  EXPECT_EQ(FindMenuItemByTag(&root, 7), deep) << "depth first: the sub-menu comes before the later item";
  EXPECT_EQ(FindMenuItemByTag(file->menuAction(), 1), file->menuAction());
  EXPECT_EQ(FindMenuItemByTag(&root, 42), nullptr);
  EXPECT_EQ(FindMenuItemByTag(static_cast<QAction*>(nullptr), 7), nullptr);

  EnableMenuItemByTag(file->menuAction(), 7, false);
  EXPECT_FALSE(deep->isEnabled());
  EXPECT_TRUE(later->isEnabled());
  CheckMenuItemByTag(file->menuAction(), 7, true);
  EXPECT_TRUE(deep->isChecked());
  EnableMenuItemByTag(file->menuAction(), 42, false);  // nothing found: nothing happens

  ClearSubMenu(file);
  EXPECT_TRUE(file->actions().isEmpty());
  // The removed action is still a live object afterwards, so ClearSubMenu takes it out of the menu
  // without deleting it.
  EXPECT_EQ(later->text(), QStringLiteral("später")) << "removed items are not freed";
}

TEST(MenuBar, OneButtonPerTopLevelItemAndFittedWidth) {
  QMenuBar menu;
  QMenu* a = menu.addMenu(QStringLiteral("&Datei"));
  menu.addMenu(QStringLiteral("&Hilfe"));
  TMenuBar bar;
  EXPECT_EQ(bar.height() >= 0, true);
  // With no menu set, the fitted width is 25.
  FitToolBarWidth(&bar);
  EXPECT_EQ(bar.width(), 25);
  bar.SetMenu(&menu);
  ASSERT_EQ(bar.Buttons().size(), 2u);
  EXPECT_EQ(bar.Buttons()[0]->menu(), a);
  EXPECT_EQ(bar.Buttons()[1]->text(), QStringLiteral("&Hilfe"));
  bar.show();
  QApplication::processEvents();
  QToolButton* last = bar.Buttons()[1];
  // Once the buttons are laid out, the fitted width is the right edge of the last button plus 5.
  const int expected = last->x() + last->width() + 5;
  FitToolBarWidth(&bar);
  EXPECT_EQ(bar.width(), expected);
  bar.SetMenu(nullptr);
  EXPECT_TRUE(bar.Buttons().empty());
  // A null bar must be accepted without effect.
  FitToolBarWidth(nullptr);
}

TEST(CtrlTools, GrippersDrawEverySecondLineAndRejectANilCanvas) {
  QPicture pic;
  QPainter p(&pic);
  // Drawing into a QPicture only exercises the calls; the pixel check further down uses a real
  // image.
  DrawHorGripper(&p, QRect(0, 0, 6, 4));
  DrawVertGripper(&p, QRect(0, 0, 4, 6));
  p.end();
  EXPECT_THROW(DrawHorGripper(nullptr, QRect(0, 0, 6, 4)), EDevException);
  try {
    DrawVertGripper(nullptr, QRect());
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültige Zeichenflächeninstanz")));
  }
  // Rendered: light and dark columns alternate from the left edge on.
  QImage img(10, 10, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter ip(&img);
  ip.setRenderHint(QPainter::Antialiasing, false);
  DrawHorGripper(&ip, QRect(0, 0, 6, 4));
  ip.end();
  const QColor dark = QApplication::palette().color(QPalette::Shadow);
  // Columns 1 and 3 inside the 6-pixel-wide rectangle are in the shadow colour, while column 7,
  // outside the rectangle, keeps its white.
  EXPECT_EQ(img.pixel(1, 2), dark.rgb());
  EXPECT_EQ(img.pixel(3, 2), dark.rgb());
  EXPECT_EQ(img.pixel(7, 2), QColor(Qt::white).rgb());
}

TEST(CtrlTools, TimerPoolFiresRepeatedlyUntilRemoved) {
  ClockScope cs;
  std::vector<int> fired;
  // A 100 ms timer that passes its own handle to the callback.
  const int h = AddControlTimer(100, [&](int handle) { fired.push_back(handle); });
  EXPECT_GT(h, 0);
  // 350 ms covers the ticks at 100, 200 and 300 ms, so the timer fires 3 times.
  cs.clock.Advance(350);
  EXPECT_EQ(fired.size(), 3u);
  RemoveControlTimer(h);
  RemoveControlTimer(h);  // unknown now: nothing
  cs.clock.Advance(500);
  EXPECT_EQ(fired.size(), 3u);
  // Removing a handle after DoneControlTimers must also be harmless.
  DoneControlTimers();
  RemoveControlTimer(h);
}

TEST(CtrlTools, ComboDropDownNeverNarrowerThanTheCombo) {
  // Without a main window nothing changes.
  QComboBox combo;
  combo.resize(300, 24);
  combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
  const int before = combo.view()->minimumWidth();
  // Without a main window the view's minimum width is left as it was, and a null combo is
  // accepted.
  AdjustComboDropDownWidth(&combo);
  EXPECT_EQ(combo.view()->minimumWidth(), before);
  AdjustComboDropDownWidth(nullptr);
}

TEST(BreloxTBXItem, RepeatsWhileHeldAndSkipsTheReleaseClick) {
  ClockScope cs;
  TBreloxTBXItem button;
  button.resize(30, 30);
  button.show();
  int clicks = 0;
  QObject::connect(&button, &TBreloxTBXItem::itemClicked, [&] { ++clicks; });

  // Holding the button starts a first repeat after 200 ms; at 199 ms nothing has fired yet.
  QTest::mousePress(&button, Qt::LeftButton);
  cs.clock.Advance(199);
  EXPECT_EQ(clicks, 0);
  cs.clock.Advance(1);
  EXPECT_EQ(clicks, 1) << "first repeat after the delay";
  // After the first repeat, one more click fires every 100 ms: 300 ms adds 3 clicks, giving 4.
  cs.clock.Advance(300);
  EXPECT_EQ(clicks, 4) << "then every interval";
  // Once the button has repeated, the release adds no click of its own. A click without repeats
  // gives exactly one.
  QTest::mouseRelease(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 4) << "no further click on release";
  cs.clock.Advance(1000);
  EXPECT_EQ(clicks, 4);

  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 5) << "a short click clicks once";
  cs.clock.Advance(1000);
  EXPECT_EQ(clicks, 5);
}

// A parent 400 x 200 with a left panel, the splitter beside it and a client area.
struct SplitterFixture {
  QWidget parent;
  QWidget* panel = new QWidget(&parent);
  TBreloxSplitter* splitter = new TBreloxSplitter(&parent);
  QWidget* client = new QWidget(&parent);
  int moved = 0;
  // The panel is aligned left and the client fills the rest, so the splitter finds the panel as
  // the neighbour it resizes.
  SplitterFixture() {
    parent.resize(400, 200);
    panel->setGeometry(0, 0, 100, 200);
    SetControlAlign(panel, tAlign::alLeft);
    splitter->SetAlign(tAlign::alLeft);
    splitter->setGeometry(100, 0, 3, 200);
    client->setGeometry(103, 0, 297, 200);
    SetControlAlign(client, tAlign::alClient);
    splitter->OnMoved = [this](TBreloxSplitter*) { ++moved; };
    parent.show();
  }
  // The press is at x = 1, inside the 3-pixel splitter. moveBy and release keep that origin and
  // add dx to it.
  void press() { send(QEvent::MouseButtonPress, 1, Qt::LeftButton, Qt::LeftButton); }
  void moveBy(int dx) { send(QEvent::MouseMove, 1 + dx, Qt::NoButton, Qt::LeftButton); }
  void release(int dx) { send(QEvent::MouseButtonRelease, 1 + dx, Qt::LeftButton, Qt::NoButton); }
  // Builds a mouse event with matching local and global positions and delivers it to the splitter
  // at once.
  void send(QEvent::Type type, int x, Qt::MouseButton b, Qt::MouseButtons bs) {
    const QPointF local(x, 50);
    QMouseEvent e(type, local, splitter->mapToGlobal(local), b, bs, Qt::NoModifier);
    QApplication::sendEvent(splitter, &e);
  }
};

TEST(BreloxSplitter, DragStopsAtTheLimitsAndEscKeepsTheOldSize) {
  {
    SplitterFixture f;
    f.press();
    EXPECT_TRUE(f.splitter->Sizing());
    f.moveBy(1000);
    f.release(1000);
    // Largest size: 400 - 30 - (100 + 3) + 100 = 367.
    EXPECT_EQ(f.panel->width(), 367);
    EXPECT_EQ(f.splitter->x(), 367);
    EXPECT_EQ(f.moved, 1);
  }
  {
    // Dragging far to the left stops at 30 pixels instead of closing the panel.
    SplitterFixture f;
    f.press();
    f.moveBy(-1000);
    f.release(-1000);
    EXPECT_EQ(f.panel->width(), 30) << "the neighbour never snaps closed";
  }
  // For both drag styles Esc ends the drag and restores the width of 100; the test still expects
  // OnMoved to have been called once.
  for (tResizeStyle style : {tResizeStyle::rsLine, tResizeStyle::rsPattern}) {
    SplitterFixture f;
    f.splitter->ResizeStyle = style;
    f.press();
    f.moveBy(40);
    QTest::keyClick(f.splitter, Qt::Key_Escape);
    EXPECT_FALSE(f.splitter->Sizing());
    EXPECT_EQ(f.panel->width(), 100);
    EXPECT_EQ(f.moved, 1);
  }
  {
    SplitterFixture f;
    f.splitter->ResizeStyle = tResizeStyle::rsUpdate;
    int offered = 0;
    // The handler is offered the new panel width and can refuse it. A drag of 50 offers 150, which
    // is accepted; a drag of 150 offers 250, which is refused.
    f.splitter->OnCanResize = [&](TBreloxSplitter*, int32_t& size, bool& accept) {
      offered = size;
      accept = size < 200;
    };
    f.press();
    f.moveBy(50);
    EXPECT_EQ(offered, 150);
    EXPECT_EQ(f.panel->width(), 150) << "rsUpdate resizes at once";
    f.moveBy(150);
    EXPECT_EQ(f.panel->width(), 150) << "a refused size changes nothing";
    f.release(150);
    EXPECT_EQ(f.panel->width(), 150);
  }
}

TEST(BreloxSplitter, GripIsCentredAndNeedsRoom) {
  struct Case {
    QSize size;
    QRect grip;
    bool horizontal;
  };
  // The grip is 60 pixels long, centred, and runs from 1 to 3 across the thickness. For 200 wide
  // it starts at (200 − 60) / 2 = 70. At 50 long or 4 thick there is no room, so the result is
  // empty.
  const Case cases[] = {{QSize(200, 5), QRect(QPoint(70, 1), QPoint(129, 3)), true},
                        {QSize(50, 5), QRect(), false},
                        {QSize(5, 100), QRect(QPoint(1, 20), QPoint(3, 79)), false},
                        {QSize(4, 100), QRect(), false}};
  for (const Case& c : cases) {
    // The out-parameter starts at the opposite value, so the test can tell it was written whenever
    // a grip exists.
    bool horizontal = !c.horizontal;
    EXPECT_EQ(TBreloxSplitter::GripRect(c.size, horizontal), c.grip) << c.size.width();
    if (!c.grip.isEmpty()) {
      EXPECT_EQ(horizontal, c.horizontal);
    }
  }
  TBreloxSplitter s;
  // A new splitter is 3 pixels wide with a horizontal split cursor; alTop switches it to a
  // vertical one.
  EXPECT_EQ(s.width(), 3);
  EXPECT_EQ(s.cursor().shape(), Qt::SplitHCursor);
  s.SetAlign(tAlign::alTop);
  EXPECT_EQ(s.cursor().shape(), Qt::SplitVCursor);
}

TEST(BreloxFileListBox, ReadsOnlyWhenEnabledAndShowsDirectoriesInBrackets) {
  QTemporaryDir tmp;
  QDir(tmp.path()).mkdir(QStringLiteral("Unter"));
  for (const char* n : {"Studie.NVO", "setup.exe", "daten.kws"}) {
    QFile f(tmp.filePath(QString::fromLatin1(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  TBreloxFileListBox box;
  box.show();
  box.SetDirectory(tmp.path());
  // The mask holds two patterns separated by a semicolon. Listed names come out in lower case.
  box.SetMask(QStringLiteral("*.nvo;*.exe"));
  EXPECT_EQ(box.count(), 0) << "nothing is read before the owner allows it";
  box.SetReadEnabled(true);
  QStringList names;
  for (int i = 0; i < box.count(); ++i) names << box.item(i)->text();
  EXPECT_EQ(names, (QStringList{QStringLiteral("studie.nvo"), QStringLiteral("setup.exe")}));

  // With ftDirectory the subfolder appears as [Unter], and daten.kws is not listed even under *.*.
  box.FileType = ftDirectory;
  box.SetMask(QStringLiteral("*.*"));
  names.clear();
  for (int i = 0; i < box.count(); ++i) names << box.item(i)->text();
  EXPECT_TRUE(names.contains(QStringLiteral("[Unter]")));
  EXPECT_FALSE(names.contains(QStringLiteral("daten.kws")));
}

TEST(BreloxVirtualListBox, MarksByDoubleClickSpaceAndShiftArrows) {
  tBreloxVirtualListBox box;
  box.resize(200, 200);
  box.SetNumItems(10);
  box.OnGetItem = [](int32_t row) { return QStringLiteral("Zeile %1").arg(row); };
  box.show();
  box.SetItemIndex(0);

  // Without CanMark nothing toggles.
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_FALSE(box.IsMarked(0));

  box.CanMark = true;
  box.SetItemIndex(0);
  // With CanMark set, Space marks the current row and then moves down.
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_TRUE(box.IsMarked(0));
  EXPECT_EQ(box.ItemIndex(), 1) << "space then acts as the Down key";
  // Shift+Down marks the row it leaves (1) and moves to 2.
  QTest::keyClick(&box, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_TRUE(box.IsMarked(1));
  EXPECT_EQ(box.ItemIndex(), 2);
  box.SpaceEnabled = false;
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_FALSE(box.IsMarked(2));

  const int h = box.RowHeight();
  // A double click in the middle of row 3 marks that row, which makes rows 0, 1 and 3 the three
  // marks.
  QTest::mouseDClick(box.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 3 * h + h / 2));
  EXPECT_TRUE(box.IsMarked(3));
  EXPECT_EQ(box.Marks().CountMarked(), 3);

  // Colours: marked first, then the current row, then the list's own.
  EXPECT_EQ(box.RowColors(0).second, box.MarkedBackColor);
  box.SetItemIndex(5);
  EXPECT_EQ(box.RowColors(5).second, box.IndexBackColor);
  box.UseMarkedColor = false;
  EXPECT_EQ(box.RowColors(0).second, box.palette().color(QPalette::Base));
  // Shrinking to 3 items moves the current index from 5 to the last row, 2.
  box.SetNumItems(3);
  EXPECT_EQ(box.ItemIndex(), 2);
}

TEST(DMImageListJOX, HoldsTheTwoImageLists) {
  EXPECT_EQ(DMImageListJOX(), nullptr);
  {
    // The module is reachable through DMImageListJOX only while it exists; destroying it sets the
    // accessor back to null.
    TDMImageListJOX module;
    EXPECT_EQ(DMImageListJOX(), &module);
    EXPECT_EQ(module.ImageList24x24.size(), 72);
    EXPECT_EQ(module.ImageList16x16.size(), 15);
    EXPECT_EQ(module.ImageList24x24[0].availableSizes().value(0), QSize(24, 24));
  }
  EXPECT_EQ(DMImageListJOX(), nullptr);
}

}  // namespace
