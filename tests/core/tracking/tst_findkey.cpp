#include "create/GenerateSystem.h"
#include "keysystem/LabelText.h"
#include "store/Scramble.h"
#include "support/LedgerStamps.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/FindKey.h"
#include "tracking/KeyLedger.h"

#include <QSqlQuery>
#include <QTest>

using namespace brassmark;
using brassmark::test::TempDatabase;

Q_DECLARE_METATYPE(std::optional<KeyPlace>)

namespace {

std::optional<KeyPlace> at(int page, int position) { return KeyPlace{page, position}; }
const std::optional<KeyPlace> nowhere;

} // namespace

// Finding keys, users and departments on one file of three 5-pin systems of master key 54321
// (16 pages, the master key at cell 106 of page 16): a standard one with labels, descriptions,
// users and units, an interchangeable-core one and an angled-cut one.
class TestFindKey : public QObject {
    Q_OBJECT

    TempDatabase temp_;
    int system_ = 0;
    int core_ = 0;
    int angled_ = 0;
    Database& db() { return temp_.db(); }

    int generate(SystemType type) {
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        entries.numberOfPins = QStringLiteral("5");
        entries.masterKey = QStringLiteral("54321");
        entries.type = type;
        entries.controlKey = QStringLiteral("99999"); // no key of the system has these cuts
        entries.angleValues = QStringLiteral("ABCDE");
        return generateSystem(db(), entries);
    }
    void set(int system, int page, int position, const char* field, const QString& value) {
        db().exec(QStringLiteral("UPDATE Patterns SET %1 = ? WHERE SystemNumber = ? AND "
                                 "PageNumber = ? AND Position = ?")
                      .arg(QLatin1String(field)),
                  {value, system, page, position});
    }
    void label(int system, int page, int position, const QString& id) {
        set(system, page, position, "Label", paddedLabel(id));
    }
    QString cutsAt(int system, int page, int position) {
        QSqlQuery q = db().exec(QStringLiteral("SELECT Cuts FROM Patterns WHERE SystemNumber = ? "
                                               "AND PageNumber = ? AND Position = ?"),
                                {system, page, position});
        return q.next() ? unscrambleText(q.value(0).toByteArray()) : QString();
    }
    void user(int system, const QString& last, const QString& first, const QString& department) {
        db().exec(QStringLiteral("INSERT INTO KeyUsers (UserID, Firstname, Lastname, Department, "
                                 "SystemNumber) VALUES (1, ?, ?, ?, ?)"),
                  {first, last, department, system});
    }
    void department(int system, const QString& name) {
        db().exec(QStringLiteral("INSERT INTO Department (Department, SystemNumber) VALUES (?, ?)"),
                  {name, system});
    }
    void unit(int system, const QString& key, const QString& unitId, const QString& userId) {
        db().exec(QStringLiteral("INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, "
                                 "SystemNumber) VALUES (1, ?, ?, ?, ?)"),
                  {paddedLabel(key), unitId, userId, system});
    }
    void record(int system, const char* key, const char* unitId, UnitEvent event) {
        appendLedgerEvent(db(), system, QLatin1String(key), QLatin1String(unitId), QString(), event,
                          brassmark::test::testStamp());
    }
    // Entries of the unit lists, by user and by department.
    static QString byUser(const QString& shownUser, const char* key, const char* unitId) {
        return shownUser + QStringLiteral(" - ") + paddedLabel(QLatin1String(key)) +
               QStringLiteral("  ") + QLatin1String(unitId);
    }
    static QString byDepartment(const char* key, const char* unitId, const QString& user) {
        return paddedLabel(QLatin1String(key)) + QStringLiteral("  ") + QLatin1String(unitId) +
               QStringLiteral(" - ") + user;
    }
    static QString longUser() {
        // 47 characters without two blanks in a row: stored whole, shown to its 37th character
        return QStringLiteral("Featherstonehaugh-Smythe Bartholomew - FACILITY");
    }

private Q_SLOTS:
    void initTestCase() {
        system_ = generate(SystemType::Standard);
        core_ = generate(SystemType::IcCore);
        angled_ = generate(SystemType::AngledCut);

        label(system_, 1, 0, QStringLiteral("FIRST"));
        label(system_, 1, 3, QStringLiteral("A10"));
        label(system_, 2, 0, QStringLiteral("A1"));
        label(system_, 3, 7, QStringLiteral("A1 EAST"));
        label(system_, 1, 7, QStringLiteral("B-2"));
        label(system_, 5, 104, QStringLiteral("PM5"));
        // the same labels elsewhere in another system are never found from this one
        label(core_, 1, 1, QStringLiteral("A1"));
        label(core_, 1, 2, QStringLiteral("OTHER"));

        set(system_, 1, 0, "Description", QStringLiteral("Front door"));
        set(system_, 2, 9, "Description", QStringLiteral("Boiler room"));
        set(system_, 1, 50, "Description", QStringLiteral("Boiler room east"));
        set(system_, 1, 60, "Description", QStringLiteral(" hidden"));
        set(core_, 1, 1, "Description", QStringLiteral("Archive"));

        user(system_, QStringLiteral("Smith"), QStringLiteral("John"), QStringLiteral("SALES"));
        user(system_, QStringLiteral("jones"), QStringLiteral("Ann"), QStringLiteral("PRESALES"));
        user(system_, QStringLiteral("Brown"), QString(), QStringLiteral("SALES"));
        user(core_, QStringLiteral("Other"), QStringLiteral("Olga"), QStringLiteral("ELSEWHERE"));
        department(system_, QStringLiteral("SALES"));
        department(system_, QStringLiteral("PRESALES"));
        department(system_, QStringLiteral("All Staff"));
        department(system_, QString());
        department(system_, QStringLiteral("  OLD"));
        department(core_, QStringLiteral("ELSEWHERE"));

        unit(system_, QStringLiteral("A1"), QStringLiteral("001"),
             QStringLiteral("Smith John - SALES"));
        unit(system_, QStringLiteral("A10"), QStringLiteral("002"),
             QStringLiteral("Smith John - SALES"));
        unit(system_, QStringLiteral("B-2"), QStringLiteral("003"),
             QStringLiteral("jones Ann - PRESALES"));
        unit(system_, QStringLiteral("A1"), QStringLiteral("004"),
             QStringLiteral("Brown  - SALES"));
        unit(system_, QStringLiteral("A1"), QStringLiteral("005"), longUser());
        unit(core_, QStringLiteral("A1"), QStringLiteral("900"),
             QStringLiteral("Other Olga - ELSEWHERE"));
    }

