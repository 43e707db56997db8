/*
 * Runs writePinningReport against a fresh temporary database for each test and compares the text
 * recorder's pages line by line with lines rebuilt by the helpers below. Each expected page is an
 * 11-line heading, then six-line key blocks of up to three keys side by side, then six-line
 * fillers that top a short report up to eight block heights, then a footer line. The heading's
 * size rows come from a manufacturer row when one is inserted, and are underscores otherwise.
 * Tests that need another pin count or system type replace the database made in init before adding
 * keys.
 */
#include "reports/PinningReport.h"
#include "support/ManufacturerRows.h"
#include "support/ReportRows.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

const QString kTitle = QStringLiteral("Brassmark for Acme Locks");
const QString kToday = QStringLiteral("13/12/2026");

// Report columns are set in zones of 14 characters, so the date line's zones(2) puts the date at
// column 28.
QString zones(int n) { return QString(14 * n, u' '); }
QString rule(int n) { return QString(n, u'_'); }

// These are eleven lines, so on a plain system each page's first block starts at index 11, with
// its Key ID-Cuts row at 12 and its Top Pins row at 13. The T and B size rows sit at indices 7 and
// 8.
QStringList headingLines(const QString& topSizes, const QString& bottomSizes) {
    return {QString(),
            zones(1) + QStringLiteral("  ") + kTitle,
            QString(),
            zones(1) + QStringLiteral("  Pinning Chart for Library"),
            zones(2) + kToday,
            rule(92),
            zones(1) + QStringLiteral("_Pins ___0______1______2______3______4______5______6______"
                                      "7______8______9______"),
            zones(1) + QStringLiteral("__T____") + topSizes,
            zones(1) + QStringLiteral("__B____") + bottomSizes,
            rule(92),
            QString()};
}

// Ten sizes, one per digit 0 to 9, are each padded with underscores to seven characters, which
// gives 70 underscores when no sizes are known.
const QString kNoSizes = QString(70, u'_');

// A filler is six lines, the height of one key block. Its 90-character rule tells fillers apart
// from blocks, whose rules are 92 long.
QStringList filler() { return {QString(), QString(), QString(), QString(), rule(90), QString()}; }

// This matches what printNumber leaves after "Page #": a blank before a positive number and one
// after it.
QString footer(int page) { return QString(44, u' ') + QStringLiteral("Page # %1 ").arg(page); }

// One row: the title, two columns of 26 and the third as it is.
QString row(const QString& title, const QString& a, const QString& b = {}, const QString& c = {}) {
    // Padding with 20 blanks and then cutting to 26 fills out only text of six or more characters.
    // "Hall" becomes 24 characters, so the next column starts two earlier. The third column gets
    // no padding at all.
    return title + (a + QString(20, u' ')).left(26) + QStringLiteral("  ") +
           (b + QString(20, u' ')).left(26) + QStringLiteral("  ") + c;
}

} // namespace

// The pinning chart report, line by line, through the text recorder.
class TestPinningReport : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // This is the system every key is added to; init makes a new one for each test.
    int system_ = 0;

    Database& db() { return temp_->db(); }
    // The recorder is dated kToday so that the heading's date line matches headingLines.
    std::unique_ptr<TextReportWriter> print(const QStringList& labels) {
        auto out = std::make_unique<TextReportWriter>(kToday);
        writePinningReport(db(), system_, kTitle, labels, *out);
        return out;
    }
    // Keys K1..Kn with cuts 123456 and descriptions "Office n".
    QStringList addKeys(int n) {
        QStringList labels;
        for (int i = 1; i <= n; ++i) {
            labels << QStringLiteral("K%1").arg(i);
            addKey(db(), system_, i, labels.last(), QStringLiteral("123456"),
                   QStringLiteral("Office %1").arg(i));
        }
        return labels;
    }

