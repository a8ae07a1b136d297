#pragma once
// The current record of a data set's table, reached field by field through the column name:
// the records of the table are read one after the other, or a new record is appended and
// posted. Values reach the database only as bound parameters; the table and column names are
// checked and quoted as SQL identifiers.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <memory>

class TBreloxADODataSet;

class tDBDataSetRecord {
 public:
  // The table is the data set's (its command text without the name quote characters); the
  // connection is opened and the table's columns are read. An unknown table raises.
  explicit tDBDataSetRecord(TBreloxADODataSet& dataSet);
  ~tDBDataSetRecord();
  tDBDataSetRecord(const tDBDataSetRecord&) = delete;
  tDBDataSetRecord& operator=(const tDBDataSetRecord&) = delete;

  // Reads the table's records and stands on the first; Eof when there is none.
  void Open();
  bool Eof() const { return eof_; }
  void Next();
  // A new, empty record that Post inserts.
  void Append();
  void Post();

  // The field's value as text (empty for a null value); an unknown name raises.
  QString FieldAsString(const QString& name) const;
  void SetFieldAsString(const QString& name, const QString& text);

  QString TableName() const { return table_; }
  QStringList ColumnNames() const;

 private:
  int IndexOfField(const QString& name) const;

  TBreloxADODataSet& dataSet_;
  QString table_;
  QSqlRecord record_;
  std::unique_ptr<QSqlQuery> query_;
  bool eof_ = true;
  bool appending_ = false;
};

// The identifier in double quotes with inner double quotes doubled; an empty name or one with
// control characters raises "Ungültiger Bezeichner "%S".".
QString QuoteSqlIdentifier(const QString& name);
