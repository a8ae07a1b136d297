/*
 * Tests that a PDF item loads and renders its document, exposes a page spin box and an optional
 * tool bar through its viewer's options menu, and opens a full-screen dialog. It also checks that
 * missing, damaged, truncated and password-protected files become the item's own error rather than
 * a shown message. tShownPDF creates the item for a file, shows a 300×300 parent, attaches the
 * item's viewer to it and makes the item visible. Its Control then yields the PDF control, or null
 * when loading failed. darkPixels confirms that a render put visible ink on the page.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPdfDocument>
#include <QTest>
#include <QTimer>
#include <QSpinBox>
#include <QToolBar>

#include "common/testsupport.h"
#include "media/pdfitem.h"
#include "media/ui/pdfviewer.h"
#include "mediafixtures.h"
#include "mediauisupport.h"

using mediafixtures::WaitUntil;
using mediasupport::tMediaUiBase;

namespace {

// Composites the render onto white before counting, because a fully transparent pixel has gray 0
// and a blank transparent page would otherwise count as all dark; a pixel counts when its gray
// level is below 64 of 255.
int darkPixels(const QImage& transparent) {
  QImage white(transparent.size(), QImage::Format_RGB32);
  white.fill(Qt::white);
  QPainter p(&white);
  p.drawImage(0, 0, transparent);
  p.end();
  int n = 0;
  for (int y = 0; y < white.height(); ++y)
    for (int x = 0; x < white.width(); ++x)
      if (qGray(white.pixel(x, y)) < 64) ++n;
  return n;
}

struct tShownPDF {
  explicit tShownPDF(const QString& file) : item(tPDFItem::CreateForFile(file)) {
    parent.resize(300, 300);
    parent.show();
    MediaViewer(*item).SetParent(&parent);
    item->SetVisible(true);
    // dynamic_cast leaves viewer null when the item's viewer is not a PDF viewer, and Control
    // passes that on as null.
    viewer = dynamic_cast<tPDFViewer*>(&MediaViewer(*item));
  }
  tPDFControl* Control() const { return viewer ? viewer->PDFControl() : nullptr; }
  QWidget parent;
  std::unique_ptr<tPDFItem> item;
  tPDFViewer* viewer = nullptr;
};

}  // namespace

TEST(PDFItem, ShowsTheDocumentWithTheToolbarByOption) {
  tMediaUiBase base;
  const QString file = base.Path() + QStringLiteral("zwei.pdf");
  mediafixtures::WritePdf(file, 2);
  tShownPDF shown(file);
  tPDFControl* c = shown.Control();
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(shown.item->GetError()) << shown.item->GetErrorText().toStdString();
  EXPECT_EQ(c->Document()->pageCount(), 2);
  // A 210×297 render of page 0 must hold more than 100 dark pixels, showing the page drew content
  // and not just a background.
  EXPECT_GT(darkPixels(c->Document()->render(0, QSize(210, 297))), 100);
  EXPECT_EQ(c->PageEdit()->maximum(), 2);
  // Disabled after the load (the media panel enables it when it takes the focus).
  EXPECT_FALSE(c->isEnabled());
  shown.item->FocusControl();
  EXPECT_TRUE(c->isEnabled());
  // The tool bar: off for a new item, on at once with option 10, which marks the item.
  EXPECT_FALSE(c->GetShowToolbar());
  EXPECT_FALSE(shown.item->IsModified());
  QMenu menu;
  shown.viewer->FillOptionsMenu(&menu);
  QStringList captions;
  for (QAction* a : menu.actions()) captions << a->text();
  EXPECT_EQ(captions, QStringList({QStringLiteral("Werzeugleiste"), QStringLiteral("Vollbild anzeigen...")}));
  menu.actions()[0]->trigger();
  EXPECT_TRUE(shown.item->GetOption(moToolbar));
  EXPECT_TRUE(c->GetShowToolbar());
  EXPECT_TRUE(c->ToolBar()->isVisible());
  EXPECT_TRUE(shown.item->IsModified());
  // UpdateOptionsMenu copies the item's current options back into the menu's check marks.
  shown.viewer->UpdateOptionsMenu(&menu, false);
  EXPECT_TRUE(menu.actions()[0]->isChecked());
}

TEST(PDFItem, FullScreenLoadsAfterItAppearsWithTheToolbar) {
  tMediaUiBase base;
  const QString file = base.Path() + QStringLiteral("zwei.pdf");
  mediafixtures::WritePdf(file, 2);
  auto item = tPDFItem::CreateForFile(file);
  bool checked = false;
  QTimer poll;
  // SetOption(moFullScreen) below runs the dialog modally and returns only when it closes, so the
  // checks run from this 20 ms poll inside the dialog's event loop; the poll waits until the
  // control is visible before it looks at the document.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dlg = dynamic_cast<tDlgFullScreenPDF*>(QApplication::activeModalWidget());
    if (!dlg || !dlg->PDFControl() || !dlg->PDFControl()->isVisible()) return;
    poll.stop();
    checked = true;
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Vollbildanzeige - ") + file);
    EXPECT_TRUE(dlg->PDFControl()->GetShowToolbar());
    EXPECT_EQ(dlg->PDFControl()->Document()->pageCount(), 2);
    dlg->resize(600, 500);  // a resize re-activates the control
    // Closing ends the modal loop and lets SetOption return to the test.
    dlg->close();
  });
  poll.start(20);
  QTimer safety;  // ends with the test, so it never closes a dialog of a later one
  safety.setSingleShot(true);
  safety.callOnTimeout([] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  // If the poll never matches within 30 s, the safety timer closes the dialog so SetOption still
  // returns and checked stays false, failing the test instead of hanging it.
  safety.start(30000);
  item->SetOption(moFullScreen, true);
  EXPECT_TRUE(checked);
}

TEST(PDFItem, MissingDamagedAndEncryptedFilesAreTheItemsError) {
  tMediaUiBase base;
  const QString damaged = base.Path() + QStringLiteral("kaputt.pdf");
  const QString cut = base.Path() + QStringLiteral("halb.pdf");
  const QString locked = base.Path() + QStringLiteral("geheim.pdf");
  mediafixtures::WriteBytes(damaged, mediafixtures::RandomBytes(4000));
  mediafixtures::WritePdf(cut, 1);
  {
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Cut to a third of its size, the file still begins as a PDF but lacks its end.
    f.resize(f.size() / 3);
  }
  mediafixtures::WriteEncryptedPdf(locked);
  // Cleared so that only this test's messages are counted by the final presenter checks.
  testsupport::presenter().clear();
  {
    tShownPDF missing(base.Path() + QStringLiteral("fehlt.pdf"));
    EXPECT_TRUE(missing.item->GetError());
    EXPECT_EQ(missing.item->GetErrorText(), QStringLiteral("Datei kann nicht geöffnet werden."));
    // A missing file gets its own fixed text instead of kPDFLoadError, and no control is created.
    EXPECT_EQ(missing.Control(), nullptr);
  }
  for (const QString& file : {damaged, cut, locked}) {
    SCOPED_TRACE(file.toStdString());
    tShownPDF shown(file);
    // An option set on a failed item is still recorded in Options, and the file name stays the one
    // given.
    shown.item->SetOption(moToolbar, true);
    EXPECT_TRUE(shown.item->GetError());
    EXPECT_TRUE(shown.item->GetErrorText().startsWith(kPDFLoadError));
    EXPECT_EQ(shown.Control(), nullptr);
    EXPECT_EQ(shown.item->GetFileName(), file);
    EXPECT_EQ(shown.item->Options, 1);
  }
  tShownPDF encrypted(locked);
  // For the protected file, the load error is followed by a carriage return and a line giving the
  // reason.
  EXPECT_EQ(encrypted.item->GetErrorText(), kPDFLoadError + QStringLiteral("\rDie Datei ist kennwortgeschützt."));
  EXPECT_TRUE(testsupport::presenter().shown().empty());
  // The full-screen window of a missing file reports it.
  auto none = tPDFItem::CreateForFile(QString());
  // An item with an empty file name reports its full-screen failure through the presenter instead
  // of storing it; the message joins a heading and the missing-file text with \r\n.
  none->ShowFullScreen();
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList({QStringLiteral("Fehler beim Anzeigen des Dialogs (Vollbildansicht).\r\nDatei kann nicht geöffnet werden.")}));
  testsupport::presenter().clear();
}
