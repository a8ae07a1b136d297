#pragma once
// The viewer side of a media item: the one place that holds an item's owner component, parent
// window, popup menu and viewer control. A kind's viewer derives from tMediaViewer and makes its
// own control; the ownership rules are the same for every kind:
// - the control is made by the first SetVisible(true), hidden, filling the parent's client area,
//   with the popup menu; then the item's CheckFile and the kind's loading run. A failure frees
//   the control again and is kept in the item's Error and ErrorText;
// - with an owner, the control ends with the owner (QObject::destroyed); a change of owner frees
//   the control and makes it anew under the new owner with the same visibility;
// - the control ends with FreeControl, and with the item when no owner holds it.
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "media/mediaitem.h"

class tMediaViewer : public tMediaItemView {
 public:
  explicit tMediaViewer(tMediaItem& item) : item_(item) {}
  ~tMediaViewer() override;

  tMediaItem& Item() const { return item_; }
  void SetOwner(QObject* owner);
  void SetParent(QWidget* parent);
  void SetPopupMenu(QMenu* menu);
  QObject* GetOwner() const { return owner_; }
  QWidget* GetParent() const { return parent_; }
  QMenu* GetPopupMenu() const { return popupMenu_; }
  // The viewer control, or nullptr.
  QWidget* Control() const { return control_; }

  bool ControlExists() const override { return control_ != nullptr; }
  bool IsVisible() const override;
  void SetVisible(bool value) override;
  void FreeControl() override;
  void Detach() override;
  // Repaints an existing control; kinds that load their file override it.
  void FileChanged() override;
  void OptionsChanged() override {}
  void ShowFullScreen() override {}
  void FocusControl() override {}

  // The kind's entries of the options menu, and their check marks.
  virtual void FillOptionsMenu(QMenu*) {}
  virtual void UpdateOptionsMenu(QMenu*, bool /*readOnly*/) {}

 protected:
  // The kind's control, made as a child of parent (which may be nullptr); nullptr for none.
  virtual QWidget* CreateControl(QWidget* parent) = 0;
  // Hands the popup menu to the control.
  virtual void ApplyPopupMenu(QMenu*) {}
  // Loads the item's file into the control (after CheckFile); raises on failure.
  virtual void LoadControl() {}
  // Runs CheckFile and `load`; a failure frees the control and is kept in the item's Error and
  // ErrorText. Answers false on failure.
  bool LoadViewer(const std::function<void()>& load);

 private:
  void createViewer();

  tMediaItem& item_;
  QPointer<QObject> owner_;
  QPointer<QWidget> parent_;
  QPointer<QMenu> popupMenu_;
  QPointer<QWidget> control_;
};

// The viewer of the default kind: a paint box showing the item's rendered bitmap at the top
// left corner.
class tDefaultMediaViewer : public tMediaViewer {
 public:
  explicit tDefaultMediaViewer(tDefaultMediaItem& item) : tMediaViewer(item) {}
  ~tDefaultMediaViewer() override;

 protected:
  QWidget* CreateControl(QWidget* parent) override;
};
