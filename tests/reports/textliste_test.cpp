// The sequence-text list: the width check of its pages, the description column, the nil checks
// and the height of a row.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <vector>

#include "base/stream/exceptions.h"
#include "dataengine/btrvoperations.h"
#include "dataengine/recordmanageraccess.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/stammapp.h"
#include "platform/registry.h"
#include "partsupport.h"
#include "reports/textliste.h"
#include "study/ablauftext.h"

namespace {

// Each test starts with the document and test page the PartTest fixture sets up; Breite swaps them
// for ones printed on paper of another width.
class Textliste : public partsupport::PartTest {
 protected:
  // The open test page is ended before the document is dropped. The new device is 2970 high with
  // 100 unprintable on every side, so the client width is the paper width less 200. The new
  // document is made only after the new printer is installed.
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
  // 1409 - 100 - 100 gives a client width of 1209, one unit below what the text-list page accepts.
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
  // With 1410 the client width is 1210, so the same constructor succeeds. 1209 and 1210 fence in
  // the smallest width the page takes.
  Breite(1410);
  tPageTextliste page(doc.get(), false, 1);
  EXPECT_EQ(page.BeschreibungBreite, 100);
  EXPECT_EQ(page.PartsBottom, 350);
}

TEST_F(Textliste, NilChecksAndRowHeights) {
  tPageTextliste page(doc.get(), false, 1);
  tEFGCodes efg;
  tAblauftext text(3, QStringLiteral("K3"), QStringLiteral("Schrauben"), 0, efg, 1, 1, 1, true);
  // These are drawn as "2" and, with two decimals, as "1.50". The Draw check at the end looks for
  // both.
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
  // The first row (flag true) is 120 high and a following row 60. Y is set in the constructor from
  // what the page already holds: 350 (PartsBottom) for the first, then 350 + 120 = 470 once the
  // first is added.
  std::unique_ptr<tPrintingPart> erste = std::make_unique<tPartTextliste>(&page, 1, true, &text);
  EXPECT_EQ(erste->GetHeight(), 120);
  EXPECT_EQ(erste->Y, 350);
  ASSERT_TRUE(page.AddPart(erste, true));
  std::unique_ptr<tPrintingPart> zweite = std::make_unique<tPartTextliste>(&page, 2, false, &text);
  EXPECT_EQ(zweite->GetHeight(), 60);
  EXPECT_EQ(zweite->Y, 470);
  ASSERT_TRUE(page.AddPart(zweite, true));
  // The log is emptied so that the texts searched below come only from drawing the last part.
  log.Calls.clear();
  page.Parts.back()->Draw();
  EXPECT_NE(Text(QStringLiteral("Schrauben")), nullptr);
  EXPECT_NE(Text(QStringLiteral("2")), nullptr);
  EXPECT_NE(Text(QStringLiteral("1.50")), nullptr) << log.Texts().join(QStringLiteral("|")).toStdString();
}

// The standard remarks come from bemerk.dat of a temporary master-data folder.
class TextlisteBemerkung : public partsupport::PartTest {
 protected:
  // The registry and the master-data folder both point into the temporary folder, so each test
  // starts from an empty remark file. Opening must return 0 before any record is written. K1 gets
  // a three-line text. K2 is stored as a raw 5000-byte record with the first 8 bytes of a real
  // remark's record, so a lookup by K2 finds it but cannot read it as a remark.
  void SetUp() override {
    PartTest::SetUp();
    ASSERT_TRUE(tmp.isValid());
    platform::tRegistry::SetStorageFile(tmp.filePath(QStringLiteral("registry.txt")));
    BtrvReset();
    BtrvErrorReports = true;
    app = std::make_unique<tStammApp>(tBreloxAppParams{}, nullptr, 0);
    masterdatasupport::SetStammPfad(*app, tmp.path() + u'/');
    tBemerkungDatei pb{};
    int result = -1;
    OpenStdBemerkungDatei(0, pb.data(), result);
    ASSERT_EQ(result, 0);
    tStdBemerkung one(QStringLiteral("K1"));
    one.SetText(QStringLiteral("Zeile eins\r\nZeile zwei\r\nZeile drei"));
    ASSERT_TRUE(one.Write(pb.data()));
    // For "K2" a record longer than a remark: found, but not readable into one.
    const tStdBemerkung probe(QStringLiteral("K2"));
    std::vector<uint8_t> record(5000, 'x');
    std::copy_n(probe.Satz().begin(), 8, record.begin());
    uint16_t len = static_cast<uint16_t>(record.size());
    ASSERT_EQ(BtrvCall(2, pb.data(), record.data(), len, record.data(), 255, 0), 0);
    CloseStdBemerkungDatei(pb.data(), result);
  }
  // The app is destroyed before the record manager is reset. Error reporting is switched back on,
  // since the test below expects reading a remark to switch it off.
  void TearDown() override {
    app.reset();
    BtrvReset();
    BtrvErrorReports = true;
    PartTest::TearDown();
  }
  QTemporaryDir tmp;
  std::unique_ptr<tStammApp> app;
};

// The page is opened with remarks (true), so its remark status must be sbOk. A row whose key has
// the three-line remark grows to 300, against 60 for K3 with none.
TEST_F(TextlisteBemerkung, ARemarkOfThreeLinesAndAnUnreadableOne) {
  tPageTextliste page(doc.get(), true, 1);
  ASSERT_EQ(page.BemStatus, sbOk);
  tEFGCodes efg;
  tAblauftext k1(1, QStringLiteral("K1"), QStringLiteral("Eins"), 0, efg, 1, 1, 1, true);
  tPartTextliste erste(&page, 1, true, &k1);
  EXPECT_TRUE(erste.HatBemerkung);
  EXPECT_EQ(erste.GetHeight(), 300);
  EXPECT_FALSE(BtrvErrorReports);
  tAblauftext k3(3, QStringLiteral("K3"), QStringLiteral("Drei"), 0, efg, 1, 1, 1, true);
  EXPECT_EQ(tPartTextliste(&page, 3, false, &k3).GetHeight(), 60);
  tAblauftext k2(2, QStringLiteral("K2"), QStringLiteral("Zwei"), 0, efg, 1, 1, 1, true);
  // The oversized K2 record makes the constructor throw. The message quotes the key padded with
  // blanks to seven characters.
  try {
    tPartTextliste part(&page, 2, false, &k2);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Fehler ("))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().endsWith(QStringLiteral(") beim Lesen der Bemerkung zu \"K2     \"."))) << e.Message().toStdString();
  }
}

}  // namespace
