// The master-data wrappers: statuses kept for BtrvOk, messages by text number.
#include <QFile>
#include <cstring>

#include "base/lang/languagetexts.h"
#include "base/registerclasses.h"
#include "platform/recordmanager/recordmanager.h"
#include "rmfixture.h"

namespace rm = platform::recordmanager;

namespace {

class BtrvOperations : public RecordManagerFixture {
 protected:
  void SetUp() override {
    RecordManagerFixture::SetUp();
    // Texts by number stand for themselves, so the message shows which numbers were asked.
    SetBtrvTextSource([](int nr) { return QStringLiteral("<%1>").arg(nr); });
  }

  // A file with a unique 4-byte key at offset 0 and records of 8 bytes.
  QString MakeFile(const char* name) {
    std::vector<uint8_t> fileDef(32, 0);
    fileDef[0] = 8;          // record length
    fileDef[3] = 4;          // page size 1024
    fileDef[4] = 1;          // one key
    fileDef[16] = 1;         // position 1
    fileDef[18] = 4;         // length 4
    fileDef[20] = rm::kfBinary;
    uint8_t pb[128] = {};
    uint32_t len = static_cast<uint32_t>(fileDef.size());
    QByteArray n = QFile::encodeName(Path(name));
    EXPECT_EQ(rm::Call(rm::opCreate, pb, fileDef.data(), &len, n.data(), 255, 0), 0);
    return Path(name);
  }
};

}  // namespace

TEST_F(BtrvOperations, MessagesTakeTheirTextsByNumber) {
  struct Case {
    int32_t status, op;
    const char* message;
  };
  const Case cases[] = {
      {4, 5, "<1053>\r<1071>   4<1072>  5"},
      {3, 1, "<1052>\r<1071>   3<1072>  1"},
      {94, 0, "<1069>\r<1071>  94<1072>  0"},
      {2, 6, "\r<1071>   2<1072>  6"},           // no text for status 2
      {-1, 55, "\r<1071>  -1<1072> 55"},
      {12345, 1000, "\r<1071>****<1072>***"},    // wider than the fields
  };
  for (const auto& c : cases) EXPECT_EQ(BuildBtrvStatusMessage(c.status, c.op), QString::fromLatin1(c.message));
  // Every status of the table asks for its own text.
  const std::pair<int, int> table[] = {{3, 1052},  {4, 1053},  {5, 1054},  {6, 1055},  {8, 1056},  {11, 1057},
                                       {12, 1058}, {18, 1060}, {19, 1061}, {20, 1062}, {22, 1063}, {24, 1064},
                                       {25, 1065}, {43, 1066}, {59, 1067}, {83, 1068}, {94, 1069}};
  for (const auto& [status, text] : table)
    EXPECT_TRUE(BuildBtrvStatusMessage(status, 2).startsWith(QStringLiteral("<%1>\r").arg(text))) << status;
  // Status 15 adds the free space of the current drive.
  SetBtrvFreeSpaceSource([] { return int64_t{123456789}; });
  EXPECT_EQ(BuildBtrvStatusMessage(15, 2), QStringLiteral("<1059><1070>123456789\r<1071>  15<1072>  2"));
  // Texts are cut to 255 characters, and so is the message.
  SetBtrvTextSource([](int) { return QString(300, u'x'); });
  EXPECT_EQ(BuildBtrvStatusMessage(4, 5), QString(255, u'x'));
}

