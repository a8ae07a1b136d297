/*
 * Implements the screen-mask version. After loading, the collection is switched to index 1, under
 * which objects are ordered by top edge and then by left edge, so the mask's objects are held row
 * by row. Insert keeps that order and places a new object after any object at the same position;
 * under another index the base insertion is used. Designer requests are forwarded to hooks that
 * the host assigns.
 */
#include "dataengine/forms/screenmaskversion.h"

#include "base/stream/exceptions.h"
#include "dataengine/forms/extformularobject.h"

// Switching to index 1 after the base load turns on the position order that compare and Insert
// use.
void tScreenMaskVersion::Load(tTVStream& s) {
  tFormularVersion::Load(s);
  SetIndexNr(1);
}

// Under any index other than 1, every pair compares as less. Entries that are not
// tExtFormularObject sort before those that are, and two such entries compare equal. Example: (Top
// 10, Left 50) precedes (Top 20, Left 0) because Top is compared first.
int tScreenMaskVersion::compare(const void* const& k1, const void* const& k2) const {
  if (IndexNr() != 1) return -1;
  const auto* ea = dynamic_cast<const tExtFormularObject*>(static_cast<const tStreamable*>(k1));
  const auto* eb = dynamic_cast<const tExtFormularObject*>(static_cast<const tStreamable*>(k2));
  if (!ea || !eb) return ea ? 1 : (eb ? -1 : 0);
  if (ea->Bounds.Top != eb->Bounds.Top) return ea->Bounds.Top < eb->Bounds.Top ? -1 : 1;
  if (ea->Bounds.Left != eb->Bounds.Left) return ea->Bounds.Left < eb->Bounds.Left ? -1 : 1;
  return 0;
}

// search gives a position for the key, and the loop then steps past every entry that compares
// equal. Objects at the same top-left corner therefore keep their insertion order, and under index
// 1 duplicates are always accepted (true).
bool tScreenMaskVersion::Insert(std::unique_ptr<tStreamable>&& item) {
  if (IndexNr() != 1) return tFormularVersion::Insert(std::move(item));
  const void* key = KeyOf(item.get());
  int i = 0;
  search(key, i);
  while (i < Count() && compare(KeyOf(At(i)), key) == 0) ++i;
  AtInsert(i, std::move(item));
  return true;
}

void tScreenMaskVersion::RefreshFieldPaths() {
  for (int i = 0; i < Count(); ++i)
    if (auto* o = dynamic_cast<tFormularObjectEx*>(At(i))) o->RefreshFieldPath();
}

bool tScreenMaskVersion::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  bool any = false;
  for (int i = 0; i < Count(); ++i)
    if (auto* o = dynamic_cast<tFormularObjectEx*>(At(i)))
      if (o->ReplaceFieldID(oldID, newID)) any = true;
  return any;
}

tFormularDesigner* tScreenMaskVersion::GetDesigner() {
  return OnGetDesigner ? OnGetDesigner(*this) : nullptr;
}

// A missing hook or a null canvas ends in an exception, so callers can use the result without a
// null test.
platform::tCanvas* tScreenMaskVersion::GetCanvas() {
  if (!OnGetCanvas) RaiseUnassignedEvent(QStringLiteral("tScreenMaskVersion.DoGetCanvas"));
  platform::tCanvas* c = OnGetCanvas(*this);
  if (!c)
    throw EDevException(QStringLiteral("Ungültige Zeichenfläche."),
                        QStringLiteral("tScreenMaskVersion.GetCanvas"));
  return c;
}

void tScreenMaskVersion::InvalidateRange(platform::tRect rect) {
  if (!OnInvalidateRange)
    RaiseUnassignedEvent(QStringLiteral("tScreenMaskVersion.DoInvalidateRange"));
  OnInvalidateRange(*this, rect);
}

bool tScreenMaskVersion::ExecuteObjectDlg(tFormularObject* obj, int dlgKind) {
  if (!OnExecuteObjectDlg)
    RaiseUnassignedEvent(QStringLiteral("tScreenMaskVersion.DoExecuteObjectDlg"));
  return OnExecuteObjectDlg(*this, obj, dlgKind);
}

bool tScreenMaskVersion::SetFieldAttributes(tFormularObject* field, int mode) {
  if (!OnSetFieldAttributes)
    RaiseUnassignedEvent(QStringLiteral("tScreenMaskVersion.DoSetFieldAttributes"));
  return OnSetFieldAttributes(*this, field, mode);
}

bool tScreenMaskVersion::SelectField(tFormularObject* field) {
  if (!OnSelectField) RaiseUnassignedEvent(QStringLiteral("tScreenMaskVersion.DoSelectField."));
  return OnSelectField(*this, field);
}
