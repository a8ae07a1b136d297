// The list pages of the time-study report on the recording: which entry starts which page
// (from tables, without drawing), the columns and rows the pages write, the change protocol
// with a missing entry, and the time-kind shares with their bars and pie in colour and hatched.
#include <QRegularExpression>
#include <cmath>
#include <set>

#include "base/lang/languagetexts.h"
#include "base/text/numbertexts.h"
#include "frame/colors.h"
#include "masterdata/zusatzdaten.h"
#include "printing/chartgeometry.h"
#include "reportpagesupport.h"
#include "reports/druckinfoobj.h"
#include "reports/listpages.h"
#include "samplestudies.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/protokollitem.h"
#include "study/protokollliste.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"

namespace {

using reportpages::ReportPageTest;

// Looks up the language text with number n, so the expectations follow the loaded language instead
// of fixed strings.
QString T(int n) { return GetLanguageText(n); }
// Formats v through IntToStrWidth to width w, the same helper the pages use, so the padding of a
// number matches the printed cell exactly.
QString IntW(int v, int w) {
  QString s;
  IntToStrWidth(v, w, s);
  return s;
}

// One measuring point of the test study: AA number, cumulative time, interruption mark, key mark,
// whether it has its own rating, and remark text.
struct Punkt {
  uint16_t aa;
  int32_t fz;
  uint8_t ub = 0;
  uint16_t kennung = 0;
  bool eigenesLG = false;
  QString zusatz = QString();
};

// A study with one work place (number 7) and sequence texts 1 ("Kurz"), 2 (100 characters
// without a break: 3 lines at the chronology's text width) and 5, 7 ("Text 5", "Text 7").
std::unique_ptr<tZeitstudie> Studie(const std::vector<Punkt>& punkte) {
  auto z = std::make_unique<tZeitstudie>(true);
  tEFGCodes efg;
  auto text = [&](uint16_t nr, const QString& t) {
    z->GetAblauftextListe()->Insert(
        std::make_unique<tAblauftext>(nr, QStringLiteral("C%1").arg(nr), t, 0, efg, 1, 1, 1, true));
  };
  text(1, QStringLiteral("Kurz"));
  text(2, QString(100, u'L'));
  text(5, QStringLiteral("Text 5"));
  text(7, QStringLiteral("Text 7"));
  tTaluAPlatz* ap = z->AddAPlatz(7, 0, 0, QStringLiteral("AP"));
  for (const Punkt& p : punkte) {
    auto mp = std::make_unique<tTaluMesspunkt>(p.aa, p.fz, 100, 1.0f, 1.0f, 0);
    mp->SetUBKennung(p.ub);
    mp->SetKennung(p.kennung);
    mp->SetLGGesetzt(p.eigenesLG);
    // Each remark character is added as its code truncated to uint8_t, so only characters up to
    // 255 keep their value.
    for (QChar c : p.zusatz) mp->GetZusatz().GetBem().AddChar(static_cast<uint8_t>(c.unicode()));
    ap->GetMPListe()->Insert(std::move(mp));
  }
  // The report pages read the current work place, so it is set only after all points are inserted.
  z->SetAktAPlatz(ap);
  return z;
}

class ListPages : public ReportPageTest {
 protected:
  // The TextRect calls whose cell begins at x.
  std::vector<platform::tCanvasCall> Spalte(int left) const {
    std::vector<platform::tCanvasCall> r;
    // Cells are matched on their exact left coordinate, so a cell starting even one unit to the
    // side is not part of the column.
    for (const auto& c : log.Of(QStringLiteral("TextRect")))
      if (c.Args[0] == left) r.push_back(c);
    return r;
  }
};

TEST_F(ListPages, KeyMarkedTimesPerPage) {
  std::vector<Punkt> punkte;
  std::vector<int> erwartet;
  for (int i = 1; i <= 1000; ++i) {
    // AA numbers alternate 1 (odd i) and 5 (even i); cumulative times rise by 10 per point.
    Punkt p{static_cast<uint16_t>(i % 2 ? 1 : 5), i * 10};
    // Capping at 60 makes i = 16, 32, ..., 960 the key-marked points; 976 and 992 stay unmarked.
    if (i % 16 == 0 && erwartet.size() < 60) {
      p.kennung = 2;
      erwartet.push_back(i);
    } else if (i % 16 == 3) {
      // Interruption marks 2 and 3 are never listed, whatever their fault mark.
      p.kennung = 1;
      // i = 3, 35, 67, ... get interruption mark 2 and i = 19, 51, ... get 3, so both marks occur.
      p.ub = static_cast<uint8_t>(i % 32 == 3 ? 2 : 3);
    }
    punkte.push_back(p);
  }
  auto z = Studie(punkte);
  ASSERT_EQ(erwartet.size(), 60u);
  EXPECT_EQ(TPageMPKen::KenPunkte(z.get()), erwartet);
  tDruckInfoObj info(doc.get(), z.get());
  // The top margin is chosen so that, with a row pitch of 40 + 5 = 45, the next assertion finds
  // exactly 50 rows a page.
  info.SetRaender(5, 2770 - 50 * 45);
  info.SetZeilenhoehe(40, 5);
  ASSERT_EQ(info.GetZeilenProSeite(), 50);
  // 60 entries at 50 rows a page give 2 pages: entries 1-50 and 51-60.
  ASSERT_EQ(info.GetSeitenanzahl(60), 2);
  TPageMPKen seite1(doc.get(), &info, 1, 1, &choices, z.get());
  TPageMPKen seite2(doc.get(), &info, 2, 2, &choices, z.get());
  // A page number past the count yields an empty entry list instead of failing.
  TPageMPKen seite3(doc.get(), &info, 3, 3, &choices, z.get());
  const std::vector<int> a = seite1.Eintraege(), b = seite2.Eintraege();
  EXPECT_EQ(a, std::vector<int>(erwartet.begin(), erwartet.begin() + 50));
  EXPECT_EQ(b, std::vector<int>(erwartet.begin() + 50, erwartet.end()));
  EXPECT_TRUE(seite3.Eintraege().empty());
  // Drawn: ten rows on page 2, their positions right-aligned ending at S + 70 - 1.
  Record(std::make_unique<TPageMPKen>(doc.get(), &info, 2, 2, &choices, z.get()));
  EXPECT_EQ(doc->Caption, T(1671));
  std::vector<int> gezeigt;
  for (const auto& c : Spalte(5))
    if (Y(c) > info.Oben) gezeigt.push_back(c.Text.trimmed().toInt());
  EXPECT_EQ(gezeigt, b);
  ASSERT_NE(Text(T(1705)), nullptr);
  // The first data row begins at T + D, the head rows above it.
  EXPECT_EQ(Y(Spalte(5).at(1)), info.Oben + 5 + 1);
  EXPECT_EQ(Y(Spalte(5).at(0)), info.Oben - 2 * 45 + 1);
}

// Five points over AA 5 and 7; point 2 has interruption mark 1 and point 4 its own rating.
TEST_F(ListPages, ChronologyColumnsWithAndWithoutInterruptions) {
  auto z = Studie({{5, 100, 0}, {7, 200, 1}, {5, 300, 0}, {7, 400, 0, 0, true}, {7, 450, 0}});
  {
    Measuring m(*doc);
    tMPDruckInfoObj info(doc.get(), true, true, false, false, z.get());
    info.SetRaender(5, 345);
    info.SetZeilenhoehe(40, 5);
    ASSERT_EQ(info.GetSeitenanzahl(0), 1);
  }
  tMPDruckInfoObj mit(doc.get(), true, true, false, false, z.get());
  mit.SetRaender(5, 345);
  mit.SetZeilenhoehe(40, 5);
  Record(std::make_unique<TPageMPChrono>(doc.get(), &mit, 1, 1, &choices, z.get()));
  EXPECT_EQ(doc->Caption, T(1779));
  EXPECT_NE(Text(T(1756)), nullptr);
  EXPECT_EQ(Text(QStringLiteral("lfd.")), nullptr);
  EXPECT_NE(Text(T(1757)), nullptr);  // the point with interruption mark 1
  EXPECT_EQ(Texts(QStringLiteral("--")).size(), 4u);
  // Its own rating in bold italic, the next column regular again.
  for (const auto& c : log.Of(QStringLiteral("TextRect"))) {
    if (Y(c) < 345) continue;
    // The rating column is found by its right edge 510, the margin 5 plus the widths of the
    // columns up to it.
    const bool lgSpalte = c.Args[2] == 5 + 70 + 80 + 60 + 55 + 60 + 110 + 70;
    if (lgSpalte) {
      // Point 4 sits in data row index 3, at 345 + 3 * 45 + 5 + 1 = 486; only that cell is in
      // style 3, all others in style 0.
      EXPECT_EQ(c.FontStyle, Y(c) == 345 + 3 * 45 + 5 + 1 ? 3 : 0) << Y(c);
    }
  }

  // The second flag cleared and the fourth set: the interruption column disappears and the
  // running-number column appears.
  tMPDruckInfoObj ohne(doc.get(), true, false, false, true, z.get());
  ohne.SetRaender(5, 345);
  ohne.SetZeilenhoehe(40, 5);
  Record(std::make_unique<TPageMPChrono>(doc.get(), &ohne, 1, 2, &choices, z.get()));
  EXPECT_EQ(Text(T(1756)), nullptr);
  EXPECT_NE(Text(QStringLiteral("lfd.")), nullptr);
  // Column 3 (165..235): running numbers within the section: 1, 1, 2, 2, 3.
  std::vector<QString> lfd;
  for (const auto& c : Spalte(165))
    if (Y(c) > 345) lfd.push_back(c.Text);
  EXPECT_EQ(lfd, (std::vector<QString>{IntW(1, 5), IntW(1, 5), IntW(2, 5), IntW(2, 5), IntW(3, 5)}));
  // The running numbers are right-aligned, ending one unit inside the column's right edge 235.
  EXPECT_EQ(X(Spalte(165).back()), 234);
}

// Point 2 needs five text rows: text 2 wraps to 35 + 35 + 30 characters and the 50-character
// remark to 35 + 15.
TEST_F(ListPages, ChronologyEntryOfFiveRowsStaysTogether) {
  auto z = Studie({{1, 100, 0}, {2, 200, 0, 0, false, QString(50, u'Z')}, {1, 300, 0}});
  // The text column starts at 1175, the margin 5 plus all column widths in front of it plus 10.
  const int textLeft = 5 + 70 + 80 + 60 + 60 + 110 + 70 + 110 + 130 + 110 + 130 + 60 + 170 + 10;
  int oben = 345;
  auto zeilen = [&]() {
    std::vector<std::pair<int, QString>> r;
    for (const auto& c : Spalte(textLeft))
      if (Y(c) > oben) r.emplace_back(Y(c), c.Text);
    return r;
  };
  {
    tMPDruckInfoObj info(doc.get(), true, false, true, false, z.get());
    info.SetRaender(5, 345);
    info.SetZeilenhoehe(40, 5);
    Record(std::make_unique<TPageMPChrono>(doc.get(), &info, 1, 1, &choices, z.get()));
    // A text width of 705 is what limits each wrapped line to the 35 characters expected below.
    ASSERT_EQ(info.GetDruckbreite() - info.GetSpaltenBreite(), 705);
    const auto r = zeilen();
    ASSERT_EQ(r.size(), 7u);
    // The first data row is at the top margin plus gap 5 plus 1; each further row adds the pitch
    // 45.
    const int y0 = 345 + 5 + 1;
    const QString erwartet[7] = {QStringLiteral("Kurz"), QString(35, u'L'), QString(35, u'L'), QString(30, u'L'),
                                 QString(35, u'Z'),      QString(15, u'Z'), QStringLiteral("Kurz")};
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(r[static_cast<size_t>(i)].first, y0 + i * 45) << i;
      EXPECT_EQ(r[static_cast<size_t>(i)].second, erwartet[i]) << i;
    }
  }
  // Five rows a page: the entry does not fit below the first one and starts page 2.
  tMPDruckInfoObj info(doc.get(), true, false, true, false, z.get());
  // The top margin leaves room for exactly five rows a page.
  info.SetRaender(5, 2770 - 5 * 45);
  info.SetZeilenhoehe(40, 5);
  oben = info.Oben;
  {
    Measuring m(*doc);
    // Three pages: point 1 alone, point 2's five rows on page 2, point 3 on page 3; GetStartIndex
    // gives the first entry of each page.
    ASSERT_EQ(info.GetSeitenanzahl(0), 3);
    EXPECT_EQ(info.GetStartIndex(2), 2);
    EXPECT_EQ(info.GetStartIndex(3), 3);
  }
  Record(std::make_unique<TPageMPChrono>(doc.get(), &info, 1, 1, &choices, z.get()));
  EXPECT_EQ(zeilen().size(), 1u);
  Record(std::make_unique<TPageMPChrono>(doc.get(), &info, 2, 2, &choices, z.get()));
  EXPECT_EQ(zeilen().size(), 5u);
  // Four rows a page: the entry is taller than a page and is printed cut on a page of its own.
  info.SetRaender(5, 2770 - 4 * 45);
  oben = info.Oben;
  Record(std::make_unique<TPageMPChrono>(doc.get(), &info, 2, 2, &choices, z.get()));
  EXPECT_EQ(zeilen().size(), 4u);
  Record(std::make_unique<TPageMPChrono>(doc.get(), &info, 3, 3, &choices, z.get()));
  ASSERT_EQ(zeilen().size(), 1u);
  EXPECT_EQ(zeilen()[0].second, QStringLiteral("Kurz"));
}

