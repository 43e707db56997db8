/*
 * Tests the checks behind the create dialog: reading a number the way its boxes do, rounding it
 * half to even, clamping a box's text to its limits, and checking a whole set of entries.
 * checkCreateEntries returns an optional failure, carrying a message and the box to focus, plus
 * any warnings about the master key's sides. The rows pin down which failure wins when several
 * apply, and the exact wording of each message. Each data function fills a table that the matching
 * test function runs row by row.
 */
#include "create/Checks.h"
#include "support/TestMain.h"

#include <QTest>
#include <limits>

using namespace brassmark;

namespace {

// The default warnings carry a CR LF inside the message text and quote the default maximum 9 with
// 8 and minimum 0 with 1.
const QString kLeftDefault =
    QStringLiteral("You should have a 9 or 8 in the left side of your Master Key \r\n Press OK to "
                   "Continue, Cancel to Reenter Master.");
const QString kRightDefault =
    QStringLiteral("You should have a 0 or 1 in the right side of your Master Key \r\n Press OK to "
                   "Continue, Cancel to Reenter Master.");

} // namespace

class tst_checks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readValue_data();
    void readValue();
    void roundedValue_data();
    void roundedValue();
    void clampBoxText_data();
    void clampBoxText();
    void createChecks_data();
    void createChecks();
};

void tst_checks::readValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    // clang-format off
    QTest::newRow("whole") << "6" << 6.0;
    QTest::newRow("leading blanks") << "  7" << 7.0;
    QTest::newRow("fraction") << "6.4" << 6.4;
    QTest::newRow("negative") << "-3" << -3.0;
    QTest::newRow("plus sign") << "+2" << 2.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters first") << "abc" << 0.0;
    QTest::newRow("trailing letters") << "12abc" << 12.0;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("no whole part") << ".5" << 0.5;
    QTest::newRow("point at end") << "5." << 5.0;
    QTest::newRow("blank inside stops") << " -0.25 9" << -0.25;
    QTest::newRow("sign alone") << "-" << 0.0;
    // clang-format on
}

void tst_checks::readValue() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(brassmark::readValue(text), value);
}

void tst_checks::roundedValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // clang-format off
    QTest::newRow("half down to even") << "6.5" << 6;
    QTest::newRow("half up to even") << "7.5" << 8;
    QTest::newRow("small half") << "0.5" << 0;
    QTest::newRow("below half") << "6.4" << 6;
    QTest::newRow("above half") << "6.6" << 7;
    QTest::newRow("negative half") << "-2.5" << -2;
    QTest::newRow("not a number") << "x9" << 0;
    QTest::newRow("too large") << "99999999999" << std::numeric_limits<int>::max();
    // clang-format on
}

void tst_checks::roundedValue() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(brassmark::roundedValue(text), value);
}

void tst_checks::clampBoxText_data() {
    QTest::addColumn<EntryField>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // clang-format off
    QTest::newRow("max above") << EntryField::MaximumPin << "12" << "9";
    QTest::newRow("max fraction above") << EntryField::MaximumPin << "9.5" << "9";
    QTest::newRow("max below") << EntryField::MaximumPin << "4" << "5";
    QTest::newRow("max emptied") << EntryField::MaximumPin << "" << "5";
    QTest::newRow("max fraction inside") << EntryField::MaximumPin << "5.5" << "5.5";
    QTest::newRow("max at bound kept as typed") << EntryField::MaximumPin << "9.0" << "9.0";
    // Empty or letter text reads as 0, so the minimum box keeps it as 0 while the maximum box
    // raises it to 5.
    QTest::newRow("min emptied") << EntryField::MinimumPin << "" << "0";
    QTest::newRow("min above") << EntryField::MinimumPin << "5" << "4";
    QTest::newRow("min fraction above") << EntryField::MinimumPin << "4.5" << "4";
    QTest::newRow("min fraction under 1") << EntryField::MinimumPin << "0.5" << "0";
    QTest::newRow("min negative") << EntryField::MinimumPin << "-2" << "0";
    QTest::newRow("min letters") << EntryField::MinimumPin << "abc" << "0";
    QTest::newRow("min 1 kept") << EntryField::MinimumPin << "1" << "1";
    QTest::newRow("min blank kept") << EntryField::MinimumPin << " 3" << " 3";
    QTest::newRow("safety above") << EntryField::SafetyFactor << "10" << "9";
    QTest::newRow("safety below") << EntryField::SafetyFactor << "1" << "2";
    QTest::newRow("safety inside") << EntryField::SafetyFactor << "7" << "7";
    QTest::newRow("pins above") << EntryField::NumberOfPins << "8" << "7";
    QTest::newRow("pins below") << EntryField::NumberOfPins << "4" << "5";
    QTest::newRow("pins fraction inside") << EntryField::NumberOfPins << "6.4" << "6.4";
    QTest::newRow("increment above") << EntryField::Increment << "5" << "4";
    QTest::newRow("increment below") << EntryField::Increment << "1" << "2";
    QTest::newRow("increment inside") << EntryField::Increment << "3" << "3";
    // The master key and system name have no box limit, and their text passes through unchanged.
    QTest::newRow("master not limited") << EntryField::MasterKey << "99" << "99";
    QTest::newRow("name not limited") << EntryField::SystemName << "" << "";
    // clang-format on
}

