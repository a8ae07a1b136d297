/*
 * Stores, copies and compares search paths of three classes, each adding fields to the one before.
 * Store and Load handle the fields in the same order, and each subclass calls its base first, so a
 * stream reads back only through the class that wrote it. Copies go through copyFieldsTo and
 * copyEx1FieldsTo. Comparisons demand a matching path type and kind through comparable and throw
 * otherwise.
 */
#include "frame/normpath.h"

#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"

namespace {
// Throws an Exception naming the routine; callers use it when comparable rejects the other path.
[[noreturn]] void raiseNotComparable(const char* routine) {
  throw Exception(QStringLiteral("Pfade können nicht verglichen werden (%1).").arg(QLatin1String(routine)));
}
}  // namespace

// --- TNormPath ---

TNormPath::TNormPath(int32_t kind, const QString& directory, const QString& description)
    : Description(description), PathKind(kind) {
  // Routed through SetDirectory so a constructed path already ends with the separator.
  SetDirectory(directory);
}

void TNormPath::SetDirectory(const QString& dir) {
  Directory = dir;
  AddTrailingBackslash(Directory);
}

void TNormPath::Store(tTVStream& s) const {
  // A text the field cannot hold stays empty there; the path file keeps it whole in its
  // Unicode block (pathsettinglist.cpp).
  s.WriteStr(ShortStrFits(Directory, s.ConvertOem) ? Directory : QString());
  s.WriteStr(ShortStrFits(Description, s.ConvertOem) ? Description : QString());
  s.WriteI32(PathKind);
}

void TNormPath::Load(tTVStream& s) {
  // Load does not re-add the separator, so a loaded directory keeps the form it was stored with.
  Directory = s.ReadStr();
  Description = s.ReadStr();
  PathKind = s.ReadI32();
}

void TNormPath::copyFieldsTo(TNormPath& target) const {
  target.Directory = Directory;
  target.Description = Description;
  target.PathKind = PathKind;
}

std::unique_ptr<TNormPath> TNormPath::CopyPath() const {
  // Builds a plain TNormPath; subclasses override CopyPath so the copy keeps their class.
  auto copy = std::make_unique<TNormPath>();
  copyFieldsTo(*copy);
  return copy;
}

bool TNormPath::comparable(const TNormPath* other) const {
  // Null, another GetPathType value or another PathKind each make the paths incomparable.
  return other && other->GetPathType() == GetPathType() && other->PathKind == PathKind;
}

bool TNormPath::ComparePath(const TNormPath* other) const {
  if (!comparable(other)) raiseNotComparable("tNormPath.ComparePath");
  return Directory == other->Directory;
}

// --- TEx1Path ---

TEx1Path::TEx1Path() : Filters(std::make_unique<TFilterList>()) {}

// The loading constructor gives Filters a loading-state list; Load replaces it anyway.
TEx1Path::TEx1Path(LoadingTag t) : TNormPath(t), Filters(std::make_unique<TFilterList>(kLoading)) {}

TEx1Path::TEx1Path(int32_t kind, const QString& directory, const QString& description,
                   const QString& defaultExtension, uint8_t filterEditFlag)
    : TNormPath(kind, directory, description),
      Filters(std::make_unique<TFilterList>()),
      DefaultExtension(defaultExtension.left(kMaxExtensionLength)),
      FilterEditFlag(filterEditFlag) {}

void TEx1Path::Store(tTVStream& s) const {
  TNormPath::Store(s);
  // A missing filter list is written as an empty one, so the stream layout that Load expects stays
  // the same.
  if (Filters) {
    Filters->Store(s);
  } else {
    TFilterList().Store(s);
  }
  // DefaultExtension is public, so it is cut to three characters again on the way out.
  s.WriteStr(DefaultExtension.left(kMaxExtensionLength));
  s.WriteU8(FilterEditFlag);
}

void TEx1Path::Load(tTVStream& s) {
  TNormPath::Load(s);
  // A fresh list replaces the old one, so loaded filters are not added to those already held.
  Filters = std::make_unique<TFilterList>(kLoading);
  Filters->Load(s);
  DefaultExtension = s.ReadStr().left(kMaxExtensionLength);
  FilterEditFlag = s.ReadU8();
}

void TEx1Path::copyEx1FieldsTo(TEx1Path& target) const {
  copyFieldsTo(target);
  // The copy keeps the list's capacity and growth, so a copy stores as the original does.
  target.Filters = Filters ? std::make_unique<TFilterList>(Filters->Limit(), Filters->Delta())
                           : std::make_unique<TFilterList>();
  // Filters are copied one by one, so the copy owns its own filter objects.
  if (Filters) Filters->CopyFiltersTo(*target.Filters);
  target.DefaultExtension = DefaultExtension;
  target.FilterEditFlag = FilterEditFlag;
}

std::unique_ptr<TNormPath> TEx1Path::CopyPath() const {
  auto copy = std::make_unique<TEx1Path>();
  copyEx1FieldsTo(*copy);
  return copy;
}

// --- TEx2Path ---

void TEx2Path::Store(tTVStream& s) const {
  TEx1Path::Store(s);
  s.WriteStr(ExtraText);
}

void TEx2Path::Load(tTVStream& s) {
  TEx1Path::Load(s);
  ExtraText = s.ReadStr();
}

std::unique_ptr<TNormPath> TEx2Path::CopyPath() const {
  auto copy = std::make_unique<TEx2Path>();
  copyEx1FieldsTo(*copy);
  // ExtraText is the only field that copyEx1FieldsTo does not cover.
  copy->ExtraText = ExtraText;
  return copy;
}

bool TEx2Path::ComparePath(const TNormPath* other) const {
  if (!comparable(other)) raiseNotComparable("tEx2Path.ComparePath");
  // comparable has already required path type 3, which the cast relies on; Directory and ExtraText
  // must both match, case-sensitively.
  return Directory == other->Directory &&
         ExtraText == static_cast<const TEx2Path*>(other)->ExtraText;
}
