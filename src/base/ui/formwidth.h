#pragma once
// Widening a shown form so that its texts show whole.
class QTreeView;
class QWidget;

// How many pixels the view lacks to show every visible column as wide as its header and its
// texts; 0 when it holds them.
int MissingColumnWidth(QTreeView* view);
// Widens the shown form by `missing` pixels, as far as its screen allows; nothing when the
// form is hidden or nothing is missing.
void WidenShownForm(QWidget* form, int missing);
