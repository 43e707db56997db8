/*
 * Exercises TextReportWriter, the recorder the report tests read back: zone moves, number and date
 * text, fonts, colours, logos and page breaks, checked through its documents, lines, runs and
 * plain text. One test holds each ReportColour's paper RGB to a minimum contrast against white.
 * The last test replays a finished recording into a second writer and compares the two in full.
 */
#include "reports/ReportWriter.h"
#include "support/TestMain.h"

#include <QTest>
#include <cmath>

using namespace brassmark;

// The operations every report is written with, checked through the text recorder.
class TestReportWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Zones are 14 columns wide, and nextZone moves to the next multiple of 14 past the current
    // column: 13 goes to 14, 15 to 28, and 28, already on a zone start, goes to 42.
    void zones_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("zones");
        QTest::addColumn<int>("column");
        QTest::newRow("line start") << QString() << 1 << 14;
        QTest::newRow("two moves") << QString() << 2 << 28;
        QTest::newRow("inside a zone") << QString(15, u'x') << 1 << 28;
        QTest::newRow("exactly on a zone start") << QString(28, u'x') << 1 << 42;
        QTest::newRow("one short of a zone") << QString(13, u'x') << 1 << 14;
    }
    void zones() {
        QFETCH(QString, before);
        QFETCH(int, zones);
        QFETCH(int, column);
        TextReportWriter report(QStringLiteral("13/12/2026"));
        report.printText(before);
        for (int i = 0; i < zones; ++i)
            report.nextZone();
        QCOMPARE(report.column(), column);
        report.printText(QStringLiteral("X"));
        report.endLine();
        report.endDocument();
        // The gap left by nextZone reads as blanks up to the target column.
        QCOMPARE(report.lines(0), QStringList(before.leftJustified(column) + u'X'));
    }

    void valuesAreWrittenAsReportsShowThem() {
        TextReportWriter report(QStringLiteral("13/12/2026"));
        report.printText(QStringLiteral("Page #"));
        // A number prints as a sign place, then its digits, then one blank. So 12 gives " 12 ",
        // and -3, whose minus fills the sign place, gives "-3 ".
        report.printNumber(12);
        report.printText(QStringLiteral("|"));
        report.printNumber(-3);
        report.printText(QStringLiteral("|"));
        // printDate writes the date string the writer was constructed with.
        report.printDate();
        report.endLine();
        report.endDocument();
        QCOMPARE(report.lines(0), QStringList(QStringLiteral("Page # 12 |-3 |13/12/2026")));
    }

    // Every colour of a report reads on white paper: a contrast of at least 4.5 to 1 by the
    // relative luminance of sRGB.
    void coloursReadOnWhitePaper_data() {
        QTest::addColumn<ReportColour>("colour");
        QTest::newRow("black") << ReportColour::Black;
        QTest::newRow("green") << ReportColour::Green;
        QTest::newRow("blue") << ReportColour::Blue;
    }
    void coloursReadOnWhitePaper() {
        QFETCH(ReportColour, colour);
        const PaperRgb rgb = paperRgb(colour);
        // Converts an 8-bit sRGB channel to linear light; below 0.04045 the curve is a straight
        // line.
        const auto linear = [](int part) {
            const double c = part / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        const double luminance =
            0.2126 * linear(rgb.red) + 0.7152 * linear(rgb.green) + 0.0722 * linear(rgb.blue);
        // This is the contrast against white, whose luminance is 1: (1 + 0.05) / (L + 0.05). Black
        // gives 21, and reaching 4.5 needs L of at most 1.05 / 4.5 − 0.05 ≈ 0.183.
        const double contrast = 1.05 / (luminance + 0.05);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
    }

    // Each endDocument is a page of its own; empty lines count, nothing-at-all makes no page.
    void documentsLinesFontsAndLogo() {
        TextReportWriter report(QStringLiteral("d"));
        // A line ended with nothing on it still counts, so the first document starts with an empty
        // line.
        report.endLine();
        report.setFont(15, true);
        report.nextZone();
        report.printText(QStringLiteral("  Brassmark for Acme"));
        report.endLine();
        report.drawLogo();
        report.setFont(10);
        report.setColour(ReportColour::Green);
        report.printText(QStringLiteral("A"));
        // A colour change mid-line starts a new run, so B begins at column 1, right after A.
        report.setColour(ReportColour::Blue);
        report.printText(QStringLiteral("B"));
        report.endDocument(); // ends the open line too
        report.endDocument(); // nothing written: no second page
        report.printText(QStringLiteral("next"));
        report.endLine();
        report.endDocument();

        QCOMPARE(int(report.documents().size()), 2);
        QCOMPARE(report.lines(0),
                 QStringList({QString(), QString(14, u' ') + QStringLiteral("  Brassmark for Acme"),
                              QStringLiteral("AB")}));
        const auto& first = report.documents()[0];
        QVERIFY(first.logo);
        QVERIFY(first.lines[2].logo);
        QCOMPARE(first.lines[1].font, (ReportFont{15, true, false}));
        QCOMPARE(first.lines[1].runs[0].column, 14);
        QCOMPARE(first.lines[2].runs[0].colour, ReportColour::Green);
        QCOMPARE(first.lines[2].runs[1].colour, ReportColour::Blue);
        QCOMPARE(first.lines[2].runs[1].column, 1);
        // The logo flag does not carry over to the next document.
        QVERIFY(!report.documents()[1].logo);
        // The plain text drops fonts and colours: each line ends in a newline and each document in
        // a form feed. The 16 blanks are the zone's 14 plus the two in the title text.
        QCOMPARE(report.text(), QStringLiteral("\n") + QString(16, u' ') +
                                    QStringLiteral("Brassmark for Acme\nAB\n\fnext\n\f"));
    }

    // A report is written whole into a recorder before it is printed; written again from the
    // recording, every line, run, font, colour, logo and document comes out as it went in.
    void writtenAgainFromARecording() {
        // Flattens every document, line and run into strings so that a mismatch shows which one
        // differs.
        const auto describe = [](const TextReportWriter& report) {
            QStringList all;
            for (const TextReportWriter::Document& document : report.documents()) {
                all << QStringLiteral("document logo=%1").arg(document.logo);
                for (const TextReportWriter::Line& line : document.lines) {
                    QString text = QStringLiteral("line logo=%1 font=%2/%3/%4:")
                                       .arg(line.logo)
                                       .arg(line.font.points)
                                       .arg(line.font.bold)
                                       .arg(line.font.italic);
                    for (const ReportRun& run : line.runs)
                        text += QStringLiteral(" [%1 %2 %3/%4/%5 %6]")
                                    .arg(run.column)
                                    .arg(run.text)
                                    .arg(run.font.points)
                                    .arg(run.font.bold)
                                    .arg(run.font.italic)
                                    .arg(int(run.colour));
                    all << text;
                }
            }
            return all;
        };
        TextReportWriter recorded(QStringLiteral("13/12/2026"));
        recorded.drawLogo();
        recorded.setFont(15, true, true);
        recorded.nextZone();
        recorded.printText(QStringLiteral("Title"));
        recorded.endLine();
        recorded.endLine();
        recorded.setFont(10);
        recorded.setColour(ReportColour::Green);
        recorded.printNumber(-7);
        recorded.setColour(ReportColour::Blue);
        recorded.printDate();
        recorded.endDocument();
        recorded.setFont(11);
        // Non-Latin characters check that runs carry text beyond Latin-1 unchanged.
        recorded.printText(QStringLiteral("Schlüssel 鍵"));
        recorded.endLine();
        // A logo drawn with no line following it before endDocument must still mark the document.
        recorded.drawLogo(); // after the document's last line
        recorded.endDocument();

        // A different date shows that printDate's text is replayed from the recording, not
        // produced again.
        TextReportWriter again(QStringLiteral("other date"));
        again.writeRecorded(recorded);
        QCOMPARE(describe(again), describe(recorded));
        QCOMPARE(again.text(), recorded.text());
        QCOMPARE(int(again.documents().size()), 2);
        QVERIFY(again.documents()[1].logo);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestReportWriter)
#include "tst_reportwriter.moc"
