/*
 * Measures how many pixels a tree view's visible columns lack within its viewport, and widens a
 * shown form by that amount, never past its screen's available width.
 */
#include "base/ui/formwidth.h"

#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <algorithm>

int MissingColumnWidth(QTreeView* view) {
  if (!view || !view->model()) return 0;
  const QHeaderView* header = view->header();
  int need = 0;
  for (int c = 0; c < view->model()->columnCount(); ++c) {
    if (view->isColumnHidden(c)) continue;
    // QTreeView hides its override; the item view's answers for it.
    int column = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c);
    if (!header->isHidden()) column = std::max(column, header->sectionSizeHint(c));
    need += column;
  }
  // Example: columns needing 500 pixels in a 420-pixel viewport give 80; a wide enough viewport
  // gives 0.
  return std::max(0, need - view->viewport()->width());
}

void WidenShownForm(QWidget* form, int missing) {
  if (!form || !form->isVisible() || missing <= 0) return;
  int width = form->width() + missing;
  if (const QScreen* screen = form->screen()) width = std::min(width, screen->availableGeometry().width());
  // The form is only ever widened, never narrowed.
  if (width > form->width()) form->resize(width, form->height());
}
