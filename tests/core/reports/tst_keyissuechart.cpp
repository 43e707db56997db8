/*
 * Tests the key issue chart printer against a temporary database: each case seeds key system 1
 * with keys, units, user assignments and ledger events, prints charts for a list of padded key
 * labels into a TextReportWriter, and compares the captured lines with lines rebuilt from the same
 * constants. The heading and emptySlots helpers rebuild the fixed parts of a page, so each case
 * only spells out the slots that differ. init must run first, because every helper works on the
 * database it creates.
 */
#include "reports/KeyIssueChart.h"
#include "support/KeyUserRows.h"
#include "support/LedgerStamps.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/KeyLedger.h"

#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// Handed to the writer and expected at the end of the heading's third line.
const QString kDate = QStringLiteral("13/12/2026");
const QString kZone(14, u' ');
// heading() returns six lines, so the first slot of a page starts at index 6.
constexpr int kHeadingLines = 6;
// Each slot is two lines (a rule and a text line), so a full page is 6 + 2 * 28 = 62 lines.
constexpr int kSlotsPerPage = 28;
// 94 characters: a leading space and 93 underscores; missingUnits checks that the widest marked
// line fits inside it.
const QString kRule = u' ' + QString(93, u'_');

// Zero-pads to two digits (7 gives "U07"), so for 1 to 99 the alphabetical order of the chart
// matches the loop order in pageBreaks.
QString unitName(int i) { return QStringLiteral("U%1").arg(i, 2, 10, QLatin1Char('0')); }

} // namespace

class tst_keyissuechart : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;

    // Writes straight into UsertoUnit for system 1, with the key padded to 12 like the labels
    // passed to printed.
    void assign(const QString& key, const QString& unit, const QString& user) {
        temp_->db().exec(QStringLiteral("INSERT INTO UsertoUnit (KeyID, UnitID, UserID, "
                                        "SystemNumber) VALUES (?, ?, ?, 1)"),
                         {key.leftJustified(12), unit, user});
    }
    // Returns the writer so a case can read both its documents and their plain lines.
    std::unique_ptr<TextReportWriter> printed(const QStringList& keys) {
        auto writer = std::make_unique<TextReportWriter>(kDate);
        printKeyIssueCharts(*writer, temp_->db(), 1, QStringLiteral("Brassmark for Acme"), keys);
        return writer;
    }
    // Only key A1's fields appear here, so it matches only A1's pages: description padded to 34,
    // department to 18, then the date, under an 80-wide rule.
    static QStringList heading() {
        return {QString(),
                QString(),
                kZone + QStringLiteral("  Brassmark for Acme"),
                kZone + QStringLiteral("        Key Issue Chart - Town Hall - Key A1          "),
                kZone + QStringLiteral("        ") +
                    QStringLiteral("Front door").leftJustified(34) + u' ' +
                    QStringLiteral("Sales").leftJustified(18) + u' ' + kDate,
                kZone + u' ' + QString(80, u'_')};
    }
    // An empty slot is a rule followed by a blank line.
    static QStringList emptySlots(int count) {
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << kRule << QString();
        return lines;
    }

