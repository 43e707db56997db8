/*
 * Holds one opened key system in memory: its header, its pattern rows (keys placed on page cells,
 * read in label order), the register of labels and the department list, with indexes from page and
 * from cuts to pattern rows. load() reads everything; fillPage() turns one page's rows and the
 * level masters found by cuts into display cells, and relations() derives cell states and panel
 * rows from them. A save runs in one write transaction that first rereads what changed since
 * seen_, writes, commits and only then applies queued changes to memory. KeyLabelBatch labels many
 * keys in memory and writes them together in finish().
 */
#include "keysystem/OpenKeySystem.h"

#include "keysystem/Departments.h"
#include "keysystem/LabelText.h"
#include "keysystem/PatternReader.h"
#include "keysystem/SystemLayout.h"
#include "store/Errors.h"
#include "store/ReadTransaction.h"
#include "store/RowReader.h"
#include "store/Scramble.h"
#include "store/TextRules.h"
#include "users/Rights.h"

#include <QSqlQuery>
#include <algorithm>
#include <functional>

namespace brassmark {

namespace {

// Longer texts are cut as well as short ones padded, so every cell field has exactly the given
// width.
QString padded(const QString& text, int width) { return text.leftJustified(width, u' ', true); }

// Short names for the numbering of a page's cells.
constexpr int kLine = kFirstLineMasterCell;
constexpr int kLevel = kPageMasterCell;

} // namespace

std::unique_ptr<OpenKeySystem> OpenKeySystem::load(const Database& db, int system) {
    // Noted before anything is read: a change made while the rows are read is read again
    // before the next store.
    DataVersion seen(db);
    // A system that is not in the file gives nullptr, and nothing else is read.
    std::optional<OpenSystemHeader> header = loadOpenSystemHeader(db, system);
    if (!header)
        return nullptr;
    std::unique_ptr<OpenKeySystem> open(new OpenKeySystem(db, std::move(*header), seen));
    // Rows are read before index(), because the page and cuts indexes hold positions into
    // patterns_.
    open->loadRows();
    open->index();
    return open;
}

OpenKeySystem::OpenKeySystem(const Database& db, OpenSystemHeader header, DataVersion seen)
    : db_(db), seen_(seen), header_(std::move(header)) {}

void OpenKeySystem::loadRows() {
    const int system = header_.systemId;
    std::vector<Pattern> patterns;
    patterns.reserve(30000);
    PatternReader(db_, system,
                  PatternReader::RowId | PatternReader::Page | PatternReader::Position |
                      PatternReader::Cuts | PatternReader::Label | PatternReader::Department |
                      PatternReader::Description)
        .orderedBy(PatternReader::Order::ByLabel)
        .failing(QStringLiteral("cannot read the key system"))
        .forEach([&patterns](const PatternRecord& row) {
            // Keys without a label hold the same blanks: the reader shares a text the row
            // before held too.
            patterns.push_back({row.rowId, row.page, row.position,
                                unscrambleText(row.scrambledCuts), row.label, row.department,
                                row.description});
        });

    // The register is read in rowid order, which indexLabels() relies on so that the first stored
    // copy of a label wins.
    RowReader registered(db_,
                         QStringLiteral("SELECT rowid, KeyID, Cuts FROM AllKeys WHERE "
                                        "SystemNumber = ? ORDER BY rowid"),
                         {system}, QStringLiteral("cannot read the register of labels"));
    std::vector<LabelRecord> labels;
    while (registered.next())
        labels.push_back(
            {registered.number(0), registered.text(1), unscrambleText(registered.bytes(2))});

    readDepartments();
    // Taken over whole once everything is read: a failed read leaves the rows held before.
    patterns_ = std::move(patterns);
    labels_ = std::move(labels);
    // The label index holds positions into labels_, so it is rebuilt each time labels_ is
    // replaced.
    indexLabels();
}

// A label is looked up by its first 12 columns, as sameLabel() compares them; where the
// register holds a label twice, the first in stored order is the one a save finds.
void OpenKeySystem::indexLabels() {
    labelIndex_.clear();
    labelIndex_.reserve(qsizetype(labels_.size()));
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const QString key = paddedLabel(labels_[i].keyId);
        if (!labelIndex_.contains(key))
            labelIndex_.insert(key, i);
    }
}

