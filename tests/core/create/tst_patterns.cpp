/*
 * Checks the pattern generator against a worked 6-pin example and against row counts for other pin
 * numbers, ranges and increments. Each test builds PatternParams through params(), runs
 * generatePatterns with a callback that collects every emitted row in order, and inspects the rows
 * by page and position. Positions 0 to 103 are a page's cells, 104 closes the page as its master,
 * and positions above 104 are level rows and the master key's row. indexesAt turns a position into
 * per-pin indexes, cellText turns a table entry into the expected clear text, and patternParams
 * and specialRow are checked on their own.
 */
#include "create/Patterns.h"
#include "support/TestMain.h"

#include <QSet>
#include <QTest>
#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <vector>

using namespace brassmark;

namespace {

// The arguments come in a different order from PatternParams' fields (minimum, maximum, safety,
// pins, increment, master, system), so a new argument must be placed right in both lists. The
// defaults give cuts 0 to 9 in steps of 2, safety factor 7 and system 1.
PatternParams params(int pins, const QString& master, int minimum = 0, int maximum = 9,
                     int increment = 2, int safety = 7, int system = 1) {
    return PatternParams{minimum, maximum, safety, pins, increment, master, system};
}

struct Generated {
    std::vector<PatternRow> rows;
    int lastPage = 0;
};

Generated generate(const PatternParams& p) {
    Generated g;
    // The callback runs once per row in emission order; the return value is kept as the last page,
    // which tests compare with the highest page they see.
    g.lastPage = generatePatterns(p, [&g](const PatternRow& row) { g.rows.push_back(row); });
    return g;
}

// Page 1 of the 6-pin system with master 654321, by position; "*" marks a broken safety factor.
const QStringList kPage1 = {
    QStringLiteral("010103"),  QStringLiteral("010105"),  QStringLiteral("010107"),
    QStringLiteral("010109*"), QStringLiteral("010101"),  QStringLiteral("010143"),
    QStringLiteral("010145"),  QStringLiteral("010147"),  QStringLiteral("010149"),
    QStringLiteral("010141"),  QStringLiteral("010163"),  QStringLiteral("010165"),
    QStringLiteral("010167"),  QStringLiteral("010169"),  QStringLiteral("010161"),
    QStringLiteral("010183"),  QStringLiteral("010185"),  QStringLiteral("010187"),
    QStringLiteral("010189"),  QStringLiteral("010181"),  QStringLiteral("010503"),
    QStringLiteral("010505"),  QStringLiteral("010507"),  QStringLiteral("010509*"),
    QStringLiteral("010501"),  QStringLiteral("010543"),  QStringLiteral("010545"),
    QStringLiteral("010547"),  QStringLiteral("010549"),  QStringLiteral("010541"),
    QStringLiteral("010563"),  QStringLiteral("010565"),  QStringLiteral("010567"),
    QStringLiteral("010569"),  QStringLiteral("010561"),  QStringLiteral("010583"),
    QStringLiteral("010585"),  QStringLiteral("010587"),  QStringLiteral("010589"),
    QStringLiteral("010581"),  QStringLiteral("010703"),  QStringLiteral("010705"),
    QStringLiteral("010707"),  QStringLiteral("010709*"), QStringLiteral("010701"),
    QStringLiteral("010743"),  QStringLiteral("010745"),  QStringLiteral("010747"),
    QStringLiteral("010749"),  QStringLiteral("010741"),  QStringLiteral("010763"),
    QStringLiteral("010765"),  QStringLiteral("010767"),  QStringLiteral("010769"),
    QStringLiteral("010761"),  QStringLiteral("010783"),  QStringLiteral("010785"),
    QStringLiteral("010787"),  QStringLiteral("010789"),  QStringLiteral("010781"),
    QStringLiteral("010903*"), QStringLiteral("010905*"), QStringLiteral("010907*"),
    QStringLiteral("010909*"), QStringLiteral("010901*"), QStringLiteral("010943*"),
    QStringLiteral("010945*"), QStringLiteral("010947*"), QStringLiteral("010949*"),
    QStringLiteral("010941*"), QStringLiteral("010963*"), QStringLiteral("010965*"),
    QStringLiteral("010967*"), QStringLiteral("010969*"), QStringLiteral("010961*"),
    QStringLiteral("010983*"), QStringLiteral("010985*"), QStringLiteral("010987*"),
    QStringLiteral("010989*"), QStringLiteral("010981*"), QStringLiteral("010303"),
    QStringLiteral("010305"),  QStringLiteral("010307"),  QStringLiteral("010309*"),
    QStringLiteral("010301"),  QStringLiteral("010343"),  QStringLiteral("010345"),
    QStringLiteral("010347"),  QStringLiteral("010349"),  QStringLiteral("010341"),
    QStringLiteral("010363"),  QStringLiteral("010365"),  QStringLiteral("010367"),
    QStringLiteral("010369"),  QStringLiteral("010361"),  QStringLiteral("010383"),
    QStringLiteral("010385"),  QStringLiteral("010387"),  QStringLiteral("010389"),
    QStringLiteral("010381"),  QStringLiteral("010121"),  QStringLiteral("010521"),
    QStringLiteral("010721"),  QStringLiteral("010921*"), QStringLiteral("010321")};

// The master cells of a page: the last of every block of five below 80, everything from 80 up.
const QSet<int> kPage1Masters = {4,  9,  14, 19, 24, 29, 34, 39, 44,  49,  54,  59,  64, 69,
                                 74, 79, 80, 81, 82, 83, 84, 85, 86,  87,  88,  89,  90, 91,
                                 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104};

// A cell's clear text: the cuts, the mark (blank or "*") and the system suffix.
QString cellText(const QString& cutsWithMark, int system) {
    // Only six cuts are taken, so this suits the 6-pin table. Without a star the mark column is a
    // space: "010109*" with system 1 gives "010109* 1", and "010103" gives "010103  1".
    const QString cuts = cutsWithMark.left(6);
    const QChar mark = cutsWithMark.endsWith(u'*') ? u'*' : u' ';
    return cuts + mark + u' ' + QString::number(system);
}

// The cell index (0-3, or -1 at master) that each of A, B and C has at a position below 104.
std::array<int, 3> indexesAt(int position) {
    // For example, position 47 gives A 2, B 1, C 2, and 49 gives C -1 because it ends its block of
    // five. From 80 to 99 A is at master and B and C come from the offset past 80; from 100 only A
    // varies, so 102 gives {2, -1, -1}.
    if (position < 80)
        return {position / 20, position % 20 / 5, position % 5 == 4 ? -1 : position % 5};
    if (position < 100)
        return {-1, (position - 80) / 5, position % 5 == 4 ? -1 : position % 5};
    return {position - 100, -1, -1};
}

} // namespace

