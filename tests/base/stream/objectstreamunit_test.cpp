/*
 * Checks that registering the base classes, with trace logging on at level 1 into a temporary
 * file, makes each listed class id findable by exact lookup. It also checks that the log holds the
 * start-up's opening trace line before its closing one.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/fields/datalink.h"
#include "base/registerclasses.h"
#include "base/stream/streamregistry.h"
#include "base/settings/tracelog.h"

// The object-stream unit's start-up registers its classes between its two trace lines.
TEST(ObjectStreamUnit, StartUpTracesAndRegistersItsClasses) {
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("unit.log"));
  SetLogFileName(log);
  SetLogLevel(1);
  SetLogSwitch(true);
  // Emptying the registry first means the exact lookups below can only succeed for ids that
  // RegisterBaseClasses itself added.
  ClearStreamRegistry();
  RegisterBaseClasses();
  SetLogSwitch(false);
  for (uint16_t id : {50, 51, 53, 54, 110, 120, 121, 24500, 27000, 27039, 27047})
    EXPECT_NE(FindStreamClass(id, true), nullptr) << id;
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(f.readAll());
  const qsizetype begin = text.indexOf(QString::fromLatin1("\xB7 TVObject (initialization) ..."));
  const qsizetype end = text.indexOf(QString::fromLatin1("\xB7 ... TVobject (initialization)"));
  EXPECT_GE(begin, 0);
  EXPECT_GT(end, begin);
  ClearStreamRegistry();
}
