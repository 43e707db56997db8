/*
 * Tests randomMaster, which proposes a master key of the given number of pins from a clock-seeded
 * random source and reports each candidate it tries through an optional callback. ScaledDraws
 * scripts the draws, so each data row can name the exact candidates it expects to be shown, where
 * only the last one passes. The StdRandomSource tests sweep the clock and check the key that is
 * returned: the digit range, the step limit, a high cut among the first two digits and a low cut
 * among the last two.
 */
#include "create/Checks.h"
#include "create/RandomMaster.h"
#include "support/Fakes.h"
#include "support/TestMain.h"

#include <QTest>
#include <stdexcept>
#include <vector>

using namespace brassmark;

namespace {

// Builds a clock fixed at the given second, the value the tests expect randomMaster to seed its
// source with.
test::FixedClock clockAt(int seconds) {
    test::FixedClock clock;
    clock.seconds = seconds;
    return clock;
}

// Hands out draws that scale to the given numbers (r x 8999998 + 1000000), in order, and records
// the seeds it is given. Running out means the caller drew more than the test expected; it throws
// rather than repeat a draw, so that a wrongly rejected candidate cannot hang the test.
class ScaledDraws final : public RandomSource {
public:
    explicit ScaledDraws(std::vector<double> scaled) : scaled_(std::move(scaled)) {}
    void seed(quint32 value) override { seeds.push_back(value); }
    double nextReal() override {
        if (next_ >= scaled_.size())
            throw std::runtime_error("more draws than scripted");
        // Inverts the scaling so the code under test recovers the scripted number: 1985310 gives
        // 985310 / 8999998, about 0.1095, which scales back to 1985310.
        return (scaled_[next_++] - 1000000.0) / 8999998.0;
    }
    std::vector<quint32> seeds;

private:
    std::vector<double> scaled_;
    std::size_t next_ = 0;
};

// Reads the digit at i as a number, so the caller must have checked that the key is long enough.
int digit(const QString& key, qsizetype i) { return key[i].digitValue(); }

} // namespace

class tst_randommaster : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void seededFromClock();
    void candidates_data();
    void candidates();
    void defaultsNeedNoWarning();
    void tightSafetyFactorEnds();
};

void tst_randommaster::seededFromClock() {
    // The single scripted draw 1985310 yields 985310 for six pins, so the first candidate must
    // pass; a second draw would throw.
    ScaledDraws random({1985310});
    const QString key = randomMaster(6, 0, 9, 7, random, clockAt(45296));
    QCOMPARE(random.seeds, std::vector<quint32>{45296});
    QCOMPARE(key, QStringLiteral("985310"));

    // The same second gives the same proposal.
    StdRandomSource first;
    StdRandomSource second;
    QCOMPARE(randomMaster(6, 0, 9, 7, first, clockAt(3600)),
             randomMaster(6, 0, 9, 7, second, clockAt(3600)));
}

void tst_randommaster::candidates_data() {
    QTest::addColumn<int>("pins");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("safety");
    QTest::addColumn<std::vector<double>>("draws");
    QTest::addColumn<QStringList>("seen");

    // Six pins keep the last six of the seven digits, so 9985310 gives 985310, and its 9 exceeds
    // the maximum of 8.
    QTest::newRow("digit above max")
        << 6 << 0 << 8 << 7 << std::vector<double>{9985310, 1885310}
        << QStringList{QStringLiteral("985310"), QStringLiteral("885310")};
    QTest::newRow("digit below min")
        << 6 << 1 << 9 << 7 << std::vector<double>{1985310, 1985321}
        << QStringList{QStringLiteral("985310"), QStringLiteral("985321")};
    // 775310 starts 7, 7, so neither of its first two digits reaches 8.
    QTest::newRow("no high cut among the first two")
        << 6 << 0 << 9 << 7 << std::vector<double>{1775310, 1875310}
        << QStringList{QStringLiteral("775310"), QStringLiteral("875310")};
    QTest::newRow("no low cut among the last two")
        << 6 << 0 << 9 << 7 << std::vector<double>{1985322, 1985312}
        << QStringList{QStringLiteral("985322"), QStringLiteral("985312")};
    // 980100 steps from 8 down to 0, a step of 8 against a safety factor of 7.
    QTest::newRow("step above safety factor")
        << 6 << 0 << 9 << 7 << std::vector<double>{1980100, 1987310}
        << QStringList{QStringLiteral("980100"), QStringLiteral("987310")};
    // With a safety factor of 2, 34567 is rejected for lacking a high cut, and 97531 passes with
    // steps of 2, a 9 first and a 1 last.
    QTest::newRow("five pins take the last five digits")
        << 5 << 0 << 9 << 2 << std::vector<double>{1234567, 8897531}
        << QStringList{QStringLiteral("34567"), QStringLiteral("97531")};
    QTest::newRow("seven pins take the whole number")
        << 7 << 0 << 9 << 7 << std::vector<double>{9876543, 5985310}
        << QStringList{QStringLiteral("9876543"), QStringLiteral("5985310")};
    // 1985309.7 must round up to 1985310; cutting off the fraction would give 985309.
    QTest::newRow("rounded, not cut off") << 6 << 0 << 9 << 7 << std::vector<double>{1985309.7}
                                          << QStringList{QStringLiteral("985310")};
}

