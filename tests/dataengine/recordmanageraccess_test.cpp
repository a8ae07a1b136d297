// The record-manager call, the version text and the settings check at start.
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "base/settings/tracelog.h"
#include "dataengine/btrieveapp.h"
#include "platform/filelock.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/systemerror.h"
#include "rmfixture.h"

using platform::RegistryRoot;
using platform::tRegistry;

namespace {

class RecordManagerAccess : public RecordManagerFixture {};

// An engine that answers the version call with the given entry or status.
tBtrvEngineEntry VersionEngine(int16_t status, uint16_t version, uint16_t revision, char platformChar) {
  return [=](uint16_t op, void*, void* data, uint32_t* len, void*, uint8_t, int8_t) -> int16_t {
    if (op != 26) return 0;
    auto* d = static_cast<uint8_t*>(data);
    std::memcpy(d, &version, 2);
    std::memcpy(d + 2, &revision, 2);
    d[4] = static_cast<uint8_t>(platformChar);
    *len = 5;
    return status;
  };
}

struct Settings {
  int maxComm = 60000;
  int compression = 60000;
  int cache = 4194304;
  QString sharing = QStringLiteral("1");
  QString balanced = QStringLiteral("1");
  bool withCompression = true;
};

void WriteSettings(const Settings& s) {
  tRegistry reg(RegistryRoot::LocalMachine);
  ASSERT_TRUE(reg.OpenKey(kBtrvSettingsKey, true));
  reg.WriteInteger(QStringLiteral("Max Communication Buffer Size"), s.maxComm);
  if (s.withCompression) reg.WriteInteger(QStringLiteral("Compression Buffer Size"), s.compression);
  reg.WriteInteger(QStringLiteral("Cache Size"), s.cache);
  reg.WriteString(QStringLiteral("File Sharing On Local Drives"), s.sharing);
  reg.WriteString(QStringLiteral("Balanced Trees"), s.balanced);
}

Settings ReadSettings() {
  tRegistry reg(RegistryRoot::LocalMachine);
  Settings s;
  EXPECT_TRUE(reg.OpenKeyReadOnly(kBtrvSettingsKey));
  s.maxComm = reg.ReadInteger(QStringLiteral("Max Communication Buffer Size"));
  s.withCompression = reg.ValueExists(QStringLiteral("Compression Buffer Size"));
  if (s.withCompression) s.compression = reg.ReadInteger(QStringLiteral("Compression Buffer Size"));
  s.cache = reg.ReadInteger(QStringLiteral("Cache Size"));
  s.sharing = reg.ReadString(QStringLiteral("File Sharing On Local Drives"));
  s.balanced = reg.ReadString(QStringLiteral("Balanced Trees"));
  return s;
}

// The refusal names the key file and the reason, and gives no advice about other rights.
QString Refused() {
  return QStringLiteral("Zugriff auf die Registrierung verweigert.\r\"%1\"\rDie Datei ist schreibgeschützt.")
      .arg(tRegistry::StorageFile());
}

}  // namespace

TEST_F(RecordManagerAccess, VersionText) {
  struct Case {
    int16_t status;
    uint16_t version, revision;
    char platformChar;
    const char* text;
  };
  const Case cases[] = {
      {0, 6, 15, 'W', "BTRIEVE /W  Version 6.15"},
      {0, 6, 5, 'W', "BTRIEVE /W  Version 6.05"},
      {0, 7, 123, 'N', "BTRIEVE /N  Version 7.12"},
      {0, 123, 0, ' ', "BTRIEVE  Version 12.00"},
      {20, 6, 15, 'W', "BTRIEVE  Version X.XX"},
  };
  for (const auto& c : cases) {
    SetBtrvEngineEntry(VersionEngine(c.status, c.version, c.revision, c.platformChar));
    QString text;
    BtrvVersion(text);
    EXPECT_EQ(text, QString::fromLatin1(c.text));
  }
  SetBtrvEngineEntry({});
  QString own;
  BtrvVersion(own);
  EXPECT_EQ(own, QStringLiteral("BTRIEVE /S  Version 1.00"));
}

