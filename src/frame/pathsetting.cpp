/*
 * Keeps the paths of one setting in an owned collection that is searched linearly by kind. A kind
 * not yet present is made on demand from the defaults for the owning list's base directory and
 * product, so lookups may add paths. Store writes the paths and then the name, and Load reads them
 * back in that order into a fresh collection. The owner is not stored and must be set again after
 * loading.
 */
#include "frame/pathsetting.h"

#include "base/stream/exceptions.h"
#include "frame/pathkinds.h"
#include "frame/pathsettinglist.h"
#include "base/stream/tvstream.h"

TPathSetting::TPathSetting(TPathSettingList* owner, const QString& name)
    : Paths(std::make_unique<tCollection>(1, 1)), Name(name), Owner(owner) {}

TPathSetting::TPathSetting(LoadingTag t) : tStreamable(t), Paths(std::make_unique<tCollection>(kLoading)) {}

void TPathSetting::Store(tTVStream& s) const {
  Paths->Store(s);
  // A name the field cannot hold stays empty there (see TNormPath::Store).
  s.WriteStr(ShortStrFits(Name, s.ConvertOem) ? Name : QString());
}

void TPathSetting::Load(tTVStream& s) {
  Paths = std::make_unique<tCollection>(kLoading);
  Paths->Load(s);
  Name = s.ReadStr();
}

TNormPath* TPathSetting::GetPathAt(int index) const {
  if (index < 0 || index >= Paths->Count()) return nullptr;
  return Paths->AtAs<TNormPath>(index);
}

int TPathSetting::IndexOfKind(int32_t kind) const {
  // The first path of the kind wins.
  for (int i = 0; i < Paths->Count(); ++i) {
    const TNormPath* p = GetPathAt(i);
    if (p && p->PathKind == kind) return i;
  }
  return -1;
}

TNormPath* TPathSetting::GetKindPath(int32_t kind) {
  const int i = IndexOfKind(kind);
  if (i >= 0) return GetPathAt(i);
  return CreateDefaultPath(kind);
}

TNormPath* TPathSetting::CreateDefaultPath(int32_t kind) {
  if (!IsPathKind(kind)) return nullptr;
  // Without an owner the base directory is empty: it becomes "/" and its parent is "/" too, so the
  // defaults fall below the root.
  const QString baseDir = Owner ? Owner->GetBaseDir() : QString();
  const uint16_t productNo = Owner ? Owner->GetProductNo() : 0;
  const tDefaultPathInfo info = DefaultPathInfo(kind, baseDir, productNo);
  std::unique_ptr<TNormPath> path;
  if (info.PathType == kEx1PathType) {
    auto ex1 = MakeStreamable<TEx1Path>(kind, info.Directory, info.Description, info.DefaultExtension, 1);
    ex1->GetFilters().AddFilters(info.Filters, 0);
    path = std::move(ex1);
  } else {
    path = MakeStreamable<TNormPath>(kind, info.Directory, info.Description);
  }
  // The raw pointer is taken before the move; the object stays alive, now owned by the collection.
  TNormPath* result = path.get();
  // A path of that kind already present is replaced at its own index, so the other paths keep
  // their order.
  const int existing = IndexOfKind(kind);
  if (existing >= 0)
    Paths->AtPut(existing, std::move(path));  // the old path is freed here
  else
    Paths->Insert(std::move(path));
  return result;
}

std::unique_ptr<TPathSetting> TPathSetting::CloneSetting() const {
  auto clone = MakeStreamable<TPathSetting>(Owner, Name);
  clone->CopyPathsFrom(*this);
  return clone;
}

void TPathSetting::CopyPathsFrom(const TPathSetting& other) {
  for (int i = 0; i < other.GetPathCount(); ++i)
    if (const TNormPath* p = other.GetPathAt(i)) Paths->Insert(p->CopyPath());
}

void TPathSetting::CompleteDefaults() {
  // Kinds come in rising order, so new defaults are appended from 1 up to 8192.
  for (int32_t kind : AllPathKinds())
    if (IndexOfKind(kind) < 0) CreateDefaultPath(kind);
}

// Both settings may gain default paths here; for example, differing Studien (2) and Bdp (32)
// directories give 34.
int32_t TPathSetting::Compare(TPathSetting* other) {
  if (!other) throw Exception(QStringLiteral("Ungülige Pfadeinstellung (tPathSetting.Compare)."));
  int32_t changed = 0;
  for (int32_t kind : AllPathKinds()) {
    TNormPath* mine = GetKindPath(kind);
    TNormPath* theirs = other->GetKindPath(kind);
    if (mine && theirs && !mine->ComparePath(theirs)) changed |= kind;
  }
  return changed;
}

// A null path is ignored; otherwise the path is appended without a check of its kind.
void TPathSetting::AddPath(std::unique_ptr<TNormPath> path) {
  if (path) Paths->Insert(std::move(path));
}
