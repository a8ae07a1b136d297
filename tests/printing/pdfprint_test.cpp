// End to end: a two-page document printed through the print container onto the PDF printer,
// then rendered with pdftoppm.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "common/testsupport.h"

#include "platform/systemerror.h"
#include "platform/termination.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingcontainer.h"
#include "printing/printingex.h"
#include "printing/printingservices.h"

namespace {

class ReportPage : public tPrintingPage {
 public:
  // The second page is landscape: the printer turns the paper inside the job.
  ReportPage(tPrintingEx* owner, int32_t no) : tPrintingPage(owner, no, no == 2 ? 2 : 0) {}
  void Draw() override {
    tMetaFileRecorder& r = *Owner->Recorder;
    r.GetFont().Name = QStringLiteral("Arial");
    r.GetFont().Height = -60;
    r.GetBrush().Style = platform::tBrushStyle::Clear;
    r.SetTextAlign(0);
    r.TextOut(100, 100, QStringLiteral("Zeitaufnahme Seite %1 – Rüstzeit").arg(PageNo));
    r.GetPen().Width = 5;
    r.MoveTo(100, 200);
    r.LineTo(1700, 200);
    // A red pie in a 600 x 600 box at (100, 400): the upper right quarter is left out.
    r.GetBrush().Style = platform::tBrushStyle::Solid;
    r.GetBrush().Color = Qt::red;
    r.GetPen().Width = 1;
    r.Pie(100, 400, 700, 1000, 400, 400, 700, 700);
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    r.StretchDrawBitmap(img, true, 1000, 400, 600, 600);
  }
};

class Report : public tPrintingEx {
 public:
  Report() : tPrintingEx(0, false, 1) {}
  void WritePageList() override {
    for (int32_t no : {1, 2}) {
      Pages.AddPageNo(no);
      PageObjects->InsertPage(std::make_unique<ReportPage>(this, no));
    }
  }
};

}  // namespace

TEST(PdfPrint, TwoPagesThroughTheContainerRenderWithPdftoppm) {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));

  auto device = std::make_unique<platform::tQtPrinterDevice>();
  device->SetPrinterIndex(static_cast<int>(device->PrinterNames().size()) - 1);
  device->SetPdfFileName(pdf);
  tExtendedPrinter printer(std::move(device));
  ApplyPrinterMargins(printer, tPrinterMargins{});
  SetApplicationPrinter(&printer);
  {
    tPrintingContainer container;
    container.Insert(MakePrinting<Report>());
    EXPECT_TRUE(container.Print(1));  // no dialog installed: all pages, one copy
  }
  SetApplicationPrinter(nullptr);

  ASSERT_TRUE(QFile::exists(pdf));
  QProcess p;
  p.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), pdf,
                     dir.filePath(QStringLiteral("seite"))});
  ASSERT_TRUE(p.waitForFinished(testsupport::kChildWaitMs));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QStringList pngs = QDir(dir.path()).entryList({QStringLiteral("seite*.png")}, QDir::Files, QDir::Name);
  ASSERT_EQ(pngs.size(), 2) << pngs.join(u' ').toStdString();

  // At 50 dpi one pixel is 0.508 mm. The page origin is the paper corner (the PDF printer has
  // no unprintable margin) moved by the extra margins 20 mm left and 20 mm top.
  auto px = [](double pageUnits) { return static_cast<int>(pageUnits / 254.0 * 50.0); };
  for (const QString& name : pngs) {
    const QImage img(dir.filePath(name));
    ASSERT_FALSE(img.isNull());
    const bool landscape = name.endsWith(QStringLiteral("2.png"));
    EXPECT_NEAR(img.width(), landscape ? 585 : 413, 1) << name.toStdString();  // A4
    EXPECT_NEAR(img.height(), landscape ? 413 : 585, 1) << name.toStdString();
    const QColor pie = img.pixelColor(px(200 + 300 - 150), px(200 + 700 + 150));  // lower left of the pie
    EXPECT_GT(pie.red(), 200);
    EXPECT_LT(pie.green(), 80);
    const QColor gap = img.pixelColor(px(200 + 400 + 150), px(200 + 700 - 150));  // the quarter left out
    EXPECT_GT(gap.green(), 200);
    const QColor blue = img.pixelColor(px(200 + 1300), px(200 + 700));  // the image, centred in its box
    EXPECT_GT(blue.blue(), 200);
    EXPECT_LT(blue.red(), 80);
    const QColor line = img.pixelColor(px(200 + 900), px(200 + 200));
    EXPECT_LT(line.lightness(), 100);
    // Some text was drawn in the text row.
    int dark = 0;
    for (int x = px(300); x < px(1500); ++x)
      for (int y = px(300); y < px(370); ++y) dark += img.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 20);
  }
}

