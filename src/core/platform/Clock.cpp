/*
 * Builds the default Clock::now from today and the seconds since midnight, and gives the system
 * clock a now without milliseconds, so times match to the second.
 */
#include "platform/Clock.h"

#include <QDateTime>
#include <QTime>

namespace brassmark {

Clock::~Clock() = default;

QDateTime Clock::now() const {
    // For example, 3661 seconds gives 01:01:01 on today's date.
    return QDateTime(today(), QTime(0, 0).addSecs(secondsSinceMidnight()));
}

QDate SystemClock::today() const { return QDate::currentDate(); }

int SystemClock::secondsSinceMidnight() const { return QTime(0, 0).secsTo(QTime::currentTime()); }

QDateTime SystemClock::now() const {
    const QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

} // namespace brassmark
