// The template pages of the time-study report: loading templates (and the boxes of missing,
// damaged and foreign ones), the cover sheet's data fields and draw objects, the results
// fields for the three time-kind groups, and the distribution-time page's values and layout.
#include <QFile>

#include "base/lang/languagetexts.h"
#include "masterdata/parameter.h"
#include "media/mediaitem.h"
#include "reportpagesupport.h"
#include "samplestudies.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/zeitstudie.h"

namespace {

using reportpages::ReportPageTest;

QString T(int n) { return GetLanguageText(n); }

class TemplatePages : public ReportPageTest {
 protected:
  // Only the page header was drawn: no text below y 250.
  bool NurKopf() const {
    for (const auto& c : log.Calls)
      if ((c.Op == u"TextRect" || c.Op == u"TextOut") && Y(c) > 250) return false;
    return true;
  }
};

const char* const kKleineVorlage =
    "B 0 0 1000 100\n"
    "D 0 100 500 50 5 Arial -30 0 0\n"
    "D 0 150 500 50 129 Arial -30 0 0\n"
    "D 0 200 500 50 130 Arial -30 0 0\n"
    "O 500 100 100 400 IMGMENSCH\n"
    "O 600 100 300 300 IMGDARSTELLUNG\n"
    "O 600 400 300 100 IMGUNBEKANNT\n";

TEST_F(TemplatePages, MissingTemplateShowsItsBoxAndLeavesTheHeader) {
  auto z = samplestudies::KleineStudie();
  auto* p = Record(std::make_unique<TPageDeckblatt>(doc.get(), 1, &choices, z.get()));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Shown(), QStringList{T(1980) + QStringLiteral("DECK.CFM") + T(2801)});
  EXPECT_EQ(doc->Caption, T(1662));
  EXPECT_FALSE(log.Calls.empty());  // the page header
  EXPECT_TRUE(NurKopf());
}

TEST_F(TemplatePages, ATemplateNamedInAnotherCaseIsUsed) {
  Vorlage(QStringLiteral("deck.cfm"), QString::fromLatin1(kKleineVorlage));
  auto z = samplestudies::KleineStudie();
  ASSERT_NE(Record(std::make_unique<TPageDeckblatt>(doc.get(), 1, &choices, z.get())), nullptr);
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
  EXPECT_FALSE(NurKopf());
}

TEST_F(TemplatePages, DamagedOrForeignTemplatesGiveTheirBoxAndTheReportGoesOn) {
  Vorlage(QStringLiteral("GUT.CFM"), QString::fromLatin1(kKleineVorlage));
  QFile gut(tmp.filePath(QStringLiteral("GUT.CFM")));
  ASSERT_TRUE(gut.open(QIODevice::ReadOnly));
  const QByteArray bytes = gut.readAll();
  ASSERT_GT(bytes.size(), 40);
  QFile png(QStringLiteral(":/reports/MENSCH.png"));
  (void)LoadReportBitmap(QStringLiteral("MENSCH"));  // registers the resource
  ASSERT_TRUE(png.open(QIODevice::ReadOnly));
  // A template whose whole extent is one unit wide cannot be scaled.
  auto schmal = templatesource::Parse(QStringLiteral("B 0 0 1 100\n"));
  tTVMemoryStream ms;
  schmal->Store(ms);
  struct Fall {
    const char* name;
    QByteArray inhalt;
    QString box;
  };
  const QString lesen = T(2799) + QStringLiteral("DECK.CFM!");
  const Fall faelle[] = {
      {"leer", QByteArray(), lesen},
      {"abgeschnitten", bytes.left(bytes.size() / 2), lesen},
      {"fremde Datei", png.readAll(), lesen},
      {"nicht skalierbar", ms.Data(), T(1769) + QStringLiteral(" DECK.CFM!")},
  };
  auto z = samplestudies::KleineStudie();
  int no = 1;
  for (const Fall& f : faelle) {
    QFile d(tmp.filePath(QStringLiteral("DECK.CFM")));
    ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
    d.write(f.inhalt);
    d.close();
    testsupport::presenter().clear();
    Record(std::make_unique<TPageDeckblatt>(doc.get(), no++, &choices, z.get()));
    EXPECT_EQ(Shown(), QStringList{f.box}) << f.name;
    EXPECT_TRUE(NurKopf()) << f.name;
  }
  // Bytes flipped anywhere: a box or a drawn page, never a crash.
  for (int i = 0; i < bytes.size(); i += 3) {
    QByteArray kaputt = bytes;
    kaputt[i] = static_cast<char>(kaputt[i] ^ 0xA5);
    QFile d(tmp.filePath(QStringLiteral("DECK.CFM")));
    ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
    d.write(kaputt);
    d.close();
    testsupport::presenter().clear();
    Record(std::make_unique<TPageDeckblatt>(doc.get(), no++, &choices, z.get()));
    EXPECT_LE(Shown().size(), 1) << i;
  }
}