void OpenKeySystem::readDepartments() {
    std::vector<DepartmentRecord> listed;
    QSqlQuery departments = db_.exec(QStringLiteral("SELECT rowid, Department FROM Department "
                                                    "WHERE SystemNumber = ? ORDER BY rowid"),
                                     {header_.systemId});
    while (departments.next())
        listed.push_back({departments.value(0).toLongLong(), departments.value(1).toString()});
    departments_ = std::move(listed);
}

// Returns false without reading when nothing was written since seen_; otherwise rereads the whole
// system and the given page and returns true. Throws SystemGone when the system was deleted or its
// pins, master key or type now differ.
bool OpenKeySystem::reloadIfChanged(int page, bool readPrintPinning) {
    if (!seen_.changed())
        return false;
    // The snapshot makes the header and rows read below one consistent state of the file.
    const ReadTransaction snapshot(db_);
    // The version is noted inside the snapshot, so it matches exactly what is read next.
    const DataVersion seen(db_);
    std::optional<OpenSystemHeader> header = loadOpenSystemHeader(db_, header_.systemId);
    // Another system under the same number is not the one shown: its keys differ.
    if (!header || header->pins != header_.pins || header->masterKey != header_.masterKey ||
        header->type != header_.type)
        gone();
    // header_ is replaced only after the rows were read, so a failed read keeps the old header
    // beside the old rows.
    loadRows();
    header_ = std::move(*header);
    index();
    // Cells are emptied first so that positions the new rows no longer fill do not keep the keys
    // shown before.
    clearCells();
    fillPage(page, readPrintPinning);
    // seen_ moves on only after everything succeeded; if a read throws, the next call sees the
    // change again and rereads.
    seen_ = seen;
    return true;
}

// Never returns: it always throws SystemGone naming the system.
void OpenKeySystem::gone() const {
    throw SystemGone(QStringLiteral("The key system \"%1\" is no longer in the file: another "
                                    "program has deleted it. Nothing was changed; choose a key "
                                    "system to open.")
                         .arg(header_.name));
}

// Rereads the department list and, for pattern rows already held, only their department column.
// Rows are matched by rowid, so rows added since the load are ignored and no other field changes.
void OpenKeySystem::reloadDepartments() {
    readDepartments();
    QHash<qint64, qsizetype> rows;
    rows.reserve(qsizetype(patterns_.size()));
    for (qsizetype i = 0; i < qsizetype(patterns_.size()); ++i)
        rows.insert(patterns_[size_t(i)].rowId, i);
    PatternReader(db_, header_.systemId, PatternReader::RowId | PatternReader::Department)
        .forEach([&](const PatternRecord& pattern) {
            const auto row = rows.constFind(pattern.rowId);
            if (row != rows.constEnd())
                patterns_[size_t(*row)].department = pattern.department;
        });
}

// Both indexes hold positions into patterns_, in label order. cutsRows_ is keyed by the first
// pins() characters of the cuts, so rows that differ only after them share one entry.
void OpenKeySystem::index() {
    pageRows_.clear();
    cutsRows_.clear();
    cutsRows_.reserve(qsizetype(patterns_.size()));
    const int n = pins();
    for (int i = 0; i < int(patterns_.size()); ++i) {
        const Pattern& p = patterns_[size_t(i)];
        if (!isCellPosition(p.position)) // the angle or control-key row is no key
            continue;
        pageRows_[p.page].push_back(i);
        cutsRows_[p.cuts.left(n)].push_back(i);
    }
}

// Two cut texts are the same key when their first pins() characters match; any characters after
// them are ignored.
bool OpenKeySystem::sameKey(const QString& a, const QString& b) const {
    return a.left(pins()) == b.left(pins());
}

void OpenKeySystem::clearCells() { cells_.fill(CellData{}); }

// Reads a label up to its first double blank within limit characters, or keeps it whole when none
// is found.
QString OpenKeySystem::labelPart(const QString& label, int limit) {
    const int length = leadingLength(label, limit);
    return length < 0 ? label : label.left(length);
}

// When neither a double blank nor the text's end is met within 40 positions, 41 characters are
// shown.
QString OpenKeySystem::descriptionPart(const QString& description) {
    const int length = leadingLength(description, 40);
    return description.left(length < 0 ? 41 : length);
}

QString OpenKeySystem::toolTipFor(const Pattern& p, bool readPrintPinning) const {
    const QString label = labelPart(p.label, 20);
    const QString description = descriptionPart(p.description);
    // The cuts shown carry one character beyond the pin count.
    if (readPrintPinning)
        return label + u' ' + p.cuts.left(pins() + 1) + u' ' + description;
    return label + u' ' + description;
}

