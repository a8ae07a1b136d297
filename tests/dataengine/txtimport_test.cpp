// Text import definitions: the readers, the value steps, stored layouts and bad input.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/importexport/txtimport.h"
#include "formtestsupport.h"
#include "importexporttestsupport.h"

using namespace fieldtest;
using namespace ietest;
using formtest::MessageOf;

namespace {

// Members are constructed in declaration order, so setup exists before version and the container.
// The record keeps its values across ReadLine calls, so a field not read by a later line still
// holds its earlier value.
struct TxtImport : ::testing::Test {
  ietest::Fixture setup;
  tTxtImportVersion version;
  // Non-owning: the container is owned by version after the constructor, and this pointer stays
  // valid as long as version lives.
  tTxtImportContainer* container = nullptr;
  tRecordObject record;

  TxtImport() {
    version.Separator = QStringLiteral(";");
    version.LineBreak = QStringLiteral("\r\n");
    version.FileName = QStringLiteral("ein.txt");
    // The raw pointer is taken before ownership moves into the version's list.
    auto c = std::make_unique<tTxtImportContainer>(&version, nullptr);
    container = c.get();
    version.Insert(std::unique_ptr<tStreamable>(std::move(c)));
  }

  // Appends a column bound to the article field nr through a field path. It defaults to a
  // delimited column of length 10. Columns are read in the order they are added, and the returned
  // pointer is owned by the container's column list.
  tTxtImportField* AddField(uint16_t nr, uint8_t option = kImportDelimited, int32_t length = 10) {
    auto f = std::make_unique<tTxtImportField>(&version);
    tFormularObjectAttributesRec rec;
    auto path = ArtikelPath(nr);
    rec.FieldPath = path.get();
    f->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec);
    f->LengthOption = option;
    f->Length = length;
    tTxtImportField* raw = f.get();
    container->Columns->Insert(std::unique_ptr<tStreamable>(std::move(f)));
    return raw;
  }

  // Reads one line of bytes; answers the stream position afterwards.
  int64_t ReadLine(const QByteArray& bytes) {
    // A fresh stream per call, so the returned position counts from the start of the given bytes.
    tTVMemoryStream in;
    in.SetData(bytes);
    container->Import(&record, &in, 0);
    return in.GetPosition();
  }

  QString Text(uint16_t nr) {
    tDataValue* v = record.Get(nr);
    return v ? v->GetText() : QStringLiteral("<none>");
  }
};

}  // namespace

TEST_F(TxtImport, DelimitedLineLeavesTheStreamBehindTheLineBreak) {
  AddField(fMenge);
  AddField(fName);
  // "12;abc\r\n" is 2+1+3+2 = 8 bytes, so position 8 means the line break was consumed and "next"
  // is left for the following line.
  EXPECT_EQ(ReadLine("12;abc\r\nnext"), 8);
  ASSERT_TRUE(record.Get(fMenge));
  EXPECT_EQ(record.Get(fMenge)->Get<int32_t>(), 12);
  EXPECT_EQ(Text(fName), QStringLiteral("abc"));
}

TEST_F(TxtImport, QuotedColumns) {
  // With a quote character set, a separator inside quotes belongs to the text, so "'a;b'" gives
  // "a;b" without the quotes.
  version.Quote = QStringLiteral("'");
  AddField(fName);
  AddField(fIntern);  // invisible fields are imported too
  ReadLine("'a;b';x\r\n");
  EXPECT_EQ(Text(fName), QStringLiteral("a;b"));
  EXPECT_EQ(Text(fIntern), QStringLiteral("x"));

  // A line break inside an open quote still ends the column and stays for the container.
  tTVMemoryStream in;
  in.SetData("'ab\r\ncd");
  // The column is imported directly, bypassing the container. The unclosed quote is kept in the
  // text, and position 3 is just before "\r\n".
  dynamic_cast<tTxtImportField*>(container->ColumnAt(0))->Import(&record, &in, 0);
  EXPECT_EQ(Text(fName), QStringLiteral("'ab"));
  EXPECT_EQ(in.GetPosition(), 3);
}

