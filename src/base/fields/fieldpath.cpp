/*
 * Field paths are kept as a collection of tFieldClass elements: each holds a field ID, the
 * has-index and fixed-index flags, and an index. Resolving a path walks from the first class's
 * information through each followed field's sub-class. Every derived answer (classes, the field,
 * list and parent facts) is cached in the mutable cache_. Load, AddField, ReplaceFieldID and
 * Refresh clear that cache; SetListFieldIndex drops only the cached list index. Paths in the old
 * layout carry their list index separately in PendingListIndex, which Store and Refresh move into
 * the path's first list element.
 */
#include "base/fields/fieldpath.h"

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"

// ------------------------------------------------------------------ tFieldClass

tFieldClass::tFieldClass(uint32_t fieldID, bool hasIndex, bool fixedIndex, int32_t index)
    : FieldID(fieldID), Index(index) {
  // Flags starts at 0, so the setters only OR in the requested bits.
  SetHasIndex(hasIndex);
  SetFixedIndex(fixedIndex);
}

void tFieldClass::SetHasIndex(bool v) {
  Flags = v ? (Flags | FlagHasIndex) : (Flags & ~FlagHasIndex);
}

void tFieldClass::SetFixedIndex(bool v) {
  Flags = v ? (Flags | FlagFixedIndex) : (Flags & ~FlagFixedIndex);
}

void tFieldClass::Store(tTVStream& s) const {
  s.WriteU32(FieldID);
  s.WriteU16(Flags);
  // The index is written only for an indexed element, and Load reads it under the same flag, so an
  // element without an index always comes back with Index -1.
  if (HasIndex()) s.WriteI32(Index);
}

void tFieldClass::Load(tTVStream& s) {
  FieldID = s.ReadU32();
  Flags = s.ReadU16();
  Index = HasIndex() ? s.ReadI32() : -1;
}

// The old element layout holds only the field ID; such an element counts as fixed and has no
// index.
void tFieldClass::LoadOld(tTVStream& s) {
  FieldID = s.ReadU32();
  Index = -1;
  Flags = FlagFixedIndex;
}

// ------------------------------------------------------------------ tFieldPath

tFieldPath::tFieldPath(uint16_t firstClassID) : tCollection(10, 5), FirstClassID(firstClassID) {}

void tFieldPath::Store(tTVStream& s) const {
  // Storing writes the current layout: a pending index of an old path goes into its list
  // element first. Paths are never created const, so the object may change here.
  const_cast<tFieldPath*>(this)->ApplyPendingListIndex();
  tCollection::Store(s);
  s.WriteU16(FirstClassID);
}

void tFieldPath::Load(tTVStream& s) {
  tCollection::Load(s);
  FirstClassID = s.ReadU16();
  // The new layout has no separate list index, and the cached resolutions belong to the previous
  // contents.
  PendingListIndex = -1;
  ClearCache();
}

void tFieldPath::LoadOld(tTVStream& s) {
  tCollection::Load(s);
  FirstClassID = s.ReadU16();
  // In the old layout a list index follows the first class ID; it stays pending until
  // ApplyPendingListIndex writes it into the path's first list element.
  PendingListIndex = s.ReadI32();
  ClearCache();
}

void tFieldPath::AddField(uint32_t fieldID, bool hasIndex, bool fixedIndex, int32_t index) {
  Insert(MakeStreamable<tFieldClass>(fieldID, hasIndex, fixedIndex, index));
  // Every cached answer depends on the elements, so adding one invalidates all of them.
  ClearCache();
}

tFieldClass* tFieldPath::GetElement(int i) const {
  // Out-of-range positions, including the -1 that the list lookups return for "none", yield
  // nullptr, so GetFieldID gives 0 and GetElementField gives nullptr.
  if (i < 0 || i >= Count()) return nullptr;
  return AtAs<tFieldClass>(i);
}

uint32_t tFieldPath::GetFieldID(int i) const {
  tFieldClass* e = GetElement(i);
  return e ? e->FieldID : 0;
}

tBasicClassField* tFieldPath::GetElementField(tClassInfo* classInfo, int i) const {
  if (!classInfo) return nullptr;
  tFieldClass* e = GetElement(i);
  return e ? classInfo->FindFieldByID(e->FieldID) : nullptr;
}

