#include "platform/filelock.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "common/mountnamespace.h"
#include "platform/inifile.h"
#include "platform/safefile.h"
#include "platform/systemerror.h"
#include "writerprocesses.h"

using platform::FileLock;

namespace {

class FileLockTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::filelocktest::SetCreationError(0); }
  QTemporaryDir dir;
};

// Fills a folder's file system until not one byte more fits.
void fill(const QString& folder) {
  QFile f(folder + QStringLiteral("/voll"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  const QByteArray block(4096, 'x');
  while (f.write(block) == block.size() && f.flush()) {
  }
  f.close();
  QFile one(folder + QStringLiteral("/rest"));
  if (one.open(QIODevice::WriteOnly))
    while (one.write("x", 1) == 1 && one.flush()) {
    }
}

}  // namespace

// A lock file that cannot be made tells why in the system's words: a full disk, a read-only
// medium; the writers that take the lock pass it on in their messages.
TEST_F(FileLockTest, ALockFileThatCannotBeMadeTellsTheSystemsReason) {
  const QString file = dir.filePath(QStringLiteral("TALUViewer.INI"));
  for (const int error : {ENOSPC, EROFS, EDQUOT}) {
    SCOPED_TRACE(error);
    platform::filelocktest::SetCreationError(error);
    FileLock lock(file);
    EXPECT_FALSE(lock.Locked());
    const QString reason = lock.FailureReason();
    EXPECT_TRUE(reason.contains(platform::SystemErrorText(error))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(FileLock::LockFileName(file))) << reason.toStdString();
    // The settings file's message names the file and the reason.
    try {
      platform::TIniFile(file).WriteString(QStringLiteral("Fenster"), QStringLiteral("Breite"), QStringLiteral("1"));
      ADD_FAILURE() << "written without its lock";
    } catch (const platform::IniFileError& e) {
      EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(platform::SystemErrorText(error))) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(file));
  }
  platform::filelocktest::SetCreationError(0);
  FileLock lock(file);
  EXPECT_TRUE(lock.Locked());
  EXPECT_TRUE(lock.FailureReason().isEmpty());
  // Held by another: said so, and no system reason is made up.
  FileLock second(file, 50);
  EXPECT_FALSE(second.Locked());
  EXPECT_EQ(second.FailureReason(), QStringLiteral("Die Datei wird von einem anderen Prozess des Programms geschrieben."));
}

// On a really full disk: a small tmpfs, filled, mounted in a child process with a mount namespace
// of its own (root's right to mount, or a user namespace of its own).
TEST_F(FileLockTest, OnAFullDiskTheLockSaysTheDiskIsFull) {
  const QString mountPoint = dir.filePath(QStringLiteral("voll"));
  ASSERT_TRUE(QDir().mkpath(mountPoint));
  const QByteArray at = QFile::encodeName(mountPoint);
  const testsupport::OwnMountNamespace ns;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!ns.Enter() || ::mount("tmpfs", at.constData(), "tmpfs", 0, "size=16k") != 0) ::_exit(77);
    fill(mountPoint);
    const QString file = mountPoint + QStringLiteral("/TALUViewer.USE");
    FileLock lock(file, 100);
    const QString reason = lock.FailureReason();
    const QStringList left = QDir(mountPoint).entryList(QDir::Files);
    QStringList faults;
    if (lock.Locked()) faults << QStringLiteral("locked on a full disk");
    if (!reason.contains(platform::SystemErrorText(ENOSPC))) faults << QStringLiteral("reason: ") + reason;
    if (QFile::exists(FileLock::LockFileName(file))) faults << QStringLiteral("the lock file was left");
    // Nothing is left beside the filling of the look for the reason.
    if (left.size() != 2) faults << QStringLiteral("files: ") + left.join(u' ');
    if (!faults.isEmpty()) std::fprintf(stderr, "%s\n", faults.join(QStringLiteral("; ")).toLocal8Bit().constData());
    ::_exit(faults.isEmpty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs can be mounted here (no mount namespace of its own)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's faults are on standard error";
}

