/*
 * Mirrors a QMenuBar as a row of text-only tool buttons. SetMenu rebuilds the row with one button
 * for each top-level action that is not a separator. Each button pops up that action's submenu and
 * follows its text, enabled state and visibility through the action's changed signal.
 * FitToolBarWidth then sizes a tool bar to the right edge of its rightmost tool button.
 */
#include "frame/ui/menubar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

TMenuBar::TMenuBar(QWidget* parent) : QToolBar(parent) {
  setObjectName(QStringLiteral("MenuBar"));
  setMovable(false);
  setFloatable(false);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void TMenuBar::SetMenu(QMenuBar* menu) {
  // Setting the menu that is already shown keeps the existing buttons untouched.
  if (menu == menu_) return;
  for (QToolButton* b : buttons_) delete b;
  buttons_.clear();
  clear();
  menu_ = menu;
  if (!menu) return;
  for (QAction* item : menu->actions()) {
    if (item->isSeparator()) continue;
    auto* button = new QToolButton(this);
    button->setText(item->text());
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (QMenu* sub = item->menu()) button->setMenu(sub);
    // The button is the connection's context object, so the connection ends when a later SetMenu
    // deletes the button.
    connect(item, &QAction::changed, button, [button, item] {
      button->setText(item->text());
      button->setEnabled(item->isEnabled());
      button->setVisible(item->isVisible());
    });
    addWidget(button);
    buttons_.push_back(button);
  }
}

void FitToolBarWidth(QToolBar* toolBar) {
  if (!toolBar) return;
  int right = -1;
  for (QAction* a : toolBar->actions()) {
    QWidget* w = toolBar->widgetForAction(a);
    // Only tool buttons count, measured by their current geometry. For example, buttons ending at
    // x = 120 and x = 180 give a width of 185.
    if (w && qobject_cast<QToolButton*>(w)) right = std::max(right, w->x() + w->width());
  }
  toolBar->setFixedWidth(right < 0 ? 25 : right + 5);
}
