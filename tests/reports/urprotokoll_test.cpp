// The raw-data protocol: where its parts go (from tables of cases, without drawing), what the
// parts draw on the recording, and the sample raw-data study printed to PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/lang/languagetexts.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "partsupport.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/printingcontainer.h"
#include "reports/urprotokoll.h"
#include "samplestudies.h"
#include "study/ablauftext.h"
#include "study/agendaitem.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/protokollitem.h"
#include "study/protokollliste.h"
#include "study/zeitstudie.h"

namespace {

using partsupport::PartTest;

// A study plan: the number of periods, the point count per work place, the numbers of the sequence
// texts, and the number of change-protocol entries.
struct Bau {
  int perioden = 0;
  std::vector<int> punkte;    // points per work place
  std::vector<int> texte;     // numbers of the own sequence texts
  int aenderungen = 0;
};

// Period i falls on day i + 1 of March 2024 and runs from 08:00 to 09:30, which gives the date
// texts the drawing tests look for.
std::unique_ptr<tZeitstudie> Studie(const Bau& b) {
  auto z = std::make_unique<tZeitstudie>(true);
  for (int i = 0; i < b.perioden; ++i) {
    auto p = std::make_unique<tAgendaItem>(tDatumRec{static_cast<uint8_t>(i + 1), 3, 2024}, tUhrzeitRec{0, 0, 0, 8});
    p->SetEnde(tDatumRec{static_cast<uint8_t>(i + 1), 3, 2024}, tUhrzeitRec{0, 0, 30, 9});
    z->GetPerioden().Insert(std::move(p));
  }
  tEFGCodes efg;
  // Text number nr gets the code "C<nr>" and the text "Text <nr>".
  for (int nr : b.texte)
    z->GetAblauftextListe()->Insert(std::make_unique<tAblauftext>(
        static_cast<uint16_t>(nr), QStringLiteral("C%1").arg(nr), QStringLiteral("Text %1").arg(nr), 0, efg, 1, 1, 1,
        true));
  // A new study already holds work place 1.
  uint16_t apNr = 1;
  // Work place 1 already exists in a new study and is reused. Later entries are added with their
  // own number, and a failed add throws.
  for (int n : b.punkte) {
    tAPlatz* ap = apNr <= z->GetAPlatzListe().Count() ? z->GetAPlatzListe().GetAPlatz(apNr)
                                                      : z->AddAPlatz(apNr, 0, 0, QStringLiteral("AP %1").arg(apNr));
    ++apNr;
    if (!ap) throw std::runtime_error("work place");
    for (int i = 1; i <= n; ++i)
      ap->GetMPListe()->Insert(std::make_unique<tTaluMesspunkt>(1, i * 100, 100, 1.0f, 1.0f, 0));
  }
  // Each change entry is named "Änderung n", counting from 1.
  for (int i = 0; i < b.aenderungen; ++i)
    z->GetProtokoll().Add(std::make_unique<tProtokollItemInfo>(1, QStringLiteral("Änderung %1").arg(i + 1)));
  return z;
}

// One placed part: its kind, page, y and rules.
struct Platz {
  std::string kind;
  int page;
  int32_t y;
  bool top, bottom;
};

// Names a part by the first cast that succeeds. Point, text and protocol rows append their index,
// for example MP33 or AT7.
std::string Kind(const TUPPart* p) {
  if (dynamic_cast<const TUPPartSettings*>(p)) return "Settings";
  if (dynamic_cast<const TUPPartTimesCount*>(p)) return "TimesCount";
  if (dynamic_cast<const TUPPartTimesCaption*>(p)) return "TimesCaption";
  if (dynamic_cast<const TUPPartTimes*>(p)) return "Times";
  if (dynamic_cast<const TUPPartAPCaption*>(p)) return "APCaption";
  if (dynamic_cast<const TUPPartMPCaption*>(p)) return "MPCaption";
  if (auto* m = dynamic_cast<const TUPPartMP*>(p)) return "MP" + std::to_string(m->MPIndex);
  if (dynamic_cast<const TUPPartATCount*>(p)) return "ATCount";
  if (dynamic_cast<const TUPPartATCaption*>(p)) return "ATCaption";
  if (auto* t = dynamic_cast<const TUPPartAT*>(p)) return "AT" + std::to_string(t->AblaufNr);
  if (dynamic_cast<const TUPPartANCount*>(p)) return "ANCount";
  if (dynamic_cast<const TUPPartANCaption*>(p)) return "ANCaption";
  if (auto* a = dynamic_cast<const TUPPartAN*>(p)) return "AN" + std::to_string(a->EintragNr);
  return "?";
}

// Adds job layout and drawing helpers to PartTest's recording log, document and printer.
class Urprotokoll : public PartTest {
 protected:
  // Replaces the previous job and then walks its pages in order, recording every part's kind,
  // page, y and rule flags. A page that is not a raw-data page records a failure and is skipped.
  std::vector<Platz> Layout(tZeitstudie* z, bool texte) {
    job = MakePrinting<tUPPrinting>(z, texte);
    std::vector<Platz> out;
    for (int i = 0; i < job->Pages.Count(); ++i) {
      const int32_t no = job->Pages.GetPageNo(i);
      auto* page = dynamic_cast<TPageUrProt*>(job->PageObjects->FindPage(no));
      if (!page) {
        ADD_FAILURE() << "page " << no;
        continue;
      }
      for (const auto& p : page->Parts) out.push_back({Kind(p.get()), no, p->Y, p->TopLine, p->BottomLine});
    }
    return out;
  }
  // Collects every period row of the current job across all pages, in page and part order.
  std::vector<TUPPartTimes*> Rows() {
    std::vector<TUPPartTimes*> out;
    for (int i = 0; i < job->Pages.Count(); ++i)
      for (const auto& p : dynamic_cast<TPageUrProt*>(job->PageObjects->FindPage(job->Pages.GetPageNo(i)))->Parts)
        if (auto* r = dynamic_cast<TUPPartTimes*>(p.get())) out.push_back(r);
    return out;
  }
  TPageUrProt* Page(int no) { return dynamic_cast<TPageUrProt*>(job->PageObjects->FindPage(no)); }
  // Draws one page on the recording.
  void Draw(int no) {
    job->Recorder->StartTestPage();
    log.Calls.clear();
    Page(no)->Draw();
    job->Recorder->EndTestPage();
  }
  // The job is dropped before the document and the printer it was laid out for. The new device has
  // margins of 100 on each side, which leaves a client width of paper minus 200.
  void UsePrinterWidth(double paperWidth) {
    job.reset();
    doc->Recorder->EndTestPage();
    doc.reset();
    printer = std::make_unique<tExtendedPrinter>(
        std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(paperWidth, 2970), 100, 100, 100, 100));
    SetApplicationPrinter(printer.get());
    doc = MakePrinting<partsupport::Doc>();
    // Starts a test page on the new document, matching the EndTestPage called on the old one.
    doc->Recorder->StartTestPage();
  }
  void TearDown() override {
    // The job is released before the base teardown removes the printer and document.
    job.reset();
    PartTest::TearDown();
  }
  std::unique_ptr<tUPPrinting> job;
};

