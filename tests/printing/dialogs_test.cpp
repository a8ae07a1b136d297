// The print and preview dialogs, driven offscreen through their controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "base/stream/exceptions.h"
#include "printing/ui/dlgpreview.h"
#include "printing/ui/dlgprint.h"
#include "printing/printingcontainer.h"
#include "printingfixture.h"

namespace {

// Looks a child up by its object name. It uses EXPECT_NE because gtest's fatal assertions only
// work in functions that return void. A missing name is reported, and nullptr is returned.
template <class T>
T* Child(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Runs `act` on the next modal dialog once it is shown; a safety timer rejects it so that a
// test can never hang.
void OnNextModal(std::function<void(QDialog*)> act) {
  // Polls for up to 30 s of real time (a count of polls would run out early on a loaded
  // machine); the safety also waits 30 s, far longer than any test keeps a dialog open.
  const QDeadlineTimer deadline(30000);
  // The poll function lives in a shared_ptr held only by pending timer callbacks. The lambda keeps
  // just a weak_ptr to itself, because a strong one would form a cycle and the function would
  // never be freed.
  auto poll = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> self = poll;
  *poll = [act, deadline, self] {
    // activeModalWidget is the topmost modal window. qobject_cast yields nullptr for a modal
    // widget that is not a QDialog, and polling then goes on.
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dlg && dlg->isVisible()) {
      // QPointer turns null if the dialog is destroyed, so the safety timer never touches a
      // deleted object.
      QPointer<QDialog> guard(dlg);
      // act runs from a timer inside the dialog's event loop, so the code that opened the dialog
      // is still blocked in exec while act runs.
      act(dlg);
      QTimer::singleShot(30000, [guard] {
        if (guard && guard->isVisible()) guard->reject();
      });
      return;
    }
    // Once the deadline has passed, no further poll is scheduled and act never runs.
    if (!deadline.hasExpired())
      if (auto next = self.lock()) QTimer::singleShot(10, [next] { (*next)(); });
  };
  // A zero timer delays the first poll until the event loop runs, which is once the caller has
  // entered the dialog's exec. OnNextModal must therefore be called before the call that opens the
  // dialog.
  QTimer::singleShot(0, [poll] { (*poll)(); });
}

// Clicks a radio button or check box on its indicator.
void ClickIndicator(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }

void PressEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

class Dialogs : public PrintingTest {
 protected:
  // Every test starts at zoom 60. The refusal test relies on this to check that rejected entries
  // leave the zoom there.
  void SetUp() override {
    PrintingTest::SetUp();
    InstallPrintingDialogs();
    SetPreviewZoom(60);
  }
  // The hooks are global, so they are cleared after each test to keep one test's preview handler
  // from reaching the next test.
  void TearDown() override {
    SetPrintingPreviewHook(nullptr);
    SetPrintingPreviewDocumentHook(nullptr);
    PrintingTest::TearDown();
  }
};

}  // namespace

TEST_F(Dialogs, PrintDialogControlsFollowTheRangeChoice) {
  TDlgPrint dlg;
  dlg.SetPrinterName(QStringLiteral("Testdrucker"));
  dlg.show();
  dlg.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  auto* all = Child<QRadioButton>(&dlg, "RBtnAll");
  auto* page = Child<QRadioButton>(&dlg, "RBtnPage");
  auto* range = Child<QRadioButton>(&dlg, "RBtnRange");
  auto* edit = Child<QLineEdit>(&dlg, "EditRange");
  auto* reverse = Child<QCheckBox>(&dlg, "CBoxInvertOrder");
  auto* copies = Child<QSpinBox>(&dlg, "SEditCopies");
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Drucken"));
  EXPECT_EQ(range->text(), QStringLiteral("  &Seiten"));
  EXPECT_TRUE(all->isChecked());
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_TRUE(reverse->isEnabled());
  EXPECT_EQ(copies->value(), 1);
  EXPECT_EQ(copies->minimum(), 1);
  EXPECT_EQ(copies->maximum(), 99);
  // Options 0, 1 and 2 match the three radio buttons clicked below: all pages, the current page
  // and a page range.
  EXPECT_EQ(dlg.GetOption(), 0);

  ClickIndicator(page);
  EXPECT_EQ(dlg.GetOption(), 1);
  EXPECT_FALSE(reverse->isEnabled()) << "the current page has no order";
  EXPECT_FALSE(edit->isEnabled());

  ClickIndicator(range);
  EXPECT_EQ(dlg.GetOption(), 2);
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_TRUE(reverse->isEnabled());
  // Choosing a range moves the focus into the range edit.
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->palette().color(QPalette::Base), dlg.palette().color(QPalette::Base));
  ClickIndicator(all);
  // The edit's base colour follows its state: the dialog's base colour while enabled, and its
  // window colour once another choice disables it.
  EXPECT_EQ(edit->palette().color(QPalette::Base), dlg.palette().color(QPalette::Window));
}

