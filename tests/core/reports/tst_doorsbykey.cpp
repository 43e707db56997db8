#include "create/GenerateSystem.h"
#include "reports/DoorsByKey.h"
#include "support/ReportRows.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

const QString kTitle = QStringLiteral("Brassmark for Acme Locks");
const QString kToday = QStringLiteral("13/12/2026");

QString zones(int n) { return QString(14 * n, u' '); }

QStringList heading(const QString& caption = QStringLiteral(" Doors by Key List - ")) {
    return {zones(1) + QStringLiteral(" "),
            zones(1) + QStringLiteral(" "),
            zones(1) + QStringLiteral(" "),
            zones(1) + QStringLiteral("  ") + kTitle,
            zones(2) + caption + QStringLiteral("Library"),
            zones(2) + QStringLiteral(" ") + kToday,
            zones(2) + QStringLiteral(" ") + QString(77, u'_')};
}

// The description field: the description and 37 blanks, cut to 40.
QString described(const QString& description) { return (description + QString(37, u' ')).left(40); }

// A master's door entry: the door label on a leader of 16, the description on one of 40.
QString masterEntry(const QString& door, const QString& description, const QString& key) {
    return QStringLiteral("      ") + (door + QString(16, u'.')).left(16) + QStringLiteral(" ") +
           (description + QStringLiteral(" ") + QString(68, u'.')).left(40) +
           QStringLiteral(" assigned to key ") + key.leftJustified(12);
}

} // namespace

