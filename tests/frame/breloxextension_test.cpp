#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "frame/breloxextension.h"
#include "framesupport.h"

using testsupport::hex;

TEST(FileKinds, GroupsOfTheKinds) {
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 1},  {2, 1},  {3, 2},  {4, 2},  {5, 3},
                                                  {8, 3}, {9, 4},  {12, 4}, {13, 5}, {14, 5}, {15, 6},
                                                  {16, 0}, {255, 0}};
  for (auto [kind, group] : cases) EXPECT_EQ(GetKindGroup(static_cast<uint8_t>(kind)), group) << kind;
}

TEST(FileKinds, StoredFormOfAnItem) {
  framesupport::RegisterClassesOnce();
  EXPECT_EQ(hex(framesupport::PutBytes(tBreloxExtension(5, QStringLiteral("KWS")))),
            QStringLiteral("55 56 05 03 4B 57 53"));
  EXPECT_EQ(hex(framesupport::PutBytes(tBreloxExtension(0, QString()))), QStringLiteral("55 56 00 00"));
}

#include <QFile>
#include <QTemporaryDir>

#include "frame/breloxextensionlist.h"

namespace {

struct FileKindRegistry : ::testing::Test {
  void SetUp() override {
    framesupport::RegisterClassesOnce();
    dir = tmp.path() + QStringLiteral("/");
  }
  void TearDown() override { StoreBreloxExtList(QStringLiteral("/gibt/es/nicht/")); }
  void writeFile(const QByteArray& bytes) {
    QFile f(dir + QStringLiteral("BRELOX.EXT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray readFile() {
    QFile f(dir + QStringLiteral("BRELOX.EXT"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static QStringList extensions(const tBreloxExtensionList& list) {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out << list.ExtensionAt(i)->GetExtension();
    return out;
  }
  QTemporaryDir tmp;
  QString dir;
};

}  // namespace

TEST_F(FileKindRegistry, BuiltInListWithoutAFileAndWrittenAtShutdown) {
  EXPECT_EQ(BreloxExtList(), nullptr);
  LoadBreloxExtList(dir);
  ASSERT_NE(BreloxExtList(), nullptr);
  const tBreloxExtensionList& list = *BreloxExtList();
  EXPECT_EQ(extensions(list), (QStringList{"*", "APL", "VPL", "GZS", "GDA", "KWS", "NVO", "BDP", "SAV", "MMS",
                                           "MDA", "MMD", "MPR", "MDD", "MRD", "TKT"}));
  EXPECT_EQ(list.GetGroup(QStringLiteral("kws")), 3);
  EXPECT_EQ(list.GetGroup(QStringLiteral("TKT")), 6);
  EXPECT_EQ(list.GetGroup(QStringLiteral("*")), 0);
  int32_t group = 99;
  EXPECT_EQ(list.GetGroup(QStringLiteral("KW"), group), 0);
  EXPECT_EQ(group, 0);
  EXPECT_FALSE(list.HasExtension(QStringLiteral("KW")));
  EXPECT_FALSE(list.HasExtension(QString()));
  EXPECT_TRUE(list.HasExtension(QStringLiteral("nvo")));
  EXPECT_EQ(list.ExtensionAt(16), nullptr);
  EXPECT_EQ(list.ExtensionAt(-1), nullptr);

  StoreBreloxExtList(dir);
  EXPECT_EQ(BreloxExtList(), nullptr);
  const QByteArray file = readFile();
  // 16 items, limit 20 after growing by 5 from 10, delta 5; the first two items.
  EXPECT_EQ(hex(file.left(17)), QStringLiteral("10 00 14 00 05 00 55 56 00 01 2A 55 56 01 03 41 50"));
  StoreBreloxExtList(dir);  // nothing to write
  EXPECT_EQ(readFile(), file);
}

TEST_F(FileKindRegistry, FileListKeepsItsOrderAndTheFirstDuplicateWins) {
  // Three items: "kws" kind 2, "KWS" kind 15, "ärg" kind 4.
  const QByteArray bytes = testsupport::fromHex(
      "03 00 04 00 02 00 55 56 02 03 6B 77 73 55 56 0F 03 4B 57 53 55 56 04 03 84 72 67");
  writeFile(bytes);
  LoadBreloxExtList(dir);
  const tBreloxExtensionList& list = *BreloxExtList();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.FindExtension(QStringLiteral("KWS")), list.ExtensionAt(0));
  EXPECT_EQ(list.GetGroup(QStringLiteral("Kws")), 1);  // kind 2
  EXPECT_EQ(list.GetGroup(QStringLiteral("ÄRG")), 2);  // kind 4, German upper case
  StoreBreloxExtList(dir);
  EXPECT_EQ(hex(readFile()), hex(bytes));  // written back as read
}

// Bytes after a whole list that are not zeros alone (a line end, end-of-file marks, text another
// tool added, a lone byte) are no damage: the list is read, and written back at shutdown as the
// list alone.
TEST_F(FileKindRegistry, AWholeListWithBytesAfterItIsReadAndWrittenBack) {
  const QByteArray list = testsupport::fromHex("02 00 04 00 02 00 55 56 02 03 6B 77 73 55 56 0F 03 54 58 54");
  for (const QByteArray& tail : {QByteArray("\r\n"), QByteArray("JUNK"), QByteArray(128, '\x1A'),
                                 testsupport::fromHex("55"), QByteArray(2, '\0') + "\r\n"}) {
    SCOPED_TRACE(hex(tail.left(8)).toStdString());
    writeFile(list + tail);
    LoadBreloxExtList(dir);
    ASSERT_NE(BreloxExtList(), nullptr);
    EXPECT_EQ(extensions(*BreloxExtList()), (QStringList{"kws", "TXT"}));
    StoreBreloxExtList(dir);
    EXPECT_EQ(hex(readFile()), hex(list));
  }
}

TEST_F(FileKindRegistry, BuiltInsAfterEveryReadFailure) {
  const std::vector<QByteArray> damaged = {
      testsupport::fromHex("02 00 04 00 02 00 55 56 02 03 6B 77 73"),        // ends early
      testsupport::fromHex("01 00 04 00 02 00 34 12 02 03 6B 77 73"),        // unknown class id
      testsupport::fromHex("01 00 04 00 02 00 00 00"),                       // nil item
      testsupport::fromHex("01 00 04 00 02 00 F1 55 00 03 4B 57 53"),        // another class
      testsupport::fromHex("FF 7F 04 00 02 00"),                             // impossible count
      // A whole list followed by zeros alone (a copy that stopped inside a file already at its
      // full size).
      testsupport::fromHex("01 00 04 00 02 00 55 56 02 03 6B 77 73") + QByteArray(40, '\0'),
      testsupport::fromHex("01 00 04 00 02 00 55 56 02 03 6B 77 73 00"),
      QByteArray(),
  };
  for (const QByteArray& bytes : damaged) {
    writeFile(bytes);
    testsupport::presenter().clear();
    LoadBreloxExtList(dir);
    ASSERT_NE(BreloxExtList(), nullptr);
    EXPECT_EQ(BreloxExtList()->Count(), 16) << hex(bytes).toStdString();
    EXPECT_TRUE(testsupport::presenter().shown().empty()) << hex(bytes).toStdString();  // never a message
    // A damaged file is left as it is at shutdown; an empty one gets the built-ins.
    StoreBreloxExtList(dir);
    if (bytes.isEmpty())
      EXPECT_EQ(hex(readFile().left(6)), QStringLiteral("10 00 14 00 05 00"));  // the 16 built-ins
    else
      EXPECT_EQ(readFile(), bytes) << hex(bytes).toStdString();
  }
  // A missing directory: the built-ins, and nothing is written at shutdown.
  LoadBreloxExtList(dir + QStringLiteral("fehlt/"));
  EXPECT_EQ(BreloxExtList()->Count(), 16);
  StoreBreloxExtList(dir + QStringLiteral("fehlt/"));
  EXPECT_EQ(BreloxExtList(), nullptr);
  EXPECT_FALSE(QFile::exists(dir + QStringLiteral("fehlt/BRELOX.EXT")));
}
