// Text export definitions: stored layouts, lines, header, character sets, checks.
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "base/text/codepage.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/forms/subclassinfos.h"
#include "dataengine/importexport/txtexport.h"
#include "formtestsupport.h"
#include "importexporttestsupport.h"

using namespace fieldtest;
using namespace ietest;

namespace {

// An export version whose data class is Artikel (the dictionary of forms is not loaded).
class tArtikelExportVersion : public tTxtExportVersion {
 public:
  // GetClassInfo returns Info, so each test chooses the data class itself. Info stays null until
  // it is set.
  tClassInfo* Info = nullptr;
  tClassInfo* GetClassInfo() const override { return Info; }
};

// Each test gets one version with ";" as separator and CRLF as line break, holding one main
// container, and a record with name "Hammer", quantity 42 and price 12.5.
struct TxtExport : ::testing::Test {
  ietest::Fixture setup;
  tArtikelExportVersion version;
  // This pointer does not own the container. The version owns it after Insert, and the pointer
  // stays valid as long as the version lives.
  tTxtExportContainer* container = nullptr;
  tRecordObject record;

  TxtExport() {
    version.Info = setup.Artikel;
    version.Separator = QStringLiteral(";");
    version.LineBreak = QStringLiteral("\r\n");
    auto c = std::make_unique<tTxtExportContainer>(&version, nullptr);
    // The raw pointer is taken before the unique_ptr is moved into the version, because afterwards
    // c is empty.
    container = c.get();
    version.Insert(std::unique_ptr<tStreamable>(std::move(c)));
    record.Set<QString>(fName, dtShortString, QStringLiteral("Hammer"));
    record.Set<int32_t>(fMenge, dtInt32, 42);
    record.Set<double>(fPreis, dtDouble, 12.5);
  }

  // New columns are appended at the end of the container's Columns, which owns them. The returned
  // pointer lets a test change the column after adding it.
  tTxtExportText* AddText(const QString& text, uint8_t option = kExportDelimited, int32_t length = 10) {
    auto t = std::make_unique<tTxtExportText>(&version);
    t->Text = text;
    t->LengthOption = option;
    t->Length = length;
    tTxtExportText* raw = t.get();
    container->Columns->Insert(std::unique_ptr<tStreamable>(std::move(t)));
    return raw;
  }

  tTxtExportField* AddField(uint16_t nr, uint8_t option = kExportDelimited, int32_t length = 10) {
    auto f = std::make_unique<tTxtExportField>(&version);
    tFormularObjectAttributesRec rec;
    auto path = ArtikelPath(nr);
    rec.FieldPath = path.get();
    // The attribute set names only FieldPath, so only the field path from rec is taken over.
    f->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec);
    f->LengthOption = option;
    f->Length = length;
    tTxtExportField* raw = f.get();
    container->Columns->Insert(std::unique_ptr<tStreamable>(std::move(f)));
    return raw;
  }

  // Each call exports into a fresh stream, so a test can change settings between calls and compare
  // whole lines. The result includes the line break.
  QByteArray Line() {
    tTVMemoryStream out;
    container->Export(&record, &out, 0);
    return out.Data();
  }
};

void WithDecimals(tTxtExportField* f, int16_t decimals) {
  // Setting the Decimals bit in Mask is what makes the Decimals value count for this field.
  f->FieldAttributes->Mask |= fieldattr::Decimals;
  f->FieldAttributes->Decimals = decimals;
}

}  // namespace

TEST_F(TxtExport, LineWithRecordIdFixedAndLastColumn) {
  version.WriteRecordIds = 1;
  container->RecordId = QStringLiteral("K1");
  AddText(QStringLiteral("Abc"));
  // The quantity 42 in a fixed column of 6 is filled with leading zeros to "000042".
  AddField(fMenge, kExportFixed, 6);
  AddField(fName);
  // No separator after the fixed column, none after the last one.
  EXPECT_EQ(Line(), QByteArray("K1Abc;000042Hammer\r\n"));
  // Without WriteRecordIds the identifier is left out.
  version.WriteRecordIds = 0;
  EXPECT_EQ(Line(), QByteArray("Abc;000042Hammer\r\n"));
}

TEST_F(TxtExport, DecimalSignIsSetBeforeTheFixedLengthFilling) {
  SetDecimalSeparator(u',');
  tTxtExportField* f = AddField(fPreis, kExportFixed, 6);
  WithDecimals(f, 2);
  struct {
    const char* sign;
    const char* expected;
  } cases[] = {{",", "012,50"}, {".", "012.50"}, {"", "001250"}};
  for (const auto& c : cases) {
    version.DecimalSign = QString::fromLatin1(c.sign);
    EXPECT_EQ(Line(), QByteArray(c.expected) + "\r\n") << c.sign;
  }
}

