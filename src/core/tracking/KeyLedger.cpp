/*
 * Keeps the key ledger: events on units of keys are appended with a stamp, read back filtered and
 * newest first, written out as CSV, and replayed in the order they were written to learn which
 * units are missing now and when each held unit was last issued. Event names are stored as text
 * and turned back into UnitEvent through one name table. MissingUnits is fed by follow() in ledger
 * order, so later events override earlier ones. recordUnitEvent checks rights and input first,
 * then ends assignments and appends its events inside one write transaction.
 */
#include "tracking/KeyLedger.h"

#include "keysystem/Departments.h"
#include "keysystem/LabelText.h"
#include "store/Csv.h"
#include "store/RowReader.h"
#include "store/TextRules.h"
#include "tracking/KeyUsers.h"
#include "users/Rights.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <tuple>

namespace brassmark {

namespace {

// The position of each name is the numeric value of its UnitEvent: unitEventName indexes the table
// with the event and unitEventNamed casts the index back, so the two must stay in the same order.
constexpr const char* kEventNames[] = {"issued",    "returned", "lost",      "stolen",  "found",
                                       "destroyed", "deleted",  "corrected", "restored"};
// Stored times always have 19 characters, which storedTime relies on. A since-date in the form
// yyyy-MM-dd is a prefix of every stored time on that day and so compares below them, which keeps
// that whole day in a ledger query.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString systemName(const Database& db, int system) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT SystemName FROM KeySystem WHERE SystemId = ?"), {system});
    // An empty name when the system has no row.
    return q.next() ? q.value(0).toString() : QString();
}

// The department of the key user an assignment names.
QString holderDepartment(const Database& db, int system, const QString& holder) {
    const std::optional<KeyUserName> user = userNamedBy(db, system, holder);
    // Empty when userNamedBy finds no user for the holder.
    return user ? withoutTrailingBlanks(user->department) : QString();
}

QString unitKey(const QString& key, const QString& unitId) {
    // The NUL between the parts keeps key "AB" with unit "C" apart from key "A" with unit "BC".
    // Trailing blanks are dropped, so padded and unpadded forms give the same entry.
    return withoutTrailingBlanks(key) + QChar(0) + withoutTrailingBlanks(unitId);
}

// A stored time, "yyyy-MM-dd HH:mm:ss", read without the cost of a format parser per row.
QDateTime storedTime(const QString& text) {
    // Any other length goes to the format parser. Otherwise the digits are read at fixed places:
    // 0–3 year, 5–6 month, 8–9 day, 11–12 hour, 14–15 minute, 17–18 second, and the separators
    // between them are skipped.
    if (text.size() != 19)
        return QDateTime::fromString(text, kTimeFormat);
    const auto part = [&](int from, int length) {
        return QStringView(text).mid(from, length).toInt();
    };
    return QDateTime(QDate(part(0, 4), part(5, 2), part(8, 2)),
                     QTime(part(11, 2), part(14, 2), part(17, 2)));
}

} // namespace

QString unitEventName(UnitEvent event) {
    return QLatin1String(kEventNames[static_cast<int>(event)]);
}

std::optional<UnitEvent> unitEventNamed(const QString& name) {
    for (int i = 0; i < int(std::size(kEventNames)); ++i)
        if (name == QLatin1String(kEventNames[i]))
            return static_cast<UnitEvent>(i);
    return std::nullopt;
}

QString ledgerTime(const QDateTime& when) { return when.toString(kTimeFormat); }

QString ledgerNote(const QString& detail, const QString& note) {
    // The "; " joins only two texts that are both present. Detail "a" with an empty note gives
    // "a".
    if (detail.isEmpty() || note.isEmpty())
        return detail + note;
    return detail + QStringLiteral("; ") + note;
}

void appendLedgerEvent(const Database& db, int system, const QString& key, const QString& unitId,
                       const QString& holder, UnitEvent event, const LedgerStamp& stamp,
                       const QString& detail) {
    // The system name and the holder's department are copied into the row as they are now, so a
    // later rename changes no past event. Key and unit are stored without trailing blanks,
    // matching the lookups in ledgerEvents and MissingUnits.
    db.exec(QStringLiteral("INSERT INTO KeyLedger (EventTime, Account, SystemNumber, SystemName, "
                           "KeyLabel, UnitID, Holder, Department, Event, Note) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {ledgerTime(stamp.clock.now()), stamp.account, system, systemName(db, system),
             withoutTrailingBlanks(key), withoutTrailingBlanks(unitId), holder,
             holderDepartment(db, system, holder), unitEventName(event),
             ledgerNote(detail, stamp.note)});
}

