/*
 * Implements the copy command. It reads --from and --to and refuses a file target that already
 * exists. It then opens the source with older schemas refused and hands it to copyDatabase. The
 * rows of the copied tables are summed into one summary line on standard output.
 */
#include "cli/Command.h"
#include "store/Database.h"
#include "store/DatabaseCopy.h"
#include "store/Location.h"

#include <QFileInfo>

// copy moves a whole database between a file and a server. Like backup it needs no log-on:
// whoever can read the source can read every row of it already.
namespace brassmark::cli {

int commandCopy(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption from =
        valueOption("from", "The database to copy: a file, or a server's address.", "SOURCE");
    const QCommandLineOption to = valueOption(
        "to", "Where the copy goes: a new file, or an empty database on a server.", "TARGET");
    parser.addOptions({from, to});
    if (!parseCommand(
            parser, context,
            QStringLiteral(
                "Copies every row of every table of a Brassmark database to another place: "
                "from a file to a database on a PostgreSQL server, or back (also file to file, "
                "server to server). SOURCE and TARGET are each a file or an address "
                "postgresql://USER@HOST:PORT/DBNAME; a password comes from PGPASSWORD or "
                "~/.pgpass, never from the address. SOURCE must be a Brassmark database of this "
                "program's schema version; it is only read. TARGET must be a file that does not "
                "exist yet, or a server database that holds no table (as init needs); it gets "
                "the same schema, the source's accounts, and every row with its row number and "
                "its stored bytes, in one transaction: a copy that fails leaves no file and no "
                "table. No log-on is needed.")))
        return Ok;
    const QString source = requiredValue(parser, from, context);
    const QString target = requiredValue(parser, to, context);
    const Location where = Location::parse(target);
    // The target is checked before the source is opened, so nothing is read for a copy that would
    // be refused. A dangling symbolic link counts as existing even though QFileInfo::exists
    // follows the link and reports it absent.
    if (!where.isServer() && (QFileInfo(target).exists() || QFileInfo(target).isSymLink()))
        throw Refusal{QStringLiteral("%1: the file already exists; a copy is only written to a new "
                                     "file, or to an empty database on a server. It is left as it "
                                     "is.")
                          .arg(where.shown())};
    OpenOptions onlyRead;
    // Refuse makes a source of an older schema version fail to open instead of being accepted,
    // because the source is only read.
    onlyRead.olderSchema = OlderSchema::Refuse;
    const Database db = openTheDatabase(source, onlyRead);
    // qint64 keeps the sum of the tables' row counts from overflowing an int.
    qint64 rows = 0;
    const std::vector<CopiedTable> tables = copyDatabase(db, target);
    for (const CopiedTable& table : tables)
        rows += table.rows;
    // "row" is singular only when the total is exactly 1; for example, tables of 10 and 5 rows
    // print "15 rows in 2 tables".
    context.out << "Copied " << db.location().shown() << " to " << where.shown() << ": " << rows
                << (rows == 1 ? " row" : " rows") << " in " << tables.size() << " tables\n";
    return Ok;
}

} // namespace brassmark::cli