TEST_F(TxtExport, FixedAndEnclosedTextColumns) {
  // A fixed column of 3 cuts "Abcdef" to "Abc". With width 8 it is padded on the right with
  // spaces. As an enclosed column it is wrapped in Start and End instead.
  AddText(QStringLiteral("Abcdef"), kExportFixed, 3);
  EXPECT_EQ(Line(), QByteArray("Abc\r\n"));
  tTxtExportText* t = dynamic_cast<tTxtExportText*>(container->ColumnAt(0));
  t->Length = 8;
  EXPECT_EQ(Line(), QByteArray("Abcdef  \r\n"));
  t->LengthOption = kExportEnclosed;
  t->Start = QStringLiteral("[");
  t->End = QStringLiteral("]");
  EXPECT_EQ(Line(), QByteArray("[Abcdef]\r\n"));
}

TEST_F(TxtExport, CharacterSets) {
  const QString word = QStringLiteral("Größe");
  // Character set 0 gives one byte per character, set 1 spells out "ö" as "oe" and "ß" as "ss",
  // and set 2 converts the set 0 bytes with AnsiToOemCopy.
  EXPECT_EQ(ConvertToCharSet(word, 0), QByteArray("Gr\xF6\xDF" "e"));
  EXPECT_EQ(ConvertToCharSet(word, 1), QByteArray("Groesse"));
  EXPECT_EQ(ConvertToCharSet(word, 2), AnsiToOemCopy(QByteArray("Gr\xF6\xDF" "e")));
  // The whole text comes through, not only its first 255 characters.
  const QString longText(300, u'x');
  EXPECT_EQ(ConvertToCharSet(longText, 1).size(), 300);
  EXPECT_EQ(ConvertToCharSet(longText, 2).size(), 300);
  // Behind 300 characters the word is still converted in full, so the last seven bytes are
  // "Groesse".
  EXPECT_EQ(ConvertToCharSet(longText + word, 1).right(7), QByteArray("Groesse"));

  version.CharSet = 1;
  record.Set<QString>(fName, dtShortString, word);
  AddField(fName);
  EXPECT_EQ(Line(), QByteArray("Groesse\r\n"));
}

TEST_F(TxtExport, SubstitutionsByMode) {
  // Mode 1 matches without regard to case, so "abc" finds "ABC". Mode 0 does not.
  EXPECT_EQ(tTxtSubstitution(QStringLiteral("abc"), QStringLiteral("-"), 1).Apply(QStringLiteral("xABCx")),
            QStringLiteral("x-x"));
  EXPECT_EQ(tTxtSubstitution(QStringLiteral("abc"), QStringLiteral("-"), 0).Apply(QStringLiteral("xABCx")),
            QStringLiteral("xABCx"));
  // Applied in list order to text columns of data only.
  version.Substitutions->Insert(std::unique_ptr<tStreamable>(
      MakeStreamable<tTxtSubstitution>(QStringLiteral("Ham"), QStringLiteral("Ab"), 0)));
  version.Substitutions->Insert(std::unique_ptr<tStreamable>(
      MakeStreamable<tTxtSubstitution>(QStringLiteral("ABMER"), QStringLiteral("c"), 1)));
  AddField(fName);
  AddText(QStringLiteral("Ham"));
  EXPECT_EQ(Line(), QByteArray("c;Ham\r\n"));  // Hammer, Abmer, c
}

TEST_F(TxtExport, InvisibleFieldWritesNothingButItsSeparator) {
  // The column for fIntern writes no value although the record holds one. As a delimited column it
  // still writes its separator.
  tTxtExportField* hidden = AddField(fIntern);
  record.Set<QString>(fIntern, dtShortString, QStringLiteral("geheim"));
  AddField(fName);
  EXPECT_EQ(Line(), QByteArray(";Hammer\r\n"));
  // Even as a fixed column it writes no filler.
  hidden->LengthOption = kExportFixed;
  EXPECT_EQ(Line(), QByteArray("Hammer\r\n"));
  QByteArray header;
  hidden->GetHeaderText(header);
  EXPECT_TRUE(header.isEmpty());
}

