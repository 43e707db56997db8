#include "pinning/PinSizes.h"
#include "store/Database.h"
#include "support/CliRunner.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "users/Accounts.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace brassmark;
using brassmark::test::openLoggedOn;

using brassmark::test::databaseDigest;
using Result = brassmark::test::CliResult;

namespace {

// The twenty lines the command prints for the given sizes.
QString listing(const QStringList& sizes) {
    QString text;
    for (int i = 0; i < kPinSizeCount; ++i)
        text += pinSizeFields()[i] + QLatin1Char('=') + sizes[i] + QLatin1Char('\n');
    return text;
}

} // namespace

// The pin-sizes command of the real brassmark-cli executable, as scripts use it.
class TestCliPinSizes : public QObject {
    Q_OBJECT

    QTemporaryDir dir_; // the program's home, and the files it reads and writes
    std::unique_ptr<test::TempDatabase> temp_;
    QString database_;

    Result cli(const QString& user, const QStringList& arguments,
               const QString& password = QStringLiteral("pw")) {
        QStringList all{QStringLiteral("--database"), database_};
        if (!user.isEmpty())
            all << QStringLiteral("--user") << user;
        return test::runCli(all + arguments, password, dir_.path());
    }
    Result admin(const QStringList& arguments) {
        return cli(QStringLiteral("Administrator"), arguments);
    }
    // Runs statements on the database between two runs of the command.
    template <typename Work> void withDatabase(Work work) {
        Database db = openLoggedOn(database_);
        work(db);
    }
    QStringList stored(const QString& brand) {
        std::optional<QStringList> sizes;
        withDatabase([&](const Database& db) { sizes = GetPinSizes(db, brand); });
        return sizes.value_or(QStringList());
    }
    int rowsNamed(const QString& name) {
        int rows = -1;
        withDatabase([&](const Database& db) {
            QSqlQuery query =
                db.exec(QStringLiteral("SELECT COUNT(*) FROM Manufacturer WHERE Name = ?"), {name});
            rows = query.next() ? query.value(0).toInt() : -1;
        });
        return rows;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty());
        temp_ = std::make_unique<test::TempDatabase>(QStringLiteral("pw"));
        database_ = temp_->path();
        withDatabase([](const Database& db) {
            addBrand(db, QStringLiteral("Schlage"));
            QStringList sizes;
            for (int i = 0; i < kPinSizeCount; ++i)
                sizes << QStringLiteral(".%1").arg(100 + i);
            savePinSizes(db, QStringLiteral("Schlage"), sizes);
            // An account that may read but not change pin sizes.
            db.exec(
                QStringLiteral("INSERT INTO ProgramUsers (ProgramUserID, UserName, Password, "
                               "CreateSystem, ReadPrintPinning, IssueKeys, AddEditProgramUsers, "
                               "AddEditKeyUsers, AlterKeyInformation, RunReports) "
                               "SELECT 2, 'Clerk', Password, 0, 1, 1, 0, 1, 1, 1 "
                               "FROM ProgramUsers WHERE ProgramUserID = 1"));
        });
    }

    void readsTheTwentySizes_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("brand");
        QTest::newRow("administrator") << "Administrator"
                                       << "Schlage";
        QTest::newRow("other capitals, no CreateSystem needed") << "clerk"
                                                                << "SCHLAGE";
    }
    void readsTheTwentySizes() {
        QFETCH(QString, user);
        QFETCH(QString, brand);
        const Result result =
            cli(user, {QStringLiteral("pin-sizes"), QStringLiteral("--brand"), brand});
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, listing(stored(QStringLiteral("Schlage"))));
        QVERIFY(result.out.startsWith(QStringLiteral("Bottom0=.100\nBottom1=.101\n")));
        QVERIFY(result.out.endsWith(QStringLiteral("Top9=.119\n")));
    }

    void setStoresFieldsInAnyCapitals() {
        const Result result = admin(
            {QStringLiteral("pin-sizes"), QStringLiteral("--brand"), QStringLiteral("schlage"),
             QStringLiteral("--set"), QStringLiteral("bottom3=.145"), QStringLiteral("--set"),
             QStringLiteral("TOP1=.2"), QStringLiteral("--set"), QStringLiteral("Top9=")});
        QCOMPARE(result.code, 0);
        QStringList expected;
        for (int i = 0; i < kPinSizeCount; ++i)
            expected << QStringLiteral(".%1").arg(100 + i);
        expected[3] = QStringLiteral(".145");
        expected[11] = QStringLiteral(".2");
        expected[19] = QString();
        QCOMPARE(stored(QStringLiteral("Schlage")), expected);
        QCOMPARE(result.out, listing(expected));           // what is now stored
        QCOMPARE(rowsNamed(QStringLiteral("schlage")), 0); // no second row for other capitals
    }

    void setAddsANewBrandFirst() {
        const Result result =
            admin({QStringLiteral("pin-sizes"), QStringLiteral("--brand"), QStringLiteral("Medeco"),
                   QStringLiteral("--set"), QStringLiteral("Bottom0=.3")});
        QCOMPARE(result.code, 0);
        QStringList expected(kPinSizeCount, QStringLiteral(" "));
        expected[0] = QStringLiteral(".3");
        QCOMPARE(stored(QStringLiteral("Medeco")), expected);
        QCOMPARE(rowsNamed(QStringLiteral("Medeco")), 1);
    }

    // Refusals leave the database as it was and say why.
    void refusals_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QStringList schlage{QStringLiteral("pin-sizes"), QStringLiteral("--brand"),
                                  QStringLiteral("Schlage")};
        QTest::newRow("unknown brand")
            << QStringLiteral("Administrator")
            << QStringList{QStringLiteral("pin-sizes"), QStringLiteral("--brand"),
                           QStringLiteral("Yale")}
            << QStringLiteral("pw") << 1 << "There are no pin sizes for the brand \"Yale\".";
        QTest::newRow("no brand") << QStringLiteral("Administrator")
                                  << QStringList{QStringLiteral("pin-sizes")}
                                  << QStringLiteral("pw") << 2
                                  << "--brand needs the name of the lock manufacturer.";
        QTest::newRow("blank brand")
            << QStringLiteral("Administrator")
            << QStringList{QStringLiteral("pin-sizes"), QStringLiteral("--brand"),
                           QStringLiteral(" "), QStringLiteral("--set"), QStringLiteral("Top1=.2")}
            << "pw" << 2 << "--brand needs the name of the lock manufacturer.";
        // The window's rule: a decimal size that fits the table unchanged, or nothing.
        QTest::newRow("size too long")
            << QStringLiteral("Administrator")
            << schlage + QStringList{QStringLiteral("--set"), QStringLiteral("Top1=.2005")}
            << QStringLiteral("pw") << 1 << "Top Pin 1: \".2005\" is not a pin size";
        QTest::newRow("letters") << QStringLiteral("Administrator")
                                 << schlage + QStringList{QStringLiteral("--set"),
                                                          QStringLiteral("Bottom2=abc")}
                                 << QStringLiteral("pw") << 1
                                 << "Bottom Pin 2: \"abc\" is not a pin size";
        QTest::newRow("decimal comma")
            << QStringLiteral("Administrator")
            << schlage + QStringList{QStringLiteral("--set"), QStringLiteral("Bottom2=,210")}
            << QStringLiteral("pw") << 1 << "Bottom Pin 2: \",210\" is not a pin size";
        QTest::newRow("unknown field")
            << QStringLiteral("Administrator")
            << schlage + QStringList{QStringLiteral("--set"), QStringLiteral("Top10=.2")}
            << QStringLiteral("pw") << 2 << "Top10=.2";
        QTest::newRow("no equals sign")
            << QStringLiteral("Administrator")
            << schlage + QStringList{QStringLiteral("--set"), QStringLiteral("Top1")} << "pw" << 2
            << "FIELD=VALUE";
        QTest::newRow("without CreateSystem")
            << QStringLiteral("Clerk")
            << schlage + QStringList{QStringLiteral("--set"), QStringLiteral("Top1=.2")}
            << QStringLiteral("pw") << 1
            << "Clerk: Changing pin sizes needs the CreateSystem permission.";
        QTest::newRow("without CreateSystem, new brand")
            << QStringLiteral("Clerk")
            << QStringList{QStringLiteral("pin-sizes"), QStringLiteral("--brand"),
                           QStringLiteral("Abloy"), QStringLiteral("--set"),
                           QStringLiteral("Top1=.2")}
            << QStringLiteral("pw") << 1
            << "Clerk: Changing pin sizes needs the CreateSystem permission.";
        QTest::newRow("no log-on") << "" << schlage << "pw" << 2 << "--user";
        QTest::newRow("wrong password")
            << QStringLiteral("Administrator")
            << schlage + QStringList{QStringLiteral("--set"), QStringLiteral("Top1=.2")}
            << QStringLiteral("PW") << 1 << "Invalid Entry, please check User Name and Password";
    }
    void refusals() {
        QFETCH(QString, user);
        QFETCH(QStringList, arguments);
        QFETCH(QString, password);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QByteArray before = databaseDigest(database_);
        const QByteArray records = test::recordsDigest(database_);
        const Result result = cli(user, arguments, password);
        QCOMPARE(result.code, code);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QVERIFY(result.out.isEmpty());
        // A failed log-on is counted, and that is all it stores.
        if (password == QStringLiteral("PW"))
            QCOMPARE(test::recordsDigest(database_), records);
        else
            QCOMPARE(databaseDigest(database_), before);
    }

    void listedInTheUsage() {
        const Result help = cli({}, {QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.contains(QStringLiteral("pin-sizes --brand B")));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliPinSizes)
#include "tst_cli_pinsizes.moc"