    // The typed text and a blank begin the label and a blank: a label is found whole, or up to a
    // blank within it; the first key by page and position wins.
    void byLabel_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<KeyPlace>>("found");
        QTest::newRow("A1 is not A10") << "A1" << at(2, 0);
        QTest::newRow("A10") << "A10" << at(1, 3);
        QTest::newRow("hyphen") << "B-2" << at(1, 7);
        QTest::newRow("blank within the label") << "A1 EAST" << at(3, 7);
        QTest::newRow("trailing blank typed") << "A10 " << at(1, 3);
        QTest::newRow("part of a label") << "A" << nowhere;
        QTest::newRow("another case") << "a1" << nowhere;
        QTest::newRow("empty: first unlabelled key") << "" << at(1, 1);
        QTest::newRow("level master") << "PM5" << at(5, 104);
        QTest::newRow("another system's label") << "OTHER" << nowhere;
        // the control-key and angle rows carry a label of their own but are no key
        QTest::newRow("special row label") << specialRowLabel() << nowhere;
    }
    void byLabel() {
        QFETCH(QString, typed);
        QFETCH(std::optional<KeyPlace>, found);
        QCOMPARE(findKeyByLabel(db(), system_, typed), found);
    }

    void specialRowsAreNeverFound_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("control key row") << 0;
        QTest::newRow("angle row") << 1;
    }
    // The angle and control-key rows (positions 190 and 200) have no cell: a search that would
    // stop there goes on, and here finds nothing.
    void specialRowsAreNeverFound() {
        QFETCH(int, which);
        const int system = which == 0 ? core_ : angled_;
        QCOMPARE(findKeyByLabel(db(), system, specialRowLabel()), nowhere);
        QCOMPARE(findKeyByCuts(db(), system, 5,
                               which == 0 ? QStringLiteral("99999") : QStringLiteral("ABCDE")),
                 nowhere);
        // the rows are there to be passed over
        QVERIFY(cutsAt(system, 16, which == 0 ? 200 : 190)
                    .startsWith(which == 0 ? QStringLiteral("99999") : QStringLiteral("ABCDE")));
        // an empty description matches every row; the first is a real key
        QCOMPARE(findKeyByDescription(db(), system, QString()), at(1, 0));
    }

    // Cuts compare on the system's number of pins: fewer never match, more are cut to it.
    void byCuts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<KeyPlace>>("found");
        QTest::newRow("master key") << "54321" << at(16, 106);
        QTest::newRow("longer than the pins") << "54321999" << at(16, 106);
        QTest::newRow("shorter than the pins") << "5432" << nowhere;
        QTest::newRow("empty") << "" << nowhere;
        QTest::newRow("no such key") << "00000" << nowhere;
    }
    void byCuts() {
        QFETCH(QString, typed);
        QFETCH(std::optional<KeyPlace>, found);
        QCOMPARE(findKeyByCuts(db(), system_, 5, typed), found);
    }

    // Every key of a page is found by its own cuts, with or without the mark the cuts carry.
    void byCutsOfEveryCell() {
        for (int position : {0, 3, 4, 79, 80, 99, 100, 103, 104}) {
            const QString cuts = cutsAt(system_, 7, position);
            QVERIFY2(cuts.size() > 5, qPrintable(QString::number(position)));
            QCOMPARE(findKeyByCuts(db(), system_, 5, cuts.left(5)), at(7, position));
            QCOMPARE(findKeyByCuts(db(), system_, 5, cuts), at(7, position));
        }
    }

    void byDescription_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<std::optional<KeyPlace>>("found");
        QTest::newRow("first by page") << "Boiler room" << at(1, 50);
        QTest::newRow("whole") << "Boiler room east" << at(1, 50);
        QTest::newRow("beginning") << "Front" << at(1, 0);
        QTest::newRow("no entry: the first key") << "" << at(1, 0);
        QTest::newRow("another system's") << "Archive" << nowhere;
        QTest::newRow("not the beginning") << "room" << nowhere;
    }
    void byDescription() {
        QFETCH(QString, entry);
        QFETCH(std::optional<KeyPlace>, found);
        QCOMPARE(findKeyByDescription(db(), system_, entry), found);
    }

    // Only the level masters above the page master belong to many pages.
    void numerousPages_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("numerous");
        QTest::newRow("change key") << 0 << false;
        QTest::newRow("column master") << 103 << false;
        QTest::newRow("page master") << 104 << false;
        QTest::newRow("level above it") << 105 << true;
        QTest::newRow("master key of 7 pins") << 108 << true;
        QTest::newRow("angle row") << 190 << false;
        QTest::newRow("control key row") << 200 << false;
    }
    void numerousPages() {
        QFETCH(int, position);
        QFETCH(bool, numerous);
        QCOMPARE(isOnNumerousPages(KeyPlace{3, position}), numerous);
    }

    void hasPatternsOfItsOwn() {
        QVERIFY(hasPatterns(db(), system_));
        QVERIFY(!hasPatterns(db(), angled_ + 1));
        QCOMPARE(findKeyByLabel(db(), angled_ + 1, QString()), nowhere);
    }

    // The lists hold the system's own rows, sorted without regard to case; departments and
    // descriptions that are empty or begin with a blank are left out.
    void lists() {
        const FindLists lists = findLists(db(), system_);
        QCOMPARE(lists.users, (QStringList{QStringLiteral("Brown  - SALES"),
                                           QStringLiteral("jones Ann - PRESALES"),
                                           QStringLiteral("Smith John - SALES")}));
        QCOMPARE(lists.departments,
                 (QStringList{QStringLiteral("All Staff"), QStringLiteral("PRESALES"),
                              QStringLiteral("SALES")}));
        QCOMPARE(lists.descriptions,
                 (QStringList{QStringLiteral("Boiler room"), QStringLiteral("Boiler room east"),
                              QStringLiteral("Front door")}));
        const FindLists other = findLists(db(), core_);
        QCOMPARE(other.users, QStringList{QStringLiteral("Other Olga - ELSEWHERE")});
        QCOMPARE(other.descriptions, QStringList{QStringLiteral("Archive")});
    }

    void unitsByUser_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("units");
        QTest::newRow("two units") << "Smith John - SALES"
                                   << QStringList{QStringLiteral("Smith John - SALES - A1") +
                                                      QString(12, u' ') + QStringLiteral("001"),
                                                  QStringLiteral("Smith John - SALES - A10") +
                                                      QString(11, u' ') + QStringLiteral("002")};
        // cut after the first of two blanks in a row
        QTest::newRow("two blanks")
            << "Brown  - SALES" << QStringList{byUser(QStringLiteral("Brown "), "A1", "004")};
        QTest::newRow("long user shown to 37")
            << longUser() << QStringList{byUser(longUser().left(37), "A1", "005")};
        QTest::newRow("no units") << "Nobody X - SALES" << QStringList{};
        QTest::newRow("another system's user") << "Other Olga - ELSEWHERE" << QStringList{};
    }
    void unitsByUser() {
        QFETCH(QString, user);
        QFETCH(QStringList, units);
        QCOMPARE(unitsOfUser(db(), system_, user), units);
    }

    // Assignments keep a user's entry cut to 49 characters: a longer entry still finds its units.
    void unitsOfAUserWithALongEntry() {
        const QString entry =
            QStringLiteral("Montgomery-Wellington Alexandra - FACILITIES MANAGEMENT NORTH");
        QVERIFY(entry.size() > 49);
        unit(angled_, QStringLiteral("Z1"), QStringLiteral("777"), entry.left(49));
        QCOMPARE(unitsOfUser(db(), angled_, entry),
                 QStringList{byUser(entry.left(37), "Z1", "777")});
    }

    void unitsByDepartment_data() {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QStringList>("units");
        const QString smith1 =
            QStringLiteral("A1") + QString(12, u' ') + QStringLiteral("001 - Smith John - SALES");
        const QString smith2 = byDepartment("A10", "002", QStringLiteral("Smith John - SALES"));
        const QString jones = byDepartment("B-2", "003", QStringLiteral("jones Ann - PRESALES"));
        const QString brown = byDepartment("A1", "004", QStringLiteral("Brown  - SALES"));
        const QString lng = byDepartment("A1", "005", longUser());
        const QStringList all{smith1, brown, lng, smith2, jones};
        // a department that ends another's name is not that department
        QTest::newRow("SALES") << "SALES" << QStringList{smith1, brown, smith2};
        QTest::newRow("PRESALES") << "PRESALES" << QStringList{jones};
        QTest::newRow("All") << "All Staff" << all;
        QTest::newRow("all") << "all" << all;
        QTest::newRow("Everyone") << "Everyone here" << all;
        QTest::newRow("merely begins with All") << "Allotments" << all;
        QTest::newRow("no such department") << "GARDEN" << QStringList{};
    }
    void unitsByDepartment() {
        QFETCH(QString, department);
        QFETCH(QStringList, units);
        QCOMPARE(unitsOfDepartment(db(), system_, department), units);
    }

    void meansEveryone_data() {
        QTest::addColumn<QString>("department");
        QTest::addColumn<bool>("everyone");
        QTest::newRow("All") << "All" << true;
        QTest::newRow("all staff") << "all staff" << true;
        QTest::newRow("Everyone") << "Everyone" << true;
        QTest::newRow("everyone") << "everyone" << true;
        QTest::newRow("ALL in capitals") << "ALL" << false;
        QTest::newRow("EVERYONE in capitals") << "EVERYONE" << false;
        QTest::newRow("Hall") << "Hall" << false;
        QTest::newRow("empty") << "" << false;
    }
    void meansEveryone() {
        QFETCH(QString, department);
        QFETCH(bool, everyone);
        QCOMPARE(brassmark::meansEveryone(department), everyone);
    }

    // A lost, stolen or destroyed unit is listed with its state and day after its number, in
    // both lists, until a find; a loss in another system, or of another key's unit of the same
    // number, marks nothing here.
    void missingUnitsAreMarked() {
        const int system = angled_; // its own units, so the lists above stay as they are
        const QString lee = QStringLiteral("Lee Al - STORES");
        for (const char* unitId : {"31", "32", "33", "34"})
            unit(system, QStringLiteral("M1"), QLatin1String(unitId), lee);
        unit(system, QStringLiteral("M10"), QStringLiteral("34"), lee);
        record(system, "M1", "31", UnitEvent::Lost);
        record(system, "M1", "32", UnitEvent::Lost);
        record(system, "M1", "32", UnitEvent::Found);
        record(system, "M1", "33", UnitEvent::Destroyed);
        record(core_, "M1", "34", UnitEvent::Stolen);
        record(system, "M10", "34", UnitEvent::Stolen);
        QCOMPARE(unitsOfUser(db(), system, lee),
                 (QStringList{byUser(lee, "M1", "31 LOST 2026-12-12"), byUser(lee, "M1", "32"),
                              byUser(lee, "M1", "33 DESTROYED 2026-12-12"), byUser(lee, "M1", "34"),
                              byUser(lee, "M10", "34 STOLEN 2026-12-12")}));
        QCOMPARE(unitsOfDepartment(db(), system, QStringLiteral("STORES")),
                 (QStringList{byDepartment("M1", "31 LOST 2026-12-12", lee),
                              byDepartment("M1", "32", lee),
                              byDepartment("M1", "33 DESTROYED 2026-12-12", lee),
                              byDepartment("M1", "34", lee),
                              byDepartment("M10", "34 STOLEN 2026-12-12", lee)}));
    }

    void caption() {
        QCOMPARE(unitListCaption(QStringLiteral("SALES")),
                 QStringLiteral("Keys Assigned to SALES"));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestFindKey)
#include "tst_findkey.moc"
