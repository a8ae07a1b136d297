/*
 * Keeps one decoded picture in Bitmap and draws it. LoadFromFile and LoadIfEmpty fill the buffer
 * through the picture loader. The two draw methods place the picture in a normalized rectangle: on
 * a live canvas this code works out the scaled size itself, and for a recorded page the recorder
 * does the scaling. Clear runs before every load, so each early return leaves the buffer empty.
 */
#include "dataengine/printlayout/imagebuffer.h"

#include <QFileInfo>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "dataengine/formgeometry.h"
#include "media/imageenitem.h"
#include "printing/metafilerecorder.h"

using platform::tRect;

void tImageBuffer::LoadFromFile(const QString& fileName) {
  // Cleared first, so a missing file, a cancelled load or a null image each leave the buffer empty
  // instead of holding the previous picture.
  Clear();
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) return;
  tImageEnIO io;
  if (!LoadPrintPicture(fileName, io)) return;  // cancelled: nothing loaded
  if (io.Image().isNull()) return;
  Bitmap = std::make_unique<QImage>(io.Image());
}

bool tImageBuffer::LoadIfEmpty(const QString& fileName,
                               const std::function<bool(const QString&)>& report,
                               const QString& separator) {
  if (!IsEmpty()) return true;
  if (fileName.isEmpty()) return false;
  // LoadFromFile raises for a file that cannot be read. The catch turns that into an empty buffer
  // and a false answer, and shows the message only when report agrees for this file name.
  try {
    LoadFromFile(fileName);
  } catch (const Exception& e) {
    Clear();
    if (report(fileName))
      ShowError(QStringLiteral("Fehler beim Laden des Bildes \"%1\".").arg(fileName) + separator +
                e.Message());
    return false;
  }
  // Also false when the file was missing or the load was cancelled, because LoadFromFile then
  // returns without a picture.
  return !IsEmpty();
}

bool tImageBuffer::DrawOnCanvas(platform::tCanvas* canvas, const tRect& rect, bool fit) {
  if (IsEmpty() || !canvas) return false;
  tRect r = rect;
  NormalizeRect(r);
  // Sizes are kept in 64 bits, so the coordinate differences and the products below are not
  // limited to int.
  const int64_t w = static_cast<int64_t>(r.Right) - r.Left, h = static_cast<int64_t>(r.Bottom) - r.Top;
  const int64_t bw = Bitmap->width(), bh = Bitmap->height();
  int64_t left = r.Left, top = r.Top, dw = bw, dh = bh;
  // Scaling compares the two ratios. For example, a rectangle 200×100 and a picture 400×100 give
  // 0.5 against 1, so the else branch takes the full width: dw 200, dh 200*100/400 = 50, and top
  // moves down by (100-50)/2 = 25.
  if (fit || w < bw || h < bh) {
    if (static_cast<double>(w) / bw > static_cast<double>(h) / bh) {
      dh = h;
      dw = h * bw / bh;
      left += (w - dw) / 2;
    } else {
      dw = w;
      dh = w * bh / bw;
      top += (h - dh) / 2;
    }
  } else {
    // The picture fits and fit is off, so it is drawn at its own size and centred; here both
    // differences are never negative.
    left += (w - bw) / 2;
    top += (h - bh) / 2;
  }
  canvas->StretchImage(*Bitmap, static_cast<int>(left), static_cast<int>(top),
                       static_cast<int>(dw), static_cast<int>(dh));
  return true;
}

bool tImageBuffer::DrawOnPage(tMetaFileRecorder* recorder, const tRect& rect, bool fit) {
  if (IsEmpty() || !recorder) return false;
  tRect r = rect;
  NormalizeRect(r);
  const int64_t w = static_cast<int64_t>(r.Right) - r.Left, h = static_cast<int64_t>(r.Bottom) - r.Top;
  const int64_t bw = Bitmap->width(), bh = Bitmap->height();
  // Only the unscaled, centred case is computed here. StretchDrawBitmapRect receives fit and the
  // rectangle and does the scaling for the two other cases.
  if (!fit && w >= bw && h >= bh) {
    recorder->StretchDrawBitmap(*Bitmap, false, static_cast<int>(r.Left + (w - bw) / 2),
                                static_cast<int>(r.Top + (h - bh) / 2), static_cast<int>(bw),
                                static_cast<int>(bh));
  } else {
    recorder->StretchDrawBitmapRect(*Bitmap, fit, r);
  }
  return true;
}
