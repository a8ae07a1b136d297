/*
 * Tests the trace log. It covers the on/off switch read from an ini file beside the program, the
 * log file named after the program, the header, start and end blocks, and entry lines indented by
 * a nesting level. The clock is replaced by a fixed time and the program file gets a fixed
 * modification date, so the expected file text can be written out in full. SetUp and TearDown
 * reset the switch, the level and the clock because these are global.
 */
#include "base/settings/tracelog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/testsupport.h"

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogSwitch(false);
    SetLogLevel(1);
    SetLogClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
    program = dir.filePath("TALUViewer");
    QFile p(program);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    // This date appears in the start block's application line.
    p.setFileTime(QDateTime(QDate(2025, 12, 24), QTime(12, 0)), QFileDevice::FileModificationTime);
    p.close();
  }
  void TearDown() override {
    SetLogSwitch(false);
    SetLogLevel(1);
    SetLogClock({});
  }
  // An ini file with Protokoll=1 in [Einstellungen] turns logging on when InitTraceLog runs.
  void switchOn() {
    QFile ini(dir.filePath("BRELOX.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Einstellungen]\r\nProtokoll=1\r\n");
  }
  QString logFile() const { return dir.filePath("TALUViewer.log"); }

  QTemporaryDir dir;
  QString program;
};

}  // namespace

// With the switch off, every call returns 0 and no log file is created.
TEST_F(TraceLogTest, SwitchedOffWritesNothingAndReturnsZero) {
  InitTraceLog(program);
  EXPECT_FALSE(LogSwitch());
  EXPECT_EQ(LogFileName(), logFile());
  EXPECT_EQ(WriteLog("· x ...", 1, true), 0);
  EXPECT_EQ(WriteLogFmt("%D", {1}, 0, true), 0);
  EXPECT_EQ(CreateLogFile(), 0);
  EXPECT_EQ(WriteLogStart(), 0);
  EXPECT_EQ(WriteLogEnd(), 0);
  EXPECT_EQ(LogLevel(), 1);
  EXPECT_FALSE(QFile::exists(logFile()));
}

// A true last argument puts the time in front of the line; the false one gets only the indent,
// four blanks inside one enter line.
TEST_F(TraceLogTest, FirstRunHeaderStartBlockEntriesAndEndBlock) {
  switchOn();
  InitTraceLog(program);
  ASSERT_TRUE(LogSwitch());
  EXPECT_EQ(WriteLog(QString::fromUtf8("· TVObject (initialization) ..."), 1, true), 0);
  EXPECT_EQ(WriteLogFmt("(Methode: %S)", {QString("CreateFile")}, 0, false), 0);
  EXPECT_EQ(WriteLog(QString::fromUtf8("· ... TVObject (initialization)"), 2, true), 0);
  DoneTraceLog();
  const QByteArray expected =
      "*************************\r\n"
      "* BRELOX Protokolldatei *\r\n"
      "*************************\r\n"
      "angelegt am: 04.03.2026 / 05:06:07\r\n"
      "\r\n\r\n"
      "-----------------------\r\n"
      "Protokollstart: 04.03.2026 / 05:06:07\r\n"
      "Anwendung     : " + QFile::encodeName(program) + " vom 24.12.2025\r\n"
      "\r\n"
      "05:06:07  \xB7 TVObject (initialization) ...\r\n"
      "    (Methode: CreateFile)\r\n"
      "05:06:07  \xB7 ... TVObject (initialization)\r\n"
      "\r\n"
      "Protokollende: 04.03.2026 / 05:06:07\r\n"
      "-----------------------\r\n";
  EXPECT_EQ(readAll(logFile()).toStdString(), expected.toStdString());

  // A second run appends its start block without a second header.
  InitTraceLog(program);
  DoneTraceLog();
  const QByteArray all = readAll(logFile());
  EXPECT_EQ(all.count("BRELOX Protokolldatei"), 1);
  EXPECT_EQ(all.count("Protokollstart"), 2);
  EXPECT_TRUE(all.endsWith("Protokollende: 04.03.2026 / 05:06:07\r\n-----------------------\r\n"));
}

// An enter line is written at the current level and then raises it. A leave line lowers the level
// first and then writes. Each level adds two blanks: the first a gets 2 blanks, the 50th a gets
// 100, and the first b, written after 50 drops to 49, gets 98.
TEST_F(TraceLogTest, IndentIsCappedAtFiftyLevelsAndNeverBelowOne) {
  SetLogSwitch(true);
  SetLogFileName(logFile());
  for (int i = 0; i < 55; ++i) WriteLog("a", 1, false);
  EXPECT_EQ(LogLevel(), 50);
  EXPECT_EQ(GetLogIndent().size(), 100);
  for (int i = 0; i < 60; ++i) WriteLog("b", 2, false);
  EXPECT_EQ(LogLevel(), 1);
  WriteLog("c", 2, false);
  const QList<QByteArray> lines = readAll(logFile()).split('\n');
  EXPECT_EQ(lines[0], QByteArray("  a\r"));
  EXPECT_EQ(lines[49], QByteArray(100, ' ') + "a\r");  // the 50th enter line
  EXPECT_EQ(lines[54], QByteArray(100, ' ') + "a\r");
  EXPECT_EQ(lines[55], QByteArray(98, ' ') + "b\r");   // leave lines go back up
  EXPECT_EQ(lines[115], QByteArray("  c\r"));           // a leave line at level 1 stays at 2 blanks
}

// Because the leave line lowers the level before writing, it gets the same indent as its enter
// line. Removing the file makes the next write create it again, holding only that line.
TEST_F(TraceLogTest, EnterAndLeaveLinesShareTheirIndentAndADeletedFileIsRecreated) {
  SetLogSwitch(true);
  SetLogFileName(logFile());
  WriteLog("enter", 1, false);
  WriteLog("inner", 0, false);
  QFile::remove(logFile());
  WriteLog("leave", 2, false);
  EXPECT_EQ(readAll(logFile()), QByteArray("  leave\r\n"));
}

// Each writer returns non-zero when the folder is missing, but the level still rises as if the
// line had been written.
TEST_F(TraceLogTest, UnwritableLogDropsTheLine) {
  SetLogSwitch(true);
  SetLogFileName(dir.filePath("missing/folder/TALUViewer.log"));
  EXPECT_NE(WriteLog("x", 1, true), 0);
  EXPECT_EQ(LogLevel(), 2);  // the nesting goes on as if written
  EXPECT_NE(CreateLogFile(), 0);
  EXPECT_NE(WriteLogStart(), 0);
  EXPECT_NE(WriteLogEnd(), 0);
}
