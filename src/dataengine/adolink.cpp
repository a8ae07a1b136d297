/*
 * Implements the database data-link handler. TransferLinkData finds or creates one tADOLink per
 * linked field id, with one tADOConnectionItem per connection string shared through GetConnection,
 * then hands the call to the link. At construction a link turns its key pairs into a SELECT text
 * with one placeholder per key column. Each Transfer reads the key values from the object and
 * reruns the query through RunQuery when they changed or the result has aged. It then converts the
 * asked column of the current or list-indexed record into the caller's value. The helpers turn
 * keys into bound parameters and columns into text.
 */
#include "dataengine/adolink.h"

#include <algorithm>
#include <cmath>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/lang/messages.h"
#include "base/settings/tracelog.h"
#include "base/stream/exceptions.h"
#include "base/text/decimalseparator.h"
#include "dataengine/dbuserclassinfo.h"
#include "dataengine/formvalueconvert.h"
#include "platform/clock.h"

namespace {

// Decides whether a key is bound as a number in KeyParameter and whether Transfer turns its comma
// into a dot.
bool IsNumberKeyType(uint8_t t) {
  switch (t) {
    case dtByte: case dtWord: case dtInt16: case dtInt32: case dtSingle: case dtDouble:
    case dtExtended: case dtZeit8: case dtZeit10: case dtAddition:
      return true;
    default:
      return false;
  }
}

// These key types are read as long double and written by ExactNumberText, so no decimals are lost
// to the default conversion options.
bool IsFloatingKeyType(uint8_t t) {
  return t == dtSingle || t == dtDouble || t == dtExtended || t == dtZeit8 || t == dtZeit10 ||
         t == dtAddition;
}

// The sort order of the links: the field id as two unsigned words, low word first.
bool LinkKeyLess(uint32_t a, uint32_t b) {
  // Low 16 bits first, then high: 0x00020001 sorts before 0x00010002 because its low word 1 is
  // below 2. FindLink's search relies on Links being kept in this same order.
  const uint16_t al = uint16_t(a & 0xFFFF), bl = uint16_t(b & 0xFFFF);
  if (al != bl) return al < bl;
  return uint16_t(a >> 16) < uint16_t(b >> 16);
}

// A bare name quoted with the settings' name quotes; empty (and why in refusal) when the name
// holds the closing quote, which would end the quoted name early.
QString SafeQuoteName(const tDBSettings& s, const QString& name, QString& refusal) {
  // An empty NameEndChars skips the check. Only the first refusal is kept. The empty return still
  // lets the SQL text be built, but RunQuery throws the refusal before that text is used.
  if (!s.NameEndChars.isEmpty() && name.contains(s.NameEndChars)) {
    if (refusal.isEmpty())
      refusal = QStringLiteral("Der Name \"%1\" enthält das Begrenzungszeichen \"%2\".")
                    .arg(name, s.NameEndChars);
    return QString();
  }
  return QuoteName(s, name);
}

// The key as a bound parameter: a number key ("," already made ".") as a number.
QVariant KeyParameter(const QString& key, bool number) {
  // A whole number is tried first, so "12" binds as 12 and not 12.0; then a double such as "12.5".
  // Text that reads as neither, and any non-number key, binds as the string itself.
  if (number) {
    bool ok = false;
    const qlonglong i = key.toLongLong(&ok);
    if (ok) return i;
    const double d = key.toDouble(&ok);
    if (ok) return d;
  }
  return key;
}

// A number as the shortest text that reads back as the same number, with ".".
QString ExactNumberText(long double value) {
  const double d = double(value);
  // Whole values below 1e15 in magnitude are written as integers: 42.0 gives "42".
  if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qlonglong(d));
  // Precisions 1 to 17 are tried, stopping at the first text that reads back as the same double:
  // 0.1 yields "0.1" at precision 1.
  for (int p = 1; p <= 17; ++p) {
    const QString t = QString::number(d, 'g', p);
    if (t.toDouble() != d) continue;
    if (!t.contains(u'e')) return t;
    // If that shortest text uses an exponent, the fixed form is used and trailing zeros and the
    // dot are dropped: 1e-5 gives "1e-05" first, then "0.00001".
    QString f = QString::number(d, 'f', 17);  // no exponent in a key
    while (f.endsWith(u'0')) f.chop(1);
    if (f.endsWith(u'.')) f.chop(1);
    return f;
  }
  return QString::number(d, 'g', 17);
}

