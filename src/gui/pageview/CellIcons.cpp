#include "pageview/CellIcons.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <optional>

namespace brassmark {

namespace {

enum class Shape { DottedBox, Box, KeyOutline, SolidKey, Blank, SmallBox, MarkOnly };

struct Look {
    Shape shape;
    QColor first;  // outline, or the blade of a solid key
    QColor second; // the bow
    bool mark = false;
};

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kWhite(Qt::white);

// The colours of the five relations (unrelated, selected, sub key, pre-master, sub-master):
// the outline of a key without an ID, and the two colours of the solid key with an ID. Pure
// green and cyan are too pale on white, so both are taken a little deeper.
struct RelationColours {
    QColor outline;
    QColor blade;
    QColor bow;
};
const RelationColours kRelations[5] = {
    {QColor(0x80, 0x80, 0x80), QColor(0xC4, 0xC4, 0xC4), QColor(0x6E, 0x6E, 0x6E)},
    {QColor(0xE0, 0x00, 0x00), QColor(0xE0, 0x10, 0x10), QColor(0xFF, 0x8C, 0x00)},
    {QColor(0x00, 0x00, 0x00), QColor(0x00, 0x00, 0x00), QColor(0x8C, 0x8C, 0x8C)},
    {QColor(0x00, 0xA0, 0x00), QColor(0x10, 0xB0, 0x10), QColor(0x00, 0x5C, 0x00)},
    {QColor(0x00, 0xB4, 0xD4), QColor(0x00, 0xC4, 0xE4), QColor(0x10, 0x40, 0xD0)},
};
const QColor kSelectedBow(0xFF, 0x8C, 0x00);
const QColor kNotRecommendedFill(0x10, 0xB0, 0x10);
const QColor kPlaceholder(0xA8, 0xA8, 0xA8);

std::optional<Look> lookOf(int picture) {
    if (picture == kPictureBeforeSelection)
        return Look{Shape::SmallBox, kPlaceholder, {}};
    if (picture == kPictureMarkOnly)
        return Look{Shape::MarkOnly, {}, {}, true};
    if (picture == 15)
        return Look{Shape::Blank, {}, {}};
    const int relation = picture % 10;
    const int tens = picture / 10;
    if (picture < 0 || tens > 3 || relation > 4)
        return std::nullopt;
    const bool withId = tens % 2 == 1;
    const bool mark = tens >= 2;
    const RelationColours& colours = kRelations[relation];
    if (withId)
        return Look{Shape::SolidKey, colours.blade, colours.bow, mark};
    switch (relation) {
    case 0: return Look{Shape::DottedBox, colours.outline, {}, mark};
    case 1: // the selected key without an ID; with the mark its blade is filled green
        return Look{Shape::KeyOutline, colours.outline, mark ? kNotRecommendedFill : kWhite, mark};
    default: return Look{Shape::Box, colours.outline, {}, mark};
    }
}

// Device pixels of the picture and of its parts. The pictures are designed on a 30 x 14 board;
// `unit` is one square of that board in device pixels.
struct Frame {
    QRect whole;
    QRect body; // below the mark's band, inside a thin white margin
    int stroke;
    int markHeight;
};

Frame frameOf(const QRectF& rect, qreal dpr) {
    const int left = qRound(rect.left() * dpr);
    const int top = qRound(rect.top() * dpr);
    const QRect whole(left, top, qRound(rect.right() * dpr) - left,
                      qRound(rect.bottom() * dpr) - top);
    const qreal unit = whole.height() / 14.0;
    const int stroke = std::max(1, qRound(unit));
    const int markHeight = std::max(2, qRound(2 * unit));
    const QRect body(whole.left() + stroke, whole.top() + markHeight + stroke,
                     whole.width() - 2 * stroke, whole.height() - markHeight - 2 * stroke);
    return {whole, body, stroke, markHeight};
}

void box(QPainter& painter, const QRect& r, int stroke, const QColor& colour) {
    painter.fillRect(QRect(r.left(), r.top(), r.width(), stroke), colour);
    painter.fillRect(QRect(r.left(), r.bottom() - stroke + 1, r.width(), stroke), colour);
    painter.fillRect(QRect(r.left(), r.top(), stroke, r.height()), colour);
    painter.fillRect(QRect(r.right() - stroke + 1, r.top(), stroke, r.height()), colour);
}

// Square dots one dot apart, with one on every corner: the box shrinks by a pixel or so where
// its sides are not a whole number of steps long.
void dottedBox(QPainter& painter, const QRect& outer, int stroke, const QColor& colour) {
    const int step = 2 * stroke;
    QRect r = outer;
    r.setWidth(r.width() - (r.width() - stroke) % step);
    r.setHeight(r.height() - (r.height() - stroke) % step);
    r.moveCenter(outer.center());
    for (int x = r.left(); x + stroke <= r.left() + r.width(); x += step) {
        painter.fillRect(QRect(x, r.top(), stroke, stroke), colour);
        painter.fillRect(QRect(x, r.bottom() - stroke + 1, stroke, stroke), colour);
    }
    for (int y = r.top(); y + stroke <= r.top() + r.height(); y += step) {
        painter.fillRect(QRect(r.left(), y, stroke, stroke), colour);
        painter.fillRect(QRect(r.right() - stroke + 1, y, stroke, stroke), colour);
    }
}

struct KeyPaths {
    QPainterPath bow;
    QPainterPath hole;
    QPainterPath blade;
};

// A key seen from the side: a rounded bow with its hole on the left, the blade to the right
// with a chamfered tip and cuts of different depths along its lower edge. Edges lie on pixel
// boundaries, or on pixel centres by half the pen when the key is outlined, so that they stay
// sharp at a small size.
KeyPaths keyPaths(const QRect& body, qreal inset) {
    const int x0 = body.left();
    const int y0 = body.top();
    const int h = body.height();
    const int w = body.width();
    const int bowWidth = std::min(h, w * 2 / 5);

    KeyPaths key;
    key.bow.addRoundedRect(QRectF(x0, y0, bowWidth, h), h * 0.4, h * 0.4);
    key.hole.addEllipse(QPointF(x0 + bowWidth * 0.42, y0 + h / 2.0), h * 0.16, h * 0.16);

    const int shoulder = x0 + bowWidth - std::max(1, h / 10);
    const qreal top = y0 + qRound(h * 0.15) + inset;
    const qreal bottom = y0 + h - inset;
    const qreal tip = x0 + w - inset;
    const int chamfer = qRound(h * 0.3);
    const qreal blade = bottom - top;
    QPainterPath& path = key.blade;
    path.moveTo(shoulder, top);
    path.lineTo(tip - chamfer, top);
    path.lineTo(tip, top + chamfer);
    path.lineTo(tip, bottom - qRound(h * 0.2));
    path.lineTo(tip - qRound(h * 0.2), bottom);
    // The cuts, from the tip back to the shoulder: as many as fit, four pixels or more apart.
    const qreal depths[] = {0.3, 0.5, 0.2, 0.45, 0.25};
    const int first = qRound(tip) - qRound(h * 0.45);
    const int last = shoulder + qRound(h * 0.4);
    const int cuts = std::clamp((first - last) / 4 + 1, 3, 5);
    const qreal pitch = qreal(first - last) / (cuts - 1);
    for (int i = 0; i < cuts; ++i) {
        const qreal x = qRound(first - i * pitch) + inset;
        const qreal cut = bottom - qRound(blade * depths[i]);
        path.lineTo(x + pitch / 2, bottom);
        path.lineTo(x, cut);
        path.lineTo(x - pitch / 2, bottom);
    }
    path.lineTo(shoulder, bottom);
    path.closeSubpath();
    return key;
}

void keyPicture(QPainter& painter, const Frame& f, const Look& look) {
    const qreal inset = look.shape == Shape::SolidKey ? 0.0 : f.stroke / 2.0;
    const KeyPaths key = keyPaths(f.body, inset);
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.shape == Shape::SolidKey) {
        painter.fillPath(key.blade, look.first);
        painter.fillPath(key.bow.subtracted(key.hole), look.second);
        return;
    }
    // The outlined key: its blade is filled (white, or green when not recommended) and drawn
    // in red; the bow is solid orange.
    painter.fillPath(key.blade, look.second);
    QPen pen(look.first, f.stroke);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(key.blade, pen);
    painter.fillPath(key.bow.subtracted(key.hole), kSelectedBow);
}

} // namespace

