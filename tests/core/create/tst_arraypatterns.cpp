#include "create/BittingArray.h"
#include "create/Patterns.h"
#include "keysystem/SystemLayout.h"
#include "support/TestMain.h"

#include <QTest>
#include <map>
#include <utility>
#include <vector>

using namespace brassmark;

namespace {

using PagePlace = std::pair<int, int>; // page, position

struct ArrayRows {
    std::vector<PatternRow> rows;
    std::map<PagePlace, QString> byPlace;
    int lastPage = 0;
    int duplicates = 0;
};

ArrayRows rowsOfArray(const BittingArray& array, int system) {
    ArrayRows out;
    out.lastPage = generatePatterns(array, system, [&out](const PatternRow& row) {
        out.rows.push_back(row);
        if (!out.byPlace.emplace(PagePlace{row.page, row.position}, row.cutText).second)
            ++out.duplicates;
    });
    return out;
}

// Chamber 2 held; chamber 1 fastest (C), then 4 (B, a 3-6-9 column) and 6 (A); the pages step
// chamber 3, then chamber 5 slowest.
BittingArray heldArray() {
    return parseBittingArray(QStringLiteral("453024"), QStringLiteral("0268/-/0147/369/135/0268"),
                             QStringLiteral("1,4,6,3,5"), 5);
}

} // namespace

// Systems generated from a key bitting array rather than from a depth range: which chambers
// make the cells, the pages and the level rows.
class tst_arraypatterns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heldChamberPages_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        // Page 1 holds chamber 5 at 1 and chamber 3 at 0; page 5 chamber 5 at 3.
        QTest::newRow("first change key") << 1 << 0 << QStringLiteral("050310  7");
        QTest::newRow("marked change key") << 1 << 27 << QStringLiteral("650612* 7");
        QTest::newRow("next page") << 2 << 0 << QStringLiteral("051310  7");
        QTest::newRow("chamber 5 moves on") << 5 << 27 << QStringLiteral("650632* 7");
        QTest::newRow("block master, C at master") << 1 << 4 << QStringLiteral("450310  7");
        QTest::newRow("line master, A at master") << 1 << 80 << QStringLiteral("050314  7");
        QTest::newRow("column master") << 1 << 100 << QStringLiteral("450010  7");
        QTest::newRow("page master") << 1 << 104 << QStringLiteral("450014 7");
        QTest::newRow("last page master") << 12 << 104 << QStringLiteral("457054 7");
        QTest::newRow("first level row") << 4 << 105 << QStringLiteral("453014 7");
        QTest::newRow("last level row") << 12 << 105 << QStringLiteral("453054 7");
        QTest::newRow("master key") << 12 << 106 << QStringLiteral("453024   7");
    }
    void heldChamberPages() {
        QFETCH(int, page);
        QFETCH(int, position);
        QFETCH(QString, text);
        const ArrayRows g = rowsOfArray(heldArray(), 7);
        QCOMPARE(g.byPlace.count({page, position}), std::size_t(1));
        QCOMPARE(g.byPlace.at({page, position}), text);
    }

    void heldChamberCounts() {
        const BittingArray array = heldArray();
        const ArrayRows g = rowsOfArray(array, 7);
        QCOMPARE(g.duplicates, 0);
        // 3 x 4 pages of 75 cells (chamber 4 has no fourth depth), 4 column masters and the
        // page master; three rows at 105 and the master key at 106.
        QCOMPARE(g.lastPage, 12);
        QCOMPARE(int(g.rows.size()), 12 * 80 + 3 + 1);
        int levelRows = 0;
        for (const PatternRow& row : g.rows) {
            QVERIFY2(row.position <= 106, qPrintable(row.cutText));
            QCOMPARE(row.cutText[1], u'5');
            QCOMPARE(row.master, isMasterCell(row.position));
            if (isCellPosition(row.position) && cellPlace(row.position).line == 3)
                QFAIL(qPrintable(QStringLiteral("a fourth depth of B at %1").arg(row.position)));
            levelRows += row.position > kPageMasterCell ? 1 : 0;
        }
        QCOMPARE(levelRows, 4);

        // The change keys come in the order of progression, marked by the array's safety factor.
        QStringList stored;
        for (const PatternRow& row : g.rows)
            if (isCellPosition(row.position) && cellKind(row.position) == CellKind::ChangeKey)
                stored << row.cutText.left(7);
        QStringList stepped;
        forEachChangeKey(array, [&](std::span<const int> cuts) {
            QString text;
            for (const int cut : cuts)
                text += QChar(u'0' + cut);
            stepped << text + (breaksSafetyFactor(cuts, array.safety) ? u'*' : u' ');
        });
        QCOMPARE(stored.size(), 576);
        QCOMPARE(stored, stepped);
    }

    // With only three chambers progressing everything fits on one page, and its master is the
    // master key.
    void threeProgressedChambers() {
        const BittingArray array =
            parseBittingArray(QStringLiteral("63405"), QStringLiteral("-/1579/-/2468/1379"), {}, 7);
        const ArrayRows g = rowsOfArray(array, 2);
        QCOMPARE(g.duplicates, 0);
        QCOMPARE(g.lastPage, 1);
        QCOMPARE(int(g.rows.size()), 5 * 4 * 5 + 4 + 1);
        QCOMPARE(g.byPlace.at({1, 0}), QStringLiteral("61421  2"));
        QCOMPARE(g.byPlace.at({1, 103}), QStringLiteral("69405  2"));
        QCOMPARE(g.rows.back().position, kPageMasterCell);
        QCOMPARE(g.rows.back().cutText, QStringLiteral("63405    2"));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(tst_arraypatterns)
#include "tst_arraypatterns.moc"