// Qt Test runs each private slot as a test function; a slot ending in _data fills the table that
// its namesake reads through QFETCH, once per row.
class tst_patterns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void isMasterCell_data();
    void isMasterCell();
    void patternParamsRoundsBoxes();
    void workedExamplePage1();
    void workedExampleStoredOrder();
    void workedExampleLevelRows();
    void counts_data();
    void counts();
    void fourValuesPerPin();
    void incrementsBeyondTwo_data();
    void incrementsBeyondTwo();
    void pageWithoutCells();
    void pagePinWithOnlyItsMasterCut();
    void marksOnCellsOnly();
    void suffixIsSystemNumber();
    void specialRow_data();
    void specialRow();
};

// Below 80 only the end of a block of five is a master; from 80 on every position is one,
// including positions beyond a 6-pin page.
void tst_patterns::isMasterCell_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("master");
    QTest::newRow("first cell") << 0 << false;
    QTest::newRow("end of first block") << 4 << true;
    QTest::newRow("start of second block") << 5 << false;
    QTest::newRow("inside block") << 78 << false;
    QTest::newRow("last change-key block end") << 79 << true;
    QTest::newRow("first line master") << 80 << true;
    QTest::newRow("A at master") << 81 << true;
    QTest::newRow("first area master") << 84 << true;
    QTest::newRow("last area master") << 99 << true;
    QTest::newRow("first column master") << 100 << true;
    QTest::newRow("B at master") << 102 << true;
    QTest::newRow("page master") << 104 << true;
    QTest::newRow("grand master, 7 pins") << 108 << true;
}

void tst_patterns::isMasterCell() {
    QFETCH(int, position);
    QFETCH(bool, master);
    QCOMPARE(brassmark::isMasterCell(position), master);
}

