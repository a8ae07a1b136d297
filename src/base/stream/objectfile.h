#pragma once
// Whole stored-object files: one way to load them and one way to save them.
//
// Loading goes through the same steps for every such file: open it, read the long-string
// header that names the kind of file (where it has one), read the root object, check its
// class, and hand back the step that failed with the stream status. The caller turns a
// failure into its own message, most simply through tObjectFileMessages.
//
// Saving writes the whole file to a memory stream first and, only when that succeeded,
// replaces the file in one step through the platform's safe write: a failed write leaves the
// old file whole and is reported.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/stream/streamable.h"
#include "base/stream/tvstream.h"

// The step at which loading a stored-object file failed.
enum class tObjectFileStep : uint8_t {
  None,       // loaded
  Open,       // the file could not be opened (Status: the open status)
  OldFormat,  // the file is of the kind's old format (Layout.OldSignature)
  Header,     // the header is missing or names another kind of file
  Read,       // the root object could not be read (Status: the stream status)
  Class,      // the root object is nil or of another class
};

struct tObjectFileLayout {
  // The long string in front of the root object (compared ignoring case); empty: none.
  QByteArray Header;
  // A first 32-bit word that marks the old format of the file (only with a Header); 0: none.
  uint32_t OldSignature = 0;
  // Reads the whole file into memory first (large files: language files, range items).
  bool Cached = false;
  // A file of the program folder that a copy may have left zero-filled from some point on
  // (stopped inside a file already at its full size): nothing but zeros after the root object
  // makes the file damaged, and so does a zero byte inside a short or long string (such zeros
  // starting inside a text). Other bytes after the root object (a line end, an end-of-file
  // mark, text another tool appended) are left unread, as by every other loader.
  bool WholeFile = false;
  // Reads the root object; without it the stream's Get (class id, then the object).
  std::function<std::unique_ptr<tStreamable>(tTVStream&)> ReadRoot;
};

struct tObjectFileResult {
  std::unique_ptr<tStreamable> Root;
  tObjectFileStep Failed = tObjectFileStep::None;
  int16_t Status = 0;
  bool EndedEarly = false;  // the file ended inside what was being read (cut short)
  // WholeFile: the number of zero bytes that alone followed the root object (the file refused).
  int64_t TrailingZeros = 0;
  bool ZeroBytesInText = false;  // a string held zero bytes (WholeFile)
  bool Ok() const { return Failed == tObjectFileStep::None; }
};

// Why a stored-object file could not be opened or read, in words (empty for the other steps):
// the system's reason for an open, a file cut short, damaged contents, a wrong checksum.
QString ObjectFileFailureReason(const tObjectFileResult& result, const QString& fileName);
// The same for a stream status of a reader of its own (`endedEarly`: the file ended inside
// what was being read).
QString StreamFailureReason(int16_t status, bool endedEarly, const QString& fileName);

// Loads a stored-object file; `isClass` checks the root object's class (nil never passes).
tObjectFileResult LoadObjectFile(const QString& fileName, const tObjectFileLayout& layout,
                                 const std::function<bool(const tStreamable&)>& isClass);

// The same with the class check by type; Root is then a T.
template <class T>
tObjectFileResult LoadObjectFileOf(const QString& fileName, const tObjectFileLayout& layout) {
  return LoadObjectFile(fileName, layout, [](const tStreamable& o) { return dynamic_cast<const T*>(&o) != nullptr; });
}

// Takes the root of a loaded result as a T (nullptr when loading failed).
template <class T>
std::unique_ptr<T> TakeRoot(tObjectFileResult& result) {
  if (!result.Ok()) return nullptr;
  auto* t = dynamic_cast<T*>(result.Root.get());
  if (!t) return nullptr;
  result.Root.release();
  return std::unique_ptr<T>(t);
}

// The messages of a kind of file, one per failing step. "%D" stands for the status and "%S"
// for the file name. An empty OldFormat message falls back to Header, an empty Class
// message to Header. The messages of the Open and Read steps are followed by the reason in
// words (ObjectFileFailureReason).
struct tObjectFileMessages {
  QString Open;
  QString OldFormat;
  QString Header;
  QString Read;
  QString Class;
  QString Text(const tObjectFileResult& result, const QString& fileName) const;
  // Throws the step's message as Exception when loading failed.
  void Check(const tObjectFileResult& result, const QString& fileName) const;
};

// Runs `write` on a memory stream and, when the stream's status is 0 afterwards, replaces
// the file by what was written. Returns the stream's status, or -4 (write error) when the
// file could not be written or renamed; the old file is then unchanged. On failure `reason`
// (when given) gets why, in German: the system's reason, or the text the stream refused.
int16_t SaveStreamFile(const QString& fileName, const std::function<void(tTVStream&)>& write,
                       QString* reason = nullptr);