void tst_checks::clampBoxText() {
    QFETCH(EntryField, field);
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(brassmark::clampBoxText(field, text), result);
    // A kept text is within the box's limits, so clamping is final.
    QCOMPARE(brassmark::clampBoxText(field, result), result);
    // Only the master key and system name report no limit; for every other box the kept result
    // must read within the reported bounds.
    const std::optional<BoxLimit> limit = boxLimit(field);
    QCOMPARE(limit.has_value(), field != EntryField::MasterKey && field != EntryField::SystemName);
    if (limit) {
        QVERIFY(brassmark::readValue(result) >= limit->low);
        QVERIFY(brassmark::readValue(result) <= limit->high);
    }
}

// The entries of one case; what a case does not name keeps the dialog's initial text.
struct Entered {
    // The defaults are a six-pin master 654321 with bounds 0 and 9, safety 7 and increment 2. They
    // pass every check but raise the left-side warning.
    QString master = QStringLiteral("654321");
    QString pins = QStringLiteral("6");
    QString minimum = QStringLiteral("0");
    QString maximum = QStringLiteral("9");
    QString safety = QStringLiteral("7");
    QString name = QStringLiteral("Head office");
    QString increment = QStringLiteral("2");
    SystemType type = SystemType::Standard;
    QString control = QString();
};

