/*
 * Tests the fixed numbering of a page: positions below 80 fit 20 × column + 5 × line + place, and
 * they are followed by the line and area masters, the column masters, the level masters and the
 * special rows, which lie outside the cells. The data rows check the kind and the coordinates at
 * each boundary, and coordinatesLeadBack checks that the coordinate functions invert cellPlace.
 */
#include "keysystem/SystemLayout.h"
#include "support/TestMain.h"

#include <QTest>

using namespace brassmark;

// The numbering of a page's cells and of the special rows, which the generator writes and every
// reader (page view, quick lists, pinning, the command line) finds its rows by.
class tst_systemlayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kinds_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<CellKind>("kind");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("place");
        // Place 4 of a block is its block master, and every other place is a change key; for
        // example 27 = 20 × 1 + 5 × 1 + 2.
        QTest::newRow("0") << 0 << CellKind::ChangeKey << 0 << 0 << 0;
        QTest::newRow("4") << 4 << CellKind::BlockMaster << 0 << 0 << 4;
        QTest::newRow("27") << 27 << CellKind::ChangeKey << 1 << 1 << 2;
        QTest::newRow("79") << 79 << CellKind::BlockMaster << 3 << 3 << 4;
        QTest::newRow("80") << 80 << CellKind::LineMaster << -1 << 0 << 0;
        QTest::newRow("84") << 84 << CellKind::AreaMaster << -1 << 0 << 4;
        QTest::newRow("98") << 98 << CellKind::LineMaster << -1 << 3 << 3;
        QTest::newRow("99") << 99 << CellKind::AreaMaster << -1 << 3 << 4;
        // Column and level masters carry neither a line nor a place, and both show as -1.
        QTest::newRow("100") << 100 << CellKind::ColumnMaster << 0 << -1 << -1;
        QTest::newRow("103") << 103 << CellKind::ColumnMaster << 3 << -1 << -1;
        QTest::newRow("104") << 104 << CellKind::LevelMaster << -1 << -1 << -1;
        QTest::newRow("108") << 108 << CellKind::LevelMaster << -1 << -1 << -1;
    }
    void kinds() {
        QFETCH(int, position);
        QFETCH(CellKind, kind);
        QFETCH(int, column);
        QFETCH(int, line);
        QFETCH(int, place);
        QCOMPARE(cellKind(position), kind);
        QCOMPARE(isMasterCell(position), kind != CellKind::ChangeKey);
        const CellPlace at = cellPlace(position);
        QCOMPARE(at.column, column);
        QCOMPARE(at.line, line);
        QCOMPARE(at.place, place);
    }

    // The coordinates lead back to the cell they came from, for every cell below the levels.
    void coordinatesLeadBack() {
        // The branch follows which coordinates are -1, so the loop has to stop before the level
        // masters, whose column and line are both -1.
        for (int position = 0; position < kPageMasterCell; ++position) {
            const CellPlace at = cellPlace(position);
            int back = -1;
            if (at.column >= 0 && at.line >= 0)
                back = blockCell(at.column, at.line, at.place);
            else if (at.line >= 0)
                back = lineMasterCell(at.line, at.place);
            else
                back = columnMasterCell(at.column);
            QCOMPARE(back, position);
        }
    }

    void levels() {
        QCOMPARE(levelOf(103), std::nullopt);
        QCOMPARE(levelOf(104), 0);
        QCOMPARE(levelOf(108), 4);
        QCOMPARE(levelOf(190), std::nullopt);
        // The master key sits in the level row at 101 plus the number of pins.
        QCOMPARE(masterKeyCell(5), 106);
        QCOMPARE(masterKeyCell(6), 107);
        QCOMPARE(masterKeyCell(7), 108);
    }

    void specialRows() {
        QCOMPARE(specialRowPosition(SystemType::Standard), std::nullopt);
        QCOMPARE(specialRowPosition(SystemType::AngledCut), 190);
        QCOMPARE(specialRowPosition(SystemType::IcCore), 200);
        QCOMPARE(systemTypeOfRow(190), SystemType::AngledCut);
        QCOMPARE(systemTypeOfRow(200), SystemType::IcCore);
        QCOMPARE(systemTypeOfRow(std::nullopt), SystemType::Standard);
        // Special rows such as 190 are not cell positions, and 108 is the last cell position.
        QVERIFY(!isCellPosition(190));
        QVERIFY(isCellPosition(108));
        QVERIFY(!isCellPosition(109));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(tst_systemlayout)
#include "tst_systemlayout.moc"