TEST_F(TxtImport, FixedLengthStopsAtZeroByteAndDropsTrailingBlanks) {
  AddField(fName, kImportFixed, 5);
  // Without a line break the container consumes nothing after the last column, so the position
  // shows exactly what the column read.
  version.LineBreak.clear();
  EXPECT_EQ(ReadLine(QByteArray("ab   ")), 5);
  EXPECT_EQ(Text(fName), QStringLiteral("ab"));
  // The zero byte ends the text at "ab", but the column still consumes its full 5 bytes and leaves
  // "XY".
  EXPECT_EQ(ReadLine(QByteArray("ab\0cdXY", 7)), 5);
  EXPECT_EQ(Text(fName), QStringLiteral("ab"));
}

TEST_F(TxtImport, EnclosedColumns) {
  tTxtImportField* f = AddField(fName, kImportEnclosed);
  f->Start = QStringLiteral("[");
  f->End = QStringLiteral("]");
  version.LineBreak.clear();
  // "[abc]" is 5 bytes, consumed together with both enclosing characters, and "x" stays in the
  // stream.
  EXPECT_EQ(ReadLine("[abc]x"), 5);
  EXPECT_EQ(Text(fName), QStringLiteral("abc"));
  EXPECT_EQ(MessageOf([&] { ReadLine("abc]"); }),
            QStringLiteral("Die Startzeichen \"[\" für die Spalte \"Name\" wurden nicht gefunden."));
  // End characters of several characters.
  f->End = QStringLiteral("]]");
  // With a two-character end, a single "]" is text, so "[a]b]]" gives "a]b".
  ReadLine("[a]b]]");
  EXPECT_EQ(Text(fName), QStringLiteral("a]b"));
}

TEST_F(TxtImport, DecimalHandling) {
  // The decimal separator is set to a comma for this test.
  SetDecimalSeparator(u',');
  tTxtImportField* f = AddField(fPreis);
  // The field gets 2 decimals, which matter when the version has no decimal sign: "01250" is read
  // as 1250/100 = 12.5 and "5" as 5/100 = 0.05. With "." or "," as the sign, the text already
  // holds its decimal point.
  f->FieldAttributes->Mask |= fieldattr::Decimals;
  f->FieldAttributes->Decimals = 2;
  struct {
    const char* sign;
    const char* text;
    double value;
  } cases[] = {{"", "01250", 12.5}, {"", "001250", 12.5}, {"", "5", 0.05}, {".", "12.5", 12.5}, {",", "7,25", 7.25}};
  for (const auto& c : cases) {
    version.DecimalSign = QString::fromLatin1(c.sign);
    ReadLine(QByteArray(c.text) + "\r\n");
    ASSERT_TRUE(record.Get(fPreis)) << c.text;
    EXPECT_NEAR(record.Get(fPreis)->Get<double>(), c.value, 1e-9) << c.text;
  }
}

TEST_F(TxtImport, YesNoTextsAndDefaults) {
  auto* field = dynamic_cast<tClassField*>(ArtikelPath(fAktiv)->GetClassField());
  ASSERT_TRUE(field);
  // The default value 1 is set on the class field itself, so it applies to every import of this
  // field.
  auto def = MakeStreamable<tDataValue>(dtBoolean);
  def->Set<uint8_t>(1);
  field->SetDefaultValue(std::move(def));
  tTxtImportField* f = AddField(fAktiv);
  f->FalseText = QStringLiteral("Nö");
  for (const char* text : {"Ja", "JA"}) {
    // Reset to 0 before each line, so the 1 checked afterwards must come from the import. "Ja" and
    // "JA" both count as true.
    record.Set<uint8_t>(fAktiv, dtBoolean, 0);
    ReadLine(QByteArray(text) + "\r\n");
    EXPECT_EQ(record.Get(fAktiv)->Get<uint8_t>(), 1) << text;
  }
  // These bytes are expected to match FalseText under the default character set, giving 0 instead
  // of the default 1.
  ReadLine(QByteArray("N\xF6\r\n"));
  EXPECT_EQ(record.Get(fAktiv)->Get<uint8_t>(), 0);
  // Any other text gives the field's default value.
  ReadLine("vielleicht\r\n");
  EXPECT_EQ(record.Get(fAktiv)->Get<uint8_t>(), 1);
}

