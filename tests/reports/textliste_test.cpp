// The sequence-text list: the width check of its pages, the description column, the nil checks
// and the height of a row.
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "partsupport.h"
#include "reports/textliste.h"
#include "study/ablauftext.h"

namespace {

class Textliste : public partsupport::PartTest {
 protected:
  void Breite(double paper) {
    doc->Recorder->EndTestPage();
    doc.reset();
    printer = std::make_unique<tExtendedPrinter>(
        std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(paper, 2970), 100, 100, 100, 100));
    SetApplicationPrinter(printer.get());
    doc = MakePrinting<partsupport::Doc>();
    doc->Recorder->StartTestPage();
  }
};

TEST_F(Textliste, PageWidthAndDescriptionColumn) {
  Breite(1409);
  ASSERT_EQ(printer->GetClientWidth(), 1209);
  try {
    tPageTextliste page(doc.get(), false, 1);
    FAIL() << "no exception";
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Die Seitenbreite ist nicht ausreichend (Textliste)."));
    EXPECT_TRUE(QString(e.what()).contains(QStringLiteral("tPageTextListeEx.Create")) ||
                e.Message().size() > 0);
  }
  Breite(1410);
  tPageTextliste page(doc.get(), false, 1);
  EXPECT_EQ(page.BeschreibungBreite, 100);
  EXPECT_EQ(page.PartsBottom, 350);
}

TEST_F(Textliste, NilChecksAndRowHeights) {
  tPageTextliste page(doc.get(), false, 1);
  tEFGCodes efg;
  tAblauftext text(3, QStringLiteral("K3"), QStringLiteral("Schrauben"), 0, efg, 1, 1, 1, true);
  text.WertWort = 2;
  text.Wert = 1.5f;
  struct Fall {
    tPageTextliste* page;
    const tAblauftext* text;
    const char* message;
  };
  for (const Fall& f : {Fall{nullptr, &text, "Ungültige Druckseiteninstanz."},
                        Fall{&page, nullptr, "Ungültige Ablauftextinstanz."}}) {
    try {
      tPartTextliste part(f.page, 1, false, f.text);
      ADD_FAILURE() << f.message;
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(f.message));
    }
  }
  std::unique_ptr<tPrintingPart> erste = std::make_unique<tPartTextliste>(&page, 1, true, &text);
  EXPECT_EQ(erste->GetHeight(), 120);
  EXPECT_EQ(erste->Y, 350);
  ASSERT_TRUE(page.AddPart(erste, true));
  std::unique_ptr<tPrintingPart> zweite = std::make_unique<tPartTextliste>(&page, 2, false, &text);
  EXPECT_EQ(zweite->GetHeight(), 60);
  EXPECT_EQ(zweite->Y, 470);
  ASSERT_TRUE(page.AddPart(zweite, true));
  log.Calls.clear();
  page.Parts.back()->Draw();
  EXPECT_NE(Text(QStringLiteral("Schrauben")), nullptr);
  EXPECT_NE(Text(QStringLiteral("2")), nullptr);
  EXPECT_NE(Text(QStringLiteral("1.50")), nullptr) << log.Texts().join(QStringLiteral("|")).toStdString();
}

}  // namespace