// Five periods on a client width of 1900 need three rows: row r pairs left index r with right
// index r + 3, and index 5 does not exist. On 1640 there is a single column of five rows, so right
// indices are not checked.
TEST_F(Urprotokoll, PeriodRowsByCountAndWidth) {
  struct Fall {
    int perioden;
    double papier;  // client width = paper - 200
    bool zwei;
    std::vector<std::pair<int, int>> zeilen;  // left and right index of each row
  };
  // One period stays in one column. Two periods share a single row.
  const Fall faelle[] = {
      {5, 2100, true, {{0, 3}, {1, 4}, {2, 5}}},
      {1, 2100, false, {{0, 1}}},
      {2, 2100, true, {{0, 1}}},
      {5, 1840, false, {{0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 9}}},  // client 1640: not above 1640
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.perioden << " periods, paper " << f.papier);
    UsePrinterWidth(f.papier);
    ASSERT_EQ(printer->GetClientWidth(), f.papier - 200);
    auto z = Studie({f.perioden, {}, {}, 0});
    const auto plaetze = Layout(z.get(), false);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), f.zeilen.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i]->ZweiSpalten, f.zwei);
      EXPECT_EQ(rows[i]->LinksIndex, f.zeilen[i].first);
      if (f.zwei) {
        EXPECT_EQ(rows[i]->RechtsIndex, f.zeilen[i].second);
      }
    }
    // Settings, then count, caption and the first row as one group.
    ASSERT_GE(plaetze.size(), 4u);
    EXPECT_EQ(plaetze[0].kind, "Settings");
    EXPECT_EQ(plaetze[0].y, 350);
    EXPECT_EQ(plaetze[1].kind, "TimesCount");
    EXPECT_EQ(plaetze[1].y, 750);
    EXPECT_EQ(plaetze[2].kind, "TimesCaption");
    EXPECT_EQ(plaetze[2].y, 900);
    EXPECT_FALSE(plaetze[2].top);
  }
}

