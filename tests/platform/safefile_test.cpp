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
#include <vector>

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
  return QDir(folder).entryList({QStringLiteral("*.~*")}, QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

namespace {

// Makes a file of the given name with the modification time an hour ago.
void makeOldFile(const QString& path) {
  ASSERT_EQ(WriteFileSafely(path, "alt"), 0);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

pid_t deadProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

}  // namespace

// A run killed while it wrote leaves its temporary; the next start removes it, with the
// left-overs of earlier versions' patterns, while a temporary of a process that still writes,
// one of a pattern without a writer changed just now and foreign look-alikes stay.
TEST_F(SafeFileTest, TemporariesOfAKilledRunAreRemovedAndALiveWritersAreKept) {
  ASSERT_EQ(WriteFileSafely(file, "alt"), 0);
  const QString ini = dir.filePath(QStringLiteral("Daten.INI"));
  int none = -1;
  ASSERT_GT(childWriting(file, true, none), 0);
  ASSERT_GT(childWriting(ini, true, none), 0);
  ASSERT_EQ(temporariesIn(dir.path()), (QStringList{QStringLiteral("Daten.INI.~tmp0"), QStringLiteral("Daten.USE.~tmp0")}));

  // A process that writes another file of the folder right now (a write of the same file would
  // clear the killed run's temporary of it first).
  int release = -1;
  const pid_t live = childWriting(dir.filePath(QStringLiteral("Daten.MPE")), false, release);
  ASSERT_GT(live, 0);
  const QString liveTemp = QStringLiteral("Daten.MPE.~tmp0");
  ASSERT_TRUE(QFile::exists(dir.filePath(liveTemp)));

  // Look-alikes: not of a pattern, or of a pattern without a writer and changed just now.
  const QStringList foreign = {QStringLiteral("Daten.USE.~notiz"), QStringLiteral("Daten.USE.~12345-xyzxyz"),
                               QStringLiteral("Daten.USE.~abc123"), QStringLiteral("Daten.USE.~tmp8"),
                               QStringLiteral("Daten.USE.~tmp"), QStringLiteral(".zentralog-AbC123.tmp"),
                               QStringLiteral("zentralog-AbC123.tmp")};
  for (const QString& name : foreign) ASSERT_EQ(WriteFileSafely(dir.filePath(name), "fremd"), 0);
  // Left over by earlier versions: the pattern without a process id and the raw-data save's own
  // temporary from long ago, a temporary of a process that has ended.
  makeOldFile(dir.filePath(QStringLiteral("Daten.INI.~2ced49")));
  makeOldFile(dir.filePath(QStringLiteral(".zentralog-Xy9z0Q.tmp")));
  ASSERT_EQ(WriteFileSafely(dir.filePath(QStringLiteral(".zentralog-Xy9z0Q.tmp.~%1-0a0b0c").arg(deadProcess())), "x"),
            0);

  EXPECT_EQ(platform::RemoveStaleTemporaries(dir.path()), 5);
  QStringList expected = foreign;
  expected << liveTemp << QStringLiteral("Daten.USE");
  expected.sort();
  EXPECT_EQ(testsupport::namesIn(dir.path()), expected) << testsupport::namesIn(dir.path()).join(u' ').toStdString();
  EXPECT_EQ(readAll(file), QByteArray("alt"));

  // The live writer's temporary stays through a write of the same file by this process too,
  // which takes the next name.
  EXPECT_EQ(WriteFileSafely(dir.filePath(QStringLiteral("Daten.MPE")), "neu"), 0);
  EXPECT_TRUE(QFile::exists(dir.filePath(liveTemp)));
  ::close(release);
  int status = 0;
  ::waitpid(live, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Its process ended without finishing the write: now it is a left-over too.
  EXPECT_EQ(platform::RemoveStaleTemporaries(dir.path()), 1);
  EXPECT_FALSE(QFile::exists(dir.filePath(liveTemp)));
}

// The next write of a file removes what killed writes of it left, without the folder being
// listed, and keeps the temporary of a write that still runs.
TEST_F(SafeFileTest, TheNextWriteOfAFileRemovesItsLeftOversAndKeepsALiveWritersTemporary) {
  ASSERT_EQ(WriteFileSafely(file, "alt"), 0);
  int release = -1;
  ASSERT_GT(childWriting(file, true, release), 0);  // left: .~tmp0
  const pid_t live = childWriting(file, false, release);
  ASSERT_GT(live, 0);  // cleared the killed one's name and took it
  int none = -1;
  ASSERT_GT(childWriting(file, true, none), 0);  // .~tmp0 is held: left .~tmp1
  int holding = -1;
  const pid_t live2 = childWriting(file, false, holding);
  ASSERT_EQ(temporariesIn(dir.path()), (QStringList{QStringLiteral("Daten.USE.~tmp0"), QStringLiteral("Daten.USE.~tmp1")}));
  ::close(holding);
  ::waitpid(live2, nullptr, 0);  // ended, .~tmp1 unlocked again

  EXPECT_EQ(WriteFileSafely(file, "neu"), 0);
  EXPECT_EQ(readAll(file), QByteArray("neu"));
  EXPECT_EQ(temporariesIn(dir.path()), QStringList{QStringLiteral("Daten.USE.~tmp0")});  // the live one
  ::close(release);
  ::waitpid(live, nullptr, 0);
  EXPECT_EQ(WriteFileSafely(file, "wieder"), 0);
  EXPECT_EQ(testsupport::namesIn(dir.path()), QStringList{QStringLiteral("Daten.USE")});

  // Writes of the file that this process runs at once keep each other's temporaries.
  SafeFile first(file);
  SafeFile second(file);
  ASSERT_TRUE(first.Open() && first.Write("erste", 5));
  ASSERT_TRUE(second.Open() && second.Write("zweite", 6));
  EXPECT_EQ(WriteFileSafely(file, "dritte"), 0);
  EXPECT_TRUE(first.Commit());
  EXPECT_EQ(readAll(file), QByteArray("erste"));
  EXPECT_TRUE(second.Commit());
  EXPECT_EQ(readAll(file), QByteArray("zweite"));
  EXPECT_EQ(testsupport::namesIn(dir.path()), QStringList{QStringLiteral("Daten.USE")});
}

// Processes that write one file at once, some killed in the middle: every write that reports
// success is whole, the file is always one whole version, and what the killed ones left is gone
// after the next write and the start's clean-up.
TEST_F(SafeFileTest, WritersAtOnceAndKilledOnesLeaveOneWholeVersion) {
  ASSERT_EQ(WriteFileSafely(file, QByteArray(4096, 'A')), 0);
  std::vector<pid_t> children;
  for (int c = 0; c < 6; ++c) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const QByteArray mine(4096 + 512 * c, char('a' + c));
      for (int i = 0; i < 200; ++i) {
        if (WriteFileSafely(file, mine) != 0) ::_exit(3);
        // A write of the file in between is always one whole version.
        const QByteArray now = readAll(file);
        if (now.isEmpty() || now.count(now[0]) != now.size() || (now.size() - 4096) % 512 != 0) ::_exit(4);
      }
      ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    children.push_back(pid);
  }
  ::usleep(20000);
  for (int c = 0; c < 6; c += 2) ::kill(children[size_t(c)], SIGKILL);
  for (int c = 0; c < 6; ++c) {
    int status = 0;
    ::waitpid(children[size_t(c)], &status, 0);
    if (c % 2 == 1) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c << " " << status;
    }
  }
  const QByteArray last = readAll(file);
  ASSERT_FALSE(last.isEmpty());
  EXPECT_EQ(last.count(last[0]), last.size());
  EXPECT_EQ(WriteFileSafely(file, "neu"), 0);
  platform::RemoveStaleTemporaries(dir.path());
  EXPECT_EQ(testsupport::namesIn(dir.path()), QStringList{QStringLiteral("Daten.USE")});
}

// Names up to the longest a folder entry can have save: a temporary that would be too long is
// named by the name's beginning and a hash of it, found again by the next write of the file and
// by the start's cleanup.
TEST_F(SafeFileTest, LongNamesSaveAndTheirLeftOversAreFound) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // four bytes, two UTF-16 units
  for (const QString& name : {QString(243, u'l'), QString(247, u'l'), QString(250, u'l'), QString(255, u'l'),
                              QString(127, QChar(0xE4)) + u'x', QString(120, u'a') + emoji.repeated(33)}) {
    SCOPED_TRACE(QFile::encodeName(name).size());
    ASSERT_LE(QFile::encodeName(name).size(), 255);
    const QString target = dir.filePath(name);
    EXPECT_EQ(WriteFileSafely(target, "eins"), 0);
    EXPECT_EQ(readAll(target), QByteArray("eins"));
    int none = -1;
    ASSERT_GT(childWriting(target, true, none), 0);
    const QStringList left = temporariesIn(dir.path());
    ASSERT_EQ(left.size(), 1);
    EXPECT_LE(QFile::encodeName(left[0]).size(), 255);
    EXPECT_TRUE(left[0].startsWith(name.left(100)));
    EXPECT_EQ(WriteFileSafely(target, "zwei"), 0);  // the next write finds it
    EXPECT_EQ(readAll(target), QByteArray("zwei"));
    EXPECT_TRUE(temporariesIn(dir.path()).isEmpty());
    ASSERT_GT(childWriting(target, true, none), 0);
    EXPECT_EQ(platform::RemoveStaleTemporaries(dir.path()), 1);  // and so does the start
    EXPECT_EQ(testsupport::namesIn(dir.path()), QStringList{name});
    ASSERT_TRUE(QFile::remove(target));
  }
}