TEST_F(TemplatePages, CoverSheetFieldsObjectsAndPlacement) {
  auto z = samplestudies::KleineStudie();
  z->GetDeckblatt().SetFeld(6, QStringLiteral("250 Stück"));
  z->GetDeckblatt().GetMediaItems()->Add(QStringLiteral("bild.png"), true);
  EXPECT_EQ(TPageDeckblatt::DatenText(z.get(), 5), QStringLiteral("250 Stück"));
  EXPECT_EQ(TPageDeckblatt::DatenText(z.get(), 0), z->GetDeckblatt().GetFeld(1));
  EXPECT_EQ(TPageDeckblatt::DatenText(z.get(), 128), z->GetDeckblatt().GetFeld(129));
  EXPECT_EQ(TPageDeckblatt::DatenText(z.get(), 129), T(1768));
  EXPECT_EQ(TPageDeckblatt::DatenText(z.get(), 130), QString());
  EXPECT_EQ(TPageDeckblatt::DatenText(z.get(), -1), QString());

  Vorlage(QStringLiteral("DECK.CFM"), QString::fromLatin1(kKleineVorlage));
  choices.LoadBitmaps();
  ASSERT_EQ(choices.BmpMensch.size(), QSize(20, 105));
  Record(std::make_unique<TPageDeckblatt>(doc.get(), 1, &choices, z.get()));
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
  ASSERT_NE(Text(QStringLiteral("250 Stück")), nullptr);
  ASSERT_NE(Text(T(1768)), nullptr);
  // The box at the template's top left sits at (0, 260).
  bool box = false;
  for (const auto& c : log.Of(QStringLiteral("Rectangle")))
    if (c.Args[0] == 0 && c.Args[1] == -260) box = true;
  EXPECT_TRUE(box);
  // Scaled in both directions: 1900 / 999 wide, 2770 / 759 high; the data field 5 box row.
  const auto* feld5 = Text(QStringLiteral("250 Stück"));
  EXPECT_NEAR(Y(*feld5), 260 + 100 * 2770.0 / 759, 2);
  // The bitmap keeps its proportions; the media item draws itself; unknown names nothing.
  std::vector<platform::tCanvasCall> bilder;
  for (const auto& c : log.Of(QStringLiteral("StretchImage")))
    if (c.Args[0] >= 500 * 1900 / 999 && c.Args[0] < 600 * 1900 / 999) bilder.push_back(c);  // not the header's logo
  ASSERT_EQ(bilder.size(), 1u);
  const double w = bilder[0].Args[2], h = std::abs(bilder[0].Args[3]);
  EXPECT_NEAR(w / h, 20.0 / 105, 0.02);
  bool medium = false;
  for (const auto& c : log.Of(QStringLiteral("DrawTextEx")))
    if (c.Text.contains(QStringLiteral("bild.png"))) medium = true;
  EXPECT_TRUE(medium);
}

