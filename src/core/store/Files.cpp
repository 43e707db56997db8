/*
 * Keeps the store's files on disk: it makes owner-only folders, refuses report paths that would
 * land on the database or its companions, sweeps half-built copies left by programs that have
 * since ended, moves and replaces files with a folder sync after, and locks a database through
 * FileLock. FileLock takes a shared or exclusive flock on a side file beside the database's real
 * path, so every name that reaches one file shares one lock. The code relies on Linux: /proc,
 * renameat2 and flock.
 */
#include "store/Files.h"

#include "store/Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace brassmark {

namespace {

// Reads errno as it stands, so it must be called before any other call can change errno.
QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A new name is only safe on disk once the folder itself is synced.
void syncFolderOf(const QString& path) {
    // When the folder cannot be opened, nothing is synced and no failure is reported.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

// Collects the missing ancestors from the inside out and then creates them outermost first, each
// owner-only; for /a/b/c where only /a exists, it makes /a/b and then /a/b/c. A mkdir that fails
// still counts as done when the folder exists afterwards. Only the default database folder has
// owner-only permissions set when it was already there.
bool makePrivateFolder(const QString& folder) {
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    QStringList missing;
    for (QFileInfo at(folder); !at.exists() && !at.isRoot(); at = QFileInfo(at.absolutePath()))
        missing.prepend(at.absoluteFilePath());
    for (const QString& dir : std::as_const(missing))
        if (!QDir().mkdir(dir, ownerOnly) && !QFileInfo(dir).isDir())
            return false;
    if (!QFileInfo(folder).isDir())
        return false;
    if (QFileInfo(folder) == QFileInfo(QFileInfo(defaultDatabasePath()).absolutePath()))
        return QFile::setPermissions(folder, ownerOnly);
    return true;
}

QString backupsFolderOf(const QString& databasePath) {
    return QDir(QFileInfo(databasePath).absolutePath()).filePath(QStringLiteral("backups"));
}

QString outputFileRefusal(const QString& path, bool replace, const QString& databasePath) {
    const QFileInfo target(path);
    const QString shown = QDir::toNativeSeparators(path);
    // isSymLink also catches a link that leads nowhere, which exists() reports as missing.
    const bool there = target.exists() || target.isSymLink();
    if (!there)
        return {};
    // A path that is free returns empty and may be written; from here on, every refusal is for a
    // path that is already there.
    if (!replace)
        return QStringLiteral("%1: the file already exists; give a new name, or --replace to "
                              "write over it.")
            .arg(shown);
    if (target.isDir())
        return QStringLiteral("%1 is a folder.").arg(shown);
    // Where the bytes would really go, whatever links lead there.
    const QString real = target.canonicalFilePath();
    const auto same = [&real](const QString& other) {
        // A path that cannot be resolved matches nothing.
        return !real.isEmpty() && QFileInfo(other).canonicalFilePath() == real;
    };
    const QString refusal =
        QStringLiteral("%1: that is %2; a report never writes over it.").arg(shown);
    if (!databasePath.isEmpty()) {
        if (same(databasePath))
            return refusal.arg(QStringLiteral("the database"));
        for (const char* side : {"-journal", "-wal", "-shm"})
            if (same(databasePath + QLatin1String(side)))
                return refusal.arg(QStringLiteral("the database's journal"));
        if (same(FileLock::lockPathFor(databasePath)))
            return refusal.arg(QStringLiteral("the database's lock"));
        const QString backups = QFileInfo(backupsFolderOf(databasePath)).canonicalFilePath();
        // The '/' keeps a sibling such as "backups2" from counting as inside the backups folder.
        if (!backups.isEmpty() && real.startsWith(backups + u'/'))
            return refusal.arg(QStringLiteral("a backup of the database"));
    }
    QFile file(real.isEmpty() ? path : real);
    // This catches any SQLite database by the first 16 bytes of its header, not only this store's
    // own.
    if (file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16))
        return refusal.arg(QStringLiteral("a database"));
    return {};
}

// Returns the current time when no process named brassmark or brassmark-cli is found, so the
// caller's cutoff is then "now".
QDateTime oldestRunningProgramStart() {
    QDateTime oldest = QDateTime::currentDateTime();
    const QStringList processes =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        bool number = false;
        pid.toLongLong(&number);
        if (!number)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        if (name != "brassmark" && name != "brassmark-cli")
            continue;
        // A process's folder is made when it starts.
        const QDateTime started = QFileInfo(QStringLiteral("/proc/") + pid).lastModified();
        if (started.isValid() && started < oldest)
            oldest = started;
    }
    return oldest;
}