// ---------------------------------------------------------------------------------------------
// The PDF file of the "PDF-Datei" printer: where it goes and what a failure leaves.

namespace {

// Points the desktop's documents folder at <home>/Documents for the life of the object.
class DocumentsAt {
 public:
  explicit DocumentsAt(const QString& home)
      : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
  }
  ~DocumentsAt() {
    qputenv("HOME", oldHome_);
    if (oldConfig_.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldConfig_);
  }

 private:
  QByteArray oldHome_, oldConfig_;
};

// Prints the two-page report on the PDF printer under the job title "Bericht"; `pdfName` empty
// lets the printer choose the file. Answers whether the container reported success.
// Another report may stand in for the two pages.
bool PrintReportToPdf(const QString& pdfName = QString(), std::unique_ptr<tPrintingEx> report = nullptr) {
  auto device = std::make_unique<platform::tQtPrinterDevice>();
  device->SetPrinterIndex(static_cast<int>(device->PrinterNames().size()) - 1);
  if (!pdfName.isEmpty()) device->SetPdfFileName(pdfName);
  tExtendedPrinter printer(std::move(device));
  SetApplicationPrinter(&printer);
  bool ok = false;
  {
    tPrintingContainer container;
    if (!report) report = MakePrinting<Report>();
    report->SourceFileName = QStringLiteral("Bericht");
    container.Insert(std::move(report));
    ok = container.Print(1);
  }
  SetApplicationPrinter(nullptr);
  return ok;
}

QString Reason(int error) { return platform::SystemErrorText(error); }

// The files of a folder, hidden ones included (a left-over part file would be hidden).
QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray ReadAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(PdfPrint, TheMissingDocumentsFolderIsCreatedAndTheMessageNamesTheFile) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  DocumentsAt at(home.path());
  testsupport::presenter().clear();
  ASSERT_TRUE(PrintReportToPdf());
  const QString pdf = home.filePath(QStringLiteral("Documents/Bericht.pdf"));
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_TRUE(ReadAll(pdf).startsWith("%PDF"));
  EXPECT_TRUE(ReadAll(pdf).trimmed().endsWith("%%EOF"));
  EXPECT_EQ(FilesIn(home.filePath(QStringLiteral("Documents"))), QStringList{QStringLiteral("Bericht.pdf")});
  const QStringList shown = testsupport::presenter().texts();
  ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
  EXPECT_TRUE(shown[0].contains(pdf)) << shown[0].toStdString();
}

TEST(PdfPrint, AFolderThatCannotBeMadeNamesThePathAndTheReason) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // "Documents" is a file here, so the folder cannot be made, for root too.
  QFile blocker(home.filePath(QStringLiteral("Documents")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  DocumentsAt at(home.path());
  testsupport::presenter().clear();
  EXPECT_FALSE(PrintReportToPdf());
  const QStringList shown = testsupport::presenter().texts();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(home.filePath(QStringLiteral("Documents")))) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(Reason(ENOTDIR))) << shown[0].toStdString();
  EXPECT_EQ(FilesIn(home.path()), QStringList{QStringLiteral("Documents")});
}

