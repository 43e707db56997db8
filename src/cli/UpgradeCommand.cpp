#include "cli/Command.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/Upgrade.h"

// upgrade is the one command that changes the schema of a database on a server: the program and
// every other command refuse a server database of an older version, so that no workstation
// changes it under the others. It changes every table, so it needs the right that can grant
// every other one (AddEditProgramUsers), as accounts does.
namespace brassmark::cli {

int commandUpgrade(const Context& context) {
    QCommandLineParser parser;
    if (!parseCommand(
            parser, context,
            QStringLiteral(
                "Upgrades the database (a file, or a database on a PostgreSQL server) to this "
                "program's schema version, in one transaction under the writers' lock (waiting "
                "up to a minute for the writers before it): it is upgraded whole or left as it "
                "was, and two workstations never upgrade it at once. A file's copy as it was is "
                "kept in the backups folder beside it first. A database of this version is left "
                "as it is; one written by a newer version is refused (exit code 3). The program "
                "opens a server database of an older version only after this command has "
                "upgraded it, run once from one workstation; a file is upgraded by any open. "
                "Needs AddEditProgramUsers.")))
        return Ok;
    OpenOptions asItIs;
    asItIs.olderSchema = OlderSchema::Keep;
    // Another upgrade may hold the writers' lock for as long as its steps take on a large
    // database: this one waits for it, and then finds nothing to do, rather than fail.
    asItIs.busyTimeoutMs = 60000;
    const Database db = openTheDatabase(context.databasePath, asItIs);
    const Account account = context.logOn(db);
    requireRight(account, Action::UpgradeDatabase);
    const int from = upgradeTheDatabase(db);
    if (from == kSchemaVersion)
        context.out << db.location().shown() << " is at schema version " << kSchemaVersion
                    << " already; nothing was changed.\n";
    else
        context.out << "Upgraded " << db.location().shown() << " from schema version " << from
                    << " to " << kSchemaVersion << "\n";
    return Ok;
}

} // namespace brassmark::cli