// Every field is padded or cut to the width the cell holds: label 20, description 60, department
// 34.
void OpenKeySystem::setCell(int index, const Pattern& p, bool readPrintPinning) {
    CellData& cell = cells_[size_t(index)];
    cell.toolTip = toolTipFor(p, readPrintPinning);
    cell.label = padded(p.label, 20);
    cell.cuts = p.cuts.left(pins() + 1);
    cell.description = padded(p.description, 60);
    cell.department = padded(p.department, 34);
}

// Only sets cells; the caller clears them first. A page with no rows leaves every cell as it was.
void OpenKeySystem::fillPage(int page, bool readPrintPinning) {
    const auto rows = pageRows_.constFind(page);

    // The level masters above the page: the page's first key with more and more of its pins
    // taken from the master key, in the order of progression. They are found by their cuts
    // wherever they are stored.
    if (rows != pageRows_.constEnd()) {
        // When several rows sit at position 0, the last in label order is taken as the page's
        // first key.
        const Pattern* first = nullptr;
        for (int row : *rows)
            if (patterns_[size_t(row)].position == 0)
                first = &patterns_[size_t(row)];
        if (first) {
            // Levels stop at the system's top level or at the last cell, whichever comes first.
            for (int level = 0; level <= topLevelOf(header_) && levelMasterCell(level) <= kLastCell;
                 ++level) {
                const QString cuts = levelMasterCuts(header_, first->cuts, level);
                // Cuts found on several rows show the last of them in label order.
                const auto found = cutsRows_.constFind(cuts);
                if (found != cutsRows_.constEnd() && !found->empty())
                    setCell(levelMasterCell(level), patterns_[size_t(found->back())],
                            readPrintPinning);
            }
        }
        // Page rows are set after the level masters, so a page row at a level master's cell
        // replaces it.
        for (int row : *rows) {
            const Pattern& p = patterns_[size_t(row)];
            setCell(p.position, p, readPrintPinning);
        }
    }
}

