// The plausibility check's option bits in the settings file.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/stream/exceptions.h"
#include "evaluation/validitycheckoptions.h"
#include "platform/inifile.h"

namespace {

TEST(ValidityCheckOptions, ReadsBitsZeroToFourAndWritesThem) {
  QTemporaryDir tmp;
  platform::TIniFile ini(tmp.path() + QStringLiteral("/t.ini"));
  const QString s = QString::fromUtf8(kValidityCheckSection);
  const QString k = QString::fromLatin1(kValidityCheckKey);
  EXPECT_EQ(ReadValidityCheckOptions(&ini, s, k, 7), 7);  // missing
  const struct {
    const char* stored;
    uint8_t read;
  } cases[] = {{"-1", 5}, {"0", 0}, {"31", 31}, {"255", 31}, {"33", 1}, {"abc", 5}, {"-2", 30}};
  for (const auto& c : cases) {
    ini.WriteString(s, k, QString::fromLatin1(c.stored));
    EXPECT_EQ(ReadValidityCheckOptions(&ini, s, k, 5), c.read) << c.stored;
  }
  // Writing masks as well: 0xE3 keeps bits 0 and 1 and is stored as 3.
  WriteValidityCheckOptions(&ini, s, k, 0xE3);
  EXPECT_EQ(ini.ReadString(s, k, QString()), QStringLiteral("3"));
  // A null settings file is an error both ways.
  EXPECT_THROW(ReadValidityCheckOptions(nullptr, s, k, 7), EDevException);
  EXPECT_THROW(WriteValidityCheckOptions(nullptr, s, k, 7), EDevException);
}

}  // namespace