void recordRestore(const Database& db, const LedgerStamp& stamp, const QString& detail) {
    // One transaction for all systems, so a restore is logged in every system or in none.
    WriteTransaction transaction(db);
    QSqlQuery systems =
        db.exec(QStringLiteral("SELECT SystemId FROM KeySystem ORDER BY SystemId, rowid"));
    // The system numbers are gathered first, so the inserts run only after the read is done.
    std::vector<int> numbers;
    while (systems.next())
        numbers.push_back(systems.value(0).toInt());
    for (const int system : numbers)
        appendLedgerEvent(db, system, {}, {}, {}, UnitEvent::Restored, stamp, detail);
    transaction.commit();
}

bool holderMatches(const QString& holder, const QString& filter, HolderMatch match) {
    const QString wanted = filter.trimmed();
    // An empty or blank filter matches every holder.
    if (wanted.isEmpty())
        return true;
    if (match == HolderMatch::Beginning)
        return holder.startsWith(wanted, Qt::CaseInsensitive);
    // A whole match compares the holder with the filter cut to the assigned-user width, or accepts
    // the filter followed by " - ". Filter "Desk" matches "desk" and "Desk - 2" but not "Desks".
    return holder.compare(wanted.left(kAssignedUserLength), Qt::CaseInsensitive) == 0 ||
           holder.startsWith(wanted + QStringLiteral(" - "), Qt::CaseInsensitive);
}

std::vector<LedgerEvent> ledgerEvents(const Database& db, int system, const LedgerFilter& filter) {
    QString sql = QStringLiteral("SELECT EventTime, Account, SystemNumber, SystemName, KeyLabel, "
                                 "UnitID, Holder, Department, Event, Note FROM KeyLedger "
                                 "WHERE %1SystemNumber = ?");
    QVariantList binds{system};
    // Labels and unit IDs are stored without trailing blanks, and a label has 12 columns.
    const bool oneKey = !withoutTrailingBlanks(filter.key).isEmpty();
    // A key's events come by the index; the rest by reading the table backwards, which
    // gives them newest first without sorting a shop's whole ledger.
    sql = sql.arg(oneKey ? QString() : QStringLiteral("+"));
    if (oneKey) {
        sql += QStringLiteral(" AND KeyLabel = ?");
        // The filter is cut to the label width before its blanks are dropped, so a longer text
        // still finds the stored label.
        binds << withoutTrailingBlanks(filter.key.left(kLabelWidth));
    }
    if (!withoutTrailingBlanks(filter.unitId).isEmpty()) {
        sql += QStringLiteral(" AND UnitID = ?");
        binds << withoutTrailingBlanks(filter.unitId);
    }
    if (filter.since) {
        sql += QStringLiteral(" AND EventTime >= ?");
        binds << filter.since->toString(QStringLiteral("yyyy-MM-dd"));
    }
    sql += QStringLiteral(" ORDER BY rowid DESC");
    std::vector<LedgerEvent> events;
    RowReader q(db, sql, binds, QStringLiteral("cannot read the key ledger"));
    while (q.next()) {
        const QString holder = q.text(6);
        // Holder and department are filtered after the read because they follow holderMatches and
        // sameDepartment, not SQL equality.
        if (!holderMatches(holder, filter.holder, filter.holderMatch))
            continue;
        const QString department = q.text(7);
        if (!withoutTrailingBlanks(filter.department).isEmpty() &&
            !sameDepartment(department, filter.department))
            continue;
        // An event name that unitEventNamed does not know is read as Issued.
        events.push_back({q.text(0), q.text(1), int(q.number(2)), q.text(3), q.text(4), q.text(5),
                          holder, department, unitEventNamed(q.text(8)).value_or(UnitEvent::Issued),
                          q.text(9)});
    }
    return events;
}

QStringList ledgerHeader() {
    return {QStringLiteral("When"),       QStringLiteral("Account"),    QStringLiteral("System"),
            QStringLiteral("SystemName"), QStringLiteral("KeyLabel"),   QStringLiteral("UnitID"),
            QStringLiteral("Holder"),     QStringLiteral("Department"), QStringLiteral("Event"),
            QStringLiteral("Note")};
}

QString ledgerCsv(const std::vector<LedgerEvent>& events) {
    // The header comes first, then one line per event in the order given, which from ledgerEvents
    // is newest first.
    QString text = csvLine(ledgerHeader());
    for (const LedgerEvent& e : events)
        text += csvLine({e.when, e.account, QString::number(e.system), e.systemName, e.key,
                         e.unitId, e.holder, e.department, unitEventName(e.event), e.note});
    return text;
}

