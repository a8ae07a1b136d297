// Database-bound class descriptions: their settings, the current and the two older layouts.
#include <gtest/gtest.h>

#include "base/fields/classfield.h"
#include "base/fields/fieldtestsupport.h"
#include "base/stream/tvstream.h"
#include "dataengine/dbuserclassinfo.h"
#include "dataengine/registerclasses.h"

using fieldtest::Bytes;
using fieldtest::LoadedAs;
using fieldtest::Stored;

namespace {

struct DBUserClassInfo : ::testing::Test {
  fieldtest::Registry registry;
  DBUserClassInfo() { RegisterDataengineClasses(); }
};

Bytes& LongStr(Bytes& b, const char* latin) {
  const QByteArray t(latin);
  b.u32(static_cast<uint32_t>(t.size()));
  return b.raw(t);
}

// The tDBSettings layout (version 2) with the given connection string and prompt flag.
Bytes Settings(const char* connection, int prompt, const char* nameStart, const char* nameEnd,
               const char* litStart, const char* litEnd) {
  Bytes b;
  b.u8(2);
  LongStr(b, connection);
  b.u8(prompt);
  LongStr(b, nameStart);
  LongStr(b, nameEnd);
  b.u8(0).u8(4).u8(1).u8(0).u8(2).u8(3);
  LongStr(b, litStart);
  LongStr(b, litEnd);
  return b;
}

// The class-information layout of class 31000 "Artikel" with one column field.
QByteArray ClassLayout() {
  tClassInfo ci(31000, QStringLiteral("Artikel"), true);
  ci.AddField(MakeStreamable<tClassField>(31000, 1, QStringLiteral("Nummer"), dtInt32, 0, false));
  tTVMemoryStream s;
  ci.Store(s);
  return s.Data();
}

}  // namespace

TEST_F(DBUserClassInfo, SettingsStoreTheTableNameBehindAFlagByte) {
  Bytes stored = Settings("DSN=x", 1, "[", "]", "'", "'");
  stored.u8(1);
  LongStr(stored, "ARTIKEL");
  Bytes withId;
  withId.u16(27045).raw(stored.b);
  auto s = LoadedAs<tDBUserClassInfoSettings>(withId.b);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->TableName, QStringLiteral("ARTIKEL"));
  EXPECT_EQ(s->ConnectionString, QStringLiteral("DSN=x"));
  EXPECT_EQ(Stored(s.get()), withId.b);

  // The flag byte 0: no table name follows; the writer always writes 1 and the name.
  Bytes noName;
  noName.u16(27045).raw(Settings("DSN=x", 1, "[", "]", "'", "'").b).u8(0);
  auto e = LoadedAs<tDBUserClassInfoSettings>(noName.b);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->TableName, QString());
  Bytes expected;
  expected.u16(27045).raw(Settings("DSN=x", 1, "[", "]", "'", "'").b).u8(1).u32(0);
  EXPECT_EQ(Stored(e.get()), expected.b);

  // Assign copies the table name only from settings of this class.
  tDBUserClassInfoSettings copy;
  copy.Assign(s.get());
  EXPECT_EQ(copy.TableName, QStringLiteral("ARTIKEL"));
  tDBSettings plain;
  plain.ConnectionString = QStringLiteral("other");
  copy.Assign(&plain);
  EXPECT_EQ(copy.TableName, QStringLiteral("ARTIKEL"));
  EXPECT_EQ(copy.ConnectionString, QStringLiteral("other"));
}

TEST_F(DBUserClassInfo, CurrentLayoutRoundTrips) {
  Bytes b;
  b.u16(27046).raw(ClassLayout()).u16(27045).raw(Settings("Driver=SQLite", 0, "\"", "\"", "'", "'").b).u8(1);
  LongStr(b, "Artikel");
  auto ci = LoadedAs<tDBUserClassInfo>(b.b);
  ASSERT_TRUE(ci);
  EXPECT_EQ(ci->ClassID, 31000);
  EXPECT_EQ(ci->Name, QStringLiteral("Artikel"));
  EXPECT_TRUE(ci->IsUserClass());
  EXPECT_EQ(ci->GetDataLinkHandlerID(), 2);
  ASSERT_TRUE(ci->Settings);
  EXPECT_EQ(ci->Settings->TableName, QStringLiteral("Artikel"));
  EXPECT_EQ(Stored(ci.get()), b.b);
  // A clone is a database class with its own settings.
  auto clone = ci->Clone();
  auto* c = dynamic_cast<tDBUserClassInfo*>(clone.get());
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->Settings);
  EXPECT_NE(c->Settings.get(), ci->Settings.get());
  EXPECT_EQ(Stored(c), b.b);
}

TEST_F(DBUserClassInfo, OlderLayoutsAreStoredAgainAsTheCurrentOne) {
  // 27041: prompt flag, connection string and table name as short strings.
  Bytes old41;
  old41.u16(27041).raw(ClassLayout()).u8(1).str("DSN=Lager").str("ARTIKEL");
  auto a = LoadedAs<tDBUserClassInfo>(old41.b);
  ASSERT_TRUE(a);
  ASSERT_TRUE(a->Settings);
  EXPECT_EQ(a->Settings->OptionByte, 1);
  EXPECT_EQ(a->Settings->ConnectionString, QStringLiteral("DSN=Lager"));
  EXPECT_EQ(a->Settings->TableName, QStringLiteral("ARTIKEL"));
  Bytes expected41;
  expected41.u16(27046).raw(ClassLayout()).u16(27045)
      .raw(Settings("DSN=Lager", 1, "[", "]", "\"", "\"").b).u8(1);
  LongStr(expected41, "ARTIKEL");
  EXPECT_EQ(Stored(a.get()), expected41.b);

  // 27037: a dropped short string and the table name; no connection string, no prompt.
  Bytes old37;
  old37.u16(27037).raw(ClassLayout()).str("alt").str("ARTIKEL");
  auto b = LoadedAs<tDBUserClassInfo>(old37.b);
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->Settings);
  EXPECT_EQ(b->Settings->ConnectionString, QString());
  EXPECT_EQ(b->Settings->OptionByte, 0);
  EXPECT_EQ(b->Settings->TableName, QStringLiteral("ARTIKEL"));
  EXPECT_EQ(b->Settings->ReadCursorType, 4);
  Bytes expected37;
  expected37.u16(27046).raw(ClassLayout()).u16(27045)
      .raw(Settings("", 0, "[", "]", "\"", "\"").b).u8(1);
  LongStr(expected37, "ARTIKEL");
  EXPECT_EQ(Stored(b.get()), expected37.b);
}
