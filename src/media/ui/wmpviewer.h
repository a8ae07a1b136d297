#pragma once
// The widget side of the audio kind: the item's viewer is our player panel, and its full-screen
// view a window over the whole screen that shows that same panel.
#include <QDialog>
#include <QPointer>
#include <QRect>
#include <functional>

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
  // Shows the panel itself over the whole screen, playing on where it is.
  void ShowFullScreen() override;
  void StartStop() override;
  void FillOptionsMenu(QMenu* menu) override;
  void UpdateOptionsMenu(QMenu* menu, bool readOnly) override;

 protected:
  QWidget* CreateControl(QWidget* parent) override;
  void ApplyPopupMenu(QMenu* menu) override;
  void LoadControl() override;

 private:
  bool fullScreen_ = false;
};

// The full-screen view of an audio item: a frameless window over the whole screen with the
// picture (of files that carry one) fitted to the screen. Given the item's own player panel, the
// view shows that panel: it is moved into the window as it is (playing, paused or stopped, at its
// position) and goes back to its place, size and display size when the view ends, so playback
// never starts over. Without a panel (an item not shown yet) the view makes one of its own with
// the item's display switches and plays the file at once; the constructor then raises when the
// file cannot be opened. Escape, a double click or the close button ends the view.
class tDlgFullScreenAudio : public QDialog {
 public:
  explicit tDlgFullScreenAudio(const tWMPItem& item, tAudioPlayerPanel* panel = nullptr);
  ~tDlgFullScreenAudio() override;
  tAudioPlayerPanel* Player() const;
  // True while the view shows the item's own panel.
  bool ShowsItemsPanel() const { return borrowed_; }
  QToolButton* BtnClose = nullptr;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // Puts the item's panel back where it was.
  void giveBack();

  QPointer<tAudioPlayerPanel> player_;
  bool borrowed_ = false;
  QPointer<QWidget> homeParent_;
  QRect homeGeometry_;
  bool homeHidden_ = false;
  int homeDisplaySize_ = 4;
  int homeLayoutIndex_ = -1;
  std::function<void()> homeDoubleClick_;
};