bool hasCellIcon(int picture) { return lookOf(picture).has_value(); }

void paintCellIcon(QPainter& painter, const QRectF& rect, int picture) {
    const std::optional<Look> look = lookOf(picture);
    if (!look)
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    painter.save();
    // Work in device pixels so that every edge falls on a pixel boundary.
    painter.scale(1 / dpr, 1 / dpr);
    const Frame f = frameOf(rect, dpr);
    painter.fillRect(f.whole, kWhite);
    switch (look->shape) {
    case Shape::DottedBox: dottedBox(painter, f.body, f.stroke, look->first); break;
    case Shape::Box: box(painter, f.body, f.stroke, look->first); break;
    case Shape::KeyOutline:
    case Shape::SolidKey: keyPicture(painter, f, *look); break;
    case Shape::SmallBox: {
        const QSize size(f.body.width() * 3 / 5, f.body.height() * 3 / 5);
        QRect small(QPoint(), size);
        small.moveCenter(f.body.center());
        box(painter, small, f.stroke, look->first);
        break;
    }
    case Shape::Blank:
    case Shape::MarkOnly: break;
    }
    if (look->mark)
        painter.fillRect(QRect(f.whole.left(), f.whole.top(), f.whole.width(), f.markHeight),
                         kNavy);
    painter.restore();
}

QImage cellIconImage(int picture, QSize logicalSize, qreal devicePixelRatio) {
    QImage image(logicalSize * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintCellIcon(painter, QRectF(QPointF(), QSizeF(logicalSize)), picture);
    return image;
}

QSize cellIconSize(int fontHeight) {
    const int height = std::max(14, qRound(fontHeight * 0.85));
    const int width = std::max(30, qRound(height * 15 / 7.0));
    return {width, height};
}

} // namespace brassmark
