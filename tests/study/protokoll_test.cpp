// The change protocol: stored layouts, print lines, columns, info texts and the
// per-work-place view.
#include <gtest/gtest.h>

#include <functional>

#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "base/text/stringroutines.h"
#include "common/testsupport.h"
#include "masterdata/zaliste.h"
#include "study/protokollitem.h"
#include "study/protokollliste.h"
#include "studysupport.h"

using testsupport::bytes;

namespace {

// Expected texts are built from the same language-text numbers as the code under test, so the
// checks hold for whichever language is loaded.
QString L(int nr) { return GetLanguageText(nr); }

// Each test gets a fresh TestAccess, and zaListe refers to that access's own list; access must
// stay declared before zaListe, because members initialise in declaration order.
class Protokoll : public ::testing::Test {
 protected:
  void SetUp() override {
    studysupport::PrepareOnce();
  }

  // Every stamped item gets the same date and time. The expectations show the time fields print as
  // hours 9 and minutes 5 (seconds 30 in the info text), so the last two fields are hours and
  // minutes.
  template <class T>
  static void Stamp(T& item) {
    item.Datum = tDatumRec{24, 12, 2026};
    item.Zeit = tUhrzeitRec{0, 30, 5, 9};
  }
  // Builds a record for work place 1 with the given kind and FZ (default 120), already stamped, so
  // its print line starts with kAnfang and its source ends in "120)".
  static std::unique_ptr<tProtokollItem> Item(uint8_t art, int32_t fz = 120) {
    auto p = std::make_unique<tProtokollItem>(uint16_t{1}, fz, art);
    Stamp(*p);
    return p;
  }