TEST_F(Dialogs, PrintDialogHandsTheChoiceToThePrinting) {
  // Queued before RunPrintDialog, because that call blocks until the dialog closes.
  OnNextModal([](QDialog* dlg) {
    ClickIndicator(dlg->findChild<QRadioButton*>(QStringLiteral("RBtnRange")));
    QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("EditRange")), QStringLiteral("1-2;5"));
    dlg->findChild<QSpinBox*>(QStringLiteral("SEditCopies"))->setValue(3);
    ClickIndicator(dlg->findChild<QCheckBox*>(QStringLiteral("CBoxInvertOrder")));
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("BtnOk")), Qt::LeftButton);
  });
  tPrintDialogChoice choice;
  // True means OK was pressed. The choice then carries the option, range text, copies and order
  // entered in the dialog.
  ASSERT_TRUE(RunPrintDialog(QStringLiteral("Testdrucker"), choice));
  EXPECT_EQ(choice.Option, 2);
  EXPECT_EQ(choice.RangeText, QStringLiteral("1-2;5"));
  EXPECT_EQ(choice.Copies, 3);
  EXPECT_TRUE(choice.Reverse);

  OnNextModal([](QDialog* dlg) {
    EXPECT_EQ(dlg->findChild<QLabel*>(QStringLiteral("LblPrinter"))->text(), QStringLiteral("Drucker B"));
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("BtnCancel")), Qt::LeftButton);
  });
  tPrintDialogChoice cancelled;
  // Cancel returns false, and the printer name passed in shows in LblPrinter.
  EXPECT_FALSE(RunPrintDialog(QStringLiteral("Drucker B"), cancelled));
}

TEST_F(Dialogs, PreviewSizesThePaperByZoomAndScreen) {
  tPrintingContainer container;
  container.Insert(MakePrinting<TextDocument>(std::vector<int32_t>{1, 2, 3}));
  SetPreviewZoom(100);
  tDlgPreviewEx dlg(&container);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  // Each side is round(zoom × tenths of a millimetre / 254 × 96) + 5. 2100 gives 793.7, rounded to
  // 794, plus 5 = 799. 2970 gives 1122.5, rounded to 1123, plus 5 = 1128.
  EXPECT_EQ(dlg.PaintBox()->size(), QSize(799, 1128)) << "A4 at 100 % and 96 pixels per inch";
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Seitenvorschau"));
  // Margin mode 1: the page sits at the user's margins (20 mm = 76 pixels).
  EXPECT_EQ(dlg.PageRect().topLeft(), QPoint(76, 76));

  // The paint box shows the white paper with its shadow and the page's text.
  const QImage img = dlg.PaintBox()->grab().toImage();
  // The top-left corner is paper, and two pixels in from the right edge lies the shadow.
  EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(img.width() - 2, img.height() / 2), QColor(Qt::black));
  // Counts dark pixels in a band 30 to 60 pixels down and 30 to 200 pixels across from the page
  // origin, where the first page's text is expected.
  int dark = 0;
  for (int x = 76 + 30; x < 76 + 200; ++x)
    for (int y = 76 + 30; y < 76 + 60; ++y) dark += img.pixelColor(x, y).lightness() < 128;
  EXPECT_GT(dark, 20) << "\"Seite 1\" near (100, 100) of the page";
  // The count comes from the three pages of the document.
  EXPECT_EQ(Child<QLabel>(&dlg, "LblPageCount")->text(), QStringLiteral("(von 3)"));
  EXPECT_EQ(Child<QLineEdit>(&dlg, "EditPage")->text(), QStringLiteral("1"));
  EXPECT_EQ(Child<QLineEdit>(&dlg, "EditZoom")->text(), QStringLiteral("100"));
}

