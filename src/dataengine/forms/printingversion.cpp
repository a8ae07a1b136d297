/*
 * Implements the print-layout version. Store and Load stream the page margins and header settings
 * after the base version data. Designer requests (canvas, repainting, dialogs, field and table
 * selection) are forwarded to hooks that the host assigns; every hook except OnGetDesigner is
 * handed to RaiseUnassignedEvent when it is unset. The version's own object collection is exposed
 * through IPrintingObjectList, so FindTable walks it the same way it walks the child lists of
 * nested containers.
 */
#include "dataengine/forms/printingversion.h"

#include "base/stream/exceptions.h"
#include "dataengine/formroutines.h"
#include "dataengine/forms/extformularobject.h"
#include "dataengine/forms/formulartype.h"
#include "base/stream/tvstream.h"

namespace {

// Depth-first search for the first table in list.
tFormularObject* FindTableIn(const IPrintingObjectList& list, int depth) {
  // Containers nest only as deep as a layout can be drawn; deeper is a damaged file.
  if (depth > 64) return nullptr;
  // Objects are visited in list order, and a container's children are searched completely before
  // its next sibling, so the first table in object order wins. Objects without
  // IPrintingTableSearch are skipped.
  for (int i = 0; i < list.GetCount(); ++i) {
    auto* probe = dynamic_cast<IPrintingTableSearch*>(list.GetObject(i));
    if (!probe) continue;
    // The object is fetched again and cast, because the probe interface and tFormularObject are
    // separate bases.
    if (probe->IsPrintingTable()) return dynamic_cast<tFormularObject*>(list.GetObject(i));
    // A non-container returns nil here. depth + 1 counts the nesting, so a chain deeper than 64
    // ends that branch with nil instead of recursing further.
    if (IPrintingObjectList* children = probe->GetChildObjects())
      if (tFormularObject* t = FindTableIn(*children, depth + 1)) return t;
  }
  return nullptr;
}

}  // namespace

// The field order must match Load exactly: the four margins as 32-bit values, the header flag as
// one byte, then the two strings.
void tPrintingVersion::Store(tTVStream& s) const {
  tFormularVersion::Store(s);
  s.WriteI32(MarginLeft);
  s.WriteI32(MarginTop);
  s.WriteI32(MarginRight);
  s.WriteI32(MarginBottom);
  s.WriteU8(ShowHeader);
  s.WriteStr(HeaderHeading);
  s.WriteStr(HeaderTitle);
}

// Reads fields in Store's order. Any change to one must be mirrored in the other, or the later
// fields are read from the wrong positions.
void tPrintingVersion::Load(tTVStream& s) {
  tFormularVersion::Load(s);
  MarginLeft = s.ReadI32();
  MarginTop = s.ReadI32();
  MarginRight = s.ReadI32();
  MarginBottom = s.ReadI32();
  ShowHeader = s.ReadU8();
  HeaderHeading = s.ReadStr();
  HeaderTitle = s.ReadStr();
}

// Only tFormularObjectEx objects take part; other objects are passed over.
void tPrintingVersion::RefreshFieldPaths() {
  for (int i = 0; i < Count(); ++i)
    if (auto* o = dynamic_cast<tFormularObjectEx*>(At(i))) o->RefreshFieldPath();
}

// Every object is asked, even after one has reported a change, so all references are replaced. The
// result is true when at least one object changed.
bool tPrintingVersion::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  bool any = false;
  for (int i = 0; i < Count(); ++i)
    if (auto* o = dynamic_cast<tFormularObjectEx*>(At(i)))
      if (o->ReplaceFieldID(oldID, newID)) any = true;
  return any;
}

tFormularDesigner* tPrintingVersion::GetDesigner() {
  return OnGetDesigner ? OnGetDesigner(*this) : nullptr;
}

