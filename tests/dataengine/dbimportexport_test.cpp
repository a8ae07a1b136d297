// Database export and import definitions: stored layouts, the column check, and values
// through a record of an SQLite table.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QTemporaryDir>

#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/importexport/dbimportexport.h"
#include "dataengine/importexport/dbrecord.h"
#include "formtestsupport.h"
#include "importexporttestsupport.h"

using namespace fieldtest;
using namespace ietest;
using formtest::MessageOf;

namespace {

// Head shared by every version layout in this file, placed right after the class id; later checks
// skip it by its size.
const QByteArray kHead = Bytes().u8(0).u16(0).u16(10).u16(5).u16(1).str("D").u8(0).b;

// Builds a stored settings body in layout 2: version byte, 32-bit length and connection bytes,
// option byte, name start and end chars, six fixed bytes, then lit written twice as literal start
// and end chars.
Bytes SettingsLayout(const char* cs, int option, const char* start, const char* end, const char* lit) {
  Bytes b;
  b.u8(2).u32(static_cast<uint32_t>(qstrlen(cs))).raw(cs).u8(option);
  b.u32(static_cast<uint32_t>(qstrlen(start))).raw(start).u32(static_cast<uint32_t>(qstrlen(end))).raw(end);
  b.u8(0).u8(4).u8(1).u8(0).u8(2).u8(3);
  b.u32(static_cast<uint32_t>(qstrlen(lit))).raw(lit).u32(static_cast<uint32_t>(qstrlen(lit))).raw(lit);
  return b;
}

// A 32-bit length, then the raw bytes with no terminator.
Bytes LongStr(const char* s) {
  return Bytes().u32(static_cast<uint32_t>(qstrlen(s))).raw(s);
}

// Each test gets fresh versions and a record; fields made here point back at one of the versions.
struct DBDefinitions : ::testing::Test {
  ietest::Fixture setup;
  tDBExportVersion exportVersion;
  tDBImportVersion importVersion;
  tRecordObject record;

  template <class F>
  std::unique_ptr<F> MakeField(tFormularVersion* v, uint16_t nr, const QString& column) {
    // The path lives only until this call returns; the attribute record points at it just while
    // SetAttributes runs.
    auto f = std::make_unique<F>(v);
    tFormularObjectAttributesRec rec;
    auto path = ArtikelPath(nr);
    rec.FieldPath = path.get();
    f->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec);
    // The column name is set after SetAttributes, on the table field the link holds by then.
    f->Link.TableField->Name = column;
    return f;
  }
};

// A table "Artikel" in a fresh SQLite file and a data set on it.
struct SqlTable {
  // Members are destroyed in reverse order, so the data set goes before the temporary directory
  // and its SQLite file.
  QTemporaryDir dir;
  TBreloxADODataSet dataSet;
  SqlTable() {
    dataSet.ConnectionString = dir.filePath(QStringLiteral("db.sqlite"));
    dataSet.NameStartChars = QStringLiteral("[");
    dataSet.NameEndChars = QStringLiteral("]");
    dataSet.CommandText = QStringLiteral("[Artikel]");
    dataSet.OpenConnection();
    QSqlQuery q(dataSet.Database());
    // All columns but Menge are TEXT, so prices, yes/no values and dates pass through text.
    q.exec(QStringLiteral("CREATE TABLE Artikel (NAME TEXT, Preis TEXT, Aktiv TEXT, Datum TEXT, Menge INTEGER)"));
  }
};

}  // namespace

