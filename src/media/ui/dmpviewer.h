#pragma once
// The widget side of the video kind: the item's viewer (the player panel in the media panel),
// its options menu, and the player window shown full screen or as a separate view.
#include <QDialog>

#include "media/dmpitem.h"
#include "media/ui/mediaviewer.h"

class QMenu;
class QToolButton;
class TBreloxMediaPlayer;
class TFormIni;

class tDMPViewer : public tMediaViewer {
 public:
  explicit tDMPViewer(tDMPItem& item) : tMediaViewer(item) {}
  tDMPItem& VideoItem() const { return static_cast<tDMPItem&>(Item()); }
  TBreloxMediaPlayer* Player() const;

  // A playing player is paused before it is hidden.
  void SetVisible(bool value) override;
  void FileChanged() override;
  void OptionsChanged() override;
  void ShowFullScreen() override;
  void ShowExternal() override;
  void StartStop() override;
  void FillOptionsMenu(QMenu* menu) override;
  void UpdateOptionsMenu(QMenu* menu, bool readOnly) override;

 protected:
  QWidget* CreateControl(QWidget* parent) override;
  void ApplyPopupMenu(QMenu* menu) override;
  void LoadControl() override;
};

// The player window: full screen (borderless, maximised, plays at once, Escape closes) or a
// separate window with its own options menu.
class tDlgMediaPlayer : public QDialog {
  Q_OBJECT
 public:
  tDlgMediaPlayer(const QString& fileName, bool autoFit, bool fullScreen);
  ~tDlgMediaPlayer() override;
  bool FullScreen() const { return fullScreen_; }
  TBreloxMediaPlayer* Player() const { return player_; }
  QToolButton* BtnOptions;
  QToolButton* BtnStretch;
  QToolButton* BtnClose;
  QMenu* PopupMenu;
  QAction* MItemTrackBar;
  QAction* MItemShowCtrls;
  QAction* MItemShowRate;
  QAction* MItemShowInfo;
  QAction* MItemAutoFit;
  // Keeps the separate window's place (nothing for the full-screen window).
  TFormIni* FormIni;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void updateChecks();
  bool fullScreen_;
  TBreloxMediaPlayer* player_;
};

// Full screen: shown modally and freed afterwards. Otherwise shown as a separate window that
// frees itself when closed; the ones still open are freed with the application object's
// garbage list at shutdown. A failure is shown as "Fehler bei der Anzeige des Dialogs.".
void ShowMediaPlayer(const QString& fileName, bool autoFit, bool fullScreen);
