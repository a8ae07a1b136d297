/*
 * Holds the versions of one form type, sorted by their 16-bit VersionNo. KeyOf gives the sorted
 * word collection the address of each version's number. FindVersion searches with the address of
 * the requested number. Store writes the type header before the collection, and Load must read in
 * that same order. InitAfterLoad requires the owning class and then links every version to this
 * type. The page helpers at the end check for a nil type and pass the page width and height to the
 * size-based overloads.
 */
#include "dataengine/forms/formulartype.h"

#include "base/stream/exceptions.h"
#include "dataengine/formroutines.h"
#include "dataengine/forms/formularversion.h"
#include "base/stream/tvstream.h"

tFormularType::tFormularType(const QString& name, uint8_t kind, uint16_t pageWidth,
                             uint16_t pageHeight)
    : tSortedWordCollection(5, 5), Kind(kind), PageWidth(pageWidth), PageHeight(pageHeight) {
  SetName(name);
}

const void* tFormularType::KeyOf(const tStreamable* item) const {
  auto* v = dynamic_cast<const tFormularVersion*>(item);
  // The key is the address of the version's own VersionNo field, which matches the key shape
  // FindVersion passes to search.
  return v ? &v->VersionNo : nullptr;
}

void tFormularType::Store(tTVStream& s) const {
  s.WriteStr(Name);
  s.WriteU8(Kind);
  s.WriteU16(PageWidth);
  s.WriteU16(PageHeight);
  // Load reads these fields back in exactly this order.
  tSortedWordCollection::Store(s);
}

void tFormularType::Load(tTVStream& s) {
  Name = s.ReadStr();
  Kind = s.ReadU8();
  PageWidth = s.ReadU16();
  PageHeight = s.ReadU16();
  tSortedWordCollection::Load(s);
}

tFormularVersion* tFormularType::VersionAt(int i) const {
  return dynamic_cast<tFormularVersion*>(At(i));
}

tFormularVersion* tFormularType::FindVersion(uint16_t versionNo) const {
  int i = 0;
  // The key is the address of a local copy of the number, in the same uint16_t form that KeyOf
  // returns.
  if (!search(&versionNo, i)) return nullptr;
  return VersionAt(i);
}

void tFormularType::InitAfterLoad(tFormularClass* owner) {
  // The owner is checked before anything changes, so a nil class leaves Owner and the versions
  // untouched.
  if (!owner)
    throw EDevException(QStringLiteral("Ungültige Formularklasse."),
                        QStringLiteral("tFormularType.InitAfterLoad"));
  Owner = owner;
  for (int i = 0; i < Count(); ++i)
    if (auto* v = VersionAt(i)) v->InitAfterLoad(this);
}

// ---- The page of a form type (declared with the form routines) ------------------------------

namespace {
const tFormularType& CheckedType(const tFormularType* formType, const char* routine) {
  if (!formType)
    throw EDevException(QStringLiteral("Ungültige Formulartyp-Instanz."),
                        QString::fromLatin1(routine));
  return *formType;
}
}  // namespace

int GetFormularOrientation(const tFormularType* formType) {
  const tFormularType& t = CheckedType(formType, "GetFormularOrientation");
  // Orientation and paper size depend only on the stored page width and height.
  return GetFormularOrientation(t.PageWidth, t.PageHeight);
}

int GetFormularPaperSize(const tFormularType* formType) {
  const tFormularType& t = CheckedType(formType, "GetFormularPaperSize");
  return GetFormularPaperSize(t.PageWidth, t.PageHeight);
}
