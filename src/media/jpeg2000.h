#pragma once
// JPEG-2000 pictures through OpenJPEG: recognising the file (JP2 box or raw code stream),
// reading it into an image and writing an image as a JP2 file.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

bool IsJpeg2000Data(const QByteArray& head);
// A null image when the data cannot be decoded.
QImage DecodeJpeg2000(const QByteArray& data);
// The same, refusing (null image) a picture of more than maxPixels pixels before decoding it;
// 0 sets no limit.
QImage DecodeJpeg2000(const QByteArray& data, int64_t maxPixels);
// The image as a lossless JP2 file (RGB, 8 bits per component); empty on failure.
QByteArray EncodeJpeg2000(const QImage& image);
