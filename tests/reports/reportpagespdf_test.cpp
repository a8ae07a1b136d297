// Every page kind of the report's template and list pages printed once onto the PDF printer
// (the shipped templates, the small sample study) and looked at with pdftoppm.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "base/lang/languagetexts.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingcontainer.h"
#include "printing/printingex.h"
#include "printing/printingservices.h"
#include "reportpagesupport.h"
#include "reports/druckinfoobj.h"
#include "reports/listpages.h"
#include "reports/reportchoices.h"
#include "reports/templatepages.h"
#include "samplestudies.h"
#include "study/aplatz.h"
#include "study/studysupport.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"
#include "templatesource.h"
#include "common/testsupport.h"

namespace {

// A document that lays out one page of every report page kind, numbered from 1 in this order. The
// info objects are members so that they live as long as the document, because the pages only get
// their raw pointers through get().
class ReportDoc : public tPrintingEx {
 public:
  ReportDoc(tZeitstudie* z, tReportChoices* c) : tPrintingEx(0, false, 1), studie(z), choices(c) {}
  void WritePageList() override {
    int32_t n = 1;
    // PageNo is read before the move into PageObjects. After the move p is empty, so reading it
    // then would fail.
    auto add = [&](std::unique_ptr<tPrintingPage> p) {
      Pages.AddPageNo(p->PageNo);
      PageObjects->InsertPage(std::move(p));
    };
    add(std::make_unique<TPageDeckblatt>(this, n++, choices, studie));
    add(std::make_unique<TPageErgebnisse>(this, n++, choices, studie));
    add(std::make_unique<tPageVerteil>(this, true, n++, choices, studie));
    ken = std::make_unique<tDruckInfoObj>(this, studie);
    ken->SetRaender(5, 345);
    ken->SetZeilenhoehe(40, 5);
    add(std::make_unique<TPageMPKen>(this, ken.get(), 1, n++, choices, studie));
    chrono = std::make_unique<tMPDruckInfoObj>(this, true, true, true, false, studie);
    chrono->SetRaender(5, 345);
    chrono->SetZeilenhoehe(40, 5);
    // Adds one chronology page for each page counted by GetSeitenanzahl(0). The total is therefore
    // 7 fixed pages plus k, and with k = 0 the check at the end against 8 fails.
    for (int k = 1; k <= chrono->GetSeitenanzahl(0); ++k)
      add(std::make_unique<TPageMPChrono>(this, chrono.get(), k, n++, choices, studie));
    zz = std::make_unique<tZZDruckInfoObj>(this, studie);
    zz->SetRaender(10, 260);
    zz->SetZeilenhoehe(40, 10);
    add(std::make_unique<TPageZusZeiten>(this, zz.get(), 1, n++, choices, studie));
    aend = std::make_unique<tAendDruckInfoObj>(this, studie);
    aend->SetRaender(5, 300);
    aend->SetZeilenhoehe(40, 5);
    add(std::make_unique<TPageAendProto>(this, aend.get(), 1, n++, choices, studie));
    za = std::make_unique<tDruckInfoObj>(this, studie);
    za->SetRaender(5, 300);
    za->SetZeilenhoehe(40, 10);
    za->SetUeberschrift(40, 5);
    add(std::make_unique<TPageZAAnteil>(this, za.get(), n++, choices, studie));
  }
  tZeitstudie* studie;
  tReportChoices* choices;
  std::unique_ptr<tDruckInfoObj> ken, za;
  std::unique_ptr<tMPDruckInfoObj> chrono;
  std::unique_ptr<tZZDruckInfoObj> zz;
  std::unique_ptr<tAendDruckInfoObj> aend;
};

TEST(ReportPagesPdf, EveryPageKindRenders) {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  studysupport::PrepareOnce();
  reportpages::RegisterTemplatesOnce();
  studysupport::TestAccess access;
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  for (const char* n : {"DECK", "ERGBFORM", "ERGMFORM", "ERGAFORM"}) {
    QString fehler;
    ASSERT_TRUE(templatesource::Write(QStringLiteral(TALU_SOURCE_DIR "/data/templates/%1.tpl").arg(QLatin1String(n)),
                                      tmp.filePath(QStringLiteral("%1.CFM").arg(QLatin1String(n))), fehler))
        << fehler.toStdString();
  }
  SetVorlagenVerzeichnis(tmp.path());
  const QString pdf = tmp.filePath(QStringLiteral("bericht.pdf"));
  auto dev = std::make_unique<platform::tQtPrinterDevice>();
  dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);
  // The PDF file name routes the printed pages into bericht.pdf inside the temporary folder.
  dev->SetPdfFileName(pdf);
  auto printer = std::make_unique<tExtendedPrinter>(std::move(dev));
  SetApplicationPrinter(printer.get());