// A new file gets the mode any new file of the user gets (0666 less the umask).
TEST_F(SafeFileTest, ANewFileGetsTheModeOfTheUmask) {
  for (const mode_t mask : {mode_t(022), mode_t(002), mode_t(077)}) {
    const mode_t before = ::umask(mask);
    const int error = WriteFileSafely(file, "neu");
    ::umask(before);
    ASSERT_EQ(error, 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << std::oct << mask;
    ASSERT_TRUE(QFile::remove(file));
  }
}

// A temporary of another user is never taken for this run's (as root: a file given to another
// owner).
TEST_F(SafeFileTest, AnotherUsersLeftOverTemporaryIsKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const QStringList others = {QStringLiteral("Daten.USE.~999999-0a0b0c"), QStringLiteral("Daten.USE.~tmp0")};
  for (const QString& name : others) {
    ASSERT_EQ(WriteFileSafely(dir.filePath(name), "fremd"), 0);
    ASSERT_EQ(::chown(QFile::encodeName(dir.filePath(name)).constData(), 65534, 65534), 0);
  }
  EXPECT_EQ(platform::RemoveStaleTemporaries(dir.path()), 0);
  // A write of the file passes the other user's temporary by.
  EXPECT_EQ(WriteFileSafely(file, "eigen"), 0);
  for (const QString& name : others) EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
}
