/*
 * Tests the pin arithmetic that turns a key's cuts, the master key's cuts, an optional control key
 * and a pin count into one PinColumn per pin, with bottom, top, control and driver pin numbers and
 * the brand's sizes for them. Each check is a QTest pair: a _data slot builds named rows, and its
 * slot fetches each row's columns and compares what computePinning, pinCharacter,
 * isMasterLevelKey, carriesSafetyMark or decidePinning return. The rows are worked by hand, so
 * each case can be traced digit by digit. The sizes come from numberedSizes, whose entries are
 * built so that every size names the pin number it stands under.
 */
#include "keysystem/PageTypes.h"
#include "pinning/Pinning.h"
#include "support/TestMain.h"

#include <QTest>

using namespace brassmark;

namespace {

// The twenty sizes of a made-up brand: bottom pin d is ".10d", top pin d is ".20d".
QStringList numberedSizes() {
    // Twenty entries in a fixed order: index d holds bottom pin d, and index 10 + d holds top pin
    // d.
    QStringList sizes;
    for (int d = 0; d <= 9; ++d)
        sizes << QStringLiteral(".10%1").arg(d);
    // This loop must run after the bottom one, because the top sizes are read from the second half
    // of the list.
    for (int d = 0; d <= 9; ++d)
        sizes << QStringLiteral(".20%1").arg(d);
    return sizes;
}

// One row of the chart as it reads across, one character per pin.
QString row(const std::vector<PinColumn>& columns, int PinColumn::*value) {
    // The pointer to member picks one field of every column, so a single helper can print the
    // bottom, top, control or driver row.
    QString text;
    for (const PinColumn& column : columns)
        text += pinCharacter(column.*value);
    return text;
}

} // namespace

