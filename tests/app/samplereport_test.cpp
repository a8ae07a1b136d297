// The two sample studies as a new user prints them: the program folder as the build lays it
// out (the samples, the report templates, the sample dictionary in the master data), the main
// window, "Drucken > Zeitstudie" with every section that can be chosen ticked, and
// "Drucken > Formulare"; the PDF read back as text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include "app/taluapp.h"
#include "appsupport.h"
#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "dataengine/classdictionary.h"
#include "frame/pathkinds.h"
#include "frame/product.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingcontainer.h"
#include "printing/printingservices.h"
#include "reports/ui/dlgdruckzs.h"
#include "samplestudies.h"
#include "study/deckblatt.h"
#include "study/zeitstudie.h"

namespace {

// Runs `step` once on the modal dialog of that name as soon as it shows; any modal dialog still
// showing after two minutes is rejected, so that the test never hangs.
void OnModal(const QString& name, std::function<void(QDialog*)> step) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  auto started = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, name, step = std::move(step), started] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (++*started > 12000) {
      poll->deleteLater();
      poll->stop();
      if (d) d->reject();
      ADD_FAILURE() << name.toStdString() << " did not show or did not close";
      return;
    }
    if (!d || d->objectName() != name || !d->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    step(d);
  });
  poll->start();
}

// Ticks every version of the form-version dialog and confirms it.
void TickEveryVersion(QDialog* d) {
  // The window position keeper shows the form again on its first activation: let it come first.
  EXPECT_TRUE(QTest::qWaitForWindowActive(d, 30000));
  auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("VTVersions"));
  ASSERT_NE(tree, nullptr) << d->objectName().toStdString();
  ASSERT_GT(tree->topLevelItemCount(), 0);
  for (int i = 0; i < tree->topLevelItemCount(); ++i) tree->topLevelItem(i)->setCheckState(0, Qt::Checked);
  d->findChild<QPushButton*>(QStringLiteral("BtnAction"))->click();
}

