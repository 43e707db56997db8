#pragma once

class QWidget;

namespace brassmark {

// Places a window a quarter of the free screen width from the left and a quarter of the free
// height from the top, as most dialogs of the program sit.
void placeAtQuarter(QWidget& window);
// Places a window in the middle of the screen.
void placeInMiddle(QWidget& window);
// Places a window in the middle of the screen's width, a quarter of the free height from the top.
void placeCentredHigh(QWidget& window);

} // namespace brassmark
