#include "store/Migrations.h"

#include "store/Database.h"
#include "store/KeyLedgerTable.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace brassmark {

namespace {

// Version 2 to 3: assignments left naming nobody are given back to their user. An assignment
// names its user by "Lastname Firstname - Department" cut to 49 characters; a department
// renamed or deleted before version 3 changed the users' entries but not their assignments,
// which then named nobody, stayed when the user was deleted, and still printed. Each such row
// whose text begins with the last and first name of exactly one key user of its system is
// given that user's entry. The entry is built here as version 3 stores it, not by the key users
// code, so that this step keeps doing what it did whatever later versions change.
void mendAssignmentsNamingNobody(const Database& db) {
    struct User {
        QString name;  // "Lastname Firstname - "
        QString entry; // as an assignment names the user
    };
    constexpr int kAssignedUserLength = 49;
    std::map<int, std::vector<User>> users; // by system
    QSqlQuery q = db.exec(QStringLiteral("SELECT SystemNumber, Lastname, Firstname, Department "
                                         "FROM KeyUsers"));
    while (q.next()) {
        const QString name =
            q.value(1).toString() + u' ' + q.value(2).toString() + QStringLiteral(" - ");
        users[q.value(0).toInt()].push_back(
            {name, (name + q.value(3).toString()).left(kAssignedUserLength)});
    }
    std::vector<std::pair<qint64, QString>> mended; // rowid, entry
    QSqlQuery rows = db.exec(QStringLiteral("SELECT rowid, SystemNumber, UserID FROM UsertoUnit"));
    while (rows.next()) {
        const auto system = users.find(rows.value(1).toInt());
        if (system == users.end())
            continue;
        const QString text = rows.value(2).toString();
        const User* only = nullptr;
        int matching = 0;
        bool namesSomeone = false;
        for (const User& user : system->second) {
            namesSomeone = namesSomeone || user.entry == text;
            if (text.startsWith(user.name)) {
                ++matching;
                only = &user;
            }
        }
        if (!namesSomeone && matching == 1)
            mended.emplace_back(rows.value(0).toLongLong(), only->entry);
    }
    for (const auto& [rowId, entry] : mended)
        db.exec(QStringLiteral("UPDATE UsertoUnit SET UserID = ? WHERE rowid = ?"), {entry, rowId});
}

// Version 3 to 4, part one: failed log-ons in a row are counted per user name.
void countFailedLogOns(const Database& db) {
    for (const QString& sql : logOnFailureStatements(db.dialect()))
        db.exec(sql);
}

// Version 3 to 4, part two: a department has one spelling, in capitals. Before version 4 the
// department list was kept in capitals but a key's or a key user's department as typed, so that
// "Ward A" and "WARD A" printed as two. Each stored department is put in capitals (as
// QString::toUpper does, beyond ASCII too), the assignments that name a user by "Lastname
// Firstname - Department" (cut to 49 characters) with it, and list entries that then name the
// same department in one system are merged into the first. The key ledger is left as it was
// written. As in version 3's step, the rules are spelled out here, not taken from the code that
// applies them today.
void departmentsInCapitals(const Database& db) {
    constexpr int kAssignedUserLength = 49;
    auto entry = [](const QString& last, const QString& first, const QString& department) {
        return (last + u' ' + first + QStringLiteral(" - ") + department).left(kAssignedUserLength);
    };
    QSqlQuery users = db.exec(QStringLiteral("SELECT DISTINCT SystemNumber, Lastname, Firstname, "
                                             "Department FROM KeyUsers"));
    std::vector<std::tuple<int, QString, QString>> renamed; // system, old entry, new entry
    while (users.next()) {
        const QString department = users.value(3).toString();
        if (department.toUpper() == department)
            continue;
        const QString last = users.value(1).toString();
        const QString first = users.value(2).toString();
        renamed.emplace_back(users.value(0).toInt(), entry(last, first, department),
                             entry(last, first, department.toUpper()));
    }
    for (const auto& [system, before, after] : renamed)
        db.exec(QStringLiteral("UPDATE UsertoUnit SET UserID = ? WHERE SystemNumber = ? AND "
                               "UserID = ?"),
                {after, system, before});

    for (const char* table : {"KeyUsers", "Patterns", "Department"}) {
        std::vector<std::pair<qint64, QString>> changed; // rowid, in capitals
        QSqlQuery rows =
            db.exec(QStringLiteral("SELECT rowid, Department FROM %1").arg(QLatin1String(table)));
        while (rows.next()) {
            const QString text = rows.value(1).toString();
            if (text.toUpper() != text)
                changed.emplace_back(rows.value(0).toLongLong(), text.toUpper());
        }
        for (const auto& [rowId, text] : changed)
            db.exec(QStringLiteral("UPDATE %1 SET Department = ? WHERE rowid = ?")
                        .arg(QLatin1String(table)),
                    {text, rowId});
    }

    std::set<std::pair<int, QString>> listed; // system, name without the blanks after it
    std::vector<qint64> merged;
    QSqlQuery list = db.exec(
        QStringLiteral("SELECT rowid, SystemNumber, Department FROM Department ORDER BY rowid"));
    while (list.next()) {
        QString name = list.value(2).toString();
        while (name.endsWith(u' '))
            name.chop(1);
        if (!listed.emplace(list.value(1).toInt(), name).second)
            merged.push_back(list.value(0).toLongLong());
    }
    for (const qint64 rowId : merged)
        db.exec(QStringLiteral("DELETE FROM Department WHERE rowid = ?"), {rowId});
}

void toVersionFour(const Database& db) {
    countFailedLogOns(db);
    departmentsInCapitals(db);
}

// Version 4 to 5: a system keeps the key bitting array it was made from. Systems made before
// were all made from a depth range and keep the columns empty.
void addBittingArrayColumns(const Database& db) {
    db.exec(QStringLiteral("ALTER TABLE KeySystem ADD COLUMN BittingArray TEXT"));
    db.exec(QStringLiteral("ALTER TABLE KeySystem ADD COLUMN ProgressionOrder TEXT"));
}

} // namespace