  studysupport::TestAccess access;
  tZAListe& zaListe = access.ownList;
};

// The date, the time and two spaces begin every stamped print line.
const QString kAnfang = QStringLiteral("24.12.2026 09:05  ");

TEST_F(Protokoll, PrintLinesByKind) {
  // Source column: the source text, then FZ 120 right-aligned, then ")".
  const QString quelle = L(1352) + QStringLiteral("   120)  ");
  struct Case {
    uint8_t art;
    std::function<void(tProtokollItem&)> fill;
    QString kindPart;
  };
  // For kind 6, a negative value prints as "1/" and its magnitude: -2.5 gives "1/  2.50". For kind
  // 16, a second value of -1 drops the after column. Kind 10 prints the item's FZ (120) as the
  // before value. For kind 4, byte 0 maps to one text and byte 1 to the other. Kind 14 pads its
  // description to 22 instead of 19. Kinds 7 and 8 print their description only.
  const std::vector<Case> cases = {
      {6, [](tProtokollItem& p) { p.SetSingle(0, -2.5f); p.SetSingle(4, 1.5f); },
       PadRightStr(L(1361), 19) + QStringLiteral("1/  2.50     1.50")},
      {6, [](tProtokollItem& p) { p.SetSingle(0, 3.25f); p.SetSingle(4, -4.0f); },
       PadRightStr(L(1361), 19) + QStringLiteral("    3.25 1/  4.00")},
      {16, [](tProtokollItem& p) { p.SetLong(0, 250); p.SetLong(4, -1); },
       QStringLiteral("Verbunden       EZ:     250")},
      {16, [](tProtokollItem& p) { p.SetLong(0, 250); p.SetLong(4, 75); },
       QStringLiteral("Verbunden       EZ:     250       75")},
      {17, [](tProtokollItem& p) { p.SetWord(0, 3); p.SetWord(2, 12); },
       QStringLiteral("AP geändert              3       12")},
      {0, [](tProtokollItem& p) { p.SetWord(0, 7); }, PadRightStr(L(1355), 19) + QStringLiteral("       1        7")},
      {3, [](tProtokollItem& p) { p.SetByte(0, 95); p.SetByte(1, 110); },
       PadRightStr(L(1358), 19) + QStringLiteral("      95      110")},
      {4, [](tProtokollItem& p) { p.SetByte(0, 0); p.SetByte(1, 1); },
       PadRightStr(L(1359), 19) + QStringLiteral("    ") + L(1354) + QStringLiteral("     ") + L(1353)},
      {5, [](tProtokollItem& p) { p.SetSingle(0, 1.0f); p.SetSingle(4, 2.5f); },
       PadRightStr(L(1360), 19) + QStringLiteral("    1.00     2.50")},
      {9, [](tProtokollItem& p) { p.SetLong(0, -5); p.SetLong(4, 40); },
       PadRightStr(L(1364), 19) + QStringLiteral("      -5       40")},
      {10, [](tProtokollItem& p) { p.SetLong(0, 130); }, PadRightStr(L(1365), 19) + QStringLiteral("     120      130")},
      {14, [](tProtokollItem& p) { p.SetByte(0, 1); p.SetByte(1, 3); },
       PadRightStr(L(1367), 22) + QStringLiteral("   UA       UE")},
      {15, [](tProtokollItem& p) { p.SetWord(0, 300); p.SetWord(2, 4); },
       PadRightStr(L(1366), 19) + QStringLiteral("   300        4")},
      {7, [](tProtokollItem&) {}, L(1362)},
      {8, [](tProtokollItem&) {}, L(1363)},
  };
  // A fresh item per case keeps values set by one case out of the next.
  for (const auto& c : cases) {
    auto p = Item(c.art);
    c.fill(*p);
    EXPECT_EQ(p->GetZeile(), kAnfang + quelle + c.kindPart) << "kind " << int(c.art);
  }
}

// GetSpalten splits an item into a description column, a before column and an after column.
TEST_F(Protokoll, ColumnsByKind) {
  struct Case {
    uint8_t art;
    std::function<void(tProtokollItem&)> fill;
    QString desc, before, after;
  };
  // The column forms differ from the print line: the kind-6 before column keeps a trailing space,
  // and kind 16 with -1 leaves the after column empty. Kind 7 uses another description text. Kind
  // 2 looks both bytes up as codes of group 0 in the fixture's list. Kind 11 right-aligns its
  // bytes to width three.
  const std::vector<Case> cases = {
      {6, [](tProtokollItem& p) { p.SetSingle(0, -2.5f); p.SetSingle(4, 1.5f); }, L(1361),
       QStringLiteral("1/  2.50 "), QStringLiteral("    1.50")},
      {16, [](tProtokollItem& p) { p.SetLong(0, 250); p.SetLong(4, -1); }, QStringLiteral("Verbunden"),
       QStringLiteral("     250"), QString()},
      {17, [](tProtokollItem& p) { p.SetWord(0, 3); p.SetWord(2, 12); }, QStringLiteral("AP geändert"),
       QStringLiteral("3"), QStringLiteral("12")},
      {7, [](tProtokollItem&) {}, L(1368), QString(), QString()},
      {2, [](tProtokollItem& p) { p.SetByte(0, 1); p.SetByte(1, 2); }, L(1357),
       zaListe.GetCode(0, 1), zaListe.GetCode(0, 2)},
      {11, [](tProtokollItem& p) { p.SetByte(0, 0); p.SetByte(1, 4); }, L(1366), QStringLiteral("  0"),
       QStringLiteral("  4")},
  };
  for (const auto& c : cases) {
    auto p = Item(c.art);
    c.fill(*p);
    // Fresh strings per case, so a column that is left unset cannot carry over a value from the
    // previous case.
    QString d, b, a;
    p->GetSpalten(d, b, a);
    EXPECT_EQ(d, c.desc) << "kind " << int(c.art);
    EXPECT_EQ(b, c.before) << "kind " << int(c.art);
    EXPECT_EQ(a, c.after) << "kind " << int(c.art);
  }
}

TEST_F(Protokoll, InfoStrings) {
  // FZ 345 shows up in the source as "MP (FZ=345)". Only byte 0 is set, so before reads "ja" and
  // the untouched byte 1 reads "nein".
  auto p = Item(4, 345);
  p->SetByte(0, 1);
  EXPECT_EQ(p->GetInfoStr(liDate), QStringLiteral("24.12.2026"));
  EXPECT_EQ(p->GetInfoStr(liTime), QStringLiteral("09:05:30"));
  EXPECT_EQ(p->GetInfoStr(liSource), QStringLiteral("MP (FZ=345)"));
  EXPECT_EQ(p->GetInfoStr(liDescription), L(1359));
  EXPECT_EQ(p->GetInfoStr(liValueBefore), QStringLiteral("ja"));
  EXPECT_EQ(p->GetInfoStr(liValueAfter), QStringLiteral("nein"));

  // Info texts carry no padding: -2.5 becomes "1/2.50".
  auto m = Item(6);
  m->SetSingle(0, -2.5f);
  m->SetSingle(4, 0.5f);
  EXPECT_EQ(m->GetInfoStr(liValueBefore), QStringLiteral("1/2.50"));
  EXPECT_EQ(m->GetInfoStr(liValueAfter), QStringLiteral("0.50"));
  EXPECT_EQ(Item(7)->GetInfoStr(liDescription), QStringLiteral("MP gelöscht"));

  // The source shows the old key as "(5.2)"; the description names the new key.
  tProtokollItemAA aa(1, 0, kProtokollArtAA, {5, 2, 1.0f, 1.0f}, {6, 0, 1.0f, 1.0f});
  EXPECT_EQ(aa.GetInfoStr(liSource), QStringLiteral("AA (5.2)"));
  EXPECT_EQ(aa.GetInfoStr(liDescription), QStringLiteral("AA-Nr. geändert in (6.0)"));

  // The first argument is the number shown in the source. Group 1 adds "(Maschine)" to the
  // description, while group 7 gives plain "Zeitart". The before value is the four-character code
  // of group 1.
  tProtokollItemSTD std1(17, 1, 2, 3);
  EXPECT_EQ(std1.GetInfoStr(liSource), QStringLiteral("AA-Text (17)"));
  EXPECT_EQ(std1.GetInfoStr(liDescription), QStringLiteral("Zeitart (Maschine)"));
  EXPECT_EQ(std1.GetInfoStr(liValueBefore), zaListe.GetCode4(1, 2));
  EXPECT_EQ(std1.GetInfoStr(liValueBefore).size(), 4);
  EXPECT_EQ(tProtokollItemSTD(1, 7, 1, 1).GetInfoStr(liDescription), QStringLiteral("Zeitart"));

  // A note has only its text: the text is its description and its whole print line, and its source
  // is empty.
  tProtokollItemInfo note(1, QStringLiteral("Hinweis"));
  EXPECT_EQ(note.GetInfoStr(liDescription), QStringLiteral("Hinweis"));
  EXPECT_EQ(note.GetInfoStr(liSource), QString());
  EXPECT_EQ(note.GetZeile(), QStringLiteral("Hinweis"));

  // Every item class rejects info option 6 with the same developer exception and message.
  for (const tProtokollItemBase* item : std::initializer_list<const tProtokollItemBase*>{p.get(), &aa, &std1, &note}) {
    try {
      item->GetInfoStr(6);
      FAIL() << "no exception";
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Ungültige Infotextoption \"6\"."));
    }
  }
}