TEST_F(DBDefinitions, ExportVersionLayoutOneGetsNewSettings) {
  Bytes layout1;
  // Layout 1 after the head: connection string, option byte 7, one flag byte 1.
  layout1.u16(26071).raw(kHead).u8(1).raw(LongStr("db.sqlite").b).u8(7).u8(1);
  auto v = LoadedAs<tDBExportVersion>(layout1.b);
  ASSERT_TRUE(v);
  auto* s = dynamic_cast<tExportDBSettings*>(v->Settings.get());
  ASSERT_TRUE(s);
  // Settings not in layout 1 take defaults: bracket name chars, flag 2 zero, empty literal chars.
  EXPECT_EQ(s->NameStartChars, QStringLiteral("["));
  EXPECT_EQ(s->NameEndChars, QStringLiteral("]"));
  EXPECT_EQ(s->ConnectionString, QStringLiteral("db.sqlite"));
  EXPECT_EQ(s->OptionByte, 7);
  EXPECT_EQ(s->ExportFlag1, 1);
  EXPECT_EQ(s->ExportFlag2, 0);
  EXPECT_TRUE(s->LiteralStartChars.isEmpty());
  EXPECT_TRUE(s->LiteralEndChars.isEmpty());
  // Stored again: layout 2 with the settings object.
  Bytes layout2;
  // Stored form: layout byte 2, the settings object under class id 26089 with the same connection
  // and option and empty literals, then three trailing bytes.
  layout2.u16(26071).raw(kHead).u8(2).u16(26089).raw(SettingsLayout("db.sqlite", 7, "[", "]", "").b).u8(2).u8(1).u8(0);
  EXPECT_EQ(Stored(v.get()), layout2.b);
  auto again = LoadedAs<tDBExportVersion>(layout2.b);
  ASSERT_TRUE(again);
  // Layout 2 loads and stores back byte for byte.
  EXPECT_EQ(Stored(again.get()), layout2.b);
}

TEST_F(DBDefinitions, ImportVersionLayouts) {
  // Layouts 0 to 2: later ones add the connection and option, then two flag bytes; where absent,
  // flag 1 reads as 1 and flag 2 as 0.
  struct {
    Bytes tail;
    const char* connection;
    int option, flag1, flag2;
  } cases[] = {
      {Bytes().u8(0), "", 0, 1, 0},
      {Bytes().u8(1).raw(LongStr("x").b).u8(5), "x", 5, 1, 0},
      {Bytes().u8(2).raw(LongStr("y").b).u8(6).u8(0).u8(1), "y", 6, 0, 1},
  };
  for (auto& c : cases) {
    auto v = LoadedAs<tDBImportVersion>(Bytes().u16(26080).raw(kHead).raw(c.tail.b).b);
    ASSERT_TRUE(v);
    auto* s = dynamic_cast<tImportDBSettings*>(v->Settings.get());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->NameStartChars, QStringLiteral("["));
    EXPECT_EQ(s->NameEndChars, QStringLiteral("]"));
    EXPECT_EQ(s->ConnectionString, QString::fromLatin1(c.connection));
    EXPECT_EQ(s->OptionByte, c.option);
    EXPECT_EQ(s->ImportFlag1, c.flag1);
    EXPECT_EQ(s->ImportFlag2, c.flag2);
    // Stored as layout 3 with the settings object (class id 26090, its layout 2).
    const QByteArray stored = Stored(v.get());
    // Skip the two class-id bytes and the head to reach layout byte 3 and the settings class id.
    EXPECT_EQ(stored.mid(2 + kHead.size(), 3), Bytes().u8(3).u16(26090).b);
    EXPECT_TRUE(stored.endsWith(Bytes().u8(2).u8(c.flag1).u8(c.flag2).u8(0).u8(0).b));
  }
  // Import settings stored in layout 1 of their own have ImportFlag4 0, also ImportFlag1 as read.
  auto s = LoadedAs<tImportDBSettings>(Bytes().u16(26090).raw(SettingsLayout("", 0, "", "", "'").b).u8(1).u8(0).u8(2).u8(3).b);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ImportFlag1, 0);
  EXPECT_EQ(s->ImportFlag3, 3);
  EXPECT_EQ(s->ImportFlag4, 0);
}

TEST_F(DBDefinitions, OldImportContainerLoadsWithoutKeyFields) {
  auto field = MakeField<tDBImportField>(&importVersion, fName, QStringLiteral("NAME"));
  Bytes fieldBytes;
  fieldBytes.raw(Stored(field.get()));
  Bytes body;
  // Body of the old container: the data fields object, the table name, then three collections each
  // headed count 1, limit 10, delta 5.
  body.u16(26040).u16(26038).u8(0).u16(26039).u8(0).raw(LongStr("Artikel").b);
  body.u16(1).u16(10).u16(5).raw(fieldBytes.b);                              // fields
  body.u16(1).u16(10).u16(5).u16(26085).u16(0).u16(0);                       // one link of two nils
  // The table field object: number 1, name, number 2, then one more byte read as Extra.
  body.u16(1).u16(10).u16(5).u16(26086).u32(1).raw(LongStr("NAME").b).u32(2).u8(9);  // table fields
  // Under 26082 no key field collection follows the table fields, yet an empty one is created.
  auto c = LoadedAs<tDBImportContainer>(Bytes().u16(26082).raw(body.b).b);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->TableName, QStringLiteral("Artikel"));
  ASSERT_TRUE(c->KeyFields);
  EXPECT_EQ(c->KeyFields->Count(), 0);
  EXPECT_EQ(c->Fields->Count(), 1);
  // Stored under 26087 with the same body plus an empty key field collection: count 0, limit 10,
  // delta 5.
  EXPECT_EQ(Stored(c.get()), Bytes().u16(26087).raw(body.b).u16(0).u16(10).u16(5).b);
  auto* tf = dynamic_cast<tDBImportTableField*>(c->TableFields->At(0));
  ASSERT_TRUE(tf);
  EXPECT_EQ(tf->Extra, 9);
}