std::span<const MigrationStep> migrationSteps() {
    // One line per step, oldest first: {from version, function that makes the next version}.
    static const std::vector<MigrationStep> steps = {
        {1, migrateToKeyLedger},          // the key ledger
        {2, mendAssignmentsNamingNobody}, // assignments that a department change left behind
        {3, toVersionFour},               // failed log-ons counted; departments in capitals
        {4, addBittingArrayColumns},      // the key bitting array of a system
    };
    return steps;
}

int schemaVersionOf(const Database& db) {
    QSqlQuery query = db.exec(db.dialect().schemaVersionQuery());
    return query.next() ? query.value(0).toInt() : 0;
}

int upgradeSchema(const Database& db, const std::function<void(int)>& beforeChange,
                  std::span<const MigrationStep> steps, int target) {
    WriteTransaction transaction(db);
    // Read again under the write lock: another program may have upgraded the file meanwhile.
    const int found = schemaVersionOf(db);
    if (found >= target)
        return found;
    if (found < 1)
        db.fail(QStringLiteral("cannot upgrade the database"),
                QStringLiteral("it carries no schema version"));
    if (beforeChange)
        beforeChange(found);
    for (int version = found; version < target; ++version) {
        const auto step = std::find_if(steps.begin(), steps.end(),
                                       [version](const auto& s) { return s.from == version; });
        if (step == steps.end())
            db.fail(QStringLiteral("cannot upgrade the database"),
                    QStringLiteral("no step leads from schema version %1 to %2")
                        .arg(version)
                        .arg(version + 1));
        step->apply(db);
    }
    db.exec(db.dialect().setSchemaVersion(target));
    transaction.commit();
    return found;
}

} // namespace brassmark
