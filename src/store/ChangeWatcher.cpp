#include "store/ChangeWatcher.h"

#include "store/Database.h"
#include "store/Errors.h"

#include <QSqlDriver>
#include <QTimer>

namespace brassmark {

ChangeWatcher::ChangeWatcher(const Database& db, QObject* parent)
    : QObject(parent), db_(db), seen_(db) {
    const QString channel = db.dialect().changesChannel();
    QSqlDriver* driver = db.connection().driver();
    if (!channel.isEmpty() && driver && driver->hasFeature(QSqlDriver::EventNotifications) &&
        driver->subscribeToNotification(channel)) {
        listening_ = true;
        connect(driver, &QSqlDriver::notification, this,
                [this, channel](const QString& name, QSqlDriver::NotificationSource source) {
                    if (name == channel && source != QSqlDriver::SelfSource)
                        check();
                });
        return;
    }
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &ChangeWatcher::check);
    poll_.start();
}

ChangeWatcher::~ChangeWatcher() {
    if (!listening_)
        return;
    if (QSqlDriver* driver = db_.connection().driver(); driver && driver->isOpen())
        driver->unsubscribeFromNotification(db_.dialect().changesChannel());
}

void ChangeWatcher::check() {
    // Inside a transaction the program is at work on the rows itself; the next check (or the
    // work's own check before it writes) sees the change.
    if (db_.inTransaction()) {
        if (listening_) // no poll comes by on a server: look again shortly
            QTimer::singleShot(kPollMs, this, &ChangeWatcher::check);
        return;
    }
    try {
        if (!seen_.changed())
            return;
        seen_.note();
    } catch (const DatabaseError&) {
        return; // a database that cannot be asked now says why at the next read or write
    }
    Q_EMIT changedElsewhere();
}

} // namespace brassmark
