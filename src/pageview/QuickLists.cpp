#include "pageview/QuickLists.h"

#include "pageview/LabelText.h"

#include <QHash>
#include <QSqlQuery>

namespace brassmark {

namespace {

const QString kNone = QStringLiteral("None");

// An empty label, a single blank or a text starting with two blanks: the key has no label.
bool hasNoLabel(const QString& keyIdText) {
    return (keyIdText + QStringLiteral("    ")).startsWith(QLatin1String("  "));
}

// A label up to and including its first blank, looking at its first 20 characters; labels are
// compared this way so that "A1" is not taken for "A10".
QString labelPart(const QString& label) {
    const int blank = int(label.left(20).indexOf(u' '));
    return blank < 0 ? label : label.left(blank + 1);
}

QChar charAt(const QString& text, int i) { return i < text.size() ? text[i] : QChar(); }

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

bool isMasterCell(int cell) { return (cell < 79 && cell % 5 == 4) || cell >= 79; }

QStringList doorEntries(const OpenKeySystem& open, int cell, const QString& keyIdText) {
    if (hasNoLabel(keyIdText))
        return {kNone};
    const std::vector<Door> doors = readDoors(open);
    QStringList entries;
    if (!isMasterCell(cell)) {
        const QString wanted = labelPart(keyIdText);
        for (const Door& door : doors)
            if (labelPart(door.cutsLabel) == wanted)
                entries << door.entry;
    } else {
        // Every labelled key the master operates: at a pin where the master holds the master
        // key's cut any cut matches, elsewhere only its own.
        const int pins = open.pins();
        const QString selected = open.cell(cell).cuts;
        const QString master = open.cell(pins + 101).cuts;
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
        // A door's key label "begins with" a sub key's label part exactly when its own label
        // part is that text, so the doors can be looked up rather than scanned per key.
        QHash<QString, std::vector<int>> byLabel;
        for (int i = 0; i < int(doors.size()); ++i)
            byLabel[labelPart(doors[size_t(i)].cutsLabel)].push_back(i);
        for (const QString& sub : std::as_const(subs)) {
            const auto found = byLabel.constFind(labelPart(sub));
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
    if (hasNoLabel(keyIdText))
        return {kNone};
    QStringList entries;
    QSqlQuery rows = open.database().exec(
        QStringLiteral("SELECT KeyID, UnitID, UserID FROM UsertoUnit WHERE SystemNumber = ? "
                       "ORDER BY rowid"),
        {open.header().systemId});
    while (rows.next()) {
        const QString keyId = rows.value(0).toString();
        int length = leadingLength(keyId, 12);
        if (length < 0)
            length = 13;
        if (keyIdText.left(length) == keyId.left(length))
            entries << rows.value(1).toString() + u'-' + rows.value(2).toString();
    }
    if (entries.isEmpty())
        entries << kNone;
    entries.sort();
    return entries;
}

} // namespace brassmark