void tst_checks::createChecks_data() {
    QTest::addColumn<CreateEntries>("entries");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<EntryField>("focus");
    QTest::addColumn<QStringList>("warnings");

    // Copies every Entered field into the CreateEntries column and returns the new row, so each
    // call can stream the expected failure, focus and warnings after it.
    auto row = [](const char* tag, const Entered& entered) -> QTestData& {
        CreateEntries e;
        e.systemName = entered.name;
        e.minimumPin = entered.minimum;
        e.maximumPin = entered.maximum;
        e.safetyFactor = entered.safety;
        e.numberOfPins = entered.pins;
        e.masterKey = entered.master;
        e.increment = entered.increment;
        e.type = entered.type;
        e.controlKey = entered.control;
        return QTest::newRow(tag) << e;
    };
    // An empty failure text marks a row that must pass; its focus is not read, so any field
    // serves.
    const QString passes;
    const EntryField unused = EntryField::SystemName;
    const QString noName = QStringLiteral("You Must enter a System name before continuing!");
    const QString sixPins =
        QStringLiteral("You have selected a 6 Pin System so must enter 6 Digits");
    const QString letters = QStringLiteral("You can not use letters as a Master Key pin!");
    const auto master = EntryField::MasterKey;
    // Builds a side warning quoting two numbers in the given order, worded as the dialog words it.
    const auto warning = [](const char* a, const char* b, const char* side) {
        return QStringLiteral("You should have a %1 or %2 in the %3 side of your Master Key \r\n "
                              "Press OK to Continue, Cancel to Reenter Master.")
            .arg(QLatin1String(a), QLatin1String(b), QLatin1String(side));
    };

    // The left side is pins 1 to N-3 and needs the maximum or one below it; the right side needs
    // the minimum or one above it. 654321 has 6, 5 and 4 on the left, so only the left warns.
    row("defaults warn left only", {}) << passes << unused << QStringList{kLeftDefault};
    row("no warning", {.master = QStringLiteral("985321")}) << passes << unused << QStringList{};
    // 654323 has no 9 or 8 in pins 1 to 3 and no 0 or 1 further right, and the right warning is
    // listed first.
    row("both warnings, right first", {.master = QStringLiteral("654323")})
        << passes << unused << QStringList{kRightDefault, kLeftDefault};
    // The first number is the box text as typed and the second is computed from its value. Maximum
    // 9.0 gives 9.0 and 8, minimum 1 gives 1 and 2, and in the next row 8.6 gives 7.6.
    row("warnings quote box texts", {.master = QStringLiteral("656565"),
                                     .minimum = QStringLiteral("1"),
                                     .maximum = QStringLiteral("9.0")})
        << passes << unused << QStringList{warning("1", "2", "right"), warning("9.0", "8", "left")};
    row("fractional bound counted as typed", {.maximum = QStringLiteral("8.6")})
        << passes << unused << QStringList{warning("8.6", "7.6", "left")};
    // 554621 has 5, 5 and 4 in pins 1 to 3, with no 7 or 6; the 6 in pin 4 is not on the left side
    // of a six-pin key.
    row("left side is pins 1 to N-3",
        {.master = QStringLiteral("554621"), .maximum = QStringLiteral("7")})
        << passes << unused << QStringList{warning("7", "6", "left")};
    // Pin 3 holds 1, yet the right warning is raised, so pin 3 of six is not on the right side.
    row("pin 3 is not on the right", {.master = QStringLiteral("981234")})
        << passes << unused << QStringList{kRightDefault};
    row("7 pins, no low cut on the right",
        {.master = QStringLiteral("9876543"), .pins = QStringLiteral("7")})
        << passes << unused << QStringList{kRightDefault};
    // With seven pins, pin 4 belongs to both sides: the 1 there satisfies the right, and in the
    // next row the 8 there satisfies the left.
    row("7 pins, pin 4 is on the right",
        {.master = QStringLiteral("9871543"), .pins = QStringLiteral("7")})
        << passes << unused << QStringList{};
    row("7 pins, pin 4 is on the left",
        {.master = QStringLiteral("5558543"), .pins = QStringLiteral("7")})
        << passes << unused << QStringList{kRightDefault};
    row("5 pins, sides of two", {.master = QStringLiteral("76921"), .pins = QStringLiteral("5")})
        << passes << unused << QStringList{kLeftDefault};

    // Failures are checked in a fixed order with the name first. A control character, an empty
    // name or a leading blank is refused before any other box is looked at.
    row("name with a control character", {.name = QStringLiteral("Head\x1b[2Joffice")})
        << QStringLiteral("The System Name holds a control character (U+001B), which cannot be "
                          "stored; please type it without.")
        << EntryField::SystemName << QStringList{};
    row("empty name", {.name = QStringLiteral("")})
        << noName << EntryField::SystemName << QStringList{};
    row("name with leading blank", {.name = QStringLiteral(" Head office")})
        << noName << EntryField::SystemName << QStringList{};
    row("name before master", {.master = QStringLiteral("12"), .name = QStringLiteral("")})
        << noName << EntryField::SystemName << QStringList{};

    row("5 digits with 6 pins", {.master = QStringLiteral("65432")})
        << sixPins << master << QStringList{};
    // The digit count is checked before the characters are, so two letters are reported as the
    // wrong length.
    row("length before letters", {.master = QStringLiteral("ab")})
        << sixPins << master << QStringList{};
    // 6.5 rounds half to even to 6 pins, so the seven digits are refused as the wrong count for
    // six.
    row("pins rounded half to even",
        {.master = QStringLiteral("6543210"), .pins = QStringLiteral("6.5")})
        << sixPins << master << QStringList{};

    // The safety-factor check runs before letters are refused, so this master reports a safety
    // breach rather than its letter.
    row("safety before letter", {.master = QStringLiteral("9x1234")})
        << "You have selected a 7 cut Safety Factor, You cannot use a  9 cut differance between "
           "adjoining cuts in the Master Key"
        << master << QStringList{};
    // In 634321 the neighbours 6 and 3 differ by 3, more than the factor 2.
    row("safety 2", {.master = QStringLiteral("634321"), .safety = QStringLiteral("2")})
        << "You have selected a 2 cut Safety Factor, You cannot use a  3 cut differance between "
           "adjoining cuts in the Master Key"
        << master << QStringList{};
    row("letter", {.master = QStringLiteral("65x321")}) << letters << master << QStringList{};
    // The message picks "an" before 8 and "a" before 7.
    row("max 8 says an", {.master = QStringLiteral("954321"), .maximum = QStringLiteral("8")})
        << "You have selected an 8 as the maximum Pin Size so you can not use 9 as a master pin!"
        << master << QStringList{};
    row("max 7 says a", {.master = QStringLiteral("854321"), .maximum = QStringLiteral("7")})
        << "You have selected a 7 as the maximum Pin Size so you can not use 8 as a master pin!"
        << master << QStringList{};
    row("below min", {.master = QStringLiteral("854321"), .minimum = QStringLiteral("2")})
        << "You have selected a 2 as the minimum Pin Size so you can not use 1 as a master pin!"
        << master << QStringList{};
    // A minimum of 1.6 rounds to 2, and the message quotes the rounded value rather than the typed
    // text.
    row("min rounded", {.master = QStringLiteral("854321"), .minimum = QStringLiteral("1.6")})
        << "You have selected a 2 as the minimum Pin Size so you can not use 1 as a master pin!"
        << master << QStringList{};
    // 6.4 rounds to 6 and matches the six digits, yet the fraction is then refused, quoting the
    // typed pins.
    row("fractional pins", {.pins = QStringLiteral("6.4")})
        << "You need 6.4 Cuts for Master Key" << master << QStringList{};
    // What the dialog's boxes can hold passes; what they would have changed is refused, as it
    // comes only from the command line.
    row("pins as 6.0", {.pins = QStringLiteral("6.0")})
        << passes << unused << QStringList{kLeftDefault};
    // Text the pins box would keep as typed reads as 6 and passes.
    row("pins with a leading blank", {.pins = QStringLiteral(" 6")})
        << passes << unused << QStringList{kLeftDefault};
    row("pins with trailing text", {.pins = QStringLiteral("6x")})
        << passes << unused << QStringList{kLeftDefault};
    // Builds a range refusal from the box's title and bounds, the same bounds clampBoxText
    // applies.
    const auto range = [](const char* box, int low, int high) {
        return QStringLiteral("The %1 must be a number from %2 to %3.")
            .arg(QLatin1String(box))
            .arg(low)
            .arg(high);
    };
    // A value outside its box's limits is refused with focus on that box.
    row("maximum above its box", {.maximum = QStringLiteral("12")})
        << range("Maximum Pin Size", 5, 9) << EntryField::MaximumPin << QStringList{};
    row("minimum not a number", {.minimum = QStringLiteral("x")})
        << range("Minimum Pin Size", 0, 4) << EntryField::MinimumPin << QStringList{};
    row("safety below its box", {.safety = QStringLiteral("1")})
        << range("Safety Factor", 2, 9) << EntryField::SafetyFactor << QStringList{};
    row("pins empty", {.pins = QStringLiteral("")})
        << range("Number of Pins", 5, 7) << EntryField::NumberOfPins << QStringList{};
    row("increment above its box", {.increment = QStringLiteral("9")})
        << range("Increment", 2, 4) << EntryField::Increment << QStringList{};
    // A name failure still wins over a range failure.
    row("name before ranges", {.maximum = QStringLiteral("12"), .name = QStringLiteral("")})
        << noName << EntryField::SystemName << QStringList{};

    // An interchangeable core needs a control key of one digit per pin.
    const QString controlKey =
        QStringLiteral("You have selected a 6 Pin System so the Control Key must be 6 Digits");
    const auto ic = SystemType::IcCore;
    // Only the IcCore type reads the control key, which needs one digit per pin; short, empty or
    // lettered keys are refused with focus on it.
    row("control key of N digits", {.type = ic, .control = QStringLiteral("203152")})
        << passes << unused << QStringList{kLeftDefault};
    row("control key short", {.type = ic, .control = QStringLiteral("20315")})
        << controlKey << EntryField::ControlKey << QStringList{};
    row("control key empty", {.type = ic}) << controlKey << EntryField::ControlKey << QStringList{};
    row("control key with a letter", {.type = ic, .control = QStringLiteral("2031x2")})
        << controlKey << EntryField::ControlKey << QStringList{};
    row("control key of another type is not read",
        {.type = SystemType::AngledCut, .control = QStringLiteral("2")})
        << passes << unused << QStringList{kLeftDefault};

    // A letter in the master is reported ahead of fractional pins.
    row("master cuts before fractional pins",
        {.master = QStringLiteral("65432x"), .pins = QStringLiteral("6.4")})
        << letters << master << QStringList{};
}

void tst_checks::createChecks() {
    QFETCH(CreateEntries, entries);
    QFETCH(QString, failure);
    QFETCH(EntryField, focus);
    QFETCH(QStringList, warnings);

    // Warnings are compared on every row, so each failing row here expects none.
    const CheckOutcome outcome = checkCreateEntries(entries);
    if (failure.isEmpty()) {
        // Prints the unexpected failure's message when a row meant to pass fails.
        QVERIFY2(!outcome.failure,
                 qPrintable(outcome.failure ? outcome.failure->message : QStringLiteral("")));
    } else {
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->message, failure);
        QCOMPARE(outcome.failure->focus, focus);
    }
    QCOMPARE(outcome.warnings, warnings);
}

BRASSMARK_TEST_GUILESS_MAIN(tst_checks)
#include "tst_checks.moc"
