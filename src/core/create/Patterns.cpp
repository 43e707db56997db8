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

int cutOf(const QString& master, int pin) {
    if (pin >= master.size())
        return 0;
    const QChar ch = master[pin];
    return ch >= u'0' && ch <= u'9' ? ch.unicode() - u'0' : 0;
}

// One pin's values in ascending order, with the cell index of each (-1 at master).
struct Progression {
    std::vector<int> values;
    std::vector<int> indexes;
};

Progression progression(int masterCut, const PatternParams& p) {
    Progression result;
    const int step = std::max(1, p.increment);
    const bool sameParity = (std::abs(p.minimum) % 2) == (std::abs(masterCut) % 2);
    int next = 0;
    for (int v = sameParity ? p.minimum : p.minimum + 1; v <= p.maximum; v += step) {
        result.values.push_back(v);
        result.indexes.push_back(v == masterCut ? -1 : next++ % kCellIndexes);
    }
    return result;
}

// The page and level loops. Each page-pin loop reports how it ended so that an abandoned page
// can unwind to the loop that has to move on.
class Generator {
public:
    Generator(const PatternParams& params, const std::function<void(const PatternRow&)>& sink)
        : p_(params), sink_(sink), n_(params.pins), pagePins_(params.pins - 3),
          suffix_(QLatin1Char(' ') + QString::number(params.systemNumber)) {
        for (int pin = 0; pin < n_; ++pin) {
            master_.push_back(cutOf(p_.master, pin));
            pins_.push_back(progression(master_.back(), p_));
        }
        current_ = master_;
    }

    int run() {
        runPagePin(0);
        return page_ - 1;
    }

private:
    static constexpr int kFinished = -1;
    static constexpr int kNoPin = -1;

    // Returns kFinished when the loop ran through all its values, or the page pin whose loop
    // must move on when a page was abandoned further in.
    int runPagePin(int pin) {
        for (const int value : pins_[pin].values) {
            current_[pin] = value;
            const int outcome = pin + 1 < pagePins_ ? runPagePin(pin + 1) : runPage();
            if (outcome != kFinished && outcome != pin)
                return outcome;
        }
        if (pin == 0)
            emitMasterKey();
        else
            emitLevel(pin, levelMasterCell(topLevel(n_) - pin));
        return kFinished;
    }

    int runPage() {
        int lastAtMaster = kNoPin;
        for (int pin = 0; pin < pagePins_; ++pin)
            if (current_[pin] == master_[pin])
                lastAtMaster = pin;

        const int a = n_ - 3;
        const int b = n_ - 2;
        const int c = n_ - 1;
        const Progression& pa = pins_[a];
        const Progression& pb = pins_[b];
        const Progression& pc = pins_[c];
        for (std::size_t ia = 0; ia < pa.values.size(); ++ia) {
            current_[a] = pa.values[ia];
            for (std::size_t ib = 0; ib < pb.values.size(); ++ib) {
                current_[b] = pb.values[ib];
                for (std::size_t ic = 0; ic < pc.values.size(); ++ic) {
                    current_[c] = pc.values[ic];
                    const int position =
                        cellPosition(pa.indexes[ia], pb.indexes[ib], pc.indexes[ic]);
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
        emitLevel(n_ - 3, kPageMasterCell);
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
        bool breaksSafety = false;
        for (int pin = 0; pin < n_; ++pin) {
            text[pin] = QChar(u'0' + current_[pin]);
            if (pin > 0 && std::abs(current_[pin] - current_[pin - 1]) > p_.safety)
                breaksSafety = true;
        }
        text[n_] = breaksSafety ? u'*' : u' ';
        deliver(page_, position);
    }

    // Pins before firstAtMaster at their current values, the rest at the master key's cuts.
    void emitLevel(int firstAtMaster, int position) {
        QChar* text = rowText(n_);
        for (int pin = 0; pin < n_; ++pin)
            text[pin] = QChar(u'0' + (pin < firstAtMaster ? current_[pin] : master_[pin]));
        deliver(page_ - 1, position);
    }

    void emitMasterKey() {
        row_.cutText = p_.master.leftJustified(8, QLatin1Char(' ')) + suffix_;
        deliver(page_ - 1, masterKeyCell(n_));
    }

    void deliver(int page, int position) {
        row_.page = page;
        row_.position = position;
        row_.master = isMasterCell(position);
        sink_(row_);
    }

    const PatternParams& p_;
    const std::function<void(const PatternRow&)>& sink_;
    const int n_;
    const int pagePins_;
    const QString suffix_;
    std::vector<int> master_;
    std::vector<Progression> pins_;
    std::vector<int> current_;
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
    return Generator(params, sink).run();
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
