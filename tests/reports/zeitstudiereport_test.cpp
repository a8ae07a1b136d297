// The time-study report document: the page plan of its sections (kind, number, orientation)
// from tables of cases without drawing, the placement of the sequence-section blocks, list
// rows, sequence texts, time-kind tables and period rows, the documents it inserts into the
// container, and the whole report of the small sample study printed to PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "base/fields/beschreibung.h"
#include "base/lang/languagetexts.h"
#include "base/stream/exceptions.h"
#include "dataengine/btrvoperations.h"
#include "dataengine/recordmanageraccess.h"
#include "base/text/delphiformat.h"
#include "evaluation/evaluationaccess.h"
#include "evaluation/zainfoliste.h"
#include "masterdata/grundwerte.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/stammapp.h"
#include "masterdata/stdbemerkung.h"
#include "masterdata/zaliste.h"
#include "platform/registry.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingcontainer.h"
#include "printing/printingservices.h"
#include "reportpagesupport.h"
#include "reports/bufferpage.h"
#include "reports/containerpages.h"
#include "reports/druckinfoobj.h"
#include "reports/erfassbogenquellen.h"
#include "reports/listpages.h"
#include "reports/templatepages.h"
#include "reports/textliste.h"
#include "reports/urprotokoll.h"
#include "reports/zainfoparts.h"
#include "reports/zeitstudieprinting.h"
#include "samplestudies.h"
#include "study/aalistsettings.h"
#include "study/ablaufabschnitt.h"
#include "study/ablaufliste.h"
#include "study/ablauftext.h"
#include "study/agendaitem.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"
#include "templatesource.h"

namespace {

// The main window's fields the report reads.
class Access : public tEvaluationAccess {
 public:
  bool GetLGmitTRG() const override { return true; }
  void SetAPlatzNrBeimLaden(uint16_t) override {}
  tAAListSettings* GetAAListSettings() const override { return settings; }
  tAAListSettings* settings = nullptr;
};

// A study of one work place: the points (AA number, progress time) in recording order over
// the sequence texts 1..texts, all of time kind `kind`.
std::unique_ptr<tZeitstudie> Studie(const std::vector<std::pair<uint16_t, int32_t>>& punkte, int texte,
                                    uint8_t kind) {
  auto z = std::make_unique<tZeitstudie>(true);
  for (int n = 1; n <= texte; ++n)
    z->GetAblauftextListe()->Insert(std::make_unique<tAblauftext>(static_cast<uint16_t>(n), QStringLiteral("C%1").arg(n),
                                                                   QStringLiteral("Text %1").arg(n), 0, tEFGCodes{},
                                                                   kind, 0, 0, true));
  for (const auto& [aa, fz] : punkte)
    z->GetAktAPlatz()->AddMesspunkt(std::make_unique<tTaluMesspunkt>(aa, fz, 100, 1.0f, 1.0f, 0), kind);
  z->SetDateiname(QStringLiteral("/daten/BERICHT.NVO"));
  return z;
}

void Perioden(tZeitstudie& z, int n) {
  for (int i = 0; i < n; ++i) {
    const tDatumRec d{static_cast<uint8_t>(i % 28 + 1), static_cast<uint8_t>(i / 28 % 12 + 1), 2024};
    auto p = std::make_unique<tAgendaItem>(d, tUhrzeitRec{0, 0, 0, 8});
    p->SetEnde(d, tUhrzeitRec{0, 0, 30, 9});
    z.GetPerioden().Insert(std::move(p));
  }
}

std::string Art(tPrintingPage* p) {
  if (dynamic_cast<TPageDeckblatt*>(p)) return "Deckblatt";
  if (dynamic_cast<TPageErgebnisse*>(p)) return "Ergebnisse";
  if (dynamic_cast<tPageVerteil*>(p)) return "Verteil";
  if (dynamic_cast<tBufferPage*>(p)) return "Bemerkung";
  if (dynamic_cast<TPageStartEndTime*>(p)) return "StartEnde";
  if (dynamic_cast<TPageAbschnitte*>(p)) return "Abschnitte";
  if (dynamic_cast<TPageAAListe*>(p)) return "AAListe";
  if (dynamic_cast<TPageMPChrono*>(p)) return "Chrono";
  if (dynamic_cast<tPageTextliste*>(p)) return "Textliste";
  if (dynamic_cast<TPageZAAnteil*>(p)) return "ZAAnteil";
  if (dynamic_cast<tPageVZAnalyse*>(p)) return "VZAnalyse";
  if (dynamic_cast<TPageZusZeiten*>(p)) return "ZusZeiten";
  if (dynamic_cast<TPageMPKen*>(p)) return "Ken";
  if (dynamic_cast<TPageAendProto*>(p)) return "Aend";
  if (dynamic_cast<TPageUrProt*>(p)) return "UrProt";
  return "?";
}

// The document's measuring page while it lives.
struct Messseite {
  explicit Messseite(tPrinting& d) : doc(d) { doc.Recorder->StartTestPage(); }
  ~Messseite() { doc.Recorder->EndTestPage(); }
  tPrinting& doc;
};

template <class F>
QString MessageOf(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<none>");
}

class ZSReport : public reportpages::ReportPageTest {
 protected:
  void SetUp() override {
    ReportPageTest::SetUp();
    // The report opens the standard-remark file of the master-data folder, here the working folder.
    previous = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    SetEvaluationAccess(&evalAccess);
    SetDebugSettingSource([] { return true; });
  }
  void TearDown() override {
    report.reset();
    container.reset();
    SetDebugSettingSource(nullptr);
    SetEvaluationAccess(nullptr);
    QDir::setCurrent(previous);
    ReportPageTest::TearDown();
  }
  // A new printer with this client area; the report made for the old one goes first.
  void Client(int width, int height) {
    report.reset();
    container.reset();
    SetClient(width, height);
  }
  tZeitstudiePrinting* Make(tZeitstudie* z, uint8_t orientation = 0) {
    report.reset();
    container = std::make_unique<tPrintingContainer>();
    report = MakePrinting<tZeitstudiePrinting>(orientation, container.get(), &choices, z);
    return report.get();
  }
  // "kind:number:orientation" of every page of the report, in page-number order.
  std::vector<std::string> Plan() const {
    std::vector<std::string> out;
    std::vector<int32_t> nummern = report->Pages.Items();
    std::sort(nummern.begin(), nummern.end());
    for (int32_t no : nummern) {
      tPrintingPage* p = report->PageObjects->FindPage(no);
      out.push_back(Art(p) + ":" + std::to_string(no) + ":" + std::to_string(report->GetPageOrientation(p)));
    }
    return out;
  }
  // The pages of one kind.
  template <class Page>
  std::vector<Page*> PagesOf() const {
    std::vector<Page*> out;
    std::vector<int32_t> nummern = report->Pages.Items();
    std::sort(nummern.begin(), nummern.end());
    for (int32_t no : nummern)
      if (auto* p = dynamic_cast<Page*>(report->PageObjects->FindPage(no))) out.push_back(p);
    return out;
  }

