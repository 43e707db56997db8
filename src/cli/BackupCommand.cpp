#include "cli/Command.h"
#include "store/Backup.h"
#include "store/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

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
    Database db = context.openDatabase();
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
                "Brassmark or another brassmark-cli command has the database open. No log-on "
                "is needed.")))
        return Ok;
    const QString backup = requiredValue(parser, from, context);
    const QString kept =
        restoreDatabase(context.databasePath, backup, QDateTime::currentDateTime());
    context.out << "Restored " << QDir::toNativeSeparators(backup) << " to "
                << QDir::toNativeSeparators(context.databasePath) << "\n";
    if (!kept.isEmpty())
        context.out << "The file it replaced is kept as " << QDir::toNativeSeparators(kept) << "\n";
    return Ok;
}

} // namespace brassmark::cli
