/*
 * Moves a window within its screen's free area, leaving a set share of the spare room to the left
 * of and above it.
 */
#include "platform/forms/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

namespace brassmark {

namespace {
// The divisor sets that share: 2 centres the window, and 4 leaves a quarter of the spare room
// before it. For example, a free width of 1600 and a window of 800 give x = left + 200 with 4.
void placeAt(QWidget& window, int divisor) {
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    // The window is sized to its contents first, so the frame measured is the one that will be
    // shown.
    window.adjustSize();
    const QRect free = screen->availableGeometry();
    const QSize size = window.frameGeometry().size();
    window.move(free.left() + (free.width() - size.width()) / divisor,
                free.top() + (free.height() - size.height()) / divisor);
}
} // namespace

void placeAtQuarter(QWidget& window) { placeAt(window, 4); }
void placeInMiddle(QWidget& window) { placeAt(window, 2); }

} // namespace brassmark
