#pragma once
// The widget side of the audio kind: the item's viewer is our player panel.
#include "media/ui/mediaviewer.h"
#include "media/wmpitem.h"

class tAudioPlayerPanel;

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