TEST_F(Protokoll, SectionAndSequenceTextLines) {
  // Old and new keys print as number/remark, right-aligned to widths five and four.
  tProtokollItemAA aa(1, 0, kProtokollArtAA, {5, 2, 1.0f, 1.0f}, {16, 3, 1.0f, 1.0f});
  Stamp(aa);
  EXPECT_EQ(aa.GetZeile(), kAnfang + L(1370) + QStringLiteral("    5/   2)  ") + L(1369) +
                               QStringLiteral("   16/   3)"));

  // A machine-group change prints the machine group's codes.
  int k = 1;
  while (zaListe.GetCode(1, k) == zaListe.GetCode(0, k)) ++k;
  // k is the first code whose group-1 text differs from its group-0 text, so a line wrongly built
  // from group 0 would fail here.
  tProtokollItemSTD std1(17, 1, k, 3);
  Stamp(std1);
  // In the print line the before code is nine wide followed by a space, and the after code is
  // eight wide; in the before column of GetSpalten it is eight wide.
  EXPECT_EQ(std1.GetZeile(), kAnfang + L(1371) + QStringLiteral("   17)  ") +
                                 PadRightStr(L(1357) + L(1373), 19) +
                                 AlignRightStr(zaListe.GetCode(1, k), u' ', 9) + u' ' +
                                 AlignRightStr(zaListe.GetCode(1, 3), u' ', 8));
  QString d, b, a;
  std1.GetSpalten(d, b, a);
  EXPECT_EQ(d, L(1357) + L(1373));
  EXPECT_EQ(b, AlignRightStr(zaListe.GetCode(1, k), u' ', 8));
}

