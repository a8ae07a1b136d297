/*
 * Records report pages as page recordings and replays them onto device canvases. Each tPage owns a
 * recording and, while being recorded, a canvas on it; the recorder keeps numbered pages sorted
 * ascending in pages_, one current page, and a separate nested test page used only for measuring.
 * Drawing calls all go through GetCanvas, which needs a current page, and pass y through ConvY.
 * StartPage and EndPage bracket a numbered page; the replay methods need a page whose canvas is
 * closed and ask OnRequestPage to record a dropped one again. WrapTextOut, GetWrapLineCount and
 * ShortenText lay text out by measuring on the current canvas.
 */
#include "printing/metafilerecorder.h"

#include <algorithm>
#include <cmath>

#include "base/stream/exceptions.h"
#include "printing/extendedprinter.h"

namespace {

// Index of the last character of Text (from Start) that counts: the text ends at the first
// character 0 or 26, trailing blanks and empty trailing lines do not count; -1 when nothing
// counts.
qsizetype lastUsableIndex(const QString& text, qsizetype start) {
  // Example: "ab \n" from 0 ends at 4, then backs over '\n' and ' ' to index 1; text starting with
  // character 26 gives -1.
  qsizetype end = text.size();
  for (qsizetype i = start; i < text.size(); ++i)
    if (text[i] == QChar(0) || text[i] == QChar(26)) { end = i; break; }
  qsizetype last = end - 1;
  while (last >= start && (text[last] == u' ' || text[last] == u'\r' || text[last] == u'\n')) --last;
  return last >= start ? last : -1;
}

// Page size in 0.1 mm used by OpenCanvas when neither SizeMode 0 nor 1 is set and no printer is
// attached.
constexpr double kScreenPageWidth = 2100, kScreenPageHeight = 2970;

}  // namespace

// ---------------------------------------------------------------------------------------------
// tPage

tPage::tPage(tMetaFileRecorder* recorder, int32_t pageNo) : Recorder(recorder), PageNo(pageNo) {
  if (!recorder) throw EDevException(QStringLiteral("Ungültiger Rekorder."), QStringLiteral("tPage.Create"));
  if (pageNo < 0)
    throw EDevException::CreateFmt(QStringLiteral("Seitennummer %D ist ungültig."), {pageNo},
                                   QStringLiteral("tPage.Create"));
  Metafile.PageNo = pageNo;
}

tPage::~tPage() = default;

platform::tCanvas& tPage::GetCanvas() {
  if (!canvas_)
    throw EDevException(QStringLiteral("Ungültige Zeichenfläche."), QStringLiteral("tPage.GetCanvas."));
  return *canvas_;
}

void tPage::OpenCanvas() {
  // Clearing first means starting an already recorded page number records it again from scratch.
  Metafile.Clear();
  switch (Recorder->SizeMode) {
    case 0: Metafile.Size = QSizeF(Recorder->PageWidth, Recorder->PageHeight); break;
    // E.g. PageWidth 2100 gives a width of 210.
    case 1: Metafile.Size = QSizeF(Recorder->PageWidth / 10.0, Recorder->PageHeight / 10.0); break;
    default:
      // The reference device: the printer's printable area, else the screen (an A4 page).
      if (Recorder->Printer)
        Metafile.Size = QSizeF(Recorder->Printer->GetPageWidth(), Recorder->Printer->GetPageHeight());
      else
        Metafile.Size = QSizeF(kScreenPageWidth, kScreenPageHeight);
      break;
  }
  // The canvas is created only once; the map mode is set again for a canvas that is being reused.
  if (!canvas_) canvas_ = std::make_unique<platform::tPageCanvas>(Metafile, Recorder->MapMode);
  canvas_->SetMapMode(Recorder->MapMode);
}

// Releasing the canvas completes the recording and makes CanvasOpen false, which replay requires.
void tPage::CloseCanvas() { canvas_.reset(); }

// ---------------------------------------------------------------------------------------------
// tMetaFileRecorder: pages

tMetaFileRecorder::tMetaFileRecorder() { pages_.reserve(10); }

tMetaFileRecorder::~tMetaFileRecorder() = default;

