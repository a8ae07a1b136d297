/*
 * Plays an item's file through tAudioPlayerPanel. tWMPViewer makes the panel as the item's
 * control, copies the item's options onto it, and loads the file behind a wait cursor and an info
 * window. It also builds a tagged options menu whose check marks follow those options.
 * tDlgFullScreenAudio is a frameless, black, maximised window. It either borrows the item's panel,
 * noting where the panel came from and putting it back on close, or makes a panel of its own that
 * loads and plays the file. ShowFullScreen refuses to run again while that window is open.
 */
#include "media/ui/wmpviewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "frame/breloxapp.h"
#include "media/ui/audioplayer.h"
#include "media/ui/imageenviewer.h"
#include "platform/messagepresenter.h"

tAudioPlayerPanel* tWMPViewer::Player() const { return static_cast<tAudioPlayerPanel*>(Control()); }

QWidget* tWMPViewer::CreateControl(QWidget* parent) { return new tAudioPlayerPanel(parent); }

void tWMPViewer::ApplyPopupMenu(QMenu* menu) {
  if (tAudioPlayerPanel* p = Player()) p->SetPopupMenu(menu);
}

// Used both by the viewer and by the full-screen window's own panel. Loop gives a play count of 0
// and no loop gives 1; fit size gives display size 4, otherwise 0.
void ApplyWMPOptions(tAudioPlayerPanel& p, const tWMPItem& item) {
  p.SetShowControls(item.GetOption(moControls));
  p.SetShowAudioControls(item.GetOption(moAudioControls));
  p.SetShowPositionControls(item.GetOption(moPositionControls));
  p.SetShowStatusBar(item.GetOption(moStatusBar));
  p.SetShowTracker(item.GetOption(moSeekBar));
  p.SetAutoRewind(item.GetOption(moAutoRewind));
  p.SetPlayCount(item.GetOption(moLoop) ? 0 : 1);
  p.SetDisplaySize(item.GetOption(moFitSize) ? 4 : 0);
}

void tWMPViewer::OptionsChanged() {
  if (tAudioPlayerPanel* p = Player()) ApplyWMPOptions(*p, AudioItem());
}

void tWMPViewer::LoadControl() {
  tAudioPlayerPanel* p = Player();
  if (!p) return;
  // Cleared during the load, so the handler set for an earlier file does not mark the item while
  // this file loads.
  p->OnError = nullptr;
  platform::MessagePresenter& presenter = platform::messagePresenter();
  presenter.showInfoWindow(QStringLiteral("Hinweis"), QStringLiteral("Datei wird geöffnet ..."));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Lets the info window paint before the blocking load.
  QApplication::processEvents();
  struct tRestore {
    platform::MessagePresenter& presenter;
    ~tRestore() {
      QApplication::restoreOverrideCursor();
      QApplication::processEvents();
      presenter.closeInfoWindow();
    }
  };
  {
    // The guard's scope ends right after Load. The cursor and the info window are restored whether
    // Load returns or raises, and before the handler is set.
    tRestore restore{presenter};
    p->Load(Item().GetFullPath());
  }
  // Errors after a successful load are the item's error and are shown.
  tWMPItem* item = &AudioItem();
  p->OnError = [item](const QString& description) {
    item->SetError(true);
    item->SetErrorText(description);
    ShowError(QStringLiteral("Fehler beim Anzeigen der Datei.\r\n") + description);
  };
}

void tWMPViewer::FileChanged() {
  if (ControlExists()) LoadViewer([this] { LoadControl(); });
}

void tWMPViewer::SetVisible(bool value) {
  if (tAudioPlayerPanel* p = Player())
    if (!value && p->PlayState() == 2) p->Pause();
  tMediaViewer::SetVisible(value);
}

void tWMPViewer::StartStop() {
  tAudioPlayerPanel* p = Player();
  if (!p) return;
  const int state = p->PlayState();
  // States 0 and 1 start playback, state 2 stops it, and any other state is left as it is.
  if (state == 0 || state == 1) p->Play();
  else if (state == 2) p->Stop();
}

void tWMPViewer::ShowFullScreen() {
  // The panel's own menu reaches this again while the view is open: it already is full screen.
  if (fullScreen_) return;
  fullScreen_ = true;
  // The guard clears the flag when the function leaves, also after an exception.
  struct tDone {
    bool& flag;
    ~tDone() { flag = false; }
  } done{fullScreen_};
  try {
    if (Item().GetFullPath().isEmpty()) throw Exception(QStringLiteral("Datei kann nicht geöffnet werden."));
    // Player() is nullptr when no control exists; the window then builds and loads a panel of its
    // own.
    tDlgFullScreenAudio dlg(AudioItem(), Player());
    dlg.exec();
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Anzeigen des Dialogs (Vollbildansicht).\r\n") + e.Message());
  }
}

void tWMPViewer::FillOptionsMenu(QMenu* menu) {
  if (!menu) return;
  tWMPItem* item = &AudioItem();
  auto add = [menu](int tag, const QString& caption, std::function<void()> click) {
    QAction* a = menu->addAction(caption);
    a->setData(tag);
    // Tag 1 (Start/Stopp) is a plain command; tags 2 to 10 are checkable and get their marks from
    // UpdateOptionsMenu.
    a->setCheckable(tag >= 2);
    QObject::connect(a, &QAction::triggered, menu, [click] { click(); });
  };
  add(1, QStringLiteral("Start/Stopp"), [item] { item->StartStop(); });
  menu->addSeparator();
  add(2, QStringLiteral("Steuerelemente"), [item] { item->ToggleOption(moControls); });
  add(3, QStringLiteral("Steuerelemente (Audio)"), [item] { item->ToggleOption(moAudioControls); });
  add(4, QStringLiteral("Steuerelemente (Position)"), [item] { item->ToggleOption(moPositionControls); });
  add(5, QStringLiteral("Statuszeile"), [item] { item->ToggleOption(moStatusBar); });
  add(6, QStringLiteral("Suchleiste"), [item] { item->ToggleOption(moSeekBar); });
  menu->addSeparator();
  add(7, QStringLiteral("Rücklauf nach Wiedergabe"), [item] { item->ToggleOption(moAutoRewind); });
  add(8, QStringLiteral("Endlosschleife"), [item] { item->ToggleOption(moLoop); });
  menu->addSeparator();
  add(9, QStringLiteral("Größe anpassen"), [item] { item->ToggleOption(moFitSize); });
  add(10, QStringLiteral("Vollbild"), [item] { item->ShowFullScreen(); });
}