void tst_randommaster::candidates() {
    QFETCH(int, pins);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, safety);
    QFETCH(std::vector<double>, draws);
    QFETCH(QStringList, seen);

    ScaledDraws random(draws);
    QStringList shown;
    QString key;
    try {
        // A runtime_error here means the scripted draws ran out, so a candidate the row expects to
        // pass was refused.
        key = randomMaster(pins, minimum, maximum, safety, random, clockAt(0),
                           [&shown](const QString& candidate) { shown << candidate; });
    } catch (const std::runtime_error&) {
        QFAIL(qPrintable(QStringLiteral("a passing candidate was rejected; shown: ") +
                         shown.join(QStringLiteral(", "))));
    }
    QCOMPARE(shown, seen);
    QCOMPARE(key, seen.last());
}

void tst_randommaster::defaultsNeedNoWarning() {
    // Samples the day every 331 seconds; each seed must give a key that is also its last shown
    // candidate and that checkCreateEntries accepts with no warning.
    for (int seconds = 0; seconds < 86400; seconds += 331) {
        StdRandomSource random;
        QString last;
        const QString key = randomMaster(6, 0, 9, 7, random, clockAt(seconds),
                                         [&last](const QString& candidate) { last = candidate; });
        QCOMPARE(last, key);
        QCOMPARE(key.size(), 6);
        QVERIFY2(digit(key, 0) >= 8 || digit(key, 1) >= 8, qPrintable(key));
        QVERIFY2(digit(key, 4) <= 1 || digit(key, 5) <= 1, qPrintable(key));

        CreateEntries entries;
        entries.systemName = QStringLiteral("Warehouse");
        entries.masterKey = key;
        const CheckOutcome outcome = checkCreateEntries(entries);
        QVERIFY2(!outcome.failure, qPrintable(key));
        QVERIFY2(outcome.warnings.isEmpty(), qPrintable(key));
    }
}

void tst_randommaster::tightSafetyFactorEnds() {
    // With five pins and a safety factor of 2 the search must still end, at the start, the middle
    // and the end of the day.
    for (int seconds : {0, 1, 59, 43200, 86399}) {
        StdRandomSource random;
        int drawn = 0;
        const QString key = randomMaster(5, 0, 9, 2, random, clockAt(seconds),
                                         [&drawn](const QString&) { ++drawn; });
        QCOMPARE(key.size(), 5);
        QVERIFY(drawn >= 1);
        for (qsizetype i = 1; i < key.size(); ++i)
            QVERIFY2(std::abs(digit(key, i) - digit(key, i - 1)) <= 2, qPrintable(key));
        QVERIFY2(digit(key, 0) >= 8 || digit(key, 1) >= 8, qPrintable(key));
        QVERIFY2(digit(key, 3) <= 1 || digit(key, 4) <= 1, qPrintable(key));
    }
}

BRASSMARK_TEST_GUILESS_MAIN(tst_randommaster)
#include "tst_randommaster.moc"