class SampleReport : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeUnitsOnce();
    ASSERT_TRUE(tmp.isValid());
    bin = tmp.path() + QStringLiteral("/prog/bin/");
    ASSERT_TRUE(QDir().mkpath(bin + QStringLiteral("Daten")));
    const QString source = QStringLiteral(TALU_BIN_DIR "/");
    ASSERT_TRUE(QFile::copy(source + QStringLiteral("TALUViewer.049"), bin + QStringLiteral("TALUViewer.049")));
    QProcess tool;
    tool.start(QStringLiteral(TALU_BIN_DIR "/../tools/makedefaultfiles"), {bin, tmp.path() + QStringLiteral("/stamp")});
    ASSERT_TRUE(tool.waitForFinished(testsupport::kChildWaitMs));
    ASSERT_EQ(tool.exitCode(), 0);
    for (const char* name : {samplestudies::kKleineStudie, samplestudies::kGrosseStudie})
      ASSERT_TRUE(QFile::copy(source + QStringLiteral("Daten/") + QString::fromLatin1(name),
                              bin + QStringLiteral("Daten/") + QString::fromLatin1(name)));
    for (const QFileInfo& t : QDir(source).entryInfoList({QStringLiteral("*.CFM")}, QDir::Files))
      ASSERT_TRUE(QFile::copy(t.filePath(), bin + t.fileName()));
    // The dictionary the build put into its master-data folder, into this one.
    const QString dictionary = tClassDictionary::kFileName;
    const QString from = DefaultPathInfo(pathkind::Stammdaten, source, kViewerProductNo).Directory + dictionary;
    const QString to = DefaultPathInfo(pathkind::Stammdaten, bin, kViewerProductNo).Directory;
    ASSERT_TRUE(QFileInfo::exists(from)) << "the build writes the sample dictionary: " << from.toStdString();
    ASSERT_TRUE(QDir().mkpath(to));
    ASSERT_TRUE(QFile::copy(from, to + dictionary));
    qunsetenv("BRELOX_USER");
    qunsetenv("TALUViewer_USER");
    SetLoginDialog([](TUserList&, const QString&) { return QStringLiteral("Warden"); });
    testsupport::presenter().clear();
  }
  void TearDown() override {
    SetPrintingPreviewHook(nullptr);
    SetLoginDialog({});
    testsupport::presenter().clear();
  }

  // Prints what `start` asks for through the preview onto the PDF printer; the PDF's text.
  QString PrintToPdf(const QString& name, const std::function<void()>& start) {
    auto device = std::make_unique<platform::tQtPrinterDevice>();
    device->SetPrinterIndex(static_cast<int>(device->PrinterNames().size()) - 1);  // "PDF-Datei"
    const QString pdf = tmp.filePath(name + QStringLiteral(".pdf"));
    device->SetPdfFileName(pdf);
    tExtendedPrinter printer(std::move(device));
    tExtendedPrinter* before = &ApplicationPrinter();
    SetApplicationPrinter(&printer);
    // The sample layout asks for its input fields while it is laid out: taken as they stand.
    QTimer answer;
    int queries = 0;
    QObject::connect(&answer, &QTimer::timeout, [&queries] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d || d->objectName() != QStringLiteral("tDlgTextObjects") || !d->isVisible()) return;
      ++queries;
      d->findChild<QPushButton*>(QStringLiteral("BtnClose"))->click();
    });
    answer.start(10);
    int previews = 0;
    SetPrintingPreviewHook([&](tPrintingContainer& c) {
      ++previews;
      lastJobTitle = c.GetTitle();
      return c.PrintAll(false, 1);
    });
    start();
    answer.stop();
    SetPrintingPreviewHook(nullptr);
    SetApplicationPrinter(before);
    EXPECT_EQ(previews, 1);
    const QString keep = QStringLiteral(TALU_BIN_DIR "/../test-artifacts/");
    if (QDir().mkpath(keep)) {
      QFile::remove(keep + name + QStringLiteral(".pdf"));
      QFile::copy(pdf, keep + name + QStringLiteral(".pdf"));
    }
    QProcess t;
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!t.waitForFinished(testsupport::kChildWaitMs) || t.exitCode() != 0) return QString();
    return QString::fromUtf8(t.readAllStandardOutput());
  }

  // "Drucken > Zeitstudie" with every section box of the dialog ticked that the study lets
  // choose, the forms with the version the dialog takes when none is chosen; the boxes that were
  // greyed out, with their tooltips, and those that were ticked when printing. "Ablauftexte"
  // keeps the user's tick while greyed (it prints only with the raw-data protocol).
  QString PrintEverySection(tTaluApp& w, const QString& name, QStringList& greyed, QStringList& ticked) {
    return PrintToPdf(name, [&] {
      OnModal(QStringLiteral("DlgDruckZS"), [&](QDialog* d) {
        auto* dlg = qobject_cast<tDlgDruckZS*>(d);
        ASSERT_NE(dlg, nullptr);
        const std::vector<QCheckBox*> boxes{
            dlg->CBoxDeckblatt,  dlg->CBoxFormular,    dlg->CBoxErfassbogen, dlg->CBoxBemerkungsseite,
            dlg->CBoxStartEndTime, dlg->CBoxErgebnisse, dlg->CBoxAbschnitte, dlg->CBoxChronologie,
            dlg->CBoxZAAnteil,   dlg->CBoxVerteilzeit, dlg->CBoxZuszeit,     dlg->CBoxKen,
            dlg->CBoxAendProto,  dlg->CBoxUrprotokoll, dlg->CBoxAblauftexte, dlg->CBoxTextliste};
        // A greyed section box is never ticked, before and after the others are ticked.
        for (QCheckBox* b : boxes)
          EXPECT_FALSE(b != dlg->CBoxAblauftexte && !b->isEnabled() && b->isChecked())
              << b->objectName().toStdString() << " greyed but ticked";
        for (QCheckBox* b : boxes)
          if (b->isEnabled() && !b->isChecked()) b->click();
        for (QCheckBox* b : boxes) {
          if (!b->isEnabled()) {
            EXPECT_FALSE(b != dlg->CBoxAblauftexte && b->isChecked())
                << b->objectName().toStdString() << " greyed but ticked";
            greyed << b->objectName() + QStringLiteral(": ") + b->toolTip();
          }
          if (b->isChecked()) ticked << b->objectName();
        }
        // No version chosen (the first sample; the forms command chooses one for the second): the
        // forms section says it prints the study's first layout.
        if (dlg->CBoxFormular->isChecked()) {
          EXPECT_TRUE(dlg->LblVersions->text().contains(QStringLiteral("\"Standard\"")) ||
                      dlg->LblVersions->text() == QStringLiteral("1 Formular(e) ausgewählt"))
              << dlg->LblVersions->text().toStdString();
        }
        // The key figures of the distribution-time page, with the degree of time use.
        if (dlg->CBoxKennzahlen->isEnabled() && !dlg->CBoxKennzahlen->isChecked()) dlg->CBoxKennzahlen->click();
        dlg->BtnPrint->click();
      });
      w.ActionDruckenZeitstudie->trigger();
    });
  }

  std::unique_ptr<tTaluApp> Start(const char* sample) {
    const QStringList params{bin + QStringLiteral("Daten/") + QString::fromLatin1(sample)};
    auto w = std::make_unique<tTaluApp>(bin, bin + QStringLiteral("TALUViewer"), &params);
    EXPECT_FALSE(w->StartFailed()) << testsupport::presenter().texts().join(u'|').toStdString();
    testsupport::presenter().clear();
    return w;
  }

  QTemporaryDir tmp;
  QString bin;
  QString lastJobTitle;
};

