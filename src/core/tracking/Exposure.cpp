/*
 * Works out what a lost labelled key exposes and proposes how to rekey it. findExposure holds one
 * read transaction while a fresh ExposureReader runs read in a fixed order. It loads the system
 * header, then the register of labelled keys, then the lost key, its units and holders, the doors
 * it opens, and last the rekey proposals for those doors. The fields set early in read (header_,
 * control_, lostCuts_, lostIsMaster_, systemMaster_) are read later by exposedDoors, candidates
 * and proposals. The per-page candidate cache and the set of taken cuts live only as long as that
 * one reader.
 */
#include "tracking/Exposure.h"

#include "keysystem/LabelText.h"
#include "keysystem/OpenSystem.h"
#include "keysystem/PatternReader.h"
#include "keysystem/SystemLayout.h"
#include "platform/ListOrder.h"
#include "store/ReadTransaction.h"
#include "store/Scramble.h"
#include "tracking/QuickLists.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace brassmark {

namespace {

// A labelled key as the register of labels holds it.
struct LabelledKey {
    QString label; // padded to 12
    int page = 0;
    int position = 0;
    // The Cuts column as stored; cutsOf unscrambles it and keeps the system's pins.
    QByteArray scrambled;
};

// The short-circuit means cellKind is only asked of positions that are cells.
bool isChangeKeyCell(int position) {
    return isCellPosition(position) && cellKind(position) == CellKind::ChangeKey;
}

// Used to rank candidates: a candidate in the old key's own block, with the same column and line,
// is preferred.
bool sameBlock(int a, int b) {
    const CellPlace pa = cellPlace(a);
    const CellPlace pb = cellPlace(b);
    return pa.column == pb.column && pa.line == pb.line;
}

class ExposureReader {
public:
    ExposureReader(const Database& db, int system) : db_(db), system_(system) {}

    Exposure read(const QString& key, const QString& unitId) {
        const std::optional<OpenSystemHeader> header = loadOpenSystemHeader(db_, system_);
        if (!header)
            throw ExposureRefused(QStringLiteral("There is no key system %1.").arg(system_));
        header_ = *header;
        Exposure exposure;
        exposure.systemName = header_.name;
        exposure.pins = header_.pins;
        exposure.icCore = header_.type == SystemType::IcCore;
        // The control cuts count only on IC core systems; elsewhere an empty string is passed to
        // decidePinning and computePinning.
        control_ = exposure.icCore ? header_.specialCuts : QString();

        readLabelledKeys();
        const LabelledKey* lost = labelled(key);
        // Unlabelled typed text is refused before the lookup result matters; the message shows the
        // typed text without trailing blanks.
        if (!hasLabel(key) || !lost)
            throw ExposureRefused(
                QStringLiteral("There is no key labelled \"%1\" in key system %2.")
                    .arg(withoutTrailingBlanks(key))
                    .arg(system_));
        exposure.key = lost->label;
        exposure.master = isMasterCell(lost->position);
        exposure.description = description(lost->label);
        // Kept in fields because exposedDoors and candidates test other keys against the lost
        // key's cuts.
        lostCuts_ = cutsOf(*lost);
        lostIsMaster_ = exposure.master;
        // A master counts as the system master only when its cuts equal the first pins digits of
        // the header's master key.
        exposure.systemMaster =
            exposure.master && lostCuts_ == header_.masterKey.left(header_.pins);
        systemMaster_ = exposure.systemMaster;

        // The unit is matched with sameLabel, but the stored spelling (*found) is what the result
        // reports.
        if (!unitId.isEmpty()) {
            const QStringList units = unitIds(db_, system_, lost->label);
            const auto found = std::find_if(units.begin(), units.end(), [&](const QString& unit) {
                return sameLabel(unit, unitId);
            });
            if (found == units.end())
                throw ExposureRefused(QStringLiteral("Key %1 has no unit \"%2\".")
                                          .arg(withoutTrailingBlanks(lost->label), unitId));
            exposure.unitId = *found;
        }
        // With no unit given, every holder is a copy out; otherwise only the given unit is left
        // out.
        for (UnitHolder& copy : unitHolders(db_, system_, lost->label))
            if (unitId.isEmpty() || !sameLabel(copy.unitId, unitId))
                exposure.copiesOut.push_back(std::move(copy));

        exposure.doors = exposedDoors(*lost);
        // Must follow exposedDoors: proposals are built per key the exposed doors are keyed to.
        exposure.rekeys = proposals(exposure.doors);
        return exposure;
    }

private:
    void readLabelledKeys() {
        QSqlQuery rows = db_.exec(QStringLiteral("SELECT KeyID, PageNumber, Position, Cuts FROM "
                                                 "AllKeys WHERE SystemNumber = ? ORDER BY rowid"),
                                  {system_});
        // Rows come in rowid order, so keys_ keeps the register's stored order.
        while (rows.next()) {
            const QString label = rows.value(0).toString();
            const int position = rows.value(2).toInt();
            // The angle and control-key rows are no keys.
            if (!hasLabel(label) || !isCellPosition(position))
                continue;
            keys_.push_back(
                {paddedLabel(label), rows.value(1).toInt(), position, rows.value(3).toByteArray()});
        }
        // Only the first row of a label is indexed, so a label stored twice resolves to its
        // earliest row.
        for (int i = 0; i < int(keys_.size()); ++i)
            if (!byLabel_.contains(keys_[size_t(i)].label))
                byLabel_.insert(keys_[size_t(i)].label, i);
    }