// Every path that reaches one file gives the one lock file, beside the file itself: through a
// link to the file, a chain of links, a link to its folder, for a file that does not exist yet and
// for a link to a file not made yet.
TEST_F(FileLockTest, EveryPathToAFileTakesItsOneLock) {
  const QDir d(dir.path());
  ASSERT_TRUE(d.mkpath(QStringLiteral("programm/sub")));
  const QString file = dir.filePath(QStringLiteral("programm/sub/TALUViewer.INI"));
  QFile(file).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QFile::link(QStringLiteral("programm/sub/TALUViewer.INI"), dir.filePath(QStringLiteral("eins.ini"))));
  ASSERT_TRUE(QFile::link(QStringLiteral("eins.ini"), dir.filePath(QStringLiteral("zwei.ini"))));
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("programm")), dir.filePath(QStringLiteral("ordner"))));
  ASSERT_TRUE(QFile::link(QStringLiteral("sub/NEU.INI"), dir.filePath(QStringLiteral("programm/neu.ini"))));
  const QString lock = QDir(dir.path()).canonicalPath() + QStringLiteral("/programm/sub/TALUViewer.INI.lock");
  const QString newLock = QDir(dir.path()).canonicalPath() + QStringLiteral("/programm/sub/NEU.INI.lock");
  const struct {
    const char* path;
    QString lock;
  } cases[] = {
      {"programm/sub/TALUViewer.INI", lock},    {"programm/sub/../sub/TALUViewer.INI", lock},
      {"eins.ini", lock},                       {"zwei.ini", lock},
      {"ordner/sub/TALUViewer.INI", lock},      {"ordner/sub/NEU.INI", newLock},
      {"programm/neu.ini", newLock},            {"ordner/neu.ini", newLock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileLock::LockFileName(dir.filePath(QString::fromLatin1(c.path))), c.lock);
  }
  // The safe write writes the file at the end of the chain, as the lock names it; the links stay.
  ASSERT_EQ(platform::WriteFileSafely(dir.filePath(QStringLiteral("zwei.ini")), "[S]\r\n"), 0);
  EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("eins.ini"))).isSymLink());
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("[S]\r\n"));
  // Held through one path, the lock is held for the others.
  FileLock held(dir.filePath(QStringLiteral("zwei.ini")));
  ASSERT_TRUE(held.Locked());
  EXPECT_TRUE(QFile::exists(lock));
  EXPECT_FALSE(FileLock(dir.filePath(QStringLiteral("ordner/sub/TALUViewer.INI")), 50).Locked());
}

// The lock of a process that ended without letting go (killed) is taken at once; the last holder
// removes the lock file.
TEST_F(FileLockTest, TheLockOfAKilledProcessIsTakenOver) {
  const QString file = dir.filePath(QStringLiteral("TALUViewer.INI"));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileLock lock(file, 1000);
    const char c = lock.Locked() ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(c, 'y');
  EXPECT_FALSE(FileLock(file, 50).Locked());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  {
    FileLock lock(file, 1000);
    EXPECT_TRUE(lock.Locked()) << lock.FailureReason().toStdString();
  }
  EXPECT_FALSE(QFile::exists(FileLock::LockFileName(file)));
}

// Four processes take one lock again and again, each holding it a moment: each gets its turn in
// the order it asked, within a bound far below what one of them alone holds it in all (a process
// that lets go and asks again at once waits behind the others instead of taking it again).
TEST_F(FileLockTest, ProcessesTakingTheLockAgainAndAgainEachGetTheirTurn) {
  const QString file = dir.filePath(QStringLiteral("TALUViewer.INI"));
  // 200 turns of 2 ms: one process alone holds it for 400 ms in all; a turn waits for the three
  // others' turns of 2 ms each and has 2 s, room for a loaded two-core machine. Waiters that poll
  // find the lock held by the others nearly every time they look, and fail well within that.
  std::vector<QStringList> arguments(4, {file, QStringLiteral("lockloop"), QStringLiteral("200"), QStringLiteral("2"),
                                         QStringLiteral("2000")});
  RunProcessesAtOnce(arguments, dir.filePath(QStringLiteral("go")));
  EXPECT_FALSE(QFile::exists(FileLock::LockFileName(file)));
}
