#pragma once
// Damages of an object-database file written past the record manager into its tables (the
// file must be closed): a record holding another record's bytes, a record-number entry naming
// another record, the control record of the index list gone.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace recorddamage {

// Runs one statement with the record numbers A and B bound as the stored 4 bytes.
inline void Sql(const QString& File, const char* Statement, int32_t A = 0, int32_t B = 0) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(File.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, Statement, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  int32_t values[2] = {A, B};
  for (int i = 0; i < 2; ++i)
    if (sqlite3_bind_parameter_count(s) > i) sqlite3_bind_blob(s, i + 1, &values[i], 4, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(s), SQLITE_DONE) << Statement;
  EXPECT_GE(sqlite3_changes(db), 1) << Statement;
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// The rid of the record with number ?n (its header carries the number at offset 2).
#define RID_OF(n) "(SELECT rid FROM rm_records WHERE substr(data, 3, 4) = " n ")"

// The record stored under Ziel holds a copy of record Quelle's bytes.
inline void KopiereSatz(const QString& File, int32_t Quelle, int32_t Ziel) {
  Sql(File, "UPDATE rm_records SET data = (SELECT data FROM rm_records WHERE rid = " RID_OF("?1") ") WHERE rid = " RID_OF("?2"),
      Quelle, Ziel);
}

// The record-number entry of record Ziel names record Quelle.
inline void UmgelenkterEintrag(const QString& File, int32_t Quelle, int32_t Ziel) {
  Sql(File, "UPDATE rm_keys SET rid = " RID_OF("?1") " WHERE keyno = 0 AND rid = " RID_OF("?2"), Quelle, Ziel);
}

// The control record holding the index list is gone.
inline void OhneIndexliste(const QString& File) {
  const char* list = "(SELECT rid FROM rm_records WHERE substr(data, 11, 4) = x'01000000' AND substr(data, 3, 4) = x'00000000')";
  Sql(File, (QByteArray("DELETE FROM rm_keys WHERE rid = ") + list).constData());
  Sql(File, (QByteArray("DELETE FROM rm_records WHERE rid = ") + list).constData());
}

}  // namespace recorddamage
