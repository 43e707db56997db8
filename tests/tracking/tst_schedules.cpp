/*
 * Tests the key schedule's CSV export and import on a new six-pin system in each case. An exported
 * file imports back unchanged, cuts follow the read-and-print permission, a bad row refuses the
 * whole file at its line, a dry run stores nothing, and a wrong header is refused. The helpers
 * build tables through csvLine and readCsv, and they read stored rows back to compare.
 */
#include "create/GenerateSystem.h"
#include "pageview/OpenKeySystem.h"
#include "store/Csv.h"
#include "store/Scramble.h"
#include "support/TestSupport.h"
#include "tracking/Schedules.h"

#include <QSqlQuery>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

QStringList texts(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

CsvTable table(const QList<QStringList>& lines) {
    QString text;
    for (const QStringList& line : lines)
        text += csvLine(line);
    // Each row is written with csvLine and the whole text is parsed back, so quotes and line
    // breaks in fields go through the real reader.
    return readCsv(text.toUtf8());
}

// Gives every permission except the member pointed to; for example,
// without(&Permissions::readPrintPinning) is an account that cannot read cuts.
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
        QSqlQuery q = db().exec(QStringLiteral("SELECT Cuts FROM Patterns WHERE SystemNumber = ? "
                                               "AND PageNumber = ? AND Position = ?"),
                                {system_, page, position});
        // The stored cuts carry one more character after the six cuts, so left(6) keeps the cuts
        // alone; the result is empty when there is no such place.
        return q.next() ? unscrambleText(q.value(0).toByteArray()).left(6) : QString();
    }
    QStringList keyAt(int page, int position) {
        QSqlQuery q = db().exec(QStringLiteral("SELECT Label, Department, Description FROM "
                                               "Patterns WHERE SystemNumber = ? AND "
                                               "PageNumber = ? AND Position = ?"),
                                {system_, page, position});
        if (!q.next())
            return {};
        // The fields are trimmed, so padded labels compare as they were typed.
        return {q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                q.value(2).toString().trimmed()};
    }
    ImportSummary importKeys(const QList<QStringList>& rows,
                             const Permissions& permissions = Permissions::all(),
                             bool dryRun = false) {
        // The header is always the full-permission one, with its Cuts column, whatever permissions
        // the import runs with, so a restricted account gets a file it may refuse.
        return importSchedule(
            db(), system_, Schedule::Keys,
            table(QList<QStringList>{scheduleHeader(Schedule::Keys, Permissions::all())} + rows),
            permissions, dryRun);
    }

