/*
 * Writes a system's key schedule as CSV and reads one back. Export emits one line per labelled
 * pattern row, with a Cuts column only for callers who may read pinning. Import checks the header,
 * then places each row by page and position or by its cuts on the opened key system, checks it
 * against the cell, and saves label, department and description. Every import runs in one write
 * transaction that a dry run never commits. Only the Keys schedule has an exporter and importer
 * here; the others give empty results.
 */
#include "tracking/Schedules.h"

#include "pageview/LabelText.h"
#include "pageview/OpenKeySystem.h"
#include "store/Scramble.h"

#include <QSqlQuery>
#include <memory>

namespace brassmark {

namespace {

// Only trailing spaces go, not tabs or leading blanks: "AB  " becomes "AB", "  AB" stays as it is.
QString rightTrimmed(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end);
}

// Throws with the action and the flag, e.g. "Importing keys needs the AlterKeyInformation
// permission."
void require(bool held, const QString& flag, const QString& what) {
    if (!held)
        throw Error(QStringLiteral("%1 needs the %2 permission.").arg(what, flag));
}

// The whole import runs in one transaction; a dry run drops it at the end.
class ImportRun {
public:
    // The transaction opens here, before any row is read, so every save of the import lands in it.
    explicit ImportRun(const Database& db) : transaction_(db) {}
    void finish(bool dryRun) {
        if (!dryRun)
            transaction_.commit();
    }

private:
    WriteTransaction transaction_;
};

// ---- keys

QString exportKeys(const Database& db, int system, const Permissions& permissions) {
    // Keyed to the same flag as scheduleHeader, so the header and every row have the same number
    // of columns.
    const bool cuts = permissions.readPrintPinning;
    const std::optional<OpenSystemHeader> header = loadOpenSystemHeader(db, system);
    // With no header for the system, pins is 0 and the Cuts field of each row is written empty.
    const int pins = header ? header->pins : 0;
    QString text = csvLine(scheduleHeader(Schedule::Keys, permissions));
    // rowid breaks ties, so rows that share a page and position come out in their stored order.
    QSqlQuery rows = db.exec(
        QStringLiteral("SELECT PageNumber, Position, Label, Department, Description, Cuts "
                       "FROM Patterns WHERE SystemNumber = ? ORDER BY PageNumber, Position, rowid"),
        {system});
    while (rows.next()) {
        const QString label = rows.value(2).toString();
        if (!hasLabel(label))
            continue;
        QStringList fields{QString::number(rows.value(0).toInt()),
                           QString::number(rows.value(1).toInt()), rightTrimmed(label),
                           rightTrimmed(rows.value(3).toString()),
                           rightTrimmed(rows.value(4).toString())};
        if (cuts)
            fields << unscrambleText(rows.value(5).toByteArray()).left(pins);
        text += csvLine(fields);
    }
    return text;
}

// Blanks around the number are ignored: " 12 " reads as 12. Empty text or "1a" refuses the row,
// naming its line and the column.
int readNumber(const QString& text, int line, const QString& column) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ImportRefusal(line, QStringLiteral("%1 \"%2\" is not a number").arg(column, text));
    return value;
}

ImportSummary importKeys(const Database& db, int system, const CsvTable& table,
                         const Permissions& permissions, bool dryRun) {
    require(permissions.alterKeyInformation, QStringLiteral("AlterKeyInformation"),
            QStringLiteral("Importing keys"));
    // importSchedule has already accepted only 5 or 6 columns; 6 means Cuts is present.
    const bool withCuts = table.header.size() == 6;
    if (withCuts)
        require(permissions.readPrintPinning, QStringLiteral("ReadPrintPinning"),
                QStringLiteral("Placing keys by their cuts"));
    const std::unique_ptr<OpenKeySystem> open = OpenKeySystem::load(db, system);
    if (!open)
        throw Error(QStringLiteral("There is no key system %1.").arg(system));

    ImportSummary summary;
    ImportRun run(db);
    int shownPage = 0;
    for (const CsvRow& row : table.rows) {
        const QStringList& f = row.fields;
        const QString label = f[2].trimmed();
        if (!hasLabel(label))
            throw ImportRefusal(row.line, QStringLiteral("the key has no label"));
        if (label.size() > kLabelWidth)
            throw ImportRefusal(row.line,
                                QStringLiteral("the label \"%1\" is longer than %2 characters")
                                    .arg(label)
                                    .arg(kLabelWidth));
        if (f[4].size() > kDescriptionLength)
            throw ImportRefusal(row.line, QStringLiteral("the description is longer than %1 "
                                                         "characters")
                                              .arg(kDescriptionLength));
        const QString cuts = withCuts ? f[5].trimmed() : QString();
        int page = 0;
        int position = 0;
        // The numbers win whenever either one is given or there are no cuts. A row with empty
        // page, position and cuts ends in readNumber refusing the empty page.
        if (!f[0].trimmed().isEmpty() || !f[1].trimmed().isEmpty() || cuts.isEmpty()) {
            page = readNumber(f[0], row.line, QStringLiteral("PageNumber"));
            position = readNumber(f[1], row.line, QStringLiteral("Position"));
        } else {
            const std::optional<OpenKeySystem::Place> place = open->placeOfCuts(cuts);
            if (!place)
                throw ImportRefusal(
                    row.line, QStringLiteral("no key of the system has the cuts %1").arg(cuts));
            page = place->page;
            position = place->position;
        }
        // The page is only refilled when it changes, so rows sorted by page fill each page once,
        // while alternating pages refill it on every row.
        if (page != shownPage) {
            open->clearCells();
            open->fillPage(page, permissions.readPrintPinning);
            shownPage = page;
        }
        // The bounds are checked before cell() is called with the position.
        const bool onPage = position >= 0 && position < kCellCount;
        if (!onPage || open->cell(position).isEmpty())
            throw ImportRefusal(
                row.line,
                QStringLiteral("there is no key at page %1, position %2").arg(page).arg(position));
        const CellData& cell = open->cell(position);
        // Compared on the system's pin count, so characters beyond it in the typed cuts are
        // ignored.
        if (!cuts.isEmpty() && cell.cuts.left(open->pins()) != cuts.left(open->pins()))
            throw ImportRefusal(row.line,
                                QStringLiteral("the key at page %1, position %2 does not have the "
                                               "cuts %3")
                                    .arg(page)
                                    .arg(position)
                                    .arg(cuts));

        // Stored in capitals and cut to kDepartmentLength. The description's length was checked
        // before trailing blanks were trimmed.
        const QString department = f[3].trimmed().toUpper().left(kDepartmentLength);
        const QString description = rightTrimmed(f[4]);
        // A row that matches the cell is counted as unchanged and not saved.
        if (sameLabel(cell.label, label) && rightTrimmed(cell.department) == department &&
            rightTrimmed(cell.description) == description) {
            ++summary.unchanged;
            continue;
        }
        // A cell without a label is counted as added; one that had a label is counted as updated.
        const bool relabelled = !hasLabel(cell.label);
        const OpenKeySystem::SaveOutcome outcome = open->saveKeyInfo(
            position, page, {label, department, description}, permissions.readPrintPinning);
        // A label held by another key refuses the whole import.
        if (outcome == OpenKeySystem::SaveOutcome::LabelTaken)
            throw ImportRefusal(
                row.line, QStringLiteral("the label \"%1\" belongs to another key").arg(label));
        ++(relabelled ? summary.added : summary.updated);
    }
    // Reached only when every row passed, so a commit never stores part of a file.
    run.finish(dryRun);
    return summary;
}

} // namespace

