/*
 * Implements the stored settings of outside-database connections, the table-column record, the
 * quoting helpers, the field-type translation, and the two Qt Sql wrappers. Settings are written
 * with a version byte, and Load rebuilds older layouts by giving the missing fields defaults. Each
 * data set and each connection registers its own QSqlDatabase under a process-unique name, and its
 * destructor removes it again. A data set with a shared TADOConnection works on that connection;
 * otherwise OpenConnection builds its own from ConnectionString. Open copies the whole result into
 * memory, and MoveTo, HasField and FieldValue then read from that copy.
 */
#include "dataengine/dbsettings.h"

#include <QAtomicInt>
#include <algorithm>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QVariant>

#include "base/text/codepage.h"
#include "base/fields/datavalue.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"

namespace {
// The version written by Store. Load treats 0 as no stored fields, 1 as stored fields without
// literal quotes, and 2 or more as the full layout.
constexpr uint8_t kDBSettingsVersion = 2;
const QString kDoubleQuote = QStringLiteral("\"");

// Every Qt Sql failure leaves as the generic Exception carrying only the driver's error text.
[[noreturn]] void RaiseDatabaseError(const QSqlError& error) {
  throw Exception(error.text());
}
}  // namespace

// ------------------------------------------------------------------ tDBSettings

void tDBSettings::Store(tTVStream& s) const {
  // The write order must match the read order in Load. The literal quote characters come last
  // because Load reads them only from version 2 on.
  s.WriteU8(kDBSettingsVersion);
  s.WriteLongStr(ConnectionString);
  s.WriteU8(OptionByte);
  s.WriteLongStr(NameStartChars);
  s.WriteLongStr(NameEndChars);
  s.WriteU8(ReadCursorLocation);
  s.WriteU8(ReadCursorType);
  s.WriteU8(ReadLockType);
  s.WriteU8(WriteCursorLocation);
  s.WriteU8(WriteCursorType);
  s.WriteU8(WriteLockType);
  s.WriteLongStr(LiteralStartChars);
  s.WriteLongStr(LiteralEndChars);
}

void tDBSettings::Load(tTVStream& s) {
  const uint8_t version = s.ReadU8();
  // A version-0 record holds no fields, so everything except the literal quotes keeps the values
  // already in the object.
  if (version != 0) {
    ConnectionString = s.ReadLongStr();
    OptionByte = s.ReadU8();
    NameStartChars = s.ReadLongStr();
    NameEndChars = s.ReadLongStr();
    ReadCursorLocation = s.ReadU8();
    ReadCursorType = s.ReadU8();
    ReadLockType = s.ReadU8();
    WriteCursorLocation = s.ReadU8();
    WriteCursorType = s.ReadU8();
    WriteLockType = s.ReadU8();
  }
  // Layouts before version 2 store no literal quotes, so both become a double quote. Any version
  // above 2 is read like version 2.
  if (version < 2) {
    LiteralStartChars = kDoubleQuote;
    LiteralEndChars = kDoubleQuote;
  } else {
    LiteralStartChars = s.ReadLongStr();
    LiteralEndChars = s.ReadLongStr();
  }
}

std::unique_ptr<tStreamable> tDBSettings::Clone() const {
  auto copy = std::make_unique<tDBSettings>(kLoading);
  copy->Assign(this);
  return copy;
}

// Copies all twelve fields, including the literal quotes that Store writes last. Clone relies on
// this after the loading constructor.
void tDBSettings::Assign(const tDBSettings* source) {
  if (!source) throw EDevException(QStringLiteral("Ungültiges Einstellungsobjekt."), QStringLiteral("tDBSettings.Assign"));
  ConnectionString = source->ConnectionString;
  OptionByte = source->OptionByte;
  NameStartChars = source->NameStartChars;
  NameEndChars = source->NameEndChars;
  LiteralStartChars = source->LiteralStartChars;
  LiteralEndChars = source->LiteralEndChars;
  ReadCursorLocation = source->ReadCursorLocation;
  ReadCursorType = source->ReadCursorType;
  ReadLockType = source->ReadLockType;
  WriteCursorLocation = source->WriteCursorLocation;
  WriteCursorType = source->WriteCursorType;
  WriteLockType = source->WriteLockType;
}

// ------------------------------------------------------------------ tDBTableField

