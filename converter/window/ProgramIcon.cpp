#include "ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>

QPixmap ProgramIcon(int width, int height) {
    QPixmap picture(width, height);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(width / 48.0, height / 40.0);

    // The table: a grey sheet with a header row and grid lines.
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(QRectF(2.5, 4.5, 22, 26));
    p.fillRect(QRectF(3, 5, 21, 5), QColor(40, 90, 170));
    for (double y = 15; y < 30; y += 5)
        p.drawLine(QPointF(3, y), QPointF(24, y));
    p.drawLine(QPointF(11, 10), QPointF(11, 30));

    // The arrow from the table to the calendar.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    QPainterPath arrow;
    arrow.moveTo(19, 17);
    arrow.lineTo(27, 17);
    arrow.lineTo(27, 13);
    arrow.lineTo(34, 20);
    arrow.lineTo(27, 27);
    arrow.lineTo(27, 23);
    arrow.lineTo(19, 23);
    arrow.closeSubpath();
    p.drawPath(arrow);

    // The calendar page with its red top and rings.
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(29.5, 12.5, 16, 24));
    p.fillRect(QRectF(30, 13, 15, 6), QColor(200, 30, 30));
    p.setBrush(QColor(80, 80, 80));
    p.drawEllipse(QPointF(34, 12), 1.2, 1.2);
    p.drawEllipse(QPointF(41, 12), 1.2, 1.2);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    for (double y = 23; y < 36; y += 4)
        p.drawLine(QPointF(32, y), QPointF(43, y));
    return picture;
}
