#pragma once
// A tool bar that shows a main menu: one grouped, auto-sized button per top-level menu item;
// clicking a button opens that item's submenu.
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <vector>

class QToolButton;

class TMenuBar : public QToolBar {
  Q_OBJECT
 public:
  explicit TMenuBar(QWidget* parent = nullptr);
  QMenuBar* Menu() const { return menu_; }
  // Frees the buttons of the old menu and makes one per top-level item of the new one.
  void SetMenu(QMenuBar* menu);
  const std::vector<QToolButton*>& Buttons() const { return buttons_; }

 private:
  QPointer<QMenuBar> menu_;  // not owned
  std::vector<QToolButton*> buttons_;
};

// The bar's width := the last button's right edge + 5, or 25 without buttons; nothing for nil.
void FitToolBarWidth(QToolBar* toolBar);
