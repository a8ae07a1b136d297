#pragma once
// The page recording of one printing document. Page code draws through the recorder in page
// units of 0.1 mm with y growing downward; each numbered page is kept as a recording that is
// replayed unchanged, stretched (preview) or turned by 180 degrees onto a device canvas. At
// most MaxPages pages are kept; a dropped page is recorded again through OnRequestPage. A
// separate measuring page gives layout code a canvas for measuring texts.

#include <QImage>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/printing/canvas.h"

class tExtendedPrinter;
class tMetaFileRecorder;

using platform::tRect;

// One recorded page.
class tPage {
 public:
  tPage(tMetaFileRecorder* recorder, int32_t pageNo);
  ~tPage();

  tMetaFileRecorder* Recorder;
  int32_t PageNo;
  platform::tPageRecording Metafile;

  platform::tCanvas& GetCanvas();
  bool CanvasOpen() const { return canvas_ != nullptr; }
  // Clears the recording and opens a canvas on it in the recorder's mapping mode.
  void OpenCanvas();
  // Completes the recording.
  void CloseCanvas();

 private:
  std::unique_ptr<platform::tPageCanvas> canvas_;
};

class tMetaFileRecorder {
 public:
  tMetaFileRecorder();
  ~tMetaFileRecorder();
  tMetaFileRecorder(const tMetaFileRecorder&) = delete;
  tMetaFileRecorder& operator=(const tMetaFileRecorder&) = delete;

  int32_t MaxPages = 10;
  int32_t MapMode = 2;
  int32_t PageWidth = 0, PageHeight = 0;
  uint8_t SizeMode = 2;  // 0 pixel size, 1 size in 0.01 mm, 2 the reference device
  tExtendedPrinter* Printer = nullptr;
  std::function<void(int32_t)> OnStartPage, OnEndPage, OnRequestPage;

  // The recorded pages in ascending page order.
  const std::vector<std::unique_ptr<tPage>>& Pages() const { return pages_; }
  tPage* CurrentPage() const { return currentPage_; }
  tPage* TestPage() const { return testPage_.get(); }
  int32_t TestPageLevel() const { return testPageLevel_; }

  void StartTestPage();
  void EndTestPage();
  void StartPage(int32_t pageNo);
  void EndPage();
  // Ends the current numbered page and drops it, whatever state its recording is in (used when
  // drawing a page failed, so that later pages can still be recorded).
  void DiscardPage();
  void Clear();
  tPage* FindPage(int32_t pageNo) const;

  void DrawPage(platform::tDeviceCanvas* canvas, int32_t pageNo, int x, int y);
  void StretchDrawPage(platform::tDeviceCanvas* canvas, int32_t pageNo, const tRect& rect);
  void RotateDrawPage(platform::tDeviceCanvas* canvas, int32_t pageNo, int x, int y);

  platform::tCanvas& GetCanvas();
  platform::tCanvasBrush& GetBrush();
  platform::tCanvasFont& GetFont();
  platform::tCanvasPen& GetPen();
  QColor SetBkColor(const QColor& color);
  uint16_t GetTextAlign();
  uint16_t SetTextAlign(uint16_t flags);

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int x1, int y1, int x2, int y2);
  void RectangleRect(const tRect& r);
  void Ellipse(int x1, int y1, int x2, int y2);
  void EllipseRect(const tRect& r);
  void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Polyline(const std::vector<QPoint>& points);
  void TextOut(int x, int y, const QString& text);
  void TextRect(const tRect& rect, int x, int y, const QString& text);
  int TextWidth(const QString& text);
  int TextHeight(const QString& text);
  int DrawTextEx(const QString& text, tRect& rect, uint32_t format);

  // Word-wraps Text from position Start into Rect line by line (drawing when Draw is set) and
  // returns the position of the part that did not fit, or -1 when all was taken.
  qsizetype WrapTextOut(const QString& text, const tRect& rect, int lineHeight, bool draw,
                        int& lineCount, qsizetype start = 0);
  int GetWrapLineCount(const QString& text, int width, int lineHeight);
  void StretchDrawBitmap(const QImage& bitmap, bool proportional, int x, int y, int width, int height);
  void StretchDrawBitmapRect(const QImage& bitmap, bool proportional, const tRect& rect);
  void ShortenText(const QString& text, int width, QString& result);

  // The y value as it reaches the canvas: negated in the mapping modes with upward y.
  int ConvY(int y) const;

 private:
  void CheckActivePage() const;
  tPage* NewPage(int32_t pageNo);
  tPage* RequirePage(platform::tDeviceCanvas* canvas, int32_t pageNo, const QString& routine);

  std::vector<std::unique_ptr<tPage>> pages_;
  tPage* currentPage_ = nullptr;
  std::unique_ptr<tPage> testPage_;
  int32_t testPageLevel_ = 0;
};
