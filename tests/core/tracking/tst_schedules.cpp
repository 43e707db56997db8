/*
 * Drives schedule export and import for the keys, doors, key users and units of a generated
 * system. Export writes CSV through exportSchedule under a given set of permissions. Import goes
 * through importSchedule from a parsed table, a stream, or a file read once by readScheduleFile,
 * and any bad row raises ImportRefusal with its line and stores nothing. Several tests build a
 * twin database with the same entries and bring it to the same state another way: through the page
 * view, through the ledger calls the key users window makes, or from a table instead of a stream.
 * They then require identical exports, tables or ledgers.
 */
#include "create/GenerateSystem.h"
#include "keysystem/LabelText.h"
#include "keysystem/OpenKeySystem.h"
#include "store/Csv.h"
#include "store/Scramble.h"
#include "support/DoorFixtures.h"
#include "support/LedgerStamps.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/KeyUsers.h"
#include "tracking/Schedules.h"

#include <QBuffer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <optional>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// Turns UTF-8 literals into a row of fields, so non-ASCII letters and control characters reach the
// CSV unchanged.
QStringList texts(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// Writes each row through csvLine and parses the text back with readCsv, so test rows go through
// the same quoting and parsing as a real file; the first row becomes the header.
CsvTable table(const QList<QStringList>& lines) {
    QString text;
    for (const QStringList& line : lines)
        text += csvLine(line);
    return readCsv(text.toUtf8());
}

// An account that may print reports and nothing else.
Permissions reportsOnly() {
    Permissions p;
    p.runReports = true;
    return p;
}

// Starts from every permission and clears the one flag member given; for example,
// without(&Permissions::readPrintPinning) is a full account that may not read cuts.
Permissions without(bool Permissions::*flag) {
    Permissions p = Permissions::all();
    p.*flag = false;
    return p;
}

} // namespace

