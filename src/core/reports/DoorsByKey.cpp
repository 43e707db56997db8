/*
 * Writes the Doors by Key report of one system. readDoorsData gathers the header, patterns, stored
 * keys and doors in one read transaction into a DoorsData. DoorsReport then writes each requested
 * label, either as a level master with the doors of every key it operates or as a change key with
 * its own doors. Pages break by a line count kept in lines_: each new page repeats the heading,
 * and a cancel noticed at a page break ends the report.
 */
#include "reports/DoorsByKey.h"

#include "keysystem/LabelText.h"
#include "keysystem/OpenSystem.h"
#include "keysystem/PatternReader.h"
#include "keysystem/SystemLayout.h"
#include "reports/ReportFields.h"
#include "reports/Selection.h"
#include "store/ReadTransaction.h"
#include "store/Scramble.h"
#include "tracking/QuickLists.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <vector>

namespace brassmark {

namespace {

// A page is broken once more than kLastLine lines have been counted; kHeadingLines is the count a
// fresh page starts with.
constexpr int kHeadingLines = 7;
constexpr int kLastLine = 60;
constexpr int kMasterHeadingLines = 10; // a continued master's page: heading and key lines
constexpr int kKeyIdWidth = 11;
constexpr int kDescriptionBlanks = 37;
constexpr int kDescriptionWidth = 40;
constexpr int kDoorLabelWidth = 16;
constexpr int kDoorDescriptionWidth = 40;

struct Pattern {
    int position = 0;
    QString department, description, cuts;
};

struct Door {
    QString label, description, location, cutsLabel;
};

struct KeyRecord {
    QString keyId; // as stored
    QString cuts;
    QString padded; // keyId padded to its 12 columns
};

struct DoorsData {
    QString systemName;
    int pins = 0;
    QString masterKey;
    QHash<QString, Pattern> patterns;             // by padded label: the first in label order
    std::vector<KeyRecord> keys;                  // AllKeys whose label has doors, stored order
    QHash<QString, std::vector<Door>> doorsByKey; // by padded CutsLabel, in stored order
    bool hasDoors = false;
};

// An unknown system gives empty data: hasDoors stays false, so no door line is written.
DoorsData readDoorsData(const Database& db, int system) {
    // One transaction holds the four reads, so they all see the same state of the database.
    ReadTransaction transaction(db);
    DoorsData data;
    const std::optional<OpenSystemHeader> header = loadOpenSystemHeader(db, system);
    if (!header)
        return data;
    data.systemName = header->name;
    data.pins = header->pins;
    // Only the first `pins` columns of the master key count.
    data.masterKey = header->masterKey.left(header->pins);

    PatternReader(db, system,
                  PatternReader::Label | PatternReader::Position | PatternReader::Department |
                      PatternReader::Description | PatternReader::Cuts)
        .orderedBy(PatternReader::Order::ByLabel)
        .forEach([&data](const PatternRecord& row) {
            // Padding makes these keys match the padded labels looked up later. Because the rows
            // come in label order, only the first pattern of a label is kept, and labels that
            // hasLabel rejects are skipped.
            const QString label = paddedLabel(row.label);
            if (!hasLabel(label) || data.patterns.contains(label))
                return;
            data.patterns.insert(label, {row.position, row.department, row.description,
                                         unscrambleText(row.scrambledCuts)});
        });

    // Stored order (rowid) becomes the order of data.keys, which OperatedKeys indexes; cuts are
    // stored scrambled.
    QSqlQuery keys = db.exec(
        QStringLiteral("SELECT KeyID, Cuts FROM AllKeys WHERE SystemNumber = ? ORDER BY rowid"),
        {system});
    std::vector<KeyRecord> records;
    while (keys.next()) {
        const QString keyId = keys.value(0).toString();
        records.push_back({keyId, unscrambleText(keys.value(1).toByteArray()), paddedLabel(keyId)});
    }

    QSqlQuery doors = db.exec(QStringLiteral("SELECT DoorLabel, DoorDescription, DoorLocation, "
                                             "CutsLabel FROM Doors WHERE SystemNumber = ? "
                                             "ORDER BY rowid"),
                              {system});
    while (doors.next()) {
        // Set by any door row, even one with a blank key reference, so a system with only such
        // doors still prints its change keys' lines.
        data.hasDoors = true;
        Door door{doors.value(0).toString(), doors.value(1).toString(), doors.value(2).toString(),
                  doors.value(3).toString()};
        // A door keyed to no key (a blank reference) is listed under none.
        if (hasLabel(door.cutsLabel))
            data.doorsByKey[paddedLabel(door.cutsLabel)].push_back(std::move(door));
    }
    // A master lists the doors of the keys it operates: a key no door is keyed to adds nothing.
    for (KeyRecord& record : records)
        if (data.doorsByKey.contains(record.padded))
            data.keys.push_back(std::move(record));
    // data.keys holds only keys with doors, in stored order; its positions are the indices
    // OperatedKeys returns.
    return data;
}

// A door's label in the master's list: filled out with dots to its column, or whole when it is
// longer, since two doors may differ only after the column ("Building A Room 101", "... 102").
QString doorLabelColumn(const QString& label) {
    return label.size() >= kDoorLabelWidth ? label : (label + run(u'.', 16)).left(kDoorLabelWidth);
}

// The level masters of a page; the angle and control-key rows are no keys that open doors.
bool isMasterLevelPosition(int position) {
    return isCellPosition(position) && isMasterCell(position);
}

class DoorsReport {
public:
    // data_ and title_ are references, so the data and title passed in must outlive the report.
    DoorsReport(const DoorsData& data, const QString& title, ReportWriter& out)
        : data_(data), title_(title), out_(out), keyCuts_(cutsOf(data.keys)),
          operated_(keyCuts_, data.masterKey, data.pins) {}