// Next to the database it matches "." + file name + "." + six letters or digits, with an optional
// "-journal"; for KeySystem.mdb that is ".KeySystem.mdb.a1B2c3". In the backups folder it matches
// any hidden name of that shape ending in .mdb. Only files that are not links and were last
// modified before `before` are removed. The count includes only removals that succeeded.
int removeLeftoverCopies(const QString& databasePath, const QDateTime& before) {
    const QFileInfo database(databasePath);
    const QString building = QRegularExpression::escape(database.fileName());
    const QRegularExpression besideDatabase(
        QStringLiteral("^\\.%1\\.[A-Za-z0-9]{6}(-journal)?$").arg(building));
    static const QRegularExpression inBackups(
        QStringLiteral("^\\..+\\.mdb\\.[A-Za-z0-9]{6}(-journal)?$"));
    int removed = 0;
    const auto sweep = [&](const QString& folder, const QRegularExpression& ours) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& entry : entries)
            if (ours.match(entry.fileName()).hasMatch() && !entry.isSymLink() &&
                entry.lastModified() < before && QFile::remove(entry.absoluteFilePath()))
                ++removed;
    };
    sweep(database.absolutePath(), besideDatabase);
    sweep(backupsFolderOf(databasePath), inBackups);
    return removed;
}

// Returns empty on success. It never writes over `to`: an existing target gives "the file already
// exists".
QString moveIntoPlace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int result =
        ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    // Both renameat2 and link fail with EEXIST when the target exists, so the fallback keeps the
    // no-replace rule.
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename: a hard link is just as atomic.
        result = ::link(source.constData(), target.constData());
        if (result == 0)
            ::unlink(source.constData());
    }
    if (result != 0)
        return errno == EEXIST ? QStringLiteral("the file already exists") : lastError();
    syncFolderOf(to);
    return {};
}

// Unlike moveIntoPlace, rename writes over `to` in one step; returns empty on success.
QString replaceFile(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return lastError();
    syncFolderOf(to);
    return {};
}

// Returns the reason from open or fsync, or empty once the file's data is on disk.
QString syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    const bool synced = ::fsync(fd) == 0;
    const QString reason = synced ? QString() : lastError();
    ::close(fd);
    return reason;
}

// The moved-from lock holds -1, so its destructor closes nothing.
FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
    if (fd_ >= 0)
        ::close(fd_); // closing the only descriptor drops the lock
    fd_ = -1;
}

// For /data/KeySystem.mdb this gives /data/.KeySystem.mdb.lock. A file that does not exist yet is
// placed in its resolved folder; when neither the file nor the folder resolves, the path is used
// as given.
QString FileLock::lockPathFor(const QString& databasePath) {
    // One lock per file, whatever name reaches it: a link to the database, or a path through a
    // linked folder, takes the lock beside the real file.
    QFileInfo info(databasePath);
    if (const QString real = info.canonicalFilePath(); !real.isEmpty())
        info = QFileInfo(real);
    else if (const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
             !folder.isEmpty())
        info = QFileInfo(QDir(folder).filePath(info.fileName()));
    return QDir(info.absolutePath()).filePath(QStringLiteral(".%1.lock").arg(info.fileName()));
}

// Any lock held before is released first, so a failed call leaves the object unlocked. The
// non-blocking flock is tried again every 20 ms until waitMs has passed; a waitMs of 0 tries once.
// `busy` is set true only when another holder caused the failure.
QString FileLock::lock(const QString& databasePath, Mode mode, int waitMs, bool* busy) {
    release();
    if (busy)
        *busy = false;
    const QByteArray path = QFile::encodeName(lockPathFor(databasePath));
    // The side file stays: removing it would let two programs lock two different files.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return lastError();
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd, operation) != 0) {
        // An interrupted call is tried again at once, without the wait check.
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || waited.elapsed() >= waitMs) {
            const bool held = errno == EWOULDBLOCK;
            const QString reason =
                held ? QStringLiteral("it is in use by another program") : lastError();
            ::close(fd);
            if (busy)
                *busy = held;
            return reason;
        }
        QThread::msleep(20);
    }
    fd_ = fd;
    return {};
}

} // namespace brassmark
