// Which folders may keep record-manager files, and how a folder is recognised: a SQLite file on a
// network file system is refused, a folder set to a server is found through every name the
// system gives it, and the start's check names each folder with a problem.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "common/mountnamespace.h"
#include "platform/recordmanager/folderchecks.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/registry.h"
#include "rmtesthelpers.h"

using namespace rmtest;
namespace rm = platform::recordmanager;
namespace fs = std::filesystem;

namespace {

class RecordManagerFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(settings.isValid());
    ASSERT_TRUE(files.isValid());
    platform::tRegistry::SetStorageFile(settings.filePath("registry.txt"));
    Transaction(rm::opReset);
    rm::SetLastServerMessage({});
  }
  void TearDown() override {
    rm::SetFileSystemTypeProbe({});
    Transaction(rm::opReset);
  }
  // Makes every folder below `files` look like a file system of kind `type`.
  void PretendFilesAreOn(const std::string& type) {
    const std::string root = files.path().toStdString();
    rm::SetFileSystemTypeProbe([root, type](const std::string& folder) {
      return folder.rfind(root, 0) == 0 ? type : std::string("ext4");
    });
  }
  std::string Path(const char* name) const { return files.filePath(name).toStdString(); }
  static std::vector<uint8_t> Def() { return FileDef(4, 0, 1, {{1, 4, rm::kfBinary}}); }

  QTemporaryDir settings;
  QTemporaryDir files;
};

}  // namespace

