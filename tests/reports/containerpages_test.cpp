// Pages that carry parts: headings, subheadings and the parts in insertion order; the start and
// end times page with its rows per page, columns and the entries of a page.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <vector>

#include "base/lang/languagetexts.h"
#include "partsupport.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/printingcontainer.h"
#include "reports/containerpages.h"
#include "study/agendaitem.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "reports/zainfoparts.h"
#include "samplestudies.h"
#include "study/aalistsettings.h"
#include "study/zeitstudie.h"
#include "evaluation/zainfoliste.h"

namespace {

using partsupport::PartTest;

// Tests the report pages that hold parts. Each page sets the document's heading and a subheading
// built from the study's current work place, then draws its parts in insertion order. The start
// and end times page derives its rows per page and column spans from sizes and lists one page's
// slice of the study's periods, checked through the fixture's drawing log. The last test prints
// one page of every kind through a print container onto a PDF file and counts its pages.
std::unique_ptr<tZeitstudie> MitPerioden(int n) {
  auto z = std::make_unique<tZeitstudie>(true);
  for (int i = 0; i < n; ++i) {
    // Day and month cycle so each index gets its own date for the first 336 entries; for i = 46
    // this gives day 19, month 2, the "19.02.2024" that datum(46) formats.
    const tDatumRec d{static_cast<uint8_t>(i % 28 + 1), static_cast<uint8_t>(i / 28 % 12 + 1), 2024};
    auto p = std::make_unique<tAgendaItem>(d, tUhrzeitRec{0, 0, 0, 8});
    p->SetEnde(d, tUhrzeitRec{0, 0, 30, 9});
    z->GetPerioden().Insert(std::move(p));
  }
  return z;
}

// A part that notes when it is drawn.
template <class Base>
class Notiz : public Base {
 public:
  template <class... A>
  Notiz(std::vector<int>* log, int id, A&&... a) : Base(std::forward<A>(a)...), log_(log), id_(id) {}
  // A fixed height of 50 lets the page place parts without measuring text, and Draw only records
  // its id, so the log shows the drawing order.
  int32_t GetHeight() override { return 50; }
  void Draw() override { log_->push_back(id_); }

 private:
  std::vector<int>* log_;
  int id_;
};

class ContainerPages : public PartTest {};

TEST_F(ContainerPages, HeadingsSubheadingsAndPartsInInsertionOrder) {
  auto z = std::make_unique<tZeitstudie>(true);
  tAPlatz* ap = z->AddAPlatz(7, 0, 0, QStringLiteral("Montage"));
  ASSERT_NE(ap, nullptr);
  z->SetAktAPlatz(ap);
  const QString sub = GetLanguageText(1771) + QStringLiteral(" 7: Montage");
  std::vector<int> order;
  {
    TPageAbschnitte page(doc.get(), 1, z.get());
    // Ids are inserted as 3, 1, 2 so that drawing in sorted order would fail the check below.
    for (int id : {3, 1, 2}) page.Insert(std::make_unique<Notiz<TPart>>(&order, id, 0, doc.get(), 1, z.get()));
    page.Draw();
    EXPECT_EQ(doc->Caption, GetLanguageText(1666));
    EXPECT_EQ(doc->SubCaption, sub);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
  }
  order.clear();
  {
    TPageAAListe page(doc.get(), 2, z.get());
    for (int id : {2, 1}) page.Insert(std::make_unique<Notiz<TAAListPart>>(&order, id, 0, 2, doc.get(), nullptr, z.get()));
    page.Draw();
    EXPECT_EQ(doc->Caption, GetLanguageText(1794));
    EXPECT_EQ(doc->SubCaption, sub);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
  }
  {
    tPageVZAnalyse page(doc.get(), 3, z.get());
    page.Draw();
    EXPECT_EQ(doc->Caption, QStringLiteral("Zeitart-Analyse"));
    EXPECT_EQ(doc->SubCaption, sub);
  }
  // Without a current work place the subheading is cleared.
  z->SetAktAPlatz(nullptr);
  TPageAbschnitte page(doc.get(), 4, z.get());
  // The subheading is preset to a non-empty value so the check proves Draw clears it rather than
  // leaving it untouched.
  doc->SubCaption = QStringLiteral("alt");
  page.Draw();
  EXPECT_EQ(doc->SubCaption, QString());
  EXPECT_NE(Text(GetLanguageText(1666)), nullptr);
}

TEST_F(ContainerPages, StartEndTimesGeometry) {
  EXPECT_EQ(TPageStartEndTime::RowsPerPage(2770), 46);
  const auto c = TPageStartEndTime::Columns(1840);
  const std::vector<std::pair<int32_t, int32_t>> erwartet = {{266, 516}, {536, 786}, {1052, 1302}, {1322, 1572}};
  EXPECT_EQ(c, erwartet);
}

TEST_F(ContainerPages, StartEndTimesSecondPageListsEntries46To91) {
  auto z = MitPerioden(100);
  // Page 2 of 5 with 46 rows per page must start at entry 46 and end at entry 91.
  TPageStartEndTime page(doc.get(), 2, 5, z.get());
  page.Draw();
  EXPECT_EQ(doc->Caption, GetLanguageText(1664));
  EXPECT_EQ(doc->SubCaption, QString());
  // Entry 46 (0-based) is the first row at 460, entry 91 the last; 45 and 92 are not there.
  auto datum = [](int i) {
    return QStringLiteral("%1.%2.2024").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i / 28 % 12 + 1, 2, 10, QLatin1Char('0'));
  };
  const auto spalten = TPageStartEndTime::Columns(1900);
  std::vector<int> ys;
  for (const auto& call : log.Calls)
    if (call.Op == u"TextRect" && call.Args[0] == spalten[0].first) ys.push_back(call.Args[5]);
  // One heading call plus 46 rows makes 47.
  ASSERT_EQ(ys.size(), 47u);  // head and 46 rows
  EXPECT_EQ(std::abs(ys[0]), 360);
  EXPECT_EQ(std::abs(ys[1]), 460);
  // The last row lies 45 steps of 50 below the first: 460 + 2250 = 2710.
  EXPECT_EQ(std::abs(ys.back()), 460 + 45 * 50);
  int k = 0;
  for (const auto& call : log.Calls)
    if (call.Op == u"TextRect" && call.Args[0] == spalten[0].first && k++ == 1) {
      EXPECT_EQ(call.Text, datum(46));
    }
  const auto* kopf = Text(GetLanguageText(1795));
  ASSERT_NE(kopf, nullptr);
  EXPECT_EQ(kopf->FontStyle, int(platform::fsBold));
  // The bold heading starts one unit to the right of the first column's left edge.
  EXPECT_EQ(kopf->Args[4], spalten[0].first + 1);
}