TEST_F(TxtImport, EndOfFileEndsAColumnThatHasBegun) {
  AddField(fMenge);
  AddField(fName);
  // Without a line break, the end of the file ends the last column after 6 bytes.
  EXPECT_EQ(ReadLine("12;abc"), 6);
  EXPECT_EQ(Text(fName), QStringLiteral("abc"));
  // A column that starts at the end of the file is still the read error.
  EXPECT_EQ(MessageOf([&] { ReadLine("12;"); }),
            QStringLiteral("Fehler (-3) beim Lesen der Spalte \"Name\" in Datei \"ein.txt\"."));
}

TEST_F(TxtImport, BadInputEndsWithTheColumnsMessage) {
  const QString readError = QStringLiteral("Fehler (-3) beim Lesen der Spalte \"Name\" in Datei \"ein.txt\".");
  AddField(fMenge);
  tTxtImportField* name = AddField(fName);
  // No separators and no line breaks: the first column takes the file, the second finds nothing.
  EXPECT_EQ(MessageOf([&] { ReadLine("123456789"); }), readError);
  // An unterminated quote.
  version.Quote = QStringLiteral("'");
  // The quote opened before "abc" is never closed, so the column runs to the end of the file and
  // fails.
  EXPECT_EQ(MessageOf([&] { ReadLine("1;'abc;def"); }), readError);
  version.Quote.clear();
  // Control bytes and NUL are text; trailing ones are removed.
  ReadLine(QByteArray("1;a\x01\0b\x02\x1f\r\n", 10));
  EXPECT_EQ(Text(fName), QString::fromLatin1("a\x01", 2) + QChar(0) + u'b');
  // Enclosed end characters that never come.
  name->LengthOption = kImportEnclosed;
  name->Start = QStringLiteral("[");
  name->End = QStringLiteral("]");
  EXPECT_EQ(MessageOf([&] { ReadLine("1;[abc"); }), readError);
  // An empty start string is refused before any reading.
  name->Start.clear();
  EXPECT_EQ(MessageOf([&] { ReadLine("1;[abc]"); }),
            QStringLiteral("Ungültige Start-/Endzeichen für Spalte \"Name\"."));
  // Fixed lengths: the largest length reads what is there and fails; negative is length 0.
  name->LengthOption = kImportFixed;
  // Only 3 bytes follow the separator, so a length of 2147483647 runs into the end of the file.
  name->Length = 2147483647;
  EXPECT_EQ(MessageOf([&] { ReadLine("1;abc"); }), readError);
  // Zero, -1 and the smallest int32 all give the same length message.
  for (int32_t length : {0, -1, -2147483647 - 1}) {
    name->Length = length;
    EXPECT_EQ(MessageOf([&] { ReadLine("1;abc"); }), QStringLiteral("Ungültige Länge für Spalte \"Name\"."));
  }
  // Option 9 is none of the known length options, and the message names the number.
  name->LengthOption = 9;
  EXPECT_EQ(MessageOf([&] { ReadLine("1;abc"); }), QStringLiteral("Ungültige Längenoption (9) für Spalte \"Name\"."));
  // Once the separator is empty, a delimited column fails with the version's message rather than a
  // column message.
  version.Separator.clear();
  name->LengthOption = kImportDelimited;
  EXPECT_EQ(MessageOf([&] { ReadLine("1;abc"); }),
            QStringLiteral("Es wurde kein Trennzeichen für die Schnittstelle definiert."));
}

