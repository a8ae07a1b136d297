#pragma once
// One picture file kept decoded, so that a picture object draws it again and again on the
// designer's canvas or into recorded pages without reading the file each time.
#include <QImage>
#include <QString>
#include <memory>

#include "platform/printing/canvas.h"

class tMetaFileRecorder;

class tImageBuffer {
 public:
  tImageBuffer() = default;
  ~tImageBuffer() { Clear(); }
  tImageBuffer(const tImageBuffer&) = delete;
  tImageBuffer& operator=(const tImageBuffer&) = delete;

  // Clears the buffer; loads the file when it exists (through the picture loader, which shows
  // the loading progress where there is a screen). A missing file leaves the buffer empty; a
  // file that cannot be read raises.
  void LoadFromFile(const QString& fileName);
  void Clear() { Bitmap.reset(); }
  bool IsEmpty() const { return !Bitmap || Bitmap->isNull(); }

  // Draws the picture into the rectangle (corners in any order): scaled keeping its aspect
  // ratio when fit is set or it is larger than the rectangle, else centred in its own size.
  // False when the buffer is empty.
  bool DrawOnCanvas(platform::tCanvas* canvas, const platform::tRect& rect, bool fit);
  // The same into a recorded page: unscaled and centred when fit is not set and the picture
  // fits; otherwise stretched to the rectangle, proportionally and centred with fit.
  bool DrawOnPage(tMetaFileRecorder* recorder, const platform::tRect& rect, bool fit);

  std::unique_ptr<QImage> Bitmap;
};