// The shipped cover sheet is scaled to the printable page height but placed at y 260, so its
// own design height decides where it ends: on A4 and on Letter, with the program's default
// margins, with and without unprintable margins, every box and text of it lies inside the client
// area, down to the bottom row (the work result beside the picture frame), and the sheet still
// fills the page.
TEST_F(TemplatePages, ShippedCoverSheetFitsTheClientAreaOfA4AndLetter) {
  ShippedVorlage(QStringLiteral("DECK.CFM"));
  auto z = samplestudies::KleineStudie();
  choices.LoadBitmaps();
  struct Fall {
    const char* name;
    QSizeF paper;
    double unprintable;
  };
  for (const Fall& f : {Fall{"A4", {2100, 2970}, 0}, Fall{"Letter", {2159, 2794}, 0},
                        Fall{"A4 with printer margins", {2100, 2970}, 42},
                        Fall{"Letter with printer margins", {2159, 2794}, 64}}) {
    SCOPED_TRACE(f.name);
    doc.reset();
    SetApplicationPrinter(nullptr);
    auto dev = std::make_unique<platform::tLoggingPrinterDevice>(f.paper, f.unprintable, f.unprintable,
                                                                 f.unprintable, f.unprintable);
    printer = std::make_unique<tExtendedPrinter>(std::move(dev));
    printer->SetOffsetLeft(200);  // the program's default margins from the paper edge
    printer->SetOffsetTop(200);
    printer->SetOffsetRight(100);
    printer->SetOffsetBottom(200);
    SetApplicationPrinter(printer.get());
    doc = MakePrinting<reportpages::Doc>();
    const int32_t w = printer->GetClientWidth(), h = printer->GetClientHeight();
    Record(std::make_unique<TPageDeckblatt>(doc.get(), 1, &choices, z.get()));
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    int unten = 0, rechts = 0;  // lowest and rightmost extent of the boxes and text cells
    for (const auto& c : log.Calls) {
      if (c.Op != u"Rectangle" && c.Op != u"TextRect") continue;
      const int top = -c.Args[1], bottom = -c.Args[3];
      if (top < 260) continue;  // the page header
      EXPECT_GE(std::min(c.Args[0], c.Args[2]), 0) << c.ToString().toStdString();
      unten = std::max(unten, bottom);
      rechts = std::max(rechts, std::max(c.Args[0], c.Args[2]));
    }
    EXPECT_LE(unten, h);
    EXPECT_GT(unten, h - 250);  // not shrunk: the sheet reaches down to the last 25 mm
    // The scale maps the last unit of the widest box (its left + width - 1) to the client width,
    // so its right edge lies one unit beyond.
    EXPECT_LE(rechts, w + 1);
    // The bottom row: the work result's label and the picture frame beside it end on the page.
    const auto* ergebnis = Text(QStringLiteral("Arbeitsergebnis"));
    ASSERT_NE(ergebnis, nullptr);
    EXPECT_LE(-ergebnis->Args[3], h);
    EXPECT_GT(Y(*ergebnis), 2000);
  }
}

class ResultFields : public TemplatePages {
 protected:
  std::unique_ptr<tZeitstudie> Studie(uint8_t gruppe) {
    auto z = std::make_unique<tZeitstudie>(true);
    tAPlatz* ap = z->AddAPlatz(9, gruppe, 0, QStringLiteral("AP"));
    EXPECT_NE(ap, nullptr);
    z->SetAktAPlatz(ap);
    return z;
  }
};