// Rows are 50 apart. Periods 1 and 4 share the row at y 950, and period 3 sits alone at 1050.
TEST_F(Urprotokoll, FivePeriodsDrawTheFourthBesideTheFirstAndTheThirdAlone) {
  auto z = Studie({5, {}, {}, 0});
  Layout(z.get(), false);
  Draw(1);
  // Row 1 at y 950: periods 1 and 4; row 3 at 1050: period 3 only (the recording's y points up).
  const auto* p4 = Text(QStringLiteral("04.03.2024 - 08:00:00"));
  ASSERT_NE(p4, nullptr);
  EXPECT_EQ(p4->Args[0], 1900 - 800);
  EXPECT_EQ(p4->Args[1], -950);
  EXPECT_EQ(Text(QStringLiteral("01.03.2024 - 09:30:00"))->Args[1], -950);
  EXPECT_EQ(Text(QStringLiteral("03.03.2024 - 08:00:00"))->Args[1], -1050);
  // No sixth date is drawn.
  EXPECT_EQ(Count(QStringLiteral("06.03.2024 - 08:00:00")), 0);
  EXPECT_EQ(Count(GetLanguageText(1749)), 2);
}

TEST_F(Urprotokoll, EmptySectionsCloseTheirCountBox) {
  // One work place with no points, and texts on: each part has a top rule, and each part except
  // Settings also has a bottom rule.
  auto z = Studie({0, {0}, {}, 0});
  const auto p = Layout(z.get(), true);
  ASSERT_EQ(p.size(), 5u);
  const char* kinds[] = {"Settings", "TimesCount", "APCaption", "ATCount", "ANCount"};
  const int32_t ys[] = {350, 750, 900, 1100, 1250};
  for (size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(p[i].kind, kinds[i]);
    EXPECT_EQ(p[i].y, ys[i]);
    EXPECT_TRUE(p[i].top);
    EXPECT_EQ(p[i].bottom, i > 0) << kinds[i];
  }
  Draw(1);
  const auto* null = Text(QStringLiteral("0"));
  ASSERT_NE(null, nullptr);
  // The count 0 is drawn at y 800, that is the count part's 750 plus 50, negated on the recording.
  EXPECT_EQ(null->Args[1], -800);  // the count's row y + 50 (the recording's y points up)
}

