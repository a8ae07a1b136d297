#include "media/ui/wmpviewer.h"

#include <QApplication>
#include <QMenu>

#include "base/lang/messages.h"
#include "media/ui/audioplayer.h"
#include "platform/messagepresenter.h"

tAudioPlayerPanel* tWMPViewer::Player() const { return static_cast<tAudioPlayerPanel*>(Control()); }

QWidget* tWMPViewer::CreateControl(QWidget* parent) { return new tAudioPlayerPanel(parent); }

void tWMPViewer::ApplyPopupMenu(QMenu* menu) {
  if (tAudioPlayerPanel* p = Player()) p->SetPopupMenu(menu);
}

void tWMPViewer::OptionsChanged() {
  tAudioPlayerPanel* p = Player();
  if (!p) return;
  const tWMPItem& item = AudioItem();
  p->SetShowControls(item.GetOption(moControls));
  p->SetShowAudioControls(item.GetOption(moAudioControls));
  p->SetShowPositionControls(item.GetOption(moPositionControls));
  p->SetShowStatusBar(item.GetOption(moStatusBar));
  p->SetShowTracker(item.GetOption(moSeekBar));
  p->SetAutoRewind(item.GetOption(moAutoRewind));
  p->SetPlayCount(item.GetOption(moLoop) ? 0 : 1);
  p->SetDisplaySize(item.GetOption(moFitSize) ? 4 : 0);
}

void tWMPViewer::LoadControl() {
  tAudioPlayerPanel* p = Player();
  if (!p) return;
  p->OnError = nullptr;
  platform::MessagePresenter& presenter = platform::messagePresenter();
  presenter.showInfoWindow(QStringLiteral("Hinweis"), QStringLiteral("Datei wird geöffnet ..."));
  QApplication::setOverrideCursor(Qt::WaitCursor);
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
  if (state == 0 || state == 1) p->Play();
  else if (state == 2) p->Stop();
}

void tWMPViewer::ShowFullScreen() {
  if (tAudioPlayerPanel* p = Player()) p->SetDisplaySize(3);
}

void tWMPViewer::FillOptionsMenu(QMenu* menu) {
  if (!menu) return;
  tWMPItem* item = &AudioItem();
  auto add = [menu](int tag, const QString& caption, std::function<void()> click) {
    QAction* a = menu->addAction(caption);
    a->setData(tag);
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
  const int options[] = {-1, -1, moControls, moAudioControls, moPositionControls, moStatusBar,
                         moSeekBar, moAutoRewind, moLoop, moFitSize, moFullScreen};
  for (QAction* a : menu->actions()) {
    const int tag = a->data().toInt();
    if (tag >= 2 && tag <= 10) a->setChecked(AudioItem().GetOption(options[tag]));
  }
}
