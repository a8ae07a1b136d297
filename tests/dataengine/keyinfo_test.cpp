// The lines of the record manager's settings, read from a key file made by the test.
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "dataengine/keyinfo.h"
#include "settingskeyfile.h"

namespace {

using KeyInfo = SettingsKeyFixture;

// The line names in order.
QStringList Names(const tKeyInfoList& lines) {
  QStringList out;
  for (const tKeyInfo& l : lines) out << l.Name;
  return out;
}

// Name=value for each line, " *" if highlighted, joined by "|", so one comparison checks order,
// values and highlights.
QString Dump(const tKeyInfoList& lines) {
  QStringList out;
  for (const tKeyInfo& l : lines) out << l.Name + u'=' + l.Value + (l.Highlight ? QStringLiteral(" *") : QString());
  return out.join(u'|');
}

TEST_F(KeyInfo, FiveLinesInTheirOrderWithTheHighlightRules) {
  struct Case {
    uint32_t compression, cache;
    const char* sharing;
    const char* balanced;
    bool hiCompression, hiCache, hiSharing, hiBalanced;
  };
  // The maximum is 65280 in every case. Compression and cache are highlighted when below it.
  // Sharing is highlighted unless exactly "1" ("0" and "1 " are). Balanced trees is highlighted
  // unless exactly "1" (empty and "true" are).
  const Case cases[] = {
      {65280, 65280, "1", "1", false, false, false, false},   // equal to the maximum: fine
      {65279, 4194304, "1", "1", true, false, false, false},  // one byte smaller
      {65280, 65279, "1", "1", false, true, false, false},
      {70000, 4194304, "0", "1", false, false, true, false},
      {65280, 4194304, "1", "", false, false, false, true},
      {65280, 4194304, "1 ", "true", false, false, true, true},
  };
  for (const Case& c : cases) {
    WriteKey(Five(65280, c.compression, c.cache, QString::fromUtf8(c.sharing), QString::fromUtf8(c.balanced)));
    tKeyInfoList lines;
    // Without all, the five lines always come in this fixed order and under these names.
    FillKeys(lines, false);
    ASSERT_EQ(Names(lines), (QStringList{QStringLiteral("Max Communication Buffer Size"),
                                         QStringLiteral("Compression Buffer Size"), QStringLiteral("Cache Size"),
                                         QStringLiteral("File Sharing On Local Drives"),
                                         QStringLiteral("Balanced Trees")}));
    SCOPED_TRACE(Dump(lines).toStdString());
    EXPECT_EQ(lines[0].Value, QStringLiteral("65280"));
    EXPECT_FALSE(lines[0].Highlight);
    EXPECT_EQ(lines[1].Value, QString::number(c.compression));
    EXPECT_EQ(lines[1].Highlight, c.hiCompression);
    EXPECT_EQ(lines[2].Value, QString::number(c.cache));
    EXPECT_EQ(lines[2].Highlight, c.hiCache);
    EXPECT_EQ(lines[3].Value, QString::fromUtf8(c.sharing));
    EXPECT_EQ(lines[3].Highlight, c.hiSharing);
    EXPECT_EQ(lines[4].Value, QString::fromUtf8(c.balanced));
    EXPECT_EQ(lines[4].Highlight, c.hiBalanced);
  }
}

TEST_F(KeyInfo, EveryValueInStoredOrderByTypeWithNamesComparedWithoutCase) {
  // A value name of 255 characters must still be read.
  const QString longName(255, u'N');
  WriteKey({Dword(QStringLiteral("Max Communication Buffer Size"), 4096),
            Dword(QStringLiteral("cache size"), 4095),
            Dword(QStringLiteral("COMPRESSION BUFFER SIZE"), 4096),
            Text(QStringLiteral("balanced trees"), QStringLiteral("0")),
            QStringLiteral("\"File Sharing On Local Drives\"=expand:\"1\""),
            QStringLiteral("\"Home\"=expand:\"%SystemRoot%\\\\x\""),
            QStringLiteral("\"Blob\"=hex:01,02,ff"),
            QStringLiteral("\"Wide\"=qword:0000000000000001"),
            Dword(QStringLiteral("Negative"), 0xFFFFFFFFu),
            Text(longName, QStringLiteral("0"))});
  tKeyInfoList lines;
  // With all, every value is listed in stored order under its stored spelling. Cache 4095 is below
  // the maximum 4096 and highlighted, compression 4096 is not; balanced trees "0" is highlighted.
  // Expand strings are shown unexpanded, binary and qword values get placeholder texts, and the
  // dword 0xFFFFFFFF shows as -1.
  FillKeys(lines, true);
  EXPECT_EQ(Dump(lines),
            QStringLiteral("Max Communication Buffer Size=4096|cache size=4095 *|COMPRESSION BUFFER SIZE=4096|"
                           "balanced trees=0 *|File Sharing On Local Drives=1|Home=%SystemRoot%\\x|"
                           "Blob=(Binärdaten)|Wide=(unbek. Typ)|Negative=-1|") +
                longName + QStringLiteral("=0"));
}

TEST_F(KeyInfo, BadKeysRaiseAndKeepWhatWasRead) {
  struct Case {
    const char* what;
    QByteArray file;  // empty: no key file at all
    bool all;
    QString message;  // empty: any message
    int linesKept;
  };
  // Header of the settings key, as the key file writes it.
  const QString section =
      QStringLiteral("[HKEY_LOCAL_MACHINE") + kBtrvSettingsKey + QStringLiteral("]\n");
  const QString typeError = QStringLiteral("Ungültiger Datentyp für: 'Max Communication Buffer Size'");
  // Without the key (no file, another key, the other hive, or a file that is no key file), the
  // error is MissingKeyText. Any missing value or wrong type names the first bad value. Lines read
  // before the failure are kept: 1 if compression fails, 2 if the cache size is missing.
  const Case cases[] = {
      {"no key file", {}, false, MissingKeyText(), 0},
      {"another key only", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"A\"=\"1\"\n", true, MissingKeyText(), 0},
      {"the key under the current user", ("[HKEY_CURRENT_USER" + kBtrvSettingsKey + "]\n").toUtf8(), false,
       MissingKeyText(), 0},
      {"a file that is no key file", QByteArray("\x00\xff\x13[\x80garbage\n\"x", 12), false, MissingKeyText(), 0},
      {"an empty key", section.toUtf8(), false, typeError, 0},
      {"an empty key, all values", section.toUtf8(), true, typeError, 0},
      {"the maximum as text", (section + Text(QStringLiteral("Max Communication Buffer Size"), "1") + u'\n').toUtf8(),
       true, typeError, 0},
      {"the compression buffer as text",
       (section + Dword(QStringLiteral("Max Communication Buffer Size"), 100) + u'\n' +
        Text(QStringLiteral("Compression Buffer Size"), "100") + u'\n')
           .toUtf8(),
       false, QStringLiteral("Ungültiger Datentyp für: 'Compression Buffer Size'"), 1},
      {"the cache size missing",
       (section + Dword(QStringLiteral("Max Communication Buffer Size"), 100) + u'\n' +
        Dword(QStringLiteral("Compression Buffer Size"), 100) + u'\n')
           .toUtf8(),
       false, QStringLiteral("Ungültiger Datentyp für: 'Cache Size'"), 2},
      {"a malformed integer line is no value",
       (section + QStringLiteral("\"Max Communication Buffer Size\"=dword:zz\n")).toUtf8(), false, typeError, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(KeyFile());
    if (!c.file.isEmpty()) WriteFile(c.file);
    // The stale line shows that FillKeys empties the list first: only lines from this call are
    // counted.
    tKeyInfoList lines{{QStringLiteral("old"), QStringLiteral("line"), true}};
    QString message;
    try {
      FillKeys(lines, c.all);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      message = e.Message();
    } catch (const std::exception& e) {
      // Messages from standard exceptions are compared too, so a failure of that kind also matches
      // the case.
      message = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(static_cast<int>(lines.size()), c.linesKept);
  }
}

TEST_F(KeyInfo, ReadsARegistryThatCannotBeWrittenAndNeverWritesToIt) {
  WriteKey(Five(65280, 10, 10, QStringLiteral("0"), QStringLiteral("0")));
  QFile f(KeyFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  platform::tRegistry::SetStorageFile(KeyFile(), true);
  tKeyInfoList lines;
  FillKeys(lines, false);
  FillKeys(lines, true);
  // Two calls give 5 lines, not 10: the second call replaced the first call's lines.
  EXPECT_EQ(lines.size(), 5u);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  // No other file, such as a temporary copy, appears next to the key file.
  EXPECT_EQ(testsupport::namesIn(dir.path()), QStringList{QStringLiteral("registry.txt")});
}

}  // namespace