TEST_F(TxtExport, QuotesUpperCaseAndYesNoTexts) {
  // The quote character surrounds text values only. The name is quoted and upper-cased, the
  // boolean shows its TrueText "Ja", and the number stays bare.
  version.Quote = QStringLiteral("\"");
  tTxtExportField* name = AddField(fName);
  name->FieldAttributes->Mask |= fieldattr::UpperCase;
  name->FieldAttributes->UpperCase = 1;
  tTxtExportField* aktiv = AddField(fAktiv);
  EXPECT_EQ(aktiv->TrueText, QStringLiteral("Ja"));
  record.Set<uint8_t>(fAktiv, dtBoolean, 1);
  AddField(fMenge);  // numbers are not quoted
  EXPECT_EQ(Line(), QByteArray("\"HAMMER\";Ja;42\r\n"));
  // A value that is not there gives the empty text.
  record.Values.clear();
  EXPECT_EQ(Line(), QByteArray("\"\";;\r\n"));
}

TEST_F(TxtExport, HeaderLine) {
  version.Quote = QStringLiteral("'");
  // Column titles are quoted. A text column uses its Title.
  AddText(QStringLiteral("x"))->Title = QStringLiteral("Titel");
  // The fixed column pads the title "Menge" to its width of 7 inside the quotes and writes no
  // separator. The enclosed column wraps its quoted title in Start and End.
  AddField(fMenge, kExportFixed, 7);
  tTxtExportField* last = AddField(fName, kExportEnclosed);
  last->Start = QStringLiteral("<");
  last->End = QStringLiteral(">");
  QByteArray header;
  container->GetHeaderText(header);
  EXPECT_EQ(header, QByteArray("'Titel';'Menge  '<'Name'>\r\n"));
}

TEST_F(TxtExport, ChecksWithTheirMessages) {
  QStringList messages;
  // An empty container fails the check with the single message that no columns exist.
  EXPECT_FALSE(container->Check(&messages));
  EXPECT_EQ(messages, QStringList{QStringLiteral("Für die Ebene \"Artikel\" wurden keine Spalten definiert.")});

  version.Separator.clear();
  AddText(QStringLiteral("a"));                       // delimited without separator
  AddText(QStringLiteral("b"), kExportFixed, 0);      // length 0
  AddText(QStringLiteral("c"), kExportEnclosed);      // no start, no end
  tTxtExportField* date = AddField(fDatum, kExportFixed, 8);
  date->FieldAttributes->Mask |= fieldattr::DateFormat;
  date->FieldAttributes->SetDateFormat(QStringLiteral("XX"));
  // Only Start is set, so this column adds just the End message. Messages come in column order,
  // one per problem.
  AddField(fName, kExportEnclosed)->Start = QStringLiteral("[");
  messages.clear();
  EXPECT_FALSE(container->Check(&messages));
  EXPECT_EQ(messages, (QStringList{
                          QStringLiteral("Ungültige Längenoption für Textspalte \"Textspalte\". Für die Schnittstelle "
                                         "wurde kein Trennzeichen definiert."),
                          QStringLiteral("Ungültige Länge für Textspalte \"Textspalte\". Die Spaltenlänge muß größer "
                                         "als 0 sein."),
                          QStringLiteral("Ungütlige Startzeichen für Textspalte \"Textspalte\"."),
                          QStringLiteral("Ungültige Endzeichen für Textspalte \"Textspalte\"."),
                          QStringLiteral("Das Datumsformat \"XX\" für Spalte \"Datum\" ist ungültig."),
                          QStringLiteral("Ungültige Endzeichen für Spalte \"Name\"."),
                      }));
  // The answer is the same without a message list.
  EXPECT_FALSE(container->Check(nullptr));

  tTxtExportField* broken = AddField(fName);
  // A path that names only the class has no data field. The message then shows an empty column
  // title.
  broken->Path = MakeStreamable<tFieldPath>(kArtikel);
  messages.clear();
  broken->Check(&messages);
  EXPECT_EQ(messages.value(0), QStringLiteral("Das Datenfeld für Spalte \"\" ist ungütlig."));
  // An unknown length option, here 7, yields its own message even when no list is given.
  broken->LengthOption = 7;
  EXPECT_EQ(formtest::MessageOf([&] { broken->Check(nullptr); }),
            QStringLiteral("Ungütltige Spaltenlängenoption (7)"));
}