  QString previous;
  Access evalAccess;
  std::unique_ptr<tPrintingContainer> container;
  std::unique_ptr<tZeitstudiePrinting> report;
};

TEST_F(ZSReport, ANilContainerRaisesAndNothingChosenGivesNoPage) {
  auto z = samplestudies::KleineStudie();
  EXPECT_EQ(MessageOf([&] { MakePrinting<tZeitstudiePrinting>(0, nullptr, &choices, z.get()); }),
            AddMethodNameToMessage(QStringLiteral("Ungültige Druckobjektinstanz."),
                                   QStringLiteral("tZeitstudiePrinting.Create")));
  Make(z.get());
  EXPECT_EQ(report->GetPageCount(), 0);
  EXPECT_EQ(container->GetCount(), 0);
  EXPECT_TRUE(Plan().empty());
}

// Every section of the small sample study in landscape: the sections in their fixed order, the
// numbers running on, cover, results and distribution pages portrait, the rest landscape.
TEST_F(ZSReport, SectionsFollowTheirOrderWithRunningNumbersAndOrientations) {
  auto z = samplestudies::KleineStudie();
  ASSERT_TRUE(z && z->GetAktAPlatz());
  z->GetBeschreibung().AddChar('B');
  tAAListSettings settings;
  for (int c : {0, 3, 4, 6}) settings.Spalten[static_cast<size_t>(c)] = 1;
  evalAccess.settings = &settings;
  for (bool* b : {&choices.CBoxDeckblatt, &choices.CBoxBemerkungsseite, &choices.CBoxStartEndTime,
                  &choices.CBoxErgebnisse, &choices.CBoxAbschnitte, &choices.CBoxChronologie, &choices.CBoxTextliste,
                  &choices.CBoxZAAnteil, &choices.CBoxVerteilzeit, &choices.CBoxKen, &choices.CBoxUrprotokoll})
    *b = true;
  Make(z.get(), 1);
  const std::vector<std::string> plan = Plan();
  ASSERT_FALSE(plan.empty());
  const std::vector<std::string> reihenfolge = {"Deckblatt", "Bemerkung", "StartEnde", "Ergebnisse", "Abschnitte",
                                                "AAListe",   "Chrono",    "Textliste", "ZAAnteil",   "Verteil",
                                                "VZAnalyse", "Ken",       "UrProt"};
  std::vector<std::string> arten;
  for (size_t i = 0; i < plan.size(); ++i) {
    const std::string& e = plan[i];
    const std::string art = e.substr(0, e.find(':'));
    if (arten.empty() || arten.back() != art) arten.push_back(art);
    EXPECT_EQ(e.substr(e.find(':') + 1, e.rfind(':') - e.find(':') - 1), std::to_string(i + 1)) << e;
    const bool hoch = art == "Deckblatt" || art == "Ergebnisse" || art == "Verteil";
    EXPECT_EQ(e.back(), hoch ? '0' : '1') << e;
  }
  EXPECT_EQ(arten, reihenfolge);
  // The sequence sections are left in the order of their numbers.
  EXPECT_EQ(z->GetAktAPlatz()->GetAblaufListe().GetSortOrder(), 0);
}

TEST_F(ZSReport, StartAndEndTimesFollowWidthAndRowsPerPage) {
  const QString info = GetLanguageText(1702) + QStringLiteral("\r\n") + GetLanguageText(1703) +
                       QStringLiteral("\r\n") + GetLanguageText(1704);
  ASSERT_FALSE(GetLanguageText(1702).isEmpty());
  struct Fall {
    int breite, hoehe, eintraege, seiten;
    bool hinweis;
  };
  const Fall faelle[] = {
      {1140, 2770, 10, 0, true}, {1141, 2770, 10, 1, false}, {1900, 2770, 46, 1, false},
      {1900, 2770, 47, 2, false}, {1900, 2870, 48, 1, false}, {1900, 2870, 49, 2, false},
      {1900, 2770, 0, 0, false},
      // A page too low for a row takes one row a page.
      {1900, 400, 3, 3, false},
  };
  choices.CBoxStartEndTime = true;
  choices.CBoxErgebnisse = true;
  for (const Fall& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.breite << " x " << f.hoehe << ", " << f.eintraege);
    Client(f.breite, f.hoehe);
    testsupport::presenter().clear();
    auto z = Studie({{1, 100}}, 1, 1);
    Perioden(*z, f.eintraege);
    Make(z.get());
    std::vector<std::string> erwartet;
    for (int k = 1; k <= f.seiten; ++k) erwartet.push_back("StartEnde:" + std::to_string(k) + ":0");
    // The report goes on with the next section.
    erwartet.push_back("Ergebnisse:" + std::to_string(f.seiten + 1) + ":0");
    EXPECT_EQ(Plan(), erwartet);
    EXPECT_EQ(Shown().contains(info), f.hinweis);
    for (TPageStartEndTime* p : PagesOf<TPageStartEndTime>()) EXPECT_EQ(p->PageInSection, p->PageNo);
  }
}

