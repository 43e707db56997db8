#include "pinning/PinSizes.h"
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
using brassmark::test::openLoggedOn;

using brassmark::test::databaseDigest;
using Result = brassmark::test::CliResult;

// The pinning command of the real brassmark-cli executable, on a standard and an
// interchangeable-core system of master key 654321.
class TestCliPinning : public QObject {
    Q_OBJECT

    QTemporaryDir dir_; // the program's home, and the files it reads and writes
    std::unique_ptr<test::TempDatabase> temp_;
    QString database_;
    QString standard_;
    QString core_;
    QString noSizes_;
    QString markedKey_; // an unlabelled pattern of the core system that breaks the safety factor

    Result cli(const QString& user, const QStringList& arguments) {
        QStringList all{QStringLiteral("--database"), database_};
        if (!user.isEmpty())
            all << QStringLiteral("--user") << user;
        return test::runCli(all + arguments, QStringLiteral("pw"), dir_.path());
    }
    Result pinning(const QString& system, const QString& key,
                   const QString& user = QStringLiteral("Administrator")) {
        return cli(user, {QStringLiteral("pinning"), QStringLiteral("--system"), system,
                          QStringLiteral("--key"), key});
    }
    template <typename Work> void withDatabase(Work work) {
        Database db = openLoggedOn(database_);
        work(db);
    }
    QString create(const QStringList& options) {
        const Result made =
            cli(QStringLiteral("Administrator"), QStringList{QStringLiteral("create")} + options);
        if (made.code != 0)
            qFatal("create failed: %s", qPrintable(made.err));
        return made.out.trimmed();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty());
        temp_ = std::make_unique<test::TempDatabase>(QStringLiteral("pw"));
        database_ = temp_->path();
        standard_ =
            create({QStringLiteral("--name"), QStringLiteral("Plant"), QStringLiteral("--brand"),
                    QStringLiteral("Schlage"), QStringLiteral("--yes")});
        core_ = create(
            {QStringLiteral("--name"), QStringLiteral("Depot"), QStringLiteral("--brand"),
             QStringLiteral("schlage"), QStringLiteral("--type"), QStringLiteral("ic"),
             QStringLiteral("--control-key"), QStringLiteral("203152"), QStringLiteral("--yes")});
        noSizes_ =
            create({QStringLiteral("--name"), QStringLiteral("Annex"), QStringLiteral("--brand"),
                    QStringLiteral("Yale"), QStringLiteral("--yes")});
        test::useTestHashLimits();
        withDatabase([this](const Database& db) {
            // Bottom pin d of Schlage is ".10d" long, top pin d ".20d"; Yale has no sizes.
            QStringList sizes;
            for (const char* prefix : {".10", ".20"})
                for (int d = 0; d <= 9; ++d)
                    sizes << QString::fromLatin1(prefix) + QString::number(d);
            if (!brandKnown(db, QStringLiteral("Schlage")))
                addBrand(db, QStringLiteral("Schlage"));
            savePinSizes(db, QStringLiteral("Schlage"), sizes);
            db.exec(QStringLiteral("DELETE FROM Manufacturer WHERE Name = 'Yale'"));
            db.exec(
                QStringLiteral("INSERT INTO ProgramUsers (ProgramUserID, UserName, Password, "
                               "CreateSystem, ReadPrintPinning, IssueKeys, AddEditProgramUsers, "
                               "AddEditKeyUsers, AlterKeyInformation, RunReports) "
                               "SELECT 2, 'Clerk', Password, 1, 0, 1, 1, 1, 0, 1 "
                               "FROM ProgramUsers WHERE ProgramUserID = 1"));
            QSqlQuery rows =
                db.exec(QStringLiteral("SELECT Cuts FROM Patterns WHERE SystemNumber = ? "
                                       "AND Position BETWEEN 0 AND 103 ORDER BY rowid"),
                        {core_.toInt()});
            while (markedKey_.isEmpty() && rows.next()) {
                const QString clear = unscrambleText(rows.value(0).toByteArray());
                if (clear.mid(6, 1) == QLatin1String("*"))
                    markedKey_ = clear.left(6);
            }
        });
        QVERIFY(!markedKey_.isEmpty());
    }

    void printsTheChartRows_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("chart");
        QTest::newRow("interchangeable core") << "core"
                                              << "270543"
                                              << "Driver Pins B D A C 8 B\n"
                                                 "Control Pins 6 3 9 6 B 9\n"
                                                 "Top Pins 4 2 4 2 2 2\n"
                                                 "Bottom Pins 2 5 0 3 2 1\n"
                                                 "Top Sizes .204 .202 .204 .202 .202 .202\n"
                                                 "Bottom Sizes .102 .105 .100 .103 .102 .101\n";
        QTest::newRow("standard") << "standard"
                                  << "270543"
                                  << "Top Pins 4 2 4 2 2 2\n"
                                     "Bottom Pins 2 5 0 3 2 1\n"
                                     "Top Sizes .204 .202 .204 .202 .202 .202\n"
                                     "Bottom Sizes .102 .105 .100 .103 .102 .101\n";
        QTest::newRow("brand without sizes") << "noSizes"
                                             << "270543"
                                             << "Top Pins 4 2 4 2 2 2\n"
                                                "Bottom Pins 2 5 0 3 2 1\n"
                                                "Top Sizes - - - - - -\n"
                                                "Bottom Sizes - - - - - -\n";
    }
    void printsTheChartRows() {
        QFETCH(QString, system);
        QFETCH(QString, key);
        QFETCH(QString, chart);
        const QString number = system == QLatin1String("core")       ? core_
                               : system == QLatin1String("standard") ? standard_
                                                                     : noSizes_;
        const Result result = pinning(number, key);
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, chart);
        QCOMPARE(result.err, QString());
    }

    // A master-level key is charted, with the warning on standard error.
    void masterLevelKeyWarns() {
        const Result result = pinning(core_, QStringLiteral("654321"));
        QCOMPARE(result.code, 0);
        QCOMPARE(result.err, QStringLiteral("warning: This Key is a Master Level Key! You should "
                                            "not key a cylinder to this Pattern!\n"));
        QCOMPARE(result.out, QStringLiteral("Driver Pins B D A C 8 B\n"
                                            "Control Pins 6 5 9 8 D B\n"
                                            "Top Pins 0 0 0 0 0 0\n"
                                            "Bottom Pins 6 5 4 3 2 1\n"
                                            "Top Sizes .200 .200 .200 .200 .200 .200\n"
                                            "Bottom Sizes .106 .105 .104 .103 .102 .101\n"));
    }

    // The safety test looks at the key's label: a label makes a marked key chartable.
    void markedKeyNeedsALabel() {
        const Result refused = pinning(core_, markedKey_);
        QCOMPARE(refused.code, 1);
        QCOMPARE(
            refused.err,
            QStringLiteral("This Pattern is Not Recomended due to Safety Factor limitation\n"));
        QVERIFY(refused.out.isEmpty());
        withDatabase([this](const Database& db) {
            QSqlQuery rows = db.exec(QStringLiteral("SELECT rowid, Cuts FROM Patterns WHERE "
                                                    "SystemNumber = ? ORDER BY rowid"),
                                     {core_.toInt()});
            while (rows.next())
                if (unscrambleText(rows.value(1).toByteArray()).startsWith(markedKey_))
                    db.exec(QStringLiteral("UPDATE Patterns SET Label = ? WHERE rowid = ?"),
                            {QStringLiteral("Z9").leftJustified(20), rows.value(0)});
        });
        const Result labelled = pinning(core_, markedKey_);
        QCOMPARE(labelled.code, 0);
        QVERIFY(labelled.out.startsWith(QStringLiteral("Driver Pins ")));
        QCOMPARE(labelled.out.count(QLatin1Char('\n')), 6);
    }

    // A control key stored by an older version that is not one digit per pin gives no chart
    // and says why.
    void unusableControlKey_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("short") << "2031";
        QTest::newRow("empty") << "";
        QTest::newRow("letter") << "20315x";
    }
    void unusableControlKey() {
        QFETCH(QString, control);
        const QString system =
            create({QStringLiteral("--name"), QStringLiteral("Old core"), QStringLiteral("--type"),
                    QStringLiteral("ic"), QStringLiteral("--control-key"), QStringLiteral("203152"),
                    QStringLiteral("--yes")});
        withDatabase([&](const Database& db) {
            db.exec(QStringLiteral("UPDATE Patterns SET Cuts = ? WHERE SystemNumber = ? AND "
                                   "Position = 200"),
                    {scrambleText(control + u' ' + system), system.toInt()});
        });
        const Result result = pinning(system, QStringLiteral("270543"));
        QCOMPARE(result.code, 1);
        QCOMPARE(result.err, QStringLiteral("The control key of this system is not 6 digits; no "
                                            "chart can be worked out.\n"));
        QVERIFY(result.out.isEmpty());
    }

    void refusals_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const auto args = [](const QString& system, const QString& key) {
            return QStringList{QStringLiteral("pinning"), QStringLiteral("--system"), system,
                               QStringLiteral("--key"), key};
        };
        QTest::newRow("not a pattern") << QStringLiteral("Administrator")
                                       << args(QStringLiteral("2"), QStringLiteral("123456")) << 1
                                       << "Those cuts do not exist in this system.\n";
        QTest::newRow("too few cuts")
            << QStringLiteral("Administrator") << args(QStringLiteral("2"), QStringLiteral("27054"))
            << 1 << "Those cuts do not exist in this system.\n";
        QTest::newRow("too many cuts") << QStringLiteral("Administrator")
                                       << args(QStringLiteral("2"), QStringLiteral("2705430")) << 1
                                       << "Those cuts do not exist in this system.\n";
        QTest::newRow("cuts and mark") << QStringLiteral("Administrator")
                                       << args(QStringLiteral("2"), QStringLiteral("270543 ")) << 1
                                       << "Those cuts do not exist in this system.\n";
        QTest::newRow("the control key is no key of the pages")
            << QStringLiteral("Administrator")
            << args(QStringLiteral("2"), QStringLiteral("203152")) << 1
            << "Those cuts do not exist in this system.\n";
        QTest::newRow("unknown system") << QStringLiteral("Administrator")
                                        << args(QStringLiteral("99"), QStringLiteral("270543")) << 1
                                        << QStringLiteral("There is no key system 99.\n");
        QTest::newRow("without ReadPrintPinning")
            << QStringLiteral("Clerk") << args(QStringLiteral("2"), QStringLiteral("270543")) << 1
            << "Clerk: Reading key cuts needs the ReadPrintPinning permission.\n";
        QTest::newRow("no key") << QStringLiteral("Administrator")
                                << QStringList{QStringLiteral("pinning"),
                                               QStringLiteral("--system"), QStringLiteral("2")}
                                << 2 << "--key needs the key's cuts.\n";
        QTest::newRow("no system") << QStringLiteral("Administrator")
                                   << QStringList{QStringLiteral("pinning"),
                                                  QStringLiteral("--key"), QStringLiteral("270543")}
                                   << 2 << "--system needs the number of a key system.\n";
        QTest::newRow("no log-on")
            << QStringLiteral("") << args(QStringLiteral("2"), QStringLiteral("270543")) << 2
            << QStringLiteral("This command needs a log-on: give --user NAME.\n");
    }
    void refusals() {
        QFETCH(QString, user);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        QCOMPARE(core_, QStringLiteral("2")); // the rows above name the core system by number
        const QByteArray before = databaseDigest(database_);
        const Result result = cli(user, arguments);
        QCOMPARE(result.code, code);
        QCOMPARE(result.err, message);
        QVERIFY(result.out.isEmpty());
        QCOMPARE(databaseDigest(database_), before);
    }

    void documented() {
        const Result usage = cli({}, {QStringLiteral("--help")});
        QVERIFY(usage.out.contains(QStringLiteral("pinning --system N --key CUTS")));
        const Result help = cli({}, {QStringLiteral("pinning"), QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        for (const char* term :
             {"Driver Pins", "Control Pins", "Top Sizes", "Bottom Sizes", "\"-\""})
            QVERIFY2(help.out.contains(QLatin1String(term)), term);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliPinning)
#include "tst_cli_pinning.moc"