TEST_F(TxtExport, WriteFailuresAndMissingParts) {
  AddField(fName);
  tTVMemoryStream out;
  // With the stream in WriteError, the message gives code -4, the column title and the version's
  // FileName.
  out.Status = streamstatus::WriteError;
  version.FileName = QStringLiteral("aus.txt");
  EXPECT_EQ(formtest::MessageOf([&] { container->Export(&record, &out, 0); }),
            QStringLiteral("Fehler (-4) beim Schreiben der Daten für Spalte \"Name\" in Datei \"aus.txt\"."));
  // A null stream and a null record each give their own message.
  EXPECT_EQ(formtest::MessageOf([&] { container->Export(&record, nullptr, 0); }),
            QStringLiteral("Ungültiger Dateistream."));
  tTVMemoryStream ok;
  EXPECT_EQ(formtest::MessageOf([&] { container->Export(nullptr, &ok, 0); }),
            QStringLiteral("Ungültige Dateninstanz."));
}

// A stored fixed length beyond the longest text (here 2^31 - 1) is no column that can be
// written: the column's write error, nothing written, no gigabytes asked for.
TEST_F(TxtExport, AFixedLengthBeyondTheLongestTextGivesTheWriteError) {
  version.FileName = QStringLiteral("aus.txt");
  tTxtExportText* t = AddText(QStringLiteral("x"), kExportFixed, 999999);
  // A fixed width of 999999 is written in full, followed by the two bytes of the line break. At
  // 1000000 the column gives the write error instead.
  EXPECT_EQ(Line().size(), 999999 + 2);  // the widest column still goes, then the line break
  t->Length = 1000000;
  EXPECT_EQ(formtest::MessageOf([&] { Line(); }),
            QStringLiteral("Fehler (-4) beim Schreiben der Daten für Textspalte \"Textspalte\" in Datei \"aus.txt\"."));
  t->Length = 10;
  tTxtExportField* f = AddField(fName, kExportFixed, 0x7FFFFFFF);
  const QString fieldError =
      QStringLiteral("Fehler (-4) beim Schreiben der Daten für Spalte \"Name\" in Datei \"aus.txt\".");
  tTVMemoryStream out;
  EXPECT_EQ(formtest::MessageOf([&] { container->Export(&record, &out, 0); }), fieldError);
  // The column before the failing one was already written, and no line break follows it.
  EXPECT_EQ(out.Data(), QByteArray("x         "));  // the columns before it only
  QByteArray header;
  // The header text of the same column fails with the same message.
  EXPECT_EQ(formtest::MessageOf([&] { f->GetHeaderText(header); }), fieldError);
  f->LengthOption = kExportDelimited;  // the length counts only for the fixed option
  EXPECT_EQ(Line(), QByteArray("x         Hammer\r\n"));
}

TEST_F(TxtExport, LayoutOneBecomesOneMainContainerAndStoresAsLayoutThree) {
  // A text column (26054) with LengthOption, Length and Text.
  Bytes column;
  tAttributeSet set = MakeAttributeSet({formattr::ColumnLengthOption, formattr::ExportColumnLength, formattr::Text});
  // The column's bytes are its class id, the attribute set's 8 bytes, option 1, length 4, and then
  // "abc" with its 32-bit length 3. Text and Length are checked below.
  column.u16(26054).u8(8).raw(QByteArray(reinterpret_cast<const char*>(set.Bytes), 8));
  column.u8(1).u32(4).u32(3).raw("abc");
  const QByteArray versionHead = Bytes().u8(0).u16(1).u16(10).u16(5).raw(column.b).u16(7).str("V").u8(0).b;
  // The options come after the layout byte. The checks below read FileName, CharSet, Quote and
  // Flag1 from them.
  const QByteArray options = Bytes().str("a.txt").u8(1).str(";").str(",").str("\r\n").str("'").u8(1).b;

  Bytes layout1;
  // The layout byte 1 comes before the options. In this layout the columns are stored in the
  // version directly, not inside a container.
  layout1.u16(26050).raw(versionHead).u8(1).raw(options);
  auto v = LoadedAs<tTxtExportVersion>(layout1.b);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->FileName, QStringLiteral("a.txt"));
  EXPECT_EQ(v->CharSet, 1);
  EXPECT_EQ(v->Quote, QStringLiteral("'"));
  EXPECT_EQ(v->Flag1, 1);
  EXPECT_EQ(v->WriteRecordIds, 0);
  ASSERT_TRUE(v->Substitutions);
  EXPECT_EQ(v->Substitutions->Count(), 0);
  // On loading, those columns become one main container that is not a sub level, has no RecordId
  // and an empty substitution list.
  ASSERT_EQ(v->Count(), 1);
  auto* c = dynamic_cast<tTxtExportContainer*>(v->At(0));
  ASSERT_TRUE(c);
  EXPECT_FALSE(IsSubLevel(c->Level.get()));
  EXPECT_TRUE(c->RecordId.isEmpty());
  ASSERT_EQ(c->Columns->Count(), 1);
  auto* t = dynamic_cast<tTxtExportText*>(c->ColumnAt(0));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Text, QStringLiteral("abc"));
  EXPECT_EQ(t->Length, 4);

  // Stored again: layout 3 with the container, WriteRecordIds and an empty substitution list.
  Bytes container;
  // On storing, the container is written in full, with its own bytes around the same column bytes.
  container.u16(26053).u16(26040).u16(26038).u8(0).u16(26039).u8(0).u16(1).u16(10).u16(5).raw(column.b).u32(0);
  Bytes layout3;
  layout3.u16(26050).u8(0).u16(1).u16(10).u16(5).raw(container.b).u16(7).str("V").u8(0);
  // Layout 3 stores the options again, followed by WriteRecordIds 0 and the empty substitution
  // list.
  layout3.u8(3).raw(options).u8(0).u16(0).u16(10).u16(5);
  EXPECT_EQ(Stored(v.get()), layout3.b);
  // Layout 3 reads back unchanged.
  auto again = LoadedAs<tTxtExportVersion>(layout3.b);
  ASSERT_TRUE(again);
  EXPECT_EQ(Stored(again.get()), layout3.b);
}