// "Documents" is a link to a folder that is gone: the message names the link and its missing
// target, and nothing is made at either place.
TEST(PdfPrint, ADanglingDocumentsLinkNamesItsMissingTarget) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString target = home.filePath(QStringLiteral("entfernt/Dokumente"));
  ASSERT_TRUE(QFile::link(target, home.filePath(QStringLiteral("Documents"))));
  DocumentsAt at(home.path());
  testsupport::presenter().clear();
  EXPECT_FALSE(PrintReportToPdf());
  const QStringList shown = testsupport::presenter().texts();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].endsWith(
      QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden: \"%1\" ist eine Verknüpfung auf \"%2\", das es "
                     "nicht gibt.")
          .arg(home.filePath(QStringLiteral("Documents")), target)))
      << shown[0].toStdString();
  EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("Documents"))).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("entfernt"))));
}

TEST(PdfPrint, AnUnwritableFolderNamesThePathAndKeepsTheOldFile) {
  testsupport::WithoutRootFileRights asAnyUser;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
  QFile old(pdf);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old report");
  old.close();
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  const QString reason = Reason(EACCES);
  testsupport::presenter().clear();
  EXPECT_FALSE(PrintReportToPdf(pdf));
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QStringList shown = testsupport::presenter().texts();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(pdf)) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(reason)) << shown[0].toStdString();
  EXPECT_EQ(ReadAll(pdf), QByteArray("old report"));
}

TEST(PdfPrint, AFullDiskLeavesNoCutFileUnderTheFinalName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
  QFile old(pdf);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old report");
  old.close();
  // A file-size limit stands in for the full disk: every write beyond 4 KB fails with EFBIG.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit oldLimit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  struct rlimit small = oldLimit;
  small.rlim_cur = 4096;
  testsupport::presenter().clear();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = PrintReportToPdf(pdf);
  ::setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  const QStringList shown = testsupport::presenter().texts();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(pdf)) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(Reason(EFBIG))) << shown[0].toStdString();
  EXPECT_EQ(ReadAll(pdf), QByteArray("old report"));
  EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("bericht.pdf")});
}

TEST(PdfPrint, ANameChosenByThePrinterNeverReplacesAnEarlierPdf) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  DocumentsAt at(home.path());
  const QString docs = home.filePath(QStringLiteral("Documents"));
  testsupport::presenter().clear();
  ASSERT_TRUE(PrintReportToPdf());
  const QByteArray first = ReadAll(docs + QStringLiteral("/Bericht.pdf"));
  ASSERT_TRUE(first.startsWith("%PDF"));
  ASSERT_TRUE(PrintReportToPdf());
  ASSERT_TRUE(PrintReportToPdf());
  EXPECT_EQ(FilesIn(docs), (QStringList{QStringLiteral("Bericht (2).pdf"), QStringLiteral("Bericht (3).pdf"),
                                        QStringLiteral("Bericht.pdf")}));
  EXPECT_EQ(ReadAll(docs + QStringLiteral("/Bericht.pdf")), first);
  QStringList shown = testsupport::presenter().texts();
  ASSERT_EQ(shown.size(), 3);
  EXPECT_TRUE(shown[1].endsWith(docs + QStringLiteral("/Bericht (2).pdf"))) << shown[1].toStdString();
  EXPECT_TRUE(shown[2].endsWith(docs + QStringLiteral("/Bericht (3).pdf"))) << shown[2].toStdString();

  // A print that fails on a full disk leaves the earlier files as they were.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit oldLimit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  struct rlimit small = oldLimit;
  small.rlim_cur = 4096;
  testsupport::presenter().clear();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = PrintReportToPdf();
  ::setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(FilesIn(docs).size(), 3);
  EXPECT_EQ(ReadAll(docs + QStringLiteral("/Bericht.pdf")), first);
  shown = testsupport::presenter().texts();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(Reason(EFBIG))) << shown[0].toStdString();
}