TEST_F(Protokoll, StoredLayouts) {
  // An FZ with four distinct bytes makes the byte order visible: it is stored as 4, 3, 2, 1.
  auto p = Item(5, 0x01020304);
  p->SetSingle(0, 1.0f);
  p->SetSingle(4, 2.0f);
  tTVMemoryStream s;
  s.Put(p.get());
  // After the first two bytes come work place 1 as u16, then FZ, day 24, month 12, year 2026 as
  // 0xEA 0x07, the four time bytes and kind 5. The floats 1.0 and 2.0 follow, little-endian.
  EXPECT_EQ(s.Data(), bytes({0x12, 0x52, 1, 0, 4, 3, 2, 1, 24, 12, 0xEA, 0x07, 0, 30, 5, 9, 5,
                             0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}));

  tProtokollItemSTD std1(0x0102, 1, 2, 3);
  Stamp(std1);
  std1.APlatzNr = 4;
  // Nr 0x0102 is stored little-endian as 2, 1, followed by the three one-byte arguments 1, 2, 3.
  EXPECT_EQ(studysupport::StoreBytes(std1),
            bytes({4, 0, 0, 0, 0, 0, 24, 12, 0xEA, 0x07, 0, 30, 5, 9, 2, 1, 1, 2, 3}));

  tTaluProtokollListe liste;
  auto aa = std::make_unique<tProtokollItemAA>(1, 10, kProtokollArtAA, tAAKey{5, 2, 1.0f, 2.0f},
                                               tAAKey{6, 0, 1.0f, 1.0f});
  Stamp(*aa);
  // The AA item carries its own sub-protocol, which must survive the round trip nested inside it.
  aa->SubProtokoll->Add(Item(3));
  liste.Add(std::move(aa));
  liste.Add(std::make_unique<tProtokollItemSTD>(std1));
  tTVMemoryStream ls;
  ls.Put(&liste);
  // Rewinds, because Put left the position at the end of the data.
  ls.SetPosition(0);
  auto back = ls.GetAs<tTaluProtokollListe>();
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Count(), 2);
  auto* aaBack = dynamic_cast<tProtokollItemAA*>(back->GetEintrag(0));
  ASSERT_TRUE(aaBack);
  EXPECT_EQ(aaBack->AltKey.BemerkungNr, 2);
  EXPECT_EQ(aaBack->AltKey.AK, 2.0f);
  EXPECT_EQ(aaBack->NeuKey.AANr, 6);
  ASSERT_EQ(aaBack->GetSubProtokoll()->Count(), 1);
  EXPECT_EQ(dynamic_cast<tProtokollItem*>(aaBack->GetSubProtokoll()->GetEintrag(0))->Art, 3);
  auto* stdBack = dynamic_cast<tProtokollItemSTD*>(back->GetEintrag(1));
  ASSERT_TRUE(stdBack);
  EXPECT_EQ(stdBack->Nr, 0x0102);
  EXPECT_EQ(stdBack->NeuZeitart, 3);
  // A status of 0 means the list read without error.
  EXPECT_EQ(ls.GetStatus(), 0);
  // Stored again, the same bytes.
  tTVMemoryStream again;
  again.Put(back.get());
  // Storing the loaded list again yields identical bytes, so loading keeps everything that storing
  // writes.
  EXPECT_EQ(again.Data(), ls.Data());
}

TEST_F(Protokoll, OldRecordsAreConverted) {
  // Collection header, then a kind-5 record (u16 values 3 and 7) and a kind-2 record.
  tTVMemoryStream s;
  // Each record is: u16 work place, i32 FZ, day, month, u16 year (0x07D0 for 2000), four time
  // bytes, a kind byte and eight payload bytes.
  s.SetData(bytes({2, 0, 10, 0, 5, 0,
                   1, 0, 100, 0, 0, 0, 1, 2, 0xD0, 0x07, 0, 0, 8, 7, 5, 3, 0, 7, 0, 0, 0, 0, 0,
                   2, 0, 50, 0, 0, 0, 1, 2, 0xD0, 0x07, 0, 0, 8, 7, 2, 15, 16, 9, 9, 9, 9, 9, 9}));
  tProtokollListeAlt alt;
  alt.Load(s);
  ASSERT_EQ(s.GetStatus(), 0);
  ASSERT_EQ(alt.Records.size(), 2u);
  // The mapping turns 15 into 3 and 16 into 8 and leaves every other value alone. The checks below
  // show it reaches the kind-2 bytes, while byte 7 (9) stays unchanged.
  alt.ConvertZeitartenAlt([](uint8_t v) -> uint8_t { return v == 15 ? 3 : v == 16 ? 8 : v; });
  auto liste = alt.CreateTaluProtokollListe();
  ASSERT_EQ(liste->Count(), 2);
  auto* k5 = dynamic_cast<tProtokollItem*>(liste->GetEintrag(0));
  EXPECT_EQ(k5->APlatzNr, 1);
  EXPECT_EQ(k5->FZ, 100);
  EXPECT_EQ(k5->Datum, (tDatumRec{1, 2, 2000}));
  EXPECT_EQ(k5->Zeit, (tUhrzeitRec{0, 0, 8, 7}));
  // The kind-5 u16 values come back as floats.
  EXPECT_EQ(k5->GetSingle(0), 3.0f);
  EXPECT_EQ(k5->GetSingle(4), 7.0f);
  auto* k2 = dynamic_cast<tProtokollItem*>(liste->GetEintrag(1));
  EXPECT_EQ(k2->Art, 2);
  EXPECT_EQ(k2->GetByte(0), 3);
  EXPECT_EQ(k2->GetByte(1), 8);
  EXPECT_EQ(k2->GetByte(7), 9);

  // A record cut off sets the read error and is dropped.
  tTVMemoryStream cut;
  // The header announces one record, but the data stops three bytes into it.
  cut.SetData(bytes({1, 0, 10, 0, 5, 0, 1, 0, 100}));
  alt.Load(cut);
  EXPECT_NE(cut.GetStatus(), 0);
  // The records from the earlier load are gone as well, so Load does not append to old content.
  EXPECT_TRUE(alt.Records.empty());
}

