#pragma once
// Other processes of the program that work on one shared file at the same time (the test helper
// rmchild with "regwrite", "iniwrite" or "lockloop"): all started, let go at once by a go file,
// and waited for. Each must end with everything done (exit code 0).
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <memory>
#include <vector>

#include "common/testsupport.h"

// Every process gets its arguments and the go file behind them.
inline void RunProcessesAtOnce(const std::vector<QStringList>& arguments, const QString& goFile) {
  std::vector<std::unique_ptr<QProcess>> children;
  for (const QStringList& args : arguments) {
    auto p = std::make_unique<QProcess>();
    p->setProgram(QStringLiteral(TALU_RMCHILD));
    p->setArguments(QStringList(args) << goFile);
    p->start();
    ASSERT_TRUE(p->waitForStarted(testsupport::kChildWaitMs));
    children.push_back(std::move(p));
  }
  for (auto& p : children) {
    while (!p->canReadLine() && p->state() == QProcess::Running) p->waitForReadyRead(100);
    ASSERT_EQ(p->readLine().trimmed(), QByteArray("ready"));
  }
  QFile(goFile).open(QIODevice::WriteOnly);
  for (auto& p : children) {
    ASSERT_TRUE(p->waitForFinished(testsupport::kChildWaitMs));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString() << p->readAllStandardError().toStdString();
  }
  QFile::remove(goFile);
}

// `writers`: per process the file it is given (the path it reaches the shared file by) and the
// name prefix of its values. `command` is "regwrite" or "iniwrite"; every process writes `count`
// values <prefix>1 .. <prefix><count>.
inline void RunWritersAtOnce(const QString& command, const std::vector<std::pair<QString, QString>>& writers, int count,
                             const QString& goFile) {
  std::vector<QStringList> arguments;
  for (const auto& [file, prefix] : writers) arguments.push_back({file, command, prefix, QString::number(count)});
  RunProcessesAtOnce(arguments, goFile);
}
