/*
 * Tests the key list chart printer. Each test fills a temporary database with one key system and
 * numbered keys, prints the chart through a text-recording writer, and checks the recorded lines
 * and fonts. init gives every test slot a fresh database holding system 1, which is the system
 * every chart is printed for. keys() seeds key rows, and printed() runs printKeyListChart and
 * returns the writer, which holds one document per page. The expectations assume an 11-line
 * heading, two lines per entry and the page footer as each document's last line.
 */
#include "reports/KeyListChart.h"
#include "support/KeyUserRows.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// The writer is built with this text, and the heading prints it unchanged after two zones of
// blanks.
const QString kDate = QStringLiteral("13/12/2026");
// One zone of 14 blanks. Heading lines are indented by whole zones, so the expected strings are
// built from it.
const QString kZone(14, u' ');
// Number of heading lines on each page; it is also the index of the first entry line.
constexpr int kHeadingLines = 11;

// Expected last line of a page: 45 blanks, "Page # ", the number and one trailing blank. For
// example, page 2 gives 45 blanks followed by "Page # 2 ".
QString footer(int page) {
    return QString(45, u' ') + QStringLiteral("Page # ") + QString::number(page) + u' ';
}

} // namespace

// temp_ is replaced in init, so the previous slot's database is destroyed when the next slot
// begins.
class tst_keylistchart : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;

    void system() {
        // The heading's second title line reads "Key List for " followed by this system name.
        temp_->db().exec(QStringLiteral("INSERT INTO KeySystem (SystemId, SystemName) VALUES (1, "
                                        "'Town Hall')"));
    }
    // `count` labelled keys K01, K02, ... on page 3, with an unlabelled key among them.
    void keys(int count) {
        // Every call also adds one key with an empty label on page 1. The "none" row expects the
        // heading to be followed directly by the footer, so this key prints no entry.
        insertKey(temp_->db(), 1, 1, 1, QString());
        // Labels are zero-padded to two digits (K01 … K26) and all begin with "K", which later
        // checks use to recognise entry lines.
        for (int i = 1; i <= count; ++i)
            insertKey(temp_->db(), 1, 3, i, QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')),
                      QStringLiteral("Door %1").arg(i), QStringLiteral("Sales"));
    }
    // Prints system 1's chart into a fresh writer dated kDate and hands the writer back so the
    // tests can read its pages.
    std::unique_ptr<TextReportWriter> printed() {
        auto writer = std::make_unique<TextReportWriter>(kDate);
        printKeyListChart(*writer, temp_->db(), 1, QStringLiteral("Brassmark for Acme"));
        return writer;
    }

