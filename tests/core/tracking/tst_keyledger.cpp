/*
 * Tests the key ledger: each change made through the key users functions (issue, assign, remove,
 * delete unit, user or system, recorded unit events and imports) must append matching events, and
 * the ledger rows themselves must refuse updates and deletes. Each test gets a fresh temporary
 * database from init, holding system 3 with keys A1 and B2 and users Lee and Ray. A fixed clock is
 * advanced one minute by every by() stamp, so events read 12:01, 12:02 and onward on 2026-12-12,
 * as the expected rows show. Helpers render each event as one pipe-joined line, so a whole ledger
 * compares as a string list. Data-driven tests pair each _data function's rows with the columns
 * the test fetches.
 */
#include "create/GenerateSystem.h"
#include "shell/KeySystems.h"
#include "store/Errors.h"
#include "store/KeyLedgerTable.h"
#include "support/Fakes.h"
#include "support/KeyUserRows.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/KeyLedger.h"
#include "tracking/KeyUsers.h"
#include "tracking/Schedules.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <functional>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// System number used by every test; deletedSystemNumberIsNotReused expects the first generated
// system to get kSystem + 1, i.e. 4.
constexpr int kSystem = 3;

// An event as the tests compare it: time, account, event, key/unit, holder, department, note.
QStringList lines(std::initializer_list<const char*> texts) {
    // Turns a list of UTF-8 literals into a QStringList, so expected table rows can be written as
    // plain C strings.
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// Builds one comparable line; mid(11, 5) of "2026-12-12 12:10:00" takes "12:10", dropping the date
// and the seconds, and key and unit are joined as "A1/12".
QString shown(const LedgerEvent& e) {
    return QStringList{
        e.when.mid(11, 5), e.account, unitEventName(e.event), e.key + u'/' + e.unitId, e.holder,
        e.department,      e.note}
        .join(u'|');
}
// Keeps the order ledgerEvents returns, so expected lists are written newest first as well.
QStringList shown(const std::vector<LedgerEvent>& events) {
    QStringList lines;
    for (const LedgerEvent& e : events)
        lines << shown(e);
    return lines;
}

} // namespace

