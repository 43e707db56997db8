/*
 * Paints one page cell and relays its arrow keys. The picture comes from CellIcons, inset by the
 * ring margin; an enabled cell then gets a highlight ring, which is solid 2 px with focus, and
 * otherwise 1.5 px, opaque while pressed or translucent on hover. Plain arrow presses become
 * arrowPressed instead of button handling.
 */
#include "pageview/KeyCell.h"

#include "pageview/CellIcons.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

namespace brassmark {

namespace {

// Room around the picture for the hover and focus ring: less above and below, so that the 25
// rows of a page stay compact.
constexpr int kRingX = 2;
constexpr int kRingY = 1;

} // namespace

KeyCell::KeyCell(int index, QWidget* parent)
    : QAbstractButton(parent), index_(index), picture_(kPictureBeforeSelection) {
    setObjectName(QStringLiteral("ChgKey(%1)").arg(index));
    setAccessibleName(QStringLiteral("Cell %1").arg(index));
    setAttribute(Qt::WA_Hover);
    // Tab skips the cells; only a click focuses one.
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyCell::setPicture(int picture) {
    if (picture == picture_)
        return;
    picture_ = picture;
    update();
}

QSize KeyCell::sizeFor(const QFontMetrics& metrics) {
    // Example: font height 20 gives icon 36 x 17 (max(14, 17), max(30, round(17·15/7))), so the
    // cell is 40 x 19.
    return cellIconSize(metrics.height()) + QSize(2 * kRingX, 2 * kRingY);
}

QSize KeyCell::sizeHint() const { return sizeFor(fontMetrics()); }

void KeyCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF picture = QRectF(rect()).adjusted(kRingX, kRingY, -kRingX, -kRingY);
    paintCellIcon(painter, picture, picture_);
    if (!isEnabled())
        return;
    QColor ring = palette().color(QPalette::Highlight);
    qreal width = 0;
    // Focus outranks pressed and hover.
    if (hasFocus())
        width = 2;
    else if (isDown() || underMouse()) {
        width = 1.5;
        ring.setAlpha(isDown() ? 255 : 140);
    }
    if (width > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ring, width));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen so the stroke stays inside the widget.
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 2.5, 2.5);
    }
}

void KeyCell::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Shift or Ctrl arrows fall through to the button's own handling.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            Q_EMIT arrowPressed(event->key());
            return;
        }
        break;
    default: break;
    }
    QAbstractButton::keyPressEvent(event);
}

void KeyCell::changeEvent(QEvent* event) {
    // The size derives from font height, so layouts must ask again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}

} // namespace brassmark