// A section of 25 measuring points: blocks of ten from points 1, 11 and 21; a block that no
// longer fits moves below a continuation overview on a new page; a section higher than the page
// body raises, and the sections are left in number order.
TEST_F(ZSReport, SequenceSectionBlocksMoveBelowAContinuationOverview) {
  std::vector<std::pair<uint16_t, int32_t>> punkte;
  for (int i = 1; i <= 25; ++i) punkte.push_back({1, 100 * i});
  auto z = Studie(punkte, 1, 1);
  choices.CBoxAbschnitte = true;
  choices.CBoxAAList = false;
  choices.RGrpOrder = 1;
  Make(z.get());
  auto seiten = PagesOf<TPageAbschnitte>();
  ASSERT_EQ(seiten.size(), 1u);
  const auto& teile = seiten[0]->Parts;
  int32_t ov = 0, a = 0, m = 0;
  {
    // The overview measures its texts: on the measuring page.
    Messseite messen(*report);
    ASSERT_EQ(teile.size(), 5u);
    std::vector<int> bloecke;
    int32_t y = 350;
    for (const auto& t : teile) {
      EXPECT_EQ(t->Y, y);
      y += t->GetHeight();
      if (auto* mp = dynamic_cast<tPartMP*>(t.get())) bloecke.push_back(mp->ErsterIndex);
    }
    EXPECT_EQ(bloecke, (std::vector<int>{1, 11, 21}));
    ov = teile[0]->GetHeight();
    a = teile[1]->GetHeight();
    m = teile[2]->GetHeight();
  }

  // Room for the overview, the values and two blocks: the third goes on the next page.
  Client(1900, 350 + ov + a + 2 * m + m / 2);
  Make(z.get());
  EXPECT_EQ(Plan(), (std::vector<std::string>{"Abschnitte:1:0", "Abschnitte:2:0"}));
  seiten = PagesOf<TPageAbschnitte>();
  ASSERT_EQ(seiten[1]->Parts.size(), 2u);
  {
    Messseite messen(*report);
    auto* fortsetzung = dynamic_cast<tPartOverview*>(seiten[1]->Parts[0].get());
    auto* block = dynamic_cast<tPartMP*>(seiten[1]->Parts[1].get());
    ASSERT_TRUE(fortsetzung && block);
    EXPECT_TRUE(fortsetzung->Fortsetzung);
    EXPECT_EQ(fortsetzung->Y, 350);
    EXPECT_EQ(block->ErsterIndex, 21);
    EXPECT_EQ(block->Y, 350 + fortsetzung->GetHeight());
  }

  // One less than overview, values and one block need: the message, also in chronological
  // order, and the section list is back in number order.
  choices.RGrpOrder = 0;
  Client(1900, 350 + ov + a + m - 1);
  EXPECT_EQ(MessageOf([&] { Make(z.get()); }),
            QStringLiteral("Der Abschnitt für die Ablaufabschnittübersicht ist größer als der zur Verfügung stehende Platz."));
  EXPECT_EQ(z->GetAktAPlatz()->GetAblaufListe().GetSortOrder(), 0);
  Client(1900, 350 + ov + a + m);
  EXPECT_NO_THROW(Make(z.get()));
}

class ZSReportList : public ZSReport {
 protected:
  void SetUp() override {
    ZSReport::SetUp();
    for (int c : {0, 3, 4, 6}) settings.Spalten[static_cast<size_t>(c)] = 1;
    evalAccess.settings = &settings;
    choices.CBoxAbschnitte = true;
    choices.CBoxAAAll = false;
  }
  // A time kind of group 0 whose class is (not) a basic time.
  uint8_t Zeitart(bool grundzeit) {
    for (int k = 1; k < 60; ++k) {
      const uint8_t c = access.zeitarten->GetKlasse(0, k);
      const bool g = c == 4 || c == 5 || c == 9 || c == 10 || c == 14;
      if (c != 0 && g == grundzeit) return static_cast<uint8_t>(k);
    }
    ADD_FAILURE() << "no such time kind";
    return 1;
  }
  std::vector<TAAListPart*> Teile(int seite) {
    std::vector<TAAListPart*> out;
    for (const auto& t : PagesOf<TPageAAListe>().at(static_cast<size_t>(seite))->Parts) out.push_back(t.get());
    return out;
  }
  tAAListSettings settings;
};

