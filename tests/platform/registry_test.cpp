// The per-user key file behind the registry accessor.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/testsupport.h"
#include "platform/registry.h"

using platform::RegistryDataType;
using platform::RegistryRoot;
using platform::tRegistry;

namespace {

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { tRegistry::SetStorageFile(dir.filePath("sub/registry.txt")); }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(Registry, ValuesRoundTripByTypeWithNamesCaseInsensitive) {
  {
    tRegistry reg(RegistryRoot::LocalMachine);
    EXPECT_FALSE(reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\Maker\\Settings")));
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Maker\\Settings"), false));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Maker\\Settings"), true));
    reg.WriteInteger(QStringLiteral("Cache Size"), 4194304);
    reg.WriteString(QStringLiteral("Balanced Trees"), QStringLiteral("1 \"quoted\" \\ ä"));
    reg.WriteExpandString(QStringLiteral("Path"), QStringLiteral("%HOME%"));
    reg.WriteBinaryData(QStringLiteral("Blob"), QByteArray("\x01\xff", 2));
    reg.WriteInteger(QStringLiteral("cache size"), -5);  // same value, other case
  }
  tRegistry reg(RegistryRoot::LocalMachine);
  ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\software\\maker\\SETTINGS")));
  EXPECT_EQ(reg.GetValueNames(),
            (QStringList{QStringLiteral("Cache Size"), QStringLiteral("Balanced Trees"), QStringLiteral("Path"),
                         QStringLiteral("Blob")}));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("CACHE SIZE")), -5);
  EXPECT_EQ(reg.ReadString(QStringLiteral("Balanced Trees")), QStringLiteral("1 \"quoted\" \\ ä"));
  EXPECT_EQ(reg.GetDataType(QStringLiteral("Path")), RegistryDataType::ExpandString);
  EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Blob")), QByteArray("\x01\xff", 2));
  // A missing text reads empty; a missing or mistyped integer raises.
  EXPECT_EQ(reg.ReadString(QStringLiteral("Missing")), QString());
  EXPECT_THROW(reg.ReadInteger(QStringLiteral("Missing")), platform::ERegistryException);
  EXPECT_THROW(reg.ReadInteger(QStringLiteral("Path")), platform::ERegistryException);
  // Opened read-only, writing raises.
  EXPECT_THROW(reg.WriteInteger(QStringLiteral("Cache Size"), 1), platform::ERegistryException);
  // Roots are apart.
  tRegistry user(RegistryRoot::CurrentUser);
  EXPECT_FALSE(user.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\Maker\\Settings")));
}

TEST_F(Registry, ReadOnlyRegistryRefusesWriteAccess) {
  {
    tRegistry reg(RegistryRoot::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K"), true));
    reg.WriteInteger(QStringLiteral("A"), 1);
  }
  tRegistry::SetStorageFile(dir.filePath("sub/registry.txt"), true);
  tRegistry reg(RegistryRoot::LocalMachine);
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
  int value = 0;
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