QString missingUnitText(const MissingUnit& missing) {
    // The event in capitals, then the date the unit went missing, as in "LOST " followed by
    // yyyy-MM-dd.
    return unitEventName(missing.event).toUpper() + u' ' +
           missing.since.date().toString(QStringLiteral("yyyy-MM-dd"));
}

MissingUnits MissingUnits::read(const Database& db, int system, const QString& key) {
    QString sql = QStringLiteral("SELECT EventTime, KeyLabel, UnitID, Event FROM KeyLedger "
                                 "WHERE %1SystemNumber = ?");
    QVariantList binds{system};
    const QString label = withoutTrailingBlanks(key.left(kLabelWidth));
    // One key's events come by the index, as in ledgerEvents().
    sql = sql.arg(label.isEmpty() ? QStringLiteral("+") : QString());
    if (!label.isEmpty()) {
        sql += QStringLiteral(" AND KeyLabel = ?");
        binds << label;
    }
    // Oldest first, because follow() lets each event override the ones before it.
    sql += QStringLiteral(" ORDER BY rowid");
    MissingUnits units;
    RowReader events(db, sql, binds, QStringLiteral("cannot read the key ledger"));
    // Rows with an unknown event name are skipped.
    while (events.next())
        if (const std::optional<UnitEvent> event = unitEventNamed(events.text(3)))
            units.follow(events.text(1), events.text(2), *event, events.text(0));
    return units;
}

void MissingUnits::follow(const QString& key, const QString& unitId, UnitEvent event,
                          const QString& when) {
    // A unit marked lost and then found is removed. A unit found and then stolen is missing again,
    // with the time of the theft, since insert replaces any earlier entry.
    switch (event) {
    case UnitEvent::Lost:
    case UnitEvent::Stolen:
    case UnitEvent::Destroyed:
        // The key is cut to the label width here and in find(), so both build the same entry.
        missing_.insert(unitKey(key.left(kLabelWidth), unitId), {event, storedTime(when)});
        break;
    // The copy is in someone's hand again: found, brought back, or issued anew (a new unit of
    // the same ID, or a new holder).
    case UnitEvent::Found:
    case UnitEvent::Returned:
    case UnitEvent::Issued: missing_.remove(unitKey(key.left(kLabelWidth), unitId)); break;
    // Neither says where the copy is.
    case UnitEvent::Deleted:
    case UnitEvent::Corrected:
    case UnitEvent::Restored: break;
    }
}

std::optional<MissingUnit> MissingUnits::find(const QString& key, const QString& unitId) const {
    const auto found = missing_.constFind(unitKey(key.left(kLabelWidth), unitId));
    if (found == missing_.constEnd())
        return std::nullopt;
    return *found;
}

QString MissingUnits::marked(const QString& key, const QString& unitId) const {
    const std::optional<MissingUnit> missing = find(key, unitId);
    return missing ? unitId + u' ' + missingUnitText(*missing) : unitId;
}