// The doors by key report, line by line, through the text recorder.
class TestDoorsByKey : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    int system_ = 0;

    Database& db() { return temp_->db(); }
    std::unique_ptr<TextReportWriter> print(const QStringList& labels) {
        auto out = std::make_unique<TextReportWriter>(kToday);
        writeDoorsByKeyReport(db(), system_, kTitle, labels, *out);
        return out;
    }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        system_ = reportSystem(db());
    }
    void cleanup() { temp_.reset(); }

    // A change key lists its own doors in door-label order, with description and location in
    // full; a key whose ID begins another's does not list the other key's doors.
    void changeKey() {
        addKey(db(), system_, 0, QStringLiteral("A"), QStringLiteral("123456"),
               QStringLiteral("Front office"), QStringLiteral("ADMIN"));
        addKey(db(), system_, 1, QStringLiteral("AB"), QStringLiteral("223456"));
        addDoor(db(), system_, QStringLiteral("D2"), QStringLiteral("A"), QStringLiteral("Oak"),
                QStringLiteral("North wing"));
        addDoor(db(), system_, QStringLiteral("D1"), QStringLiteral("A"), QStringLiteral("Glass"),
                QStringLiteral("Lobby"));
        addDoor(db(), system_, QStringLiteral("D3"), QStringLiteral("AB"), QStringLiteral("Steel"));

        const auto out = print({QStringLiteral("A")});
        QCOMPARE(out->documents().size(), size_t(1));
        QStringList expected = heading();
        expected << QStringLiteral(" ")
                 << QStringLiteral("    Doors for Key - A") + QString(7, u' ') +
                        described(QStringLiteral("Front office")) + QStringLiteral("  ADMIN")
                 << QStringLiteral("    D1 Glass Lobby") << QStringLiteral("    D2 Oak North wing");
        QCOMPARE(out->lines(0), expected);
        QVERIFY(out->documents()[0].logo);
        QCOMPARE(out->documents()[0].lines[8].font, (ReportFont{10, true, false}));
        QCOMPARE(out->documents()[0].lines[9].font, (ReportFont{10, false, false}));
    }

    // Where the description and department start: after zone moves from the key ID.
    void keyLineColumns_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("masterColumn");
        QTest::addColumn<int>("changeColumn");
        QTest::newRow("7 characters") << "ABCDEFG" << 14 << 28;
        QTest::newRow("8 characters") << "ABCDEFGH" << 14 << 42;
        QTest::newRow("9 characters") << "ABCDEFGHI" << 14 << 42;
        QTest::newRow("10 characters") << "ABCDEFGHIJ" << 28 << 42;
        QTest::newRow("12 characters, cut to 11") << "ABCDEFGHIJKL" << 28 << 42;
    }
    void keyLineColumns() {
        QFETCH(QString, label);
        QFETCH(int, masterColumn);
        QFETCH(int, changeColumn);
        addKey(db(), system_, 0, label, QStringLiteral("123456"), QStringLiteral("Desc"),
               QStringLiteral("DEPT"));
        addKey(db(), system_, 4, label.toLower(), QStringLiteral("153456"), QStringLiteral("Desc"),
               QStringLiteral("DEPT"));
        addDoor(db(), system_, QStringLiteral("D1"), label);
        const QStringList lines = print({label, label.toLower()})->lines(0);
        QCOMPARE(lines[8].indexOf(QStringLiteral("Desc")), changeColumn);
        QVERIFY(
            lines[8].startsWith(QStringLiteral("    Doors for Key - ") + label.left(11) + u' '));
        QCOMPARE(lines[8].indexOf(QStringLiteral("DEPT")), changeColumn + 42 - changeColumn % 14);
        QCOMPARE(lines[11].indexOf(QStringLiteral("Desc")), masterColumn);
        QVERIFY(lines[11].startsWith(QStringLiteral("    ") + label.toLower().left(11)));
    }

    // A master lists the doors of every labelled key it operates, each naming its key, in
    // door-label order; keys it does not operate and doors keyed to no key are left out.
    void master() {
        // The block master 1xxxxx operates every key cut 1 at the first pin.
        addKey(db(), system_, 4, QStringLiteral("BM1"), QStringLiteral("154321"),
               QStringLiteral("Block one"), QStringLiteral("FACILITIES"));
        addKey(db(), system_, 0, QStringLiteral("K1"), QStringLiteral("123456"));
        addKey(db(), system_, 1, QStringLiteral("K2"), QStringLiteral("111111"));
        addKey(db(), system_, 2, QStringLiteral("K3"), QStringLiteral("223456"));
        addDoor(db(), system_, QStringLiteral("B-2"), QStringLiteral("K2"),
                QStringLiteral("Store"));
        addDoor(db(), system_, QStringLiteral("A-1"), QStringLiteral("K1"),
                QStringLiteral("A description that runs well past forty characters"));
        addDoor(db(), system_, QStringLiteral("C-3"), QStringLiteral("K3"));
        addDoor(db(), system_, QStringLiteral("M-0"), QStringLiteral("BM1"),
                QStringLiteral("Plant"));
        addDoor(db(), system_, QStringLiteral("X-9"), QString());

        const QStringList lines = print({QStringLiteral("BM1")})->lines(0);
        QStringList expected = heading();
        expected << QString()
                 << QStringLiteral("    BM1") + QString(7, u' ') +
                        described(QStringLiteral("Block one")) + QStringLiteral("  FACILITIES")
                 << QStringLiteral("       is a Master Level Key and opens the following doors")
                 << masterEntry(QStringLiteral("A-1"),
                                QStringLiteral("A description that runs well past forty "
                                               "characters"),
                                QStringLiteral("K1"))
                 << masterEntry(QStringLiteral("B-2"), QStringLiteral("Store"),
                                QStringLiteral("K2"))
                 << masterEntry(QStringLiteral("M-0"), QStringLiteral("Plant"),
                                QStringLiteral("BM1"));
        QCOMPARE(lines, expected);
    }

    // Door labels longer than their column print whole, so that two doors alike on their
    // first 16 characters stay two doors on paper.
    void masterListsLongDoorLabelsWhole() {
        addKey(db(), system_, 4, QStringLiteral("BM1"), QStringLiteral("154321"));
        addKey(db(), system_, 0, QStringLiteral("K1"), QStringLiteral("123456"));
        addKey(db(), system_, 1, QStringLiteral("K2"), QStringLiteral("111111"));
        addDoor(db(), system_, QStringLiteral("Building A Room 102"), QStringLiteral("K2"));
        addDoor(db(), system_, QStringLiteral("Building A Room 101"), QStringLiteral("K1"));
        const QStringList lines = print({QStringLiteral("BM1")})->lines(0);
        const QString tail = QStringLiteral(" ") + QString(40, u'.').replace(0, 1, u' ') +
                             QStringLiteral(" assigned to key ");
        QCOMPARE(lines.mid(lines.size() - 2),
                 (QStringList{QStringLiteral("      Building A Room 101") + tail +
                                  QStringLiteral("K1          "),
                              QStringLiteral("      Building A Room 102") + tail +
                                  QStringLiteral("K2          ")}));
    }

    // The Grand Master operates every labelled key: every door keyed to a key is listed.
    void grandMaster() {
        addKey(db(), system_, 108, QStringLiteral("GM"), QStringLiteral("654321"));
        for (int i = 0; i < 5; ++i) {
            addKey(db(), system_, i, QStringLiteral("K%1").arg(i),
                   QStringLiteral("12345%1").arg(i));
            addDoor(db(), system_, QStringLiteral("D%1").arg(i), QStringLiteral("K%1").arg(i));
        }
        addDoor(db(), system_, QStringLiteral("Unkeyed"), QString());
        const QStringList lines = print({QStringLiteral("GM")})->lines(0);
        QCOMPARE(lines.size(), 7 + 3 + 5);
        QVERIFY(lines.last().startsWith(QStringLiteral("      D4..")));
    }

    // A master whose list passes line 60 goes on under the heading " Door List Chart - " with its
    // key lines again; the next key starts a new page only when the line count has passed 60.
    void masterPageBreak_data() {
        QTest::addColumn<int>("doors");
        QTest::addColumn<QList<int>>("entriesPerPage");
        QTest::newRow("50 doors") << 50 << QList<int>{50};
        QTest::newRow("51 doors") << 51 << QList<int>{51, 0};
        QTest::newRow("52 doors") << 52 << QList<int>{51, 1};
    }
    void masterPageBreak() {
        QFETCH(int, doors);
        QFETCH(QList<int>, entriesPerPage);
        addKey(db(), system_, 108, QStringLiteral("GM"), QStringLiteral("654321"));
        addKey(db(), system_, 0, QStringLiteral("K1"), QStringLiteral("123456"));
        for (int i = 0; i < doors; ++i)
            addDoor(db(), system_, QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0')),
                    QStringLiteral("K1"));
        const auto out = print({QStringLiteral("GM")});
        QCOMPARE(int(out->documents().size()), entriesPerPage.size());
        for (int page = 0; page < entriesPerPage.size(); ++page) {
            const QStringList lines = out->lines(page);
            QCOMPARE(lines.mid(0, 7), heading(page == 0 ? QStringLiteral(" Doors by Key List - ")
                                                        : QStringLiteral(" Door List Chart - ")));
            QVERIFY(lines[8].startsWith(QStringLiteral("    GM ")));
            QCOMPARE(lines.size(), 10 + entriesPerPage[page]);
        }
    }

    // Change keys break the page before the next key once the count has passed 60.
    void changeKeysPageBreak() {
        addKey(db(), system_, 0, QStringLiteral("K1"), QStringLiteral("123456"));
        addKey(db(), system_, 1, QStringLiteral("K2"), QStringLiteral("223456"));
        addKey(db(), system_, 2, QStringLiteral("K3"), QStringLiteral("323456"));
        for (int i = 0; i < 50; ++i)
            addDoor(db(), system_, QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')),
                    QStringLiteral("K1"));
        addDoor(db(), system_, QStringLiteral("E1"), QStringLiteral("K2"));
        addDoor(db(), system_, QStringLiteral("E2"), QStringLiteral("K2"));
        // 7 + 2 + 50 = 59, then K2: 63 -> K3 starts page 2.
        const auto out = print({QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3")});
        QCOMPARE(out->documents().size(), size_t(2));
        QCOMPARE(out->lines(0).size(), 7 + 2 + 50 + 2 + 2);
        QCOMPARE(out->lines(1).mid(0, 7), heading());
        QVERIFY(out->lines(1)[8].startsWith(QStringLiteral("    Doors for Key - K3")));
        QCOMPARE(out->lines(1).size(), 9);
    }

    // Without any door in the system a change key prints nothing; a master its key lines.
    void noDoors() {
        addKey(db(), system_, 0, QStringLiteral("K1"), QStringLiteral("123456"));
        addKey(db(), system_, 108, QStringLiteral("GM"), QStringLiteral("654321"));
        QCOMPARE(print({QStringLiteral("K1")})->lines(0), heading());
        QCOMPARE(print({QStringLiteral("GM")})->lines(0).size(), 10);
    }

    // The control-key row carries a label and a position above the page's cells, but it is no
    // master: it is printed as a key of its own, not as one that opens every door.
    void controlKeyRowIsNoMaster() {
        temp_ = std::make_unique<TempDatabase>();
        system_ = reportSystem(db(), 6, SystemType::IcCore);
        addKey(db(), system_, 0, QStringLiteral("K1"), QStringLiteral("203152"));
        addDoor(db(), system_, QStringLiteral("D1"), QStringLiteral("K1"));
        const QStringList lines = print({specialRowLabel()})->lines(0);
        QCOMPARE(lines.size(), 9);
        QVERIFY(lines[8].startsWith(QStringLiteral("    Doors for Key - ")));
    }

    void emptyListPrintsNothing() {
        addKey(db(), system_, 0, QStringLiteral("K1"), QStringLiteral("123456"));
        QVERIFY(print({})->documents().empty());
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestDoorsByKey)
#include "tst_doorsbykey.moc"