TEST_F(TxtImport, EmptyColumnsAndFileStreams) {
  // An empty column consumes its 3 bytes and stores nothing. Each line starts with "xyz", so the
  // name column gets the rest.
  auto empty = std::make_unique<tTxtImportEmpty>(&version);
  empty->LengthOption = kImportFixed;
  empty->Length = 3;
  container->Columns->Insert(std::unique_ptr<tStreamable>(std::move(empty)));
  AddField(fName);
  // Several lines from a file: the readers read blocks and leave the file position right.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("ein.txt"));
  QByteArray content;
  for (int i = 0; i < 200; ++i) content += "xyz" + QByteArray::number(i) + QByteArray(i % 50, 'w') + "\r\n";
  {
    tTVFileStream out(file, tTVFileStream::ModeCreate);
    out.Write(content.constData(), static_cast<int32_t>(content.size()));
  }
  tTVFileStream in(file, tTVFileStream::ModeRead);
  for (int i = 0; i < 200; ++i) {
    container->Import(&record, &in, 0);
    ASSERT_EQ(Text(fName), QByteArray::number(i) + QByteArray(i % 50, 'w')) << i;
  }
  // After 200 lines the position equals the file size, so reading in blocks did not leave the file
  // position ahead of the consumed bytes.
  EXPECT_EQ(in.GetPosition(), content.size());
  // The next import starts at the end of the file and fails at the first column, the empty one,
  // with its own message.
  EXPECT_EQ(MessageOf([&] { container->Import(&record, &in, 0); }),
            QStringLiteral("Fehler (-3) beim Lesen der Leerspalte in Datei \"ein.txt\"."));
}

TEST_F(TxtImport, ChecksWithTheirMessages) {
  QStringList messages;
  // A container without columns fails the check. The level name in the message is the empty
  // RecordId.
  EXPECT_FALSE(container->Check(&messages));
  EXPECT_EQ(messages.value(0), QStringLiteral("Für die Ebene \"\" wurden keine Spalten definiert."));
  auto empty = std::make_unique<tTxtImportEmpty>(&version);
  empty->LengthOption = kImportEnclosed;
  container->Columns->Insert(std::unique_ptr<tStreamable>(std::move(empty)));
  // An enclosed empty column with no start or end characters, plus a fixed name column of length
  // 0. Check collects one message per problem, in column order.
  AddField(fName, kImportFixed, 0);
  messages.clear();
  EXPECT_FALSE(container->Check(&messages));
  EXPECT_EQ(messages, (QStringList{QStringLiteral("Ungültige Startzeichen für Leerspalte."),
                                   QStringLiteral("Ungültige Endzeichen für Leerspalte."),
                                   QStringLiteral("Ungültige Länge für Spalte \"Name\". Die Spaltenlänge muß größer "
                                                  "als 0 sein.")}));
  auto* f = dynamic_cast<tTxtImportField*>(container->ColumnAt(1));
  // Option 3 is not a valid length option. Unlike the problems above, Check throws here instead of
  // collecting a message.
  f->LengthOption = 3;
  EXPECT_EQ(MessageOf([&] { f->Check(nullptr); }), QStringLiteral("Ungütltige Spaltenlängenoption (3)"));
}

