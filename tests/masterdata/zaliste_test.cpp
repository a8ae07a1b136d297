/*
 * Checks the list of kinds kept in three groups, the first being the human group and the second
 * the machine group. It covers the default kinds, lookup by code and by 1-based number (with bit 7
 * of the group number ignored), the class helpers and class words, and the stored byte form and
 * colour keys. It also covers LoadZeitartenDateien reading zeitart.glo and Zeitarten.dca from a
 * folder, with missing, partial, damaged and cut files. Each test gets its own temporary folder,
 * and SetUp drains earlier messages so TakeMessages returns only that test's messages.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "masterdata/zaliste.h"
#include "masterdatasupport.h"

using namespace masterdatasupport;
using testsupport::fromHex;
using testsupport::hex;

namespace {

struct ZAListe : ::testing::Test {
  void SetUp() override {
    // PrepareOnce comes first; TakeMessages then discards anything left over from earlier tests.
    PrepareOnce();
    TakeMessages();
  }
  QString folder() const { return tmp.path() + u'/'; }
  QTemporaryDir tmp;
};

// Expected code, language-text number of the name, and class of one kind.
struct Kind {
  const char* code;
  int text;
  int klasse;
};

void ExpectGroup(const tZAListe& list, uint8_t g, std::initializer_list<Kind> kinds) {
  // An ASSERT here only leaves the helper, so the calling test continues after a count mismatch.
  ASSERT_EQ(list.GetCount(g), static_cast<int>(kinds.size()));
  // Kinds are numbered from 1, in list order.
  int n = 1;
  for (const Kind& k : kinds) {
    const tZA* za = list.GetZA(g, n);
    ASSERT_NE(za, nullptr);
    EXPECT_EQ(za->Code, QString::fromLatin1(k.code)) << int(g) << "/" << n;
    EXPECT_EQ(za->Name, GetLanguageText(k.text)) << int(g) << "/" << n;
    // A missing language text could equal an empty name, so the name must also be non-empty.
    EXPECT_FALSE(za->Name.isEmpty());
    EXPECT_EQ(za->Klasse, k.klasse) << int(g) << "/" << n;
    ++n;
  }
}

}  // namespace

TEST_F(ZAListe, DefaultKindsOfTheThreeGroups) {
  // true fills in the default kinds. Codes are kept three characters wide, as "Vp " and "N  "
  // show.
  const tZAListe list(true);
  ExpectGroup(list, 0,
              {{"trg", 223, 1},  {"trv", 110, 2},  {"tnb", 224, 4},  {"thb", 225, 5},  {"Vsv", 226, 6},
               {"Vsk", 227, 7},  {"Vp ", 228, 8},  {"tnu", 229, 9},  {"thu", 230, 10}, {"N  ", 231, 11},
               {"N1 ", 232, 11}, {"N2 ", 233, 11}, {"F  ", 234, 12}, {"F1 ", 235, 12}, {"F2 ", 236, 12},
               {"F3 ", 237, 12}, {"Er ", 101, 13}, {"tw ", 96, 14},  {"NZ ", 238, 0}});
  ExpectGroup(list, 1,
              {{"trg", 271, 1}, {"trv", 239, 2}, {"tnb", 240, 4}, {"thb", 241, 5}, {"tv ", 242, 6},
               {"tnu", 243, 9}, {"thu", 244, 10}, {"N  ", 245, 11}, {"F  ", 246, 12}, {"tb ", 247, 14},
               {"NZ ", 238, 0}});
  ExpectGroup(list, 2,
              {{"AEF", 248, 5}, {"AEZ", 249, 10}, {"AFH", 250, 4}, {"AFT", 251, 9}, {"AZ ", 252, 11},
               {"AP ", 253, 12}, {"AA ", 254, 14}, {"AS ", 255, 6}, {"AL ", 256, 13}, {"NZ ", 257, 0}});
  // The standard counts agree with the group sizes: 19, 11 and 10.
  EXPECT_EQ(tZAListe::GetStandardAnzahl(0), 19);
  EXPECT_EQ(tZAListe::GetStandardAnzahl(1), 11);
  EXPECT_EQ(tZAListe::GetStandardAnzahl(2), 10);
  // Number 7 gives 10, the same as group 2.
  EXPECT_EQ(GetZAStandardAnzahl(7), 10);
}

TEST_F(ZAListe, CodesNumbersAndInvalidNumbers) {
  const tZAListe list(true);
  // The search code is trimmed before matching, so "tw" and "  tw " both find number 18. Matching
  // is case-sensitive, and a miss returns 0.
  EXPECT_EQ(list.FindCode(0, QStringLiteral("tw")), 18);
  EXPECT_EQ(list.FindCode(0, QStringLiteral("  tw ")), 18);
  EXPECT_EQ(list.FindCode(0, QStringLiteral("TW")), 0);  // exact case
  EXPECT_EQ(list.FindCode(1, QStringLiteral("NZ")), 11);
  EXPECT_EQ(list.FindCode(2, QStringLiteral("xyz")), 0);
  // GetCode4 pads to four characters, GetCode trims, and tZA::GetCode keeps the three-character
  // form: "N   ", "N" and "N  " for number 10.
  EXPECT_EQ(list.GetCode4(0, 10), QStringLiteral("N   "));
  EXPECT_EQ(list.GetCode4(0, 1), QStringLiteral("trg "));
  EXPECT_EQ(list.GetCode(0, 10), QStringLiteral("N"));
  EXPECT_EQ(list.GetZA(0, 10)->GetCode(), QStringLiteral("N  "));
  // Bit 7 of the group is ignored.
  EXPECT_EQ(list.GetCount(0x81), 11);
  EXPECT_TRUE(list.IsValidNr(0x82, 10));
  EXPECT_EQ(list.GetCode(0x81, 10), QStringLiteral("tb"));

  // Covers 0, one past the last kind (20), a negative number and a large one. Each gives null, an
  // empty code, four blanks, text 222 and class 0.
  for (int n : {0, 20, -1, 300}) {
    EXPECT_EQ(list.GetZA(0, n), nullptr) << n;
    EXPECT_EQ(list.GetCode(0, n), QString()) << n;
    EXPECT_EQ(list.GetCode4(0, n), QStringLiteral("    ")) << n;
    EXPECT_EQ(list.GetName(0, n), GetLanguageText(222)) << n;
    EXPECT_EQ(list.GetKlasse(0, n), 0) << n;
  }
  EXPECT_FALSE(GetLanguageText(222).isEmpty());
  // Group 3 does not exist: it has no kinds and no entries.
  EXPECT_EQ(list.GetCount(3), 0);
  EXPECT_EQ(list.GetZA(3, 1), nullptr);
  // Codes padded or cut to 3 characters; middle dots trimmed in the list's codes.
  tZAListe own(false);
  own.AddZA(0, std::make_unique<tZA>(QStringLiteral("\u00B7ab\u00B7"), 4, QStringLiteral("x")));
  // "abcd" stays whole in the list, so GetCode4 returns all four characters, while tZA::GetCode
  // cuts it to "abc".
  own.AddZA(0, std::make_unique<tZA>(QStringLiteral("abcd"), 4, QStringLiteral("y")));
  EXPECT_EQ(own.GetCode(0, 1), QStringLiteral("ab"));
  EXPECT_EQ(own.FindCode(0, QStringLiteral("ab")), 1);
  EXPECT_EQ(own.GetZA(0, 2)->GetCode(), QStringLiteral("abc"));
  EXPECT_EQ(own.GetCode4(0, 2), QStringLiteral("abcd"));
}

TEST_F(ZAListe, ClassNamesClassWordsAndInfluence) {
  QString t;
  // The class name is written into t. Group 2, class 0 gives text 258, which is not the name text
  // 257 of its NZ kind.
  GetZAKlassenName(0, 14, t);
  EXPECT_EQ(t, GetLanguageText(96));
  GetZAKlassenName(1, 1, t);
  EXPECT_EQ(t, GetLanguageText(271));
  GetZAKlassenName(2, 0, t);
  EXPECT_EQ(t, GetLanguageText(258));
  // A class that does not occur in the group, or a group or class out of range, leaves t empty.
  for (auto [g, k] : {std::pair{2, 1}, {1, 3}, {1, 13}, {2, 7}, {3, 0}, {0, 15}}) {
    GetZAKlassenName(static_cast<uint8_t>(g), static_cast<uint8_t>(k), t);
    EXPECT_TRUE(t.isEmpty()) << g << "/" << k;
  }
  for (int k = 0; k <= 14; ++k) {
    // Only classes 0, 1, 4 and 5 are reported as open to influence. Every other class from 0 to 14
    // is not.
    const bool expected = !(k == 0 || k == 1 || k == 4 || k == 5);
    EXPECT_EQ(IsZAKlasseUnbeeinflussbar(static_cast<uint8_t>(k)), expected) << k;
  }

  uint16_t w = 0;
  // Each call ORs the class bit, 1 << class, into w and returns that bit: 3 gives 8, 14 gives
  // 0x4000, so w becomes 0x4008.
  EXPECT_EQ(BuildZAKenWord(3, w), 8);
  EXPECT_EQ(BuildZAKenWord(14, w), 0x4000);
  EXPECT_EQ(w, 0x4008);
  try {
    BuildZAKenWord(15, w);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültige Zeitartkennung \"15\" (BuildZAKenWord)."));
  }
  // The throwing call for class 15 left w unchanged.
  EXPECT_EQ(w, 0x4008);
  EXPECT_TRUE(CheckZAKenWord(14, 0x7FFF));
  EXPECT_TRUE(CheckZAKenWord(3, w));
  // Bit 4 (0x10) is not set in 0x4008.
  EXPECT_FALSE(CheckZAKenWord(4, w));
  EXPECT_THROW(CheckZAKenWord(15, 0x7FFF), Exception);
  // 0x7FFF sets bits 0 to 14, one for each class.
  EXPECT_EQ(GetAllZAKenWord(), 0x7FFF);
}

TEST_F(ZAListe, StoredFormAndCountUsed) {
  const tZA za(QStringLiteral("tw "), 14, QStringLiteral("Wartezeit"));
  // After the prefix 30 75 come length byte 03 with the code and length byte 09 with the name; the
  // last byte, 0E, is class 14.
  EXPECT_EQ(hex(PutBytes(za)), QStringLiteral("30 75 03 74 77 20 09 57 61 72 74 65 7A 65 69 74 0E"));

  tZAListe list(true);
  list.GetZA(0, 1)->Summe = 2;    // trg, class 1
  list.GetZA(0, 19)->Summe = 1;   // NZ, class 0
  list.GetZA(0, 3)->Summe = -1;   // not positive
  // Only kinds with a positive Summe count. false leaves out class 0, which drops NZ: 1 instead of
  // 2.
  EXPECT_EQ(list.CountUsedZA(0, false), 1);
  EXPECT_EQ(list.CountUsedZA(0, true), 2);
  EXPECT_EQ(list.CountUsedZA(1, true), 0);
}

TEST_F(ZAListe, ColourKeys) {
  tZAListe list(true);
  // The key is the group shifted left by 17 bits, ORed with the number, so group 1, number 5 is
  // 0x20005.
  EXPECT_EQ(tZAListe::GetColorKey(0, 5), 5);
  EXPECT_EQ(tZAListe::GetColorKey(1, 5), 0x20005);
  EXPECT_EQ(tZAListe::GetColorKey(2, 5), 0x40005);
  list.Farben->Add(std::make_unique<tColorAllocation>(0x20003, 0x0000FF, 0));
  // Allocation 0x20003 matches group 1, number 3 only, and not number 3 of group 0.
  ASSERT_NE(list.GetColor(1, 3), nullptr);
  EXPECT_EQ(list.GetColor(1, 3)->Color, 0x0000FFu);
  EXPECT_EQ(list.GetColor(0, 3), nullptr);
}

TEST_F(ZAListe, NoFilesGiveTheDefaultsSilently) {
  std::unique_ptr<tZAListe> list;
  // An empty folder gives the default list and no message.
  LoadZeitartenDateien(folder(), list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(0), 19);
  EXPECT_EQ(list->GetCount(1), 11);
  EXPECT_EQ(list->GetCount(2), 10);
  EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(ZAListe, FileRoundTripAndColours) {
  tZAListe own(false);
  own.AddZA(0, std::make_unique<tZA>(QStringLiteral("abc"), 4, QStringLiteral("Äußeres")));
  // Nineteen human kinds in all, so the fewer-than-19 message is not raised.
  for (int i = 0; i < 18; ++i) own.AddZA(0, std::make_unique<tZA>(QStringLiteral("x%1").arg(i), 5, QString()));
  own.AddZA(1, std::make_unique<tZA>(QStringLiteral("m"), 9, QStringLiteral("Maschine")));
  own.AddZA(2, std::make_unique<tZA>(QStringLiteral("w"), 10, QStringLiteral("Material")));
  {
    tTVFileStream s(folder() + QStringLiteral("zeitart.glo"), tTVFileStream::ModeCreate);
    own.Store(s);
    ASSERT_EQ(s.Status, 0);
  }
  {
    tColorAllocations colours;
    colours.Add(std::make_unique<tColorAllocation>(0x40001, 0x123456, 2));
    tTVFileStream s(folder() + QStringLiteral("Zeitarten.dca"), tTVFileStream::ModeCreate);
    // The header has to come before the colour collection. A file without it is rejected, as the
    // bad colour file test shows.
    s.WriteLongStrBytes(kColorAllocationsHeader);
    s.Put(&colours);
  }
  std::unique_ptr<tZAListe> list;
  LoadZeitartenDateien(folder(), list);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(TakeMessages().isEmpty());
  EXPECT_EQ(list->GetCount(0), 19);
  EXPECT_EQ(list->GetName(0, 1), QStringLiteral("Äußeres"));
  EXPECT_EQ(list->GetKlasse(0, 1), 4);
  // Group 1 is read from the file, with one kind instead of the 11 defaults.
  EXPECT_EQ(list->GetCount(1), 1);
  EXPECT_EQ(list->GetName(2, 1), QStringLiteral("Material"));
  ASSERT_NE(list->GetColor(2, 1), nullptr);
  EXPECT_EQ(list->GetColor(2, 1)->Color, 0x123456u);
}

TEST_F(ZAListe, FileWithOnlyTheHumanGroup) {
  // A file holding a single collection is read as group 0.
  tCollection human(10, 10);
  for (int i = 0; i < 12; ++i)
    human.Insert(std::unique_ptr<tStreamable>(std::make_unique<tZA>(QStringLiteral("h%1").arg(i), 4, QString())));
  {
    tTVFileStream s(folder() + QStringLiteral("zeitart.glo"), tTVFileStream::ModeCreate);
    human.Store(s);
  }
  std::unique_ptr<tZAListe> list;
  LoadZeitartenDateien(folder(), list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(0), 12);
  EXPECT_EQ(list->GetCode(0, 12), QStringLiteral("h11"));
  // The missing groups get their defaults.
  EXPECT_EQ(list->GetCount(1), 11);
  EXPECT_EQ(list->GetCount(2), 10);
  EXPECT_EQ(list->GetCode(2, 1), QStringLiteral("AEF"));
  // Fewer than 19 human kinds: one information box.
  const QStringList shown = TakeMessages();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0], GetLanguageText(281));
}

TEST_F(ZAListe, StoredGroupsKeepTheirLimitAndDelta) {
  // Each group as stored: count, limit, delta, then the kinds ("k" + number, name "n", class 4).
  auto group = [](const char* header, int count) {
    // A header is three 16-bit little-endian values: "0D 00 0D 00 01 00" is count 13, limit 13,
    // delta 1.
    QByteArray bytes = fromHex(header);
    for (int i = 0; i < count; ++i) {
      const QByteArray code = QByteArray("k") + QByteArray::number(i % 10);
      // "01 6E 04" is name length 1, the name "n", and class 4.
      bytes += fromHex("30 75") + char(code.size()) + code + fromHex("01 6E 04");
    }
    return bytes;
  };
  // Codes repeat from k0 to k9, so number 13 (i = 12) is "k2".
  const QByteArray file = group("0D 00 0D 00 01 00", 13) + group("01 00 01 00 00 00", 1) +
                          group("02 00 05 00 05 00", 2);
  WriteFile(folder() + QStringLiteral("zeitart.glo"), file);
  std::unique_ptr<tZAListe> list;
  LoadZeitartenDateien(folder(), list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(TakeMessages(), QStringList{GetLanguageText(281)}) << "fewer than 19 human kinds";
  const int limits[][2] = {{13, 1}, {1, 0}, {5, 5}};
  for (uint8_t g = 0; g < kZAGruppen; ++g) {
    EXPECT_EQ(list->Gruppe(g).Limit(), limits[g][0]) << int(g);
    EXPECT_EQ(list->Gruppe(g).Delta(), limits[g][1]) << int(g);
  }
  EXPECT_EQ(list->GetCode(0, 13), QStringLiteral("k2"));
  tTVMemoryStream s;
  list->Store(s);
  // Storing again reproduces the file byte for byte, so limit and delta survive the load.
  EXPECT_EQ(hex(s.Data()), hex(file));
}

TEST_F(ZAListe, DamagedListFileShowsTheStatus) {
  tZAListe own(true);
  tTVMemoryStream m;
  own.Store(m);
  // Cut inside the first group.
  WriteFile(folder() + QStringLiteral("zeitart.glo"), m.Data().left(40));
  std::unique_ptr<tZAListe> list;
  LoadZeitartenDateien(folder(), list);
  ASSERT_NE(list, nullptr);
  const QStringList shown = TakeMessages();
  ASSERT_GE(shown.size(), 1);
  // The stream status appears as "   -3" between texts 278 and 279.
  EXPECT_EQ(shown[0], GetLanguageText(278) + QStringLiteral("   -3") + GetLanguageText(279));
  // The groups the stream could not reach keep their defaults.
  EXPECT_EQ(list->GetCount(1), 11);
  EXPECT_EQ(list->GetCount(2), 10);
}

TEST_F(ZAListe, BadColourFileShowsItsMessageAndGivesEmptyColours) {
  // The file lacks the colour header.
  WriteFile(folder() + QStringLiteral("Zeitarten.dca"), QByteArray("kein Farbdatei-Inhalt"));
  std::unique_ptr<tZAListe> list;
  LoadZeitartenDateien(folder(), list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(0), 19);
  const QStringList shown = TakeMessages();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Fehler beim Laden der Zeitartenfarbzuweisungen.\r"))) << shown[0].toStdString();
  // More than the 48 characters of the heading, so some detail follows it.
  EXPECT_GT(shown[0].size(), 48);
  // The colours are empty but not null, and the kinds still have their defaults.
  ASSERT_NE(list->Farben, nullptr);
  EXPECT_EQ(list->Farben->Collection().Count(), 0);
}

TEST_F(ZAListe, EveryCutOfTheListFile) {
  const tZAListe own(true);
  tTVMemoryStream m;
  own.Store(m);
  const QByteArray whole = m.Data();
  // A cut after the human or the machine group is a valid shorter file.
  tTVMemoryStream g0, g1;
  own.Liste[0]->Store(g0);
  own.Liste[1]->Store(g1);
  // end0 and end1 are the sizes of group 0 alone and of groups 0 and 1 together. They are the only
  // cuts that form a complete shorter file.
  const int end0 = static_cast<int>(g0.Data().size());
  const int end1 = end0 + static_cast<int>(g1.Data().size());
  for (int n = 0; n < whole.size(); ++n) {
    WriteFile(folder() + QStringLiteral("zeitart.glo"), whole.left(n));
    std::unique_ptr<tZAListe> list;
    LoadZeitartenDateien(folder(), list);
    ASSERT_NE(list, nullptr) << n;
    const QStringList shown = TakeMessages();
    // Every other cut length, including an empty but existing file, reports the damage message.
    if (n == end0 || n == end1) {
      EXPECT_TRUE(shown.isEmpty()) << n;
      EXPECT_EQ(list->GetCount(0), 19);
    } else {
      ASSERT_FALSE(shown.isEmpty()) << n;
      EXPECT_EQ(shown[0], GetLanguageText(278) + QStringLiteral("   -3") + GetLanguageText(279)) << n;
    }
    // Whatever the cut, each group ends up non-empty, with an entry for every number from 1 to its
    // count.
    for (uint8_t g = 0; g < kZAGruppen; ++g) {
      EXPECT_GT(list->GetCount(g), 0) << n;
      for (int k = 1; k <= list->GetCount(g); ++k) EXPECT_NE(list->GetZA(g, k), nullptr) << n;
    }
  }
}
