// The time-kind analysis table: caption, rows and footer over a list of infos.
#include <gtest/gtest.h>

#include "base/settings/tedisplaysettings.h"
#include "evaluation/zainfoliste.h"
#include "partsupport.h"
#include "reports/zainfoparts.h"

namespace {

// Fixture with two infos inserted in order, V1 (Rüsten: 150, 60, 10) and V2 (Warten: 100, 40,
// 6.5), which the row and footer tests read back as formatted texts.
class ZAInfoParts : public partsupport::PartTest {
 protected:
  void SetUp() override {
    PartTest::SetUp();
    TeDisplaySettings().teeinheit = 0;  // HM: values print as they are
    liste.Insert(std::make_unique<tZAInfo>(QStringLiteral("V1"), QStringLiteral("Rüsten"), 150, 60, 10));
    liste.Insert(std::make_unique<tZAInfo>(QStringLiteral("V2"), QStringLiteral("Warten"), 100, 40, 6.5L));
  }
  void TearDown() override {
    // Puts teeinheit back to 2; the setting object outlives the test, so the 0 from SetUp would
    // otherwise reach later tests.
    TeDisplaySettings().teeinheit = 2;
    PartTest::TearDown();
  }
  tZAInfoliste liste;
};

TEST_F(ZAInfoParts, EmptyListPrintsOnlyNotOccurred) {
  tPartZAInfoCaption caption(doc.get(), QStringLiteral("Vsk - Verteilzeiten sachlich konstant"), true, 200, 0);
  EXPECT_EQ(caption.GetWidth(), 1900);
  EXPECT_EQ(caption.GetHeight(), 150);
  caption.Draw();
  EXPECT_EQ(log.Texts(), (QStringList{QStringLiteral("Vsk - Verteilzeiten sachlich konstant"),
                                      QStringLiteral("(nicht aufgetreten)")}));
  EXPECT_TRUE(log.Of(QStringLiteral("Rectangle")).empty());
}

TEST_F(ZAInfoParts, CaptionRowsAndFooterOnWidth1900) {
  // Leer is false, so the caption draws the column headings; the unit heading reads [HM] because
  // SetUp chose teeinheit 0.
  tPartZAInfoCaption caption(doc.get(), QStringLiteral("Vsk"), false, 0, 0);
  caption.Draw();
  EXPECT_EQ(log.Texts(), (QStringList{QStringLiteral("Vsk"), QStringLiteral("Code"), QStringLiteral("Bezeichnung"),
                                      QStringLiteral("[HM]"), QStringLiteral("%"), QStringLiteral("% AZ")}));
  // The text column runs from 200 to 1300.
  const auto* head = Text(QStringLiteral("Bezeichnung"));
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->Args[0], 200);
  EXPECT_EQ(head->Args[2], 1300);

  log.Clear();
  // Index 1 draws the first inserted info, V1, so row indices count from 1; index 3 lies past the
  // two infos.
  tPartZAInfo row(doc.get(), 1, &liste, 150, 0);
  EXPECT_EQ(row.GetHeight(), 50);
  row.Draw();
  const auto* text = Text(QStringLiteral("Rüsten"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Args[0], 200);
  EXPECT_EQ(text->Args[4], 210);
  // Values are right-aligned with two decimals: 150 becomes "  150.00", and 60 and 10 become "
  // 60.00" and " 10.00".
  EXPECT_NE(Text(QStringLiteral("  150.00")), nullptr);
  EXPECT_NE(Text(QStringLiteral(" 60.00")), nullptr);
  EXPECT_NE(Text(QStringLiteral(" 10.00")), nullptr);
  // An index outside the list draws nothing.
  log.Clear();
  tPartZAInfo(doc.get(), 3, &liste, 150, 0).Draw();
  EXPECT_TRUE(log.Texts().isEmpty());

  log.Clear();
  tPartZAInfoFooter footer(doc.get(), &liste, 250, 0);
  // For V1 and V2 the total is 150 + 100 = 250 and the % AZ sum is 10 + 6.5 = 16.5.
  footer.Draw();
  // "%" is always 100; "% AZ" is the rows' sum.
  EXPECT_EQ(log.Texts(), (QStringList{QStringLiteral("Summe"), QStringLiteral("  250.00"), QStringLiteral("100.00"),
                                      QStringLiteral(" 16.50")}));
}

}  // namespace