// Builds one state value per cell for the selected cell s, and the panel rows naming its masters.
// Flags are added to each value rather than set, so a cell can carry several, such as kActive with
// kWithId.
Relations OpenKeySystem::relations(int s) const {
    Relations r;
    auto& state = r.states;
    state.fill(0);
    state[size_t(s)] = kActive;
    auto add = [&](int cell, int value) { state[size_t(cell)] += value; };
    auto levels = [&](int from, int value) {
        for (int c = from; c <= kLastCell; ++c)
            add(c, value);
    };
    auto shown = [&](int cell) {
        return PanelRow{cells_[size_t(cell)].label, cells_[size_t(cell)].description};
    };
    const PanelRow na{QStringLiteral("N/A"), QStringLiteral("N/A")};
    PanelRow& block = r.panel[kBlockRow];
    PanelRow& line = r.panel[kLineRow];
    PanelRow& area = r.panel[kAreaRow];
    PanelRow& column = r.panel[kColumnRow];

    switch (cellKind(s)) {
    // blockCell(m, n, kMasterPlace), lineMasterCell(n, k), lineMasterCell(n, kMasterPlace) and
    // columnMasterCell(m) are all marked pre-master, along with every level cell from kLevel on.
    case CellKind::ChangeKey: {
        const auto [m, n, k] = cellPlace(s);
        for (int c : {blockCell(m, n, kMasterPlace), lineMasterCell(n, k),
                      lineMasterCell(n, kMasterPlace), columnMasterCell(m)})
            add(c, kPreMaster);
        levels(kLevel, kPreMaster);
        block = shown(blockCell(m, n, kMasterPlace));
        line = shown(lineMasterCell(n, k));
        area = shown(lineMasterCell(n, kMasterPlace));
        column = shown(columnMasterCell(m));
        break;
    }
    // The block's four keys are sub keys. The line's master place, the column cell and the levels
    // are pre-master, and the line panel row has nothing to show.
    case CellKind::BlockMaster: {
        const CellPlace at = cellPlace(s);
        const int m = at.column, n = at.line;
        for (int k = 0; k < 4; ++k)
            add(blockCell(m, n, k), kSubKey);
        add(lineMasterCell(n, kMasterPlace), kPreMaster);
        add(columnMasterCell(m), kPreMaster);
        levels(kLevel, kPreMaster);
        block = shown(s);
        line = na;
        area = shown(lineMasterCell(n, kMasterPlace));
        column = shown(columnMasterCell(m));
        break;
    }
    case CellKind::LineMaster: {
        const CellPlace at = cellPlace(s);
        const int n = at.line, k = at.place;
        for (int m = 0; m < 4; ++m)
            add(blockCell(m, n, k), kSubKey);
        add(lineMasterCell(n, kMasterPlace), kPreMaster);
        levels(kLevel, kPreMaster);
        block = na;
        line = shown(s);
        area = shown(lineMasterCell(n, kMasterPlace));
        column = na;
        break;
    }
    // The whole line is covered: all 16 block keys as sub keys, plus the four block master places
    // and the four line master cells as sub masters.
    case CellKind::AreaMaster: {
        const int n = cellPlace(s).line;
        for (int m = 0; m < 4; ++m)
            for (int k = 0; k < 4; ++k)
                add(blockCell(m, n, k), kSubKey);
        for (int i = 0; i < 4; ++i) {
            add(blockCell(i, n, kMasterPlace), kSubMaster);
            add(lineMasterCell(n, i), kSubMaster);
        }
        levels(kLevel, kPreMaster);
        block = na;
        line = na;
        area = shown(s);
        column = na;
        break;
    }
    // The column panel row shows a fixed title in place of the cell's label.
    case CellKind::ColumnMaster: {
        const int m = cellPlace(s).column;
        for (int n = 0; n < 4; ++n) {
            for (int k = 0; k < 4; ++k)
                add(blockCell(m, n, k), kSubKey);
            add(blockCell(m, n, kMasterPlace), kSubMaster);
        }
        levels(kLevel, kPreMaster);
        block = na;
        line = na;
        area = na;
        column = {QStringLiteral("Column Master"), cells_[size_t(s)].description};
        break;
    }
    // Cells before kLine are sub masters or sub keys as isMasterCell() decides, cells from kLine
    // up to s are sub masters, and cells after s are pre-master.
    case CellKind::LevelMaster:
        for (int c = 0; c < kLine; ++c)
            add(c, isMasterCell(c) ? kSubMaster : kSubKey);
        for (int c = kLine; c < s; ++c)
            add(c, kSubMaster);
        levels(s + 1, kPreMaster);
        for (PanelRow* row : {&block, &line, &area, &column})
            *row = {QStringLiteral("All for this Page"), QStringLiteral("N/A")};
        break;
    }
    // The remaining panel rows show cells counted down from the last cell, one lower for each
    // later row.
    for (int row = kGrandRow; row <= kPageRow; ++row)
        r.panel[size_t(row)] = shown(kLastCell - row);

    // An empty cell's value is replaced by kBlank, dropping whatever was added above, while the
    // safety mark is added even then.
    for (int c = 0; c < kCellCount; ++c) {
        const CellData& cell = cells_[size_t(c)];
        int& value = state[size_t(c)];
        if (cell.isEmpty())
            value = kBlank;
        else if (hasLabel(cell.label))
            value += kWithId;
        if (carriesSafetyMark(cell.cuts, pins()))
            value += kNotRecommended;
    }
    return r;
}

// Unlike departmentList(), this keeps stored order, empty names and repeats; only names beginning
// with two blanks are dropped.
QStringList OpenKeySystem::departments() const {
    QStringList names;
    for (const DepartmentRecord& d : departments_)
        if (!d.name.startsWith(QLatin1String("  ")))
            names << d.name;
    return names;
}

