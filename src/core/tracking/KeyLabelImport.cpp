#include "tracking/KeyLabelImport.h"

#include "keysystem/Departments.h"
#include "keysystem/LabelText.h"
#include "keysystem/PageTypes.h"
#include "keysystem/PatternReader.h"
#include "keysystem/SystemLayout.h"
#include "store/RowReader.h"
#include "store/Scramble.h"
#include "store/TextRules.h"

#include <QSqlQuery>
#include <algorithm>

namespace brassmark {

std::optional<KeyLabelImport> KeyLabelImport::read(const Database& db, int system,
                                                   BatchWrites writes) {
    std::optional<OpenSystemHeader> header = loadOpenSystemHeader(db, system);
    if (!header)
        return std::nullopt;
    KeyLabelImport import(db, std::move(*header), writes);
    import.readRows();
    return import;
}

KeyLabelImport::KeyLabelImport(const Database& db, OpenSystemHeader header, BatchWrites writes)
    : db_(&db), header_(std::move(header)), store_(writes == BatchWrites::Stored) {
    cells_.fill(-1);
}

void KeyLabelImport::readRows() {
    const int system = header_.systemId;
    patterns_.reserve(30000);
    // Keys without a label hold the same blanks: the reader shares a text the row before held.
    PatternReader(*db_, system,
                  PatternReader::RowId | PatternReader::Page | PatternReader::Position |
                      PatternReader::Cuts | PatternReader::Label | PatternReader::Department |
                      PatternReader::Description)
        .orderedBy(PatternReader::Order::Any)
        .failing(QStringLiteral("cannot read the key system"))
        .forEach([this](const PatternRecord& row) {
            patterns_.push_back({row.rowId, row.page, row.position,
                                 unscrambleText(row.scrambledCuts), row.label, row.label,
                                 row.department, row.description});
        });
    // The angle or control-key row is no key: it fills no cell and has no cuts to be found by.
    // A list of a page is held as its first pattern's number + 1 (0 for none).
    const int n = pins();
    firstOnPage_.assign(size_t(std::max(header_.maxPage, 0)) + 1, 0);
    firstOfCuts_.reserve(qsizetype(patterns_.size()));
    for (int i = int(patterns_.size()) - 1; i >= 0; --i) {
        Pattern& p = patterns_[size_t(i)];
        if (!isCellPosition(p.position))
            continue;
        int& onPage = p.page >= 0 && p.page <= header_.maxPage ? firstOnPage_[size_t(p.page)]
                                                               : otherPages_[p.page];
        p.nextOnPage = onPage - 1;
        onPage = i + 1;
        int& ofCuts = firstOfCuts_[QStringView(p.cuts).left(n)];
        p.nextOfCuts = ofCuts;
        ofCuts = i;
    }
    RowReader registered(*db_,
                         QStringLiteral("SELECT rowid, KeyID, Cuts FROM AllKeys WHERE "
                                        "SystemNumber = ? ORDER BY rowid"),
                         {system}, QStringLiteral("cannot read the register of labels"));
    // A label is looked up by its first 12 columns; where the register holds a label twice, the
    // first in stored order is the one a save finds.
    labelIndex_.reserve(patterns_.size());
    while (registered.next()) {
        QString keyId = registered.text(1);
        const Record& record =
            labels_.emplace_back(Record{registered.number(0), paddedLabel(keyId), std::move(keyId),
                                        unscrambleText(registered.bytes(2)), std::nullopt});
        if (int& first = labelIndex_[record.key12]; first < 0)
            first = int(labels_.size() - 1);
    }

    QSqlQuery listed = db_->exec(QStringLiteral("SELECT Department FROM Department WHERE "
                                                "SystemNumber = ? ORDER BY rowid"),
                                 {system});
    while (listed.next())
        departments_ << listed.value(0).toString();
}

// The page view keeps the patterns in the order of their labels as read, then of their rows, and
// where two could fill one cell it shows the later.
bool KeyLabelImport::shownOver(int a, int b) const {
    if (b < 0)
        return true;
    const Pattern& p = patterns_[size_t(a)];
    const Pattern& q = patterns_[size_t(b)];
    const int order = p.loaded.compare(q.loaded);
    return order > 0 || (order == 0 && p.rowId > q.rowId);
}

int KeyLabelImport::lastOfCuts(QStringView cuts) const {
    int last = -1;
    for (int i = firstOfCuts_.value(cuts); i >= 0; i = patterns_[size_t(i)].nextOfCuts)
        if (shownOver(i, last))
            last = i;
    return last;
}

void KeyLabelImport::showPage(int page) {
    if (page == page_)
        return;
    page_ = page;
    cells_.fill(-1);
    for (std::optional<Texts>& texts : shownTexts_)
        texts.reset();
    const int first = (page >= 0 && page <= header_.maxPage ? firstOnPage_[size_t(page)]
                                                            : otherPages_.value(page, 0)) -
                      1;
    if (first < 0)
        return;
    // The level masters above the page: the page's first key with more and more of its pins
    // taken from the master key, found by their cuts wherever they are stored.
    int pageFirst = -1;
    for (int i = first; i >= 0; i = patterns_[size_t(i)].nextOnPage)
        if (patterns_[size_t(i)].position == 0 && shownOver(i, pageFirst))
            pageFirst = i;
    if (pageFirst >= 0) {
        const QString& own = patterns_[size_t(pageFirst)].cuts;
        for (int level = 0; level <= topLevelOf(header_) && levelMasterCell(level) <= kLastCell;
             ++level) {
            const QString cuts = levelMasterCuts(header_, own, level);
            if (const int found = lastOfCuts(cuts); found >= 0)
                cells_[size_t(levelMasterCell(level))] = found;
        }
    }
    // The page's own keys come over them.
    std::array<bool, kCellCount> fromPage{};
    for (int i = first; i >= 0; i = patterns_[size_t(i)].nextOnPage) {
        const auto cell = size_t(patterns_[size_t(i)].position);
        if (!fromPage[cell] || shownOver(i, cells_[cell])) {
            cells_[cell] = i;
            fromPage[cell] = true;
        }
    }
}

std::optional<KeyLabelImport::Place> KeyLabelImport::placeOfCuts(const QString& cuts) const {
    if (cuts.size() < pins())
        return std::nullopt;
    std::optional<Place> first;
    for (int i = firstOfCuts_.value(QStringView(cuts).left(pins())); i >= 0;
         i = patterns_[size_t(i)].nextOfCuts) {
        const Pattern& p = patterns_[size_t(i)];
        if (!first || std::pair(p.page, p.position) < std::pair(first->page, first->position))
            first = Place{p.page, p.position};
    }
    return first;
}

std::optional<KeyLabelImport::Shown> KeyLabelImport::cell(int page, int position) {
    showPage(page);
    if (!isCellPosition(position) || cells_[size_t(position)] < 0)
        return std::nullopt;
    const Pattern& p = patterns_[size_t(cells_[size_t(position)])];
    QString cuts = p.cuts.left(pins() + 1);
    if (cuts == CellData::emptyCuts())
        return std::nullopt;
    // A cell holds its texts cut to its columns.
    const std::optional<Texts>& saved = shownTexts_[size_t(position)];
    const Texts& texts = saved ? *saved : Texts{p.label, p.department, p.description};
    return Shown{std::move(cuts), texts.label.left(20), texts.department.left(34),
                 texts.description.left(60)};
}

KeyLabelImport::Outcome KeyLabelImport::save(int page, int position, const QString& label,
                                             const QString& department,
                                             const QString& description) {
    showPage(page);
    const int shown = isCellPosition(position) ? cells_[size_t(position)] : -1;
    if (shown < 0)
        return Outcome::Saved; // an empty cell holds no key to describe
    requireNoControlCharacters(QStringLiteral("Key ID"), label);
    requireNoControlCharacters(QStringLiteral("department"), department);
    requireNoControlCharacters(QStringLiteral("description"), description, LineBreaks::Allowed);
    if (!hasLabel(label))
        throw Error(QStringLiteral("A key is given a label here, never cleared of one."));
    const QString keyCuts = patterns_[size_t(shown)].cuts.left(pins() + 1);
    const QString key12 = paddedLabel(label);

    // The register of labels: a label belongs to one key; the same key may store it again.
    std::size_t record = 0;
    if (const int found = labelIndex_.value(key12); found >= 0) {
        record = std::size_t(found);
        const Record& held = labels_[record];
        const qsizetype common = std::min(held.cuts.size(), keyCuts.size());
        if (QStringView(held.cuts).left(common) != QStringView(keyCuts).left(common))
            return Outcome::LabelTaken;
    } else {
        record = labels_.size();
        labelIndex_[labels_.emplace_back(Record{0, key12, key12, keyCuts, std::nullopt}).key12] =
            int(record);
    }
    labels_[record].keyId = key12;
    labels_[record].cuts = keyCuts;
    labels_[record].place = Place{page, position};

    // Every pattern of the key takes the texts. A cell of the page that shows one of them keeps
    // showing what it showed until the page is shown again.
    const QString stored = departmentName(department);
    for (int i = firstOfCuts_.value(QStringView(keyCuts).left(pins())); i >= 0;
         i = patterns_[size_t(i)].nextOfCuts) {
        Pattern& p = patterns_[size_t(i)];
        for (int cell = 0; cell < kCellCount; ++cell)
            if (cells_[size_t(cell)] == i && cell != position && !shownTexts_[size_t(cell)])
                shownTexts_[size_t(cell)] = Texts{p.label, p.department, p.description};
        p.department = stored;
        p.description = description;
        p.label = key12;
        p.changed = true;
    }

    // A department not yet listed joins the list, in capitals; a dry run lists none.
    if (store_ && settledIndex_.value(department) < 0) {
        const bool listed =
            std::any_of(departments_.cbegin(), departments_.cend(), [&](const QString& name) {
                return departmentCovers(name, department, DepartmentCover::SameName);
            });
        if (!listed)
            if (const QString added =
                    addDepartment(*db_, header_.systemId, department, DepartmentCover::SameName);
                !added.isEmpty())
                departments_ << added;
        settledIndex_[settled_.emplace_back(department)] = 0; // the index views a kept text
    }
    shownTexts_[size_t(position)] = Texts{label, stored, description};
    return Outcome::Saved;
}

void KeyLabelImport::finish() {
    if (!store_)
        return;
    const int system = header_.systemId;
    {
        BulkUpdate changed(
            *db_, QStringLiteral("Patterns"),
            {QStringLiteral("Department"), QStringLiteral("Description"), QStringLiteral("Label")});
        for (const Pattern& p : patterns_) {
            if (!p.changed)
                continue;
            changed.addString(p.department);
            changed.addString(p.description);
            changed.addString(p.label);
            changed.endRow(p.rowId);
        }
    }
    // Records already in the register are changed in place; new ones are added in the order
    // they were saved, which is their stored order.
    {
        BulkUpdate changed(*db_, QStringLiteral("AllKeys"),
                           {QStringLiteral("Position"), QStringLiteral("PageNumber"),
                            QStringLiteral("SystemNumber"), QStringLiteral("KeyID"),
                            QStringLiteral("Cuts")});
        for (const Record& record : labels_) {
            if (record.rowId == 0 || !record.place)
                continue;
            changed.addInteger(record.place->position);
            changed.addInteger(record.place->page);
            changed.addInteger(system);
            changed.addString(record.keyId);
            changed.addBlob(scrambleText(record.cuts));
            changed.endRow(record.rowId);
        }
    }
    const auto firstNew = std::find_if(labels_.cbegin(), labels_.cend(),
                                       [](const Record& record) { return record.rowId == 0; });
    if (firstNew == labels_.cend())
        return;
    BulkInsert added(*db_, QStringLiteral("AllKeys"),
                     {QStringLiteral("SystemNumber"), QStringLiteral("PageNumber"),
                      QStringLiteral("Position"), QStringLiteral("KeyID"), QStringLiteral("Cuts")});
    for (auto record = firstNew; record != labels_.cend(); ++record) {
        const QByteArray cuts = scrambleText(record->cuts);
        added.addInteger(system);
        added.addInteger(record->place->page);
        added.addInteger(record->place->position);
        added.addString(record->keyId);
        added.addBlob(cuts);
        added.endRow();
    }
    added.finish();
}

} // namespace brassmark
