/*
 * Finds a key's page and cell by label, cuts or description, and lists the units issued to a key
 * user or department. The three searches share firstMatch: it walks the system's patterns by page
 * and position and returns the first cell row a predicate accepts. Each predicate finds its column
 * index on the first row it sees and then applies one public matching rule. findLists fills and
 * sorts the find window's three lists. unitsOfUser and unitsOfDepartment filter the same
 * issued-unit rows and mark missing units through MissingUnits, formatting their entries
 * differently.
 */
#include "tracking/FindKey.h"

#include "keysystem/Departments.h"
#include "keysystem/LabelText.h"
#include "keysystem/PatternReader.h"
#include "keysystem/SystemLayout.h"
#include "platform/ListOrder.h"
#include "store/Scramble.h"
#include "store/Statements.h"
#include "tracking/KeyLedger.h"
#include "tracking/KeyUsers.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

namespace brassmark {

namespace {

// A user in the unit list is shown up to where two blanks meet, within this many characters.
constexpr int kShownUserWidth = 36;

QString text(const QSqlQuery& query, int field) { return query.value(field).toString(); }

// The first pattern of the system, by page and position, that `matches` accepts; the special
// rows are passed over.
std::optional<KeyPlace> firstMatch(const Database& db, int system,
                                   const std::function<bool(const QSqlQuery&)>& matches) {
    // Column indices are taken once from the record, not per row.
    const Statement statement = statements::patternsByPage(system);
    QSqlQuery query = db.exec(statement.sql, statement.binds);
    const QSqlRecord fields = query.record();
    const int page = fields.indexOf(QStringLiteral("PageNumber"));
    const int position = fields.indexOf(QStringLiteral("Position"));
    while (query.next()) {
        const KeyPlace place{query.value(page).toInt(), query.value(position).toInt()};
        // Non-cell rows are skipped before the predicate runs, so the predicates never see them.
        if (isCellPosition(place.position) && matches(query))
            return place;
    }
    return std::nullopt;
}

int fieldIndex(const QSqlQuery& query, const char* name) {
    // -1 when the query has no column of that name.
    return query.record().indexOf(QLatin1String(name));
}

QStringList sorted(QStringList entries) { return sortedForList(std::move(entries)); }

// A list entry from a stored name: shown unless empty or beginning with a blank.
bool listable(const QString& name) { return namesDepartment(name); }

struct IssuedUnit {
    QString keyId;
    QString unitId;
    QString userId;
};

// One entry per userToUnits row, in the statement's order.
std::vector<IssuedUnit> issuedUnits(const Database& db, int system) {
    const Statement statement = statements::userToUnits(system);
    QSqlQuery query = db.exec(statement.sql, statement.binds);
    const int keyId = fieldIndex(query, "KeyID");
    const int unitId = fieldIndex(query, "UnitID");
    const int userId = fieldIndex(query, "UserID");
    std::vector<IssuedUnit> units;
    while (query.next())
        units.push_back({text(query, keyId), text(query, unitId), text(query, userId)});
    return units;
}

} // namespace

bool isOnNumerousPages(const KeyPlace& place) {
    // Example: a cell past kPageMasterCell is a level master above the page master.
    return isCellPosition(place.position) && place.position > kPageMasterCell;
}

bool labelMatches(const QString& label, const QString& typed) {
    // Trace: typed "A1" gives "A1 "; label "A10" gives "A10 ", which does not start with it. An
    // empty typed text gives " ", which only an empty label matches.
    return (label + u' ').startsWith(typed + u' ');
}

bool cutsMatch(const QString& cuts, const QString& typed, int pins) {
    // Typed characters beyond pins are ignored. With 5 pins, typed "123456" matches stored cuts
    // beginning "12345".
    return typed.size() >= pins && cuts.left(pins) == typed.left(pins);
}

bool descriptionMatches(const QString& description, const QString& entry) {
    return entry.isEmpty() || description.startsWith(entry);
}

std::optional<KeyPlace> findKeyByLabel(const Database& db, int system, const QString& typed) {
    int label = -1;
    return firstMatch(db, system, [&](const QSqlQuery& query) {
        // The predicate only receives the query, so the index is looked up on its first call and
        // kept in the captured variable.
        if (label < 0)
            label = fieldIndex(query, "Label");
        return labelMatches(text(query, label), typed);
    });
}

std::optional<KeyPlace> findKeyByCuts(const Database& db, int system, int pins,
                                      const QString& typed) {
    // Answered without reading the file, since cutsMatch would reject every row anyway.
    if (typed.size() < pins)
        return std::nullopt; // no key has fewer cuts than the system's pins
    int cuts = -1;
    return firstMatch(db, system, [&](const QSqlQuery& query) {
        if (cuts < 0)
            cuts = fieldIndex(query, "Cuts");
        // Each row's cuts are unscrambled before comparing.
        return cutsMatch(unscrambleText(query.value(cuts).toByteArray()), typed, pins);
    });
}

std::optional<KeyPlace> findKeyByDescription(const Database& db, int system, const QString& entry) {
    int description = -1;
    return firstMatch(db, system, [&](const QSqlQuery& query) {
        if (description < 0)
            description = fieldIndex(query, "Description");
        return descriptionMatches(text(query, description), entry);
    });
}

FindLists findLists(const Database& db, int system) {
    FindLists lists;
    {
        const Statement statement = statements::keyUsers(system);
        QSqlQuery query = db.exec(statement.sql, statement.binds);
        const int last = fieldIndex(query, "Lastname");
        const int first = fieldIndex(query, "Firstname");
        const int department = fieldIndex(query, "Department");
        // Every key-user row gives an entry, with no listable filter, unlike departments and
        // descriptions.
        while (query.next())
            lists.users << userEntry(text(query, last), text(query, first),
                                     text(query, department));
    }
    {
        const Statement statement = statements::departments(system);
        QSqlQuery query = db.exec(statement.sql, statement.binds);
        const int department = fieldIndex(query, "Department");
        while (query.next())
            if (const QString name = text(query, department); listable(name))
                lists.departments << name;
    }
    {
        PatternReader(db, system, PatternReader::Description)
            .forEach([&](const PatternRecord& row) {
                if (listable(row.description))
                    lists.descriptions << row.description;
            });
    }
    // The lists are sorted only after all three are read.
    lists.users = sorted(lists.users);
    lists.departments = sorted(lists.departments);
    lists.descriptions = sorted(lists.descriptions);
    return lists;
}

QString unitListCaption(const QString& choice) {
    return QStringLiteral("Keys Assigned to ") + choice;
}

QStringList unitsOfUser(const Database& db, int system, const QString& userEntry) {
    // Assignments hold the entry cut short: a long entry is still its user's.
    const QString stored = userEntry.left(kAssignedUserLength);
    const MissingUnits missing = MissingUnits::read(db, system);
    QStringList entries;
    for (const IssuedUnit& unit : issuedUnits(db, system)) {
        // Compared exactly with the entry cut to kAssignedUserLength.
        if (unit.userId != stored)
            continue;
        // When leadingLength gives a negative value, the first kShownUserWidth + 1 characters are
        // shown.
        const int shown = leadingLength(unit.userId, kShownUserWidth);
        entries << unit.userId.left(shown < 0 ? kShownUserWidth + 1 : shown) +
                       QStringLiteral(" - ") + unit.keyId + QStringLiteral("  ") +
                       missing.marked(unit.keyId, unit.unitId);
    }
    return sorted(entries);
}

bool meansEveryone(const QString& department) {
    // The four words count as prefixes in these exact cases, so "Allied" also means every user,
    // but "ALL" does not.
    for (const char* word : {"All", "all", "everyone", "Everyone"})
        if (department.startsWith(QLatin1String(word)))
            return true;
    return false;
}

QStringList unitsOfDepartment(const Database& db, int system, const QString& department) {
    const bool everyone = meansEveryone(department);
    // The department closes the user's entry, after " - ": a department whose name ends
    // another's ("SALES" and "PRESALES") is not taken for it.
    const QString ending = QStringLiteral(" - ") + department;
    const MissingUnits missing = MissingUnits::read(db, system);
    QStringList entries;
    // For everyone, every issued unit is listed, whatever its user's department.
    for (const IssuedUnit& unit : issuedUnits(db, system))
        if (everyone || unit.userId.endsWith(ending))
            entries << unit.keyId + QStringLiteral("  ") + missing.marked(unit.keyId, unit.unitId) +
                           QStringLiteral(" - ") + unit.userId;
    return sorted(entries);
}

} // namespace brassmark