// Saves label, department and description for the key in cellIndex on page. Returns LabelTaken
// when another key holds the label, and ChangedElsewhere when another program changed this key's
// texts meanwhile; neither outcome commits. gone() throws when the key is no longer at that cell.
OpenKeySystem::SaveOutcome OpenKeySystem::saveKeyInfo(int cellIndex, int page,
                                                      const KeyEdits& edits, bool readPrintPinning,
                                                      QString* addedDepartment) {
    require(db_, Action::EditKeyInformation);
    CellData& cell = cells_[size_t(cellIndex)];
    if (cell.isEmpty())
        return SaveOutcome::Saved; // an empty cell holds no key to describe
    requireStorableTexts(edits);
    const int system = header_.systemId;
    // The cuts are copied before the reload below, which may refill the cell with what the file
    // holds now.
    const QString keyCuts = cell.cuts;
    const bool noLabel = !hasLabel(edits.keyId);
    const QString key12 = paddedLabel(edits.keyId);
    std::vector<std::function<void()>> afterCommit; // memory follows the file only once stored

    const CellData shown = cell; // the key as the user saw it while editing

    WriteTransaction transaction(db_);
    // What another program wrote since the rows were read is read first (nobody can write
    // now until the commit), and the rules below judge the file as it is. The key must still
    // be where the user edited it, and the edit must not replace unseen what another program
    // stored for this same key meanwhile.
    if (reloadIfChanged(page, readPrintPinning)) {
        // A different key now at this cell means the edited key has gone from it.
        if (cell.cuts != keyCuts)
            gone();
        // Changed there into just what was typed here replaces nothing.
        const auto sameDetails = [](const CellData& c, const QString& label,
                                    const QString& department, const QString& description) {
            return sameLabel(c.label, label) &&
                   withoutTrailingBlanks(c.department) == withoutTrailingBlanks(department) &&
                   withoutTrailingBlanks(c.description) == withoutTrailingBlanks(description);
        };
        // The save goes on when the file still holds what the user saw, or already holds just what
        // is being saved. An empty label stands for an empty department and description too.
        if (!sameDetails(cell, shown.label, shown.department, shown.description) &&
            !sameDetails(cell, noLabel ? QString() : key12,
                         noLabel ? QString() : departmentName(edits.department),
                         noLabel ? QString() : edits.description))
            return SaveOutcome::ChangedElsewhere;
    }

    // The register of labels: a label belongs to one key; the same key may store it again.
    if (!noLabel) {
        // A label with the same 12 columns on another key is taken; on this key its record is
        // rewritten with the current place.
        const LabelClaim claim = claimLabel(key12, keyCuts);
        if (claim.taken)
            return SaveOutcome::LabelTaken;
        if (claim.record) {
            LabelRecord& record = labels_[*claim.record];
            db_.exec(QStringLiteral("UPDATE AllKeys SET Position = ?, PageNumber = ?, "
                                    "SystemNumber = ?, KeyID = ?, Cuts = ? WHERE rowid = ?"),
                     {cellIndex, page, system, key12, scrambleText(keyCuts), record.rowId});
            afterCommit.push_back([&record, key12, keyCuts] {
                record.keyId = key12;
                record.cuts = keyCuts;
            });
        } else {
            // The dialect decides how the new rowid comes back, so memory gets the stored number.
            QSqlQuery added = db_.exec(
                QStringLiteral("INSERT INTO AllKeys (SystemNumber, PageNumber, Position, KeyID, "
                               "Cuts) VALUES (?, ?, ?, ?, ?)") +
                    db_.dialect().returningRowid(),
                {system, page, cellIndex, key12, scrambleText(keyCuts)});
            const qint64 rowId = db_.dialect().insertedRowid(added);
            afterCommit.push_back([this, rowId, key12, keyCuts] {
                labels_.push_back({rowId, key12, keyCuts});
                // A label already indexed keeps its earlier record, as indexLabels() would choose.
                if (!labelIndex_.contains(key12))
                    labelIndex_.insert(key12, labels_.size() - 1);
            });
        }
    } else {
        // Clearing the label frees every label the key has held.
        std::vector<qint64> dropped;
        // Every register record for this key, judged on the first pins() characters, is removed,
        // whatever label it holds.
        for (const LabelRecord& record : labels_)
            if (sameKey(record.cuts, keyCuts))
                dropped.push_back(record.rowId);
        for (qint64 rowId : dropped)
            db_.exec(QStringLiteral("DELETE FROM AllKeys WHERE rowid = ?"), {rowId});
        afterCommit.push_back([this, dropped] {
            std::erase_if(labels_, [&](const LabelRecord& r) {
                return std::find(dropped.begin(), dropped.end(), r.rowId) != dropped.end();
            });
            indexLabels();
        });
    }

    // A named copy, not structured bindings: a lambda may not capture those in every compiler.
    const StoredTexts texts = storedTexts(edits);
    // Every pattern row with these cuts takes the new texts, wherever it is stored.
    const auto rows = cutsRows_.constFind(keyCuts.left(pins()));
    if (rows != cutsRows_.constEnd()) {
        for (int row : *rows) {
            Pattern& p = patterns_[size_t(row)];
            db_.exec(QStringLiteral("UPDATE Patterns SET Department = ?, Description = ?, "
                                    "Label = ? WHERE rowid = ?"),
                     {texts.department, texts.description, texts.label, p.rowId});
            afterCommit.push_back([&p, texts] {
                p.department = texts.department;
                p.description = texts.description;
                p.label = texts.label;
            });
        }
    }

    // A department not yet listed joins the list, in capitals.
    const QString newDepartment =
        addDepartment(db_, system, edits.department, DepartmentCover::SameName);

    // Memory changes only after the commit succeeds; a throw before it leaves patterns_, labels_
    // and the label index as they were read.
    transaction.commit();
    for (const auto& apply : afterCommit)
        apply();
    // The department list is reread only when a name was added, so memory holds its rowid.
    if (!newDepartment.isEmpty())
        readDepartments();

    // The cell shows the edits directly instead of being refilled from the file.
    showSaved(cell, edits, readPrintPinning);
    if (addedDepartment)
        *addedDepartment = newDepartment;
    return SaveOutcome::Saved;
}

