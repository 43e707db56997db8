#include "store/Migrations.h"

#include "store/Database.h"
#include "store/KeyLedgerTable.h"

#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace brassmark {

std::span<const MigrationStep> migrationSteps() {
    // One line per step, oldest first: {from version, function that makes the next version}.
    static const std::vector<MigrationStep> steps = {
        {1, migrateToKeyLedger}, // the key ledger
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
