/*
 * Implements the media viewer that hosts a TBreloxMediaPlayer inside an item's view, and a
 * separate player dialog. The viewer creates the player, copies the item's options onto it, opens
 * the file behind a wait notice, and fills and checks an options menu whose action data tags link
 * the entries to options. ShowMediaPlayer opens the dialog either modal and frameless in full
 * screen or as a free window. The application's garbage list holds that window until it closes and
 * removes itself.
 */
#include "media/ui/dmpviewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "base/ui/formini.h"
#include "frame/breloxapp.h"
#include "media/ui/imageenviewer.h"
#include "media/ui/mediaplayer.h"

namespace {

const QString kOpening = QStringLiteral("Datei wird geöffnet ...");

// Time unit for the players' time display; without an application object it falls back to zfHM.
uint8_t appTimeUnit() {
  tBreloxApp* app = BreloxApp();
  return app ? app->MedienZeiteinheit : uint8_t(zfHM);
}

// Runs `load` with the application's progress bar when it has one, else with the information
// window; the cursor shows the wait.
void withOpeningNotice(const std::function<void()>& load) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  tBreloxApp* app = BreloxApp();
  if (app && app->HasProgressBar()) {
    // The restore object runs on every exit, including an exception from load, so the bar is
    // hidden and the cursor restored; the exception still reaches the caller.
    struct tRestore {
      tBreloxApp* app;
      ~tRestore() {
        app->SetProgressBarVisible(false);
        QApplication::restoreOverrideCursor();
      }
    } restore{app};
    app->SetProgressBarVisible(true);
    app->SetProgressBarPosition(0);
    app->SetProgressBarText(kOpening);
    // Lets the bar and its text paint before the blocking load.
    QApplication::processEvents();
    load();
    // Reached only when load returns normally.
    app->SetProgressBarPosition(100);
  } else {
    struct tRestore {
      ~tRestore() {
        CloseInfoWindow();
        QApplication::restoreOverrideCursor();
      }
    } restore;
    ShowInfoWindow(kOpening);
    load();
  }
}

}  // namespace

// ---------------------------------------------------------------- tDMPViewer

TBreloxMediaPlayer* tDMPViewer::Player() const { return static_cast<TBreloxMediaPlayer*>(Control()); }

// Control() later returns this widget and Player() casts it back, so the control must be a
// TBreloxMediaPlayer.
QWidget* tDMPViewer::CreateControl(QWidget* parent) {
  auto* player = new TBreloxMediaPlayer(parent);
  player->SetTimeUnit(appTimeUnit());
  return player;
}

void tDMPViewer::ApplyPopupMenu(QMenu* menu) {
  if (TBreloxMediaPlayer* p = Player()) p->SetPopupMenu(menu);
}

// Copies five display options of the item onto the player; does nothing while no control exists.
void tDMPViewer::OptionsChanged() {
  TBreloxMediaPlayer* p = Player();
  if (!p) return;
  const tDMPItem& item = VideoItem();
  p->SetAutoFit(item.GetOption(moFitSize));
  p->SetShowCtrls(item.GetOption(moControls));
  p->SetShowInfo(item.GetOption(moStatusBar));
  p->SetShowRate(item.GetOption(moRate));
  p->SetTrackBarVisible(item.GetOption(moSeekBar));
}

void tDMPViewer::LoadControl() {
  TBreloxMediaPlayer* p = Player();
  if (!p) return;
  const QString path = Item().GetFullPath();
  // The path is copied into the closure; errors from OpenFile pass through the notice and reach
  // the caller.
  withOpeningNotice([p, path] { p->OpenFile(path); });
}

void tDMPViewer::FileChanged() {
  // A changed file is reloaded only into an existing control.
  if (ControlExists()) LoadViewer([this] { LoadControl(); });
}

void tDMPViewer::SetVisible(bool value) {
  if (TBreloxMediaPlayer* p = Player()) {
    // Hiding the viewer pauses a running player, so playback does not go on out of sight.
    if (!value && p->IsPlaying()) {
      p->Pause();
      p->UpdateActions();
    }
  }
  tMediaViewer::SetVisible(value);
}

void tDMPViewer::StartStop() {
  TBreloxMediaPlayer* p = Player();
  if (!p) return;
  if (p->IsPlaying()) {
    // After stopping, the frame, time labels and position bar are refreshed explicitly before the
    // actions are updated.
    p->Stop(true);
    p->RefreshFrame();
    p->UpdateTimeLabels();
    p->UpdatePositionBar();
  } else {
    p->Play();
  }
  p->UpdateActions();
}

// Both open the separate player with the item's fit option; only the full-screen flag differs.
void tDMPViewer::ShowFullScreen() { ShowMediaPlayer(Item().GetFullPath(), VideoItem().GetOption(moFitSize), true); }
void tDMPViewer::ShowExternal() { ShowMediaPlayer(Item().GetFullPath(), VideoItem().GetOption(moFitSize), false); }

