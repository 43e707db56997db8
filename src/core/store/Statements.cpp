/*
 * Builds the SELECTs the program reads a system with, each filtered by one bound system number.
 * ofSystem writes the text and bound attaches the number, so the number is never pasted into the
 * SQL.
 */
#include "store/Statements.h"

namespace brassmark::statements {

namespace {
// Example: ofSystem("Patterns", "SystemNumber", "PageNumber, Position") gives SELECT rowid, * FROM
// Patterns WHERE Patterns.SystemNumber = ? ORDER BY PageNumber, Position, rowid. rowid always ends
// the order, so ties keep stored order, and an empty order sorts by rowid alone.
Statement ofSystem(const char* table, const char* systemField, const char* order = "") {
    const QString t = QLatin1String(table);
    QString sql = QStringLiteral("SELECT rowid, * FROM %1 WHERE %1.%2 = ? ORDER BY ")
                      .arg(t, QLatin1String(systemField));
    if (*order)
        sql += QLatin1String(order) + QStringLiteral(", ");
    sql += QStringLiteral("rowid");
    return {t, sql, {}};
}
Statement bound(Statement statement, int system) {
    // Replaces any earlier binds with the single value for the one ?.
    statement.binds = {system};
    return statement;
}
} // namespace

// There is no system filter here: all company rows are read, in stored order.
Statement companyInfo() {
    return {QStringLiteral("CompanyInfo"),
            QStringLiteral("SELECT rowid, * FROM CompanyInfo ORDER BY rowid"),
            {}};
}
Statement keySystem(int system) { return bound(ofSystem("KeySystem", "SystemID"), system); }
Statement patternsByPage(int system) {
    return bound(ofSystem("Patterns", "SystemNumber", "PageNumber, Position"), system);
}
Statement patternsByLabel(int system) {
    return bound(ofSystem("Patterns", "SystemNumber", "Label"), system);
}
Statement doors(int system) { return bound(ofSystem("Doors", "SystemNumber"), system); }
Statement departments(int system) { return bound(ofSystem("Department", "SystemNumber"), system); }
Statement keyUsers(int system) { return bound(ofSystem("KeyUsers", "SystemNumber"), system); }
Statement keyUnits(int system) { return bound(ofSystem("KeyUnit", "SystemNumber"), system); }
Statement allKeys(int system) { return bound(ofSystem("AllKeys", "SystemNumber"), system); }
Statement userToUnits(int system) { return bound(ofSystem("UsertoUnit", "SystemNumber"), system); }
Statement userToUnitsByKeyAndUnit(int system) {
    return bound(ofSystem("UsertoUnit", "SystemNumber", "KeyID, UnitID"), system);
}
Statement userToUnitsByUser(int system) {
    return bound(ofSystem("UsertoUnit", "SystemNumber", "UserID"), system);
}

} // namespace brassmark::statements