void tDBTableField::Store(tTVStream& s) const {
  s.WriteI32(Number1);
  s.WriteLongStr(Name);
  s.WriteI32(Number2);
}

void tDBTableField::Load(tTVStream& s) {
  Number1 = s.ReadI32();
  Name = s.ReadLongStr();
  Number2 = s.ReadI32();
}

// Both numbers must match, and the names must match after German upper-casing, so case does not
// matter. A null other is never equal.
bool tDBTableField::IsEqual(const tDBTableField* other) const {
  return other && other->Number1 == Number1 && other->Number2 == Number2 &&
         UpperCaseGerman(other->Name) == UpperCaseGerman(Name);
}

// ------------------------------------------------------------------ routines

QString QuoteName(const tDBSettings& settings, const QString& name) {
  // The name is placed between the configured characters as given; with empty quote characters it
  // comes back unchanged.
  return settings.NameStartChars + name + settings.NameEndChars;
}

QString QuoteLiteral(const tDBSettings& settings, const QString& text) {
  return settings.LiteralStartChars + text + settings.LiteralEndChars;
}

// Without settings the text passes unchanged. Only data types 10, 11, 12 and 20 are wrapped in the
// literal quotes; for example, type 11 with double quotes turns abc into "abc". Every other type
// stays bare.
void FormatSQLValue(const QString& text, uint8_t dataType, const tDBSettings* settings, QString& result) {
  result = text;
  if (!settings) return;
  switch (dataType) {
    case 10:
    case 11:
    case 12:
    case 20:
      result = QuoteLiteral(*settings, text);
      break;
    default:
      break;
  }
}

// Several field types share one data type; for example, 2, 3, 4, 14 and 25 all give dtInt32. An
// unlisted type below 36, such as 8, gives 0, while 36 or more, such as 40, raises a developer
// exception naming the number.
uint8_t GetDataTypeByFieldType(uint8_t fieldType) {
  switch (fieldType) {
    case 1: case 23: case 24:
      return dtPChar;
    case 2: case 3: case 4: case 14: case 25:
      return dtInt32;
    case 5:
      return dtBoolean;
    case 6: case 7:
      return dtDouble;
    case 9:
      return dtDatum;
    case 10:
      return dtUhrzeit;
    case 11:
      return dtDateTime;
    case 16:
      return dtFliesstext;
    default:
      if (fieldType >= 36)
        throw EDevException::CreateFmt(QStringLiteral("Der Tabellenfeldtyp (%D) ist ungültig."),
                                       {static_cast<int>(fieldType)}, QStringLiteral("GetDataTypeByFieldType"));
      return 0;
  }
}

// ------------------------------------------------------------------ TBreloxADODataSet