// A PDF gets the mode any new file of the user gets: private under umask 077, readable by all
// under 022.
TEST(PdfPrint, APdfGetsTheModeOfTheUsersNewFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{077, 0600}, {022, 0644}}) {
    SCOPED_TRACE(mask);
    const QString pdf = dir.filePath(QStringLiteral("umask%1.pdf").arg(mask, 0, 8));
    const mode_t old = ::umask(mask);
    const bool ok = PrintReportToPdf(pdf);
    ::umask(old);
    ASSERT_TRUE(ok);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pdf).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode);
  }
}

namespace {

// Pages that each carry a picture of noise, which the PDF cannot compress much.
class HeavyPage : public tPrintingPage {
 public:
  HeavyPage(tPrintingEx* owner, int32_t no) : tPrintingPage(owner, no, 0) {}
  void Draw() override {
    QImage img(400, 400, QImage::Format_RGB32);
    uint32_t seed = 2463534242u + static_cast<uint32_t>(PageNo);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        img.setPixel(x, y, seed | 0xFF000000u);
      }
    Owner->Recorder->StretchDrawBitmap(img, true, 100, 100, 1800, 1800);
  }
};

class HeavyReport : public tPrintingEx {
 public:
  HeavyReport() : tPrintingEx(0, false, 1) {}
  void WritePageList() override {
    for (int32_t no = 1; no <= 40; ++no) {
      Pages.AddPageNo(no);
      PageObjects->InsertPage(std::make_unique<HeavyPage>(this, no));
    }
  }
};

// Prints the heavy report under the title "Bericht" with writes beyond `limit` bytes failing as
// on a full disk; the printer chooses the file.
bool PrintHeavyReportWithin(rlim_t limit) {
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit oldLimit {};
  ::getrlimit(RLIMIT_FSIZE, &oldLimit);
  struct rlimit small = oldLimit;
  small.rlim_cur = limit;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const bool ok = PrintReportToPdf(QString(), MakePrinting<HeavyReport>());
  ::setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);
  return ok;
}

// A home whose documents folder holds an earlier "Bericht.pdf" ("older report"), for the life
// of the object.
struct OlderReport {
  QTemporaryDir home;
  DocumentsAt at{home.path()};
  QString docs = home.filePath(QStringLiteral("Documents"));
  bool Made() const {
    QFile old(docs + QStringLiteral("/Bericht.pdf"));
    return home.isValid() && QDir().mkpath(docs) && old.open(QIODevice::WriteOnly) && old.write("older report") == 12;
  }
};

}  // namespace

// A disk that fills up early in the job (1 MB free) or late (5 MB): the message names the file
// the job would have written, not the earlier PDF that stays, and the reason in German.
TEST(PdfPrint, AFullDiskNamesTheNewFileAndTheReason) {
  OlderReport older;
  ASSERT_TRUE(older.Made());
  const QString docs = older.docs;
  for (rlim_t limit : {rlim_t(1) << 20, rlim_t(5) << 20}) {
    SCOPED_TRACE(limit);
    testsupport::presenter().clear();
    EXPECT_FALSE(PrintHeavyReportWithin(limit));
    const QStringList shown = testsupport::presenter().texts();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("\"%1/Bericht (2).pdf\"").arg(docs))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(Reason(EFBIG))) << shown[0].toStdString();
    EXPECT_EQ(FilesIn(docs), QStringList{QStringLiteral("Bericht.pdf")});
    EXPECT_EQ(ReadAll(docs + QStringLiteral("/Bericht.pdf")), QByteArray("older report"));
  }
}

