#include "platform/Logo.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace brassmark {

namespace {

// The key is laid out on a 100 x 100 board, bow on the left, blade to the right with its
// bitting below, and then turned a little so that it fills a square picture.
QPainterPath keyOutline() {
    QPainterPath bow;
    bow.addEllipse(QPointF(27, 50), 21, 21);

    // Blade: the shoulder next to the bow, then the blade with a chamfered tip.
    QPainterPath blade;
    blade.moveTo(44, 43);
    blade.lineTo(90, 43);
    blade.lineTo(96, 49);
    blade.lineTo(96, 53);
    blade.lineTo(44, 53);
    blade.closeSubpath();

    // Bitting: five cuts of different depths, as a locksmith would cut them.
    const double depths[] = {9, 5, 11, 6, 8};
    QPainterPath bitting;
    bitting.moveTo(52, 53);
    double x = 52;
    for (const double depth : depths) {
        bitting.lineTo(x + 2, 53 + depth);
        bitting.lineTo(x + 5, 53 + depth);
        x += 7.5;
        bitting.lineTo(x, 53 + 2);
    }
    bitting.lineTo(x + 3, 53);
    bitting.closeSubpath();

    QPainterPath shoulder;
    shoulder.addRoundedRect(QRectF(42, 39, 6, 18), 1.5, 1.5);

    QPainterPath hole;
    hole.addEllipse(QPointF(20, 50), 6.5, 6.5);

    return bow.united(blade).united(bitting).united(shoulder).subtracted(hole);
}

} // namespace

QPixmap brassmarkLogo(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    if (size <= 0)
        return picture;

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 100.0, size / 100.0);
    painter.translate(50, 50);
    painter.rotate(-35);
    painter.translate(-50, -50);

    const QPainterPath key = keyOutline();

    // A soft shadow below the key lifts it off the window.
    painter.save();
    painter.translate(1.6, 2.2);
    painter.fillPath(key, QColor(60, 40, 10, 70));
    painter.restore();

    QLinearGradient brass(QPointF(0, 28), QPointF(0, 72));
    brass.setColorAt(0.0, QColor(0xF4, 0xDA, 0x8C));
    brass.setColorAt(0.45, QColor(0xD4, 0xA5, 0x3C));
    brass.setColorAt(1.0, QColor(0x9A, 0x6F, 0x1E));
    painter.fillPath(key, brass);

    // A highlight across the bow gives the metal its shine.
    QRadialGradient shine(QPointF(22, 40), 18);
    shine.setColorAt(0.0, QColor(255, 250, 225, 170));
    shine.setColorAt(1.0, QColor(255, 250, 225, 0));
    painter.fillPath(key, shine);

    QPen edge(QColor(0x6B, 0x4A, 0x12));
    edge.setWidthF(1.6);
    edge.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(key, edge);

    // The groove along the blade.
    QPen groove(QColor(0x8A, 0x62, 0x18, 200));
    groove.setWidthF(1.2);
    groove.setCapStyle(Qt::RoundCap);
    painter.setPen(groove);
    painter.drawLine(QPointF(50, 47.5), QPointF(88, 47.5));
    return picture;
}

} // namespace brassmark