// The numeric boxes are strings that patternParams rounds. The expectations send halves to the
// even neighbour (1.5 to 2, 2.5 to 2, 8.5 to 8) and 6.6 up to 7. The master key stays text, and
// the second argument becomes the system number.
void tst_patterns::patternParamsRoundsBoxes() {
    CreateEntries entries;
    entries.minimumPin = QStringLiteral("1.5");
    entries.maximumPin = QStringLiteral("8.5");
    entries.safetyFactor = QStringLiteral("6.6");
    entries.numberOfPins = QStringLiteral("7");
    entries.increment = QStringLiteral("2.5");
    entries.masterKey = QStringLiteral("6543210");
    const PatternParams p = patternParams(entries, 12);
    QCOMPARE(p.minimum, 2);
    QCOMPARE(p.maximum, 8);
    QCOMPARE(p.safety, 7);
    QCOMPARE(p.pins, 7);
    QCOMPARE(p.increment, 2);
    QCOMPARE(p.master, QStringLiteral("6543210"));
    QCOMPARE(p.systemNumber, 12);
}

void tst_patterns::workedExamplePage1() {
    const Generated g = generate(params(6, QStringLiteral("654321")));
    std::map<int, const PatternRow*> page1;
    for (const PatternRow& row : g.rows) {
        // Level rows above 104 carry page numbers too, so they are filtered out before checking
        // that each position 0 to 104 occurs exactly once on page 1.
        if (row.page != 1 || row.position > 104)
            continue;
        QVERIFY2(page1.emplace(row.position, &row).second,
                 qPrintable(QStringLiteral("position %1 twice").arg(row.position)));
    }
    QCOMPARE(int(page1.size()), 105);
    for (int position = 0; position <= 104; ++position) {
        QVERIFY2(page1.count(position), qPrintable(QStringLiteral("position %1").arg(position)));
        const PatternRow& row = *page1.at(position);
        // The page master at 104 has no mark column, so one space separates its cuts from the
        // system number. Every cell gets its mark or a blank first.
        const QString expected = position == 104 ? kPage1[position] + QStringLiteral(" 1")
                                                 : cellText(kPage1[position], 1);
        QCOMPARE(row.cutText, expected);
        QCOMPARE(row.master, kPage1Masters.contains(position));
    }
}

void tst_patterns::workedExampleStoredOrder() {
    const Generated g = generate(params(6, QStringLiteral("654321")));
    const std::vector<std::pair<int, QString>> first = {
        {4, QStringLiteral("010101  1")}, {0, QStringLiteral("010103  1")},
        {1, QStringLiteral("010105  1")}, {2, QStringLiteral("010107  1")},
        {3, QStringLiteral("010109* 1")}, {100, QStringLiteral("010121  1")},
        {9, QStringLiteral("010141  1")}, {5, QStringLiteral("010143  1")}};
    // Stored order puts a block's master before its four cells (4, then 0 to 3), and here cell 100
    // comes right after that first block.
    QVERIFY(g.rows.size() > first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        QCOMPARE(g.rows[i].position, first[i].first);
        QCOMPARE(g.rows[i].cutText, first[i].second);
        QCOMPARE(g.rows[i].page, 1);
    }
    // Each page's cells come as one run, closed by its page master.
    int page = 1;
    for (const PatternRow& row : g.rows) {
        // Level rows sit between pages, so they are skipped. The counter moves on only at a 104
        // row, so a cell of page n stored after page n's master would fail the comparison.
        if (row.position > 104)
            continue;
        QCOMPARE(row.page, page);
        if (row.position == 104)
            ++page;
    }
    // The loop leaves page one past the last page closed; 64 is four non-master cuts for each of
    // three pins, 4 × 4 × 4.
    QCOMPARE(page - 1, 64);
    QCOMPARE(g.lastPage, 64);
}

