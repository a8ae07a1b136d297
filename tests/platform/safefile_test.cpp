#include "platform/safefile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/testsupport.h"

using platform::SafeFile;
using platform::WriteFileSafely;
namespace fault = platform::safefiletest;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    file = dir.filePath(QStringLiteral("Daten.USE"));
  }
  void TearDown() override { fault::Reset(); }
  QTemporaryDir dir;
  QString file;
};

}  // namespace

TEST_F(SafeFileTest, CreatesAndReplacesTheWholeFileKeepingItsPermissions) {
  EXPECT_EQ(WriteFileSafely(file, "erste Fassung, lang"), 0);
  EXPECT_EQ(readAll(file), QByteArray("erste Fassung, lang"));
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
  EXPECT_EQ(WriteFileSafely(file, "zweite"), 0);
  EXPECT_EQ(readAll(file), QByteArray("zweite"));  // shorter: nothing of the old file is left
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(testsupport::namesIn(dir.path()), QStringList{QStringLiteral("Daten.USE")});
  EXPECT_EQ(WriteFileSafely(file, QByteArray()), 0);
  EXPECT_EQ(QFileInfo(file).size(), 0);
}

TEST_F(SafeFileTest, AFullDiskAtAnyWriteOrAtTheFlushLeavesTheOldFileAndNoTemporaryFile) {
  ASSERT_EQ(WriteFileSafely(file, "die alte Fassung"), 0);
  const QByteArray fresh(100, 'x');
  int lastError = 0;
  const int writes = testsupport::expectFullDiskKeepsFile(file, [&] {
    SafeFile f(file);
    const bool ok = f.Open() && f.Write(fresh.left(30)) && f.Write(fresh.mid(30)) && f.Commit();
    lastError = f.Error();
    return !ok;
  }, 16);
  EXPECT_EQ(writes, 2 + 5);  // 30 bytes in two pieces, 70 in five
  EXPECT_EQ(lastError, ENOSPC);
}

TEST_F(SafeFileTest, WritesAfterAFailureDoNothingAndCommitReportsIt) {
  ASSERT_EQ(WriteFileSafely(file, "alt"), 0);
  fault::Scope full(fault::Faults{1, false, 0});
  SafeFile f(file);
  ASSERT_TRUE(f.Open());
  EXPECT_FALSE(f.Write("neu", 3));
  EXPECT_FALSE(f.Write("mehr", 4));
  EXPECT_FALSE(f.Commit());
  EXPECT_EQ(f.Error(), ENOSPC);
  EXPECT_FALSE(f.ErrorString().isEmpty());
  EXPECT_EQ(readAll(file), QByteArray("alt"));
  EXPECT_EQ(testsupport::namesIn(dir.path()), QStringList{QStringLiteral("Daten.USE")});
}

TEST_F(SafeFileTest, AMissingFolderOrAnUnfinishedWriteChangesNothing) {
  EXPECT_EQ(WriteFileSafely(dir.filePath(QStringLiteral("fehlt/Daten.USE")), "x"), ENOENT);
  ASSERT_EQ(WriteFileSafely(file, "alt"), 0);
  {
    SafeFile f(file);
    ASSERT_TRUE(f.Open());
    ASSERT_TRUE(f.Write("halb", 4));
    EXPECT_EQ(testsupport::namesIn(dir.path()).size(), 2);  // the temporary file beside the old one
  }  // never committed
  EXPECT_EQ(readAll(file), QByteArray("alt"));
  EXPECT_EQ(testsupport::namesIn(dir.path()), QStringList{QStringLiteral("Daten.USE")});
}

TEST_F(SafeFileTest, ALinkedFileIsReplacedBehindTheLink) {
  const QString real = dir.filePath(QStringLiteral("echt.ini"));
  ASSERT_EQ(WriteFileSafely(real, "alt"), 0);
  ASSERT_TRUE(QFile::link(real, file));
  EXPECT_EQ(WriteFileSafely(file, "neu"), 0);
  EXPECT_TRUE(QFileInfo(file).isSymLink());
  EXPECT_EQ(readAll(real), QByteArray("neu"));
}

