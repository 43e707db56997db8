#pragma once

#include "store/DataVersion.h"

#include <QObject>
#include <QTimer>

namespace brassmark {

class Database;

// Tells an open window that another program has committed a change to the database, so that it
// can show the current records without waiting for the user's next store. A server tells its
// listeners at every commit (LISTEN/NOTIFY); a file is asked for its data_version every second,
// which costs no reading. Either way the signal is only a hint: a window still checks the
// database inside each write (DataVersion) before it writes from what it shows. Nothing is
// signalled for this program's own writes, nor while a transaction is open on the connection.
// A server connection that was lost is made again when the watcher next looks (every second),
// and listened on again; what changed meanwhile is signalled as one change.
class ChangeWatcher final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;

    // The database must outlive the watcher.
    explicit ChangeWatcher(const Database& db, QObject* parent = nullptr);
    ~ChangeWatcher() override;

    // Whether the server's notifications are listened to (false for a file).
    bool listening() const { return listening_; }

Q_SIGNALS:
    void changedElsewhere();

private:
    void check();
    // On a server: connects again when the connection was lost, and listens again after any
    // new connection (the listening ends with the connection it was made on).
    void keepListening();
    void listen();

    const Database& db_;
    DataVersion seen_;
    QTimer poll_;
    bool listening_ = false;
    int connection_ = 0;     // the connection listened on (Database::reconnects)
    QString connectionName_; // a server's connection, kept for the end of the listening
    QString channel_;
};

} // namespace brassmark
