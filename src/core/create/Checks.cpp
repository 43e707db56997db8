#include "create/Checks.h"

#include "create/BittingArray.h"
#include "store/TextRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace brassmark {

namespace {

bool isAsciiDigit(QChar ch) { return ch >= u'0' && ch <= u'9'; }

bool isBlank(QChar ch) { return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r'; }

// A master key character's cut: its digit, or 0 for anything else (so a letter can still fail the
// safety test against its neighbour before it is refused as a letter).
int cutValue(QChar ch) { return isAsciiDigit(ch) ? ch.unicode() - u'0' : 0; }

// Numbers in messages read as the user would write them: no leading blank, no exponent for the
// small values the boxes hold, and no ".0" on whole numbers.
QString decimalText(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', 15);
}

bool isCutsText(const QString& text, int pins) {
    return text.size() == pins && std::all_of(text.cbegin(), text.cend(), isAsciiDigit);
}

std::array<std::pair<EntryField, QString>, 5> numberBoxes(const CreateEntries& e) {
    return {{{EntryField::MinimumPin, e.minimumPin},
             {EntryField::MaximumPin, e.maximumPin},
             {EntryField::SafetyFactor, e.safetyFactor},
             {EntryField::NumberOfPins, e.numberOfPins},
             {EntryField::Increment, e.increment}}};
}

QString boxCaption(EntryField field) {
    switch (field) {
    case EntryField::MinimumPin: return QStringLiteral("Minimum Pin Size");
    case EntryField::MaximumPin: return QStringLiteral("Maximum Pin Size");
    case EntryField::SafetyFactor: return QStringLiteral("Safety Factor");
    case EntryField::NumberOfPins: return QStringLiteral("Number of Pins");
    case EntryField::Increment: return QStringLiteral("Increment");
    case EntryField::SystemName: return QStringLiteral("System Name");
    case EntryField::SystemAddress: return QStringLiteral("System Address");
    case EntryField::LockBrand: return QStringLiteral("Lock Brand");
    default: return {};
    }
}

QString safetyRefusal(int safety, int difference) {
    return QStringLiteral("You have selected a %1 cut Safety Factor, You cannot use a "
                          " %2 cut differance between adjoining cuts in the Master Key")
        .arg(safety)
        .arg(difference);
}

// The checks of a system made from a key bitting array, after those of the name boxes and the
// safety factor: the array itself, the master key against the safety factor, the control key.
// A master key that steps as it must has no side warnings.
std::optional<CheckFailure> checkArrayEntries(const CreateEntries& entries) {
    const int safety = roundedValue(entries.safetyFactor);
    try {
        parseBittingArray(entries.masterKey, entries.bittingArray, entries.progressionOrder,
                          safety);
    } catch (const BittingArrayError& error) {
        return CheckFailure{error.message(), EntryField::MasterKey};
    }
    const QString& master = entries.masterKey;
    for (qsizetype i = 1; i < master.size(); ++i) {
        const int difference = std::abs(cutValue(master[i]) - cutValue(master[i - 1]));
        if (difference > safety)
            return CheckFailure{safetyRefusal(safety, difference), EntryField::MasterKey};
    }
    if (entries.type == SystemType::IcCore && !isCutsText(entries.controlKey, int(master.size())))
        return CheckFailure{QStringLiteral("You have selected a %1 Pin System so the Control Key "
                                           "must be %1 Digits")
                                .arg(master.size()),
                            EntryField::ControlKey};
    return std::nullopt;
}

const QString kWarningTail =
    QStringLiteral(" in the %1 side of your Master Key \r\n Press OK to Continue, Cancel to "
                   "Reenter Master.");

} // namespace

double readValue(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // All digits are gathered into one whole number and divided by the power of ten once, so
    // that "6.4" reads as the same double as the literal 6.4.
    double digits = 0;
    int decimals = 0;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (isAsciiDigit(ch)) {
            digits = digits * 10 + (ch.unicode() - u'0');
            if (seenPoint)
                ++decimals;
        } else if (ch == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    const double value = decimals > 0 ? digits / std::pow(10.0, decimals) : digits;
    return negative ? -value : value;
}

int roundedValue(QStringView text) {
    const double value = readValue(text);
    const double below = std::floor(value);
    const double fraction = value - below;
    double whole = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        whole = below + 1;
    if (whole >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (whole <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(whole);
}

std::optional<BoxLimit> boxLimit(EntryField field) {
    switch (field) {
    case EntryField::MinimumPin: return BoxLimit{0, 4};
    case EntryField::MaximumPin: return BoxLimit{5, 9};
    case EntryField::SafetyFactor: return BoxLimit{2, 9};
    case EntryField::NumberOfPins: return BoxLimit{5, 7};
    case EntryField::Increment: return BoxLimit{2, 4};
    default: return std::nullopt;
    }
}

QString clampBoxText(EntryField field, const QString& text) {
    const std::optional<BoxLimit> limit = boxLimit(field);
    if (!limit)
        return text;
    const double value = readValue(text);
    // The minimum-pin box treats anything under 1 as "0", fractions included.
    const double lowest = field == EntryField::MinimumPin ? 1.0 : double(limit->low);
    if (value > limit->high)
        return QString::number(limit->high);
    if (value < lowest)
        return QString::number(limit->low);
    return text;
}

QString plainNumberText(QStringView text) { return QString::number(roundedValue(text)); }

CheckOutcome checkCreateEntries(const CreateEntries& entries) {
    CheckOutcome outcome;
    auto fail = [&outcome](QString message, EntryField focus) {
        outcome.failure = CheckFailure{std::move(message), focus};
        return outcome;
    };

    if (entries.systemName.isEmpty() || entries.systemName.front() == u' ')
        return fail(QStringLiteral("You Must enter a System name before continuing!"),
                    EntryField::SystemName);
    for (const auto& [field, text] : {std::pair{EntryField::SystemName, entries.systemName},
                                      std::pair{EntryField::SystemAddress, entries.systemAddress},
                                      std::pair{EntryField::LockBrand, entries.lockBrand}})
        if (const QString refusal = controlCharacterRefusal(boxCaption(field), text);
            !refusal.isEmpty())
            return fail(refusal, field);

    // The dialog's boxes cannot hold such values, but entries also come from the command line
    // and a number outside its box's range would be stored and generated from.
    for (const auto& [field, text] : numberBoxes(entries)) {
        if (clampBoxText(field, text) == text)
            continue;
        const BoxLimit limit = *boxLimit(field);
        return fail(QStringLiteral("The %1 must be a number from %2 to %3.")
                        .arg(boxCaption(field))
                        .arg(limit.low)
                        .arg(limit.high),
                    field);
    }

    if (!entries.bittingArray.isEmpty()) {
        outcome.failure = checkArrayEntries(entries);
        return outcome;
    }

    const int safety = roundedValue(entries.safetyFactor);
    const int minimum = roundedValue(entries.minimumPin);
    const int maximum = roundedValue(entries.maximumPin);
    const int pins = roundedValue(entries.numberOfPins);
    const QString& master = entries.masterKey;

    if (master.size() != pins)
        return fail(
            QStringLiteral("You have selected a %1 Pin System so must enter %1 Digits").arg(pins),
            EntryField::MasterKey);

    for (qsizetype i = 0; i < master.size(); ++i) {
        const QChar ch = master[i];
        const int value = cutValue(ch);
        const int previous = cutValue(master[i > 0 ? i - 1 : 0]);
        const int difference = std::abs(previous - value);
        if (difference > safety)
            return fail(safetyRefusal(safety, difference), EntryField::MasterKey);
        if (!isAsciiDigit(ch))
            return fail(QStringLiteral("You can not use letters as a Master Key pin!"),
                        EntryField::MasterKey);
        if (value > maximum)
            return fail((maximum == 8 ? QStringLiteral("You have selected an ")
                                      : QStringLiteral("You have selected a ")) +
                            QString::number(maximum) +
                            QStringLiteral(" as the maximum Pin Size so you can not use ") + ch +
                            QStringLiteral(" as a master pin!"),
                        EntryField::MasterKey);
        if (value < minimum)
            return fail(QStringLiteral("You have selected a ") + QString::number(minimum) +
                            QStringLiteral(" as the minimum Pin Size so you can not use ") + ch +
                            QStringLiteral(" as a master pin!"),
                        EntryField::MasterKey);
    }

    // A box such as "6.4" rounds to the key's length but is still not a whole number of pins.
    if (readValue(entries.numberOfPins) != double(master.size()))
        return fail(QStringLiteral("You need ") + entries.numberOfPins +
                        QStringLiteral(" Cuts for Master Key"),
                    EntryField::MasterKey);

    // Pinning charts of an interchangeable core need a cut for every pin from the control key.
    if (entries.type == SystemType::IcCore && !isCutsText(entries.controlKey, pins))
        return fail(QStringLiteral("You have selected a %1 Pin System so the Control Key must be "
                                   "%1 Digits")
                        .arg(pins),
                    EntryField::ControlKey);

    // The messages quote the boxes as typed but compare with their values.
    const double low = readValue(entries.minimumPin);
    const double high = readValue(entries.maximumPin);
    bool lowOnRight = false;
    for (qsizetype i = 3; i < master.size(); ++i)
        lowOnRight = lowOnRight || cutValue(master[i]) <= low + 1;
    bool highOnLeft = false;
    for (qsizetype i = 0; i < master.size() - 3; ++i)
        highOnLeft = highOnLeft || cutValue(master[i]) >= high - 1;

    if (!lowOnRight)
        outcome.warnings << QStringLiteral("You should have a ") + entries.minimumPin +
                                QStringLiteral(" or ") + decimalText(low + 1) +
                                kWarningTail.arg(QStringLiteral("right"));
    if (!highOnLeft)
        outcome.warnings << QStringLiteral("You should have a ") + entries.maximumPin +
                                QStringLiteral(" or ") + decimalText(high - 1) +
                                kWarningTail.arg(QStringLiteral("left"));
    return outcome;
}

} // namespace brassmark
