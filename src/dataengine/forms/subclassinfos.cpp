/*
 * Builds, at run time, the list fields that can be reached from a data class, and stores which of
 * them are selected. Build walks the class information: it follows non-list reference fields and
 * adds one entry per acceptable list field. GetCount, EntryAt and the caption routines then read
 * those entries. Store writes either the selection that Load read, unchanged, or the paths of the
 * currently selected entries. tDataFields bundles the sub-class infos with the option byte, and
 * Load treats a missing part as a read error.
 */
#include "dataengine/forms/subclassinfos.h"

#include <vector>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/stream/exceptions.h"
#include "dataengine/formroutines.h"
#include "base/stream/tvstream.h"

// ------------------------------------------------------------------ tSubClassInfo

tSubClassInfo::tSubClassInfo(std::unique_ptr<tFieldPath> path) : Path(std::move(path)) {
  if (!Path)
    throw EDevException(QStringLiteral("Ungültiger Datenfeldpfad."),
                        QStringLiteral("tSubClassInfo.Create"));
}

// ------------------------------------------------------------------ tSubClassInfos

tSubClassInfos::~tSubClassInfos() = default;

void tSubClassInfos::Store(tTVStream& s) const {
  s.WriteU8(FillOption);
  // For FillOption 0 only the byte is written, which matches Load returning right after reading
  // it.
  if (FillOption == 0) return;
  // Once a selection has come from a stream, it is written back as it was loaded, whatever the
  // entries' Selected flags say now.
  if (PathsLoaded) {
    s.Put(SelectedPaths.get());
    return;
  }
  const int n = Entries ? Entries->Count() : 0;
  // Clones are inserted, so the entries keep their own paths; the temporary collection owns the
  // clones.
  tCollection selection(n, 1);
  for (int i = 0; i < n; ++i)
    if (tSubClassInfo* e = EntryAt(i); e && e->Selected) selection.Insert(e->Path->Clone());
  s.Put(&selection);
}

void tSubClassInfos::Load(tTVStream& s) {
  FillOption = s.ReadU8();
  if (FillOption == 0) return;
  std::unique_ptr<tStreamable> o = s.Get();
  // Only a collection is adopted as the selection. Any other object is freed with o, but
  // PathsLoaded is still set.
  if (auto* c = dynamic_cast<tCollection*>(o.get())) {
    o.release();
    SelectedPaths.reset(c);
  }
  PathsLoaded = 1;
}

void tSubClassInfos::Build(tClassInfo* classInfo, const tFieldPath* startPath,
                           bool allowNestedLists) {
  // The old entries are dropped first, so with FillOption 0 no entries remain afterwards.
  Entries.reset();
  if (FillOption == 0) return;
  try {
    if (!classInfo) throw Exception(QStringLiteral("Ungültige Klasseninfo."));
    if (FillOption != 1) throw Exception(QStringLiteral("Ungültige Fülloption."));
    Entries = MakeStreamable<tCollection>(50, 10);
    std::unique_ptr<tFieldPath> start;
    if (startPath) {
      std::unique_ptr<tStreamable> c = startPath->Clone();
      // A clone that is not a tFieldPath is discarded, and the walk then starts from the class's
      // own path.
      if (auto* p = dynamic_cast<tFieldPath*>(c.get())) c.release(), start.reset(p);
    }
    if (!start) start = MakeStreamable<tFieldPath>(classInfo->ClassID);
    Walk(classInfo, *start, allowNestedLists);
  } catch (const Exception& e) {
    // The cause's message follows a CR, so the caller sees both texts.
    throw Exception(QStringLiteral("Fehler beim Aufbauen der Sub-Klasseninfoliste.\r") +
                    e.Message());
  }
}

void tSubClassInfos::Walk(tClassInfo* classInfo, const tFieldPath& path, bool allowNested) {
  // Resolving paths switches the class information's sort index: walk a snapshot.
  std::vector<tBasicClassField*> fields;
  for (int i = 0; i < classInfo->Count(); ++i) fields.push_back(classInfo->FieldAt(i));
  for (tBasicClassField* f : fields) {
    // Value fields end no path, so only reference and list fields are considered.
    if (!f || f->IsValueField()) continue;
    const bool list = f->IsListField();
    std::unique_ptr<tStreamable> c = path.Clone();
    auto* longer = dynamic_cast<tFieldPath*>(c.get());
    if (!longer) continue;
    // Every candidate is a fresh copy of path extended by this field, so sibling fields never
    // share the extension.
    longer->AddField(f->GetFieldID(), list, false, -1);
    const bool acceptable = CanExpandFieldPath(longer, false, allowNested, 0);
    // A list field becomes an entry but is never descended into. A non-list field is followed only
    // if it is not a parent field and CanExpandFieldPath accepts it; any other field is dropped.
    if (list) {
      if (acceptable) {
        // The entry takes ownership of longer, so c must give it up first.
        c.release();
        Entries->Insert(MakeStreamable<tSubClassInfo>(std::unique_ptr<tFieldPath>(longer)));
      }
    } else if (!f->IsParentField() && acceptable) {
      if (tClassInfo* sub = f->GetSubClassInfo()) Walk(sub, *longer, allowNested);
    }
  }
}

int tSubClassInfos::GetCount() const {
  // With FillOption 0 the count is 0, even if entries exist.
  return FillOption != 0 && Entries ? Entries->Count() : 0;
}

tSubClassInfo* tSubClassInfos::EntryAt(int i) const {
  if (!Entries || i < 0 || i >= Entries->Count()) return nullptr;
  // An out-of-range index, or no entries at all, gives nullptr rather than an error.
  return Entries->AtAs<tSubClassInfo>(i);
}

tSubClassInfo* tSubClassInfos::GetFirstSelected() const {
  for (int i = 0; i < GetCount(); ++i)
    if (tSubClassInfo* e = EntryAt(i); e && e->Selected) return e;
  return nullptr;
}

void tSubClassInfos::GetCaptionText(const QString& separator, QString& text) const {
  text.clear();
  bool first = true;
  for (int i = 0; i < GetCount(); ++i) {
    tSubClassInfo* e = EntryAt(i);
    if (!e || !e->Selected) continue;
    tBasicClassField* f = e->Path->GetClassField();
    // The separator goes only between selected entries. A path without a class field still adds a
    // separator, followed by an empty caption.
    if (!first) text += separator;
    first = false;
    if (f) text += f->GetCaption();
  }
}

// ------------------------------------------------------------------ tDataFields

tDataFields::tDataFields()
    : SubClassInfos(MakeStreamable<tSubClassInfos>()), FieldPaths(MakeStreamable<tFieldPaths>()) {}

tDataFields::~tDataFields() = default;

void tDataFields::Store(tTVStream& s) const {
  s.Put(SubClassInfos.get());
  s.Put(FieldPaths.get());
}

void tDataFields::Load(tTVStream& s) {
  SubClassInfos = s.GetAs<tSubClassInfos>();
  FieldPaths = s.GetAs<tFieldPaths>();
  // ReadError is set only while the stream is still fine, so an earlier error status is kept.
  if ((!SubClassInfos || !FieldPaths) && s.GetStatus() == 0) s.Status = streamstatus::ReadError;
}
