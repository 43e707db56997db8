#include "store/ChangeWatcher.h"

#include "store/Database.h"
#include "store/Errors.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTimer>

namespace brassmark {

namespace {

// The watchers listening on each connection: several windows may watch one database, and the
// listening (a property of the connection) ends only with the last of them.
QHash<QString, int>& watchersOf() {
    static QHash<QString, int> watchers;
    return watchers;
}

} // namespace

ChangeWatcher::ChangeWatcher(const Database& db, QObject* parent)
    : QObject(parent), db_(db), seen_(db) {
    poll_.setInterval(kPollMs);
    QSqlDriver* driver = db.connection().driver();
    if (!db.dialect().changesChannel().isEmpty() && driver &&
        driver->hasFeature(QSqlDriver::EventNotifications)) {
        connect(driver, &QSqlDriver::notification, this,
                [this](const QString& name, QSqlDriver::NotificationSource source) {
                    if (name == db_.dialect().changesChannel() && source != QSqlDriver::SelfSource)
                        check();
                });
        connectionName_ = db_.connectionName();
        channel_ = db_.dialect().changesChannel();
        ++watchersOf()[connectionName_];
        listen();
        connect(&poll_, &QTimer::timeout, this, &ChangeWatcher::keepListening);
    } else {
        connect(&poll_, &QTimer::timeout, this, &ChangeWatcher::check);
    }
    poll_.start();
}

void ChangeWatcher::listen() {
    // A statement first: it connects again when the connection is known to be lost, and finds
    // out when it is lost unnoticed (without listening nobody reads the connection meanwhile);
    // then the next one connects again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            db_.exec(QStringLiteral("SELECT 1"));
        } catch (const DatabaseError&) {
            listening_ = false;
            continue;
        }
        connection_ = db_.reconnects();
        QSqlDriver* driver = db_.connection().driver();
        const QString channel = db_.dialect().changesChannel();
        listening_ = driver->subscribedToNotifications().contains(channel) ||
                     driver->subscribeToNotification(channel);
        if (listening_ || !db_.connectionLost())
            return;
    }
}

void ChangeWatcher::keepListening() {
    if (db_.inTransaction())
        return;
    if (db_.connectionLost() || db_.reconnects() != connection_) {
        const int before = connection_;
        listen();
        if (connection_ != before)
            check(); // what was written while nobody listened
    } else if (!listening_) {
        check(); // the server would not take the listening: asked as a file is
    }
}

ChangeWatcher::~ChangeWatcher() {
    // The database may be closed already (a window is deleted after the program let go of the
    // database): only the connection's name is used, and its connection if it is still there.
    const auto counted = watchersOf().find(connectionName_);
    if (counted == watchersOf().end() || --*counted > 0)
        return; // not a server's, or another window still listens
    watchersOf().erase(counted);
    if (!QSqlDatabase::contains(connectionName_))
        return;
    const QSqlDatabase connection = QSqlDatabase::database(connectionName_, false);
    if (QSqlDriver* driver = connection.driver(); driver && driver->isOpen())
        driver->unsubscribeFromNotification(channel_);
}

void ChangeWatcher::check() {
    // Inside a transaction the program is at work on the rows itself; the next check (or the
    // work's own check before it writes) sees the change.
    if (db_.inTransaction()) {
        if (listening_) // no poll asks a server: look again shortly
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