// A column's content as the text the value conversions read: numbers with the program's
// decimal separator.
QString ColumnText(const QVariant& v) {
  if (v.isNull()) return QString();
  // Floating columns get their shortest round-trip text, and then DecimalSeparator() replaces the
  // dot, so 2.5 becomes "2,5" where the program uses a comma. Other types use QVariant's own text.
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      QString s = QString::number(v.toDouble(), 'g', 17);
      // The shortest form that reads back as the same double.
      for (int p = 1; p <= 17; ++p) {
        const QString t = QString::number(v.toDouble(), 'g', p);
        if (t.toDouble() == v.toDouble()) {
          s = t;
          break;
        }
      }
      if (s.contains(u'e')) s = QString::number(v.toDouble(), 'f', 6);
      s.replace(u'.', DecimalSeparator());
      return s;
    }
    default:
      return v.toString();
  }
}

}  // namespace

// ------------------------------------------------------------------ tADOConnectionItem

tADOConnectionItem::tADOConnectionItem(const tDBSettings* settings) {
  // A null settings pointer throws before any connection object is made.
  if (!settings)
    throw EDevException(QStringLiteral("Ungültiges Datenbankeinstellungsobjekt."),
                        QStringLiteral("tADOConnectionItem.Create"));
  ConnectionString = settings->ConnectionString;
  Connection = std::make_unique<TADOConnection>();
  Connection->ConnectionString = ConnectionString;
  Connection->LoginPrompt = settings->OptionByte != 0;
  Connection->CursorLocation = settings->ReadCursorLocation;
  // Retries until Open leaves the connection connected or the user answers no. An exception from
  // Open is caught and its message added to the question. A refused retry leaves the item
  // unconnected instead of throwing.
  for (;;) {
    QString failure;
    try {
      Connection->Open();
    } catch (const Exception& e) {
      failure = e.Message();
    }
    if (Connection->Connected()) break;
    QString text = QStringLiteral("Die Verbindung zur ADO-Datenbank konnte nicht aufgebaut werden.\r");
    if (!failure.isEmpty()) text += failure + u'\r';
    text += QStringLiteral("Möchten Sie es erneut versuchen?");
    if (!AskWarningYesNo(text)) break;
  }
}

tADOConnectionItem::~tADOConnectionItem() = default;

// ------------------------------------------------------------------ tADOLink

