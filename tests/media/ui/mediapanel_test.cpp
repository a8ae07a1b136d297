/*
 * Tests TMediaPanel, which shows a tMediaItems list as tabs with one viewer per item and a popup
 * menu of entries tagged 101 to 107. The tests cover its captions for a missing list, an empty
 * list, errors and unshowable items, and what the menu does. From the checks, 101 inserts, 102
 * renames, 103 deletes and 104 is the options submenu. The fixture registers all four media item
 * units and shows the panel. Modal questions are answered ahead of time through the test
 * presenter's queue, the open-media runner or a polling timer for the in-place editor. Each test
 * checks both the list's state and the OnChanged calls.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "common/testsupport.h"
#include "frame/ui/dlginplaceedit.h"
#include "media/dmpitem.h"
#include "media/imageenitem.h"
#include "media/pdfitem.h"
#include "media/ui/mediapanel.h"
#include "media/ui/mediaviewer.h"
#include "media/ui/pdfviewer.h"
#include "media/wmpitem.h"
#include "mediafixtures.h"
#include "mediauisupport.h"

using mediasupport::tMediaUiBase;
using mediasupport::tTestKindItem;
using mediasupport::WritePng;

namespace {

struct tPanelBase : tMediaUiBase {
  // Each item unit is initialised so that files map to their image, media player, PDF and DMP item
  // kinds.
  tPanelBase() {
    InitImageEnItemUnit();
    InitWMPItemUnit();
    InitPDFItemUnit();
    InitDMPItemUnit();
    panel.resize(320, 260);
    panel.show();
    // The presenter is cleared so each test sees only its own messages.
    testsupport::presenter().clear();
  }
  ~tPanelBase() {
    // The dialog runner and presenter are reset on destruction so a replaced runner cannot leak
    // into the next test.
    SetOpenMediaDialogRunner({});
    testsupport::presenter().clear();
  }
  QWidget* viewerOf(tMediaItem* item) { return MediaViewer(*item).Control(); }
  QStringList tabs() const {
    QStringList t;
    for (int i = 0; i < panel.TabControl->count(); ++i) t << panel.TabControl->tabText(i);
    return t;
  }
  QMap<int, bool> enabledEntries() {
    // PopupMenuPopup is called first because it updates the entries' enabled states for the
    // current list and item.
    panel.PopupMenuPopup();
    QMap<int, bool> m;
    for (int tag = 101; tag <= 107; ++tag) m[tag] = panel.MenuEntry(tag)->isEnabled();
    return m;
  }
  TMediaPanel panel;
};

// Answers the in-place editor (found once it runs modally) with `text`, or cancels it.
void answerInPlaceEdit(QString* seen, const QString& text, bool confirm) {
  // The editor runs modally and blocks the trigger call, so the answer must come from a timer.
  // Every 10 ms it checks for an active tDlgInPlaceEdit and, once one is found, stops and deletes
  // itself. seen must outlive the dialog.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, timer, [=] {
    auto* dlg = dynamic_cast<tDlgInPlaceEdit*>(QApplication::activeModalWidget());
    if (!dlg) return;
    timer->stop();
    timer->deleteLater();
    *seen = dlg->EditInput->text();
    dlg->EditInput->setText(text);
    if (confirm) dlg->accept();
    else dlg->reject();
  });
  timer->start(10);
}

}  // namespace

TEST(MediaPanel, CaptionsWithoutListEmptyListAndError) {
  tPanelBase b;
  // Without a list, the panel shows a caption instead of tabs and counts as unmodified.
  EXPECT_EQ(b.panel.Caption(), QStringLiteral("(keine Einträge)"));
  EXPECT_FALSE(b.panel.TabControl->isVisible());
  EXPECT_FALSE(b.panel.GetModified());
  tMediaItems empty;
  b.panel.SetMediaItems(&empty);
  EXPECT_EQ(b.panel.Caption(), QStringLiteral("(keine Einträge)"));
  EXPECT_FALSE(b.panel.TabControl->isVisible());
  const auto e = b.enabledEntries();
  // With an empty list only insert is offered; every entry that needs an item stays disabled.
  EXPECT_TRUE(e[101]);
  for (int tag = 102; tag <= 107; ++tag) EXPECT_FALSE(e[tag]) << tag;

  tMediaItems list;
  // From the delete prompt in a later test, true appears to make the added item current.
  list.Add(b.MakeFile(QStringLiteral("notiz.txt")), true);
  b.panel.SetMediaItems(&list);
  EXPECT_TRUE(b.panel.TabControl->isVisible());
  b.panel.SetError(QStringLiteral("Feld ungültig"));
  EXPECT_EQ(b.panel.Caption(), QString());  // the error shows only with ShowError
  b.panel.SetShowError(true);
  // Only while ShowError is on does the error become the caption, and it also hides the tabs and
  // the current item's viewer. Turning it off restores both.
  EXPECT_EQ(b.panel.Caption(), QStringLiteral("(Feld ungültig)"));
  EXPECT_FALSE(b.panel.TabControl->isVisible());
  EXPECT_FALSE(list.GetCurrentItem()->IsVisible());
  b.panel.SetShowError(false);
  EXPECT_TRUE(b.panel.TabControl->isVisible());
  EXPECT_TRUE(list.GetCurrentItem()->IsVisible());
  // A null list returns the panel to its no-entries caption.
  b.panel.SetMediaItems(nullptr);
  EXPECT_EQ(b.panel.Caption(), QStringLiteral("(keine Einträge)"));
}

TEST(MediaPanel, TabsViewersAndTheSameListAgain) {
  tPanelBase b;
  tMediaItems list;
  tMediaItem* note = list.Add(b.MakeFile(QStringLiteral("notiz.txt")), false);
  tMediaItem* picture = list.Add(WritePng(b, QStringLiteral("bild.png")), false);
  list.SetCurrentIndex(0);
  b.panel.SetMediaItems(&list);
  // Tab texts are the file names without their extensions.
  EXPECT_EQ(b.tabs(), QStringList({QStringLiteral("notiz"), QStringLiteral("bild")}));
  ASSERT_NE(b.viewerOf(note), nullptr);
  EXPECT_TRUE(note->IsVisible());
  EXPECT_EQ(b.viewerOf(note)->geometry(), b.panel.GetItemRect());
  // Viewers fill the item rectangle, which starts 26 pixels below the top of the contents
  // rectangle, under the tab bar.
  EXPECT_EQ(b.panel.GetItemRect().top(), b.panel.contentsRect().top() + 26);
  EXPECT_EQ(MediaViewer(*note).GetPopupMenu(), b.panel.PopupMenu);
  // The default kind has no options: Optionen stays disabled.
  auto e = b.enabledEntries();
  EXPECT_FALSE(e[104]);
  for (int tag : {101, 102, 103, 105, 106, 107}) EXPECT_TRUE(e[tag]) << tag;

  // A tab change hides the previous viewer and makes the other current.
  b.panel.TabControl->setCurrentIndex(1);
  EXPECT_FALSE(note->IsVisible());
  EXPECT_TRUE(picture->IsVisible());
  // Changing the tab also moves the list's current index.
  EXPECT_EQ(list.GetCurrentIndex(), 1);
  EXPECT_TRUE(b.panel.TabControl->isEnabled());
  e = b.enabledEntries();
  EXPECT_TRUE(e[104]);
  QStringList options;
  for (QAction* a : b.panel.OptionsMenu->actions()) options << a->text();
  EXPECT_EQ(options, QStringList({QStringLiteral("Größe anpassen"), QStringLiteral("Vollbild anzeigen...")}));
  emit b.panel.OptionsMenu->aboutToShow();
  // aboutToShow refreshes the options, so the fit entry appears checked for a picture that fits by
  // default.
  EXPECT_TRUE(b.panel.OptionsMenu->actions()[0]->isChecked());

  // ReadOnly forbids insert, rename and delete only.
  b.panel.ReadOnly = true;
  e = b.enabledEntries();
  for (int tag : {101, 102, 103}) EXPECT_FALSE(e[tag]) << tag;
  for (int tag : {104, 105, 106, 107}) EXPECT_TRUE(e[tag]) << tag;

  // The same list again: no rebuild.
  b.panel.TabControl->setTabText(0, QStringLiteral("unverändert"));
  b.panel.SetMediaItems(&list);
  EXPECT_EQ(b.panel.TabControl->tabText(0), QStringLiteral("unverändert"));
  // SetModified passes through to the list, and GetModified reads it back.
  b.panel.SetModified(true);
  EXPECT_TRUE(list.IsModified());
  EXPECT_TRUE(b.panel.GetModified());
}

TEST(MediaPanel, DeleteAsksAndLeavesNoCurrentItem) {
  tPanelBase b;
  tMediaItems list;
  list.Add(b.MakeFile(QStringLiteral("eins.txt")), false);
  list.Add(b.MakeFile(QStringLiteral("zwei.txt")), true);
  b.panel.SetMediaItems(&list);
  int changed = 0;
  b.panel.OnChanged = [&](TMediaPanel* sender) {
    EXPECT_EQ(sender, &b.panel);
    ++changed;
  };
  // The presenter answers the first question with No, so nothing is deleted and OnChanged stays
  // silent.
  testsupport::presenter().enqueue(platform::mrNo);
  b.panel.MenuEntry(103)->trigger();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(changed, 0);
  testsupport::presenter().enqueue(platform::mrYes);
  b.panel.MenuEntry(103)->trigger();
  // Both attempts put the same question, naming the current item zwei.
  EXPECT_EQ(testsupport::presenter().texts(), QStringList({QStringLiteral("Eintrag zwei wirklich löschen?"),
                                                           QStringLiteral("Eintrag zwei wirklich löschen?")}));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(b.tabs(), QStringList({QStringLiteral("eins")}));
  // Deleting the current item leaves no item current, and the caption says so.
  EXPECT_EQ(b.panel.Caption(), QStringLiteral("(kein Eintrag ausgewählt)"));
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(list.IsModified());
  // No current item: the first tab is chosen by a click although the bar shows it selected.
  emit b.panel.TabControl->tabBarClicked(0);
  EXPECT_EQ(list.GetCurrentIndex(), 0);
  EXPECT_EQ(b.panel.Caption(), QString());
}

TEST(MediaPanel, RenameEditsInPlaceAndMarksTheList) {
  tPanelBase b;
  tMediaItems list;
  tMediaItem* item = list.Add(b.MakeFile(QStringLiteral("eins.txt")), true);
  item->SetText(QString());
  b.panel.SetMediaItems(&list);
  // Modified is cleared after the list is attached so that only the rename counts.
  list.ClearModified();
  int changed = 0;
  b.panel.OnChanged = [&](TMediaPanel*) { ++changed; };
  QString seen;
  answerInPlaceEdit(&seen, QStringLiteral("Zeichnung"), false);
  b.panel.MenuEntry(102)->trigger();
  // An empty item text opens the editor as "(leer)".
  EXPECT_EQ(seen, QStringLiteral("(leer)"));
  EXPECT_EQ(item->GetText(), QStringLiteral("(leer)"));
  // A cancelled edit neither calls OnChanged nor marks the list.
  EXPECT_EQ(changed, 0);
  EXPECT_FALSE(list.IsModified());
  answerInPlaceEdit(&seen, QStringLiteral("Zeichnung"), true);
  // RenameItem does the same as menu entry 102.
  b.panel.RenameItem();
  EXPECT_EQ(item->GetText(), QStringLiteral("Zeichnung"));
  EXPECT_EQ(b.tabs(), QStringList({QStringLiteral("Zeichnung")}));
  EXPECT_EQ(changed, 1);
  // A holder that stores only modified lists keeps the new name.
  EXPECT_TRUE(list.IsModified());
  EXPECT_TRUE(b.panel.GetModified());
}

TEST(MediaPanel, InsertAddsATabOrReportsTheFailure) {
  tPanelBase b;
  tMediaItems list;
  tMediaItem* first = list.Add(b.MakeFile(QStringLiteral("eins.txt")), true);
  b.panel.SetMediaItems(&list);
  int changed = 0;
  b.panel.OnChanged = [&](TMediaPanel*) { ++changed; };
  const QString picture = WritePng(b, QStringLiteral("bild.png"));
  QString filter;
  SetOpenMediaDialogRunner([&](const tOpenMediaRequest& r) {
    filter = r.Filter;
    return picture;
  });
  b.panel.MenuEntry(101)->trigger();
  // The dialog filter lists every registered kind in "description (*.EXT)|*.EXT" form.
  EXPECT_TRUE(filter.contains(QStringLiteral("Adobe Acrobat Document (*.PDF)|*.PDF")));
  EXPECT_TRUE(filter.contains(QStringLiteral("Videodatei (*.AVI;*.MOV;*.WMV)")));
  ASSERT_EQ(list.Count(), 2);
  // The new item is appended and made current; its tab is selected and the previous viewer hidden.
  EXPECT_EQ(list.GetCurrentIndex(), 1);
  EXPECT_EQ(b.panel.TabControl->currentIndex(), 1);
  EXPECT_EQ(b.tabs(), QStringList({QStringLiteral("eins"), QStringLiteral("bild")}));
  EXPECT_FALSE(first->IsVisible());
  EXPECT_TRUE(list.ItemAt(1)->IsVisible());
  EXPECT_EQ(changed, 1);
  // The runner throws, so the panel shows "Fehler beim Einfügen." joined with the cause, leaves
  // the list and tab as they were, and does not call OnChanged.
  SetOpenMediaDialogRunner([](const tOpenMediaRequest&) -> QString { throw Exception(QStringLiteral("Kein Zugriff.")); });
  b.panel.InsertItem();
  EXPECT_EQ(testsupport::presenter().texts(), QStringList({QStringLiteral("Fehler beim Einfügen.\r\nKein Zugriff.")}));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(b.panel.TabControl->currentIndex(), 1);
  EXPECT_EQ(changed, 1);
}

TEST(MediaPanel, ItemsThatCannotBeShownAndADestroyedList) {
  tPanelBase b;
  // The tst extension is registered to tTestKindItem, a kind for which the panel reports that no
  // control is available.
  RegisterMediaFileType({QStringLiteral("tst")}, QStringLiteral("Testdatei"), MediaClassOf<tTestKindItem>());
  const QString bad = b.Path() + QStringLiteral("kaputt.wav");
  // 3000 random bytes under a .wav name give a file that the media player kind fails to show.
  mediafixtures::WriteBytes(bad, mediafixtures::RandomBytes(3000));
  auto list = std::make_unique<tMediaItems>();
  list->Add(bad, true);
  list->Add(b.MakeFile(QStringLiteral("x.tst")), false);
  b.panel.SetMediaItems(list.get());
  EXPECT_EQ(b.panel.Caption(), QStringLiteral("(Anzeige nicht möglich)"));
  EXPECT_TRUE(list->ItemAt(0)->GetError());
  EXPECT_NE(dynamic_cast<tWMPItem*>(list->ItemAt(0)), nullptr);  // keeps its kind
  b.panel.TabControl->setCurrentIndex(1);
  EXPECT_EQ(b.panel.Caption(), QStringLiteral("(kein Steuerelement für Eintrag verfügbar)"));
  // Destroying the list while it is attached makes the panel drop it. Unlike the empty-list case,
  // insert is then disabled too.
  list.reset();
  EXPECT_EQ(b.panel.Caption(), QStringLiteral("(keine Einträge)"));
  EXPECT_EQ(b.panel.TabControl->count(), 0);
  EXPECT_EQ(b.panel.GetMediaItems(), nullptr);
  EXPECT_FALSE(b.enabledEntries()[101]);
}

TEST(MediaPanel, PdfViewerIsEnabledWhenThePanelTakesTheFocus) {
  tPanelBase b;
  const QString file = b.Path() + QStringLiteral("dok.pdf");
  mediafixtures::WritePdf(file, 1);
  QWidget other;
  other.setFocusPolicy(Qt::StrongFocus);
  tMediaItems list;
  tMediaItem* item = list.Add(file, true);
  b.panel.SetMediaItems(&list);
  auto* control = dynamic_cast<tPDFControl*>(MediaViewer(*item).Control());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->geometry(), b.panel.GetItemRect());
  // The PDF control starts disabled and is enabled only once the panel's tab control has the focus
  // in an active window.
  EXPECT_FALSE(control->isEnabled());
  QApplication::setActiveWindow(&b.panel);
  b.panel.TabControl->setFocus();
  // Focus changes arrive as events, so they are processed before the control is checked.
  QApplication::processEvents();
  EXPECT_TRUE(control->isEnabled());
}

TEST(MediaPanel, ListWithEveryKindShowsEachViewer) {
  tPanelBase b;
  const QString wav = b.Path() + QStringLiteral("ton.wav");
  const QString avi = b.Path() + QStringLiteral("film.avi");
  const QString pdf = b.Path() + QStringLiteral("dok.pdf");
  mediafixtures::WriteWav(wav, 500);
  mediafixtures::WriteMjpegAvi(avi, 4);
  mediafixtures::WritePdf(pdf, 1);
  tMediaItems list;
  for (const QString& f : {WritePng(b, QStringLiteral("bild.png")), wav, pdf, avi, b.MakeFile(QStringLiteral("n.txt"))})
    list.Add(f, false);
  list.SetCurrentIndex(0);
  b.panel.SetMediaItems(&list);
  for (int i = 0; i < list.Count(); ++i) {
    SCOPED_TRACE(i);
    // Each tab is selected in turn so that every kind's viewer gets created and shown.
    b.panel.TabControl->setCurrentIndex(i);
    tMediaItem* item = list.ItemAt(i);
    EXPECT_FALSE(item->GetError()) << item->GetErrorText().toStdString();
    EXPECT_TRUE(item->IsVisible());
    EXPECT_EQ(b.panel.Caption(), QString());
  }
  // The WAV maps to the WMP kind, the PDF to the PDF kind and the AVI to the DMP kind.
  EXPECT_EQ(list.ItemAt(1)->GetClassID(), kWMPItemClassID);
  EXPECT_EQ(list.ItemAt(2)->GetClassID(), kPDFItemClassID);
  EXPECT_EQ(list.ItemAt(3)->GetClassID(), kDMPItemClassID);
}

TEST(MediaPanel, AFileDeletedWhileShownBecomesTheItemsError) {
  tPanelBase b;
  const QString avi = b.Path() + QStringLiteral("film.avi");
  mediafixtures::WriteMjpegAvi(avi, 4);
  tMediaItems list;
  tMediaItem* item = list.Add(avi, true);
  item->SetText(QStringLiteral("Film"));
  b.panel.SetMediaItems(&list);
  EXPECT_TRUE(item->IsVisible());
  ASSERT_TRUE(QFile::remove(avi));
  // Shown again (the controls are made anew): the item reports the file.
  b.panel.SetMediaItems(nullptr);
  b.panel.SetMediaItems(&list);
  EXPECT_EQ(b.panel.Caption(), QStringLiteral("(Anzeige nicht möglich)"));
  EXPECT_EQ(item->GetErrorText(), QStringLiteral("Datei kann nicht geöffnet werden."));
  // A failed load keeps the item's text and file name.
  EXPECT_EQ(item->GetText(), QStringLiteral("Film"));
  EXPECT_EQ(item->GetFileName(), avi);
  EXPECT_EQ(static_cast<tDMPItem*>(item)->Options, 26);
}
