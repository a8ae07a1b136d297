// Linked fields of a class bound to a table of an outside database: the query the link
// builds, when it runs again, what it copies into the caller's value, shared connections, the
// connection question, and bad input from the outside database (all on SQLite files written
// here, once through ODBC).
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "base/fields/datalink.h"
#include "base/fields/fieldtestsupport.h"
#include "base/settings/tracelog.h"
#include "base/text/decimalseparator.h"
#include "common/testsupport.h"
#include "dataengine/adolink.h"
#include "dataengine/dbuserclassinfo.h"
#include "platform/clock.h"

using namespace fieldtest;

namespace {

constexpr uint16_t kQuelle = 30500;  // the class holding the linked field
constexpr uint16_t kKunden = 31000;  // the database-bound class
constexpr uint16_t kOrte = 31001;    // a second database-bound class

// The object whose keys are read: a number and a name.
class tQuelle : public tStreamable {
 public:
  // Matches the class id registered as "Quelle" in SetUp.
  uint16_t GetClassID() const override { return kQuelle; }
  // The object's two own fields only give their values out; a write to them is accepted and
  // ignored. Every other id, including the link fields, goes to tStreamable.
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override {
    const uint32_t id = path->GetFieldID(level);
    if (id == Fid(kQuelle, 1)) {
      if (!toObject) value->Set<double>(Nr);
      return true;
    }
    if (id == Fid(kQuelle, 2)) {
      if (!toObject) value->Set<QString>(Name);
      return true;
    }
    return tStreamable::TransferFieldData(path, value, toObject, level);
  }
  double Nr = 0;
  QString Name;
};

// The left path is a field of the source object. The right path runs through the link field into a
// column of the database class.
std::unique_ptr<tFieldLink> Pair(std::unique_ptr<tFieldPath> a, std::unique_ptr<tFieldPath> b) {
  return MakeStreamable<tFieldLink>(std::move(a), std::move(b), 0);
}

// The database column name equals the field name; some tests later change DBFieldName to reach a
// name that does not match.
std::unique_ptr<tDBClassField> Column(uint16_t cls, uint16_t nr, const char* name, tDataType type) {
  auto f = MakeStreamable<tDBClassField>(cls, nr, QString::fromUtf8(name), type, 0, false);
  f->DBFieldName = QString::fromUtf8(name);
  return f;
}

// ASSERT_TRUE in a void helper only ends this helper, not the calling test.
void Exec(QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// A SHA-256 digest of the file's bytes lets tests check that the file on disk did not change; an
// unreadable file gives an empty digest.
QByteArray Digest(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

struct ADOLinks : ::testing::Test {
  Registry registry;
  Dictionary dictionary{false};
  QTemporaryDir dir;
  QString dbFile;
  tDBUserClassInfo* kunden = nullptr;
  tLinkClassField* link = nullptr;
  platform::VirtualClock clock;
  QSqlDatabase writer;  // the test's own connection that fills and changes the table

  // Saved before SetUp switches to a comma and put back in TearDown.
  QChar separator = DecimalSeparator();

  void SetUp() override {
    testsupport::presenter().clear();
    // With a comma as the program's separator, the tests can check that number keys still reach
    // the database with a dot.
    SetDecimalSeparator(u',');
    // With the virtual clock, tests can step time for the rule that repeats a query only after ten
    // seconds.
    platform::setClock(&clock);
    InitADOLinkUnit();
    dbFile = dir.filePath(QStringLiteral("kunden.db"));
    // The writer uses its own connection name, so it stays apart from the connections the handler
    // opens.
    writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("adolink-writer"));
    writer.setDatabaseName(dbFile);
    ASSERT_TRUE(writer.open());
    Exec(writer, QStringLiteral("CREATE TABLE Kunden (Nr REAL, Name TEXT, Ort TEXT, Umsatz REAL)"));
    Exec(writer, QStringLiteral("INSERT INTO Kunden VALUES (12.5, 'Meier', 'Bonn', 100.25)"));
    Exec(writer, QStringLiteral("INSERT INTO Kunden VALUES (12.5, 'Müller', 'Köln', 7)"));
    // This third row's name holds a quote, a double quote and SQL text; KeysAreBoundNeverPasted
    // looks it up.
    Exec(writer, QStringLiteral("INSERT INTO Kunden VALUES (3, 'O''Brien\"); DROP TABLE Kunden; --', 'Dublin', 1)"));

    kunden = AddDBClass(kKunden, QStringLiteral("Kunden"), dbFile);
    auto quelle = std::make_unique<tClassInfo>(kQuelle, QStringLiteral("Quelle"), false);
    quelle->AddField(MakeStreamable<tClassField>(kQuelle, 1, QStringLiteral("Nr"), dtDouble, 0, false));
    quelle->AddField(MakeStreamable<tClassField>(kQuelle, 2, QStringLiteral("Name"), dtShortString, 30, false));
    // Link field 10 points to the database class through two keys: Nr to column Nr and Name to
    // column Name.
    auto l = MakeStreamable<tLinkClassField>(kQuelle, 10, QStringLiteral("Kunde"), kKunden, false);
    l->GetDataLink()->Keys->Insert(Pair(Path(kQuelle, {Fid(kQuelle, 1)}),
                                        Path(kQuelle, {Fid(kQuelle, 10), Fid(kKunden, 1)})));
    l->GetDataLink()->Keys->Insert(Pair(Path(kQuelle, {Fid(kQuelle, 2)}),
                                        Path(kQuelle, {Fid(kQuelle, 10), Fid(kKunden, 2)})));
    // Only a raw pointer is kept; the dictionary owns the field once it is added below.
    link = l.get();
    quelle->AddField(std::move(l));
    dictionary.Add(std::move(quelle));
  }

  void TearDown() override {
    writer.close();
    // The writer handle is reset before removeDatabase, so no open handle to that connection name
    // remains.
    writer = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("adolink-writer"));
    DoneDataLinks();  // the handler's connections go before the file
    platform::setClock(nullptr);
    SetDecimalSeparator(separator);
  }

  tDBUserClassInfo* AddDBClass(uint16_t id, const QString& table, const QString& connection) {
    auto ci = std::make_unique<tDBUserClassInfo>(id, table);
    ci->AddField(Column(id, 1, "Nr", dtDouble));
    ci->AddField(Column(id, 2, "Name", dtShortString));
    ci->AddField(Column(id, 3, "Ort", dtShortString));
    ci->AddField(Column(id, 4, "Umsatz", dtDouble));
    ci->Settings = std::make_unique<tDBUserClassInfoSettings>();
    ci->Settings->ConnectionString = connection;
    // Brackets quote every table and column name in the built query, giving "[Kunden]".
    ci->Settings->NameStartChars = QStringLiteral("[");
    ci->Settings->NameEndChars = QStringLiteral("]");
    ci->Settings->TableName = table;
    // Add returns the stored class info as its base type, so the pointer is cast back.
    return static_cast<tDBUserClassInfo*>(dictionary.Add(std::move(ci)));
  }

  tADODataLinkHandler* Handler() const {
    // dynamic_cast gives null when the handler found there is not the ADO handler, which the tests
    // check with ASSERT_TRUE.
    return dynamic_cast<tADODataLinkHandler*>(DataLinkDispatcher()->FindHandler(2));
  }

  // Reads column nr of the linked record into a text value that starts as "alt".
  QString Read(tQuelle& obj, uint16_t nr = 3, uint16_t cls = kKunden, uint16_t linkNr = 10) {
    auto path = Path(kQuelle, {Fid(kQuelle, linkNr), Fid(cls, nr)});
    tDataValue value(dtShortString);
    value.Set<QString>(QStringLiteral("alt"));
    // Reading through the link answers false here; the value shows whether anything was copied.
    EXPECT_FALSE(obj.TransferFieldData(path.get(), &value, false, 0));
    // A result of "alt" means nothing was copied into the value.
    return value.GetText();
  }

  QStringList Shown() const { return testsupport::presenter().texts(); }
};

TEST_F(ADOLinks, BuildsOneBoundParameterPerKeyAndFindsTheRecord) {
  ASSERT_TRUE(Handler());
  tQuelle obj;
  obj.Nr = 12.5;  // shown as "12,5", put in as 12.5
  obj.Name = QStringLiteral("Müller");
  EXPECT_EQ(Read(obj), QStringLiteral("Köln"));
  // The link object is created on the first read through field 10.
  ASSERT_EQ(Handler()->Links.size(), 1u);
  const tADOLink& l = *Handler()->Links.front();
  // Each key becomes a bound ? placeholder, joined with AND in the order the keys were inserted.
  EXPECT_EQ(l.SQLTemplate, QStringLiteral("SELECT * FROM [Kunden] WHERE ([Nr] = ?) AND ([Name] = ?)"));
  EXPECT_EQ(l.KeyFieldNames, QStringLiteral("Nr;Name"));
  EXPECT_EQ(l.TableName, QStringLiteral("Kunden"));
  // The key is kept as database text with a dot, although the program's separator is a comma.
  EXPECT_EQ(l.LastKeys[0], QStringLiteral("12.5"));
  EXPECT_EQ(l.LastKeys[1], QStringLiteral("Müller"));
  EXPECT_EQ(l.LinkKey, Fid(kQuelle, 10));
  EXPECT_TRUE(Shown().isEmpty());

  // A number column comes in with the program's decimal separator.
  auto path = Path(kQuelle, {Fid(kQuelle, 10), Fid(kKunden, 4)});
  tDataValue umsatz(dtDouble);
  // This first read uses the Müller row (Umsatz 7). Changing the name to Meier gives new keys,
  // which run at once, so the value ends as 100.25.
  obj.TransferFieldData(path.get(), &umsatz, false, 0);
  obj.Name = QStringLiteral("Meier");
  obj.TransferFieldData(path.get(), &umsatz, false, 0);
  EXPECT_DOUBLE_EQ(umsatz.Get<double>(), 100.25);
}

TEST_F(ADOLinks, KeysAreBoundNeverPasted) {
  const QByteArray before = Digest(dbFile);
  tQuelle obj;
  obj.Nr = 3;
  obj.Name = QStringLiteral("O'Brien\"); DROP TABLE Kunden; --");
  EXPECT_EQ(Read(obj), QStringLiteral("Dublin"));
  obj.Name = QStringLiteral("O'Brien");
  // A bound parameter compares the whole string, so the shorter name matches no row.
  EXPECT_EQ(Read(obj), QStringLiteral("alt"));  // no such record: the value stays
  EXPECT_TRUE(Shown().isEmpty());
  QSqlQuery count(writer);
  ASSERT_TRUE(count.exec(QStringLiteral("SELECT COUNT(*) FROM Kunden")) && count.next());
  // Three rows are left, so the DROP TABLE text in the key ran as nothing but a value.
  EXPECT_EQ(count.value(0).toInt(), 3);
  EXPECT_EQ(Digest(dbFile), before);  // links only read
}

TEST_F(ADOLinks, AnEmptyKeyRunsNoQuery) {
  tQuelle obj;
  obj.Nr = 12.5;
  obj.Name.clear();
  EXPECT_EQ(Read(obj), QStringLiteral("alt"));
  ASSERT_EQ(Handler()->Links.size(), 1u);
  // A tick of 0 and an inactive data set show that no query ran for the empty key.
  EXPECT_EQ(Handler()->Links.front()->LastQueryTick, 0);
  EXPECT_FALSE(Handler()->Links.front()->DataSet->Active());
}

TEST_F(ADOLinks, SameKeysRunAgainOnlyAfterTenSeconds) {
  clock.Advance(5000);
  tQuelle obj;
  obj.Nr = 12.5;
  obj.Name = QStringLiteral("Meier");
  EXPECT_EQ(Read(obj), QStringLiteral("Bonn"));
  Exec(writer, QStringLiteral("UPDATE Kunden SET Ort = 'Bad Godesberg' WHERE Name = 'Meier'"));
  // The clock now stands at 15000, exactly 10000 after the first query, so the kept result is
  // still used.
  clock.Advance(10000);
  EXPECT_EQ(Read(obj), QStringLiteral("Bonn"));  // the kept result
  // At 15001 the interval has passed and the query runs again, seeing the update.
  clock.Advance(1);
  EXPECT_EQ(Read(obj), QStringLiteral("Bad Godesberg"));
  // Other keys run at once.
  Exec(writer, QStringLiteral("UPDATE Kunden SET Ort = 'Kalk' WHERE Name = 'Müller'"));
  // New keys query at once without any clock step.
  obj.Name = QStringLiteral("Müller");
  EXPECT_EQ(Read(obj), QStringLiteral("Kalk"));
}

TEST_F(ADOLinks, ListPathsAndRecordCounts) {
  // A list of linked customers keyed by number only: two records have Nr 12.5.
  auto l = MakeStreamable<tLinkListClassField>(kQuelle, 11, QStringLiteral("Kundenliste"), kKunden, false);
  l->GetDataLink()->Keys->Insert(Pair(Path(kQuelle, {Fid(kQuelle, 1)}),
                                      Path(kQuelle, {Fid(kQuelle, 11), Fid(kKunden, 1)})));
  dictionary.FindClassInfo(kQuelle)->AddField(std::move(l));
  tQuelle obj;
  obj.Nr = 12.5;

  // The index picks one element of the list; element 1 is the first record found.
  auto element = [&](int32_t index) {
    auto path = MakeStreamable<tFieldPath>(kQuelle);
    path->AddField(Fid(kQuelle, 11), true, true, index);
    path->AddField(Fid(kKunden, 3), false, true, -1);
    tListDataValue value;
    value.GetSubValue(dtShortString)->Set<QString>(QStringLiteral("alt"));
    obj.TransferFieldData(path.get(), &value, false, 0);
    return value.GetSubValue(dtShortString)->GetText();
  };
  EXPECT_EQ(element(2), QStringLiteral("Köln"));
  EXPECT_EQ(element(1), QStringLiteral("Bonn"));
  // Index 3 is past the two records, so nothing is copied.
  EXPECT_EQ(element(3), QStringLiteral("alt"));  // 2 records: the element stays

  auto countPath = Path(kQuelle, {Fid(kQuelle, 11), Fid(kKunden, 3)});
  // An item-count value asks the list path how many records it holds.
  tItemCountDataValue counter;
  obj.TransferFieldData(countPath.get(), &counter, false, 0);
  EXPECT_EQ(counter.GetCount(), 2);
}

TEST_F(ADOLinks, ClassesWithOneConnectionStringShareOneConnection) {
  Exec(writer, QStringLiteral("CREATE TABLE Orte (Nr REAL, Name TEXT, Ort TEXT, Umsatz REAL)"));
  Exec(writer, QStringLiteral("INSERT INTO Orte VALUES (1, 'x', 'Ort eins', 0)"));
  // The second class gets the same connection string, so the handler should reuse the connection.
  AddDBClass(kOrte, QStringLiteral("Orte"), dbFile);
  auto l = MakeStreamable<tLinkClassField>(kQuelle, 12, QStringLiteral("Ort"), kOrte, false);
  l->GetDataLink()->Keys->Insert(Pair(Path(kQuelle, {Fid(kQuelle, 1)}),
                                      Path(kQuelle, {Fid(kQuelle, 12), Fid(kOrte, 1)})));
  dictionary.FindClassInfo(kQuelle)->AddField(std::move(l));

  tQuelle obj;
  obj.Nr = 12.5;
  obj.Name = QStringLiteral("Meier");
  EXPECT_EQ(Read(obj), QStringLiteral("Bonn"));
  obj.Nr = 1;
  EXPECT_EQ(Read(obj, 3, kOrte, 12), QStringLiteral("Ort eins"));
  EXPECT_EQ(Handler()->Links.size(), 2u);
  ASSERT_EQ(Handler()->Connections.size(), 1u);
  EXPECT_EQ(Handler()->Links[0]->Connection, Handler()->Links[1]->Connection);
  // Sorted by field id: 10 before 12.
  EXPECT_EQ(Handler()->Links[0]->LinkKey, Fid(kQuelle, 10));
}

TEST_F(ADOLinks, WritingDoesNothingAndAnswersFalse) {
  const QByteArray before = Digest(dbFile);
  tQuelle obj;
  obj.Nr = 12.5;
  obj.Name = QStringLiteral("Meier");
  auto path = Path(kQuelle, {Fid(kQuelle, 10), Fid(kKunden, 3)});
  tDataValue value(dtShortString);
  value.Set<QString>(QStringLiteral("Neu"));
  // A write through the link (toObject true) answers false and leaves the value as it was given.
  EXPECT_FALSE(obj.TransferFieldData(path.get(), &value, true, 0));
  EXPECT_EQ(value.GetText(), QStringLiteral("Neu"));
  EXPECT_EQ(Read(obj), QStringLiteral("Bonn"));
  EXPECT_EQ(Digest(dbFile), before);
}

TEST_F(ADOLinks, ConnectionQuestionAndQueryFailure) {
  // The file lies in a folder that does not exist, so the connection cannot be made.
  kunden->Settings->ConnectionString = dir.filePath(QStringLiteral("fehlt/keine.db"));
  // The first answer asks for a retry and the second gives up, which yields two warnings and then
  // one error.
  testsupport::presenter().enqueue(platform::mrYes);
  testsupport::presenter().enqueue(platform::mrNo);
  tQuelle obj;
  obj.Nr = 12.5;
  obj.Name = QStringLiteral("Meier");
  EXPECT_EQ(Read(obj), QStringLiteral("alt"));
  const auto& shown = testsupport::presenter().shown();
  ASSERT_EQ(shown.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(shown[size_t(i)].text.startsWith(
        QStringLiteral("Die Verbindung zur ADO-Datenbank konnte nicht aufgebaut werden.\r")));
    EXPECT_TRUE(shown[size_t(i)].text.endsWith(QStringLiteral("\rMöchten Sie es erneut versuchen?")));
    EXPECT_EQ(shown[size_t(i)].kind, platform::MessageKind::Warning);
  }
  EXPECT_EQ(shown[2].kind, platform::MessageKind::Error);
  EXPECT_TRUE(shown[2].text.startsWith(QStringLiteral("Fehler beim Erstellen der ADO-Verbindung zur Tabelle Kunden.\r")));
  // The failed connection stays in the list, and nothing was created on disk.
  EXPECT_EQ(Handler()->Connections.size(), 1u);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fehlt/keine.db"))));
}

TEST_F(ADOLinks, NamesHoldingTheClosingQuoteAreRefused) {
  // A table name holding the closing quote character must not reach the query text.
  kunden->Settings->TableName = QStringLiteral("Kunden] WHERE 1=1; --");
  tQuelle obj;
  obj.Nr = 12.5;
  obj.Name = QStringLiteral("Meier");
  EXPECT_EQ(Read(obj), QStringLiteral("alt"));
  const QStringList texts = Shown();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Fehler beim Erstellen der ADO-Verbindung zur Tabelle Kunden] WHERE 1=1; --.\r")));
  // The message names the refused character in double quotes.
  EXPECT_TRUE(texts[0].contains(QStringLiteral("\"]\"")));
}