void tDMPViewer::FillOptionsMenu(QMenu* menu) {
  if (!menu) return;
  tDMPItem* item = &VideoItem();
  // Each action carries its tag in data(); UpdateOptionsMenu finds the checkable ones by tag, so
  // these tags and the option table there must stay in step.
  auto add = [menu](int tag, const QString& caption, bool checkable, std::function<void()> click) {
    QAction* a = menu->addAction(caption);
    a->setData(tag);
    a->setCheckable(checkable);
    QObject::connect(a, &QAction::triggered, menu, [click] { click(); });
  };
  add(1, QStringLiteral("Start/Stopp"), false, [item] { item->StartStop(); });
  menu->addSeparator();
  add(2, QStringLiteral("Positionsleiste"), true, [item] { item->ToggleOption(moSeekBar); });
  add(3, QStringLiteral("Steuerelemente"), true, [item] { item->ToggleOption(moControls); });
  add(4, QStringLiteral("Abspielrate"), true, [item] { item->ToggleOption(moRate); });
  add(5, QStringLiteral("Statuszeile"), true, [item] { item->ToggleOption(moStatusBar); });
  menu->addSeparator();
  add(6, QStringLiteral("Größe anpassen"), true, [item] { item->ToggleOption(moFitSize); });
  add(7, QStringLiteral("Vollbild"), false, [item] { item->ShowFullScreen(); });
  add(8, QStringLiteral("externe Ansicht"), false, [item] { item->ShowExternal(); });
}

void tDMPViewer::UpdateOptionsMenu(QMenu* menu, bool) {
  if (!menu) return;
  // Indexed by tag: tag 4 reads options[4], which is moRate. Tags 0 and 1 hold -1 and are never
  // read, and tags 7 and 8 fall outside the checked range.
  const int options[] = {-1, -1, moSeekBar, moControls, moRate, moStatusBar, moFitSize};
  for (QAction* a : menu->actions()) {
    const int tag = a->data().toInt();
    if (tag >= 2 && tag <= 6) a->setChecked(VideoItem().GetOption(options[tag]));
  }
}

// ---------------------------------------------------------------- tDlgMediaPlayer

tDlgMediaPlayer::tDlgMediaPlayer(const QString& fileName, bool autoFit, bool fullScreen)
    : QDialog(nullptr), fullScreen_(fullScreen) {
  setMinimumSize(250, 200);
  resize(250, 200);
  FormIni = new TFormIni(this);
  if (fullScreen) FormIni->WhatToSave = 0;
  // Full screen is a frameless maximized dialog that ShowMediaPlayer shows modally.
  if (fullScreen) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowMaximized);
  } else {
    // A window of its own (own task-bar button), not tied to the main window.
    setWindowFlags(Qt::Window);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Black bar above the player that holds the options, stretch and close buttons; which of them
  // show depends on the mode.
  auto* bar = new QWidget(this);
  bar->setAutoFillBackground(true);
  QPalette pal = bar->palette();
  pal.setColor(QPalette::Window, Qt::black);
  bar->setPalette(pal);
  bar->setMinimumHeight(20);
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(0, 0, 0, 0);
  auto button = [bar](const QString& hint) {
    auto* b = new QToolButton(bar);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
  };
  BtnOptions = button(QStringLiteral("Einstellungen"));
  BtnStretch = button(QStringLiteral("Größe anpassen"));
  BtnStretch->setCheckable(true);
  BtnClose = button(QStringLiteral("Schließen"));
  barLayout->addWidget(BtnOptions);
  barLayout->addStretch();
  barLayout->addWidget(BtnStretch);
  barLayout->addWidget(BtnClose);
  layout->addWidget(bar);

  // Popup opened by the options button; its checkable entries toggle the player's panels and auto
  // fit.
  PopupMenu = new QMenu(this);
  MItemTrackBar = PopupMenu->addAction(QStringLiteral("Positionsleiste"));
  MItemShowCtrls = PopupMenu->addAction(QStringLiteral("Steuerelemente"));
  MItemShowRate = PopupMenu->addAction(QStringLiteral("Abspielrate"));
  MItemShowInfo = PopupMenu->addAction(QStringLiteral("Statuszeile"));
  PopupMenu->addSeparator();
  MItemAutoFit = PopupMenu->addAction(QStringLiteral("Größe anpassen"));
  for (QAction* a : {MItemTrackBar, MItemShowCtrls, MItemShowRate, MItemShowInfo, MItemAutoFit}) a->setCheckable(true);

  player_ = new TBreloxMediaPlayer(this);
  layout->addWidget(player_, 1);
  player_->SetAutoFit(autoFit);
  // In full screen the player starts with all its panels hidden.
  player_->SetShowCtrls(!fullScreen);
  player_->SetShowRate(!fullScreen);
  player_->SetShowInfo(!fullScreen);
  player_->SetTrackBarVisible(!fullScreen);
  player_->SetFileName(fileName);
  player_->SetTimeUnit(appTimeUnit());

  // Windowed mode shows only the options button; full screen shows only stretch and close.
  BtnOptions->setVisible(!fullScreen);
  BtnStretch->setVisible(fullScreen);
  BtnClose->setVisible(fullScreen);
  updateChecks();
  setWindowTitle(DelphiFormat(QStringLiteral("Wiedergabe: %S"), {fileName}));

  QObject::connect(BtnOptions, &QToolButton::clicked, this,
                   [this] { PopupMenu->popup(BtnOptions->mapToGlobal(QPoint(0, BtnOptions->height()))); });
  // The stretch button and the menu entry toggle the same setting; updateChecks keeps both marks
  // in step with the player.
  QObject::connect(BtnStretch, &QToolButton::clicked, this, [this] {
    player_->SetAutoFit(!player_->GetAutoFit());
    updateChecks();
  });
  QObject::connect(MItemAutoFit, &QAction::triggered, this, [this] {
    player_->SetAutoFit(!player_->GetAutoFit());
    updateChecks();
  });
  QObject::connect(MItemTrackBar, &QAction::triggered, this, [this] {
    player_->SetTrackBarVisible(!player_->GetTrackBarVisible());
    updateChecks();
  });
  QObject::connect(MItemShowCtrls, &QAction::triggered, this, [this] {
    player_->SetShowCtrls(!player_->GetShowCtrls());
    updateChecks();
  });
  QObject::connect(MItemShowRate, &QAction::triggered, this, [this] {
    player_->SetShowRate(!player_->GetShowRate());
    updateChecks();
  });
  QObject::connect(MItemShowInfo, &QAction::triggered, this, [this] {
    player_->SetShowInfo(!player_->GetShowInfo());
    updateChecks();
  });
  QObject::connect(BtnClose, &QToolButton::clicked, this, &QDialog::close);
}

