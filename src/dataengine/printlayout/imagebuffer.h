#pragma once
// One picture file kept decoded, so that a picture object draws it again and again on the
// designer's canvas or into recorded pages without reading the file each time.
#include <QImage>
#include <QString>
#include <functional>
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
  // What the picture objects of every layout do before drawing: loads fileName (the resolved
  // file; nothing without one) when the buffer is empty. A file that cannot be read leaves
  // the buffer empty and is shown as "Fehler beim Laden des Bildes ..." with the error after
  // separator, when report(fileName) answers true. True when a picture is there.
  bool LoadIfEmpty(const QString& fileName, const std::function<bool(const QString&)>& report,
                   const QString& separator);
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
