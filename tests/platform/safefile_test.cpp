#include "platform/safefile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <sys/stat.h>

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