private Q_SLOTS:
    void init() {
        // Each case gets a new database and system, so rows imported in one case never reach
        // another.
        temp_ = std::make_unique<TempDatabase>();
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        entries.numberOfPins = QStringLiteral("6");
        entries.masterKey = QStringLiteral("654321");
        system_ = generateSystem(db(), entries);
    }

    // Awkward labels, departments and descriptions go out and come back exactly; importing
    // the exported file again changes nothing.
    void keysRoundTrip() {
        // These are the cuts of page 2, position 7, taken before the import, so the second row can
        // place its key by cuts alone.
        const QString cuts = cutsAt(2, 7);
        // The first row is page 1, position 0, with a comma, quotes and a line break. The second
        // is placed only by cuts, with non-ASCII text and a 60-character description. The third is
        // a 12-character label at page 1, position 1.
        const ImportSummary first =
            importKeys({{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("A1"),
                         QStringLiteral("boiler, east"),
                         QStringLiteral("the \"old\" door\nsecond line"), QString()},
                        {QString(), QString(), QStringLiteral("Ключ-7"), QStringLiteral("Zürich"),
                         QString(60, u'x'), cuts},
                        {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("ABCDEFGHIJKL"),
                         QString(), QString(), QString()}});
        QCOMPARE(first.added, 3);
        // The department comes back in upper case and the description as written.
        QCOMPARE(keyAt(1, 0), QStringList({QStringLiteral("A1"), QStringLiteral("BOILER, EAST"),
                                           QStringLiteral("the \"old\" door\nsecond line")}));
        QCOMPARE(keyAt(2, 7), QStringList({QStringLiteral("Ключ-7"), QStringLiteral("ZÜRICH"),
                                           QString(60, u'x')}));

        const QString exported = exportSchedule(db(), system_, Schedule::Keys, Permissions::all());
        const CsvTable back = readCsv(exported.toUtf8());
        QCOMPARE(back.header, scheduleHeader(Schedule::Keys, Permissions::all()));
        QCOMPARE(int(back.rows.size()), 3);
        // The key placed by cuts comes back as the third row, with its page and position filled
        // in.
        QCOMPARE(back.rows[2].fields,
                 QStringList({QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("Ключ-7"),
                              QStringLiteral("ZÜRICH"), QString(60, u'x'), cuts}));
        const ImportSummary again =
            importSchedule(db(), system_, Schedule::Keys, back, Permissions::all(), false);
        // Importing the exported table again finds every row as stored, and a second export
        // matches the first text exactly.
        QCOMPARE(again.unchanged, 3);
        QCOMPARE(again.added + again.updated, 0);
        QCOMPARE(exportSchedule(db(), system_, Schedule::Keys, Permissions::all()), exported);
    }

    // Cuts are left out for an account that may not read them, and such an account cannot
    // place keys by cuts.
    void cutsNeedTheirPermission() {
        // Labels page 1, position 0 as A1, so the clerk's export has one row.
        importKeys({{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("A1"), QString(),
                     QString(), QString()}});
        const Permissions clerk = without(&Permissions::readPrintPinning);
        const QString exported = exportSchedule(db(), system_, Schedule::Keys, clerk);
        // Without the permission, the header and the rows lose the Cuts column, and no cuts appear
        // in the text.
        QCOMPARE(exported, QStringLiteral("PageNumber,Position,Label,Department,Description\r\n"
                                          "1,0,A1,,\r\n"));
        QVERIFY(!exported.contains(cutsAt(1, 0)));
        // The clerk's own file comes back; a file with cuts is refused.
        QCOMPARE(
            importSchedule(db(), system_, Schedule::Keys, readCsv(exported.toUtf8()), clerk, false)
                .unchanged,
            1);
        // This file has the full header with its Cuts column, and the clerk's import throws on it
        // even with the Cuts field empty.
        QVERIFY_THROWS_EXCEPTION(
            Error, importKeys({{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("B"),
                                QString(), QString(), QString()}},
                              clerk));
        // An account that may read cuts but lacks alterKeyInformation is refused as well.
        QVERIFY_THROWS_EXCEPTION(
            Error, importKeys({{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("B"),
                                QString(), QString(), QString()}},
                              without(&Permissions::alterKeyInformation)));
        QCOMPARE(keyAt(1, 1).value(0), QString());
    }

    // Any bad row refuses the whole file, naming its line; nothing of the file is stored.
    void badRowRefusesTheFile_data() {
        QTest::addColumn<QStringList>("bad");
        QTest::addColumn<QString>("reason");
        // A1 is already the label of page 1, position 0, set at the start of the case.
        QTest::newRow("label in use")
            << texts({"1", "2", "A1", "", "", ""}) << "the label \"A1\" belongs to another key";
        QTest::newRow("no label") << texts({"1", "2", " ", "", "", ""}) << "the key has no label";
        QTest::newRow("label too long")
            << texts({"1", "2", "ABCDEFGHIJKLM", "", "", ""})
            << "the label \"ABCDEFGHIJKLM\" is longer than 12 characters";
        QTest::newRow("no such place")
            << texts({"99", "2", "B", "", "", ""}) << "there is no key at page 99, position 2";
        QTest::newRow("not a number")
            << texts({"one", "2", "B", "", "", ""}) << "PageNumber \"one\" is not a number";
        // With no page or position, the key is looked up by cuts that no key of the system has.
        QTest::newRow("unknown cuts")
            << texts({"", "", "B", "", "", "999999"}) << "no key of the system has the cuts 999999";
        QTest::newRow("cuts of another place") << texts({"1", "2", "B", "", "", "999999"})
                                               << "the key at page 1, position 2 does not have "
                                                  "the cuts 999999";
        // This is 61 characters, one past the length the round trip stores.
        QTest::newRow("description too long")
            << (texts({"1", "2", "B", ""}) << QString(61, u'd') << QString())
            << "the description is longer than 60 characters";
    }
    void badRowRefusesTheFile() {
        QFETCH(QStringList, bad);
        QFETCH(QString, reason);
        importKeys({{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("A1"), QString(),
                     QString(), QString()}});
        // The export must match before and after, so the good row C at page 1, position 3 is not
        // stored either.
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
        QCOMPARE(exportSchedule(db(), system_, Schedule::Keys, Permissions::all()), before);
    }

    void dryRunStoresNothing() {
        const ImportSummary summary =
            importKeys({{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("A1"),
                         QStringLiteral("Stores"), QString(), QString()}},
                       Permissions::all(), true);
        // The summary counts the key as added, while no label, AllKeys row or Department row is
        // written.
        QCOMPARE(summary.added, 1);
        QCOMPARE(keyAt(1, 0).value(0), QString());
        QCOMPARE(count(db(), QStringLiteral("SELECT COUNT(*) FROM AllKeys")), 0);
        QCOMPARE(count(db(), QStringLiteral("SELECT COUNT(*) FROM Department")), 0);
    }

    void wrongHeaderIsRefused() {
        try {
            importSchedule(db(), system_, Schedule::Keys,
                           table({{QStringLiteral("Label"), QStringLiteral("Page")}}),
                           Permissions::all(), false);
            QFAIL("the file was imported");
        } catch (const ImportRefusal& refusal) {
            QCOMPARE(refusal.line(), 1);
            QVERIFY(refusal.message().contains(
                QStringLiteral("PageNumber,Position,Label,Department,Description,Cuts")));
        }
    }
};

QTEST_GUILESS_MAIN(TestSchedules)
#include "tst_schedules.moc"
