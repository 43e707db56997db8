#include "reports/KeysByUser.h"
#include "support/LedgerStamps.h"
#include "support/ReportRows.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/KeyLedger.h"

#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

const QString kTitle = QStringLiteral("Brassmark for Acme Locks");
const QString kToday = QStringLiteral("13/12/2026");

QString zones(int n) { return QString(14 * n, u' '); }
const QString kSlotRule = QStringLiteral("     ") + QString(93, u'_');

QStringList heading() {
    return {QString(),
            QString(),
            zones(1) + QStringLiteral("  ") + kTitle,
            zones(2) + QStringLiteral("  Key Issue by User Chart for Library"),
            zones(2) + kToday,
            zones(2) + QStringLiteral(" ") + QString(77, u'_')};
}

QStringList emptySlots(int n) {
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << kSlotRule << QString();
    return lines;
}

// An entry line: the holder text + 24 blanks, cut to 36, " - ", the key padded to 14, the unit.
QString entry(const QString& holder, const QString& key, const QString& unit) {
    return QStringLiteral("      ") + (holder + QString(24, u' ')).left(36) +
           QStringLiteral(" - ") + key.leftJustified(14) + QStringLiteral(" ") + unit;
}

} // namespace

// The Key Issue by User Chart, line by line, through the text recorder.
class TestKeysByUser : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    int system_ = 0;

    Database& db() { return temp_->db(); }
    std::unique_ptr<TextReportWriter> print(const QStringList& names) {
        auto out = std::make_unique<TextReportWriter>(kToday);
        writeKeysByUserReport(db(), system_, kTitle, names, *out);
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        temp_ = std::make_unique<TempDatabase>();
        system_ = reportSystem(db(), 5);
    }
    void init() { db().exec(QStringLiteral("DELETE FROM UsertoUnit")); }

    // One chart for all chosen users, sorted by holder, key and unit whatever the order they
    // were chosen in; a short holder text moves " - " and the key left; the department is the
    // one stored with the issue; the page is filled up with empty slots.
    void oneChart() {
        addIssue(db(), system_, QStringLiteral("Smith Anna - FINANCE"), QStringLiteral("K2"),
                 QStringLiteral("2"));
        addIssue(db(), system_, QStringLiteral("Li Bo - IT"), QStringLiteral("K1"),
                 QStringLiteral("1"));
        addIssue(db(), system_, QStringLiteral("Smith Anna - FINANCE"), QStringLiteral("K1"),
                 QStringLiteral("7"));
        addIssue(db(), system_, QStringLiteral("Jones Carl - IT"), QStringLiteral("K1"),
                 QStringLiteral("3"));
        const auto out = print({QStringLiteral("Smith Anna"), QStringLiteral("Li Bo")});
        QCOMPARE(out->documents().size(), size_t(1));
        QStringList expected = heading();
        expected << kSlotRule
                 << entry(QStringLiteral("Li Bo - IT"), QStringLiteral("K1"), QStringLiteral("1"))
                 << kSlotRule
                 << entry(QStringLiteral("Smith Anna - FINANCE"), QStringLiteral("K1"),
                          QStringLiteral("7"))
                 << kSlotRule
                 << entry(QStringLiteral("Smith Anna - FINANCE"), QStringLiteral("K2"),
                          QStringLiteral("2"))
                 << emptySlots(24);
        QCOMPARE(out->lines(0), expected);
        // "Li Bo - IT" is ten characters: its " - " stands two columns left of a twelve's.
        QCOMPARE(out->lines(0)[7].indexOf(QStringLiteral(" - K1")), 6 + 10 + 24);
        QVERIFY(out->documents()[0].logo);
        QCOMPARE(out->documents()[0].lines[2].font, (ReportFont{15, true, false}));
        QCOMPARE(out->documents()[0].lines[3].font, (ReportFont{11, true, false}));
        QCOMPARE(out->documents()[0].lines[6].font, (ReportFont{10, false, false}));
    }

    // 27 slots to a page; the last page is filled up with empty slots.
    void pages_data() {
        QTest::addColumn<int>("issues");
        QTest::addColumn<QList<int>>("entriesPerPage");
        QTest::newRow("none") << 0 << QList<int>{0};
        QTest::newRow("26") << 26 << QList<int>{26};
        QTest::newRow("27") << 27 << QList<int>{27, 0};
        QTest::newRow("28") << 28 << QList<int>{27, 1};
    }
    void pages() {
        QFETCH(int, issues);
        QFETCH(QList<int>, entriesPerPage);
        for (int i = 0; i < issues; ++i)
            addIssue(db(), system_, QStringLiteral("Smith Anna - FINANCE"), QStringLiteral("K1"),
                     QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
        const auto out = print({QStringLiteral("Smith Anna")});
        QCOMPARE(int(out->documents().size()), entriesPerPage.size());
        for (int page = 0; page < entriesPerPage.size(); ++page) {
            const QStringList lines = out->lines(page);
            QCOMPARE(lines.mid(0, 6), heading());
            QCOMPARE(lines.size(), 6 + 54);
            QCOMPARE(int(lines.count(kSlotRule)), 27);
            QCOMPARE(int(lines.count(QString())), 2 + 27 - entriesPerPage[page]);
        }
    }

    // A chosen user's units are those held under their own name: another user whose name begins
    // with it is not listed, and a unit is listed once however many chosen names match.
    void usersWhoseNamesBeginAlike() {
        addIssue(db(), system_, QStringLiteral("Smith Jo - IT"), QStringLiteral("K1"),
                 QStringLiteral("1"));
        addIssue(db(), system_, QStringLiteral("Smith John - IT"), QStringLiteral("K2"),
                 QStringLiteral("2"));
        QStringList one = print({QStringLiteral("Smith Jo")})->lines(0);
        QCOMPARE(one.count(kSlotRule), 27);
        QVERIFY(one.contains(
            entry(QStringLiteral("Smith Jo - IT"), QStringLiteral("K1"), QStringLiteral("1"))));
        QVERIFY(!one.join(u'\n').contains(QStringLiteral("Smith John")));
        const QStringList both =
            print({QStringLiteral("Smith Jo"), QStringLiteral("Smith John")})->lines(0);
        QCOMPARE(both.count(entry(QStringLiteral("Smith John - IT"), QStringLiteral("K2"),
                                  QStringLiteral("2"))),
                 1);
        QCOMPARE(both.count(QString()), 2 + 25);
    }

    // A holder text cut at its full length still names its user in the chart: cut within the
    // separator, or within a name longer than the text keeps; neither names the other user.
    void cutHoldersAreListed() {
        const QString longName = QStringLiteral("Featherstonehaugh-Cholmondeley Bartholomew");
        const QString name47 = (longName + QStringLiteral("-Smythe")).left(47);
        const QString name61 = longName + QStringLiteral("-Smythe-Worthington");
        const QString cutInSeparator = (name47 + QStringLiteral(" - IT")).left(49);
        const QString cutInName = name61.left(49);
        addIssue(db(), system_, cutInSeparator, QStringLiteral("K1"), QStringLiteral("1"));
        addIssue(db(), system_, cutInName, QStringLiteral("K2"), QStringLiteral("2"));
        addIssue(db(), system_, QStringLiteral("Smith Jo - IT"), QStringLiteral("K3"),
                 QStringLiteral("3"));
        const QString first = entry(cutInSeparator, QStringLiteral("K1"), QStringLiteral("1"));
        const QString second = entry(cutInName, QStringLiteral("K2"), QStringLiteral("2"));
        const QStringList both = print({name47, name61})->lines(0);
        QCOMPARE(both.count(first), 1);
        QCOMPARE(both.count(second), 1);
        QVERIFY(!both.join(u'\n').contains(QStringLiteral("Smith Jo")));
        const QStringList one = print({name61})->lines(0);
        QCOMPARE(one.count(second), 1);
        QCOMPARE(one.count(first), 0);
    }

    // A lost, stolen or destroyed unit has its state and day after its number until it is
    // found or given back; the same number of another key is not marked. The widest marked
    // entry (a unit ID of 8, the longest state) stays within the rule.
    void missingUnits() {
        // Keys of their own: the ledger keeps its rows, and the other charts stay unmarked.
        const QString smith = QStringLiteral("Smith Anna - FINANCE");
        const QString longHolder = QString(36, u'H');
        addIssue(db(), system_, smith, QStringLiteral("L1"), QStringLiteral("7"));
        addIssue(db(), system_, smith, QStringLiteral("L1"), QStringLiteral("8"));
        addIssue(db(), system_, smith, QStringLiteral("L2"), QStringLiteral("7"));
        addIssue(db(), system_, smith, QStringLiteral("L2"), QStringLiteral("9"));
        addIssue(db(), system_, longHolder, QStringLiteral("L1"), QStringLiteral("12345678"));
        const auto record = [&](const char* key, const char* unit, UnitEvent event) {
            appendLedgerEvent(db(), system_, QLatin1String(key), QLatin1String(unit), QString(),
                              event, testStamp());
        };
        record("L1", "7", UnitEvent::Lost);
        record("L1", "8", UnitEvent::Lost);
        record("L1", "8", UnitEvent::Returned);
        record("L2", "9", UnitEvent::Stolen);
        record("L2", "9", UnitEvent::Found);
        record("L1", "12345678", UnitEvent::Destroyed);
        const QStringList lines =
            print({QStringLiteral("Smith Anna"), longHolder})->lines(0).mid(heading().size());
        const QString widest = entry(longHolder, QStringLiteral("L1"),
                                     QStringLiteral("12345678 DESTROYED 2026-12-12"));
        QCOMPARE(
            lines.mid(0, 10),
            (QStringList{kSlotRule, widest, kSlotRule,
                         entry(smith, QStringLiteral("L1"), QStringLiteral("7 LOST 2026-12-12")),
                         kSlotRule, entry(smith, QStringLiteral("L1"), QStringLiteral("8")),
                         kSlotRule, entry(smith, QStringLiteral("L2"), QStringLiteral("7")),
                         kSlotRule, entry(smith, QStringLiteral("L2"), QStringLiteral("9"))}));
        QVERIFY2(widest.size() <= kSlotRule.size(), qPrintable(QString::number(widest.size())));
    }

    void holderIsUser_data() {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("same");
        QTest::newRow("with department") << "Smith Jo - IT"
                                         << "Smith Jo" << true;
        QTest::newRow("longer first name") << "Smith John - IT"
                                           << "Smith Jo" << false;
        QTest::newRow("name only") << "Smith Jo"
                                   << "Smith Jo" << true;
        QTest::newRow("other user") << "Jones Jo - IT"
                                    << "Smith Jo" << false;
        const QString longName = QStringLiteral("Featherstonehaugh-Cholmondeley Bartholomew");
        const QString name47 = (longName + QStringLiteral("-Smythe")).left(47);
        QTest::newRow("cut in the separator")
            << (name47 + QStringLiteral(" - IT")).left(49) << name47 << true;
        QTest::newRow("cut at 49 within the department")
            << (longName + QStringLiteral(" - MAINTENANCE")).left(49) << longName << true;
        QTest::newRow("short holder is no cut") << "Smith J"
                                                << "Smith Jo" << false;
    }
    void holderIsUser() {
        QFETCH(QString, holder);
        QFETCH(QString, name);
        QFETCH(bool, same);
        QCOMPARE(brassmark::holderIsUser(holder, name), same);
    }

    void emptyListPrintsNothing() {
        addIssue(db(), system_, QStringLiteral("Li Bo - IT"), QStringLiteral("K1"),
                 QStringLiteral("1"));
        QVERIFY(print({})->documents().empty());
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestKeysByUser)
#include "tst_keysbyuser.moc"
