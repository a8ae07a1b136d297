/*
 * Builds the sixteen 16×16 tree images on demand and caches them. MakeImage reads index modulo 8
 * as bit flags. Bit 4 draws braces instead of a folder, bit 2 adds a green branch and bit 1 adds
 * three dots. Indexes 8 and above draw the folder opened, while braces look the same in both
 * forms.
 */
#include "dataengine/ui/fieldpathimages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <array>

namespace {

void DrawFolder(QPainter& p, bool open) {
  p.setPen(QColor(128, 96, 0));
  p.setBrush(QColor(255, 210, 80));
  // The closed folder has a tab drawn from x 1 to 6 on top of a body from y 5 to 13. The open flap
  // is drawn over it afterwards.
  p.drawPolygon(QPolygon({QPoint(1, 3), QPoint(6, 3), QPoint(7, 5), QPoint(14, 5), QPoint(14, 13),
                          QPoint(1, 13)}));
  if (open) {
    p.setBrush(QColor(255, 235, 150));
    p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
  }
}

void DrawBraces(QPainter& p) {
  p.setPen(QPen(QColor(0, 64, 160), 1.4));
  p.setBrush(Qt::NoBrush);
  QPainterPath left;
  left.moveTo(5, 1);
  left.cubicTo(2, 1, 4, 7, 1, 7.5);
  left.cubicTo(4, 8, 2, 14, 5, 14);
  p.drawPath(left);
  QPainterPath right;
  right.moveTo(10, 1);
  right.cubicTo(13, 1, 11, 7, 14, 7.5);
  right.cubicTo(11, 8, 13, 14, 10, 14);
  p.drawPath(right);
}

void DrawDots(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  // Three one-pixel squares at x 5, 8 and 11 along row 11.
  for (int x : {5, 8, 11}) p.drawRect(x, 11, 1, 1);
}

void DrawBranch(QPainter& p) {
  p.setPen(QPen(QColor(0, 128, 0), 1));
  p.drawLine(8, 4, 8, 9);
  p.drawLine(8, 6, 11, 4);
  p.drawLine(8, 6, 5, 4);
}

QPixmap MakeImage(int index) {
  QPixmap pm(16, 16);
  // The pixmap is filled transparent first, so areas left undrawn show the view's background.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  // For example, index 11 gives kind 3 (branch and dots) and selected true, so the branch and dots
  // are drawn on an opened folder.
  const int kind = index % 8;
  const bool selected = index >= 8;
  if (kind & 4)
    DrawBraces(p);
  else
    DrawFolder(p, selected);
  if (kind & 2) DrawBranch(p);
  if (kind & 1) DrawDots(p);
  return pm;
}

}  // namespace

QPixmap FieldPathImage(int index) {
  // Function-local cache: each image is drawn the first time it is asked for. A null pixmap marks
  // one that has not been built yet.
  static std::array<QPixmap, kFieldPathImageCount> images;
  // Out-of-range indexes return a null pixmap and leave the cache untouched.
  if (index < 0 || index >= kFieldPathImageCount) return {};
  if (images[index].isNull()) images[index] = MakeImage(index);
  return images[index];
}
