#include "platform/ui/qtprinterdevice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/messagepresenter.h"
#include "platform/systemerror.h"

namespace platform {

namespace {

QString SystemReason(int error) { return SystemErrorText(error); }

// The program's mark in the names of its part files: its name, letters and digits only.
QString ProgramMark() {
  QString name = QCoreApplication::applicationName();
  name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")));
  return name.isEmpty() ? QStringLiteral("TALU") : name;
}

// The part file of a PDF job: ".<name>.pdf.<program>-<process id>.XXXXXX.part", so that only
// this program takes it for its own, and only when the process that wrote it has ended.
QString PartFileTemplate(const QString& folder, const QString& pdfName) {
  return folder + QStringLiteral("/.") + pdfName + u'.' + ProgramMark() + u'-' +
         QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".XXXXXX.part");
}

// The process id in the name of a part file this program made; 0 for any other file.
qint64 PartFileProcess(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^\\..+\\.pdf\\.%1-([0-9]{1,10})\\.[A-Za-z0-9]{6}\\.part$")
                                              .arg(QRegularExpression::escape(ProgramMark())));
  const QRegularExpressionMatch m = pattern.match(name);
  return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// When this run began: a part file of the earlier name pattern changed since then is not a
// left-over of an ended run.
const QDateTime kRunStart = QDateTime::currentDateTimeUtc();

// The earlier versions named a part file ".<name>.pdf.XXXXXX.part", without the program's mark.
// Such a file is this program's own only when it holds the start of a PDF from its PDF writer:
// the header Qt writes, with the writer's name ("Qt ...", UTF-16) as the producer. Any other
// file of that name (empty, or another program's) is left alone.
bool IsEarlierPartFile(const QFileInfo& entry) {
  static const QRegularExpression pattern(QStringLiteral("^\\..+\\.pdf\\.[A-Za-z0-9]{6}\\.part$"));
  if (!pattern.match(entry.fileName()).hasMatch() || entry.lastModified().toUTC() >= kRunStart) return false;
  QFile f(entry.absoluteFilePath());
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(4096);
  static const QByteArray kStart("%PDF-1.4\n%\xC3\xA2\xC3\xA3\n1 0 obj\n<<\n/Title (");
  static const QByteArray kProducer("\n/Producer (\xFE\xFF\0Q\0t\0 ", 20);
  return head.startsWith(kStart) && head.contains(kProducer);
}

// Removes the part files in the folder that a print of this program left behind when its
// process ended without cleaning up (killed): the process named in the file name no longer
// runs (for the earlier name pattern: the file is older than this run and holds this
// program's PDF start), and no job holds the file's lock. Files of other programs are never
// touched.
void RemoveStalePartFiles(const QString& folder) {
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QFileInfo& entry : entries) {
    const qint64 pid = PartFileProcess(entry.fileName());
    if (pid == 0 && !IsEarlierPartFile(entry)) continue;
    if (pid != 0) {
      if (pid < 0 || pid > std::numeric_limits<pid_t>::max() || pid == QCoreApplication::applicationPid()) continue;
      if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    }
    const QByteArray path = QFile::encodeName(entry.absoluteFilePath());
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.constData());
    ::close(fd);
  }
}

// Creates the folder and every missing folder above it; on failure the system's reason.
bool MakeFolder(const QString& folder, QString& reason) {
  const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  QString path;
  for (const QString& part : clean.split(u'/', Qt::SkipEmptyParts)) {
    path += u'/' + part;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        reason = SystemReason(ENOTDIR);
        return false;
      }
      continue;
    }
    // A symbolic link whose target is missing: no folder can be made in its place; say where
    // it points.
    if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
      reason = QStringLiteral("\"%1\" ist eine Verknüpfung auf \"%2\", das es nicht gibt.")
                   .arg(path, QFileInfo(path).symLinkTarget());
      return false;
    }
    if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST) {
      reason = SystemReason(errno);
      return false;
    }
  }
  return true;
}

// A PDF written to its end closes with the end-of-file marker; a cut one does not.
bool PdfComplete(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly) || f.size() < 16) return false;
  f.seek(f.size() - 16);
  return f.read(16).contains("%%EOF");
}

