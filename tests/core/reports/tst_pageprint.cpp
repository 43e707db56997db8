#include "reports/PagePrint.h"
#include "support/TestMain.h"

#include <QTest>

using namespace brassmark;

namespace {

const QString kDate = QStringLiteral("13/12/2026");

CellData key(const QString& label, const QString& cuts) {
    CellData cell;
    if (!label.isEmpty())
        cell.label = label.leftJustified(20);
    cell.cuts = cuts;
    return cell;
}

// A page with its top master in the Grand Master cell of the number of pins (108 with 7, 107
// with 6, 106 with 5) and the level masters below it down to the page master, three of the four
// column masters (`column103` adds the fourth), the first row of change keys with a gap at cell 20
// and an unlabelled key at 60, the first line, area and block masters.
PageCells page(int pins, bool column103 = true) {
    const auto cuts = [pins](const char* digits, QChar mark = u' ') {
        return QString::fromLatin1(digits).left(pins) + mark;
    };
    PageCells cells;
    cells[size_t(101 + pins)] = key(QStringLiteral("GM"), cuts("6543216"));
    for (int level = 105; level < 101 + pins; ++level)
        cells[size_t(level)] = key(QStringLiteral("LV%1").arg(level), cuts("6543256"));
    cells[104] = key(QStringLiteral("PM1"), cuts("6543236"));
    cells[100] = key(QStringLiteral("CM1"), cuts("0543210"));
    cells[101] = key(QStringLiteral("CM2"), cuts("2543210"));
    if (column103)
        cells[103] = key(QStringLiteral("CM4"), cuts("4543210"));
    cells[0] = key(QStringLiteral("A1LONGLABEL"), cuts("0101030"));
    cells[40] = key(QStringLiteral("A3"), cuts("2123456", u'*'));
    cells[60] = key(QString(), cuts("1234567"));
    cells[80] = key(QStringLiteral("LM1"), cuts("0143210"));
    cells[84] = key(QStringLiteral("AM1"), cuts("0141210"));
    cells[4] = key(QStringLiteral("BM1"), cuts("0101210"));
    return cells;
}

std::unique_ptr<TextReportWriter> printed(const PageCells& cells, int pins) {
    auto writer = std::make_unique<TextReportWriter>(kDate);
    printPage(*writer, {cells, 12, QStringLiteral("Town Hall"), QStringLiteral("1 High Street"),
                        QStringLiteral("Schlage"), pins, QStringLiteral("Brassmark for Acme")});
    return writer;
}

QString item(const QString& label, const QString& cuts) {
    return label.left(8).rightJustified(8) + u' ' + cuts;
}

} // namespace

