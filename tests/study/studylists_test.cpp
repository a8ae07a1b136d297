// The small lists of a study: measuring-point numbers, cycle definitions, additional times
// and remarks.
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "study/aabemerkungen.h"
#include "study/mpnrliste.h"
#include "study/zuszeiten.h"
#include "study/zyklusdefinition.h"
#include "studysupport.h"

using testsupport::bytes;

namespace {

// Reads the numbers by 1-based position up to GetAnzahl, which counts numbers and not items.
std::vector<int> Numbers(const tMPNrListe& l) {
  std::vector<int> v;
  for (int i = 1; i <= l.GetAnzahl(); ++i) v.push_back(l.GetNr(i));
  return v;
}

TEST(MPNrListe, PacksTwoNumbersPerItem) {
  studysupport::PrepareOnce();
  tMPNrListe l;
  for (uint16_t n : {4, 9, 12}) l.Add(n);
  // Three numbers take two items because each item packs two, and positions 0 and 4 read as 0.
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l.GetAnzahl(), 3);
  EXPECT_EQ(l.GetHiWord(1), 0);
  EXPECT_EQ(l.GetNr(0), 0);
  EXPECT_EQ(l.GetNr(4), 0);

  // A number below all others moves every entry up by one.
  l.Add(2);
  EXPECT_EQ(Numbers(l), (std::vector<int>{2, 4, 9, 12}));
  EXPECT_EQ(l.Count(), 2);
  // A number that is already held changes nothing, and 10 is placed in order between 9 and 12.
  l.Add(9);  // already there
  l.Add(10);
  EXPECT_EQ(Numbers(l), (std::vector<int>{2, 4, 9, 10, 12}));

  // Find sets pos to a hit's 1-based position, or to the place the number would take: 1 below all
  // numbers, 6 past the five held.
  int pos = 0;
  EXPECT_TRUE(l.Find(9, pos));
  EXPECT_EQ(pos, 3);
  EXPECT_FALSE(l.Find(1, pos));
  EXPECT_EQ(pos, 1);
  EXPECT_FALSE(l.Find(99, pos));
  EXPECT_EQ(pos, 6);

  // Stored as the item collection: count, limit, delta, then the packed items.
  tMPNrListe three;
  // Three numbers give two items; the expected bytes are count 2, limit 10 and delta 10, then the
  // items.
  for (uint16_t n : {1, 2, 0x0103}) three.Add(n);
  EXPECT_EQ(studysupport::StoreBytes(three),
            bytes({2, 0, 10, 0, 10, 0, 1, 0, 2, 0, 3, 1, 0, 0}));
}

TEST(ZyklusDefinition, RangesNameAndUseCount) {
  studysupport::PrepareOnce();
  tZyklusDefinition d(5, QStringLiteral("Z1"), 5);
  d.AddBereich(1, 3);
  d.AddBereich(5, 5);
  EXPECT_EQ(d.GetVon(0), 1);
  EXPECT_EQ(d.GetBis(0), 3);
  EXPECT_EQ(d.GetVon(1), 5);
  // Indexes outside the ranges both read as 1 in the two cases checked.
  EXPECT_EQ(d.GetVon(2), 1);
  EXPECT_EQ(d.GetBis(-1), 1);
  d.DecUseCount();
  EXPECT_EQ(d.GetUseCount(), 0);
  // The count is raised before Put, yet the loaded copy reads 0, so the use count does not come
  // back from the stream.
  d.IncUseCount();

  tTVMemoryStream s;
  s.Put(&d);
  EXPECT_EQ(s.Data(), bytes({0x2E, 0x4E, 2, 0, 5, 0, 5, 0, 1, 0, 3, 0, 5, 0, 5, 0, 2, 'Z', '1'}));
  // Rewinds so the same bytes are read back as a new object.
  s.SetPosition(0);
  auto back = s.GetAs<tZyklusDefinition>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetName(), QStringLiteral("Z1"));
  EXPECT_EQ(back->GetBis(0), 3);
  EXPECT_EQ(back->GetUseCount(), 0);
}

TEST(ZusZeiten, TrimsAndSums) {
  studysupport::PrepareOnce();
  // Blanks and middle dots at either end of both texts are trimmed away.
  tZusZeiten z(QStringLiteral("\u00B7R\u00FCsten "), 12.5f, QStringLiteral("  Wege\u00B7\u00B7"));
  EXPECT_EQ(z.GetText1(), QStringLiteral("R\u00FCsten"));
  EXPECT_EQ(z.GetText2(), QStringLiteral("Wege"));
  tTVMemoryStream s;
  s.Put(&z);
  // Each text is stored as a length byte and then one byte per character, so the umlaut takes a
  // single byte.
  EXPECT_EQ(s.Data(), bytes({0x0A, 0x52, 6, 'R', 0x81, 's', 't', 'e', 'n', 4, 'W', 'e', 'g', 'e', 0, 0,
                             0x48, 0x41}));

  tZusZeitenListe l;
  EXPECT_EQ(l.GetSumme(), 0.0f);
  l.Insert(std::make_unique<tZusZeiten>(QStringLiteral("a"), 1.5f, QString()));
  l.Insert(std::make_unique<tZusZeiten>(QStringLiteral("b"), 2.0f, QString()));
  EXPECT_EQ(l.GetSumme(), 3.5f);
  EXPECT_EQ(l.GetZusZeit(2)->GetText1(), QStringLiteral("b"));
  // Positions are 1-based, and 0 or a position past the end gives nullptr.
  EXPECT_EQ(l.GetZusZeit(0), nullptr);
  EXPECT_EQ(l.GetZusZeit(3), nullptr);
}

TEST(AABemerkungen, ByNumber) {
  tAABemerkungen b;
  b.Insert(QStringLiteral("erste"));
  b.Insert(QStringLiteral("zweite"));
  // Remarks are also found by 1-based number, and numbers out of range give an empty string.
  EXPECT_EQ(b.GetBemerkung(2), QStringLiteral("zweite"));
  EXPECT_EQ(b.GetBemerkung(0), QString());
  EXPECT_EQ(b.GetBemerkung(3), QString());
}

}  // namespace