TEST_F(ZSReportList, BasicTimesOnlyWithoutABasicTimeGivesAHeaderPageAndTheNextSectionOneLater) {
  auto z = Studie({{1, 100}, {2, 300}, {1, 450}}, 2, Zeitart(false));
  choices.CBoxBasicTimesOnly = true;
  choices.CBoxChronologie = true;
  Make(z.get());
  EXPECT_EQ(Plan(), (std::vector<std::string>{"AAListe:1:0", "Chrono:2:0"}));
  EXPECT_TRUE(Teile(0).empty());
  // Without list columns there is no list at all.
  settings.Spalten.fill(0);
  Make(z.get());
  EXPECT_EQ(Plan(), (std::vector<std::string>{"Chrono:1:0"}));
}

TEST_F(ZSReportList, TotalsAreSumsOrMeansByModeAndClass) {
  // Section 1: single times 100 and 150; section 2: 200.
  const std::vector<std::pair<uint16_t, int32_t>> punkte = {{1, 100}, {2, 300}, {1, 450}};
  struct Fall {
    bool grundzeit;
    uint16_t modus;
    bool summen;
  };
  for (const Fall& f : {Fall{false, 0, true}, Fall{true, 0, false}, Fall{true, 2, true}, Fall{false, 1, false}}) {
    SCOPED_TRACE(testing::Message() << "basic " << f.grundzeit << ", mode " << f.modus);
    auto z = Studie(punkte, 2, Zeitart(f.grundzeit));
    z->GetGrundwerte().Modus = f.modus;
    Make(z.get());
    const auto teile = Teile(0);
    ASSERT_EQ(teile.size(), 3u);
    EXPECT_NE(dynamic_cast<TALPartCaption*>(teile[0]), nullptr);
    auto* zeile = dynamic_cast<tALPartAA*>(teile[1]);
    ASSERT_NE(zeile, nullptr);
    tAPlatz* ap = z->GetAktAPlatz();
    float ez = 0, sz = 0;
    for (int i = 1; i <= 2; ++i) {
      tAblaufabschnitt* aa = ap->GetAblaufabschnitt(i);
      ez += f.summen ? static_cast<float>(aa->GetSumme()) : aa->GetMittelwert();
      sz += aa->GetSollzeit(AbschnittZAKlasse(ap, aa));
    }
    EXPECT_FLOAT_EQ(zeile->SummeEZ, ez);
    EXPECT_FLOAT_EQ(zeile->SummeEZ, f.summen ? 450.0f : 325.0f);
    EXPECT_FLOAT_EQ(zeile->SummeSZ, sz);
    EXPECT_EQ(zeile->ZeilenNr, 1);
    EXPECT_EQ(dynamic_cast<tALPartAA*>(teile[2])->ZeilenNr, 2);
  }
}

TEST_F(ZSReportList, ARowThatDoesNotFitStartsANewPageUnderANewCaption) {
  std::vector<std::pair<uint16_t, int32_t>> punkte;
  for (uint16_t i = 1; i <= 12; ++i) punkte.push_back({i, 100 * i});
  auto z = Studie(punkte, 12, Zeitart(true));
  // Caption 135, rows 45 (one line each): 350 + 135 + 5 rows = 710 fit below 711.
  Client(1900, 711);
  Make(z.get());
  const auto seiten = PagesOf<TPageAAListe>();
  ASSERT_GE(seiten.size(), 2u);
  int nr = 0;
  for (size_t s = 0; s < seiten.size(); ++s) {
    SCOPED_TRACE(s);
    const auto teile = Teile(static_cast<int>(s));
    ASSERT_FALSE(teile.empty());
    ASSERT_NE(dynamic_cast<TALPartCaption*>(teile[0]), nullptr);
    EXPECT_EQ(teile[0]->Y, 350);
    int32_t y = 350 + teile[0]->GetHeight();
    for (size_t i = 1; i < teile.size(); ++i) {
      auto* zeile = dynamic_cast<tALPartAA*>(teile[i]);
      ASSERT_NE(zeile, nullptr);
      EXPECT_EQ(zeile->Y, y);
      EXPECT_LE(zeile->Y + zeile->GetHeight(), 711 - 1);
      EXPECT_EQ(zeile->ZeilenNr, ++nr);
      y += zeile->GetHeight();
    }
  }
  EXPECT_EQ(nr, 12);
}

// The first text of a page takes a caption line: 120 high. A page body of 119 cannot hold it.
TEST_F(ZSReport, ASequenceTextHigherThanThePageBodyRaisesWithItsPosition) {
  auto z = Studie({{1, 100}}, 3, 1);
  choices.CBoxTextliste = true;
  Client(1210, 350 + 119);
  EXPECT_EQ(MessageOf([&] { Make(z.get()); }),
            AddMethodNameToMessage(
                DelphiFormat(QStringLiteral("Der Abschnitt für den Ablauftext (%D) passt nicht auf die Seite."), {1}),
                QStringLiteral("tZeitstudiePrinting.WritePageList")));
  // A body of 120: every text comes first on a page of its own.
  Client(1210, 350 + 120);
  Make(z.get());
  EXPECT_EQ(Plan(), (std::vector<std::string>{"Textliste:1:0", "Textliste:2:0", "Textliste:3:0"}));
  Client(1210, 2770);
  Make(z.get());
  const auto seiten = PagesOf<tPageTextliste>();
  ASSERT_EQ(seiten.size(), 1u);
  ASSERT_EQ(seiten[0]->Parts.size(), 3u);
  EXPECT_TRUE(dynamic_cast<tPartTextliste*>(seiten[0]->Parts[0].get())->ErsteAufSeite);
  EXPECT_FALSE(dynamic_cast<tPartTextliste*>(seiten[0]->Parts[1].get())->ErsteAufSeite);
  EXPECT_EQ(seiten[0]->Parts[0]->Y, 350);
  EXPECT_EQ(seiten[0]->Parts[1]->Y, 350 + 120);
}

