/*
 * Moves a window so its left and top gaps are set fractions of the free screen space it leaves
 * over; a window without a screen is not moved.
 */
#include "platform/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

namespace brassmark {

namespace {
void placeAt(QWidget& window, int across, int down) {
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    window.adjustSize();
    const QRect free = screen->availableGeometry();
    const QSize size = window.frameGeometry().size();
    // Example: free width 1920, frame 800, across 4 gives left + 280.
    window.move(free.left() + (free.width() - size.width()) / across,
                free.top() + (free.height() - size.height()) / down);
}
} // namespace

void placeAtQuarter(QWidget& window) { placeAt(window, 4, 4); }
void placeInMiddle(QWidget& window) { placeAt(window, 2, 2); }
void placeCentredHigh(QWidget& window) { placeAt(window, 2, 4); }

} // namespace brassmark
