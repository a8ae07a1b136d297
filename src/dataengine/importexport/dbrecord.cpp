/*
 * Reads a table's rows one by one through a forward-only query, or inserts one new row per Append
 * and Post pair, passing every value as a bound parameter and every table or column name through
 * QuoteSqlIdentifier. The constructor fixes the column layout in record_. Open and Next overwrite
 * record_ with each fetched row, while Append clears it and marks every column as not generated.
 * SetFieldAsString marks its column as generated, so Post inserts only the columns set since
 * Append, or DEFAULT VALUES when none were set.
 */
#include "dataengine/importexport/dbrecord.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QVariant>

#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "dataengine/dbsettings.h"

namespace {
// Turns a failed prepare or exec into the program's exception, carrying the driver's error text.
[[noreturn]] void RaiseSqlError(const QSqlError& error) { throw Exception(error.text()); }
}  // namespace

QString QuoteSqlIdentifier(const QString& name) {
  // A name that is blank after trimming, or that holds a control character below U+0020 or DEL, is
  // refused before any SQL is built.
  bool bad = name.trimmed().isEmpty();
  for (QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) bad = true;
  if (bad) throw Exception(DelphiFormat(QStringLiteral("Ungültiger Bezeichner \"%S\"."), {name}));
  QString quoted = name;
  // Doubling the inner quotes keeps the name a single identifier: a"b becomes "a""b".
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

tDBDataSetRecord::tDBDataSetRecord(TBreloxADODataSet& dataSet)
    : dataSet_(dataSet), table_(dataSet.GetTableName()) {
  // Called only for its check, so an unusable table name raises before a connection is opened.
  QuoteSqlIdentifier(table_);
  dataSet_.OpenConnection();
  // An empty record means the driver reports no columns for this name, which is treated as an
  // unknown table.
  record_ = dataSet_.Database().record(table_);
  if (record_.isEmpty())
    throw Exception(DelphiFormat(QStringLiteral("Die Tabelle \"%S\" wurde nicht gefunden."), {table_}));
  // Keeps the column names and types but drops their values, so a field read before Open gives
  // empty text.
  record_.clearValues();
}

tDBDataSetRecord::~tDBDataSetRecord() = default;

QStringList tDBDataSetRecord::ColumnNames() const {
  QStringList names;
  for (int i = 0; i < record_.count(); ++i) names << record_.fieldName(i);
  return names;
}

void tDBDataSetRecord::Open() {
  // Starting a read drops any unposted Append, and Post then does nothing.
  appending_ = false;
  query_ = std::make_unique<QSqlQuery>(dataSet_.Database());
  query_->setForwardOnly(true);
  if (!query_->exec(QStringLiteral("SELECT * FROM ") + QuoteSqlIdentifier(table_))) RaiseSqlError(query_->lastError());
  Next();
}

void tDBDataSetRecord::Next() {
  // Next before Open counts as end of data; at the end record_ keeps the last row it read.
  eof_ = !query_ || !query_->next();
  if (!eof_) record_ = query_->record();
}

void tDBDataSetRecord::Append() {
  appending_ = true;
  record_.clearValues();
  // Columns that are not generated are left out of the INSERT; SetFieldAsString switches each
  // column it sets back on.
  for (int i = 0; i < record_.count(); ++i) record_.setGenerated(i, false);
}

void tDBDataSetRecord::Post() {
  if (!appending_) return;
  QStringList columns, marks;
  QVariantList values;
  for (int i = 0; i < record_.count(); ++i) {
    if (!record_.isGenerated(i)) continue;
    columns << QuoteSqlIdentifier(record_.fieldName(i));
    marks << QStringLiteral("?");
    values << record_.value(i);
  }
  QSqlQuery insert(dataSet_.Database());
  // When no column was set, the row is inserted with DEFAULT VALUES, because an empty column list
  // is not valid SQL.
  const QString sql = columns.isEmpty()
                          ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteSqlIdentifier(table_))
                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(QuoteSqlIdentifier(table_), columns.join(u','), marks.join(u','));
  if (!insert.prepare(sql)) RaiseSqlError(insert.lastError());
  for (const QVariant& v : values) insert.addBindValue(v);
  if (!insert.exec()) RaiseSqlError(insert.lastError());
  // Reset only after a successful exec; a failed insert raises and leaves the record appending, so
  // Post can be called again.
  appending_ = false;
}

int tDBDataSetRecord::IndexOfField(const QString& name) const {
  const int i = record_.indexOf(name);
  if (i < 0) throw Exception(DelphiFormat(QStringLiteral("Feld \"%S\" nicht gefunden."), {name}));
  return i;
}

QString tDBDataSetRecord::FieldAsString(const QString& name) const {
  const QVariant v = record_.value(IndexOfField(name));
  // A null value becomes an empty string, so a null field and empty text read alike.
  return v.isNull() ? QString() : v.toString();
}

void tDBDataSetRecord::SetFieldAsString(const QString& name, const QString& text) {
  const int i = IndexOfField(name);
  record_.setValue(i, text);
  record_.setGenerated(i, true);
}