// The returned length narrowed to 16 bits; the key buffer's size passed on as the caller declares it.
TEST_F(RecordManagerAccess, CallNarrowsTheReturnedLengthTo16Bits) {
  SetBtrvEngineEntry([](uint16_t op, void*, void*, uint32_t* len, void*, uint8_t keyLen, int8_t) -> int16_t {
    if (op != 5) return 0;
    EXPECT_EQ(*len, 100u);
    EXPECT_EQ(keyLen, 6);
    *len = 0x12345;
    return 22;
  });
  uint16_t len = 100;
  uint8_t key[6] = {};
  EXPECT_EQ(BtrvCall(5, nullptr, nullptr, len, key, sizeof key, 0), 22);
  EXPECT_EQ(len, 0x2345);
}

TEST_F(RecordManagerAccess, SettingsCheckAndRepair) {
  struct Case {
    const char* name;
    Settings before;
    Settings after;
    int32_t bufferLimit;
  };
  Settings ok;
  Settings smallCompression = ok;
  smallCompression.compression = 1000;
  smallCompression.cache = 1048576;
  smallCompression.sharing = QStringLiteral("0");
  Settings repaired = ok;
  Settings bigCache = smallCompression;
  bigCache.cache = 8388608;
  Settings bigCacheRepaired = ok;
  bigCacheRepaired.cache = 8388608;
  Settings sharingNo = ok;
  sharingNo.sharing = QStringLiteral("no");
  Settings sharingEmpty = ok;
  sharingEmpty.sharing = QString();
  Settings sharingZero = ok;
  sharingZero.sharing = QStringLiteral("0");
  Settings balancedZero = ok;
  balancedZero.balanced = QStringLiteral("0");
  const Case cases[] = {
      {"all as needed", ok, ok, 60000 - 384},
      {"compression smaller: all four written", smallCompression, repaired, 60000 - 384},
      {"8 MB cache stays", bigCache, bigCacheRepaired, 60000 - 384},
      {"sharing no is not 0", sharingNo, sharingNo, 60000 - 384},
      {"sharing empty is not 0", sharingEmpty, sharingEmpty, 60000 - 384},
      {"sharing 0", sharingZero, ok, 60000 - 384},
      {"balanced trees 0", balancedZero, ok, 60000 - 384},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(Path("registry.txt"));
    WriteSettings(c.before);
    BufferLimit = kDefaultBufferLimit;
    testsupport::presenter().clear();
    StartBtrieve();
    EXPECT_EQ(BufferLimit, c.bufferLimit);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    const Settings now = ReadSettings();
    EXPECT_EQ(now.compression, c.after.compression);
    EXPECT_EQ(now.cache, c.after.cache);
    EXPECT_EQ(now.sharing, c.after.sharing);
    EXPECT_EQ(now.balanced, c.after.balanced);
  }
}

TEST_F(RecordManagerAccess, SettingsRefusedOrIncomplete) {
  // A missing key that cannot be created: the refused message, the buffer stays 16000.
  BtrvStop();  // the engine starts afresh on the next call, as at a program start
  QFile::remove(Path("registry.txt"));
  tRegistry::SetStorageFile(Path("registry.txt"), true);
  StartBtrieve();
  EXPECT_EQ(Shown(), QStringList{Refused()});
  EXPECT_EQ(BufferLimit, kDefaultBufferLimit);

  // A repair that cannot be written: refused, but the buffer becomes M - 384.
  tRegistry::SetStorageFile(Path("registry.txt"));
  Settings small;
  small.compression = 10;
  WriteSettings(small);
  tRegistry::SetStorageFile(Path("registry.txt"), true);
  testsupport::presenter().clear();
  StartBtrieve();
  EXPECT_EQ(Shown(), QStringList{Refused()});
  EXPECT_EQ(BufferLimit, 60000 - 384);
  EXPECT_EQ(ReadSettings().compression, 10);

  // A missing compression value: the exception is shown, not the refusal; the buffer holds M.
  tRegistry::SetStorageFile(Path("registry2.txt"));
  Settings noCompression;
  noCompression.withCompression = false;
  WriteSettings(noCompression);
  testsupport::presenter().clear();
  BufferLimit = kDefaultBufferLimit;
  StartBtrieve();
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_NE(Shown().front(), Refused());
  EXPECT_TRUE(Shown().front().contains(QStringLiteral("Compression Buffer Size")));
  EXPECT_EQ(BufferLimit, 60000);

  // A repair whose write fails (here the key file's lock cannot be made): the box names the key
  // file and the reason, and the file keeps its values.
  const QString third = Path("registry3.txt");
  tRegistry::SetStorageFile(third);
  WriteSettings(small);
  testsupport::presenter().clear();
  platform::filelocktest::SetCreationError(ENOSPC);
  StartBtrieve();
  platform::filelocktest::SetCreationError(0);
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("Fehler beim Schreiben der Registrierungsdatei \"%1\".\n"
                                                "Die Sperrdatei \"%2\" kann nicht angelegt werden: %3")
                                     .arg(third, platform::FileLock::LockFileName(third),
                                          platform::SystemErrorText(ENOSPC))});
  EXPECT_EQ(ReadSettings().compression, 10);
}

