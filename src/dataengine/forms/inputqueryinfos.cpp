/*
 * Holds the input queries of one layout, sorted by the screen position of their fields, and shows
 * them through a dialog function that someone else installs. Subclasses fill the list in their
 * Fill, which runs through Create after construction, and they add entries with Insert. Insert
 * keeps the order with a lower-bound bisection over CompareQueries. Execute passes the whole list
 * to the installed dialog. Callers then read each answer by field identity through Find or
 * GetText. The dialog function is held in one function-local static that SetInputQueryDialog
 * replaces.
 */
#include "dataengine/forms/inputqueryinfos.h"

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "dataengine/forms/extformularobject.h"
#include "dataengine/forms/formularversion.h"
#include "platform/hooks.h"

namespace {

tInputQueryDialogFn& dialogHook() {
  // The hook is a function-local static, so it starts out empty. Installing a hook replaces the
  // previous one.
  static tInputQueryDialogFn hook;
  return hook;
}

// Top, then Left of the stored bounds; a nil field compares equal to everything.
int CompareQueries(const tInputQueryInfo* a, const tInputQueryInfo* b) {
  // An entry without a field compares equal to everything, so its position among the others is
  // arbitrary.
  if (!a || !b || !a->Field || !b->Field) return 0;
  const auto& ra = a->Field->Bounds;
  const auto& rb = b->Field->Bounds;
  if (ra.Top != rb.Top) return ra.Top < rb.Top ? -1 : 1;
  if (ra.Left != rb.Left) return ra.Left < rb.Left ? -1 : 1;
  return 0;
}

}  // namespace

void SetInputQueryDialog(tInputQueryDialogFn dialog) {
  // This records whether a real function is being installed. An empty function clears the hook.
  platform::noteHook("SetInputQueryDialog", static_cast<bool>(dialog));
  dialogHook() = std::move(dialog);
}

void tInputQueryInfo::GetDescription(QString&) const {
  throw Exception(QStringLiteral("Aufruf der abstrakten Methode tInputQueryInfo.GetDescription"));
}

tInputQueryInfos::~tInputQueryInfos() = default;

void tInputQueryInfos::Fill() {
  throw Exception(QStringLiteral("Aufruf der abstrakten Methode tInputQueryInfos.Fill."));
}

tInputQueryInfo* tInputQueryInfos::GetInfo(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  // The index has already been checked against 0 and Count.
  return items_[static_cast<size_t>(index)].get();
}

tInputQueryInfo* tInputQueryInfos::Find(const tExtFormularObject* field) const {
  if (!field) return nullptr;
  // Nil entries are skipped, and the first entry for that field wins.
  for (const auto& i : items_)
    if (i && i->Field == field) return i.get();
  return nullptr;
}

void tInputQueryInfos::GetText(const tExtFormularObject* field, QString& text) const {
  const tInputQueryInfo* info = Find(field);
  text = info ? info->Answer : QString();
}

void tInputQueryInfos::Insert(std::unique_ptr<tInputQueryInfo> info) {
  // Bisection for the first entry not smaller than the new one.
  size_t lo = 0, hi = items_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    // The search stops at the first entry that is not smaller than the new one. For example, with
    // tops 10, 20, 20, 30 and a new top of 20, lo ends at 1, so the new entry goes in front of
    // both 20s.
    if (CompareQueries(items_[mid].get(), info.get()) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(lo), std::move(info));
}

void tInputQueryInfos::Execute() {
  // An empty list returns before the hook is checked, so no dialog and no error appear.
  if (Count() == 0) return;
  try {
    // A missing hook raises the unassigned-event error before any call.
    if (!dialogHook()) RaiseUnassignedEvent(QStringLiteral("tInputQueryInfos.Execute"));
    dialogHook()(*this);
  } catch (const Exception& e) {
    // Only Exception types are caught here. The message is joined to the heading after a CR.
    ShowError(QStringLiteral("Fehler beim Anzeigen des Dialogs (Eingabeaufforderung).\r") +
              e.Message());
  }
}
