-- The database of schema version 3 (2 with assignments mended after department changes; the
-- tables are those of 2) as it was released, with a few rows of every kind.
-- Do not change it: a later version records its own schema in v<N>.sql.
CREATE TABLE KeySystem (SystemId INTEGER NOT NULL, SystemName TEXT, Address TEXT, LockBrand TEXT, minimumpin TEXT, MaximumPin TEXT, SafetyFactor TEXT, NumberOfPins TEXT, PinIncrement TEXT, MasterKey BLOB);
CREATE UNIQUE INDEX KeySystem_SystemId ON KeySystem (SystemId);
CREATE TABLE Patterns (SystemNumber INTEGER NOT NULL, PageNumber INTEGER, Position INTEGER, Cuts BLOB, Master INTEGER, Label TEXT, Department TEXT, Description TEXT);
CREATE INDEX Patterns_System ON Patterns (SystemNumber, PageNumber);
CREATE TABLE AllKeys (SystemNumber INTEGER NOT NULL, PageNumber INTEGER, Position INTEGER, KeyID TEXT, Cuts BLOB);
CREATE INDEX AllKeys_System ON AllKeys (SystemNumber);
CREATE TABLE Doors (Doorid REAL, SystemNumber INTEGER NOT NULL, DoorLabel TEXT, DoorLocation TEXT, DoorDescription TEXT, CutsLabel TEXT);
CREATE INDEX Doors_System ON Doors (SystemNumber);
CREATE TABLE Department (Department TEXT, SystemNumber INTEGER NOT NULL);
CREATE INDEX Department_System ON Department (SystemNumber);
CREATE TABLE KeyUsers (UserID INTEGER, Firstname TEXT, Lastname TEXT, Department TEXT, SystemNumber INTEGER NOT NULL);
CREATE INDEX KeyUsers_System ON KeyUsers (SystemNumber);
CREATE TABLE KeyUnit (UnitIDNumber INTEGER, UnitID TEXT, KeyID TEXT, SystemNumber INTEGER NOT NULL);
CREATE INDEX KeyUnit_System ON KeyUnit (SystemNumber);
CREATE TABLE UsertoUnit (UTUID INTEGER, KeyID TEXT, UnitID TEXT, UserID TEXT, SystemNumber INTEGER NOT NULL);
CREATE INDEX UsertoUnit_System ON UsertoUnit (SystemNumber);
CREATE TABLE ProgramUsers (ProgramUserID INTEGER, UserName TEXT, Password BLOB, CreateSystem INTEGER, ReadPrintPinning INTEGER, IssueKeys INTEGER, AddEditProgramUsers INTEGER, AddEditKeyUsers INTEGER, AlterKeyInformation INTEGER, RunReports INTEGER);
CREATE TABLE CompanyInfo (CompanyName TEXT, CompanyAddress TEXT, CompanySlogan TEXT, CompanyMemo TEXT);
CREATE TABLE Manufacturer (Name TEXT, Bottom0 TEXT, Bottom1 TEXT, Bottom2 TEXT, Bottom3 TEXT, Bottom4 TEXT, Bottom5 TEXT, Bottom6 TEXT, Bottom7 TEXT, Bottom8 TEXT, Bottom9 TEXT, Top0 TEXT, Top1 TEXT, Top2 TEXT, Top3 TEXT, Top4 TEXT, Top5 TEXT, Top6 TEXT, Top7 TEXT, Top8 TEXT, Top9 TEXT);
CREATE TABLE KeyLedger (EventTime TEXT NOT NULL, Account TEXT, SystemNumber INTEGER NOT NULL, SystemName TEXT, KeyLabel TEXT, UnitID TEXT, Holder TEXT, Department TEXT, Event TEXT NOT NULL, Note TEXT);
CREATE INDEX KeyLedger_System ON KeyLedger (SystemNumber, KeyLabel);
CREATE TRIGGER KeyLedger_NoUpdate BEFORE UPDATE ON KeyLedger BEGIN SELECT RAISE(ABORT, 'key ledger rows are never changed'); END;
CREATE TRIGGER KeyLedger_NoDelete BEFORE DELETE ON KeyLedger BEGIN SELECT RAISE(ABORT, 'key ledger rows are never deleted'); END;
INSERT INTO KeySystem VALUES (1, 'Riverside Clinic', '4 Mill Lane', 'Kwikset', '0', '9', '2', '5', '2', X'3132333435');
INSERT INTO Patterns VALUES (1, 1, 1, X'30313031', 1, 'MK', 'Admin', 'Master key');
INSERT INTO Patterns VALUES (1, 1, 2, X'31323132', 0, 'AA1', 'Ward A', 'Ward A nurses');
INSERT INTO AllKeys VALUES (1, 1, 2, 'AA1', X'31323132');
INSERT INTO Doors VALUES (1.0, 1, '101', 'First floor', 'Store room', 'AA1');
INSERT INTO Department VALUES ('Ward A', 1);
INSERT INTO KeyUsers VALUES (1, 'Ann', 'Lee', 'Ward A', 1);
INSERT INTO KeyUnit VALUES (1, 'AA1-1', 'AA1', 1);
INSERT INTO UsertoUnit VALUES (1, 'AA1         ', 'AA1-1', 'Lee Ann - Ward A', 1);
INSERT INTO ProgramUsers VALUES (1, 'Administrator', X'00', 1, 1, 1, 1, 1, 1, 1);
INSERT INTO CompanyInfo VALUES ('Brass & Co', '1 High St', 'Keys made right', '');
INSERT INTO Manufacturer VALUES ('Kwikset', '.172', '.195', '.218', '.241', '.264', '.287', '.310', '.333', '.356', '.379', '', '', '', '', '', '', '', '', '', '');
INSERT INTO KeyLedger VALUES ('2026-12-13T09:00:00', 'Administrator', 1, 'Riverside Clinic', 'AA1', 'AA1-1', 'Lee Ann', 'Ward A', 'issued', '');
