// Every text the time-study report draws fits the cell it is drawn in. The pages are recorded
// with the real fonts (the metric-compatible faces the program prints with): the whole report of
// both sample studies in portrait and in landscape, on A4 and on Letter, and the seven time
// charts in every display unit. A text wider than its cell is cut on paper, and a cut text can
// make different values look alike ("UB-Anfang" and "UB-Ende" both as "UB-", "10000" as "0000"),
// so the test names every cut text with its page and cell. What counts is the ink: blanks that
// pad a number may be cut. Captions are our wording and must fit as they are; values the
// columns cannot hold (the large study's five-digit point numbers, seven-digit times) are
// written smaller, which the last test checks on its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "base/fields/beschreibung.h"
#include "common/testsupport.h"
#include "evaluation/awgrafprinting.h"
#include "evaluation/evaluationaccess.h"
#include "evaluation/zeitprinting.h"
#include "platform/printing/canvas.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingcontainer.h"
#include "printing/printingservices.h"
#include "reportpagesupport.h"
#include "reports/reportchoices.h"
#include "reports/templatepages.h"
#include "reports/zelleneinpassung.h"
#include "reports/zeitstudieprinting.h"
#include "samplestudies.h"
#include "study/aalistsettings.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/studysupport.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"
#include "templatesource.h"

namespace {

using platform::tCanvasCall;

// The main window's fields the report reads: every column of the sequence-section list.
class Access : public tEvaluationAccess {
 public:
  bool GetLGmitTRG() const override { return true; }
  void SetAPlatzNrBeimLaden(uint16_t) override {}
  tAAListSettings* GetAAListSettings() const override { return settings; }
  tAAListSettings* settings = nullptr;
};

// Measures texts as the page canvas draws them (page units of 0.1 mm, the real font): the
// advance width, and the extent of the ink, which is what a cut takes away.
class Messer : public platform::tCanvas {
 public:
  Messer() { SetMapMode(platform::MM_LOMETRIC); }
  void Schrift(const tCanvasCall& c) {
    Font().Name = c.FontName;
    Font().Height = c.FontHeight;
    Font().Style = c.FontStyle;
  }
  double Breite(const tCanvasCall& c, const QString& text) {
    Schrift(c);
    return TextWidthPage(text);
  }
  // Left and right end of the ink of a text whose advance starts at 0 (blanks have none).
  std::pair<double, double> Tinte(const tCanvasCall& c, const QString& text) {
    Schrift(c);
    qsizetype vorn = 0;
    while (vorn < text.size() && text[vorn].isSpace()) ++vorn;
    const double versatz = TextWidthPage(text.left(vorn));
    const QString sichtbar = text.mid(vorn).trimmed();
    const QString key = c.FontName + u'|' + QString::number(c.FontHeight) + u'|' + QString::number(c.FontStyle) + u'|' + sichtbar;
    auto it = tinte_.find(key);
    if (it == tinte_.end()) {
      constexpr int kFein = 16;
      QFont f = PageFont();
      f.setPixelSize(f.pixelSize() * kFein);
      const QRectF r = QFontMetricsF(f).tightBoundingRect(sichtbar);
      it = tinte_.insert(key, {r.left() / kFein, r.right() / kFein});
    }
    return {versatz + it->first, versatz + it->second};
  }

 private:
  QHash<QString, std::pair<double, double>> tinte_;
};

struct Papier {
  const char* name;
  QSizeF size;
  QPageSize::PageSizeId id;
};
const Papier kA4{"A4", QSizeF(2100, 2970), QPageSize::A4};
const Papier kLetter{"Letter", QSizeF(2159, 2794), QPageSize::Letter};

class TextFit : public ::testing::Test {
 protected:
  void SetUp() override {
    studysupport::PrepareOnce();
    reportpages::RegisterTemplatesOnce();
    testsupport::presenter().clear();
    ASSERT_TRUE(tmp.isValid());
    for (const char* n : {"DECK", "ERGBFORM", "ERGMFORM", "ERGAFORM"}) {
      QString fehler;
      ASSERT_TRUE(templatesource::Write(
          QStringLiteral(TALU_SOURCE_DIR "/data/templates/%1.tpl").arg(QLatin1String(n)),
          tmp.filePath(QStringLiteral("%1.CFM").arg(QLatin1String(n))), fehler))
          << fehler.toStdString();
    }
    SetVorlagenVerzeichnis(tmp.path());
    // The report opens the standard-remark file of the master-data folder: the working folder.
    previous = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    for (size_t c = 0; c < settings.Spalten.size(); ++c) settings.Spalten[c] = 1;
    evalAccess.settings = &settings;
    SetEvaluationAccess(&evalAccess);
  }
  void TearDown() override {
    SetEvaluationAccess(nullptr);
    SetApplicationPrinter(nullptr);
    printer.reset();
    SetVorlagenVerzeichnis(QString());
    QDir::setCurrent(previous);
  }