    // Writes a page's heading (blank lines, title, caption with system name, date, rule and logo)
    // and restarts the page's line count.
    void heading(const QString& caption) {
        out_.setFont(15, true);
        for (int i = 0; i < 3; ++i) {
            out_.nextZone();
            line(QStringLiteral(" "));
        }
        out_.nextZone();
        line(QStringLiteral("  ") + title_);
        out_.setFont(11, true);
        out_.nextZone();
        out_.nextZone();
        line(caption + data_.systemName);
        out_.nextZone();
        out_.nextZone();
        out_.printText(QStringLiteral(" "));
        out_.printDate();
        out_.endLine();
        out_.setFont(10);
        out_.nextZone();
        out_.nextZone();
        line(QStringLiteral(" ") + run(u'_', 77));
        out_.drawLogo();
        lines_ = kHeadingLines;
    }

    // False when the print was cancelled at a page break.
    bool key(const QString& label) {
        // Checked before each key, so a change key's long list breaks the page only at the next
        // key. endDocument closes the page, and a cancel seen then ends the report.
        if (lines_ > kLastLine) {
            out_.endDocument();
            if (out_.cancelled())
                return false;
            heading(kCaption);
        }
        const QString padded = paddedLabel(label);
        // The key ID is the padded label up to its first double blank: "AA1" padded with blanks
        // gives "AA1", while a label with no double blank is kept whole, padding included.
        const int blanks = padded.indexOf(QStringLiteral("  "));
        const QString keyId = blanks < 0 ? padded : padded.left(blanks);
        const auto found = data_.patterns.constFind(padded);
        // A label with no pattern is written with an empty one: position 0, no description,
        // department or cuts.
        const Pattern pattern = found == data_.patterns.constEnd() ? Pattern{} : *found;
        if (isMasterLevelPosition(pattern.position))
            return master(keyId, pattern);
        changeKey(keyId, padded, pattern);
        return true;
    }

private:
    static inline const QString kCaption = QStringLiteral(" Doors by Key List - ");

    void line(const QString& text) {
        out_.printText(text);
        out_.endLine();
    }

    void keyLine(const QString& before, const QString& keyId, const Pattern& pattern) {
        out_.printText(before + keyId.left(kKeyIdWidth));
        out_.nextZone();
        out_.printText(blankedField(pattern.description, kDescriptionBlanks, kDescriptionWidth));
        out_.nextZone();
        line(pattern.department);
    }

    void masterLines(const QString& keyId, const Pattern& pattern) {
        out_.setFont(10, true, true);
        out_.endLine();
        keyLine(QStringLiteral("    "), keyId, pattern);
        line(QStringLiteral("       is a Master Level Key and opens the following doors"));
        out_.setFont(10);
    }