    // Pads the asked label, so typed and stored forms compare equal; nullptr when absent. The
    // pointer stays valid because keys_ is only grown in readLabelledKeys.
    const LabelledKey* labelled(const QString& label) const {
        const auto found = byLabel_.constFind(paddedLabel(label));
        return found == byLabel_.constEnd() ? nullptr : &keys_[size_t(*found)];
    }

    QString cutsOf(const LabelledKey& key) const {
        // Stored cuts may be longer than the system's pins; only the leading pins digits identify
        // the key.
        return unscrambleText(key.scrambled).left(header_.pins);
    }

    QString description(const QString& label) const {
        const std::optional<PatternRecord> row =
            PatternReader(db_, system_, PatternReader::Description)
                .withKeyLabel(label)
                .orderedBy(PatternReader::Order::ByLabel)
                .first();
        // An empty description when no pattern carries the label.
        return row ? withoutTrailingBlanks(row->description) : QString();
    }

    std::vector<ExposedDoor> exposedDoors(const LabelledKey& lost) const {
        QHash<QString, std::vector<ExposedDoor>> byKey;
        // Every door with a key label is grouped under the padded label; doors with no key label
        // never appear.
        QSqlQuery rows = db_.exec(QStringLiteral("SELECT DoorLabel, DoorDescription, DoorLocation, "
                                                 "CutsLabel FROM Doors WHERE SystemNumber = ? "
                                                 "ORDER BY rowid"),
                                  {system_});
        while (rows.next()) {
            const QString key = rows.value(3).toString();
            if (hasLabel(key))
                byKey[paddedLabel(key)].push_back({rows.value(0).toString(),
                                                   rows.value(1).toString(),
                                                   rows.value(2).toString(), paddedLabel(key)});
        }

        // The keys it opens: itself, and for a master every labelled key it operates. Only the
        // keys doors are keyed to need their cuts read.
        QSet<QString> opened{lost.label};
        // byKey.contains is checked before masterOperates, so cuts are only unscrambled for keys
        // that have doors.
        if (lostIsMaster_) {
            const QString masterKey = header_.masterKey.left(header_.pins);
            for (const LabelledKey& key : keys_)
                if (!opened.contains(key.label) && byKey.contains(key.label) &&
                    masterOperates(lostCuts_, masterKey, cutsOf(key), header_.pins))
                    opened.insert(key.label);
        }
        std::vector<ExposedDoor> doors;
        // QSet iteration order is unspecified, so the sort below sets the final order.
        for (const QString& key : std::as_const(opened))
            if (const auto found = byKey.constFind(key); found != byKey.constEnd())
                doors.insert(doors.end(), found->begin(), found->end());
        std::sort(doors.begin(), doors.end(), [](const ExposedDoor& a, const ExposedDoor& b) {
            // A door listed under two keys stays twice, ordered by key label.
            return a.label != b.label ? listsBefore(a.label, b.label) : a.key < b.key;
        });
        return doors;
    }

    struct Candidate {
        int position = 0;
        QString cuts;
    };