  // The program's printer: paper without unprintable margins (as the PDF printer has) and the
  // default margins from the paper edge (left 200, top 200, right 100, bottom 200).
  void Drucker(const Papier& p) {
    SetApplicationPrinter(nullptr);
    auto dev = std::make_unique<platform::tLoggingPrinterDevice>(p.size, 0, 0, 0, 0);
    dev->SizeId = p.id;
    printer = std::make_unique<tExtendedPrinter>(std::move(dev));
    printer->SetOffsetLeft(200);
    printer->SetOffsetTop(200);
    printer->SetOffsetRight(100);
    printer->SetOffsetBottom(200);
    SetApplicationPrinter(printer.get());
  }

  // Checks the texts logged for one page: a text cell (TextRect) must hold the visible part of
  // its text (blanks that pad a number may be cut), so must a DrawTextEx box each line or, when
  // it wraps, each word; a free text (TextOut) must stay within the client width.
  void Pruefe(const QString& wo, int32_t clientWidth) {
    constexpr double kToleranz = 0.5;
    for (const tCanvasCall& c : log.Calls) {
      const bool rect = c.Op == u"TextRect", out = c.Op == u"TextOut", ex = c.Op == u"DrawTextEx";
      if (!rect && !out && !ex) continue;
      if (c.Text.trimmed().isEmpty()) continue;
      auto melde = [&](const QString& text, double breite, double platz, double ueber) {
        // One report per page kind, cell width, font and text shape (digits alike).
        const QString art = wo.section(u'(', 1).section(u')', 0, 0);
        const QString key = art + u'|' + QString(text).replace(QRegularExpression(QStringLiteral("\\d")), QStringLiteral("9")) +
                            u'|' + QString::number(platz) + c.FontName + QString::number(c.FontHeight);
        if (!gemeldet.insert(key).second) return;
        fehler << QStringLiteral("%1: '%2' (%3 %4%5) needs %6, has %7, cut by %8")
                      .arg(wo, text, c.FontName)
                      .arg(c.FontHeight)
                      .arg(c.FontStyle ? QStringLiteral(" style %1").arg(c.FontStyle) : QString())
                      .arg(breite, 0, 'f', 1)
                      .arg(platz, 0, 'f', 1)
                      .arg(ueber, 0, 'f', 1);
      };
      if (ex) {
        const uint32_t format = static_cast<uint32_t>(c.Args.at(4));
        const double platz = std::abs(c.Args.at(2) - c.Args.at(0));
        if (format & (platform::DT_END_ELLIPSIS | platform::DT_CALCRECT | platform::DT_NOCLIP)) continue;
        QStringList teile = (format & platform::DT_WORDBREAK) && !(format & platform::DT_SINGLELINE)
                                ? c.Text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                                : c.Text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
        for (const QString& t : teile) {
          const double b = messer.Breite(c, t.trimmed());
          if (b > platz + kToleranz) melde(t, b, platz, b - platz);
        }
        continue;
      }
      const int x = rect ? c.Args.at(4) : c.Args.at(0);
      const double w = messer.Breite(c, c.Text);
      double links = x;
      switch (c.TextAlign & 6) {
        case platform::TA_RIGHT: links -= w; break;
        case platform::TA_CENTER: links -= w / 2; break;
        default: break;
      }
      const auto [tinteLinks, tinteRechts] = messer.Tinte(c, c.Text);
      const double von = links + tinteLinks, bis = links + tinteRechts;
      const double l = rect ? std::min(c.Args.at(0), c.Args.at(2)) : 0;
      const double r = rect ? std::max(c.Args.at(0), c.Args.at(2)) : clientWidth;
      if (von < l - kToleranz || bis > r + kToleranz)
        melde(c.Text.trimmed(), bis - von, r - l, std::max(l - von, bis - r));
    }
    log.Clear();
  }

