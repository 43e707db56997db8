/*
 * Builds a small key system and writes labels, descriptions and door rows straight into the
 * database, then reads door rows back, so tests get doors without going through the windows.
 * labelRows does the work for both change keys and masters; the two differ only in the Master
 * value they select.
 */
#include "support/DoorFixtures.h"

#include "create/GenerateSystem.h"
#include "keysystem/LabelText.h"

#include <QSqlQuery>

namespace brassmark::test {

namespace {

void labelRows(const Database& db, int system, const QStringList& labels, int master) {
    // Master is bound as 0 for change keys and 1 for masters. Only positions below 109 are taken,
    // in page then position order, and the LIMIT takes as many rows as there are labels.
    QSqlQuery rows = db.exec(QStringLiteral("SELECT rowid FROM Patterns WHERE SystemNumber = ? "
                                            "AND Master = ? AND Position < 109 "
                                            "ORDER BY PageNumber, Position LIMIT ?"),
                             {system, master, int(labels.size())});
    QList<qint64> rowIds;
    while (rows.next())
        rowIds << rows.value(0).toLongLong();
    // Too few matching keys stops the whole test program rather than labelling only some of them.
    if (rowIds.size() < labels.size())
        qFatal("the system has too few keys to label");
    // All the updates are made in one transaction and committed together after the loop.
    WriteTransaction transaction(db);
    // Labels go by index: with {"A", "B"}, "A" goes to the first row selected and "B" to the
    // second, and their descriptions become "Key A" and "Key B".
    for (int i = 0; i < labels.size(); ++i)
        db.exec(QStringLiteral("UPDATE Patterns SET Label = ?, Description = ? WHERE rowid = ?"),
                {paddedLabel(labels[i]), QStringLiteral("Key ") + labels[i], rowIds[i]});
    transaction.commit();
}

} // namespace

// The master key has five characters, as many as numberOfPins, and angleValues has five letters.
int smallDoorSystem(const Database& db) {
    CreateEntries entries;
    entries.systemName = QStringLiteral("Library");
    entries.numberOfPins = QStringLiteral("5");
    entries.masterKey = QStringLiteral("54321");
    entries.type = SystemType::AngledCut;
    entries.angleValues = QStringLiteral("ABCDE");
    // The number returned is the one the other helpers here take as `system`.
    return generateSystem(db, entries);
}

void labelChangeKeys(const Database& db, int system, const QStringList& labels) {
    labelRows(db, system, labels, 0);
}

void labelFirstMaster(const Database& db, int system, const QString& label) {
    labelRows(db, system, {label}, 1);
}

void insertDoorRow(const Database& db, int system, qint64 doorId, const QString& label,
                   const QString& cutsLabel, const QString& description) {
    // DoorLocation is always stored empty. A null description, which is the default, is stored as
    // an empty string, so the column holds '' and not NULL.
    db.exec(QStringLiteral("INSERT INTO Doors (Doorid, SystemNumber, DoorLabel, DoorLocation, "
                           "DoorDescription, CutsLabel) VALUES (?, ?, ?, '', ?, ?)"),
            {doorId, system, label, description.isNull() ? QStringLiteral("") : description,
             cutsLabel});
}

QString cutsLabelOf(const Database& db, int system, const QString& doorLabel) {
    // When several doors share the label, the one inserted first (lowest rowid) is read.
    QSqlQuery row = db.exec(QStringLiteral("SELECT CutsLabel FROM Doors WHERE SystemNumber = ? "
                                           "AND DoorLabel = ? ORDER BY rowid LIMIT 1"),
                            {system, doorLabel});
    return row.next() ? row.value(0).toString() : QString();
}

} // namespace brassmark::test
