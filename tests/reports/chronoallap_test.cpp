// The chronology of all work places: the selection parser, the row list over several work
// places, the page arithmetic and the recorded pages (client area 1900 x 2770, every
// character 20 wide).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <numeric>
#include <random>
#include <set>

#include "base/fields/beschreibung.h"
#include "base/lang/languagetexts.h"
#include "masterdata/zusatzdaten.h"
#include "partsupport.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/printingcontainer.h"
#include "samplestudies.h"
#include "study/aplatzliste.h"
#include "base/text/decimalseparator.h"
#include "reports/chronoallapprinting.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/zeitstudie.h"

namespace {

using S = std::set<int32_t>;

TEST(ParseAPAuswahl, SelectionsOfFourWorkPlaces) {
  const std::pair<QString, S> cases[] = {
      {QStringLiteral("3-1"), S{1, 2, 3}},
      {QStringLiteral("2, 5-"), S{2, 4}},
      {QStringLiteral("9"), S{4}},
      {QStringLiteral("2;-3"), S{2, 3}},
      {QStringLiteral("x"), S{1}},
      {QString(), S{1, 2, 3, 4}},
      {QStringLiteral("   "), S{1, 2, 3, 4}},
      {QStringLiteral("1-"), S{1, 2, 3, 4}},
      {QStringLiteral(" 1 - 2 , 4"), S{1, 2, 4}},
      {QStringLiteral("2/4"), S{2, 4}},
      {QStringLiteral("0-2"), S{1, 2}},   // a missing start is Min in the first item
      {QStringLiteral("3,x,1"), S{3}},     // the empty item before "x" repeats 3, "x" ends the parsing
      {QStringLiteral("1 2"), S{1}},       // a blank between numbers ends the parsing
      // Pasted text: huge numbers, runs of signs, long texts.
      {QStringLiteral("99999999999999999999999"), S{4}},
      {QStringLiteral("2-99999999999999999999999"), S{2, 3, 4}},
      {QStringLiteral("-----"), S{1, 2, 3, 4}},
      {QStringLiteral(",,,,"), S{1}},
      {QStringLiteral("4,,,,"), S{4}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(ParseAPAuswahl(text, 1, 4), want) << text.toStdString();
  QString lang;
  for (int i = 0; i < 2500; ++i) lang += QStringLiteral("3-1,");
  EXPECT_EQ(lang.size(), 10000);
  EXPECT_EQ(ParseAPAuswahl(lang, 1, 4), (S{1, 2, 3}));
  EXPECT_EQ(ParseAPAuswahl(QString(10000, u'9'), 1, 4), S{4});
  EXPECT_TRUE(ParseAPAuswahl(QStringLiteral("1"), 1, 0).empty());
}

// The time order of the rows is that of a stable sort by time stamp, then work-place number,
// for any spread of time stamps and any order of the work-place numbers along the list.
TEST(ChronoAllAPOrder, TheOrderIsThatOfAStableSortByTimeThenWorkPlace) {
  struct Case {
    const char* name;
    int entries;
    int64_t lowest, highest;  // time stamps drawn from this range
    int workPlaces;
    bool numbersRising;  // work-place numbers rise along the list
    bool runsInOrder;    // each work place's entries in time order
  };
  const Case cases[] = {
      {"no entries", 0, 0, 0, 1, true, true},
      {"one entry", 1, 5, 5, 1, true, true},
      {"all times equal", 500, 7, 7, 5, true, true},
      {"many equal times", 5000, 0, 40, 10, true, true},
      {"interleaved runs", 20000, 0, 2000000, 100, true, true},
      {"runs out of order", 5000, 0, 100000, 7, true, false},
      {"numbers not rising", 5000, 0, 300, 9, false, true},
      {"negative and extreme times", 3000, INT32_MIN, INT32_MAX, 4, false, false},
  };
  std::mt19937 random(4711);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tDumUbMpAllObj> items;
    std::uniform_int_distribution<int64_t> zeit(c.lowest, c.highest);
    for (int ap = 1; ap <= c.workPlaces; ++ap) {
      std::vector<int32_t> zeiten;
      for (int k = ap - 1; k < c.entries; k += c.workPlaces) zeiten.push_back(static_cast<int32_t>(zeit(random)));
      if (c.runsInOrder) std::sort(zeiten.begin(), zeiten.end());
      for (int32_t z : zeiten) {
        tDumUbMpAllObj e;
        e.APPos = ap;
        e.APNr = c.numbersRising ? 10 * ap : (ap * 37) % 11;
        e.MPPos = static_cast<int32_t>(items.size());
        e.Zeit = z;
        items.push_back(e);
      }
    }
    std::vector<uint32_t> want(items.size());
    std::iota(want.begin(), want.end(), 0u);
    std::stable_sort(want.begin(), want.end(), [&](uint32_t a, uint32_t b) {
      return tUbMpAllCollection::compare(items[a], items[b]) < 0;
    });
    EXPECT_EQ(tUbMpAllCollection::Zeitfolge(items), want);
  }
}

// A point: work place, section, FZ, interruption mark.
struct Punkt {
  uint16_t ap;
  uint16_t aa;
  int32_t fz;
  uint8_t ub = 0;
};

class ChronoAllAP : public partsupport::PartTest {
 protected:
  // Work places 1 (the new study's, without points), 3, 5 and 8 (positions 1..4); texts 1 ("Kurz") and 2 (60 characters).
  std::unique_ptr<tZeitstudie> Studie(const std::vector<Punkt>& punkte) {
    auto z = std::make_unique<tZeitstudie>(true);
    tEFGCodes efg;
    z->GetAblauftextListe()->Insert(std::make_unique<tAblauftext>(1, QStringLiteral("K1"), QStringLiteral("Kurz"), 0,
                                                                   efg, 1, 1, 1, true));
    z->GetAblauftextListe()->Insert(
        std::make_unique<tAblauftext>(2, QStringLiteral("K2"), QString(60, u'L'), 0, efg, 1, 1, 1, true));
    for (uint16_t nr : {3, 5, 8}) z->AddAPlatz(nr, 0, 0, QStringLiteral("AP %1").arg(nr));
    for (const Punkt& p : punkte) {
      auto mp = std::make_unique<tTaluMesspunkt>(p.aa, p.fz, 100, 1.0f, 1.0f, 0);
      mp->SetUBKennung(p.ub);
      z->GetAPlatzListe().FindAPlatz(p.ap)->GetMPListe()->Insert(std::move(mp));
    }
    z->SelectAPlatzNr(5);
    return z;
  }
  std::unique_ptr<tChronoAllAPPrinting> Job(tZeitstudie* z, bool mitUB, const QString& auswahl = QString(),
                                            uint8_t orientation = 0) {
    tMPChronoAPAllPara para;
    para.Auswahl = auswahl;
    para.NurAusgewaehlte = !auswahl.isEmpty();
    para.MitUnterbrechungen = mitUB;
    return MakePrinting<tChronoAllAPPrinting>(orientation, para, 0, z);
  }
  // Records page p of the job; the texts drawn at the row with the given top (y + 1).
  void Record(tChronoAllAPPrinting& job, int p) {
    log.Clear();
    job.Recorder->StartTestPage();
    job.PageObjects->FindPage(p)->Draw();
    job.Recorder->EndTestPage();
  }
  QStringList RowTexts(int top) const {
    QStringList r;
    for (const auto& c : log.Calls)
      if (c.Op == u"TextRect" && std::abs(c.Args[5]) == top + 1) r << c.Text.trimmed();
    return r;
  }
};

TEST_F(ChronoAllAP, RowsOfAllWorkPlacesSortedByTimeLowerWorkPlaceFirstOnEqualTimes) {
  auto z = Studie({{5, 1, 100}, {5, 1, 300}, {3, 1, 200}, {3, 1, 300}, {8, 1, 50}});
  tMPAllAPInfoObj info(doc.get(), true, QString(), z.get());
  tUbMpAllCollection& l = info.GetListe();
  ASSERT_EQ(l.Count(), 5);
  struct Row {
    int ap, lfd, zeit, dauer, pos;
  };
  const Row want[] = {{8, 1, 50, 50, 4}, {5, 1, 100, 100, 3}, {3, 1, 200, 200, 2}, {3, 2, 300, 100, 2}, {5, 2, 300, 200, 3}};
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    const tDumUbMpAllObj* e = l.GetItem(i);
    EXPECT_EQ(e->APNr, want[i - 1].ap);
    EXPECT_EQ(e->LaufendeNr, want[i - 1].lfd);
    EXPECT_EQ(e->Zeit, want[i - 1].zeit);
    EXPECT_EQ(e->Dauer, want[i - 1].dauer);
    EXPECT_EQ(e->APPos, want[i - 1].pos);
  }
  // Only work place 2 (number 3) and the one beyond the end (the last, number 8).
  tMPAllAPInfoObj nur(doc.get(), true, QStringLiteral("2, 9"), z.get());
  ASSERT_EQ(nur.GetListe().Count(), 3);
  EXPECT_EQ(nur.GetListe().GetItem(1)->APNr, 8);
  EXPECT_EQ(nur.GetListe().GetItem(2)->APNr, 3);
  EXPECT_EQ(nur.GetListe().GetListen().Count(), 2);
}

TEST_F(ChronoAllAP, AWorkPlaceListedBySectionStillGivesTimeOrderAndKeepsTheSingleTimes) {
  // Work place 3 listed by section number (its times out of order), work place 5 by time.
  auto z = Studie({{3, 2, 100}, {3, 1, 250}, {3, 3, 400}, {5, 1, 150}, {5, 1, 250}});
  tMPListe* drei = z->GetAPlatzListe().FindAPlatz(3)->GetMPListe();
  drei->SetIndexAA();
  ASSERT_EQ(drei->GetMesspunkt(1)->FZ, 250);
  tMPAllAPInfoObj info(doc.get(), true, QString(), z.get());
  tUbMpAllCollection& l = info.GetListe();
  std::vector<std::tuple<int, int, int>> rows;  // work place, time, position in its list
  for (int i = 1; i <= l.Count(); ++i) rows.emplace_back(l.GetItem(i)->APNr, l.GetItem(i)->Zeit, l.GetItem(i)->MPPos);
  const std::vector<std::tuple<int, int, int>> want = {{3, 100, 2}, {5, 150, 1}, {3, 250, 1}, {5, 250, 2}, {3, 400, 3}};
  EXPECT_EQ(rows, want);
  // Each full point keeps the single time of its list's order, as printed.
  EXPECT_EQ(static_cast<tTaluMesspunkt*>(drei->GetMesspunkt(1))->SavedEZ, 250);
  EXPECT_EQ(static_cast<tTaluMesspunkt*>(drei->GetMesspunkt(2))->SavedEZ, 100 - 250);
  EXPECT_EQ(l.GetItem(1)->Dauer, 100 - 250);
}

TEST_F(ChronoAllAP, WithoutInterruptionsAChainPrintsOnceWithItsTimeAndARunningSum) {
  // Work place 3: a measurement interrupted twice (marks 1, 2, 3, 2, 3) between two plain points.
  auto z = Studie({{3, 1, 100}, {3, 1, 150, 1}, {3, 2, 200, 2}, {3, 1, 260, 3}, {3, 2, 300, 2}, {3, 1, 340, 3},
                   {3, 1, 400}, {5, 1, 120}});
  tMPListe* mp = z->GetAPlatzListe().FindAPlatz(3)->GetMPListe();
  mp->GetMesspunkt(2)->SetVerkettung(4);
  mp->GetMesspunkt(4)->SetVerkettung(6);
  tMPAllAPInfoObj info(doc.get(), false, QString(), z.get());
  tUbMpAllCollection& l = info.GetListe();
  ASSERT_EQ(l.Count(), 4);
  // Work place 3: 100, the chain, 400 - 340; running sums; work place 5 sums on its own.
  const int32_t kette = mp->GetEZKette(2);
  EXPECT_EQ(kette, 50 + 60 + 40);
  std::vector<std::tuple<int, int, int, int>> rows;
  for (int i = 1; i <= l.Count(); ++i) {
    const auto* e = l.GetItem(i);
    rows.emplace_back(e->APNr, e->LaufendeNr, e->Dauer, e->Zeit);
  }
  const std::vector<std::tuple<int, int, int, int>> want = {
      {3, 1, 100, 100}, {5, 1, 120, 120}, {3, 2, kette, 100 + kette}, {3, 3, 60, 160 + kette}};
  EXPECT_EQ(rows, want);
}

TEST_F(ChronoAllAP, PageCountsFollowRowsPerPageAndNoPointsGiveNoPage) {
  // Text column: 1890 - 5 - 15 - 1331 = 539 with interruptions (26 characters a line), 600 without.
  std::vector<Punkt> punkte;
  for (int i = 1; i <= 60; ++i) punkte.push_back({3, static_cast<uint16_t>(i % 3 == 0 ? 2 : 1), i * 10});
  auto z = Studie(punkte);
  auto job = Job(z.get(), true);
  tMPAllAPInfoObj* info = job->GetInfoObj();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetZeilenProSeite(), (2770 - 345) / 45);
  EXPECT_EQ(info->GetTextBreite(), 539);
  EXPECT_EQ(info->GetEintragZeilen(1), 1);
  EXPECT_EQ(info->GetEintragZeilen(3), 3);  // 60 characters at 26 a line
  // 40 entries of 1 line, 20 of 3: 100 lines at 53 a page.
  EXPECT_EQ(job->GetPageCount(), 2);
  EXPECT_EQ(job->PageObjects->Count(), 2);
  int lines = 0, start2 = 0;
  for (int i = 1; i <= 60 && !start2; ++i)
    if ((lines += info->GetEintragZeilen(i)) > 53) start2 = i;
  EXPECT_EQ(info->GetStartIndex(2), start2);
  auto ohne = Job(z.get(), false);
  EXPECT_EQ(ohne->GetInfoObj()->GetTextBreite(), 600);
  // Entries of one line: 53 give one page, 54 two.
  for (auto [n, pages] : {std::pair{53, 1}, {54, 2}, {0, 0}}) {
    std::vector<Punkt> p;
    for (int i = 1; i <= n; ++i) p.push_back({5, 1, i * 10});
    auto zz = Studie(p);
    EXPECT_EQ(Job(zz.get(), true)->GetPageCount(), pages) << n;
  }
  // A study without work places, and a selection whose work places hold no points.
  auto leer = std::make_unique<tZeitstudie>(true);
  EXPECT_EQ(Job(leer.get(), true)->GetPageCount(), 0);
  auto z2 = Studie({{3, 1, 10}});
  EXPECT_EQ(Job(z2.get(), true, QStringLiteral("1"))->GetPageCount(), 0);
  EXPECT_EQ(Job(z2.get(), true, QStringLiteral("3-4"))->GetPageCount(), 0);
  EXPECT_EQ(Job(z2.get(), true, QStringLiteral("2"))->GetPageCount(), 1);
}

