/*
 * Builds the main window's door and key-unit quick lists for the selected key, and works out which
 * keys a master operates. doorEntries reads the system's doors in stored order. For a plain key it
 * keeps the doors whose cuts label matches the key. For a master cell it collects every labelled
 * key masterOperates accepts and gathers their doors through a label index. keyUserEntries reads
 * the key's assignments and marks missing units through MissingUnits. OperatedKeys keeps one
 * grouping of the keys per set of fixed pins, so later masters with the same pattern reuse it.
 */
#include "tracking/QuickLists.h"

#include "keysystem/LabelText.h"
#include "tracking/KeyLedger.h"

#include <QHash>
#include <QSqlQuery>

namespace brassmark {

namespace {

const QString kNone = QStringLiteral("None");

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
    while (rows.next())
        doors.push_back(
            {rows.value(0).toString(), rows.value(1).toString() + u' ' + rows.value(2).toString()});
    return doors;
}

} // namespace

// Example, 3 pins, master key "123", master "153": key "353" passes, since pin 0 is cut like the
// master key, pin 1 matches and pin 2 matches; key "343" fails at pin 1. Pins past the end of
// masterKeyCuts count as fixed.
bool masterOperates(const QString& masterCuts, const QString& masterKeyCuts, const QString& keyCuts,
                    int pins) {
    if (keyCuts.size() < pins || masterCuts.size() < pins)
        return false;
    for (int i = 0; i < pins; ++i)
        if (masterCuts[i] != keyCuts[i] &&
            (i >= masterKeyCuts.size() || masterCuts[i] != masterKeyCuts[i]))
            return false;
    return true;
}

OperatedKeys::OperatedKeys(const QStringList& keyCuts, const QString& masterKeyCuts, int pins)
    : keyCuts_(keyCuts), masterKeyCuts_(masterKeyCuts), pins_(pins) {}

// The caller must pass at least pins_ characters; of checks this. Master key "123" and master
// "153" give "010".
QString OperatedKeys::fixedPins(const QString& masterCuts) const {
    QString fixed(pins_, u'0');
    for (int i = 0; i < pins_; ++i)
        if (i >= masterKeyCuts_.size() || masterCuts[i] != masterKeyCuts_[i])
            fixed[i] = u'1';
    return fixed;
}

// Keeps the characters of cuts where fixed holds '1': "353" with "010" gives "5". cuts must be at
// least as long as fixed.
QString OperatedKeys::cutsAt(const QString& cuts, const QString& fixed) {
    QString at;
    for (qsizetype i = 0; i < fixed.size(); ++i)
        if (fixed[i] == u'1')
            at += cuts[i];
    return at;
}

const std::vector<int>& OperatedKeys::of(const QString& masterCuts) {
    static const std::vector<int> none;
    if (masterCuts.size() < pins_)
        return none;
    const QString fixed = fixedPins(masterCuts);
    // A grouping is built on the first master with this pattern. Keys are pushed in index order,
    // so each answer stays ascending. Keys shorter than the pins are never grouped, so they are
    // never operated.
    auto level = groups_.find(fixed);
    if (level == groups_.end()) {
        level = groups_.insert(fixed, {});
        for (int key = 0; key < int(keyCuts_.size()); ++key)
            if (keyCuts_[key].size() >= pins_)
                (*level)[cutsAt(keyCuts_[key], fixed)].push_back(key);
    }
    // The master's own cuts at its fixed pins pick the group; no group means no key.
    const auto found = level->constFind(cutsAt(masterCuts, fixed));
    return found == level->constEnd() ? none : *found;
}

QStringList doorEntries(const OpenKeySystem& open, int cell, const QString& keyIdText) {
    // Without a label, nothing is read from the database.
    if (!hasLabel(keyIdText))
        return {kNone};
    const std::vector<Door> doors = readDoors(open);
    QStringList entries;
    if (!isMasterCell(cell)) {
        for (const Door& door : doors)
            if (sameLabel(door.cutsLabel, keyIdText))
                entries << door.entry;
    } else {
        const int pins = open.pins();
        const QString& selected = open.cell(cell).cuts;
        // Each candidate key is compared with the selected master at the pins where that master
        // differs from the system's master key.
        const QString& master = open.cell(masterKeyCellOf(open.header())).cuts;
        QStringList subs;
        for (const OpenKeySystem::LabelRecord& record : open.labelRecords())
            if (masterOperates(selected, master, record.cuts, pins))
                subs << record.keyId;
        subs.sort();
        // The doors are looked up by label rather than scanned once per key.
        QHash<QString, std::vector<int>> byLabel;
        for (int i = 0; i < int(doors.size()); ++i)
            byLabel[paddedLabel(doors[size_t(i)].cutsLabel)].push_back(i);
        for (const QString& sub : std::as_const(subs)) {
            const auto found = byLabel.constFind(paddedLabel(sub));
            if (found == byLabel.constEnd())
                continue;
            for (int i : *found)
                entries << doors[size_t(i)].entry;
        }
    }
    if (entries.isEmpty())
        entries << kNone;
    entries.sort();
    return entries;
}

QStringList keyUserEntries(const OpenKeySystem& open, const QString& keyIdText) {
    if (!hasLabel(keyIdText))
        return {kNone};
    const int system = open.header().systemId;
    // The missing units are read once for the key rather than once per row.
    const MissingUnits missing = MissingUnits::read(open.database(), system, keyIdText);
    QStringList entries;
    QSqlQuery rows = open.database().exec(
        QStringLiteral("SELECT KeyID, UnitID, UserID FROM UsertoUnit WHERE SystemNumber = ? "
                       "ORDER BY rowid"),
        {system});
    while (rows.next()) {
        // Every assignment of the system is read, and the key is matched by label comparison.
        if (!sameLabel(rows.value(0).toString(), keyIdText))
            continue;
        const QString unitId = rows.value(1).toString();
        const QString holder = rows.value(2).toString();
        // A missing unit is not held: its holder is named in brackets, as the key users
        // window names them.
        entries << (missing.find(keyIdText, unitId)
                        ? missing.marked(keyIdText, unitId) + QStringLiteral(" (") + holder + u')'
                        : unitId + u'-' + holder);
    }
    // An empty list shows "None", like the door list.
    if (entries.isEmpty())
        entries << kNone;
    entries.sort();
    return entries;
}

} // namespace brassmark