  // Records every page of the report and checks it.
  void Bericht(tZeitstudie& z, const Papier& papier, uint8_t orientation) {
    Drucker(papier);
    tPrintingContainer container;
    auto bericht = MakePrinting<tZeitstudiePrinting>(orientation, &container, &choices, &z);
    std::vector<int32_t> nummern = bericht->Pages.Items();
    std::sort(nummern.begin(), nummern.end());
    ASSERT_FALSE(nummern.empty());
    for (int32_t no : nummern) {
      tPrintingPage* seite = bericht->PageObjects->FindPage(no);
      ASSERT_NE(seite, nullptr);
      bericht->SetPrinterSettings(seite);
      log.Clear();
      bericht->WritePage(no);
      Pruefe(QStringLiteral("%1 %2 %3 page %4 (%5)")
                 .arg(QString::fromLatin1(papier.name), orientation ? QStringLiteral("landscape") : QStringLiteral("portrait"),
                      z.GetDateinameKurz())
                 .arg(no)
                 .arg(QString::fromLatin1(typeid(*seite).name())),
             printer->GetClientWidth());
      ++seiten;
    }
  }

  // Records every page of the seven time charts of the current work place in a display unit.
  template <class Chart>
  void Diagramm(tZeitstudie& z, int16_t einheit) {
    auto chart = MakeZeitPrinting<Chart>(&z, einheit);
    for (int32_t no : chart->Pages.Items()) {
      log.Clear();
      chart->WritePage(no);
      Pruefe(QStringLiteral("%1 chart unit %3 page %4 (%2)")
                 .arg(z.GetDateinameKurz(), QString::fromLatin1(typeid(Chart).name()))
                 .arg(einheit)
                 .arg(no),
             printer->GetClientWidth());
      ++seiten;
    }
  }
  void Diagramme(tZeitstudie& z, int16_t einheit) {
    Diagramm<tIstZeitPrinting>(z, einheit);
    Diagramm<tSollZeitPrinting>(z, einheit);
    Diagramm<tSZBZMAKPrinting>(z, einheit);
    Diagramm<tTGAnteilePrinting>(z, einheit);
    Diagramm<tTiAnteilePrinting>(z, einheit);
    Diagramm<tZeitAnteileMitNZPrinting>(z, einheit);
    Diagramm<tZeitAnteileOhneNZPrinting>(z, einheit);
  }

  // Every section of the report (forms and the data-entry sheet are documents of their own).
  void AlleAbschnitte() {
    for (bool* b : {&choices.CBoxDeckblatt, &choices.CBoxBemerkungsseite, &choices.CBoxStartEndTime,
                    &choices.CBoxErgebnisse, &choices.CBoxAbschnitte, &choices.CBoxChronologie,
                    &choices.CBoxTextliste, &choices.CBoxZAAnteil, &choices.CBoxVerteilzeit, &choices.CBoxZuszeit,
                    &choices.CBoxKen, &choices.CBoxAendProto, &choices.CBoxUrprotokoll})
      *b = true;
    choices.LoadBitmaps();
  }

  std::string Befund() const {
    return QStringLiteral("%1 cut texts on %2 pages:\n%3").arg(fehler.size()).arg(seiten).arg(fehler.join(u'\n')).toStdString();
  }

