/*
 * Keeps the field descriptions of one class in a collection that can be sorted and searched either
 * by field ID or by an upper-cased caption key, and keeps two helper lists beside it, both keyed
 * by sub-class ID: sub-object fields and single linked fields. Every look-up sets the active index
 * first, so compare and KeyOf must agree with whichever index is set. Loading drops anything that
 * is not a field description and rebuilds the helper lists. MergeFields folds a stored class
 * description into the program's own, and tClassInfoList does the same across classes, adding
 * stored user classes the program lacks.
 */
#include "base/fields/classinfo.h"

#include <cstring>

#include "base/text/codepage.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"

namespace {

constexpr uint16_t kIndexByCaption = 1;
constexpr uint16_t kIndexByID = 2;

// Orders byte strings as unsigned bytes, and a string that is a prefix of the other sorts first,
// e.g. "AB" < "ABC" < "AC".
int CompareBytes(const QByteArray& a, const QByteArray& b) {
  const int n = static_cast<int>(std::min(a.size(), b.size()));
  const int c = n > 0 ? std::memcmp(a.constData(), b.constData(), static_cast<size_t>(n)) : 0;
  if (c != 0) return c > 0 ? 1 : -1;
  return a.size() == b.size() ? 0 : (a.size() > b.size() ? 1 : -1);
}

// The same form CaptionKey holds, so a searched name matches a caption regardless of letter case.
QByteArray CaptionKeyOf(const QString& text) { return UnicodeToAnsi(UpperCaseGerman(text)); }

}  // namespace

// ------------------------------------------------------------------ tClassFieldList

const void* tClassFieldList::KeyOf(const tStreamable* item) const {
  // Items that are not sub-object descriptions yield a null key.
  auto* f = dynamic_cast<const tClassClassField*>(item);
  return f ? &f->SubClassID : nullptr;
}

// ------------------------------------------------------------------ tClassInfo

tClassInfo::tClassInfo(uint16_t classID, const QString& name, bool isUserClass)
    : tMultiIndexCollection(10, 10),
      ClassID(classID),
      OrigClassID(classID),
      Name(name.left(255)),
      IsUserClassFlag(isUserClass ? 1 : 0),
      Added(1),
      SubObjectFields_(std::make_unique<tClassFieldList>()),
      LinkFields_(std::make_unique<tClassFieldList>()) {
  // New class information searches by field ID unless a look-up switches the index.
  SetIndexNr(kIndexByID);
}

tClassInfo::tClassInfo(LoadingTag t)
    : tMultiIndexCollection(t),
      SubObjectFields_(std::make_unique<tClassFieldList>()),
      LinkFields_(std::make_unique<tClassFieldList>()) {}

tClassInfo::~tClassInfo() {
  // The helper lists refer to the descriptions: empty them before the descriptions go.
  SubObjectFields_->DeleteAll();
  LinkFields_->DeleteAll();
}

// Both keys come from KeyOf under the same index: a tFieldIDKey under index 2, a caption
// QByteArray under index 1.
int tClassInfo::compare(const void* const& k1, const void* const& k2) const {
  switch (IndexNr()) {
    case kIndexByID:
      return CompareFieldIDKeys(*static_cast<const tFieldIDKey*>(k1),
                                *static_cast<const tFieldIDKey*>(k2));
    case kIndexByCaption:
      return CompareBytes(*static_cast<const QByteArray*>(k1),
                          *static_cast<const QByteArray*>(k2));
    default:
      return tMultiIndexCollection::compare(k1, k2);
  }
}

const void* tClassInfo::KeyOf(const tStreamable* item) const {
  // Relies on every item being a field description, which AddField and DropForeignItems keep true.
  auto* f = static_cast<const tBasicClassField*>(item);
  switch (IndexNr()) {
    case kIndexByID:
      return static_cast<const tFieldIDKey*>(f);
    case kIndexByCaption:
      return &f->CaptionKey();
    default:
      return item;
  }
}

// Load reads these back in the same order after the items.
void tClassInfo::Store(tTVStream& s) const {
  tMultiIndexCollection::Store(s);
  s.WriteU16(ClassID);
  s.WriteStr(Name);
  s.WriteU16(MaxFieldNr);
}

void tClassInfo::DropForeignItems() {
  // Only field descriptions can be sorted and searched; anything else a damaged or foreign
  // file put into the list is dropped.
  for (int i = Count() - 1; i >= 0; --i)
    if (!dynamic_cast<tBasicClassField*>(At(i))) AtFree(i);
}

void tClassInfo::Load(tTVStream& s) {
  tMultiIndexCollection::Load(s);
  DropForeignItems();
  ClassID = s.ReadU16();
  Name = s.ReadStr();
  MaxFieldNr = s.ReadU16();
  Added = 0;
  SetIndexNr(kIndexByID);
  RebuildHelperLists();
}

