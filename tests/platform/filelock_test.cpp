#include "platform/filelock.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "platform/inifile.h"
#include "platform/systemerror.h"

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

// On a really full disk (a small tmpfs; needs the right to mount, skipped without it).
TEST_F(FileLockTest, OnAFullDiskTheLockSaysTheDiskIsFull) {
  const QString mountPoint = dir.filePath(QStringLiteral("voll"));
  ASSERT_TRUE(QDir().mkpath(mountPoint));
  if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  struct Unmount {
    QByteArray at;
    ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
  } unmount{QFile::encodeName(mountPoint)};
  fill(mountPoint);
  const QString file = mountPoint + QStringLiteral("/TALUViewer.USE");
  FileLock lock(file, 100);
  ASSERT_FALSE(lock.Locked());
  const QString reason = lock.FailureReason();
  EXPECT_TRUE(reason.contains(platform::SystemErrorText(ENOSPC))) << reason.toStdString();
  EXPECT_FALSE(QFile::exists(FileLock::LockFileName(file)));
  // Nothing is left beside it of the look for the reason.
  EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files).size(), 2) << QDir(mountPoint).entryList().join(u' ').toStdString();
}