template <class Visit>
void tFieldPath::Walk(int last, Visit visit) const {
  tClassInfo* ci = GetFirstClassInfo();
  // ci becomes each followed field's sub-class; a null sub-class ends the loop.
  for (int i = 0; i <= last && ci; ++i) {
    tBasicClassField* f = GetElementField(ci, i);
    if (!f) return;
    if (!visit(i, f)) return;
    if (f->IsValueField()) return;
    ci = f->GetSubClassInfo();
  }
}

tClassInfo* tFieldPath::GetFirstClassInfo() const {
  // A nullptr result (no dictionary, or an unknown class) is cached as well, so the lookup is not
  // repeated until the cache is cleared.
  if (!cache_.FirstClassInfo) {
    tClassDictionaryAccess* dictionary = ClassDictionaryAccess();
    cache_.FirstClassInfo = dictionary ? dictionary->FindClassInfo(FirstClassID) : nullptr;
  }
  return *cache_.FirstClassInfo;
}

tClassInfo* tFieldPath::GetLastClassInfo() const {
  if (!cache_.LastClassInfo) {
    tClassInfo* ci = GetFirstClassInfo();
    // Follows every element but the last, which names the field itself: with 3 elements, elements
    // 0 and 1 are followed, and the class reached is where element 2 is looked up. A value field
    // or an unresolved element before the end gives nullptr.
    for (int i = 0; i <= Count() - 2 && ci; ++i) {
      tBasicClassField* f = GetElementField(ci, i);
      ci = (f && !f->IsValueField()) ? f->GetSubClassInfo() : nullptr;
    }
    cache_.LastClassInfo = ci;
  }
  return *cache_.LastClassInfo;
}

tBasicClassField* tFieldPath::GetClassField() const {
  if (!cache_.ClassField) cache_.ClassField = GetElementField(GetLastClassInfo(), Count() - 1);
  return *cache_.ClassField;
}

uint8_t tFieldPath::GetDataType() const {
  tBasicClassField* f = GetClassField();
  return f ? f->DataType : 0;
}

bool tFieldPath::InListFrom(bool fixOnly, int start) const {
  bool answer = false;
  // The last element is excluded. The walk stops at the first indexed list field at or after start
  // that meets fixOnly, so the answer is true only if such a field exists.
  Walk(Count() - 2, [&](int i, tBasicClassField* f) {
    if (i < start) return true;
    answer = false;
    if (f->IsListField()) {
      tFieldClass* e = GetElement(i);
      answer = e->HasIndex() && (!fixOnly || e->IsFixedIndex());
    }
    return !answer;
  });
  return answer;
}

bool tFieldPath::InList(bool fixOnly) const {
  std::optional<bool>& cached = fixOnly ? cache_.InListFixed : cache_.InListAny;
  // fixOnly true and false are cached separately because their answers differ.
  if (!cached) cached = InListFrom(fixOnly, 0);
  return *cached;
}

int tFieldPath::GetListFieldCount() const {
  if (!cache_.ListFieldCount) {
    int n = 0;
    Walk(Count() - 2, [&](int i, tBasicClassField* f) {
      // GetElement(i) is never null here, because Walk visits only elements whose description was
      // found.
      if (f->IsListField() && GetElement(i)->HasIndex()) ++n;
      return true;
    });
    cache_.ListFieldCount = n;
  }
  return *cache_.ListFieldCount;
}

// Mode 0 finds the innermost indexed list field by overwriting found on each match, and mode 1
// finds the n-th counted from the outside (1-based). With indexed list fields at elements 1 and 3:
// mode 0 gives 3, mode 1 with n=1 gives 1, and with n=3 gives -1. Any other mode raises only once
// an indexed list field is reached.
int tFieldPath::GetListFieldIdx(int mode, int n) const {
  if (mode == 2)
    throw Exception(QStringLiteral("Ungültige Listenfeldbeschreibung (tFieldPath.GetListFieldIdx)."));
  if (mode == 1 && n < 1) return -1;
  int found = -1;
  int counted = 0;
  Walk(Count() - 2, [&](int i, tBasicClassField* f) {
    if (!f->IsListField() || !GetElement(i)->HasIndex()) return true;
    if (mode == 0) {
      found = i;
      return true;
    }
    if (mode == 1) {
      if (++counted == n) {
        found = i;
        return false;
      }
      return true;
    }
    throw Exception(QStringLiteral("Unbekannte Listenfeldbeschreibung(tFieldPath.GetListFieldIdx)."));
  });
  return found;
}

