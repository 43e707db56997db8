/*
 * Supplies the local wall clock: today's date, and the seconds since midnight (0 to 86399) counted
 * from 00:00.
 */
#include "platform/Clock.h"

#include <QDateTime>
#include <QTime>

namespace brassmark {

Clock::~Clock() = default;

QDate SystemClock::today() const { return QDate::currentDate(); }

int SystemClock::secondsSinceMidnight() const { return QTime(0, 0).secsTo(QTime::currentTime()); }

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

} // namespace brassmark