    // The unused change keys of a page, in cell order: unlabelled, on cuts no label holds, and
    // charted by the pinning chart without a refusal or a warning.
    const std::vector<Candidate>& candidates(int page) {
        // Each page is built once; later calls for the same page return the cached list, also when
        // it is empty.
        if (const auto found = pages_.find(page); found != pages_.end())
            return found->second;
        // Filled lazily on the first call, from the cuts of every labelled key.
        if (labelledCuts_.isEmpty())
            for (const LabelledKey& key : keys_)
                labelledCuts_.insert(cutsOf(key));
        std::vector<Candidate>& list = pages_[page];
        const QString masterKey = header_.masterKey.left(header_.pins);
        PatternReader(db_, system_,
                      PatternReader::Position | PatternReader::Label | PatternReader::Cuts)
            .onPage(page)
            .orderedBy(PatternReader::Order::ByPosition)
            .forEach([&](const PatternRecord& row) {
                if (!isChangeKeyCell(row.position) || hasLabel(row.label))
                    return;
                const QString cellCuts = unscrambleText(row.scrambledCuts);
                const QString cuts = cellCuts.left(header_.pins);
                if (labelledCuts_.contains(cuts))
                    return;
                // The full stored cuts go to decidePinning, while the duplicate and master checks
                // compare only the first pins digits.
                const PinningDecision decision = decidePinning(
                    {cellCuts, false, header_.masterKey, header_.type, control_, header_.pins});
                // Only a plain Chart verdict is accepted: any refusal or warning drops the cell.
                if (decision.verdict != PinningVerdict::Chart)
                    return;
                // A key the lost master still opens would close nothing.
                if (lostIsMaster_ && masterOperates(lostCuts_, masterKey, cuts, header_.pins))
                    return;
                list.push_back({row.position, cuts});
            });
        return list;
    }

    std::vector<RekeyProposal> proposals(const std::vector<ExposedDoor>& doors) {
        // std::map orders the old keys by label, so proposals come out sorted by old key.
        std::map<QString, QStringList> doorsByKey;
        for (const ExposedDoor& door : doors)
            doorsByKey[door.key] << door.label;
        std::vector<RekeyProposal> proposals;
        for (auto& [key, labels] : doorsByKey) {
            RekeyProposal proposal;
            proposal.oldKey = key;
            proposal.doors = sortedForList(labels);
            // Duplicates are removed after sorting, so a door keyed twice to one key is listed
            // once.
            proposal.doors.removeDuplicates();
            const LabelledKey* old = labelled(key);
            // A key missing from the register or not on a change-key cell keeps the default
            // NotChangeKey outcome and page 0.
            if (!old || !isChangeKeyCell(old->position)) {
                proposals.push_back(std::move(proposal));
                continue;
            }
            proposal.page = old->page;
            // Preset so that failing to find a candidate needs no further step.
            proposal.outcome = RekeyProposal::Outcome::NoUnusedKey;
            // A lost system master opens every key, so no candidate search is made.
            if (systemMaster_) {
                proposals.push_back(std::move(proposal));
                continue;
            }
            const std::vector<Candidate>& page = candidates(old->page);
            const Candidate* chosen = nullptr;
            // First pass takes only own-block candidates, second only the others. Example:
            // candidates [B1, A2] and an old key in block A; the first pass picks A2, and if A2's
            // cuts are taken the second picks B1.
            for (bool ownBlock : {true, false}) {
                for (const Candidate& candidate : page) {
                    if (sameBlock(candidate.position, old->position) != ownBlock ||
                        taken_.contains(candidate.cuts))
                        continue;
                    chosen = &candidate;
                    break;
                }
                if (chosen)
                    break;
            }
            if (chosen) {
                // Recorded so no later old key is offered the same cuts.
                taken_.insert(chosen->cuts);
                proposal.outcome = RekeyProposal::Outcome::Proposed;
                proposal.newKey = RekeyKey{old->page, chosen->position, chosen->cuts,
                                           computePinning(chosen->cuts, header_.masterKey, control_,
                                                          header_.pins, std::nullopt)};
            }
            proposals.push_back(std::move(proposal));
        }
        return proposals;
    }

    const Database& db_;
    const int system_;
    OpenSystemHeader header_;
    QString control_;
    QString lostCuts_;
    bool lostIsMaster_ = false;
    bool systemMaster_ = false;
    std::vector<LabelledKey> keys_;
    QHash<QString, int> byLabel_;
    QSet<QString> labelledCuts_;
    // The per-page candidate cache filled by candidates.
    std::map<int, std::vector<Candidate>> pages_;
    // Cuts already proposed during this read, shared across every old key.
    QSet<QString> taken_;
};

} // namespace

Exposure findExposure(const Database& db, int system, const QString& key, const QString& unitId) {
    // Held for the whole read so every query sees one state of the file; released on return or
    // when ExposureRefused is thrown.
    ReadTransaction transaction(db);
    return ExposureReader(db, system).read(key, unitId);
}

} // namespace brassmark
