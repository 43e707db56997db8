// Kills brassmark-cli (SIGKILL) at random moments while it writes many rows, and checks that the
// file survives every kill whole: it passes SQLite's integrity check, opens as ours, and holds
// exactly what it held before the command or exactly what the finished command leaves. No half
// system, no half import, no half rename, no orphan rows. The windows call the same core
// functions, so their writes are covered as well.
//
// The moments are drawn from a seeded generator: BRASSMARK_CRASH_SEED repeats a run,
// BRASSMARK_CRASH_KILLS sets the kills per kind (50 unless set).
#include "store/Database.h"
#include "store/Errors.h"
#include "support/CliRunner.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <functional>
#include <random>

using namespace brassmark;
using Result = brassmark::test::CliResult;

namespace {

const QString kPassword = QStringLiteral("pw");

QString journalOf(const QString& database) { return database + QStringLiteral("-journal"); }

bool copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    QFile::remove(journalOf(to));
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    quint32 seed_ = 20261213;
    int kills_ = 50;
    QString empty_;    // no key system yet
    QString seven_;    // a 7-pin system, no labels
    QString labelled_; // + 1,500 labelled change keys
    QString keyed_;    // + 1,500 doors keyed to them

    QString path(const QString& name) const { return dir_.filePath(name); }

    Result cli(const QString& database, const QStringList& arguments) {
        return test::runCli(QStringList{QStringLiteral("--database"), database,
                                        QStringLiteral("--user"), QStringLiteral("Administrator")} +
                                arguments,
                            kPassword, dir_.path());
    }

    QString writeFile(const QString& name, const QStringList& lines) {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        return file.fileName();
    }

