#pragma once
// A directory of named objects at the end of a stream: each named object is written at some
// position of the stream, and a sorted list of (name, class id, position) entries follows
// the ordinary contents, closed by a 12-byte trailer {32-bit directory start, "%KWSDIR%"}
// through which a reader finds the list from the end of the stream.

#include "base/collections/collection.h"

inline constexpr uint16_t kStreamItemClassID = 24500;
inline constexpr int kStreamItemNameLength = 30;

// One directory entry (class id 24500). Name is in German upper case, at most 30 characters.
class tStreamItem : public tStreamable {
 public:
  tStreamItem(const QString& name, uint16_t classId, int32_t position);
  explicit tStreamItem(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kStreamItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  QString Name;
  uint16_t ClassID = 0;
  int32_t Position = 0;
};

// Sorted by Name (compared as Windows code-page bytes); limit 10, delta 10, no duplicates.
// Never stored with Put: Store writes the collection and the trailer.
class tStreamDirectory : public tSortedCollection {
 public:
  static constexpr int kTrailerSize = 12;
  static const QByteArray& Marker();  // "%KWSDIR%"

  tStreamDirectory();

  // The name as the directory keeps it: the first 30 characters in German upper case.
  static QString NormalizeName(const QString& name);

  // Adds an entry for obj at the current position of s and writes obj's own fields there.
  // Raises EStreamDirectory when the name is already taken; nothing is written then.
  void PutNamed(const QString& name, const tStreamable& obj, tTVStream& s);
  // Writes the directory and the trailer at the current position of s.
  void Store(tTVStream& s) const override;
  // Reads the directory through the trailer; the position of s is unchanged. A stream
  // without a valid trailer leaves the directory as it was.
  void Load(tTVStream& s) override;
  // True when s ends in a valid trailer whose directory start is the current position.
  static bool IsAtDirectory(tTVStream& s);
  // Where a directory that starts at the current position of s ends: after its entries and a
  // trailer that records this position; -1 when no such directory starts there. Position
  // and status of s are unchanged (a stream with an error answers -1).
  static int64_t DirectoryEndAt(tTVStream& s);

  // The entry of a name (normalised here), or nullptr.
  tStreamItem* Find(const QString& name) const;
  tStreamItem* Entry(int index) const { return AtAs<tStreamItem>(index); }

  int compare(const void* const& k1, const void* const& k2) const override;
  const void* KeyOf(const tStreamable* item) const override;
  std::unique_ptr<tStreamable> GetItem(tTVStream& s) override;

 private:
  // The directory start of a valid trailer, or -1.
  static int64_t TrailerStart(tTVStream& s);
};