private Q_SLOTS:
    // Each case gets a fresh database holding system "Town Hall" with keys A1 and B2.
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        temp_->db().exec(QStringLiteral("INSERT INTO KeySystem (SystemId, SystemName) VALUES (1, "
                                        "'Town Hall')"));
        insertKey(temp_->db(), 1, 1, 0, QStringLiteral("A1"), QStringLiteral("Front door"),
                  QStringLiteral("Sales"));
        insertKey(temp_->db(), 1, 1, 1, QStringLiteral("B2"), QStringLiteral("Back door"),
                  QStringLiteral("Stores"));
    }

    // Units in alphabetical order, each held unit with its holder, an unheld one alone, the
    // rest of the page ruled; a key without units prints nothing, not even a heading.
    void oneChart() {
        insertUnit(temp_->db(), 1, 1, QStringLiteral("3"), QStringLiteral("A1"));
        insertUnit(temp_->db(), 1, 2, QStringLiteral("10"), QStringLiteral("A1"));
        insertUnit(temp_->db(), 1, 3, QStringLiteral("2"), QStringLiteral("A1"));
        // Unit 9 belongs to C3, which is not printed, so it must not show on A1's chart.
        insertUnit(temp_->db(), 1, 4, QStringLiteral("9"), QStringLiteral("C3"));
        assign(QStringLiteral("A1"), QStringLiteral("3"), QStringLiteral("Smith John"));
        assign(QStringLiteral("A1"), QStringLiteral("10"), QStringLiteral("Jones Ann"));
        // Held under B2, so A1's unit "2" still prints alone; B2 has no units, so it yields no
        // document and the count stays 1.
        assign(QStringLiteral("B2"), QStringLiteral("2"), QStringLiteral("Other Key"));
        const auto writer =
            printed({QStringLiteral("A1          "), QStringLiteral("B2          ")});
        QCOMPARE(int(writer->documents().size()), 1);
        // The order 10, 2, 3 is string order, not numeric.
        const QStringList slots{kRule, QStringLiteral(" 10 - Jones Ann"),
                                kRule, QStringLiteral(" 2"),
                                kRule, QStringLiteral(" 3 - Smith John")};
        // Three filled slots plus 25 empty ones make the 28 of a page.
        QCOMPARE(writer->lines(0), heading() + slots + emptySlots(25));
        const auto& lines = writer->documents()[0].lines;
        QCOMPARE(lines[0].font, (ReportFont{15, true, false}));
        QCOMPARE(lines[3].font, (ReportFont{11, true, false}));
        QCOMPARE(lines[5].font, (ReportFont{10, false, false}));
        QVERIFY(lines[kHeadingLines].logo);
    }

    // A unit held by several users gets a slot for each.
    void sharedUnit() {
        insertUnit(temp_->db(), 1, 1, QStringLiteral("1"), QStringLiteral("A1"));
        assign(QStringLiteral("A1"), QStringLiteral("1"), QStringLiteral("Smith John"));
        assign(QStringLiteral("A1"), QStringLiteral("1"), QStringLiteral("Jones Ann"));
        const QStringList lines = printed({QStringLiteral("A1          ")})->lines(0);
        QCOMPARE(lines.mid(kHeadingLines, 4),
                 (QStringList{kRule, QStringLiteral(" 1 - Smith John"), kRule,
                              QStringLiteral(" 1 - Jones Ann")}));
        // The shared unit takes two slots, yet the page still totals 28 slots.
        QCOMPARE(lines.size(), kHeadingLines + 2 * kSlotsPerPage);
    }

    // A lost, stolen or destroyed unit has its state and day after its number, held or not,
    // until it is found; another key's loss of the same number marks nothing. The widest marked
    // line (a unit ID of 8, the longest state, a holder entry of 49) stays within the rule.
    void missingUnits() {
        const QString longHolder =
            QStringLiteral("Featherstonehaugh-Smythe Bartholomew - FACILITY");
        insertUnit(temp_->db(), 1, 1, QStringLiteral("3"), QStringLiteral("A1"));
        insertUnit(temp_->db(), 1, 2, QStringLiteral("10"), QStringLiteral("A1"));
        insertUnit(temp_->db(), 1, 3, QStringLiteral("2"), QStringLiteral("A1"));
        insertUnit(temp_->db(), 1, 4, QStringLiteral("12345678"), QStringLiteral("A1"));
        assign(QStringLiteral("A1"), QStringLiteral("3"), QStringLiteral("Smith John"));
        assign(QStringLiteral("A1"), QStringLiteral("10"), QStringLiteral("Jones Ann"));
        assign(QStringLiteral("A1"), QStringLiteral("12345678"),
               longHolder.leftJustified(49, u'.'));
        // Every event carries testStamp(), which is why each mark shows the day 2026-12-12.
        const auto record = [&](const char* key, const char* unit, UnitEvent event) {
            appendLedgerEvent(temp_->db(), 1, QLatin1String(key), QLatin1String(unit), QString(),
                              event, testStamp());
        };
        record("A1", "3", UnitEvent::Lost);
        record("A1", "10", UnitEvent::Stolen);
        // Found after Stolen clears unit 10's mark, and B2's Lost on the same number leaves A1's
        // unit 10 unmarked.
        record("A1", "10", UnitEvent::Found);
        record("B2", "10", UnitEvent::Lost);
        record("A1", "2", UnitEvent::Stolen);
        record("A1", "12345678", UnitEvent::Destroyed);
        const QStringList lines = printed({QStringLiteral("A1          ")})->lines(0);
        // 33 characters of prefix plus the 49-character holder give 82, within the rule's 94.
        const QString widest = QStringLiteral(" 12345678 DESTROYED 2026-12-12 - ") +
                               longHolder.leftJustified(49, u'.');
        QCOMPARE(lines.mid(kHeadingLines, 8),
                 (QStringList{kRule, QStringLiteral(" 10 - Jones Ann"), kRule, widest, kRule,
                              QStringLiteral(" 2 STOLEN 2026-12-12"), kRule,
                              QStringLiteral(" 3 LOST 2026-12-12 - Smith John")}));
        QVERIFY2(widest.size() <= kRule.size(), qPrintable(QString::number(widest.size())));
    }

    // Page breaks come from counting slots while the assignments are walked: the 28th held
    // slot breaks at once; an unheld 28th waits for the next unit's walk; with no assignment
    // in the system there is no break at all.
    void pageBreaks_data() {
        QTest::addColumn<int>("units");
        QTest::addColumn<QList<int>>("unheld"); // unit numbers nobody holds
        QTest::addColumn<bool>("noAssignments");
        QTest::addColumn<QList<int>>("filled"); // filled slots per document
        QTest::addColumn<QList<int>>("empty");  // empty slots per document
        // 28 held units fill the first page and break at once, so a second document holds only 28
        // empty slots.
        QTest::newRow("28 held") << 28 << QList<int>{} << false << QList<int>{28, 0}
                                 << QList<int>{0, 28};
        QTest::newRow("29 held") << 29 << QList<int>{} << false << QList<int>{28, 1}
                                 << QList<int>{0, 27};
        // Unit 28 is unheld and nothing follows it, so no walk triggers the break and there is a
        // single document.
        QTest::newRow("28th unheld, last")
            << 28 << QList<int>{28} << false << QList<int>{28} << QList<int>{0};
        QTest::newRow("28th unheld, one more")
            << 29 << QList<int>{28} << false << QList<int>{28, 1} << QList<int>{0, 27};
        // With no assignment, all 30 units land on one document, past 28 slots and with no
        // padding.
        QTest::newRow("no assignment at all")
            << 30 << QList<int>{} << true << QList<int>{30} << QList<int>{0};
        // 27 held units leave one empty slot to fill the page.
        QTest::newRow("27 held") << 27 << QList<int>{} << false << QList<int>{27} << QList<int>{1};
    }
    void pageBreaks() {
        QFETCH(int, units);
        QFETCH(QList<int>, unheld);
        QFETCH(bool, noAssignments);
        QFETCH(QList<int>, filled);
        QFETCH(QList<int>, empty);
        for (int i = 1; i <= units; ++i) {
            insertUnit(temp_->db(), 1, i, unitName(i), QStringLiteral("A1"));
            if (!noAssignments && !unheld.contains(i))
                assign(QStringLiteral("A1"), unitName(i), QStringLiteral("User %1").arg(i));
        }
        const auto writer = printed({QStringLiteral("A1          ")});
        QCOMPARE(int(writer->documents().size()), filled.size());
        // Counts unit numbers across documents, so the second page continues at U29.
        int next = 1;
        for (int d = 0; d < filled.size(); ++d) {
            const QStringList lines = writer->lines(d);
            QCOMPARE(lines.mid(0, kHeadingLines), heading());
            // For example, the "29 held" row's second document has 6 + 2 * (1 + 27) = 62 lines.
            QCOMPARE(lines.size(), kHeadingLines + 2 * (filled[d] + empty[d]));
            for (int s = 0; s < filled[d]; ++s, ++next) {
                QCOMPARE(lines[kHeadingLines + 2 * s], kRule);
                const QString expected = u' ' + unitName(next) +
                                         (noAssignments || unheld.contains(next)
                                              ? QString()
                                              : QStringLiteral(" - User %1").arg(next));
                QCOMPARE(lines[kHeadingLines + 2 * s + 1], expected);
            }
            // Whatever follows the filled slots must be exactly the expected count of empty slots.
            QCOMPARE(lines.mid(kHeadingLines + 2 * filled[d]), emptySlots(empty[d]));
        }
    }
};

BRASSMARK_TEST_MAIN(tst_keyissuechart)
#include "tst_keyissuechart.moc"
