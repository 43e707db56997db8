#pragma once

#include <QPixmap>

namespace brassmark {

// The product picture: a brass pin-tumbler key on a clear background, size x size pixels.
// Drawn rather than shipped as a bitmap so that it stays sharp at every size it is shown.
QPixmap brassmarkLogo(int size);

} // namespace brassmark