// What the pages of a printed report are, page by page: the heading of the page header (the
// bold text left of the study's file name on the header's last row), "Formular" for a page of
// the sample form (its own heading "Übersicht der Zeitstudie"), "Erfassungsbogen" for a blank
// data-entry sheet; the raw-data protocol's pages also give "Ablauftexte" when they list the
// study's sequence texts.
QStringList PageKinds(const QString& text, const QString& fileName) {
  QStringList kinds;
  for (const QString& page : text.split(u'\f')) {
    if (page.contains(QStringLiteral("Übersicht der Zeitstudie"))) kinds << QStringLiteral("Formular");
    for (const QString& line : page.split(u'\n')) {
      const qsizetype at = line.indexOf(fileName);
      if (at > 0 && line.trimmed().endsWith(fileName) && !line.left(at).trimmed().isEmpty()) {
        kinds << line.left(at).trimmed();
        break;
      }
    }
  }
  kinds.removeDuplicates();
  return kinds;
}


// The report's degree of time use: "Zeitgrad ... <value> %" on the distribution-time page.
double Zeitgrad(const QString& text) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Zeitgrad[^\\n]*?(-?[0-9]+,[0-9]+) *%")).match(text);
  return m.hasMatch() ? m.captured(1).replace(u',', u'.').toDouble() : -1;
}

