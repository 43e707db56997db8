/*
 * Builds the CREATE statements of the whole schema for a given Dialect, which supplies the blob
 * and real column types and the CREATE TABLE form, and ends the list with the key ledger
 * statements. schemaTables runs the same list with the SQLite dialect and picks out the table
 * names, so the table list and the statements cannot drift apart. The columns keep their stored
 * names and spellings, such as minimumpin beside MaximumPin, because other code reads them by
 * these names.
 */
#include "store/Schema.h"

#include "store/Dialect.h"
#include "store/KeyLedgerTable.h"

#include <QRegularExpression>

namespace brassmark {

QStringList schemaStatements(const Dialect& dialect) {
    const QString blob = dialect.blobType();
    // Every table is made through the dialect, so that column types and table options can differ
    // between the file and the server; indexes are written out directly because their syntax is
    // the same on both.
    auto table = [&](const char* name, const QString& columns) {
        return dialect.createTable(QLatin1String(name), columns);
    };
    // Example: the loops give twenty pin columns, Bottom0 TEXT through Bottom9 TEXT and then Top0
    // TEXT through Top9 TEXT, which become the Manufacturer table's columns after Name.
    QStringList pins;
    for (const char* side : {"Bottom", "Top"})
        for (int i = 0; i <= 9; ++i)
            pins << QStringLiteral("%1%2 TEXT").arg(QLatin1String(side)).arg(i);

    // Each table is followed by its indexes. ProgramUsers, CompanyInfo and Manufacturer get no
    // index. The key ledger's table, index and triggers come last.
    return QStringList{
               table("KeySystem",
                     QStringLiteral("SystemId INTEGER NOT NULL, SystemName TEXT, Address TEXT, "
                                    "LockBrand TEXT, minimumpin TEXT, MaximumPin TEXT, "
                                    "SafetyFactor TEXT, NumberOfPins TEXT, PinIncrement TEXT, "
                                    "MasterKey %1")
                         .arg(blob)),
               QStringLiteral("CREATE UNIQUE INDEX KeySystem_SystemId ON KeySystem (SystemId)"),
               table("Patterns",
                     QStringLiteral("SystemNumber INTEGER NOT NULL, PageNumber INTEGER, "
                                    "Position INTEGER, Cuts %1, Master INTEGER, Label TEXT, "
                                    "Department TEXT, Description TEXT")
                         .arg(blob)),
               QStringLiteral(
                   "CREATE INDEX Patterns_System ON Patterns (SystemNumber, PageNumber)"),
               table("AllKeys", QStringLiteral("SystemNumber INTEGER NOT NULL, PageNumber INTEGER, "
                                               "Position INTEGER, KeyID TEXT, Cuts %1")
                                    .arg(blob)),
               QStringLiteral("CREATE INDEX AllKeys_System ON AllKeys (SystemNumber)"),
               table("Doors", QStringLiteral("Doorid %1, SystemNumber INTEGER NOT NULL, "
                                             "DoorLabel TEXT, DoorLocation TEXT, "
                                             "DoorDescription TEXT, CutsLabel TEXT")
                                  .arg(dialect.realType())),
               QStringLiteral("CREATE INDEX Doors_System ON Doors (SystemNumber)"),
               table("Department",
                     QStringLiteral("Department TEXT, SystemNumber INTEGER NOT NULL")),
               QStringLiteral("CREATE INDEX Department_System ON Department (SystemNumber)"),
               table("KeyUsers", QStringLiteral("UserID INTEGER, Firstname TEXT, Lastname TEXT, "
                                                "Department TEXT, SystemNumber INTEGER NOT NULL")),
               QStringLiteral("CREATE INDEX KeyUsers_System ON KeyUsers (SystemNumber)"),
               table("KeyUnit", QStringLiteral("UnitIDNumber INTEGER, UnitID TEXT, KeyID TEXT, "
                                               "SystemNumber INTEGER NOT NULL")),
               QStringLiteral("CREATE INDEX KeyUnit_System ON KeyUnit (SystemNumber)"),
               table("UsertoUnit", QStringLiteral("UTUID INTEGER, KeyID TEXT, UnitID TEXT, "
                                                  "UserID TEXT, SystemNumber INTEGER NOT NULL")),
               QStringLiteral("CREATE INDEX UsertoUnit_System ON UsertoUnit (SystemNumber)"),
               table("ProgramUsers",
                     QStringLiteral("ProgramUserID INTEGER, UserName TEXT, Password %1, "
                                    "CreateSystem INTEGER, ReadPrintPinning INTEGER, "
                                    "IssueKeys INTEGER, AddEditProgramUsers INTEGER, "
                                    "AddEditKeyUsers INTEGER, AlterKeyInformation INTEGER, "
                                    "RunReports INTEGER")
                         .arg(blob)),
               table("CompanyInfo", QStringLiteral("CompanyName TEXT, CompanyAddress TEXT, "
                                                   "CompanySlogan TEXT, CompanyMemo TEXT")),
               table("Manufacturer",
                     QStringLiteral("Name TEXT, %1").arg(pins.join(QStringLiteral(", ")))),
           } +
           keyLedgerStatements(dialect);
}

QStringList schemaTables() {
    // Only statements that begin with CREATE TABLE and a name followed by a space are matched, so
    // indexes and triggers are skipped.
    static const QRegularExpression createTable(QStringLiteral("^CREATE TABLE (\\w+) "));
    QStringList tables;
    // The SQLite dialect is used only to produce the text of the statements; the names it yields
    // are the same ones the server tables get from the same list.
    for (const QString& sql : schemaStatements(Dialect::sqlite()))
        if (const QRegularExpressionMatch match = createTable.match(sql); match.hasMatch())
            tables << match.captured(1);
    return tables;
}

} // namespace brassmark
