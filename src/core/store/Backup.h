#pragma once

#include "store/Errors.h"
#include "store/Files.h"

#include <QDateTime>
#include <QString>

namespace brassmark {

class Clock;
class Database;

// A restore that was refused before anything changed: the file offered is not an intact
// Brassmark database of this or an older version, or a program has the database open.
class RestoreRefused : public Error {
public:
    using Error::Error;
};

// How long a backup waits for a program that is writing to the database before it gives up.
inline constexpr int kBackupWaitMs = 30000;
inline constexpr int kDailyBackupsKept = 7;

// Writes a consistent copy of the open database to `target`, a file that must not exist yet,
// while other programs may go on using the database: SQLite's online backup copies every page
// under one read lock (waiting up to `waitMs` while another program commits), so the copy holds
// each transaction whole or not at all. The copy is built in a hidden file beside `target`
// (readable by its owner only), synced, checked like a file being opened (intact, ours, the same
// schema version as the database), and only then given its name. Missing folders are made
// private. Throws DatabaseError "<target>: cannot write the backup: <reason>".
void backupDatabase(const Database& db, const QString& target, int waitMs = kBackupWaitMs);

// The copy kept before the schema is upgraded from `fromVersion`: backups/<name>-v<N>-<time>.mdb.
// Returns its path; throws DatabaseError.
QString keepCopyBeforeUpgrade(const Database& db, int fromVersion);

// The daily backup, made at the first start of a day: when backups/ has no copy for the clock's
// day, writes backups/<name>-<yyyy-MM-dd>.mdb and removes the oldest daily copies beyond `keep`.
// Returns the file written, or an empty string when today's copy was already there, or when the
// database is on a server (the server's administrator keeps its backups). Throws DatabaseError.
QString dailyBackup(const Database& db, const Clock& clock, int keep = kDailyBackupsKept);

// Puts the backup at `backupPath` in place of the database file at `databasePath` (the real file,
// when the path is a link to it). The backup
// is checked first (intact, ours, not newer than this program); the lock beside the database is
// taken without waiting, so no program may have it open. The current file is kept beside it as
// <name>-replaced-<yyyy-MM-dd-hhmmss>.mdb (with its journal, if it has one), and the backup is
// copied to a hidden file in the same folder, synced, and renamed over the database in one step.
// Returns the path of the kept file (empty when there was no database file). Throws
// RestoreRefused when nothing was changed for a reason the user can mend, DatabaseError when
// the copy cannot be written.
QString restoreDatabase(const QString& databasePath, const QString& backupPath,
                        const QDateTime& now, int waitMs = kBackupWaitMs);

} // namespace brassmark
