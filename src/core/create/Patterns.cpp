#include "create/Patterns.h"

#include "create/Checks.h"
#include "keysystem/SystemLayout.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace brassmark {

namespace {

// Cell pins number their non-master values 0 to 3; a page has room for no more.
constexpr int kCellIndexes = 4;

// One chamber's loop: its depths in order with the master cut among them (before the first
// deeper depth, which keeps an ascending progression ascending) when the chamber steps through
// it, and the cell index of each (-1 at master).
struct Loop {
    std::vector<int> values;
    std::vector<int> indexes;
};

Loop loopOf(const BittingArray& array, int chamber) {
    const ChamberProgression& progression = array.chambers[size_t(chamber)];
    const int master = array.masterCut(chamber);
    Loop loop;
    bool placed = !progression.stepsThroughMaster;
    for (std::size_t i = 0; i < progression.depths.size(); ++i) {
        if (!placed && progression.depths[i] > master) {
            loop.values.push_back(master);
            loop.indexes.push_back(-1);
            placed = true;
        }
        loop.values.push_back(progression.depths[i]);
        loop.indexes.push_back(int(i) % kCellIndexes);
    }
    if (!placed) {
        loop.values.push_back(master);
        loop.indexes.push_back(-1);
    }
    return loop;
}

// The page and level loops over the progressed chambers, slowest first: the page chambers, then
// the cell chambers A, B and C (the three fastest). Held chambers keep the master cut. Each
// page loop reports how it ended so that an abandoned page can unwind to the loop that has to
// move on.
class Generator {
public:
    Generator(const BittingArray& array, int systemNumber,
              const std::function<void(const PatternRow&)>& sink)
        : array_(array), sink_(sink), n_(array.chamberCount()),
          progressed_(int(array.order.size())), pagePins_(progressed_ - kCellChambers),
          suffix_(QLatin1Char(' ') + QString::number(systemNumber)) {
        for (int chamber = 0; chamber < n_; ++chamber)
            master_.push_back(array.masterCut(chamber));
        current_ = master_;
        depthOf_.assign(size_t(n_), progressed_); // held: at master in every level row
        for (int depth = 0; depth < progressed_; ++depth) {
            const int chamber = array.order[size_t(progressed_ - 1 - depth)];
            chamberAt_.push_back(chamber);
            depthOf_[size_t(chamber)] = depth;
            loops_.push_back(loopOf(array, chamber));
        }
    }

    int run() {
        if (pagePins_ > 0)
            runPagePin(0);
        else
            runPage(); // one page, whose master is the master key
        emitMasterKey();
        return page_ - 1;
    }

private:
    static constexpr int kFinished = -1;
    static constexpr int kNoPin = -1;

    // Returns kFinished when the loop ran through all its values, or the page pin whose loop
    // must move on when a page was abandoned further in.
    int runPagePin(int depth) {
        int& value = current_[size_t(chamberAt_[size_t(depth)])];
        for (const int v : loops_[size_t(depth)].values) {
            value = v;
            const int outcome = depth + 1 < pagePins_ ? runPagePin(depth + 1) : runPage();
            if (outcome != kFinished && outcome != depth)
                return outcome;
        }
        if (depth > 0)
            emitLevel(depth, levelMasterCell(topLevel(progressed_) - depth));
        return kFinished;
    }

    int runPage() {
        int lastAtMaster = kNoPin;
        for (int depth = 0; depth < pagePins_; ++depth) {
            const auto chamber = size_t(chamberAt_[size_t(depth)]);
            if (current_[chamber] == master_[chamber])
                lastAtMaster = depth;
        }

        const Loop& la = loops_[size_t(pagePins_)];
        const Loop& lb = loops_[size_t(pagePins_ + 1)];
        const Loop& lc = loops_[size_t(pagePins_ + 2)];
        int& a = current_[size_t(chamberAt_[size_t(pagePins_)])];
        int& b = current_[size_t(chamberAt_[size_t(pagePins_ + 1)])];
        int& c = current_[size_t(chamberAt_[size_t(pagePins_ + 2)])];
        for (std::size_t ia = 0; ia < la.values.size(); ++ia) {
            a = la.values[ia];
            for (std::size_t ib = 0; ib < lb.values.size(); ++ib) {
                b = lb.values[ib];
                for (std::size_t ic = 0; ic < lc.values.size(); ++ic) {
                    c = lc.values[ic];
                    const int position =
                        cellPosition(la.indexes[ia], lb.indexes[ib], lc.indexes[ic]);
                    if (position < 0)
                        continue;
                    // A page pin at its master cut belongs to the level rows, not to a page.
                    if (lastAtMaster != kNoPin)
                        return lastAtMaster;
                    emitCell(position);
                }
            }
        }
        ++page_;
        if (pagePins_ > 0)
            emitLevel(pagePins_, kPageMasterCell);
        return kFinished;
    }