private Q_SLOTS:
    // Qt calls init before every test function, so each test starts with an empty database and a
    // new system.
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        system_ = reportSystem(db());
    }
    void cleanup() { temp_.reset(); }

    // Four keys: the heading with the brand's sizes, a full block, a block with one key whose
    // other columns stay blank, the first page topped up to eight block heights, the footer.
    void onePage() {
        // Entries 0 to 9 of the list feed the B row and entries 10 to 19 feed the T row, as the
        // expected rows below are built.
        QStringList sizes;
        for (int d = 0; d < 10; ++d)
            sizes << QStringLiteral(".1%1").arg(d); // bottom pins
        for (int d = 0; d < 10; ++d)
            sizes << QStringLiteral(".2%1").arg(d);
        sizes[13] = QStringLiteral(".203"); // a size of four characters
        sizes[15] = QStringLiteral(" ");    // a size never entered
        insertManufacturerRow(db(), QStringLiteral("ACME"), sizes);
        addKey(db(), system_, 0, QStringLiteral("A1"), QStringLiteral("270543"),
               QStringLiteral("Front office"));
        addKey(db(), system_, 1, QStringLiteral("A2"), QStringLiteral("654321"),
               QStringLiteral("Store"));
        addKey(db(), system_, 2, QStringLiteral("LONGLABEL123"), QStringLiteral("111111"),
               QStringLiteral("A description well over twenty-six characters"));
        addKey(db(), system_, 3, QStringLiteral("B1"), QStringLiteral("999999"),
               QStringLiteral("Boiler room"));

        // Four keys make two blocks: three keys side by side, then B1 alone with the other two
        // columns blank.
        const auto out = print({QStringLiteral("A1"), QStringLiteral("A2"),
                                QStringLiteral("LONGLABEL123"), QStringLiteral("B1")});
        QCOMPARE(out->documents().size(), size_t(1));
        QString top, bottom;
        for (int d = 0; d < 10; ++d) {
            // Each size is padded with underscores and cut at seven characters. ".203" gives
            // ".203___", and the unentered " " gives a blank and six underscores.
            top += (sizes[10 + d] + rule(8)).left(7);
            bottom += (sizes[d] + rule(8)).left(7);
        }
        QVERIFY(top.contains(QStringLiteral(".203___.24____ ______.26____")));
        QStringList expected = headingLines(top, bottom);
        // The pin rows equal top = |cut − m| and bottom = min(cut, m) with m = 6,5,4,3,2,1
        // position by position. For example, A1's second cut 7 against 5 gives top 2 and bottom 5,
        // and A2, equal to m, gets all-zero top pins.
        expected << row(QStringLiteral("Description  "), QStringLiteral("Front office"),
                        QStringLiteral("Store"),
                        QStringLiteral("A description well over twenty-six characters"))
                 << row(QStringLiteral("Key ID-Cuts  "), QStringLiteral("A1          - 270543"),
                        QStringLiteral("A2          - 654321"),
                        QStringLiteral("LONGLABEL123- 111111"))
                 << row(QStringLiteral("Top Pins     "), QStringLiteral(" 4 2 4 2 2 2"),
                        QStringLiteral(" 0 0 0 0 0 0"), QStringLiteral(" 5 4 3 2 1 0"))
                 << row(QStringLiteral("Bottom Pins  "), QStringLiteral(" 2 5 0 3 2 1"),
                        QStringLiteral(" 6 5 4 3 2 1"), QStringLiteral(" 1 1 1 1 1 1"))
                 << rule(92) << QStringLiteral(" ")
                 << row(QStringLiteral("Description  "), QStringLiteral("Boiler room"))
                 << row(QStringLiteral("Key ID-Cuts  "), QStringLiteral("B1          - 999999"))
                 << row(QStringLiteral("Top Pins     "), QStringLiteral(" 3 4 5 6 7 8"))
                 << row(QStringLiteral("Bottom Pins  "), QStringLiteral(" 6 5 4 3 2 1")) << rule(92)
                 << QStringLiteral(" ");
        // Two blocks plus six fillers make the eight block heights of a first page.
        for (int i = 2; i <= 7; ++i)
            expected << filler();
        expected << footer(1);
        QCOMPARE(out->lines(0), expected);
        QVERIFY(out->documents()[0].logo);
        // The heading's lines are 15 points, the table and keys 10.
        QCOMPARE(out->documents()[0].lines[1].font, (ReportFont{15, true, false}));
        // Index 12 is the first block's Key ID-Cuts row.
        QCOMPARE(out->documents()[0].lines[12].font, (ReportFont{10, false, false}));
    }

    // An interchangeable core adds the driver and control pins, worked out as the pinning chart
    // window works them out: the control pin lifts the whole operating stack to the control
    // shear line.
    void interchangeableCore() {
        // This replaces the database from init, because the system must be created with six pins
        // as an interchangeable core.
        temp_ = std::make_unique<TempDatabase>();
        system_ = reportSystem(db(), 6, SystemType::IcCore);
        addKey(db(), system_, 0, QStringLiteral("A1"), QStringLiteral("270543"));
        const QStringList lines = print({QStringLiteral("A1")})->lines(0);
        // An interchangeable-core block has six rows before its rule, with Driver and Control Pins
        // between the key row and the pin rows, so the first block spans indices 11 to 16.
        const QStringList block = lines.mid(11, 6);
        // A key added without a description still gets its Description row, left blank.
        QCOMPARE(block[0], row(QStringLiteral("Description  "), QString()));
        QCOMPARE(block[2], row(QStringLiteral("Driver Pins  "), QStringLiteral(" B D A C 8 B")));
        QCOMPARE(block[3], row(QStringLiteral("Control Pins "), QStringLiteral(" 6 3 9 6 B 9")));
        // The top and bottom pins are the same as a plain system's for these cuts in onePage.
        QCOMPARE(block[4], row(QStringLiteral("Top Pins     "), QStringLiteral(" 4 2 4 2 2 2")));
        QCOMPARE(block[5], row(QStringLiteral("Bottom Pins  "), QStringLiteral(" 2 5 0 3 2 1")));
        // Without a brand row the size rows hold underscores only.
        QCOMPARE(lines[7], zones(1) + QStringLiteral("__T____") + kNoSizes);
    }

    // Five and seven pins give shorter and longer rows, padded to the same 26 columns.
    void pinsPerKey_data() {
        QTest::addColumn<int>("pins");
        QTest::addColumn<QString>("cuts");
        QTest::addColumn<QString>("top");
        // Five cuts make a 10-character pin row and seven cuts make a 14-character one; row pads
        // both to 26.
        QTest::newRow("5 pins") << 5 << "12345"
                                << " 5 3 1 1 3";
        QTest::newRow("7 pins") << 7 << "1234567"
                                << " 5 3 1 1 3 5 7";
    }
    void pinsPerKey() {
        QFETCH(int, pins);
        QFETCH(QString, cuts);
        QFETCH(QString, top);
        temp_ = std::make_unique<TempDatabase>();
        system_ = reportSystem(db(), pins);
        addKey(db(), system_, 0, QStringLiteral("A1"), cuts);
        addKey(db(), system_, 1, QStringLiteral("A2"), cuts);
        const QStringList lines = print({QStringLiteral("A1"), QStringLiteral("A2")})->lines(0);
        // The cuts follow "- " at full length, so the key row grows with the pin count.
        QCOMPARE(lines[12],
                 row(QStringLiteral("Key ID-Cuts  "), QStringLiteral("A1          - ") + cuts,
                     QStringLiteral("A2          - ") + cuts));
        QCOMPARE(lines[13], row(QStringLiteral("Top Pins     "), top, top));
    }

    // Page breaks after every seventh block; fillers count the report's blocks, not the page's.
    void pages_data() {
        // Each block holds three keys, so 18 keys make six blocks and 22 keys make eight. Fillers
        // bring the report's total to eight block heights on the last page. With 20 or 21 keys,
        // seven blocks fill page 1 and the break after the seventh opens page 2 for a single
        // filler. With 42 keys, a third page holds only the heading and footer.
        QTest::addColumn<int>("keys");
        QTest::addColumn<QList<int>>("blocksPerPage");
        QTest::addColumn<QList<int>>("fillersPerPage");
        QTest::newRow("one key") << 1 << QList<int>{1} << QList<int>{7};
        QTest::newRow("18 keys") << 18 << QList<int>{6} << QList<int>{2};
        QTest::newRow("20 keys: seven blocks, the last short")
            << 20 << QList<int>{7, 0} << QList<int>{0, 1};
        QTest::newRow("21 keys: seven blocks") << 21 << QList<int>{7, 0} << QList<int>{0, 1};
        QTest::newRow("22 keys") << 22 << QList<int>{7, 1} << QList<int>{0, 0};
        QTest::newRow("42 keys: fourteen blocks")
            << 42 << QList<int>{7, 7, 0} << QList<int>{0, 0, 0};
    }
    void pages() {
        QFETCH(int, keys);
        QFETCH(QList<int>, blocksPerPage);
        QFETCH(QList<int>, fillersPerPage);
        const auto out = print(addKeys(keys));
        QCOMPARE(int(out->documents().size()), blocksPerPage.size());
        const QStringList heading = headingLines(kNoSizes, kNoSizes);
        for (int page = 0; page < blocksPerPage.size(); ++page) {
            const QStringList lines = out->lines(page);
            QCOMPARE(lines.mid(0, heading.size()), heading);
            QCOMPARE(lines.last(), footer(page + 1));
            // Two 92-character rules belong to the heading, and one more closes each block.
            QCOMPARE(int(lines.count(rule(92))), 2 + blocksPerPage[page]);
            QCOMPARE(int(lines.count(rule(90))), fillersPerPage[page]);
            // The page length is the heading, six lines per block or filler, and the footer.
            QCOMPARE(lines.size(),
                     heading.size() + 6 * (blocksPerPage[page] + fillersPerPage[page]) + 1);
        }
    }

    // The keys print in the order they were chosen; a key gone from the system is left out.
    void orderAndMissingKeys() {
        // Only K1 to K3 exist, so "Gone" matches no key.
        addKeys(3);
        const QStringList lines =
            print({QStringLiteral("K3"), QStringLiteral("Gone"), QStringLiteral("K1")})->lines(0);
        // The two descriptions appear in the chosen order, K3 before K1, with no empty column for
        // the missing key.
        QCOMPARE(lines[11], row(QStringLiteral("Description  "), QStringLiteral("Office 3"),
                                QStringLiteral("Office 1")));
    }

    // A description shorter than six characters gives a shorter field: the next key's moves left.
    void shortDescriptionShiftsTheNextColumn() {
        addKey(db(), system_, 0, QStringLiteral("A1"), QStringLiteral("123456"),
               QStringLiteral("Hall"));
        addKey(db(), system_, 1, QStringLiteral("A2"), QStringLiteral("123456"),
               QStringLiteral("Vault"));
        const QStringList lines = print({QStringLiteral("A1"), QStringLiteral("A2")})->lines(0);
        QCOMPARE(lines[11], QStringLiteral("Description  Hall") + QString(20, u' ') +
                                QStringLiteral("  Vault") + QString(20, u' ') +
                                QStringLiteral("  "));
        // That is 13 for the row title, 24 for "Hall" and its blanks, and 2 between columns.
        QCOMPARE(lines[11].indexOf(QStringLiteral("Vault")), 13 + 24 + 2);
    }

    void emptyListPrintsNothing() {
        // The system holds a key, yet an empty label list yields no document, not even a heading.
        addKeys(1);
        QVERIFY(print({})->documents().empty());
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestPinningReport)
#include "tst_pinningreport.moc"
