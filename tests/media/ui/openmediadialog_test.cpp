/*
 * Tests the media open dialog's preview pane and the per-user storage of its preview check box.
 * Each test first builds a tDialogBase, which registers the image, WMP and PDF item units and
 * routes the application's settings file to a temporary INI for a user name held in the fixture.
 * The preview test writes a picture, a one-page PDF and a file of random bytes. It then drives the
 * dialog by emitting currentChanged or calling UpdatePreview directly, and checks the resulting
 * item type, info label text and presenter messages. The per-user test changes user.name between
 * dialogs to switch whose stored setting is read.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>

#include "base/settings/breloxinifile.h"
#include "common/testsupport.h"
#include "media/imageenitem.h"
#include "media/pdfitem.h"
#include "media/ui/mediaviewer.h"
#include "media/ui/openmediadialog.h"
#include "media/wmpitem.h"
#include "mediafixtures.h"
#include "mediauisupport.h"

using mediasupport::tMediaUiBase;
using mediasupport::WritePng;

namespace {

// Settings user list whose current user name is a plain field, so a test switches users just by
// assigning name before the next dialog is made.
struct tUser : tIniUserList {
  QString name;
  QString GetCurrentUserName() const override { return name; }
};

struct tDialogBase : tMediaUiBase {
  tDialogBase() {
    InitImageEnItemUnit();
    InitWMPItemUnit();
    InitPDFItemUnit();
    // The INI lives in a fresh temporary directory, so each test starts with no stored preview
    // state.
    ini = settingsDir.path() + QStringLiteral("/TEST.INI");
    user.name = QStringLiteral("Anna");
    // Every settings file the application asks for is made anew from &user and ini, so a change to
    // user.name takes effect for the next file made.
    SetAppIniFileFactory([this] { return std::make_unique<tBreloxIniFile>(&user, ini); });
    // Cleared here and in the destructor so that presenter messages left by another test can
    // neither satisfy nor spoil this test's checks.
    testsupport::presenter().clear();
  }
  ~tDialogBase() {
    // The factory captures this, so it is reset before the fixture's members go away.
    SetAppIniFileFactory({});
    testsupport::presenter().clear();
  }
  QTemporaryDir settingsDir;
  QString ini;
  tUser user;
};

}  // namespace

TEST(OpenMediaDialog, PreviewFollowsTheSelection) {
  tDialogBase b;
  const QString picture = WritePng(b, QStringLiteral("bild.png"));
  const QString pdf = b.Path() + QStringLiteral("dok.pdf");
  mediafixtures::WritePdf(pdf, 1);
  const QString bad = b.Path() + QStringLiteral("kaputt.wav");
  // 2000 random bytes under a .wav name give a file that exists and has a media extension but
  // cannot be displayed, which drives the display-error branch below.
  mediafixtures::WriteBytes(bad, mediafixtures::RandomBytes(2000));
  tOpenMediaDialog dlg;
  dlg.setDirectory(b.Path());
  dlg.show();
  // Vorschau is off by default.
  EXPECT_FALSE(dlg.PreviewCheck->isChecked());
  EXPECT_EQ(dlg.InfoLabel->text(), QStringLiteral("(Vorschau deaktiviert)"));
  dlg.PreviewCheck->click();
  // Switching the preview on with nothing selected yet gives the invalid-selection text rather
  // than an empty label.
  EXPECT_EQ(dlg.InfoLabel->text(), QStringLiteral("(ungültige Auswahl)"));
  // The dialog reports the user's selection through currentChanged.
  emit dlg.currentChanged(picture);
  ASSERT_NE(dynamic_cast<tImageEnItem*>(dlg.PreviewItem()), nullptr);
  EXPECT_EQ(dlg.InfoLabel->text(), QString());
  EXPECT_TRUE(dlg.PreviewItem()->IsVisible());
  // The viewer's control is parented to the dialog's preview area.
  EXPECT_EQ(MediaViewer(*dlg.PreviewItem()).Control()->parentWidget(), dlg.PreviewArea);
  emit dlg.currentChanged(pdf);
  ASSERT_NE(dynamic_cast<tPDFItem*>(dlg.PreviewItem()), nullptr);
  EXPECT_TRUE(dlg.PreviewItem()->IsVisible());
  dlg.UpdatePreview(b.Path());  // a folder
  EXPECT_EQ(dlg.InfoLabel->text(), QStringLiteral("(ungültige Auswahl)"));
  EXPECT_EQ(dlg.PreviewItem(), nullptr);
  // A missing file counts as an invalid selection, not as a display error.
  dlg.UpdatePreview(b.Path() + QStringLiteral("fehlt.png"));
  EXPECT_EQ(dlg.InfoLabel->text(), QStringLiteral("(ungültige Auswahl)"));
  dlg.UpdatePreview(bad);
  EXPECT_EQ(dlg.InfoLabel->text(), QStringLiteral("(Anzeige nicht möglich)"));
  // Only the unreadable file reaches the presenter, and with exactly one message; the folder and
  // the missing file report through the label alone.
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_TRUE(testsupport::presenter().texts()[0].startsWith(QStringLiteral("Fehler bei der Anzeige.\r")));
  EXPECT_EQ(dlg.PreviewItem(), nullptr);
  dlg.PreviewCheck->click();
  EXPECT_EQ(dlg.InfoLabel->text(), QStringLiteral("(Vorschau deaktiviert)"));
  emit dlg.currentChanged(picture);
  // With the preview off, a new selection creates no item, but it is remembered for when the
  // preview is switched back on.
  EXPECT_EQ(dlg.PreviewItem(), nullptr);
  dlg.PreviewCheck->click();  // on again: the selected file is shown
  EXPECT_NE(dynamic_cast<tImageEnItem*>(dlg.PreviewItem()), nullptr);
  dlg.reject();
  // Rejecting the dialog releases the preview item.
  EXPECT_EQ(dlg.PreviewItem(), nullptr);
}

TEST(OpenMediaDialog, VorschauIsKeptPerUser) {
  tDialogBase b;
  {
    tOpenMediaDialog dlg;
    dlg.show();
    dlg.PreviewCheck->setChecked(true);
    dlg.reject();
  }
  // Another user starts with the default state, off, and switching back restores the first user's
  // stored check.
  b.user.name = QStringLiteral("Bert");
  {
    tOpenMediaDialog dlg;
    dlg.show();
    EXPECT_FALSE(dlg.PreviewCheck->isChecked());
    dlg.reject();
  }
  b.user.name = QStringLiteral("Anna");
  tOpenMediaDialog dlg;
  dlg.show();
  EXPECT_TRUE(dlg.PreviewCheck->isChecked());
  dlg.reject();
  EXPECT_TRUE(testsupport::presenter().shown().empty());
}
