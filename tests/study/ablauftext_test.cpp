/*
 * Unit tests for tAblauftext and tAblauftextListe. They cover time kinds per group (an unset kind
 * reads as 19), EFG codes, the length-prefixed stored form and its damaged variants, copying,
 * blank checks and search, the code key, lookup by number, logging of time-kind changes through a
 * tAblauftextProtokoll, and the conversion of old time-kind numbers. Texts are built with the
 * local Text helper. They are stored through the studysupport byte helpers and read back through
 * tTVMemoryStream, whose Status reports read errors.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/text/codepage.h"
#include "common/testsupport.h"
#include "masterdata/stammapp.h"
#include "study/ablauftext.h"
#include "studysupport.h"

using namespace studysupport;

namespace {

// Every test starts from the shared preparation and code page 0, which the umlaut test relies on
// for the stored bytes it expects.
struct Ablauftext : ::testing::Test {
  void SetUp() override {
    PrepareOnce();
    SetOemCodePage(0);
  }
};

// Records what the list logs.
struct RecordingProtokoll : tAblauftextProtokoll {
  // One logged change; the defaulted comparison lets a test compare the whole vector of entries at
  // once.
  struct Entry {
    uint16_t nr;
    uint8_t gruppe, alt, neu;
    bool operator==(const Entry&) const = default;
  };
  // Appends in call order, so entries show both which calls logged and in what sequence.
  void AddZeitartAenderung(uint16_t nr, uint8_t gruppe, uint8_t alt, uint8_t neu) override {
    entries.push_back({nr, gruppe, alt, neu});
  }
  std::vector<Entry> entries;
};

// Builds a text with the given number, code, text, up to six EFG codes and the raw kinds of groups
// 0 to 2; Text(n) alone has all of them empty or 0.
std::unique_ptr<tAblauftext> Text(uint16_t nr, const QString& code = {}, const QString& text = {},
                                  uint8_t efgCount = 0, tEFGCodes efg = {}, uint8_t z0 = 0,
                                  uint8_t z1 = 0, uint8_t z2 = 0) {
  return std::make_unique<tAblauftext>(nr, code, text, efgCount, efg, z0, z1, z2, true);
}

// A string as stored: one length byte, then the bytes, e.g. Str("AB") is 2, 'A', 'B'.
QByteArray Str(const QByteArray& bytes) { return u8(static_cast<int>(bytes.size())) + bytes; }

}  // namespace

TEST_F(Ablauftext, TimeKindsNotSetReadNineteen) {
  auto t = Text(1);
  // Kinds stored as 0 read as 19, for groups 0 to 2 and also for group 3, which does not exist.
  for (uint8_t g = 0; g < 3; ++g) EXPECT_EQ(t->GetZeitart(g), 19) << int(g);
  EXPECT_EQ(t->GetZeitart(3), 19);
  t->SetZeitart(1, 4);
  EXPECT_EQ(t->GetZeitart(1), 4);
  t->SetZeitart(1, 0);  // 0 changes nothing
  EXPECT_EQ(t->GetZeitart(1), 4);
  t->SetZeitart(5, 2);  // no such group
  // GetZeitarten gives the raw values: only group 1 was set, the others stay 0 rather than 19.
  EXPECT_EQ(t->GetZeitarten(), (std::array<uint8_t, 3>{0, 4, 0}));
}

TEST_F(Ablauftext, EFGCodes) {
  auto t = Text(1, "C", "T", 6, {"A", "BC", "DEF", "", "E", "F"});
  EXPECT_EQ(t->GetEFGAnzahl(), 6);
  // Codes are numbered from 1; index 0 and anything past the count give an empty string.
  EXPECT_EQ(t->GetEFGCode(1), "A");
  EXPECT_EQ(t->GetEFGCode(3), "DE");  // at most two characters
  EXPECT_EQ(t->GetEFGCode(7), "");
  EXPECT_EQ(t->GetEFGCode(0), "");
  // The fixed form is always two characters, padded with the middle dot U+00B7; an empty or
  // missing code gives two dots.
  EXPECT_EQ(t->GetEFGCodeFix(1), QStringLiteral("A\u00B7"));
  EXPECT_EQ(t->GetEFGCodeFix(2), "BC");
  EXPECT_EQ(t->GetEFGCodeFix(4), QStringLiteral("\u00B7\u00B7"));
  EXPECT_EQ(t->GetEFGCodeFix(7), QStringLiteral("\u00B7\u00B7"));

  // Only the first count codes are kept, so with count 2 the third given code is dropped and code
  // 3 reads empty.
  t->SetEFGCodes(2, {"X", "Y", "Z"});
  EXPECT_EQ(t->GetEFGCode(2), "Y");
  EXPECT_EQ(t->GetEFGCode(3), "");
  EXPECT_EQ(t->GetEFGCodes()[2], "");  // unused slots are empty
  // A count above six is capped at six.
  t->SetEFGCodes(9, {"1", "2", "3", "4", "5", "6"});
  EXPECT_EQ(t->GetEFGAnzahl(), 6);
}

TEST_F(Ablauftext, StoredFormWithUmlautsInTheDosCodePage) {
  auto t = Text(0x0102, QStringLiteral("Mö"), QStringLiteral("Bohren"), 3,
                {QStringLiteral("Ä1"), QStringLiteral("ü"), QStringLiteral("XY")}, 2, 0, 10);
  t->WertWort = 0x0304;
  t->Wert = 2.5f;
  // Layout: number, code and text as length-prefixed strings, the three raw kinds, the used flag,
  // WertWort, Wert, the EFG count, then each code length-prefixed; each umlaut is stored as one
  // code-page byte.
  const QByteArray expected = u16(0x0102) + Str("M\x94") + Str("Bohren") + u8(2) + u8(0) + u8(10) +
                              u8(1) + u16(0x0304) + f32(2.5f) + u8(3) +  //
                              u8(2) + "\x8E" "1" + u8(1) + "\x81" + u8(0) + u8(2) + "XY";
  EXPECT_EQ(StoreBytes(*t), expected);
  // PutBytes puts the u16 type id 20011 in front of the StoreBytes form, which is what GetAs
  // reads.
  EXPECT_EQ(PutBytes(*t), u16(20011) + expected);

  tTVMemoryStream s;
  s.SetData(u16(20011) + expected);
  auto back = s.GetAs<tAblauftext>();
  ASSERT_TRUE(back);
  EXPECT_EQ(s.Status, 0);
  EXPECT_EQ(back->GetCode(), QStringLiteral("Mö"));
  EXPECT_EQ(back->GetEFGCode(1), QStringLiteral("Ä1"));
  EXPECT_EQ(back->GetEFGCode(2), QStringLiteral("ü"));
  // The used flag is read from the stream, so the stored 1 comes back.
  EXPECT_EQ(back->Benutzt, 1);
  // Storing the read text again gives the same bytes, so the umlauts survive both directions here.
  EXPECT_EQ(StoreBytes(*back), expected);

  // A new text keeps 1 and 1.0 as its kept values.
  EXPECT_EQ(StoreBytes(*Text(1)), u16(1) + u8(0) + u8(0) + u8(0) + u8(0) + u8(0) + u8(1) + u16(1) +
                                      f32(1.0f) + u8(0));
}

TEST_F(Ablauftext, DamagedEFGCountsLeaveTheStatusSet) {
  // A valid head for text 4 up to Wert; the cases below differ only in the EFG part after it.
  const QByteArray head = u16(20011) + u16(4) + Str("C") + Str("T") + u8(1) + u8(2) + u8(3) + u8(0) +
                          u16(1) + f32(1.0f);
  // Seven codes: nothing is read into the six slots.
  {
    tTVMemoryStream s;
    s.SetData(head + u8(7) + QByteArray(21, 'Z'));
    auto back = s.GetAs<tAblauftext>();
    EXPECT_EQ(s.Status, streamstatus::ReadError);
    if (back) {
      EXPECT_EQ(back->GetEFGAnzahl(), 0);
    }
  }
  // Two codes announced, one and a half there.
  {
    tTVMemoryStream s;
    s.SetData(head + u8(2) + u8(1) + "A" + u8(0) + u8(1));
    auto back = s.GetAs<tAblauftext>();
    EXPECT_EQ(s.Status, streamstatus::ReadError);
    if (back) {
      EXPECT_EQ(back->GetEFGAnzahl(), 0);
    }
  }
  // A length byte beyond two characters reads two.
  {
    tTVMemoryStream s;
    // Only two bytes are taken for a length of 9, so the read ends at the end of the data and the
    // status stays 0.
    s.SetData(head + u8(1) + u8(9) + "AB");
    auto back = s.GetAs<tAblauftext>();
    EXPECT_EQ(s.Status, 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetEFGCode(1), "AB");
  }
}

TEST_F(Ablauftext, CopyClearsTheUsedFlag) {
  auto t = Text(7, "C7", "Sieben", 1, {"E"}, 1, 2, 3);
  t->WertWort = 9;
  t->Wert = 4.5f;
  // Copy construction and Assign both copy number, texts, codes, kinds and values but reset
  // Benutzt to 0.
  const tAblauftext copy(*t);
  EXPECT_EQ(copy.Benutzt, 0);
  EXPECT_EQ(copy.GetNr(), 7);
  EXPECT_EQ(copy.GetText(), "Sieben");
  EXPECT_EQ(copy.GetEFGCode(1), "E");
  EXPECT_EQ(copy.GetZeitarten(), t->GetZeitarten());
  EXPECT_EQ(copy.WertWort, 9);
  EXPECT_EQ(copy.Wert, 4.5f);
  auto other = Text(1);
  other->Assign(*t);
  EXPECT_EQ(other->GetCode(), "C7");
  EXPECT_EQ(other->Benutzt, 0);
}

TEST_F(Ablauftext, EmptyAndSearch) {
  // IsLeer is true only when code and text consist of blanks alone.
  EXPECT_TRUE(Text(1, "  ", " ")->IsLeer());
  EXPECT_FALSE(Text(1, " a", "")->IsLeer());
  EXPECT_FALSE(Text(1, "", "b")->IsLeer());

  auto t = Text(1, QStringLiteral("A 12 b"), QStringLiteral("Schrauben lösen"));
  struct Case {
    const char* pattern;
    bool ignoreCase;
    int16_t result;
  };
  // SearchText gives 0 on a match and -1 otherwise; against the code, blanks of both code and
  // pattern are ignored, against the text blanks count, and ignoreCase compares upper-cased forms.
  const Case cases[] = {
      {"A12", false, 0},          // code without blanks
      {"a 1", false, -1},         // case counts
      {"2 b", false, 0},          // blanks of the pattern go too
      {"ben lö", false, 0},       // text as given
      {"benlö", false, -1},       // blanks count in the text
      {"A12B", true, 0},          // upper-cased code
      {"LÖSEN", true, 0},         // upper-cased text, umlauts included
      {"SCHRAUBENLÖSEN", true, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(t->SearchText(QString::fromUtf8(c.pattern), c.ignoreCase), c.result) << c.pattern;
}

TEST_F(Ablauftext, CodeKeyPacksTheCodeLengthInFourCharacterMode) {
  auto t = Text(1, QStringLiteral("0312AB"));
  // Without a tStammApp object the code comes back unchanged.
  EXPECT_EQ(t->GetCodeKey(), "0312AB");  // no master-data application object
  tStammApp app{tBreloxAppParams{}, {}, 0};
  app.SetLongCodes(false);
  EXPECT_EQ(t->GetCodeKey(), "0312AB");
  app.SetLongCodes(true);
  ASSERT_EQ(app.GetCodeLaenge(), 4);
  // In four-character mode the first four digits become two catalog characters, here 103 for "03"
  // and 112 for "12", and the rest follows unchanged; a four-digit code gives just the two
  // characters.
  EXPECT_EQ(t->GetCodeKey(), QString(KatalogCodeChar(103)) + KatalogCodeChar(112) + "AB");
  EXPECT_EQ(Text(2, QStringLiteral("0312"))->GetCodeKey(), QString(KatalogCodeChar(103)) + KatalogCodeChar(112));
}

TEST_F(Ablauftext, ListLooksUpByNumber) {
  // Texts are kept in number order whatever the insertion order, and GetAblauftext counts from 1.
  tAblauftextListe list(10, 10);
  list.Insert(Text(30, "C30", "Dreißig", 0, {}, 5));
  list.Insert(Text(10, "C10", "Zehn"));
  list.Insert(Text(20, "C20", "Zwanzig"));
  EXPECT_EQ(list.GetAblauftext(1)->GetNr(), 10);
  EXPECT_EQ(list.GetAblauftext(0), nullptr);
  EXPECT_EQ(list.GetAblauftext(4), nullptr);
  EXPECT_EQ(list.FindNr(20)->GetCode(), "C20");
  EXPECT_EQ(list.FindNr(25), nullptr);
  EXPECT_EQ(list.GetTextNr(30), QStringLiteral("Dreißig"));
  EXPECT_EQ(list.GetCodeNr(10), "C10");
  EXPECT_EQ(list.GetTextNr(11), "");
  // List-level GetZeitart gives the text's reading of the kind, so an unset group and an unknown
  // number both give 19.
  EXPECT_EQ(list.GetZeitart(30, 0), 5);
  EXPECT_EQ(list.GetZeitart(30, 1), 19);
  EXPECT_EQ(list.GetZeitart(31, 0), 19);
  EXPECT_EQ(list.GetMaxNr(), 30);
  // An empty list reports 0 as its highest number.
  EXPECT_EQ(tAblauftextListe(1, 1).GetMaxNr(), 0);
}

TEST_F(Ablauftext, ChangesOfTimeKindsAreLogged) {
  tAblauftextListe list(10, 10);
  list.Insert(Text(10, "C10", "Zehn", 0, {}, 3));
  list.SetZeitart(10, 0, 4);  // no protocol: set without a log
  EXPECT_EQ(list.GetZeitart(10, 0), 4);

  // From here every real change is passed to the protocol with number, group, old and new kind.
  RecordingProtokoll log;
  list.SetProtokoll(&log);
  list.SetZeitart(10, 0, 4);   // the current kind
  list.SetZeitart(10, 1, 19);  // not set reads 19: also the current kind
  list.SetZeitart(10, 0, 0);   // 0
  list.SetZeitart(11, 0, 2);   // no such text
  // None of these calls logs: the same kind as the current reading, 0 and an unknown text all
  // leave the kinds unchanged.
  EXPECT_TRUE(log.entries.empty());
  list.SetZeitart(10, 0, 6);
  list.SetZeitart(10, 2, 2);
  // The old kind logged is the reading, so the unset group 2 is logged as 19.
  EXPECT_EQ(log.entries, (std::vector<RecordingProtokoll::Entry>{{10, 0, 4, 6}, {10, 2, 19, 2}}));
  EXPECT_EQ(list.GetZeitart(10, 0), 6);
  EXPECT_EQ(list.GetZeitart(10, 2), 2);
  list.SetProtokoll(nullptr);
  list.SetZeitart(10, 0, 7);
  // With the protocol cleared, changes are still applied but no longer logged.
  EXPECT_EQ(log.entries.size(), 2u);
}

TEST_F(Ablauftext, ListStoredFormAndDamage) {
  tAblauftextListe list(4, 2);
  list.Insert(Text(2, "B", "", 0, {}, 1));
  list.Insert(Text(1, "A", ""));
  const QByteArray item1 = u16(20011) + StoreBytes(*list.GetAblauftext(1));
  const QByteArray item2 = u16(20011) + StoreBytes(*list.GetAblauftext(2));
  // List layout: count, limit and delta as u16, each text with its type id, then a closing zero
  // byte.
  const QByteArray expected = u16(2) + u16(4) + u16(2) + item1 + item2 + u8(0);
  EXPECT_EQ(StoreBytes(list), expected);

  tTVMemoryStream s;
  // 21022 is the type id the stream expects in front of a list.
  s.SetData(u16(21022) + expected);
  auto back = s.GetAs<tAblauftextListe>();
  ASSERT_TRUE(back);
  EXPECT_EQ(s.Status, 0);
  EXPECT_EQ(back->Count(), 2);
  EXPECT_EQ(back->FindNr(2)->GetZeitart(0), 1);

  // A count that runs past the end: the status is set, only whole texts stay.
  tTVMemoryStream cut;
  // The head announces 2 texts with limit and delta 40, but only one follows.
  cut.SetData(u16(21022) + u16(40) + u16(40) + u16(2) + item1);
  back = cut.GetAs<tAblauftextListe>();
  EXPECT_NE(cut.Status, 0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Count(), 1);
  EXPECT_EQ(back->GetAblauftext(1)->GetNr(), 1);
}

TEST_F(Ablauftext, OldTimeKindNumbersAreConvertedOnce) {
  tAblauftextListe list(4, 2);
  list.Insert(Text(1, "A", "", 0, {}, 15, 3, 0));
  // {15, 3, 0} become {3, 2, 19}; a second call leaves them as they are.
  list.ConvertZeitartenAlt();
  EXPECT_EQ(list.FindNr(1)->GetZeitarten(), (std::array<uint8_t, 3>{3, 2, 19}));
  list.ConvertZeitartenAlt();
  EXPECT_EQ(list.FindNr(1)->GetZeitarten(), (std::array<uint8_t, 3>{3, 2, 19}));
}
