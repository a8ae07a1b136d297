/*
 * Lays a long text out over as many pages as it needs and draws each page. WriteBufferPageList
 * inserts a page that holds the text position where it begins. It then has the recorder measure,
 * without drawing, how far that page's text gets, and starts the next page there.
 * tBufferPage::Draw later wraps the text from its stored position into the same rectangle with the
 * same line pitch. The layout pass and the drawing pass only match because both take the font from
 * SetzeFont and the area from TextRechteck.
 */
#include "reports/bufferpage.h"

#include "base/stream/exceptions.h"
#include "printing/extendedprinter.h"
#include "printing/header.h"

namespace {
void SetzeFont(tMetaFileRecorder& r, const QFont& font) {
  platform::tCanvasFont& f = r.GetFont();
  f.Name = font.family();
  f.Height = -BufferPageCharHeight(font);
  f.Style = (font.bold() ? platform::fsBold : 0) | (font.italic() ? platform::fsItalic : 0) |
            (font.underline() ? platform::fsUnderline : 0) | (font.strikeOut() ? platform::fsStrikeOut : 0);
}

tRect TextRechteck(tPrinting& doc) {
  const tExtendedPrinter& p = doc.GetPrinter();
  // The text area sits 30 inside the client area, and its top is 30 below the frame line at 350
  // (250 + 100).
  return tRect{30, 250 + 100 + 30, p.GetClientWidth() - 30, p.GetClientHeight() - 30};
}
}  // namespace

int32_t BufferPageCharHeight(const QFont& font) { return static_cast<int32_t>(font.pointSizeF() * 3.5); }

tBufferPage::tBufferPage(tPrintingEx* owner, int32_t pageNo, const QString* text, qsizetype start, const QFont* font,
                         QString subCaption, QString caption)
    : tPrintingPage(owner, pageNo, 0),
      Text(text),
      Start(start),
      Font(font),
      SubCaption(std::move(subCaption)),
      Caption(std::move(caption)) {}

void tBufferPage::Draw() {
  tPrintingEx& doc = *Owner;
  tMetaFileRecorder& r = *doc.Recorder;
  doc.SubCaption = SubCaption;
  doc.Caption = Caption;
  // The header takes the captions just copied into the document, so they must be set before it is
  // drawn.
  DrawBRELOXHeader(doc, PageNo, -1);
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  SetzeFont(r, *Font);
  r.GetFont().Color = Qt::black;  // a QFont carries no colour: the text is black
  platform::tCanvasPen& pen = r.GetPen();
  pen.Color = Qt::black;
  pen.Style = platform::tPenStyle::Solid;
  pen.Width = 0;
  r.SetTextAlign(0);
  const tExtendedPrinter& p = doc.GetPrinter();
  r.Rectangle(0, 350, p.GetClientWidth(), p.GetClientHeight());
  // A nil text or a negative start draws only the header and the frame.
  if (!Text || Start < 0) return;
  int zeilen = 0;
  r.WrapTextOut(*Text, TextRechteck(doc), BufferPageCharHeight(*Font) + 15, true, zeilen, Start);
}

void WriteBufferPageList(tPrintingEx* document, int32_t& pageNo, const QString* text, const QFont* font,
                         const QString& subCaption, const QString& caption) {
  if (!document) throw Exception(QStringLiteral("Ungütliges Druckausgabeobjekt (WriteBufferPageList)."));
  if (!font) throw Exception(QStringLiteral("Ungültiges Schriftobjekt (WriteBufferPageList)."));
  tMetaFileRecorder& r = *document->Recorder;
  // The font is set before measuring because the wrap depends on it.
  SetzeFont(r, *font);
  const tRect rect = TextRechteck(*document);
  // Line pitch is the character height plus 15; for example, a 10 pt font gives 35 + 15 = 50.
  const int zeilenHoehe = BufferPageCharHeight(*font) + 15;
  // The empty string is static, so pages made for a nil text still point at a string that outlives
  // them.
  static const QString kLeer;
  const QString* t = text ? text : &kLeer;
  qsizetype pos = 0;
  for (;;) {
    // The page is inserted before its text is measured, so an empty text still gets one page.
    document->Pages.AddPageNo(pageNo);
    document->PageObjects->InsertPage(
        std::make_unique<tBufferPage>(document, pageNo, t, pos, font, subCaption, caption));
    int zeilen = 0;
    const qsizetype rest = r.WrapTextOut(*t, rect, zeilenHoehe, false, zeilen, pos);
    ++pageNo;
    // The loop ends when the measure returns a negative position, fits no line, or does not
    // advance; without the last test it could loop forever.
    if (rest < 0 || zeilen == 0 || rest <= pos) break;
    pos = rest;
  }
}
