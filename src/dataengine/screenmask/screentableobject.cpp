/*
 * Streams one table column (caption, column value, field path, attributes) and links it to its
 * table version. The path operations match, refresh and renumber the column's field path, and a
 * renumbering also rebuilds the attributes from the new field.
 */
#include "dataengine/screenmask/screentableobject.h"

#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"

// Objects built by the loading constructor have no TableVersion until InitAfterLoad.
tScreenTableObject::tScreenTableObject(tScreenTableVersion* version)
    : tFormularObjectEx(version), TableVersion(version) {}

tScreenTableObject::~tScreenTableObject() = default;

void tScreenTableObject::Store(tTVStream& s) const {
  s.WriteStr(Caption);
  s.WriteU16(ColumnValue);
  s.Put(FieldPath.get());
  s.Put(Attributes.get());
}

void tScreenTableObject::Load(tTVStream& s) {
  Caption = s.ReadStr();
  ColumnValue = s.ReadU16();
  FieldPath = s.GetAs<tFieldPath>();
  Attributes = s.GetAs<tDataFieldAttributes>();
}

void tScreenTableObject::InitAfterLoad(tFormularVersion* version) {
  tFormularObjectEx::InitAfterLoad(version);
  auto* tv = dynamic_cast<tScreenTableVersion*>(version);
  if (!tv)
    throw EDevException(QStringLiteral("Ungültige Typumwandlung."),
                        QStringLiteral("tScreenTableObject.InitAfterLoad"));
  TableVersion = tv;
}

tFormularObjectEx* tScreenTableObject::FindByFieldPath(const tFieldPath* path, bool checkListIndex) {
  // A column without a path never matches.
  return FieldPath && SameFieldPath(FieldPath.get(), path, checkListIndex) ? this : nullptr;
}

void tScreenTableObject::RefreshFieldPath() {
  if (FieldPath) FieldPath->Refresh();
}

bool tScreenTableObject::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  if (!FieldPath || !FieldPath->ReplaceFieldID(oldID, newID)) return false;
  if (tBasicClassField* field = FieldPath->GetClassField()) {
    // The new attributes are built while the old ones still exist, as their source. When the path
    // has no class field, the old attributes stay and the result is still true.
    auto attributes = std::make_unique<tDataFieldAttributes>(field, Attributes.get());
    attributes->AfterConstruction();
    Attributes = std::move(attributes);
  }
  return true;
}