// The pin arithmetic shared by the chart windows, the printed charts and brassmark-cli.
class TestPinning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rows_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("pins");
        QTest::addColumn<QString>("bottom");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("controlPins");
        QTest::addColumn<QString>("driverPins");

        // Per position, the bottom pin is the lower of key and master cut and the top pin is their
        // difference: cut 2 against master 6 gives bottom 2 and top 4. With control cut 2 the
        // driver is 13 − 2 = 11, shown as B, and the chamber's 23 leaves 23 − 2 − 4 − 11 = 6 for
        // the control pin.
        QTest::newRow("worked example, interchangeable core") << "270543 "
                                                              << "654321"
                                                              << "203152" << 6 << "250321"
                                                              << "424222"
                                                              << "6396B9"
                                                              << "BDAC8B";
        // With an empty control text the control and driver rows are all zero, while bottom and
        // top pins match the core case.
        QTest::newRow("worked example, standard: no control or driver pins") << "270543 "
                                                                             << "654321"
                                                                             << "" << 6 << "250321"
                                                                             << "424222"
                                                                             << "000000"
                                                                             << "000000";
        // The eighth character is the mark after the cuts; a star there changes none of the pins.
        QTest::newRow("the mark after the cuts is ignored") << "270543*"
                                                            << "654321"
                                                            << "203152" << 6 << "250321"
                                                            << "424222"
                                                            << "6396B9"
                                                            << "BDAC8B";
        // Key and master are equal, so every top pin is 0. In the first position, control pin 23 −
        // 6 − 0 − 11 = 6 and driver B.
        QTest::newRow("the master key itself: its cuts as bottom pins, no top pins")
            << "654321 "
            << "654321"
            << "203152" << 6 << "654321"
            << "000000"
            << "6598DB"
            << "BDAC8B";
        // The last three cuts equal the master's, so those positions get top pin 0; the first
        // three, cut 0 against 6, 5 and 4, keep the master's cut as the top pin.
        QTest::newRow("master-level key: equal cuts give top pin 0") << "654000 "
                                                                     << "654321"
                                                                     << "" << 6 << "654000"
                                                                     << "000321"
                                                                     << "000000"
                                                                     << "000000";
        // Five pins: cut 2 against master 6 gives bottom 2 and top 4, and cut 3 against 2 gives
        // bottom 2 and top 1.
        QTest::newRow("5 pins") << "21043"
                                << "65432"
                                << "" << 5 << "21032"
                                << "44411"
                                << "00000"
                                << "00000";
        QTest::newRow("7 pins, interchangeable core") << "2705431 "
                                                      << "6543210"
                                                      << "2031529" << 7 << "2503210"
                                                      << "4242221"
                                                      << "6396B9I"
                                                      << "BDAC8B4";
        // Control cut 9 gives driver 13 − 9 = 4. With key and master all 0, the control pin takes
        // the rest, 23 − 4 = 19, shown as J.
        QTest::newRow("extremes: highest control pin J, lowest driver 4")
            << "000000"
            << "000000"
            << "999999" << 6 << "000000"
            << "000000"
            << "JJJJJJ"
            << "444444";
        // Control cut 0 gives driver 13, shown as D. A position with difference 9 leaves a control
        // pin of 23 − 9 − 13 = 1, and one with cuts 0 against 0 leaves 10, shown as A.
        QTest::newRow("extremes: lowest control pin, highest driver D") << "900000"
                                                                        << "000009"
                                                                        << "000000" << 6 << "000000"
                                                                        << "900009"
                                                                        << "1AAAA1"
                                                                        << "DDDDDD";
        // The seventh cut of each text lies beyond the six pins, so the result is the same as the
        // first worked example.
        QTest::newRow("only the first N cuts count") << "2705439"
                                                     << "6543219"
                                                     << "2031529" << 6 << "250321"
                                                     << "424222"
                                                     << "6396B9"
                                                     << "BDAC8B";
    }
    void rows() {
        QFETCH(QString, key);
        QFETCH(QString, master);
        QFETCH(QString, control);
        QFETCH(int, pins);
        QFETCH(QString, bottom);
        QFETCH(QString, top);
        QFETCH(QString, controlPins);
        QFETCH(QString, driverPins);
        const std::vector<PinColumn> columns =
            computePinning(key, master, control, pins, numberedSizes());
        // One column for each pin, whatever the length of the texts.
        QCOMPARE(int(columns.size()), pins);
        QCOMPARE(row(columns, &PinColumn::bottom), bottom);
        QCOMPARE(row(columns, &PinColumn::top), top);
        QCOMPARE(row(columns, &PinColumn::control), controlPins);
        QCOMPARE(row(columns, &PinColumn::driver), driverPins);
        // The fixed chamber height and the driver rule only hold for a core, so standard rows stop
        // here.
        if (control.isEmpty())
            return;
        // Every chamber of a core holds the same height of pins, and every driver is 13 less
        // the control cut.
        for (int p = 0; p < pins; ++p) {
            const PinColumn& c = columns[size_t(p)];
            // In the worked example's first chamber: 2 + 4 + 6 + 11 = 23.
            QCOMPARE(c.bottom + c.top + c.control + c.driver, 23);
            QCOMPARE(c.driver, 13 - control[p].digitValue());
        }
    }

    // Under a pin number stands the brand's size of that number: Bottom2 under bottom pin 2,
    // Top4 under top pin 4, and Top0 where there is no top pin.
    void sizesFollowThePinNumbers_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("bottomSizes");
        QTest::addColumn<QStringList>("topSizes");
        // Bottom pins 2, 5, 0, 3, 2, 1 select entries 2, 5, 0, 3, 2 and 1; top pins 4, 2, 4, 2, 2,
        // 2 select entries 14, 12, 14, 12, 12, 12.
        QTest::newRow("worked example")
            << QStringLiteral("270543")
            << QStringList{QStringLiteral(".102"), QStringLiteral(".105"), QStringLiteral(".100"),
                           QStringLiteral(".103"), QStringLiteral(".102"), QStringLiteral(".101")}
            << QStringList{QStringLiteral(".204"), QStringLiteral(".202"), QStringLiteral(".204"),
                           QStringLiteral(".202"), QStringLiteral(".202"), QStringLiteral(".202")};
        QTest::newRow("master key: Top0 everywhere")
            << QStringLiteral("654321")
            << QStringList{QStringLiteral(".106"), QStringLiteral(".105"), QStringLiteral(".104"),
                           QStringLiteral(".103"), QStringLiteral(".102"), QStringLiteral(".101")}
            << QStringList(6, QStringLiteral(".200"));
        // Only the first cut differs from the master, so only the first position gets a top pin,
        // 4; the rest show the Top0 size.
        QTest::newRow("one top pin 0")
            << QStringLiteral("254321")
            << QStringList{QStringLiteral(".102"), QStringLiteral(".105"), QStringLiteral(".104"),
                           QStringLiteral(".103"), QStringLiteral(".102"), QStringLiteral(".101")}
            << QStringList{QStringLiteral(".204"), QStringLiteral(".200"), QStringLiteral(".200"),
                           QStringLiteral(".200"), QStringLiteral(".200"), QStringLiteral(".200")};
    }
    void sizesFollowThePinNumbers() {
        QFETCH(QString, key);
        QFETCH(QStringList, bottomSizes);
        QFETCH(QStringList, topSizes);
        const std::vector<PinColumn> columns =
            computePinning(key, QStringLiteral("654321"), QString(), 6, numberedSizes());
        QStringList bottoms, tops;
        for (const PinColumn& column : columns) {
            bottoms << column.bottomSize;
            tops << column.topSize;
        }
        QCOMPARE(bottoms, bottomSizes);
        QCOMPARE(tops, topSizes);
    }

    // Sizes are shown as stored; a size never entered (a blank) or a stored text that is no size
    // shows as "?"; without a row for the brand every size is empty.
    void sizesAsStoredOrEmpty() {
        // Twenty blanks stand for a brand row whose sizes were never entered.
        QStringList blanks(20, QStringLiteral(" "));
        // Entry 2 is bottom pin 2, which the worked example's first column uses. Its top pin 4
        // reads entry 14, still a blank, so that column gets "?" for both sizes.
        blanks[2] = QStringLiteral("abc");
        const auto stored = computePinning(QStringLiteral("270543"), QStringLiteral("654321"),
                                           QStringLiteral("203152"), 6, blanks);
        QCOMPARE(stored[0].bottomSize, QStringLiteral("?"));
        QCOMPARE(stored[0].topSize, QStringLiteral("?"));
        // A real size in that entry is passed through unchanged.
        blanks[2] = QStringLiteral(".145");
        QCOMPARE(computePinning(QStringLiteral("270543"), QStringLiteral("654321"),
                                QStringLiteral("203152"), 6, blanks)[0]
                     .bottomSize,
                 QStringLiteral(".145"));

        // With no brand row the columns are still worked out; only their sizes stay empty.
        const auto none = computePinning(QStringLiteral("270543"), QStringLiteral("654321"),
                                         QStringLiteral("203152"), 6, std::nullopt);
        QCOMPARE(int(none.size()), 6);
        for (const PinColumn& column : none) {
            QVERIFY(column.bottomSize.isEmpty());
            QVERIFY(column.topSize.isEmpty());
        }
        // The control pins do not depend on the sizes.
        QCOMPARE(row(none, &PinColumn::control), QStringLiteral("6396B9"));
    }

    // A cuts text that does not hold N digits gives no chart at all rather than a wrong one.
    void unreadableCutsGiveNoChart_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("pins");
        // Each row breaks one rule: a text too short, a letter or blank among the cuts, or zero
        // pins. The expected result is an empty vector.
        QTest::newRow("key too short") << "27054"
                                       << "654321"
                                       << "" << 6;
        // The third character is a letter, not a zero digit.
        QTest::newRow("letter in the key") << "27O543"
                                           << "654321"
                                           << "" << 6;
        QTest::newRow("master too short") << "270543"
                                          << "65432"
                                          << "" << 6;
        QTest::newRow("blank in the master") << "270543"
                                             << "6543 1"
                                             << "" << 6;
        QTest::newRow("control too short") << "270543"
                                           << "654321"
                                           << "20315" << 6;
        QTest::newRow("letter in the control") << "270543"
                                               << "654321"
                                               << "20315A" << 6;
        QTest::newRow("no pins") << "270543"
                                 << "654321"
                                 << "" << 0;
    }
    void unreadableCutsGiveNoChart() {
        QFETCH(QString, key);
        QFETCH(QString, master);
        QFETCH(QString, control);
        QFETCH(int, pins);
        QVERIFY(computePinning(key, master, control, pins, numberedSizes()).empty());
    }

    void pinCharacters_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        // Pin numbers 0 to 19 are shown as one character each, digits first and then letters, so
        // 11 shows as B and 19 as J.
        const QString all = QStringLiteral("0123456789ABCDEFGHIJ");
        for (int value = 0; value < all.size(); ++value)
            QTest::addRow("%d", value) << value << QString(all[value]);
        // Any negative number shows as a dash.
        QTest::newRow("-1") << -1 << "-";
        QTest::newRow("-5") << -5 << "-";
    }
    void pinCharacters() {
        QFETCH(int, value);
        QFETCH(QString, shown);
        QCOMPARE(QString(pinCharacter(value)), shown);
    }

    void masterLevel_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("pins");
        QTest::addColumn<bool>("masterLevel");
        // No position of 270543 matches 654321, so the key is not master level.
        QTest::newRow("worked example") << "270543 " << 6 << false;
        QTest::newRow("the master key") << "654321 " << 6 << true;
        // A single matching position, here the first, is enough to make a key master level.
        QTest::newRow("first position shared") << "670543 " << 6 << true;
        QTest::newRow("last position shared") << "270541 " << 6 << true;
        // The cut 1 that matches the master stands beyond the five pins counted, and so does not
        // count.
        QTest::newRow("shared only beyond N") << "27054 1" << 5 << false;
    }
    void masterLevel() {
        QFETCH(QString, key);
        QFETCH(int, pins);
        QFETCH(bool, masterLevel);
        QCOMPARE(isMasterLevelKey(key, QStringLiteral("654321"), pins), masterLevel);
    }

    void safetyMark_data() {
        QTest::addColumn<QString>("cellCuts");
        QTest::addColumn<int>("pins");
        QTest::addColumn<bool>("marked");
        // The mark is the character directly after the N cuts; a star there means the key carries
        // it.
        QTest::newRow("marked") << "010109*" << 6 << true;
        QTest::newRow("not marked") << "010103 " << 6 << false;
        // Here the star stands at cut position 5 and the character after the six cuts is 3, so
        // there is no mark.
        QTest::newRow("star among the cuts is no mark") << "01010*3" << 6 << false;
        QTest::newRow("no mark character") << "010109" << 6 << false;
        QTest::newRow("7 pins, marked") << "0101090*" << 7 << true;
    }
    void safetyMark() {
        QFETCH(QString, cellCuts);
        QFETCH(int, pins);
        QFETCH(bool, marked);
        QCOMPARE(carriesSafetyMark(cellCuts, pins), marked);
    }

    // The exact wording, leading space included, is pinned because the chart window and the
    // command line both show these texts.
    void messages() {
        QCOMPARE(safetyMessage(),
                 QStringLiteral("This Pattern is Not Recomended due to Safety Factor limitation"));
        QCOMPARE(masterLevelWarning(), QStringLiteral(" This Key is a Master Level Key! You should "
                                                      "not key a cylinder to this Pattern!"));
    }

    // One decision for the chart window and the command line, its tests in the order the user
    // meets them.
    void decision_data() {
        QTest::addColumn<QString>("cellCuts");
        QTest::addColumn<bool>("labelled");
        QTest::addColumn<SystemType>("type");
        QTest::addColumn<QString>("control");
        QTest::addColumn<PinningVerdict>("verdict");
        QTest::addColumn<QString>("message");
        const auto standard = SystemType::Standard;
        const auto ic = SystemType::IcCore;
        // Every core row that fails the control key check is expected to give this single message.
        const QString control =
            QStringLiteral("The control key of this system is not 6 digits; no chart can be "
                           "worked out.");
        QTest::newRow("plain key")
            << "270543 " << false << standard << "" << PinningVerdict::Chart << "";
        // Seven zeros followed by a blank is an empty cell: it is refused, with no message.
        QTest::newRow("empty cell, nothing to say")
            << "0000000 " << false << standard << "" << PinningVerdict::Refuse << "";
        // A marked key without a label is refused with the safety text; a labelled marked key, in
        // the next row, gets its chart.
        QTest::newRow("unlabelled with the mark")
            << "270549*" << false << standard << "" << PinningVerdict::Refuse << safetyMessage();
        QTest::newRow("labelled with the mark")
            << "270549*" << true << standard << "" << PinningVerdict::Chart << "";
        QTest::newRow("master level warns")
            << "650543 " << false << standard << "" << PinningVerdict::Warn << masterLevelWarning();
        // The cuts match the master in the first two positions and the key carries the mark, so
        // both checks apply; the safety refusal wins, which shows the mark is checked first.
        QTest::newRow("safety before master level")
            << "650549*" << false << standard << "" << PinningVerdict::Refuse << safetyMessage();
        QTest::newRow("core with its control key")
            << "270543 " << false << ic << "203152" << PinningVerdict::Chart << "";
        QTest::newRow("core, control key short")
            << "270543 " << false << ic << "20315" << PinningVerdict::Refuse << control;
        // A missing control key refuses a core even when the key is labelled.
        QTest::newRow("core, control key empty")
            << "270543 " << true << ic << "" << PinningVerdict::Refuse << control;
        QTest::newRow("core, control key with a blank")
            << "270543 " << false << ic << "2031 5" << PinningVerdict::Refuse << control;
        // For an angled cut system the letters in the control text are never read, so the chart is
        // given.
        QTest::newRow("control key only read for a core")
            << "270543 " << false << SystemType::AngledCut << "ABCDEF" << PinningVerdict::Chart
            << "";
    }
    void decision() {
        QFETCH(QString, cellCuts);
        QFETCH(bool, labelled);
        QFETCH(SystemType, type);
        QFETCH(QString, control);
        QFETCH(PinningVerdict, verdict);
        QFETCH(QString, message);
        // The master key and the six pins are fixed for every row; the order of the other fields
        // follows the columns of decision_data.
        const PinningDecision decided =
            decidePinning({cellCuts, labelled, QStringLiteral("654321"), type, control, 6});
        QCOMPARE(decided.verdict, verdict);
        QCOMPARE(decided.message, message);
    }

    // A five-digit master key cannot give six pins, so the key is refused before any chart is
    // worked out, with a message of its own.
    void unreadableMasterKeyIsRefused() {
        const PinningDecision decided = decidePinning({QStringLiteral("270543 "),
                                                       true,
                                                       QStringLiteral("65432"),
                                                       SystemType::Standard,
                                                       {},
                                                       6});
        QCOMPARE(decided.verdict, PinningVerdict::Refuse);
        QCOMPARE(decided.message, QStringLiteral("The master key of this system cannot be read; "
                                                 "no chart can be worked out."));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestPinning)
#include "tst_pinning.moc"
