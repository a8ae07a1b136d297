/*
 * Links layout objects to the version they belong to and gives them a property interface based on
 * attribute sets. The base tFormularObjectEx reports no attributes: GetAttributes and
 * SetAttributes return false, so OwnFieldPath is nil. Every field-path method then gives its "no
 * path" answer: -1, nil, false, or nothing at all. Objects that answer attribute 20 get list
 * lookups, path matching, refresh and field-id replacement from these methods for free. Version is
 * not part of the stream, so Clone and loading have to link it again through InitAfterLoad.
 */
#include "dataengine/forms/formularobject.h"

#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "dataengine/forms/formularversion.h"

namespace {
// The routine name goes into the exception, so the caller that passed nil can be identified.
void CheckVersion(const tFormularVersion* version, const char* routine) {
  if (!version)
    throw EDevException(QStringLiteral("Ungültige Formularversion."),
                        QString::fromLatin1(routine));
}
}  // namespace

// ------------------------------------------------------------------ tFormularObject

tFormularObject::tFormularObject(tFormularVersion* version) : Version(version) {
  // Version is already set by the initializer, but a nil version throws here, so the object is
  // never constructed.
  CheckVersion(version, "tFormularObject.Create");
}

void tFormularObject::InitAfterLoad(tFormularVersion* version) {
  // The check runs before the assignment, so a nil version leaves the current Version in place.
  CheckVersion(version, "tFormularObject.InitAfterLoad");
  Version = version;
}

std::unique_ptr<tStreamable> tFormularObject::Clone() const {
  std::unique_ptr<tStreamable> copy = tStreamable::Clone();
  // The stream copy carries no Version, so it is relinked to this object's version.
  if (auto* o = dynamic_cast<tFormularObject*>(copy.get())) o->InitAfterLoad(Version);
  return copy;
}

// ------------------------------------------------------------------ tFormularObjectEx

void tFormularObjectEx::GetAttributeSet(tAttributeSet& set) const { set.Clear(); }

void tFormularObjectEx::GetDialogAttributeSet(tAttributeSet& set) const { GetAttributeSet(set); }

bool tFormularObjectEx::GetAttributes(const tAttributeSet&, tFormularObjectAttributesRec&) {
  return false;
}

bool tFormularObjectEx::SetAttributes(const tAttributeSet&, const tFormularObjectAttributesRec&) {
  return false;
}

tFieldPath* tFormularObjectEx::OwnFieldPath() {
  tFormularObjectAttributesRec rec;
  // This asks only for attribute 20. A false result from GetAttributes means the object has no
  // path.
  if (!GetAttributes(MakeAttributeSet({formattr::FieldPath}), rec)) return nullptr;
  return rec.FieldPath;
}

int32_t tFormularObjectEx::GetListEntryCount(const tFieldPath* listPath) {
  tFieldPath* p = OwnFieldPath();
  // For example, a path at list index 2 that matches listPath returns 3.
  if (p && SameFieldPath(p, listPath, false) && p->InList(false)) return p->GetListIndex() + 1;
  return -1;
}

tFormularObjectEx* tFormularObjectEx::FindByFieldPath(const tFieldPath* path,
                                                      bool checkListIndex) {
  tFieldPath* p = OwnFieldPath();
  return p && SameFieldPath(p, path, checkListIndex) ? this : nullptr;
}

bool tFormularObjectEx::UsesListEntry(const tFieldPath* listPath, int32_t index) {
  tFieldPath* p = OwnFieldPath();
  // Both paths have to lie in a list before their indices mean anything. The comparison ignores
  // list indices, and then only the own path's index is checked against index.
  return p && listPath && p->InList(false) && listPath->InList(false) &&
         SameFieldPath(p, listPath, false) && p->GetListIndex() == index;
}

void tFormularObjectEx::RefreshFieldPath() {
  if (tFieldPath* p = OwnFieldPath()) p->Refresh();
}

bool tFormularObjectEx::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  tFieldPath* p = OwnFieldPath();
  if (!p) return false;
  // The object's own path is never changed in place. A modified clone is passed back through
  // SetAttributes instead.
  std::unique_ptr<tStreamable> copy = p->Clone();
  auto* changed = dynamic_cast<tFieldPath*>(copy.get());
  // The result is false when the id does not occur in the path.
  if (!changed || !changed->ReplaceFieldID(oldID, newID)) return false;
  tFormularObjectAttributesRec rec;
  rec.FieldPath = changed;
  // copy frees the clone when the method returns, so SetAttributes has to take its own copy. The
  // result of SetAttributes is not checked here.
  SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec);
  return true;
}