void tst_patterns::workedExampleLevelRows() {
    const Generated g = generate(params(6, QStringLiteral("654321")));
    // (position, cut text, page) of every row above the page masters, in stored order.
    std::vector<std::tuple<int, QString, int>> expected;
    // These are the non-master cuts of pins 1 and 2 in the order they are visited; neither list
    // holds its pin's master cut (6 and 5).
    const int pin1[] = {0, 2, 4, 8};
    const int pin2[] = {1, 3, 7, 9};
    int page = 0;
    for (int first : pin1) {
        for (int second : pin2) {
            // Each pin 1 and pin 2 pair spans four pages, and its 105 row comes right after the
            // last of them, so these rows fall on pages 4, 8, and so on up to 64.
            page += 4;
            expected.emplace_back(
                105, QStringLiteral("%1%2").arg(first).arg(second) + QStringLiteral("4321 1"),
                page);
        }
        // After pin 2's four pairs, a 106 row for pin 1 alone follows on the same page: 16, 32, 48
        // and 64.
        expected.emplace_back(106, QString::number(first) + QStringLiteral("54321 1"), page);
    }
    // The master key's row pads the cuts to nine characters before the system number, hence three
    // spaces for six pins; in all there are 16 + 4 + 1 = 21 rows.
    expected.emplace_back(107, QStringLiteral("654321   1"), 64);

    std::vector<std::tuple<int, QString, int>> actual;
    for (const PatternRow& row : g.rows)
        if (row.position > 104)
            actual.emplace_back(row.position, row.cutText, row.page);
    QCOMPARE(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        QCOMPARE(actual[i], expected[i]);

    // Named in the worked example.
    QCOMPARE(actual[0], std::make_tuple(105, QStringLiteral("014321 1"), 4));
    QCOMPARE(actual[1], std::make_tuple(105, QStringLiteral("034321 1"), 8));
    QCOMPARE(actual[4], std::make_tuple(106, QStringLiteral("054321 1"), 16));
    QCOMPARE(actual[19], std::make_tuple(106, QStringLiteral("854321 1"), 64));

    // The master key's row is the very last, and every row above 104 follows its group's last page.
    QCOMPARE(g.rows.back().position, 107);
    for (std::size_t i = 1; i < g.rows.size(); ++i)
        if (g.rows[i].position == 105)
            QCOMPARE(g.rows[i - 1].position, 104);
}

// A page holds 105 rows (104 cells and its master), and there are 4^(pins − 3) pages. The level
// rows add 1 + 4 + … up to the term below that: 6 pins give 64 × 105 + (1 + 4 + 16) = 6741, and 7
// pins give 256 × 105 + 85 = 26965.
void tst_patterns::counts_data() {
    QTest::addColumn<int>("pins");
    QTest::addColumn<QString>("master");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("levelRows");
    QTest::addColumn<int>("rows");
    QTest::newRow("5 pins") << 5 << "54321" << 16 << 5 << 1685;
    QTest::newRow("6 pins") << 6 << "654321" << 64 << 21 << 6741;
    QTest::newRow("7 pins") << 7 << "7654321" << 256 << 85 << 26965;
    // Page pins whose master cut is their last or their first value.
    QTest::newRow("5 pins, masters at the ends") << 5 << "98765" << 16 << 5 << 1685;
    QTest::newRow("6 pins, masters at the ends") << 6 << "981234" << 64 << 21 << 6741;
    QTest::newRow("7 pins, masters at the ends") << 7 << "0198765" << 256 << 85 << 26965;
}

void tst_patterns::counts() {
    QFETCH(int, pins);
    QFETCH(QString, master);
    QFETCH(int, pages);
    QFETCH(int, levelRows);
    QFETCH(int, rows);

    int count = 0;
    int above = 0;
    // The vector is sized pages + 2 so that page numbers index it directly. Cells of any other
    // page still count in count but not in the per-page tally.
    std::vector<int> cellsPerPage(pages + 2, 0);
    const int lastPage = generatePatterns(params(pins, master), [&](const PatternRow& row) {
        ++count;
        if (row.position > 104)
            ++above;
        else if (row.page >= 1 && row.page <= pages)
            ++cellsPerPage[row.page];
    });
    QCOMPARE(lastPage, pages);
    QCOMPARE(above, levelRows);
    QCOMPARE(count, rows);
    for (int page = 1; page <= pages; ++page)
        QCOMPARE(cellsPerPage[page], 105);
}

void tst_patterns::fourValuesPerPin() {
    // The expectations for cuts 1 to 8: 27 pages, and on each page exactly the positions whose A,
    // B and C indexes all stay below 3. That means three cuts per pin besides its master.
    const Generated g = generate(params(6, QStringLiteral("654321"), 1, 8));
    QCOMPARE(g.lastPage, 27);
    std::map<int, QSet<int>> positionsByPage;
    for (const PatternRow& row : g.rows)
        if (row.position < 104)
            positionsByPage[row.page].insert(row.position);

    QSet<int> expected;
    for (int position = 0; position < 104; ++position) {
        const auto indexes = indexesAt(position);
        if (std::find(indexes.begin(), indexes.end(), 3) == indexes.end())
            expected.insert(position);
    }
    // Below 80 there are 3 × 3 × 4 = 36 positions, from 80 to 99 there are 3 × 4 = 12, and from
    // 100 to 103 there are 3. That makes 51, written as 4 × 3 × 4 + 3, with A at master as a
    // fourth choice.
    QCOMPARE(expected.size(), 4 * 3 * 4 + 3);
    QCOMPARE(int(positionsByPage.size()), 27);
    for (const auto& [page, positions] : positionsByPage) {
        QVERIFY(page >= 1 && page <= 27);
        QCOMPARE(positions, expected);
    }
}

// Each row gives the expected pages, the cells per page below 104, the level rows and the text of
// page 1's master. The total checked later is pages × (cells + 1) + level rows, for example 12 ×
// 37 + 4 = 448.
void tst_patterns::incrementsBeyondTwo_data() {
    QTest::addColumn<int>("pins");
    QTest::addColumn<int>("increment");
    QTest::addColumn<QString>("master");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("cellsPerPage");
    QTest::addColumn<int>("levelRows");
    QTest::addColumn<QString>("firstPageMaster");
    // Pin 1 runs 1, 4, 7 and never meets its master 5; pin 2 runs 0, 3, 6, 9 (no 4); C holds its
    // master 1, B does not hold 2, so no cell needs B at master.
    QTest::newRow("increment 3") << 5 << 3 << "54321" << 12 << 36 << 4 << "10321 1";
    // Pins 1, 4 and 5 miss their masters; pins 2, 3 and 6 hold theirs.
    QTest::newRow("increment 4") << 6 << 4 << "654321" << 12 << 27 << 10 << "010321 1";
}

void tst_patterns::incrementsBeyondTwo() {
    QFETCH(int, pins);
    QFETCH(int, increment);
    QFETCH(QString, master);
    QFETCH(int, pages);
    QFETCH(int, cellsPerPage);
    QFETCH(int, levelRows);
    QFETCH(QString, firstPageMaster);

    const Generated g = generate(params(pins, master, 0, 9, increment));
    QCOMPARE(g.lastPage, pages);
    std::map<int, int> cells;
    int above = 0;
    for (const PatternRow& row : g.rows) {
        if (row.position < 104) {
            ++cells[row.page];
            // A has no value at master, so no cell of the A-at-master rows or of 100 and up.
            QVERIFY2(row.position < 80, qPrintable(row.cutText));
        } else if (row.position > 104) {
            ++above;
        } else if (row.page == 1) {
            // Only position 104 reaches this branch, so this compares page 1's master row.
            QCOMPARE(row.cutText, firstPageMaster);
        }
    }
    QCOMPARE(int(cells.size()), pages);
    for (const auto& [page, count] : cells)
        QCOMPARE(count, cellsPerPage);
    QCOMPARE(above, levelRows);
    // Each page adds its cells and one master row: 12 × (27 + 1) + 10 = 346 for increment 4.
    QCOMPARE(int(g.rows.size()), pages * (cellsPerPage + 1) + levelRows);
}

void tst_patterns::pageWithoutCells() {
    // The expectations: no cells at all, yet page 1 still closes with its master row at 104. The
    // level row and the master key's row follow, all on page 1, all flagged master and all
    // spelling the master key.
    const Generated g = generate(params(5, QStringLiteral("45555"), 4, 5, 3));
    QCOMPARE(g.lastPage, 1);
    QCOMPARE(int(g.rows.size()), 3);
    QCOMPARE(g.rows[0].position, 104);
    QCOMPARE(g.rows[0].cutText, QStringLiteral("45555 1"));
    QCOMPARE(g.rows[1].position, 105);
    QCOMPARE(g.rows[1].cutText, QStringLiteral("45555 1"));
    QCOMPARE(g.rows[2].position, 106);
    QCOMPARE(g.rows[2].cutText, QStringLiteral("45555    1"));
    for (const PatternRow& row : g.rows) {
        QCOMPARE(row.page, 1);
        QVERIFY(row.master);
    }
}

void tst_patterns::pagePinWithOnlyItsMasterCut() {
    // Pin 2 runs only through 3, its master cut, so every page is abandoned for it (the last page
    // pin at master) and its loop ends each time, even while pin 1 is at its master 2 as well.
    const Generated g = generate(params(5, QStringLiteral("23626"), 2, 6, 4));
    // No page is completed, so the last page is 0 and the level rows carry page 0. Both cuts of
    // pin 1, 2 and 6, still get their 105 row.
    QCOMPARE(g.lastPage, 0);
    QCOMPARE(int(g.rows.size()), 3);
    const std::vector<std::pair<int, QString>> expected = {{105, QStringLiteral("23626 1")},
                                                           {105, QStringLiteral("63626 1")},
                                                           {106, QStringLiteral("23626    1")}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(g.rows[i].position, expected[i].first);
        QCOMPARE(g.rows[i].cutText, expected[i].second);
        QCOMPARE(g.rows[i].page, 0);
    }
}

void tst_patterns::marksOnCellsOnly() {
    // With safety factor 2 most rows break it, level rows included (014321 steps 1 to 4).
    const int safety = 2;
    const Generated g = generate(params(6, QStringLiteral("654321"), 0, 9, 2, safety));
    int marked = 0;
    for (const PatternRow& row : g.rows) {
        if (row.position == 107) {
            QCOMPARE(row.cutText, QStringLiteral("654321   1"));
            continue;
        }
        // Rows 104 to 106 never carry a mark column: six cuts, a space and the system number make
        // eight characters, whether or not the factor is broken.
        if (row.position >= 104) {
            QCOMPARE(row.cutText.size(), 8);
            QVERIFY2(row.cutText.endsWith(QStringLiteral(" 1")), qPrintable(row.cutText));
            continue;
        }
        bool breaks = false;
        // A cell breaks the safety factor when any two neighbouring cuts differ by more than it;
        // for example, 010109 steps from 0 to 9, which breaks even factor 7, as kPage1 marks.
        for (int pin = 1; pin < 6; ++pin)
            breaks = breaks || std::abs(row.cutText[pin].digitValue() -
                                        row.cutText[pin - 1].digitValue()) > safety;
        QCOMPARE(row.cutText.mid(6),
                 QString(breaks ? QStringLiteral("* 1") : QStringLiteral("  1")));
        marked += breaks;
    }
    // This fails the test if no cell was ever marked, so the check above was not vacuous.
    QVERIFY(marked > 0);
}

void tst_patterns::suffixIsSystemNumber() {
    const Generated g = generate(params(6, QStringLiteral("654321"), 0, 9, 2, 7, 12));
    // The first stored row is cell 4 of page 1. With a two-digit system number the master key's
    // row still pads the cuts to nine characters.
    QCOMPARE(g.rows.front().cutText, QStringLiteral("010101  12"));
    QCOMPARE(g.rows.back().cutText, QStringLiteral("654321   12"));
    for (const PatternRow& row : g.rows)
        QVERIFY2(row.cutText.endsWith(QStringLiteral(" 12")), qPrintable(row.cutText));
}

void tst_patterns::specialRow_data() {
    QTest::addColumn<SystemType>("type");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("cutText");
    QTest::newRow("standard") << SystemType::Standard << false << 0 << QString();
    // The angled cut row shows the angle values in upper case at position 190, and the IC core row
    // shows the control key at 200. Both take the system number as suffix.
    QTest::newRow("angled cut") << SystemType::AngledCut << true << 190 << "ABCDEF 3";
    QTest::newRow("IC core") << SystemType::IcCore << true << 200 << "987654 3";
}

void tst_patterns::specialRow() {
    QFETCH(SystemType, type);
    QFETCH(bool, exists);
    QFETCH(int, position);
    QFETCH(QString, cutText);
    const std::optional<PatternRow> row =
        brassmark::specialRow(type, QStringLiteral("abcDef"), QStringLiteral("987654"), 3, 27);
    QCOMPARE(row.has_value(), exists);
    if (!row)
        return;
    QCOMPARE(row->position, position);
    QCOMPARE(row->cutText, cutText);
    QCOMPARE(row->page, 27);
    QCOMPARE(row->master, false);
}

// The moc include after it is needed because the Q_OBJECT class is declared in this .cpp file.
BRASSMARK_TEST_GUILESS_MAIN(tst_patterns)
#include "tst_patterns.moc"