tADOLink::tADOLink(ILinkField* link, tADOConnectionItem* connection) {
  const QString method = QStringLiteral("tADOLink.Create");
  Link = link;
  if (!connection) throw EDevException(QStringLiteral("Ungültiges Datenverknüpfungsobjekt."), method);
  // A null link reports the same error as a link without class info.
  tClassInfo* ci = link ? link->GetSubClassInfo() : nullptr;
  if (!ci) throw EDevException(QStringLiteral("Ungültige Klasseninfo-Instanz."), method);
  // Class info that is not tDBUserClassInfo, or has no settings, throws EInvalidCast.
  auto* dbInfo = dynamic_cast<tDBUserClassInfo*>(ci);
  if (!dbInfo || !dbInfo->Settings)
    throw EInvalidCast(QStringLiteral("Ungültige Typumwandlung."));
  const tDBUserClassInfoSettings& settings = *dbInfo->Settings;
  LinkKey = link->GetFieldID();
  Connection = connection;
  TableName = settings.TableName;

  DataSet = std::make_unique<TBreloxADODataSet>();
  DataSet->Init(&settings, 2 | 4);
  DataSet->Connection = connection->Connection.get();
  DataSet->CommandType = TBreloxADODataSet::cmdText;

  tFieldLinkList* keys = link->GetLinkKeys();
  const int count = keys ? keys->Count() : 0;
  if (count > kADOLinkMaxKeys)
    throw ERangeError(QStringLiteral("Fehler bei Bereichsprüfung"));
  // Clears the remembered key texts of the used slots. queried_ still forces the first query
  // whatever they hold.
  for (int i = 0; i < count; ++i) LastKeys[size_t(i)].clear();

  // For two keys the text becomes SELECT * FROM <table> WHERE (<col1> = ?) AND (<col2> = ?), and
  // KeyFieldNames becomes "col1;col2". A refused name leaves its quoted part empty.
  SQLTemplate = QStringLiteral("SELECT * FROM ") + SafeQuoteName(settings, TableName, refusal_) +
                QStringLiteral(" WHERE ");
  // Every key starts out as text; Transfer sets each key's real kind before any query runs.
  numberKeys_.assign(size_t(count), false);
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      KeyFieldNames += u';';
      SQLTemplate += QStringLiteral(" AND ");
    }
    tFieldLink* pair = keys->LinkAt(i);
    // The second half of each pair must be a database column field, whose DBFieldName gives the
    // WHERE column; anything else throws EInvalidCast.
    auto* target = dynamic_cast<tDBClassField*>(pair && pair->Second ? pair->Second->GetClassField() : nullptr);
    if (!target) throw EInvalidCast(QStringLiteral("Ungültige Typumwandlung."));
    KeyFieldNames += target->DBFieldName;
    // Every key is a bound parameter, text or number alike, so no literal quotes are needed.
    SQLTemplate += u'(' + SafeQuoteName(settings, target->DBFieldName, refusal_) + QStringLiteral(" = ?)");
  }
}

tADOLink::~tADOLink() = default;

void tADOLink::ShowQueryError(const QString& message) const {
  ShowError(QStringLiteral("Fehler beim Erstellen der ADO-Verbindung zur Tabelle ") + TableName +
            QStringLiteral(".\r") + message);
}

void tADOLink::RunQuery(const QStringList& keys) {
  // The tick and queried_ are set before the query, so a failing query is not rerun on every
  // Transfer.
  LastQueryTick = platform::clock().Milliseconds();
  queried_ = true;
  // Closing first leaves no earlier result open after a failure; HasRecords is then 0, so Transfer
  // stops before it reads the data set.
  DataSet->Close();
  try {
    // A refused name goes through the same error box as a database error.
    if (!refusal_.isEmpty()) throw Exception(refusal_);
    DataSet->CommandText = SQLTemplate;
    DataSet->OpenConnection();
    QVariantList parameters;
    // Parameters follow the key order, matching the placeholders built in the constructor.
    for (int i = 0; i < keys.size(); ++i) parameters << KeyParameter(keys.at(i), numberKeys_[size_t(i)]);
    DataSet->Open(parameters);
    HasRecords = DataSet->RecordCount() != 0 ? 1 : 0;
  } catch (const Exception& e) {
    ShowQueryError(e.Message());
    HasRecords = 0;
  }
  // The keys are stored even after a failure, so the same keys are not queried again until the
  // requery time passes.
  for (int i = 0; i < keys.size(); ++i) LastKeys[size_t(i)] = keys.at(i);
}