TEST_F(ChronoAllAP, AnEntryTallerThanAPageIsCutToAPageOfItsOwn) {
  auto z = Studie({{3, 1, 10}, {3, 2, 20}, {3, 1, 30}});
  auto job = Job(z.get(), true);
  tMPAllAPInfoObj* info = job->GetInfoObj();
  // Three rows a page, and a text column of 39 (one character a line): the 60 L take 60 lines.
  job->Recorder->StartTestPage();  // measuring outside the page list
  info->SetRaender(5 + 250, 2770 - 3 * 45);
  ASSERT_EQ(info->GetZeilenProSeite(), 3);
  EXPECT_EQ(info->GetEintragZeilen(2), 60);
  EXPECT_EQ(info->GetSeitenanzahl(0), 3);
  EXPECT_EQ(info->GetStartIndex(2), 2);
  EXPECT_EQ(info->GetStartIndex(3), 3);
  EXPECT_EQ(info->GetStartIndex(4), 4);
  job->Recorder->EndTestPage();
  // The page of the tall entry draws its first three lines and ends.
  log.Clear();
  job->Recorder->StartTestPage();
  TPageMPChronoAllAP(job.get(), info, 2, 2).Draw();
  job->Recorder->EndTestPage();
  EXPECT_EQ(RowTexts(350).size(), 15);
  EXPECT_EQ(RowTexts(350).last(), QStringLiteral("L"));
  EXPECT_EQ(RowTexts(440), QStringList{QStringLiteral("L")});
  EXPECT_TRUE(RowTexts(485).isEmpty());
}