TEST_F(TxtImport, StoredLayouts) {
  // head and options are the shared parts of the stored version, written with the test's byte
  // builder.
  const QByteArray head = Bytes().u8(0).u16(0).u16(10).u16(5).u16(3).str("I").u8(0).b;
  const QByteArray options = Bytes().str("b.txt").u8(2).str("\t").str("").str("\n").str("\"").u8(1).u8(1).b;
  // Layout 0: only the form-version part.
  auto v0 = LoadedAs<tTxtImportVersion>(Bytes().u16(26060).raw(head).u8(0).b);
  ASSERT_TRUE(v0);
  EXPECT_EQ(v0->VersionNo, 3);
  EXPECT_TRUE(v0->FileName.isEmpty());
  ASSERT_TRUE(v0->Substitutions);
  EXPECT_EQ(v0->Substitutions->Count(), 0);
  // Layout 1: the options and both flags; no container is made.
  auto v1 = LoadedAs<tTxtImportVersion>(Bytes().u16(26060).raw(head).u8(1).raw(options).b);
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->FileName, QStringLiteral("b.txt"));
  EXPECT_EQ(v1->CharSet, 2);
  EXPECT_EQ(v1->Separator, QStringLiteral("\t"));
  EXPECT_TRUE(v1->DecimalSign.isEmpty());
  EXPECT_EQ(v1->Flag1, 1);
  EXPECT_EQ(v1->Flag2, 1);
  EXPECT_EQ(v1->Count(), 0);
  EXPECT_EQ(v1->Substitutions->Count(), 0);
  // Storing the layout-1 version writes layout 2: the same options followed by three more 16-bit
  // values.
  const QByteArray layout2 = Bytes().u16(26060).raw(head).u8(2).raw(options).u16(0).u16(10).u16(5).b;
  EXPECT_EQ(Stored(v1.get()), layout2);

  // A container with a data column (short-string Start) and an empty column, byte for byte.
  auto* f = AddField(fName, kImportEnclosed);
  f->Start = QStringLiteral("<<");
  container->RecordId = QStringLiteral("R");
  container->Columns->Insert(std::unique_ptr<tStreamable>(MakeStreamable<tTxtImportEmpty>(&version)));
  const QByteArray bytes = Stored(container);
  // The field's bytes appear in sequence: its length option, Start "<<", an empty End and the
  // 32-bit length 10.
  EXPECT_TRUE(bytes.contains(Bytes().u8(1).str("<<").str("").u32(10).b));
  EXPECT_TRUE(bytes.endsWith(Bytes().u8(0).u32(0).u32(0).u32(10).str("R").b));
  auto back = LoadedAs<tTxtImportContainer>(bytes);
  ASSERT_TRUE(back);
  // Loading and storing again reproduces the bytes exactly.
  EXPECT_EQ(Stored(back.get()), bytes);
}

TEST_F(TxtImport, CutDefinitionsLoadWithoutCrashing) {
  AddField(fName, kImportEnclosed);
  container->Columns->Insert(std::unique_ptr<tStreamable>(MakeStreamable<tTxtImportEmpty>(&version)));
  version.Substitutions->Insert(std::unique_ptr<tStreamable>(MakeStreamable<tTxtSubstitution>()));
  // The full version with a container, an enclosed field, an empty column and a substitution.
  const QByteArray full = Stored(&version);
  // Every prefix from 0 bytes up to the full length is loaded. Whatever comes back as a version is
  // refreshed, initialised and checked, and the test passes as long as nothing crashes.
  for (qsizetype n = 0; n <= full.size(); ++n) {
    std::unique_ptr<tStreamable> o = Loaded(full.left(n));
    if (auto* v = dynamic_cast<tTxtImportVersion*>(o.get())) {
      v->RefreshFieldPaths();
      for (int i = 0; i < v->Count(); ++i)
        if (auto* c = dynamic_cast<tTxtImportContainer*>(v->At(i))) c->InitAfterLoad(v), c->Check(nullptr);
    }
  }
}

TEST_F(TxtImport, DosCharacterSetsAndLongFixedColumns) {
  // A fixed column under a DOS character set keeps its whole text, not only 255 characters.
  version.CharSet = 2;
  version.LineBreak.clear();
  AddField(fNotiz, kImportFixed, 300);
  // 299 bytes of 'a' plus one byte make 300 bytes, exactly the column length, so the whole text is
  // read.
  ReadLine(QByteArray(299, 'a') + "\x94");  // ö in the DOS code page
  EXPECT_EQ(Text(fNotiz), QString(299, u'a') + QStringLiteral("ö"));
  // A date column without a date format of its own checks with the default format.
  AddField(fDatum);
  // The line break is restored before the check, since a new date column without a format of its
  // own is expected to pass.
  version.LineBreak = QStringLiteral("\r\n");
  EXPECT_TRUE(container->Check(nullptr));
}