// The match is exact and case-sensitive: "keys" is found, "Keys" gives nullopt.
std::optional<Schedule> scheduleNamed(const QString& name) {
    for (Schedule s : {Schedule::Keys, Schedule::Doors, Schedule::Users, Schedule::Units})
        if (scheduleName(s) == name)
            return s;
    return std::nullopt;
}

QString scheduleName(Schedule schedule) {
    switch (schedule) {
    case Schedule::Keys: return QStringLiteral("keys");
    case Schedule::Doors: return QStringLiteral("doors");
    case Schedule::Users: return QStringLiteral("users");
    case Schedule::Units: return QStringLiteral("units");
    }
    // Reached only for a value outside the enum.
    return {};
}

QStringList scheduleHeader(Schedule schedule, const Permissions& permissions) {
    switch (schedule) {
    case Schedule::Keys: {
        // Cuts is only named when the caller may read pinning.
        QStringList header{QStringLiteral("PageNumber"), QStringLiteral("Position"),
                           QStringLiteral("Label"), QStringLiteral("Department"),
                           QStringLiteral("Description")};
        if (permissions.readPrintPinning)
            header << QStringLiteral("Cuts");
        return header;
    }
    case Schedule::Doors:
        return {QStringLiteral("DoorLabel"), QStringLiteral("DoorLocation"),
                QStringLiteral("DoorDescription"), QStringLiteral("KeyLabel")};
    case Schedule::Users:
        return {QStringLiteral("Lastname"), QStringLiteral("Firstname"),
                QStringLiteral("Department")};
    case Schedule::Units:
        return {QStringLiteral("KeyID"), QStringLiteral("UnitID"), QStringLiteral("Holder")};
    }
    return {};
}

QString exportSchedule(const Database& db, int system, Schedule schedule,
                       const Permissions& permissions) {
    // Only the Keys schedule is exported; the others give an empty string.
    switch (schedule) {
    case Schedule::Keys: return exportKeys(db, system, permissions);
    default: break;
    }
    return {};
}

ImportSummary importSchedule(const Database& db, int system, Schedule schedule,
                             const CsvTable& table, const Permissions& permissions, bool dryRun) {
    // The header names the columns; a file with other columns is some other file.
    Permissions withCuts = permissions;
    // The header is built as if pinning could be read, so a file with Cuts passes here. importKeys
    // then checks the real permission.
    withCuts.readPrintPinning = true;
    const QStringList expected = scheduleHeader(schedule, withCuts);
    // For keys, the first five columns are also accepted, i.e. the file without Cuts.
    const QStringList shorter = schedule == Schedule::Keys ? expected.mid(0, 5) : expected;
    if (table.header != expected && table.header != shorter)
        throw ImportRefusal(
            1, QStringLiteral("the header must be %1%2")
                   .arg(csvLine(expected).trimmed(), schedule == Schedule::Keys
                                                         ? QStringLiteral(" (Cuts may be left out)")
                                                         : QString()));
    switch (schedule) {
    case Schedule::Keys: return importKeys(db, system, table, permissions, dryRun);
    default: break;
    }
    // The other schedules return an empty summary without reading any row.
    return {};
}

} // namespace brassmark
