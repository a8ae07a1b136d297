// makescreenshots <output folder> [program folder]
//
// Takes the pictures of the user documentation offscreen: the main window with the small sample
// study, the single evaluation of that study and one page of its time-study report (printed to
// PDF and rendered). The program runs in a temporary program folder laid out by the build's
// tools (language file, default files, report templates, the sample study), logged in as the
// administrator "Warden" of the default user file, so nothing of the build's program folder
// changes. That folder is removed again at the end. The program folder defaults to ../bin beside this tool.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QTextStream>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "app/startup.h"
#include "app/taluapp.h"
#include "evaluation/ui/dlgaw.h"
#include "frame/userlist.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printing.h"
#include "printing/printingcontainer.h"
#include "printing/printingservices.h"
#include "reports/reportchoices.h"
#include "reports/zeitstudieprinting.h"
#include "study/zeitstudie.h"

namespace {

QTextStream& err() {
  static QTextStream s(stderr);
  return s;
}

bool Fail(const QString& text) {
  err() << "makescreenshots: " << text << Qt::endl;
  return false;
}

// Screenshots hold few colours: a palette of 256 keeps the files small without visible loss.
bool SavePicture(const QImage& image, const QString& file) {
  const QImage small = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  if (!small.save(file, "PNG", 0)) return Fail(QStringLiteral("cannot write %1").arg(file));
  err() << "makescreenshots: " << file << Qt::endl;
  return true;
}

// Lets the widget lay itself out and paint, then grabs it (at its own size: the main window
// keeps its smallest size, 800 x 600).
bool Grab(QWidget& w, const QString& file) {
  w.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  return SavePicture(w.grab().toImage(), file);
}

bool CopyFile(const QString& from, const QString& to) {
  QFile::remove(to);
  return QFile::copy(from, to) || Fail(QStringLiteral("cannot copy %1 to %2").arg(from, to));
}

// A program folder as the build lays it out, in a temporary folder.
bool LayOutProgramFolder(const QString& source, const QString& bin) {
  if (!QDir().mkpath(bin + QStringLiteral("Daten"))) return Fail(QStringLiteral("cannot create ") + bin);
  // The default files take their texts from the language file.
  if (!CopyFile(source + QStringLiteral("TALUViewer.049"), bin + QStringLiteral("TALUViewer.049"))) return false;
  QProcess tool;
  tool.setProcessChannelMode(QProcess::ForwardedChannels);
  tool.start(source + QStringLiteral("../tools/makedefaultfiles"),
             {bin, QFileInfo(bin).dir().path() + QStringLiteral("/defaultfiles.stamp")});
  if (!tool.waitForFinished(120000) || tool.exitCode() != 0) return Fail(QStringLiteral("makedefaultfiles failed"));
  if (!CopyFile(source + QStringLiteral("Daten/BEISPIEL.NVO"), bin + QStringLiteral("Daten/BEISPIEL.NVO"))) return false;
  for (const QFileInfo& t : QDir(source).entryInfoList({QStringLiteral("*.CFM")}, QDir::Files))
    if (!CopyFile(t.filePath(), bin + t.fileName())) return false;
  return true;
}

// The time-study report of the study with the chosen sections, printed to a PDF file; the
// first page is rendered at the given width.
bool ReportPage(tZeitstudie& study, const QString& pdf, const QString& file) {
  auto device = std::make_unique<platform::tQtPrinterDevice>();
  device->SetPrinterIndex(static_cast<int>(device->PrinterNames().size()) - 1);  // "PDF-Datei"
  device->SetPdfFileName(pdf);
  tExtendedPrinter printer(std::move(device));
  tExtendedPrinter* before = &ApplicationPrinter();
  SetApplicationPrinter(&printer);
  tReportChoices choices;
  choices.CBoxErgebnisse = true;
  choices.LoadBitmaps();
  bool printed = false;
  {
    tPrintingContainer container;
    container.Insert(MakePrinting<tZeitstudiePrinting>(0, &container, &choices, &study));
    printed = container.GetPageCount() > 0 && container.PrintAll(false, 1);
  }
  choices.FreeBitmaps();
  SetApplicationPrinter(before);
  if (!printed) return Fail(QStringLiteral("the report printed no page"));
  QPdfDocument doc;
  if (doc.load(pdf) != QPdfDocument::Error::None || doc.pageCount() < 1) return Fail(QStringLiteral("cannot read ") + pdf);
  const QSizeF points = doc.pagePointSize(0);
  const QSize size(800, qRound(800 * points.height() / points.width()));
  QImage page = doc.render(0, size);
  // The rendered page is transparent where nothing was drawn: put it on white paper.
  QImage paper(size, QImage::Format_RGB32);
  paper.fill(Qt::white);
  QPainter(&paper).drawImage(0, 0, page);
  return SavePicture(paper, file);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  qunsetenv("BRELOX_USER");
  qunsetenv("TALUViewer_USER");
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() < 2) {
    err() << "usage: makescreenshots <output folder> [program folder]" << Qt::endl;
    return 2;
  }
  const QString out = QDir(args[1]).absolutePath() + u'/';
  QString source = args.size() > 2 ? args[2] : QApplication::applicationDirPath() + QStringLiteral("/../bin");
  source = QDir(source).absolutePath() + u'/';
  // A fixed folder rather than a random one: the report's page header shows the study's folder.
  QDir work(QDir::tempPath() + QStringLiteral("/makescreenshots"));
  work.removeRecursively();
  const QString bin = work.path() + QStringLiteral("/TALU/");
  if (!QDir().mkpath(out) || !LayOutProgramFolder(source, bin)) return 1;

  InitializeUnits();
  SetLoginDialog([](TUserList&, const QString&) { return QStringLiteral("Warden"); });
  bool ok = true;
  {
    const QStringList params{bin + QStringLiteral("Daten/BEISPIEL.NVO")};
    auto window = std::make_unique<tTaluApp>(bin, bin + QStringLiteral("TALUViewer"), &params);
    if (window->StartFailed() || !window->Zeitstudie) {
      Fail(QStringLiteral("the program did not start"));
      return 1;
    }
    ok = Grab(*window, out + QStringLiteral("hauptfenster.png")) && ok;
    {
      TDlgAW evaluation(window->Zeitstudie.get(), window.get());
      ok = Grab(evaluation, out + QStringLiteral("einzelauswertung.png")) && ok;
    }
    ok = ReportPage(*window->Zeitstudie, work.path() + QStringLiteral("/bericht.pdf"),
                    out + QStringLiteral("berichtsseite.png")) && ok;
    window->close();
  }
  SetLoginDialog({});
  FinalizeUnits();
  work.removeRecursively();
  return ok ? 0 : 1;
}