bool tADOLink::Transfer(tStreamable* obj, tFieldPath* path, tDataValue* value, bool toObject, int) {
  if (toObject || !obj || !Link) return false;  // links never write to the database
  tFieldLinkList* pairs = Link->GetLinkKeys();
  const int count = pairs ? pairs->Count() : 0;

  tDataValueConvertOptions options;
  InitDataValueConvertOptions(options);
  options.ShowZero = true;
  QStringList keys;
  for (int i = 0; i < count; ++i) {
    tFieldLink* pair = pairs->LinkAt(i);
    tFieldPath* source = pair ? pair->First.get() : nullptr;
    const uint8_t type = source ? source->GetDataType() : 0;
    // Each key is read into a scratch value of the source path's type. A missing source or type 0
    // leaves the key empty, which ends the transfer below.
    tDataValue scratch(dtShortString);
    scratch.SetDataType(type);
    QString key;
    if (source && type != 0) {
      obj->TransferFieldData(source, &scratch, false, 0);
      if (IsFloatingKeyType(type) && scratch.HasValue())
        // Every decimal of the number: the default options would round it to a whole number.
        key = ExactNumberText(scratch.GetAsExtended());
      else
        GetDataValueAsStr(&scratch, options, key);
    }
    numberKeys_[size_t(i)] = IsNumberKeyType(type);
    // A number key such as "3,5" becomes "3.5" so KeyParameter can read it as a double; only the
    // first comma is replaced.
    if (numberKeys_[size_t(i)]) {
      const int comma = key.indexOf(u',');
      if (comma >= 0) key[comma] = u'.';
    }
    if (key.isEmpty()) return false;  // an empty key: nothing is queried or transferred
    keys << key;
  }

  // A query runs on the first call, when any key text differs from the last run, or when more than
  // kADOLinkRequeryMs has passed. The same keys 4000 ms after the last run reuse the open result.
  bool changed = !queried_;
  for (int i = 0; i < count && !changed; ++i) changed = keys.at(i) != LastKeys[size_t(i)];
  const int64_t now = platform::clock().Milliseconds();
  if (changed || std::abs(now - LastQueryTick) > kADOLinkRequeryMs) RunQuery(keys);

  if (!HasRecords) return false;
  // A counting value receives only the number of found records; no column is read.
  if (auto* counter = dynamic_cast<tItemCountDataValue*>(value)) {
    counter->SetCount(DataSet->RecordCount());
    return false;
  }
  auto* column = dynamic_cast<tDBClassField*>(path ? path->GetClassField() : nullptr);
  // The path must name a database column that the result holds; otherwise the value is left as it
  // was.
  if (!column || !value || !DataSet->HasField(column->DBFieldName)) return false;

  tDataValue* target = value;
  // For a list value, the path's list index picks the record: it must not exceed RecordCount, and
  // MoveTo must succeed. The list's sub-value of the path's type receives the column. Any other
  // value reads the record the data set currently stands on.
  if (value->DataType == dtList) {
    const int32_t index = path->GetListIndex();
    if (DataSet->RecordCount() < index || !DataSet->MoveTo(index)) return false;
    auto* list = dynamic_cast<tListDataValue*>(value);
    target = list ? list->GetSubValue(path->GetDataType()) : nullptr;
    if (!target) return false;
  }
  // Numbers are turned into text with the program's separator, so SetDataValueAsStr reads them
  // with the same options as the key texts.
  const QString text = ColumnText(DataSet->FieldValue(column->DBFieldName));
  // Converted into a copy first, so that a column that does not read as the value's type
  // leaves the value as it was.
  auto converted = MakeStreamable<tDataValue>(target->DataType);
  bool ok = false;
  QString failure;
  try {
    ok = SetDataValueAsStr(converted.get(), text, options);
  } catch (const Exception& e) {
    failure = e.Message();
  }
  // A false result or an exception both end in one error box naming the table. If no exception
  // message came, a generic one names the text and the column.
  if (!ok) {
    if (failure.isEmpty())
      failure = QStringLiteral("Der Wert \"%1\" der Spalte \"%2\" passt nicht zum Datentyp des Feldes.")
                    .arg(text, column->DBFieldName);
    ShowQueryError(failure);
    return false;
  }
  target->Assign(*converted);
  return false;
}