TEST_F(BtrvOperations, WrappersKeepTheStatusAndReportWhileSwitchedOn) {
  const QString file = MakeFile("m.dat");
  uint8_t pb[128] = {};
  // A failed open is reported as operation 0 although the engine got 200.
  BtrvOpen(pb, Path("missing.dat"), 0, 200);
  EXPECT_FALSE(BtrvOk());
  EXPECT_EQ(BtrvLastStatus, 12);
  EXPECT_EQ(ops.back(), 200);
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("<1058>\r<1071>  12<1072>  0\rDie Datei fehlt im Ordner \"%1\".")
                                     .arg(QFileInfo(Path("missing.dat")).absolutePath())});

  BtrvOpen(pb, file, 0, 200);
  ASSERT_TRUE(BtrvOk());
  int32_t rec[2] = {7, 99};
  int32_t key = 0;
  BtrvInsert(pb, rec, sizeof rec, &key, 4, 0);
  ASSERT_TRUE(BtrvOk());
  EXPECT_EQ(key, 7);  // the engine writes the key back
  BtrvInsert(pb, rec, sizeof rec, &key, 4, 0);
  EXPECT_EQ(BtrvLastStatus, 5);
  EXPECT_EQ(Shown().back(), QStringLiteral("<1054>\r<1071>   5<1072>  2"));

  int32_t back[2] = {};
  uint16_t len = sizeof back;
  key = 7;
  BtrvGet(pb, back, len, &key, 4, 0, 0);
  ASSERT_TRUE(BtrvOk());
  EXPECT_EQ(back[1], 99);
  back[1] = 100;
  BtrvUpdate(pb, back, sizeof back, &key, 4, 0);
  ASSERT_TRUE(BtrvOk());
  key = 7;
  BtrvGetKeyEqual(pb, &key, 4, 0);
  EXPECT_TRUE(BtrvOk());
  len = sizeof back;
  BtrvGet(pb, back, len, &key, 4, 0, 7);  // get first
  EXPECT_EQ(back[1], 100);

  // With reporting switched off, a failure is kept but shows nothing.
  BtrvErrorReports = false;
  testsupport::presenter().clear();
  key = 8;
  BtrvGetKeyEqual(pb, &key, 4, 0);
  EXPECT_EQ(BtrvLastStatus, 4);
  len = sizeof back;
  BtrvGet(pb, back, len, &key, 4, 0, 1);  // get next at the end
  EXPECT_EQ(BtrvLastStatus, 9);
  EXPECT_TRUE(Shown().isEmpty());
  BtrvClose(pb);
  EXPECT_TRUE(BtrvOk());
  BtrvClose(pb);
  EXPECT_EQ(BtrvLastStatus, 3);
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(BtrvOperations, MessagesWithTheShippedGermanTexts) {
  RegisterBaseClasses();
  OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
  SetBtrvTextSource({});
  SetBtrvFreeSpaceSource([] { return int64_t{4096}; });
  EXPECT_EQ(BuildBtrvStatusMessage(5, 2), QStringLiteral("Doppelter Schlüsselwert.\rStatus   5, Operation  2"));
  EXPECT_EQ(BuildBtrvStatusMessage(15, 3),
            QStringLiteral("Fehler beim Schreiben der Sicherungsdaten. Freier Speicherplatz in Bytes: 4096"
                           "\rStatus  15, Operation  3"));
  // Every status of the table has a text.
  for (int status : {3, 4, 5, 6, 8, 11, 12, 18, 19, 20, 22, 24, 25, 43, 59, 83, 94})
    EXPECT_FALSE(BuildBtrvStatusMessage(status, 0).startsWith(u'\r')) << status;
  CloseLanguageFile();
}

// An open that succeeds with a word of the engine's own (the owner's open of a file whose unique
// index cannot be made again) shows it as a warning; one without shows nothing, and a failed
// open shows its error box as before.
TEST_F(BtrvOperations, SuccessfulOpenShowsTheEnginesWord) {
  const QString file = MakeFile("w.dat");
  const QString word = QStringLiteral("Die Datei enthält einen Wert eines eindeutigen Schlüssels mehrfach.");
  SetBtrvEngineEntry([&](uint16_t op, void* pb, void* data, uint32_t* len, void* key, uint8_t keyLen, int8_t keyNum) {
    const int16_t status = CallOwnEngine(op, pb, data, len, key, keyLen, keyNum);
    if (op % 100 == 0 && status == 0 && QFile::decodeName(static_cast<const char*>(key)).endsWith(QStringLiteral("w.dat")))
      rm::SetLastServerMessage(word);
    return status;
  });
  uint8_t pb[128] = {};
  BtrvOpen(pb, file, 0, 200);
  ASSERT_TRUE(BtrvOk());
  EXPECT_EQ(Shown(), QStringList{word});
  BtrvClose(pb);
  testsupport::presenter().clear();
  rm::SetLastServerMessage({});
  SetBtrvEngineEntry({});
  BtrvOpen(pb, file, 0, 200);
  ASSERT_TRUE(BtrvOk());
  EXPECT_TRUE(Shown().isEmpty());
  BtrvClose(pb);
}