TEST_F(Dialogs, PreviewZoomSteps) {
  tPrintingContainer container;
  container.Insert(MakePrinting<TextDocument>(std::vector<int32_t>{1}));
  tDlgPreviewEx dlg(&container);
  struct Case {
    int from;
    bool in;
    int to;
  } cases[] = {{65, true, 70}, {65, false, 50}, {500, true, 500}, {10, false, 10}, {60, true, 70}};
  // Each case sets the zoom directly and takes one step. From 65 the step lands on 70 or 50, from
  // 60 it goes in to 70, and at the limits 500 and 10 the zoom stays where it is.
  for (const Case& c : cases) {
    SetPreviewZoom(c.from);
    c.in ? dlg.ZoomIn() : dlg.ZoomOut();
    EXPECT_EQ(dlg.Zoom(), c.to) << c.from << (c.in ? " in" : " out");
  }
  // The spin buttons and the number-pad keys zoom as well.
  SetPreviewZoom(60);
  // The spin button and the keypad minus take the same steps as ZoomIn and ZoomOut: 60 to 70, then
  // back to 60.
  QTest::mouseClick(Child<QToolButton>(&dlg, "BtnZoomUp"), Qt::LeftButton);
  EXPECT_EQ(dlg.Zoom(), 70);
  QTest::keyClick(&dlg, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(dlg.Zoom(), 60);
  // At 60 % the paper is round(0.6 × 2100 / 254 × 96) + 5 = 476 + 5 = 481 pixels wide.
  EXPECT_EQ(dlg.PaintBox()->width(), qRound(0.6 * 2100 / 254.0 * 96) + 5);
}

TEST_F(Dialogs, PreviewRefusesInvalidZoomAndPageEntries) {
  tPrintingContainer container;
  container.Insert(MakePrinting<TextDocument>(std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
  tDlgPreviewEx dlg(&container);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  auto* zoom = Child<QLineEdit>(&dlg, "EditZoom");
  auto* page = Child<QLineEdit>(&dlg, "EditPage");

  struct Case {
    QLineEdit* edit;
    const char* text;
    const char* message;
  } cases[] = {
      {zoom, "501", "Ungültiger Zoomfaktor. Erlaubt sind die Werte\r10 bis 500."},
      {zoom, "5", "Ungültiger Zoomfaktor. Erlaubt sind die Werte\r10 bis 500."},
      {zoom, "abc", "Keine gültige Zahl (Eingabe: abc)."},
      {page, "8", "Ungültige Seitenzahl.\rErlaubt sind die Seiten 1 bis 7."},
      {page, "0", "Ungültige Seitenzahl.\rErlaubt sind die Seiten 1 bis 7."},
      {page, "x", "Keine gültige Zahl (Eingabe: x)."},
  };
  // The presenter is cleared first so that first() is this entry's message. Every refused entry
  // must leave zoom 60 and page 1, and must reset both edits to those values.
  for (const Case& c : cases) {
    testsupport::presenter().clear();
    c.edit->setFocus();
    c.edit->setText(QString::fromLatin1(c.text));
    PressEnter(c.edit);
    ASSERT_FALSE(testsupport::presenter().texts().isEmpty()) << c.text;
    EXPECT_EQ(testsupport::presenter().texts().first(), QString::fromUtf8(c.message));
    EXPECT_EQ(dlg.Zoom(), 60) << c.text;
    EXPECT_EQ(dlg.CurrentPage, 1) << c.text;
    EXPECT_EQ(zoom->text(), QStringLiteral("60"));
    EXPECT_EQ(page->text(), QStringLiteral("1"));
  }
  // Valid entries are taken without any message: zoom 120 lies within 10 to 500, and page 4 within
  // 1 to 7.
  testsupport::presenter().clear();
  zoom->setFocus();
  zoom->setText(QStringLiteral("120"));
  PressEnter(zoom);
  EXPECT_EQ(dlg.Zoom(), 120);
  page->setFocus();
  page->setText(QStringLiteral("4"));
  PressEnter(page);
  EXPECT_EQ(dlg.CurrentPage, 4);
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());
}

TEST_F(Dialogs, PreviewPagesWithKeysWheelAndSpinButtons) {
  tPrintingContainer container;
  container.Insert(MakePrinting<TextDocument>(std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
  tDlgPreviewEx dlg(&container);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  // End and Home jump to the last and first page. PageDown and PageUp stop at the ends instead of
  // wrapping.
  QTest::keyClick(&dlg, Qt::Key_End);
  EXPECT_EQ(dlg.CurrentPage, 7);
  QTest::keyClick(&dlg, Qt::Key_PageDown);
  EXPECT_EQ(dlg.CurrentPage, 7) << "no page after the last";
  QTest::keyClick(&dlg, Qt::Key_PageUp);
  EXPECT_EQ(dlg.CurrentPage, 6);
  QTest::keyClick(&dlg, Qt::Key_Home);
  EXPECT_EQ(dlg.CurrentPage, 1);
  QTest::keyClick(&dlg, Qt::Key_PageUp);
  EXPECT_EQ(dlg.CurrentPage, 1);
  QTest::mouseClick(Child<QToolButton>(&dlg, "BtnPageUp"), Qt::LeftButton);
  EXPECT_EQ(dlg.CurrentPage, 2);
  QTest::mouseClick(Child<QToolButton>(&dlg, "BtnPageDown"), Qt::LeftButton);
  EXPECT_EQ(dlg.CurrentPage, 1);

  // Sends a wheel event straight to the scroll area's viewport, where the preview handles it. dy
  // is the angle delta, 120 per notch.
  auto wheel = [&](int dy, Qt::KeyboardModifiers mods) {
    QWidget* vp = dlg.ScrollBox()->viewport();
    QWheelEvent ev(QPointF(50, 50), vp->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, dy), Qt::NoButton,
                   mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &ev);
  };
  // Wheeling down (negative dy) turns to the next page and wheeling up turns back. With Ctrl the
  // wheel zooms instead, one step up for a positive dy, and the page stays the same.
  wheel(-120, Qt::NoModifier);
  EXPECT_EQ(dlg.CurrentPage, 2);
  wheel(120, Qt::NoModifier);
  EXPECT_EQ(dlg.CurrentPage, 1);
  wheel(120, Qt::ControlModifier);
  EXPECT_EQ(dlg.Zoom(), 70);
  wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(dlg.Zoom(), 60);
  EXPECT_EQ(dlg.CurrentPage, 1);

  // Arrow keys scroll by 15 pixels when the page is larger than the window.
  SetPreviewZoom(200);
  // ZoomIn makes the dialog lay out the larger paper. processEvents then lets the scroll area
  // update its scroll bar range.
  dlg.ZoomIn();
  QApplication::processEvents();
  auto* vs = dlg.ScrollBox()->verticalScrollBar();
  // More than two steps of room, so a single arrow press is not cut off by the maximum.
  ASSERT_GT(vs->maximum(), 30);
  QTest::keyClick(&dlg, Qt::Key_Down);
  EXPECT_EQ(vs->value(), 15);
}

TEST_F(Dialogs, PrintingFromThePreviewClosesIt) {
  tPrintingContainer container;
  container.Insert(MakePrinting<TextDocument>(std::vector<int32_t>{1, 2}));
  bool previewStillOpen = false;
  // Both print dialogs open from clicks inside this callback, so each inner OnNextModal is queued
  // before its click. The click then blocks in the print dialog's exec until the inner callback
  // closes it.
  OnNextModal([&](QDialog* preview) {
    // First the print dialog is cancelled: the preview stays.
    OnNextModal([](QDialog* print) {
      QTest::mouseClick(print->findChild<QPushButton*>(QStringLiteral("BtnCancel")), Qt::LeftButton);
    });
    QTest::mouseClick(preview->findChild<QToolButton*>(QStringLiteral("BtnPrint")), Qt::LeftButton);
    // Read after the cancelled print dialog has returned, and before the second print closes the
    // preview.
    previewStillOpen = preview->isVisible();
    // Then it is confirmed: the pages are printed and the preview closes.
    OnNextModal([](QDialog* print) {
      QTest::mouseClick(print->findChild<QPushButton*>(QStringLiteral("BtnOk")), Qt::LeftButton);
    });
    QTest::mouseClick(preview->findChild<QToolButton*>(QStringLiteral("BtnPrint")), Qt::LeftButton);
  });
  // Preview returns true because printing was started from it, and both pages reach the device.
  EXPECT_TRUE(container.Preview());
  EXPECT_TRUE(previewStillOpen);
  EXPECT_TRUE(container.Printed);
  EXPECT_EQ(device->PageImages.size(), 2u);
}

TEST_F(Dialogs, ClosingThePreviewAndTheEntryRoutines) {
  auto doc = MakePrinting<TextDocument>(std::vector<int32_t>{1});
  // Close ends the preview without printing, so Preview returns false.
  OnNextModal([](QDialog* preview) {
    QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("BtnClose")), Qt::LeftButton);
  });
  EXPECT_FALSE(doc->Preview());
  EXPECT_EQ(doc->GetPageCount(), 1) << "the document stays with its owner";

  tPrintingContainer empty;
  // A container with no pages opens no preview: PrintingPreview shows a message and returns false.
  EXPECT_FALSE(PrintingPreview(&empty));
  EXPECT_EQ(testsupport::presenter().texts().value(0), QStringLiteral("Es sind keine Seiten zum Anzeigen vorhanden."));

  // Each entry point must throw for a null object. ADD_FAILURE marks the case where a call returns
  // normally.
  for (const std::function<void()>& f : std::vector<std::function<void()>>{
           [] { PrintingPreview(nullptr); }, [] { PrintingPreviewDocument(nullptr); },
           [] { tDlgPreviewEx dlg(nullptr); }}) {
    try {
      f();
      ADD_FAILURE();
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültige Druckobjektinstanz."))) << e.Message().toStdString();
    }
  }
}

TEST_F(Dialogs, PrinterSetupFromThePreviewLaysTheDocumentsOutAgain) {
  tPrintingContainer container;
  auto owned = MakePrinting<TextDocument>(std::vector<int32_t>{1, 2, 3});
  TextDocument* doc = owned.get();
  container.Insert(std::move(owned));
  int setups = 0;
  // The hook replaces the setup dialog, and returning true reports it as accepted. The preview
  // then calls OnRefresh, which lays the document out once more.
  SetPrinterSetupDialogHook([&](tExtendedPrinter&, bool margins, bool printerButton) {
    EXPECT_TRUE(margins);
    EXPECT_TRUE(printerButton);
    ++setups;
    return true;
  });
  tDlgPreviewEx dlg(&container);
  dlg.OnRefresh = [&] { container.Refresh(); };
  dlg.CurrentPage = 3;
  const int before = doc->layouts;
  QTest::mouseClick(Child<QToolButton>(&dlg, "BtnPrnSetup"), Qt::LeftButton);
  // Removed right after the click, so no later dialog in the run goes through this handler.
  SetPrinterSetupDialogHook(nullptr);
  EXPECT_EQ(setups, 1);
  EXPECT_EQ(doc->layouts, before + 1);
  // The current page survives the new layout.
  EXPECT_EQ(dlg.CurrentPage, 3);
}

TEST_F(Dialogs, PreviewWarnsWhenThePaperDiffersFromThePrinter) {
  tPrintingContainer container;
  container.Insert(MakePrinting<TextDocument>(std::vector<int32_t>{1}));
  {
    // This first preview lives in its own scope and is gone before the device's paper changes. The
    // paper check happens while the dialog is being constructed.
    tDlgPreviewEx dlg(&container);
    EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << "A4 on A4";
  }
  // The layout stays A4 while the device reports A3, so the next preview shows exactly one
  // warning.
  device->SizeId = QPageSize::A3;
  tDlgPreviewEx dlg(&container);
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_EQ(testsupport::presenter().texts().first(),
            QStringLiteral("Das Papierformat stimmt nicht mit den aktuellen Druckereinstellungen überein. Dies kann "
                           "zu Problemen bei der Druckaufbereitung führen."));
}
