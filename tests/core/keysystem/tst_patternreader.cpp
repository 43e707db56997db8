#include "create/GenerateSystem.h"
#include "keysystem/LabelText.h"
#include "keysystem/PatternReader.h"
#include "keysystem/SystemLayout.h"
#include "store/Scramble.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QScopeGuard>
#include <QTest>
#include <functional>

using namespace brassmark;
using brassmark::test::TempDatabase;

namespace {

using Place = std::pair<int, int>; // page, position
using Places = QList<Place>;
using Narrow = std::function<void(PatternReader&)>;

} // namespace

Q_DECLARE_METATYPE(Narrow)

// The reader every part of the program reads keys through: which rows each choice returns, on
// two 5-pin systems of one file (the second one angled-cut, with its special row).
class TestPatternReader : public QObject {
    Q_OBJECT

    TempDatabase temp_;
    int system_ = 0;
    int angled_ = 0;
    Database& db() { return temp_.db(); }

    int generate(SystemType type) {
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        entries.numberOfPins = QStringLiteral("5");
        entries.masterKey = QStringLiteral("54321");
        entries.type = type;
        entries.angleValues = QStringLiteral("ABCDE");
        return generateSystem(db(), entries);
    }
    void label(int system, int page, int position, const QString& text) {
        db().exec(QStringLiteral("UPDATE Patterns SET Label = ? WHERE SystemNumber = ? AND "
                                 "PageNumber = ? AND Position = ?"),
                  {text, system, page, position});
    }
    Places placesOf(const PatternReader& reader) {
        Places places;
        reader.forEach([&places](const PatternRecord& row) {
            places << Place{row.page, row.position};
        });
        return places;
    }

private Q_SLOTS:
    void initTestCase() {
        system_ = generate(SystemType::Standard);
        angled_ = generate(SystemType::AngledCut);
        // Two keys alike on their first 12 columns, a label the user began with a blank, a
        // labelled level master (the last cell of page 2), and the same label in the other
        // system.
        label(system_, 1, 0, QStringLiteral("OFFICE 101-A"));
        label(system_, 1, 1, QStringLiteral("OFFICE 101-AB"));
        label(system_, 1, 2, QStringLiteral(" BLANK FIRST"));
        label(system_, 2, kPageMasterCell, QStringLiteral("MASTER 2"));
        label(angled_, 1, 0, QStringLiteral("OFFICE 101-A"));
    }

    void rowsChosen_data() {
        QTest::addColumn<Narrow>("narrow");
        QTest::addColumn<Places>("expected");
        QTest::newRow("labelled, by label") << Narrow([](PatternReader& r) {
            r.labelledOnly().orderedBy(PatternReader::Order::ByLabel);
        }) << Places{{2, kPageMasterCell}, {1, 0}, {1, 1}};
        QTest::newRow("labelled change keys")
            << Narrow([](PatternReader& r) { r.labelledOnly().changeKeysOnly(); })
            << Places{{1, 0}, {1, 1}};
        // A key label is its first 12 columns: both keys answer to either spelling.
        QTest::newRow("key label, 12 columns")
            << Narrow([](PatternReader& r) { r.withKeyLabel(QStringLiteral("OFFICE 101-A  ")); })
            << Places{{1, 0}, {1, 1}};
        QTest::newRow("key label, longer")
            << Narrow([](PatternReader& r) { r.withKeyLabel(QStringLiteral("OFFICE 101-AXYZ")); })
            << Places{{1, 0}, {1, 1}};
        QTest::newRow("key label, shorter")
            << Narrow([](PatternReader& r) { r.withKeyLabel(QStringLiteral("OFFICE 101")); })
            << Places{};
        QTest::newRow("one page, by position, first three") << Narrow([](PatternReader& r) {
            r.onPage(2).orderedBy(PatternReader::Order::ByPosition).limitedTo(3);
        }) << Places{{2, 0}, {2, 1}, {2, 2}};
    }
    void rowsChosen() {
        QFETCH(Narrow, narrow);
        QFETCH(Places, expected);
        PatternReader reader(db(), system_, PatternReader::Page | PatternReader::Position);
        narrow(reader);
        QCOMPARE(placesOf(reader), expected);
    }

    // Change keys are the cells of the pages without their masters; the angle row of an
    // angled-cut system is no cell, and a reader of one system never sees another's rows.
    void cellsAndSpecialRows() {
        QVERIFY(lastPatternPage(db(), angled_) > 1);
        QCOMPARE(lastPatternPage(db(), angled_), lastPatternPage(db(), system_));
        int rows = 0, cells = 0, changeKeys = 0;
        PatternReader(db(), angled_, PatternReader::Position).forEach([&](const auto&) { ++rows; });
        PatternReader(db(), angled_, PatternReader::Position)
            .inCells()
            .forEach([&](const PatternRecord& row) {
                QVERIFY(row.position >= 0 && row.position < kCellCount);
                ++cells;
            });
        PatternReader(db(), angled_, PatternReader::Position | PatternReader::Master)
            .changeKeysOnly()
            .forEach([&](const PatternRecord& row) {
                QVERIFY(!row.master && !isMasterCell(row.position));
                ++changeKeys;
            });
        QCOMPARE(cells, rows - 1); // all but the angle row
        QVERIFY(changeKeys > 0 && changeKeys < cells);

        const std::optional<PatternRecord> special =
            PatternReader(db(), angled_, PatternReader::Position | PatternReader::Cuts)
                .atPositions({kAngleRowPosition, kControlKeyRowPosition})
                .first();
        QVERIFY(special);
        QCOMPARE(special->position, kAngleRowPosition);
        QCOMPARE(unscrambleText(special->scrambledCuts).left(5), QStringLiteral("ABCDE"));
        QVERIFY(!PatternReader(db(), system_, PatternReader::Position)
                     .atPositions({kAngleRowPosition, kControlKeyRowPosition})
                     .first());

        QVERIFY(hasPatterns(db(), system_));
        QVERIFY(!hasPatterns(db(), angled_ + 1));
        QCOMPARE(lastPatternPage(db(), angled_ + 1), 0);
    }

    // Only the columns asked for are read; the texts come back as stored.
    void columnsAsked() {
        const std::vector<PatternRecord> rows = PatternReader(db(), system_, PatternReader::Label)
                                                    .onPage(1)
                                                    .orderedBy(PatternReader::Order::ByPosition)
                                                    .limitedTo(3)
                                                    .rows();
        QCOMPARE(int(rows.size()), 3);
        QCOMPARE(rows[1].label, QStringLiteral("OFFICE 101-AB"));
        QCOMPARE(rows[2].label, QStringLiteral(" BLANK FIRST"));
        QCOMPARE(rows[1].position, 0); // not asked for
        QVERIFY(rows[1].scrambledCuts.isEmpty());
    }

    // A failed read is an error, saying what could not be read in the caller's words.
    void failureWords() {
        db().exec(QStringLiteral("ALTER TABLE Patterns RENAME TO PatternsAway"));
        const auto restore = qScopeGuard(
            [this] { db().exec(QStringLiteral("ALTER TABLE PatternsAway RENAME TO Patterns")); });
        try {
            PatternReader(db(), system_, PatternReader::Label)
                .failing(QStringLiteral("cannot read the key system"))
                .rows();
            QFAIL("read a table that is not there");
        } catch (const DatabaseError& error) {
            // A server says what failed in the words of its statements.
            if (!db().serverHandle())
                QVERIFY2(error.message().contains(QStringLiteral("cannot read the key system")),
                         qPrintable(error.message()));
        }
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestPatternReader)
#include "tst_patternreader.moc"