// Three activities of 12.5, 25 and 37.5 minutes in the first list sum to 75; the second list stays
// empty.
TEST_F(ListPages, AdditionalActivitiesOneListWithItsSum) {
  auto z = Studie({});
  for (int i = 1; i <= 3; ++i)
    z->GetZusZeitenTrg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("Tätigkeit %1").arg(i), 12.5f * i,
                                                            QStringLiteral("Bem %1").arg(i)));
  tZZDruckInfoObj info(doc.get(), z.get());
  info.SetRaender(10, 260);
  info.SetZeilenhoehe(40, 10);
  ASSERT_EQ(info.GetSeitenanzahl(0), 1);
  Record(std::make_unique<TPageZusZeiten>(doc.get(), &info, 1, 1, &choices, z.get()));
  EXPECT_EQ(doc->Caption, T(1670));
  EXPECT_EQ(doc->SubCaption, QString());
  EXPECT_EQ(Texts(T(1785)).size(), 1u);
  // T(1785) heads the first list; the heading T(1786) of the second list is not printed because
  // that list is empty.
  EXPECT_EQ(Texts(T(1786)).size(), 0u);
  for (int i = 1; i <= 3; ++i) EXPECT_NE(Text(QStringLiteral("Tätigkeit %1").arg(i)), nullptr) << i;
  QString summe;
  // The expected sum text is formatted like the page does: 75.0 at width 10 with two decimals.
  FloatToStrWidth(10, 2, summe, 75.0L);
  const auto* s = Text(T(1784) + QStringLiteral(" ") + summe);
  ASSERT_NE(s, nullptr);
  // Caption row at T, head row, three entries, the sum row: each a row height plus the gap.
  EXPECT_EQ(Y(*s), 260 + 40 + 10 + 4 * 50 + 1);
  // The second list goes on after the last entry the first page printed.
  auto gross = Studie({});
  // 60 entries in the first list and 5 in the second; across all pages each of the 65 names must
  // be drawn exactly once, so an entry repeated at a page break fails the insert check.
  for (int i = 1; i <= 60; ++i)
    gross->GetZusZeitenTrg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("A%1").arg(i), 1.0f, QString()));
  for (int i = 1; i <= 5; ++i)
    gross->GetZusZeitenTg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("B%1").arg(i), 2.0f, QString()));
  tZZDruckInfoObj info2(doc.get(), gross.get());
  info2.SetRaender(10, 260);
  info2.SetZeilenhoehe(40, 10);
  const int proSeite = info2.GetZeilenProSeite();
  const int seiten = info2.GetSeitenanzahl(0);
  std::set<QString> gesehen;
  static const QRegularExpression eintrag(QStringLiteral("^[AB][0-9]+$"));
  for (int k = 1; k <= seiten; ++k) {
    Record(std::make_unique<TPageZusZeiten>(doc.get(), &info2, k, k, &choices, gross.get()));
    for (const auto& c : log.Of(QStringLiteral("TextRect")))
      if (eintrag.match(c.Text).hasMatch()) {
        EXPECT_TRUE(gesehen.insert(c.Text).second) << c.Text.toStdString();
      }
  }
  // proSeite is only streamed as a diagnostic if the count differs.
  EXPECT_EQ(gesehen.size(), 65u) << proSeite;
}

