#include "shell/KeySystems.h"

#include "keysystem/LabelText.h"
#include "users/Rights.h"

#include <QHash>
#include <QSqlQuery>
#include <utility>
#include <vector>

namespace brassmark {

std::vector<KeySystemEntry> listKeySystems(const Database& db) {
    std::vector<KeySystemEntry> systems;
    QSqlQuery query =
        db.exec(QStringLiteral("SELECT SystemId, SystemName FROM KeySystem ORDER BY rowid"));
    while (query.next())
        systems.push_back({query.value(0).toInt(), query.value(1).toString()});
    return systems;
}

namespace {

// Each unit goes with the system: one "deleted" event per holder, or one without a holder.
void recordUnitsDeleted(const Database& db, int system, const LedgerStamp& by) {
    QHash<QString, QStringList> holders; // padded key + unit ID without trailing blanks
    QSqlQuery held = db.exec(QStringLiteral("SELECT KeyID, UnitID, UserID FROM UsertoUnit WHERE "
                                            "SystemNumber = ? ORDER BY rowid"),
                             {system});
    while (held.next())
        holders[paddedLabel(held.value(0).toString()) +
                withoutTrailingBlanks(held.value(1).toString())]
            << held.value(2).toString();
    // The units are read whole before their events are written: a server hands a query's rows
    // over as they are read, and drops the rest when the connection runs another statement.
    std::vector<std::pair<QString, QString>> units; // key, unit ID
    QSqlQuery unitRows = db.exec(QStringLiteral("SELECT KeyID, UnitID FROM KeyUnit WHERE "
                                                "SystemNumber = ? ORDER BY rowid"),
                                 {system});
    while (unitRows.next())
        units.emplace_back(unitRows.value(0).toString(), unitRows.value(1).toString());
    const QString detail = QStringLiteral("key system deleted");
    for (const auto& [key, unit] : units) {
        const QStringList named =
            holders.value(paddedLabel(key) + withoutTrailingBlanks(unit), {QString()});
        for (const QString& holder : named)
            appendLedgerEvent(db, system, key, unit, holder, UnitEvent::Deleted, by, detail);
    }
}

} // namespace

void deleteKeySystem(const Database& db, int systemNumber, const LedgerStamp& by) {
    require(db, Action::DeleteSystem);
    // The rows that hang off the system, then the system itself; one transaction, so that a
    // failure anywhere leaves the system whole rather than listed with half its rows gone.
    static const char* const kSystemTables[] = {"Doors",      "KeyUnit",    "KeyUsers", "Patterns",
                                                "UsertoUnit", "Department", "AllKeys"};
    WriteTransaction transaction(db);
    recordUnitsDeleted(db, systemNumber, by);
    for (const char* table : kSystemTables)
        db.exec(QStringLiteral("DELETE FROM %1 WHERE SystemNumber = ?").arg(QLatin1String(table)),
                {systemNumber});
    db.exec(QStringLiteral("DELETE FROM KeySystem WHERE SystemId = ?"), {systemNumber});
    transaction.commit();
}

} // namespace brassmark