void tMetaFileRecorder::CheckActivePage() const {
  if (!currentPage_)
    throw EDevException(QStringLiteral("Fehler bei Zeichenoperation. Keine aktuelle Seite vorhanden."),
                        QStringLiteral("tMetaFileRecorder.CheckActivePage"));
}

// Calls nest: each one raises the level, only the first creates page 0 and makes it current. The
// test page is not in pages_, so FindPage and replay never see it.
void tMetaFileRecorder::StartTestPage() {
  if (currentPage_ && currentPage_ != testPage_.get())
    throw EDevException(QStringLiteral("Es wurde bereits eine Seite angefangen."),
                        QStringLiteral("tMetaFileRecorder.StartTestPage"));
  ++testPageLevel_;
  if (!testPage_) {
    testPage_ = std::make_unique<tPage>(this, 0);
    testPage_->OpenCanvas();
    currentPage_ = testPage_.get();
  }
}

// The test page lives until the level falls back to 0; the current page is cleared only if the
// test page still holds it. Calls without a test page are ignored.
void tMetaFileRecorder::EndTestPage() {
  if (!testPage_) return;
  --testPageLevel_;
  if (testPageLevel_ <= 0) {
    testPageLevel_ = 0;
    if (currentPage_ == testPage_.get()) currentPage_ = nullptr;
    testPage_->CloseCanvas();
    testPage_.reset();
  }
}

tPage* tMetaFileRecorder::NewPage(int32_t pageNo) {
  // When full, the lowest-numbered page (first in sorted order) is dropped; e.g. MaxPages 10
  // holding pages 1..10 drops page 1 before adding page 11.
  if (static_cast<int32_t>(pages_.size()) >= MaxPages && !pages_.empty()) pages_.erase(pages_.begin());
  auto page = std::make_unique<tPage>(this, pageNo);
  tPage* raw = page.get();
  // Inserting at upper_bound keeps pages_ ascending; StartPage calls this only after FindPage
  // failed, so it adds no duplicate numbers.
  auto at = std::upper_bound(pages_.begin(), pages_.end(), pageNo,
                             [](int32_t no, const std::unique_ptr<tPage>& p) { return no < p->PageNo; });
  pages_.insert(at, std::move(page));
  return raw;
}

// A current test page is replaced as current without ending it; its level is kept.
void tMetaFileRecorder::StartPage(int32_t pageNo) {
  if (currentPage_ && currentPage_ != testPage_.get())
    throw EDevException(QStringLiteral("Es wurde bereits eine Seite angefangen."),
                        QStringLiteral("tMetaFileRecorder.StartPage"));
  tPage* page = FindPage(pageNo);
  if (!page) page = NewPage(pageNo);
  if (!page)
    throw EDevException::CreateFmt(QStringLiteral("Seite %D kann nicht aufgezeichnet werden."), {pageNo},
                                   QStringLiteral("tMetaFileRecorder.StartPage"));
  page->OpenCanvas();
  currentPage_ = page;
  // Called after the canvas is open, so the callback can already draw on the page.
  if (OnStartPage) OnStartPage(pageNo);
}

// The test page cannot be ended here; EndTestPage handles it.
void tMetaFileRecorder::EndPage() {
  if (!currentPage_ || currentPage_ == testPage_.get())
    throw EDevException(QStringLiteral("Keine Seite angefangen."), QStringLiteral("tMetaFileRecorder.EndPage"));
  tPage* page = currentPage_;
  page->CloseCanvas();
  currentPage_ = nullptr;
  // Called after the canvas is closed and no page is current.
  if (OnEndPage) OnEndPage(page->PageNo);
}

// Does nothing without a current numbered page; erasing the entry destroys the page, so it has to
// be recorded again before it can be replayed.
void tMetaFileRecorder::DiscardPage() {
  if (!currentPage_ || currentPage_ == testPage_.get()) return;
  tPage* page = currentPage_;
  currentPage_ = nullptr;
  page->CloseCanvas();
  std::erase_if(pages_, [page](const std::unique_ptr<tPage>& p) { return p.get() == page; });
}