// On a network file system a SQLite file is neither made nor opened (an existing one is left
// as it is); the message names the folder and the way out. A missing file is answered as
// missing; local file systems keep working.
TEST_F(RecordManagerFolders, SqliteFileOnANetworkFileSystemIsRefused) {
  const std::string existing = Path("bemerk.dat");
  ASSERT_EQ(Create(existing, Def()), 0);
  const QByteArray before = [&] {
    QFile f(QString::fromStdString(existing));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  struct Case {
    const char* type;
    bool refused;
  };
  for (const Case c : {Case{"nfs", true}, Case{"nfs4", true}, Case{"cifs", true}, Case{"smb3", true},
                       Case{"fuse.sshfs", true}, Case{"fuse.gvfsd-fuse", true}, Case{"ext4", false},
                       Case{"tmpfs", false}, Case{"fuseblk", false}, Case{"", false}}) {
    SCOPED_TRACE(c.type);
    PretendFilesAreOn(c.type);
    rm::SetLastServerMessage({});
    const std::string made = Path((std::string("neu_") + c.type + ".dat").c_str());
    Block open;
    if (c.refused) {
      EXPECT_EQ(Create(made, Def()), rm::stPermission);
      EXPECT_FALSE(fs::exists(made));
      EXPECT_EQ(open.Open(existing), rm::stPermission);
      const QString message = rm::LastServerMessage();
      EXPECT_TRUE(message.contains(QStringLiteral("\"%1\"").arg(files.path()))) << message.toStdString();
      EXPECT_TRUE(message.contains(QString::fromLatin1(c.type))) << message.toStdString();
      EXPECT_TRUE(message.contains(QStringLiteral("Datenbankserver"))) << message.toStdString();
      EXPECT_EQ(open.Open(Path("fehlt.dat")), rm::stFileNotFound);
    } else {
      EXPECT_EQ(Create(made, Def()), 0);
      EXPECT_EQ(open.Open(existing), 0);
      EXPECT_EQ(open.Close(), 0);
      EXPECT_TRUE(rm::LastServerMessage().isEmpty());
    }
  }
  QFile f(QString::fromStdString(existing));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

// A network folder set to a server is the server's: the refusal does not apply (here the server
// cannot be reached, so the server engine answers that).
TEST_F(RecordManagerFolders, NetworkFolderSetToAServerGoesToTheServer) {
  PretendFilesAreOn("nfs4");
  ASSERT_TRUE(rm::SetServerFolder(files.path(), QStringLiteral("host='%1' port=5999 dbname=stamm user=talu")
                                                    .arg(settings.filePath("nosocket"))));
  EXPECT_EQ(Create(Path("a.dat"), Def()), rm::stInactive);
}

// The real file-system type of local folders: named, and no network file system.
TEST_F(RecordManagerFolders, LocalFileSystemsAreNamedAndAllowed) {
  for (const std::string& folder : {files.path().toStdString(), std::string("/"), std::string("/dev/shm")}) {
    if (!fs::is_directory(folder)) continue;
    SCOPED_TRACE(folder);
    const std::string type = rm::FileSystemTypeOf(folder);
    EXPECT_FALSE(type.empty());
    EXPECT_FALSE(rm::IsNetworkFileSystemType(type));
  }
  if (fs::is_directory("/dev/shm")) {
    EXPECT_EQ(rm::FileSystemTypeOf("/dev/shm"), "tmpfs");
  }
}

// A folder set to a server is found through every name that reaches it: a symlink to it, or
// itself spelt with "..". A folder spelt in another case is, on a file system that minds case,
// another folder: its files stay local, and the start's check says so naming both.
TEST_F(RecordManagerFolders, FolderIsMatchedAsTheSystemSeesIt) {
  const QString stamdat = files.filePath("STAMDAT");
  ASSERT_TRUE(QDir().mkpath(stamdat + QStringLiteral("/sub")));
  ASSERT_TRUE(QDir().mkpath(files.filePath("Stamdat")));
  ASSERT_TRUE(QFile::link(stamdat, files.filePath("link")));
  ASSERT_TRUE(rm::SetServerFolder(stamdat, QStringLiteral("host=db dbname=stamm")));
  struct Case {
    const char* file;
    const char* relative;  // nullptr: local
  };
  for (const Case c : {Case{"STAMDAT/bemerk.dat", "bemerk.dat"}, Case{"link/bemerk.dat", "bemerk.dat"},
                       Case{"link/sub/kst.dat", "sub/kst.dat"}, Case{"Stamdat/../link/x.dat", "x.dat"},
                       Case{"Stamdat/bemerk.dat", nullptr}, Case{"linkx/bemerk.dat", nullptr}}) {
    SCOPED_TRACE(c.file);
    const auto loc = rm::ServerLocationFor(Path(c.file));
    ASSERT_EQ(loc.has_value(), c.relative != nullptr);
    if (!loc) continue;
    EXPECT_EQ(loc->connection, "host=db dbname=stamm");
    EXPECT_EQ(loc->relativeName, c.relative);
  }
  const QStringList problems = rm::CheckRecordManagerFolders({files.filePath("Stamdat").toStdString()});
  ASSERT_EQ(problems.size(), 1) << problems.join('\n').toStdString();
  EXPECT_TRUE(problems[0].contains(QStringLiteral("\"%1\"").arg(files.filePath("Stamdat"))));
  EXPECT_TRUE(problems[0].contains(QStringLiteral("\"%1\"").arg(stamdat)));
  EXPECT_TRUE(rm::CheckRecordManagerFolders({files.filePath("link").toStdString(), stamdat.toStdString()}).isEmpty());
}

// The same directory mounted at a second name (as a file system that ignores case gives a
// second spelling of one directory) is the same folder. Needs the right to mount: the mount is
// made in a child process with a mount namespace of its own, where a user without that right
// (root in a container, any other user) gets it in a user namespace of its own, as far as the
// kernel allows one.
TEST_F(RecordManagerFolders, SameDirectoryUnderASecondNameIsTheSameFolder) {
  const QString stamdat = files.filePath("STAMDAT");
  const QString other = files.filePath("Stamdat");
  ASSERT_TRUE(QDir().mkpath(stamdat));
  ASSERT_TRUE(QDir().mkpath(other));
  ASSERT_TRUE(rm::SetServerFolder(stamdat, QStringLiteral("host=db dbname=stamm")));
  const std::string used = Path("Stamdat/bemerk.dat");
  // Made before the fork: the child of a process with threads only makes system calls.
  const QByteArray from = stamdat.toLocal8Bit(), to = other.toLocal8Bit();
  const testsupport::OwnMountNamespace ns;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!ns.Enter() || mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0) _exit(77);
    const auto loc = rm::ServerLocationFor(used);
    _exit(loc && loc->relativeName == "bemerk.dat" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no right to mount here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(rm::ServerLocationFor(used).has_value());  // without the mount: another folder
}

// The start's check: a folder set to a server that does not exist, local record-manager files
// left in a folder set to a server, a program folder on a network file system, a program folder
// left local beside one on a server. Each message
// names its folder (and the files); a sound setup gives none.
TEST_F(RecordManagerFolders, StartCheckNamesEachFolderWithAProblem) {
  const QString stamdat = files.filePath("STAMDAT");
  const QString kalk = files.filePath("KALK");
  const QString share = files.filePath("share");
  ASSERT_TRUE(QDir().mkpath(stamdat + QStringLiteral("/sub")));
  ASSERT_TRUE(QDir().mkpath(kalk));
  ASSERT_TRUE(QDir().mkpath(share));
  ASSERT_TRUE(rm::SetServerFolder(stamdat, QStringLiteral("host=db dbname=stamm")));
  ASSERT_TRUE(rm::SetServerFolder(kalk, QStringLiteral("host=db dbname=kalk")));
  EXPECT_TRUE(rm::CheckRecordManagerFolders({stamdat.toStdString(), kalk.toStdString()}).isEmpty());
  // The calculation folder not set to a server beside the master data on one: told, with the
  // section its line stands in when it was appended below another section of the settings file.
  rm::RemoveServerFolder(kalk);
  for (const bool appended : {false, true}) {
    SCOPED_TRACE(appended ? "line in another section" : "no line");
    if (appended) {
      QFile registry(settings.filePath("registry.txt"));
      ASSERT_TRUE(registry.open(QIODevice::Append));
      registry.write(QStringLiteral("[HKEY_CURRENT_USER\\SOFTWARE\\Maker\\Settings]\n\"Last\"=\"x\"\n\"%1\"=\"host=db dbname=kalk\"\n")
                         .arg(kalk)
                         .toUtf8());
    }
    const QStringList told = rm::CheckRecordManagerFolders({stamdat.toStdString(), kalk.toStdString()});
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("\"%1\" ist keinem Datenbankserver zugeordnet, der Ordner \"%2\" aber schon")
                                     .arg(kalk, stamdat)))
        << told[0].toStdString();
    EXPECT_EQ(told[0].contains(QStringLiteral("steht im Abschnitt [HKEY_CURRENT_USER\\SOFTWARE\\Maker\\Settings]")), appended)
        << told[0].toStdString();
  }
  EXPECT_FALSE(rm::ServerLocationFor(Path("KALK/x.dat")).has_value());

  // Files made while the folder was local, one of them in a subfolder; other files are no matter.
  rm::RemoveServerFolder(stamdat);
  ASSERT_EQ(Create((stamdat + QStringLiteral("/bemerk.dat")).toStdString(), Def()), 0);
  ASSERT_EQ(Create((stamdat + QStringLiteral("/sub/kst.dat")).toStdString(), Def()), 0);
  QFile plain(stamdat + QStringLiteral("/zeitarten.txt"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.write("plain master data");
  plain.close();
  Transaction(rm::opReset);
  ASSERT_TRUE(rm::SetServerFolder(stamdat, QStringLiteral("host=db dbname=stamm")));
  const QString gone = files.filePath("GONE");
  ASSERT_TRUE(rm::SetServerFolder(gone, QStringLiteral("host=db dbname=other")));
  PretendFilesAreOn("cifs");

  const QStringList problems =
      rm::CheckRecordManagerFolders({stamdat.toStdString(), share.toStdString(), kalk.toStdString()});
  ASSERT_EQ(problems.size(), 4) << problems.join('\n').toStdString();
  const QString all = problems.join('\n');
  EXPECT_TRUE(all.contains(QStringLiteral("\"%1\" ist einem Datenbankserver zugeordnet, existiert aber nicht").arg(gone)));
  EXPECT_TRUE(all.contains(stamdat + QStringLiteral("/bemerk.dat")));
  EXPECT_TRUE(all.contains(stamdat + QStringLiteral("/sub/kst.dat")));
  EXPECT_TRUE(all.contains(QStringLiteral("\"rmtoserver\" auf den Server (siehe docs/several-workstations.md")));
  EXPECT_FALSE(all.contains(QStringLiteral("zeitarten")));
  EXPECT_FALSE(all.contains(QStringLiteral("password")));
  EXPECT_TRUE(all.contains(QStringLiteral("\"%1\" liegt auf einem Netzlaufwerk (cifs)").arg(share)));
  EXPECT_TRUE(all.contains(QStringLiteral("\"%1\" liegt auf einem Netzlaufwerk (cifs)").arg(kalk)));
  EXPECT_FALSE(all.contains(QStringLiteral("\"%1\" liegt").arg(stamdat)));  // kept on the server
}
