#pragma once
// The record manager's settings key in a registry key file of the test's own, written as the
// registry layer stores it: one section per key, one line per value.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "common/testsupport.h"
#include "dataengine/recordmanageraccess.h"
#include "platform/registry.h"

class SettingsKeyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    platform::tRegistry::SetStorageFile(KeyFile());
    testsupport::presenter().clear();
  }
  void TearDown() override { testsupport::presenter().clear(); }

  QString KeyFile() const { return dir.filePath(QStringLiteral("registry.txt")); }
  QString Path(const QString& name) const { return dir.filePath(name); }

  void WriteFile(const QByteArray& bytes) const {
    QFile f(KeyFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  // The settings key with these value lines ("\"Name\"=dword:0000ff00" and the like).
  void WriteKey(const QStringList& values) const {
    QString text = QStringLiteral("[HKEY_LOCAL_MACHINE") + kBtrvSettingsKey + QStringLiteral("]\n");
    for (const QString& v : values) text += v + u'\n';
    WriteFile(text.toUtf8());
  }
  static QString Dword(const QString& name, uint32_t value) {
    return QStringLiteral("\"%1\"=dword:%2").arg(name).arg(value, 8, 16, QChar(u'0'));
  }
  static QString Text(const QString& name, const QString& value) {
    return QStringLiteral("\"%1\"=\"%2\"").arg(name, value);
  }
  // The five values the start-up checks, stored in another order than they are shown.
  static QStringList Five(uint32_t maxComm, uint32_t compression, uint32_t cache, const QString& sharing,
                          const QString& balanced) {
    return {Text(QStringLiteral("Balanced Trees"), balanced), Dword(QStringLiteral("Cache Size"), cache),
            Text(QStringLiteral("File Sharing On Local Drives"), sharing),
            Dword(QStringLiteral("Compression Buffer Size"), compression),
            Dword(QStringLiteral("Max Communication Buffer Size"), maxComm)};
  }

  static QString MissingKeyText() {
    return QStringLiteral("Der Schlüsel \"\\SOFTWARE\\Btrieve Technologies\\Microkernel Workstation "
                          "Engine\\Version  6.15\\Settings\" ist nicht vorhanden.");
  }

  QTemporaryDir dir;
};