TEST_F(ChronoAllAP, PageShowsHeaderCaptionsAndRowsAndKeepsTheCurrentWorkPlace) {
  auto z = Studie({{5, 1, 100}, {3, 2, 250, 1}, {8, 1, 400}});
  tTaluMesspunkt* zweiter = static_cast<tTaluMesspunkt*>(z->GetAPlatzListe().FindAPlatz(3)->GetMPListe()->GetMesspunkt(1));
  zweiter->SetBemerkungNr(7);
  auto bem = std::make_unique<tBeschreibung>();
  for (char c : QByteArray("Bemerkung")) bem->AddChar(static_cast<uint8_t>(c));
  zweiter->GetZusatz().SetBem(std::move(bem));
  auto job = Job(z.get(), true);
  ASSERT_EQ(job->GetPageCount(), 1);
  tAPlatz* vorher = z->GetAktAPlatz();
  Record(*job, 1);
  EXPECT_EQ(z->GetAktAPlatz(), vorher);
  EXPECT_EQ(job->Caption, GetLanguageText(1779));
  EXPECT_EQ(job->SubCaption, QStringLiteral("Ausgabe Arbeitsplätze"));
  // Captions in the two lines at 255 and 300, the rule at 345.
  EXPECT_EQ(RowTexts(255), (QStringList{QStringLiteral("AP"), GetLanguageText(908), GetLanguageText(1705),
                                        GetLanguageText(1780), GetLanguageText(1756), GetLanguageText(912),
                                        GetLanguageText(1717), GetLanguageText(1707), GetLanguageText(1710),
                                        GetLanguageText(1713), GetLanguageText(1711), GetLanguageText(1708),
                                        GetLanguageText(1781), GetLanguageText(909), GetLanguageText(914)}));
  EXPECT_EQ(RowTexts(300), (QStringList{GetLanguageText(1719), QStringLiteral("[%]"), GetLanguageText(1719),
                                        GetLanguageText(1719)}));
  bool regel = false;
  for (const auto& c : log.Of(QStringLiteral("LineTo"))) regel |= std::abs(c.Args[1]) == 345 && c.Args[0] == 1900;
  EXPECT_TRUE(regel);
  // Row 1 at 350, row 2 at 395 (work place 3, its remark in the row below it), row 3 at 485.
  EXPECT_EQ(RowTexts(350).first(), QStringLiteral("5"));
  const QStringList zwei = RowTexts(395);
  ASSERT_EQ(zwei.size(), 15);
  EXPECT_EQ(zwei[0], QStringLiteral("3"));
  EXPECT_EQ(zwei[1], QStringLiteral("1"));
  EXPECT_EQ(zwei[2], QStringLiteral("2"));
  EXPECT_EQ(zwei[3], QStringLiteral("7"));
  EXPECT_EQ(zwei[4], GetLanguageText(1757));
  EXPECT_EQ(zwei[6], QStringLiteral("250"));
  EXPECT_EQ(zwei[7], QStringLiteral("100"));
  EXPECT_EQ(zwei[8], QStringLiteral("250"));
  EXPECT_EQ(zwei[9], QStringLiteral("250.00").replace(u'.', DecimalSeparator()));
  EXPECT_EQ(zwei[13], QStringLiteral("K2"));
  EXPECT_EQ(zwei[14], QString(26, u'L'));
  EXPECT_EQ(RowTexts(440), (QStringList{QString(26, u'L')}));
  EXPECT_EQ(RowTexts(485), (QStringList{QString(8, u'L')}));
  EXPECT_EQ(RowTexts(530), (QStringList{QStringLiteral("Bemerkung")}));
  EXPECT_EQ(RowTexts(575).first(), QStringLiteral("8"));
  // Values stand 1 inside their cells: the work place right-aligned at 65 + 60 - 1.
  for (const auto& c : log.Calls)
    if (c.Op == u"TextRect" && c.Text.trimmed() == u"AP") {
      EXPECT_EQ(c.Args[4], 124);
    }
}

