#pragma once
// Connections to outside databases: the stored settings of a connection (how names and text
// literals are quoted, which cursor to read and write with), the description of one table
// column, the translation of database field types into the program's data types, and the
// data set that opens a table through those settings. Connections run on Qt Sql: SQLite is
// the embedded default, a connection string naming an ODBC driver ("DRIVER=...") goes
// through QODBC. Values reach SQL only as bound parameters.
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QVariant>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "base/stream/streamable.h"

inline constexpr uint16_t kDBSettingsClassID = 26088;
inline constexpr uint16_t kDBTableFieldClassID = 26083;

class tDBSettings : public tStreamable {
 public:
  tDBSettings() = default;
  explicit tDBSettings(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kDBSettingsClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  std::unique_ptr<tStreamable> Clone() const override;
  // Copies every field; a nil source raises.
  virtual void Assign(const tDBSettings* source);

  QString ConnectionString;
  uint8_t OptionByte = 0;
  QString NameStartChars, NameEndChars;
  QString LiteralStartChars, LiteralEndChars;
  uint8_t ReadCursorLocation = 0, ReadCursorType = 4, ReadLockType = 1;
  uint8_t WriteCursorLocation = 0, WriteCursorType = 2, WriteLockType = 3;
};

class tDBTableField : public tStreamable {
 public:
  tDBTableField() = default;
  explicit tDBTableField(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kDBTableFieldClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsEqual(const tDBTableField* other) const;

  int32_t Number1 = 0;
  QString Name;
  int32_t Number2 = 0;
};

QString QuoteName(const tDBSettings& settings, const QString& name);
QString QuoteLiteral(const tDBSettings& settings, const QString& text);
void FormatSQLValue(const QString& text, uint8_t dataType, const tDBSettings* settings, QString& result);
// The program's data type of a database field type (numbering of the data-access layer).
uint8_t GetDataTypeByFieldType(uint8_t fieldType);

// One index of a table: its name, its columns joined by ";", and its options.
struct tIndexDef {
  QString Name;
  QString Fields;
  bool Primary = false;
  bool Unique = false;
  bool NotMaintained = false;
};

// A connection to an outside database that several data sets share. Opening is read-only for
// SQLite files (a missing file is not created); "DRIVER=..." strings go whole to QODBC.
class TADOConnection {
 public:
  TADOConnection();
  ~TADOConnection();
  TADOConnection(const TADOConnection&) = delete;
  TADOConnection& operator=(const TADOConnection&) = delete;

  // Opens the connection; a failure raises with the driver's message.
  void Open();
  void Close();
  bool Connected() const;
  QSqlDatabase Database() const;

  QString ConnectionString;
  bool LoginPrompt = false;   // kept; the connections here never ask for a login
  uint8_t CursorLocation = 0;

 private:
  QString connectionName_;
};

// The program's data set: connection, name quoting and cursor come from a tDBSettings.
class TBreloxADODataSet {
 public:
  enum tCommandType { cmdText = 1, cmdTable = 2, cmdTableDirect = 512 };

  TBreloxADODataSet();
  ~TBreloxADODataSet();

  // Takes parts of the settings by flag: 1 connection string, 2 name quotes, 4 read cursor,
  // 8 write cursor (not together with 4).
  void Init(const tDBSettings* settings, uint8_t flags);
  // The command text without the name quote characters.
  QString GetTableName() const;
  // Reads the index definitions of the command's table (table commands only).
  void UpdateIndexDefs();
  // Opens the database of the connection string (QSQLITE, or QODBC for "DRIVER=...").
  void OpenConnection();
  QSqlDatabase Database() const;

  // Runs the text command with the parameters bound in order and keeps every record of the
  // result (a static cursor); the first record is current. A failure raises with the
  // driver's message and leaves the data set closed.
  void Open(const QVariantList& parameters);
  void Close();
  bool Active() const { return active_; }
  int RecordCount() const { return int(records_.size()); }
  // Makes record recNo (1-based) current; false when there is no such record.
  bool MoveTo(int recNo);
  bool HasField(const QString& name) const;
  // The column of the current record (null without one).
  QVariant FieldValue(const QString& name) const;

  // A shared connection (not owned); when set, the data set works on it instead of opening
  // its own from ConnectionString.
  TADOConnection* Connection = nullptr;
  QString ConnectionString;
  QString CommandText;
  int CommandType = cmdTable;
  QString NameStartChars, NameEndChars;
  uint8_t CursorLocation = 0, CursorType = 0, LockType = 0;
  QList<tIndexDef> IndexDefs;

 private:
  QString connectionName_;
  QList<QSqlRecord> records_;
  int current_ = -1;
  bool active_ = false;
};

void RegisterDBSettingsClasses();
