/*
 * Builds media files at test time: WAV and MJPEG AVI files assembled byte by byte as RIFF chunks,
 * plus PDFs. AVI frames are filled with FrameColor(n), so FrameNumberOf can recover the frame
 * number from a decoded picture. Every file write goes through WriteBytes, which aborts the test
 * run on failure rather than returning an error.
 */
#include "mediafixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>
#include <cmath>

namespace mediafixtures {

namespace {

// Appends v in little-endian order, the byte order RIFF fields use.
void le32(QByteArray& b, quint32 v) {
  char c[4];
  qToLittleEndian(v, c);
  b.append(c, 4);
}
void le16(QByteArray& b, quint16 v) {
  char c[2];
  qToLittleEndian(v, c);
  b.append(c, 2);
}
// Builds a RIFF chunk of a four-character id, a 32-bit size and the data. An odd size gets one
// zero pad byte that the size field does not count: 3 data bytes give 4 + 4 + 3 + 1 = 12 bytes.
QByteArray chunk(const char* id, const QByteArray& data) {
  QByteArray b(id, 4);
  le32(b, quint32(data.size()));
  b += data;
  if (data.size() & 1) b.append('\0');
  return b;
}
// A LIST chunk holds its four-character type followed by its sub-chunks.
QByteArray list(const char* type, const QByteArray& data) { return chunk("LIST", QByteArray(type, 4) + data); }

}  // namespace

void WriteBytes(const QString& path, const QByteArray& data) {
  // Missing directories are created first, so callers can name paths deep inside the base.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // qFatal ends the process, so a failed or short write never leaves a half-written fixture behind
  // silently.
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) qFatal("cannot write %s", qPrintable(path));
}

QByteArray RandomBytes(int n) {
  QByteArray b(n, '\0');
  // The fixed seed makes the "random" bytes identical on every run and in every test.
  QRandomGenerator gen(4711);
  for (char& c : b) c = char(gen.bounded(256));
  return b;
}

void WriteWav(const QString& path, int ms) {
  // One sample per 1/8000 s: 500 ms gives n = 4000 samples.
  const int rate = 8000, n = rate * ms / 1000;
  QByteArray samples;
  for (int i = 0; i < n; ++i) le16(samples, quint16(qint16(8000 * std::sin(i * 0.3))));
  QByteArray fmt;
  // The fmt fields are, in order: PCM format 1, one channel, sample rate, byte rate (two bytes per
  // sample), block align 2 and 16 bits per sample.
  le16(fmt, 1);
  le16(fmt, 1);
  le32(fmt, rate);
  le32(fmt, rate * 2);
  le16(fmt, 2);
  le16(fmt, 16);
  WriteBytes(path, chunk("RIFF", QByteArray("WAVE") + chunk("fmt ", fmt) + chunk("data", samples)));
}

// % binds tighter than -, so blue is 255 - (n * 53 % 256). Frame 0 is (0, 40, 255) and frame 1 is
// (37, 131, 202).
QColor FrameColor(int n) { return QColor((n * 37) % 256, (n * 91 + 40) % 256, (255 - n * 53 % 256)); }

// Returns -1 both for a null picture and when frames is 0, since the loop then finds no candidate.
int FrameNumberOf(const QImage& picture, int frames) {
  if (picture.isNull()) return -1;
  // Pixel (2, 2) lies in the fill colour, away from the centred white number.
  const QColor c = picture.pixelColor(2, 2);
  int best = -1, bestDist = 1 << 30;
  for (int n = 0; n < frames; ++n) {
    const QColor f = FrameColor(n);
    // The sum of channel differences tolerates JPEG loss; the nearest colour wins, and on a tie
    // the lower frame number stays.
    const int d = std::abs(f.red() - c.red()) + std::abs(f.green() - c.green()) + std::abs(f.blue() - c.blue());
    if (d < bestDist) bestDist = d, best = n;
  }
  return best;
}