std::vector<UnitOut> unitsOut(const Database& db, int system) {
    // The ledger in the order it was written, once: the last issue of each unit to each holder,
    // and which units are missing now. A shop's ledger runs to tens of thousands of events:
    // flat lookups, and only the columns an event needs are read.
    QHash<QString, QString> lastIssue; // unit, NUL, holder -> when
    MissingUnits missing;
    RowReader events(db,
                     QStringLiteral("SELECT EventTime, KeyLabel, UnitID, Holder, Event "
                                    "FROM KeyLedger WHERE +SystemNumber = ? ORDER BY rowid"),
                     {system}, QStringLiteral("cannot read the key ledger"));
    while (events.next()) {
        const std::optional<UnitEvent> event = unitEventNamed(events.text(4));
        if (!event)
            continue;
        const QString when = events.text(0);
        const QString key = events.text(1);
        const QString unitId = events.text(2);
        if (event == UnitEvent::Issued) {
            const QString holder = events.text(3);
            // Each later issue overwrites the time stored for the same unit and holder, leaving
            // the last one. An issue with no holder is still passed to follow().
            if (!holder.isEmpty())
                lastIssue.insert(unitKey(key, unitId) + QChar(0) + holder, when);
        }
        missing.follow(key, unitId, *event, when);
    }

    // Each assignment once, by key, unit and holder (the first row of a repeated one).
    std::vector<UnitOut> units;
    RowReader held(db,
                   QStringLiteral("SELECT KeyID, UnitID, UserID FROM UsertoUnit WHERE "
                                  "SystemNumber = ? ORDER BY rowid"),
                   {system}, QStringLiteral("cannot read the units"));
    while (held.next()) {
        UnitOut unit{withoutTrailingBlanks(held.text(0)), withoutTrailingBlanks(held.text(1)),
                     held.text(2), std::nullopt, QString()};
        if (const auto issued =
                lastIssue.constFind(unitKey(unit.key, unit.unitId) + QChar(0) + unit.holder);
            issued != lastIssue.constEnd())
            unit.since = storedTime(*issued);
        if (const std::optional<MissingUnit> gone = missing.find(unit.key, unit.unitId))
            unit.state = unitEventName(gone->event);
        units.push_back(std::move(unit));
    }
    // stable_sort keeps the rowid order among equal assignments, so std::unique, which drops only
    // neighbouring duplicates, keeps the first row of each. The result is ordered by key, unit and
    // holder.
    const auto place = [](const UnitOut& u) { return std::tie(u.key, u.unitId, u.holder); };
    std::stable_sort(units.begin(), units.end(),
                     [&](const UnitOut& a, const UnitOut& b) { return place(a) < place(b); });
    units.erase(
        std::unique(units.begin(), units.end(),
                    [&](const UnitOut& a, const UnitOut& b) { return place(a) == place(b); }),
        units.end());
    return units;
}

void recordUnitEvent(const Database& db, int system, const QString& key, const QString& unitId,
                     UnitEvent event, const Permissions& permissions, const LedgerStamp& stamp) {
    // The right, the note, the kind of event and the choice of a unit are all checked before the
    // transaction opens. A refusal throws LedgerRefused and writes nothing.
    if (!allows(permissions, Action::RecordUnitEvent))
        throw LedgerRefused(rightRefusal(Action::RecordUnitEvent));
    if (const QString refusal = controlCharacterRefusal(QStringLiteral("note"), stamp.note);
        !refusal.isEmpty())
        throw LedgerRefused(refusal);
    if (std::find(std::begin(kRecordableEvents), std::end(kRecordableEvents), event) ==
        std::end(kRecordableEvents))
        throw LedgerRefused(
            QStringLiteral("A unit is %1 only in the key users window.").arg(unitEventName(event)));
    if (withoutTrailingBlanks(key).isEmpty() || withoutTrailingBlanks(unitId).isEmpty())
        throw LedgerRefused(QStringLiteral("Please select a unit of a key first."));

    WriteTransaction transaction(db);
    // The unit must exist for the key, compared by sameLabel.
    const QStringList units = unitIds(db, system, key);
    if (std::none_of(units.cbegin(), units.cend(),
                     [&](const QString& id) { return sameLabel(id, unitId); }))
        throw LedgerRefused(QStringLiteral("Key %1 has no unit %2.")
                                .arg(withoutTrailingBlanks(key), withoutTrailingBlanks(unitId)));
    std::vector<std::pair<qint64, QString>> holders; // rowid, holder
    // All assignments of the system are read and matched with sameLabel here instead of in SQL, so
    // matching follows the same rules as the unit check above.
    QSqlQuery q = db.exec(QStringLiteral("SELECT rowid, KeyID, UnitID, UserID FROM UsertoUnit "
                                         "WHERE SystemNumber = ? ORDER BY rowid"),
                          {system});
    while (q.next())
        if (sameLabel(q.value(1).toString(), key) && sameLabel(q.value(2).toString(), unitId))
            holders.push_back({q.value(0).toLongLong(), q.value(3).toString()});

    // A return ends every assignment of the unit and needs the second right. Its refusal is thrown
    // before commit.
    if (event == UnitEvent::Returned && !holders.empty()) {
        if (!allows(permissions, Action::EndAssignment))
            throw LedgerRefused(rightRefusal(Action::EndAssignment));
        for (const auto& [rowId, holder] : holders)
            db.exec(QStringLiteral("DELETE FROM UsertoUnit WHERE rowid = ?"), {rowId});
    }
    // One event for each holder of the unit, or a single event with no holder when it has none.
    // After a return the rows are already deleted, but each holder is still named in its event.
    if (holders.empty())
        appendLedgerEvent(db, system, key, unitId, QString(), event, stamp);
    for (const auto& [rowId, holder] : holders)
        appendLedgerEvent(db, system, key, unitId, holder, event, stamp);
    transaction.commit();
}

} // namespace brassmark