    bool master(const QString& keyId, const Pattern& pattern) {
        masterLines(keyId, pattern);
        // The master's cuts, cut to the pin count, select the operated keys; each result is a
        // position in data_.keys.
        const QString cuts = pattern.cuts.left(data_.pins);

        // The keys it operates, once each, and the doors keyed to any of them.
        QStringList entries;
        // In a system with no doors at all, a master gets only its own lines.
        if (data_.hasDoors) {
            QSet<QString> seen;
            for (const int operated : operated_.of(cuts)) {
                const KeyRecord& key = data_.keys[size_t(operated)];
                const QString& padded = key.padded;
                // Two stored keys with the same label give their doors only once.
                if (seen.contains(padded))
                    continue;
                seen.insert(padded);
                const auto doors = data_.doorsByKey.constFind(padded);
                if (doors == data_.doorsByKey.constEnd())
                    continue;
                for (const Door& door : *doors)
                    entries << QStringLiteral("  ") + doorLabelColumn(door.label) +
                                   QStringLiteral(" ") +
                                   (door.description + QStringLiteral(" ") + run(u'.', 68))
                                       .left(kDoorDescriptionWidth) +
                                   QStringLiteral(" assigned to key ") + door.cutsLabel;
            }
            // The sort is stable, so entries that compare equal keep the order in which they were
            // gathered.
            std::stable_sort(entries.begin(), entries.end(), selectionOrder);
        }

        // Counts the three lines masterLines wrote: the blank line, the key line and the master
        // line.
        lines_ += 3;
        for (const QString& entry : std::as_const(entries)) {
            line(QStringLiteral("    ") + entry);
            ++lines_;
            // Checked after each door, so a master's list is split across pages. Each continued
            // page repeats the master's lines under the Door List Chart caption.
            if (lines_ > kLastLine) {
                out_.endDocument();
                if (out_.cancelled())
                    return false;
                heading(QStringLiteral(" Door List Chart - "));
                masterLines(keyId, pattern);
                lines_ = kMasterHeadingLines;
            }
        }
        return true;
    }

    void changeKey(const QString& keyId, const QString& padded, const Pattern& pattern) {
        // With no doors in the system, a change key writes nothing, not even its own line.
        if (!data_.hasDoors)
            return;
        std::vector<Door> doors;
        if (const auto found = data_.doorsByKey.constFind(padded);
            found != data_.doorsByKey.constEnd())
            doors = *found;
        // Sorted by door label; equal labels keep their stored order.
        std::stable_sort(doors.begin(), doors.end(), [](const Door& a, const Door& b) {
            return selectionOrder(a.label, b.label);
        });
        out_.setFont(10, true);
        line(QStringLiteral(" "));
        keyLine(QStringLiteral("    Doors for Key - "), keyId, pattern);
        out_.setFont(10);
        lines_ += 2;
        // A long list runs on; the next key breaks the page.
        for (const Door& door : doors) {
            line(QStringLiteral("    ") + door.label + QStringLiteral(" ") + door.description +
                 QStringLiteral(" ") + door.location);
            ++lines_;
        }
    }

    // Same order as data.keys, so an index OperatedKeys gives back is a position in data_.keys.
    static QStringList cutsOf(const std::vector<KeyRecord>& keys) {
        QStringList cuts;
        cuts.reserve(qsizetype(keys.size()));
        for (const KeyRecord& key : keys)
            cuts << key.cuts;
        return cuts;
    }

    const DoorsData& data_;
    const QString& title_;
    ReportWriter& out_;
    const QStringList keyCuts_;
    OperatedKeys operated_; // over keyCuts_, which is made before it
    int lines_ = kHeadingLines;
};

} // namespace

void writeDoorsByKeyReport(const Database& db, int system, const QString& title,
                           const QStringList& labels, ReportWriter& out) {
    // No labels: nothing is written, not even a heading or a page.
    if (labels.isEmpty())
        return;
    const DoorsData data = readDoorsData(db, system);
    DoorsReport report(data, title, out);
    report.heading(QStringLiteral(" Doors by Key List - "));
    // Labels are written in the order given. A cancel returns at once, without the closing
    // endDocument that otherwise ends the last page.
    for (const QString& label : labels)
        if (!report.key(label))
            return;
    out.endDocument();
}

} // namespace brassmark
