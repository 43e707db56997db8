/*
 * Checks that a bitting array parsed from a top master key, slash-separated depth groups and an
 * optional progression order gives the expected change keys. Each key is checked both by index
 * through changeKey and in sequence through forEachChangeKey, and the two must agree. Further
 * cases cover the written form and order surviving a round trip, the exact message of each
 * refusal, and the array built from dialog parameters. That last array is compared with the change
 * keys and safety marks the pattern generator emits.
 */
#include "create/BittingArray.h"
#include "create/Patterns.h"
#include "keysystem/SystemLayout.h"
#include "support/TestMain.h"

#include <QTest>
#include <vector>

using namespace brassmark;

namespace {

// The published two-step example: every chamber progresses, the last fastest.
const QString kExampleMaster = QStringLiteral("63405");
// Each group lists the depths one chamber steps through, leaving out that chamber's master cut:
// 0248 omits 6, 1579 omits 3, 0268 omits 4, 2468 omits 0 and 1379 omits 5. Every chamber therefore
// has four depths, and the array has 4^5 = 1024 keys.
const QString kExampleArray = QStringLiteral("0248/1579/0268/2468/1379");

// Turns each cut into one character by offset from '0', so it reads as a digit only for cuts 0 to
// 9; an empty span gives an empty string.
QString digitsOf(std::span<const int> cuts) {
    QString text;
    for (const int cut : cuts)
        text += QChar(u'0' + cut);
    return text;
}

// Every change key of an array in order of progression, as the array counts them out.
QStringList keysOfArray(const BittingArray& array) {
    QStringList keys;
    // Collects keys in the order forEachChangeKey visits them, so list index i is the (i+1)th key
    // and can be compared with changeKey(array, i).
    forEachChangeKey(array, [&keys](std::span<const int> cuts) { keys << digitsOf(cuts); });
    return keys;
}

} // namespace

