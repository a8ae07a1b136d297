#pragma once
// Profile files (ini files) with the semantics the program's settings rely on:
//  - sections and keys are found ignoring case (ASCII and Latin-1 letters), the first of
//    equal names wins;
//  - the order of sections, keys, comments and blank lines in the file is kept; a new key
//    goes behind the last key of its section, a new section to the end of the file;
//  - values are stored as written ("key=value", no quoting or escaping); surrounding
//    blanks are trimmed when read;
//  - the file is Windows-1252 on disk, lines end with CR LF (LF alone is read too); the bytes
//    Windows-1252 leaves undefined read as the C1 controls of the same number, so that a line
//    nobody changes is written back byte for byte;
//  - a value the code page cannot hold is written under its key in the code page's form (each
//    other character a '?', what an older program reads) and, beside it, under the key with
//    "_UTF8" appended as percent-encoded UTF-8 (the form the recent files use). Reads answer the
//    UTF-8 value while the key still holds its code-page form, and the section lists do not show
//    the second key; a later write of a value the code page holds, and a delete, remove it;
//  - a deleted key goes with every line of it in every section of that name, a section written
//    whole replaces every section of that name: nothing removed shows again through a second
//    line or section that the reads did not see before;
//  - every write reaches the file at once (unless a TIniFileBatch on the file is open): the
//    whole file is written to a temporary file in the same folder and renamed over the old
//    one, so a failed write leaves the old file whole; the failure is raised as IniFileError;
//  - a write reads the file, changes it and writes it back under the file's lock
//    (platform/filelock.h), so that the processes of the program sharing one settings file
//    never drop each other's changes;
//  - every read sees the file as it is on disk (a file changed by another object or program
//    is read again).
// TCustomIniFile is the abstract interface, TIniFile the plain file-based one.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace platform {

// A profile file could not be written (or a key or section name cannot be stored).
class IniFileError : public std::runtime_error {
 public:
  // `reason`, when known, is why in German; the message then ends with it on a line of its own.
  // `fileName` is the file a failed write concerns (empty for a name that cannot be stored).
  explicit IniFileError(const QString& message, const QString& reason = {}, const QString& fileName = {})
      : std::runtime_error((reason.isEmpty() ? message : message + u'\n' + reason).toStdString()),
        message_(reason.isEmpty() ? message : message + u'\n' + reason),
        reason_(reason),
        fileName_(fileName) {}
  const QString& message() const { return message_; }
  const QString& reason() const { return reason_; }
  const QString& fileName() const { return fileName_; }

 private:
  QString message_;
  QString reason_;
  QString fileName_;
};

// Why the profile file, which exists, must not be written over (it cannot be read, it is
// read-only, or it ends with a zero byte: damaged), in German; empty when it may (or does not
// exist).
QString IniFileNotRewritableReason(const QString& fileName);

// Windows-1252 <-> Unicode for the bytes of profile files (and the program's other
// Windows-1252 texts). The bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, undefined in the code page,
// are the C1 controls U+0081, U+008D, U+008F, U+0090 and U+009D, so that all 256 bytes survive a
// round trip. Other characters the code page lacks are written as '?' (profile files keep such
// a value beside it, see above).
QString DecodeWindows1252(const QByteArray& bytes);
QByteArray EncodeWindows1252(const QString& text);

class TCustomIniFile {
 public:
  explicit TCustomIniFile(QString fileName) : fileName_(std::move(fileName)) {}
  virtual ~TCustomIniFile() = default;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const QString& FileName() const { return fileName_; }

  virtual QString ReadString(const QString& section, const QString& ident,
                             const QString& def) = 0;
  virtual void WriteString(const QString& section, const QString& ident, const QString& value) = 0;
  // Decimal integers; "0x" and "$" introduce hexadecimal; anything else gives the default.
  virtual int32_t ReadInteger(const QString& section, const QString& ident, int32_t def);
  virtual void WriteInteger(const QString& section, const QString& ident, int32_t value);
  // An integer other than 0 is true; written as 1 or 0.
  virtual bool ReadBool(const QString& section, const QString& ident, bool def);
  virtual void WriteBool(const QString& section, const QString& ident, bool value);
  // Dates as dd.MM.yyyy, times as hh:mm:ss, date-times as both separated by a blank; numbers
  // with "." (a "," is accepted when read). A text that does not convert gives the default.
  virtual QDate ReadDate(const QString& section, const QString& ident, const QDate& def);
  virtual QDateTime ReadDateTime(const QString& section, const QString& ident,
                                 const QDateTime& def);
  virtual double ReadFloat(const QString& section, const QString& ident, double def);
  virtual QTime ReadTime(const QString& section, const QString& ident, const QTime& def);
  virtual void WriteDate(const QString& section, const QString& ident, const QDate& value);
  virtual void WriteDateTime(const QString& section, const QString& ident, const QDateTime& value);
  virtual void WriteFloat(const QString& section, const QString& ident, double value);
  virtual void WriteTime(const QString& section, const QString& ident, const QTime& value);
  // The keys of a section in file order.
  virtual QStringList ReadSection(const QString& section) = 0;
  // The section names of the file as stored, in file order.
  virtual QStringList ReadSections() = 0;
  // The "key=value" lines of a section in file order.
  virtual QStringList ReadSectionValues(const QString& section) = 0;
  virtual void EraseSection(const QString& section) = 0;
  // Gives the section (the first of that name, which the reads see) exactly the keys of the
  // "key=value" lines, in one write: a key whose value stays keeps its line as it is, a changed
  // one gets the new value in place, a key not listed goes, a new one is added behind the last
  // key. Comments and blank lines are kept; a later section of the same name loses its keys
  // (and goes when nothing else is left in it). An empty list removes the section's keys (and
  // the section, when nothing else is left in it).
  virtual void WriteSectionValues(const QString& section, const QStringList& values) = 0;
  // Removes every line of the key (any letter case) from every section of that name.
  virtual void DeleteKey(const QString& section, const QString& ident) = 0;
  virtual void UpdateFile() = 0;