// ------------------------------------------------------------------ tADODataLinkHandler

tADODataLinkHandler::tADODataLinkHandler() : tDataLinkHandler(kADODataLinkHandlerID) {}

tADODataLinkHandler::~tADODataLinkHandler() {
  Links.clear();  // the links' data sets before the connections they use
  Connections.clear();
}

// Binary search in LinkKeyLess order. index receives the position that keeps Links sorted, also
// when nothing is found; TransferLinkData inserts there.
tADOLink* tADODataLinkHandler::FindLink(uint32_t key, size_t& index) const {
  auto it = std::lower_bound(Links.begin(), Links.end(), key,
                             [](const std::unique_ptr<tADOLink>& l, uint32_t k) { return LinkKeyLess(l->LinkKey, k); });
  index = size_t(it - Links.begin());
  if (it != Links.end() && (*it)->LinkKey == key) return it->get();
  return nullptr;
}

tADOConnectionItem* tADODataLinkHandler::GetConnection(const tDBSettings* settings) {
  if (!settings)
    throw EDevException(QStringLiteral("Ungültiges Dateneinstellungsobjekt."),
                        QStringLiteral("tADODataLinkHandler.CreateConnection"));
  const QString& cs = settings->ConnectionString;
  // The search compares ordinally and case-sensitively, so strings that differ only in case get
  // separate items, each with its own connection.
  auto it = std::lower_bound(Connections.begin(), Connections.end(), cs,
                             [](const std::unique_ptr<tADOConnectionItem>& c, const QString& s) {
                               return QString::compare(c->ConnectionString, s, Qt::CaseSensitive) < 0;
                             });
  if (it != Connections.end() && (*it)->ConnectionString == cs) return it->get();
  // A new item connects, and may ask to retry, inside its constructor before it is inserted at the
  // found position.
  auto item = std::make_unique<tADOConnectionItem>(settings);
  tADOConnectionItem* result = item.get();
  Connections.insert(it, std::move(item));
  return result;
}

bool tADODataLinkHandler::TransferLinkData(tStreamable* obj, ILinkField* link, tFieldPath* path,
                                           tDataValue* value, bool toObject, int level) {
  if (!link) return false;
  size_t index = 0;
  tADOLink* adoLink = FindLink(link->GetFieldID(), index);
  // A missing link is made on first use. Its connection is shared with every link whose settings
  // carry the same connection string.
  if (!adoLink) {
    auto* dbInfo = dynamic_cast<tDBUserClassInfo*>(link->GetSubClassInfo());
    // A null Settings pointer makes GetConnection throw before any connection is made.
    if (!dbInfo) throw EInvalidCast(QStringLiteral("Ungültige Typumwandlung."));
    tADOConnectionItem* connection = GetConnection(dbInfo->Settings.get());
    auto made = std::make_unique<tADOLink>(link, connection);
    adoLink = made.get();
    // Inserting at FindLink's index keeps Links in LinkKeyLess order for later searches.
    Links.insert(Links.begin() + std::ptrdiff_t(index), std::move(made));
  }
  return adoLink->Transfer(obj, path, value, toObject, level);
}

// ------------------------------------------------------------------ unit start-up

void InitADOLinkUnit() {
  WriteLog(QStringLiteral("\u00B7 JOX_ADOLink ..."), tracelog::kBegin, true);
  // Without a dispatcher nothing is registered, but both trace lines are still written.
  if (tDataLinkDispatcher* dispatcher = DataLinkDispatcher()) {
    if (!dispatcher->FindHandler(kADODataLinkHandlerID))
      dispatcher->Insert(std::unique_ptr<tStreamable>(std::make_unique<tADODataLinkHandler>()));
  }
  WriteLog(QStringLiteral("\u00B7 ... JOX_ADOLink"), tracelog::kEnd, true);
}