// Why a file could not be written to its end: the reason a further write into it meets (a full
// disk, a file-size limit), else that it was cut.
QString WriteFailureReason(const QString& file) {
  const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND);
  if (fd < 0) return SystemReason(errno);
  static const char probe[65536] = {};
  QString reason;
  if (::write(fd, probe, sizeof probe) < 0 || ::fsync(fd) != 0) reason = SystemReason(errno);
  ::close(fd);
  return reason.isEmpty() ? QStringLiteral("Die Datei wurde nicht vollständig geschrieben.") : reason;
}

bool SyncFile(const QString& file, QString& reason) {
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
  if (fd < 0 || ::fsync(fd) != 0) {
    reason = SystemReason(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tQtPrinterDevice

tQtPrinterDevice::tQtPrinterDevice() {
  names_ = QPrinterInfo::availablePrinterNames();
  const QString def = QPrinterInfo::defaultPrinterName();
  names_ << PdfPrinterName();
  index_ = def.isEmpty() ? static_cast<int>(names_.size()) - 1
                         : std::max(0, static_cast<int>(names_.indexOf(def)));
  MakePrinter();
}

tQtPrinterDevice::~tQtPrinterDevice() {
  if (printing_) Abort();
}

QString tQtPrinterDevice::PdfPrinterName() { return QStringLiteral("PDF-Datei"); }

bool tQtPrinterDevice::IsPdfPrinter() const { return index_ == names_.size() - 1; }

QString tQtPrinterDevice::PdfFileName() const {
  if (!pdfFileName_.isEmpty()) return pdfFileName_;
  // The job title becomes a plain file name: no folder parts, no characters that a file
  // system or a shell would treat specially.
  QString name = title_;
  name.replace(QRegularExpression(QStringLiteral("[^\\w \\-.()]")), QStringLiteral("_"));
  while (name.startsWith(u'.')) name.remove(0, 1);
  name = name.trimmed();
  if (name.isEmpty()) name = QStringLiteral("Druckauftrag");
  return QDir(DocumentsFolder()).filePath(name + QStringLiteral(".pdf"));
}

QString tQtPrinterDevice::DocumentsFolder() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
  const bool named = dirs.open(QIODevice::ReadOnly) &&
                     QString::fromUtf8(dirs.readAll()).contains(QRegularExpression(QStringLiteral("(^|\\n)\\s*XDG_DOCUMENTS_DIR=")));
  if (named) {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!dir.isEmpty()) return dir;
  }
  const QString german = QDir::homePath() + QStringLiteral("/Dokumente");
  return QFileInfo(german).isDir() ? german : QDir::homePath() + QStringLiteral("/Documents");
}

void tQtPrinterDevice::MakePrinter() {
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (IsPdfPrinter()) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setPageLayout(QPageLayout(QPageSize(pageSize_ == QPageSize::Custom ? QPageSize::A4 : pageSize_),
                                        orientation_ ? QPageLayout::Landscape : QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer_->setFullPage(true);
  } else {
    printer_->setPrinterName(names_.value(index_));
    if (pageSize_ != QPageSize::Custom) printer_->setPageSize(QPageSize(pageSize_));
    QPageLayout l = printer_->pageLayout();
    l.setOrientation(orientation_ ? QPageLayout::Landscape : QPageLayout::Portrait);
    l.setUnits(QPageLayout::Millimeter);
    l.setMargins(l.minimumMargins());
    printer_->setPageLayout(l);
    printer_->setFullPage(false);
  }
}

bool tQtPrinterDevice::SetPrinterIndex(int index) {
  if (printing_ || index < 0 || index >= names_.size()) return false;
  if (index == index_) return true;
  index_ = index;
  MakePrinter();
  return true;
}

QSizeF tQtPrinterDevice::PaperSize() const {
  const QRectF full = printer_->pageLayout().fullRect(QPageLayout::Millimeter);
  return full.size() * 10.0;
}

QRectF tQtPrinterDevice::PrintableArea() const {
  const QPageLayout l = printer_->pageLayout();
  const QRectF paint = printer_->fullPage() ? l.fullRect(QPageLayout::Millimeter)
                                            : l.paintRect(QPageLayout::Millimeter);
  return QRectF(paint.topLeft() * 10.0, paint.size() * 10.0);
}

double tQtPrinterDevice::DpiX() const { return printer_->resolution(); }
double tQtPrinterDevice::DpiY() const { return printer_->resolution(); }

int tQtPrinterDevice::NumColors() const {
  // The platform reports -1 for devices with more than 256 colours.
  return printer_->colorMode() == QPrinter::Color ? -1 : 2;
}

QPageSize::PageSizeId tQtPrinterDevice::PageSizeId() const {
  return printer_->pageLayout().pageSize().id();
}

bool tQtPrinterDevice::SetPageSizeId(QPageSize::PageSizeId id) {
  if (printing_ || id == QPageSize::Custom) return false;
  pageSize_ = id;
  MakePrinter();
  return PageSizeId() == id;
}

int tQtPrinterDevice::Orientation() const {
  return printer_->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

bool tQtPrinterDevice::SetOrientation(int orientation) {
  if (orientation != 0 && orientation != 1) return false;
  orientation_ = orientation;
  return printer_->setPageOrientation(orientation ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool tQtPrinterDevice::BeginPdfFile() {
  jobFile_ = QFileInfo(PdfFileName()).absoluteFilePath();
  const QString folder = QFileInfo(jobFile_).absolutePath();
  QString reason;
  if (!MakeFolder(folder, reason)) {
    error_ = QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden: %2").arg(folder, reason);
    return false;
  }
  RemoveStalePartFiles(folder);
  // The job writes a file of its own beside the final name; only a complete PDF is renamed.
  QTemporaryFile part(PartFileTemplate(folder, QFileInfo(jobFile_).fileName()));
  part.setAutoRemove(false);
  errno = 0;
  if (!part.open()) {
    const int error = errno;
    error_ = QStringLiteral("Die PDF-Datei \"%1\" kann nicht geschrieben werden: %2")
                 .arg(ShownJobFile(), FileErrorText(error, part.error()));
    return false;
  }
  // The temporary file starts private (0600); the PDF gets the mode any new file of the user
  // gets, 0666 less the umask (reports hold personal data: a umask of 077 keeps them private).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(part.handle(), 0666 & ~mask);
  partFile_ = part.fileName();
  part.close();
  // Held while the job runs, so that another run never takes the file for a stale one.
  partLock_ = ::open(QFile::encodeName(partFile_).constData(), O_RDONLY | O_CLOEXEC);
  if (partLock_ >= 0) ::flock(partLock_, LOCK_EX | LOCK_NB);
  printer_->setOutputFileName(partFile_);
  return true;
}

void tQtPrinterDevice::DropPartFile() {
  if (!partFile_.isEmpty()) QFile::remove(partFile_);
  partFile_.clear();
  ReleasePartLock();
}

void tQtPrinterDevice::ReleasePartLock() {
  if (partLock_ >= 0) ::close(partLock_);
  partLock_ = -1;
}

QString tQtPrinterDevice::FirstFreeName() const {
  const QFileInfo info(jobFile_);
  const QString base = info.absolutePath() + u'/' + info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
  for (int n = 1; n < 10000; ++n) {
    const QString name = n == 1 ? jobFile_ : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    if (!QFileInfo::exists(name)) return name;
  }
  return jobFile_;
}

QString tQtPrinterDevice::ShownJobFile() const {
  return pdfFileName_.isEmpty() ? FirstFreeName() : jobFile_;
}

// Gives the complete part file the first free name of <base>.pdf, <base> (2).pdf, ...; never
// replaces a file. Answers the name, or empty with the reason.
QString tQtPrinterDevice::PlaceUnderFreeName(QString& reason) {
  const QFileInfo info(jobFile_);
  const QString base = info.absolutePath() + u'/' + info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
  const QByteArray part = QFile::encodeName(partFile_);
  for (int n = 1; n < 10000; ++n) {
    const QString name = n == 1 ? jobFile_ : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    const QByteArray target = QFile::encodeName(name);
    // A hard link fails when the name exists, so no file written meanwhile is replaced.
    if (::link(part.constData(), target.constData()) == 0) {
      ::unlink(part.constData());
      return name;
    }
    if (errno == EEXIST) continue;
    if (errno != EPERM && errno != ENOTSUP && errno != EXDEV && errno != EMLINK) {
      reason = SystemReason(errno);
      return QString();
    }
    // A file system without hard links: take the name when it is free.
    if (QFileInfo::exists(name)) continue;
    if (::rename(part.constData(), target.constData()) == 0) return name;
    reason = SystemReason(errno);
    return QString();
  }
  reason = SystemReason(EEXIST);
  return QString();
}

bool tQtPrinterDevice::FinishPdfFile() {
  QString reason;
  if (!PdfComplete(partFile_)) {
    reason = WriteFailureReason(partFile_);
  } else if (SyncFile(partFile_, reason)) {
    if (pdfFileName_.isEmpty()) {
      // A name chosen here never replaces an earlier PDF.
      const QString placed = PlaceUnderFreeName(reason);
      if (!placed.isEmpty()) {
        partFile_.clear();
        jobFile_ = placed;
      }
    } else if (::rename(QFile::encodeName(partFile_).constData(), QFile::encodeName(jobFile_).constData()) != 0) {
      reason = SystemReason(errno);
    }
  }
  if (!reason.isEmpty()) {
    // The name the job would have taken, not an earlier file that stays as it is.
    const QString shown = partFile_.isEmpty() ? jobFile_ : ShownJobFile();
    DropPartFile();
    error_ = QStringLiteral("Die PDF-Datei \"%1\" kann nicht geschrieben werden: %2").arg(shown, reason);
    return false;
  }
  partFile_.clear();
  ReleasePartLock();
  lastPdfFile_ = jobFile_;
  if (pdfFileName_.isEmpty()) {
    // The name was chosen here, not by the user: say where the file went.
    MessageRequest request;
    request.kind = MessageKind::Information;
    request.title = QStringLiteral("Information");
    request.text = QStringLiteral("Die PDF-Datei wurde gespeichert:\n%1").arg(jobFile_);
    request.buttons = {{QStringLiteral("OK"), mrOk, QStringLiteral("OK")}};
    messagePresenter().present(request);
  }
  return true;
}

bool tQtPrinterDevice::BeginDoc() {
  if (printing_) return false;
  error_.clear();
  printer_->setDocName(title_);
  if (IsPdfPrinter() && !BeginPdfFile()) return false;
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(printer_.get())) {
    painter_.reset();
    if (IsPdfPrinter()) {
      const QString shown = ShownJobFile();
      const QString reason = WriteFailureReason(partFile_);
      DropPartFile();
      error_ = QStringLiteral("Die PDF-Datei \"%1\" kann nicht geschrieben werden: %2").arg(shown, reason);
    }
    return false;
  }
  canvas_ = tDeviceCanvas{painter_.get(), DpiX(), DpiY(), {}};
  printing_ = true;
  pageOpen_ = true;
  return true;
}

bool tQtPrinterDevice::NewPage() {
  if (!printing_) return false;
  if (!printer_->newPage()) {
    if (IsPdfPrinter() && !partFile_.isEmpty())
      error_ = QStringLiteral("Die PDF-Datei \"%1\" kann nicht geschrieben werden: %2")
                   .arg(ShownJobFile(), WriteFailureReason(partFile_));
    return false;
  }
  canvas_.DpiX = DpiX();
  canvas_.DpiY = DpiY();
  pageOpen_ = true;
  return true;
}

bool tQtPrinterDevice::EndPage() {
  if (!printing_) return false;
  pageOpen_ = false;
  return true;
}

bool tQtPrinterDevice::EndDoc() {
  if (!printing_) return false;
  bool ok = painter_->end();
  painter_.reset();
  canvas_ = {};
  printing_ = false;
  pageOpen_ = false;
  if (IsPdfPrinter()) ok = FinishPdfFile() && ok;
  return ok;
}

void tQtPrinterDevice::Abort() {
  if (!printing_) return;
  printer_->abort();
  if (painter_ && painter_->isActive()) painter_->end();
  painter_.reset();
  canvas_ = {};
  printing_ = false;
  pageOpen_ = false;
  if (IsPdfPrinter()) DropPartFile();
}

void InstallQtPrinterDevice() {
  SetPrinterDeviceFactory([] { return std::make_unique<tQtPrinterDevice>(); });
}

}  // namespace platform
