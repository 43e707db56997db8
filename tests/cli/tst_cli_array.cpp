/*
 * Checks the create command of the command-line program when it is given a bitting array: what is
 * stored for the system, and which option sets are refused. initTestCase makes one temporary
 * database that every case shares. create() runs the program against that database with a fixed
 * log-on and system name. Stored results are read back through loadOpenSystemHeader and through
 * direct queries on Patterns. Refusal cases compare a digest of the database before and after, so
 * a refused create must leave nothing behind.
 */
#include "keysystem/OpenSystem.h"
#include "store/Database.h"
#include "store/Scramble.h"
#include "support/CliRunner.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace brassmark;

// brassmark-cli create with a key bitting array: what it stores, and what it refuses.
class TestCliArray : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Owns the shared database for the whole run; systems from earlier cases stay in it, so each
    // case reads its own system number from the program's output instead of assuming one.
    std::unique_ptr<test::TempDatabase> temp_;
    QString database_;

    // The case's options are appended after the fixed database, Administrator log-on and "create
    // --name Granary" arguments; the password "pw" must match the one the database was made with
    // in initTestCase.
    test::CliResult create(const QStringList& arguments) {
        return test::runCli(QStringList{QStringLiteral("--database"), database_,
                                        QStringLiteral("--user"), QStringLiteral("Administrator"),
                                        QStringLiteral("create"), QStringLiteral("--name"),
                                        QStringLiteral("Granary")} +
                                arguments,
                            QStringLiteral("pw"), dir_.path());
    }
    // The clear cut text stored at a page's position.
    static QString cutsAt(const Database& db, int system, int page, int position) {
        QSqlQuery row = db.exec(QStringLiteral("SELECT Cuts FROM Patterns WHERE SystemNumber = ? "
                                               "AND PageNumber = ? AND Position = ?"),
                                {system, page, position});
        // Cuts are stored scrambled. A missing row gives an empty string, so an absent pattern
        // fails the comparison in storesTheArray rather than reading an invalid query.
        return row.next() ? unscrambleText(row.value(0).toByteArray()) : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        // Every case runs the external program, so the run stops here if BRASSMARK_CLI is not set.
        QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty());
        temp_ = std::make_unique<test::TempDatabase>(QStringLiteral("pw"));
        database_ = temp_->path();
    }

    // The array and its order are stored with the system and read back with its header; the
    // number of pins is the master key's, whatever --pins says.
    void storesTheArray_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("array");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("pins");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstKey");
        // No --order is given, yet "5,4,3,2,1" is expected back. --pins 7 is given, yet 5 is
        // stored, because the master 63405 has five digits.
        QTest::newRow("published example")
            << QStringList{QStringLiteral("--master"), QStringLiteral("63405"),
                           QStringLiteral("--array"),  QStringLiteral("0248/1579/0268/2468/1379"),
                           QStringLiteral("--pins"),   QStringLiteral("7")}
            << QStringLiteral("0248/1579/0268/2468/1379") << QStringLiteral("5,4,3,2,1")
            << QStringLiteral("5") << 1685 << QStringLiteral("01021 ");
        // The "-" marks chamber 2 as held. The 6-digit master gives 6 pins, and 12 * 80 + 4 = 964
        // patterns are expected.
        QTest::newRow("held chamber, first chamber fastest")
            << QStringList{QStringLiteral("--master"), QStringLiteral("453024"),
                           QStringLiteral("--array"),  QStringLiteral("0268/-/0147/369/135/0268"),
                           QStringLiteral("--order"),  QStringLiteral("1,4,6,3,5"),
                           QStringLiteral("--safety"), QStringLiteral("5")}
            << QStringLiteral("0268/-/0147/369/135/0268") << QStringLiteral("1,4,6,3,5")
            << QStringLiteral("6") << 12 * 80 + 4 << QStringLiteral("050310 ");
    }
    void storesTheArray() {
        QFETCH(QStringList, options);
        QFETCH(QString, array);
        QFETCH(QString, order);
        QFETCH(QString, pins);
        QFETCH(int, rows);
        QFETCH(QString, firstKey);
        const test::CliResult created = create(options);
        QVERIFY2(created.code == 0, qPrintable(created.err));
        const int system = created.out.trimmed().toInt();
        QVERIFY(system > 0);

        const Database db = test::openLoggedOn(database_);
        const std::optional<OpenSystemHeader> header = loadOpenSystemHeader(db, system);
        QVERIFY(header);
        QCOMPARE(header->bittingArray, array);
        QCOMPARE(header->progressionOrder, order);
        QCOMPARE(header->numberOfPins, pins);
        QCOMPARE(header->increment, QString()); // an array has no one increment
        // options[1] is the master key value because every data row puts --master first.
        QCOMPARE(header->masterKey, options[1]);
        QCOMPARE(test::count(db, QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE "
                                                "SystemNumber = %1")
                                     .arg(system)),
                 rows);
        // firstKey already ends with a space, and another is added before the system number, so
        // for system 3 the expected text is "01021  3".
        QCOMPARE(cutsAt(db, system, 1, 0), firstKey + u' ' + QString::number(system));
    }

    // Without --array the header's array and order fields stay empty while an increment is kept,
    // here expected as "2".
    void systemsOfARangeKeepNoArray() {
        const test::CliResult created =
            create({QStringLiteral("--pins"), QStringLiteral("5"), QStringLiteral("--master"),
                    QStringLiteral("97531"), QStringLiteral("--safety"), QStringLiteral("2"),
                    QStringLiteral("--yes")});
        QVERIFY2(created.code == 0, qPrintable(created.err));
        const Database db = test::openLoggedOn(database_);
        const auto header = loadOpenSystemHeader(db, created.out.trimmed().toInt());
        QVERIFY(header);
        QVERIFY(header->bittingArray.isEmpty());
        QVERIFY(header->progressionOrder.isEmpty());
        QCOMPARE(header->increment, QStringLiteral("2"));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        // A prefix that still lacks the array value; rows append their own array, and the first
        // row uses none of it.
        const QStringList example{QStringLiteral("--master"), QStringLiteral("63405"),
                                  QStringLiteral("--array")};
        QTest::newRow("order without array")
            << QStringList{QStringLiteral("--order"), QStringLiteral("5,4,3,2,1")}
            << QStringLiteral("--order goes with --array.");
        QTest::newRow("master cut listed")
            << example + QStringList{QStringLiteral("0246/1579/0268/2468/1379")}
            << QStringLiteral("Chamber 1 lists the depth 6, which is its top master key cut.");
        QTest::newRow("order names a held chamber")
            << example + QStringList{QStringLiteral("0248/-/0268/2468/1379"),
                                     QStringLiteral("--order"), QStringLiteral("5,4,3,2,1")}
            << QStringLiteral("The order names chamber 2, which is held.");
        // contains() needs the program's message character for character, including its double
        // space, so any change to that text must be made here too.
        QTest::newRow("master breaks the safety factor")
            << example + QStringList{QStringLiteral("0248/1579/0268/2468/1379"),
                                     QStringLiteral("--safety"), QStringLiteral("2")}
            << QStringLiteral("You have selected a 2 cut Safety Factor, You cannot use a  3 cut "
                              "differance between adjoining cuts in the Master Key");
    }
    void refusals() {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        // The digest taken before the run and compared after it shows a refused create wrote
        // nothing, not even part of a system.
        const QByteArray before = test::databaseDigest(database_);
        const test::CliResult result = create(options);
        // Only a non-zero exit is required; the message check below tells the refusals apart.
        QVERIFY(result.code != 0);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(test::databaseDigest(database_), before);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliArray)
#include "tst_cli_array.moc"
