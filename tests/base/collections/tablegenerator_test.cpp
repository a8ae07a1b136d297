/*
 * Tests for the table generator's streamable classes: the exact bytes each one writes into a
 * tTVMemoryStream, reading those bytes back, the older read-only forms, how registration treats
 * ids that are already taken, and the trace lines written at start-up. Before each test the
 * fixture clears the stream registry, sets the OEM code page and registers the collection,
 * Beschreibung and table generator classes, and it clears the registry again afterwards, so no
 * registration carries over into the next test. Expected bytes are written as hex text, with kOne
 * spliced in wherever a new parameter carries its extended 1.0.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "base/text/codepage.h"
#include "base/collections/collection.h"
#include "base/registerclasses.h"
#include "base/text/decimalseparator.h"
#include "base/text/numbertexts.h"
#include "base/text/realformats.h"
#include "base/stream/streamregistry.h"
#include "base/collections/tablegenerator.h"
#include "base/settings/tracelog.h"
#include "common/testsupport.h"
#include "base/stream/tvstream.h"

using testsupport::fromHex;
using testsupport::hex;

namespace {

class TableGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearStreamRegistry();
    SetOemCodePage(0);
    RegisterCollectionClasses();
    RegisterBeschreibungClasses();
    RegisterTableGeneratorClasses();
  }
  void TearDown() override { ClearStreamRegistry(); }
};

// Packs a long double into the 10-byte extended layout and copies exactly those 10 bytes, so the
// result can be appended to hand-built streams.
QByteArray PackExtendedBytes(long double x) {
  const tExtendedBytes b = PackExtended(x);
  return QByteArray(reinterpret_cast<const char*>(b.data()), 10);
}

const char* const kOne = "00 00 00 00 00 00 00 80 FF 3F";  // 1.0 as extended

TEST_F(TableGenerator, NewParametersStoreTheirDefaults) {
  auto p = MakeStreamable<tTabGenParameter>();
  tTVMemoryStream m;
  m.Put(p.get());
  // After the same leading fields, the newer parameter writes five more trailing bytes than the
  // older tTabGenParameterAlt.
  EXPECT_EQ(hex(m.Data()), QStringLiteral("4C 04 ") + kOne + QStringLiteral(" 00 03 00 08 00 00 00 00 00 00"));
  auto old = MakeStreamable<tTabGenParameterAlt>();
  m.Clear();
  m.Put(old.get());
  EXPECT_EQ(hex(m.Data()), QStringLiteral("F6 03 ") + kOne + QStringLiteral(" 00 03 00 08 00"));
}

TEST_F(TableGenerator, ParametersKeepAllSevenFields) {
  auto p = MakeStreamable<tTabGenParameter>();
  p->Number = GetUndefinedValue();  // the sentinel survives: never through a double
  p->Text = QStringLiteral("Maß");
  p->Word1 = 0xFFFF;
  p->Word2 = 2;
  p->Word3 = 0x1234;
  p->Byte1 = 0xAB;
  p->Word4 = 7;
  tTVMemoryStream m;
  m.Put(p.get());
  // Offset 12 comes right after the two leading bytes and the ten-byte number, which is where the
  // text starts. The text is written one byte per character in the OEM code page, not as UTF-8.
  EXPECT_EQ(hex(m.Data().mid(12, 4)), QStringLiteral("03 4D 61 E1"));  // ß in the DOS code page
  m.SetPosition(0);
  // Reading back checks that all seven fields keep their full range, including the top values
  // 0xFFFF and 0xAB.
  auto back = m.GetAs<tTabGenParameter>();
  ASSERT_TRUE(back);
  EXPECT_TRUE(IsUndefinedValue(back->Number));
  EXPECT_EQ(back->Text, QStringLiteral("Maß"));
  EXPECT_EQ(back->Word1, 0xFFFF);
  EXPECT_EQ(back->Word2, 2);
  EXPECT_EQ(back->Word3, 0x1234);
  EXPECT_EQ(back->Byte1, 0xAB);
  EXPECT_EQ(back->Word4, 7);
}

TEST_F(TableGenerator, ValueAndIndividualValueColumnLayouts) {
  tTabGenWert w;
  w.Text1 = QStringLiteral("A");
  w.Text2 = QString();
  w.Numbers = {1.0L, 0, 0, 0, -2.5L};
  w.Words = {1, 2, 0xFFFF};
  tTVMemoryStream m;
  m.Put(&w);
  // Text2 is empty but still has its place. The five numbers take ten bytes each and the three
  // words take two bytes each, all after the two texts.
  EXPECT_EQ(hex(m.Data()), QStringLiteral("4E 04 01 41 00 ") + kOne +
                               QStringLiteral(" 00 00 00 00 00 00 00 00 00 00"
                                              " 00 00 00 00 00 00 00 00 00 00"
                                              " 00 00 00 00 00 00 00 00 00 00"
                                              " 00 00 00 00 00 00 00 A0 00 C0"
                                              " 01 00 02 00 FF FF"));
  // CopyTabGenWert returns a separate object whose texts, numbers and words compare equal to the
  // original's.
  auto copy = w.CopyTabGenWert();
  EXPECT_EQ(copy->Text1, w.Text1);
  EXPECT_EQ(copy->Numbers, w.Numbers);
  EXPECT_EQ(copy->Words, w.Words);

  tIndiWertColl c(2, 3);
  c.AddSingle(1.5f);
  c.AddSingle(-2.0f);
  c.Name = QStringLiteral("  Spalte ");
  c.Flag = 9;
  m.Clear();
  m.Put(&c);
  // Name is written with its surrounding spaces; only reading trims them.
  EXPECT_EQ(hex(m.Data()), QStringLiteral("50 04 02 00 02 00 03 00 00 00 C0 3F 00 00 00 C0 09 20 20 53 70 61 6C 74 65 20 09"));
  m.SetPosition(0);
  auto back = m.GetAs<tIndiWertColl>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Name, QStringLiteral("Spalte"));  // trimmed after reading
  EXPECT_EQ(back->Flag, 9);
  ASSERT_EQ(back->Count(), 2);
  EXPECT_EQ(back->GetSingle(1), -2.0f);
  // Ordered as single-precision numbers, not as their bit patterns.
  back->Sort();
  EXPECT_EQ(back->GetSingle(0), -2.0f);
  EXPECT_EQ(back->GetSingle(1), 1.5f);
}

TEST_F(TableGenerator, SavedTableLayoutAndRoundTrip) {
  tTabSaveInfo info;
  tTVMemoryStream m;
  m.Put(&info);
  const QString emptyColl = QStringLiteral(" 00 00 00 00 05 00");
  // Even a default tTabSaveInfo already holds a parameter and two empty collections, so it writes
  // a parameter block followed by two copies of the empty collection bytes.
  EXPECT_EQ(hex(m.Data()), QStringLiteral("4F 04 05 4B 65 69 6E 30 00 00 00 00 00"
                                          " 00 00 00 00 00 00 00 00 ") +
                               kOne + QStringLiteral(" 00 03 00 08 00 00 00 00 00 00") + emptyColl + emptyColl);

  // Every stored part is filled in, so the round trip covers the name, the five bytes, the
  // Beschreibung, the parameter and both stored collections.
  info.Name = QStringLiteral("Tabelle");
  info.Bytes = {1, 2, 3, 4, 5};
  info.Beschreibung1->AddChar('X');
  info.Beschreibung1->AddChar(0);
  info.Parameter->Word4 = 44;
  auto wert = MakeStreamable<tTabGenWert>();
  wert->Text1 = QStringLiteral("Zeile");
  info.TabGenWerte->Insert(std::move(wert));
  auto spalte = std::make_unique<tIndiWertColl>(0, 5);
  spalte->AddSingle(3.25f);
  info.IndiWerte->Insert(std::move(spalte));
  info.TabGenWerte2->Insert(MakeStreamable<tTabGenWert>());  // not stored
  m.Clear();
  m.Put(&info);
  const QByteArray stored = m.Data();
  m.SetPosition(0);
  auto back = m.GetAs<tTabSaveInfo>();
  ASSERT_TRUE(back);
  EXPECT_EQ(m.Status, 0);
  EXPECT_EQ(back->Name, QStringLiteral("Tabelle"));
  EXPECT_EQ(back->Bytes, (std::array<uint8_t, 5>{1, 2, 3, 4, 5}));
  // The Beschreibung comes back with exactly the two bytes that were added, the trailing 0
  // included.
  EXPECT_EQ(back->Beschreibung1->Bytes(), QByteArray("X\0", 2));
  EXPECT_EQ(back->Parameter->Word4, 44);
  ASSERT_EQ(back->TabGenWerte->Count(), 1);
  EXPECT_EQ(back->TabGenWerte->AtAs<tTabGenWert>(0)->Text1, QStringLiteral("Zeile"));
  ASSERT_EQ(back->IndiWerte->Count(), 1);
  EXPECT_EQ(back->IndiWerte->AtAs<tIndiWertColl>(0)->GetSingle(0), 3.25f);
  EXPECT_EQ(back->TabGenWerte2->Count(), 0);
  // Written again unchanged.
  m.Clear();
  // Writing the loaded object again gives the same bytes, so reading keeps everything that writing
  // produced.
  m.Put(back.get());
  EXPECT_EQ(m.Data(), stored);

  // Reset empties TabGenWerte but leaves IndiWerte as it was.
  back->Reset();
  EXPECT_EQ(back->TabGenWerte->Count(), 0);
  EXPECT_EQ(back->IndiWerte->Count(), 1);
}

// A memory stream that refuses writes beyond a size and counts the attempts after that.
class tFullStream : public tTVMemoryStream {
 public:
  explicit tFullStream(int32_t limit) : limit_(limit) {}
  // Counts every write that arrives while Status is nonzero, then refuses, returning 0, any write
  // that would take Size past the limit. Only the first refused write sets WriteError, so Status
  // holds the first failure.
  int32_t Write(const void* buffer, int32_t count) override {
    if (Status != 0) ++writesAfterError;
    if (Size + count > limit_) {
      if (Status == 0) SetError(streamstatus::WriteError, 0);
      return 0;
    }
    return tTVMemoryStream::Write(buffer, count);
  }
  int writesAfterError = 0;

 private:
  int32_t limit_;
};

TEST_F(TableGenerator, SavedTableStopsAfterAFailedPart) {
  tTabSaveInfo info;
  tFullStream s(14);  // full inside the first description
  s.Put(&info);
  EXPECT_EQ(s.Status, streamstatus::WriteError);
  EXPECT_LE(s.writesAfterError, 2);  // the rest of that description, nothing after it
}

TEST_F(TableGenerator, OldReadOnlyForms) {
  tTVMemoryStream m;
  // The stream holds a count of three followed by three packed values. Slots that are not read
  // stay 0 all the way to the last, index 4095.
  m.SetData(fromHex("F8 03 03 00") + PackExtendedBytes(1.0L) + PackExtendedBytes(2.0L) + PackExtendedBytes(3.0L));
  auto item = m.GetAs<tOldIndiWerteDBItem>();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->Count, 3);
  EXPECT_EQ(item->Values[0], 1.0L);
  EXPECT_EQ(item->Values[2], 3.0L);
  EXPECT_EQ(item->Values[3], 0.0L);
  EXPECT_EQ(item->Values[4095], 0.0L);
  EXPECT_EQ(m.Status, 0);

  m.SetData(fromHex("F8 03 01 10"));  // 4097 values: more than the block holds
  m.Status = 0;
  item = m.GetAs<tOldIndiWerteDBItem>();
  EXPECT_EQ(m.Status, streamstatus::ReadError);

  m.SetData(fromHex("F9 03 2A"));
  // Clears the ReadError from the previous load so that the next read starts clean.
  m.Status = 0;
  // Value is read from a single byte and Reserved stays 0.
  auto spalte = m.GetAs<tOldIndiSpaltenItem>();
  ASSERT_TRUE(spalte);
  EXPECT_EQ(spalte->Value, 42);
  EXPECT_EQ(spalte->Reserved, 0);
}

// A loader that builds nothing. It is registered under an id the table generator also uses, to
// show whether later registration overwrites it.
std::unique_ptr<tStreamable> LoadNothing(tTVStream*) { return nullptr; }

TEST_F(TableGenerator, RegistrationReplacesEarlierOnes) {
  ClearStreamRegistry();
  RegisterStreamClass({1014, &LoadNothing});
  // Registering twice must not throw, and afterwards each listed id must resolve to a loader other
  // than LoadNothing.
  EXPECT_NO_THROW(RegisterTableGeneratorClasses());
  EXPECT_NO_THROW(RegisterTableGeneratorClasses());
  for (uint16_t id : {1014, 1100, 1102, 1103, 1104, 1016, 1017}) {
    const auto* r = FindStreamClass(id, true);
    ASSERT_TRUE(r) << id;
    EXPECT_NE(r->Load, &LoadNothing);
  }
}

}  // namespace

namespace {

TEST_F(TableGenerator, UnitStartUpTraceLines) {
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("trace.log"));
  // The trace goes to a file in a temporary directory, which is removed together with dir.
  SetLogFileName(log);
  SetLogLevel(1);
  SetLogSwitch(true);
  RegisterTableGeneratorClasses();
  // The decimal separator is set once while tracing is on and once after it is switched off; the
  // file is read only after the switch is off.
  SetDecimalSeparator(u'.');
  InitNumberTexts();
  SetLogSwitch(false);
  SetDecimalSeparator(u'.');
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The log bytes go through Latin1252ToUnicode before searching, because each expected line
  // starts with a non-ASCII dot.
  const QString text = Latin1252ToUnicode(f.readAll());
  const QStringList expected = {QStringLiteral("\u00B7 JOX_TG5 ..."), QStringLiteral("\u00B7 ... JOX_TG5"),
                                QStringLiteral("\u00B7 JOX_TG3 ..."), QStringLiteral("\u00B7 ... JOX_TG3"),
                                QStringLiteral("\u00B7 JOX_NUti ..."), QStringLiteral("\u00B7 ... JOX_NUti")};
  // Each expected line is searched for from the end of the previous match. This checks order as
  // well as presence: each unit's start line must come before its end line, and the units must
  // appear in the listed order.
  qsizetype at = 0;
  for (const QString& line : expected) {
    const qsizetype found = text.indexOf(line, at);
    EXPECT_GE(found, 0) << line.toStdString() << "\n" << text.toStdString();
    if (found >= 0) at = found + line.size();
  }
}

}  // namespace
