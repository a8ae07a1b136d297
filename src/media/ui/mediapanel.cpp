/*
 * Shows a list of media items as tabs above the current item's viewer, with a context menu to
 * insert, rename, delete, set options, open and show info. SetMediaItems detaches the previous
 * list, adds one tab per item and installs a release callback so the panel can drop a list that
 * goes away. Refresh chooses between an error caption, a status caption and the current item's
 * control, which placeViewer lays out under the tab bar. updatingTabs_ is set around each tab
 * change made by code, so that only user changes reach tabChanged. OptionsFilled is cleared
 * whenever the current item may change, which rebuilds the options submenu on the next popup.
 */
#include "media/ui/mediapanel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTabBar>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "frame/ui/dlginplaceedit.h"
#include "media/ui/mediaui.h"
#include "media/ui/mediaviewer.h"

TMediaPanel::TMediaPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PopupMenu = new QMenu(this);
  connect(PopupMenu, &QMenu::aboutToShow, this, [this] { PopupMenuPopup(); });
  // Tags identify the entries for MenuEntry and command. Tag 0 is a separator, and tag 104 becomes
  // the options submenu instead of an action.
  const struct {
    int tag;
    const char* caption;
  } entries[] = {{101, "Einfügen..."}, {102, "Umbenennen..."}, {103, "Löschen"}, {0, "-"}, {104, "Optionen"},
                 {0, "-"},           {105, "Öffnen..."},     {106, "Öffnen mit..."}, {0, "-"}, {107, "Info..."}};
  OptionsMenu = nullptr;
  for (const auto& e : entries) {
    if (e.tag == 0) {
      PopupMenu->addSeparator();
      continue;
    }
    QAction* a;
    // The submenu's own action also carries data 104, so MenuEntry(104) enables or disables the
    // whole submenu.
    if (e.tag == 104) {
      OptionsMenu = PopupMenu->addMenu(QString::fromUtf8(e.caption));
      connect(OptionsMenu, &QMenu::aboutToShow, this, [this] { UpdateOptions(); });
      a = OptionsMenu->menuAction();
    } else {
      a = PopupMenu->addAction(QString::fromUtf8(e.caption));
      const int tag = e.tag;
      connect(a, &QAction::triggered, this, [this, tag] { command(tag); });
    }
    a->setData(e.tag);
  }
  TabControl = new QTabBar(this);
  // This fixed 26 pixel height matches the bar height that Refresh and resizeEvent use.
  TabControl->setFixedHeight(26);
  TabControl->setExpanding(false);
  connect(TabControl, &QTabBar::currentChanged, this, [this](int i) {
    // Changes made by code while updatingTabs_ is set are ignored.
    if (!updatingTabs_) tabChanged(i);
  });
  // The tab of an index that the list does not hold as current (none is current) is chosen
  // by a click even though the bar shows it selected already.
  connect(TabControl, &QTabBar::tabBarClicked, this, [this](int i) {
    if (!updatingTabs_ && MediaItems && i >= 0 && i == TabControl->currentIndex() && i != MediaItems->GetCurrentIndex())
      tabChanged(i);
  });
  // focusEntered fires only when focus moves from outside the panel to the panel or a widget
  // inside it; moves inside the panel do not count.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
    if (inside(now) && !inside(old)) focusEntered();
  });
  Refresh();
}

TMediaPanel::~TMediaPanel() {
  // The application connection is dropped first, so focus changes during teardown no longer reach
  // this panel. After that, the list gives up its controls and its callback.
  disconnect(qApp, nullptr, this, nullptr);
  detachList();
}

// Searches only the popup's top-level actions and returns null for an unknown tag.
QAction* TMediaPanel::MenuEntry(int tag) const {
  for (QAction* a : PopupMenu->actions())
    if (!a->isSeparator() && a->data().toInt() == tag) return a;
  return nullptr;
}

tMediaItem* TMediaPanel::GetCurrentItem() const { return MediaItems ? MediaItems->GetCurrentItem() : nullptr; }
// With no list, the panel counts as unmodified.
bool TMediaPanel::GetModified() const { return MediaItems && MediaItems->IsModified(); }

void TMediaPanel::SetModified(bool value) {
  if (MediaItems) MediaItems->SetModified(value);
}

void TMediaPanel::SetShowError(bool value) {
  // An unchanged value skips the refresh.
  if (value == ShowError) return;
  ShowError = value;
  Refresh();
}

void TMediaPanel::SetError(const QString& text) {
  if (text == Error) return;
  Error = text;
  // The text is always stored, but it is repainted only while the error is shown.
  if (ShowError) Refresh();
}

void TMediaPanel::setCaption(const QString& text) {
  caption_ = text;
  update();
}