tDlgMediaPlayer::~tDlgMediaPlayer() = default;

// Mirrors the player's current settings into the checkable button and menu entries; it runs once
// at construction and after every toggle.
void tDlgMediaPlayer::updateChecks() {
  BtnStretch->setChecked(player_->GetAutoFit());
  MItemAutoFit->setChecked(player_->GetAutoFit());
  MItemTrackBar->setChecked(player_->GetTrackBarVisible());
  MItemShowCtrls->setChecked(player_->GetShowCtrls());
  MItemShowRate->setChecked(player_->GetShowRate());
  MItemShowInfo->setChecked(player_->GetShowInfo());
}

void tDlgMediaPlayer::showEvent(QShowEvent* event) {
  if (BreloxApp()) BreloxApp()->AdjustFormFont(this);
  QDialog::showEvent(event);
  // Switching auto fit off and on makes the player fit itself again to the shown size.
  if (player_->GetAutoFit()) {
    // The window has its final size only now.
    player_->SetAutoFit(false);
    player_->SetAutoFit(true);
  }
  // Full screen starts playing as soon as it is shown.
  if (fullScreen_) {
    player_->Play();
    player_->UpdateActions();
  }
}

// Escape closes the window in both modes.
void tDlgMediaPlayer::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

void tDlgMediaPlayer::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  // Full-screen dialogs and refused closes keep their object; the full-screen one is destroyed by
  // ShowMediaPlayer after exec returns.
  if (fullScreen_ || !event->isAccepted()) return;
  // The separate view frees itself; it leaves the garbage list first.
  if (testAttribute(Qt::WA_DeleteOnClose)) return;
  tBreloxApp* app = BreloxApp();
  std::unique_ptr<QObject> self;
  try {
    // The application hands back ownership of this window; an exception there is swallowed and
    // then nothing is deleted.
    self = app ? app->RemoveGarbage(this) : nullptr;
  } catch (const Exception&) {
  }
  // deleteLater, since this runs inside the window's own event handler.
  if (self) self.release()->deleteLater();
}

void ShowMediaPlayer(const QString& fileName, bool autoFit, bool fullScreen) {
  try {
    auto dlg = std::make_unique<tDlgMediaPlayer>(fileName, autoFit, fullScreen);
    if (fullScreen) {
      // Modal: the dialog lives until exec returns and is freed with dlg.
      dlg->exec();
      return;
    }
    dlg->show();
    // With an application, the garbage list owns the window and closeEvent takes it back to delete
    // it. Without one, the window deletes itself on close, which closeEvent then leaves alone.
    if (tBreloxApp* app = BreloxApp()) {
      app->AddGarbage(std::move(dlg));
    } else {
      dlg->setAttribute(Qt::WA_DeleteOnClose);
      dlg.release();
    }
  } catch (const Exception& e) {
    // Construction or display errors of the Exception type are shown to the user, not passed on.
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs.\r") + e.Message());
  }
}
