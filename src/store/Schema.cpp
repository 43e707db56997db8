#include "store/Schema.h"

#include "store/KeyLedgerTable.h"

namespace brassmark {

QStringList schemaStatements() {
    QStringList pins;
    for (const char* side : {"Bottom", "Top"})
        for (int i = 0; i <= 9; ++i)
            pins << QStringLiteral("%1%2 TEXT").arg(QLatin1String(side)).arg(i);

    return QStringList{
               QStringLiteral(
                   "CREATE TABLE KeySystem (SystemId INTEGER NOT NULL, SystemName TEXT, "
                   "Address TEXT, LockBrand TEXT, minimumpin TEXT, MaximumPin TEXT, "
                   "SafetyFactor TEXT, NumberOfPins TEXT, PinIncrement TEXT, MasterKey BLOB)"),
               QStringLiteral("CREATE UNIQUE INDEX KeySystem_SystemId ON KeySystem (SystemId)"),
               QStringLiteral(
                   "CREATE TABLE Patterns (SystemNumber INTEGER NOT NULL, PageNumber INTEGER, "
                   "Position INTEGER, Cuts BLOB, Master INTEGER, Label TEXT, "
                   "Department TEXT, Description TEXT)"),
               QStringLiteral(
                   "CREATE INDEX Patterns_System ON Patterns (SystemNumber, PageNumber)"),
               QStringLiteral(
                   "CREATE TABLE AllKeys (SystemNumber INTEGER NOT NULL, PageNumber INTEGER, "
                   "Position INTEGER, KeyID TEXT, Cuts BLOB)"),
               QStringLiteral("CREATE INDEX AllKeys_System ON AllKeys (SystemNumber)"),
               QStringLiteral(
                   "CREATE TABLE Doors (Doorid REAL, SystemNumber INTEGER NOT NULL, "
                   "DoorLabel TEXT, DoorLocation TEXT, DoorDescription TEXT, CutsLabel TEXT)"),
               QStringLiteral("CREATE INDEX Doors_System ON Doors (SystemNumber)"),
               QStringLiteral(
                   "CREATE TABLE Department (Department TEXT, SystemNumber INTEGER NOT NULL)"),
               QStringLiteral("CREATE INDEX Department_System ON Department (SystemNumber)"),
               QStringLiteral(
                   "CREATE TABLE KeyUsers (UserID INTEGER, Firstname TEXT, Lastname TEXT, "
                   "Department TEXT, SystemNumber INTEGER NOT NULL)"),
               QStringLiteral("CREATE INDEX KeyUsers_System ON KeyUsers (SystemNumber)"),
               QStringLiteral(
                   "CREATE TABLE KeyUnit (UnitIDNumber INTEGER, UnitID TEXT, KeyID TEXT, "
                   "SystemNumber INTEGER NOT NULL)"),
               QStringLiteral("CREATE INDEX KeyUnit_System ON KeyUnit (SystemNumber)"),
               QStringLiteral("CREATE TABLE UsertoUnit (UTUID INTEGER, KeyID TEXT, UnitID TEXT, "
                              "UserID TEXT, SystemNumber INTEGER NOT NULL)"),
               QStringLiteral("CREATE INDEX UsertoUnit_System ON UsertoUnit (SystemNumber)"),
               QStringLiteral(
                   "CREATE TABLE ProgramUsers (ProgramUserID INTEGER, UserName TEXT, "
                   "Password BLOB, CreateSystem INTEGER, ReadPrintPinning INTEGER, "
                   "IssueKeys INTEGER, AddEditProgramUsers INTEGER, AddEditKeyUsers INTEGER, "
                   "AlterKeyInformation INTEGER, RunReports INTEGER)"),
               QStringLiteral("CREATE TABLE CompanyInfo (CompanyName TEXT, CompanyAddress TEXT, "
                              "CompanySlogan TEXT, CompanyMemo TEXT)"),
               QStringLiteral("CREATE TABLE Manufacturer (Name TEXT, %1)")
                   .arg(pins.join(QStringLiteral(", "))),
           } +
           keyLedgerStatements();
}

} // namespace brassmark
