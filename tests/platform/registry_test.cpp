// The per-user key file behind the registry accessor.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <memory>

#include "common/testsupport.h"
#include "platform/filelock.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/registry.h"
#include "platform/safefile.h"
#include "platform/systemerror.h"
#include "writerprocesses.h"

using platform::RegistryDataType;
using platform::RegistryRoot;
using platform::tRegistry;

namespace {

// Each test gets a fresh temporary folder, and the registry's storage file is set under its "sub"
// folder, which does not exist yet. The first test writes and reads back without making that
// folder, so the registry's first write must create it.
class Registry : public ::testing::Test {
 protected:
  // SetStorageFile is static, so every tRegistry made in the test uses this file. It is called
  // without the read-only flag, the setting under which the tests below can write.
  void SetUp() override { tRegistry::SetStorageFile(dir.filePath("sub/registry.txt")); }
  // The folder and the key file in it are removed when the fixture ends, so no test sees another
  // test's values.
  QTemporaryDir dir;
};

}  // namespace

TEST_F(Registry, ValuesRoundTripByTypeWithNamesCaseInsensitive) {
  {
    // Writes reach the file as they are made: the last test reads the file while its accessor is
    // still alive. The second accessor below therefore reads these values back from the file.
    tRegistry reg(RegistryRoot::LocalMachine);
    // The key does not exist yet, so opening it read-only or without creation both fail. Only the
    // call with create set to true succeeds.
    EXPECT_FALSE(reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\Maker\\Settings")));
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Maker\\Settings"), false));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Maker\\Settings"), true));
    reg.WriteInteger(QStringLiteral("Cache Size"), 4194304);
    reg.WriteString(QStringLiteral("Balanced Trees"), QStringLiteral("1 \"quoted\" \\ ä"));
    reg.WriteExpandString(QStringLiteral("Path"), QStringLiteral("%HOME%"));
    reg.WriteBinaryData(QStringLiteral("Blob"), QByteArray("\x01\xff", 2));
    // A name that differs only in case overwrites the same value. The value keeps its first
    // spelling and its place, which is why the name list expects "Cache Size" first.
    reg.WriteInteger(QStringLiteral("cache size"), -5);  // same value, other case
  }
  tRegistry reg(RegistryRoot::LocalMachine);
  // Key paths are matched without regard to case, so this opens the key written above as
  // "\SOFTWARE\Maker\Settings".
  ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\software\\maker\\SETTINGS")));
  EXPECT_EQ(reg.GetValueNames(),
            (QStringList{QStringLiteral("Cache Size"), QStringLiteral("Balanced Trees"), QStringLiteral("Path"),
                         QStringLiteral("Blob")}));
  // The last write wins, and a negative integer round-trips with its sign.
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("CACHE SIZE")), -5);
  EXPECT_EQ(reg.ReadString(QStringLiteral("Balanced Trees")), QStringLiteral("1 \"quoted\" \\ ä"));
  EXPECT_EQ(reg.GetDataType(QStringLiteral("Path")), RegistryDataType::ExpandString);
  EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Blob")), QByteArray("\x01\xff", 2));
  // A missing text reads empty; a missing or mistyped integer raises.
  EXPECT_EQ(reg.ReadString(QStringLiteral("Missing")), QString());
  EXPECT_THROW(reg.ReadInteger(QStringLiteral("Missing")), platform::ERegistryException);
  // "Path" exists but holds an expand string, so reading it as an integer raises just as a missing
  // name does: the type is checked.
  EXPECT_THROW(reg.ReadInteger(QStringLiteral("Path")), platform::ERegistryException);
  // Opened read-only, writing raises.
  EXPECT_THROW(reg.WriteInteger(QStringLiteral("Cache Size"), 1), platform::ERegistryException);
  // Roots are apart.
  tRegistry user(RegistryRoot::CurrentUser);
  // The same path under CurrentUser is not found, because each root keeps its own keys.
  EXPECT_FALSE(user.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\Maker\\Settings")));
}

