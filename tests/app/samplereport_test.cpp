// The two sample studies as a new user prints them: the program folder as the build lays it
// out (the samples, the report templates, the sample dictionary in the master data), the main
// window, "Drucken > Zeitstudie" with every section that can be chosen ticked, and
// "Drucken > Formulare"; the PDF read back as text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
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
  // choose, the forms with every version; the boxes that were greyed out, with their tooltips.
  QString PrintEverySection(tTaluApp& w, const QString& name, QStringList& greyed) {
    return PrintToPdf(name, [&] {
      OnModal(QStringLiteral("DlgDruckZS"), [&](QDialog* d) {
        auto* dlg = qobject_cast<tDlgDruckZS*>(d);
        ASSERT_NE(dlg, nullptr);
        for (QCheckBox* b : {dlg->CBoxDeckblatt, dlg->CBoxFormular, dlg->CBoxErfassbogen, dlg->CBoxBemerkungsseite,
                             dlg->CBoxStartEndTime, dlg->CBoxErgebnisse, dlg->CBoxAbschnitte, dlg->CBoxChronologie,
                             dlg->CBoxZAAnteil, dlg->CBoxVerteilzeit, dlg->CBoxZuszeit, dlg->CBoxKen,
                             dlg->CBoxAendProto, dlg->CBoxUrprotokoll, dlg->CBoxAblauftexte, dlg->CBoxTextliste}) {
          if (!b->isEnabled()) {
            greyed << b->objectName() + QStringLiteral(": ") + b->toolTip();
            continue;
          }
          if (!b->isChecked()) b->click();
        }
        // The key figures of the distribution-time page, with the degree of time use.
        if (dlg->CBoxKennzahlen->isEnabled() && !dlg->CBoxKennzahlen->isChecked()) dlg->CBoxKennzahlen->click();
        if (dlg->CBoxFormular->isChecked()) {
          OnModal(QStringLiteral("DlgVersionProperties"), TickEveryVersion);
          dlg->BtnVersions->click();
        }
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
};

// The report's degree of time use: "Zeitgrad ... <value> %" on the distribution-time page.
double Zeitgrad(const QString& text) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Zeitgrad[^\\n]*?(-?[0-9]+,[0-9]+) *%")).match(text);
  return m.hasMatch() ? m.captured(1).replace(u',', u'.').toDouble() : -1;
}

TEST_F(SampleReport, BothSamplesPrintEverySectionAndTheFormsWithAPlausibleZeitgrad) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  QStringList greyedKlein, greyedGross;
  QString klein, gross, formulare;
  {
    auto w = Start(samplestudies::kKleineStudie);
    ASSERT_TRUE(w->Zeitstudie);
    klein = PrintEverySection(*w, QStringLiteral("beispiel-alle-abschnitte"), greyedKlein);
    ASSERT_TRUE(w->ActionDruckenFormulare->isEnabled());
    formulare = PrintToPdf(QStringLiteral("beispiel-formulare"), [&] {
      OnModal(QStringLiteral("DlgVersionProperties"), TickEveryVersion);
      w->ActionDruckenFormulare->trigger();
    });
    w->close();
  }
  {
    auto w = Start(samplestudies::kGrosseStudie);
    ASSERT_TRUE(w->Zeitstudie);
    gross = PrintEverySection(*w, QStringLiteral("gross-alle-abschnitte"), greyedGross);
    w->close();
  }
  // Every section can be chosen in one of the two samples; a greyed-out box says why.
  for (const QString& g : greyedKlein + greyedGross) EXPECT_FALSE(g.endsWith(QStringLiteral(": "))) << g.toStdString();
  for (const QString& g : greyedKlein) {
    const QString box = g.section(u':', 0, 0);
    EXPECT_FALSE(greyedGross.join(u'|').contains(box + u':')) << box.toStdString() << " in neither sample";
  }
  const QString both = klein + gross;
  ASSERT_FALSE(klein.isEmpty());
  ASSERT_FALSE(gross.isEmpty());
  for (int text : {1662, 1777, 1779, 1770, 1787, 1798})
    EXPECT_TRUE(both.contains(GetLanguageText(text))) << text << " " << GetLanguageText(text).toStdString();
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

}  // namespace
