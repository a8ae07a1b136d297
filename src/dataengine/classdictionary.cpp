/*
 * Loads the class dictionary: class descriptions gathered from every registered streamable class,
 * merged with those stored in the dictionary file, plus the stored form classes. A writable
 * dictionary holds an exclusive lock on its folder and keeps the file open so that it is written
 * back when closed; a read-only one drops the file straight after loading. ReadDictionaryFile
 * builds the new state beside the old one and puts the old one back whole if anything throws. A
 * single global dictionary serves class look-ups for streamable objects through tDictionaryAccess;
 * SetClassDictionary, FreeClassDictionary and UpdateClassDictionaryFor install, replace or drop
 * it.
 */
#include "dataengine/classdictionary.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/text/codepage.h"
#include "base/text/delphiformat.h"
#include "base/text/fileroutines.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"

tClassDictionary* ClassDictionary = nullptr;

namespace {

constexpr uint16_t kOpenModeWritable = 0x22;  // read and write; others may only read
constexpr uint16_t kOpenModeReadOnly = 0x40;  // read only; no restriction on others

// The system error codes the messages distinguish.
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorSharingViolation = 32;

// ENOENT becomes 2, and any errno not listed is passed on unchanged, so the generic message shows
// that errno value.
int SystemErrorCode(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrorAccessDenied;
    case EWOULDBLOCK:
      return kErrorSharingViolation;
    case ENOENT:
      return 2;
    default:
      return err;
  }
}

[[noreturn]] void RaiseOpenError(int code, const QString& fileName) {
  switch (code) {
    case kErrorAccessDenied:
      throw EClassDictionary(DelphiFormat(
          "Der Zugriff auf die Datenbeschreibungsdatei \"%S\" wurde verweigert. Ggf. muss der "
          "Schreibschutz für diese Datei entfernt werden.",
          {fileName}));
    case kErrorSharingViolation:
      throw EClassDictionary(DelphiFormat(
          "Die Datenbeschreibungsdatei \"%S\" wird bereits bearbeitet. Der Zugriff auf die "
          "Datei wurde verweigert.",
          {fileName}));
    default:
      throw EClassDictionary(DelphiFormat(
          "Fehler (%D) beim Öffnen der Datenbeschreibungsdatei \"%S\".", {code, fileName}));
  }
}

// Takes the writer's lock for the dictionary file: other writable dictionaries are refused
// while it is held, readers are not affected. The lock is held on the folder, because the
// write-back replaces the file itself by a rename. Answers the handle, or -1 with the system
// error code.
int LockForWriting(const QString& directory, int& code) {
  const QByteArray path = QFile::encodeName(directory);
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    code = SystemErrorCode(errno);
    return -1;
  }
  // Non-blocking, so a second writer fails at once with EWOULDBLOCK, which is reported as the
  // "already being edited" message.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    code = SystemErrorCode(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

void Unlock(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The class look-up of streamable objects, answered by the global dictionary.
class tDictionaryAccess : public tClassDictionaryAccess {
 public:
  // Answers null while no global dictionary is installed.
  tClassInfo* FindClassInfo(uint16_t classInfoId) override {
    return ClassDictionary ? ClassDictionary->GetClassInfo(classInfoId) : nullptr;
  }
};
tDictionaryAccess gDictionaryAccess;

}  // namespace

// ------------------------------------------------------------------ tDataClass

tDataClass::tDataClass(const QString& name, uint16_t classNo) : ClassNo(classNo) {
  SetName(name);
  // The name key is the German upper-case form in the ANSI code page; index 1 compares it byte by
  // byte.
  NameKey_ = UnicodeToAnsi(UpperCaseGerman(Name));
}

// ------------------------------------------------------------------ tDataClassList

int tDataClassList::compare(const void* const& k1, const void* const& k2) const {
  // Index 1 compares name keys as unsigned bytes, and a key that is a prefix of the other sorts
  // first: "AB" comes before "ABC". Index 2 compares class numbers.
  switch (IndexNr()) {
    case 1: {
      const QByteArray& a = *static_cast<const QByteArray*>(k1);
      const QByteArray& b = *static_cast<const QByteArray*>(k2);
      const int n = std::min(a.size(), b.size());
      for (int i = 0; i < n; ++i) {
        const auto ca = static_cast<uint8_t>(a[i]), cb = static_cast<uint8_t>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
      }
      return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
    }
    case 2:
      return CompareWordKeys(k1, k2);
    default:
      return tMultiIndexCollection::compare(k1, k2);
  }
}

