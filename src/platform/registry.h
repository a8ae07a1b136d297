#pragma once
// The registry of the platform, for the few record-manager settings the program keeps there:
// keys under a root, each with named, typed values (texts, integers, binary data). On this
// platform the keys live in one small per-user key file, written whole (a temporary file
// renamed over the old one) after every change. Every change reads the file, changes its one
// key or value and writes it back under the file's lock (platform/filelock.h), so that the
// processes of the program sharing the file never drop each other's values; a write that fails
// (the lock, the folder, the file) raises ERegistryException naming the file and the reason.
// Lines written into the file by hand that the accessor does not read (comments, blank lines,
// lines of another form) stay as they stand, in their place: a change rewrites only its own
// value's line (a new value goes after its key's last one, a new key at the end).
//
// The accessor works like the one the program was written against: open a key read-only or
// with full access, read and write values by name; names of keys and values compare
// case-insensitively; values keep the order in which they were first written.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace platform {

enum class RegistryRoot { LocalMachine, CurrentUser };
enum class RegistryDataType { Unknown, String, ExpandString, Integer, Binary };

// Raised by reads of missing or mistyped values and by failed writes.
class ERegistryException : public std::runtime_error {
 public:
  explicit ERegistryException(const QString& message);
  QString Message() const { return QString::fromUtf8(what()); }
};

class tRegistry {
 public:
  explicit tRegistry(RegistryRoot root = RegistryRoot::CurrentUser);

  // The key file in use; by default in the user's configuration folder. `readOnly` makes
  // every opening with write access fail (a registry the user has no right to change).
  static void SetStorageFile(const QString& path, bool readOnly = false);
  static QString StorageFile();
  // Why the key file cannot be written, in German (empty when nothing is found against it).
  static QString StorageProblem();

  RegistryRoot RootKey() const { return root_; }
  // Opens an existing key for reading. False when it does not exist.
  bool OpenKeyReadOnly(const QString& key);
  // Opens a key with full access, creating it when `canCreate`. False when the key is
  // missing (and may not be created) or the registry cannot be written.
  bool OpenKey(const QString& key, bool canCreate);
  // Why the last OpenKey could not write the registry, as the message of a failed write (the key
  // file and the reason); empty when it did not fail so.
  QString OpenFailure() const { return openFailure_; }
  void CloseKey();
  bool KeyExists(const QString& key) const;
  QString CurrentPath() const { return current_; }

  bool ValueExists(const QString& name) const;
  RegistryDataType GetDataType(const QString& name) const;
  QStringList GetValueNames() const;  // in stored order
  int ReadInteger(const QString& name) const;
  QString ReadString(const QString& name) const;  // texts and expandable texts
  QByteArray ReadBinaryData(const QString& name) const;
  void WriteInteger(const QString& name, int value);
  void WriteString(const QString& name, const QString& value);
  void WriteExpandString(const QString& name, const QString& value);
  void WriteBinaryData(const QString& name, const QByteArray& value);
  // Removes the value, every line of it where its name stands twice in the key.
  bool DeleteValue(const QString& name);

  struct Value {
    QString name;
    RegistryDataType type = RegistryDataType::Unknown;
    QString text;
    int integer = 0;
    QByteArray binary;
  };

 private:
  QString FullPath(const QString& key) const;
  const Value* Find(const QString& name) const;
  void Write(Value v);

  RegistryRoot root_;
  QString current_;  // full path of the open key, empty when none
  bool writable_ = false;
  QString openFailure_;
};

}  // namespace platform