// Unlike the designer hook, the canvas hook is required. A missing hook or a null canvas ends in
// an exception, so a returned canvas is never null.
platform::tCanvas* tPrintingVersion::GetCanvas() {
  if (!OnGetCanvas) RaiseUnassignedEvent(QStringLiteral("tPrintingVersion.DoGetCanvas"));
  platform::tCanvas* c = OnGetCanvas(*this);
  if (!c)
    throw EDevException(QStringLiteral("Ungültige Zeichenfläche."),
                        QStringLiteral("tPrintingVersion.GetCanvas"));
  return c;
}

void tPrintingVersion::InvalidateRange(platform::tRect rect) {
  if (!OnInvalidateRange)
    RaiseUnassignedEvent(QStringLiteral("tPrintingVersion.DoInvalidateRange"));
  OnInvalidateRange(*this, rect);
}

void tPrintingVersion::SetMapMode() {
  if (!OnSetMapMode) RaiseUnassignedEvent(QStringLiteral("tPrintingVersion.DoSetMapMode"));
  OnSetMapMode(*this);
}

bool tPrintingVersion::ExecuteObjectDlg(tFormularObject* obj, int dlgKind) {
  if (!OnExecuteObjectDlg)
    RaiseUnassignedEvent(QStringLiteral("tPrintingVerion.DoExecuteObjectDlg"));
  return OnExecuteObjectDlg(*this, obj, dlgKind);
}

bool tPrintingVersion::ExecuteTableDlg(tFormularObject* table) {
  if (!OnExecuteTableDlg)
    RaiseUnassignedEvent(QStringLiteral("tPrintingVersion.DoExecuteTableDlg"));
  return OnExecuteTableDlg(*this, table);
}

bool tPrintingVersion::SetFieldAttributes(tFormularObject* field, int mode) {
  if (!OnSetFieldAttributes)
    RaiseUnassignedEvent(QStringLiteral("tPrintingVerion.DoSetFieldAttributes"));
  return OnSetFieldAttributes(*this, field, mode);
}

bool tPrintingVersion::SelectField(tFormularObject* field) {
  if (!OnSelectField) RaiseUnassignedEvent(QStringLiteral("tPrintingVersion.DoSelectField"));
  return OnSelectField(*this, field);
}

bool tPrintingVersion::SelectTableClass(tFormularObject* table, int mode) {
  if (!OnSelectTableClass)
    RaiseUnassignedEvent(QStringLiteral("tPrintingVersion.DoSelectTableClass"));
  return OnSelectTableClass(*this, table, mode);
}

// The bounds-checked counterpart of ListAt: an index out of range gives nil instead of an error.
tStreamable* tPrintingVersion::GetObject(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return At(index);
}

// Walks from the last object back, so when objects overlap, the one stored last is found first.
tExtFormularObject* tPrintingVersion::ObjectAt(const QPoint& point) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (auto* o = dynamic_cast<tExtFormularObject*>(At(i)); o && o->ContainsPoint(point))
      return o;
  return nullptr;
}

bool tPrintingVersion::ListInsert(std::unique_ptr<tStreamable> obj) {
  return Insert(std::move(obj));
}

// Ownership passes to the caller. An object that is not listed yields nil, and the list is left
// unchanged.
std::unique_ptr<tStreamable> tPrintingVersion::ListDelete(const tStreamable* obj) {
  int i = -1;
  if (!IndexOfObject(obj, i)) return nullptr;
  return AtDelete(i);
}

tFormularObject* tPrintingVersion::FindTable() const { return FindTableIn(*this, 0); }

// PageWidth and PageHeight are divided by 10 to turn 0.1 mm into whole millimetres, truncating:
// 2100 x 2970 becomes 210 x 297, and 2105 also gives 210. Without an owner type the code is 0.
int tPrintingVersion::GetPageFormat() const {
  if (!Owner) return 0;
  return ::GetPageFormat(Owner->PageWidth / 10, Owner->PageHeight / 10);
}

void tPrintingVersion::GetPageFormatStr(QString& s) const { ::GetPageFormatStr(GetPageFormat(), s); }
