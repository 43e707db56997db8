#pragma once

#include "platform/AppState.h"

#include <QString>

namespace brassmark {

// The main window's inactivity tick, every 50 seconds while it exists (shown or hidden).
inline constexpr int kInactivityTickMs = 50000;
// The log-off window's countdown tick.
inline constexpr int kCountdownTickMs = 980;
// The count right after a warning: a warning cancelled without activity comes back after
// 4 more ticks than a period.
inline constexpr int kCountAfterWarning = -4;

// The minutes without activity before the log-off warning, as the program is shipped, and the
// range the permissions window offers.
inline constexpr int kDefaultLogoffMinutes = 11;
inline constexpr int kMinimumLogoffMinutes = 1;
inline constexpr int kMaximumLogoffMinutes = 240;
// The minutes a period outside that range is brought to.
int boundedLogoffMinutes(int minutes);

// Ticks without activity that pass quietly; the next one warns. The first tick after the last
// activity may come at once, so the warning waits for one tick beyond the period: it always
// comes after more than `minutes` of quiet, and less than a tick later.
int quietTicks(int minutes);

// The period without activity before the warning: the one an administrator chose on this
// computer (permissions window), else the installation's logoff/inactivityMinutes (the settings
// file that init/defaultAdminPassword comes from), else kDefaultLogoffMinutes.
int logoffMinutesSetting();
// Keeps an administrator's choice for the next runs of the program on this computer.
void saveLogoffMinutes(int minutes);

// One tick of the inactivity count: +1, kept at 0 while Auto Logoff is off, and past
// quietTicks(state.logoffMinutes) it restarts at kCountAfterWarning. True when the log-off
// warning is to be shown.
bool inactivityTick(AppState& state);

// Activity of the user: the count starts again from 0.
inline void resetInactivity(AppState& state) { state.inactivityCount = 0; }

// The two-minute countdown of the log-off warning, driven by the caller's timer.
class LogoffCountdown {
public:
    // The minutes from the warning to the end.
    static constexpr int kMinutes = 2;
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