  platform::tCanvasLog log;  // real metrics
  platform::tCanvasLogScope scope{log};
  Messer messer;
  QStringList fehler;
  std::set<QString> gemeldet;
  int seiten = 0;
  std::unique_ptr<tExtendedPrinter> printer;
  studysupport::TestAccess access;
  tAAListSettings settings;
  Access evalAccess;
  tReportChoices choices;
  QTemporaryDir tmp;
  QString previous;
};

// The small sample study with every section and option that prints more: interruptions with
// their marks, remarks, running numbers, NZ times, agreed Zp, remarks in the text list.
TEST_F(TextFit, EveryTextOfTheSmallStudysReportFitsItsCell) {
  auto z = samplestudies::KleineStudie();
  ASSERT_TRUE(z && z->GetAktAPlatz());
  z->SetDateiname(QStringLiteral("/home/zeitnehmer/Studien/") + QString::fromLatin1(samplestudies::kKleineStudie));
  for (char c : QByteArray("Aufnahme in der Frühschicht, Linie 2."))
    z->GetBeschreibung().AddChar(static_cast<uint8_t>(c));
  AlleAbschnitte();
  choices.CBoxMPBem = true;
  choices.RGrpNZ = 0;
  choices.RGrpVerteilzeit = 1;
  choices.CBoxTextlisteBemerkungen = true;
  for (const Papier& p : {kA4, kLetter})
    for (uint8_t o : {0, 1}) Bericht(*z, p, o);
  // Without interruptions, with the running number in the section, by section number.
  choices.RGrpMitUB = 1;
  choices.CBoxMPNr = true;
  choices.RGrpMPOrder = 1;
  choices.RGrpOrder = 1;
  for (uint8_t o : {0, 1}) Bericht(*z, kA4, o);
  // The time charts in every display unit.
  for (const Papier& p : {kA4, kLetter}) {
    Drucker(p);
    for (int16_t einheit : {0, 1, 2, 3, 4, 5, 6, 7}) Diagramme(*z, einheit);
  }
  EXPECT_TRUE(fehler.isEmpty()) << Befund();
  EXPECT_GT(seiten, 40);
}

// The large sample study: five-digit point numbers and long times; a work place of each of the
// three time-kind groups, so that all three results templates are drawn.
TEST_F(TextFit, EveryTextOfTheLargeStudysReportFitsItsCell) {
  auto z = samplestudies::GrosseStudie();
  ASSERT_TRUE(z && z->GetAktAPlatz());
  z->SetDateiname(QStringLiteral("/home/zeitnehmer/Studien/") + QString::fromLatin1(samplestudies::kGrosseStudie));
  AlleAbschnitte();
  Bericht(*z, kA4, 1);
  Drucker(kA4);
  Diagramme(*z, 2);
  choices = tReportChoices();
  choices.CBoxDeckblatt = choices.CBoxErgebnisse = choices.CBoxVerteilzeit = choices.CBoxZAAnteil = true;
  choices.LoadBitmaps();
  for (int i = 2; i <= 3; ++i) {
    z->SetAktAPlatz(z->GetAPlatzListe().GetAPlatz(i));
    ASSERT_NE(z->GetAktAPlatz(), nullptr);
    Bericht(*z, kLetter, 0);
  }
  EXPECT_TRUE(fehler.isEmpty()) << Befund();
}

}  // namespace

namespace {

// A value wider than its cell is written in a smaller font that fits, down to half the height;
// a value that fits (its padding blanks do not count) keeps the font; the font is given back.
class ValueFit : public reportpages::ReportPageTest {
 protected:
  void SetUp() override {
    ReportPageTest::SetUp();
    log.Metrics = {};  // real fonts
  }
};

TEST_F(ValueFit, AValueWiderThanItsCellGetsASmallerFont) {
  Measuring messen(*doc);
  tMetaFileRecorder& r = *doc->Recorder;
  struct Fall {
    QString text;
    int breite;
    int hoehe;
    int erwartet;  // 0: smaller, fitting
  };
  for (const Fall& f : {Fall{QStringLiteral("1000"), 100, -28, -28}, Fall{QStringLiteral("     12"), 40, -28, -28},
                        Fall{QStringLiteral("10000"), 70, -28, 0}, Fall{QStringLiteral("1000141"), 129, -35, 0},
                        Fall{QStringLiteral("10000"), 70, 40, 0},
                        Fall{QStringLiteral("12345678901234567890"), 70, -28, -14}}) {
    SCOPED_TRACE(f.text.toStdString());
    r.GetFont().Name = QStringLiteral("Arial");
    r.GetFont().Height = f.hoehe;
    {
      const tZellenEinpassung passend(r, f.text, f.breite);
      const int h = r.GetFont().Height;
      if (f.erwartet != 0) {
        EXPECT_EQ(h, f.erwartet);
      } else {
        EXPECT_LT(std::abs(h), std::abs(f.hoehe));
        EXPECT_EQ(h < 0, f.hoehe < 0);
        EXPECT_LE(r.TextWidth(f.text.trimmed()), f.breite);
        r.GetFont().Height = h < 0 ? h - 1 : h + 1;  // one step larger would not fit
        EXPECT_GT(r.TextWidth(f.text.trimmed()), f.breite);
      }
    }
    EXPECT_EQ(r.GetFont().Height, f.hoehe);
  }
}

}  // namespace