void WriteMjpegAvi(const QString& path, int frames, int fps, int w, int h) {
  QList<QByteArray> jpegs;
  for (int n = 0; n < frames; ++n) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(FrameColor(n));
    QPainter p(&img);
    p.setPen(Qt::white);
    QFont font;
    // The number is drawn at half the frame height, centred, so the corners keep the fill colour.
    font.setPixelSize(h / 2);
    p.setFont(font);
    p.drawText(img.rect(), Qt::AlignCenter, QString::number(n));
    p.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 90);
    jpegs << jpeg;
  }
  quint32 maxSize = 0;
  // The largest JPEG size is used as the suggested buffer size in both the main and the stream
  // header.
  for (const auto& j : jpegs) maxSize = std::max<quint32>(maxSize, quint32(j.size()));
  QByteArray avih;
  // The main header starts with the microseconds per frame: 10 fps gives 100000.
  for (quint32 v : {quint32(1000000 / fps), maxSize * fps, 0u, 0x10u, quint32(frames), 0u, 1u, maxSize, quint32(w),
                    quint32(h), 0u, 0u, 0u, 0u})
    le32(avih, v);
  QByteArray strh = QByteArray("vidsMJPG");
  le32(strh, 0);
  le16(strh, 0);
  le16(strh, 0);
  for (quint32 v : {0u, 1u, quint32(fps), 0u, quint32(frames), maxSize, 0xFFFFFFFFu, 0u}) le32(strh, v);
  for (quint16 v : {quint16(0), quint16(0), quint16(w), quint16(h)}) le16(strh, v);
  QByteArray strf;
  le32(strf, 40);
  le32(strf, quint32(w));
  le32(strf, quint32(h));
  le16(strf, 1);
  le16(strf, 24);
  strf += "MJPG";
  for (quint32 v : {quint32(w * h * 3), 0u, 0u, 0u, 0u}) le32(strf, v);
  // The hdrl list holds the main header and one stream list, a video stream of MJPG frames.
  const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
  QByteArray movi("movi");
  QByteArray index;
  for (const auto& j : jpegs) {
    // Each index offset is counted from the start of the movi data, including its own "movi" type,
    // and is taken before the frame's chunk is appended.
    const quint32 offset = quint32(movi.size());
    movi += chunk("00dc", j);
    index += "00dc";
    le32(index, 0x10);
    le32(index, offset);
    le32(index, quint32(j.size()));
  }
  // The layout is RIFF "AVI " holding the header list, the frame list and the idx1 index, in that
  // order.
  WriteBytes(path, chunk("RIFF", QByteArray("AVI ") + hdrl + chunk("LIST", movi) + chunk("idx1", index)));
}

void WritePdf(const QString& path, int pages) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // At 72 dpi one painter unit is one point, so the 300 x 300 box and the text at y 420 lie inside
  // the A4 page.
  writer.setResolution(72);
  QPainter p(&writer);
  for (int n = 1; n <= pages; ++n) {
    // QPdfWriter starts with one page, so a new page is added only before the second and each
    // later page.
    if (n > 1) writer.newPage();
    p.fillRect(QRect(50, 50, 300, 300), Qt::black);
    QFont font;
    font.setPixelSize(40);
    p.setFont(font);
    p.drawText(QPoint(60, 420), QStringLiteral("Seite %1").arg(n));
  }
}

void WriteEncryptedPdf(const QString& path) {
  // A plain one-page document whose trailer names the standard security handler with owner
  // and user keys of no known password: a reader must ask for the password.
  QByteArray pdf = "%PDF-1.4\n";
  QList<int> offsets;
  auto obj = [&](const QByteArray& body) {
    // The offset is recorded before the object is appended, so it points at its "N 0 obj" line. N
    // is the object's position in the list, starting at 1.
    offsets << int(pdf.size());
    pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  obj("<< /Type /Catalog /Pages 2 0 R >>");
  obj("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  obj("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  obj("<< /Filter /Standard /V 1 /R 2 /O <" + QByteArray(64, 'A') + "> /U <" + QByteArray(64, 'B') + "> /P -4 >>");
  const int xref = int(pdf.size());
  // The table covers objects 0 to 4: the fixed free entry 0 plus the four objects above, each line
  // padded to 10 digits.
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (int o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [<0123456789ABCDEF0123456789ABCDEF> "
         "<0123456789ABCDEF0123456789ABCDEF>] >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  WriteBytes(path, pdf);
}

// QTest::qWaitFor keeps processing events while it polls, so queued signals and timers still run
// during the wait.
bool WaitUntil(const std::function<bool()>& done, int ms) { return QTest::qWaitFor(done, ms); }

}  // namespace mediafixtures
