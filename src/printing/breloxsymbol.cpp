/*
 * Builds the mark's picture once, on first use, by painting a dark disc, a bar and a white hand
 * and letter onto a white 154-pixel square, and hands it to a page recorder, which stretches it
 * into the fixed 130 x 130 box at the given position. A null recorder is refused before anything
 * is drawn.
 */
#include "printing/breloxsymbol.h"

#include <QFont>
#include <QPainter>

#include "base/stream/exceptions.h"
#include "printing/metafilerecorder.h"

const QImage& BRELOXSymbolBitmap() {
  // The lambda runs only on the first call; C++ runs a function-local static's initialisation
  // once, even with concurrent callers.
  static const QImage image = [] {
    // A dark blue disc with a white stopwatch hand and the letter B: the program's own mark.
    QImage img(154, 154, QImage::Format_RGB888);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 51, 102));
    p.drawEllipse(QRectF(7, 7, 140, 140));
    p.setBrush(QColor(0, 51, 102));
    p.drawRect(QRectF(67, 0, 20, 12));
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
    // The hand starts at the disc's centre, 7 + 140 / 2 = 77, which is also the middle of the bar
    // on top (67 + 20 / 2).
    p.drawLine(QPointF(77, 77), QPointF(112, 42));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(72);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(20, 40, 90, 90), Qt::AlignCenter, QStringLiteral("B"));
    p.end();
    return img;
  }();
  return image;
}

void DrawBRELOXSymbol(tMetaFileRecorder* recorder, int x, int y) {
  if (!recorder) throw Exception(QStringLiteral("Ungültiger Rekorder (DrawBRELOXSymbol)."));
  const QImage bitmap = BRELOXSymbolBitmap();
  recorder->StretchDrawBitmap(bitmap, true, x, y, GetBRELOXSymbolWidth(), GetBRELOXSymbolHeight());
}
