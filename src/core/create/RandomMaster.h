#pragma once

#include "platform/Clock.h"
#include "platform/Random.h"

#include <QString>
#include <functional>

namespace brassmark {

// Proposes a master key of `pins` digits between minimum and maximum, with a high cut among its
// first two pins, a low cut among its last two and no step between neighbours larger than the
// safety factor. The source is seeded from the time of day; every candidate drawn is shown to
// onCandidate before it is judged. Draws until one passes: the parameters the create dialog
// allows always have passing keys.
QString randomMaster(int pins, int minimum, int maximum, int safety, RandomSource& random,
                     const Clock& clock,
                     const std::function<void(const QString&)>& onCandidate = {});

} // namespace brassmark
