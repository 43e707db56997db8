/*
 * Builds the main window's quick lists of doors and key users for the selected key, reading the
 * open system's Doors and UsertoUnit rows for its SystemNumber. doorEntries reads every door once.
 * For a master cell it first turns the master's cuts into a pattern against the master key's cuts.
 * It then collects the labelled keys that pattern admits and gathers their doors through a label
 * index. Both lists come back sorted, and hold only "None" when the Key ID box has no label or
 * nothing matched.
 */
#include "pageview/QuickLists.h"

#include "pageview/LabelText.h"

#include <QHash>
#include <QSqlQuery>

namespace brassmark {

namespace {

const QString kNone = QStringLiteral("None");

// Past the end of the text this gives a null QChar, so a cuts text shorter than the pin count
// compares as a null character instead of being read out of range.
QChar charAt(const QString& text, int i) { return i < text.size() ? text[i] : QChar(); }

// cutsLabel is what a key's label is compared with; entry is the text shown in the list,
// "DoorLabel DoorDescription".
struct Door {
    QString cutsLabel;
    QString entry;
};

std::vector<Door> readDoors(const OpenKeySystem& open) {
    std::vector<Door> doors;
    QSqlQuery rows = open.database().exec(
        QStringLiteral("SELECT CutsLabel, DoorLabel, DoorDescription FROM Doors "
                       "WHERE SystemNumber = ? ORDER BY rowid"),
        {open.header().systemId});
    // Rows come in rowid order, and the door label and description are joined by one space.
    while (rows.next())
        doors.push_back(
            {rows.value(0).toString(), rows.value(1).toString() + u' ' + rows.value(2).toString()});
    return doors;
}

} // namespace

QStringList doorEntries(const OpenKeySystem& open, int cell, const QString& keyIdText) {
    if (!hasLabel(keyIdText))
        return {kNone};
    const std::vector<Door> doors = readDoors(open);
    QStringList entries;
    if (!isMasterCell(cell)) {
        for (const Door& door : doors)
            if (sameLabel(door.cutsLabel, keyIdText))
                entries << door.entry;
    } else {
        // Every labelled key the master operates: at a pin where the master holds the master
        // key's cut any cut matches, elsewhere only its own.
        const int pins = open.pins();
        const QString selected = open.cell(cell).cuts;
        const QString master = open.cell(masterKeyCell(pins)).cuts;
        QString pattern;
        for (int i = 0; i < pins; ++i)
            pattern += charAt(selected, i) == charAt(master, i) ? QChar(u'x') : charAt(selected, i);
        QStringList subs;
        for (const OpenKeySystem::LabelRecord& record : open.labelRecords()) {
            bool operated = true;
            for (int i = 0; i < pins && operated; ++i)
                operated = pattern[i] == u'x' || pattern[i] == charAt(record.cuts, i);
            if (operated)
                subs << record.keyId;
        }
        subs.sort();
        // The doors are looked up by label rather than scanned once per key.
        QHash<QString, std::vector<int>> byLabel;
        for (int i = 0; i < int(doors.size()); ++i)
            byLabel[paddedLabel(doors[size_t(i)].cutsLabel)].push_back(i);
        for (const QString& sub : std::as_const(subs)) {
            const auto found = byLabel.constFind(paddedLabel(sub));
            // A key operated by the master that has no door adds nothing.
            if (found == byLabel.constEnd())
                continue;
            for (int i : *found)
                entries << doors[size_t(i)].entry;
        }
    }
    // "None" is added before sorting, so it is the list's only entry.
    if (entries.isEmpty())
        entries << kNone;
    entries.sort();
    return entries;
}

QStringList keyUserEntries(const OpenKeySystem& open, const QString& keyIdText) {
    if (!hasLabel(keyIdText))
        return {kNone};
    QStringList entries;
    QSqlQuery rows = open.database().exec(
        QStringLiteral("SELECT KeyID, UnitID, UserID FROM UsertoUnit WHERE SystemNumber = ? "
                       "ORDER BY rowid"),
        {open.header().systemId});
    // Only rows whose KeyID matches the box by sameLabel count; each gives "UnitID-UserID".
    while (rows.next()) {
        if (sameLabel(rows.value(0).toString(), keyIdText))
            entries << rows.value(1).toString() + u'-' + rows.value(2).toString();
    }
    if (entries.isEmpty())
        entries << kNone;
    entries.sort();
    return entries;
}

} // namespace brassmark
