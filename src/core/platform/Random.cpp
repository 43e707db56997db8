#include "platform/Random.h"

namespace brassmark {

RandomSource::~RandomSource() = default;

void StdRandomSource::seed(quint32 value) {
    engine_.seed(value);
    uniform_.reset();
}

double StdRandomSource::nextReal() {
    // Rounding inside the distribution can yield exactly 1.0 on some standard libraries; draw
    // again rather than hand out a value the callers assume cannot occur.
    double r = uniform_(engine_);
    while (r >= 1.0)
        r = uniform_(engine_);
    return r;
}

} // namespace brassmark
