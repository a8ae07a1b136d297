/*
 * Tests how tDBSettings and tDBTableField are stored, loaded from older versions, copied and
 * compared, how SQL values and names are quoted, how field types map to data types, and how
 * TBreloxADODataSet takes settings and reads index definitions. StoredData and LoadedData
 * round-trip an object through an in-memory tTVMemoryStream, so the expected layouts are compared
 * as hex. MessageOf turns a thrown Exception into its message, so error cases are checked by the
 * start of their text. The index tests build real tables in a temporary SQLite file. The QODBC
 * case is skipped when that driver is missing.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QTemporaryDir>

#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "dataengine/dbsettings.h"

using testsupport::hex;

namespace {

// Stores the object into a fresh stream and returns every byte written.
QByteArray StoredData(const tStreamable& o) {
  tTVMemoryStream s;
  o.Store(s);
  return s.Data();
}

template <class T>
std::unique_ptr<T> LoadedData(const QByteArray& bytes) {
  tTVMemoryStream s;
  s.SetData(bytes);
  // Objects are built with kLoading before Load reads their fields from the stream.
  auto o = std::make_unique<T>(kLoading);
  o->Load(s);
  return o;
}

QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<none>");
}

// Each string is one character long, so each of them is stored as the length 01000000 followed by
// one byte.
tDBSettings Sample() {
  tDBSettings s;
  s.ConnectionString = QStringLiteral("a");
  s.OptionByte = 7;
  s.NameStartChars = QStringLiteral("[");
  s.NameEndChars = QStringLiteral("]");
  s.LiteralStartChars = QStringLiteral("'");
  s.LiteralEndChars = QStringLiteral("'");
  return s;
}

}  // namespace

TEST(DBSettings, StoredLayoutAndOlderVersions) {
  const tDBSettings fresh;
  EXPECT_EQ(fresh.ReadCursorType, 4);
  EXPECT_EQ(fresh.ReadLockType, 1);
  EXPECT_EQ(fresh.WriteCursorType, 2);
  EXPECT_EQ(fresh.WriteLockType, 3);

  // The expected bytes are: version 02, the connection string "a", option byte 07, the name quotes
  // "[" and "]", the read triple 00 04 01 and the write triple 00 02 03 (the defaults checked
  // above), then the two literal quotes.
  const QByteArray stored = StoredData(Sample());
  EXPECT_EQ(hex(stored),
            hex(testsupport::fromHex("02" "0100000061" "07" "010000005b" "010000005d" "000401" "000203"
                                     "0100000027" "0100000027")));
  auto back = LoadedData<tDBSettings>(stored);
  EXPECT_EQ(back->ConnectionString, QStringLiteral("a"));
  EXPECT_EQ(back->OptionByte, 7);
  EXPECT_EQ(back->LiteralEndChars, QStringLiteral("'"));

  // Version 1: no literal quotes stored; both become a double quote.
  auto v1 = LoadedData<tDBSettings>(testsupport::fromHex("01" "0100000061" "07" "00000000" "00000000" "010203" "000203"));
  EXPECT_EQ(v1->ConnectionString, QStringLiteral("a"));
  // In the version 1 data the first read triple is 01 02 03, so its first byte becomes the read
  // cursor location.
  EXPECT_EQ(v1->ReadCursorLocation, 1);
  EXPECT_EQ(v1->LiteralStartChars, QStringLiteral("\""));
  EXPECT_EQ(v1->LiteralEndChars, QStringLiteral("\""));
  // Version 0: nothing further.
  tTVMemoryStream s;
  s.SetData(testsupport::fromHex("00"));
  tDBSettings v0(kLoading);
  v0.Load(s);
  // Status 0 shows that a version 0 stream holding only its version byte is read without running
  // past its end.
  EXPECT_EQ(s.GetStatus(), 0);
  EXPECT_EQ(v0.LiteralStartChars, QStringLiteral("\""));

  auto copy = Sample().Clone();
  // A clone stores byte for byte what the original stores.
  EXPECT_EQ(StoredData(*copy), stored);
  tDBSettings target;
  EXPECT_TRUE(MessageOf([&] { target.Assign(nullptr); }).startsWith(QStringLiteral("Ungültiges Einstellungsobjekt.")));
}

TEST(DBSettings, TableFieldLayoutAndComparison) {
  tDBTableField f;
  f.Number1 = 3;
  f.Name = QStringLiteral("Größe");
  f.Number2 = -1;
  // Number1 is stored as four little-endian bytes. The name takes one byte per character, with ö
  // as f6 and ß as df. The value -1 is stored as ffffffff.
  EXPECT_EQ(hex(StoredData(f)), hex(testsupport::fromHex("03000000" "050000004772f6df65" "ffffffff")));
  auto back = LoadedData<tDBTableField>(StoredData(f));
  EXPECT_TRUE(f.IsEqual(back.get()));
  // "Grösse" has one character more than "Größe", so it is not equal.
  back->Name = QStringLiteral("Grösse");
  EXPECT_FALSE(f.IsEqual(back.get()));
  // Names are compared without regard to case, umlauts included. The second number must still
  // match.
  back->Name = QStringLiteral("GRÖßE");
  EXPECT_TRUE(f.IsEqual(back.get()));
  back->Number2 = 0;
  EXPECT_FALSE(f.IsEqual(back.get()));
  EXPECT_FALSE(f.IsEqual(nullptr));
}

TEST(DBSettings, QuotingAndFieldTypes) {
  const tDBSettings s = Sample();
  QString r;
  // Type 12 is quoted with the literal characters and type 5 is not. Without settings the value
  // passes through unchanged.
  FormatSQLValue(QStringLiteral("abc"), 12, &s, r);
  EXPECT_EQ(r, QStringLiteral("'abc'"));
  FormatSQLValue(QStringLiteral("12"), 5, &s, r);
  EXPECT_EQ(r, QStringLiteral("12"));
  FormatSQLValue(QStringLiteral("abc"), 12, nullptr, r);
  EXPECT_EQ(r, QStringLiteral("abc"));
  EXPECT_EQ(QuoteName(s, QStringLiteral("T")), QStringLiteral("[T]"));

  // Field types that map to nothing give 0. Only types above 35 throw; 36 and 255 are tried.
  const struct { int type, expected; } cases[] = {
      {1, 12}, {23, 12}, {24, 12}, {2, 5}, {3, 5}, {4, 5}, {14, 5}, {25, 5}, {5, 14}, {6, 8}, {7, 8},
      {9, 16}, {10, 15}, {11, 23}, {16, 20}, {0, 0}, {8, 0}, {12, 0}, {15, 0}, {17, 0}, {26, 0}, {35, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(GetDataTypeByFieldType(static_cast<uint8_t>(c.type)), c.expected) << c.type;
  for (int t : {36, 255})
    EXPECT_TRUE(MessageOf([&] { GetDataTypeByFieldType(static_cast<uint8_t>(t)); })
                    .startsWith(QStringLiteral("Der Tabellenfeldtyp (%1) ist ungültig.").arg(t)));
}

TEST(DBSettings, RegisteredLoadRoutines) {
  // The registry is cleared before and after the test, so it depends on no earlier registration
  // and leaves none behind.
  ClearStreamRegistry();
  RegisterDBSettingsClasses();
  for (uint16_t id : {kDBSettingsClassID, kDBTableFieldClassID}) {
    const tStreamRegistration* rec = FindStreamClass(id, true);
    ASSERT_NE(rec, nullptr) << id;
    EXPECT_EQ(rec->Load(nullptr)->GetClassID(), id);
  }
  ClearStreamRegistry();
}

TEST(ADODataSet, InitTakesThePartsByFlag) {
  tDBSettings s = Sample();
  s.ReadCursorLocation = 1;
  TBreloxADODataSet ds;
  // Flags 6 take the name quotes and the read cursor values but not the connection string. Flags 9
  // take the connection string and the write cursor and lock values.
  ds.Init(&s, 6);
  EXPECT_EQ(ds.NameStartChars, QStringLiteral("["));
  EXPECT_EQ(ds.NameEndChars, QStringLiteral("]"));
  EXPECT_EQ(ds.CursorLocation, 1);
  EXPECT_EQ(ds.CursorType, 4);
  EXPECT_EQ(ds.LockType, 1);
  EXPECT_EQ(ds.ConnectionString, QString());
  ds.Init(&s, 9);
  EXPECT_EQ(ds.ConnectionString, QStringLiteral("a"));
  EXPECT_EQ(ds.CursorType, 2);
  EXPECT_EQ(ds.LockType, 3);

  EXPECT_TRUE(MessageOf([&] { ds.Init(nullptr, 1); }).startsWith(QStringLiteral("Ungültige Einstellungsobjektinstanz.")));
  // Flags 12 are refused.
  EXPECT_TRUE(MessageOf([&] { ds.Init(&s, 12); }).startsWith(QStringLiteral("Ungültige Parameter.")));

  // Every bracket is removed, the nested ones included.
  ds.CommandText = QStringLiteral("[Kunden [alt]]");
  EXPECT_EQ(ds.GetTableName(), QStringLiteral("Kunden alt"));
}

TEST(ADODataSet, IndexDefinitionsOfASQLiteTable) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TBreloxADODataSet ds;
  // The dataset is pointed at a SQLite file in the temporary folder through a "Database=" string.
  ds.ConnectionString = QStringLiteral("Database=%1").arg(dir.filePath(QStringLiteral("t.db")));
  ds.OpenConnection();
  {
    QSqlQuery q(ds.Database());
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"Ku'nde\" (Nr TEXT PRIMARY KEY, Name TEXT, Ort TEXT)")));
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE UNIQUE INDEX NameOrt ON \"Ku'nde\" (Name, Ort)")));
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE INDEX OrtIdx ON \"Ku'nde\" (Ort)")));
  }
  ds.NameStartChars = QStringLiteral("[");
  ds.NameEndChars = QStringLiteral("]");
  ds.CommandText = QStringLiteral("[Ku'nde]");  // the quote in the name reaches SQL only bound
  ds.UpdateIndexDefs();
  // The definitions come in this order: the primary key, the unique two-column index, then the
  // plain index.
  ASSERT_EQ(ds.IndexDefs.size(), 3);
  EXPECT_TRUE(ds.IndexDefs[0].Primary);
  EXPECT_EQ(ds.IndexDefs[0].Fields, QStringLiteral("Nr"));
  EXPECT_EQ(ds.IndexDefs[1].Name, QStringLiteral("NameOrt"));
  EXPECT_EQ(ds.IndexDefs[1].Fields, QStringLiteral("Name;Ort"));
  EXPECT_TRUE(ds.IndexDefs[1].Unique);
  EXPECT_FALSE(ds.IndexDefs[2].Unique);

  // With a text command the command is no table, so no index definitions are read.
  ds.CommandType = TBreloxADODataSet::cmdText;
  ds.UpdateIndexDefs();
  EXPECT_TRUE(ds.IndexDefs.isEmpty());
}

TEST(ADODataSet, OdbcConnectionStringGoesThroughQODBC) {
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) GTEST_SKIP() << "no QODBC driver";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("o.db"));
  {
    TBreloxADODataSet setup;
    setup.ConnectionString = file;
    setup.OpenConnection();
    QSqlQuery q(setup.Database());
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Teil (Nr INTEGER, Name TEXT, PRIMARY KEY (Nr, Name))")));
  }
  TBreloxADODataSet ds;
  // A DRIVER= string sends the connection through QODBC to the file created above.
  ds.ConnectionString = QStringLiteral("DRIVER={SQLite3};Database=%1").arg(file);
  ds.OpenConnection();
  EXPECT_EQ(ds.Database().driverName(), QStringLiteral("QODBC"));
  ds.CommandText = QStringLiteral("Teil");
  ds.UpdateIndexDefs();
  ASSERT_EQ(ds.IndexDefs.size(), 1);
  EXPECT_TRUE(ds.IndexDefs[0].Primary);
  // A composite key lists its columns joined by ';' in key order.
  EXPECT_EQ(ds.IndexDefs[0].Fields, QStringLiteral("Nr;Name"));
}
