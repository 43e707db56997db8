/*
 * Checks the door rules of a small key system. It covers which labels count as keys a door can be
 * keyed to, which door labels are listed, and how a door's entry is laid out. It also covers how a
 * new door gets its number from a run counter, how saving, deleting and keying match labels
 * exactly, and how DoorBook applies many changes inside one outer transaction, one at a time or as
 * a batch. initTestCase builds one database and key system for the whole class, and init empties
 * only the Doors table before each test and data row, so keys and master labels stay shared. As
 * the expected numbers show, 30001 is the first door of system 3, and door 10057 gives system 1 a
 * counter of 57.
 */
#include "keysystem/LabelText.h"
#include "store/TextRules.h"
#include "support/DoorFixtures.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/Doors.h"

#include <QSqlQuery>
#include <QTest>
#include <optional>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// Change keys labelled in initTestCase: a one-character label, labels sharing beginnings, one of
// exactly 12 characters and one with a non-ASCII letter.
const QStringList kKeyLabels = {
    QStringLiteral("A"),       QStringLiteral("A1"),           QStringLiteral("A10"),
    QStringLiteral("AB-12-C"), QStringLiteral("Twelve-Chars"), QStringLiteral("B-1"),
    QStringLiteral("B-10"),    QStringLiteral("Zw\u00f6lf"),
};

// Counts all Doors rows of a system, listed or not.
int doorCount(const Database& db, int system) {
    return count(db, QStringLiteral("SELECT COUNT(*) FROM Doors WHERE SystemNumber = ?"), {system});
}

// Reads each C string as UTF-8.
QStringList texts(std::initializer_list<const char*> list) {
    QStringList all;
    for (const char* text : list)
        all << QString::fromUtf8(text);
    return all;
}

// Hall and Oak are the defaults, which is why the expected entries end in Oak.
DoorFields fields(const QString& label, const QString& location = QStringLiteral("Hall"),
                  const QString& description = QStringLiteral("Oak")) {
    return {label, location, description};
}

} // namespace

// The rules of doors and their keys, as the doors window and the importer use them.
class tst_doors : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Set by smallDoorSystem; other systems are reached as system_ + 1 or by fixed numbers.
    int system_ = 0;

    const Database& db() { return temp_->db(); }

