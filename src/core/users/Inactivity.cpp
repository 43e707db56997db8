/*
 * Works out the inactivity period from the user's settings or the installation file, counts ticks
 * of inactivity against it, and runs the log-off warning's countdown. The period is clamped to its
 * range. Unparsable settings fall back to the shipped default.
 */
#include "users/Inactivity.h"

#include "users/Accounts.h"

#include <QSettings>
#include <algorithm>

namespace brassmark {

namespace {

const QString kMinutesSetting = QStringLiteral("logoff/inactivityMinutes");

} // namespace

int boundedLogoffMinutes(int minutes) {
    return std::clamp(minutes, kMinimumLogoffMinutes, kMaximumLogoffMinutes);
}

int quietTicks(int minutes) {
    constexpr int tickSeconds = kInactivityTickMs / 1000;
    const int seconds = boundedLogoffMinutes(minutes) * 60;
    // Rounds up: 11 minutes are 660 seconds, or 14 ticks of 50, so the 15th tick warns.
    return (seconds + tickSeconds - 1) / tickSeconds;
}

int logoffMinutesSetting() {
    bool ok = false;
    // A per-user value that is set but not a number also falls through to the installation file.
    int minutes = QSettings().value(kMinutesSetting).toInt(&ok);
    if (!ok) {
        const QString path = installationSettingsPath();
        if (!path.isEmpty())
            minutes = QSettings(path, QSettings::IniFormat).value(kMinutesSetting).toInt(&ok);
    }
    return ok ? boundedLogoffMinutes(minutes) : kDefaultLogoffMinutes;
}

void saveLogoffMinutes(int minutes) {
    QSettings().setValue(kMinutesSetting, boundedLogoffMinutes(minutes));
}

bool inactivityTick(AppState& state) {
    ++state.inactivityCount;
    // Counting first and zeroing after keeps the count at 0 while the feature is off.
    if (!state.autoLogoff)
        state.inactivityCount = 0;
    if (state.inactivityCount > quietTicks(state.logoffMinutes)) {
        state.inactivityCount = kCountAfterWarning;
        return true;
    }
    return false;
}

QString LogoffCountdown::format(int minutes, int tens, int seconds) {
    return QStringLiteral(" %1: %2 %3").arg(minutes).arg(tens).arg(seconds);
}

bool LogoffCountdown::tick(bool autoLogoff) {
    // The text is set before the step down, which is the lag seen with Auto Logoff off.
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