void OpenKeySystem::requireStorableTexts(const KeyEdits& edits) {
    requireNoControlCharacters(QStringLiteral("Key ID"), edits.keyId);
    requireNoControlCharacters(QStringLiteral("department"), edits.department);
    requireNoControlCharacters(QStringLiteral("description"), edits.description,
                               LineBreaks::Allowed);
}

// Finds the register record for a 12-column label. It is taken when its cuts differ from this
// key's over their common length: "12345" against "123456" agree over 5 characters, so that label
// is this key's own.
OpenKeySystem::LabelClaim OpenKeySystem::claimLabel(const QString& key12,
                                                    const QString& keyCuts) const {
    const auto found = labelIndex_.constFind(key12);
    if (found == labelIndex_.constEnd())
        return {};
    const LabelRecord& record = labels_[*found];
    const qsizetype common = std::min(record.cuts.size(), keyCuts.size());
    return {record.cuts.left(common) != keyCuts.left(common), *found};
}

// Without a label all three texts are stored as fixed blank runs, and the typed department and
// description are dropped. The result holds department, description and label in that order.
OpenKeySystem::StoredTexts OpenKeySystem::storedTexts(const KeyEdits& edits) {
    if (!hasLabel(edits.keyId))
        return {QString(7, u' '), QString(16, u' '), QString(20, u' ')};
    // A department has one spelling, in capitals, however it was typed.
    return {departmentName(edits.department), edits.description, paddedLabel(edits.keyId)};
}

// Updates a cell's display to match a save without reading the file; a cleared label also blanks
// the department and description.
void OpenKeySystem::showSaved(CellData& cell, const KeyEdits& edits, bool readPrintPinning) const {
    const bool noLabel = !hasLabel(edits.keyId);
    cell.label = padded(edits.keyId, 20);
    cell.department = noLabel ? QString(34, u' ') : padded(departmentName(edits.department), 34);
    cell.description = noLabel ? QString(60, u' ') : padded(edits.description, 60);
    // With a limit one under the label's length its end is never reached, so only a double blank
    // inside the label shortens it.
    const QString shownLabel =
        edits.keyId.size() > 1 ? labelPart(edits.keyId, int(edits.keyId.size()) - 1) : edits.keyId;
    const QString shownDescription = descriptionPart(cell.description);
    cell.toolTip = readPrintPinning ? shownLabel + u' ' + cell.cuts + u' ' + shownDescription
                                    : shownLabel + u' ' + shownDescription;
}

// Lists labelled keys at cell positions, in label order, each as its 12-column label, a blank and
// its department, with its page and position.
std::vector<OpenKeySystem::KeyEntry> OpenKeySystem::allKeyEntries() const {
    std::vector<KeyEntry> entries;
    for (const Pattern& p : patterns_) {
        if (!hasLabel(p.label) || !isCellPosition(p.position))
            continue;
        entries.push_back({paddedLabel(p.label) + u' ' + p.department, {p.page, p.position}});
    }
    return entries;
}

// A zero step would never move, so it returns nothing at once. Otherwise it walks from cell by
// step and returns the first non-empty cell, or nothing past either end.
std::optional<int> OpenKeySystem::neighbourCell(int cell, int step) const {
    if (step == 0)
        return std::nullopt;
    for (int i = cell + step; i >= 0 && i < kCellCount; i += step)
        if (!cells_[size_t(i)].isEmpty())
            return i;
    return std::nullopt;
}