TEST(ChronoAllAPPdf, SmallSampleStudyRendersAllWorkPlaces) {
  studysupport::PrepareOnce();
  studysupport::TestAccess access;
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString pdf = tmp.filePath(QStringLiteral("chronologie.pdf"));
  auto dev = std::make_unique<platform::tQtPrinterDevice>();
  dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);
  dev->SetPdfFileName(pdf);
  auto printer = std::make_unique<tExtendedPrinter>(std::move(dev));
  SetApplicationPrinter(printer.get());
  auto studie = samplestudies::KleineStudie();
  ASSERT_TRUE(studie);
  int punkte = 0;
  for (int i = 0; i < studie->GetAPlatzListe().Count(); ++i)
    if (auto* ap = static_cast<tAPlatz*>(studie->GetAPlatzListe().At(i)); ap->GetMPListe())
      punkte += ap->GetMPListe()->Count();
  int seiten = 0;
  {
    tPrintingContainer container;
    tMPChronoAPAllPara para;
    auto job = MakePrinting<tChronoAllAPPrinting>(1, para, 0, studie.get());
    seiten = job->GetPageCount();
    ASSERT_GE(seiten, 1);
    EXPECT_EQ(job->GetInfoObj()->GetListe().Count(), punkte);
    container.Insert(std::move(job));
    EXPECT_TRUE(container.Print(1));
  }
  SetApplicationPrinter(nullptr);
  QPdfDocument doc;
  ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
  EXPECT_EQ(doc.pageCount(), seiten);
  // The PDF's text comes back glyph by glyph: compared without white space.
  const auto dicht = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
  const QString text = dicht(doc.getAllText(0).text());
  EXPECT_TRUE(text.contains(dicht(GetLanguageText(1779)))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("AusgabeArbeitspl"))) << text.toStdString();
  const QString keep = QStringLiteral(TALU_BIN_DIR "/../test-artifacts");
  QDir().mkpath(keep);
  QFile::remove(keep + QStringLiteral("/chronologie.pdf"));
  QFile::copy(pdf, keep + QStringLiteral("/chronologie.pdf"));
}

}  // namespace