TEST_F(SampleReport, BothSamplesPrintEverySectionAndTheFormsWithAPlausibleZeitgrad) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  QStringList greyedKlein, greyedGross, tickedKlein, tickedGross;
  QString klein, gross, formulare, titelKlein, titelGross, titelFormulare;
  {
    auto w = Start(samplestudies::kKleineStudie);
    ASSERT_TRUE(w->Zeitstudie);
    klein = PrintEverySection(*w, QStringLiteral("beispiel-alle-abschnitte"), greyedKlein, tickedKlein);
    titelKlein = lastJobTitle;
    ASSERT_TRUE(w->ActionDruckenFormulare->isEnabled());
    formulare = PrintToPdf(QStringLiteral("beispiel-formulare"), [&] {
      OnModal(QStringLiteral("DlgVersionProperties"), TickEveryVersion);
      w->ActionDruckenFormulare->trigger();
    });
    titelFormulare = lastJobTitle;
    w->close();
  }
  {
    auto w = Start(samplestudies::kGrosseStudie);
    ASSERT_TRUE(w->Zeitstudie);
    gross = PrintEverySection(*w, QStringLiteral("gross-alle-abschnitte"), greyedGross, tickedGross);
    titelGross = lastJobTitle;
    w->close();
  }
  // The jobs (and so the PDF printer's files) are named after the study, the forms print also
  // after its job, though the report holds the forms too.
  EXPECT_EQ(titelKlein, QString::fromLatin1(samplestudies::kKleineStudie));
  EXPECT_EQ(titelGross, QString::fromLatin1(samplestudies::kGrosseStudie));
  EXPECT_EQ(titelFormulare, QString::fromLatin1(samplestudies::kKleineStudie) + QStringLiteral(" Formulare"));

  // Every ticked section printed its pages, and no page belongs to a section that was not ticked
  // (the headings of the language file; the windows, which held it open, are closed by now). The
  // hidden times are offered with sequence sections and print the points with a fault mark: the
  // large sample has none, so its ticked box prints no page.
  const std::pair<const char*, const char*> sections[] = {
      {"CBoxDeckblatt", "Deckblatt"},
      {"CBoxFormular", "Formular"},
      {"CBoxBemerkungsseite", "Bemerkungsseite"},
      {"CBoxStartEndTime", "Start- und Endzeiten"},
      {"CBoxErgebnisse", "Auswertungsergebnisse"},
      {"CBoxAbschnitte", "Ablaufabschnitte"},
      {"CBoxChronologie", "Meßpunkte in chronologischer Reihenfolge"},
      {"CBoxTextliste", "Textliste"},
      {"CBoxZAAnteil", "Zeitartenanteile (ohne NZ-Zeiten)"},
      {"CBoxVerteilzeit", "Verteilzeiten und Kennzahlen"},
      {"CBoxZuszeit", "Zusätzliche Tätigkeiten"},
      {"CBoxKen", "Verdeckte Zeiten"},
      {"CBoxAendProto", "Änderungsprotokoll"},
      {"CBoxUrprotokoll", "Urprotokoll"}};
  for (const auto& [text, ticked, name] :
       {std::tuple{&klein, &tickedKlein, samplestudies::kKleineStudie},
        std::tuple{&gross, &tickedGross, samplestudies::kGrosseStudie}}) {
    SCOPED_TRACE(name);
    const QStringList kinds = PageKinds(*text, QString::fromLatin1(name));
    const bool istGross = text == &gross;
    for (const auto& [box, heading] : sections) {
      const bool leer = istGross && QLatin1String(box) == QLatin1String("CBoxKen");
      EXPECT_EQ(kinds.contains(QString::fromUtf8(heading)), ticked->contains(QString::fromLatin1(box)) && !leer)
          << box << " / " << heading << " in " << kinds.join(u'|').toStdString();
    }
  }
  EXPECT_TRUE(tickedGross.contains(QStringLiteral("CBoxKen")));
  // "Ablauftexte" is offered with the raw-data protocol only where there is one.
  EXPECT_TRUE(tickedKlein.contains(QStringLiteral("CBoxUrprotokoll")));
  EXPECT_TRUE(tickedKlein.contains(QStringLiteral("CBoxAblauftexte")));
  EXPECT_FALSE(greyedKlein.join(u'|').contains(QStringLiteral("CBoxAblauftexte:")));
  EXPECT_TRUE(greyedGross.join(u'|').contains(QStringLiteral("CBoxAblauftexte:")));
  // Every section can be chosen in one of the two samples; a greyed-out box says why.
  for (const QString& g : greyedKlein + greyedGross) EXPECT_FALSE(g.endsWith(QStringLiteral(": "))) << g.toStdString();
  for (const QString& g : greyedKlein) {
    const QString box = g.section(u':', 0, 0);
    EXPECT_FALSE(greyedGross.join(u'|').contains(box + u':')) << box.toStdString() << " in neither sample";
  }
  ASSERT_FALSE(klein.isEmpty());
  ASSERT_FALSE(gross.isEmpty());
  // The forms: the layout of the free cover sheet printed from the study.
  EXPECT_FALSE(formulare.trimmed().isEmpty());
  // What a work-study engineer expects of a study: the quantity made in the recorded time.
  for (const QString* t : {&klein, &gross}) {
    const double grad = Zeitgrad(*t);
    EXPECT_GE(grad, 50.0);
    EXPECT_LE(grad, 200.0);
  }
  EXPECT_TRUE(testsupport::presenter().texts().filter(QStringLiteral("Fehler")).isEmpty())
      << testsupport::presenter().texts().join(u'|').toStdString();
}

