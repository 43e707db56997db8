#pragma once

#include <QDate>
#include <QDateTime>

namespace brassmark {

// The time of day as the program sees it: today's date for reports, the seconds since midnight
// that seed the random master and the local date and time that stamp recorded events. Tests
// give a fixed clock.
class Clock {
public:
    virtual ~Clock();
    virtual QDate today() const = 0;
    virtual int secondsSinceMidnight() const = 0;
    // The local date and time to the second; by default today at the seconds since midnight.
    virtual QDateTime now() const;
};

// The local wall clock.
class SystemClock final : public Clock {
public:
    QDate today() const override;
    int secondsSinceMidnight() const override;
    QDateTime now() const override;
};

// The program's one wall clock.
Clock& systemClock();

} // namespace brassmark
