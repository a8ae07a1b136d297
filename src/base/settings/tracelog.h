#pragma once
// The optional trace log: a plain text file beside the program (its name with ".log") that
// gets a start and an end block for every run and one line per traced step, indented by
// nesting level. Off unless the key Protokoll of section Einstellungen in BRELOX.ini beside
// the program is set; while off, every routine returns 0 at once and touches no file.
//
// Callers write "· Name ..." with kind 1 when a step begins, "· ... Name" with kind 2 when it
// ends, other kinds for single notes. A line that cannot be written (a read-only program
// folder, a full disk) is dropped and the routine returns a non-zero status; the trace log
// never stops the program.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace tracelog {
inline constexpr uint8_t kPlain = 0;
inline constexpr uint8_t kBegin = 1;
inline constexpr uint8_t kEnd = 2;
inline constexpr int32_t kMaxLevel = 50;
// Status codes returned for a dropped line.
inline constexpr int32_t kOpenFailed = 5;
inline constexpr int32_t kWriteFailed = 101;
}  // namespace tracelog

int32_t WriteLog(const QString& msg, uint8_t kind, bool withTime);
int32_t WriteLogFmt(const QString& fmt, std::initializer_list<QVariant> args, uint8_t kind,
                    bool withTime);
// date + " / " + time of now, or the time alone.
QString GetLogDateTimeStr(bool withDate);
void IncLogLevel();
void DecLogLevel();
QString GetLogIndent();
int32_t CreateLogFile();
int32_t WriteLogStart();
int32_t WriteLogEnd();
// Reads the switch from <program directory>BRELOX.ini; any failure leaves it as it was.
void ReadLogSetting();

// Unit start-up: the log file becomes the program file's name with ".log", the switch is
// read, a missing file gets its header and the run's start block is written. The program
// file defaults to the running executable.
void InitTraceLog(const QString& programFile = QString());
// Unit shutdown: the end block, then the file name is cleared.
void DoneTraceLog();

// State, for start-up and tests.
bool LogSwitch();
void SetLogSwitch(bool on);
int32_t LogLevel();
void SetLogLevel(int32_t level);
QString LogFileName();
void SetLogFileName(const QString& fileName);
QString LogProgramFile();
// The clock of the time stamps (the system clock unless replaced; empty restores it).
void SetLogClock(std::function<QDateTime()> clock);