  bool SectionExists(const QString& section);
  bool ValueExists(const QString& section, const QString& ident);

 private:
  QString fileName_;
};

// The "key=value" lines of one section, written as the typed writes of a profile file store
// them, for WriteSectionValues.
class TIniSectionValues {
 public:
  void WriteString(const QString& ident, const QString& value) { lines_ << ident + u'=' + value; }
  void WriteInteger(const QString& ident, int32_t value) { WriteString(ident, QString::number(value)); }
  void WriteBool(const QString& ident, bool value) { WriteString(ident, value ? QStringLiteral("1") : QStringLiteral("0")); }
  const QStringList& Lines() const { return lines_; }

 private:
  QStringList lines_;
};

// The contents of a profile file at one moment: what a process read, so that its later
// write-back can tell its own changes from those another process made since.
class TIniFileSnapshot {
 public:
  TIniFileSnapshot() = default;
  static TIniFileSnapshot Read(const QString& fileName);
  bool Taken() const { return taken_; }
  // The file as this process would write it back right now (the contents `batch` collected,
  // never committed): the merge then counts a key as changed here only when the process's
  // value for it differs from this one, also for keys the file did not hold when read.
  void SetOwnValues(const class TIniFileBatch& batch);

 private:
  friend class TIniFileBatch;
  QStringList lines_;
  QStringList own_;
  bool taken_ = false;
  bool hasOwn_ = false;
};

// Collects every change that profile-file objects make to one file while it lives, and
// writes them in one step by Commit(): many keys written one after the other replace the file
// once, not once per key, and a failure in between leaves the old file whole. Reads through
// any object on that file see the collected changes. A batch that is not committed drops
// them. One batch per file at a time; main thread only.
//
// Commit() takes the file's lock and reads the file again. When it changed since `base` (the
// snapshot given, else the file as the batch first read it), only this process's changes are
// carried into it: every key whose value differs from `base` (its own values when set) is set,
// every key of `base` that is gone is removed (with every line of it), a key the file lacks is
// added, a section held more than once in `base` and once here keeps only its first copy, and all
// other keys keep the file's present value, so that a change of another process made in between
// is not lost: a key of the file as read that another process removed stays removed. A key and its
// UTF-8 second form count as one.
class TIniFileBatch {
 public:
  explicit TIniFileBatch(const QString& fileName, const TIniFileSnapshot& base = {});
  ~TIniFileBatch();
  TIniFileBatch(const TIniFileBatch&) = delete;
  TIniFileBatch& operator=(const TIniFileBatch&) = delete;

  // True while changes wait for Commit().
  bool Pending() const;
  // Writes the collected changes (nothing when there are none); IniFileError on failure.
  void Commit();

  struct Data;

 private:
  friend class TIniFileSnapshot;
  std::unique_ptr<Data> d_;
};

// The plain profile file on FileName.
class TIniFile : public TCustomIniFile {
 public:
  explicit TIniFile(const QString& fileName);
  ~TIniFile() override;

  QString ReadString(const QString& section, const QString& ident, const QString& def) override;
  void WriteString(const QString& section, const QString& ident, const QString& value) override;
  QStringList ReadSection(const QString& section) override;
  QStringList ReadSections() override;
  QStringList ReadSectionValues(const QString& section) override;
  void EraseSection(const QString& section) override;
  void WriteSectionValues(const QString& section, const QStringList& values) override;
  void DeleteKey(const QString& section, const QString& ident) override;
  // Every write already reached the file; nothing is pending.
  void UpdateFile() override;

 private:
  struct Data;
  void refresh();
  // Applies `edit` (false: nothing changed) to the file's lines and writes them: into the open
  // batch, else under the file's lock to the file as it is now.
  void change(const std::function<bool(Data&)>& edit);
  std::unique_ptr<Data> d_;
};

}  // namespace platform
