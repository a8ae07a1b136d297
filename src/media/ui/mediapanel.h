#pragma once
// The media panel: one media list as a row of tabs (one per item) above the viewer of the
// current item, with the list's commands in its popup menu (insert, rename, delete, the
// item's options, open, open with, information). The panel refers to the list (it does not
// own it) until another list is set, the list ends or the panel ends.
#include <QFrame>
#include <QString>
#include <functional>

#include "media/mediaitem.h"

class QMenu;
class QTabBar;

class TMediaPanel : public QFrame {
 public:
  explicit TMediaPanel(QWidget* parent = nullptr);
  ~TMediaPanel() override;

  void SetMediaItems(tMediaItems* list);
  tMediaItems* GetMediaItems() const { return MediaItems; }
  tMediaItem* GetCurrentItem() const;
  bool GetModified() const;
  void SetModified(bool value);
  bool GetShowError() const { return ShowError; }
  void SetShowError(bool value);
  const QString& GetError() const { return Error; }
  void SetError(const QString& text);
  void Refresh();
  // The client area below the tab row: where the current item's viewer is shown.
  QRect GetItemRect() const;
  // The text the panel shows behind the viewer.
  const QString& Caption() const { return caption_; }
  // Enables the commands of the popup menu (and fills the Optionen submenu once per item).
  virtual void PopupMenuPopup();

  void InsertItem();
  void RenameItem();
  void DeleteItem();
  void UpdateOptions();

  QTabBar* TabControl;
  QMenu* PopupMenu;
  QMenu* OptionsMenu;
  bool ReadOnly = false;
  std::function<void(TMediaPanel*)> OnChanged;
  // The popup entry of a command (101-107), or nullptr.
  QAction* MenuEntry(int tag) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void command(int tag);
  void addTab(tMediaItem* item);
  void detachList();
  void listReleased();
  void tabChanged(int index);
  void doChanged();
  void setTabIndex(int index);
  void placeViewer();
  void setCaption(const QString& text);
  void focusEntered();

  tMediaItems* MediaItems = nullptr;
  bool ShowError = false;
  QString Error;
  bool OptionsFilled = false;
  bool updatingTabs_ = false;
  QString caption_;
};
