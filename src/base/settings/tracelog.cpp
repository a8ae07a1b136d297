/*
 * Writes the optional trace log; every public routine that writes checks the shared switch first
 * and returns 0 while it is off. InitTraceLog sets the program file and log name, reads the
 * switch, writes the header for a missing file and appends the start block. WriteLog appends one
 * time-stamped, indented line per call, and DoneTraceLog appends the end block. All state lives in
 * one static LogState, and each write opens, writes and closes the file, so a dropped line leaves
 * later ones unaffected.
 */
#include "base/settings/tracelog.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/text/codepage.h"
#include "base/text/delphiformat.h"
#include "base/text/fileroutines.h"
#include "platform/hooks.h"
#include "platform/inifile.h"

namespace {

struct LogState {
  bool on = false;
  // Kept within 1..kMaxLevel; the indent is two blanks per level, so level 1 already gives two.
  int32_t level = 1;
  QString fileName = QStringLiteral("BRELOX.log");
  QString programFile;
  std::function<QDateTime()> clock;
};

LogState& state() {
  static LogState s;
  return s;
}

QDateTime now() {
  return state().clock ? state().clock() : QDateTime::currentDateTime();
}

// The date and time forms of the German system settings.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }
QString timeText(const QTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

enum class OpenMode { Append, Create };

// Opens, writes the lines (each ended by CR LF) and closes; 0 or the status of the failure.
int32_t writeLines(const QStringList& lines, OpenMode mode) {
  QFile f(state().fileName);
  const QIODevice::OpenMode m = mode == OpenMode::Append ? (QIODevice::WriteOnly | QIODevice::Append)
                                                         : (QIODevice::WriteOnly | QIODevice::Truncate);
  // A file that cannot be opened gives kOpenFailed; a short write or failed flush gives
  // kWriteFailed.
  if (!f.open(m)) return tracelog::kOpenFailed;
  QByteArray bytes;
  for (const QString& l : lines) {
    bytes += UnicodeToAnsi(l);
    bytes += "\r\n";
  }
  const bool ok = f.write(bytes) == bytes.size() && f.flush();
  f.close();
  return ok && f.error() == QFileDevice::NoError ? 0 : tracelog::kWriteFailed;
}

}  // namespace

QString GetLogDateTimeStr(bool withDate) {
  const QDateTime t = now();
  if (!withDate) return timeText(t.time());
  return dateText(t.date()) + QStringLiteral(" / ") + timeText(t.time());
}

void IncLogLevel() {
  if (state().level < tracelog::kMaxLevel) ++state().level;
}

void DecLogLevel() {
  if (state().level > 1) --state().level;
}

QString GetLogIndent() { return QString(2 * state().level, u' '); }

int32_t WriteLog(const QString& msg, uint8_t kind, bool withTime) {
  if (!state().on) return 0;
  // An end is outdented before its line and a begin indents only the lines after it, so both ends
  // of a step align. At level 1, a begin writes with two blanks and raises the level to 2; its end
  // lowers it to 1 and writes with two blanks again.
  if (kind == tracelog::kEnd) DecLogLevel();
  const QString line = (withTime ? GetLogDateTimeStr(false) : QString()) + GetLogIndent() + msg;
  const int32_t result = writeLines({line}, OpenMode::Append);
  if (kind == tracelog::kBegin) IncLogLevel();
  return result;
}

int32_t WriteLogFmt(const QString& fmt, std::initializer_list<QVariant> args, uint8_t kind,
                    bool withTime) {
  if (!state().on) return 0;
  return WriteLog(DelphiFormat(fmt, args), kind, withTime);
}

int32_t CreateLogFile() {
  if (!state().on) return 0;
  const QString stars(25, u'*');
  return writeLines({stars, QStringLiteral("* BRELOX Protokolldatei *"), stars,
                     QStringLiteral("angelegt am: ") + GetLogDateTimeStr(true)},
                    OpenMode::Create);
}

int32_t WriteLogStart() {
  if (!state().on) return 0;
  QString program = state().programFile;
  const QFileInfo info(program);
  // The modification date is added only for an existing program file; otherwise the Anwendung line
  // stays blank after the colon.
  if (!program.isEmpty() && info.exists() && info.lastModified().isValid())
    program += QStringLiteral(" vom ") + dateText(info.lastModified().date());
  else
    program.clear();
  return writeLines({QString(), QString(), QString(23, u'-'),
                     QStringLiteral("Protokollstart: ") + GetLogDateTimeStr(true),
                     QStringLiteral("Anwendung     : ") + program, QString()},
                    OpenMode::Append);
}

int32_t WriteLogEnd() {
  if (!state().on) return 0;
  return writeLines({QString(), QStringLiteral("Protokollende: ") + GetLogDateTimeStr(true),
                     QString(23, u'-')},
                    OpenMode::Append);
}

void ReadLogSetting() {
  try {
    const QString dir = QFileInfo(state().programFile).absolutePath();
    platform::TIniFile ini(FindFileAnyCase(QDir(dir).filePath(QStringLiteral("BRELOX.ini"))));
    // The current switch is the default, so a missing key leaves it unchanged.
    state().on = ini.ReadBool(QStringLiteral("Einstellungen"), QStringLiteral("Protokoll"), state().on);
  } catch (...) {
    // The switch keeps its value.
  }
}

void InitTraceLog(const QString& programFile) {
  state().programFile = programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile;
  const QFileInfo info(state().programFile);
  // For C:/Prog/BRELOX.exe the log is C:/Prog/BRELOX.log.
  state().fileName = QDir(info.absolutePath()).filePath(info.completeBaseName() + QStringLiteral(".log"));
  ReadLogSetting();
  // CreateLogFile truncates, so it runs only for a new file; later runs append their start blocks
  // after the header.
  if (!QFile::exists(state().fileName)) CreateLogFile();
  WriteLogStart();
}

void DoneTraceLog() {
  WriteLogEnd();
  // With the name empty, later writes while the switch is on fail to open and return kOpenFailed.
  state().fileName.clear();
}

bool LogSwitch() { return state().on; }
void SetLogSwitch(bool on) { state().on = on; }
int32_t LogLevel() { return state().level; }
// Out-of-range levels are clamped: 0 gives 1, 60 gives 50.
void SetLogLevel(int32_t level) { state().level = std::clamp(level, 1, tracelog::kMaxLevel); }
QString LogFileName() { return state().fileName; }
void SetLogFileName(const QString& fileName) { state().fileName = fileName; }
QString LogProgramFile() { return state().programFile; }
void SetLogClock(std::function<QDateTime()> clock) {
  platform::noteHook("SetLogClock", static_cast<bool>(clock));
  state().clock = std::move(clock);
}