namespace {

// A child process that starts a safe write of `file` and either is killed in the middle of it
// (`killed`) or waits, the write unfinished, until the pipe answered closes. Answers the child's
// pid and, for a waiting child, the pipe's end that ends it.
pid_t childWriting(const QString& file, bool killed, int& release) {
  int ready[2];
  int hold[2];
  if (::pipe(ready) != 0 || ::pipe(hold) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::close(hold[1]);
    SafeFile f(file);
    if (!f.Open() || !f.Write("halb geschrieben", 16)) ::_exit(2);
    if (killed) ::kill(::getpid(), SIGKILL);
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    (void)!::read(hold[0], &c, 1);  // until the parent closes its end
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(hold[0]);
  if (killed) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(hold[1]);
    release = -1;
  } else {
    char c = 0;
    (void)!::read(ready[0], &c, 1);
    release = hold[1];
  }
  ::close(ready[0]);
  return pid;
}

QStringList temporariesIn(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.~*")}, QDir::Files | QDir::Hidden);
}

}  // namespace

// A run killed while it wrote leaves its temporary; the next start (or the next write of that
// file) removes it, while a temporary of a process that still writes, another user's, an
// earlier-pattern one changed just now and foreign look-alikes stay.
TEST_F(SafeFileTest, TemporariesOfAKilledRunAreRemovedAndALiveWritersAreKept) {
  ASSERT_EQ(WriteFileSafely(file, "alt"), 0);
  const QString ini = dir.filePath(QStringLiteral("Daten.INI"));
  int none = -1;
  ASSERT_GT(childWriting(file, true, none), 0);
  ASSERT_GT(childWriting(ini, true, none), 0);
  ASSERT_EQ(temporariesIn(dir.path()).size(), 2) << temporariesIn(dir.path()).join(u' ').toStdString();

  // A process that writes another file of the folder right now (a write of the same file would
  // clear the killed run's temporary of it first).
  int release = -1;
  const pid_t live = childWriting(dir.filePath(QStringLiteral("Daten.MPE")), false, release);
  ASSERT_GT(live, 0);
  const QStringList liveTemp = temporariesIn(dir.path());
  ASSERT_EQ(liveTemp.size(), 3);

  // Look-alikes: not of the pattern, or of the earlier pattern and changed just now.
  const QStringList foreign = {QStringLiteral("Daten.USE.~notiz"), QStringLiteral("Daten.USE.~12345-xyzxyz"),
                               QStringLiteral("Daten.USE.~abc123")};
  for (const QString& name : foreign) ASSERT_EQ(WriteFileSafely(dir.filePath(name), "fremd"), 0);
  // An earlier-pattern temporary from long ago is left over.
  const QString old = dir.filePath(QStringLiteral("Daten.INI.~2ced49"));
  ASSERT_EQ(WriteFileSafely(old, "alt"), 0);
  {
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  }

  EXPECT_EQ(platform::RemoveStaleTemporaries(dir.path()), 3);
  QStringList left = temporariesIn(dir.path());
  left.sort();
  QStringList expected = foreign;
  for (const QString& name : liveTemp)
    if (name.contains(QStringLiteral(".~%1-").arg(live))) expected << name;
  expected.sort();
  EXPECT_EQ(left, expected);
  EXPECT_EQ(readAll(file), QByteArray("alt"));

  // The live writer's temporary stays through a write of the same file by this process too.
  EXPECT_EQ(WriteFileSafely(dir.filePath(QStringLiteral("Daten.MPE")), "neu"), 0);
  EXPECT_EQ(temporariesIn(dir.path()).size(), expected.size());
  ::close(release);
  int status = 0;
  ::waitpid(live, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Its process ended without finishing the write: now it is a left-over too.
  EXPECT_EQ(platform::RemoveStaleTemporaries(dir.path()), 1);
  left = temporariesIn(dir.path());
  left.sort();
  QStringList foreignSorted = foreign;
  foreignSorted.sort();
  EXPECT_EQ(left, foreignSorted);
}

// A temporary of another user is never taken for this run's (as root: a file given to another
// owner).
TEST_F(SafeFileTest, AnotherUsersLeftOverTemporaryIsKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const QString other = dir.filePath(QStringLiteral("Daten.USE.~999999-0a0b0c"));
  ASSERT_EQ(WriteFileSafely(other, "fremd"), 0);
  ASSERT_EQ(::chown(QFile::encodeName(other).constData(), 65534, 65534), 0);
  EXPECT_EQ(platform::RemoveStaleTemporaries(dir.path()), 0);
  EXPECT_TRUE(QFile::exists(other));
}