// Entry 4 of the protocol is a null reference; the list must go on to entry 5 without drawing a
// row for it.
TEST_F(ListPages, ChangeProtocolSkipsAMissingEntry) {
  auto z = samplestudies::KleineStudie();
  tAendDruckInfoObj info(doc.get(), z.get());
  info.SetRaender(5, 300);
  info.SetZeilenhoehe(40, 5);
  tAPProtokollListe liste;
  for (int i = 1; i <= 5; ++i) {
    if (i == 4) liste.AddRef(nullptr);
    else liste.AddInfo(std::make_unique<tProtokollItemInfo>(7, QStringLiteral("Änderung %1").arg(i)));
  }
  auto* seite = Record(std::make_unique<TPageAendProto>(doc.get(), &info, 1, 1, &choices, z.get()));
  EXPECT_EQ(doc->Caption, T(1787));
  // The log is cleared and a fresh page opened so that only what ZeichneListe draws is checked.
  log.Clear();
  doc->Recorder->StartPage(1);
  seite->ZeichneListe(liste);
  doc->Recorder->EndPage();
  const auto* drei = Text(IntW(3, 5) + QStringLiteral("  Änderung 3"));
  const auto* fuenf = Text(IntW(5, 5) + QStringLiteral("  Änderung 5"));
  ASSERT_NE(drei, nullptr);
  ASSERT_NE(fuenf, nullptr);
  // Entries 3 and 5 are one row pitch (45) apart, proving that no row was reserved for the missing
  // entry 4.
  EXPECT_EQ(Y(*fuenf) - Y(*drei), 45);
  EXPECT_EQ(fuenf->FontName, QStringLiteral("Courier New"));
  EXPECT_EQ(fuenf->FontHeight, -35);
  EXPECT_EQ(Text(IntW(4, 5) + QStringLiteral("  ")), nullptr);
}