private Q_SLOTS:
    // QtTest calls init before every test function and every data row, so each one starts from a
    // database holding only system 1.
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        system();
    }

    // The heading of the first page and of later ones, where "Department" moves one column.
    void headings() {
        // 26 keys fill the first page exactly; per the "26" row the printer still emits a second
        // page, so both headings can be compared.
        keys(26);
        const auto writer = printed();
        const QStringList first{kZone + u' ',
                                kZone + u' ',
                                kZone + QStringLiteral("  Brassmark for Acme"),
                                kZone + QStringLiteral("  Key List for Town Hall"),
                                kZone + kZone + kDate,
                                kZone + QString(83, u'_'),
                                kZone + QString(83, u'_'),
                                kZone + u' ',
                                QStringLiteral("    Key ID          Page    Department        "
                                               "          Description"),
                                QStringLiteral("   ") + QString(94, u'_'),
                                QStringLiteral("    ")};
        // Only index 8, the column header, differs on later pages, where "Department" starts one
        // column further right.
        QCOMPARE(writer->lines(0).mid(0, kHeadingLines), first);
        QStringList later = first;
        later[8] = QStringLiteral("    Key ID          Page     Department                 "
                                  "Description");
        QCOMPARE(writer->lines(1).mid(0, kHeadingLines), later);
        // ReportFont values are compared whole. The title at index 2 is 15-point bold, the date at
        // index 4 and the column header at index 8 are 10-point bold, and the rule at index 5 is
        // plain.
        const auto& lines = writer->documents()[0].lines;
        QCOMPARE(lines[2].font, (ReportFont{15, true, false}));
        QCOMPARE(lines[4].font, (ReportFont{10, true, false}));
        QCOMPARE(lines[5].font, (ReportFont{10, false, false}));
        QCOMPARE(lines[8].font, (ReportFont{10, true, false}));
        // The first entry line, directly after the heading, carries the logo flag.
        QVERIFY(lines[kHeadingLines].logo);
        QCOMPARE(lines[kHeadingLines].font, (ReportFont{10, false, false}));
    }

    // 26 entries to a page; the footer of a short last page stands where a full page's does.
    void pageBreaks_data() {
        QTest::addColumn<int>("keys");
        QTest::addColumn<QList<int>>("documentLines");
        QTest::addColumn<int>("lastPageEntries");
        // A full page is 11 heading lines + 26 entries × 2 + 1 footer = 64 lines. With 26 keys the
        // second page is 12 lines, heading and footer only. With 30 keys, 4 entries fall on page
        // two.
        QTest::newRow("none") << 0 << QList<int>{64} << 0;
        QTest::newRow("25") << 25 << QList<int>{64} << 25;
        QTest::newRow("26") << 26 << QList<int>{64, 12} << 0;
        QTest::newRow("27") << 27 << QList<int>{64, 64} << 1;
        QTest::newRow("30") << 30 << QList<int>{64, 64} << 4;
        QTest::newRow("53") << 53 << QList<int>{64, 64, 64} << 1;
    }
    void pageBreaks() {
        QFETCH(int, keys);
        QFETCH(QList<int>, documentLines);
        QFETCH(int, lastPageEntries);
        this->keys(keys);
        const auto writer = printed();
        QCOMPARE(int(writer->documents().size()), documentLines.size());
        for (int d = 0; d < documentLines.size(); ++d) {
            QStringList lines = writer->lines(d);
            // "none" has no entries: the heading is followed at once by the footer.
            const int expected = keys == 0 ? kHeadingLines + 1 : documentLines[d];
            QCOMPARE(lines.size(), expected);
            // The footer's page number is the 1-based document index.
            QCOMPARE(lines.last(), footer(d + 1));
        }
        const QStringList last = writer->lines(int(documentLines.size()) - 1);
        for (int i = 0; i < lastPageEntries; ++i) {
            QVERIFY(last[kHeadingLines + 2 * i].startsWith(QStringLiteral("   K")));
            QCOMPARE(last[kHeadingLines + 2 * i + 1], QStringLiteral("    "));
        }
        if (keys > 0)
            for (int i = kHeadingLines + 2 * lastPageEntries; i < last.size() - 1; ++i)
                QCOMPARE(last[i], QString());
    }

    // Label from column 3, page digits from 20, department from 28 (cut to 26), description
    // from 56 whatever the page number's width.
    void entryColumns_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("line");
        const QString desc = QStringLiteral("Front door");
        // Page 7 sits at column 20 and "Sales" at column 28; 28 + 5 + 23 blanks puts the
        // description at 56.
        QTest::newRow("one digit")
            << 7 << QStringLiteral("Sales")
            << QStringLiteral("   LONGLABEL012     7       Sales") + QString(21 + 2, u' ') + desc;
        // A three-digit page number takes columns 20–22, and the department still starts at 28.
        QTest::newRow("three digits")
            << 100 << QStringLiteral("Sales")
            << QStringLiteral("   LONGLABEL012     100     Sales") + QString(23, u' ') + desc;
        // A department longer than 26 keeps only its first 26 characters; 28 + 26 + 2 blanks again
        // reaches column 56.
        QTest::newRow("long department")
            << 12 << QStringLiteral("Maintenance and Engineering Dept")
            << QStringLiteral("   LONGLABEL012     12      Maintenance and Engineerin  ") + desc;
    }
    void entryColumns() {
        QFETCH(int, page);
        QFETCH(QString, department);
        // This is the only key, so it prints on the first line after the heading.
        insertKey(temp_->db(), 1, page, 0, QStringLiteral("LONGLABEL012"),
                  QStringLiteral("Front door"), department);
        const auto writer = printed();
        const QString line = writer->lines(0)[kHeadingLines];
        QTEST(line, "line");
        // The description must begin at column 56 in every row, whatever the width of the page
        // number.
        QCOMPARE(line.indexOf(QStringLiteral("Front door")), 56);
    }

    // A description wider than the page goes on under the entry, in the line kept empty
    // between entries, and what does not fit there is cut with an ellipsis: nothing runs off
    // the page's edge, and the page keeps its 26 entries.
    void longDescriptionStaysOnThePage_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("lines");
        // Carried-over description text is indented by 56 blanks so it lines up under the
        // description column.
        const QString at56(56, u' ');
        QTest::newRow("fits") << QStringLiteral("Front door")
                              << QStringList{QStringLiteral("Front door"), QStringLiteral("    ")};
        // The first line breaks at a blank between words, and the remainder goes into the spacer
        // line below the entry.
        QTest::newRow("two lines")
            << QStringLiteral("Front office at the north entrance of the main building")
            << QStringList{QStringLiteral("Front office at the north entrance of"),
                           at56 + QStringLiteral("the main building")};
        // The remainder does not fit on the spacer line either, so it is cut after "and the" and
        // ends with an ellipsis character.
        QTest::newRow("cut") << QStringLiteral("Store room behind the canteen kitchen, "
                                               "reached through the loading bay and the yard")
                             << QStringList{
                                    QStringLiteral("Store room behind the canteen kitchen,"),
                                    at56 + QStringLiteral("reached through the loading "
                                                          "bay and the\u2026")};
    }
    void longDescriptionStaysOnThePage() {
        QFETCH(QString, description);
        QFETCH(QStringList, lines);
        // A1 is expected ahead of the K keys added next, so its description lands on the first
        // entry line.
        insertKey(temp_->db(), 1, 3, 0, QStringLiteral("A1"), description, QStringLiteral("Sales"));
        keys(30);
        const auto writer = printed();
        const QStringList page = writer->lines(0);
        QCOMPARE(page[kHeadingLines].mid(56), lines[0]);
        QCOMPARE(page[kHeadingLines + 1], lines[1]);
        // Lines made only of underscores, such as the 94-underscore rule under the column header,
        // are exempt from the page-width limit.
        for (const QString& line : page)
            QVERIFY2(line.size() <= ReportWriter::kPageCells || line.trimmed().startsWith(u'_'),
                     qPrintable(line));
        // The next entry still starts two lines down, so the wrapped description used only the
        // spacer line.
        QCOMPARE(page[kHeadingLines + 2].left(5), QStringLiteral("   K0"));
        QCOMPARE(writer->documents().size(), size_t(2)); // 31 entries: 26 and 5
    }
};

// The moc include supplies the meta-object code for a Q_OBJECT class declared in a .cpp file.
BRASSMARK_TEST_MAIN(tst_keylistchart)
#include "tst_keylistchart.moc"
