/*
 * Runs the export and import commands, which move a key system's keys, doors, key users or issued
 * units between the database and CSV. Each command declares its options and positional arguments,
 * lets parseCommand handle them, and turns the first argument into a Schedule through
 * scheduleArgument. It then opens the database, logs on and checks the system before doing any
 * work. Export writes the schedule, limited by the account's permissions, to the context's output.
 * Import checks the file before the database is touched, stores the rows or only counts them on a
 * dry run, and reports the counts. Both turn CSV and import errors into one refusal that names the
 * file.
 */
#include "cli/Command.h"
#include "platform/Clock.h"
#include "store/Csv.h"
#include "tracking/Schedules.h"

#include <QFile>

namespace brassmark::cli {

namespace {

// Shared by both commands' help and by scheduleArgument's refusal, so every place lists the same
// accepted names.
const char* const kWhat = "keys, doors, users or units";

// The columns of each schedule (the header row) with an example line, in the order a new
// system's schedules are imported: doors and units name keys, units name key users.
const char* const kColumns =
    "The files (UTF-8, the header row first), each with an example line:\n"
    "  keys   PageNumber,Position,Label,Department,Description,Cuts\n"
    "         1,0,OFFICE-1,SALES,Front office,\n"
    "  users  Lastname,Firstname,Department\n"
    "         Lee,Al,SALES\n"
    "  doors  DoorLabel,DoorLocation,DoorDescription,KeyLabel\n"
    "         D101,First floor,Store room,OFFICE-1\n"
    "  units  KeyID,UnitID,Holder\n"
    "         OFFICE-1,7,Lee Al - SALES\n"
    "The Cuts column of keys may be left out (and is, for accounts that may not read cuts).\n"
    "A unit's Holder is the key user as the key users window lists them, \"Lastname\n"
    "Firstname - Department\", or \"Lastname Firstname\" alone when that names one key user\n"
    "(without regard to case); empty for a unit nobody holds.";

// Called only after parseCommand has accepted the command. An unknown name is refused as a usage
// error that quotes the name as typed.
Schedule scheduleArgument(const QCommandLineParser& parser) {
    const QString name = parser.positionalArguments().first();
    const std::optional<Schedule> schedule = scheduleNamed(name);
    if (!schedule)
        throw Refusal{QStringLiteral("Export and import take %1, not \"%2\".")
                          .arg(QLatin1String(kWhat), name),
                      Usage};
    return *schedule;
}

} // namespace

int commandExport(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption systemOption = valueOption("system", "Number of the key system.", "N");
    parser.addOption(systemOption);
    parser.addPositionalArgument(QStringLiteral("what"), QString::fromLatin1(kWhat));
    // When parseCommand returns false the command ends with Ok before the database is opened.
    if (!parseCommand(parser, context,
                      QStringLiteral("Writes the labelled keys, the doors, the key users or the "
                                     "issued units of a system as CSV.\n") +
                          QLatin1String(kColumns),
                      1))
        return Ok;
    // The schedule name and the system number are checked before the database is opened, so a
    // wrong argument is refused without a log-on.
    const Schedule schedule = scheduleArgument(parser);
    const int system = systemNumber(parser, systemOption);
    Database db = context.openDatabase();
    const Account account = context.logOn(db);
    requireSystem(db, system);
    // The account's permissions go to exportSchedule, which the help says leaves out the Cuts
    // column for an account that may not read cuts.
    context.out << exportSchedule(db, system, schedule, account.permissions);
    return Ok;
}

int commandImport(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption systemOption = valueOption("system", "Number of the key system.", "N");
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Check the file and say what would change; "
                                                   "store nothing."));
    parser.addOptions({systemOption, dryRun});
    parser.addPositionalArgument(QStringLiteral("what"), QString::fromLatin1(kWhat));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The CSV file to read."));
    if (!parseCommand(parser, context,
                      QStringLiteral("Reads keys, doors, key users or issued units of a system "
                                     "from a CSV file with the columns export writes. Every row "
                                     "follows the rules of the window that edits it; one bad "
                                     "row refuses the whole file, and nothing is stored.\n") +
                          QLatin1String(kColumns),
                      2))
        return Ok;
    const Schedule schedule = scheduleArgument(parser);
    const int system = systemNumber(parser, systemOption);
    // The second positional argument, after the schedule name.
    const QString path = parser.positionalArguments().at(1);

    // The file is read and checked whole before the database is opened, so that a faulty file
    // is refused before the log-on and without the write lock. The rows of a file of ordinary
    // size are kept and imported as they were checked; a longer file is read again as a stream
    // and imported row by row (and checked again: it may have changed in between).
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Refusal{QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString())};
    const auto refused = [&](const QString& message) {
        return Refusal{QStringLiteral("%1: %2; nothing was imported.").arg(path, message)};
    };
    // When readScheduleFile returns no value, the streaming importSchedule below is used. Both of
    // its error types become the same refusal that names the file.
    std::optional<CheckedSchedule> kept;
    try {
        kept = readScheduleFile(schedule, file);
    } catch (const CsvError& error) {
        throw refused(error.message());
    } catch (const ImportRefusal& refusal) {
        throw refused(refusal.message());
    }
    // The checking pass has already read the file, so only the streaming path needs to rewind it.
    // A failed seek is refused as an unreadable file.
    if (!kept && !file.seek(0))
        throw Refusal{QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString())};

    Database db = context.openDatabase();
    const Account account = context.logOn(db);
    requireSystem(db, system);
    // The logged-on user's name and the clock reading go with the import; the last field keeps its
    // default.
    const LedgerStamp by{account.userName, systemClock(), {}};
    ImportSummary summary;
    try {
        // The dry-run flag goes to both importSchedule overloads, which still return counts, so
        // the message below can say what would change.
        summary =
            kept ? importSchedule(db, system, *kept, account.permissions, parser.isSet(dryRun), by)
                 : importSchedule(db, system, schedule, file, account.permissions,
                                  parser.isSet(dryRun), by);
    } catch (const CsvError& error) {
        throw refused(error.message());
    } catch (const ImportRefusal& refusal) {
        throw refused(refusal.message());
    }
    // With 2 added, 1 updated and 5 unchanged rows, a dry run prints "Would import <schedule>: 2
    // added, 1 updated, 5 unchanged."
    context.out << (parser.isSet(dryRun) ? "Would import " : "Imported ") << scheduleName(schedule)
                << ": " << summary.added << " added, " << summary.updated << " updated, "
                << summary.unchanged << " unchanged.\n";
    return Ok;
}

} // namespace brassmark::cli