private Q_SLOTS:
    void initTestCase() {
        temp_ = std::make_unique<TempDatabase>();
        system_ = smallDoorSystem(db());
        // Change keys and the first master are labelled once for all tests; init never touches
        // them.
        labelChangeKeys(db(), system_, kKeyLabels);
        labelFirstMaster(db(), system_, QStringLiteral("M1"));
    }
    // Only doors are removed, so each test and data row starts with no doors but the same keys.
    void init() { db().exec(QStringLiteral("DELETE FROM Doors")); }

    // ---- keys

    void keyEntries() {
        const QStringList entries = keyableKeyEntries(db(), system_);
        QCOMPARE(entries.size(), kKeyLabels.size()); // no master, no angle row, no blank label
        // One entry per labelled change key: the label padded to 12 columns, then "Key " and the
        // label, in sorted order; a 12-character label gets no padding.
        QStringList expected;
        for (const QString& label : kKeyLabels)
            expected << label.leftJustified(12, u' ') + QStringLiteral("Key ") + label;
        expected.sort();
        QCOMPARE(entries, expected);
        QVERIFY(entries.contains(QStringLiteral("A           Key A")));
        QVERIFY(entries.contains(QStringLiteral("Twelve-CharsKey Twelve-Chars")));
    }

    // Matching is case-sensitive and on the first 12 columns. A label padded with blanks or a
    // whole entry counts, while "a1", a leading blank, A100, B- and the master M1 do not.
    void keyable_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("keyable");
        QTest::newRow("one character") << "A" << true;
        QTest::newRow("one character padded") << "A           " << true;
        QTest::newRow("A1") << "A1" << true;
        QTest::newRow("A10") << "A10" << true;
        QTest::newRow("A100 is no key") << "A100" << false;
        QTest::newRow("capitals count") << "a1" << false;
        QTest::newRow("hyphens") << "AB-12-C" << true;
        QTest::newRow("B-1") << "B-1" << true;
        QTest::newRow("B- is no key") << "B-" << false;
        QTest::newRow("twelve characters") << "Twelve-Chars" << true;
        QTest::newRow("an entry: first 12 columns") << "Twelve-CharsKey Twelve-Chars" << true;
        QTest::newRow("not Latin") << "Zw\u00f6lf" << true;
        QTest::newRow("master") << "M1" << false;
        QTest::newRow("the angle row") << "\u00e9ZZZZZZ\u00e9" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank first") << " A1" << false;
        QTest::newRow("blank") << "            " << false;
    }
    void keyable() {
        QFETCH(QString, label);
        QFETCH(bool, keyable);
        QCOMPARE(isKeyableKey(db(), system_, label), keyable);
        // The list of keyable labels must agree with the single check, comparing in the padded
        // form paddedLabel gives.
        QCOMPARE(keyableKeyLabels(db(), system_).contains(paddedLabel(label)), keyable);
        QVERIFY(!isKeyableKey(db(), system_ + 1, QStringLiteral("A1"))); // another system
    }

    // ---- lists of doors

    void listedLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("listed");
        QTest::newRow("plain") << "D1" << true;
        QTest::newRow("one character") << "D" << true;
        QTest::newRow("one blank first") << " D" << true;
        QTest::newRow("blanks inside") << "D  1" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("one blank") << " " << false;
        QTest::newRow("two blanks first") << "  D" << false;
        QTest::newRow("blanks only") << "        " << false;
    }
    void listedLabels() {
        QFETCH(QString, label);
        QFETCH(bool, listed);
        QCOMPARE(isListedDoorLabel(label), listed);
        // The row is stored whatever the label: listedDoors drops unlisted rows while doorRecords
        // returns every one.
        insertDoorRow(db(), system_, doorIdOf(system_, 1), label);
        QCOMPARE(listedDoors(db(), system_).size(), size_t(listed ? 1 : 0));
        QCOMPARE(doorRecords(db(), system_).size(), size_t(1));
    }

    void entries_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("entry");
        QTest::newRow("one character") << "D"
                                       << "Back"
                                       << "D           Back";
        QTest::newRow("twelve") << "Room-101-Est"
                                << "Back"
                                << "Room-101-EstBack";
        // Labels are matched whole, so a longer one shows whole too.
        QTest::newRow("longer than twelve") << "Room-101-East"
                                            << "Back"
                                            << "Room-101-East Back";
        QTest::newRow("no description") << "D1"
                                        << ""
                                        << "D1          ";
    }
    void entries() {
        QFETCH(QString, label);
        QFETCH(QString, description);
        QFETCH(QString, entry);
        DoorRecord door;
        door.label = label;
        door.description = description;
        // Labels up to 12 characters are padded to 12, so a 12-character label runs straight into
        // its description, and a 13-character label is followed by one blank.
        QCOMPARE(doorEntry(door, doorLabelColumns({door})), entry);
    }

    // ---- door numbers

    void counter_data() {
        QTest::addColumn<int>("counter");        // the run's counter before
        QTest::addColumn<QList<qint64>>("rows"); // Doorids of system 3 before, labelled "Dn"
        QTest::addColumn<qint64>("doorId");      // of the new door
        QTest::addColumn<int>("counterAfter");
        QTest::newRow("first door of the run") << 0 << QList<qint64>{} << qint64(30001) << 1;
        QTest::newRow("second door") << 1 << QList<qint64>{30001} << qint64(30002) << 2;
        QTest::newRow("after a system with 57 doors")
            << 57 << QList<qint64>{} << qint64(30058) << 58;
        // The counter is raised past the system's highest number: with 30040 stored and a counter
        // of 2, the door gets 30041 and the counter becomes 41.
        QTest::newRow("a counter behind the system's doors")
            << 2 << QList<qint64>{30001, 30040, 30007} << qint64(30041) << 41;
        // Numbers outside system 3's range, 40070 and 20090, do not raise the counter.
        QTest::newRow("another system's range is no door number")
            << 0 << QList<qint64>{40070, 20090} << qint64(30001) << 1;
        // With the counter at 9999 there is no next number, so the lowest free one, 30003, is
        // taken and the counter stays.
        QTest::newRow("counter past the last number: a free number")
            << 9999 << QList<qint64>{30001, 30002, 30004} << qint64(30003) << 9999;
    }
    void counter() {
        QFETCH(int, counter);
        QFETCH(QList<qint64>, rows);
        QFETCH(qint64, doorId);
        QFETCH(int, counterAfter);
        // Labels D30001 and so on keep each row listed.
        for (qint64 id : rows)
            insertDoorRow(db(), 3, id, QStringLiteral("D%1").arg(id));
        // counter is passed by reference and updated by saveDoor, as the last comparison checks.
        const SavedDoor saved = saveDoor(db(), 3, fields(QStringLiteral("New")), counter);
        QVERIFY(saved.added);
        QCOMPARE(saved.doorId, doorId);
        QCOMPARE(counter, counterAfter);
    }

    // The counter follows the listed doors of the systems viewed, and never goes down.
    void counterFromListedDoors() {
        insertDoorRow(db(), 1, 10057, QStringLiteral("Front"));
        insertDoorRow(db(), 1, 10003, QStringLiteral("Back"));
        insertDoorRow(db(), 1, 10090, QStringLiteral("  unlisted"));
        // Only listed doors count: 10057 gives system 1 a counter of 57, while the unlisted 10090
        // is ignored.
        int counter = raisedDoorCounter(0, 1, listedDoors(db(), 1));
        QCOMPARE(counter, 57);
        // A counter already above the listed doors is kept, not lowered to 57.
        QCOMPARE(raisedDoorCounter(80, 1, listedDoors(db(), 1)), 80);
        // The same run counter numbers a door of system 3: 57 becomes 30058.
        QCOMPARE(saveDoor(db(), 3, fields(QStringLiteral("D")), counter).doorId, qint64(30058));
    }

    // A door the lists never show still holds its number: a new door never takes it again.
    void neverReusesAnUnlistedDoorsNumber() {
        insertDoorRow(db(), 3, 30001, QStringLiteral("D1"));
        insertDoorRow(db(), 3, 30005,
                      QStringLiteral("   ")); // blank label: not listed, not counted
        // Counting only listed doors gives 1, yet the new door takes 30006, past the unlisted
        // 30005 whose row still holds that number.
        int counter = raisedDoorCounter(0, 3, listedDoors(db(), 3));
        QCOMPARE(counter, 1);
        QCOMPARE(saveDoor(db(), 3, fields(QStringLiteral("D2")), counter).doorId, qint64(30006));
        // Three distinct numbers: 30001, 30005 and 30006.
        QCOMPARE(count(db(), QStringLiteral("SELECT COUNT(DISTINCT Doorid) FROM Doors WHERE "
                                            "SystemNumber = 3")),
                 3);
    }

    // The 10,000th door would take the first number of the next system: a number freed by a
    // deleted door is taken while there is one, then the door is refused and nothing stored.
    void limitOfDoors() {
        {
            // One transaction for the whole fill, committed before the checks start.
            WriteTransaction transaction(db());
            for (int n = 1; n <= kDoorNumberLimit; ++n)
                insertDoorRow(db(), 3, doorIdOf(3, n), QStringLiteral("D%1").arg(n));
            transaction.commit();
        }
        int counter = 0;
        // Deleting D500 frees 30500, the only free number in range.
        QVERIFY(deleteDoor(db(), 3, QStringLiteral("D500")));
        // With every other number taken, the save takes 30500 although the counter starts at 0.
        QCOMPARE(saveDoor(db(), 3, fields(QStringLiteral("New")), counter).doorId, qint64(30500));
        QCOMPARE(doorCount(db(), 3), kDoorNumberLimit);
        try {
            // Now no number is free: saveDoor must throw DoorError, whose message mentions 9999
            // doors.
            saveDoor(db(), 3, fields(QStringLiteral("One too many")), counter);
            QFAIL("the 10,000th door was stored");
        } catch (const DoorError& error) {
            QVERIFY(error.message().contains(QStringLiteral("9999 doors")));
        }
        QCOMPARE(doorCount(db(), 3), kDoorNumberLimit);
        // No door took a number of 40000 or above.
        QCOMPARE(count(db(), QStringLiteral("SELECT COUNT(*) FROM Doors WHERE Doorid >= 40000")),
                 0);
    }

    // ---- saving

    void savesExactly_data() {
        // Quotes, commas, SQL text and non-Latin letters must come back unchanged, and 50 and 60
        // characters are the longest location and description stored; saveRefuses shows 51 and 61
        // refused.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("description");
        QTest::newRow("quotes and commas") << "O'Brien's \"door\", 1"
                                           << "Yard; DROP TABLE Doors --"
                                           << "a \"b\", c";
        QTest::newRow("not Latin") << "\u0422\u00fcr-\u5317"
                                   << "\u5317\u4eac"
                                   << "\u00e9t\u00e9";
        QTest::newRow("longest texts") << "D" << QString(50, u'L') << QString(60, u'd');
    }
    void savesExactly() {
        QFETCH(QString, label);
        QFETCH(QString, location);
        QFETCH(QString, description);
        int counter = 0;
        saveDoor(db(), system_, {label, location, description}, counter);
        const std::optional<DoorRecord> door = findDoor(db(), system_, label);
        QVERIFY(door);
        QCOMPARE(door->label, label);
        QCOMPARE(door->location, location);
        QCOMPARE(door->description, description);
        // A new door is keyed to nobody and holds 8 blanks; compare 12 blanks after keying to no
        // key and 7 after removing an assignment.
        QCOMPARE(door->cutsLabel, QStringLiteral("        "));
        QCOMPARE(doorCount(db(), system_), 1);
    }

    // The first door with exactly the label is updated; capitals make another door.
    void saveUpdatesTheFirstExactLabel() {
        int counter = 0;
        const SavedDoor first = saveDoor(db(), system_, fields(QStringLiteral("D1")), counter);
        // D1 is keyed to A1 before the second save, so the update can be seen to keep the key.
        assignDoors(db(), system_, QStringLiteral("D1"), QStringLiteral("A1"));
        const SavedDoor again = saveDoor(
            db(), system_,
            fields(QStringLiteral("D1"), QStringLiteral("Roof"), QStringLiteral("Steel")), counter);
        QVERIFY(first.added);
        QVERIFY(!again.added);
        QCOMPARE(again.doorId, first.doorId);
        QCOMPARE(doorCount(db(), system_), 1);
        const std::optional<DoorRecord> door = findDoor(db(), system_, QStringLiteral("D1"));
        QCOMPARE(door->location, QStringLiteral("Roof"));
        QCOMPARE(door->description, QStringLiteral("Steel"));
        QCOMPARE(door->cutsLabel, QStringLiteral("A1          ")); // the key stays

        // "d1" differs only in case and is added as a second door; D1 keeps the updated location.
        QVERIFY(saveDoor(db(), system_, fields(QStringLiteral("d1")), counter).added);
        QCOMPARE(doorCount(db(), system_), 2);
        QCOMPARE(findDoor(db(), system_, QStringLiteral("D1"))->location, QStringLiteral("Roof"));
        // Lookups are exact: a trailing blank finds nothing.
        QVERIFY(!findDoor(db(), system_, QStringLiteral("D1 ")));
    }

    void saveRefuses_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("description");
        QTest::newRow("empty label") << ""
                                     << ""
                                     << "";
        // A null label is refused like an empty one.
        QTest::newRow("null label") << QString() << ""
                                    << "";
        QTest::newRow("blank label") << "   "
                                     << ""
                                     << "";
        QTest::newRow("two blanks first") << "  D1"
                                          << ""
                                          << "";
        QTest::newRow("location too long") << "D1" << QString(51, u'L') << "";
        QTest::newRow("description too long") << "D1"
                                              << "" << QString(61, u'd');
        QTest::newRow("label with a tab") << "D\t1"
                                          << ""
                                          << "";
        QTest::newRow("location with a line break") << "D1"
                                                    << "Hall\nNorth"
                                                    << "";
        QTest::newRow("description with DEL") << "D1"
                                              << ""
                                              << "Oak\x7f";
    }
    void saveRefuses() {
        QFETCH(QString, label);
        QFETCH(QString, location);
        QFETCH(QString, description);
        // A nonzero counter shows that a refused save leaves the counter untouched.
        int counter = 4;
        QVERIFY_THROWS_EXCEPTION(DoorError,
                                 saveDoor(db(), system_, {label, location, description}, counter));
        QCOMPARE(doorCount(db(), system_), 0);
        QCOMPARE(counter, 4);
        // Each data row must break one of the checked rules, so a refusal for some other cause
        // would show up here.
        QVERIFY(!doorLabelRefusal(label).isEmpty() || location.size() > 50 ||
                description.size() > 60 || !controlCharacterCode(location + description).isEmpty());
    }

    // An importer runs many saves in one transaction of its own: a save is part of it.
    void saveJoinsAnOuterTransaction() {
        int counter = 0;
        {
            WriteTransaction file(db());
            // saveDoor and assignDoors run inside the open WriteTransaction rather than committing
            // on their own.
            saveDoor(db(), system_, fields(QStringLiteral("D1")), counter);
            saveDoor(db(), system_, fields(QStringLiteral("D2")), counter);
            assignDoors(db(), system_, QStringLiteral("D1"), QStringLiteral("A"));
            QCOMPARE(doorCount(db(), system_), 2);
        } // not committed
        // The transaction was destroyed without commit, and both doors are gone with it.
        QCOMPARE(doorCount(db(), system_), 0);
    }

    // An importer makes many changes through one book: each sees the ones before it, as the
    // file does.
    void bookKeepsUpWithItsChanges() {
        // Two doors share the label D1, 30001 first and 30002 second, and D3 holds the highest
        // number.
        insertDoorRow(db(), 3, 30001, QStringLiteral("D1"), QStringLiteral("        "),
                      QStringLiteral("first"));
        insertDoorRow(db(), 3, 30002, QStringLiteral("D1"), QStringLiteral("        "),
                      QStringLiteral("second"));
        insertDoorRow(db(), 3, 30003, QStringLiteral("D3"));
        WriteTransaction file(db());
        DoorBook book(db(), 3);
        int counter = 0;
        QVERIFY(book.remove(QStringLiteral("D3"))); // the highest number is free again
        // With 30002 now the highest stored number and the counter at 0, the next number is 3.
        QCOMPARE(book.nextNumber(counter), 3);
        // Removing D1 removes the first of the two, 30001.
        QVERIFY(book.remove(QStringLiteral("D1")));
        // The save finds the remaining D1, 30002, and updates it, taking Oak from fields.
        QVERIFY(!book.save(fields(QStringLiteral("D1"), QStringLiteral("Roof")), counter).added);
        QCOMPARE(findDoor(db(), 3, QStringLiteral("D1"))->description, QStringLiteral("Oak"));
        QCOMPARE(findDoor(db(), 3, QStringLiteral("D1"))->doorId, qint64(30002));
        // 30003, freed by removing D3, is taken again, since the book sees its own removal.
        const SavedDoor added = book.save(fields(QStringLiteral("New")), counter);
        QCOMPARE(added.doorId, qint64(30003));
        QCOMPARE(book.assign(QStringLiteral("New"), QStringLiteral("A1")), 1);
        QCOMPARE(keyedDoorEntries(db(), 3, QStringLiteral("A1")),
                 QStringList{QStringLiteral("New         Oak")});
        QVERIFY(book.remove(QStringLiteral("New")));
        // A removed door can no longer be keyed: no door matched.
        QCOMPARE(book.assign(QStringLiteral("New"), QStringLiteral("A1")), 0);
        QVERIFY(book.remove(QStringLiteral("D1")));
        // Both D1 doors are gone, so a third removal finds nothing.
        QVERIFY(!book.remove(QStringLiteral("D1")));
        file.commit();
        QCOMPARE(doorCount(db(), 3), 0);
    }

    // A batch holds the changes and writes them at its end: the doors it leaves are the ones
    // the book of one change at a time leaves; a dry run leaves the doors as they were.
    void batchLeavesWhatChangesAtOnceLeave() {
        // Each run starts from the same three rows and ends by emptying Doors, so the runs can be
        // compared; writes chooses a batch book, otherwise one that writes each change at once.
        const auto run = [&](std::optional<BatchWrites> writes, QStringList& stored) {
            insertDoorRow(db(), 3, 30001, QStringLiteral("D1"), QStringLiteral("        "),
                          QStringLiteral("first"));
            insertDoorRow(db(), 3, 30002, QStringLiteral("D1"), QStringLiteral("        "),
                          QStringLiteral("second"));
            insertDoorRow(db(), 3, 30005, QStringLiteral("D3"));
            WriteTransaction file(db());
            std::optional<DoorBook> book;
            // The book is built in place because the two constructors differ, and it lives inside
            // the open transaction.
            if (writes)
                book.emplace(db(), 3, *writes);
            else
                book.emplace(db(), 3);
            int counter = 0;
            // Updates the first D1, 30001; assigning D1 then keys both doors of that label.
            book->save(fields(QStringLiteral("D1"), QStringLiteral("Roof")), counter);
            QCOMPARE(book->assign(QStringLiteral("D1"), QStringLiteral("A1")), 2);
            // New is added as 30006, after the highest stored 30005.
            QVERIFY(book->save(fields(QStringLiteral("New")), counter).added);
            book->assign(QStringLiteral("New"), QStringLiteral("A1"));
            QVERIFY(!book->save(fields(QStringLiteral("New"), QStringLiteral("Cellar")), counter)
                         .added);
            // Gone takes 30007 and is removed again, so assigning it matches nothing.
            QCOMPARE(book->save(fields(QStringLiteral("Gone")), counter).doorId, qint64(30007));
            QVERIFY(book->remove(QStringLiteral("Gone")));
            QCOMPARE(book->assign(QStringLiteral("Gone"), QStringLiteral("A1")), 0);
            QCOMPARE(book->removeAssignment(QStringLiteral("D1")), 2);
            // Removing D3 frees 30005, but the counter already stands at 7, so Last gets 30008.
            QVERIFY(book->remove(QStringLiteral("D3")));
            // The run's counter stays where the removed door took it.
            QCOMPARE(book->save(fields(QStringLiteral("Last")), counter).doorId, qint64(30008));
            // Only a batch book is finished, which writes its held changes, or for a dry run
            // leaves the rows as they were.
            if (writes)
                book->finish();
            file.commit();
            for (const DoorRecord& door : doorRecords(db(), 3))
                stored << QStringLiteral("%1|%2|%3|%4|%5")
                              .arg(door.doorId)
                              .arg(door.label, door.location, door.description, door.cutsLabel);
            db().exec(QStringLiteral("DELETE FROM Doors"));
        };
        QStringList atOnce, batch, before;
        run(std::nullopt, atOnce);
        QCOMPARE(atOnce.size(), 4);
        // The stored batch must leave exactly the rows, numbers, texts and keys of the immediate
        // run.
        run(BatchWrites::Stored, batch);
        QCOMPARE(batch, atOnce);
        // The dry run leaves only the three starting rows, the third being D3 at 30005.
        run(BatchWrites::DryRun, before);
        QCOMPARE(before.size(), 3);
        QVERIFY(before.at(2).startsWith(QStringLiteral("30005|D3|")));
    }

    // ---- deleting

    void deleteTakesTheFirstExactLabel() {
        insertDoorRow(db(), system_, doorIdOf(system_, 1), QStringLiteral("D1"),
                      QStringLiteral("A1          "), QStringLiteral("first"));
        insertDoorRow(db(), system_, doorIdOf(system_, 2), QStringLiteral("D1"),
                      QStringLiteral("        "), QStringLiteral("second"));
        insertDoorRow(db(), system_, doorIdOf(system_, 3), QStringLiteral("d1"));
        // Deletion is by exact label: D matches no door.
        QVERIFY(!deleteDoor(db(), system_, QStringLiteral("D")));
        // Of the two D1 doors, the first, keyed to A1, is deleted, leaving the second; the
        // lowercase d1 stays and A1 keys nothing now.
        QVERIFY(deleteDoor(db(), system_, QStringLiteral("D1")));
        QCOMPARE(doorCount(db(), system_), 2);
        QCOMPARE(findDoor(db(), system_, QStringLiteral("D1"))->description,
                 QStringLiteral("second"));
        QVERIFY(findDoor(db(), system_, QStringLiteral("d1")));
        QVERIFY(keyedDoorEntries(db(), system_, QStringLiteral("A1")).isEmpty());
        QVERIFY(!deleteDoor(db(), system_ + 1, QStringLiteral("D1"))); // another system's
    }

    // ---- assigning

    void assign_data() {
        QTest::addColumn<QStringList>("doors");
        QTest::addColumn<QString>("door"); // as the user picked it: a label or an entry
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("keyed"); // the key's list afterwards
        QTest::addColumn<QStringList>("notKeyed");
        // A door picked as a label must match whole and by case: D1 does not take D10, B-1 takes
        // neither B-10 nor B-1-1, and labels sharing their first 12 columns stay separate doors.
        // The key may be given as its label or its entry, as "A           Key A".
        QTest::newRow("one character labels")
            << texts({"D", "D1"}) << "D"
            << "A           Key A" << texts({"D           Oak"}) << texts({"D1"});
        QTest::newRow("D1 is not D10") << texts({"D1", "D10"}) << "D1"
                                       << "A1" << texts({"D1          Oak"}) << texts({"D10"});
        QTest::newRow("hyphens") << texts({"B-1", "B-10", "B-1-1"}) << "B-1"
                                 << "B-10" << texts({"B-1         Oak"})
                                 << texts({"B-10", "B-1-1"});
        QTest::newRow("labels alike on 12 columns are two doors")
            << texts({"Building A Room 101", "Building A Room 102", "Building A R"})
            << "Building A Room 101"
            << "Twelve-Chars" << texts({"Building A Room 101 Oak"})
            << texts({"Building A Room 102", "Building A R"});
        QTest::newRow("capitals count")
            << texts({"Door", "door"}) << "Door"
            << "AB-12-C" << texts({"Door        Oak"}) << texts({"door"});
    }
    void assign() {
        QFETCH(QStringList, doors);
        QFETCH(QString, door);
        QFETCH(QString, key);
        QFETCH(QStringList, keyed);
        QFETCH(QStringList, notKeyed);
        int counter = 0;
        for (const QString& label : doors)
            saveDoor(db(), system_, fields(label), counter);
        // assignDoors returns how many doors it keyed, here the number of expected entries.
        QCOMPARE(assignDoors(db(), system_, door, key), int(keyed.size()));
        QCOMPARE(keyedDoorEntries(db(), system_, key), keyed);
        for (const QString& label : notKeyed)
            QCOMPARE(cutsLabelOf(db(), system_, label), QStringLiteral("        "));
        // The door holds the key's first 12 columns padded with blanks: "A           Key A" gives
        // A and 11 blanks.
        const QString key12 = key.left(12).leftJustified(12, u' ');
        QCOMPARE(cutsLabelOf(db(), system_, doors.first()), key12);

        // Removing by the door's whole label.
        QCOMPARE(removeDoorAssignment(db(), system_, door), int(keyed.size()));
        QVERIFY(keyedDoorEntries(db(), system_, key).isEmpty());
        // After removal the door holds 7 blanks, unlike the 8 of a door never keyed.
        QCOMPARE(cutsLabelOf(db(), system_, doors.first()), QStringLiteral("       "));
    }

    // A door is keyed to one key at a time: A1's list is no longer A10's.
    void assignReplacesTheEarlierKey() {
        int counter = 0;
        saveDoor(db(), system_, fields(QStringLiteral("D")), counter);
        assignDoors(db(), system_, QStringLiteral("D"), QStringLiteral("A1"));
        QCOMPARE(keyedDoorEntries(db(), system_, QStringLiteral("A1")),
                 QStringList{QStringLiteral("D           Oak")});
        QVERIFY(keyedDoorEntries(db(), system_, QStringLiteral("A10")).isEmpty());
        // Keying D to A10 takes it off A1's list, so A1 and A10 are told apart.
        assignDoors(db(), system_, QStringLiteral("D"), QStringLiteral("A10"));
        QVERIFY(keyedDoorEntries(db(), system_, QStringLiteral("A1")).isEmpty());
        QCOMPARE(keyedDoorEntries(db(), system_, QStringLiteral("A10")),
                 QStringList{QStringLiteral("D           Oak")});
        // No key: keyed to none, 12 blanks.
        assignDoors(db(), system_, QStringLiteral("D"), QString());
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("D")), QString(12, u' '));
        QVERIFY(keyedDoorEntries(db(), system_, QStringLiteral("A10")).isEmpty());
    }

    // A door is moved from one key to another only after a question naming both keys.
    void moveDoorQuestion_data() {
        // No question is asked when the door holds 8 or 7 blanks, as a new door or one with a
        // removed assignment, or already holds the chosen key. Otherwise the question names the
        // door's label and both keys, and A1 and A10 count as different keys.
        QTest::addColumn<QString>("cutsLabel");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("question");
        QTest::newRow("new door") << "        "
                                  << "B2"
                                  << "";
        QTest::newRow("removed assignment") << "       "
                                            << "B2"
                                            << "";
        QTest::newRow("already this key") << "A1          "
                                          << "A1"
                                          << "";
        QTest::newRow("another key")
            << "A1          "
            << "B2"
            << "The door \"Building A Room 101\" is keyed to A1. Key it to B2 instead?";
        QTest::newRow("A1 is not A10") << "A1          "
                                       << "A10"
                                       << "The door \"Building A Room 101\" is keyed to A1. Key it "
                                          "to A10 instead?";
    }
    void moveDoorQuestion() {
        QFETCH(QString, cutsLabel);
        QFETCH(QString, key);
        QFETCH(QString, question);
        DoorRecord door;
        door.label = QStringLiteral("Building A Room 101");
        door.cutsLabel = cutsLabel;
        QCOMPARE(brassmark::moveDoorQuestion(door, key), question);
    }

    // The key's list is sorted and holds only its own system's doors.
    void keyedListSortedAndOwnSystem() {
        int counter = 0;
        for (const char* label : {"Z9", "C2", "M5"}) {
            saveDoor(db(), system_, fields(QLatin1String(label)), counter);
            assignDoors(db(), system_, QLatin1String(label), QStringLiteral("A"));
        }
        insertDoorRow(db(), system_ + 1, doorIdOf(system_ + 1, 1), QStringLiteral("Other"),
                      QStringLiteral("A           "));
        // Saved as Z9, C2, M5 and returned as C2, M5, Z9; the door of system_ + 1, keyed to A with
        // the same 12-column key label, is not included.
        QCOMPARE(keyedDoorEntries(db(), system_, QStringLiteral("A")),
                 (QStringList{QStringLiteral("C2          Oak"), QStringLiteral("M5          Oak"),
                              QStringLiteral("Z9          Oak")}));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(tst_doors)
#include "tst_doors.moc"
