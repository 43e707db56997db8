#include "users/Inactivity.h"

namespace brassmark {

bool inactivityTick(AppState& state) {
    ++state.inactivityCount;
    if (!state.autoLogoff)
        state.inactivityCount = 0;
    if (state.inactivityCount > kQuietTicks) {
        state.inactivityCount = kCountAfterWarning;
        return true;
    }
    return false;
}

QString LogoffCountdown::format(int minutes, int tens, int seconds) {
    return QStringLiteral(" %1: %2 %3").arg(minutes).arg(tens).arg(seconds);
}

bool LogoffCountdown::tick(bool autoLogoff) {
    text_ = format(minutes_, tens_, seconds_);
    if (--seconds_ < 0) {
        seconds_ = 9;
        if (--tens_ < 0) {
            tens_ = 5;
            --minutes_;
        }
    }
    if (!autoLogoff)
        return false;
    // Below zero rather than at -1 exactly: a countdown that ran on while Auto Logoff was off
    // must still end once it is switched on again.
    if (minutes_ < 0)
        return true;
    text_ = format(minutes_, tens_, seconds_);
    return false;
}

} // namespace brassmark