TEST_F(DBDefinitions, StoredFieldsAndKeyFields) {
  auto f = MakeField<tDBExportField>(&exportVersion, fMenge, QStringLiteral("Menge"));
  f->Link.TableField->Number1 = 3;
  f->Link.TableField->Number2 = 4;
  const QByteArray bytes = Stored(f.get());
  tAttributeSet set = MakeAttributeSet({formattr::FieldPath});
  // The field's bytes start with its class id, a size byte of 8, the eight attribute set bytes,
  // then the word 27030.
  EXPECT_TRUE(bytes.startsWith(Bytes().u16(26074).u8(8).raw(QByteArray(reinterpret_cast<const char*>(set.Bytes), 8)).u16(27030).b));
  // They end with the table field: Number1 as 32-bit 3, the column name, Number2 as 32-bit 4.
  EXPECT_TRUE(bytes.endsWith(Bytes().u32(3).raw(LongStr("Menge").b).u32(4).b));
  auto back = LoadedAs<tDBExportField>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(Stored(back.get()), bytes);

  // A key field keeps its first object unread.
  auto key = MakeStreamable<tDBKeyField>();
  key->First = MakeStreamable<tDBTableField>();
  key->Path = ArtikelPath(fName);
  const QByteArray keyBytes = Stored(key.get());
  auto keyBack = LoadedAs<tDBKeyField>(keyBytes);
  ASSERT_TRUE(keyBack);
  EXPECT_EQ(Stored(keyBack.get()), keyBytes);
  // The first replace swaps the path's field id and returns true; the second finds the old id gone
  // and returns false.
  EXPECT_TRUE(keyBack->ReplaceFieldID(Fid(kArtikel, fName), Fid(kArtikel, fIntern)));
  EXPECT_EQ(keyBack->Path->GetFieldID(0), Fid(kArtikel, fIntern));
  ASSERT_TRUE(keyBack->FieldAttributes);
  EXPECT_FALSE(keyBack->ReplaceFieldID(Fid(kArtikel, fName), Fid(kArtikel, fMenge)));
}