void tWMPViewer::UpdateOptionsMenu(QMenu* menu, bool) {
  if (!menu) return;
  // Indexed by tag: tag 2 reads moControls and tag 10 reads moFullScreen. Tags 0 and 1 have no
  // option and fall outside the range check.
  const int options[] = {-1, -1, moControls, moAudioControls, moPositionControls, moStatusBar,
                         moSeekBar, moAutoRewind, moLoop, moFitSize, moFullScreen};
  for (QAction* a : menu->actions()) {
    const int tag = a->data().toInt();
    if (tag >= 2 && tag <= 10) a->setChecked(AudioItem().GetOption(options[tag]));
  }
}

// ---------------------------------------------------------------- full-screen view

tAudioPlayerPanel* tDlgFullScreenAudio::Player() const { return player_; }

tDlgFullScreenAudio::tDlgFullScreenAudio(const tWMPItem& item, tAudioPlayerPanel* panel)
    : QDialog(QApplication::activeWindow()) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  setWindowTitle(DelphiFormat(QStringLiteral("Wiedergabe: %S"), {item.GetFullPath()}));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setMinimumHeight(20);
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(0, 0, 0, 0);
  barLayout->addStretch();
  BtnClose = new QToolButton(bar);
  BtnClose->setToolTip(QStringLiteral("Schließen"));
  BtnClose->setAutoRaise(true);
  barLayout->addWidget(BtnClose);
  layout->addWidget(bar);
  connect(BtnClose, &QToolButton::clicked, this, &QDialog::close);
  if (panel) {
    // The item's own panel, as it is: its file, state and position stay.
    borrowed_ = true;
    player_ = panel;
    // The parent, geometry, visibility, display size, double-click handler and layout position are
    // kept so that giveBack can restore them.
    homeParent_ = panel->parentWidget();
    homeGeometry_ = panel->geometry();
    homeHidden_ = panel->isHidden();
    homeDisplaySize_ = panel->GetDisplaySize();
    homeDoubleClick_ = panel->View->OnDoubleClick;
    if (homeParent_ && homeParent_->layout()) homeLayoutIndex_ = homeParent_->layout()->indexOf(panel);
    panel->setParent(this);
    layout->addWidget(panel, 1);
    // While in this window the panel uses display size 3, and a double click on its view closes
    // the window.
    panel->SetDisplaySize(3);
    panel->View->OnDoubleClick = [this] { close(); };
    panel->show();
    return;
  }
  player_ = new tAudioPlayerPanel(this);
  layout->addWidget(player_, 1);
  ApplyWMPOptions(*player_, item);
  player_->SetDisplaySize(3);
  player_->View->OnDoubleClick = [this] { close(); };
  player_->Load(item.GetFullPath());
  // Errors of this window's own panel are only shown; they are not stored in the item.
  player_->OnError = [](const QString& description) {
    ShowError(QStringLiteral("Fehler beim Anzeigen der Datei.\r\n") + description);
  };
}

// giveBack runs from done and again here; the cleared borrowed_ flag makes the second call do
// nothing.
tDlgFullScreenAudio::~tDlgFullScreenAudio() { giveBack(); }

void tDlgFullScreenAudio::done(int result) {
  giveBack();
  QDialog::done(result);
}

void tDlgFullScreenAudio::giveBack() {
  if (!borrowed_) return;
  borrowed_ = false;
  tAudioPlayerPanel* panel = player_;
  player_ = nullptr;
  if (!panel) return;  // freed with its item meanwhile
  layout()->removeWidget(panel);
  panel->View->OnDoubleClick = homeDoubleClick_;
  panel->SetDisplaySize(homeDisplaySize_);
  // Without its parent (gone meanwhile) the panel waits hidden for its owner or viewer to free it.
  panel->setParent(homeParent_);
  // The panel returns to its old index in a box layout, to the end of any other layout, and to no
  // layout when it was in none.
  if (homeParent_ && homeLayoutIndex_ >= 0) {
    if (auto* box = qobject_cast<QBoxLayout*>(homeParent_->layout()))
      box->insertWidget(homeLayoutIndex_, panel);
    else if (homeParent_->layout())
      homeParent_->layout()->addWidget(panel);
  }
  panel->setGeometry(homeGeometry_);
  panel->setVisible(homeParent_ && !homeHidden_);
}

void tDlgFullScreenAudio::showEvent(QShowEvent* event) {
  if (BreloxApp()) BreloxApp()->AdjustFormFont(this);
  QDialog::showEvent(event);
  // A view of its own plays its file; the item's panel plays on as it was.
  if (!borrowed_ && player_) player_->Play();
}

void tDlgFullScreenAudio::keyPressEvent(QKeyEvent* event) {
  // Escape closes the window, as the close button and a double click do.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

void tDlgFullScreenAudio::mouseDoubleClickEvent(QMouseEvent*) { close(); }
