#pragma once

#include "platform/AppState.h"

#include <QString>

namespace brassmark {

// The main window's inactivity tick, every 50 seconds while it exists (shown or hidden).
inline constexpr int kInactivityTickMs = 50000;
// The log-off window's countdown tick.
inline constexpr int kCountdownTickMs = 980;
// Ticks without activity that pass quietly; the next one warns.
inline constexpr int kQuietTicks = 13;
// The count right after a warning: a warning cancelled without activity comes back after
// 4 + 14 ticks.
inline constexpr int kCountAfterWarning = -4;

// One tick of the inactivity count: +1, kept at 0 while Auto Logoff is off, and past
// kQuietTicks it restarts at kCountAfterWarning. True when the log-off warning is to be shown.
bool inactivityTick(AppState& state);

// Activity of the user: the count starts again from 0.
inline void resetInactivity(AppState& state) { state.inactivityCount = 0; }

// The two-minute countdown of the log-off warning, driven by the caller's timer.
class LogoffCountdown {
public:
    // What the countdown shows before its first tick.
    static QString initialText() { return QStringLiteral("2: 0 0"); }
    // Minutes, tens of seconds and seconds, each with one leading space: " 1: 5 9".
    static QString format(int minutes, int tens, int seconds);

    // One tick: the time goes down a second. With Auto Logoff on the new time is shown, and
    // true is returned when the time has run out (the 121st tick from 2:00): the program must
    // end now. With Auto Logoff off the time shown lags a tick behind and runs on below zero,
    // never ending anything; switched on again below zero, the next tick ends the program.
    bool tick(bool autoLogoff);

    QString text() const { return text_; }
    int minutes() const { return minutes_; }

private:
    int minutes_ = 2;
    int tens_ = 0;
    int seconds_ = 0;
    QString text_ = initialText();
};

} // namespace brassmark
