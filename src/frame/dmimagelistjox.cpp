/*
 * Builds both icon lists from generated numbered tiles at construction and publishes the newest
 * instance through a global accessor.
 */
#include "frame/dmimagelistjox.h"

#include <QPainter>
#include <QPixmap>

namespace {
TDMImageListJOX* gModule = nullptr;

// A glyph: a framed tile in one of a few colours with the picture's number in it.
QIcon glyph(int size, int index) {
  static const QColor kColors[] = {QColor(0, 102, 153), QColor(0, 128, 96), QColor(153, 102, 0),
                                   QColor(128, 0, 64), QColor(64, 64, 64)};
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::NoPen);
  // Colours repeat every five pictures, and the label is 1-based, so picture 0 shows "1".
  p.setBrush(kColors[index % 5]);
  p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), 3, 3);
  QFont f = p.font();
  f.setPixelSize(size / 2);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(pm.rect(), Qt::AlignCenter, QString::number(index + 1));
  return QIcon(pm);
}
}  // namespace

TDMImageListJOX::TDMImageListJOX(QObject* parent) : QObject(parent) {
  for (int i = 0; i < 72; ++i) ImageList24x24.append(glyph(24, i));
  for (int i = 0; i < 15; ++i) ImageList16x16.append(glyph(16, i));
  gModule = this;
}

TDMImageListJOX::~TDMImageListJOX() {
  // The global is cleared only if this instance is still the current one, so destroying an older
  // instance leaves a newer one published.
  if (gModule == this) gModule = nullptr;
}

TDMImageListJOX* DMImageListJOX() { return gModule; }