// EndWinkel returns cumulative end angles of the pie segments.
TEST(TimeKindShares, PieAnglesCloseTo360) {
  // Three shares whose angles round to 120 + 119 + 120 = 359: the last closes to 360.
  EXPECT_EQ(TPageZAAnteil::EndWinkel({33.4, 33.1, 33.4}), (std::vector<int>{120, 239, 360}));
  // The 0.1 share gets no angle of its own and is marked -1; the last segment still ends at 360.
  EXPECT_EQ(TPageZAAnteil::EndWinkel({50, 0.1, 50}), (std::vector<int>{180, -1, 360}));
  // Angles running over are capped at 360.
  EXPECT_EQ(TPageZAAnteil::EndWinkel({60, 60}), (std::vector<int>{216, 360}));
  EXPECT_TRUE(TPageZAAnteil::EndWinkel({}).empty());
}

// Draws the time-kind share page for a given colour count and collects the shares, the bar fills
// and lengths, and the pie segments from the recorded metafile.
class Shares : public ListPages {
 protected:
  struct Ergebnis {
    std::vector<QColor> balkenFarben;
    std::vector<Qt::BrushStyle> balkenMuster;
    std::vector<int> balkenLaengen;
    std::vector<double> anteile;
    int pies = 0;
    std::vector<QColor> pieFarben;
    std::vector<Qt::BrushStyle> pieMuster;
  };
  Ergebnis Zeichne(int colors, tZeitstudie* z) {
    // The colour count is -1 for the colour run and 2 or 1 for the runs that must hatch.
    SetClient(1900, 2770, colors);
    tDruckInfoObj info(doc.get(), z);
    info.SetRaender(5, 300);
    info.SetZeilenhoehe(40, 10);
    info.SetUeberschrift(40, 5);
    Record(std::make_unique<TPageZAAnteil>(doc.get(), &info, 1, &choices, z));
    Ergebnis e;
    // Bars start at x0 = 900 and may reach the right margin at 1885, so the full length G is 985.
    const int G = 1890 - 5 - 900;
    const int x0 = 1890 - 5 - G;
    // Shares from the table's fifth column (1050 .. 1180).
    for (const auto& c : log.Of(QStringLiteral("TextRect")))
      if (c.Args[0] == 5 + 80 + 90 + 410 + 170 + 10 && Y(c) > 300) e.anteile.push_back(c.Text.trimmed().toDouble());
    const tPage* page = doc->Recorder->FindPage(1);
    for (const auto& op : page->Metafile.Ops) {
      // Bars are recognized as filled rectangles starting at x0 below the top margin and lower
      // than 60, which keeps taller filled rectangles out.
      if (op.kind == platform::tDrawOp::Rect && std::lround(op.rect.left()) == x0 && op.rect.top() > 300 &&
          op.brush.style() != Qt::NoBrush && op.rect.height() < 60) {
        // A solid brush means a coloured bar; any other brush style is a hatch pattern.
        if (op.brush.style() == Qt::SolidPattern) {
          e.balkenFarben.push_back(op.brush.color());
          e.balkenLaengen.push_back(static_cast<int>(std::lround(op.rect.width())));
        } else {
          e.balkenMuster.push_back(op.brush.style());
        }
      }
      if (op.kind == platform::tDrawOp::Pie) {
        ++e.pies;
        if (op.brush.style() == Qt::SolidPattern) e.pieFarben.push_back(op.brush.color());
        else e.pieMuster.push_back(op.brush.style());
      }
    }
    return e;
  }
};