TEST_F(Urprotokoll, PageBreakInsideAPointList) {
  // Page 1: settings to 750, no periods to 900, the group to 1200, then rows of 50 up to 2770.
  auto z = Studie({0, {40}, {}, 0});
  const auto p = Layout(z.get(), false);
  std::vector<Platz> seite1, seite2;
  for (const auto& x : p) (x.page == 1 ? seite1 : seite2).push_back(x);
  ASSERT_FALSE(seite1.empty());
  ASSERT_GE(seite2.size(), 3u);
  EXPECT_EQ(seite1.back().kind, "MP32");
  EXPECT_EQ(seite1.back().y, 2700);
  EXPECT_TRUE(seite1.back().bottom);
  EXPECT_EQ(seite2[0].kind, "MPCaption");
  EXPECT_EQ(seite2[0].y, 350);
  EXPECT_TRUE(seite2[0].top);
  EXPECT_EQ(seite2[1].kind, "MP33");
  EXPECT_EQ(seite2[1].y, 400);
  EXPECT_FALSE(seite2[1].top);
  // No repeated caption where the page does not break.
  int captions = 0;
  for (const auto& x : p) captions += x.kind == "MPCaption";
  // Exactly two captions: one at the start of the list and one repeated on page 2.
  EXPECT_EQ(captions, 2);
}

TEST_F(Urprotokoll, WorkPlaceCaptionMovesWithItsFirstPoint) {
  // The first work place ends at 2650; its successor's group (300) does not fit.
  auto z = Studie({0, {29, 3}, {}, 0});
  const auto p = Layout(z.get(), false);
  std::vector<Platz> seite2;
  for (const auto& x : p)
    if (x.page == 2) seite2.push_back(x);
  ASSERT_GE(seite2.size(), 3u);
  EXPECT_EQ(seite2[0].kind, "APCaption");
  EXPECT_EQ(seite2[0].y, 350);
  EXPECT_TRUE(seite2[0].top);
  EXPECT_EQ(seite2[1].kind, "MPCaption");
  // The work-place caption takes 200 and the point caption 50, so MP1 lands at 600.
  EXPECT_EQ(seite2[1].y, 550);
  EXPECT_EQ(seite2[2].kind, "MP1");
  EXPECT_EQ(seite2[2].y, 600);
  for (const auto& x : p)
    if (x.page == 1 && x.kind == "MP29") {
      EXPECT_TRUE(x.bottom);
    }
}

TEST_F(Urprotokoll, SequenceTextsAndChangeProtocol) {
  auto z = Studie({0, {}, {1, 2, 7}, 3});
  const auto p = Layout(z.get(), true);
  std::vector<std::string> kinds;
  for (const auto& x : p) kinds.push_back(x.kind);
  // The new study's empty work place 1 closes its caption box.
  const std::vector<std::string> erwartet = {"Settings", "TimesCount", "APCaption", "ATCount", "ATCaption", "AT1", "AT2",
                                             "AT7",      "ANCount",    "ANCaption", "AN1",     "AN2", "AN3"};
  EXPECT_EQ(kinds, erwartet);
  // Only the last protocol row carries the bottom rule that closes the section.
  EXPECT_TRUE(p.back().bottom);
  EXPECT_FALSE(p[p.size() - 2].bottom);
  // Without the switch no sequence texts.
  const auto ohne = Layout(z.get(), false);
  // Without texts, ATCount, ATCaption and the three text rows disappear, which is five parts
  // fewer.
  EXPECT_EQ(ohne.size(), erwartet.size() - 5);
  Layout(z.get(), true);
  Draw(1);
  EXPECT_NE(Text(QStringLiteral("C2")), nullptr);
  EXPECT_NE(Text(QStringLiteral("7")), nullptr);
  // Number 7 is drawn, but its code C7 is not.
  EXPECT_EQ(Text(QStringLiteral("C7")), nullptr);  // 7 exceeds the three texts
  EXPECT_NE(Text(QStringLiteral("Änderung 3")), nullptr);
}