TEST_F(DBDefinitions, CheckAgainstTheTableColumns) {
  tCollection columns(10, 5);
  // Adds a table column with its two numbers and name, in the order called.
  auto column = [&](int32_t n1, const char* name, int32_t n2) {
    auto t = MakeStreamable<tDBTableField>();
    t->Number1 = n1;
    t->Name = QString::fromLatin1(name);
    t->Number2 = n2;
    columns.Insert(std::unique_ptr<tStreamable>(std::move(t)));
  };
  column(1, "ID", 3);
  column(2, "NAME", 1);
  auto f = MakeField<tDBExportField>(&exportVersion, fName, QStringLiteral("Name"));
  f->Link.TableField->Number1 = 2;
  f->Link.TableField->Number2 = 1;
  int index = -1;
  // The link's numbers 2 and 1 match the entry at index 1, whose name differs from "Name" only in
  // case.
  EXPECT_TRUE(FindTableField(f->Link.TableField.get(), &columns, index));
  EXPECT_EQ(index, 1);
  QStringList messages;
  EXPECT_TRUE(f->Check(QStringLiteral("Artikel"), &columns, &messages));
  EXPECT_TRUE(messages.isEmpty());

  // Another number: the column message and false; the date message of the same field comes too.
  auto d = MakeField<tDBImportField>(&importVersion, fDatum, QStringLiteral("Name"));
  d->Link.TableField->Number1 = 2;
  d->Link.TableField->Number2 = 5;
  d->Link.FieldAttributes->Mask |= fieldattr::DateFormat;
  d->Link.FieldAttributes->SetDateFormat(QStringLiteral("QQ"));
  EXPECT_FALSE(d->Check(QStringLiteral("Artikel"), &columns, &messages));
  EXPECT_EQ(messages, (QStringList{
                          QStringLiteral("Das Datumsformat \"QQ\" für das Datenfeld \"Datum\" der Ebene \"Artikel\" ist ungültig."),
                          QStringLiteral("Das in der Ebene \"Artikel\" verwendete Tabellenfeld \"Name\" wurde entweder nicht in "
                                         "der Tabelle gefunden oder hat seine Spaltenposition bzw. den Feldtyp gewechselt."),
                      }));
  // A null message list still gives false.
  EXPECT_FALSE(d->Check(QStringLiteral("Artikel"), &columns, nullptr));
  // A path of only the class names no field, which gives the invalid data field message first.
  d->Link.Path = MakeStreamable<tFieldPath>(kArtikel);
  messages.clear();
  d->Check(QStringLiteral("Artikel"), &columns, &messages);
  EXPECT_EQ(messages.value(0),
            QStringLiteral("Das mit dem Tabellenfeld \"Name\" verbundene Datenfeld der Ebene \"Artikel\" ist ungütlig."));
  // A null column list throws instead of returning false.
  EXPECT_EQ(MessageOf([&] { d->Check(QStringLiteral("Artikel"), nullptr, nullptr); }),
            QStringLiteral("Ungültige Tabellenfeldliste."));
}

TEST_F(DBDefinitions, ExportIntoAndImportFromAnSqliteRecord) {
  SqlTable table;
  tDBExportContainer exportContainer(&exportVersion);
  exportContainer.TableName = QStringLiteral("Artikel");
  // The name column is given in lower case against the table's NAME; the row read below still
  // holds the text.
  for (auto [nr, column] : {std::pair{fName, "name"}, {fPreis, "Preis"}, {fAktiv, "Aktiv"}, {fDatum, "Datum"},
                            {fMenge, "Menge"}})
    exportContainer.Fields->Insert(std::unique_ptr<tStreamable>(
        MakeField<tDBExportField>(&exportVersion, nr, QString::fromLatin1(column))));
  // Text with quotes, a semicolon and a comment marker, read back unchanged below.
  record.Set<QString>(fName, dtShortString, QStringLiteral("O'Brien\"; DROP TABLE Artikel; --"));
  record.Set<double>(fPreis, dtDouble, 2.5);
  record.Set<uint8_t>(fAktiv, dtBoolean, 1);
  record.Set<int32_t>(fMenge, dtInt32, 7);
  {
    tDBDataSetRecord out(table.dataSet);
    out.Append();
    exportContainer.Export(&record, &out, 0);
    // Yes/no values are written as the texts Wahr and Falsch; the date, never set in the record,
    // is left as a null string.
    EXPECT_EQ(out.FieldAsString(QStringLiteral("Aktiv")), QStringLiteral("Wahr"));
    EXPECT_EQ(out.FieldAsString(QStringLiteral("Datum")), QString());  // a date without value
    out.Post();
    // The same record is exported again with Aktiv cleared, giving the second row.
    record.Set<uint8_t>(fAktiv, dtBoolean, 0);
    out.Append();
    exportContainer.Export(&record, &out, 0);
    EXPECT_EQ(out.FieldAsString(QStringLiteral("Aktiv")), QStringLiteral("Falsch"));
    out.Post();
  }
  // The text went in as a value, not as SQL.
  QSqlQuery q(table.dataSet.Database());
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT NAME, Menge FROM Artikel")));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("O'Brien\"; DROP TABLE Artikel; --"));

  tDBImportContainer importContainer(&importVersion);
  for (auto [nr, column] : {std::pair{fName, "NAME"}, {fPreis, "Preis"}, {fAktiv, "Aktiv"}, {fMenge, "Menge"}})
    importContainer.Fields->Insert(std::unique_ptr<tStreamable>(
        MakeField<tDBImportField>(&importVersion, nr, QString::fromLatin1(column))));
  tDBDataSetRecord in(table.dataSet);
  in.Open();
  ASSERT_FALSE(in.Eof());
  tRecordObject read;
  // Import reads the current row; the price 2.5 comes back as a double from a TEXT column.
  importContainer.Import(&read, &in, 0);
  EXPECT_EQ(read.Get(fName)->GetText(), QStringLiteral("O'Brien\"; DROP TABLE Artikel; --"));
  EXPECT_DOUBLE_EQ(read.Get(fPreis)->Get<double>(), 2.5);
  EXPECT_EQ(read.Get(fAktiv)->Get<uint8_t>(), 1);
  EXPECT_EQ(read.Get(fMenge)->Get<int32_t>(), 7);
  // Next moves to the second row; after it Eof is true, two rows in all.
  in.Next();
  ASSERT_FALSE(in.Eof());
  importContainer.Import(&read, &in, 0);
  EXPECT_EQ(read.Get(fAktiv)->Get<uint8_t>(), 0);
  in.Next();
  EXPECT_TRUE(in.Eof());
  // A name the table does not have fails at the data set.
  EXPECT_EQ(MessageOf([&] { in.FieldAsString(QStringLiteral("Fehlt")); }),
            QStringLiteral("Feld \"Fehlt\" nicht gefunden."));
}