// Must return keys of the type compare expects for the same index.
const void* tDataClassList::KeyOf(const tStreamable* item) const {
  auto* c = static_cast<const tDataClass*>(item);
  switch (IndexNr()) {
    case 1:
      return &c->NameKey();
    case 2:
      return &c->ClassNo;
    default:
      return item;
  }
}

tDataClass* tDataClassList::FindClass(uint16_t classNo) {
  // Switches the list to the class-number index, and leaves it on that index after the search.
  SetIndexNr(2);
  int i = 0;
  if (!search(&classNo, i)) return nullptr;
  return ClassAt(i);
}

QString tDataClassList::FindClassName(uint16_t classNo) {
  tDataClass* c = FindClass(classNo);
  return c ? c->GetName() : QString();
}

// ------------------------------------------------------------------ tClassDictionary

tClassDictionary::tClassDictionary(const QString& directory, bool writable)
    : Writable(writable ? 1 : 0),
      ClassInfos(std::make_unique<tClassInfoList>()),
      DataClasses(std::make_unique<tDataClassList>()),
      FormularClasses(std::make_unique<tFormularClassList>()) {
  ReadDictionaryFile(directory);
}

tClassDictionary::~tClassDictionary() {
  // Closing the file writes it back, and this happens while the folder lock is still held.
  if (DictionaryFile) DictionaryFile->Close();
  DictionaryFile.reset();
  Unlock(LockHandle_);
  DataClasses.reset();
  ClassInfos.reset();
  FormularClasses.reset();
  // FreeClassDictionary clears the global before deleting, so this branch runs only when the
  // dictionary is deleted some other way.
  if (ClassDictionary == this) {
    ClassDictionary = nullptr;
    SetClassDictionaryAccess(nullptr);
  }
}

void tClassDictionary::ReadDictionaryFile(const QString& directory) {
  // The current state comes back whole when the load fails.
  QString oldDirectory = Directory;
  std::unique_ptr<tDataClassList> oldDataClasses = std::move(DataClasses);
  std::unique_ptr<tClassInfoList> oldClassInfos = std::move(ClassInfos);
  std::unique_ptr<tCachedStream> oldFile = std::move(DictionaryFile);
  std::unique_ptr<tFormularClassList> oldFormularClasses = std::move(FormularClasses);
  int oldLock = LockHandle_;
  LockHandle_ = -1;

  DataClasses = std::make_unique<tDataClassList>();
  ClassInfos = std::make_unique<tClassInfoList>();
  FormularClasses = std::make_unique<tFormularClassList>();

  // An empty directory means the application's own folder.
  if (directory.isEmpty())
    Directory = AddBackslash(QCoreApplication::applicationDirPath());
  else
    Directory = AddBackslash(directory);

  bool lockTakenOver = false;
  try {
    const QString fileName = FileName();
    uint16_t mode = kOpenModeReadOnly;
    // Writability comes from the constructor; a reload through UpdateClassDictionaryFor keeps it.
    if (Writable) {
      mode = kOpenModeWritable;
      if (!QFile::exists(fileName)) {
        tTVFileStream created(fileName, tTVFileStream::ModeCreate);
        if (created.GetStatus() != 0)
          throw EClassDictionary(QStringLiteral("Fehler(%1) beim Erzeugen der Datenbeschreibungsdatei!")
                                     .arg(created.GetStatus()));
      }
      // A reload of the file this dictionary already holds keeps its lock; any other file
      // is locked against further writers before it is opened.
      if (oldLock >= 0 && oldFile && oldDirectory == Directory) {
        LockHandle_ = oldLock;
        oldLock = -1;
        lockTakenOver = true;
      } else {
        int code = 0;
        LockHandle_ = LockForWriting(Directory, code);
        if (LockHandle_ < 0) RaiseOpenError(code, fileName);
      }
    }
    // Cleared so that an errno read after a failed open comes from that open; if nothing sets it,
    // the code is 0 and the generic message shows "Fehler (0)".
    errno = 0;
    auto file = std::make_unique<tCachedStream>(fileName, mode, false, true);
    if (file->GetStatus() != 0) RaiseOpenError(SystemErrorCode(errno), fileName);

    BuildClassInfos();
    // An empty file, such as one just created, loads nothing: the registered class descriptions
    // stay and the form list stays empty.
    if (file->GetSize() > 0) {
      {
        // Stored descriptions are merged into those built from the registrations; the temporary
        // list is freed at the end of the block.
        tClassInfoList stored(kLoading);
        stored.Load(*file);
        ClassInfos->Merge(stored);
      }
      // The forms are loaded into a separate list and replace the current one only after the
      // stream status has been checked.
      auto forms = std::make_unique<tFormularClassList>(kLoading);
      forms->Load(*file);
      // A damaged file is refused as a whole rather than used half read.
      if (file->GetStatus() != 0)
        throw EClassDictionary(DelphiFormat(
            "Fehler (%D) beim Lesen der Datenbeschreibungsdatei \"%S\".",
            {static_cast<int>(file->GetStatus()), fileName}));
      FormularClasses = std::move(forms);
      FormularClasses->InitAfterLoad();
    }
    if (Writable) {
      DictionaryFile = std::move(file);
    } else {
      // Read only: nothing to write back.
      file->WriteBack = 0;
      file.reset();
    }
  } catch (...) {
    DataClasses = std::move(oldDataClasses);
    ClassInfos = std::move(oldClassInfos);
    FormularClasses = std::move(oldFormularClasses);
    DictionaryFile = std::move(oldFile);
    Directory = oldDirectory;
    // Example: on a reload, the lock moved to LockHandle_ goes back to oldLock; Unlock then sees
    // -1 and does nothing, so the restored file keeps its lock. Otherwise the lock newly taken is
    // released and the old handle comes back.
    if (lockTakenOver) {
      // The held lock was taken over for the reload: it stays with the restored file.
      oldLock = LockHandle_;
      LockHandle_ = -1;
    }
    Unlock(LockHandle_);
    LockHandle_ = oldLock;
    throw;
  }

  // The previous file writes itself back as it is freed, before its lock is given up.
  if (oldFile) oldFile->Close();
  oldFile.reset();
  Unlock(oldLock);
  oldDataClasses.reset();
  oldClassInfos.reset();
  oldFormularClasses.reset();
}

