#include "pinning/Pinning.h"

#include "keysystem/PageTypes.h"
#include "pinning/PinSizes.h"

#include <algorithm>
#include <cstdlib>

namespace brassmark {

namespace {

// In an interchangeable core the control shear line lies 10 increments above the plug's, and
// the whole pin stack of a chamber is 23 increments high.
constexpr int kControlShearLine = 10;
constexpr int kStackHeight = 23;
// GetPinSizes gives the bottom pins' sizes first, then the top pins'.
constexpr int kFirstTopSize = 10;

// The digits of the first `pins` characters, or nothing when one of them is not a digit.
std::optional<std::vector<int>> digits(const QString& cuts, int pins) {
    if (cuts.size() < pins)
        return std::nullopt;
    std::vector<int> values;
    values.reserve(size_t(pins));
    for (int p = 0; p < pins; ++p) {
        const QChar c = cuts[p];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        values.push_back(c.unicode() - u'0');
    }
    return values;
}

// A size the table holds, or "?" when it knows none; no text at all without the brand's row.
QString sizeText(const std::optional<QStringList>& sizes, int index) {
    return sizes ? shownPinSize(sizes->value(index)) : QString();
}

} // namespace

std::vector<PinColumn> computePinning(const QString& keyCuts, const QString& masterCuts,
                                      const QString& controlCuts, int pins,
                                      const std::optional<QStringList>& sizes) {
    if (pins <= 0)
        return {};
    const auto key = digits(keyCuts, pins);
    const auto master = digits(masterCuts, pins);
    const bool icCore = !controlCuts.isEmpty();
    const auto control = icCore ? digits(controlCuts, pins) : std::vector<int>(size_t(pins), 0);
    if (!key || !master || !control)
        return {};

    std::vector<PinColumn> columns;
    columns.reserve(size_t(pins));
    for (size_t p = 0; p < size_t(pins); ++p) {
        const int k = (*key)[p];
        const int m = (*master)[p];
        PinColumn column;
        // Both keys must bring a break to the shear line: the lower cut sets the bottom pin and
        // the master pin makes up the difference to the other.
        column.bottom = std::min(k, m);
        column.top = std::abs(k - m);
        if (icCore) {
            // The control key must lift the top of the whole operating stack (bottom and master
            // pin together) to the control shear line, so the control pin is measured from
            // there; the driver fills the rest of the chamber.
            const int operating = column.bottom + column.top;
            column.control = (*control)[p] + kControlShearLine - operating;
            column.driver = kStackHeight - column.control - column.top - column.bottom;
        }
        column.bottomSize = sizeText(sizes, column.bottom);
        column.topSize = sizeText(sizes, kFirstTopSize + column.top);
        columns.push_back(column);
    }
    return columns;
}

QChar pinCharacter(int value) {
    if (value < 0)
        return u'-';
    if (value <= 9)
        return QChar(u'0' + value);
    return QChar(char16_t(value + 55));
}

bool isMasterLevelKey(const QString& keyCuts, const QString& masterCuts, int pins) {
    const qsizetype compared =
        std::min<qsizetype>({qsizetype(pins), keyCuts.size(), masterCuts.size()});
    for (qsizetype p = 0; p < compared; ++p)
        if (keyCuts[p] == masterCuts[p])
            return true;
    return false;
}

PinningDecision decidePinning(const PinningCase& key) {
    auto refuse = [](QString message) {
        return PinningDecision{PinningVerdict::Refuse, std::move(message)};
    };
    if (key.cellCuts == CellData::emptyCuts())
        return refuse({});
    if (!digits(key.cellCuts, key.pins))
        return refuse(QStringLiteral("The cuts of this key (\"%1\") cannot be read; no chart can "
                                     "be worked out.")
                          .arg(key.cellCuts.trimmed()));
    if (!digits(key.masterCuts, key.pins))
        return refuse(QStringLiteral("The master key of this system cannot be read; no chart can "
                                     "be worked out."));
    if (key.type == SystemType::IcCore &&
        (key.controlCuts.size() != key.pins || !digits(key.controlCuts, key.pins)))
        return refuse(QStringLiteral("The control key of this system is not %1 digits; no chart "
                                     "can be worked out.")
                          .arg(key.pins));
    if (!key.labelled && carriesSafetyMark(key.cellCuts, key.pins))
        return refuse(safetyMessage());
    if (isMasterLevelKey(key.cellCuts, key.masterCuts, key.pins))
        return {PinningVerdict::Warn, masterLevelWarning()};
    return {PinningVerdict::Chart, {}};
}

QString safetyMessage() {
    return QStringLiteral("This Pattern is Not Recomended due to Safety Factor limitation");
}

QString masterLevelWarning() {
    return QStringLiteral(
        " This Key is a Master Level Key! You should not key a cylinder to this Pattern!");
}

} // namespace brassmark