    // Starts the command on a copy of the template and, once it has begun writing (its journal
    // is there), lets it run for `afterMs` before killing it. True when the kill came while the
    // command still ran. `writingMs`, when given, gets how long it wrote before it ended.
    bool runAndKill(const QString& database, const QStringList& arguments, double afterMs,
                    double* writingMs = nullptr) {
        const std::unique_ptr<QProcess> started =
            test::startCli(QStringList{QStringLiteral("--database"), database,
                                       QStringLiteral("--user"), QStringLiteral("Administrator")} +
                               arguments,
                           kPassword, dir_.path());
        QProcess& process = *started;
        if (!process.waitForStarted())
            return false;
        const QString journal = journalOf(database);
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(journal)) {
            if (process.waitForFinished(0) || waited.elapsed() > 60000)
                return false; // finished (or never wrote) before a kill could land
            QThread::usleep(100);
        }
        QElapsedTimer writing;
        writing.start();
        while (double(writing.nsecsElapsed()) / 1e6 < afterMs) {
            if (process.waitForFinished(0)) {
                if (writingMs)
                    *writingMs = double(writing.nsecsElapsed()) / 1e6;
                return false;
            }
            QThread::usleep(100);
        }
        if (process.waitForFinished(0))
            return false;
        process.kill(); // SIGKILL
        process.waitForFinished();
        return process.exitStatus() == QProcess::CrashExit;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty());
        if (qEnvironmentVariableIsSet("BRASSMARK_CRASH_SEED"))
            seed_ = quint32(qEnvironmentVariableIntValue("BRASSMARK_CRASH_SEED"));
        if (qEnvironmentVariableIsSet("BRASSMARK_CRASH_KILLS"))
            kills_ = qMax(1, qEnvironmentVariableIntValue("BRASSMARK_CRASH_KILLS"));
        qInfo("seed %u, %d kills per kind (BRASSMARK_CRASH_SEED, BRASSMARK_CRASH_KILLS)", seed_,
              kills_);
        test::useTestHashLimits();

        empty_ = path(QStringLiteral("empty.mdb"));
        createTheDatabase(empty_, kPassword);
        seven_ = path(QStringLiteral("seven.mdb"));
        QVERIFY(copyFile(empty_, seven_));
        QCOMPARE(cli(seven_,
                     {QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Seven"),
                      QStringLiteral("--pins"), QStringLiteral("7"), QStringLiteral("--master"),
                      QStringLiteral("6543210"), QStringLiteral("--yes")})
                     .code,
                 0);

        // 1,500 change keys labelled over six departments, and a door for each.
        QStringList keys{QStringLiteral("PageNumber,Position,Label,Department,Description")};
        QStringList doors{QStringLiteral("DoorLabel,DoorLocation,DoorDescription,KeyLabel")};
        {
            Database db = openTheDatabase(seven_);
            QSqlQuery changeKeys = db.exec(
                QStringLiteral("SELECT PageNumber, Position FROM Patterns WHERE "
                               "SystemNumber = 1 AND NOT Master ORDER BY rowid LIMIT 1500"));
            for (int n = 1; changeKeys.next(); ++n) {
                keys << QStringLiteral("%1,%2,K%3,DEPT%4,Key %3")
                            .arg(changeKeys.value(0).toInt())
                            .arg(changeKeys.value(1).toInt())
                            .arg(n)
                            .arg(n % 6);
                doors << QStringLiteral("D%1,Floor %2,Door %1,K%1").arg(n).arg(n % 9);
            }
        }
        QCOMPARE(keys.size(), 1501);
        QVERIFY(!writeFile(QStringLiteral("keys.csv"), keys).isEmpty());
        QVERIFY(!writeFile(QStringLiteral("doors.csv"), doors).isEmpty());
        labelled_ = path(QStringLiteral("labelled.mdb"));
        QVERIFY(copyFile(seven_, labelled_));
        const Result imported = cli(labelled_, {QStringLiteral("import"), QStringLiteral("keys"),
                                                QStringLiteral("--system"), QStringLiteral("1"),
                                                path(QStringLiteral("keys.csv"))});
        QVERIFY2(imported.code == 0, qPrintable(imported.err));
        keyed_ = path(QStringLiteral("keyed.mdb"));
        QVERIFY(copyFile(labelled_, keyed_));
        const Result keyed = cli(keyed_, {QStringLiteral("import"), QStringLiteral("doors"),
                                          QStringLiteral("--system"), QStringLiteral("1"),
                                          path(QStringLiteral("doors.csv"))});
        QVERIFY2(keyed.code == 0, qPrintable(keyed.err));
    }

    void killedWritesLeaveTheFileWholeOrUntouched_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("creating a 7-pin system")
            << empty_ << QStringList{QStringLiteral("create"),  QStringLiteral("--name"),
                                     QStringLiteral("Seven"),   QStringLiteral("--pins"),
                                     QStringLiteral("7"),       QStringLiteral("--master"),
                                     QStringLiteral("6543210"), QStringLiteral("--yes")};
        QTest::newRow("deleting a system")
            << keyed_
            << QStringList{QStringLiteral("systems"), QStringLiteral("delete"), QStringLiteral("1"),
                           QStringLiteral("--yes")};
        QTest::newRow("importing keys")
            << seven_
            << QStringList{QStringLiteral("import"), QStringLiteral("keys"),
                           QStringLiteral("--system"), QStringLiteral("1"),
                           path(QStringLiteral("keys.csv"))};
        QTest::newRow("importing doors")
            << labelled_
            << QStringList{QStringLiteral("import"), QStringLiteral("doors"),
                           QStringLiteral("--system"), QStringLiteral("1"),
                           path(QStringLiteral("doors.csv"))};
        QTest::newRow("renaming a department")
            << keyed_ << QStringList{QStringLiteral("departments"), QStringLiteral("rename"),
                                     QStringLiteral("DEPT3"),       QStringLiteral("STORES"),
                                     QStringLiteral("--system"),    QStringLiteral("1")};
    }
    void killedWritesLeaveTheFileWholeOrUntouched() {
        QFETCH(QString, before);
        QFETCH(QStringList, arguments);
        const QString work = path(QStringLiteral("work.mdb"));

        // What the file holds before the command, and after it has run to the end; and how
        // long its writing lasts, from the journal's appearance to its exit.
        const QByteArray untouched = test::fingerprint(openTheDatabase(before));
        QVERIFY(copyFile(before, work));
        const Result finished = cli(work, arguments);
        QVERIFY2(finished.code == 0, qPrintable(finished.err));
        const QByteArray whole = test::fingerprint(openTheDatabase(work));
        QVERIFY(whole != untouched);
        QVERIFY(copyFile(before, work));
        double writeMs = 0;
        QVERIFY(!runAndKill(work, arguments, 1e9, &writeMs)); // runs to its end
        QVERIFY(writeMs > 0);

        std::mt19937 draw(seed_ + quint32(qHash(QString::fromLatin1(QTest::currentDataTag()))));
        int kills = 0, leftUntouched = 0, leftWhole = 0, attempts = 0;
        while (kills < kills_ && attempts < kills_ * 10) {
            ++attempts;
            QVERIFY(copyFile(before, work));
            // Within the shortest write seen so far: how long a write lasts varies with the
            // machine's load, and a moment after the command's end is no kill.
            const double afterMs = std::uniform_real_distribution<double>(0, writeMs)(draw);
            double ended = 0;
            if (!runAndKill(work, arguments, afterMs, &ended)) {
                if (ended > 0)
                    writeMs = std::min(writeMs, ended);
                continue;
            }
            ++kills;
            const bool hotJournal = QFileInfo::exists(journalOf(work));
            Database db = openTheDatabase(work); // rolls a hot journal back
            QSqlQuery check = db.exec(QStringLiteral("PRAGMA integrity_check"));
            QVERIFY(check.next());
            QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
            const QByteArray now = test::fingerprint(db);
            QVERIFY2(now == untouched || now == whole,
                     qPrintable(QStringLiteral("kill %1 at %2 ms into the write (seed %3, "
                                               "journal left: %4) left a partial file")
                                    .arg(kills)
                                    .arg(afterMs)
                                    .arg(seed_)
                                    .arg(hotJournal)));
            (now == untouched ? leftUntouched : leftWhole)++;
        }
        qInfo("%s: write lasts at least %.0f ms; %d kills in %d runs: %d left the file as before, "
              "%d with the command done",
              QTest::currentDataTag(), writeMs, kills, attempts, leftUntouched, leftWhole);
        QVERIFY2(kills >= kills_, "too few kills landed while the command was writing");
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