TEST_F(ResultFields, HumanAndMachineFields) {
  tErgebnisWerte w;
  w.A.te = 150;
  w.A.tg = 80;
  for (uint8_t gruppe : {kZAGruppeMensch, kZAGruppeMaschine}) {
    auto z = Studie(gruppe);
    tAPlatz& ap = *z->GetAktAPlatz();
    const bool mensch = gruppe == kZAGruppeMensch;
    struct Fall {
      int nr;
      QString text;
    };
    const Fall faelle[] = {
        {0, QString()},  // L is 0: empty, not "0.00"
        {6, QStringLiteral("80.00")},
        {7, QStringLiteral("0.80")},
        {26, QStringLiteral("150.00")},
        {27, QStringLiteral("1.50")},
        {81, QStringLiteral("90.00")},
        {85, QStringLiteral("1.50")},
        {86, QStringLiteral("15.00")},
        {88, QStringLiteral("1500.00")},
        {84, QStringLiteral("90000.00")},
        {96, T(1773)},
        {97, QString()},
        {101, T(1775)},
        {102, T(1776)},
        {103, QString()},
        {-1, QString()},
    };
    for (const Fall& f : faelle) EXPECT_EQ(ErgebnisText(*z, ap, f.nr, w), f.text) << f.nr << " group " << int(gruppe);
    EXPECT_EQ(ErgebnisText(*z, ap, 100, w), QString::number(z->GetAPlatzListe().Count()));
    // The study rating only for a human work place, even with the switch on.
    access.einstKalk.LGStudie = true;
    EXPECT_EQ(ErgebnisText(*z, ap, 95, w).isEmpty(), !mensch);
    if (mensch) {
      EXPECT_TRUE(ErgebnisText(*z, ap, 95, w).endsWith(QStringLiteral(" %")));
    }
    access.einstKalk.LGStudie = false;
    EXPECT_EQ(ErgebnisText(*z, ap, 95, w), QString());
    EXPECT_EQ(ErgebnisText(*z, ap, 98, w).isEmpty(), !mensch);
  }
  // The work-place count is trimmed.
  auto z = Studie(kZAGruppeMensch);
  const int vorher = z->GetAPlatzListe().Count();
  z->AddAPlatz(4, 0, 0, QStringLiteral("B"));
  EXPECT_EQ(ErgebnisText(*z, *z->GetAktAPlatz(), 100, w), QString::number(vorher + 1));
}

TEST_F(ResultFields, MaterialFields) {
  auto z = Studie(kZAGruppeMaterial);
  tErgebnisWerte w;
  // Classes in the order of the record: 5, 10, 4, 9, 11, 12, 14, 6, 13, 0.
  for (size_t i = 0; i < w.M.Summen.size(); ++i) w.M.Summen[i] = static_cast<float>((i + 1) * 100);
  const std::pair<int, const char*> faelle[] = {
      {0, "1000.00"},  {1, "10.00"},   {2, "300.00"},   {4, "1300.00"}, {6, "100.00"},  {10, "900.00"},
      {16, "1100.00"}, {18, "400.00"}, {20, "200.00"},  {22, "900.00"}, {24, "700.00"}, {26, "2600.00"},
      {28, "2600.00"}, {29, "26.00"},  {30, "200.00"},  {33, "2.00"},   {34, "1100.00"}, {38, "900.00"},
      {42, "700.00"},  {44, "5500.00"}, {46, "4800.00"}, {47, "48.00"}, {48, ""},        {60, ""},
  };
  for (auto [nr, text] : faelle) EXPECT_EQ(ErgebnisText(*z, *z->GetAktAPlatz(), nr, w), QString::fromUtf8(text)) << nr;
}

