/*
 * Keeps the form types of one data class sorted and findable by name, ignoring case. KeyOf hands
 * the sorted collection each type's Name, and compare orders those keys through
 * CompareFormularTypeNames. Store and Load write the class header before the collection and must
 * keep the same order. After loading, InitAfterLoad links every type back to this class, and each
 * type then links its own versions.
 */
#include "dataengine/forms/formularclass.h"

#include "base/text/codepage.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/forms/formulartype.h"
#include "base/stream/tvstream.h"

int CompareFormularTypeNames(const QString& a, const QString& b) {
  // Both names are upper-cased before being turned into code-page bytes. For example, "abc" and
  // "ABD" become "ABC" and "ABD", which gives -1.
  const QByteArray x = UnicodeToAnsi(UpperCaseAnsi(a));
  const QByteArray y = UnicodeToAnsi(UpperCaseAnsi(b));
  const int c = x.compare(y);
  // QByteArray::compare may return any negative or positive number, so it is reduced to -1, 0 or
  // 1.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

tFormularClass::tFormularClass(const QString& name, uint16_t classID)
    : tSortedCollection(5, 5), ClassID(classID) {
  SetName(name);
}

const void* tFormularClass::KeyOf(const tStreamable* item) const {
  auto* t = dynamic_cast<const tFormularType*>(item);
  // Items that are not form types yield a nil key.
  return t ? &t->Name : nullptr;
}

int tFormularClass::compare(const void* const& k1, const void* const& k2) const {
  static const QString kNone;
  // A nil key, such as one from a non-type item, compares like an empty name.
  const QString& a = k1 ? *static_cast<const QString*>(k1) : kNone;
  const QString& b = k2 ? *static_cast<const QString*>(k2) : kNone;
  return CompareFormularTypeNames(a, b);
}

void tFormularClass::Store(tTVStream& s) const {
  s.WriteU16(ClassID);
  s.WriteStr(Name);
  // The class header comes first, and Load reads it back in this same order.
  tSortedCollection::Store(s);
}

void tFormularClass::Load(tTVStream& s) {
  ClassID = s.ReadU16();
  Name = s.ReadStr();
  tSortedCollection::Load(s);
}

tFormularType* tFormularClass::TypeAt(int i) const { return dynamic_cast<tFormularType*>(At(i)); }

tFormularType* tFormularClass::FindType(const QString& typeName) const {
  int i = 0;
  // search goes through compare, so typeName is found in any case. On a miss, i is not used.
  if (!search(&typeName, i)) return nullptr;
  return TypeAt(i);
}

tFormularVersion* tFormularClass::FindVersion(const QString& typeName, uint16_t versionNo) const {
  tFormularType* t = FindType(typeName);
  return t ? t->FindVersion(versionNo) : nullptr;
}

void tFormularClass::InitAfterLoad() {
  for (int i = 0; i < Count(); ++i)
    if (auto* t = TypeAt(i)) t->InitAfterLoad(this);
}