// The sample files as two builds in other folders write them: the same bytes as the build's own
// (no folder and no time in them), the studies with their cover sheet's evaluation filled.
TEST(SampleFiles, BuildsInOtherFoldersWriteTheSameBytes) {
  InitializeUnitsOnce();
  // The folder names come from the language file.
  OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
  QTemporaryDir a, b;
  ASSERT_TRUE(a.isValid() && b.isValid());
  const QString source = QStringLiteral(TALU_BIN_DIR "/");
  const QString tool = QStringLiteral(TALU_BIN_DIR "/../tools/makesamplestudies");
  const QStringList programs{a.path() + QStringLiteral("/bin/"), b.path() + QStringLiteral("/ein/längerer Ordner/bin/")};
  for (const QString& bin : programs) {
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QFile::copy(source + QStringLiteral("TALUViewer.049"), bin + QStringLiteral("TALUViewer.049")));
    QProcess p;
    p.start(tool, {bin, bin + QStringLiteral("stamp")});
    ASSERT_TRUE(p.waitForFinished(testsupport::kChildWaitMs));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
  auto bytes = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  auto files = [](const QString& bin) {
    const QString studien = DefaultPathInfo(pathkind::Studien, bin, kViewerProductNo).Directory;
    return QStringList{studien + QString::fromLatin1(samplestudies::kKleineStudie),
                       studien + QString::fromLatin1(samplestudies::kGrosseStudie),
                       studien + QString::fromLatin1(samplestudies::kRohdaten),
                       DefaultPathInfo(pathkind::Stammdaten, bin, kViewerProductNo).Directory + tClassDictionary::kFileName};
  };
  const QStringList first = files(programs[0]), second = files(programs[1]), build = files(source);
  for (int i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(first[i].toStdString());
    const QByteArray one = bytes(first[i]);
    ASSERT_FALSE(one.isEmpty());
    EXPECT_TRUE(one == bytes(second[i]));
    // The build's own studies too (its dictionary is written only when missing, so it may be older).
    if (i < 3) {
      EXPECT_TRUE(one == bytes(build[i])) << "the build's own file differs: " << build[i].toStdString();
    }
    EXPECT_FALSE(one.contains(a.path().toUtf8()));
  }
  // The cover sheets carry the evaluation: te and tg with their unit.
  for (const char* name : {samplestudies::kKleineStudie, samplestudies::kGrosseStudie}) {
    bool ok = false;
    auto z = LoadZeitstudie(DefaultPathInfo(pathkind::Studien, programs[0], kViewerProductNo).Directory +
                                QString::fromLatin1(name),
                            true, ok);
    ASSERT_TRUE(ok && z) << name;
    for (int feld : {17, 25, 33})
      EXPECT_FALSE(z->GetDeckblatt().GetFeld(static_cast<uint16_t>(feld)).trimmed().isEmpty()) << name << " " << feld;
    // In the program's German form, whatever the locale the tool ran in.
    EXPECT_TRUE(z->GetDeckblatt().GetFeld(33).contains(u',')) << z->GetDeckblatt().GetFeld(33).toStdString();
  }
}

}  // namespace