class tst_pageprint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoDocumentsWithTheirHeadings() {
        const auto writer = printed(page(6), 6);
        QCOMPARE(int(writer->documents().size()), 2);
        const QString zone(14, u' ');
        const QStringList view = writer->lines(0);
        QCOMPARE(view.mid(0, 7),
                 (QStringList{
                     zone + u' ', zone + u' ', zone + QStringLiteral("  Brassmark for Acme"),
                     zone + QStringLiteral("  Page View for Page 12"),
                     zone + zone + QStringLiteral("  Town Hall    Schlage ") + kDate,
                     zone + zone + QStringLiteral(" 1 High Street "), zone + QString(83, u'_')}));
        const QStringList chart = writer->lines(1);
        QCOMPARE(chart.mid(0, 7),
                 (QStringList{
                     zone + u' ', zone + u' ', zone + QStringLiteral("  Brassmark for Acme"),
                     zone + QStringLiteral("  Pinning Chart for Page 12"),
                     zone + zone + QStringLiteral("  Town Hall    Schlage ") + kDate,
                     zone + zone + QStringLiteral(" 1 High Street "), zone + QString(83, u'_')}));
        for (int d = 0; d < 2; ++d) {
            const auto& lines = writer->documents()[size_t(d)].lines;
            QVERIFY(writer->documents()[size_t(d)].logo);
            QVERIFY(lines[7].logo); // after the heading lines
            QCOMPARE(lines[2].font, (ReportFont{15, true, false}));
            QCOMPARE(lines[4].font, (ReportFont{12, true, false}));
            QCOMPARE(lines[6].font, (ReportFont{12, false, false}));
        }
    }

    // The page view line by line: masters in green and blue, change keys in black, empty cells
    // leave no gap, spacer lines between rows and groups.
    void pageViewLines() {
        const auto writer = printed(page(6), 6);
        const QStringList view = writer->lines(0);
        const auto& lines = writer->documents()[0].lines;
        const QString blanks3 = QStringLiteral("   ");
        QCOMPARE(view.mid(7, 13),
                 (QStringList{
                     blanks3, blanks3, blanks3, blanks3,
                     u' ' + item(QStringLiteral("GM"), QStringLiteral("654321 ")), blanks3,
                     u' ' + item(QStringLiteral("LV106"), QStringLiteral("654325 ")), blanks3,
                     u' ' + item(QStringLiteral("LV105"), QStringLiteral("654325 ")), blanks3,
                     u' ' + item(QStringLiteral("PM1"), QStringLiteral("654323 ")),
                     QString(19, u' ') + item(QStringLiteral("CM1"), QStringLiteral("054321 ")) +
                         item(QStringLiteral("CM2"), QStringLiteral("254321 ")) +
                         item(QStringLiteral("CM4"), QStringLiteral("454321 ")),
                     blanks3}));
        QCOMPARE(lines[11].runs[0].colour, ReportColour::Green);
        QCOMPARE(lines[17].runs[0].colour, ReportColour::Green);
        QCOMPARE(lines[18].runs[0].colour, ReportColour::Blue);
        // Row 0: the area master above its group, then the change keys and the line master.
        QCOMPARE(view[20],
                 QStringLiteral("  ") + item(QStringLiteral("AM1"), QStringLiteral("014121 ")));
        QCOMPARE(view[21], QString(19, u' ') +
                               item(QStringLiteral("A1LONGLA"), QStringLiteral("010103 ")) +
                               item(QStringLiteral("A3"), QStringLiteral("212345*")) +
                               item(QString(), QStringLiteral("123456 ")) + QStringLiteral("    ") +
                               item(QStringLiteral("LM1"), QStringLiteral("014321 ")));
        // A label reads as its own key's: one blank before its cuts, more after the key before.
        QVERIFY2(view[21].contains(QStringLiteral("010103       A3 212345*")),
                 qPrintable(view[21]));
        QCOMPARE(lines[20].runs[0].colour, ReportColour::Blue);
        QCOMPARE(lines[21].runs.front().colour, ReportColour::Black);
        QCOMPARE(lines[21].runs.back().colour, ReportColour::Blue);
        // Rows 1 to 3 are empty lines with their spacers, row 3 with one more.
        QCOMPARE(view.mid(22, 8), (QStringList{blanks3, QString(), blanks3, QString(), blanks3,
                                               QString(), blanks3, blanks3}));
        // Row 4, the block masters, in blue, then three spacer lines.
        QCOMPARE(view[30],
                 QString(19, u' ') + item(QStringLiteral("BM1"), QStringLiteral("010121 ")));
        QCOMPARE(lines[30].runs[0].colour, ReportColour::Blue);
        QCOMPARE(view.mid(31, 3), (QStringList{blanks3, blanks3, blanks3}));
        // Four groups; the last ends with one spacer line.
        QCOMPARE(view.size(), 71);
        QCOMPARE(view.mid(69), (QStringList{QString(), blanks3}));
    }

    // Without cell 103 the column master line is not ended: it runs on into the spacer.
    void columnMasterLineRunsOn() {
        const auto writer = printed(page(6, false), 6);
        const QStringList view = writer->lines(0);
        QCOMPARE(view.size(), 70);
        QCOMPARE(view[18], QString(19, u' ') +
                               item(QStringLiteral("CM1"), QStringLiteral("054321 ")) +
                               item(QStringLiteral("CM2"), QStringLiteral("254321 ")) +
                               QStringLiteral("   "));
        QCOMPARE(view[19],
                 QStringLiteral("  ") + item(QStringLiteral("AM1"), QStringLiteral("014121 ")));
    }

    // The pinning chart gives each change key its top pins |k - p| and bottom pins min(k, p)
    // against the page's top master; masters are left out; the page view is printed at 8
    // points with 7 pins, the chart always at 9.
    void pinningChart_data() {
        QTest::addColumn<int>("pins");
        QTest::addColumn<int>("viewPoints");
        QTest::addColumn<QString>("labelLine");
        QTest::addColumn<QString>("cutsLine");
        const QString eight(8, u' ');
        QTest::newRow("5 pins") << 5 << 9
                                << eight + QStringLiteral("A1LONGLA64422") + eight +
                                       QStringLiteral("A3      44202") + eight + eight +
                                       QStringLiteral("53113")
                                << eight + QStringLiteral("01010  01010") + eight +
                                       QStringLiteral("21234* 21232") + eight +
                                       QStringLiteral("12345  12332");
        QTest::newRow("6 pins") << 6 << 9
                                << eight + QStringLiteral("A1LONGLA644222") + eight +
                                       QStringLiteral("A3      442024") + eight + eight +
                                       QStringLiteral("531135")
                                << eight + QStringLiteral("010103  010101") + eight +
                                       QStringLiteral("212345* 212321") + eight +
                                       QStringLiteral("123456  123321");
        QTest::newRow("7 pins") << 7 << 8
                                << eight + QStringLiteral("A1LONGLA6442226") + eight +
                                       QStringLiteral("A3      4420240") + eight + eight +
                                       QStringLiteral("5311351")
                                << eight + QStringLiteral("0101030  0101010") + eight +
                                       QStringLiteral("2123456* 2123216") + eight +
                                       QStringLiteral("1234567  1233216");
    }
    void pinningChart() {
        QFETCH(int, pins);
        const auto writer = printed(page(pins), pins);
        QTEST(writer->documents()[0].lines.back().font.points, "viewPoints");
        QCOMPARE(writer->documents()[1].lines.back().font.points, 9);
        const QStringList chart = writer->lines(1);
        QCOMPARE(chart.mid(7, 3), (QStringList(3, QStringLiteral("   "))));
        QTEST(chart[10], "labelLine");
        QTEST(chart[11], "cutsLine");
        QCOMPARE(chart[12], QString());
        const auto& labelLine = writer->documents()[1].lines[10];
        QCOMPARE(labelLine.runs[0].colour, ReportColour::Black);
        QCOMPARE(labelLine.runs[1].colour, ReportColour::Blue);
        // Rows 1 to 3 hold no key: three empty lines each; the block row 4 (its master left
        // out) gives three more.
        for (int i = 13; i < 25; ++i)
            QCOMPARE(chart[i], QString());
        QCOMPARE(chart.size(), 10 + 16 * 3 + 4 * 3);
    }
};

BRASSMARK_TEST_MAIN(tst_pageprint)
#include "tst_pageprint.moc"
