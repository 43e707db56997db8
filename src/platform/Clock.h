#pragma once

#include <QDate>

namespace brassmark {

// The time of day as the program sees it: today's date for reports and the seconds since
// midnight that seed the random master. Tests give a fixed clock.
class Clock {
public:
    virtual ~Clock();
    virtual QDate today() const = 0;
    virtual int secondsSinceMidnight() const = 0;
};

// The local wall clock.
class SystemClock final : public Clock {
public:
    QDate today() const override;
    int secondsSinceMidnight() const override;
};

// The program's one wall clock.
Clock& systemClock();

} // namespace brassmark
