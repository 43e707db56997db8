#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

class QPainter;

namespace brassmark {

// Pictures that are not cell states: the one every cell shows before the first selection, and
// the not-recommended mark alone, which the legend explains.
inline constexpr int kPictureBeforeSelection = -1;
inline constexpr int kPictureMarkOnly = -2;

// True when the state has a picture of its own (0-4, 10-14, 15, 20-24, 30-34) or is one of the
// two pictures above; a cell given any other state keeps the picture it had.
bool hasCellIcon(int picture);

// Paints a picture into rect (logical coordinates). The shapes are laid on the pixels of the
// painter's device, so the picture stays sharp at any device pixel ratio.
void paintCellIcon(QPainter& painter, const QRectF& rect, int picture);

// The picture alone, at the given logical size and device pixel ratio.
QImage cellIconImage(int picture, QSize logicalSize, qreal devicePixelRatio);

// The picture's size in logical pixels for the given text height: never smaller than 30 x 14,
// so that the cells stay easy to hit, and growing with the font.
QSize cellIconSize(int fontHeight);

} // namespace brassmark