// The key ledger: every change to an issued unit appends its events in the same transaction
// as the change; the rows are never changed; read back filtered, newest first.
class TestKeyLedger : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Shared by by() and by the tests that move the date or the time directly; init resets it to
    // its default.
    FixedClock clock_;
    const Database& db() { return temp_->db(); }
    // Each change a minute after the one before.
    LedgerStamp by(const QString& note = {}) {
        // Advancing before building the stamp makes the first stamp of a test read 12:01, not
        // 12:00.
        clock_.seconds += 60;
        return {QStringLiteral("clerk"), clock_, note};
    }
    // Every event of system 3 with an empty filter, rendered by shown.
    QStringList all() { return shown(ledgerEvents(db(), kSystem, {})); }
    // Counts the whole KeyLedger table, not one system, so any stray insert shows up.
    int rows() { return count(db(), QStringLiteral("SELECT COUNT(*) FROM KeyLedger")); }
    QString lee() {
        // The holder entry as the ledger stores it; the expected rows show it as "Lee Ann -
        // ADMIN".
        return userEntry(QStringLiteral("Lee"), QStringLiteral("Ann"), {}) +
               QStringLiteral("ADMIN");
    }
    QString ray() {
        // Ray's entry, shown in the expected rows as "Ray Bo - SALES".
        return userEntry(QStringLiteral("Ray"), QStringLiteral("Bo"), {}) + QStringLiteral("SALES");
    }

    // A unit issued of A1 (unit 12) to Lee and of B2 (unit 7) to Ray, at 12:01 to 12:04.
    void issueTwo() {
        // Uses four stamps, 12:01 to 12:04; each issue records a "new unit" event without a
        // holder, and each assignment records an "issued" event with the holder.
        issueUnit(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"), by());
        assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"), lee(), by());
        issueUnit(db(), kSystem, QStringLiteral("B2"), QStringLiteral("7"), by());
        assignUser(db(), kSystem, QStringLiteral("B2"), QStringLiteral("7"), ray(), by());
    }

private Q_SLOTS:
    void init() {
        // A fresh database per test keeps one test's events out of the next test's ledger.
        temp_ = std::make_unique<TempDatabase>();
        clock_ = FixedClock{};
        // The system row supplies the name "Harbour Works" that events report.
        db().exec(QStringLiteral("INSERT INTO KeySystem (SystemId, SystemName) VALUES (?, ?)"),
                  {kSystem, QStringLiteral("Harbour Works")});
        // Keys A1 and B2 must exist in the system before any unit of them can be issued.
        insertKey(db(), kSystem, 1, 0, QStringLiteral("A1"));
        insertKey(db(), kSystem, 1, 1, QStringLiteral("B2"));
        // Lee and Ray are key users with departments, so assignments have holders and the ledger
        // has departments to record.
        insertKeyUser(db(), kSystem, 1, QStringLiteral("Lee"), QStringLiteral("Ann"),
                      QStringLiteral("ADMIN"));
        insertKeyUser(db(), kSystem, 2, QStringLiteral("Ray"), QStringLiteral("Bo"),
                      QStringLiteral("SALES"));
    }
    // Drops the temporary database after each test.
    void cleanup() { temp_.reset(); }

    // Each change of the key users window records its events, with the account, the clock's
    // time, the holder's department and the system's name; newest first.
    void keyUserChangesAreRecorded() {
        issueTwo();
        // Returns the number of assignments removed; here the one Lee held, ended at 12:05 as a
        // return.
        QCOMPARE(removeAssignment(db(), kSystem, QStringLiteral("A1"),
                                  QStringLiteral("12 - ") + lee(), AssignmentEnd::Returned, by()),
                 1);
        // Ray now holds A1/12 at 12:06, so the unit's deletion at 12:07 carries his name and
        // department.
        assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"), ray(), by());
        // The stamp's note is appended after the event's own note, giving "unit deleted; worn".
        deleteUnit(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"),
                   by(QStringLiteral("worn")));
        issueUnit(db(), kSystem, QStringLiteral("A1"), QStringLiteral("13"), by());
        deleteUnit(db(), kSystem, QStringLiteral("A1"), QStringLiteral("13"), by());
        // What changes nothing records nothing.
        const LedgerStamp unchanged{QStringLiteral("clerk"), clock_, {}};
        const int before = rows();
        // "7 " with a trailing blank still names unit 7, so the issue is refused as already
        // issued.
        QCOMPARE(issueUnit(db(), kSystem, QStringLiteral("B2"), QStringLiteral("7 "), unchanged),
                 IssueOutcome::AlreadyIssued);
        // Assigning Ray to the unit he already holds returns false and records nothing.
        QVERIFY(!assignUser(db(), kSystem, QStringLiteral("B2"), QStringLiteral("7"), ray(),
                            unchanged));
        // "9 - x" names no assignment of B2, so nothing is removed.
        QCOMPARE(removeAssignment(db(), kSystem, QStringLiteral("B2"), QStringLiteral("9 - x"),
                                  AssignmentEnd::Returned, unchanged),
                 0);
        // None of the three no-op calls above may have added a row.
        QCOMPARE(rows(), before);
        // Deleting Ray at 12:10 records a deletion of the unit he held, B2/7, noted "key user
        // deleted".
        deleteKeyUser(db(), kSystem, ray(), by());
        // Ten events, newest first: the deleted user's unit, the unit 13 issued and deleted, the
        // reassignment and deletion of unit 12, then the four events of issueTwo.
        QCOMPARE(all(), (lines({
                            "12:10|clerk|deleted|B2/7|Ray Bo - SALES|SALES|key user deleted",
                            "12:09|clerk|deleted|A1/13|||unit deleted",
                            "12:08|clerk|issued|A1/13|||new unit",
                            "12:07|clerk|deleted|A1/12|Ray Bo - SALES|SALES|unit deleted; worn",
                            "12:06|clerk|issued|A1/12|Ray Bo - SALES|SALES|",
                            "12:05|clerk|returned|A1/12|Lee Ann - ADMIN|ADMIN|",
                            "12:04|clerk|issued|B2/7|Ray Bo - SALES|SALES|",
                            "12:03|clerk|issued|B2/7|||new unit",
                            "12:02|clerk|issued|A1/12|Lee Ann - ADMIN|ADMIN|",
                            "12:01|clerk|issued|A1/12|||new unit",
                        })));
        // The system number, full timestamp and system name are not part of shown, so they are
        // checked on the newest event directly.
        const std::vector<LedgerEvent> events = ledgerEvents(db(), kSystem, {});
        QCOMPARE(events.front().systemName, QStringLiteral("Harbour Works"));
        QCOMPARE(events.front().when, QStringLiteral("2026-12-12 12:10:00"));
        QCOMPARE(events.front().system, kSystem);
    }

    // An assignment ends as a return when the copy came back, and as a correction, never a
    // return, when it was a mistake.
    void assignmentEnds_data() {
        // The end kind travels as an int and is cast back to AssignmentEnd in the test.
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("event");
        // A return has no note of its own; it is the third event, at 12:03, after the issue at
        // 12:01 and the assignment at 12:02.
        QTest::newRow("came back")
            << int(AssignmentEnd::Returned) << "12:03|clerk|returned|A1/12|Lee Ann - ADMIN|ADMIN|";
        // A mistaken assignment is recorded as "corrected" with the note "assigned by mistake".
        QTest::newRow("a mistake")
            << int(AssignmentEnd::Mistake)
            << "12:03|clerk|corrected|A1/12|Lee Ann - ADMIN|ADMIN|assigned by mistake";
    }
    // Issue at 12:01, assignment at 12:02, end at 12:03: three events, with the end first.
    void assignmentEnds() {
        QFETCH(int, end);
        QFETCH(QString, event);
        issueUnit(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"), by());
        assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"), lee(), by());
        QCOMPARE(removeAssignment(db(), kSystem, QStringLiteral("A1"),
                                  QStringLiteral("12 - ") + lee(), AssignmentEnd(end), by()),
                 1);
        QCOMPARE(all().size(), 3);
        QCOMPARE(all().first(), event);
        // Whichever way it ended, the assignment itself is gone.
        QVERIFY(assignmentEntries(db(), kSystem, QStringLiteral("A1")).isEmpty());
    }

    // A unit is missing from its last loss, theft or destruction until a find, a return or a
    // new issue; other events leave it so. Each unit is its own, by key and unit ID.
    void missingUnits_data() {
        // Each entry is "key/unit event", one minute apart; "next day" moves the date forward
        // instead.
        QTest::addColumn<QStringList>("events"); // "key/unit event", a minute apart; "next day"
        QTest::addColumn<QString>("state");      // of A1/12
        // A missing state reads as the upper-case event and the day it happened.
        QTest::newRow("lost") << lines({"A1/12 issued", "A1/12 lost"}) << "LOST 2026-12-12";
        QTest::newRow("stolen") << lines({"A1/12 stolen"}) << "STOLEN 2026-12-12";
        QTest::newRow("destroyed") << lines({"A1/12 destroyed"}) << "DESTROYED 2026-12-12";
        // A find, a return or a fresh issue after a loss clears the state.
        QTest::newRow("found") << lines({"A1/12 lost", "A1/12 found"}) << "";
        QTest::newRow("came back") << lines({"A1/12 lost", "A1/12 returned"}) << "";
        QTest::newRow("issued anew") << lines({"A1/12 stolen", "A1/12 issued"}) << "";
        // Neither a correction nor a deletion clears an earlier loss.
        QTest::newRow("corrected and deleted stay")
            << lines({"A1/12 lost", "A1/12 corrected", "A1/12 deleted"}) << "LOST 2026-12-12";
        // Stolen on the 12th and then lost on the 13th: only the later event counts, with its own
        // day.
        QTest::newRow("the last one counts")
            << lines({"A1/12 stolen", "next day", "A1/12 lost"}) << "LOST 2026-12-13";
        // A find clears the loss, so the destruction next day stands alone.
        QTest::newRow("lost again after a find")
            << lines({"A1/12 lost", "A1/12 found", "next day", "A1/12 destroyed"})
            << "DESTROYED 2026-12-13";
        // Near misses that must not mark A1/12: key A10 (begins with A1), unit 1 of A1, and unit
        // 12 of another key.
        QTest::newRow("other units") << lines({"A10/12 lost", "A1/1 lost", "B2/12 stolen"}) << "";
        QTest::newRow("a find of another unit")
            << lines({"A1/12 lost", "A1/13 found"}) << "LOST 2026-12-12";
    }
    void missingUnits() {
        QFETCH(QStringList, events);
        QFETCH(QString, state);
        // Replays the row's events through the ledger alone, without changing any unit.
        for (const QString& line : events) {
            if (line == QLatin1String("next day")) {
                // Only the date moves; by() keeps adding a minute to the time.
                clock_.date = clock_.date.addDays(1);
                continue;
            }
            // Splits on a slash or a blank: "A1/12 lost" becomes "A1", "12" and "lost".
            const QStringList parts = line.split(QRegularExpression(QStringLiteral("[/ ]")));
            // Writes the event straight to the ledger with an empty holder, so state depends only
            // on these events.
            appendLedgerEvent(db(), kSystem, parts[0], parts[1], QString(),
                              unitEventNamed(parts[2]).value(), by());
        }
        // Read for the whole system and for the key alone, found whatever blanks follow; the
        // unit ID as lists print it carries the state.
        for (const QString& key : {QString(), QStringLiteral("A1")}) {
            // An empty key reads the whole system; "A1" reads that key alone, and both must agree.
            const MissingUnits units = MissingUnits::read(db(), kSystem, key);
            const std::optional<MissingUnit> missing =
                units.find(QStringLiteral("A1  "), QStringLiteral("12 "));
            // An empty state in the row means A1/12 must not be found at all.
            QCOMPARE(missing ? missingUnitText(*missing) : QString(), state);
            // The listed unit ID carries the state after a blank, e.g. "12 LOST 2026-12-12", or
            // stays "12" when nothing is missing.
            QCOMPARE(units.marked(QStringLiteral("A1"), QStringLiteral("12")),
                     state.isEmpty() ? QStringLiteral("12") : QStringLiteral("12 ") + state);
        }
    }

    // A change and its events are stored together or not at all: when either the change or
    // its event fails, neither is kept.
    void failedChangeRecordsNothing_data() {
        // The table that refuses, and its statement, then the change.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("change");
        // Ledger rows test failures of the event insert; the other rows make the unit or user
        // delete itself fail.
        const QString ledger = QStringLiteral("KeyLedger");
        const QString insert = QStringLiteral("INSERT");
        const QString remove = QStringLiteral("DELETE");
        // The change number indexes the changes array in the test: 0 issue, 1 reassign, 2 remove,
        // 3 delete unit, 4 delete user, 5 loss, 6 return.
        QTest::newRow("issue, event fails") << ledger << insert << 0;
        QTest::newRow("assign in place of the holder, event fails") << ledger << insert << 1;
        QTest::newRow("remove, event fails") << ledger << insert << 2;
        QTest::newRow("delete unit, event fails") << ledger << insert << 3;
        // The unit's delete fails after its event was written, so the event must be rolled back
        // too.
        QTest::newRow("delete unit, unit fails after its event") << "KeyUnit" << remove << 3;
        // Deleting Lee writes events for the unit she holds before the user row fails.
        QTest::newRow("delete user, user fails after its event") << "KeyUsers" << remove << 4;
        QTest::newRow("record loss, event fails") << ledger << insert << 5;
        QTest::newRow("return, event fails") << ledger << insert << 6;
    }
    void failedChangeRecordsNothing() {
        QFETCH(QString, table);
        QFETCH(QString, event);
        QFETCH(int, change);
        issueTwo();
        // Units, holdings, users and events in one list, so a single comparison checks all four
        // tables.
        auto snapshot = [this] {
            return column(db(), QStringLiteral("SELECT 'unit ' || KeyID || UnitID FROM KeyUnit "
                                               "UNION ALL SELECT 'held ' || KeyID || UnitID || "
                                               "UserID FROM UsertoUnit UNION ALL SELECT 'user ' "
                                               "|| Lastname FROM KeyUsers UNION ALL SELECT "
                                               "'event ' || EventTime || Event FROM KeyLedger"));
        };
        const QStringList before = snapshot();
        // Makes the row's statement on the row's table fail, so the chosen change throws partway
        // through.
        refuseChanges(db(), QStringLiteral("Fail"), table, event, QStringLiteral("x"));
        // The order here must match the change numbers in failedChangeRecordsNothing_data.
        const std::function<void()> changes[] = {
            [&] { issueUnit(db(), kSystem, QStringLiteral("A1"), QStringLiteral("14"), by()); },
            [&] {
                // Assigns Ray to A1/12 in place of Lee, the holder passed in the last argument.
                assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"), ray(), by(),
                           {lee()});
            },
            [&] {
                removeAssignment(db(), kSystem, QStringLiteral("A1"),
                                 QStringLiteral("12 - ") + lee(), AssignmentEnd::Mistake, by());
            },
            [&] { deleteUnit(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"), by()); },
            [&] { deleteKeyUser(db(), kSystem, lee(), by()); },
            [&] {
                recordUnitEvent(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"),
                                UnitEvent::Lost, Permissions::all(), by());
            },
            [&] {
                recordUnitEvent(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"),
                                UnitEvent::Returned, Permissions::all(), by());
            },
        };
        // Every change must surface the failure as a DatabaseError.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, changes[change]());
        // After the failure, all four tables must read exactly as before the change.
        QCOMPARE(snapshot(), before);
    }

    // Importing units records each issue and assignment, noted as imported, in the import's
    // one transaction: a bad row later in the file, or a dry run, leaves no event.
    void importRecordsInItsTransaction_data() {
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<QString>("lastRow");
        QTest::addColumn<QStringList>("expected");
        // All three events share the import's one stamp, 12:01, and each note ends in "imported";
        // newest first, B2/8's assignment comes before its issue.
        const QStringList imported =
            lines({"12:01|importer|issued|B2/8|Lee Ann - ADMIN|ADMIN|imported",
                   "12:01|importer|issued|B2/8|||new unit; imported",
                   "12:01|importer|issued|A1/5|||new unit; imported"});
        // The last row issues B2/8 and assigns it to Lee.
        QTest::newRow("stored") << false << "B2,8,Lee Ann - ADMIN" << imported;
        QTest::newRow("dry run") << true << "B2,8,Lee Ann - ADMIN" << QStringList();
        // Key Z9 is not among the keys init created, so the row is bad and even A1/5's events must
        // vanish.
        QTest::newRow("bad last row") << false << "Z9,1," << QStringList();
    }
    void importRecordsInItsTransaction() {
        QFETCH(bool, dryRun);
        QFETCH(QString, lastRow);
        QFETCH(QStringList, expected);
        const CsvTable table =
            readCsv((QStringLiteral("KeyID,UnitID,Holder\nA1,5,\n") + lastRow).toUtf8());
        // The stamp uses the "importer" account rather than by(), so the clock is moved by hand.
        clock_.seconds += 60;
        const LedgerStamp stamp{QStringLiteral("importer"), clock_, {}};
        try {
            // Dry run or not, the import uses this stamp for every event it records.
            importSchedule(db(), kSystem, Schedule::Units, table, Permissions::all(), dryRun,
                           stamp);
        } catch (const ImportRefusal&) {
        }
        // An empty expected list means the ledger holds no event at all.
        QCOMPARE(all(), expected);
    }

    // Nothing may change or delete a ledger row, and deleting the system keeps them.
    void rowsAreNeverChanged() {
        issueTwo();
        const QStringList before = all();
        // An update of any ledger row must throw.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 db().exec(QStringLiteral("UPDATE KeyLedger SET Holder = 'x'")));
        // And so must deleting them.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db().exec(QStringLiteral("DELETE FROM KeyLedger")));
        QCOMPARE(all(), before);

        // Deleting the system at 12:05 records a deletion of each held unit, both with the same
        // stamp.
        deleteKeySystem(db(), kSystem, by());
        QCOMPARE(all(),
                 (lines({"12:05|clerk|deleted|B2/7|Ray Bo - SALES|SALES|key system deleted",
                         "12:05|clerk|deleted|A1/12|Lee Ann - ADMIN|ADMIN|key system deleted"}) +
                  before));
        // back() is the oldest event, which still reports the system's name after the system's
        // deletion.
        QCOMPARE(ledgerEvents(db(), kSystem, {}).back().systemName,
                 QStringLiteral("Harbour Works"));
    }

    // A new system never takes the number of a deleted one whose events the ledger keeps.
    void deletedSystemNumberIsNotReused() {
        CreateEntries entries;
        entries.numberOfPins = QStringLiteral("5");
        entries.safetyFactor = QStringLiteral("2");
        entries.masterKey = QStringLiteral("97531");
        // The first system generated in the fresh database is 4.
        const int first = generateSystem(db(), entries);
        QCOMPARE(first, kSystem + 1);
        // The second is 5; a unit of Z1 is then issued in it so it has one event.
        const int second = generateSystem(db(), entries);
        insertKey(db(), second, 1, 0, QStringLiteral("Z1"));
        issueUnit(db(), second, QStringLiteral("Z1"), QStringLiteral("1"), by());
        // Deleting system 5 adds a second event, a deletion of Z1/1.
        deleteKeySystem(db(), second, by());
        const int third = generateSystem(db(), entries);
        // System 5's events remain, so its number is skipped and the next system is 6.
        QCOMPARE(third, second + 1);
        // The new system starts with an empty ledger.
        QCOMPARE(ledgerEvents(db(), third, {}).size(), size_t(0));
        // The deleted system's issue and deletion events are still there.
        QCOMPARE(ledgerEvents(db(), second, {}).size(), size_t(2));
    }

    void filters_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QDate>("since");
        QTest::addColumn<QStringList>("events"); // time and key/unit, newest first
        // An invalid date means no day filter; filters sets since only for valid dates.
        const QDate any;
        // The first 12:01 is the next day's issue of A1/12 to Ray, newer than every event of the
        // first day.
        QTest::newRow("key") << "A1"
                             << ""
                             << ""
                             << "" << any
                             << lines({"12:01 A1/12", "12:05 A1/12", "12:02 A1/12", "12:01 A1/12"});
        // A key padded with blanks still matches B2.
        QTest::newRow("key padded, unit") << "B2          "
                                          << "7"
                                          << ""
                                          << "" << any << lines({"12:04 B2/7", "12:03 B2/7"});
        // "Last First" matches regardless of case.
        QTest::newRow("holder by name, any case")
            << ""
            << ""
            << "lee ann"
            << "" << any << lines({"12:05 A1/12", "12:02 A1/12"});
        // The whole entry matches Ray's events: the next day's A1/12 and B2/7 at 12:04.
        QTest::newRow("holder by entry") << ""
                                         << ""
                                         << "Ray Bo - SALES"
                                         << "" << any << lines({"12:01 A1/12", "12:04 B2/7"});
        // A last name alone matches no holder, since name matching needs last and first.
        QTest::newRow("a name that only begins one") << ""
                                                     << ""
                                                     << "Lee"
                                                     << "" << any << QStringList();
        // The department matches despite the trailing blank and the lower case.
        QTest::newRow("department") << ""
                                    << ""
                                    << ""
                                    << "sales " << any << lines({"12:01 A1/12", "12:04 B2/7"});
        // Only the event of 2026-12-13 is on or after that day.
        QTest::newRow("since the day after") << ""
                                             << ""
                                             << ""
                                             << "" << QDate(2026, 12, 13) << lines({"12:01 A1/12"});
        // The day itself is included, so both B2/7 events of 2026-12-12 are kept.
        QTest::newRow("since the day")
            << "B2"
            << ""
            << ""
            << "" << QDate(2026, 12, 12) << lines({"12:04 B2/7", "12:03 B2/7"});
    }
    // Filters by key, unit, holder, department and day; newest first, in the order the events
    // were recorded even when the clock went back a day in between.
    void filters() {
        QFETCH(QString, key);
        QFETCH(QString, unit);
        QFETCH(QString, holder);
        QFETCH(QString, department);
        QFETCH(QDate, since);
        QFETCH(QStringList, events);
        issueTwo();
        // The return of A1/12 is recorded at 12:05.
        removeAssignment(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12 - ") + lee(),
                         AssignmentEnd::Returned, by());
        // The next day at 12:00, so by() stamps 12:01, an earlier time of day than the first day's
        // events.
        clock_.date = clock_.date.addDays(1);
        clock_.seconds = 12 * 3600;
        // Ray's assignment on the second day is the newest event despite its 12:01 time.
        assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"), ray(), by());
        // The last field is the day, filled in only when the row gives a valid date.
        LedgerFilter filter{key, unit, holder, department, {}};
        if (since.isValid())
            filter.since = since;
        QStringList found;
        for (const LedgerEvent& e : ledgerEvents(db(), kSystem, filter))
            found << e.when.mid(11, 5) + u' ' + e.key + u'/' + e.unitId;
        QCOMPARE(found, events);
    }

    // A script names a holder by "Last First" or the whole entry; a window filters on the
    // beginning of the entry as it is typed.
    void holderMatching_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("byName");
        QTest::addColumn<bool>("byBeginning");
        // Name matching ignores case and accepts last and first in that order.
        QTest::newRow("last and first") << "lee ann" << true << true;
        QTest::newRow("whole entry") << "Lee Ann - ADMIN" << true << true;
        // "Lee" begins the entry but is no whole name, so only beginning matching accepts it.
        QTest::newRow("last name") << "Lee" << false << true;
        // A longer first name is neither the name nor a beginning of the entry.
        QTest::newRow("longer first name") << "Lee Annabel" << false << false;
        // The first name alone is neither.
        QTest::newRow("first name") << "Ann" << false << false;
        // A blank filter matches every holder both ways.
        QTest::newRow("nothing") << " " << true << true;
    }
    void holderMatching() {
        QFETCH(QString, filter);
        QFETCH(bool, byName);
        QFETCH(bool, byBeginning);
        const QString holder = QStringLiteral("Lee Ann - ADMIN");
        // Name is the script's matching and Beginning the window's, both applied to the same
        // holder and filter.
        QCOMPARE(holderMatches(holder, filter, HolderMatch::Name), byName);
        QCOMPARE(holderMatches(holder, filter, HolderMatch::Beginning), byBeginning);
    }

    // The units out now, with their holders, since when and what happened to them since.
    void unitsOutNow() {
        // Unit 1 of B2 is made directly, so the ledger has no event for it.
        insertUnit(db(), kSystem, 300001, QStringLiteral("1"), QStringLiteral("B2"));
        // Assigned by plain SQL with the key padded by blanks, again bypassing the ledger.
        db().exec(QStringLiteral("INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, "
                                 "SystemNumber) VALUES (1, 'B2          ', '1', ?, ?)"),
                  {lee(), kSystem}); // assigned before the ledger
        issueTwo();
        // Lost at 12:05 with a note; that note appears in the ledger row checked below.
        recordUnitEvent(db(), kSystem, QStringLiteral("B2"), QStringLiteral("7"), UnitEvent::Lost,
                        Permissions::all(), by(QStringLiteral("left on the bus")));
        // Each unit out carries its holder, the time it was issued or "-" when the ledger has
        // none, and its state.
        const std::vector<UnitOut> out = unitsOut(db(), kSystem);
        QStringList found;
        for (const UnitOut& u : out)
            found << QStringList{u.key, u.unitId, u.holder,
                                 u.since ? u.since->toString(QStringLiteral("HH:mm"))
                                         : QStringLiteral("-"),
                                 u.state}
                         .join(u'|');
        // B2/1 shows "-" because no ledger event gives its time; B2/7 shows the loss as its state.
        QCOMPARE(found, (lines({"A1|12|Lee Ann - ADMIN|12:02|", "B2|1|Lee Ann - ADMIN|-|",
                                "B2|7|Ray Bo - SALES|12:04|lost"})));
        QCOMPARE(all().first(), QStringLiteral("12:05|clerk|lost|B2/7|Ray Bo - SALES|SALES|left on "
                                               "the bus"));
        // Found again: in its holder's hand, no state; stolen later: that is its state;
        // given back: no longer out.
        recordUnitEvent(db(), kSystem, QStringLiteral("B2"), QStringLiteral("7"), UnitEvent::Found,
                        Permissions::all(), by());
        // back() is B2/7, found again and so without a state.
        QCOMPARE(unitsOut(db(), kSystem).back().state, QString());
        recordUnitEvent(db(), kSystem, QStringLiteral("B2"), QStringLiteral("7"), UnitEvent::Stolen,
                        Permissions::all(), by());
        // Stolen after the find, so "stolen" is its state now.
        QCOMPARE(unitsOut(db(), kSystem).back().state, QStringLiteral("stolen"));
        recordUnitEvent(db(), kSystem, QStringLiteral("B2"), QStringLiteral("7"),
                        UnitEvent::Returned, Permissions::all(), by());
        // Returned: B2/7 is no longer out, leaving A1/12 and B2/1.
        QCOMPARE(unitsOut(db(), kSystem).size(), size_t(2));
        // Only the holding made by plain SQL remains for key B2.
        QCOMPARE(assignmentEntries(db(), kSystem, QStringLiteral("B2")),
                 QStringList{QStringLiteral("1 - ") + lee()});
        // Issued to a new holder: the old loss no longer describes it.
        assignUser(db(), kSystem, QStringLiteral("B2"), QStringLiteral("7"), lee(), by());
        // Issued to Lee after the return, B2/7 is out again and the earlier theft no longer shows.
        QCOMPARE(unitsOut(db(), kSystem).back().state, QString());
    }

    // A note is a text like any other: a control character in it records nothing.
    void noteWithAControlCharacterIsRefused() {
        issueTwo();
        const int before = rows();
        try {
            // The note holds an escape character, U+001B as the expected message names it.
            recordUnitEvent(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"),
                            UnitEvent::Lost, Permissions::all(),
                            by(QStringLiteral("left on the bus \x1b[2J")));
            // Reached only if the note was accepted.
            QFAIL("recorded");
        } catch (const LedgerRefused& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("The note holds a control character (U+001B), which cannot be "
                                    "stored; please type it without."));
        }
        // The refusal leaves the ledger row count unchanged.
        QCOMPARE(rows(), before);
    }

    // What a person may record by hand, and with which permissions.
    void recordingByHand_data() {
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("issueKeys");
        QTest::addColumn<bool>("addEditKeyUsers");
        QTest::addColumn<QString>("refusal"); // empty: recorded
        const int lost = int(UnitEvent::Lost);
        const int returned = int(UnitEvent::Returned);
        // Recording a loss needs IssueKeys alone.
        QTest::newRow("lost with IssueKeys") << lost << "12" << true << false << "";
        QTest::newRow("lost without IssueKeys")
            << lost << "12" << false << true
            << "Recording what happened to a unit needs the IssueKeys permission.";
        // Unit 12 is held by Lee, so its return ends an assignment and needs AddEditKeyUsers as
        // well.
        QTest::newRow("return ending an assignment without AddEditKeyUsers")
            << returned << "12" << true << false
            << "A return that ends an assignment needs the AddEditKeyUsers permission.";
        // Unit 14 is issued in the test without a holder, so its return ends nothing and IssueKeys
        // suffices.
        QTest::newRow("return of a unit nobody holds") << returned << "14" << true << false << "";
        QTest::newRow("unknown unit") << lost << "99" << true << true << "Key A1 has no unit 99.";
        // An empty unit ID is refused before any lookup.
        QTest::newRow("no unit") << lost << "" << true << true
                                 << "Please select a unit of a key first.";
        // Issues and deletions can't be recorded by hand, even with both permissions.
        QTest::newRow("issued") << int(UnitEvent::Issued) << "12" << true << true
                                << "A unit is issued only in the key users window.";
        QTest::newRow("deleted") << int(UnitEvent::Deleted) << "12" << true << true
                                 << "A unit is deleted only in the key users window.";
    }
    void recordingByHand() {
        QFETCH(int, event);
        QFETCH(QString, unit);
        QFETCH(bool, issueKeys);
        QFETCH(bool, addEditKeyUsers);
        QFETCH(QString, refusal);
        issueTwo();
        // Unit 14 of A1 is issued at 12:05 without a holder, for the return row.
        issueUnit(db(), kSystem, QStringLiteral("A1"), QStringLiteral("14"), by());
        const int before = rows();
        Permissions permissions;
        permissions.issueKeys = issueKeys;
        permissions.addEditKeyUsers = addEditKeyUsers;
        QString refused;
        try {
            // The event arrives as an int from the data row and is cast back to UnitEvent.
            recordUnitEvent(db(), kSystem, QStringLiteral("A1"), unit, UnitEvent(event),
                            permissions, by());
        } catch (const LedgerRefused& error) {
            // A refusal keeps only its message for the comparison with the row.
            refused = error.message();
        }
        QCOMPARE(refused, refusal);
        // A recorded event adds exactly one row; a refusal adds none.
        QCOMPARE(rows(), before + (refusal.isEmpty() ? 1 : 0));
        // Lee's assignment of A1/12 survives every row, including the refused return.
        QCOMPARE(assignmentEntries(db(), kSystem, QStringLiteral("A1")).size(), 1);
    }

    // A file from before the ledger gets the table, with its triggers, by the migration.
    void migration() {
        // Dropping the table imitates a file made before the ledger existed.
        db().exec(QStringLiteral("DROP TABLE KeyLedger"));
        // The migration must recreate the table together with its triggers.
        migrateToKeyLedger(db());
        issueTwo();
        // The four changes of issueTwo record their four events in the new table.
        QCOMPARE(rows(), 4);
        // The delete is refused, which shows the triggers were recreated too.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db().exec(QStringLiteral("DELETE FROM KeyLedger")));
    }

    void csv() {
        // A note with a comma and double quotes exercises quoting in the CSV.
        issueUnit(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"),
                  by(QStringLiteral("cut, \"blue\" tag")));
        // The expected text ends lines with CR LF, quotes the note field because it holds a comma,
        // and doubles each inner quote.
        QCOMPARE(ledgerCsv(ledgerEvents(db(), kSystem, {})),
                 QStringLiteral("When,Account,System,SystemName,KeyLabel,UnitID,Holder,Department,"
                                "Event,Note\r\n2026-12-12 12:01:00,clerk,3,Harbour Works,A1,12,,,"
                                "issued,\"new unit; cut, \"\"blue\"\" tag\"\r\n"));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestKeyLedger)
#include "tst_keyledger.moc"
