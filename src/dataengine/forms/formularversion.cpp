/*
 * Provides the base of every layout. It streams the version's fields around the object collection,
 * links the objects after loading, and reaches the owning data class's description through the
 * owner chain. The window-related operations are stubs here. There is no designer and no canvas,
 * invalidation does nothing, and each dialog call throws the unassigned-event error with the name
 * of its Do… routine. Layouts that are shown on screen override these to forward them to their
 * hooks. Store and Load must keep the field order that starts with the Duplicates byte.
 */
#include "dataengine/forms/formularversion.h"

#include "base/stream/exceptions.h"
#include "dataengine/classdictionary.h"
#include "dataengine/forms/formularobject.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/forms/formularclass.h"

void RaiseUnassignedEvent(const QString& method) {
  // The routine name passed in becomes the exception's second argument.
  throw EDevException(QStringLiteral("Ereignis nicht zugeordnet."), method);
}

tFormularVersion::~tFormularVersion() = default;

void tFormularVersion::Store(tTVStream& s) const {
  // Unlike class and type, the Duplicates byte is written before the collection, so Load reads it
  // first.
  s.WriteU8(Duplicates);
  tCollection::Store(s);
  s.WriteU16(VersionNo);
  s.WriteStr(Name);
  s.WriteU8(Flags);
}

void tFormularVersion::Load(tTVStream& s) {
  Duplicates = s.ReadU8();
  tCollection::Load(s);
  VersionNo = s.ReadU16();
  Name = s.ReadStr();
  Flags = s.ReadU8();
}

void tFormularVersion::InitAfterLoad(tFormularType* type) {
  // The type is checked before anything changes, so a nil type leaves Owner and the objects
  // untouched.
  if (!type)
    throw EDevException(QStringLiteral("Ungültiger Formulartyp."),
                        QStringLiteral("tFormularVersion.InitAfterLoad"));
  Owner = type;
  for (int i = 0; i < Count(); ++i)
    if (auto* o = ObjectAtIndex(i)) o->InitAfterLoad(this);
}

tFormularDesigner* tFormularVersion::GetDesigner() { return nullptr; }

platform::tCanvas* tFormularVersion::GetCanvas() {
  throw EDevException(QStringLiteral("Ungültige Zeichenfläche."),
                      QStringLiteral("tFormularVersion.GetCanvas"));
}

void tFormularVersion::InvalidateRange(platform::tRect) {}

bool tFormularVersion::ExecuteObjectDlg(tFormularObject*, int) {
  // The function never returns, so no bool is produced.
  RaiseUnassignedEvent(QStringLiteral("tFormularVersion.DoExecuteObjectDlg"));
}

bool tFormularVersion::SetFieldAttributes(tFormularObject*, int) {
  RaiseUnassignedEvent(QStringLiteral("tFormularVersion.DoSetFieldAttributes"));
}

bool tFormularVersion::SelectField(tFormularObject*) {
  RaiseUnassignedEvent(QStringLiteral("tFormularVersion.DoSelectField"));
}

bool tFormularVersion::IndexOfObject(const tStreamable* obj, int& index) const {
  for (int i = 0; i < Count(); ++i)
    if (At(i) == obj) {
      index = i;
      return true;
    }
  index = -1;
  return false;
}

tFormularObject* tFormularVersion::ObjectAtIndex(int i) const {
  return dynamic_cast<tFormularObject*>(At(i));
}

tClassInfo* tFormularVersion::GetClassInfo() const {
  // The description needs the whole chain: version, then type, then class. Any missing link, or a
  // missing dictionary, yields nil.
  if (!ClassDictionary || !Owner || !Owner->Owner) return nullptr;
  return ClassDictionary->GetClassInfo(Owner->Owner->ClassID);
}