// Text 2 has a standard remark of one line: 120 high below another text, 180 as the first text
// of a page. On a page body of 150 it passes the size check, the page refuses it, and a new page
// refuses it again as a first text.
class ZSReportRemarks : public ZSReport {
 protected:
  void SetUp() override {
    ZSReport::SetUp();
    platform::tRegistry::SetStorageFile(tmp.filePath(QStringLiteral("registry.txt")));
    BtrvReset();
    app = std::make_unique<tStammApp>(tBreloxAppParams{}, nullptr, 0);
    masterdatasupport::SetStammPfad(*app, tmp.path() + u'/');
    tBemerkungDatei pb{};
    int result = -1;
    OpenStdBemerkungDatei(0, pb.data(), result);
    ASSERT_EQ(result, 0);
    tStdBemerkung zwei(QStringLiteral("C2"));
    zwei.SetText(QStringLiteral("Nur mit Handschuhen"));
    ASSERT_TRUE(zwei.Write(pb.data()));
    CloseStdBemerkungDatei(pb.data(), result);
  }
  void TearDown() override {
    report.reset();
    container.reset();
    app.reset();
    BtrvReset();
    BtrvErrorReports = true;
    ZSReport::TearDown();
  }
  std::unique_ptr<tStammApp> app;
};

TEST_F(ZSReportRemarks, ATextRefusedOnTwoPagesRaisesTheInsertMessage) {
  auto z = Studie({{1, 100}}, 3, 1);
  choices.CBoxTextliste = true;
  choices.CBoxTextlisteBemerkungen = true;
  Client(1900, 350 + 150);
  EXPECT_EQ(MessageOf([&] { Make(z.get()); }),
            AddMethodNameToMessage(
                DelphiFormat(QStringLiteral("Fehler beim Einfügen des Abschnittes für den Ablauftext (%D)."), {2}),
                QStringLiteral("tZeitstudiePrinting.WritePageList")));
  // With room for it as a first text it goes on on the next page (and text 3 on a third).
  Client(1900, 350 + 180);
  Make(z.get());
  EXPECT_EQ(Plan(), (std::vector<std::string>{"Textliste:1:0", "Textliste:2:0", "Textliste:3:0"}));
}

TEST_F(ZSReport, SequenceTextsGoOnOnANewPageWhenThePageRefusesThem) {
  auto z = Studie({{1, 100}}, 30, 1);
  choices.CBoxTextliste = true;
  Client(1900, 900);
  Make(z.get());
  const auto seiten = PagesOf<tPageTextliste>();
  ASSERT_GE(seiten.size(), 2u);
  int n = 0;
  for (tPageTextliste* s : seiten) {
    ASSERT_FALSE(s->Parts.empty());
    EXPECT_EQ(s->Parts[0]->Y, 350);
    EXPECT_TRUE(dynamic_cast<tPartTextliste*>(s->Parts[0].get())->ErsteAufSeite);
    for (const auto& p : s->Parts) {
      EXPECT_EQ(dynamic_cast<tPartTextliste*>(p.get())->Position, ++n);
      EXPECT_LE(p->Y + p->GetHeight(), 900);
    }
  }
  EXPECT_EQ(n, 30);
}

