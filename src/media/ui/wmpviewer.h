#pragma once
// The widget side of the audio kind: the item's viewer is our player panel, and its full-screen
// view a window of its own that plays the file.
#include <QDialog>

#include "media/ui/mediaviewer.h"
#include "media/wmpitem.h"

class QToolButton;
class tAudioPlayerPanel;

// Sets the panel's display switches, play count and rewinding from the item's options.
void ApplyWMPOptions(tAudioPlayerPanel& panel, const tWMPItem& item);

class tWMPViewer : public tMediaViewer {
 public:
  explicit tWMPViewer(tWMPItem& item) : tMediaViewer(item) {}
  tWMPItem& AudioItem() const { return static_cast<tWMPItem&>(Item()); }
  tAudioPlayerPanel* Player() const;

  // A playing panel is paused before it is hidden.
  void SetVisible(bool value) override;
  void FileChanged() override;
  void OptionsChanged() override;
  void ShowFullScreen() override;
  void StartStop() override;
  void FillOptionsMenu(QMenu* menu) override;
  void UpdateOptionsMenu(QMenu* menu, bool readOnly) override;

 protected:
  QWidget* CreateControl(QWidget* parent) override;
  void ApplyPopupMenu(QMenu* menu) override;
  void LoadControl() override;
};

// The full-screen view of an audio item: a frameless window over the whole screen that plays
// the file at once in a player panel of its own, with the item's display switches and the
// picture (of files that carry one) fitted to the screen. Escape, a double click or the close
// button ends it. The constructor raises when the file cannot be opened.
class tDlgFullScreenAudio : public QDialog {
 public:
  explicit tDlgFullScreenAudio(const tWMPItem& item);
  ~tDlgFullScreenAudio() override;
  tAudioPlayerPanel* Player() const { return player_; }
  QToolButton* BtnClose = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  tAudioPlayerPanel* player_ = nullptr;
};
