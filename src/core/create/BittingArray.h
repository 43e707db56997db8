#pragma once

#include "store/Errors.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace brassmark {

struct PatternParams;

// The depths one chamber steps through, in order of progression, without the top master key's
// cut.
struct ChamberProgression {
    std::vector<int> depths;
    // Whether the chamber also takes the top master key's cut as one of its steps, which gives
    // it sub-masters. A progression by an increment of 3 or 4 can pass over that cut, and then
    // it does not; a written array always takes it.
    bool stepsThroughMaster = true;
};

// A key bitting array: the top master key, what each chamber steps through, the sequence of
// progression and the safety factor. A chamber that is not in the sequence is held at the top
// master key's cut in every key.
struct BittingArray {
    QString master;                           // one digit per chamber, chamber 1 first
    std::vector<ChamberProgression> chambers; // one per digit of the master
    std::vector<int> order;                   // progressed chambers (from 0), fastest first
    int safety = 7;

    int chamberCount() const { return int(chambers.size()); }
    int masterCut(int chamber) const;
    bool isHeld(int chamber) const;
};

// The three fastest progressed chambers change within a page, and a cell has room for four
// depths of each.
inline constexpr int kCellChambers = 3;
inline constexpr int kMostCellDepths = 4;

// A written array, order or top master key that cannot make a system; the message says why.
class BittingArrayError : public Error {
public:
    using Error::Error;
};

// Reads the written form of an array: one group per chamber, chamber 1 first, separated by "/",
// each group the chamber's depths in order ("0248") or "-" for a held chamber. orderText lists
// the progressed chambers fastest first, numbered from 1 ("5,4,3,2,1"); an empty one progresses
// the last chamber fastest. Throws BittingArrayError.
BittingArray parseBittingArray(const QString& master, const QString& arrayText,
                               const QString& orderText, int safety);

// The written forms that parseBittingArray reads back.
QString bittingArrayText(const BittingArray& array);
QString progressionOrderText(const BittingArray& array);

// The array a system of the create dialog's parameters steps through: every pin progresses, the
// last fastest, each over the values of its increment.
BittingArray arrayFromParams(const PatternParams& params);

// Whether any two adjoining cuts differ by more than the safety factor. Such a key is still made
// but carries the not-recommended mark "*" in its cell (read back by carriesSafetyMark).
bool breaksSafetyFactor(std::span<const int> cuts, int safety);

// The change keys: every combination of the progressed chambers' depths, held chambers at the
// master cut, in the order of progression (the first chamber of the order fastest).
std::int64_t changeKeyCount(const BittingArray& array);
// The key at index (from 0) in that order, as digits.
QString changeKey(const BittingArray& array, std::int64_t index);
// Every change key in order; the cuts are valid only during the call.
void forEachChangeKey(const BittingArray& array,
                      const std::function<void(std::span<const int> cuts)>& visit);

} // namespace brassmark