// The old layout has no MaxFieldNr: it starts from kMaxProgramFieldNr and is raised to the highest
// number among this class's own user fields, so a user field numbered 900 lifts it to 900 when the
// start value is lower.
void tClassInfo::LoadOld(tTVStream& s) {
  tMultiIndexCollection::Load(s);
  DropForeignItems();
  ClassID = s.ReadU16();
  Name = s.ReadStr();
  MaxFieldNr = kMaxProgramFieldNr;
  Added = 0;
  SetIndexNr(kIndexByID);
  RebuildHelperLists();
  for (int i = 0; i < Count(); ++i) {
    tBasicClassField* f = FieldAt(i);
    if (f && f->IsUserField() && f->ClassID == ClassID && f->FieldNr > MaxFieldNr)
      MaxFieldNr = f->FieldNr;
  }
}

// Copies by a round trip through a memory stream, so the target gets its own descriptions built by
// the registered classes.
void tClassInfo::CopyInto(tClassInfo& target) const {
  tTVMemoryStream s(4096);
  s.ConvertOem = false;
  Store(s);
  s.SetPosition(0);
  target.Load(s);
}

// A description goes on the sub-object list only when it is a tClassClassField typed dtClass; only
// single-link descriptions go on the link list, since tLinkListClassField is not a
// tLinkClassField.
void tClassInfo::ListField(tBasicClassField* f) {
  if (f->DataType == dtClass && dynamic_cast<tClassClassField*>(f)) SubObjectFields_->Insert(f);
  if (dynamic_cast<tLinkClassField*>(f)) LinkFields_->Insert(f);
}

// Needed after any removal, because the helper lists refer to descriptions the collection owns.
void tClassInfo::RebuildHelperLists() {
  SubObjectFields_->DeleteAll();
  LinkFields_->DeleteAll();
  for (int i = 0; i < Count(); ++i) {
    tBasicClassField* f = dynamic_cast<tBasicClassField*>(At(i));
    if (f) ListField(f);
  }
}

// Returns false on null, a duplicate field ID or a refused insert; on success the collection owns
// the description and the helper lists include it.
bool tClassInfo::AddField(std::unique_ptr<tBasicClassField> f) {
  if (!f) return false;
  // One description per field ID: the look-up also makes the field-ID index current, so that
  // a second description of a field cannot slip in under the caption index.
  if (FindFieldByID(f->GetFieldID())) return false;
  tBasicClassField* raw = f.get();
  std::unique_ptr<tStreamable> item(std::move(f));
  if (!Insert(std::move(item))) return false;  // a field with this key is already there
  ListField(raw);
  return true;
}

// Leaves index 2 active for later calls.
tBasicClassField* tClassInfo::FindFieldByID(uint32_t id) {
  SetIndexNr(kIndexByID);
  const tFieldIDKey key{FieldIDClass(id), FieldIDNr(id)};
  int i = 0;
  if (!search(&key, i)) return nullptr;
  return FieldAt(i);
}

// Matches the caption, or the name when the caption is empty, ignoring case; leaves index 1
// active.
tBasicClassField* tClassInfo::FindFieldByName(const QString& name) {
  SetIndexNr(kIndexByCaption);
  const QByteArray key = CaptionKeyOf(name);
  int i = 0;
  if (!search(&key, i)) return nullptr;
  return FieldAt(i);
}

bool tClassInfo::HasFieldWithPrefix(const QString& prefix) {
  SetIndexNr(kIndexByCaption);
  const QByteArray key = CaptionKeyOf(prefix);
  int i = 0;
  search(&key, i);
  // On a miss, search leaves i at the first key above the prefix, so only that entry needs
  // checking: with captions "ALPHA" and "BETA", prefix "al" lands on "ALPHA" and matches.
  return i < Count() && FieldAt(i)->CaptionKey().startsWith(key);
}

// Searching (ClassID+1, 0) gives the position just past this class's fields, so entry p-1 holds
// its highest number; e.g. ClassID 7 with (7,3), (7,12), (8,1) gives p=2 and raises MaxFieldNr to
// 12. Class 0xFFFF has no next class, so p stays Count().
void tClassInfo::UpdateMaxFieldNr() {
  SetIndexNr(kIndexByID);
  int p = Count();
  if (ClassID != 0xFFFF) {
    const tFieldIDKey next{static_cast<uint16_t>(ClassID + 1), 0};
    search(&next, p);
  }
  if (p > 0) {
    tBasicClassField* f = FieldAt(p - 1);
    if (f->ClassID == ClassID && f->FieldNr > MaxFieldNr) MaxFieldNr = f->FieldNr;
  }
}

uint16_t tClassInfo::GetMaxFieldNr() {
  UpdateMaxFieldNr();
  return MaxFieldNr;
}

// Only single-link descriptions on the link list are asked.
bool tClassInfo::HasLinkDependants(tFieldPath* path) {
  for (int i = 0; i < LinkFields_->Count(); ++i) {
    auto* link = dynamic_cast<tLinkClassField*>(LinkFields_->At(i));
    if (link && link->DependsOn(path)) return true;
  }
  return false;
}

