/*
 * Stores an integer tag on each QAction as a dynamic property and finds items by it. The search
 * goes from an action into its submenu and from a menu into each of its actions, so the two
 * FindMenuItemByTag overloads call each other down the whole tree.
 */
#include "frame/ui/menuutils.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace {
constexpr const char* kTag = "Tag";
}

// An action without the property yields an invalid QVariant, which converts to 0. A search for tag
// 0 therefore matches the first untagged item.
int32_t MenuItemTag(const QAction* item) { return item ? item->property(kTag).toInt() : 0; }

void SetMenuItemTag(QAction* item, int32_t tag) {
  if (item) item->setProperty(kTag, tag);
}

QAction* FindMenuItemByTag(QMenu* menu, int32_t tag) {
  if (!menu) return nullptr;
  for (QAction* a : menu->actions())
    if (QAction* found = FindMenuItemByTag(a, tag)) return found;
  return nullptr;
}

QAction* FindMenuItemByTag(QAction* item, int32_t tag) {
  if (!item) return nullptr;
  if (MenuItemTag(item) == tag) return item;
  return FindMenuItemByTag(item->menu(), tag);
}

void EnableMenuItemByTag(QAction* item, int32_t tag, bool enabled) {
  if (QAction* a = FindMenuItemByTag(item, tag)) a->setEnabled(enabled);
}

void CheckMenuItemByTag(QAction* item, int32_t tag, bool checked) {
  if (QAction* a = FindMenuItemByTag(item, tag)) {
    // The action is made checkable first, because setChecked has no effect on a non-checkable
    // action.
    a->setCheckable(true);
    a->setChecked(checked);
  }
}

void ClearSubMenu(QMenu* menu) {
  if (!menu) return;
  for (QAction* a : menu->actions()) menu->removeAction(a);
}
