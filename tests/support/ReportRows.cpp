/*
 * Builds a small key system and writes key, door and issue rows into it by SQL, in the forms the
 * program stores them, so that report tests control what a report reads. reportSystem goes through
 * generateSystem, while addKey, addDoor and addIssue insert the rows directly.
 */
#include "support/ReportRows.h"

#include "create/GenerateSystem.h"
#include "keysystem/LabelText.h"
#include "store/Scramble.h"

namespace brassmark::test {

namespace {
// Every added key goes on this one page, so keys added to one system must differ in position.
constexpr int kKeyPage = 900;
}

int reportSystem(const Database& db, int pins, SystemType type) {
    CreateEntries entries;
    entries.systemName = QStringLiteral("Library");
    entries.lockBrand = QStringLiteral("Acme");
    entries.numberOfPins = QString::number(pins);
    // left(pins) cuts each sample string to the pin count; for example, 5 pins gives the master
    // key 65432.
    entries.masterKey = QStringLiteral("6543210").left(pins);
    entries.type = type;
    if (type == SystemType::IcCore)
        entries.controlKey = QStringLiteral("2031520").left(pins);
    if (type == SystemType::AngledCut)
        entries.angleValues = QStringLiteral("ABCDEFG").left(pins);
    return generateSystem(db, entries);
}

void addKey(const Database& db, int system, int position, const QString& label, const QString& cuts,
            const QString& description, const QString& department) {
    // Only a cell position that is also a master cell stores Master as true.
    const bool master = isCellPosition(position) && isMasterCell(position);
    // Patterns gets the cuts with one trailing space before scrambling, and AllKeys gets the bare
    // cuts; both store the label padded by paddedLabel.
    db.exec(QStringLiteral("INSERT INTO Patterns (SystemNumber, PageNumber, Position, Cuts, "
                           "Master, Label, Department, Description) VALUES (?, ?, ?, ?, ?, ?, ?, "
                           "?)"),
            {system, kKeyPage, position, scrambleText(cuts + QStringLiteral(" ")), master,
             paddedLabel(label), department, description});
    db.exec(QStringLiteral("INSERT INTO AllKeys (SystemNumber, PageNumber, Position, KeyID, Cuts) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {system, kKeyPage, position, paddedLabel(label), scrambleText(cuts)});
}

void addDoor(const Database& db, int system, const QString& doorLabel, const QString& key,
             const QString& description, const QString& location) {
    db.exec(QStringLiteral("INSERT INTO Doors (Doorid, SystemNumber, DoorLabel, DoorLocation, "
                           "DoorDescription, CutsLabel) VALUES (1, ?, ?, ?, ?, ?)"),
            {system, doorLabel, location, description, paddedLabel(key)});
}

void addIssue(const Database& db, int system, const QString& holder, const QString& key,
              const QString& unit) {
    db.exec(QStringLiteral("INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, SystemNumber) "
                           "VALUES (1, ?, ?, ?, ?)"),
            {paddedLabel(key), unit, holder, system});
}

} // namespace brassmark::test