TEST_F(DBDefinitions, YesNoImportTextsAndMissingParts) {
  SqlTable table;
  QSqlQuery q(table.dataSet.Database());
  // Two rows: an upper-case text with trailing spaces, and a text the import does not know.
  ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Artikel (Aktiv) VALUES ('WAHR  '), ('ja')")));
  auto f = MakeField<tDBImportField>(&importVersion, fAktiv, QStringLiteral("Aktiv"));
  tDBDataSetRecord in(table.dataSet);
  in.Open();
  f->Import(&record, &in, 0);
  ASSERT_TRUE(record.Get(fAktiv));
  // The first row reads as 1 despite case and trailing spaces.
  EXPECT_EQ(record.Get(fAktiv)->Get<uint8_t>(), 1);
  in.Next();
  f->Import(&record, &in, 0);
  EXPECT_FALSE(record.Get(fAktiv)->HasValue());  // no default in place of an unknown text
  EXPECT_EQ(MessageOf([&] { f->Import(nullptr, &in, 0); }), QStringLiteral("Ungültige Dateninstanz."));
  EXPECT_EQ(MessageOf([&] { f->Import(&record, nullptr, 0); }), QStringLiteral("Ungültiges Datensatzobjekt."));
  // An attribute record without a field path makes SetAttributes throw.
  tFormularObjectAttributesRec rec;
  EXPECT_EQ(MessageOf([&] { f->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec); }),
            QStringLiteral("Ungültiger Datenfeldpfad."));
  // Identifiers are checked and quoted.
  EXPECT_EQ(QuoteSqlIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
  // A line break in an identifier is rejected; above, an inner double quote is doubled and the
  // whole is wrapped in double quotes.
  EXPECT_EQ(MessageOf([] { QuoteSqlIdentifier(QStringLiteral("a\nb")); }), QStringLiteral("Ungültiger Bezeichner \"a\nb\"."));
}

TEST_F(DBDefinitions, CutDefinitionsLoadWithoutCrashing) {
  // Every prefix of stored definitions of each kind loads (as far as it goes) and is linked.
  tDBImportContainer c(&importVersion);
  c.Fields->Insert(std::unique_ptr<tStreamable>(MakeField<tDBImportField>(&importVersion, fName, QStringLiteral("N"))));
  auto key = MakeStreamable<tDBKeyField>();
  key->Path = ArtikelPath(fName);
  c.KeyFields->Insert(std::unique_ptr<tStreamable>(std::move(key)));
  const QByteArray bytes[] = {Stored(&c), Stored(&exportVersion), Stored(&importVersion)};
  // For each of the three stored forms, every length from 0 to the full size is loaded, the empty
  // and the complete bytes included.
  for (const QByteArray& full : bytes)
    for (qsizetype n = 0; n <= full.size(); ++n) {
      std::unique_ptr<tStreamable> o = Loaded(full.left(n));
      // A failed load gives null and dynamic_cast of null gives null, so the linking calls run
      // only on what loaded.
      if (auto* v = dynamic_cast<tFormularVersion*>(o.get())) v->RefreshFieldPaths();
      if (auto* ic = dynamic_cast<tDBImportContainer*>(o.get())) ic->InitAfterLoad(&importVersion), ic->RefreshFieldPath();
    }
}
