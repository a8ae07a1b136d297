/*
 * Keeps named objects inside one stream. PutNamed records an entry (normalised name, class id,
 * position) and writes the object's fields at the current position. Store then writes the sorted
 * entries, followed by the trailer. TrailerStart uses that trailer to find the entries from the
 * end of the stream. Load and IsAtDirectory restore the stream position, and DirectoryEndAt
 * restores position and status, so a reader can look for a directory without losing its place.
 */
#include "base/stream/streamdirectory.h"

#include "base/text/codepage.h"
#include "base/text/delphiformat.h"
#include "base/stream/tvstream.h"

namespace {
// Smallest directory: Count, Limit, Delta and the Duplicates byte.
constexpr int64_t kMinDirectorySize = 7;
}  // namespace

// The name is upper-cased but not cut to 30 characters here; PutNamed passes a key that
// NormalizeName has already cut.
tStreamItem::tStreamItem(const QString& name, uint16_t classId, int32_t position)
    : Name(UpperCaseGerman(name)), ClassID(classId), Position(position) {}

void tStreamItem::Store(tTVStream& s) const {
  s.WriteStr(Name);
  s.WriteU16(ClassID);
  s.WriteI32(Position);
}

void tStreamItem::Load(tTVStream& s) {
  Name = s.ReadStr();
  ClassID = s.ReadU16();
  Position = s.ReadI32();
}

const QByteArray& tStreamDirectory::Marker() {
  static const QByteArray marker("%KWSDIR%");
  return marker;
}

tStreamDirectory::tStreamDirectory() : tSortedCollection(10, 10) {}

QString tStreamDirectory::NormalizeName(const QString& name) {
  return UpperCaseGerman(name.left(kStreamItemNameLength));
}

int tStreamDirectory::compare(const void* const& k1, const void* const& k2) const {
  static const QString kEmpty;
  const QString& a = k1 ? *static_cast<const QString*>(k1) : kEmpty;
  const QString& b = k2 ? *static_cast<const QString*>(k2) : kEmpty;
  // Both keys compare as code-page bytes, so the sort order and the binary search in Find follow
  // byte values rather than Unicode order; a null key counts as the empty name.
  const int r = UnicodeToAnsi(a).compare(UnicodeToAnsi(b));  // unsigned bytes, then length
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

const void* tStreamDirectory::KeyOf(const tStreamable* item) const {
  const auto* entry = dynamic_cast<const tStreamItem*>(item);
  // A non-entry has no key, which compare treats like the empty name.
  return entry ? &entry->Name : nullptr;
}

std::unique_ptr<tStreamable> tStreamDirectory::GetItem(tTVStream& s) {
  if (s.GetStatus() != 0) return nullptr;
  const uint16_t id = s.ReadU16();
  // Id 0 is a nil item: no object and no error.
  if (id == 0) return nullptr;
  if (id != kStreamItemClassID) {
    // A directory holds nothing but entries: anything else is a damaged directory, and no
    // other class gets to read from it.
    s.Status = streamstatus::ReadError;
    return nullptr;
  }
  return s.GetObjectByID(id);
}

tStreamItem* tStreamDirectory::Find(const QString& name) const {
  const QString key = NormalizeName(name);
  int index = 0;
  // The name is normalised first, so a 35-character name finds the entry stored under its first 30
  // characters, in any case.
  if (!search(&key, index)) return nullptr;
  return Entry(index);
}

void tStreamDirectory::PutNamed(const QString& name, const tStreamable& obj, tTVStream& s) {
  const QString key = NormalizeName(name);
  int index = 0;
  // The duplicate check comes before Insert and Store, so a refused name leaves both the directory
  // and the stream untouched.
  if (search(&key, index))
    throw EStreamDirectory(
        DelphiFormat(QStringLiteral("In der Datei existiert bereits ein Eintrag mit dem Namen \"%S\"."),
                     {key}));
  // The position is taken before Store and no class id is written, so Position points at the
  // object's first field; a reader must create the object from the entry's ClassID.
  Insert(std::make_unique<tStreamItem>(key, obj.GetClassID(),
                                       static_cast<int32_t>(s.GetPosition())));
  obj.Store(s);
}

void tStreamDirectory::Store(tTVStream& s) const {
  // The start is taken before the entries are written; the trailer records it so that a reader can
  // seek back to it.
  const int64_t start = s.GetPosition();
  tSortedCollection::Store(s);
  s.WriteI32(static_cast<int32_t>(start));
  s.WriteBytes(Marker());
}

int64_t tStreamDirectory::TrailerStart(tTVStream& s) {
  const int64_t size = s.GetSize();
  // A stream of 12 bytes or less has no room for a trailer and anything in front of it.
  if (size <= kTrailerSize) return -1;
  const int64_t keep = s.GetPosition();
  s.Seek(size - kTrailerSize, 0);
  // Read as a signed value into 64 bits, so a negative start is caught below.
  const int64_t start = s.ReadI32();
  const QByteArray marker = s.ReadBytes(8);
  s.Seek(keep, 0);
  if (marker != Marker()) return -1;
  // A start outside the stream (or leaving no room for the directory) is no directory.
  if (start < 0 || start + kMinDirectorySize > size - kTrailerSize) return -1;
  return start;
}

void tStreamDirectory::Load(tTVStream& s) {
  const int64_t keep = s.GetPosition();
  const int64_t start = TrailerStart(s);
  if (start >= 0) {
    s.Seek(start, 0);
    // Without a valid trailer nothing is read, and the directory keeps what it held.
    tSortedCollection::Load(s);
  }
  s.Seek(keep, 0);
}

bool tStreamDirectory::IsAtDirectory(tTVStream& s) {
  const int64_t start = TrailerStart(s);
  return start >= 0 && start == s.GetPosition();
}

int64_t tStreamDirectory::DirectoryEndAt(tTVStream& s) {
  if (s.GetStatus() != 0) return -1;
  const int64_t start = s.GetPosition();
  tStreamDirectory dir;
  // Reads into a throw-away directory through the collection's own Load; only the stream's status
  // and position after it matter.
  dir.tSortedCollection::Load(s);
  int64_t end = -1;
  if (s.GetStatus() == 0) {
    const int64_t recorded = s.ReadU32();
    const QByteArray marker = s.ReadBytes(8);
    // The start recorded in the trailer must equal where the entries began, so a trailer belonging
    // to some other directory is not taken.
    if (s.GetStatus() == 0 && recorded == start && marker == Marker()) end = s.GetPosition();
  }
  // Only a look: whatever the attempt read, the stream goes on as before.
  s.Status = 0;
  s.ErrorInfo = 0;
  s.Seek(start, 0);
  return end;
}
