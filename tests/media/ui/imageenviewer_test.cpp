/*
 * Tests the image viewer behind tImageEnItem, the full-screen image dialog and tClientImage, all
 * against files written into a temporary media base. Most tests give the viewer a parent widget
 * and then make the item visible, because the image control is only created at that point. After a
 * file fails to load, the control is gone and the item keeps the error text. Dialog input and
 * error messages go through replaceable hooks: the open-media runner and the test presenter.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "base/stream/exceptions.h"
#include "common/testsupport.h"
#include "media/jpeg2000.h"
#include "media/ui/imageenviewer.h"
#include "mediauisupport.h"

using mediasupport::CountOps;
using mediasupport::DrawInto;
using mediasupport::tMediaBase;
using mediasupport::TestPicture;
using mediasupport::WritePng;
using mediasupport::tMediaUiBase;

namespace {

// The static_cast relies on the item's viewer being a tImageEnViewer. The result is null while no
// control exists, for example before SetVisible(true) or after a load error.
tImageView* imageView(tImageEnItem& item) { return static_cast<tImageEnViewer&>(MediaViewer(item)).ImageView(); }

}  // namespace

TEST(ImageEnViewer, OptionsMenuShowsAndTogglesTheFit) {
  tMediaUiBase base;
  auto item = tImageEnItem::CreateForFile(QStringLiteral("/x/a.png"));
  // Option 0 is set on the original before copying, so the menu state checked below shows that
  // CreateFrom carries options over.
  item->SetOption(0, false);
  auto copy = tImageEnItem::CreateFrom(item.get());
  tMediaViewer& viewer = MediaViewer(*copy);
  QMenu menu;
  viewer.FillOptionsMenu(&menu);
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Größe anpassen"));
  EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("Vollbild anzeigen..."));
  // The copy has option 0 false, so the fit entry comes out unchecked; triggering it toggles the
  // option to true.
  viewer.UpdateOptionsMenu(&menu, false);
  EXPECT_FALSE(menu.actions()[0]->isChecked());
  menu.actions()[0]->trigger();
  EXPECT_TRUE(copy->GetOption(0));
}

TEST(ImageEnItem, ViewerLoadsJpeg2000AndReportsUnsupportedContent) {
  tMediaUiBase base;
  const QString jp2 = base.MakeFile(QStringLiteral("plan.jp2"), EncodeJpeg2000(TestPicture(9, 5)));
  QWidget parent;
  parent.resize(300, 200);
  auto item = tImageEnItem::CreateForFile(jp2);
  MediaViewer(*item).SetParent(&parent);
  item->SetVisible(true);
  // The streamed error text shows why the view is missing when the file fails to load.
  ASSERT_NE(imageView(*item), nullptr) << item->GetErrorText().toStdString();
  EXPECT_FALSE(item->GetError());
  EXPECT_EQ(imageView(*item)->Image().size(), QSize(9, 5));
  EXPECT_TRUE(imageView(*item)->AutoFit());
  // Option 0 drives AutoFit directly on a visible view. With fitting off, the zoom falls back to
  // 100.
  item->SetOption(0, false);
  EXPECT_FALSE(imageView(*item)->AutoFit());
  EXPECT_EQ(imageView(*item)->Zoom(), 100.0);

  // The contents are plain text under a .jpg name, so the format check, not the extension,
  // decides.
  auto bad = tImageEnItem::CreateForFile(base.MakeFile(QStringLiteral("kaputt.jpg"), "kein Bild"));
  MediaViewer(*bad).SetParent(&parent);
  bad->SetVisible(true);
  EXPECT_EQ(imageView(*bad), nullptr);
  EXPECT_TRUE(bad->GetError());
  EXPECT_EQ(bad->GetErrorText(), QStringLiteral("Das Bildformat der Datei wird nicht unterstützt."));
}

TEST(FullScreenImage, OpensAtFullSizeStretchesAndClosesOnKey) {
  tMediaUiBase base;
  const QString png = WritePng(base, QStringLiteral("voll.png"));
  // With false as the second argument, the dialog opens at full size rather than fitted; the
  // stretch button turns fitting on.
  tDlgFullScreenImage dlg(png, false);
  EXPECT_EQ(dlg.View()->Image().size(), QSize(40, 20));
  EXPECT_FALSE(dlg.View()->AutoFit());
  EXPECT_FALSE(dlg.BtnStretch()->isChecked());
  dlg.BtnStretch()->click();
  EXPECT_TRUE(dlg.View()->AutoFit());
  EXPECT_TRUE(dlg.BtnStretch()->isChecked());
  dlg.show();
  // Any key closes the dialog, so a plain letter is enough.
  QTest::keyClick(&dlg, Qt::Key_A);
  EXPECT_FALSE(dlg.isVisible());

  const QString text = base.MakeFile(QStringLiteral("text.png"), "kein Bild");
  try {
    // An unreadable format throws from the constructor, and the message names the path after the
    // fixed prefix.
    tDlgFullScreenImage failing(text, false);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Das Bildformat der Datei ") + text)) << e.Message().toStdString();
  }
  // The presenter is cleared so that the single message checked below is the one from
  // ShowFullScreen.
  testsupport::presenter().clear();
  // A missing file does not throw here. ShowFullScreen reports it through the presenter, joining a
  // heading and the cause with \r\n.
  tImageEnItem::CreateForFile(base.Path() + QStringLiteral("fehlt.png"))->ShowFullScreen();
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_EQ(testsupport::presenter().texts().front(),
            QStringLiteral("Fehler beim Anzeigen des Dialogs (Vollbildansicht).\r\nDatei kann nicht geöffnet werden."));
}

TEST(ClientImage, ResolvesFileSelectsAndDraws) {
  tMediaUiBase base;
  tClientImage logo;
  EXPECT_FALSE(logo.Exists());
  const QString png = WritePng(base, QStringLiteral("logo.png"));
  // The runner stands in for the open dialog; the check confirms the dialog starts in the media
  // base directory.
  SetOpenMediaDialogRunner([&](const tOpenMediaRequest& r) {
    EXPECT_EQ(r.InitialDirectory, base.Path());
    return png;
  });
  EXPECT_TRUE(logo.SelectFile());
  // An empty answer counts as a cancel: SelectFile returns false and the file chosen before stays.
  SetOpenMediaDialogRunner([](const tOpenMediaRequest&) { return QString(); });
  EXPECT_FALSE(logo.SelectFile());
  // The empty runner restores the normal dialog for later tests.
  SetOpenMediaDialogRunner({});
  EXPECT_EQ(logo.GetFileName(), png);
  EXPECT_TRUE(logo.Exists());
  auto calls = DrawInto(*logo.Item(), {0, 0, 500, 250});
  // A 500 x 250 target differs from the picture's size, so drawing goes through exactly one
  // stretch operation.
  EXPECT_EQ(CountOps(calls, QStringLiteral("StretchImage")), 1);
  QFile::remove(png);
  // GetFileName returns empty once the file is gone, so it depends on the file existing.
  EXPECT_EQ(logo.GetFileName(), QString());
  EXPECT_FALSE(logo.Exists());
  logo.SetFileName(png);
  logo.Clear();
  EXPECT_EQ(logo.Item()->GetFileName(), QString());
}

TEST(ImageEnViewer, NewFileReloadsThePictureAndTheMenuReachesTheView) {
  tMediaUiBase base;
  QWidget parent;
  parent.resize(300, 200);
  QMenu menu;
  auto item = tImageEnItem::CreateForFile(WritePng(base, QStringLiteral("eins.png"), 40, 20));
  MediaViewer(*item).SetParent(&parent);
  MediaViewer(*item).SetPopupMenu(&menu);
  item->SetVisible(true);
  ASSERT_NE(imageView(*item), nullptr) << item->GetErrorText().toStdString();
  EXPECT_EQ(imageView(*item)->PopupMenu, &menu);
  // Changing the file of a visible item reloads it in the existing view; 7 x 3 distinguishes it
  // from the first picture.
  item->SetFileName(WritePng(base, QStringLiteral("zwei.png"), 7, 3));
  ASSERT_NE(imageView(*item), nullptr);
  EXPECT_EQ(imageView(*item)->Image().size(), QSize(7, 3));
  // A file that is no picture: the control is freed and the error kept.
  item->SetFileName(base.MakeFile(QStringLiteral("kaputt.png"), "kein Bild"));
  EXPECT_EQ(imageView(*item), nullptr);
  EXPECT_EQ(item->GetErrorText(), QStringLiteral("Das Bildformat der Datei wird nicht unterstützt."));
}
