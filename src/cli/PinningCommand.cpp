/*
 * Implements the pinning command, which prints the pinning chart of one key of a system. The key's
 * cuts are looked up among the system's page cells, which also gives whether the key is labelled
 * and its trailing mark. decidePinning then refuses the key, warns about it, or lets it through.
 * computePinning builds one column per pin, and the columns are written as pin rows followed by
 * the manufacturer's top and bottom sizes.
 */
#include "cli/Command.h"
#include "keysystem/LabelText.h"
#include "keysystem/OpenSystem.h"
#include "keysystem/PatternReader.h"
#include "pinning/PinSizes.h"
#include "pinning/Pinning.h"
#include "store/Scramble.h"

#include <QSqlQuery>
#include <functional>

namespace brassmark::cli {

namespace {

const char* const kAbout =
    "Prints the pinning chart of a key of the system, one line per row of the chart window:\n"
    "the row's name, then one character per pin, first pin first, separated by blanks\n"
    "(0-9, then A for 10, B for 11 and so on). Interchangeable-core systems give\n"
    "\"Driver Pins\" and \"Control Pins\" first; every system gives \"Top Pins\" and\n"
    "\"Bottom Pins\". Two lines follow with the lock manufacturer's size of each of those\n"
    "pins: \"Top Sizes\" and \"Bottom Sizes\", one size per pin separated by blanks, blanks\n"
    "around a size trimmed, and \"-\" for a size never entered.\n"
    "The key must be one of the system's patterns. A master-level key is charted with a\n"
    "warning on standard error; an unlabelled key that breaks the safety factor is refused,\n"
    "and so is every key of a system whose master key or control key is not one digit per pin.";

// The result of findPattern: whether the cuts were found, whether some matching pattern has a
// label, and the mark character, which stays a blank when no pattern has one.
struct KeyPattern {
    bool found = false;
    bool labelled = false;
    QChar mark = u' ';
};

// The key among the system's patterns (the cells of its pages, not the angle or control-key
// row): whether it is there, whether some pattern with its cuts carries a label, and its mark.
KeyPattern findPattern(const Database& db, int system, int pins, const QString& cuts) {
    KeyPattern key;
    // Cuts of the wrong length cannot match, so they return "not found" without reading any
    // patterns.
    if (cuts.size() != pins)
        return key;
    PatternReader(db, system, PatternReader::Cuts | PatternReader::Label)
        .inCells()
        .forEach([&](const PatternRecord& row) {
            // Cuts are stored scrambled, so each row is unscrambled before comparing its first
            // `pins` characters. A character after them is the mark: with 5 pins, a stored
            // "12345X" matches "12345" with mark 'X'.
            const QString clear = unscrambleText(row.scrambledCuts);
            if (clear.left(pins) != cuts)
                return;
            key.found = true;
            // The label flag is combined over every matching row. The mark comes from the last
            // matching row that has one.
            key.labelled = key.labelled || hasLabel(row.label);
            if (clear.size() > pins)
                key.mark = clear[pins];
        });
    return key;
}

// Each column adds a blank and the character pinCharacter gives for the selected value. The
// caption comes first, with no separator before the pins.
QString pinLine(const QString& caption, const std::vector<PinColumn>& columns,
                const std::function<int(const PinColumn&)>& value) {
    QString line = caption;
    for (const PinColumn& column : columns)
        line += QLatin1Char(' ') + pinCharacter(value(column));
    return line;
}

// Sizes are trimmed, and an empty or all-blank size prints as "-", so every column still takes
// exactly one field.
QString sizeLine(const QString& caption, const std::vector<PinColumn>& columns,
                 const std::function<QString(const PinColumn&)>& size) {
    QString line = caption;
    for (const PinColumn& column : columns) {
        const QString text = size(column).trimmed();
        line += QLatin1Char(' ') + (text.isEmpty() ? QStringLiteral("-") : text);
    }
    return line;
}

} // namespace

int commandPinning(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption systemOption = valueOption("system", "Number of the key system.", "N");
    const QCommandLineOption keyOption =
        valueOption("key", "The key's cuts, first pin first.", "CUTS");
    parser.addOptions({systemOption, keyOption});
    if (!parseCommand(parser, context, QString::fromLatin1(kAbout)))
        return Ok;
    const int system = systemNumber(parser, systemOption);
    const QString cuts = parser.value(keyOption);
    if (cuts.isEmpty())
        throw Refusal{QStringLiteral("--key needs the key's cuts."), Usage};

    Database db = context.openDatabase();
    const Account account = context.logOn(db);
    // ReadCuts is checked before the system header is loaded, so an account without it learns
    // nothing about the system.
    requireRight(account, Action::ReadCuts);
    const std::optional<OpenSystemHeader> header = loadOpenSystemHeader(db, system);
    if (!header)
        throw Refusal{QStringLiteral("There is no key system %1.").arg(system)};

    const KeyPattern key = findPattern(db, system, header->pins, cuts);
    if (!key.found)
        throw Refusal{QStringLiteral("Those cuts do not exist in this system.")};
    const bool icCore = header->type == SystemType::IcCore;
    // The mark is appended to the cuts, so decidePinning sees the key as it is stored; with no
    // mark, a blank is appended. A Refuse verdict stops the command before anything is printed,
    // and a Warn verdict prints its message and goes on.
    const PinningDecision decision =
        decidePinning({cuts + key.mark, key.labelled, header->masterKey, header->type,
                       header->specialCuts, header->pins});
    if (decision.verdict == PinningVerdict::Refuse)
        throw Refusal{decision.message};
    if (decision.verdict == PinningVerdict::Warn)
        warn(context, decision.message);
    // Special cuts are passed only for interchangeable-core systems. GetPinSizes is passed as it
    // is, which may be an empty optional when the brand has no sizes.
    const std::vector<PinColumn> columns =
        computePinning(cuts, header->masterKey, icCore ? header->specialCuts : QString(),
                       header->pins, GetPinSizes(db, header->lockBrand));

    // The Driver and Control rows are written only for interchangeable-core systems; the Top,
    // Bottom and size rows are written for every system, in the order kAbout gives.
    if (icCore) {
        context.out << pinLine(QStringLiteral("Driver Pins"), columns, [](const PinColumn& c) {
            return c.driver;
        }) << "\n";
        context.out << pinLine(QStringLiteral("Control Pins"), columns, [](const PinColumn& c) {
            return c.control;
        }) << "\n";
    }
    context.out << pinLine(QStringLiteral("Top Pins"), columns, [](const PinColumn& c) {
        return c.top;
    }) << "\n";
    context.out << pinLine(QStringLiteral("Bottom Pins"), columns, [](const PinColumn& c) {
        return c.bottom;
    }) << "\n";
    context.out << sizeLine(QStringLiteral("Top Sizes"), columns, [](const PinColumn& c) {
        return c.topSize;
    }) << "\n";
    context.out << sizeLine(QStringLiteral("Bottom Sizes"), columns, [](const PinColumn& c) {
        return c.bottomSize;
    }) << "\n";
    return Ok;
}

} // namespace brassmark::cli