// The first bytes of a PDF as this program's PDF writer starts it: what a print killed early
// leaves in its part file.
QByteArray pdfWriterStart(const QString& folder) {
  const QString file = folder + QStringLiteral("/start.pdf");
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setDocName(QStringLiteral("GROSS"));
    QPainter p(&printer);
    p.drawText(100, 100, QStringLiteral("Seite 1"));
  }
  const QByteArray start = ReadAll(file).left(1500);
  QFile::remove(file);
  return start;
}

// Part files that killed prints of this program left behind go when the next print starts:
// those whose name carries the program's name and the id of a process that has ended, and that
// no job holds; and those of the earlier name pattern (".<name>.pdf.XXXXXX.part", from a
// version before) that hold the start of this program's PDF and are older than the run. Part
// files of running processes, held ones and every file of another program stay, however old
// and whatever their name looks like.
TEST(PdfPrint, OnlyStalePartFilesOfThisProgramAreRemoved) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  DocumentsAt at(home.path());
  const QString docs = home.filePath(QStringLiteral("Documents"));
  ASSERT_TRUE(QDir().mkpath(docs));
  const QByteArray ours = pdfWriterStart(home.path());
  ASSERT_TRUE(ours.startsWith("%PDF-")) << ours.left(40).toStdString();
  auto make = [&](const QString& name, const QByteArray& content = "%PDF-1.4 cut", int age = -3600) {
    const QString path = docs + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QFile t(path);
    EXPECT_TRUE(t.open(QIODevice::ReadWrite));
    EXPECT_TRUE(t.setFileTime(QDateTime::currentDateTime().addSecs(age), QFileDevice::FileModificationTime));
    return path;
  };
  // The id of a process that has ended.
  QProcess ended;
  ended.start(QStringLiteral("true"), {});
  ASSERT_TRUE(ended.waitForStarted(testsupport::kChildWaitMs));
  const QString gone = QString::number(ended.processId());
  ASSERT_TRUE(ended.waitForFinished(testsupport::kChildWaitMs));
  const QString program = QCoreApplication::applicationName();
  const QString running = QString::number(::getppid());
  make(QStringLiteral(".GROSS.NVO.pdf.%1-%2.aB3dE9.part").arg(program, gone));
  make(QStringLiteral(".Bericht.pdf.%1-%2.Zz0011.part").arg(program, gone));
  const QString held = make(QStringLiteral(".Bericht.pdf.%1-%2.HHHHHH.part").arg(program, gone));
  const QStringList kept = {
      QStringLiteral(".Bericht.pdf.%1-%2.HHHHHH.part").arg(program, gone),
      QStringLiteral(".Bericht.pdf.%1-%2.RRRRRR.part").arg(program, running),  // a print running elsewhere
      QStringLiteral(".Bericht.pdf.abc123.part"),                              // other programs' files
      QStringLiteral(".Bericht.pdf.Andere-%1.aB3dE9.part").arg(gone),
      QStringLiteral(".notizen.part"),
      QStringLiteral(".x.pdf.abc.part"),
      QStringLiteral("Bericht.pdf.%1-%2.aB3dE9.part").arg(program, gone),
  };
  for (const QString& name : kept) make(name);
  // The earlier name pattern: this program's PDF start, older than the run.
  make(QStringLiteral(".GROSS.NVO.pdf.k7Lm2Q.part"), ours);
  make(QStringLiteral(".Bericht.pdf.Zz0011.part"), ours.left(300));
  const QString heldEarlier = make(QStringLiteral(".Bericht.pdf.HHHHHH.part"), ours);
  QByteArray otherWriter = ours;
  otherWriter.replace(QByteArray("\xFE\xFF\0Q\0t", 6), QByteArray("\xFE\xFF\0L\0O", 6));
  const QStringList keptEarlier = {
      heldEarlier,                                                                   // held by a running job
      make(QStringLiteral(".Bericht.pdf.NeU123.part"), ours, 5),                     // written during this run
      make(QStringLiteral(".Bericht.pdf.LeEr00.part"), QByteArray()),               // nothing of ours in it
      make(QStringLiteral(".Bericht.pdf.Xy12Ab.part"), otherWriter),                // another writer's PDF
      make(QStringLiteral(".Bericht.pdf.Zz0011.part.alt"), ours),                   // another name
  };
  const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const int fdEarlier = ::open(QFile::encodeName(heldEarlier).constData(), O_RDONLY);
  ASSERT_GE(fdEarlier, 0);
  ASSERT_EQ(::flock(fdEarlier, LOCK_EX | LOCK_NB), 0);
  testsupport::presenter().clear();
  ASSERT_TRUE(PrintReportToPdf());
  ::close(fd);
  ::close(fdEarlier);
  QStringList expected = kept;
  for (const QString& path : keptEarlier) expected << QFileInfo(path).fileName();
  expected << QStringLiteral("Bericht.pdf");
  expected.sort();
  expected.removeDuplicates();
  EXPECT_EQ(FilesIn(docs), expected);
}

