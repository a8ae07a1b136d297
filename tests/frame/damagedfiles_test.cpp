// The file readers of the user file, the path file and the colour-allocation file against
// truncations all over the file and a fixed set of byte changes: no crash, and a cut file is never accepted.
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "frame/colorallocation.h"
#include "frame/passwordhash.h"
#include "frame/pathsettinglist.h"
#include "frame/product.h"
#include "frame/userlist.h"
#include "framesupport.h"

namespace {

struct DamagedFiles : ::testing::Test {
  void SetUp() override {
    framesupport::RegisterClassesOnce();
    SetPasswordHashIterations(1);
    file = tmp.filePath(QStringLiteral("datei"));
  }
  void TearDown() override { SetPasswordHashIterations(kDefaultPasswordIterations); }

  // Writes `bytes` to the file and answers whether `accepts` takes it.
  bool accepted(const QByteArray& bytes, const std::function<bool(const QString&)>& accepts) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(bytes);
    f.close();
    return accepts(file);
  }

  void check(const QByteArray& good, const std::function<bool(const QString&)>& accepts) {
    ASSERT_TRUE(accepted(good, accepts));
    // Cuts spread over the whole file, and every cut in the last bytes.
    const int step = std::max<int>(1, static_cast<int>(good.size()) / 50);
    for (int n = 0; n < good.size(); n += (n + 16 < good.size() ? step : 1))
      EXPECT_FALSE(accepted(good.left(n), accepts)) << "cut at " << n;
    QRandomGenerator rng(4711);
    for (int round = 0; round < 60; ++round) {
      QByteArray bad = good;
      const int changes = 1 + static_cast<int>(rng.bounded(4));
      for (int k = 0; k < changes; ++k)
        bad[static_cast<int>(rng.bounded(static_cast<quint32>(bad.size())))] = static_cast<char>(rng.bounded(256));
      accepted(bad, accepts);  // any answer, but no crash
    }
  }

  // A file of the program folder zero-filled from any point on with the size kept (a copy that
  // stopped inside a file already at its full size), or with zeros alone after its content, is
  // refused. Other bytes after a whole content are no damage: the file reads as without them
  // (`reads` gives what was read, stored again).
  void checkWholeFile(const QByteArray& good, const std::function<QByteArray(const QString&)>& reads) {
    const auto accepts = [&reads](const QString& name) { return !reads(name).isEmpty(); };
    const int step = std::max<int>(1, static_cast<int>(good.size()) / 40);
    for (int n = 0; n < good.size(); n += step) {
      QByteArray zeros = good.left(n) + QByteArray(good.size() - n, '\0');
      if (zeros == good) continue;  // the good file's own last bytes are zeros
      EXPECT_FALSE(accepted(zeros, accepts)) << "zeros from " << n;
    }
    for (const int n : {1, 128}) EXPECT_FALSE(accepted(good + QByteArray(n, '\0'), accepts)) << n << " zeros";
    for (const QByteArray& tail : {QByteArray("\r\n"), QByteArray("Anhang"), QByteArray(128, '\x1A'),
                                   QByteArray(2, '\0') + "\r\n"}) {
      ASSERT_TRUE(accepted(good + tail, accepts)) << tail.toHex().toStdString();
      EXPECT_EQ(reads(file), good) << tail.toHex().toStdString();
    }
  }

  QTemporaryDir tmp;
  QString file;
};

}  // namespace

TEST_F(DamagedFiles, UserFile) {
  TUserList list;
  list.AddNewUser(QStringLiteral("Meier"), QStringLiteral("x"));
  list.AddNewUser(QStringLiteral("Özdemir"), QString());
  list.SetAdminPassword(QStringLiteral("y"));
  const auto accepts = [](const QString& name) {
    int16_t status = 0;
    return LoadUserList(name, status) != nullptr;
  };
  check(framesupport::StoreBytes(list), accepts);
  checkWholeFile(framesupport::StoreBytes(list), [](const QString& name) {
    int16_t status = 0;
    auto loaded = LoadUserList(name, status);
    return loaded ? framesupport::StoreBytes(*loaded) : QByteArray();
  });
}

TEST_F(DamagedFiles, PathFile) {
  TPathSettingList list(QStringLiteral("/opt/talu/"), kViewerProductNo);
  list.AddDefaultSetting();
  list.AddSetting(QStringLiteral("Werk 2"));
  const auto accepts = [](const QString& name) {
    int16_t status = 0;
    auto loaded = LoadPathSettingList(name, status);
    if (loaded) loaded->CompleteAllSettings();
    return loaded != nullptr;
  };
  check(framesupport::StoreBytes(list), accepts);
  // What loads, as the program writes it.
  const QString written = tmp.filePath(QStringLiteral("geschrieben"));
  const auto reads = [&written](const QString& name) {
    int16_t status = 0;
    auto loaded = LoadPathSettingList(name, status);
    QFile::remove(written);
    if (!loaded || loaded->WriteToFile(written) != 0) return QByteArray();
    QFile f(written);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  checkWholeFile(framesupport::StoreBytes(list), reads);

  // With the block of texts the list's fields cannot hold after it: a tail after the block is
  // left unread as well, and a file that ends inside the block's marker, or whose marker turns
  // into zeros, was damaged.
  list.AddSetting(QStringLiteral("Werk Łódź"));
  ASSERT_EQ(list.WriteToFile(written), 0);
  QFile writtenFile(written);
  ASSERT_TRUE(writtenFile.open(QIODevice::ReadOnly));
  const QByteArray withBlock = writtenFile.readAll();
  writtenFile.close();
  ASSERT_TRUE(withBlock.contains("TVUNICODE-PFADE1"));
  checkWholeFile(withBlock, reads);
  const qsizetype marker = withBlock.indexOf("TVUNICODE-PFADE1");
  for (const qsizetype n : {qsizetype(1), qsizetype(9), qsizetype(15)}) {
    EXPECT_FALSE(accepted(withBlock.left(marker + n), accepts)) << "cut inside the marker after " << n;
    EXPECT_FALSE(accepted(withBlock.left(marker + n) + QByteArray(withBlock.size() - marker - n, '\0'), accepts))
        << "zeros inside the marker from " << n;
  }
}

TEST_F(DamagedFiles, ColourAllocations) {
  tColorAllocations set;
  for (int32_t k : {1, 2, 3}) set.Add(MakeStreamable<tColorAllocation>(k, 0, 0));
  tTVMemoryStream s;
  s.WriteLongStr(QString::fromLatin1(kColorAllocationsHeader));
  s.Put(&set);
  check(s.Data(), [](const QString& name) {
    try {
      auto loaded = LoadColorAllocations(name);
      loaded->Find(2);
      return true;
    } catch (const Exception&) {
      return false;
    }
  });
}