TEST_F(Protokoll, PerWorkPlaceView) {
  tTaluProtokollListe liste;
  // The list holds, in order: item at work place 1, item at work place 2, text change of group 0,
  // and text change of group 1.
  liste.Add(Item(3));  // work place 1
  auto other = Item(3);
  other->APlatzNr = 2;
  liste.Add(std::move(other));
  liste.Add(std::make_unique<tProtokollItemSTD>(4, 0, 1, 2));
  liste.Add(std::make_unique<tProtokollItemSTD>(5, 1, 1, 2));

  // A machine work place sees the group-1 text changes only.
  auto machine = BuildAPProtokollListe(&liste, 1, 1, false, 0);
  // Work place 1 in group 1 gets entry 0 and entry 3, as the same pointers and not as copies.
  ASSERT_EQ(machine->Count(), 2);
  EXPECT_EQ(machine->GetEintrag(0), liste.GetEintrag(0));
  EXPECT_EQ(machine->GetEintrag(1), liste.GetEintrag(3));

  // Here the view holds three entries, and the last is a note line built from two texts.
  auto allByHand = BuildAPProtokollListe(&liste, 1, 0, true, 5);
  ASSERT_EQ(allByHand->Count(), 3);
  EXPECT_EQ(allByHand->GetEintrag(2)->GetZeile(), L(1343) + L(1344));

  // Work place 9 has no entries, so the view holds only a note line.
  auto none = BuildAPProtokollListe(&liste, 9, 2, false, 0);
  ASSERT_EQ(none->Count(), 1);
  EXPECT_EQ(none->GetEintrag(0)->GetZeile(), L(1345) + u' ' + L(1346));

  // Work place 2 gets its own entry plus a trailing note.
  auto oneTrailing = BuildAPProtokollListe(&liste, 2, 2, false, 1);
  ASSERT_EQ(oneTrailing->Count(), 2);
  EXPECT_EQ(oneTrailing->GetEintrag(1)->GetZeile(), L(1347));

  // Even without a list, the view holds two lines; the count 3 is written into the note.
  auto threeTrailing = BuildAPProtokollListe(nullptr, 2, 2, false, 3);
  ASSERT_EQ(threeTrailing->Count(), 2);
  EXPECT_EQ(threeTrailing->GetEintrag(1)->GetZeile(), L(1009) + QStringLiteral(" 3") + L(1348));

  // The view owns only its note lines: the study's entries outlive it.
  threeTrailing.reset();
  // The study's list still holds all four entries.
  EXPECT_EQ(liste.Count(), 4);
}

TEST_F(Protokoll, ConnectProtocolRoundTrip) {
  tVerbindenProtokollListe liste;
  auto item = std::make_unique<tVerbindenProtokollItem>();
  item->Wert1 = 1;
  item->Wert2 = 2;
  item->Text1 = QStringLiteral("a");
  item->Byte1 = 3;
  item->Wort1 = 4;
  item->Wort2 = 5;
  item->Wort3 = 6;
  item->Text3 = QStringLiteral("zz");
  // Insert takes ownership as a plain tStreamable.
  liste.Insert(std::unique_ptr<tStreamable>(item.release()));
  const QByteArray data = studysupport::StoreBytes(liste);
  // Numbers are little-endian; each string is a length byte followed by its characters: "a" as 1,
  // 'a' and "zz" as 2, 'z', 'z'.
  EXPECT_EQ(data, bytes({1, 0, 10, 0, 10, 0, 0x22, 0x52, 1, 0, 0, 0, 2, 0, 0, 0, 1, 'a', 3, 4, 0, 0,
                         5, 0, 6, 0, 2, 'z', 'z'}));
}

}  // namespace