// The box that says where the PDF went has a title.
TEST(PdfPrint, TheSavedBoxHasATitle) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  DocumentsAt at(home.path());
  testsupport::presenter().clear();
  ASSERT_TRUE(PrintReportToPdf());
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_EQ(testsupport::presenter().shown()[0].title, QStringLiteral("Information"));
}

// A request to terminate the program during a print to PDF cancels the job at the next page:
// no part file is left, the earlier PDF of that name stays as it was, no new PDF appears and
// nothing is reported.
TEST(PdfPrint, ARequestToTerminateCancelsTheJobAndKeepsNothingOfIt) {
  class Progress : public tPrintProgress {
   public:
    Progress(int& steps, std::function<void()> atFive) : steps_(steps), atFive_(std::move(atFive)) {}
    void SetCaption(const QString&) override {}
    void SetText(const QString&) override {}
    void Step() override {
      if (++steps_ != 5) return;
      atFive_();
      ::raise(SIGTERM);
    }

   private:
    int& steps_;
    std::function<void()> atFive_;
  };
  OlderReport older;
  ASSERT_TRUE(older.Made());
  const QString docs = older.docs;
  int steps = 0;
  QStringList whilePrinting;
  QElapsedTimer sinceRequest;
  SetPrintProgressFactory([&](int, const QString&, std::function<void()>) {
    return std::unique_ptr<tPrintProgress>(std::make_unique<Progress>(steps, [&] {
      whilePrinting = FilesIn(docs);
      sinceRequest.start();
    }));
  });
  int handled = 0;
  platform::InstallTerminationHandler([&handled] { ++handled; });
  testsupport::presenter().clear();
  const bool printed = PrintReportToPdf(QString(), MakePrinting<HeavyReport>());
  ::testing::Test::RecordProperty("ms_to_cancel", static_cast<int>(sinceRequest.elapsed()));
  QCoreApplication::processEvents();
  platform::InstallTerminationHandler({});
  SetPrintProgressFactory({});
  EXPECT_FALSE(printed);
  EXPECT_EQ(steps, 5) << "no page after the request";
  EXPECT_EQ(handled, 1);
  // The job's part file carries the program's name and process id.
  ASSERT_EQ(whilePrinting.size(), 2) << whilePrinting.join(u'|').toStdString();
  EXPECT_TRUE(whilePrinting[0].startsWith(QStringLiteral(".Bericht.pdf.%1-%2.")
                                              .arg(QCoreApplication::applicationName())
                                              .arg(QCoreApplication::applicationPid())))
      << whilePrinting[0].toStdString();
  EXPECT_EQ(FilesIn(docs), QStringList{QStringLiteral("Bericht.pdf")});
  EXPECT_EQ(ReadAll(docs + QStringLiteral("/Bericht.pdf")), QByteArray("older report"));
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join(u'|').toStdString();
}