TBreloxADODataSet::TBreloxADODataSet() {
  // The static atomic counter gives each data set its own name in Qt's process-wide connection
  // registry, starting with TBreloxADODataSet-1, so two data sets never share a registration.
  static QAtomicInt counter;
  connectionName_ = QStringLiteral("TBreloxADODataSet-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

TBreloxADODataSet::~TBreloxADODataSet() {
  // The inner block ends the QSqlDatabase handle before removeDatabase, which Qt expects once no
  // copy of the connection is still alive.
  if (QSqlDatabase::contains(connectionName_)) {
    {
      QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
  }
}

// Flags combine, and a flag that is absent leaves its fields unchanged; for example, 7 takes the
// connection string, the name quotes and the read cursor. Flags 4 and 8 together are rejected
// because both would set the same three cursor fields.
void TBreloxADODataSet::Init(const tDBSettings* settings, uint8_t flags) {
  const QString method = QStringLiteral("tBreloxADODataSet.Init");
  if (!settings) throw EDevException(QStringLiteral("Ungültige Einstellungsobjektinstanz."), method);
  if ((flags & 4) && (flags & 8)) throw EDevException(QStringLiteral("Ungültige Parameter."), method);
  if (flags & 2) {
    NameStartChars = settings->NameStartChars;
    NameEndChars = settings->NameEndChars;
  }
  if (flags & 1) ConnectionString = settings->ConnectionString;
  if (flags & 4) {
    CursorLocation = settings->ReadCursorLocation;
    CursorType = settings->ReadCursorType;
    LockType = settings->ReadLockType;
  }
  if (flags & 8) {
    CursorLocation = settings->WriteCursorLocation;
    CursorType = settings->WriteCursorType;
    LockType = settings->WriteLockType;
  }
}

// Every occurrence of the quote characters is removed, not only those at the ends; with [ and ]
// the text [Kunden] gives Kunden.
QString TBreloxADODataSet::GetTableName() const {
  QString s = CommandText;
  if (!NameStartChars.isEmpty()) s.remove(NameStartChars);
  if (!NameEndChars.isEmpty()) s.remove(NameEndChars);
  return s;
}

void TBreloxADODataSet::OpenConnection() {
  // With a shared connection the data set only reopens it when it is closed, and its own
  // ConnectionString is not used.
  if (Connection) {
    if (!Connection->Connected()) Connection->Open();
    return;
  }
  // An already open connection of this data set is reused. A closed registration is dropped so
  // that it is rebuilt from the current ConnectionString.
  if (QSqlDatabase::contains(connectionName_)) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (db.isOpen()) return;
    QSqlDatabase::removeDatabase(connectionName_);
  }
  // An ODBC driver named in the string goes through QODBC (the whole string is the
  // connection); anything else is a SQLite file, given bare or as "Database=" /
  // "Data Source=".
  const bool odbc = ConnectionString.contains(QStringLiteral("DRIVER="), Qt::CaseInsensitive);
  QSqlDatabase db = QSqlDatabase::addDatabase(odbc ? QStringLiteral("QODBC") : QStringLiteral("QSQLITE"),
                                              connectionName_);
  QString name = ConnectionString;
  if (!odbc) {
    static const QRegularExpression key(QStringLiteral("(?:^|;)\\s*(?:Database|Data Source)\\s*=\\s*([^;]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = key.match(ConnectionString);
    // For example, Data Source= /data/a.db ; yields /data/a.db. A string without either key is
    // used whole as the database name.
    if (m.hasMatch()) name = m.captured(1).trimmed();
  }
  db.setDatabaseName(name);
  // Unlike TADOConnection::Open, no read-only connect option is set here.
  if (!db.open()) RaiseDatabaseError(db.lastError());
}

QSqlDatabase TBreloxADODataSet::Database() const {
  if (Connection) return Connection->Database();
  return QSqlDatabase::database(connectionName_, false);
}

void TBreloxADODataSet::Open(const QVariantList& parameters) {
  // Closing first means any exception below leaves the data set inactive with no records.
  Close();
  QSqlDatabase db = Database();
  // The message is the connection's last driver error if there is one; otherwise it is the fixed
  // German text.
  if (!db.isValid() || !db.isOpen())
    throw Exception(db.isValid() && db.lastError().isValid() ? db.lastError().text()
                                                             : QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
  QSqlQuery q(db);
  // Forward-only is enough because the rows are copied out in a single pass.
  q.setForwardOnly(true);
  if (!q.prepare(CommandText)) RaiseDatabaseError(q.lastError());
  for (const QVariant& p : parameters) q.addBindValue(p);
  if (!q.exec()) RaiseDatabaseError(q.lastError());
  QList<QSqlRecord> rows;
  while (q.next()) rows.append(q.record());
  // next() also returns false on a fetch error, so the error is checked to keep a partly read
  // result from passing as complete.
  if (q.lastError().isValid()) RaiseDatabaseError(q.lastError());
  records_ = std::move(rows);
  // An empty result leaves no current record (-1), so FieldValue returns a null QVariant and
  // HasField returns false.
  current_ = records_.isEmpty() ? -1 : 0;
  active_ = true;
}

void TBreloxADODataSet::Close() {
  records_.clear();
  current_ = -1;
  active_ = false;
}

bool TBreloxADODataSet::MoveTo(int recNo) {
  // The number is 1-based, so MoveTo(1) selects the first stored record. A number out of range
  // keeps the current record.
  if (recNo < 1 || recNo > records_.size()) return false;
  current_ = recNo - 1;
  return true;
}

bool TBreloxADODataSet::HasField(const QString& name) const {
  if (current_ >= 0) return records_.at(current_).indexOf(name) >= 0;
  return false;
}

QVariant TBreloxADODataSet::FieldValue(const QString& name) const {
  if (current_ < 0) return {};
  return records_.at(current_).value(name);
}

// ------------------------------------------------------------------ TADOConnection

TADOConnection::TADOConnection() {
  // Uses its own counter and name prefix, so connection names never collide with those of the data
  // sets.
  static QAtomicInt counter;
  connectionName_ = QStringLiteral("TADOConnection-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

TADOConnection::~TADOConnection() {
  if (QSqlDatabase::contains(connectionName_)) {
    {
      QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
  }
}

// Always tears down and re-registers, so a changed ConnectionString takes effect, and an open
// connection is closed and opened again.
void TADOConnection::Open() {
  if (QSqlDatabase::contains(connectionName_)) {
    {
      QSqlDatabase old = QSqlDatabase::database(connectionName_, false);
      old.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
  }
  const bool odbc = ConnectionString.contains(QStringLiteral("DRIVER="), Qt::CaseInsensitive);
  QSqlDatabase db = QSqlDatabase::addDatabase(odbc ? QStringLiteral("QODBC") : QStringLiteral("QSQLITE"),
                                              connectionName_);
  QString name = ConnectionString;
  if (!odbc) {
    static const QRegularExpression key(QStringLiteral("(?:^|;)\\s*(?:Database|Data Source)\\s*=\\s*([^;]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = key.match(ConnectionString);
    if (m.hasMatch()) name = m.captured(1).trimmed();
    // Links only read: the file is opened read-only, and a missing one is not created.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
  }
  db.setDatabaseName(name);
  if (!db.open()) RaiseDatabaseError(db.lastError());
}

void TADOConnection::Close() {
  // Close keeps the registration, so Connected then reports false and a later Open rebuilds it.
  if (!QSqlDatabase::contains(connectionName_)) return;
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  db.close();
}

bool TADOConnection::Connected() const {
  if (!QSqlDatabase::contains(connectionName_)) return false;
  return QSqlDatabase::database(connectionName_, false).isOpen();
}

// Before the first Open this is an invalid QSqlDatabase, because the name is not registered yet.
QSqlDatabase TADOConnection::Database() const { return QSqlDatabase::database(connectionName_, false); }

void TBreloxADODataSet::UpdateIndexDefs() {
  // Clearing first means a non-table command or an empty command text ends with no index
  // definitions.
  IndexDefs.clear();
  if ((CommandType != cmdTable && CommandType != cmdTableDirect) || CommandText.isEmpty()) return;
  OpenConnection();
  QSqlDatabase db = Database();
  const QString table = GetTableName();
  // The SQLite branch reports every index of the table; other drivers report only the primary key,
  // through QSqlIndex.
  if (db.driverName() == QStringLiteral("QSQLITE")) {
    // The index schema of SQLite, with the table name bound as a parameter.
    QSqlQuery list(db);
    list.prepare(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?)"));
    list.addBindValue(table);
    if (!list.exec()) RaiseDatabaseError(list.lastError());
    while (list.next()) {
      tIndexDef def;
      def.Name = list.value(0).toString();
      def.Unique = list.value(1).toInt() != 0;
      // An index whose origin is pk was created for the PRIMARY KEY; a unique value of 1 marks a
      // unique index.
      def.Primary = list.value(2).toString() == QStringLiteral("pk");
      QSqlQuery cols(db);
      cols.prepare(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
      cols.addBindValue(def.Name);
      if (!cols.exec()) RaiseDatabaseError(cols.lastError());
      QStringList names;
      while (cols.next()) names << cols.value(0).toString();
      // Columns are joined in key order, so an index on Nr then Datum gives Nr;Datum.
      def.Fields = names.join(u';');
      IndexDefs.append(def);
    }
    std::reverse(IndexDefs.begin(), IndexDefs.end());  // in the order of creation
  } else {
    const QSqlIndex pk = db.primaryIndex(table);
    // No entry is added when the driver reports no primary key for the table.
    if (!pk.isEmpty()) {
      tIndexDef def;
      def.Name = pk.name();
      def.Primary = true;
      def.Unique = true;
      QStringList names;
      for (int i = 0; i < pk.count(); ++i) names << pk.fieldName(i);
      def.Fields = names.join(u';');
      IndexDefs.append(def);
    }
  }
}

// Both classes must be registered before loading, because the stream creates objects by their
// class IDs.
void RegisterDBSettingsClasses() {
  RegisterStreamClass({kDBSettingsClassID, &CreateFromStream<tDBSettings>});
  RegisterStreamClass({kDBTableFieldClassID, &CreateFromStream<tDBTableField>});
}