void TMediaPanel::Refresh() {
  tMediaItem* item = GetCurrentItem();
  // Error mode comes first: the caption shows the error in parentheses, the bar hides and the
  // current item is hidden.
  if (ShowError) {
    setCaption(DelphiFormat(QStringLiteral("(%S)"), {Error}));
    TabControl->hide();
    if (item) item->SetVisible(false);
    return;
  }
  if (MediaItems && MediaItems->Count() > 0) {
    TabControl->show();
    TabControl->setGeometry(contentsRect().left(), contentsRect().top(), contentsRect().width(), 26);
    if (!item) {
      setCaption(QStringLiteral("(kein Eintrag ausgewählt)"));
    } else if (!item->HasControl()) {
      setCaption(QStringLiteral("(kein Steuerelement für Eintrag verfügbar)"));
    } else {
      setCaption(QString());
      // GetError is checked both before and after SetVisible; an error at either point becomes the
      // "not possible" caption.
      if (!item->GetError()) item->SetVisible(true);
      if (item->GetError()) setCaption(QStringLiteral("(Anzeige nicht möglich)"));
      placeViewer();
    }
    return;
  }
  // With no list, or an empty one, the panel shows "no entries" and hides the bar.
  setCaption(QStringLiteral("(keine Einträge)"));
  TabControl->hide();
}

QRect TMediaPanel::GetItemRect() const {
  QRect r = contentsRect();
  // The item area starts below the bar only while the bar is visible. For example, contents
  // starting at top 0 give an item area starting at 26.
  if (!TabControl->isHidden()) r.setTop(r.top() + TabControl->height());
  return r;
}

void TMediaPanel::placeViewer() {
  tMediaItem* item = GetCurrentItem();
  // There is nothing to place until the item has created its control.
  if (!item || !item->ControlExists()) return;
  if (QWidget* control = MediaViewer(*item).Control()) control->setGeometry(GetItemRect());
}

void TMediaPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // The bar and the viewer both follow the new size.
  TabControl->setGeometry(contentsRect().left(), contentsRect().top(), contentsRect().width(), 26);
  placeViewer();
}

void TMediaPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  // The caption is drawn centred in the item area, below the tab bar when the bar is visible.
  if (caption_.isEmpty()) return;
  QPainter p(this);
  p.drawText(GetItemRect(), Qt::AlignCenter | Qt::TextWordWrap, caption_);
}

void TMediaPanel::contextMenuEvent(QContextMenuEvent* event) { PopupMenu->popup(event->globalPos()); }

void TMediaPanel::setTabIndex(int index) {
  updatingTabs_ = true;
  TabControl->setCurrentIndex(index);
  updatingTabs_ = false;
}

void TMediaPanel::SetMediaItems(tMediaItems* list) {
  // Setting the same list again does nothing, leaving the tabs and the modified flag as they are.
  if (list == MediaItems) return;
  detachList();
  updatingTabs_ = true;
  while (TabControl->count() > 0) TabControl->removeTab(0);
  updatingTabs_ = false;
  MediaItems = list;
  if (list) {
    for (int i = 0; i < list->Count(); ++i) addTab(list->ItemAt(i));
    // Selects the list's current tab without going through tabChanged.
    setTabIndex(list->GetCurrentIndex());
    // Lets the list tell the panel when it is released, so the panel does not keep a stale
    // pointer.
    list->ReleaseCallback = [this] { listReleased(); };
  }
  Refresh();
  OptionsFilled = false;
  // A newly set list starts unmodified.
  SetModified(false);
}

void TMediaPanel::addTab(tMediaItem* item) {
  if (!item) return;
  tMediaViewer& viewer = MediaViewer(*item);
  // Each viewer gets the panel as owner and parent, plus the shared popup menu.
  viewer.SetOwner(this);
  viewer.SetParent(this);
  viewer.SetPopupMenu(PopupMenu);
  updatingTabs_ = true;
  // Adding the first tab can make it current in QTabBar; the flag keeps that change away from
  // tabChanged.
  TabControl->addTab(item->GetText());
  updatingTabs_ = false;
}

void TMediaPanel::detachList() {
  if (!MediaItems) return;
  // Detaches and frees the controls, then clears the callback so a later release of the list no
  // longer reaches this panel.
  MediaItems->DetachControls();
  MediaItems->FreeControls();
  MediaItems->ReleaseCallback = {};
}

// Runs from the list's release callback and drops the tabs and the list pointer without touching
// the list.
void TMediaPanel::listReleased() {
  updatingTabs_ = true;
  while (TabControl->count() > 0) TabControl->removeTab(0);
  updatingTabs_ = false;
  MediaItems = nullptr;
  Refresh();
  OptionsFilled = false;
}