TEST_F(ContainerPages, StartEndTimesWithoutPeriodsDrawOnlyTheFrame) {
  auto z = MitPerioden(0);
  TPageStartEndTime page(doc.get(), 1, 1, z.get());
  page.Draw();
  // With no periods there are no rows, and the column heading is not drawn either.
  EXPECT_EQ(Text(GetLanguageText(1795)), nullptr);
}

// A document holding one page of every container kind.
class KindsDoc : public tPrintingEx {
 public:
  explicit KindsDoc(tZeitstudie* z, const tAAListSettings* s, const tZAInfoliste* infos)
      : tPrintingEx(0, false, 1), z_(z), s_(s), infos_(infos) {}
  // Both lists are emptied first so calling this again rebuilds the four pages instead of adding
  // to them.
  void WritePageList() override {
    Pages.FreeAll();
    PageObjects->FreeAll();
    auto a = std::make_unique<TPageAbschnitte>(this, 1, z_);
    a->Insert(std::make_unique<tPartOverview>(350, this, false, 1, nullptr, z_));
    auto l = std::make_unique<TPageAAListe>(this, 2, z_);
    l->Insert(std::make_unique<TALPartCaption>(350, 2, this, s_, z_));
    auto v = std::make_unique<tPageVZAnalyse>(this, 3, z_);
    std::unique_ptr<tPrintingPart> cap = std::make_unique<tPartZAInfoCaption>(this, QStringLiteral("Vsk"), false, 350, 0);
    v->AddPart(cap, true);
    std::unique_ptr<tPrintingPart> row = std::make_unique<tPartZAInfo>(this, 1, infos_, 500, 0);
    v->AddPart(row, true);
    auto t = std::make_unique<TPageStartEndTime>(this, 1, 4, z_);
    // Page numbers 1 to 4 are registered to match the four page objects inserted below.
    for (int i = 1; i <= 4; ++i) Pages.AddPageNo(i);
    PageObjects->InsertPage(std::move(a));
    PageObjects->InsertPage(std::move(l));
    PageObjects->InsertPage(std::move(v));
    PageObjects->InsertPage(std::move(t));
  }

 private:
  tZeitstudie* z_;
  const tAAListSettings* s_;
  const tZAInfoliste* infos_;
};

TEST(ContainerPagesPdf, EveryPageKindRenders) {
  studysupport::PrepareOnce();
  studysupport::TestAccess access;
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString pdf = tmp.filePath(QStringLiteral("seiten.pdf"));
  auto dev = std::make_unique<platform::tQtPrinterDevice>();
  // The last printer name is selected, and the PDF file name set next directs output into the
  // temporary directory.
  dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);
  dev->SetPdfFileName(pdf);
  auto printer = std::make_unique<tExtendedPrinter>(std::move(dev));
  SetApplicationPrinter(printer.get());
  auto studie = samplestudies::KleineStudie();
  ASSERT_TRUE(studie && studie->GetAktAPlatz());
  tAAListSettings settings;
  // Only columns 0, 3, 4 and 6 of the list settings are switched on.
  for (int c : {0, 3, 4, 6}) settings.Spalten[static_cast<size_t>(c)] = 1;
  tZAInfoliste infos;
  infos.Insert(std::make_unique<tZAInfo>(QStringLiteral("V1"), QStringLiteral("Rüsten"), 150, 60, 10));
  {
    // The container lives in its own scope so it is destroyed before the application printer is
    // reset below.
    tPrintingContainer container;
    container.Insert(MakePrinting<KindsDoc>(studie.get(), &settings, &infos));
    EXPECT_TRUE(container.Print(1));
  }
  SetApplicationPrinter(nullptr);
  QPdfDocument doc;
  ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
  // One page object per container kind gives four PDF pages.
  EXPECT_EQ(doc.pageCount(), 4);
  // The PDF is copied to the artifacts folder beside the binaries, replacing any earlier copy.
  const QString keep = QStringLiteral(TALU_BIN_DIR "/../test-artifacts");
  QDir().mkpath(keep);
  QFile::remove(keep + QStringLiteral("/containerseiten.pdf"));
  QFile::copy(pdf, keep + QStringLiteral("/containerseiten.pdf"));
}

}  // namespace