TEST_F(ResultFields, ShippedTemplatesLabelsAndTheTwoEvaluations) {
  for (const char* n : {"ERGBFORM.CFM", "ERGMFORM.CFM", "ERGAFORM.CFM", "DECK.CFM"}) ShippedVorlage(QString::fromLatin1(n));
  // Human: labels 1 to 5 show the codes of time kinds 1, 3, 4, 8 and 9.
  auto a = samplestudies::KleineStudie();
  ASSERT_EQ(a->GetAktAPlatz()->GetZAListe(), kZAGruppeMensch);
  auto* seite = Record(std::make_unique<TPageErgebnisse>(doc.get(), 1, &choices, a.get()));
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
  EXPECT_EQ(doc->Caption, T(1777));
  EXPECT_EQ(seite->Auswertungen, 2);
  for (int art : {1, 3, 4, 8, 9}) EXPECT_NE(Text(access.zeitarten->GetCode(0, art)), nullptr) << art;
  // The same texts as a fresh evaluation for every field, on an equal study.
  auto b = samplestudies::KleineStudie();
  auto vorlage = TCommandList::LoadFromFile(tmp.filePath(QStringLiteral("ERGBFORM.CFM")));
  QStringList erwartet;
  for (int i = 0; i < vorlage->Count(); ++i)
    if (auto* d = vorlage->AtAs<TDataCommand>(i)) {
      const tErgebnisWerte w = BerechneErgebnisWerte(*b);
      erwartet << ErgebnisText(*b, *b->GetAktAPlatz(), d->DataId, w);
    }
  ASSERT_EQ(erwartet.size(), 103);
  QStringList gezeichnet;
  for (const auto& c : log.Calls)
    if (c.Op == u"TextRect") gezeichnet << c.Text;
  int j = 0;
  for (const QString& t : gezeichnet)
    if (j < erwartet.size() && t == erwartet[j]) ++j;
  EXPECT_EQ(j, erwartet.size()) << "first different field text: " << erwartet.value(j).toStdString();
  EXPECT_FALSE(erwartet[26].isEmpty());  // te

  // Machine: the labels keep their captions.
  auto m = std::make_unique<tZeitstudie>(true);
  m->SetAktAPlatz(m->AddAPlatz(9, kZAGruppeMaschine, 0, QStringLiteral("M")));
  ASSERT_NE(m->GetAktAPlatz(), nullptr);
  ASSERT_EQ(m->GetAktAPlatz()->GetZAListe(), kZAGruppeMaschine);
  Record(std::make_unique<TPageErgebnisse>(doc.get(), 2, &choices, m.get()));
  EXPECT_NE(Text(QStringLiteral("tnb Hauptnutzung")), nullptr);
  EXPECT_NE(Text(T(1773)), nullptr);
  // Material: its own template.
  auto s = std::make_unique<tZeitstudie>(true);
  s->SetAktAPlatz(s->AddAPlatz(9, kZAGruppeMaterial, 0, QStringLiteral("S")));
  ASSERT_NE(s->GetAktAPlatz(), nullptr);
  Record(std::make_unique<TPageErgebnisse>(doc.get(), 3, &choices, s.get()));
  EXPECT_NE(Text(QStringLiteral("Summe ohne AA")), nullptr);
  EXPECT_TRUE(Shown().isEmpty());
}

TEST(DistributionValues, WorkedExamples) {
  tVerteilEingaben e;
  e.G = 1000;
  e.Vsk = 50;
  e.Vsv = 30;
  e.Vp = 40;
  e.N = 100;
  e.F = 50;
  e.AZ = 1270;
  e.ZpVereinbart = 5;
  tVerteilWerte w = BerechneVerteilWerte(e);
  EXPECT_EQ(w.Zsk, QStringLiteral("4.35"));
  EXPECT_EQ(w.Zsv, QStringLiteral("3.00"));
  EXPECT_EQ(w.Zp, QStringLiteral("3.48"));
  EXPECT_EQ(w.Zv, QStringLiteral("10.83"));
  EXPECT_EQ(w.GNF, QStringLiteral("1150.00"));
  EXPECT_EQ(w.Proz[7], QStringLiteral("100.00"));
  EXPECT_EQ(w.ZpVereinbart, QStringLiteral("5.00"));
  e.MitVereinbartemZp = true;
  w = BerechneVerteilWerte(e);
  EXPECT_EQ(w.Zv, QStringLiteral("12.35"));
  EXPECT_EQ(w.Zp, QStringLiteral("3.48"));
  // G not above 0: every share 0.00 and Zv 0.
  for (double g : {0.0, -5.0}) {
    e.G = g;
    w = BerechneVerteilWerte(e);
    EXPECT_EQ(w.Zsk, QStringLiteral("0.00"));
    EXPECT_EQ(w.Proz[1], QStringLiteral("0.00"));
    EXPECT_EQ(w.HM[0], QStringLiteral("0.00"));
    EXPECT_EQ(w.Zv, QStringLiteral("0.00"));
    EXPECT_EQ(w.ZvWert, 0);
  }
  // Degrees over a denominator not above 0 are 0.
  tVerteilEingaben k;
  k.AZ = 100;
  k.N = 60;
  k.F = 40;  // AZ - N - F = 0
  k.m = 2;
  k.te = 10;
  k.tr = 5;
  k.th = 50;
  k.tR = 100;  // AZ - tr = 0
  w = BerechneVerteilWerte(k);
  EXPECT_EQ(w.T, QStringLiteral("25.00"));
  EXPECT_EQ(w.Zeitgrad, QStringLiteral("0.00"));
  EXPECT_EQ(w.Hauptnutzungsgrad, QStringLiteral("0.00"));
  EXPECT_EQ(w.Gesamtnutzungsgrad, QStringLiteral("0.00"));
  EXPECT_EQ(w.Ruestzeitgrad, QStringLiteral("20.00"));
  k.m = 0;
  k.te = 0;
  k.tr = 0;
  EXPECT_EQ(BerechneVerteilWerte(k).Ruestzeitgrad, QStringLiteral("0.00"));
  // Block positions by client width.
  EXPECT_EQ(tPageVerteil::BerechnungX(1600), 710);
  EXPECT_EQ(tPageVerteil::BerechnungX(1700), 810);
  EXPECT_EQ(tPageVerteil::KennzahlenAB(1520), (std::pair<int32_t, int32_t>{400, 1520}));
  EXPECT_EQ(tPageVerteil::KennzahlenAB(1521), (std::pair<int32_t, int32_t>{401, 1521}));
}