  auto studie = samplestudies::KleineStudie();
  ASSERT_TRUE(studie && studie->GetAktAPlatz());
  // Three supplementary times of 25, 50 and 75 go into the Trg list and one of 40 goes into the Tg
  // list. This gives the supplementary-times page rows to print.
  for (int i = 1; i <= 3; ++i)
    studie->GetZusZeitenTrg().Insert(
        std::make_unique<tZusZeiten>(QStringLiteral("Werkzeug holen %1").arg(i), 25.0f * i, QStringLiteral("Lager")));
  studie->GetZusZeitenTg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("Reinigen"), 40.0f, QString()));
  tReportChoices choices;
  choices.LoadBitmaps();
  choices.RGrpNZ = 0;
  choices.KreissegFeld = 0;
  int seiten = 0;
  {
    tPrintingContainer container;
    auto doc = MakePrinting<ReportDoc>(studie.get(), &choices);
    // The page count is taken before the document is moved into the container, because doc is
    // empty afterwards.
    seiten = doc->GetPageCount();
    container.Insert(std::move(doc));
    EXPECT_TRUE(container.Print(1));
  }
  SetApplicationPrinter(nullptr);
  SetVorlagenVerzeichnis(QString());
  ASSERT_GE(seiten, 8);
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess p;
  // pdftoppm writes one PNG per page, at 30 dpi, named with the prefix seite. The number of PNG
  // files must therefore match the page count.
  p.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"), pdf,
                     tmp.filePath(QStringLiteral("seite"))});
  ASSERT_TRUE(p.waitForFinished(testsupport::kChildWaitMs));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QStringList pngs = QDir(tmp.path()).entryList({QStringLiteral("seite*.png")}, QDir::Files, QDir::Name);
  ASSERT_EQ(pngs.size(), seiten);
  for (const QString& name : pngs) {
    QImage img(tmp.filePath(name));
    ASSERT_FALSE(img.isNull());
    int dark = 0;
    // Counts the pixels with lightness below 160 on the 0 to 255 scale. More than 200 of them
    // shows that the page is not blank.
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) dark += img.pixelColor(x, y).lightness() < 160;
    EXPECT_GT(dark, 200) << name.toStdString();
  }
  // The results page (page 2) as text: each of the five time-kind labels stands on the line of
  // its own value (trg with field 30, tnb 54, thb 57, tnu 60, thu 63).
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  // This skip comes after the image checks, so a missing pdftotext drops only the text checks and
  // the artifact copy.
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  {
    QProcess t;
    // -layout keeps the table columns apart, -f 2 -l 2 limits the output to page 2, and "-" sends
    // the text to standard output.
    t.start(pdftotext, {QStringLiteral("-layout"), QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                        QStringLiteral("2"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(t.waitForFinished(testsupport::kChildWaitMs));
    ASSERT_EQ(t.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(t.readAllStandardOutput()).split(u'\n');
    tAPlatz& ap = *studie->GetAktAPlatz();
    const tErgebnisWerte werte = BerechneErgebnisWerte(*studie);
    // Cells are split only at runs of two or more spaces, so a label with single spaces stays one
    // cell. For example, "tsonst / Zsonst  12.00" splits into two cells.
    const QRegularExpression columns(QStringLiteral("\\s{2,}"));
    struct Row {
      int kind, field;
    };
    int mitWert = 0;
    // Each row pairs a time kind with its result field. That kind's code must be the first cell of
    // exactly one line. An empty value leaves the label alone on its line; otherwise the second
    // cell must equal the value.
    for (const Row r : {Row{1, 30}, Row{3, 54}, Row{4, 57}, Row{8, 60}, Row{9, 63}}) {
      const QString code = access.ownList.GetCode(0, r.kind);
      const QString value = ErgebnisText(*studie, ap, r.field, werte).trimmed();
      ASSERT_FALSE(code.isEmpty());
      QStringList found;
      for (const QString& line : lines) {
        const QStringList cells = line.trimmed().split(columns);
        if (cells.value(0) == code) found << line;
      }
      ASSERT_EQ(found.size(), 1) << code.toStdString() << ": " << found.join(u'|').toStdString();
      const QStringList cells = found[0].trimmed().split(columns);
      if (value.isEmpty()) {
        EXPECT_EQ(cells.size(), 1) << found[0].toStdString();
      } else {
        ++mitWert;
        EXPECT_EQ(cells.value(1), value) << code.toStdString() << ": " << found[0].toStdString();
      }
    }
    // At least two of the five rows must carry a value, so all-empty results cannot pass this
    // check.
    EXPECT_GE(mitWert, 2);
    // The table of te per 1, 10, 100 and 1000 units stands under its own heading; "tsonst"
    // (field 102) names the tsonst row and stands nowhere else on its own.
    QStringList filled;
    for (const QString& line : lines)
      if (!line.trimmed().isEmpty()) filled << line.trimmed();
    // The heading is found among the trimmed, non-blank lines. The line right after it must split
    // into the unit column headers, and the line after that must begin with Sekunden.
    const qsizetype heading = filled.indexOf(GetLanguageText(1774));
    ASSERT_GE(heading, 0) << filled.join(u'\n').toStdString();
    EXPECT_EQ(filled.value(heading + 1).split(columns), (QStringList{"Einheit", "1", "10", "100", "1000"}));
    EXPECT_TRUE(filled.value(heading + 2).startsWith(QStringLiteral("Sekunden")));
    // No line consists of "tsonst" alone. Exactly one line begins with "tsonst / Zsonst", followed
    // by a column gap or the end of the line.
    EXPECT_FALSE(filled.contains(QStringLiteral("tsonst")));
    EXPECT_EQ(filled.filter(QRegularExpression(QStringLiteral("^tsonst / Zsonst(\\s{2,}|$)"))).size(), 1)
        << filled.join(u'\n').toStdString();
  }

  // The PDF is copied out because the temporary folder is deleted when tmp goes out of scope. The
  // old copy is removed first because QFile::copy does not overwrite an existing file.
  const QString keep = QStringLiteral(TALU_BIN_DIR "/../test-artifacts");
  QDir().mkpath(keep);
  QFile::remove(keep + QStringLiteral("/berichtseiten.pdf"));
  QFile::copy(pdf, keep + QStringLiteral("/berichtseiten.pdf"));
}

}  // namespace