// The time-kind tables: a caption needs 100 to spare below it, a row 50; a row on a new page
// comes under a repeated caption; the footer follows the last row; 50 between the tables.
TEST_F(ZSReport, TimeKindTablesBreakWithRepeatedCaptions) {
  auto z = Studie({{1, 100}}, 1, 1);
  Client(1900, 1000);
  Make(z.get());
  tZAInfoliste drei, leer;
  for (int i = 1; i <= 3; ++i)
    drei.Insert(std::make_unique<tZAInfo>(QStringLiteral("C%1").arg(i), QStringLiteral("T"), 10, 10, 10));
  report->InsertZAInfoBlock(&drei, QStringLiteral("A"));  // 350 caption, 500..600 rows, 650 footer: y 750
  report->InsertZAInfoBlock(&leer, QStringLiteral("B"));  // 750 + 150 + 100 > 999: next page at 350
  report->InsertZAInfoBlock(&drei, QStringLiteral("C"));  // 550 caption, 700, 750, 800; 850 + 50 + 50 > 999
  auto art = [](tPrintingPart* p) -> std::string {
    if (auto* c = dynamic_cast<tPartZAInfoCaption*>(p)) return "K" + c->Titel.toStdString() + (c->Leer ? "-" : "");
    if (auto* i = dynamic_cast<tPartZAInfo*>(p)) return "Z" + std::to_string(i->Index);
    if (dynamic_cast<tPartZAInfoFooter*>(p)) return "F";
    return "?";
  };
  std::vector<std::string> got;
  for (tPageVZAnalyse* s : PagesOf<tPageVZAnalyse>()) {
    got.push_back("|" + std::to_string(s->PageNo));
    for (const auto& p : s->Parts) got.push_back(art(p.get()) + "@" + std::to_string(p->Y));
  }
  // Row 3 fits (800 + 50 + 50 = 900), the footer follows it on the same page.
  const std::vector<std::string> want2 = {"|1", "KA@350", "Z1@500", "Z2@550", "Z3@600", "F@650",
                                          "|2", "KB-@350", "KC@550", "Z1@700", "Z2@750", "Z3@800", "F@850"};
  EXPECT_EQ(got, want2);
  // A row that needs more than the page has left moves under a repeated caption.
  report->InsertZAInfoBlock(&drei, QStringLiteral("D"));  // y 950: caption on page 3 at 350, rows 500..
  tZAInfoliste viele;
  for (int i = 1; i <= 12; ++i)
    viele.Insert(std::make_unique<tZAInfo>(QStringLiteral("V%1").arg(i), QStringLiteral("T"), 1, 1, 1));
  report->InsertZAInfoBlock(&viele, QStringLiteral("E"));
  const auto seiten = PagesOf<tPageVZAnalyse>();
  for (size_t s = 1; s < seiten.size(); ++s) {
    SCOPED_TRACE(s);
    ASSERT_FALSE(seiten[s]->Parts.empty());
    EXPECT_NE(dynamic_cast<tPartZAInfoCaption*>(seiten[s]->Parts[0].get()), nullptr);
    EXPECT_EQ(seiten[s]->Parts[0]->Y, 350);
    for (const auto& p : seiten[s]->Parts) {
      if (dynamic_cast<tPartZAInfo*>(p.get())) {
        EXPECT_LE(p->Y + 50 + 50, 999);
      }
      if (dynamic_cast<tPartZAInfoCaption*>(p.get())) {
        EXPECT_LE(p->Y + 150 + 100, 999);
      }
    }
  }
  const auto* letzte = seiten.back();
  int zeilenE = 0;
  for (size_t s = 0; s < seiten.size(); ++s)
    for (const auto& p : seiten[s]->Parts)
      if (auto* i = dynamic_cast<tPartZAInfo*>(p.get()); i && i->Liste == &viele) ++zeilenE;
  EXPECT_EQ(zeilenE, 12);
  EXPECT_NE(dynamic_cast<tPartZAInfoFooter*>(letzte->Parts.back().get()), nullptr);
}

// The analysis of the sample study: seven tables in the order G, Vsk, Vsv, Vp, N, F, Er under
// the distribution page.
TEST_F(ZSReport, TimeKindAnalysisHasTheSevenGroupsInOrder) {
  auto z = samplestudies::KleineStudie();
  choices.CBoxVerteilzeit = true;
  choices.CBoxZAAnalyse = true;
  Make(z.get());
  const std::vector<std::string> plan = Plan();
  ASSERT_GE(plan.size(), 2u);
  EXPECT_EQ(plan[0], "Verteil:1:0");
  EXPECT_EQ(plan[1], "VZAnalyse:2:0");
  QStringList titel;
  for (tPageVZAnalyse* s : PagesOf<tPageVZAnalyse>())
    for (const auto& p : s->Parts)
      if (auto* c = dynamic_cast<tPartZAInfoCaption*>(p.get()); c && (titel.isEmpty() || titel.back() != c->Titel))
        titel << c->Titel;
  EXPECT_EQ(titel, (QStringList{QStringLiteral("G - Grundzeiten"), QStringLiteral("Vsk - Verteilzeiten sachlich konstant"),
                                QStringLiteral("Vsv - Verteilzeiten sachlich variabel"),
                                QStringLiteral("Vp - Verteilzeiten persönlich"), QStringLiteral("N - N-Zeiten"),
                                QStringLiteral("F - Fall zu Fall Zeiten"), QStringLiteral("Er - Erholungszeiten")}));
  ASSERT_NE(report->ZAInfolisten[0], nullptr);
  EXPECT_GT(report->ZAInfolisten[0]->Count(), 0);
  // Without the analysis only the distribution page.
  choices.CBoxZAAnalyse = false;
  Make(z.get());
  EXPECT_EQ(Plan(), (std::vector<std::string>{"Verteil:1:0"}));
}

TEST_F(ZSReport, ShareRowHeightIsAtLeastOne) {
  struct Fall {
    int32_t hoehe;
    int balken, zeile;
  };
  for (const Fall& f : {Fall{2770, 0, 40}, Fall{2770, 20, 43}, Fall{2770, 1, 875}, Fall{1000, 20, 1},
                        Fall{700, 1, 1}, Fall{1420, 20, 10}}) {
    SCOPED_TRACE(testing::Message() << f.hoehe << ", " << f.balken);
    EXPECT_EQ(tZeitstudiePrinting::ZAAnteilZeilenhoehe(f.hoehe, f.balken), f.zeile);
  }
  // A low page with many bars still gives its page, and the page can be drawn.
  auto z = samplestudies::KleineStudie();
  choices.CBoxZAAnteil = true;
  choices.Balkenfeld = 20;
  Client(1900, 1000);
  Make(z.get());
  EXPECT_EQ(Plan(), (std::vector<std::string>{"ZAAnteil:1:0"}));
  EXPECT_EQ(report->DruckInfoZA->Zeilenhoehe, 1);
  EXPECT_NO_THROW(report->WritePage(1));
}