// The test page survives; a current numbered page is cleared as current before all numbered pages
// are destroyed.
void tMetaFileRecorder::Clear() {
  if (currentPage_ != testPage_.get()) currentPage_ = nullptr;
  pages_.clear();
}

// Binary search that relies on pages_ being in ascending page order.
tPage* tMetaFileRecorder::FindPage(int32_t pageNo) const {
  auto at = std::lower_bound(pages_.begin(), pages_.end(), pageNo,
                             [](const std::unique_ptr<tPage>& p, int32_t no) { return p->PageNo < no; });
  return at != pages_.end() && (*at)->PageNo == pageNo ? at->get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Replay

tPage* tMetaFileRecorder::RequirePage(platform::tDeviceCanvas* canvas, int32_t pageNo,
                                      const QString& routine) {
  // The page must exist, possibly after OnRequestPage recorded it again, and must not still be
  // recording; otherwise the error names the calling routine.
  if (!canvas) throw EDevException(QStringLiteral("Ungültige Zeichenfläche."), routine);
  tPage* page = FindPage(pageNo);
  if (!page && OnRequestPage) {
    OnRequestPage(pageNo);
    page = FindPage(pageNo);
  }
  if (!page || page->CanvasOpen())
    throw EDevException::CreateFmt(QStringLiteral("Seite %D wurde nicht aufgezeichnet."), {pageNo}, routine);
  return page;
}

void tMetaFileRecorder::DrawPage(platform::tDeviceCanvas* canvas, int32_t pageNo, int x, int y) {
  tPage* page = RequirePage(canvas, pageNo, QStringLiteral("tMetaFileRecorder.DrawPage"));
  // The size is read as 0.1 mm, 254 per inch; e.g. 2100 at 300 dpi gives about 2480 device pixels.
  const QSizeF s = page->Metafile.Size;
  platform::PlayRecording(*canvas, page->Metafile,
                          QRectF(x, y, s.width() / 254.0 * canvas->DpiX, s.height() / 254.0 * canvas->DpiY));
}

void tMetaFileRecorder::StretchDrawPage(platform::tDeviceCanvas* canvas, int32_t pageNo, const tRect& r) {
  tPage* page = RequirePage(canvas, pageNo, QStringLiteral("tMetaFileRecorder.StretchDrawPage"));
  platform::PlayRecording(*canvas, page->Metafile, QRectF(r.Left, r.Top, r.Width(), r.Height()));
}

void tMetaFileRecorder::RotateDrawPage(platform::tDeviceCanvas* canvas, int32_t pageNo, int x, int y) {
  tPage* page = RequirePage(canvas, pageNo, QStringLiteral("tMetaFileRecorder.RotateDrawPage"));
  const QSizeF s = page->Metafile.Size;
  // The final true makes the replay turned.
  platform::PlayRecording(*canvas, page->Metafile,
                          QRectF(x, y, s.width() / 254.0 * canvas->DpiX, s.height() / 254.0 * canvas->DpiY),
                          true);
}

// ---------------------------------------------------------------------------------------------
// Canvas access and drawing

int tMetaFileRecorder::ConvY(int y) const { return platform::MapModeHasUpwardY(MapMode) ? -y : y; }

// A current test page counts, so measuring works between StartTestPage and EndTestPage.
platform::tCanvas& tMetaFileRecorder::GetCanvas() {
  CheckActivePage();
  return currentPage_->GetCanvas();
}
platform::tCanvasBrush& tMetaFileRecorder::GetBrush() { return GetCanvas().Brush(); }
platform::tCanvasFont& tMetaFileRecorder::GetFont() { return GetCanvas().Font(); }
platform::tCanvasPen& tMetaFileRecorder::GetPen() { return GetCanvas().Pen(); }
QColor tMetaFileRecorder::SetBkColor(const QColor& color) { return GetCanvas().SetBkColor(color); }
uint16_t tMetaFileRecorder::GetTextAlign() { return GetCanvas().TextAlign(); }
uint16_t tMetaFileRecorder::SetTextAlign(uint16_t flags) { return GetCanvas().SetTextAlign(flags); }

// Every coordinate call below passes y values through ConvY so callers always use downward y.
void tMetaFileRecorder::MoveTo(int x, int y) { GetCanvas().MoveTo(x, ConvY(y)); }
void tMetaFileRecorder::LineTo(int x, int y) { GetCanvas().LineTo(x, ConvY(y)); }
void tMetaFileRecorder::Rectangle(int x1, int y1, int x2, int y2) {
  GetCanvas().Rectangle(x1, ConvY(y1), x2, ConvY(y2));
}
void tMetaFileRecorder::RectangleRect(const tRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
void tMetaFileRecorder::Ellipse(int x1, int y1, int x2, int y2) {
  GetCanvas().Ellipse(x1, ConvY(y1), x2, ConvY(y2));
}
void tMetaFileRecorder::EllipseRect(const tRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
void tMetaFileRecorder::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  GetCanvas().Pie(x1, ConvY(y1), x2, ConvY(y2), x3, ConvY(y3), x4, ConvY(y4));
}
void tMetaFileRecorder::Polyline(const std::vector<QPoint>& points) {
  platform::tCanvas& c = GetCanvas();
  // The caller's points are copied so their y values stay unconverted.
  std::vector<QPoint> copy(points);
  for (QPoint& p : copy) p.setY(ConvY(p.y()));
  c.Polyline(copy);
}
void tMetaFileRecorder::TextOut(int x, int y, const QString& text) { GetCanvas().TextOut(x, ConvY(y), text); }
void tMetaFileRecorder::TextRect(const tRect& r, int x, int y, const QString& text) {
  GetCanvas().TextRect(tRect{r.Left, ConvY(r.Top), r.Right, ConvY(r.Bottom)}, x, ConvY(y), text);
}
int tMetaFileRecorder::TextWidth(const QString& text) { return GetCanvas().TextWidth(text); }
// The absolute value gives callers a positive height whatever sign the canvas returns.
int tMetaFileRecorder::TextHeight(const QString& text) { return std::abs(GetCanvas().TextHeight(text)); }
int tMetaFileRecorder::DrawTextEx(const QString& text, tRect& r, uint32_t format) {
  platform::tCanvas& c = GetCanvas();
  // The rectangle is converted to canvas y and back, so changes the canvas makes to it reach the
  // caller in page units.
  tRect conv{r.Left, ConvY(r.Top), r.Right, ConvY(r.Bottom)};
  const int n = c.DrawTextEx(text, conv, format);
  r = tRect{conv.Left, ConvY(conv.Top), conv.Right, ConvY(conv.Bottom)};
  return n;
}

// ---------------------------------------------------------------------------------------------
// Text and bitmaps

qsizetype tMetaFileRecorder::WrapTextOut(const QString& text, const tRect& rect, int lineHeight,
                                         bool draw, int& lineCount, qsizetype start) {
  // With nothing usable, start is returned with lineCount 0, which GetWrapLineCount uses to stop.
  lineCount = 0;
  const qsizetype last = lastUsableIndex(text, start);
  if (last < 0) return start;
  const int width = std::abs(rect.Right - rect.Left);
  // The line height is at least this text height, and each line is centred in its slot by (lh - h)
  // / 2.
  const int h = TextHeight(QStringLiteral("jXXX"));
  const int lh = std::max(lineHeight, h);
  // Sets left alignment on the canvas and leaves it set afterwards.
  SetTextAlign(0);
  qsizetype pos = start;
  bool usedUp = false;
  int y = rect.Top;
  auto atEnd = [&] { return pos > last || text[pos] == QChar(0) || text[pos] == QChar(26); };
  // A line is taken only if it ends within the rectangle; e.g. Top 0, Bottom 100, lh 40 gives
  // lines at 0 and 40, since a third would end at 120.
  while (!atEnd() && y + lh <= rect.Bottom) {
    QString line;
    qsizetype breakAt = -1;  // index in line of the last blank taken
    while (!atEnd()) {
      const QChar ch = text[pos];
      // CR LF and LF CR each count as one line break.
      if (ch == u'\r') {
        ++pos;
        if (pos < text.size() && text[pos] == u'\n') ++pos;
        break;
      }
      if (ch == u'\n') {
        ++pos;
        if (pos < text.size() && text[pos] == u'\r') ++pos;
        break;
      }
      // A character is added while the line stays strictly narrower than the rectangle.
      if (TextWidth(line + ch) < width) {
        line += ch;
        ++pos;
        if (ch == u' ') breakAt = line.size() - 1;
        continue;
      }
      if (line.isEmpty()) {
        // A character wider than the whole line is taken alone, so every line takes at least
        // one character and wrapping always ends.
        line += ch;
        ++pos;
        break;
      }
      // An overflowing blank right after a blank keeps the line as it is. Otherwise the line is
      // cut after its last blank and pos moves back; e.g. "ab cd" overflowing on 'e' keeps "ab "
      // and moves pos back 2, so "cd" starts the next line. Without a blank the line breaks at the
      // width.
      const bool endsWithBreak = breakAt >= 0 && breakAt == line.size() - 1;
      if ((ch == u'\r' || ch == u' ') && endsWithBreak) {
        // the line stays as it is
      } else if (breakAt >= 0) {
        pos -= line.size() - (breakAt + 1);
        line.truncate(breakAt + 1);
      }
      break;
    }
    if (draw) TextOut(rect.Left, y + (lh - h) / 2, line);
    ++lineCount;
    y += lh;
  }
  // -1 only when all usable text is taken; otherwise the index of the first character not taken.
  usedUp = atEnd();
  return usedUp ? -1 : pos;
}

int tMetaFileRecorder::GetWrapLineCount(const QString& text, int width, int lineHeight) {
  const int lh = std::max(lineHeight, TextHeight(QStringLiteral("jXXX")));
  // A rectangle exactly one line high, so each call takes at most one line; counting stops at -1
  // or when no line is taken, giving 0 for text with nothing usable.
  const tRect r{1, 1, width + 1, lh + 1};
  int count = 0;
  qsizetype pos = 0;
  while (pos >= 0) {
    int n = 0;
    const qsizetype next = WrapTextOut(text, r, lh, false, n, pos);
    if (n == 0) break;
    ++count;
    pos = next;
  }
  return count;
}

void tMetaFileRecorder::StretchDrawBitmap(const QImage& bitmap, bool proportional, int x, int y,
                                          int width, int height) {
  platform::tCanvas& c = GetCanvas();
  // The canvas is fetched first, so a missing page throws even for a null image.
  if (bitmap.isNull()) return;
  const int bw = bitmap.width(), bh = bitmap.height();
  // A width or height below 1 draws the image at its own size.
  if (width < 1 || height < 1) {
    width = bw;
    height = bh;
  }
  // Example: box 200×100 and image 400×100: 100/100 ≥ 200/400, so the height becomes 200*100/400 =
  // 50 and y moves down 25. The 64-bit product avoids overflow for large sizes.
  if (proportional && bw > 0 && bh > 0) {
    if (static_cast<double>(height) / bh >= static_cast<double>(width) / bw) {
      const int newH = static_cast<int>(static_cast<int64_t>(width) * bh / bw);
      y += (height - newH) / 2;
      height = newH;
    } else {
      const int newW = static_cast<int>(static_cast<int64_t>(height) * bw / bh);
      x += (width - newW) / 2;
      width = newW;
    }
  }
  // The height also goes through ConvY, so it is negated in mapping modes with upward y.
  c.StretchImage(bitmap, x, ConvY(y), width, ConvY(height));
}

void tMetaFileRecorder::StretchDrawBitmapRect(const QImage& bitmap, bool proportional, const tRect& r) {
  // Absolute values let reversed rectangles work.
  StretchDrawBitmap(bitmap, proportional, r.Left, r.Top, std::abs(r.Right - r.Left), std::abs(r.Bottom - r.Top));
}

// Drops one character at a time and appends "..." until it fits; when nothing is left the result
// is "..." even if that is still wider than width, and empty text stays empty.
void tMetaFileRecorder::ShortenText(const QString& text, int width, QString& result) {
  result = text;
  QString copy = text;
  while (!result.isEmpty() && TextWidth(result) > width) {
    copy.chop(1);
    result = copy + QStringLiteral("...");
    if (copy.isEmpty()) break;
  }
}
