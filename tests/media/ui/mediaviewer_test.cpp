#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "media/ui/mediaviewer.h"
#include "mediauisupport.h"

using mediasupport::tMediaUiBase;

TEST(DefaultMediaItem, ViewerShowsIconAndKeepsLoadErrors) {
  tMediaUiBase base;
  QWidget parent;
  parent.resize(200, 150);
  auto item = tDefaultMediaItem::CreateForFile(base.MakeFile(QStringLiteral("notiz.txt")));
  MediaViewer(*item).SetParent(&parent);
  item->SetVisible(true);
  ASSERT_NE(MediaViewer(*item).Control(), nullptr);
  EXPECT_FALSE(item->GetError());
  const QImage& img = item->RenderBitmap(200, 150);
  EXPECT_EQ(img.size(), QSize(200, 150));
  item->FreeControl();
  EXPECT_EQ(MediaViewer(*item).Control(), nullptr);
  // A missing file: the viewer is freed again and the error kept.
  auto missing = tDefaultMediaItem::CreateForFile(QStringLiteral("/nirgends/weg.txt"));
  MediaViewer(*missing).SetParent(&parent);
  missing->SetVisible(true);
  EXPECT_EQ(MediaViewer(*missing).Control(), nullptr);
  EXPECT_TRUE(missing->GetError());
  EXPECT_EQ(missing->GetErrorText(), QStringLiteral("Datei kann nicht geöffnet werden."));
  EXPECT_EQ(tDefaultMediaItem::CreateForFile(QString())->GetMediaType(), 0x801);
}

TEST(MediaViewer, OwnerDecidesWhoFreesTheControl) {
  tMediaUiBase base;
  QWidget parent;
  parent.resize(200, 150);
  parent.show();
  const QString file = base.MakeFile(QStringLiteral("notiz.txt"));
  {
    // Without an owner the control is a hidden child filling the parent until shown, and it
    // ends with the item.
    auto item = tDefaultMediaItem::CreateForFile(file);
    tMediaViewer& viewer = MediaViewer(*item);
    EXPECT_EQ(&MediaViewer(*item), &viewer);
    viewer.SetParent(&parent);
    EXPECT_FALSE(item->IsVisible());
    item->SetVisible(true);
    QPointer<QWidget> control = viewer.Control();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->parentWidget(), &parent);
    EXPECT_EQ(control->geometry(), parent.rect());
    EXPECT_TRUE(item->IsVisible());
    item->SetVisible(false);
    EXPECT_FALSE(item->IsVisible());
    EXPECT_TRUE(control);
    item.reset();
    EXPECT_FALSE(control);
  }
  {
    // With an owner the control outlives the item (and paints nothing then) and ends with the owner.
    auto owner = std::make_unique<QObject>();
    auto item = tDefaultMediaItem::CreateForFile(file);
    MediaViewer(*item).SetOwner(owner.get());
    MediaViewer(*item).SetParent(&parent);
    item->SetVisible(true);
    QPointer<QWidget> control = MediaViewer(*item).Control();
    ASSERT_TRUE(control);
    item.reset();
    ASSERT_TRUE(control);
    control->repaint();
    owner.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(control);
  }
  {
    // A new owner makes the control anew with the same visibility; the list's DetachControls
    // drops parent and owner, which frees the control.
    QObject first, second;
    QMenu menu;
    auto list = MakeStreamable<tMediaItems>();
    tMediaItem* item = list->Add(file, true);
    tMediaViewer& viewer = MediaViewer(*item);
    viewer.SetOwner(&first);
    viewer.SetParent(&parent);
    viewer.SetPopupMenu(&menu);
    item->SetVisible(true);
    QPointer<QWidget> old = viewer.Control();
    viewer.SetOwner(&second);
    EXPECT_FALSE(old);
    ASSERT_NE(viewer.Control(), nullptr);
    EXPECT_TRUE(item->IsVisible());
    EXPECT_EQ(viewer.GetPopupMenu(), &menu);
    list->DetachControls();
    EXPECT_EQ(viewer.GetParent(), nullptr);
    EXPECT_EQ(viewer.GetOwner(), nullptr);
    EXPECT_FALSE(viewer.ControlExists());
  }
}
