#pragma once
// Menu routines that find items by their tag. A menu item is a QAction; its sub-items are
// the actions of its menu; its tag is the action's "Tag" property (0 when unset).
#include <cstdint>

class QAction;
class QMenu;

int32_t MenuItemTag(const QAction* item);
void SetMenuItemTag(QAction* item, int32_t tag);

// Item itself when its tag matches, else the first match of a depth-first search through
// its sub-items in order; nullptr for a nil item or no match.
QAction* FindMenuItemByTag(QAction* item, int32_t tag);
// The same over the items of a menu.
QAction* FindMenuItemByTag(QMenu* menu, int32_t tag);
void EnableMenuItemByTag(QAction* item, int32_t tag, bool enabled);
void CheckMenuItemByTag(QAction* item, int32_t tag, bool checked);
// Removes every sub-item of the menu without freeing it (its owner frees it).
void ClearSubMenu(QMenu* menu);