// Candidates are unlabelled keys at cell positions without the safety mark, and from itself is
// skipped. With candidates at (1, 5) and (2, 3), from (2, 3) finds nothing after it and goes round
// to (1, 5); from (1, 5) gives (2, 3).
std::optional<OpenKeySystem::Place> OpenKeySystem::nextUnlabelledKey(Place from) const {
    const auto order = [](const Place& p) { return std::pair(p.page, p.position); };
    std::optional<Place> first; // of the whole system, for going round
    std::optional<Place> after; // the first after `from`
    for (const Pattern& p : patterns_) {
        if (!isCellPosition(p.position) || hasLabel(p.label) || carriesSafetyMark(p.cuts, pins()))
            continue;
        const Place here{p.page, p.position};
        if (order(here) == order(from))
            continue;
        if (order(here) > order(from) && (!after || order(here) < order(*after)))
            after = here;
        if (!first || order(here) < order(*first))
            first = here;
    }
    return after ? after : first;
}

// Cuts shorter than the pin count name no key. Where the key is stored on several rows, the lowest
// page wins, then the lowest position.
std::optional<OpenKeySystem::Place> OpenKeySystem::placeOfCuts(const QString& cuts) const {
    if (cuts.size() < pins())
        return std::nullopt;
    const auto rows = cutsRows_.constFind(cuts.left(pins()));
    if (rows == cutsRows_.constEnd())
        return std::nullopt;
    std::optional<Place> first;
    for (int row : *rows) {
        const Pattern& p = patterns_[size_t(row)];
        if (!first || std::pair(p.page, p.position) < std::pair(first->page, first->position))
            first = Place{p.page, p.position};
    }
    return first;
}

// changedPatterns_ is sized to patterns_ now and indexed by row position, one flag for each row
// finish() must write.
KeyLabelBatch::KeyLabelBatch(OpenKeySystem& open, BatchWrites writes)
    : open_(open), store_(writes == BatchWrites::Stored),
      changedPatterns_(open.patterns_.size(), false) {}

// Labels one key in memory. When storing, a new department reaches the file at once and everything
// else waits for finish(); a dry run changes memory and cells the same way but writes nothing.
OpenKeySystem::SaveOutcome KeyLabelBatch::save(int cellIndex, int page,
                                               const OpenKeySystem::KeyEdits& edits,
                                               bool readPrintPinning) {
    using SaveOutcome = OpenKeySystem::SaveOutcome;
    CellData& cell = open_.cells_[size_t(cellIndex)];
    if (cell.isEmpty())
        return SaveOutcome::Saved;
    OpenKeySystem::requireStorableTexts(edits);
    // Clearing a label is refused here because finish() only updates and inserts register records
    // and never deletes any.
    if (!hasLabel(edits.keyId))
        throw Error(QStringLiteral("A key is given a label here, never cleared of one."));
    const QString keyCuts = cell.cuts;
    const QString key12 = paddedLabel(edits.keyId);

    const OpenKeySystem::LabelClaim claim = open_.claimLabel(key12, keyCuts);
    if (claim.taken)
        return SaveOutcome::LabelTaken;
    std::size_t record = 0;
    if (claim.record) {
        record = *claim.record;
        open_.labels_[record].keyId = key12;
        open_.labels_[record].cuts = keyCuts;
    } else {
        // Numbered when finish() has stored it.
        record = open_.labels_.size();
        open_.labels_.push_back({0, key12, keyCuts});
        // Indexed at once, so a later save in this batch with the same label finds this record.
        open_.labelIndex_.insert(key12, record);
    }
    // A record saved again keeps only its latest place.
    labels_.insert(record, {page, cellIndex});

    const auto [department, description, label] = OpenKeySystem::storedTexts(edits);
    if (const auto rows = open_.cutsRows_.constFind(keyCuts.left(open_.pins()));
        rows != open_.cutsRows_.constEnd())
        for (int row : *rows) {
            OpenKeySystem::Pattern& p = open_.patterns_[size_t(row)];
            p.department = department;
            p.description = description;
            p.label = label;
            changedPatterns_[size_t(row)] = true;
        }

    // A department not yet listed joins the list, in capitals; a dry run lists none.
    if (store_ && !settledDepartments_.contains(edits.department)) {
        // The in-memory list is checked first, so a department added earlier in this batch, held
        // with rowid 0, is found without a query.
        const bool listed = std::any_of(open_.departments_.cbegin(), open_.departments_.cend(),
                                        [&](const OpenKeySystem::DepartmentRecord& d) {
                                            return departmentCovers(d.name, edits.department,
                                                                    DepartmentCover::SameName);
                                        });
        if (!listed)
            if (const QString added = addDepartment(open_.db_, open_.header_.systemId,
                                                    edits.department, DepartmentCover::SameName);
                !added.isEmpty())
                open_.departments_.push_back({0, added});
        // The typed text is remembered whether or not it was added, so each spelling is judged
        // once per batch.
        settledDepartments_.insert(edits.department);
    }
    open_.showSaved(cell, edits, readPrintPinning);
    return SaveOutcome::Saved;
}

