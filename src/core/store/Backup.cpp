#include "store/Backup.h"

#include "platform/Clock.h"
#include "store/Database.h"
#include "store/Files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QThread>
#include <sqlite3.h>
#include <unistd.h>

namespace brassmark {

namespace {

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString stayedBusy(int waitMs) {
    return QStringLiteral("another program kept the database busy for %1 seconds")
        .arg(waitMs / 1000.0);
}

// Copies every page of the database behind `source` into the empty file `target` in one backup
// step, which holds a read lock on the source for the whole copy. A program committing to the
// source meanwhile makes the step busy: it is tried again until `waitMs` have passed. Returns the
// reason on failure.
QString copyPages(sqlite3* source, const QString& target, int waitMs) {
    sqlite3* destination = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(target).constData(), &destination,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    const auto closing = qScopeGuard([&] { sqlite3_close(destination); });
    if (opened != SQLITE_OK)
        return QString::fromUtf8(destination ? sqlite3_errmsg(destination)
                                             : sqlite3_errstr(opened));
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup)
        return QString::fromUtf8(sqlite3_errmsg(destination));
    QElapsedTimer waited;
    waited.start();
    int step = SQLITE_OK;
    for (;;) {
        step = sqlite3_backup_step(backup, -1);
        if (step == SQLITE_DONE)
            break;
        const bool busy = step == SQLITE_BUSY || step == SQLITE_LOCKED;
        if (step != SQLITE_OK && (!busy || waited.elapsed() >= waitMs))
            break;
        QThread::msleep(50);
    }
    const int finished = sqlite3_backup_finish(backup);
    if (step == SQLITE_BUSY || step == SQLITE_LOCKED)
        return stayedBusy(waitMs);
    if (step != SQLITE_DONE || finished != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(destination));
    return {};
}

// The schema version of the database behind `source`, waiting like a copy for a program that is
// committing; -1 with the reason when it cannot be read.
int versionOf(sqlite3* source, int waitMs, QString& reason) {
    QElapsedTimer waited;
    waited.start();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(source, "PRAGMA user_version", -1, &statement, nullptr) != SQLITE_OK) {
        reason = QString::fromUtf8(sqlite3_errmsg(source));
        return -1;
    }
    const auto finalizing = qScopeGuard([&] { sqlite3_finalize(statement); });
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW)
            return sqlite3_column_int(statement, 0);
        const bool busy = step == SQLITE_BUSY || step == SQLITE_LOCKED;
        if (!busy || waited.elapsed() >= waitMs) {
            reason = busy ? stayedBusy(waitMs) : QString::fromUtf8(sqlite3_errmsg(source));
            return -1;
        }
        sqlite3_reset(statement);
        QThread::msleep(50);
    }
}

// A hidden file beside `target` that a copy is built in, readable by its owner only. It removes
// itself unless given away.
class BuildingFile {
public:
    explicit BuildingFile(const QString& target)
        : file_(QDir(QFileInfo(target).absolutePath())
                    .filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(target).fileName()))) {}
    ~BuildingFile() {
        if (!kept_)
            QFile::remove(file_.fileName() + QStringLiteral("-journal"));
    }
    QString create() {
        if (!file_.open())
            return file_.errorString();
        file_.close();
        return {};
    }
    QString path() const { return file_.fileName(); }
    void keep() {
        file_.setAutoRemove(false); // its name is free again and may be someone else's now
        kept_ = true;
    }

private:
    QTemporaryFile file_;
    bool kept_ = false;
};

// Builds a checked copy of `source` in a hidden file beside `target`; returns the reason on
// failure. `version`: the schema version the copy must carry (0: any this program can open).
QString buildCopy(sqlite3* source, BuildingFile& building, int version, int waitMs) {
    if (QString failed = building.create(); !failed.isEmpty())
        return failed;
    if (QString failed = copyPages(source, building.path(), waitMs); !failed.isEmpty())
        return failed;
    if (QString failed = syncFile(building.path()); !failed.isEmpty())
        return failed;
    try {
        const int copied =
            inspectDatabaseFile(building.path(), QStringLiteral("the copy is not sound"));
        if (version != 0 && copied != version)
            return QStringLiteral("the copy has schema version %1, not %2")
                .arg(copied)
                .arg(version);
    } catch (const DatabaseError& error) {
        return error.message();
    }
    return {};
}