    // -1 for the combinations no cell holds (the page master among them).
    static int cellPosition(int a, int b, int c) {
        const bool aMaster = a < 0;
        const bool bMaster = b < 0;
        const bool cMaster = c < 0;
        if (bMaster)
            return cMaster && !aMaster ? columnMasterCell(a) : -1;
        const int place = cMaster ? kMasterPlace : c;
        return aMaster ? lineMasterCell(b, place) : blockCell(a, b, place);
    }

    // The row's text is rewritten in place, so that a sink that does not keep the text costs no
    // allocation per row.
    QChar* rowText(qsizetype cuts) {
        QString& text = row_.cutText;
        text.resize(cuts + suffix_.size());
        QChar* chars = text.data();
        std::copy(suffix_.cbegin(), suffix_.cend(), chars + cuts);
        return chars;
    }

    void emitCell(int position) {
        QChar* text = rowText(n_ + 1);
        for (int chamber = 0; chamber < n_; ++chamber)
            text[chamber] = QChar(u'0' + current_[size_t(chamber)]);
        text[n_] = breaksSafetyFactor(current_, array_.safety) ? u'*' : u' ';
        deliver(page_, position);
    }

    // The chambers of the loops before firstAtMaster at their current values, the rest at the
    // master key's cuts.
    void emitLevel(int firstAtMaster, int position) {
        QChar* text = rowText(n_);
        for (int chamber = 0; chamber < n_; ++chamber) {
            const auto at = size_t(chamber);
            text[chamber] =
                QChar(u'0' + (depthOf_[at] < firstAtMaster ? current_[at] : master_[at]));
        }
        deliver(page_ - 1, position);
    }

    void emitMasterKey() {
        row_.cutText = array_.master.leftJustified(8, QLatin1Char(' ')) + suffix_;
        deliver(page_ - 1, masterKeyCell(progressed_));
    }

    void deliver(int page, int position) {
        row_.page = page;
        row_.position = position;
        row_.master = isMasterCell(position);
        sink_(row_);
    }

    const BittingArray& array_;
    const std::function<void(const PatternRow&)>& sink_;
    const int n_;
    const int progressed_;
    const int pagePins_;
    const QString suffix_;
    std::vector<int> master_;    // by chamber
    std::vector<int> current_;   // by chamber
    std::vector<int> depthOf_;   // by chamber: its loop, slowest 0
    std::vector<int> chamberAt_; // by loop
    std::vector<Loop> loops_;    // by loop
    int page_ = 1;
    PatternRow row_{0, 0, QString(), false};
};

} // namespace

PatternParams patternParams(const CreateEntries& entries, int systemNumber) {
    return PatternParams{roundedValue(entries.minimumPin),
                         roundedValue(entries.maximumPin),
                         roundedValue(entries.safetyFactor),
                         roundedValue(entries.numberOfPins),
                         roundedValue(entries.increment),
                         entries.masterKey,
                         systemNumber};
}

int generatePatterns(const PatternParams& params,
                     const std::function<void(const PatternRow&)>& sink) {
    // Below four pins there is no page pin, and so no page.
    if (params.pins < 4)
        return 0;
    return generatePatterns(arrayFromParams(params), params.systemNumber, sink);
}

int generatePatterns(const BittingArray& array, int systemNumber,
                     const std::function<void(const PatternRow&)>& sink) {
    if (int(array.order.size()) < kCellChambers)
        return 0;
    return Generator(array, systemNumber, sink).run();
}

std::optional<PatternRow> specialRow(SystemType type, const QString& angleValues,
                                     const QString& controlKey, int systemNumber, int lastPage) {
    const QString suffix = QLatin1Char(' ') + QString::number(systemNumber);
    const std::optional<int> position = specialRowPosition(type);
    if (!position)
        return std::nullopt;
    const QString cuts = type == SystemType::AngledCut ? angleValues.toUpper() : controlKey;
    return PatternRow{lastPage, *position, cuts + suffix, false};
}

} // namespace brassmark