tBasicClassField* tFieldPath::GetListField(int mode, int n) const {
  // Modes 0 and 1 match GetListFieldIdx; in mode 2, n is the element position itself rather than a
  // count.
  if (mode == 1 && n < 1) return nullptr;
  tBasicClassField* found = nullptr;
  int counted = 0;
  Walk(Count() - 2, [&](int i, tBasicClassField* f) {
    if (!f->IsListField() || !GetElement(i)->HasIndex()) return true;
    switch (mode) {
      case 0:
        found = f;
        return true;
      case 1:
        if (++counted == n) {
          found = f;
          return false;
        }
        return true;
      case 2:
        if (i == n) {
          found = f;
          return false;
        }
        return true;
      default:
        throw Exception(QStringLiteral("Unbekannte Listenfeldbeschreibung(tFieldPath.GetListField)."));
    }
  });
  return found;
}

int32_t tFieldPath::GetListFieldIndex(int mode, int n) const {
  tFieldClass* e = GetElement(GetListFieldIdx(mode, n));
  return e ? e->Index : -1;
}

void tFieldPath::SetListFieldIndex(int mode, int n, int32_t value) {
  if (tFieldClass* e = GetElement(GetListFieldIdx(mode, n))) e->Index = value;
  // The element's Index feeds only the cached list index; the flags and the structure are
  // unchanged, so the other cached answers remain valid.
  cache_.ListIndex.reset();
}

tBasicClassField* tFieldPath::GetInnerListField() const {
  if (!cache_.InnerListField) cache_.InnerListField = GetListField(0, -1);
  return *cache_.InnerListField;
}

int32_t tFieldPath::GetListIndex() const {
  if (!cache_.ListIndex) cache_.ListIndex = GetListFieldIndex(0, -1);
  return *cache_.ListIndex;
}

tBasicClassField* tFieldPath::ListField(int mode, int n) const {
  return mode == 0 ? GetInnerListField() : GetListField(mode, n);
}

int32_t tFieldPath::ListIndex(int mode, int n) const {
  return mode == 0 ? GetListIndex() : GetListFieldIndex(mode, n);
}

tBasicClassField* tFieldPath::GetParentField(int mode, int n) const {
  // Same modes as GetListField, but any parent field counts, whether or not it has an index.
  if (mode == 1 && n < 1) return nullptr;
  tBasicClassField* found = nullptr;
  int counted = 0;
  Walk(Count() - 2, [&](int i, tBasicClassField* f) {
    if (!f->IsParentField()) return true;
    switch (mode) {
      case 0:
        found = f;
        return true;
      case 1:
        if (++counted == n) {
          found = f;
          return false;
        }
        return true;
      case 2:
        if (i == n) {
          found = f;
          return false;
        }
        return true;
      default:
        throw Exception(
            QStringLiteral("Unbekannte Listenfeldbeschreibung(tFieldPath.GetParentField)."));
    }
  });
  return found;
}

bool tFieldPath::InParent() const {
  if (!cache_.InParent) cache_.InParent = GetParentFieldCount() > 0;
  return *cache_.InParent;
}

int tFieldPath::GetParentFieldCount() const {
  if (!cache_.ParentFieldCount) {
    int n = 0;
    Walk(Count() - 2, [&](int, tBasicClassField* f) {
      if (f->IsParentField()) ++n;
      return true;
    });
    cache_.ParentFieldCount = n;
  }
  return *cache_.ParentFieldCount;
}

uint8_t tFieldPath::IsReadOnlyPath() const {
  if (!cache_.ReadOnlyPath) {
    uint8_t r = 0;
    // Takes the ReadOnlyLink of the first class field along the path that has a nonzero one, and 0
    // if none has.
    Walk(Count() - 2, [&](int, tBasicClassField* f) {
      auto* c = dynamic_cast<tClassClassField*>(f);
      if (c && c->ReadOnlyLink) {
        r = c->ReadOnlyLink;
        return false;
      }
      return true;
    });
    cache_.ReadOnlyPath = r;
  }
  return *cache_.ReadOnlyPath;
}

