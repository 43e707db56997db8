/*
 * Reads, writes back and enumerates key bitting arrays. parseBittingArray checks the master key
 * and one depth group per chamber, gets the order from parseOrder, then limits the three fastest
 * chambers. bittingArrayText and progressionOrderText produce text that parseBittingArray reads
 * back. arrayFromParams instead builds an array from the create dialog's numbers, progressing
 * every pin. changeKeyCount, changeKey and forEachChangeKey read the order the same way, with its
 * first chamber changing fastest, so when the count is not zero, index n of changeKey is the n-th
 * key that forEachChangeKey visits.
 */
#include "create/BittingArray.h"

#include "create/Patterns.h"
#include "keysystem/SystemLayout.h"

#include <algorithm>
#include <cstdlib>

namespace brassmark {

namespace {

bool isDigit(QChar ch) { return ch >= u'0' && ch <= u'9'; }

[[noreturn]] void refuse(const QString& message) { throw BittingArrayError(message); }

// Each depth from 0 to 9 becomes one digit, so the depths 0, 2, 4 and 8 give "0248".
QString chamberText(const ChamberProgression& chamber) {
    QString text;
    for (const int depth : chamber.depths)
        text += QChar(u'0' + depth);
    return text;
}

// Takes every chamber that has depths, the last chamber first. With five chambers and chamber 2
// (index 1) held, the order is 4,3,2,0.
std::vector<int> defaultOrder(const BittingArray& array) {
    std::vector<int> order;
    for (int chamber = array.chamberCount() - 1; chamber >= 0; --chamber)
        if (!array.chambers[size_t(chamber)].depths.empty())
            order.push_back(chamber);
    return order;
}

// The text counts chambers from 1 and the result from 0. Every chamber with depths must appear
// exactly once and no held chamber may appear, so the order names exactly the chambers that have
// depths. For example, "3,1" with chamber 2 held gives {2,0}, and "3,,1" is refused because its
// empty part is not a number.
std::vector<int> parseOrder(const BittingArray& array, const QString& orderText) {
    if (orderText.trimmed().isEmpty())
        return defaultOrder(array);
    const int count = array.chamberCount();
    std::vector<int> order;
    std::vector<bool> named(size_t(count), false);
    for (const QString& part : orderText.split(u',')) {
        bool numeric = false;
        const int number = part.trimmed().toInt(&numeric);
        if (!numeric || number < 1 || number > count)
            refuse(QStringLiteral("The order names \"%1\", which is not a chamber from 1 to %2.")
                       .arg(part.trimmed())
                       .arg(count));
        const int chamber = number - 1;
        if (named[size_t(chamber)])
            refuse(QStringLiteral("The order names chamber %1 twice.").arg(number));
        if (array.chambers[size_t(chamber)].depths.empty())
            refuse(QStringLiteral("The order names chamber %1, which is held.").arg(number));
        named[size_t(chamber)] = true;
        order.push_back(chamber);
    }
    for (int chamber = 0; chamber < count; ++chamber)
        if (!named[size_t(chamber)] && !array.chambers[size_t(chamber)].depths.empty())
            refuse(QStringLiteral("The order leaves out chamber %1, which progresses.")
                       .arg(chamber + 1));
    return order;
}

} // namespace

// A chamber past the end of the master key also gives 0.
int BittingArray::masterCut(int chamber) const {
    // A master cut that is not a digit steps as a 0, as it always has.
    return chamber < master.size() && isDigit(master[chamber]) ? master[chamber].unicode() - u'0'
                                                               : 0;
}

// For a parsed array this means the same as an empty depth list, because parseOrder names exactly
// the chambers that have depths.
bool BittingArray::isHeld(int chamber) const {
    return std::find(order.cbegin(), order.cend(), chamber) == order.cend();
}

BittingArray parseBittingArray(const QString& master, const QString& arrayText,
                               const QString& orderText, int safety) {
    if (master.isEmpty() || !std::all_of(master.cbegin(), master.cend(), isDigit))
        refuse(QStringLiteral("The top master key must be digits, one per chamber."));
    if (master.size() < kFewestPins || master.size() > kMostPins)
        refuse(QStringLiteral("A key has %1 to %2 chambers; the top master key has %3 digits.")
                   .arg(kFewestPins)
                   .arg(kMostPins)
                   .arg(master.size()));

    BittingArray array;
    array.master = master;
    array.safety = safety;
    // Split keeps empty parts, so "02//46" has three groups and its empty middle group is refused
    // below instead of being dropped.
    const QStringList groups = arrayText.split(u'/');
    if (groups.size() != master.size())
        refuse(QStringLiteral("The array has %1 chambers and the top master key %2: give one "
                              "group of depths per chamber, \"-\" for a held one.")
                   .arg(groups.size())
                   .arg(master.size()));

    int progressed = 0;
    for (int chamber = 0; chamber < int(groups.size()); ++chamber) {
        const QString group = groups[chamber].trimmed();
        const int number = chamber + 1;
        ChamberProgression progression;
        if (group.isEmpty())
            refuse(QStringLiteral("Chamber %1 has no depths: write \"-\" for a held chamber.")
                       .arg(number));
        // A held chamber keeps an empty progression in chambers, so chamber indexes still match
        // the master key's digits.
        if (group != QLatin1String("-")) {
            if (!std::all_of(group.cbegin(), group.cend(), isDigit))
                refuse(QStringLiteral("Chamber %1: \"%2\" is not a list of depths.")
                           .arg(number)
                           .arg(group));
            for (const QChar ch : group) {
                const int depth = ch.unicode() - u'0';
                // The master cut never goes into depths. stepsThroughMaster keeps its default of
                // true, so a written array always steps through that cut.
                if (depth == array.masterCut(chamber))
                    refuse(QStringLiteral("Chamber %1 lists the depth %2, which is its top master "
                                          "key cut.")
                               .arg(number)
                               .arg(depth));
                if (std::find(progression.depths.cbegin(), progression.depths.cend(), depth) !=
                    progression.depths.cend())
                    refuse(QStringLiteral("Chamber %1 lists the depth %2 twice.")
                               .arg(number)
                               .arg(depth));
                progression.depths.push_back(depth);
            }
            ++progressed;
        }
        array.chambers.push_back(std::move(progression));
    }
    // This check makes order have at least kCellChambers entries, so the loop below can index its
    // first three.
    if (progressed < kCellChambers)
        refuse(QStringLiteral("At least %1 chambers must progress; this array progresses %2.")
                   .arg(kCellChambers)
                   .arg(progressed));

    array.order = parseOrder(array, orderText);
    // Only the three fastest chambers are limited to kMostCellDepths. A slower chamber may list up
    // to nine depths, which is every digit except its master cut.
    for (int fastest = 0; fastest < kCellChambers; ++fastest) {
        const int chamber = array.order[size_t(fastest)];
        const auto& depths = array.chambers[size_t(chamber)].depths;
        if (int(depths.size()) > kMostCellDepths)
            refuse(QStringLiteral("Chamber %1 changes within a page and can step through at "
                                  "most %2 depths; it lists %3.")
                       .arg(chamber + 1)
                       .arg(kMostCellDepths)
                       .arg(depths.size()));
    }
    return array;
}

// A chamber left out of the order is written as "-". For example, depths 0,4 and 1,3 with the
// middle chamber held give "04/-/13".
QString bittingArrayText(const BittingArray& array) {
    QStringList groups;
    for (int chamber = 0; chamber < array.chamberCount(); ++chamber)
        groups << (array.isHeld(chamber) ? QStringLiteral("-")
                                         : chamberText(array.chambers[size_t(chamber)]));
    return groups.join(u'/');
}

// Chambers are numbered from 1, fastest first, so parseOrder reads back the same order.
QString progressionOrderText(const BittingArray& array) {
    QStringList numbers;
    for (const int chamber : array.order)
        numbers << QString::number(chamber + 1);
    return numbers.join(u',');
}

BittingArray arrayFromParams(const PatternParams& params) {
    BittingArray array;
    array.master = params.master;
    array.safety = params.safety;
    // An increment of zero or less steps by 1, so the loop below always ends.
    const int step = std::max(1, params.increment);
    for (int pin = 0; pin < params.pins; ++pin) {
        const int masterCut = array.masterCut(pin);
        // Every value from the first of the master cut's parity up to the maximum.
        ChamberProgression progression;
        progression.stepsThroughMaster = false;
        // The steps start at minimum or minimum + 1, whichever has the master cut's parity. With
        // minimum 0, maximum 9, increment 2 and master cut 5, the values are 1,3,5,7,9, giving
        // depths {1,3,7,9}. With increment 3 the values are 1,4,7, so 5 is passed over and
        // stepsThroughMaster stays false.
        const bool sameParity = (std::abs(params.minimum) % 2) == (std::abs(masterCut) % 2);
        for (int v = sameParity ? params.minimum : params.minimum + 1; v <= params.maximum;
             v += step) {
            if (v == masterCut)
                progression.stepsThroughMaster = true;
            else
                progression.depths.push_back(v);
        }
        array.chambers.push_back(std::move(progression));
    }
    // Every pin progresses, the last pin first.
    for (int pin = params.pins - 1; pin >= 0; --pin)
        array.order.push_back(pin);
    return array;
}

// Only neighbouring cuts are compared, so an empty or one-cut span never breaks the factor. With
// safety 7, the cuts 0 and 8 break it and 1 and 8 do not.
bool breaksSafetyFactor(std::span<const int> cuts, int safety) {
    for (size_t i = 1; i < cuts.size(); ++i)
        if (std::abs(cuts[i] - cuts[i - 1]) > safety)
            return true;
    return false;
}

// The count is the product of the ordered chambers' depth counts: 4,4,4,3,3 give 576. If any
// ordered chamber has no depths the count is 0, and an empty order also gives 0 instead of 1.
std::int64_t changeKeyCount(const BittingArray& array) {
    if (array.order.empty())
        return 0;
    std::int64_t count = 1;
    for (const int chamber : array.order)
        count *= std::int64_t(array.chambers[size_t(chamber)].depths.size());
    return count;
}

// The index is read in mixed radix, the first chamber of the order taking the lowest digit. With
// order {2,1,0} and depth counts 2 and 3 for chambers 2 and 1, index 5 picks depth 1 of chamber 2
// (5 % 2), then depth 2 of chamber 1 (2 % 3). An index past the count wraps around.
QString changeKey(const BittingArray& array, std::int64_t index) {
    QString key;
    for (int chamber = 0; chamber < array.chamberCount(); ++chamber)
        key += QChar(u'0' + array.masterCut(chamber));
    for (const int chamber : array.order) {
        const auto& depths = array.chambers[size_t(chamber)].depths;
        const auto size = std::int64_t(depths.size());
        if (size == 0)
            continue;
        key[chamber] = QChar(u'0' + depths[size_t(index % size)]);
        index /= size;
    }
    return key;
}

void forEachChangeKey(const BittingArray& array,
                      const std::function<void(std::span<const int> cuts)>& visit) {
    if (changeKeyCount(array) == 0)
        return;
    std::vector<int> cuts;
    for (int chamber = 0; chamber < array.chamberCount(); ++chamber)
        cuts.push_back(array.masterCut(chamber));
    // An odometer over the depth indexes, the first chamber of the order turning fastest.
    std::vector<size_t> at(array.order.size(), 0);
    // Every progressed chamber starts at its first depth, which matches index 0 of changeKey. Held
    // chambers keep the master cut throughout.
    for (size_t i = 0; i < array.order.size(); ++i)
        cuts[size_t(array.order[i])] = array.chambers[size_t(array.order[i])].depths[0];
    while (true) {
        // The span looks at cuts, which the next turn overwrites.
        visit(cuts);
        size_t wheel = 0;
        for (; wheel < at.size(); ++wheel) {
            const int chamber = array.order[wheel];
            const auto& depths = array.chambers[size_t(chamber)].depths;
            // Moving a wheel from its last depth back to 0 carries into the next wheel. The loop
            // stops at the first wheel that did not wrap.
            at[wheel] = (at[wheel] + 1) % depths.size();
            cuts[size_t(chamber)] = depths[at[wheel]];
            if (at[wheel] != 0)
                break;
        }
        // Every wheel wrapped, so each of the changeKeyCount combinations has been visited once.
        if (wheel == at.size())
            return;
    }
}

} // namespace brassmark