TEST_F(ADOLinks, ColumnNameWithClosingQuoteIsRefused) {
  // The same rule holds for a column name.
  static_cast<tDBClassField*>(kunden->FindFieldByID(Fid(kKunden, 2)))->DBFieldName = QStringLiteral("Name]=[Name] OR [Name");
  tQuelle obj;
  obj.Nr = 12.5;
  obj.Name = QStringLiteral("x");
  EXPECT_EQ(Read(obj), QStringLiteral("alt"));
  EXPECT_EQ(Shown().size(), 1);
}

// Bad input from the outside database: one message each, the value unchanged.
TEST_F(ADOLinks, BadInputFromTheDatabase) {
  tQuelle obj;
  obj.Nr = 12.5;
  obj.Name = QStringLiteral("Meier");

  // A column holding text where the value wants a number.
  Exec(writer, QStringLiteral("UPDATE Kunden SET Umsatz = 'viel' WHERE Name = 'Meier'"));
  auto umsatzPath = Path(kQuelle, {Fid(kQuelle, 10), Fid(kKunden, 4)});
  tDataValue umsatz(dtDouble);
  umsatz.Set<double>(1.5);
  obj.TransferFieldData(umsatzPath.get(), &umsatz, false, 0);
  EXPECT_DOUBLE_EQ(umsatz.Get<double>(), 1.5);
  EXPECT_EQ(Shown().size(), 1);

  // The connection drops between reads and cannot be made again (the file went away); a
  // dropped connection that can be made again is simply used again.
  testsupport::presenter().clear();
  // The handler's connection is closed, and the clock is moved past ten seconds so the same keys
  // query again and reconnect.
  Handler()->Connections.front()->Connection->Close();
  clock.Advance(10001);
  EXPECT_EQ(Read(obj), QStringLiteral("Bonn"));
  Handler()->Connections.front()->Connection->Close();
  const QString moved = dbFile + QStringLiteral(".weg");
  // With the file renamed away, the reconnect cannot open the database.
  ASSERT_TRUE(QFile::rename(dbFile, moved));
  clock.Advance(10001);
  EXPECT_EQ(Read(obj), QStringLiteral("alt"));
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Fehler beim Erstellen der ADO-Verbindung zur Tabelle Kunden.\r")));
  ASSERT_TRUE(QFile::rename(moved, dbFile));

  // The table is gone.
  testsupport::presenter().clear();
  // A missing table fails the query with one message.
  Exec(writer, QStringLiteral("ALTER TABLE Kunden RENAME TO Kunden_alt"));
  clock.Advance(10001);
  EXPECT_EQ(Read(obj), QStringLiteral("alt"));
  EXPECT_EQ(Shown().size(), 1);
  Exec(writer, QStringLiteral("ALTER TABLE Kunden_alt RENAME TO Kunden"));

  // A column that is gone: nothing to copy, the value stays.
  testsupport::presenter().clear();
  // A column name missing from the result copies nothing and shows no message.
  static_cast<tDBClassField*>(kunden->FindFieldByID(Fid(kKunden, 3)))->DBFieldName = QStringLiteral("Stadt");
  clock.Advance(10001);
  EXPECT_EQ(Read(obj), QStringLiteral("alt"));
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(ADOLinks, AFileThatIsNoDatabase) {
  const QString junk = dir.filePath(QStringLiteral("kein.db"));
  {
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' make a file that exists but holds no database.
    f.write(QByteArray(4096, 'x'));
  }
  const QByteArray before = Digest(junk);
  kunden->Settings->ConnectionString = junk;
  tQuelle obj;
  obj.Nr = 12.5;
  obj.Name = QStringLiteral("Meier");
  EXPECT_EQ(Read(obj), QStringLiteral("alt"));
  // The clock has not moved, so the same keys do not query again.
  EXPECT_EQ(Read(obj), QStringLiteral("alt"));  // the same keys: no second message
  EXPECT_EQ(Shown().size(), 1);
  // The digest shows the file was only read.
  EXPECT_EQ(Digest(junk), before);
}

TEST_F(ADOLinks, OdbcConnectionStringReadsTheSameRecord) {
  // The same file reached through an ODBC driver connection string.
  kunden->Settings->ConnectionString = QStringLiteral("DRIVER={SQLite3};Database=") + dbFile;
  tQuelle obj;
  obj.Nr = 12.5;
  obj.Name = QStringLiteral("Müller");
  EXPECT_EQ(Read(obj), QStringLiteral("Köln"));
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
}

TEST_F(ADOLinks, UnitStartPutsOneHandlerBetweenItsTraceLines) {
  // Starting the links over gives a dispatcher without the handler that SetUp registered.
  DoneDataLinks();
  InitDataLinks();
  const QString log = dir.filePath(QStringLiteral("trace.log"));
  // Tracing goes to a file at level 0 while the unit starts.
  SetLogFileName(log);
  SetLogSwitch(true);
  SetLogLevel(0);
  InitADOLinkUnit();
  InitADOLinkUnit();  // a second start keeps the one handler
  SetLogSwitch(false);
  EXPECT_EQ(DataLinkDispatcher()->Count(), 1);
  ASSERT_TRUE(Handler());
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lines;
  // Each line is cut at the middle dot (U+00B7), so whatever the log writes before the entry is
  // dropped.
  for (const QString& l : QString::fromLatin1(f.readAll()).split(u'\n'))
    if (l.contains(u'\u00B7')) lines << l.mid(l.indexOf(u'\u00B7')).trimmed();
  ASSERT_GE(lines.size(), 2);
  // The unit's start leaves a trace line before and one after its work.
  EXPECT_EQ(lines[0], QStringLiteral("\u00B7 JOX_ADOLink ..."));
  EXPECT_EQ(lines[1], QStringLiteral("\u00B7 ... JOX_ADOLink"));
}

TEST_F(ADOLinks, GuardMessages) {
  // A handler built directly, outside the dispatcher, is enough to reach its guards.
  tADODataLinkHandler handler;
  try {
    // A null settings object throws EDevException instead of returning a connection.
    handler.GetConnection(nullptr);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültiges Dateneinstellungsobjekt.")));
  }
  try {
    tADOConnectionItem item(nullptr);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültiges Datenbankeinstellungsobjekt.")));
  }
  try {
    // Here the link field is valid and the second argument is null.
    tADOLink l(link, nullptr);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültiges Datenverknüpfungsobjekt.")));
  }
}

}  // namespace