TEST_F(Urprotokoll, PointRowCells) {
  auto z = Studie({0, {2}, {}, 0});
  tMPListe& l = *z->GetAPlatzListe().GetAPlatz(1)->GetMPListe();
  auto* mp = dynamic_cast<tTaluMesspunkt*>(l.GetMesspunkt(2));
  ASSERT_NE(mp, nullptr);
  // LG 0 shows as "--" in the third cell, and that cell's text rectangle starts exactly at 300
  // instead of one unit in.
  mp->LG = 0;
  mp->SetAK(3.0f);
  mp->SetBZM(1.5f);
  Layout(z.get(), false);
  TUPPartMP* row = nullptr;
  for (const auto& x : Page(1)->Parts)
    if (auto* r = dynamic_cast<TUPPartMP*>(x.get()); r && r->MPIndex == 2) row = r;
  ASSERT_NE(row, nullptr);
  job->Recorder->StartTestPage();
  log.Calls.clear();
  row->Draw();
  job->Recorder->EndTestPage();
  std::vector<const platform::tCanvasCall*> texte;
  for (const auto& c : log.Calls)
    if (c.Op == u"TextRect") texte.push_back(&c);
  // Nine cells per point row. AK 3.0 and BZM 1.5 are right-aligned as "    3.00" and "    1.50".
  ASSERT_EQ(texte.size(), 9u);
  const char* erwartet[] = {"2", "1", "--", "100", "200", "-", "-", "    3.00", "    1.50"};
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(texte[i]->Text, QString::fromUtf8(erwartet[i])) << i;
    // The cell rectangle starts at i x 150 and is 130 wide.
    EXPECT_EQ(texte[i]->Args[0], static_cast<int>(i) * 150 + (i == 2 ? 0 : 1)) << i;
  }
}

TEST_F(Urprotokoll, SettingsTextsByVariantAndMode) {
  struct Fall {
    uint16_t variante, modus;
    int textVariante, textModus;
  };
  // Variants 0 to 2 map to texts 1736 to 1738 and variant 7 maps to 1739. Modes 0 to 2 map to 1741
  // to 1743, and mode 9 also maps to 1743.
  const Fall faelle[] = {{0, 0, 1736, 1741}, {1, 1, 1737, 1742}, {2, 2, 1738, 1743}, {7, 9, 1739, 1743}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.variante);
    auto z = Studie({});
    z->GetLGEinstellung().AuffuellVariante = f.variante;
    z->GetGrundwerte().Modus = f.modus;
    TUPPartSettings s(350, doc.get(), z.get());
    log.Calls.clear();
    s.Draw();
    // Each settings line is its label text, then a space, then the chosen text.
    EXPECT_NE(Text(GetLanguageText(1740) + QStringLiteral(" ") + GetLanguageText(f.textVariante)), nullptr);
    EXPECT_NE(Text(GetLanguageText(1744) + QStringLiteral(" ") + GetLanguageText(f.textModus)), nullptr);
  }
}

TEST(UrprotokollPdf, SampleRawDataStudyRendersWithItsPageCount) {
  studysupport::PrepareOnce();
  studysupport::TestAccess access;
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString pdf = tmp.filePath(QStringLiteral("urprotokoll.pdf"));
  auto dev = std::make_unique<platform::tQtPrinterDevice>();
  // Selects the last entry of PrinterNames() and sends the output to the PDF file named next.
  dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);
  dev->SetPdfFileName(pdf);
  auto printer = std::make_unique<tExtendedPrinter>(std::move(dev));
  SetApplicationPrinter(printer.get());
  auto studie = samplestudies::Rohdaten();
  ASSERT_TRUE(studie);
  int seiten = 0;
  {
    tPrintingContainer container;
    auto job = MakePrinting<tUPPrinting>(studie.get(), true);
    // The page count is read before the job is moved into the container.
    seiten = job->GetPageCount();
    container.Insert(std::move(job));
    EXPECT_TRUE(container.Print(1));
  }
  SetApplicationPrinter(nullptr);
  ASSERT_GE(seiten, 1);
  QPdfDocument doc;
  ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
  EXPECT_EQ(doc.pageCount(), seiten);
  EXPECT_GT(doc.pagePointSize(0).height(), doc.pagePointSize(0).width());  // portrait
  const QString keep = QStringLiteral(TALU_BIN_DIR "/../test-artifacts");
  QDir().mkpath(keep);
  // The old copy is removed first because QFile::copy does not overwrite an existing file.
  QFile::remove(keep + QStringLiteral("/urprotokoll.pdf"));
  QFile::copy(pdf, keep + QStringLiteral("/urprotokoll.pdf"));
}

}  // namespace
