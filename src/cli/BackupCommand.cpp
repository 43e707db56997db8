#include "cli/Command.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "tracking/KeyLedger.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <optional>

// backup and restore work on the database file as a whole. They need no log-on: whoever may run
// them may read and write the file itself (it is readable by its owner only), and a restore must
// work when the current file cannot be opened at all.
namespace brassmark::cli {

int commandBackup(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption to = valueOption("to", "The new file the copy is written to.", "FILE");
    parser.addOption(to);
    if (!parseCommand(
            parser, context,
            QStringLiteral("Writes a consistent copy of the database to FILE, which must not "
                           "exist yet, while Brassmark may be running (SQLite's online backup: "
                           "the copy holds every change whole or not at all). The copy is checked "
                           "(intact, a Brassmark database, the same schema version) before it is "
                           "given its name, and is readable by its owner only. No log-on is "
                           "needed.")))
        return Ok;
    const QString target = requiredValue(parser, to, context);
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
        throw Refusal{QStringLiteral("%1: the file already exists; a backup is only written to a "
                                     "new file.")
                          .arg(QDir::toNativeSeparators(target))};
    // A backup only reads: an older file is copied as it is, never upgraded first.
    OpenOptions asItIs;
    asItIs.olderSchema = OlderSchema::Keep;
    Database db = openTheDatabase(context.databasePath, asItIs);
    backupDatabase(db, target);
    context.out << "Backed up " << QDir::toNativeSeparators(db.path()) << " to "
                << QDir::toNativeSeparators(target) << "\n";
    return Ok;
}

int commandRestore(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption from = valueOption("from", "The backup to put in place.", "FILE");
    parser.addOption(from);
    if (!parseCommand(
            parser, context,
            QStringLiteral(
                "Puts a backup in place of the database. FILE must be an intact Brassmark "
                "database of this or an older version (an older one is upgraded when it is next "
                "opened). The current file is kept beside it as "
                "<name>-replaced-<date>-<time>.mdb, and the backup is copied beside the database "
                "and renamed over it in one step. Refused (exit code 1, nothing changed) while "
                "Brassmark or another brassmark-cli command has the database open. Needs a "
                "log-on with the permission to manage program users, against the current "
                "database, or against the backup when the current file cannot be opened. The "
                "ledger of every key system then records the restore.")))
        return Ok;
    const QString backup = requiredValue(parser, from, context);
    // Putting a whole database back takes the right to manage its accounts: checked against
    // the database in place, or against the backup's accounts when that one cannot be opened.
    // Both are opened as they are and closed again before the file is replaced.
    Account account;
    {
        OpenOptions asItIs;
        asItIs.olderSchema = OlderSchema::Keep;
        std::optional<Database> accounts;
        try {
            accounts.emplace(openTheDatabase(context.databasePath, asItIs));
        } catch (const DatabaseError&) {
            try {
                accounts.emplace(openTheDatabase(backup, asItIs));
            } catch (const DatabaseError& error) {
                throw Refusal{QStringLiteral("Nothing was restored: neither the database nor "
                                             "the backup can be opened to log on (%1).")
                                  .arg(error.message())};
            }
        }
        account = context.logOn(*accounts);
        requireRight(account, Action::RestoreBackup);
    }
    const QString kept =
        restoreDatabase(context.databasePath, backup, QDateTime::currentDateTime());
    context.out << "Restored " << QDir::toNativeSeparators(backup) << " to "
                << QDir::toNativeSeparators(context.databasePath) << "\n";
    if (!kept.isEmpty())
        context.out << "The file it replaced is kept as " << QDir::toNativeSeparators(kept) << "\n";
    // The restored ledger ends on the backup's day: it says so, and where the rest is kept.
    const QString detail =
        QStringLiteral("restored from the backup of %1 (%2)%3")
            .arg(QFileInfo(backup).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                 QFileInfo(backup).fileName(),
                 kept.isEmpty() ? QString()
                                : QStringLiteral("; the replaced file is kept as %1")
                                      .arg(QDir::toNativeSeparators(kept)));
    try {
        recordRestore(context.openDatabase(), {account.userName, systemClock(), {}}, detail);
    } catch (const Error& error) {
        context.err << "The restore could not be recorded in the key ledger: " << error.message()
                    << "\n";
        return DatabaseFailure;
    }
    return Ok;
}

} // namespace brassmark::cli