TEST_F(ZSReport, RawDataProtocolPeriodRowsInTwoColumnsOnAWidePage) {
  struct Fall {
    int breite, perioden;
    std::vector<std::pair<int, int>> zeilen;  // left, right (-1: none)
  };
  const Fall faelle[] = {
      {1700, 5, {{0, 3}, {1, 4}, {2, -1}}},
      {1700, 4, {{0, 2}, {1, 3}}},
      {1640, 3, {{0, -1}, {1, -1}, {2, -1}}},
  };
  choices.CBoxUrprotokoll = true;
  for (const Fall& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.breite << ", " << f.perioden);
    Client(f.breite, 2770);
    auto z = Studie({{1, 100}}, 1, 1);
    Perioden(*z, f.perioden);
    Make(z.get());
    std::vector<std::pair<int, int>> zeilen;
    for (TPageUrProt* s : PagesOf<TPageUrProt>())
      for (const auto& p : s->Parts)
        if (auto* t = dynamic_cast<TUPPartTimes*>(p.get()))
          zeilen.push_back({t->LinksIndex, t->ZweiSpalten && t->RechtsIndex < f.perioden ? t->RechtsIndex : -1});
    EXPECT_EQ(zeilen, f.zeilen);
    EXPECT_EQ(Plan().front(), "UrProt:1:0");
  }
}

// ---------------------------------------------------------------- documents in the container

TEST_F(ZSReport, TheDataEntrySheetIsInsertedAndNumberedOn) {
  auto z = samplestudies::KleineStudie();
  choices.CBoxDeckblatt = true;
  choices.CBoxErfassbogen = true;
  choices.CBoxRotateErfassbogen = true;
  choices.CBoxErgebnisse = true;
  const tErfassbogenQuellen quellen(z.get(), nullptr);
  choices.ErfassbogenInfo = quellen.MakeInfo();
  choices.ErfassbogenInfo.EintraegeProBogen = 4;
  choices.Erfassung1 = 2;  // the table for recording by hand
  Make(z.get());
  ASSERT_EQ(container->GetCount(), 1);
  tPrinting* bogen = container->GetPrinting(0);
  const int n = bogen->GetPageCount();
  ASSERT_GE(n, 1);
  for (int i = 0; i < n; ++i) EXPECT_EQ(bogen->Pages.GetPageNo(i), 2 + i);
  EXPECT_EQ(bogen->GetPageRotation(2), 180);
  EXPECT_EQ(Plan(), (std::vector<std::string>{"Deckblatt:1:0", "Ergebnisse:" + std::to_string(2 + n) + ":0"}));
}


// ---------------------------------------------------------------- the whole report to PDF

