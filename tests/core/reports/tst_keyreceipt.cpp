/*
 * Tests reading and printing the receipt for one issued key unit. readKeyReceipt turns a system,
 * key, unit and holder text from a temporary database into a KeyReceipt, and writeKeyReceipt lays
 * that receipt out as text through TextReportWriter. init builds a fresh database for every slot,
 * holding one system, key A1, one key user with non-ASCII name and department, and unit 0001
 * issued to that user's holder text; cleanup drops the database. The tests check the receipt's
 * fields, the exact printed lines, how wrappedLines splits free text, the heading's placement
 * beside the logo, and that ReceiptRefused is thrown for units not held as named.
 */
#include "reports/KeyReceipt.h"
#include "reports/ReportFields.h"
#include "support/KeyUserRows.h"
#include "support/ReportRows.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// The writer is dated with this text, and the receipt prints it after "Date:".
const QString kToday = QStringLiteral("13/12/2026");

// Returns the text preceded by `column` blanks; for example, at(4, "Terms") is four blanks then
// "Terms". Expected lines are written as a column plus text.
QString at(int column, const QString& text) { return QString(column, u' ') + text; }

} // namespace

// The receipt for an issued unit, read from the file and printed as text.
class TestKeyReceipt : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // System id returned by reportSystem; every read in these tests passes it.
    int system_ = 0;

    Database& db() { return temp_->db(); }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        // receiptLayout expects the system name "Library", which comes from the system that
        // reportSystem creates here.
        system_ = reportSystem(db());
        addKey(db(), system_, 0, QStringLiteral("A1"), QStringLiteral("123456"),
               QStringLiteral("Front office"));
        // Accented Latin, Greek and CJK text checks that the receipt carries non-ASCII characters
        // through unchanged.
        insertKeyUser(db(), system_, 1, QStringLiteral("Øvergård"), QStringLiteral("Ἀθηνᾶ"),
                      QStringLiteral("研究所"));
        // The holder text is the name, " - " and the department. receiptLayout expects holderName
        // and department to come back as exactly these two parts.
        addIssue(db(), system_, QStringLiteral("Øvergård Ἀθηνᾶ - 研究所"), QStringLiteral("A1"),
                 QStringLiteral("0001"));
    }
    // Dropping temp_ after each slot releases the database before the next init creates another.
    void cleanup() { temp_.reset(); }

    // Free text is wrapped at the blanks between words; a word wider than a line is broken,
    // never cut; the text's own line breaks and empty lines stay.
    void wrapping_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("fits") << QStringLiteral("Keys stay ours") << 20
                              << QStringList{QStringLiteral("Keys stay ours")};
        QTest::newRow("at blanks")
            << QStringLiteral("Keys remain the property of the company") << 16
            << QStringList{QStringLiteral("Keys remain the"), QStringLiteral("property of the"),
                           QStringLiteral("company")};
        // A word exactly as wide as the line fills it, and the blank at the break is dropped
        // rather than carried onto the next line.
        QTest::newRow("exact width") << QStringLiteral("abcd efgh") << 4
                                     << QStringList{QStringLiteral("abcd"), QStringLiteral("efgh")};
        // A word longer than the width is broken into pieces of that width: 25 characters at width
        // 10 give 10, 10 and 5, and the last piece shares its line with the next word.
        QTest::newRow("long word")
            << QStringLiteral("see https://example.com/terms now") << 10
            << QStringList{QStringLiteral("see"), QStringLiteral("https://ex"),
                           QStringLiteral("ample.com/"), QStringLiteral("terms now")};
        // "\r\n" counts as one line break, so the doubled pair yields one empty line between the
        // paragraphs, and the tab becomes a single blank.
        QTest::newRow("paragraphs")
            << QStringLiteral("One.\r\n\r\nTwo\tthree.") << 20
            << QStringList{QStringLiteral("One."), QString(), QStringLiteral("Two three.")};
        // The width counts UTF-16 units, and a surrogate pair is never split. "ab" plus the pair
        // would be 4 units, which is over 3, so the pair moves whole to the next line with "c".
        QTest::newRow("surrogate pair kept whole")
            << QStringLiteral("ab\U0001F511cd") << 3
            << QStringList{QStringLiteral("ab"), QStringLiteral("\U0001F511c"),
                           QStringLiteral("d")};
    }
    void wrapping() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QStringList, lines);
        QCOMPARE(wrappedLines(text, width), lines);
    }

    // The receipt names the holder and department from the key user, the key with its
    // description, the unit and the company, with the memo wrapped as the terms.
    void receiptLayout() {
        // The memo has a word far longer than a line and an explicit newline, so both the breaking
        // of a word and a kept paragraph break are exercised.
        const QString memo =
            QStringLiteral("Keys remain the property of Acme Locks and must be returned when "
                           "employment ends. A lost key must be reported within 24 hours; the "
                           "cost of rekeying may be charged. Details: "
                           "https://acme.example/terms/keys/a-very-long-address-that-never-ends-"
                           "anywhere-soon\nSecond paragraph.");
        // The fourth value is the memo that is printed under "Terms". The name prints at column
        // 11, and the address and the third text print at column 16.
        saveCompanyInfo(db(), {QStringLiteral("Acme Locks"), QStringLiteral("1 Main St"),
                               QStringLiteral("Safe and sound"), memo});
        const KeyReceipt receipt =
            readKeyReceipt(db(), system_, QStringLiteral("A1"), QStringLiteral("0001"),
                           QStringLiteral("Øvergård Ἀθηνᾶ - 研究所"));
        // Name and department come from the key user's record, with the non-ASCII text intact.
        QCOMPARE(receipt.holderName, QStringLiteral("Øvergård Ἀθηνᾶ"));
        QCOMPARE(receipt.department, QStringLiteral("研究所"));
        QCOMPARE(receipt.systemName, QStringLiteral("Library"));

        TextReportWriter out(kToday);
        writeKeyReceipt(out, receipt);
        QCOMPARE(out.documents().size(), size_t(1));
        // Signature rule: 44 underscores at column 4, then 3 blanks, then 20 underscores. The
        // "Date" label, placed after a 47-wide field at column 4, lands at column 51, the start of
        // the second rule.
        const QString rule = at(4, QString(44, u'_') + QStringLiteral("   ") + QString(20, u'_'));
        // The company beside the logo, the rule and the rest below it.
        const QStringList expected{
            at(11, QStringLiteral("Acme Locks")),
            at(16, QStringLiteral("1 Main St")),
            at(16, QStringLiteral("Safe and sound")),
            QString(),
            QString(),
            QString(),
            QString(),
            QString(),
            at(4, QString(76, u'_')),
            QString(),
            at(4, QStringLiteral("Key Receipt")),
            QString(),
            at(4, QStringLiteral("Date:         ") + kToday),
            at(4, QStringLiteral("Key system:   Library")),
            at(4, QStringLiteral("Holder:       Øvergård Ἀθηνᾶ")),
            at(4, QStringLiteral("Department:   研究所")),
            at(4, QStringLiteral("Key:          A1 - Front office")),
            at(4, QStringLiteral("Unit ID:      0001")),
            QString(),
            at(4, QStringLiteral("Terms")),
            at(4,
               QStringLiteral(
                   "Keys remain the property of Acme Locks and must be returned when employment")),
            at(4,
               QStringLiteral(
                   "ends. A lost key must be reported within 24 hours; the cost of rekeying may")),
            at(4, QStringLiteral("be charged. Details:")),
            at(4,
               QStringLiteral(
                   "https://acme.example/terms/keys/a-very-long-address-that-never-ends-anywhere")),
            at(4, QStringLiteral("-soon")),
            at(4, QStringLiteral("Second paragraph.")),
            QString(),
            at(4, QStringLiteral("I have received the key unit above on these terms.")),
            QString(),
            QString(),
            rule,
            at(4, QStringLiteral("Holder's signature").leftJustified(47) + QStringLiteral("Date")),
            QString(),
            QString(),
            rule,
            at(4, QStringLiteral("Issued by (name and signature)").leftJustified(47) +
                      QStringLiteral("Date")),
        };
        // The long word is broken rather than cut, which leaves "-soon" on a line of its own.
        QCOMPARE(out.lines(0), expected);
        QVERIFY(out.documents()[0].logo);
        // Nothing of the memo is lost: its words, put together again, are the memo's.
        QString terms;
        // Collects the terms lines from just after "Terms" up to the first empty line, dropping
        // each line's four-blank indent.
        for (qsizetype i = expected.indexOf(at(4, QStringLiteral("Terms"))) + 1;
             !out.lines(0)[i].isEmpty(); ++i)
            terms += out.lines(0)[i].mid(4);
        // Blanks and newlines are removed from both sides because wrapping exchanges blanks for
        // line ends; what remains must match character for character, so no broken word lost
        // anything.
        QString squeezed = memo;
        squeezed.remove(u' ').remove(u'\n');
        QCOMPARE(terms.remove(u' '), squeezed);
    }

    // Without a memo there are no terms; a holder whose user was deleted since is named as the
    // assignment names them.
    void withoutMemoOrUser() {
        // No key user is added for this holder, so the receipt has to split the holder text
        // itself.
        addIssue(db(), system_, QStringLiteral("GONE GARY - STORES"), QStringLiteral("A1"),
                 QStringLiteral("0002"));
        const KeyReceipt receipt =
            readKeyReceipt(db(), system_, QStringLiteral("A1"), QStringLiteral("0002"),
                           QStringLiteral("GONE GARY - STORES"));
        QCOMPARE(receipt.holderName, QStringLiteral("GONE GARY"));
        QCOMPARE(receipt.department, QStringLiteral("STORES"));
        // This slot saves no company information, so the company name stays empty.
        QVERIFY(receipt.company.name.isEmpty());
        TextReportWriter out(kToday);
        writeKeyReceipt(out, receipt);
        const QStringList lines = out.lines(0);
        // With no memo, the "Terms" heading is absent and the acknowledgement sentence ends after
        // "above".
        QVERIFY(!lines.contains(at(4, QStringLiteral("Terms"))));
        QVERIFY(lines.contains(at(4, QStringLiteral("I have received the key unit above."))));
    }

    // The logo at the page's corner covers no text, and the heading stays on the page however
    // long the company's name and address are.
    void headingClearsTheLogo_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("short") << QStringLiteral("Acme Locks") << QStringLiteral("1 Main St");
        // A long name and a four-line address test wrapping beside the logo.
        QTest::newRow("long") << QStringLiteral("Northern Counties Master Locksmiths and Safe "
                                                "Engineers Limited")
                              << QStringLiteral("Unit 4, The Old Brewery Yard\nHigh Street\n"
                                                "Kirkby Lonsdale\nCumbria LA6 2AA");
    }
    void headingClearsTheLogo() {
        QFETCH(QString, name);
        QFETCH(QString, address);
        // The memo is left empty because only the heading is under test.
        saveCompanyInfo(db(), {name, address, QStringLiteral("Safe and sound"), QString()});
        TextReportWriter out(kToday);
        writeKeyReceipt(out,
                        readKeyReceipt(db(), system_, QStringLiteral("A1"), QStringLiteral("0001"),
                                       QStringLiteral("Øvergård Ἀθηνᾶ - 研究所")));
        const TextReportWriter::Document& page = out.documents().at(0);
        QVERIFY(page.logo);
        // Logo size in points (72 per inch). The check treats the logo as covering this distance
        // across and down from the page corner.
        const double logo = ReportWriter::kLogoInches * 72;
        double top = 0;
        QString heading;
        for (const TextReportWriter::Line& line : page.lines) {
            for (const ReportRun& run : line.runs) {
                const int points = run.font.points;
                qsizetype first = 0; // blanks before the text cover nothing
                while (first < run.text.size() && run.text[first] == u' ')
                    ++first;
                // The left edge in points is the run's column plus its leading blanks, times the
                // cell width at the run's point size.
                const double left = (run.column + first) * ReportWriter::cellWidthPoints(points);
                // Any visible run on a line that starts above the logo's lower edge must begin to
                // the right of the logo.
                if (top < logo && !run.text.trimmed().isEmpty())
                    QVERIFY2(left >= logo, qPrintable(run.text));
                // The line at any size is as wide as 80 cells at 10 points.
                QVERIFY2((run.column + run.text.size()) * points <= 800, qPrintable(run.text));
                // Heading text is gathered from 15-point runs and from every run beside the logo.
                if (points == 15 || top < logo)
                    heading += run.text.trimmed() + u' ';
            }
            // top advances by each line's height at its own font size, so it is always the offset
            // of the next line from the page top.
            top += ReportWriter::lineHeightPoints(line.font.points);
        }
        // Nothing of the name is lost to the wrapping.
        QVERIFY2(heading.simplified().startsWith(name), qPrintable(heading));
    }

    // No receipt for a unit the holder does not hold: it would be false evidence.
    void notIssuedIsRefused_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("holder");
        // The holder is right but this unit was never issued.
        QTest::newRow("other unit")
            << QStringLiteral("0009") << QStringLiteral("Øvergård Ἀθηνᾶ - 研究所");
        // The unit exists but is held under another holder text.
        QTest::newRow("other holder")
            << QStringLiteral("0001") << QStringLiteral("SMITH ANN - OFFICE");
    }
    void notIssuedIsRefused() {
        QFETCH(QString, unit);
        QFETCH(QString, holder);
        // Passes only if the call throws ReceiptRefused.
        QVERIFY_THROWS_EXCEPTION(ReceiptRefused,
                                 readKeyReceipt(db(), system_, QStringLiteral("A1"), unit, holder));
    }
};

// The moc include supplies the meta-object code for a Q_OBJECT class declared in a .cpp file.
BRASSMARK_TEST_GUILESS_MAIN(TestKeyReceipt)
#include "tst_keyreceipt.moc"
