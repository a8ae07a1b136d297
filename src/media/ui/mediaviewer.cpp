#include "media/ui/mediaviewer.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QWidget>

#include "base/stream/exceptions.h"

// ---------------------------------------------------------------- tMediaViewer

tMediaViewer::~tMediaViewer() {
  // Without an owner the viewer frees its control; with one the owner frees it.
  if (!owner_) delete control_.data();
}

void tMediaViewer::SetOwner(QObject* owner) {
  QObject* old = owner_;
  owner_ = owner;
  if (control_ && old != owner) {
    const bool visible = IsVisible();
    item_.FreeControl();
    if (owner) SetVisible(visible);
  }
}

void tMediaViewer::SetParent(QWidget* parent) {
  parent_ = parent;
  if (control_) control_->setParent(parent);
}

void tMediaViewer::SetPopupMenu(QMenu* menu) {
  popupMenu_ = menu;
  if (control_) ApplyPopupMenu(menu);
}

bool tMediaViewer::IsVisible() const { return control_ && control_->isVisible(); }

void tMediaViewer::SetVisible(bool value) {
  if (control_) {
    control_->setVisible(value);
  } else if (value) {
    createViewer();
    if (control_) control_->setVisible(true);
  }
}

void tMediaViewer::createViewer() {
  item_.FreeControl();
  QWidget* control = CreateControl(parent_);
  if (!control) return;
  control->hide();
  // The owner frees the control with itself; the parent's layout is left to the holder, the
  // control fills the parent's client area.
  if (owner_) QObject::connect(owner_.data(), &QObject::destroyed, control, &QObject::deleteLater);
  if (parent_) control->setGeometry(parent_->rect());
  control_ = control;
  ApplyPopupMenu(popupMenu_);
  OptionsChanged();
  LoadViewer([this] { LoadControl(); });
}

void tMediaViewer::FreeControl() {
  delete control_.data();
  control_ = nullptr;
}

void tMediaViewer::Detach() {
  SetParent(nullptr);
  SetOwner(nullptr);
}

void tMediaViewer::FileChanged() {
  if (control_) control_->update();
}

bool tMediaViewer::LoadViewer(const std::function<void()>& load) {
  try {
    item_.CheckFile();
    if (load) load();
    return true;
  } catch (const Exception& e) {
    item_.FreeControl();
    item_.SetError(true);
    item_.SetErrorText(e.Message());
    return false;
  }
}

// ---------------------------------------------------------------- tDefaultMediaViewer

namespace {
// The paint box of the default kind: paints the item's rendered bitmap at the top left corner.
// It forgets its viewer when the viewer ends before it (an owner holds the control).
class tDefaultViewerBox : public QWidget {
 public:
  tDefaultViewerBox(tDefaultMediaViewer* viewer, QWidget* parent) : QWidget(parent), viewer_(viewer) {}
  void detach() { viewer_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!viewer_) return;
    QPainter p(this);
    p.drawImage(0, 0, static_cast<tDefaultMediaItem&>(viewer_->Item()).RenderBitmap(width(), height()));
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    if (viewer_ && viewer_->GetPopupMenu())
      viewer_->GetPopupMenu()->popup(mapToGlobal(QPoint(0, 0)) + QPoint(5, 5));
    QWidget::contextMenuEvent(e);
  }

 private:
  tDefaultMediaViewer* viewer_;
};
}  // namespace

tDefaultMediaViewer::~tDefaultMediaViewer() {
  if (auto* box = dynamic_cast<tDefaultViewerBox*>(Control())) box->detach();
}

QWidget* tDefaultMediaViewer::CreateControl(QWidget* parent) { return new tDefaultViewerBox(this, parent); }