// Every section the small sample study offers (forms aside: they need a form dictionary) printed
// onto the PDF printer: the page count and each page's heading read back from the file.
TEST(ZSReportPdf, TheWholeReportOfTheSmallSampleStudy) {
  studysupport::PrepareOnce();
  reportpages::RegisterTemplatesOnce();
  studysupport::TestAccess access;
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString previous = QDir::currentPath();
  QDir::setCurrent(tmp.path());
  struct Zurueck {
    QString folder;
    ~Zurueck() {
      SetApplicationPrinter(nullptr);
      SetVorlagenVerzeichnis(QString());
      SetEvaluationAccess(nullptr);
      QDir::setCurrent(folder);
    }
  } zurueck{previous};
  for (const char* n : {"DECK", "ERGBFORM", "ERGMFORM", "ERGAFORM"}) {
    QString fehler;
    ASSERT_TRUE(templatesource::Write(QStringLiteral(TALU_SOURCE_DIR "/data/templates/%1.tpl").arg(QLatin1String(n)),
                                      tmp.filePath(QStringLiteral("%1.CFM").arg(QLatin1String(n))), fehler))
        << fehler.toStdString();
  }
  SetVorlagenVerzeichnis(tmp.path());
  const QString pdf = tmp.filePath(QStringLiteral("zeitstudie.pdf"));
  auto dev = std::make_unique<platform::tQtPrinterDevice>();
  dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);
  dev->SetPdfFileName(pdf);
  auto printer = std::make_unique<tExtendedPrinter>(std::move(dev));
  SetApplicationPrinter(printer.get());
  tAAListSettings settings;
  for (int c : {0, 3, 4, 6, 10}) settings.Spalten[static_cast<size_t>(c)] = 1;
  Access evalAccess;
  evalAccess.settings = &settings;
  SetEvaluationAccess(&evalAccess);

  auto z = samplestudies::KleineStudie();
  ASSERT_TRUE(z && z->GetAktAPlatz());
  for (char c : QByteArray("Aufnahme in der Frühschicht, Linie 2."))
    z->GetBeschreibung().AddChar(static_cast<uint8_t>(c));
  z->GetZusZeitenTrg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("Werkzeug holen"), 25.0f, QStringLiteral("Lager")));
  tReportChoices choices;
  for (bool* b : {&choices.CBoxDeckblatt, &choices.CBoxErfassbogen, &choices.CBoxBemerkungsseite,
                  &choices.CBoxStartEndTime, &choices.CBoxErgebnisse, &choices.CBoxAbschnitte,
                  &choices.CBoxChronologie, &choices.CBoxTextliste, &choices.CBoxZAAnteil, &choices.CBoxVerteilzeit,
                  &choices.CBoxZuszeit, &choices.CBoxKen, &choices.CBoxAendProto, &choices.CBoxUrprotokoll})
    *b = true;
  const tErfassbogenQuellen quellen(z.get(), nullptr);
  choices.ErfassbogenInfo = quellen.MakeInfo();
  choices.Erfassung1 = 2;  // the table for recording by hand
  choices.LoadBitmaps();

  std::map<int32_t, QString> koepfe;  // page number -> heading
  std::map<int32_t, std::string> arten;  // page number -> kind of page
  int seiten = 0, bogenSeiten = 0;
  {
    tPrintingContainer container;
    auto bericht = MakePrinting<tZeitstudiePrinting>(0, &container, &choices, z.get());
    for (int32_t no : bericht->Pages.Items()) {
      tPrintingPage* p = bericht->PageObjects->FindPage(no);
      const std::string art = Art(p);
      const std::map<std::string, QString> kopf = {
          {"Deckblatt", GetLanguageText(1662)},  {"Bemerkung", GetLanguageText(1663)},
          {"StartEnde", GetLanguageText(1664)},  {"Ergebnisse", GetLanguageText(1777)},
          {"Abschnitte", GetLanguageText(1666)}, {"AAListe", GetLanguageText(1794)},
          {"Chrono", GetLanguageText(1779)},     {"Textliste", QStringLiteral("Textliste")},
          {"ZAAnteil", GetLanguageText(1790)},   {"Verteil", GetLanguageText(1770)},
          {"VZAnalyse", QStringLiteral("Zeitart-Analyse")}, {"ZusZeiten", GetLanguageText(1670)},
          {"Ken", GetLanguageText(1671)},        {"Aend", GetLanguageText(1787)},
          {"UrProt", GetLanguageText(1798)}};
      ASSERT_TRUE(kopf.count(art)) << art;
      koepfe[no] = kopf.at(art);
      arten[no] = art;
    }
    ASSERT_EQ(container.GetCount(), 1);  // the data-entry sheet
    bogenSeiten = container.GetPrinting(0)->GetPageCount();
    container.Insert(std::move(bericht));
    seiten = container.GetPageCount();
    ASSERT_TRUE(container.PrintAll(false, 1));
  }
  choices.FreeBitmaps();
  EXPECT_GE(bogenSeiten, 1);
  EXPECT_EQ(static_cast<int>(koepfe.size()) + bogenSeiten, seiten);
  QPdfDocument doc;
  ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
  ASSERT_EQ(doc.pageCount(), seiten);
  auto ohneLeer = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
  for (int32_t p = 1; p <= seiten; ++p) {
    SCOPED_TRACE(p);
    const QString text = ohneLeer(doc.getAllText(p - 1).text());
    if (koepfe.count(p)) {
      EXPECT_TRUE(text.contains(ohneLeer(koepfe[p]))) << koepfe[p].toStdString() << " | " << text.left(300).toStdString();
    } else {
      EXPECT_TRUE(text.contains(ohneLeer(tErfassbogenPrinting::PageText(p)))) << text.left(300).toStdString();
    }
  }
  // What the pages hold: the additional activity, the result values of
  // the current work place and, on the data-entry sheet, the study's sequence texts.
  const tErgebnisWerte werte = BerechneErgebnisWerte(*z);
  const QString te = ohneLeer(ErgebnisText(*z, *z->GetAktAPlatz(), 26, werte));
  const QString summeL = ohneLeer(ErgebnisText(*z, *z->GetAktAPlatz(), 0, werte));
  ASSERT_FALSE(te.isEmpty());
  ASSERT_FALSE(summeL.isEmpty());
  const QString ablauftext = ohneLeer(z->GetAblauftextListe()->GetAblauftext(1)->GetText());
  ASSERT_FALSE(ablauftext.isEmpty());
  std::map<std::string, int> geprueft;
  bool ablauftextGedruckt = false;
  for (int32_t p = 1; p <= seiten; ++p) {
    const QString text = ohneLeer(doc.getAllText(p - 1).text());
    if (!arten.count(p)) {
      ablauftextGedruckt = ablauftextGedruckt || text.contains(ablauftext);
      continue;
    }
    const std::string& art = arten[p];
    if (art == "ZusZeiten") {
      EXPECT_TRUE(text.contains(QStringLiteral("Werkzeugholen"))) << p;
      EXPECT_TRUE(text.contains(QStringLiteral("Lager"))) << p;
    } else if (art == "Ergebnisse") {
      EXPECT_TRUE(text.contains(te)) << te.toStdString() << " | " << text.toStdString();
      EXPECT_TRUE(text.contains(summeL)) << summeL.toStdString() << " | " << text.toStdString();
    } else {
      continue;
    }
    ++geprueft[art];
  }
  EXPECT_TRUE(ablauftextGedruckt) << ablauftext.toStdString();
  EXPECT_EQ(geprueft.size(), 2u);
  // The sections in their order: cover, sheet, remarks, ...
  EXPECT_EQ(koepfe.begin()->first, 1);
  EXPECT_EQ(std::next(koepfe.begin())->first, 2 + bogenSeiten);
  const QString keep = QStringLiteral(TALU_BIN_DIR "/../test-artifacts");
  QDir().mkpath(keep);
  QFile::remove(keep + QStringLiteral("/zeitstudie.pdf"));
  QFile::copy(pdf, keep + QStringLiteral("/zeitstudie.pdf"));
}

}  // namespace
