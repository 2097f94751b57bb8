/*
 * Paints the application icon in code, once for each of four pixel sizes, and collects the pixmaps
 * in one QIcon, which picks the fitting one when shown.
 */
#include "tools/order-download/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace halvet {

namespace {

// A sheet of orders with an arrow pointing down into it.
QPixmap Draw(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Shapes are laid out on a 32 by 32 grid: at size 48 the factor is 1.5 and x 6 lands on 9.
  p.scale(size / 32.0, size / 32.0);
  p.setPen(QPen(QColor(40, 70, 120), 1.5));
  p.setBrush(QColor(250, 250, 245));
  p.drawRect(QRectF(6, 3, 20, 26));
  p.setPen(QPen(QColor(150, 160, 175), 1.2));
  for (int y = 9; y <= 17; y += 4) p.drawLine(QPointF(10, y), QPointF(22, y));
  QPainterPath arrow;
  arrow.moveTo(13, 14);
  arrow.lineTo(19, 14);
  arrow.lineTo(19, 20);
  arrow.lineTo(23, 20);
  arrow.lineTo(16, 27);
  arrow.lineTo(9, 20);
  arrow.lineTo(13, 20);
  arrow.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 40, 40));
  // Painted last, so that it covers the lines.
  p.drawPath(arrow);
  return pixmap;
}

}  // namespace

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) icon.addPixmap(Draw(size));
  return icon;
}

}  // namespace halvet