TEST_F(Registry, ReadOnlyRegistryRefusesWriteAccess) {
  {
    tRegistry reg(RegistryRoot::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K"), true));
    reg.WriteInteger(QStringLiteral("A"), 1);
  }
  // The same file is registered again, now with the read-only flag, and the new setting applies to
  // accessors made after this call.
  tRegistry::SetStorageFile(dir.filePath("sub/registry.txt"), true);
  tRegistry reg(RegistryRoot::LocalMachine);
  // Under the read-only flag, opening for writing fails both for an existing key and for a key
  // that would have to be created. Read-only opening still works.
  EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\K"), false));
  EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\New"), true));
  ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\K")));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("A")), 1);
}

TEST_F(Registry, AFullDiskAtAnyWriteKeepsTheOldKeyFileAndRaises) {
  {
    tRegistry reg(RegistryRoot::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Maker\\Settings"), true));
    reg.WriteString(QStringLiteral("Balanced Trees"), QStringLiteral("1"));
  }
  // Each call of the lambda writes a different number, so a write that succeeded would change the
  // file.
  int value = 0;
  // The lambda opens a new accessor on each call. It returns true only when the write raised
  // ERegistryException, and false when the key could not be opened or the write went through.
  testsupport::expectFullDiskKeepsFile(tRegistry::StorageFile(), [&] {
    tRegistry reg(RegistryRoot::LocalMachine);
    if (!reg.OpenKey(QStringLiteral("\\SOFTWARE\\Maker\\Settings"), true)) return false;
    try {
      reg.WriteInteger(QStringLiteral("Cache Size"), ++value);
    } catch (const platform::ERegistryException&) {
      return true;
    }
    return false;
  });
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNoValue) {
  // Two other processes of the program write 300 values each into one key at the same time, one
  // open and write per value, as the program's writers do: every value is there afterwards, also
  // when one of them reaches the key file through a symbolic link. The 600 synced writes go to
  // memory where the machine has a memory file system, else to the disk.
  QTemporaryDir memory{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/talu-registry-XXXXXX")
                                                                  : dir.filePath(QStringLiteral("registry-XXXXXX"))};
  // Both candidate folder templates end in XXXXXX, so isValid fails only when the folder could not
  // be made.
  ASSERT_TRUE(memory.isValid());
  const QString file = memory.filePath(QStringLiteral("sub/registry.txt"));
  const QString link = memory.filePath(QStringLiteral("link.txt"));
  tRegistry::SetStorageFile(file);
  ASSERT_TRUE(QDir().mkpath(memory.filePath(QStringLiteral("sub"))));
  // The link's target is relative, so it resolves against the link's own folder to
  // memory/sub/registry.txt.
  ASSERT_TRUE(QFile::link(QStringLiteral("sub/registry.txt"), link));
  // In the first round both writers name the file itself; in the second, writer "b" reaches it
  // through the link.
  for (const QString& second : {file, link}) {
    SCOPED_TRACE(second.toStdString());
    // Each round starts with no key file, so the 600 names counted below come from that round
    // alone.
    QFile::remove(file);
    // Each pair gives one rmchild "regwrite" process its key file and its name prefix. Each child
    // writes 300 integers into \Test, one open per value, once the "go" file appears.
    RunWritersAtOnce(QStringLiteral("regwrite"), {{file, QStringLiteral("a")}, {second, QStringLiteral("b")}}, 300,
                     dir.filePath(QStringLiteral("go")));
    tRegistry reg(RegistryRoot::LocalMachine);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Test")));
    int missing = 0;
    for (const char* prefix : {"a", "b"})
      for (int i = 1; i <= 300; ++i) {
        const QString name = QString::fromLatin1(prefix) + QString::number(i);
        // A name counts as lost unless it holds an integer equal to its number, so "b17" must hold
        // 17.
        if (reg.GetDataType(name) != RegistryDataType::Integer || reg.ReadInteger(name) != i) ++missing;
      }
    EXPECT_EQ(missing, 0);
    // Exactly 600 names means no stray or doubled value came from the interleaved writes.
    EXPECT_EQ(reg.GetValueNames().size(), 600);
    // Writing through the link replaced the contents of its target and left the link itself a
    // symbolic link.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Once both writers are done, no lock file named by FileLock::LockFileName is left beside the
    // key file.
    EXPECT_FALSE(QFile::exists(platform::FileLock::LockFileName(file)));
  }
}

TEST_F(Registry, AFailedWriteNamesTheFileAndTheReason) {
  {
    tRegistry reg(RegistryRoot::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K"), true));
    reg.WriteInteger(QStringLiteral("A"), 1);
  }
  const QString file = tRegistry::StorageFile();
  const QString head = QStringLiteral("Fehler beim Schreiben der Registrierungsdatei \"%1\".\n").arg(file);
  // The holder lives outside the lambdas so that the undo step can release it before the
  // permissions are restored.
  std::unique_ptr<testsupport::WithoutRootFileRights> rights;
  // Each case has a fault step, called after the key is opened, and an undo step that reverses it.
  // An empty reason means only that some reason text must follow the head.
  struct Case {
    const char* name;
    std::function<void()> fault, undo;
    QString reason;
  } cases[] = {
      {"the lock file cannot be made", [] { platform::filelocktest::SetCreationError(EROFS); },
       [] { platform::filelocktest::SetCreationError(0); },
       QStringLiteral("Die Sperrdatei \"%1\" kann nicht angelegt werden: %2")
           .arg(platform::FileLock::LockFileName(file), platform::SystemErrorText(EROFS))},
      {"the disk is full", [] { platform::safefiletest::Set({1, false, 0}); }, [] { platform::safefiletest::Reset(); },
       QString()},
      // Written over, it would hold this one value alone.
      {"the key file cannot be read",
       [&] {
         // With the owner's write right alone, the registry cannot read the file it would have to
         // rewrite.
         ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
         rights = std::make_unique<testsupport::WithoutRootFileRights>();
       },
       [&] {
         rights.reset();
         ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
       },
       platform::SystemErrorText(EACCES)},
  };
  // Each case opens \K, which the block above created, and makes the write of 2 fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file's bytes are taken before the fault, so the check at the end can require them to be
    // unchanged byte for byte.
    const QByteArray before = [&] {
      QFile f(file);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    tRegistry reg(RegistryRoot::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K"), false));
    // The fault comes after OpenKey, so it hits the write and not the opening.
    c.fault();
    QString message;
    try {
      reg.WriteInteger(QStringLiteral("A"), 2);
    } catch (const platform::ERegistryException& e) {
      message = e.Message();
    }
    // The fault is undone before any assertion: a failing ASSERT_TRUE returns from the test, and
    // the undo step must not be skipped.
    c.undo();
    EXPECT_TRUE(message.startsWith(head)) << message.toStdString();
    // The reason is what follows the head. For the lock-file case it must be the lock file's name
    // together with the system text for EROFS.
    const QString reason = message.mid(head.size());
    if (!c.reason.isEmpty()) {
      EXPECT_EQ(reason, c.reason);
    }
    EXPECT_FALSE(reason.trimmed().isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
  }
  // The program's writer of server folders answers the message.
  QString why;
  // A lock file that cannot be created makes SetServerFolder fail. Its message is the registry's
  // message word for word, with ENOSPC as the cause.
  platform::filelocktest::SetCreationError(ENOSPC);
  EXPECT_FALSE(platform::recordmanager::SetServerFolder(dir.path(), QStringLiteral("host=db dbname=stamm"), &why));
  platform::filelocktest::SetCreationError(0);
  EXPECT_EQ(why, head + QStringLiteral("Die Sperrdatei \"%1\" kann nicht angelegt werden: %2")
                            .arg(platform::FileLock::LockFileName(file), platform::SystemErrorText(ENOSPC)));
  // The failed call recorded no server folder.
  EXPECT_TRUE(platform::recordmanager::ServerFolders().empty());
  // A key file made read-only after the key was opened for writing.
  tRegistry reg(RegistryRoot::LocalMachine);
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K"), false));
  // The accessor was opened for writing before this call. The read-only flag set now still stops
  // the write that follows.
  tRegistry::SetStorageFile(file, true);
  try {
    reg.WriteInteger(QStringLiteral("A"), 3);
    ADD_FAILURE() << "the write of a read-only key file succeeded";
  } catch (const platform::ERegistryException& e) {
    EXPECT_EQ(e.Message(), head + QStringLiteral("Die Datei ist schreibgeschützt."));
  }
  // An opening for writing that is refused tells why.
  tRegistry other(RegistryRoot::LocalMachine);
  // A new accessor is refused for writing, and OpenFailure gives the same head and read-only
  // reason that the raised message gave.
  EXPECT_FALSE(other.OpenKey(QStringLiteral("\\K"), false));
  EXPECT_EQ(other.OpenFailure(), head + QStringLiteral("Die Datei ist schreibgeschützt."));
}

TEST_F(Registry, AWriteKeepsEveryLineItDoesNotWriteAsItStandsInItsPlace) {
  // Each case: the key file as written by hand, the program's changes in the key \K, and the
  // file afterwards, byte for byte.
  struct Case {
    const char* name;
    QByteArray before;
    // change makes the program's writes through an accessor already opened on \K.
    std::function<void(tRegistry&)> change;
    QByteArray after;
  } cases[] = {
      {"comments, an unquoted folder line, trailing blanks and a blank line stay; a new value follows the key's "
       "last one",
       "# Arbeitsplatz von Anna\n"
       "[HKEY_LOCAL_MACHINE\\K]\n"
       "; Stammdaten auf dem Server\n"
       "/mnt/talu/STAMDAT=host=dbserver dbname=talu_stamm\n"
       "\"/mnt/talu/KALK\"=\"host=dbserver dbname=talu_kalk\"  \t\n"
       "\n"
       "[HKEY_LOCAL_MACHINE\\L]\n"
       "\"B\"=dword:00000001\n",
       [](tRegistry& r) { r.WriteString(QStringLiteral("/mnt/talu/NEU"), QStringLiteral("host=db")); },
       "# Arbeitsplatz von Anna\n"
       "[HKEY_LOCAL_MACHINE\\K]\n"
       "; Stammdaten auf dem Server\n"
       "/mnt/talu/STAMDAT=host=dbserver dbname=talu_stamm\n"
       "\"/mnt/talu/KALK\"=\"host=dbserver dbname=talu_kalk\"  \t\n"
       "\"/mnt/talu/NEU\"=\"host=db\"\n"
       "\n"
       "[HKEY_LOCAL_MACHINE\\L]\n"
       "\"B\"=dword:00000001\n"},
      {"a value written changes only its own line, with its name as written and its CR LF; a new one gets CR LF",
       "[HKEY_LOCAL_MACHINE\\K]\r\n; Kommentar\r\n\"Cache Size\"=dword:00000001\r\n/x=y\r\n",
       [](tRegistry& r) {
         // The name written in other case matches "Cache Size". That line keeps its spelling and
         // CR LF and only its number changes, and the new value "N" follows it with CR LF.
         r.WriteInteger(QStringLiteral("CACHE SIZE"), 2);
         r.WriteString(QStringLiteral("N"), QStringLiteral("x"));
       },
       "[HKEY_LOCAL_MACHINE\\K]\r\n; Kommentar\r\n\"Cache Size\"=dword:00000002\r\n\"N\"=\"x\"\r\n/x=y\r\n"},
      {"a last line without a line ending keeps its bytes; a new key goes at the end after a blank line",
       "[HKEY_LOCAL_MACHINE\\L]\n\"B\"=\"1\"\n; Ende ohne Zeilenende",
       [](tRegistry& r) { r.WriteInteger(QStringLiteral("A"), 1); },
       "[HKEY_LOCAL_MACHINE\\L]\n\"B\"=\"1\"\n; Ende ohne Zeilenende\n\n[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:00000001\n\n"},
      {"a key's section standing twice and a value named twice: the line the read takes is written, a new value "
       "goes into the key's last section",
       "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"1\"\n\"a\"=\"2\"\n\n[hkey_local_machine\\k]\n\"B\"=\"3\"\n# Ende\n",
       [](tRegistry& r) {
         // "a" matches both "A"="1" and "a"="2". The read takes the first line, so that line
         // becomes "A"="9" and the second stays.
         r.WriteString(QStringLiteral("a"), QStringLiteral("9"));
         // A new value goes into the key's last section, here [hkey_local_machine\k], after "B"
         // and before "# Ende".
         r.WriteString(QStringLiteral("C"), QStringLiteral("4"));
         EXPECT_EQ(r.ReadString(QStringLiteral("A")), QStringLiteral("9"));
       },
       "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"9\"\n\"a\"=\"2\"\n\n[hkey_local_machine\\k]\n\"B\"=\"3\"\n\"C\"=\"4\"\n# Ende\n"},
      {"a deleted value loses every line of it, so that no second one comes up; nothing else goes",
       "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"1\"\n; A\n\"a\"=\"2\"\n\"B\"=\"3\"\n",
       [](tRegistry& r) {
         // Every line matching "A" goes, both "A" and "a". The comment "; A" and "B" stay.
         EXPECT_TRUE(r.DeleteValue(QStringLiteral("A")));
         EXPECT_FALSE(r.ValueExists(QStringLiteral("A")));
       },
       "[HKEY_LOCAL_MACHINE\\K]\n; A\n\"B\"=\"3\"\n"},
      {"lines the read does not take stay: a value before any section, a malformed value, text that is not UTF-8",
       "\"X\"=\"vor dem Abschnitt\"\n[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"offen\n\"B\"=dword:zz\n; f\xfcr Anna\r\n",
       [](tRegistry& r) {
         // The broken lines "A"="offen and "B"=dword:zz are not read as values, so \K has no
         // values. The new lines therefore go straight after the section header, ahead of the
         // skipped lines.
         r.WriteString(QStringLiteral("A"), QStringLiteral("1"));
         r.WriteString(QStringLiteral("B"), QStringLiteral("2"));
       },
       "\"X\"=\"vor dem Abschnitt\"\n[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"1\"\n\"B\"=\"2\"\n\"A\"=\"offen\n\"B\"=dword:zz\n; "
       "f\xfcr Anna\r\n"},
      {"a last line that ends in CR without LF is read without the CR; a line after it gets the LF",
       "[HKEY_LOCAL_MACHINE\\K]\r", [](tRegistry& r) { r.WriteString(QStringLiteral("A"), QStringLiteral("1")); },
       "[HKEY_LOCAL_MACHINE\\K]\r\n\"A\"=\"1\"\r\n"},
      {"a byte-order mark before the first section stays and the section is read",
       "\xef\xbb\xbf[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"1\"\n",
       [](tRegistry& r) { r.WriteString(QStringLiteral("A"), QStringLiteral("2")); },
       "\xef\xbb\xbf[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"2\"\n"},
  };
  const QString file = tRegistry::StorageFile();
  // WriteFileSafely writes only the file, so the "sub" folder must be made first.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A return of zero means WriteFileSafely wrote the file.
    ASSERT_TRUE(platform::WriteFileSafely(file, c.before) == 0);
    tRegistry reg(RegistryRoot::LocalMachine);
    // The key is opened with create set to true. In the case where \K is absent, the write then
    // adds the section at the end of the file.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K"), true));
    c.change(reg);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is compared while the accessor is still open, so each change must already be on
    // disk.
    EXPECT_EQ(f.readAll(), c.after);
  }
}
