// Pagination of the list pages: rows per page, page counts and start entries, the two text
// wraps (widths pinned by fixed metrics: every character 20 wide), the chronology list and
// the buffer pages of long texts.
#include <gtest/gtest.h>

#include <QFont>

#include "base/stream/exceptions.h"
#include "common/testsupport.h"
#include "platform/printing/canvas.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingex.h"
#include "printing/printingservices.h"
#include "reports/bufferpage.h"
#include "reports/druckinfoobj.h"
#include "reports/ubmpcollection.h"
#include "reports/umbruch.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/studysupport.h"
#include "study/zeitstudie.h"

namespace {

class Doc : public tPrintingEx {
 public:
  Doc() : tPrintingEx(0, false, 0) {}
  void WritePageList() override {}
};

class Pagination : public ::testing::Test {
 protected:
  void SetUp() override {
    studysupport::PrepareOnce();
    log.Metrics.CharWidth = 20;
    log.Metrics.Height = 30;
    // Paper 2100 x 2970 with 100 all round: client area 1900 x 2770.
    printer = std::make_unique<tExtendedPrinter>(
        std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(2100, 2970), 100, 100, 100, 100));
    SetApplicationPrinter(printer.get());
    doc = MakePrinting<Doc>();
    doc->Recorder->StartTestPage();
  }
  void TearDown() override {
    doc->Recorder->EndTestPage();
    doc.reset();
    SetApplicationPrinter(nullptr);
  }
  platform::tCanvasLog log;
  platform::tCanvasLogScope scope{log};
  std::unique_ptr<tExtendedPrinter> printer;
  std::unique_ptr<Doc> doc;
};

TEST_F(Pagination, ClientAreaRowsPerPageAndPageCounts) {
  ASSERT_EQ(printer->GetClientWidth(), 1900);
  ASSERT_EQ(printer->GetClientHeight(), 2770);
  tDruckInfoObj info(doc.get());
  info.SetRaender(5, 345);
  info.SetZeilenhoehe(40, 5);
  EXPECT_EQ(info.GetZeilenProSeite(), 53);
  EXPECT_EQ(info.GetDruckbreite(), 1890);
  // 48 rows per page.
  info.SetRaender(5, 370);
  info.SetZeilenhoehe(40, 10);
  ASSERT_EQ(info.GetZeilenProSeite(), 48);
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {47, 1}, {48, 1}, {49, 2}, {96, 2}, {97, 3}};
  for (auto [rows, pages] : cases) EXPECT_EQ(info.GetSeitenanzahl(rows), pages) << rows;
}

TEST_F(Pagination, UmbruchPosBreaksAfterSeparatorsOrHard) {
  struct Case {
    QString text;
    int width;
    int pos;
  };
  const Case cases[] = {
      {QString(), 100, 0},
      {QStringLiteral("Wort1, Wort2"), 170, 7},    // "Wort1, W" fits (160): break after ", "
      {QStringLiteral("Wort1, Wort2"), 241, 12},   // all fits
      {QStringLiteral("Wort1, Wort2"), 240, 7},    // the whole text is 240: not below 240
      {QStringLiteral("Langeswort"), 101, 5},      // no separator: hard break where it stops fitting
      {QStringLiteral("A-B"), 41, 2},              // "A-" ends at the hyphen
      {QStringLiteral("-ABC"), 61, 3},             // the first character is no break
      {QStringLiteral("ABC"), 10, 1},              // narrower than one character: one at least
  };
  for (const Case& c : cases) EXPECT_EQ(GetUmbruchPos(c.text, c.width, doc.get()), c.pos) << c.text.toStdString();
  EXPECT_EQ(UmbruchZeilen(QStringLiteral("Wort1, Wort2"), 170, doc.get()),
            (QStringList{QStringLiteral("Wort1, "), QStringLiteral("Wort2")}));
  EXPECT_EQ(ZaehleUmbruchZeilen(QStringLiteral("   "), 170, doc.get()), 1);
  EXPECT_EQ(ZaehleUmbruchZeilen(QStringLiteral("ABCDE"), 5, doc.get()), 5);
}

