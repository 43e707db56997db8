#include "shell/KeySystems.h"

#include <QSqlQuery>

namespace brassmark {

std::vector<KeySystemEntry> listKeySystems(const Database& db) {
    std::vector<KeySystemEntry> systems;
    QSqlQuery query =
        db.exec(QStringLiteral("SELECT SystemId, SystemName FROM KeySystem ORDER BY rowid"));
    while (query.next())
        systems.push_back({query.value(0).toInt(), query.value(1).toString()});
    return systems;
}

void deleteKeySystem(const Database& db, int systemNumber) {
    // The rows that hang off the system, then the system itself; one transaction, so that a
    // failure anywhere leaves the system whole rather than listed with half its rows gone.
    static const char* const kSystemTables[] = {"Doors",      "KeyUnit",    "KeyUsers", "Patterns",
                                                "UsertoUnit", "Department", "AllKeys"};
    WriteTransaction transaction(db);
    for (const char* table : kSystemTables)
        db.exec(QStringLiteral("DELETE FROM %1 WHERE SystemNumber = ?").arg(QLatin1String(table)),
                {systemNumber});
    db.exec(QStringLiteral("DELETE FROM KeySystem WHERE SystemId = ?"), {systemNumber});
    transaction.commit();
}

} // namespace brassmark