void tClassDictionary::BuildClassInfos() {
  ClassInfos->FreeAll();
  DataClasses->FreeAll();
  // A registration is skipped when it has no loader, its loader gives no object, or the object
  // gives no class description or an empty one.
  for (const tStreamRegistration& rec : StreamRegistryEntries()) {
    if (!rec.Load) continue;
    std::unique_ptr<tStreamable> instance = rec.Load(nullptr);
    if (!instance) continue;
    std::unique_ptr<tClassInfo> info = instance->CreateClassInfo();
    if (!info || info->Count() == 0) continue;
    // The first registration (lowest class id) of a class number wins.
    if (DataClasses->FindClass(info->ClassID)) continue;
    const QString name = info->GetName();
    const uint16_t classNo = info->ClassID;
    ClassInfos->Insert(std::move(info));
    DataClasses->Insert(std::make_unique<tDataClass>(name, classNo));
  }
}

tClassInfo* tClassDictionary::GetClassInfo(uint16_t classNo) const {
  return ClassInfos ? ClassInfos->FindClassInfo(classNo) : nullptr;
}

void tClassDictionary::GetDataClassName(uint16_t classNo, QString& name) {
  name = DataClasses->FindClassName(classNo);
}

// ------------------------------------------------------------------ global dictionary

void SetClassDictionary(std::unique_ptr<tClassDictionary> dictionary) {
  // Frees the current global first, together with its file and lock, before the new one is
  // installed.
  FreeClassDictionary();
  ClassDictionary = dictionary.release();
  SetClassDictionaryAccess(ClassDictionary ? &gDictionaryAccess : nullptr);
}

QString tClassDictionary::FileName() const { return FindFileAnyCase(Directory + kFileName); }

void FreeClassDictionary() {
  tClassDictionary* d = ClassDictionary;
  // The global and the access hook are cleared before the delete, so nothing can reach a
  // dictionary that is being destroyed.
  ClassDictionary = nullptr;
  SetClassDictionaryAccess(nullptr);
  delete d;
}

void UpdateClassDictionaryFor(const QString& folder, bool writable) {
  const QString dir = folder.isEmpty() ? AddBackslash(QCoreApplication::applicationDirPath())
                                       : AddBackslash(folder);
  // No dictionary file in the folder drops the global. An existing global is reloaded in place and
  // keeps its own writability, so the writable flag applies only when a new dictionary is made.
  if (!FileExistsEx(FindFileAnyCase(dir + tClassDictionary::kFileName)))
    FreeClassDictionary();
  else if (ClassDictionary)
    ClassDictionary->ReadDictionaryFile(folder);
  else
    SetClassDictionary(std::make_unique<tClassDictionary>(folder, writable));
}

void InitClassDictionaryUnit() { RegisterClassInfoListClass(); }