// Key bitting arrays: their written form and its refusals, the change keys they step through
// and the array the create dialog's parameters stand for.
class tst_bittingarray : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With the default order the last chamber is fastest, so index n-1 written in base 4 picks
    // each chamber's depth, with the last chamber as the lowest digit. The 13th key is index 12 =
    // 00030, giving chamber 4 its fourth depth 8 and the others their first: 01081. The 17th, 65th
    // and 257th are the first keys where chambers 3, 2 and 1 step.
    void workedExampleKeys_data() {
        QTest::addColumn<int>("nth");
        QTest::addColumn<QString>("key");
        QTest::newRow("1st") << 1 << QStringLiteral("01021");
        QTest::newRow("2nd") << 2 << QStringLiteral("01023");
        QTest::newRow("3rd") << 3 << QStringLiteral("01027");
        QTest::newRow("4th") << 4 << QStringLiteral("01029");
        QTest::newRow("5th") << 5 << QStringLiteral("01041");
        QTest::newRow("6th") << 6 << QStringLiteral("01043");
        QTest::newRow("13th") << 13 << QStringLiteral("01081");
        QTest::newRow("17th") << 17 << QStringLiteral("01221");
        QTest::newRow("65th") << 65 << QStringLiteral("05021");
        QTest::newRow("257th") << 257 << QStringLiteral("21021");
        QTest::newRow("last") << 1024 << QStringLiteral("89889");
    }
    void workedExampleKeys() {
        QFETCH(int, nth);
        QFETCH(QString, key);
        const BittingArray array = parseBittingArray(kExampleMaster, kExampleArray, {}, 7);
        QCOMPARE(changeKeyCount(array), std::int64_t(1024));
        QCOMPARE(changeKey(array, nth - 1), key);
        QCOMPARE(keysOfArray(array).value(nth - 1), key);
    }

    void workedExampleSafetyMarks() {
        const BittingArray array = parseBittingArray(kExampleMaster, kExampleArray, {}, 7);
        int marked = 0;
        int first = 0;
        int nth = 0;
        forEachChangeKey(array, [&](std::span<const int> cuts) {
            ++nth;
            // The count is raised before the comparison, so first is set only at the first marked
            // key. That key is the 13th, 01081, whose neighbours 0 and 8 are eight apart; the 4th
            // key, 01029, has a gap of 7 and is not marked.
            if (breaksSafetyFactor(cuts, array.safety) && ++marked == 1)
                first = nth;
        });
        QCOMPARE(nth, 1024);
        QCOMPARE(marked, 160);
        QCOMPARE(first, 13);
    }

    // Chamber 2 held, chamber 4 on a 3-6-9 column, chamber 1 fastest and chamber 5 slowest.
    void heldChamberAndAnotherOrder() {
        // Chamber 2, written as "-", keeps its master cut 5 in every key. The order is one-based
        // with the fastest chamber first, and a blank after a comma is accepted. The count
        // multiplies depths in that order: chambers 1, 4, 6, 3 and 5 have 4, 3, 4, 4 and 3.
        const BittingArray array =
            parseBittingArray(QStringLiteral("453024"), QStringLiteral("0268/-/0147/369/135/0268"),
                              QStringLiteral("1, 4,6,3,5"), 7);
        // isHeld and order use zero-based indexes, so 1 is chamber 2 and 3 is chamber 4.
        QVERIFY(array.isHeld(1));
        QVERIFY(!array.isHeld(3));
        QCOMPARE(array.order, (std::vector<int>{0, 3, 5, 2, 4}));
        QCOMPARE(changeKeyCount(array), std::int64_t(4 * 3 * 4 * 4 * 3));
        const QStringList keys = keysOfArray(array);
        QCOMPARE(keys.size(), 576);
        QCOMPARE(keys.value(0), QStringLiteral("050310"));
        // Each listed index is the first key where the next chamber in the order steps. Index 1
        // steps chamber 1; index 4 steps chamber 4 from 3 to 6; 12 = 4*3 steps chamber 6; 48 =
        // 12*4 steps chamber 3; 192 = 48*4 steps chamber 5. The last key takes every chamber's
        // last depth.
        QCOMPARE(keys.value(1), QStringLiteral("250310"));
        QCOMPARE(keys.value(4), QStringLiteral("050610"));
        QCOMPARE(keys.value(12), QStringLiteral("050312"));
        QCOMPARE(keys.value(48), QStringLiteral("051310"));
        QCOMPARE(keys.value(192), QStringLiteral("050330"));
        QCOMPARE(keys.value(575), QStringLiteral("857958"));
        // Samples every 37th key, so the by-index route is checked across every place in the order
        // without 576 lookups.
        for (int i = 0; i < keys.size(); i += 37)
            QCOMPARE(changeKey(array, i), keys[i]);
        for (const QString& key : keys)
            QCOMPARE(key[1], u'5');

        // The written forms normalise the typed order by dropping the blank, and parsing them
        // again must give the same order and the same key sequence.
        QCOMPARE(bittingArrayText(array), QStringLiteral("0268/-/0147/369/135/0268"));
        QCOMPARE(progressionOrderText(array), QStringLiteral("1,4,6,3,5"));
        const BittingArray again = parseBittingArray(array.master, bittingArrayText(array),
                                                     progressionOrderText(array), 7);
        QCOMPARE(again.order, array.order);
        QCOMPARE(keysOfArray(again), keys);
    }

    void defaultOrderIsLastChamberFastest() {
        const BittingArray array =
            parseBittingArray(kExampleMaster, QStringLiteral("0248/-/0268/2468/1379"), {}, 7);
        // Held chamber 2 is left out of the default order, which runs from the last chamber down
        // to the first.
        QCOMPARE(array.order, (std::vector<int>{4, 3, 2, 0}));
        QCOMPARE(progressionOrderText(array), QStringLiteral("5,4,3,1"));
    }

    // The keys the generator lays on its pages as change keys, in the order it stores them, are
    // the keys of the parameters' array in its order, with the same marks.
    void paramsArrayKeepsTodaysOrder_data() {
        QTest::addColumn<int>("pins");
        QTest::addColumn<QString>("master");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("increment");
        QTest::addColumn<QString>("text");
        // In the two-step rows each group is the even or odd column matching the parity of that
        // chamber's master cut, without the cut itself: 0248 for master 6, 1379 for master 5.
        QTest::newRow("6 pins, two-step") << 6 << QStringLiteral("654321") << 0 << 9 << 2
                                          << QStringLiteral("0248/1379/0268/1579/0468/3579");
        QTest::newRow("5 pins, 1 to 8")
            << 5 << QStringLiteral("54321") << 1 << 8 << 2 << QStringLiteral("137/268/157/468/357");
        // Master cut 4 is not among 0, 3, 6, 9: those chambers have no sub-masters.
        QTest::newRow("5 pins, increment 3") << 5 << QStringLiteral("40404") << 0 << 9 << 3
                                             << QStringLiteral("0369/369/0369/369/0369");
    }
    void paramsArrayKeepsTodaysOrder() {
        QFETCH(int, pins);
        QFETCH(QString, master);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, increment);
        QFETCH(QString, text);
        // The third value, 5, is the safety factor the stepped keys are marked against below, and
        // those marks must equal the generator's.
        const PatternParams params{minimum, maximum, 5, pins, increment, master, 1};
        const BittingArray array = arrayFromParams(params);
        QCOMPARE(bittingArrayText(array), text);
        // Only the increment-2 rows expect the first chamber to step through its master; with
        // increment 3 the cut 4 lies off the 0-3-6-9 column.
        QCOMPARE(array.chambers[0].stepsThroughMaster, increment == 2);

        QStringList generated;
        generatePatterns(params, [&generated, pins](const PatternRow& row) {
            // Keeps the key digits plus the one mark character after them, so the compared text is
            // digits followed by '*' or a blank.
            if (isCellPosition(row.position) && cellKind(row.position) == CellKind::ChangeKey)
                generated << row.cutText.left(pins + 1);
        });
        QStringList stepped;
        forEachChangeKey(array, [&](std::span<const int> cuts) {
            // Builds the same shape as the generator's text: the key's digits, then '*' when the
            // key breaks factor 5, otherwise a blank.
            stepped << digitsOf(cuts) + (breaksSafetyFactor(cuts, 5) ? u'*' : u' ');
        });
        // Checks that the sequence is as long as the count before comparing its contents with the
        // generator's, in order.
        QCOMPARE(stepped.size(), int(changeKeyCount(array)));
        QCOMPARE(generated, stepped);
    }

    void refusals_data() {
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("array");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("message");
        const QString m = kExampleMaster;
        QTest::newRow("master with a letter")
            << QStringLiteral("6340x") << kExampleArray << QString()
            << QStringLiteral("The top master key must be digits, one per chamber.");
        QTest::newRow("too few chambers")
            << QStringLiteral("6340") << QStringLiteral("0248/1579/0268/2468") << QString()
            << QStringLiteral("A key has 5 to 7 chambers; the top master key has 4 digits.");
        QTest::newRow("a group missing")
            << m << QStringLiteral("0248/1579/0268/2468") << QString()
            << QStringLiteral("The array has 4 chambers and the top master key 5: give one "
                              "group of depths per chamber, \"-\" for a held one.");
        QTest::newRow("empty group")
            << m << QStringLiteral("0248//0268/2468/1379") << QString()
            << QStringLiteral("Chamber 2 has no depths: write \"-\" for a held chamber.");
        QTest::newRow("not depths")
            << m << QStringLiteral("0248/1579/02a8/2468/1379") << QString()
            << QStringLiteral("Chamber 3: \"02a8\" is not a list of depths.");
        QTest::newRow("repeated depth")
            << m << QStringLiteral("0248/1559/0268/2468/1379") << QString()
            << QStringLiteral("Chamber 2 lists the depth 5 twice.");
        QTest::newRow("master cut listed")
            << m << QStringLiteral("0246/1579/0268/2468/1379") << QString()
            << QStringLiteral("Chamber 1 lists the depth 6, which is its top master key cut.");
        // Only chambers 1 and 5 progress here, one short of the least the parser accepts.
        QTest::newRow("two progress")
            << m << QStringLiteral("0248/-/-/-/1379") << QString()
            << QStringLiteral("At least 3 chambers must progress; this array progresses 2.");
        // Chamber 5 is fastest in the default order and so changes within a page, which limits it
        // to four depths; pageChamberMayHaveMoreDepths shows the slowest chamber taking six.
        QTest::newRow("five depths in a cell chamber")
            << m << QStringLiteral("0248/1579/0268/2468/01379") << QString()
            << QStringLiteral("Chamber 5 changes within a page and can step through at most 4 "
                              "depths; it lists 5.");
        QTest::newRow("order names a held chamber")
            << m << QStringLiteral("0248/-/0268/2468/1379") << QStringLiteral("5,4,3,2,1")
            << QStringLiteral("The order names chamber 2, which is held.");
        QTest::newRow("order leaves one out")
            << m << kExampleArray << QStringLiteral("5,4,3,2")
            << QStringLiteral("The order leaves out chamber 1, which progresses.");
        QTest::newRow("order names one twice")
            << m << kExampleArray << QStringLiteral("5,4,3,3,1")
            << QStringLiteral("The order names chamber 3 twice.");
        QTest::newRow("order beyond the key")
            << m << kExampleArray << QStringLiteral("6,4,3,2,1")
            << QStringLiteral("The order names \"6\", which is not a chamber from 1 to 5.");
        // An empty entry between commas is refused with the same message as an out-of-range
        // number, quoting the empty text.
        QTest::newRow("order not a number")
            << m << kExampleArray << QStringLiteral("5,4,,2,1")
            << QStringLiteral("The order names \"\", which is not a chamber from 1 to 5.");
    }
    void refusals() {
        QFETCH(QString, master);
        QFETCH(QString, array);
        QFETCH(QString, order);
        QFETCH(QString, message);
        // Any accepted input fails the row; only a BittingArrayError counts as a refusal, and its
        // message must match word for word.
        try {
            parseBittingArray(master, array, order, 7);
            QFAIL("the array was accepted");
        } catch (const BittingArrayError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    // Five depths are fine in a chamber that only steps from page to page.
    void pageChamberMayHaveMoreDepths() {
        // Chamber 1 is slowest by default, so it changes only from page to page; its six depths
        // give 6 * 4^4 = 1536 keys.
        const BittingArray array =
            parseBittingArray(kExampleMaster, QStringLiteral("012478/1579/0268/2468/1379"), {}, 7);
        QCOMPARE(changeKeyCount(array), std::int64_t(6 * 4 * 4 * 4 * 4));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(tst_bittingarray)
#include "tst_bittingarray.moc"
