/*
 * Helpers for form code: it finds page formats and form types from a page size, gives German names
 * for formats and system fields, and reads and writes 8-byte attribute sets and length-prefixed
 * ANSI strings on a tTVStream. FormularPageFormat turns a size in tenths of a millimetre into
 * millimetres and looks it up. Orientation and paper size both come from the format number found.
 */
#include "dataengine/formroutines.h"

#include <algorithm>
#include <cstring>

#include "base/text/codepage.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"

namespace {

struct PageFormatDef {
  int Width, Height;
};
// Formats are numbered from 1 in this order, and each pair is a taller size followed by its wider
// one; GetFormularOrientation and GetFormularPaperSize rely on that order.
const PageFormatDef kPageFormats[] = {{148, 210}, {210, 148}, {210, 297},
                                      {297, 210}, {297, 420}, {420, 297}};

// The page format of a page in tenths of a millimetre, raising for a size that is none.
int FormularPageFormat(uint16_t width, uint16_t height, const QString& routine) {
  // Integer division drops the last digit, so both 2100 by 2970 and 2105 by 2979 become 210 by
  // 297, which is format 3.
  const int format = GetPageFormat(width / 10, height / 10);
  if (format < 1 || format > 6)
    throw EDevException::CreateFmt(QStringLiteral("Ungültiges Seitenformat (%D)."), {format},
                                   routine);
  return format;
}

}  // namespace

// ---- Page formats and form types ----------------------------------------------------------

int GetPageFormat(int width, int height) {
  for (int i = 0; i < 6; ++i)
    if (kPageFormats[i].Width == width && kPageFormats[i].Height == height) return i + 1;
  return 0;
}

void GetPageFormatStr(int format, QString& text) {
  // Index 0 names format 0, which GetPageFormat returns for a size that is not in the table.
  static const char* const kNames[] = {"(unbekannt)",     "A5 (Hochformat)", "A5 (Querformat)",
                                       "A4 (Hochformat)", "A4 (Querformat)", "A3 (Hochformat)",
                                       "A3 (Querformat)"};
  if (format < 0 || format > 6)
    throw EDevException::CreateFmt(QStringLiteral("Unbekanntes Seitenformat %D."), {format},
                                   QStringLiteral("GetPageFormatStr"));
  text = QString::fromLatin1(kNames[format]);
}

int GetFormularOrientation(uint16_t pageWidth, uint16_t pageHeight) {
  const int format =
      FormularPageFormat(pageWidth, pageHeight, QStringLiteral("GetFormularOrientation"));
  // Example: 2970 by 2100 gives format 4, which is even, so the orientation is 2.
  return format % 2 == 1 ? 1 : 2;
}

int GetFormularPaperSize(uint16_t pageWidth, uint16_t pageHeight) {
  const int format =
      FormularPageFormat(pageWidth, pageHeight, QStringLiteral("GetFormularPaperSize"));
  // A5 sizes give 3, A4 sizes give 2 and A3 sizes give 1, whatever the orientation.
  return format <= 2 ? 3 : (format <= 4 ? 2 : 1);
}

// ---- System fields ------------------------------------------------------------------------

void GetSystemFieldName(uint8_t kind, QString& text) {
  static const char* const kNames[] = {
      "Datum (kurz)", "Datum (lang)", "Uhrzeit (kurz)", "Uhrzeit (lang)", "Seite",
      "Seitenanzahl", "Dateiname", "Kundenname", "Überschrift", "Titel",
      "Info", "Zeilennummer", "Anwender", "Eingabeaufforderung", "Summe"};
  // The top bit of kind is ignored, so kind and kind | 0x80 get the same name.
  const int k = kind & 0x7F;
  if (k > 14)
    throw EDevException(QStringLiteral("Unbekanntes Systemfeld."),
                        QStringLiteral("GetSystemFieldName"));
  text = QString::fromUtf8(kNames[k]);
}

// ---- Attribute sets and raw short strings ---------------------------------------------------

tAttributeSet MakeAttributeSet(std::initializer_list<int> numbers) {
  tAttributeSet s;
  for (int n : numbers) s.Include(n);
  return s;
}

void ReadAttributeSet(tTVStream& stream, tAttributeSet& set) {
  set.Clear();
  const uint8_t n = stream.ReadU8();
  const QByteArray bytes = stream.ReadBytes(n);
  // All n bytes are read, which keeps the stream in step, but at most 8 are kept; with fewer than
  // 8, the rest stays cleared.
  std::memcpy(set.Bytes, bytes.constData(), static_cast<size_t>(std::min<qsizetype>(bytes.size(), 8)));
}

void WriteAttributeSet(tTVStream& stream, const tAttributeSet& set) {
  stream.WriteU8(8);
  stream.WriteBytes(QByteArray(reinterpret_cast<const char*>(set.Bytes), 8));
}

bool SetContainsAny(std::initializer_list<uint8_t> elements, const tAttributeSet& set) {
  for (uint8_t e : elements)
    if (e < 64 && set.Contains(e)) return true;
  return false;
}

QString ReadRawPStr(tTVStream& stream) {
  const uint8_t n = stream.ReadU8();
  if (n == 0) return {};
  return AnsiToUnicode(stream.ReadBytes(n));
}

void WriteRawPStr(const QString& text, tTVStream& stream) {
  // The text is cut to 255 bytes after conversion so that its length fits in the single count
  // byte.
  const QByteArray b = UnicodeToAnsi(text).left(255);
  stream.WriteU8(static_cast<uint8_t>(b.size()));
  stream.WriteBytes(b);
}