TEST_F(TxtExport, StoredColumnsAndSubstitutionsRoundTrip) {
  version.WriteRecordIds = 1;
  version.Substitutions->Insert(std::unique_ptr<tStreamable>(
      MakeStreamable<tTxtSubstitution>(QStringLiteral("ä"), QStringLiteral("ae"), 1)));
  container->RecordId = QStringLiteral("K1");
  AddText(QStringLiteral("T"))->Title = QStringLiteral("Titel");
  tTxtExportField* f = AddField(fAktiv, kExportEnclosed);
  f->Start = QStringLiteral("<");
  // Storing, loading and storing again must give the same bytes. This covers the record
  // identifier, the titles, Start and the substitutions.
  const QByteArray bytes = Stored(&version);
  auto back = LoadedAs<tTxtExportVersion>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(Stored(back.get()), bytes);
  // The substitution's bytes: class id, Find, Replace, Mode.
  EXPECT_TRUE(bytes.contains(Bytes().u16(26044).u32(1).raw("\xE4").u32(2).raw("ae").u8(1).b));
  auto* c = dynamic_cast<tTxtExportContainer*>(back->At(0));
  ASSERT_TRUE(c);
  auto* field = dynamic_cast<tTxtExportField*>(c->ColumnAt(1));
  ASSERT_TRUE(field);
  // A loaded boolean column has the texts "Ja" and "Nein".
  EXPECT_EQ(field->TrueText, QStringLiteral("Ja"));
  EXPECT_EQ(field->FalseText, QStringLiteral("Nein"));
  EXPECT_EQ(field->Start, QStringLiteral("<"));
}

TEST_F(TxtExport, SubLevelContainerListsTheReachableLists) {
  version.Info = setup.dictionary.FindClassInfo(kAuftrag);
  // Passing the main container as parent makes this a sub-level container for the Auftrag class.
  tTxtExportContainer sub(&version, container);
  ASSERT_TRUE(IsSubLevel(sub.Level.get()));
  tSubClassInfos& infos = *sub.Level->SubClassInfos;
  ASSERT_GT(infos.GetCount(), 0);
  tSubClassInfo* positions = nullptr;
  // The entry whose path starts with field 4 of Auftrag is the list of positions.
  for (int i = 0; i < infos.GetCount(); ++i)
    if (infos.EntryAt(i)->Path->GetFieldID(0) == Fid(kAuftrag, 4)) positions = infos.EntryAt(i);
  ASSERT_TRUE(positions);
  // Once its entry is selected, the sub level takes its name and path from that entry. The main
  // container keeps the class name "Auftrag".
  positions->Selected = 1;
  EXPECT_EQ(sub.GetLevelName(), QStringLiteral("Positionen"));
  EXPECT_EQ(GetLevelPath(sub.Level.get()), positions->Path.get());
  EXPECT_EQ(container->GetLevelName(), QStringLiteral("Auftrag"));
  // Stored and loaded, the level names itself by its selected paths.
  auto back = LoadedAs<tTxtExportContainer>(Stored(&sub));
  ASSERT_TRUE(back);
  EXPECT_EQ(GetLevelName(back->Level.get(), &version), QStringLiteral("Positionen"));
}