// Writes the batch: changed pattern rows, then changed and new register records, then reads back
// the new records' rowids. A dry run returns and keeps the batch.
void KeyLabelBatch::finish() {
    if (!store_)
        return;
    const Database& db = open_.db_;
    const int system = open_.header_.systemId;
    {
        // Each bulk writer sits in its own block so that its destructor runs before the next write
        // starts.
        BulkUpdate patterns(
            db, QStringLiteral("Patterns"),
            {QStringLiteral("Department"), QStringLiteral("Description"), QStringLiteral("Label")});
        for (std::size_t row = 0; row < changedPatterns_.size(); ++row) {
            if (!changedPatterns_[row])
                continue;
            const OpenKeySystem::Pattern& p = open_.patterns_[row];
            patterns.addString(p.department);
            patterns.addString(p.description);
            patterns.addString(p.label);
            patterns.endRow(p.rowId);
        }
    }
    // Records already in the register are changed in place; new ones are added in the order
    // they were saved, which is their stored order.
    QList<std::size_t> records = labels_.keys();
    // New records were appended after every existing one, so in index order all of them come after
    // the records that already have rowids, and firstNew splits the two.
    std::sort(records.begin(), records.end());
    const auto firstNew = std::find_if(records.cbegin(), records.cend(),
                                       [&](std::size_t r) { return open_.labels_[r].rowId == 0; });
    {
        BulkUpdate changed(db, QStringLiteral("AllKeys"),
                           {QStringLiteral("Position"), QStringLiteral("PageNumber"),
                            QStringLiteral("SystemNumber"), QStringLiteral("KeyID"),
                            QStringLiteral("Cuts")});
        for (auto it = records.cbegin(); it != firstNew; ++it) {
            const OpenKeySystem::LabelRecord& record = open_.labels_[*it];
            const OpenKeySystem::Place place = labels_.value(*it);
            changed.addInteger(place.position);
            changed.addInteger(place.page);
            changed.addInteger(system);
            changed.addString(record.keyId);
            changed.addBlob(scrambleText(record.cuts));
            changed.endRow(record.rowId);
        }
    }
    if (firstNew == records.cend())
        return;
    BulkInsert added(db, QStringLiteral("AllKeys"),
                     {QStringLiteral("SystemNumber"), QStringLiteral("PageNumber"),
                      QStringLiteral("Position"), QStringLiteral("KeyID"), QStringLiteral("Cuts")});
    for (auto it = firstNew; it != records.cend(); ++it) {
        const OpenKeySystem::LabelRecord& record = open_.labels_[*it];
        const OpenKeySystem::Place place = labels_.value(*it);
        const QByteArray cuts = scrambleText(record.cuts);
        added.addInteger(system);
        added.addInteger(place.page);
        added.addInteger(place.position);
        added.addString(record.keyId);
        added.addBlob(cuts);
        added.endRow();
    }
    added.finish();
    // The new records' numbers, in the order they were added.
    const std::size_t first = *firstNew;
    // This system's newest rows are read newest first, one for each new record: with 10 records
    // and the first new at 7, three rowids come back and go to records 9, 8 and 7.
    RowReader numbers(db,
                      QStringLiteral("SELECT rowid FROM AllKeys WHERE SystemNumber = ? ORDER BY "
                                     "rowid DESC LIMIT ?"),
                      {system, int(open_.labels_.size() - first)},
                      QStringLiteral("cannot read the register of labels"));
    std::size_t record = open_.labels_.size();
    while (record > first && numbers.next())
        open_.labels_[--record].rowId = numbers.number(0);
    // The batch starts empty again for the next saves.
    labels_.clear();
    std::fill(changedPatterns_.begin(), changedPatterns_.end(), false);
}

} // namespace brassmark
