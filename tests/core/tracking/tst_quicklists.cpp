/*
 * Checks the quick lists for a selected key: the doors a key label opens, the units and holders of
 * a label, units taken out of holding by ledger events, and how operated keys are grouped under
 * masters. init labels three cells of page 1 and one of page 2 through the page view. It then
 * writes door and unit rows straight into the tables, with labels padded to 12 columns, and shows
 * page 1 again. Each test slot starts on a fresh temporary database, so no test sees another's
 * rows.
 */
#include "create/GenerateSystem.h"
#include "keysystem/OpenKeySystem.h"
#include "support/LedgerStamps.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/KeyLedger.h"
#include "tracking/QuickLists.h"

#include <QTest>

using namespace brassmark;
using brassmark::test::TempDatabase;

// The quick lists of the selected key on the 6-pin system of master key 654321.
class TestQuickLists : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<OpenKeySystem> open_;
    int system_ = 0;

    // Shows the page before saving so that the cell number refers to that page; a save that does
    // not report Saved fails the current test.
    void label(int page, int cell, const QString& id) {
        open_->fillPage(page, true);
        QCOMPARE(open_->saveKeyInfo(cell, page, {id, {}, {}}, true),
                 OpenKeySystem::SaveOutcome::Saved);
    }
    // Writes a door row directly, keyed by the label padded with blanks to 12 columns (a longer
    // label is cut at 12), which is the form the lookups compare against.
    void door(const QString& name, const QString& key) {
        temp_->db().exec(
            QStringLiteral("INSERT INTO Doors (Doorid, SystemNumber, DoorLabel, DoorLocation, "
                           "DoorDescription, CutsLabel) VALUES (?, ?, ?, '', ?, ?)"),
            {system_ * 10000 + 1, system_, name, QStringLiteral("desc"),
             key.leftJustified(12, u' ', true)});
    }
    // Links a unit number and its holder to a key label padded the same way as the doors.
    void unit(const QString& unitId, const QString& key, const QString& user) {
        temp_->db().exec(QStringLiteral("INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, "
                                        "SystemNumber) VALUES (1, ?, ?, ?, ?)"),
                         {key.leftJustified(12, u' ', true), unitId, user, system_});
    }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        system_ = generateSystem(temp_->db(), entries);
        open_ = OpenKeySystem::load(temp_->db(), system_);
        // Empties the cells first, so the only labels on the system are the four set below.
        open_->clearCells();
        label(1, 0, QStringLiteral("A1"));
        label(1, 1, QStringLiteral("A10"));
        label(1, 2, QStringLiteral("ABCDEFGHIJKL"));
        label(2, 0, QStringLiteral("P2"));
        door(QStringLiteral("D-A1"), QStringLiteral("A1"));
        door(QStringLiteral("D-A10"), QStringLiteral("A10"));
        door(QStringLiteral("D-LONG"), QStringLiteral("ABCDEFGHIJKL"));
        door(QStringLiteral("D-P2"), QStringLiteral("P2"));
        unit(QStringLiteral("7"), QStringLiteral("A1"), QStringLiteral("SMITH, J"));
        unit(QStringLiteral("8"), QStringLiteral("A10"), QStringLiteral("JONES, K"));
        // Leaves page 1 shown; the cell numbers in the data rows are read against this page.
        open_->fillPage(1, true);
    }

    // Labels are compared with the blank that ends them, so "A1" is not "A10".
    void doorsOfAKey_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("keyId");
        QTest::addColumn<QStringList>("doors");
        QTest::newRow("A1") << 0 << "A1          " << QStringList{QStringLiteral("D-A1 desc")};
        QTest::newRow("A10") << 1 << "A10         " << QStringList{QStringLiteral("D-A10 desc")};
        QTest::newRow("twelve characters")
            << 2 << "ABCDEFGHIJKL" << QStringList{QStringLiteral("D-LONG desc")};
        // A blank key ID with no door gives the single entry None, not an empty list.
        QTest::newRow("no label") << 3 << " " << QStringList{QStringLiteral("None")};
        // Z9 is on no door, so its list is the single entry None.
        QTest::newRow("labelled, no door") << 5 << "Z9 " << QStringList{QStringLiteral("None")};
        // a master lists the doors of every labelled key it operates
        QTest::newRow("page master")
            << 104 << QStringLiteral("PM ")
            << QStringList{QStringLiteral("D-A1 desc"), QStringLiteral("D-A10 desc"),
                           QStringLiteral("D-LONG desc")};
        QTest::newRow("grand master")
            << 107 << QStringLiteral("GM ")
            << QStringList{QStringLiteral("D-A1 desc"), QStringLiteral("D-A10 desc"),
                           QStringLiteral("D-LONG desc"), QStringLiteral("D-P2 desc")};
        // Cell 9, named here a block master of other keys, gets None because none of the labels
        // with doors is among the keys it operates.
        QTest::newRow("block master of other keys")
            << 9 << "BM " << QStringList{QStringLiteral("None")};
    }
    void doorsOfAKey() {
        QFETCH(int, cell);
        QFETCH(QString, keyId);
        QFETCH(QStringList, doors);
        // Each entry is the door label and its description joined by a blank, listed in the order
        // of the expected list.
        QCOMPARE(doorEntries(*open_, cell, keyId), doors);
    }

    void usersOfAKey_data() {
        QTest::addColumn<QString>("keyId");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("A1") << "A1 " << QStringList{QStringLiteral("7-SMITH, J")};
        QTest::newRow("A10") << "A10 " << QStringList{QStringLiteral("8-JONES, K")};
        // Labels are matched on their 12 blank-padded columns, however the box ends.
        QTest::newRow("A10 without its blank")
            << "A10" << QStringList{QStringLiteral("8-JONES, K")};
        // A blank key ID and a label whose key has no unit both give the single entry None.
        QTest::newRow("no label") << "  " << QStringList{QStringLiteral("None")};
        QTest::newRow("nobody") << "P2 " << QStringList{QStringLiteral("None")};
    }
    void usersOfAKey() {
        QFETCH(QString, keyId);
        QFETCH(QStringList, entries);
        // Each entry is the unit number, a hyphen and the holder's name.
        QCOMPARE(keyUserEntries(*open_, keyId), entries);
    }

    // A lost, stolen or destroyed unit is not held: it is listed with its state and day, its
    // holder in brackets, until it is found or given back; labels are told apart.
    void missingUnitsOfAKey_data() {
        QTest::addColumn<QStringList>("events"); // key, unit and event, in order
        QTest::addColumn<QString>("keyId");
        QTest::addColumn<QStringList>("entries");
        // The entry of unit 7 while it is held; a found or returned event brings it back to this
        // form.
        const QString held = QStringLiteral("7-SMITH, J");
        const auto events = [](std::initializer_list<const char*> list) {
            QStringList lines;
            for (const char* line : list)
                lines << QLatin1String(line);
            return lines;
        };
        QTest::newRow("lost") << events({"A1 7 lost"}) << "A1 "
                              << QStringList{QStringLiteral("7 LOST 2026-12-12 (SMITH, J)")};
        QTest::newRow("destroyed")
            << events({"A1 7 destroyed"}) << "A1 "
            << QStringList{QStringLiteral("7 DESTROYED 2026-12-12 (SMITH, J)")};
        QTest::newRow("found") << events({"A1 7 stolen", "A1 7 found"}) << "A1 "
                               << QStringList{held};
        QTest::newRow("returned") << events({"A1 7 lost", "A1 7 returned"}) << "A1 "
                                  << QStringList{held};
        // Losses recorded under A10 with unit numbers 7 and 8 leave A1's unit 7 held, so the
        // ledger is matched on the key label and not on the unit number alone.
        QTest::newRow("A10 is not A1")
            << events({"A10 7 lost", "A10 8 lost"}) << "A1 " << QStringList{held};
        QTest::newRow("A10") << events({"A10 8 stolen"}) << "A10 "
                             << QStringList{QStringLiteral("8 STOLEN 2026-12-12 (JONES, K)")};
    }
    void missingUnitsOfAKey() {
        QFETCH(QStringList, events);
        QFETCH(QString, keyId);
        QFETCH(QStringList, entries);
        // Each event line is a key label, a unit number and an event name separated by single
        // blanks; events are appended in order, so a found or returned event comes after the loss
        // it ends.
        for (const QString& line : std::as_const(events)) {
            const QStringList parts = line.split(u' ');
            appendLedgerEvent(temp_->db(), system_, parts[0], parts[1], QString(),
                              unitEventNamed(parts[2]).value(), brassmark::test::testStamp());
        }
        QCOMPARE(keyUserEntries(*open_, keyId), entries);
    }

    // The keys found by grouping are exactly those masterOperates passes, for every master of
    // a small system of three depths at four pins (any level), also with a master key shorter
    // than the pins and keys or masters cut short.
    void operatedKeysAreThoseMastersOperate_data() {
        QTest::addColumn<QString>("masterKey");
        QTest::newRow("master key 3333") << "3333";
        QTest::newRow("master key 21 (short)") << "21";
    }
    void operatedKeysAreThoseMastersOperate() {
        QFETCH(QString, masterKey);
        constexpr int kPins = 4;
        QStringList cuts;
        // The 81 keys are every combination of cuts 1 to 3 on four pins, and pin 0 takes the
        // lowest base-3 digit of n. For n = 5: pin 0 gets 5 % 3 = 2, giving '3'; pin 1 gets 1,
        // giving '2'; the rest get 0, giving '1'. The key is 3211.
        for (int n = 0; n < 81; ++n) {
            QString key;
            for (int pin = 0, rest = n; pin < kPins; ++pin, rest /= 3)
                key += QChar(u'1' + rest % 3);
            cuts << key;
        }
        QStringList keys = cuts;
        // A key shorter than the pins and a key longer than the pins are added after the 81 full
        // keys.
        keys << QStringLiteral("12") << QStringLiteral("33331");
        OperatedKeys operated(keys, masterKey, kPins);
        int checked = 0;
        // Every full key acts as a master, together with a one-cut master and an empty one.
        for (const QString& master : cuts + QStringList{QStringLiteral("3"), QString()}) {
            std::vector<int> expected;
            // The brute-force list holds key indexes in ascending order, so of() must return its
            // operated indexes sorted the same way.
            for (int key = 0; key < int(keys.size()); ++key)
                if (masterOperates(master, masterKey, keys[key], kPins))
                    expected.push_back(key);
            QVERIFY2(operated.of(master) == expected, qPrintable(master));
            checked += int(expected.size());
        }
        QVERIFY(checked > 81); // masters above the change keys operate several
    }

    // isMasterCell is checked only on these chosen cell numbers; each failure names its cell.
    void mastersAreTold() {
        for (int cell : {4, 9, 74, 79, 80, 99, 100, 104, 108})
            QVERIFY2(isMasterCell(cell), qPrintable(QString::number(cell)));
        for (int cell : {0, 3, 5, 78})
            QVERIFY2(!isMasterCell(cell), qPrintable(QString::number(cell)));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestQuickLists)
#include "tst_quicklists.moc"