void tFieldPath::GetPathText(const QString& separator, bool withClassName, QString& s) const {
  s.clear();
  tClassInfo* ci = GetFirstClassInfo();
  if (!ci) return;
  if (withClassName) s = ci->GetName();
  // Unlike Walk, this covers the last element too. An unresolvable element replaces the whole text
  // with the invalid marker, and the separator goes only between non-empty parts.
  for (int i = 0; i < Count() && ci; ++i) {
    tBasicClassField* f = GetElementField(ci, i);
    if (!f) {
      s = QStringLiteral("- ungültig -");
      return;
    }
    if (!s.isEmpty()) s += separator;
    s += f->GetCaption();
    ci = f->GetSubClassInfo();
  }
}

bool tFieldPath::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  bool replaced = false;
  // Searches from the end, so only the last matching element is changed. The cache is cleared even
  // when nothing matched.
  for (int i = Count() - 1; i >= 0; --i) {
    tFieldClass* e = GetElement(i);
    if (e && SameFieldID(e->FieldID, oldID)) {
      e->FieldID = newID;
      replaced = true;
      break;
    }
  }
  ClearCache();
  return replaced;
}

bool tFieldPath::FindClassID(uint16_t classID, int level, bool includeLast) const {
  if (level < 0)
    throw EDevException(QStringLiteral("Ungültiger Parameter."),
                        QStringLiteral("tFieldPath.FindClassID"));
  if (level == 0 && classID == FirstClassID) return true;
  // At level 0 the first class counts as well. A level above 0 starts the search at element
  // level-1, so level 2 checks elements 1 onward; the last element is checked only with
  // includeLast.
  const int last = includeLast ? Count() - 1 : Count() - 2;
  for (int i = level == 0 ? 0 : level - 1; i <= last; ++i)
    if (FieldIDClass(GetFieldID(i)) == classID) return true;
  return false;
}

void tFieldPath::ApplyPendingListIndex() {
  // Only an index of 1 or more is applied, and only to the outermost list field along the path,
  // which then becomes indexed and fixed. Resetting the pending index to -1 makes a second call do
  // nothing.
  if (PendingListIndex >= 1) {
    const int32_t index = PendingListIndex;
    Walk(Count() - 2, [&](int i, tBasicClassField* f) {
      if (!f->IsListField()) return true;
      tFieldClass* e = GetElement(i);
      e->Index = index;
      e->SetHasIndex(true);
      e->SetFixedIndex(true);
      return false;
    });
  }
  PendingListIndex = -1;
}

void tFieldPath::Refresh() {
  // The pending index must be applied before the cache is cleared, because applying it changes the
  // elements that the cached answers depend on.
  ApplyPendingListIndex();
  ClearCache();
}

bool SameFieldPath(const tFieldPath* a, const tFieldPath* b, bool checkListIndex) {
  if (!a || !b || a->FirstClassID != b->FirstClassID || a->Count() != b->Count()) return false;
  // With checkListIndex, both paths must lie in a fixed-index list and share the same innermost
  // list index.
  if (checkListIndex &&
      (!a->InList(true) || !b->InList(true) || a->GetListIndex() != b->GetListIndex()))
    return false;
  for (int i = 0; i < a->Count(); ++i)
    if (!SameFieldID(a->GetFieldID(i), b->GetFieldID(i))) return false;
  return true;
}

// ------------------------------------------------------------------ registration

void RegisterFieldPathClasses() {
  // Old and new class IDs map to separate factories, so each stored layout is read by its own
  // LoadOld or Load.
  RegisterStreamClass({kFieldClassOldClassID, &CreateFromStreamOld<tFieldClass>});
  RegisterStreamClass({kFieldPathOldClassID, &CreateFromStreamOld<tFieldPath>});
  RegisterStreamClass({kFieldClassClassID, &CreateFromStream<tFieldClass>});
  RegisterStreamClass({kFieldPathClassID, &CreateFromStream<tFieldPath>});
}