// For each shared field the stored description wins, after taking the program's data type,
// fixed-read-only flag, name and length; stored fields the program lacks are added only when they
// are user fields.
void tClassInfo::MergeFields(tClassInfo& stored) {
  SetIndexNr(kIndexByID);
  const uint16_t storedMax = stored.GetMaxFieldNr();
  if (storedMax > MaxFieldNr) MaxFieldNr = storedMax;

  for (int i = 0; i < stored.Count(); ++i) {
    tBasicClassField* s = dynamic_cast<tBasicClassField*>(stored.At(i));
    if (!s) continue;
    const uint32_t id = s->GetFieldID();
    tBasicClassField* m = FindFieldByID(id);
    if (m) {
      if (s->DataType != m->DataType) s->SetDataType(m->DataType);
      if (s->IsFixedReadOnly() != m->IsFixedReadOnly()) s->SetFixedReadOnly(m->IsFixedReadOnly());
      if (s->GetName() != m->GetName()) {
        // The caption follows a rename only when it was just the old name: name and caption "Old"
        // become "New" and "New", while an edited caption stays.
        if (s->RawCaption() == s->GetName()) s->SetCaption(m->GetName());
        s->SetName(m->GetName());
      }
      auto* sf = dynamic_cast<tClassField*>(s);
      auto* mf = dynamic_cast<tClassField*>(m);
      if (sf && mf && sf->GetLength() != mf->GetLength()) sf->Length = mf->GetLength();

      // A stored sub-object description comes back as a plain tClassClassField: a program
      // description of a special kind (list, parent, linked) keeps its kind and takes over
      // only the stored caption.
      if (typeid(*s) != typeid(*m) && dynamic_cast<tClassClassField*>(m) &&
          typeid(*s) == typeid(tClassClassField)) {
        m->SetCaption(s->RawCaption());
        continue;
      }
      std::unique_ptr<tStreamable> copy = s->Clone();
      auto* cf = dynamic_cast<tBasicClassField*>(copy.get());
      if (!cf) continue;  // unregistered class: keep the program's description
      // The time-kind type is not stored: the program's setting stays.
      cf->SetZeitartTyp(m->GetZeitartTyp());
      if (auto* cc = dynamic_cast<tClassClassField*>(cf))
        if (auto* mc = dynamic_cast<tClassClassField*>(m)) cc->ReadOnlyLink = mc->ReadOnlyLink;
      // AddField refuses a second description of one field ID, so the program's description goes
      // first; the helper lists still point at it and are rebuilt at once.
      AtFree(IndexOf(m));
      RebuildHelperLists();
      // Ownership passes from the base-typed pointer to the unique_ptr AddField takes.
      copy.release();
      AddField(std::unique_ptr<tBasicClassField>(cf));
    } else if (s->IsUserField()) {
      std::unique_ptr<tStreamable> copy = s->Clone();
      if (auto* cf = dynamic_cast<tBasicClassField*>(copy.get())) {
        copy.release();
        AddField(std::unique_ptr<tBasicClassField>(cf));
      }
    }
  }
}

// Going through the stream keeps the copy a tUserClassInfo.
std::unique_ptr<tStreamable> tUserClassInfo::Clone() const {
  auto copy = std::make_unique<tUserClassInfo>(kLoading);
  CopyInto(*copy);
  return copy;
}

// ------------------------------------------------------------------ tClassInfoList

const void* tClassInfoList::KeyOf(const tStreamable* item) const {
  auto* c = dynamic_cast<const tClassInfo*>(item);
  return c ? &c->ClassID : nullptr;
}

tClassInfo* tClassInfoList::FindClassInfo(uint16_t classID) const {
  int i = 0;
  if (!search(&classID, i)) return nullptr;
  return InfoAt(i);
}

// First merges stored descriptions into every class both lists know, then inserts copies of stored
// user classes missing here, marked Added = 1.
void tClassInfoList::Merge(const tClassInfoList& source) {
  for (int i = 0; i < Count(); ++i) {
    tClassInfo* c = InfoAt(i);
    if (!c) continue;
    if (tClassInfo* s = source.FindClassInfo(c->ClassID)) c->MergeFields(*s);
  }
  for (int i = 0; i < source.Count(); ++i) {
    tClassInfo* s = source.InfoAt(i);
    if (!s || !s->IsUserClass() || FindClassInfo(s->ClassID)) continue;
    std::unique_ptr<tStreamable> copy = s->Clone();
    auto* c = dynamic_cast<tClassInfo*>(copy.get());
    if (!c) continue;
    c->Added = 1;
    Insert(std::move(copy));
  }
}

// ------------------------------------------------------------------ registration

void RegisterClassInfoClasses() {
  // Both the old and the current class ID of class information are readable from streams.
  RegisterStreamClass({kClassInfoOldClassID, &CreateFromStreamOld<tClassInfo>});
  RegisterStreamClass({kClassInfoClassID, &CreateFromStream<tClassInfo>});
}

void RegisterClassInfoListClass() {
  RegisterStreamClass({kClassInfoListClassID, &CreateFromStream<tClassInfoList>});
}
