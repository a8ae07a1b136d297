#pragma once
// The database data-link handler (id 2): a linked field whose class is bound to a table of an
// outside database (tDBUserClassInfo) reads the linked record from that table. The handler
// keeps one connection per connection string and one link per linked field; a link builds a
// parameterised SELECT over its key columns once, runs it again only when the key values
// change or the last run is more than 10000 ms old (program clock), and copies the asked
// column of the found record into the caller's value. Links only read: nothing is ever written
// to the database. Key values are bound as parameters, never put into the SQL text.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/fields/datalink.h"
#include "base/stream/streamable.h"
#include "dataengine/dbsettings.h"

class ILinkField;
class tDataValue;
class tFieldPath;

inline constexpr int kADOLinkMaxKeys = 10;
// A query result is used again for this long when the keys did not change.
inline constexpr int64_t kADOLinkRequeryMs = 10000;

// One connection of the handler, made for a connection string. Never stored.
class tADOConnectionItem : public tStreamable {
 public:
  // Copies the connection string and connects; when that fails, asks whether to try again.
  // A nil settings object raises "Ungültiges Datenbankeinstellungsobjekt.".
  explicit tADOConnectionItem(const tDBSettings* settings);
  ~tADOConnectionItem() override;

  QString ConnectionString;
  std::unique_ptr<TADOConnection> Connection;
};

class tADOLink {
 public:
  // Builds the query of the link's key pairs. A nil connection item raises "Ungültiges
  // Datenverknüpfungsobjekt.", a class that is no tDBUserClassInfo "Ungültige
  // Klasseninfo-Instanz."; more than ten key pairs raise a range error.
  tADOLink(ILinkField* link, tADOConnectionItem* connection);
  ~tADOLink();

  // Reads the column of path for obj's keys into value (ToObject does nothing). Always false:
  // the effect is on value.
  bool Transfer(tStreamable* obj, tFieldPath* path, tDataValue* value, bool toObject, int level);

  std::unique_ptr<TBreloxADODataSet> DataSet;
  ILinkField* Link = nullptr;            // the linked field's link side; not owned
  QString KeyFieldNames;                 // the key columns joined by ";"
  std::array<QString, kADOLinkMaxKeys> LastKeys;
  int64_t LastQueryTick = 0;             // program clock, ms
  uint8_t HasRecords = 0;
  tADOConnectionItem* Connection = nullptr;  // not owned
  QString SQLTemplate;                   // one "?" per key column
  QString TableName;
  uint32_t LinkKey = 0;

 private:
  void RunQuery(const QStringList& keys);
  void ShowQueryError(const QString& message) const;
  // Set when a table or column name holds its closing quote character: the query is refused.
  QString refusal_;
  std::vector<bool> numberKeys_;  // a key whose source is a number is bound as a number
  bool queried_ = false;
};

class tADODataLinkHandler : public tDataLinkHandler {
 public:
  tADODataLinkHandler();
  ~tADODataLinkHandler() override;

  bool TransferLinkData(tStreamable* obj, ILinkField* link, tFieldPath* path, tDataValue* value,
                        bool toObject, int level) override;
  // The item of the settings' connection string, made (and connected) when there is none. A
  // nil settings object raises "Ungültiges Dateneinstellungsobjekt.".
  tADOConnectionItem* GetConnection(const tDBSettings* settings);

  // Sorted by the link field's id (low word, then high word); owned.
  std::vector<std::unique_ptr<tADOLink>> Links;
  // Sorted by connection string (ordinal, case-sensitive); owned.
  std::vector<std::unique_ptr<tADOConnectionItem>> Connections;

 private:
  tADOLink* FindLink(uint32_t key, size_t& index) const;
};

// Unit start-up: puts one handler into the data-link dispatcher, between the trace lines
// "· JOX_ADOLink ..." and "· ... JOX_ADOLink". A second call while one is there does nothing.
void InitADOLinkUnit();