// Makes `folder` and its missing parents readable by their owner only; the program's own
// backups folder is made so even when it exists.
bool makeBackupsFolder(const QString& folder) {
    return makePrivateFolder(folder) && QFile::setPermissions(folder, kOwnerOnly);
}

QString stemOf(const QString& databasePath) { return QFileInfo(databasePath).completeBaseName(); }

// `wanted`, or wanted with -2, -3... before its extension when a file of that name exists.
QString freeName(const QString& wanted) {
    const QFileInfo info(wanted);
    QString name = wanted;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = QDir(info.absolutePath())
                   .filePath(QStringLiteral("%1-%2.%3")
                                 .arg(info.completeBaseName())
                                 .arg(n)
                                 .arg(info.suffix()));
    return name;
}

} // namespace

void backupDatabase(const Database& db, const QString& target, int waitMs) {
    auto refuse = [&](const QString& reason) {
        throw DatabaseError(
            QStringLiteral("%1: cannot write the backup: %2").arg(shown(target), reason));
    };
    // A server's database is copied by the server's own tools, which see every transaction.
    if (db.location().isServer())
        refuse(QStringLiteral("%1 is on a server: back it up with the server's own tools "
                              "(pg_dump)")
                   .arg(db.location().shown()));
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink())
        refuse(QStringLiteral("the file already exists"));
    if (!makePrivateFolder(info.absolutePath()))
        refuse(QStringLiteral("the folder cannot be created"));
    // The copy reads through a connection of its own, so that it works inside a write
    // transaction of the program's (an upgrade keeps its copy there, before any change) and sees
    // only what is committed. The version and the pages are read in one read transaction: the
    // copy is one moment of the database. Taking its lock is where a program that is committing
    // is waited for.
    sqlite3* source = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(db.path()).constData(), &source,
                                       SQLITE_OPEN_READONLY, nullptr);
    const auto closing = qScopeGuard([&] { sqlite3_close(source); });
    if (opened != SQLITE_OK ||
        sqlite3_exec(source, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        refuse(QString::fromUtf8(source ? sqlite3_errmsg(source) : sqlite3_errstr(opened)));
    const auto ending =
        qScopeGuard([&] { sqlite3_exec(source, "ROLLBACK", nullptr, nullptr, nullptr); });
    QString unreadable;
    const int version = versionOf(source, waitMs, unreadable);
    if (version < 0)
        refuse(unreadable);
    BuildingFile building(target);
    if (QString failed = buildCopy(source, building, version, waitMs); !failed.isEmpty())
        refuse(failed);
    if (QString failed = moveIntoPlace(building.path(), target); !failed.isEmpty())
        refuse(failed);
    building.keep();
}

QString keepCopyBeforeUpgrade(const Database& db, int fromVersion) {
    const QString folder = backupsFolderOf(db.path());
    const QString target = freeName(QDir(folder).filePath(
        QStringLiteral("%1-v%2-%3.mdb")
            .arg(stemOf(db.path()))
            .arg(fromVersion)
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")))));
    if (!makeBackupsFolder(folder))
        db.fail(QStringLiteral("cannot keep a copy before the upgrade"),
                QStringLiteral("%1 cannot be created").arg(shown(folder)));
    backupDatabase(db, target);
    return target;
}

QString dailyBackup(const Database& db, const Clock& clock, int keep) {
    if (db.location().isServer())
        return {}; // the server's administrator keeps its backups
    const QString folder = backupsFolderOf(db.path());
    const QString stem = stemOf(db.path());
    const QString target =
        QDir(folder).filePath(QStringLiteral("%1-%2.mdb")
                                  .arg(stem, clock.today().toString(QStringLiteral("yyyy-MM-dd"))));
    if (QFileInfo::exists(target))
        return {};
    if (!makeBackupsFolder(folder))
        throw DatabaseError(
            QStringLiteral("%1: cannot write the backup: the folder cannot be created")
                .arg(shown(folder)));
    backupDatabase(db, target);

    // The newest `keep` daily copies stay; the dates in their names sort as the days do.
    const QRegularExpression daily(
        QStringLiteral("^%1-\\d{4}-\\d{2}-\\d{2}\\.mdb$").arg(QRegularExpression::escape(stem)));
    QStringList copies = QDir(folder).entryList(QDir::Files, QDir::Name).filter(daily);
    while (copies.size() > keep)
        QFile::remove(QDir(folder).filePath(copies.takeFirst()));
    return target;
}

QString restoreDatabase(const QString& givenPath, const QString& backupPath, const QDateTime& now,
                        int waitMs) {
    // Reached by a link, the database is its real file: that file is replaced and kept, not the
    // link, and its lock is the one every program takes.
    const QString real = QFileInfo(givenPath).canonicalFilePath();
    const QString databasePath = real.isEmpty() ? givenPath : real;
    const QFileInfo current(databasePath);
    const QFileInfo offered(backupPath);
    auto refuse = [&](const QString& reason) {
        throw RestoreRefused(
            QStringLiteral("%1: nothing was restored: %2").arg(shown(databasePath), reason));
    };
    if (offered.exists() && current.exists() &&
        offered.canonicalFilePath() == current.canonicalFilePath())
        refuse(QStringLiteral("the backup is the database file itself"));
    try {
        inspectDatabaseFile(backupPath,
                            QStringLiteral("cannot be restored: it is not an intact Brassmark "
                                           "database of this or an older version"));
    } catch (const DatabaseError& error) {
        throw RestoreRefused(error.message());
    }
    const QString folder = current.absolutePath();
    if (!makePrivateFolder(folder))
        refuse(QStringLiteral("the folder %1 cannot be created").arg(shown(folder)));

    // No program may have the database open while its file is replaced; one that starts now
    // waits for the lock and then opens the restored file.
    FileLock lock;
    bool busy = false;
    if (QString failed = lock.lock(databasePath, FileLock::Mode::Exclusive, 0, &busy);
        !failed.isEmpty())
        refuse(busy ? QStringLiteral("Brassmark has the database open; close the program (and "
                                     "any brassmark-cli command) first")
                    : QStringLiteral("the lock beside it cannot be taken (%1)").arg(failed));

    auto fail = [&](const QString& reason) {
        throw DatabaseError(
            QStringLiteral("%1: cannot restore the backup: %2").arg(shown(databasePath), reason));
    };
    sqlite3* source = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(backupPath).constData(), &source,
                                       SQLITE_OPEN_READONLY, nullptr);
    const auto closing = qScopeGuard([&] { sqlite3_close(source); });
    if (opened != SQLITE_OK)
        fail(QString::fromUtf8(source ? sqlite3_errmsg(source) : sqlite3_errstr(opened)));
    BuildingFile building(databasePath);
    if (QString failed = buildCopy(source, building, 0, waitMs); !failed.isEmpty())
        fail(failed);

    // The current file keeps its data under a dated name: a second name for the same file, so
    // the database name is never missing. A journal left by a program that stopped half-way
    // belongs to that file and goes with it.
    QString keptAs;
    if (current.exists()) {
        keptAs = freeName(QDir(folder).filePath(
            QStringLiteral("%1-replaced-%2.mdb")
                .arg(stemOf(databasePath), now.toString(QStringLiteral("yyyy-MM-dd-HHmmss")))));
        const QByteArray from = QFile::encodeName(databasePath);
        if (::link(from.constData(), QFile::encodeName(keptAs).constData()) != 0 &&
            !QFile::copy(databasePath, keptAs))
            fail(QStringLiteral("the current file cannot be kept as %1").arg(shown(keptAs)));
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            const QString side = databasePath + QLatin1String(suffix);
            if (QFileInfo::exists(side) &&
                !replaceFile(side, keptAs + QLatin1String(suffix)).isEmpty())
                fail(QStringLiteral("%1 cannot be moved aside").arg(shown(side)));
        }
    }
    if (QString failed = replaceFile(building.path(), databasePath); !failed.isEmpty())
        fail(failed);
    building.keep();
    return keptAs;
}

} // namespace brassmark