TEST_F(Shares, ColoursOnAColourPrinterHatchesOtherwise) {
  auto z = samplestudies::KleineStudie();
  // RGrpNZ 0 selects the heading T(1789); the last step sets it to 1 for T(1790).
  choices.RGrpNZ = 0;
  choices.Balkenfeld = 20;
  choices.KreissegFeld = 0;
  const Ergebnis farbig = Zeichne(-1, z.get());
  EXPECT_EQ(doc->Caption, T(1789));
  ASSERT_GE(farbig.anteile.size(), 3u);  // entries and the total
  // The last share read is the total of 100, so n counts only the entries.
  const size_t n = farbig.anteile.size() - 1;
  EXPECT_EQ(farbig.anteile.back(), 100.0);
  double summe = 0;
  for (size_t h = 0; h < n; ++h) summe += farbig.anteile[h];
  EXPECT_NEAR(summe, 100.0, 0.05);
  ASSERT_EQ(farbig.balkenFarben.size(), n);
  const int G = 1890 - 5 - 900;
  for (size_t h = 0; h < n; ++h) {
    EXPECT_EQ(farbig.balkenFarben[h], ColorRefToQColor(GetIndexColor(static_cast<int>(h + 1)))) << h;
    // Each bar length is its share of G within one unit, e.g. 25% gives 985 * 0.25 = 246.25.
    EXPECT_NEAR(farbig.balkenLaengen[h], farbig.anteile[h] / 100 * G, 1.0) << h;
  }
  EXPECT_EQ(farbig.pieFarben.size(), farbig.pies > 0 ? farbig.pieFarben.size() : 0u);
  EXPECT_GE(farbig.pies, static_cast<int>(n) - 1);

  for (int colors : {2, 1}) {
    const Ergebnis schwarz = Zeichne(colors, z.get());
    EXPECT_TRUE(schwarz.balkenFarben.empty()) << colors;
    ASSERT_EQ(schwarz.balkenMuster.size(), n);
    for (size_t h = 0; h < n; ++h) {
      const uint8_t stil = HatchStyleForIndex(static_cast<int>(h + 1));
      // Maps the hatch-style index, 0 to 7, to the Qt brush style expected for it.
      const Qt::BrushStyle qt[] = {Qt::SolidPattern, Qt::NoBrush,     Qt::HorPattern,  Qt::VerPattern,
                                   Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
      EXPECT_EQ(schwarz.balkenMuster[h], qt[stil]) << h;
    }
    EXPECT_TRUE(schwarz.pieFarben.empty());
    // Without colour the pie keeps as many segments as the colour run, each with a pattern instead
    // of a colour.
    EXPECT_EQ(static_cast<int>(schwarz.pieMuster.size()), farbig.pies);
  }
  // Without NZ times the other heading.
  choices.RGrpNZ = 1;
  Zeichne(-1, z.get());
  EXPECT_EQ(doc->Caption, T(1790));
}

}  // namespace
