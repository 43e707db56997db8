/*
 * Implements two ledger commands on a key system. The ledger command writes a system's recorded
 * unit events as CSV, optionally filtered by key, unit, holder and a starting day. The unit
 * command records one event, given by a verb, against a unit of a key. Both open the database and
 * log on before touching data. Ledger reading also accepts a deleted system as long as its ledger
 * still holds events.
 */
#include "cli/Command.h"
#include "platform/Clock.h"
#include "store/RecordSet.h"
#include "store/Statements.h"
#include "tracking/KeyLedger.h"

#include <QDate>
#include <algorithm>
#include <optional>

namespace brassmark::cli {

namespace {

// The verbs of `unit`, one per event that may be recorded by hand.
std::optional<UnitEvent> unitVerb(const QString& verb) {
    // "return" is matched directly; every other verb goes through unitEventNamed. The Returned
    // check below means only the literal "return" yields Returned. A name whose event is not in
    // kRecordableEvents gives nullopt, so a known event that cannot be recorded by hand is refused
    // like an unknown word.
    if (verb == QLatin1String("return"))
        return UnitEvent::Returned;
    const std::optional<UnitEvent> event = unitEventNamed(verb);
    if (event && *event != UnitEvent::Returned &&
        std::find(std::begin(kRecordableEvents), std::end(kRecordableEvents), *event) !=
            std::end(kRecordableEvents))
        return event;
    return std::nullopt;
}

} // namespace

// The filter is built and the date is checked before the database is opened, so a bad --since
// fails without logging on.
int commandLedger(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption systemOption = valueOption("system", "Number of the key system.", "N");
    const QCommandLineOption key = valueOption("key", "Only the events of this key.", "L");
    const QCommandLineOption unit = valueOption("unit", "Only the events of this unit ID.", "U");
    const QCommandLineOption holder =
        valueOption("holder", "Only the events of this holder (\"Last First\").", "NAME");
    const QCommandLineOption since =
        valueOption("since", "Only the events on this day (YYYY-MM-DD) or later.", "DATE");
    parser.addOptions({systemOption, key, unit, holder, since});
    if (!parseCommand(parser, context,
                      QStringLiteral("Writes the key ledger of a system as CSV, newest event "
                                     "first: every unit issued, returned, lost, stolen, found, "
                                     "destroyed or deleted, when, by which account, and to "
                                     "whom. A deleted system's ledger stays readable.")))
        return Ok;
    const int system = systemNumber(parser, systemOption);
    // Unset options give empty strings, which the filter receives as they are. The two trailing
    // fields start empty, and only `since` is set below.
    LedgerFilter filter{parser.value(key), parser.value(unit), parser.value(holder), {}, {}};
    if (parser.isSet(since)) {
        // ISO format only: a value such as "31/01" or an impossible day yields an invalid QDate
        // and a usage refusal.
        const QDate day = QDate::fromString(parser.value(since), Qt::ISODate);
        if (!day.isValid())
            throw Refusal{QStringLiteral("--since needs a date written YYYY-MM-DD, not \"%1\".")
                              .arg(parser.value(since)),
                          Usage};
        filter.since = day;
    }
    Database db = context.openDatabase();
    // The ReadLedger right is required before anything about the system is revealed.
    requireRight(context.logOn(db), Action::ReadLedger);
    // A system that is neither in the key-system table nor has any unfiltered events goes to
    // requireSystem to be reported. A deleted system with events skips that call and its ledger is
    // printed.
    const bool known = !RecordSet::select(db, statements::keySystem(system)).isEmpty();
    if (!known && ledgerEvents(db, system, {}).empty())
        requireSystem(db, system); // neither a system nor the ledger of a deleted one
    // A filter that matches nothing still writes the CSV produced for an empty event list.
    context.out << ledgerCsv(ledgerEvents(db, system, filter));
    return Ok;
}

int commandUnit(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption systemOption = valueOption("system", "Number of the key system.", "N");
    const QCommandLineOption unit = valueOption("unit", "The unit ID.", "U");
    const QCommandLineOption key = valueOption("key", "The label of the unit's key.", "L");
    const QCommandLineOption note =
        valueOption("note", "A note kept with the event.", "TEXT", QStringLiteral(""));
    parser.addOptions({systemOption, unit, key, note});
    parser.addPositionalArgument(QStringLiteral("event"),
                                 QStringLiteral("return, lost, stolen, found or destroyed"));
    if (!parseCommand(parser, context,
                      QStringLiteral("Records in the key ledger what happened to an issued "
                                     "unit. A return ends the unit's assignments. Needs "
                                     "IssueKeys, and AddEditKeyUsers for a return of a unit "
                                     "assigned to a holder."),
                      1))
        return Ok;
    // parseCommand is given 1 as the count of positional arguments, so `first()` reads the event
    // verb.
    const QString verb = parser.positionalArguments().first();
    const std::optional<UnitEvent> event = unitVerb(verb);
    if (!event)
        throw Refusal{QStringLiteral("unit takes return, lost, stolen, found or destroyed, not "
                                     "\"%1\".")
                          .arg(verb),
                      Usage};
    const int system = systemNumber(parser, systemOption);
    // Both identify the unit; the key's label and the unit ID are passed to recordUnitEvent
    // together.
    if (!parser.isSet(unit) || !parser.isSet(key))
        throw Refusal{QStringLiteral("unit needs --unit U and --key L."), Usage};
    Database db = context.openDatabase();
    const Account account = context.logOn(db);
    // Unlike the ledger command, recording requires an existing system, so a deleted system cannot
    // get new events.
    requireSystem(db, system);
    try {
        // The account's permissions go with the call, so recordUnitEvent decides the rights for
        // each event. The event is stamped with the account name, the clock and the note, which
        // defaults to an empty string.
        recordUnitEvent(db, system, parser.value(key), parser.value(unit), *event,
                        account.permissions, {account.userName, systemClock(), parser.value(note)});
    } catch (const LedgerRefused& refused) {
        // A ledger refusal is turned into a command Refusal that carries the same message.
        throw Refusal{refused.message()};
    }
    context.out << "Unit " << parser.value(unit) << " of key " << parser.value(key) << ": "
                << unitEventName(*event) << ".\n";
    return Ok;
}

} // namespace brassmark::cli