TEST_F(RecordManagerAccess, MissingKeyIsWrittenByTheEngineAndTheStartIsTraced) {
  BtrvStop();
  QFile::remove(Path("registry.txt"));
  const QString log = Path("trace.log");
  SetLogFileName(log);
  SetLogSwitch(true);
  SetLogLevel(0);
  {
    tBtrieveApp app;
    EXPECT_FALSE(app.IsStarted());
    app.StartBtrieve();
    EXPECT_TRUE(app.IsStarted());
    ops.clear();
  }  // destroying the started application object resets and stops the engine
  SetLogSwitch(false);
  EXPECT_EQ(ops, (std::vector<uint16_t>{28, 28, 25}));
  EXPECT_TRUE(Shown().isEmpty());
  EXPECT_EQ(BufferLimit, 65280 - 384);  // the engine's defaults need no repair
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lines;
  // The log is written in the Windows code page.
  for (const QString& l : QString::fromLatin1(f.readAll()).split(u'\n'))
    if (l.contains(u'·')) lines << l.mid(l.indexOf(u'·')).trimmed();
  EXPECT_EQ(lines, (QStringList{
                       QStringLiteral("· tBtrieveApp.StartBtrieve ..."),
                       QStringLiteral("· StartBtrieve ..."),
                       QStringLiteral("· Registrierung prüfen ..."),
                       QStringLiteral("· CreateBtrvKey ..."),
                       QStringLiteral("· ... CreateBtrvKey"),
                       QStringLiteral("· ... Registrierung geprüft"),
                       QStringLiteral("· BtrvVersion ..."),
                       QStringLiteral("· ... BtrvVersion"),
                       QStringLiteral("· ... StartBtrieve"),
                       QStringLiteral("· ... tBtrieveApp.StartBtrieve"),
                   }));
}

// The start checks the folders set to a server: one error box names the folder that does not
// exist; a sound setup shows nothing.
TEST_F(RecordManagerAccess, StartNamesAFolderSetToAServerThatDoesNotExist) {
  BtrvStop();  // the engine's next start writes its settings key into this test's key file
  const QString missing = Path("STAMDAT");
  // (A server that cannot be reached: the engine's start finds no files of it at once.)
  ASSERT_TRUE(platform::recordmanager::SetServerFolder(
      missing, QStringLiteral("host='%1' port=5999 dbname=stamm").arg(Path("nosocket"))));
  {
    tBtrieveApp app;
    app.StartBtrieve();
  }
  ASSERT_EQ(Shown().size(), 1) << Shown().join('\n').toStdString();
  EXPECT_TRUE(Shown()[0].contains(QStringLiteral("\"%1\" ist einem Datenbankserver zugeordnet, existiert aber nicht")
                                      .arg(missing)))
      << Shown()[0].toStdString();
  testsupport::presenter().clear();
  ASSERT_TRUE(QDir().mkpath(missing));
  {
    tBtrieveApp app;
    app.StartBtrieve();
  }
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
}