// Schedules in and out of a 6-pin system (master 654321): what export writes, import reads back
// unchanged, and a bad row refuses the whole file.
class TestSchedules : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    int system_ = 0;

    const Database& db() { return temp_->db(); }
    // The cuts stored at a place of the system, without the mark character.
    QString cutsAt(int page, int position) {
        // Cuts are stored scrambled; only the first six characters of the unscrambled text are
        // kept, one for each pin of this system, and an empty string means no pattern at that
        // place.
        QSqlQuery q = db().exec(QStringLiteral("SELECT Cuts FROM Patterns WHERE SystemNumber = ? "
                                               "AND PageNumber = ? AND Position = ?"),
                                {system_, page, position});
        return q.next() ? unscrambleText(q.value(0).toByteArray()).left(6) : QString();
    }
    QStringList keyAt(int page, int position) {
        QSqlQuery q = db().exec(QStringLiteral("SELECT Label, Department, Description FROM "
                                               "Patterns WHERE SystemNumber = ? AND "
                                               "PageNumber = ? AND Position = ?"),
                                {system_, page, position});
        // Returns an empty list when no pattern is stored there, so value(0) then gives an empty
        // label.
        if (!q.next())
            return {};
        // The fields are trimmed, so stored labels padded with blanks compare equal to plain text.
        return {q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                q.value(2).toString().trimmed()};
    }
    // The header is always the full one with the Cuts column, whatever permissions the import runs
    // with. An account without readPrintPinning is therefore refused by this helper, as
    // cutsNeedTheirPermission checks.
    ImportSummary importKeys(const QList<QStringList>& rows,
                             const Permissions& permissions = Permissions::all(),
                             bool dryRun = false) {
        return importSchedule(
            db(), system_, Schedule::Keys,
            table(QList<QStringList>{scheduleHeader(Schedule::Keys, Permissions::all())} + rows),
            permissions, dryRun, testStamp());
    }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        entries.numberOfPins = QStringLiteral("6");
        entries.masterKey = QStringLiteral("654321");
        // Six pins and master key 654321; the twins in later tests repeat these entries and check
        // that they get the same system number.
        system_ = generateSystem(db(), entries);
    }

    // Awkward labels, departments and descriptions go out and come back exactly; importing
    // the exported file again changes nothing.
    void keysRoundTrip() {
        // The cuts of the key stored at page 2, position 7; the second row below has no page or
        // position and is placed by these cuts alone.
        const QString cuts = cutsAt(2, 7);
        const ImportSummary first =
            importKeys({{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("A1"),
                         QStringLiteral("boiler, east"),
                         QStringLiteral("the \"old\" door\nsecond line"), QString()},
                        {QString(), QString(), QStringLiteral("Ключ-7"), QStringLiteral("Zürich"),
                         QString(60, u'x'), cuts},
                        {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("ABCDEFGHIJKL"),
                         QString(), QString(), QString()}});
        // All three rows label keys that had no label before, so each one counts as added.
        QCOMPARE(first.added, 3);
        // Departments are stored upper-cased; descriptions are stored as given, with their quotes
        // and line break.
        QCOMPARE(keyAt(1, 0), QStringList({QStringLiteral("A1"), QStringLiteral("BOILER, EAST"),
                                           QStringLiteral("the \"old\" door\nsecond line")}));
        // A 60-character description is kept whole; a 61-character one is refused in
        // badRowRefusesTheFile.
        QCOMPARE(keyAt(2, 7), QStringList({QStringLiteral("Ключ-7"), QStringLiteral("ZÜRICH"),
                                           QString(60, u'x')}));

        const QString exported = exportSchedule(db(), system_, Schedule::Keys, Permissions::all());
        const CsvTable back = readCsv(exported.toUtf8());
        QCOMPARE(back.header, scheduleHeader(Schedule::Keys, Permissions::all()));
        QCOMPARE(int(back.rows.size()), 3);
        // The key placed by its cuts comes back third, after the two page-1 keys, with its page
        // and position written out and its cuts column filled.
        QCOMPARE(back.rows[2].fields,
                 QStringList({QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("Ключ-7"),
                              QStringLiteral("ZÜRICH"), QString(60, u'x'), cuts}));
        const ImportSummary again = importSchedule(db(), system_, Schedule::Keys, back,
                                                   Permissions::all(), false, testStamp());
        // Reading the exported file back changes nothing: all three rows are unchanged and the
        // next export is equal character for character.
        QCOMPARE(again.unchanged, 3);
        QCOMPARE(again.added + again.updated, 0);
        QCOMPARE(exportSchedule(db(), system_, Schedule::Keys, Permissions::all()), exported);
    }

    // Cuts are left out for an account that may not read them, and such an account cannot
    // place keys by cuts.
    void cutsNeedTheirPermission() {
        importKeys({{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("A1"), QString(),
                     QString(), QString()}});
        const Permissions clerk = without(&Permissions::readPrintPinning);
        const QString exported = exportSchedule(db(), system_, Schedule::Keys, clerk);
        // Without readPrintPinning the header drops Cuts and the row ends after the empty
        // description; lines end in CRLF.
        QCOMPARE(exported, QStringLiteral("PageNumber,Position,Label,Department,Description\r\n"
                                          "1,0,A1,,\r\n"));
        QVERIFY(!exported.contains(cutsAt(1, 0)));
        // The clerk's own file comes back; a file with cuts is refused.
        QCOMPARE(importSchedule(db(), system_, Schedule::Keys, readCsv(exported.toUtf8()), clerk,
                                false, testStamp())
                     .unchanged,
                 1);
        // importKeys always sends the Cuts column, which the clerk may not use, so the whole file
        // is refused.
        QVERIFY_THROWS_EXCEPTION(
            Error, importKeys({{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("B"),
                                QString(), QString(), QString()}},
                              clerk));
        // Without alterKeyInformation a keys import is refused even with full rights to the cuts.
        QVERIFY_THROWS_EXCEPTION(
            Error, importKeys({{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("B"),
                                QString(), QString(), QString()}},
                              without(&Permissions::alterKeyInformation)));
        // Neither refused file labelled the key at page 1, position 1.
        QCOMPARE(keyAt(1, 1).value(0), QString());
    }

    // Any bad row refuses the whole file, naming its line; nothing of the file is stored.
    void badRowRefusesTheFile_data() {
        QTest::addColumn<QStringList>("bad");
        QTest::addColumn<QString>("reason");
        QTest::newRow("label in use")
            << texts({"1", "2", "A1", "", "", ""}) << "the label \"A1\" belongs to another key";
        // A label made only of a blank counts as no label.
        QTest::newRow("no label") << texts({"1", "2", " ", "", "", ""}) << "the key has no label";
        QTest::newRow("label too long")
            << texts({"1", "2", "ABCDEFGHIJKLM", "", "", ""})
            << "the label \"ABCDEFGHIJKLM\" is longer than 12 characters";
        QTest::newRow("no such place")
            << texts({"99", "2", "B", "", "", ""}) << "there is no key at page 99, position 2";
        QTest::newRow("not a number")
            << texts({"one", "2", "B", "", "", ""}) << "PageNumber \"one\" is not a number";
        // Cuts given with no page and position must match some key of the system; when a place is
        // given, they must match the key at that place.
        QTest::newRow("unknown cuts")
            << texts({"", "", "B", "", "", "999999"}) << "no key of the system has the cuts 999999";
        QTest::newRow("cuts of another place") << texts({"1", "2", "B", "", "", "999999"})
                                               << "the key at page 1, position 2 does not have "
                                                  "the cuts 999999";
        QTest::newRow("description too long")
            << (texts({"1", "2", "B", ""}) << QString(61, u'd') << QString())
            << "the description is longer than 60 characters";
    }
    void badRowRefusesTheFile() {
        QFETCH(QStringList, bad);
        QFETCH(QString, reason);
        // A1 is stored first, so the label-in-use row has a key to clash with.
        importKeys({{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("A1"), QString(),
                     QString(), QString()}});
        const QString before = exportSchedule(db(), system_, Schedule::Keys, Permissions::all());
        try {
            importKeys({{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("C"), QString(),
                         QString(), QString()},
                        bad});
            QFAIL("the file was imported");
        } catch (const ImportRefusal& refusal) {
            QCOMPARE(refusal.line(), 3);
            QCOMPARE(refusal.message(), QStringLiteral("line 3: ") + reason);
        }
        // The export equals the one taken before the import, so the good row C was not stored
        // either.
        QCOMPARE(exportSchedule(db(), system_, Schedule::Keys, Permissions::all()), before);
    }

    // Each row labels the key its cell shows in the page view (the level masters above a page
    // found by their cuts, wherever they are stored) as the page view's save labels it: a twin
    // labelled through the page view, cell by cell, ends the same. An empty cell is refused.
    void keysAreTakenWhereThePageViewShowsThem_data() {
        QTest::addColumn<bool>("lastPage");
        QTest::newRow("first page") << false;
        QTest::newRow("last page") << true;
    }
    void keysAreTakenWhereThePageViewShowsThem() {
        QFETCH(bool, lastPage);
        TempDatabase twin;
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        entries.numberOfPins = QStringLiteral("6");
        entries.masterKey = QStringLiteral("654321");
        // The twin must get the same system number, or rows naming pages and positions could not
        // be compared across the two databases.
        QCOMPARE(generateSystem(twin.db(), entries), system_);
        const std::unique_ptr<OpenKeySystem> view = OpenKeySystem::load(twin.db(), system_);
        // The page is either page 1 or the header's last page; the same checks must hold on both.
        const int page = lastPage ? view->header().maxPage : 1;
        view->fillPage(page, true);
        QList<QStringList> rows;
        int empty = -1;
        // Every cell twice, the second time with other texts: a save sees the saves before it.
        for (int round = 0; round < 2; ++round) {
            for (int cell = 0; cell < kCellCount; ++cell) {
                // Empty cells get no row; the last one seen is kept for the refusal at the end.
                if (view->cell(cell).isEmpty()) {
                    empty = cell;
                    continue;
                }
                // Round 0 labels each cell P<page>C<cell>. Round 1 keeps that label but changes
                // the department to (cell + 1) % 3 and the description, so the import must report
                // both added and updated rows.
                const QStringList row{QString::number(page),
                                      QString::number(cell),
                                      QStringLiteral("P%1C%2").arg(page).arg(cell),
                                      QStringLiteral("Dept %1").arg((cell + round) % 3),
                                      QStringLiteral("Cell %1 round %2").arg(cell).arg(round),
                                      QString()};
                rows << row;
                // The twin is labelled through the page view in the same order as the rows, so the
                // import has to reproduce each save, including saves that see the ones before
                // them.
                QCOMPARE(view->saveKeyInfo(cell, page, {row[2], row[3], row[4]}, true),
                         OpenKeySystem::SaveOutcome::Saved);
            }
        }
        // The chosen page must show at least one empty cell for the final check.
        QVERIFY(empty >= 0);
        const ImportSummary summary = importKeys(rows);
        QCOMPARE(summary.added + summary.updated + summary.unchanged, int(rows.size()));
        QVERIFY(summary.added > 0);
        QVERIFY(summary.updated > 0);
        QCOMPARE(exportSchedule(db(), system_, Schedule::Keys, Permissions::all()),
                 exportSchedule(twin.db(), system_, Schedule::Keys, Permissions::all()));
        // Beyond the export, the raw AllKeys and Department rows must match in rowid order, so the
        // import has to create keys and departments in the same order the page view does.
        for (const char* sql : {"SELECT PageNumber, Position, KeyID, Cuts FROM AllKeys ORDER BY "
                                "rowid",
                                "SELECT Department FROM Department ORDER BY rowid"}) {
            QSqlQuery mine = db().exec(QString::fromLatin1(sql));
            QSqlQuery theirs = twin.db().exec(QString::fromLatin1(sql));
            // Every twin row must have a matching row here, and after the loop this database must
            // have no extra row.
            while (theirs.next()) {
                QVERIFY(mine.next());
                for (int column = 0; column < theirs.record().count(); ++column)
                    QCOMPARE(mine.value(column), theirs.value(column));
            }
            QVERIFY(!mine.next());
        }
        try {
            importKeys({{QString::number(page), QString::number(empty), QStringLiteral("E"),
                         QString(), QString(), QString()}});
            QFAIL("an empty cell was labelled");
        } catch (const ImportRefusal& refusal) {
            QCOMPARE(refusal.message(), QStringLiteral("line 2: there is no key at page %1, "
                                                       "position %2")
                                            .arg(page)
                                            .arg(empty));
        }
    }

    // A key stored twice on a page shows in two cells. As in the page view, a cell keeps what it
    // showed until its page is shown again: the second cell is still unlabelled when its row
    // comes, and both rows count as added; a second import finds both labelled.
    void keyShownInTwoCellsOfAPage() {
        // Copies the pattern at page 1, position 0 to position 108 of the same page, so one key
        // shows in two cells.
        db().exec(QStringLiteral("INSERT INTO Patterns (SystemNumber, PageNumber, Position, Cuts, "
                                 "Master, Label, Department, Description) SELECT SystemNumber, "
                                 "PageNumber, 108, Cuts, Master, Label, Department, Description "
                                 "FROM Patterns WHERE SystemNumber = ? AND PageNumber = 1 AND "
                                 "Position = 0"),
                  {system_});
        const QList<QStringList> rows{texts({"1", "0", "A1", "Stores", "Back", ""}),
                                      texts({"1", "108", "A1", "Stores", "Back", ""})};
        const ImportSummary first = importKeys(rows);
        // Both rows count as added, because the second cell still shows the key unlabelled when
        // its row comes.
        QCOMPARE(first.added, 2);
        QCOMPARE(keyAt(1, 108), QStringList({QStringLiteral("A1"), QStringLiteral("STORES"),
                                             QStringLiteral("Back")}));
        // Both cells share a single AllKeys row.
        QCOMPARE(count(db(), QStringLiteral("SELECT COUNT(*) FROM AllKeys")), 1);
        // Imported again, both rows find A1 already set and count as unchanged.
        QCOMPARE(importKeys(rows).unchanged, 2);
    }

    void dryRunStoresNothing() {
        const ImportSummary summary =
            importKeys({{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("A1"),
                         QStringLiteral("Stores"), QString(), QString()}},
                       Permissions::all(), true);
        // A dry run still reports what it would have done.
        QCOMPARE(summary.added, 1);
        QCOMPARE(keyAt(1, 0).value(0), QString());
        // Neither AllKeys nor Department gets a row, although the row names a department.
        QCOMPARE(count(db(), QStringLiteral("SELECT COUNT(*) FROM AllKeys")), 0);
        QCOMPARE(count(db(), QStringLiteral("SELECT COUNT(*) FROM Department")), 0);
    }

    // Doors, key users and units with awkward text go out and come back; a second import of
    // the exported files changes nothing.
    void doorsUsersAndUnitsRoundTrip() {
        importKeys({texts({"1", "0", "A1", "", "", ""}), texts({"1", "1", "A10", "", "", ""})});
        const QString awkward = QStringLiteral("Boiler, \"east\" Кладовая");
        // Imports the rows under the full header of the given schedule, with full permissions.
        const auto import = [&](Schedule schedule, const QList<QStringList>& rows) {
            return importSchedule(
                db(), system_, schedule,
                table(QList<QStringList>{scheduleHeader(schedule, Permissions::all())} + rows),
                Permissions::all(), false, testStamp());
        };
        // D1 and d1 differ only in case and are added as two doors; the empty key column leaves d1
        // with no key.
        const ImportSummary doors =
            import(Schedule::Doors, {texts({"D1", "Hall", "Front", "A1"}),
                                     {QStringLiteral("d1"), awkward, awkward, QString()},
                                     texts({"D2", "", "", "A10"})});
        QCOMPARE(doors.added, 3);
        // A door's key is stored as the key label padded to 12 columns.
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("D2")),
                 paddedLabel(QStringLiteral("A10")));
        // The three doors take the Doorids system_ * 10000 + 1 to system_ * 10000 + 3.
        QCOMPARE(count(db(),
                       QStringLiteral("SELECT COUNT(*) FROM Doors WHERE Doorid IN "
                                      "(?, ?, ?)"),
                       {system_ * 10000 + 1, system_ * 10000 + 2, system_ * 10000 + 3}),
                 3);
        // A holder is named as the last name, the first name, " - " and the department
        // upper-cased, as obrien shows; with no department the text ends in " - ".
        const ImportSummary users = import(
            Schedule::Users,
            {{QStringLiteral("O'Brien, Jr."), QStringLiteral("Zoë"), QStringLiteral("maintenance")},
             texts({"Lee", "Ann", ""})});
        QCOMPARE(users.added, 2);
        const QString obrien = QStringLiteral("O'Brien, Jr. Zoë - MAINTENANCE");
        const ImportSummary units =
            import(Schedule::Units,
                   {{QStringLiteral("A1"), QStringLiteral("17"), obrien},
                    {QStringLiteral("A1"), QStringLiteral("18"), QStringLiteral("Lee Ann - ")},
                    {QStringLiteral("A10"), QStringLiteral("2"), QString()}});
        // Unit rows name the key by its label, then the unit ID and the holder text; an empty
        // holder is accepted.
        QCOMPARE(units.added, 3);
        // Unit numbers start at system_ * 100000 + 1.
        QCOMPARE(count(db(), QStringLiteral("SELECT MIN(UnitIDNumber) FROM KeyUnit")),
                 system_ * 100000 + 1);

        // Re-importing each export adds and updates nothing and leaves the export unchanged.
        for (Schedule schedule : {Schedule::Doors, Schedule::Users, Schedule::Units}) {
            const QString exported = exportSchedule(db(), system_, schedule, Permissions::all());
            const CsvTable back = readCsv(exported.toUtf8());
            QCOMPARE(back.header, scheduleHeader(schedule, Permissions::all()));
            const ImportSummary again = importSchedule(db(), system_, schedule, back,
                                                       Permissions::all(), false, testStamp());
            QCOMPARE(again.added + again.updated, 0);
            QCOMPARE(exportSchedule(db(), system_, schedule, Permissions::all()), exported);
        }
        // An account that may only run reports can still export doors and units, with the same
        // text as a full account.
        const CsvTable doorsOut =
            readCsv(exportSchedule(db(), system_, Schedule::Doors, reportsOnly()).toUtf8());
        QCOMPARE(doorsOut.rows[1].fields,
                 QStringList({QStringLiteral("d1"), awkward, awkward, QString()}));
        const CsvTable unitsOut =
            readCsv(exportSchedule(db(), system_, Schedule::Units, reportsOnly()).toUtf8());
        // rows[0] is A1's unit 17 and rows[2] is A10's unit 2.
        QCOMPARE(unitsOut.rows[0].fields,
                 QStringList({QStringLiteral("A1"), QStringLiteral("17"), obrien}));
        QCOMPARE(unitsOut.rows[2].fields,
                 QStringList({QStringLiteral("A10"), QStringLiteral("2"), QString()}));

        // The file decides the key a door is keyed to, an empty key included.
        import(Schedule::Doors, {texts({"D1", "Hall", "Front", ""}), texts({"D2", "", "", "A1"})});
        // D1's key is taken away by its empty key column, and D2 is rekeyed from A10 to A1.
        QVERIFY(!hasLabel(cutsLabelOf(db(), system_, QStringLiteral("D1"))));
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("D2")),
                 paddedLabel(QStringLiteral("A1")));
    }

    // Doors whose labels share their first 12 columns are imported as two doors, each keyed
    // to the key its own row names.
    void doorsAlikeOnTwelveColumnsKeepTheirOwnKeys() {
        importKeys({texts({"1", "0", "A1", "", "", ""}), texts({"1", "1", "B1", "", "", ""})});
        // The header here is built from default permissions rather than Permissions::all().
        const auto import = [&](const QList<QStringList>& rows) {
            return importSchedule(
                db(), system_, Schedule::Doors,
                table(QList<QStringList>{scheduleHeader(Schedule::Doors, {})} + rows),
                Permissions::all(), false, testStamp());
        };
        // Both labels start with "Building A R", their first 12 columns, yet two doors are added.
        QCOMPARE(import({texts({"Building A Room 101", "", "", "A1"}),
                         texts({"Building A Room 102", "", "", "B1"})})
                     .added,
                 2);
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("Building A Room 101")),
                 paddedLabel(QStringLiteral("A1")));
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("Building A Room 102")),
                 paddedLabel(QStringLiteral("B1")));
        // Taking one door's key away leaves the other's.
        const ImportSummary again = import({texts({"Building A Room 101", "", "", ""}),
                                            texts({"Building A Room 102", "", "", "B1"})});
        // Removing the key of room 101 updates only that door; room 102 is unchanged and keeps B1.
        QCOMPARE(again.updated, 1);
        QCOMPARE(again.unchanged, 1);
        QVERIFY(!hasLabel(cutsLabelOf(db(), system_, QStringLiteral("Building A Room 101"))));
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("Building A Room 102")),
                 paddedLabel(QStringLiteral("B1")));
    }

    void badScheduleRowsRefuseTheFile_data() {
        QTest::addColumn<int>("schedule");
        QTest::addColumn<QStringList>("bad");
        QTest::addColumn<QString>("reason");
        QTest::newRow("door keyed to an unknown key")
            << int(Schedule::Doors) << texts({"D9", "", "", "ZZ"})
            << "\"ZZ\" is not a keyable key of the system (a change key with that label)";
        QTest::newRow("door keyed to a master")
            << int(Schedule::Doors) << texts({"D9", "", "", "GM"})
            << "\"GM\" is not a keyable key of the system (a change key with that label)";
        QTest::newRow("door without a label")
            << int(Schedule::Doors) << texts({"", "", "", ""}) << "";
        QTest::newRow("unit of an unknown key") << int(Schedule::Units) << texts({"ZZ", "1", ""})
                                                << "the system has no key labelled \"ZZ\"";
        QTest::newRow("unit of an unknown holder")
            << int(Schedule::Units) << texts({"A1", "1", "Nobody - "})
            << "there is no key user \"Nobody - \"; import the key users first";
        QTest::newRow("unit without an ID") << int(Schedule::Units) << texts({"A1", "", ""}) << "";
        // Control characters are refused field by field with their code point: the bell U+0007, a
        // tab U+0009 and DEL U+007F.
        QTest::newRow("door description with a bell")
            << int(Schedule::Doors) << texts({"D9", "", "Side\adoor", ""})
            << "the DoorDescription field holds a control character (U+0007), which cannot be "
               "stored";
        QTest::newRow("unit ID with a tab")
            << int(Schedule::Units) << texts({"A1", "7\t", ""})
            << "the UnitID field holds a control character (U+0009), which cannot be stored";
        QTest::newRow("door label with DEL")
            << int(Schedule::Doors) << texts({"D\x7f", "", "", ""})
            << "the DoorLabel field holds a control character (U+007F), which cannot be stored";
    }
    void badScheduleRowsRefuseTheFile() {
        QFETCH(int, schedule);
        QFETCH(QStringList, bad);
        QFETCH(QString, reason);
        // A1 is a labelled change key and the first master is labelled GM, so a door keyed to GM
        // names a label that exists but is not keyable.
        importKeys({texts({"1", "0", "A1", "", "", ""})});
        labelFirstMaster(db(), system_, QStringLiteral("GM"));
        const Schedule kind = Schedule(schedule);
        const QStringList good =
            kind == Schedule::Doors ? texts({"D1", "", "", "A1"}) : texts({"A1", "5", ""});
        const QString before = exportSchedule(db(), system_, kind, Permissions::all());
        try {
            importSchedule(db(), system_, kind,
                           table({scheduleHeader(kind, Permissions::all()), good, bad}),
                           Permissions::all(), false, testStamp());
            QFAIL("the file was imported");
        } catch (const ImportRefusal& refusal) {
            QCOMPARE(refusal.line(), 3);
            // Rows with an empty reason check only the line, not the wording of the message.
            if (!reason.isEmpty())
                QCOMPARE(refusal.message(), QStringLiteral("line 3: ") + reason);
        }
        QCOMPARE(exportSchedule(db(), system_, kind, Permissions::all()), before);
    }

    // Each schedule needs the permission of the window that edits it.
    void importsNeedTheWindowsPermissions_data() {
        QTest::addColumn<int>("schedule");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("flag");
        // A door row with no key needs issueKeys; naming a key for a door needs addEditKeyUsers,
        // as user rows and unit rows do.
        QTest::newRow("doors") << int(Schedule::Doors) << texts({"D1", "", "", ""}) << "issueKeys";
        QTest::newRow("keying a door")
            << int(Schedule::Doors) << texts({"D1", "", "", "A1"}) << "addEditKeyUsers";
        QTest::newRow("users") << int(Schedule::Users) << texts({"Lee", "Ann", ""})
                               << "addEditKeyUsers";
        QTest::newRow("units") << int(Schedule::Units) << texts({"A1", "1", ""})
                               << "addEditKeyUsers";
    }
    void importsNeedTheWindowsPermissions() {
        QFETCH(int, schedule);
        QFETCH(QStringList, row);
        QFETCH(QString, flag);
        importKeys({texts({"1", "0", "A1", "", "", ""})});
        const Schedule kind = Schedule(schedule);
        // Any flag other than issueKeys selects addEditKeyUsers.
        bool Permissions::*member = flag == QLatin1String("issueKeys")
                                        ? &Permissions::issueKeys
                                        : &Permissions::addEditKeyUsers;
        const QString before = exportSchedule(db(), system_, kind, Permissions::all());
        // Lacking that one flag, the import throws and the export stays as it was.
        QVERIFY_THROWS_EXCEPTION(
            Error, importSchedule(db(), system_, kind,
                                  table({scheduleHeader(kind, Permissions::all()), row}),
                                  without(member), false, testStamp()));
        QCOMPARE(exportSchedule(db(), system_, kind, Permissions::all()), before);
    }

    // A file read as a stream, far longer than one read, is imported as a table of the same
    // rows is; a bad row near its end refuses it with its line, after thousands of rows were
    // written, and nothing of it is stored.
    void streamedFileIsImportedWholeOrNotAtAll_data() {
        QTest::addColumn<int>("schedule");
        QTest::addColumn<QStringList>("bad");
        QTest::addColumn<QString>("reason");
        QTest::newRow("users") << int(Schedule::Users)
                               << QStringList{QString(51, u'L'), QStringLiteral("Ann"), QString()}
                               << "A last name has at most 50 characters.";
        QTest::newRow("doors") << int(Schedule::Doors)
                               << QStringList{QStringLiteral("Last door"), QString(51, u'l'),
                                              QString(), QString()}
                               << "A door location can have at most 50 characters.";
        QTest::newRow("units") << int(Schedule::Units) << texts({"A1", "99", "Nobody - "})
                               << "there is no key user \"Nobody - \"; import the key users first";
    }
    void streamedFileIsImportedWholeOrNotAtAll() {
        QFETCH(int, schedule);
        QFETCH(QStringList, bad);
        QFETCH(QString, reason);
        const Schedule kind = Schedule(schedule);
        // Keys A1 and A10 and the holder "Lee Ann - SALES" exist before the large file is built,
        // so its unit rows can name them.
        importKeys({texts({"1", "0", "A1", "", "", ""}), texts({"1", "1", "A10", "", "", ""})});
        importSchedule(db(), system_, Schedule::Users,
                       table({scheduleHeader(Schedule::Users, {}), texts({"Lee", "Ann", "Sales"})}),
                       Permissions::all(), false, testStamp());
        constexpr int kRows = 3000; // some 100 kB
        QString text = csvLine(scheduleHeader(kind, {}));
        for (int n = 0; n < kRows; ++n) {
            const QString number = QString::number(n);
            switch (kind) {
            case Schedule::Users:
                // Each row is made unique by n and carries quotes, commas or Cyrillic text that
                // the CSV must carry intact.
                text += csvLine({QStringLiteral("Name, %1").arg(n),
                                 QStringLiteral("First \"%1\"").arg(n),
                                 QStringLiteral("Dept %1").arg(n % 7)});
                break;
            case Schedule::Doors:
                // Two rows in three (n % 3 != 0) are keyed to A1; the rest have no key.
                text +=
                    csvLine({QStringLiteral("Door %1").arg(n), QStringLiteral("Level, %1").arg(n),
                             QStringLiteral("Кладовая \"%1\"").arg(n),
                             n % 3 ? QStringLiteral("A1") : QString()});
                break;
            default:
                // Units alternate between A10 (even n) and A1 (odd n) with unit ID n; every fifth
                // row (n % 5 == 0) names the holder.
                text += csvLine({n % 2 ? QStringLiteral("A1") : QStringLiteral("A10"), number,
                                 n % 5 ? QString() : QStringLiteral("Lee Ann - SALES")});
            }
        }
        const QByteArray good = text.toUtf8();
        // A fingerprint of the whole database; it must match after the refusal, so none of the
        // 3000 good rows remains.
        const QByteArray fingerprintBefore = fingerprint(db());
        QByteArray faulty = good + csvLine(bad).toUtf8();
        QBuffer file(&faulty);
        QVERIFY(file.open(QIODevice::ReadOnly));
        try {
            importSchedule(db(), system_, kind, file, Permissions::all(), false, testStamp());
            QFAIL("the file was imported");
        } catch (const ImportRefusal& refusal) {
            // The refusal comes after thousands of good rows were read and must still name the
            // last line.
            QCOMPARE(refusal.line(), kRows + 2);
            QCOMPARE(refusal.message(), QStringLiteral("line %1: ").arg(kRows + 2) + reason);
        }
        QCOMPARE(fingerprint(db()), fingerprintBefore);

        // Streamed, the good rows are stored as the same rows given as a table are.
        TempDatabase twin;
        const int twinSystem = [&] {
            CreateEntries entries;
            entries.systemName = QStringLiteral("Depot");
            entries.numberOfPins = QStringLiteral("6");
            entries.masterKey = QStringLiteral("654321");
            return generateSystem(twin.db(), entries);
        }();
        QCOMPARE(twinSystem, system_);
        // The twin gets its keys and users by importing this database's exports, which the refused
        // import left unchanged, so both databases start from the same state.
        for (Schedule before : {Schedule::Keys, Schedule::Users})
            importSchedule(
                twin.db(), system_, before,
                readCsv(exportSchedule(db(), system_, before, Permissions::all()).toUtf8()),
                Permissions::all(), false, testStamp());
        QBuffer streamed;
        streamed.setData(good);
        QVERIFY(streamed.open(QIODevice::ReadOnly));
        // The good file streamed into this database and read as one table into the twin must each
        // add 3000 rows, and must leave equal exports of all four schedules and equal ledgers.
        const ImportSummary fromStream =
            importSchedule(db(), system_, kind, streamed, Permissions::all(), false, testStamp());
        const ImportSummary fromTable = importSchedule(twin.db(), system_, kind, readCsv(good),
                                                       Permissions::all(), false, testStamp());
        QCOMPARE(fromStream.added, kRows);
        QCOMPARE(fromTable.added, kRows);
        for (Schedule schedule :
             {Schedule::Keys, Schedule::Doors, Schedule::Users, Schedule::Units})
            QCOMPARE(exportSchedule(db(), system_, schedule, Permissions::all()),
                     exportSchedule(twin.db(), system_, schedule, Permissions::all()));
        QCOMPARE(ledgerCsv(ledgerEvents(db(), system_, {})),
                 ledgerCsv(ledgerEvents(twin.db(), system_, {})));
    }

    // The ledger events an import of units records are the rows the key users window records
    // for the same issues and assignments, with the import's note.
    void importedUnitsAreRecordedAsTheWindowRecordsThem() {
        importKeys({texts({"1", "0", "A1", "", "", ""}), texts({"1", "1", "A10", "", "", ""})});
        const QList<QStringList> users{texts({"Lee", "Ann", "Sales"}), texts({"Ng", "Bo", ""})};
        importSchedule(db(), system_, Schedule::Users,
                       table(QList<QStringList>{scheduleHeader(Schedule::Users, {})} + users),
                       Permissions::all(), false, testStamp());
        // A10's unit 7 comes first without a holder and again later with Lee Ann; all four rows
        // count as added.
        const QList<QStringList> units{texts({"A1", "1", "Lee Ann - SALES"}),
                                       texts({"A10", "7", ""}), texts({"A1", "2", "Ng Bo - "}),
                                       texts({"A10", "7", "Lee Ann - SALES"})};
        // The note given to the import; the window events below carry it too.
        LedgerStamp by = testStamp();
        by.note = QStringLiteral("spring audit");
        QCOMPARE(
            importSchedule(db(), system_, Schedule::Units,
                           table(QList<QStringList>{scheduleHeader(Schedule::Units, {})} + units),
                           Permissions::all(), false, by)
                .added,
            4);

        // The same changes made one by one, as the window makes them, on a copy of the system.
        TempDatabase twin;
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        entries.numberOfPins = QStringLiteral("6");
        entries.masterKey = QStringLiteral("654321");
        QCOMPARE(generateSystem(twin.db(), entries), system_);
        for (Schedule before : {Schedule::Keys, Schedule::Users})
            importSchedule(
                twin.db(), system_, before,
                readCsv(exportSchedule(db(), system_, before, Permissions::all()).toUtf8()),
                Permissions::all(), false, testStamp());
        // The window's events carry "imported; " before the import's note, so the ledgers match
        // only if the import records its note in that form.
        LedgerStamp window = testStamp();
        window.note = QStringLiteral("imported; spring audit");
        // Each row is replayed as an issue, followed by an assignment when it names a holder.
        for (const QStringList& unit : units) {
            issueUnit(twin.db(), system_, unit[0], unit[1], window);
            if (!unit[2].isEmpty())
                assignUser(twin.db(), system_, unit[0], unit[1], unit[2], window);
        }
        const std::vector<LedgerEvent> imported = ledgerEvents(db(), system_, {});
        // The import records six ledger events for its four rows; the twin's ledger must hold the
        // same rows in CSV form.
        QCOMPARE(int(imported.size()), 6);
        QCOMPARE(ledgerCsv(imported), ledgerCsv(ledgerEvents(twin.db(), system_, {})));
        for (Schedule schedule : {Schedule::Units, Schedule::Users})
            QCOMPARE(exportSchedule(db(), system_, schedule, Permissions::all()),
                     exportSchedule(twin.db(), system_, schedule, Permissions::all()));
    }

    // A dry run only reads: it goes ahead while another program holds the write lock, which an
    // import that stores must wait for.
    void dryRunTakesNoWriteLock_data() {
        QTest::addColumn<int>("schedule");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("keys") << int(Schedule::Keys) << texts({"1", "1", "B7", "Hall", "", ""});
        QTest::newRow("doors") << int(Schedule::Doors) << texts({"D1", "Hall", "", "A1"});
        QTest::newRow("users") << int(Schedule::Users) << texts({"Lee", "Ann", "Sales"});
        QTest::newRow("units") << int(Schedule::Units) << texts({"A1", "1", ""});
    }
    void dryRunTakesNoWriteLock() {
        QFETCH(int, schedule);
        QFETCH(QStringList, row);
        const Schedule kind = Schedule(schedule);
        importKeys({texts({"1", "0", "A1", "", "", ""})});
        const CsvTable file = table({scheduleHeader(kind, Permissions::all()), row});
        // Two connections to one file: the importer, and another connection that holds a write
        // transaction for the rest of the test.
        const Database importer = openTheDatabase(temp_->path(), OpenOptions{100});
        const Database other = openTheDatabase(temp_->path());
        WriteTransaction held(other);
        // The dry run completes and reports one row added while the lock is held.
        QCOMPARE(
            importSchedule(importer, system_, kind, file, Permissions::all(), true, testStamp())
                .added,
            1);
        // The same import, now storing its rows, cannot take the write lock and throws
        // DatabaseError.
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError,
            importSchedule(importer, system_, kind, file, Permissions::all(), false, testStamp()));
    }

    // A file read once, its rows kept for the import, is refused as the stream refuses it: its
    // CSV, its header and every row's text before any row is judged (a text fault after a bad
    // row is the one named). A good file kept is imported as it was read.
    void fileReadOnceIsRefusedAsTheStreamIs_data() {
        QTest::addColumn<int>("schedule");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal"); // empty: the file is good
        // The doors header with LF line ends, shared by the door cases below.
        const QByteArray doors("DoorLabel,DoorLocation,DoorDescription,KeyLabel\n");
        QTest::newRow("good") << int(Schedule::Doors) << doors + "D1,,,A1\nD2,\"Hall, east\",,\n"
                              << QString();
        QTest::newRow("quote left open") << int(Schedule::Doors) << doors + "D1,,,A1\nD2,\"Hall,,\n"
                                         << "line 3: a quoted field is not closed";
        QTest::newRow("short row")
            << int(Schedule::Users) << QByteArray("Lastname,Firstname,Department\nLee,Al,\nNg\n")
            << "line 3: 1 fields where the header has 3";
        QTest::newRow("not UTF-8")
            << int(Schedule::Users) << QByteArray("Lastname,Firstname,Department\nL\xff,Al,\n")
            << "line 2: the text is not UTF-8";
        QTest::newRow("wrong header") << int(Schedule::Units) << QByteArray("KeyID,UnitID\nA1,1\n")
                                      << "line 1: the header must be KeyID,UnitID,Holder";
        QTest::newRow("control character after a bad row")
            << int(Schedule::Doors) << doors + "D1,,,ZZ\nD2,,Side\adoor,\n"
            << "line 3: the DoorDescription field holds a control character (U+0007), which "
               "cannot be stored";
    }
    void fileReadOnceIsRefusedAsTheStreamIs() {
        QFETCH(int, schedule);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        const Schedule kind = Schedule(schedule);
        importKeys({texts({"1", "0", "A1", "", "", ""})});
        // Kept, and too long to keep: the same checks.
        std::optional<CheckedSchedule> kept;
        // With kKeptScheduleBytes the rows are kept and returned. With 0 nothing is kept and the
        // result is empty, but the same checks run and throw the same errors.
        for (const qint64 keptBytes : {kKeptScheduleBytes, qint64(0)}) {
            QBuffer file(&bytes);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QString message;
            try {
                kept = readScheduleFile(kind, file, keptBytes);
                // The result has a value exactly when keeping was allowed.
                QCOMPARE(kept.has_value(), keptBytes > 0);
            } catch (const CsvError& error) {
                message = error.message();
            } catch (const ImportRefusal& error) {
                message = error.message();
            }
            QCOMPARE(message, refusal);
            // Only the kept good file is imported, adding its two doors.
            if (keptBytes > 0 && refusal.isEmpty()) {
                const ImportSummary summary =
                    importSchedule(db(), system_, *kept, Permissions::all(), false, testStamp());
                QCOMPARE(summary.added, 2);
            }
        }
        // The doors stored from the kept file export with CRLF line ends, and the location holding
        // a comma is quoted.
        if (refusal.isEmpty())
            QCOMPARE(exportSchedule(db(), system_, kind, Permissions::all()),
                     QStringLiteral("DoorLabel,DoorLocation,DoorDescription,KeyLabel\r\nD1,,,A1\r\n"
                                    "D2,\"Hall, east\",,\r\n"));
    }

    void wrongHeaderIsRefused() {
        try {
            importSchedule(db(), system_, Schedule::Keys,
                           table({{QStringLiteral("Label"), QStringLiteral("Page")}}),
                           Permissions::all(), false, testStamp());
            QFAIL("the file was imported");
        } catch (const ImportRefusal& refusal) {
            QCOMPARE(refusal.line(), 1);
            QVERIFY(refusal.message().contains(
                QStringLiteral("PageNumber,Position,Label,Department,Description,Cuts")));
        }
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestSchedules)
#include "tst_schedules.moc"