void TMediaPanel::tabChanged(int index) {
  // The bar is disabled while the item switches, and the guard enables it again on every exit,
  // including exceptions.
  TabControl->setEnabled(false);
  struct tEnable {
    QTabBar* bar;
    ~tEnable() { bar->setEnabled(true); }
  } enable{TabControl};
  // The old item is hidden before the index moves, and Refresh then shows the new one.
  if (tMediaItem* item = GetCurrentItem()) item->SetVisible(false);
  if (MediaItems) MediaItems->SetCurrentIndex(index);
  Refresh();
  OptionsFilled = false;
}

void TMediaPanel::PopupMenuPopup() {
  tMediaItem* item = GetCurrentItem();
  if (!OptionsFilled) {
    // Rebuilt from the current item's viewer only when flagged; with no item the submenu stays
    // empty and entry 104 is disabled.
    OptionsMenu->clear();
    if (item) MediaViewer(*item).FillOptionsMenu(OptionsMenu);
    OptionsFilled = true;
  }
  const bool current = item != nullptr;
  // Insert needs a list, while rename and delete need a current item; all three also need the
  // panel not to be read-only.
  MenuEntry(101)->setEnabled(MediaItems && !ReadOnly);
  MenuEntry(102)->setEnabled(current && !ReadOnly);
  MenuEntry(103)->setEnabled(current && !ReadOnly);
  MenuEntry(104)->setEnabled(current && !OptionsMenu->isEmpty());
  for (int tag : {105, 106, 107}) MenuEntry(tag)->setEnabled(current);
}

void TMediaPanel::UpdateOptions() {
  // The read-only flag is passed on so the viewer can set its entries to match.
  if (tMediaItem* item = GetCurrentItem()) MediaViewer(*item).UpdateOptionsMenu(OptionsMenu, ReadOnly);
}

void TMediaPanel::command(int tag) {
  tMediaItem* item = GetCurrentItem();
  switch (tag) {
    case 101: InsertItem(); break;
    case 102: RenameItem(); break;
    case 103: DeleteItem(); break;
    case 104: UpdateOptions(); break;
    case 105: if (item) item->Open(); break;
    case 106: if (item) item->OpenWith(); break;
    case 107: if (item) item->ShowItemInfo(); break;
    default: break;
  }
}

void TMediaPanel::InsertItem() {
  if (!MediaItems) return;
  // Remembered before the dialog and hidden only once an item has actually been added.
  tMediaItem* remembered = GetCurrentItem();
  try {
    if (tMediaItem* added = MediaItems->AddWithDialog(true)) {
      if (remembered) remembered->SetVisible(false);
      addTab(added);
      // The list's current index after the add decides which tab is selected.
      setTabIndex(MediaItems->GetCurrentIndex());
      OptionsFilled = false;
      Refresh();
      doChanged();
    }
  } catch (const Exception& e) {
    ::ShowError(QStringLiteral("Fehler beim Einfügen.\r\n") + e.Message());
    // After a failure the selected tab is set again from the list's current index.
    setTabIndex(MediaItems->GetCurrentIndex());
    Refresh();
  }
}

void TMediaPanel::RenameItem() {
  tMediaItem* item = GetCurrentItem();
  if (!item) return;
  try {
    const int index = MediaItems->GetCurrentIndex();
    // The editor covers the tab: its rectangle is mapped to screen coordinates and narrowed by one
    // pixel on each side.
    QRect r = TabControl->tabRect(index);
    r = QRect(TabControl->mapToGlobal(r.topLeft()), TabControl->mapToGlobal(r.bottomRight()));
    r.adjust(1, 0, -1, 0);
    QString text = item->GetText();
    if (ExecuteInPlaceEdit(r, text)) {
      item->SetText(text);
      // The tab text is read back from the item after SetText.
      TabControl->setTabText(index, item->GetText());
      // A rename changes the stored list: holders that save only modified lists keep it.
      MediaItems->SetModified(true);
      doChanged();
    }
  } catch (const Exception& e) {
    ::ShowError(QStringLiteral("Fehler beim Umbenennen.\r\n") + e.Message());
  }
}

void TMediaPanel::DeleteItem() {
  tMediaItem* item = GetCurrentItem();
  if (!item) return;
  if (!AskYesNo(DelphiFormat(QStringLiteral("Eintrag %S wirklich löschen?"), {item->GetText()}))) return;
  // The item is hidden and its tab removed under the flag before the list deletes it, so the
  // removal does not call tabChanged.
  item->SetVisible(false);
  updatingTabs_ = true;
  TabControl->removeTab(MediaItems->GetCurrentIndex());
  updatingTabs_ = false;
  MediaItems->DeleteCurrent();
  Refresh();
  OptionsFilled = false;
  doChanged();
}

void TMediaPanel::doChanged() {
  // OnChanged receives the panel as its sender; with no handler nothing happens.
  if (OnChanged) OnChanged(this);
}

void TMediaPanel::focusEntered() {
  tMediaItem* item = GetCurrentItem();
  // Focus goes to the current item's control only while the panel is enabled.
  if (item && isEnabled()) item->FocusControl();
}