TEST_F(Pagination, UmbrechenTextWrapsCharacterWise) {
  auto lines = [this](const QString& t, int w) {
    auto l = UmbrechenText(t, w, doc.get());
    return l ? *l : QStringList{QStringLiteral("<nil>")};
  };
  EXPECT_EQ(lines(QString(), 100), QStringList{QStringLiteral("<nil>")});
  EXPECT_EQ(lines(QStringLiteral("  \r\n "), 100), QStringList{QStringLiteral("<nil>")});
  EXPECT_EQ(lines(QStringLiteral("A\r\nB"), 100), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  // Four characters fit below 100 (80); the fifth reaches 100 and begins the next line.
  EXPECT_EQ(lines(QStringLiteral("ABCDEFG"), 100), (QStringList{QStringLiteral("ABCD"), QStringLiteral("EFG")}));
  // The last character that does not fit starts one new line.
  EXPECT_EQ(lines(QStringLiteral("ABCDE"), 100), (QStringList{QStringLiteral("ABCD"), QStringLiteral("E")}));
  // A text whose only significant character is its first gives that one line.
  EXPECT_EQ(lines(QStringLiteral("A   \r\n"), 100), QStringList{QStringLiteral("A")});
  // A column narrower than a character: one character per line.
  EXPECT_EQ(lines(QStringLiteral("ABC"), 10), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
  // CR without LF ends a line too; lines stay at most 255 characters.
  EXPECT_EQ(lines(QStringLiteral("A\rB"), 100), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  const QStringList lang = lines(QString(600, u'x'), 100000);
  ASSERT_EQ(lang.size(), 3);
  EXPECT_EQ(lang[0].size(), 255);
  EXPECT_EQ(lang[2].size(), 90);
}

TEST_F(Pagination, BadTextsWrapInBoundedTime) {
  QString wild;
  for (int i = 0; i < 4000; ++i) wild += QChar(i % 7 == 0 ? u'\r' : (i % 13 == 0 ? QChar(1) : QChar(u'a' + i % 26)));
  const QString langesWort(255, u'W');
  for (const QString& t : {wild, langesWort}) {
    for (int w : {1, 15, 100, 1890}) {
      auto l = UmbrechenText(t, w, doc.get());
      ASSERT_TRUE(l);
      for (const QString& z : *l) EXPECT_LE(z.size(), 255);
      EXPECT_GE(ZaehleUmbruchZeilen(t, w, doc.get()), 1);
    }
  }
}

// A study with one work place: texts 1 ("Kurz") and 2 (long enough for 3 lines at the
// chronology's width), points as given (section, FZ, interruption mark).
struct Punkt {
  uint16_t aa;
  int32_t fz;
  uint8_t ub;
};
std::unique_ptr<tZeitstudie> Studie(const std::vector<Punkt>& punkte) {
  auto z = std::make_unique<tZeitstudie>(true);
  tEFGCodes efg;
  z->GetAblauftextListe()->Insert(std::make_unique<tAblauftext>(1, QStringLiteral("K1"), QStringLiteral("Kurz"), 0,
                                                                 efg, 1, 1, 1, true));
  z->GetAblauftextListe()->Insert(
      std::make_unique<tAblauftext>(2, QStringLiteral("K2"), QString(60, u'L'), 0, efg, 1, 1, 1, true));
  tTaluAPlatz* ap = z->AddAPlatz(7, 0, 0, QStringLiteral("AP"));
  EXPECT_NE(ap, nullptr);
  if (!ap) return z;
  for (const Punkt& p : punkte) {
    auto mp = std::make_unique<tTaluMesspunkt>(p.aa, p.fz, 100, 1.0f, 1.0f, 0);
    mp->SetUBKennung(p.ub);
    ap->GetMPListe()->Insert(std::move(mp));
  }
  z->SetAktAPlatz(ap);
  return z;
}

TEST_F(Pagination, ChronologyListWithAndWithoutInterruptions) {
  // Point 2 interrupts (mark 2), point 3 ends the interruption (mark 3).
  auto z = Studie({{5, 100, 0}, {6, 250, 2}, {5, 300, 3}, {4, 420, 0}});
  tMPListe* mp = z->GetAktAPlatz()->GetMPListe();
  {
    tUbMpCollection l;
    l.SetListe(mp, false);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.GetItem(1)->MPPos, 1);
    EXPECT_EQ(l.GetItem(2)->MPPos, 4);
    EXPECT_EQ(l.GetItem(1)->Dauer, mp->GetEZKette(1));
    EXPECT_EQ(l.GetItem(2)->Dauer, mp->GetEZKette(4));
    EXPECT_EQ(l.GetItem(2)->Zeit, mp->GetEZKette(1) + mp->GetEZKette(4));
    EXPECT_EQ(l.GetItem(2)->LaufendeNr, 2);
  }
  {
    tUbMpCollection l;
    l.SetListe(mp, true);
    ASSERT_EQ(l.Count(), 4);
    const int32_t ez[] = {100, 150, 50, 120};
    for (int i = 1; i <= 4; ++i) {
      EXPECT_EQ(l.GetItem(i)->Dauer, ez[i - 1]) << i;
      EXPECT_EQ(l.GetItem(i)->Zeit, mp->GetMesspunkt(i)->FZ) << i;
    }
    // By section: 4, then the two of section 5 in recorded order, then 6.
    l.SetSortierung(tUbMpCollection::sortNachAANr);
    l.SetListe(mp, true);
    const int pos[] = {4, 1, 3, 2};
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(l.GetItem(i)->MPPos, pos[i - 1]) << i;
  }
}

TEST_F(Pagination, SortingBySectionComparesUnsigned) {
  // Section numbers are 14 bits in a point; the items compare their 16-bit numbers unsigned.
  tUbMpCollection l;
  tDumUbMpObj a, b;
  a.AANr = 0x8000;
  b.AANr = 1;
  l.SetSortierung(tUbMpCollection::sortNachAANr);
  const void* ka = &a;
  const void* kb = &b;
  EXPECT_GT(l.compare(ka, kb), 0);
}

TEST_F(Pagination, ChronologyPagesFollowTheWrappedLines) {
  // Width of the text column: 1890 - (1305 + 15 - 55 - 80) = 705: 35 characters a line.
  std::vector<Punkt> punkte;
  for (int i = 1; i <= 60; ++i) punkte.push_back({static_cast<uint16_t>(i % 3 == 0 ? 2 : 1), i * 10, 0});
  auto z = Studie(punkte);
  tMPDruckInfoObj info(doc.get(), true, false, false, false, z.get());
  info.SetRaender(5, 345);
  info.SetZeilenhoehe(40, 5);
  ASSERT_EQ(info.GetDruckbreite() - info.GetSpaltenBreite(), 705);
  EXPECT_EQ(info.GetEintragZeilen(1), 1);
  EXPECT_EQ(info.GetEintragZeilen(3), 2);  // 60 characters at 35 a line
  // 40 entries of 1 line and 20 of 2: 80 lines, 53 a page.
  ASSERT_EQ(info.GetSeitenanzahl(0), 2);
  EXPECT_EQ(info.GetStartIndex(1), 1);
  int lines = 0, k = 1;
  for (int i = 1; i <= 60; ++i) {
    lines += info.GetEintragZeilen(i);
    if (lines > 53) {
      EXPECT_EQ(info.GetStartIndex(2), i);
      k = 2;
      break;
    }
  }
  EXPECT_EQ(k, 2);
}

TEST_F(Pagination, ChronologyEntryTallerThanAPageGetsItsOwnPage) {
  // Three rows a page; entry 2 needs 2 lines, and at a narrow width more than 3.
  auto z = Studie({{1, 10, 0}, {2, 20, 0}, {1, 30, 0}, {1, 40, 0}});
  tMPDruckInfoObj info(doc.get(), true, true, false, true, z.get());
  info.SetRaender(5, 2770 - 3 * 45);
  info.SetZeilenhoehe(40, 5);
  ASSERT_EQ(info.GetZeilenProSeite(), 3);
  // 1890 - 1320 = 570: 28 characters a line, the 60 L take 3 lines.
  EXPECT_EQ(info.GetEintragZeilen(2), 3);
  EXPECT_EQ(info.GetSeitenanzahl(0), 3);
  EXPECT_EQ(info.GetStartIndex(1), 1);
  EXPECT_EQ(info.GetStartIndex(2), 2);
  EXPECT_EQ(info.GetStartIndex(3), 3);
  // Even narrower: entry 2 takes 5 lines, cut to the page of its own.
  info.SetRaender(200, 2770 - 3 * 45);
  EXPECT_GT(info.GetEintragZeilen(2), 3);
  EXPECT_EQ(info.GetSeitenanzahl(0), 3);
  EXPECT_EQ(info.GetStartIndex(3), 3);
  EXPECT_EQ(info.GetStartIndex(4), 5);  // beyond the last page
}

TEST_F(Pagination, AdditionalActivitiesFollowTheRowsThePagesWrite) {
  using S = tZZDruckInfoObj::tStart;
  auto starts = [](int n1, int n2) {
    std::vector<std::pair<int, int>> r;
    for (S s : tZZDruckInfoObj::Umbrechen(n1, n2, 50)) r.emplace_back(s.Liste, s.Eintrag);
    return r;
  };
  using V = std::vector<std::pair<int, int>>;
  EXPECT_EQ(starts(0, 0), (V{{1, 1}}));
  EXPECT_EQ(starts(5, 0), (V{{1, 1}}));
  EXPECT_EQ(starts(100, 0), (V{{1, 1}, {1, 49}, {1, 97}}));
  EXPECT_EQ(starts(40, 20), (V{{1, 1}, {2, 4}}));
  EXPECT_EQ(starts(0, 20), (V{{2, 1}}));
  // 48 entries fill page 1 exactly: the last one goes over with its sum row.
  EXPECT_EQ(starts(48, 0), (V{{1, 1}, {1, 48}}));
  // Tiny pages still advance.
  EXPECT_EQ(tZZDruckInfoObj::Umbrechen(3, 3, 1).size(), 5u);
}

TEST_F(Pagination, BufferPagesOfALongText) {
  int32_t pageNo = 7;
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(10);  // character height 35, lines of 50
  EXPECT_THROW(WriteBufferPageList(nullptr, pageNo, nullptr, &font, QString(), QString()), Exception);
  try {
    WriteBufferPageList(nullptr, pageNo, nullptr, &font, QString(), QString());
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungütliges Druckausgabeobjekt (WriteBufferPageList)."));
  }
  try {
    WriteBufferPageList(doc.get(), pageNo, nullptr, nullptr, QString(), QString());
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültiges Schriftobjekt (WriteBufferPageList)."));
  }
  const QString leer;
  WriteBufferPageList(doc.get(), pageNo, &leer, &font, QStringLiteral("Sub"), QStringLiteral("Bemerkungen"));
  EXPECT_EQ(pageNo, 8);
  EXPECT_EQ(doc->Pages.Count(), 1);
  // The rectangle (30, 380)-(1870, 2740) holds 2360 / 50 = 47 lines: 2.5 pages of lines.
  QStringList zeilen;
  for (int i = 0; i < 117; ++i) zeilen << QStringLiteral("Zeile %1").arg(i + 1);
  const QString text = zeilen.join(QStringLiteral("\r\n"));
  WriteBufferPageList(doc.get(), pageNo, &text, &font, QStringLiteral("Sub"), QStringLiteral("Bemerkungen"));
  EXPECT_EQ(pageNo, 11);
  ASSERT_EQ(doc->Pages.Count(), 4);
  auto* page = dynamic_cast<tBufferPage*>(doc->PageObjects->FindPage(10));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(text.mid(page->Start, 9), QStringLiteral("Zeile 95\r"));
  // Drawn: the frame, and the text rectangle's first line at y 380 and x 30.
  doc->Recorder->EndTestPage();
  log.Clear();
  doc->WritePage(9);
  doc->Recorder->StartTestPage();
  bool frame = false;
  for (const auto& c : log.Of(QStringLiteral("Rectangle")))
    if (c.Args == std::vector<int>{0, -350, 1900, -2770}) frame = true;
  EXPECT_TRUE(frame);
  // The page's first line at the text rectangle's top left, centred in its 50-high line.
  bool first = false, previous = false;
  for (const auto& c : log.Of(QStringLiteral("TextOut"))) {
    if (c.Text == QStringLiteral("Zeile 48")) first = c.Args == std::vector<int>{30, -390};
    if (c.Text == QStringLiteral("Zeile 47") || c.Text == QStringLiteral("Zeile 95")) previous = true;
  }
  EXPECT_TRUE(first);
  EXPECT_FALSE(previous);
  EXPECT_EQ(doc->Caption, QStringLiteral("Bemerkungen"));
}

}  // namespace

#include "samplestudies.h"
#include "study/aplatz.h"
#include "study/protokollliste.h"

namespace {

TEST_F(Pagination, ChangeProtocolCountsTheListThePagesPrint) {
  auto z = samplestudies::KleineStudie();
  ASSERT_TRUE(z && z->GetAktAPlatz());
  // Changes of time kinds of the work place's group.
  for (uint8_t i = 0; i < 8; ++i)
    z->GetProtokoll().AddZeitartAenderung(1, z->GetAktAPlatz()->GetZAListe(), static_cast<uint8_t>(1 + i % 2),
                                          static_cast<uint8_t>(2 - i % 2));
  const auto liste = z->GetAktAPlatz()->CreateProtokollListe();
  int present = 0;
  for (int i = 0; i < liste->Count(); ++i) present += liste->GetEintrag(i) != nullptr;
  tAendDruckInfoObj info(doc.get(), z.get());
  info.SetRaender(5, 300);
  info.SetZeilenhoehe(40, 5);
  const int rows = info.GetZeilenProSeite();
  ASSERT_EQ(rows, (2770 - 300) / 45);
  ASSERT_GT(present, 3) << "the sample study logs changes";
  EXPECT_EQ(info.GetSeitenanzahl(0), (present + rows - 1) / rows);
  EXPECT_EQ(info.GetStartIndex(1), 1);
  // Three rows a page: page 2 starts at the fourth present entry.
  info.SetRaender(5, 2770 - 3 * 45);
  if (present > 3) {
    int seen = 0, fourth = 0;
    for (int i = 0; i < liste->Count() && !fourth; ++i)
      if (liste->GetEintrag(i) && ++seen == 4) fourth = i + 1;
    EXPECT_EQ(info.GetStartIndex(2), fourth);
  }
  // Without a work place: no pages, and page 1 starts at 1.
  tAendDruckInfoObj leer(doc.get(), nullptr);
  EXPECT_EQ(leer.GetStartIndex(1), 1);
}

}  // namespace
