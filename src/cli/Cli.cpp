/*
 * Runs the command-line tool: run() reads only the global options up to the command word, looks
 * the word up in a table of command functions, and hands each command a Context holding the
 * remaining arguments, the database path, the user name and the two streams. Each command builds
 * its own parser and checks what it can before opening the database. It then logs on and requires
 * its right, and throws Refusal, or the store's errors, to stop. run() turns each kind of
 * exception into a message on the error stream and one of the exit codes listed in the summary.
 */
#include "cli/Cli.h"

#include "cli/Command.h"
#include "create/Checks.h"
#include "create/GenerateSystem.h"
#include "create/RandomMaster.h"
#include "keysystem/LabelText.h"
#include "keysystem/OpenSystem.h"
#include "keysystem/PatternReader.h"
#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "shell/FirstStart.h"
#include "shell/KeySystems.h"
#include "store/Csv.h"
#include "store/Database.h"
#include "store/Errors.h"
#include "store/Location.h"
#include "store/NumberField.h"
#include "store/RecordSet.h"
#include "store/Scramble.h"
#include "store/Statements.h"
#include "users/Accounts.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSqlQuery>
#include <functional>
#include <map>
#include <optional>

namespace brassmark::cli {

namespace {

// Printed on standard output for --help and on the error stream after a usage error or an unknown
// command.
const char* const kSummary =
    "Usage: brassmark-cli [--database PATH] [--user NAME] COMMAND [options]\n"
    "\n"
    "Commands:\n"
    "  init [--admin-password PW]     create a new database file (or a server's tables)\n"
    "  create --name N [options]      create a key system (see create --help)\n"
    "  systems [delete N --yes]       list the key systems, or delete one\n"
    "  patterns --system N            the patterns of a system as CSV\n"
    "  random-master [options]        propose a master key\n"
    "  pin-sizes --brand B [options]  show a brand's pin sizes, or --set F=V to store them\n"
    "  pinning --system N --key CUTS  the pinning chart of a key (see pinning --help)\n"
    "  export WHAT --system N         keys, doors, users or units of a system as CSV\n"
    "  import WHAT --system N FILE    read keys, doors, users or units from a CSV file\n"
    "  accounts [add|set|delete NAME] list or change program accounts (see accounts --help)\n"
    "  departments --system N [...]   list, rename or delete departments (see its --help)\n"
    "  print REPORT --system N (--pdf F | --text F)  print a report (see print --help)\n"
    "  exposure --system N --key L (--pdf F | --text F)  what a lost key opens, and a rekey\n"
    "  backup --to FILE               write a checked copy of the database, even while in use\n"
    "  restore --from FILE            put a backup in place of the database (see restore --help)\n"
    "  copy --from SOURCE --to TARGET copy the whole database between a file and a server\n"
    "  upgrade                        upgrade the database to this program's version (the\n"
    "                                 only way for a server's; see upgrade --help)\n"
    "  ledger --system N [filters]    the key ledger as CSV (see ledger --help)\n"
    "  unit EVENT --system N --unit U --key L [--note T]\n"
    "                                 record a unit's return, loss, theft, find or destruction\n"
    "\n"
    "Commands other than init, random-master, backup, restore and copy need a log-on:\n"
    "--user NAME and the password in BRASSMARK_PASSWORD (or typed at a prompt on a terminal).\n"
    "Exit codes: 0 done, 1 refused, 2 bad usage, 3 database failure.\n";

// The create dialog keeps its number boxes within their ranges; here a value the dialog would
// have changed is refused, naming the allowed range.
void checkBox(const QString& option, EntryField field, const QString& text) {
    // Callers pass only fields that have a box limit, since the optional is dereferenced
    // unchecked.
    const BoxLimit limit = *boxLimit(field);
    // Any text the dialog would keep unchanged passes. For example, "--pins 9" against the range 5
    // to 7 is clamped to other text and so refused.
    if (clampBoxText(field, text) != text)
        throw Refusal{QStringLiteral("--%1 must be a number from %2 to %3, not \"%4\".")
                          .arg(option)
                          .arg(limit.low)
                          .arg(limit.high)
                          .arg(text)};
}

// The command that makes a database where none is: init, with the same --database.
QString initCommandFor(const QString& path, bool given) {
    // Without --database the default path is used, so the plain init command makes the same file.
    if (!given)
        return QStringLiteral("brassmark-cli init");
    // A path with a space or tab is wrapped in single quotes so the printed line can be pasted
    // into a shell, for example brassmark-cli --database '/data/my keys.mdb' init.
    const bool blank = path.contains(QLatin1Char(' ')) || path.contains(QLatin1Char('\t'));
    return QStringLiteral("brassmark-cli --database %1 init")
        .arg(blank ? QStringLiteral("'%1'").arg(path) : path);
}

// Every warning is printed. With --yes all are accepted; off a terminal the first warning ends in
// false. On a terminal each warning needs an answer starting with y or Y, and an empty answer
// counts as no.
bool acceptWarnings(const Context& context, const QStringList& warnings, bool yes) {
    for (const QString& warning : warnings) {
        warn(context, warning);
        if (yes)
            continue;
        if (!onTerminal())
            return false;
        context.err << "Continue? [y/N] " << Qt::flush;
        if (!readLine().trimmed().startsWith(QLatin1Char('y'), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

} // namespace

int commandCreate(const Context& context) {
    // A default-constructed CreateEntries gives the option defaults, so an unset option takes the
    // dialog's starting value.
    const CreateEntries defaults;
    QCommandLineParser parser;
    const QCommandLineOption name = valueOption("name", "Name of the key system.", "N");
    const QCommandLineOption address =
        valueOption("address", "Address of the site.", "A", QStringLiteral(""));
    const QCommandLineOption brand =
        valueOption("brand", "Lock manufacturer.", "B", QStringLiteral(""));
    const QCommandLineOption minimum =
        valueOption("min", "Smallest cut (0-4).", "CUT", defaults.minimumPin);
    const QCommandLineOption maximum =
        valueOption("max", "Largest cut (5-9).", "CUT", defaults.maximumPin);
    const QCommandLineOption safety =
        valueOption("safety", "Safety factor (2-9).", "S", defaults.safetyFactor);
    const QCommandLineOption pins =
        valueOption("pins", "Number of pins (5-7).", "N", defaults.numberOfPins);
    const QCommandLineOption increment =
        valueOption("increment", "Increment (2-4).", "I", defaults.increment);
    const QCommandLineOption master =
        valueOption("master", "Master key cuts.", "CUTS", defaults.masterKey);
    const QCommandLineOption type =
        valueOption("type", "standard, angled or ic.", "TYPE", QStringLiteral("standard"));
    const QCommandLineOption angles =
        valueOption("angles", "Angle letters (angled systems).", "LETTERS", QStringLiteral(""));
    const QCommandLineOption controlKey =
        valueOption("control-key", "Control key (ic systems).", "CUTS", QStringLiteral(""));
    const QCommandLineOption array = valueOption(
        "array",
        "Key bitting array: each chamber's depths without the master cut, chamber 1 first, "
        "separated by /, - for a held chamber (0248/1579/-/2468/1379). The master key gives "
        "the number of pins; --min, --max, --increment and --pins are not used.",
        "DEPTHS", QStringLiteral(""));
    const QCommandLineOption order =
        valueOption("order",
                    "Sequence of progression with --array: the progressed chambers, fastest first "
                    "(5,4,3,2,1); the last chamber fastest when not given.",
                    "CHAMBERS", QStringLiteral(""));
    const QCommandLineOption yes(QStringLiteral("yes"),
                                 QStringLiteral("Accept the master key warnings."));
    parser.addOptions({name, address, brand, minimum, maximum, safety, pins, increment, master,
                       array, order, type, angles, controlKey, yes});
    if (!parseCommand(parser, context, QStringLiteral("Creates a key system and all its keys.")))
        return Ok;

    CreateEntries entries;
    entries.systemName = parser.value(name);
    entries.systemAddress = parser.value(address);
    entries.lockBrand = parser.value(brand);
    entries.minimumPin = parser.value(minimum);
    entries.maximumPin = parser.value(maximum);
    entries.safetyFactor = parser.value(safety);
    entries.numberOfPins = parser.value(pins);
    entries.increment = parser.value(increment);
    entries.masterKey = parser.value(master);
    entries.bittingArray = parser.value(array).trimmed();
    entries.progressionOrder = parser.value(order).trimmed();
    // --order without --array is a usage error; it is checked before any log-on.
    if (!entries.progressionOrder.isEmpty() && entries.bittingArray.isEmpty())
        throw Refusal{QStringLiteral("--order goes with --array."), Usage};
    // Lower-casing lets "Angled" or "IC" through; "standard" leaves the entries' default type.
    const QString typeName = parser.value(type).toLower();
    if (typeName == QLatin1String("angled"))
        entries.type = SystemType::AngledCut;
    else if (typeName == QLatin1String("ic"))
        entries.type = SystemType::IcCore;
    else if (typeName != QLatin1String("standard"))
        throw Refusal{QStringLiteral("--type must be standard, angled or ic."), Usage};
    // Angle letters are upper-cased, so "abc" and "ABC" give the same system.
    entries.angleValues = parser.value(angles).toUpper();
    entries.controlKey = parser.value(controlKey);

    // The range checks run even when --array is given, so an out-of-range --pins is still refused
    // then.
    for (const auto& [option, field, text] :
         {std::tuple{"min", EntryField::MinimumPin, entries.minimumPin},
          std::tuple{"max", EntryField::MaximumPin, entries.maximumPin},
          std::tuple{"safety", EntryField::SafetyFactor, entries.safetyFactor},
          std::tuple{"pins", EntryField::NumberOfPins, entries.numberOfPins},
          std::tuple{"increment", EntryField::Increment, entries.increment}})
        checkBox(QLatin1String(option), field, text);
    // For example, with --array and master key "123456" the number of pins becomes "6". This comes
    // after the range checks, so only checkCreateEntries judges it.
    if (!entries.bittingArray.isEmpty()) // the key's own length, whatever --pins says
        entries.numberOfPins = QString::number(entries.masterKey.size());
    // Sizes count UTF-16 code units, so a character outside the basic plane counts as two of the
    // fifty.
    if (entries.systemName.size() > 50 || entries.systemAddress.size() > 50)
        throw Refusal{QStringLiteral("The name and the address may have at most 50 characters.")};
    // For example, a six-pin angled system needs exactly six angle letters.
    if (entries.type == SystemType::AngledCut &&
        entries.angleValues.size() != int(readValue(entries.numberOfPins)))
        throw Refusal{QStringLiteral("You have not entered the correct values for all Angles")};

    // The database is opened, and a log-on asked for, only after every check that needs neither.
    Database db = context.openDatabase();
    const Account account = context.logOn(db);
    requireRight(account, Action::CreateSystem);

    // A failure refuses with its own message; warnings go to acceptWarnings, and a declined one
    // refuses with a hint about --yes.
    const CheckOutcome outcome = checkCreateEntries(entries);
    if (outcome.failure)
        throw Refusal{outcome.failure->message};
    if (!acceptWarnings(context, outcome.warnings, parser.isSet(yes)))
        throw Refusal{QStringLiteral("Nothing was created: give --yes to create the system "
                                     "despite the warning.")};

    const int system = generateSystem(db, entries);
    // On success the only output is the new system's number, so a script can read it.
    context.out << system << "\n";
    return Ok;
}

int commandSystems(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Confirm a deletion."));
    parser.addOption(yes);
    parser.addPositionalArgument(QStringLiteral("delete"), QStringLiteral("delete N"));
    if (!parseCommand(parser, context,
                      QStringLiteral("Lists the key systems: number, name, pins, brand. With "
                                     "delete N --yes, deletes system N with all its keys, doors, "
                                     "key users and units (needs CreateSystem)."),
                      0, 2))
        return Ok;
    const QStringList arguments = parser.positionalArguments();
    bool numeric = false;
    // A missing second argument gives an empty string, which leaves numeric false.
    const int doomed = arguments.value(1).toInt(&numeric);
    // The only accepted forms are no arguments or exactly "delete N" with a whole number N.
    if (!arguments.isEmpty() &&
        (arguments.size() != 2 || arguments[0] != QLatin1String("delete") || !numeric))
        throw Refusal{QStringLiteral("Use systems or systems delete N --yes."), Usage};
    Database db = context.openDatabase();
    const Account account = context.logOn(db);
    if (!arguments.isEmpty()) {
        // The right is checked first, then that the system exists, and only then --yes. Without
        // --yes nothing is deleted, but the number is still known to be valid.
        requireRight(account, Action::DeleteSystem);
        requireSystem(db, doomed);
        if (!parser.isSet(yes))
            throw Refusal{QStringLiteral("Nothing was deleted: give --yes to delete key system %1.")
                              .arg(doomed)};
        QString name;
        // The name is read before the deletion for the message; it stays empty if the list does
        // not hold the number.
        for (const KeySystemEntry& entry : listKeySystems(db))
            if (entry.systemId == doomed)
                name = entry.name;
        // The user name and clock go with the deletion so that it is recorded against this account
        // and time.
        deleteKeySystem(db, doomed, {account.userName, systemClock(), {}});
        context.out << "Deleted key system " << doomed << " \"" << name
                    << "\" with all its keys, doors, key users and issued units.\n";
        return Ok;
    }
    // The table is read directly rather than through opening each system, so a system that cannot
    // open is still listed.
    RecordSet systems = RecordSet::table(db, QStringLiteral("KeySystem"));
    for (; !systems.atEnd(); systems.moveNext()) {
        // A number of pins that cannot be read is listed as stored, for the user to see why the
        // system does not open.
        const QVariant storedPins = systems.field(QStringLiteral("NumberOfPins"));
        // readNumberField gives no value for a stored number it cannot read; the raw stored text
        // is then printed instead.
        const std::optional<int> pins = readNumberField(storedPins);
        context.out << systems.field(QStringLiteral("SystemId")).toInt() << "\t"
                    << systems.field(QStringLiteral("SystemName")).toString() << "\t"
                    << (pins ? QString::number(*pins) : storedPins.toString()) << "\t"
                    << systems.field(QStringLiteral("LockBrand")).toString() << "\n";
    }
    return Ok;
}

int commandPatterns(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption systemOption = valueOption("system", "Number of the key system.", "N");
    parser.addOption(systemOption);
    if (!parseCommand(parser, context,
                      QStringLiteral("Writes a system's patterns as CSV in stored order.")))
        return Ok;
    const int system = systemNumber(parser, systemOption);
    Database db = context.openDatabase();
    const Account account = context.logOn(db);
    requireRight(account, Action::ReadCuts);
    requireSystem(db, system);
    // The cuts alone, as export keys writes them: the first N characters of the stored text.
    const std::optional<OpenSystemHeader> header = loadOpenSystemHeader(db, system);
    // Without a header the pin count is 0, so every row's Cuts column comes out empty.
    const int pins = header ? header->pins : 0;

    context.out << "PageNumber,Position,Cuts,Master,Label,Department,Description\n";
    PatternReader(db, system,
                  PatternReader::Page | PatternReader::Position | PatternReader::Cuts |
                      PatternReader::Master | PatternReader::Label | PatternReader::Department |
                      PatternReader::Description)
        .forEach([&](const PatternRecord& row) {
            // Cuts are unscrambled and cut to the pin count; text fields lose their trailing
            // blanks, and csvField makes each fit one CSV field.
            context.out << row.page << ',' << row.position << ','
                        << csvField(unscrambleText(row.scrambledCuts).left(pins)) << ','
                        << (row.master ? "True" : "False") << ','
                        << csvField(withoutTrailingBlanks(row.label)) << ','
                        << csvField(withoutTrailingBlanks(row.department)) << ','
                        << csvField(withoutTrailingBlanks(row.description)) << '\n';
        });
    return Ok;
}

// No database or log-on is needed: the master key comes only from the four numbers and a random
// source.
int commandRandomMaster(const Context& context) {
    const CreateEntries defaults;
    QCommandLineParser parser;
    const QCommandLineOption pins =
        valueOption("pins", "Number of pins (5-7).", "N", defaults.numberOfPins);
    const QCommandLineOption minimum =
        valueOption("min", "Smallest cut (0-4).", "CUT", defaults.minimumPin);
    const QCommandLineOption maximum =
        valueOption("max", "Largest cut (5-9).", "CUT", defaults.maximumPin);
    const QCommandLineOption safety =
        valueOption("safety", "Safety factor (2-9).", "S", defaults.safetyFactor);
    parser.addOptions({pins, minimum, maximum, safety});
    if (!parseCommand(parser, context, QStringLiteral("Proposes a master key.")))
        return Ok;
    // The numbers are range-checked as typed text before roundedValue turns them into whole
    // numbers.
    checkBox(QStringLiteral("pins"), EntryField::NumberOfPins, parser.value(pins));
    checkBox(QStringLiteral("min"), EntryField::MinimumPin, parser.value(minimum));
    checkBox(QStringLiteral("max"), EntryField::MaximumPin, parser.value(maximum));
    checkBox(QStringLiteral("safety"), EntryField::SafetyFactor, parser.value(safety));
    StdRandomSource random;
    context.out << randomMaster(roundedValue(parser.value(pins)),
                                roundedValue(parser.value(minimum)),
                                roundedValue(parser.value(maximum)),
                                roundedValue(parser.value(safety)), random, systemClock())
                << "\n";
    return Ok;
}

int run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    // Everything after the first positional argument stays positional, so "create --name X" leaves
    // --name to the create command's parser. A --database placed after the command is therefore
    // not read here.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption database(QStringLiteral("database"),
                                      Location::optionHelp(defaultDatabasePath()),
                                      QStringLiteral("PATH"), defaultDatabasePath());
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("User name to log on with."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version."));
    parser.addOptions({database, user, help, version});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run."));

    // The parser takes the first element as the program name, so one is put in front of the given
    // arguments.
    if (!parser.parse(QStringList{QStringLiteral("brassmark-cli")} + arguments)) {
        err << parser.errorText() << "\n" << kSummary;
        return Usage;
    }
    if (parser.isSet(version)) {
        out << "brassmark-cli " << applicationVersion() << "\n";
        return Ok;
    }
    const QStringList rest = parser.positionalArguments();
    if (parser.isSet(help) || rest.isEmpty()) {
        (rest.isEmpty() && !parser.isSet(help) ? err : out) << kSummary;
        return parser.isSet(help) ? Ok : Usage;
    }

    // A settings file named but missing would quietly leave the installation's defaults unset.
    if (qEnvironmentVariableIsSet("BRASSMARK_CONFIG")) {
        const QString settings = qEnvironmentVariable("BRASSMARK_CONFIG");
        if (!QFileInfo(settings).isFile())
            err << "warning: BRASSMARK_CONFIG names " << settings
                << ", which is not a file; the installation's settings are not read.\n"
                << Qt::flush;
    }

    const QString command = rest.first();
    const std::map<QString, std::function<int(const Context&)>> commands = {
        {QStringLiteral("init"), commandInit},
        {QStringLiteral("create"), commandCreate},
        {QStringLiteral("systems"), commandSystems},
        {QStringLiteral("patterns"), commandPatterns},
        {QStringLiteral("random-master"), commandRandomMaster},
        {QStringLiteral("pin-sizes"), commandPinSizes},
        {QStringLiteral("pinning"), commandPinning},
        {QStringLiteral("export"), commandExport},
        {QStringLiteral("import"), commandImport},
        {QStringLiteral("accounts"), commandAccounts},
        {QStringLiteral("departments"), commandDepartments},
        {QStringLiteral("print"), commandPrint},
        {QStringLiteral("exposure"), commandExposure},
        {QStringLiteral("backup"), commandBackup},
        {QStringLiteral("restore"), commandRestore},
        {QStringLiteral("copy"), commandCopy},
        {QStringLiteral("upgrade"), commandUpgrade},
        {QStringLiteral("ledger"), commandLedger},
        {QStringLiteral("unit"), commandUnit},
    };
    const auto found = commands.find(command);
    if (found == commands.end()) {
        err << "Unknown command: " << command << "\n" << kSummary;
        return Usage;
    }
    // The command's parser sees "brassmark-cli COMMAND" as its program name, so its help and
    // errors name the command, followed by the arguments after the command word.
    const Context context{QStringList{QStringLiteral("brassmark-cli ") + command} + rest.mid(1),
                          parser.value(database), parser.value(user), out, err};
    try {
        return found->second(context);
    } catch (const Refusal& refusal) {
        err << refusal.message << "\n";
        // A Refusal carries its own exit code, Refused or Usage.
        return refusal.code;
    } catch (const GenerationError& error) {
        // The database path is printed before the error's detail, so the failing file is named.
        err << error.message() << "\n" << context.databasePath << ": " << error.detail() << "\n";
        return DatabaseFailure;
    } catch (const AddressRefused& error) {
        err << error.message() << "\n"; // nothing was tried: the address must be mended
        return Usage;
    } catch (const DatabaseError& error) {
        err << error.message() << "\n";
        // Commands that make or replace the file say their own words about a missing one.
        const QStringList making = {QStringLiteral("init"), QStringLiteral("copy"),
                                    QStringLiteral("restore")};
        // The hint about init is given only when the file is missing and the command is not one
        // that makes or replaces the file itself.
        if (!making.contains(command) && databaseMissing(context.databasePath))
            err << "To make a new database there, run: "
                << initCommandFor(context.databasePath, parser.isSet(database)) << "\n";
        return DatabaseFailure;
    } catch (const Error& error) {
        // Error is caught last, for any error not caught above, and ends with the refused exit
        // code.
        err << error.message() << "\n";
        return Refused;
    }
}

} // namespace brassmark::cli