TEST_F(TemplatePages, DistributionPageLayout) {
  auto z = samplestudies::KleineStudie();
  for (int breite : {1600, 1700}) {
    SetClient(breite, 2770);
    choices.RGrpVerteilzeit = 0;
    Record(std::make_unique<tPageVerteil>(doc.get(), true, 1, &choices, z.get()));
    EXPECT_EQ(doc->Caption, T(1770));
    const auto* kopf = Text(QStringLiteral("Berechnung der Verteilzeitzuschläge"));
    ASSERT_NE(kopf, nullptr);
    EXPECT_EQ(X(*kopf), tPageVerteil::BerechnungX(breite) + 10) << breite;
    EXPECT_NE(Text(QStringLiteral("Kennzahlen der Zeitstudie")), nullptr);
    EXPECT_EQ(Texts(QStringLiteral("(vereinbart)")).size(), 0u);
    // Results right-aligned 10 inside the cell x0 + 710 .. x0 + 890.
    int ergebnisse = 0;
    for (const auto& c : log.Of(QStringLiteral("TextRect")))
      if (c.Args[0] == tPageVerteil::BerechnungX(breite) + 720 && c.Args[2] == tPageVerteil::BerechnungX(breite) + 890) {
        EXPECT_EQ(c.TextAlign, platform::TA_RIGHT);
        EXPECT_EQ(X(c), tPageVerteil::BerechnungX(breite) + 880);
        EXPECT_TRUE(c.Text.endsWith(u'%'));
        ++ergebnisse;
      }
    // The calculation block's four results and, in the same cells at this width, the four key figures.
    EXPECT_EQ(ergebnisse, 8);
    // The agreed Zp: its box in the left block and the note in the Zv box.
    choices.RGrpVerteilzeit = 1;
    Record(std::make_unique<tPageVerteil>(doc.get(), false, 2, &choices, z.get()));
    EXPECT_EQ(doc->Caption, QStringLiteral("Verteilzeiten"));
    EXPECT_EQ(Texts(QStringLiteral("(vereinbart)")).size(), 2u);
    EXPECT_EQ(Text(QStringLiteral("Kennzahlen der Zeitstudie")), nullptr);
    const QString zp = TrimStr(QString::number(static_cast<double>(z->GetParameter().GetZvp()), 'f', 2)) + QStringLiteral("%");
    EXPECT_NE(Text(zp), nullptr) << zp.toStdString();
  }
}

}  // namespace
