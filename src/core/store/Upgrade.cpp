#include "store/Upgrade.h"

#include "store/Backup.h"
#include "store/Migrations.h"
#include "store/Schema.h"

namespace brassmark {

int upgradeTheDatabase(const Database& db) {
    // A file as it was is kept in backups/ first, inside the upgrade's transaction.
    const int from =
        db.location().isServer()
            ? upgradeSchema(db)
            : upgradeSchema(db, [&db](int version) { keepCopyBeforeUpgrade(db, version); });
    // A newer program may have upgraded it since the open.
    if (from > kSchemaVersion)
        db.fail(QStringLiteral("cannot upgrade the database"),
                QStringLiteral("it was written by a newer version of Brassmark"));
    return from;
}

} // namespace brassmark
