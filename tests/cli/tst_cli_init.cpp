/*
 * Runs brassmark-cli init as a child process and checks what it leaves behind: the permission bits
 * of the database, its lock and the folders made for it; that a killed init leaves no half-made
 * file; where the Administrator password comes from (the option, BRASSMARK_ADMIN_PASSWORD, a
 * terminal prompt, the installation settings file or the built-in default); and that a log-on
 * without password or terminal is refused. Rows name their own database file inside one shared
 * temporary folder. Terminal wraps a POSIX pseudo-terminal whose slave becomes the child's
 * standard input, while the test types into and reads echo from the master. environment() prepares
 * runs started with QProcess directly.
 */
#include "store/Database.h"
#include "support/CliRunner.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brassmark;
using brassmark::test::CliResult;

namespace {

// The permission bits of a file or folder (-1 when it is missing).
int modeOf(const QString& path) {
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type bits, so a
    // private file compares equal to 0600.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A pseudo-terminal whose far end becomes a child's standard input, so the child sees a person at
// a terminal. Whatever the terminal echoes can be read back.
class Terminal {
public:
    // grantpt and unlockpt must both succeed before the slave named by ptsname can be opened; on
    // any failure slave_ stays empty and ok() is false.
    Terminal() {
        // O_NOCTTY keeps the master from becoming this test process's controlling terminal.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            slave_ = QByteArray(::ptsname(master_));
    }
    // The master is the only descriptor this object holds; the slave is opened in the child.
    ~Terminal() {
        if (master_ >= 0)
            ::close(master_);
    }
    // Copies are not allowed: two copies would close the same descriptor twice.
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    bool ok() const { return !slave_.isEmpty(); }

    // The modifier runs in the child after fork and before exec. setsid gives the child a new
    // session with no controlling terminal, so opening the slave without O_NOCTTY makes it the
    // child's terminal, which is then put on standard input. The slave name is captured by value
    // because the lambda runs after attach returns.
    void attach(QProcess& process) const {
        const QByteArray slave = slave_;
        process.setChildProcessModifier([slave] {
            ::setsid();
            const int fd = ::open(slave.constData(), O_RDWR);
            if (fd >= 0) {
                ::dup2(fd, STDIN_FILENO);
                ::close(fd);
            }
        });
    }
    // Bytes written to the master arrive at the child as if typed; a short write fails the test.
    void type(const QByteArray& line) const {
        QCOMPARE(::write(master_, line.constData(), size_t(line.size())), ssize_t(line.size()));
    }
    // Everything the terminal has shown so far.
    QByteArray shown() const {
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        // The master was just switched to non-blocking, so the read below returns -1 once nothing
        // is waiting instead of blocking; the flag stays set afterwards.
        QByteArray all;
        char buffer[256];
        // Reads in 256-byte chunks until read returns 0 or -1.
        for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;)
            all.append(buffer, n);
        return all;
    }

private:
    // -1 while no master is open; the destructor then closes nothing.
    int master_ = -1;
    // The slave's device path; empty when the terminal could not be set up.
    QByteArray slave_;
};

} // namespace

// `brassmark-cli init`: how the first database file comes into being.
class TestCliInit : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // No password by default, with dir_ as the program's home.
    CliResult cli(const QStringList& arguments, const QString& password = QString()) {
        return test::runCli(arguments, password, dir_.path());
    }
    QString fresh(const QString& name) const { return dir_.filePath(name); }
    // The systems command needs the Administrator logged on, so an exit code of 0 means the
    // password is right.
    bool logsOn(const QString& database, const QString& password) {
        return cli({QStringLiteral("--database"), database, QStringLiteral("--user"),
                    QStringLiteral("Administrator"), QStringLiteral("systems")},
                   password)
                   .code == 0;
    }
    // Starts from this process's environment, drops BRASSMARK_ADMIN_PASSWORD so init cannot take a
    // password from it, and points HOME and XDG_DATA_HOME into the temporary folder, so nothing
    // reaches the real home.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("BRASSMARK_ADMIN_PASSWORD"));
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
        return env;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty());
        // Keeps a value from the shell that runs the tests from reaching any child; adminPassword
        // sets it for single rows and removes it again.
        qunsetenv("BRASSMARK_ADMIN_PASSWORD");
    }

    // Bitting lists and password hashes are as sensitive as the keys: the file is its owner's
    // alone, and so is every folder init makes for it. A folder the user chose and that exists
    // already is left as it was; the program's own data folder is always made private.
    void fileAndFoldersAreTheOwnersOnly_data() {
        QTest::addColumn<QString>("database"); // empty: the default place
        QTest::addColumn<QString>("existing"); // a folder made beforehand with mode 0755
        // Folders that must end with mode 0700.
        QTest::addColumn<QStringList>("privateFolders");
        // A folder that must keep mode 0755.
        QTest::addColumn<QString>("untouched");
        // init makes both new and new/sub, and both must be private.
        QTest::newRow("new folders")
            << QStringLiteral("new/sub/KeySystem.mdb") << QString()
            << QStringList{QStringLiteral("new"), QStringLiteral("new/sub")} << QString();
        // The folder exists beforehand with mode 0755 and must keep it.
        QTest::newRow("the user's own folder")
            << QStringLiteral("shared/KeySystem.mdb") << QStringLiteral("shared") << QStringList()
            << QStringLiteral("shared");
        // No --database: the file goes to data/Brassmark/KeySystem.mdb. data/Brassmark exists with
        // 0755 yet must become 0700, while data above it keeps 0755.
        QTest::newRow("default data folder")
            << QString() << QStringLiteral("data/Brassmark")
            << QStringList{QStringLiteral("data/Brassmark")} << QStringLiteral("data");
    }
    void fileAndFoldersAreTheOwnersOnly() {
        QFETCH(QString, database);
        QFETCH(QString, existing);
        QFETCH(QStringList, privateFolders);
        QFETCH(QString, untouched);
        if (!existing.isEmpty()) {
            QVERIFY(QDir(dir_.path()).mkpath(existing));
            // Sets 0755 on the folder and each parent below the temporary folder: for
            // "data/Brassmark" it changes data/Brassmark, then data, and stops because
            // QFileInfo("data").path() is ".".
            for (QString at = existing; at != QLatin1String("."); at = QFileInfo(at).path())
                QCOMPARE(::chmod(QFile::encodeName(fresh(at)).constData(), 0755), 0);
        }
        const QString path = database.isEmpty()
                                 ? fresh(QStringLiteral("data/Brassmark/KeySystem.mdb"))
                                 : fresh(database);
        // An empty list leaves out --database, so the program uses its default place.
        const QStringList where =
            database.isEmpty() ? QStringList() : QStringList{QStringLiteral("--database"), path};
        const CliResult made = cli(where + QStringList{QStringLiteral("init")});
        QVERIFY2(made.code == 0, qPrintable(made.err));
        // Read and write for the owner only.
        QCOMPARE(modeOf(path), 0600);
        for (const QString& folder : privateFolders)
            QCOMPARE(modeOf(fresh(folder)), 0700);
        if (!untouched.isEmpty())
            QCOMPARE(modeOf(fresh(untouched)), 0755);
        // nothing else is left in the folder but the lock of an open file: the file was built
        // beside it and moved in
        QCOMPARE(
            QDir(QFileInfo(path).path())
                .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)
                .filter(QStringLiteral("KeySystem")),
            (QStringList{QStringLiteral(".KeySystem.mdb.lock"), QStringLiteral("KeySystem.mdb")}));
        // The lock file beside the database is private too.
        QCOMPARE(modeOf(FileLock::lockPathFor(path)), 0600);
    }

    // The target name never shows an empty or half-made database, even when init is killed: it
    // is absent, or whole. A killed init leaves the name free, so init can simply run again.
    void killedInitLeavesNoPartialFile() {
        // Killed in its own folder, so the first file to appear there must come from this init.
        const QString folder = fresh(QStringLiteral("killed"));
        const QString path = QDir(folder).filePath(QStringLiteral("KeySystem.mdb"));
        QVERIFY(QDir().mkpath(folder));
        QProcess process;
        process.setProcessEnvironment(environment());
        // With the null device on standard input there is no terminal, and environment() has
        // removed the variable, so init falls back to the default password.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(qEnvironmentVariable("BRASSMARK_CLI"),
                      {QStringLiteral("--database"), path, QStringLiteral("init")});
        QVERIFY(process.waitForStarted());
        // Kill it the moment anything appears in the folder (the slow password hash comes after).
        QElapsedTimer waited;
        waited.start();
        // Polls every 100 microseconds until any file, hidden ones included, appears, the process
        // ends on its own, or 60 seconds pass. SIGKILL cannot be caught, so init gets no chance to
        // clean up.
        while (QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty() &&
               process.state() == QProcess::Running && waited.elapsed() < 60000)
            QThread::usleep(100);
        ::kill(pid_t(process.processId()), SIGKILL);
        // Waits for the killed child to be reaped.
        process.waitForFinished();
        if (QFile::exists(path)) { // finished before the kill: then it must be whole
            QVERIFY2(QFileInfo(path).size() > 0, "init left an empty file");
            // A file under the name must open as a database.
            QVERIFY_THROWS_NO_EXCEPTION(openTheDatabase(path));
        }
        // Whatever else the kill left in the folder, such as a lock file, must not stop a second
        // init.
        QFile::remove(path);
        const CliResult again = cli({QStringLiteral("--database"), path, QStringLiteral("init")});
        QVERIFY2(again.code == 0, qPrintable(again.err));
        // The second init also gets no option, variable or terminal, so the default "brassmark"
        // must log on.
        QVERIFY(logsOn(path, QStringLiteral("brassmark")));
    }

    // Where the password comes from, and the length every account's password must have.
    void adminPassword_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("variable"); // BRASSMARK_ADMIN_PASSWORD; null: not set
        QTest::addColumn<QString>("password"); // the one that logs on; empty: refused
        // Whether init warns that other users of the machine can read the password; in these rows
        // only the option warns.
        QTest::addColumn<bool>("warned");
        const auto option = [](const QString& pw) {
            return QStringList{QStringLiteral("--admin-password"), pw};
        };
        // Fifty characters is the upper limit and passes, fifty-one fails; likewise four passes
        // and three fails.
        const QString fifty = QStringLiteral("p").repeated(50);
        QTest::newRow("option") << option(QStringLiteral("abcd")) << QString()
                                << QStringLiteral("abcd") << true;
        QTest::newRow("option too short")
            << option(QStringLiteral("abc")) << QString() << QString() << true;
        QTest::newRow("option of 50") << option(fifty) << QString() << fifty << true;
        QTest::newRow("option of 51")
            << option(fifty + QLatin1Char('p')) << QString() << QString() << true;
        // The option wins when both are given.
        QTest::newRow("option before the variable")
            << option(QStringLiteral("from option")) << QStringLiteral("from env")
            << QStringLiteral("from option") << true;
        QTest::newRow("variable") << QStringList() << QStringLiteral("from env")
                                  << QStringLiteral("from env") << false;
        QTest::newRow("variable too short")
            << QStringList() << QStringLiteral("abc") << QString() << false;
        // An empty value still counts as set, so it is refused for its length instead of falling
        // back to the default.
        QTest::newRow("variable empty")
            << QStringList() << QStringLiteral("") << QString() << false;
        // A null variable is never set, and no terminal is attached, so the built-in default
        // applies.
        QTest::newRow("neither, no terminal: the default")
            << QStringList() << QString() << QStringLiteral("brassmark") << false;
    }
    void adminPassword() {
        QFETCH(QStringList, options);
        QFETCH(QString, variable);
        QFETCH(QString, password);
        QFETCH(bool, warned);
        // The data tag names the file, for example "option too short.mdb", so every row gets its
        // own database.
        const QString path =
            fresh(QStringLiteral("%1.mdb").arg(QLatin1String(QTest::currentDataTag())));
        // isNull, not isEmpty: the "variable empty" row must set the variable to an empty value.
        if (!variable.isNull())
            qputenv("BRASSMARK_ADMIN_PASSWORD", variable.toUtf8());
        const CliResult made =
            cli(QStringList{QStringLiteral("--database"), path, QStringLiteral("init")} + options);
        // Removed right after the run, so the next row and later slots start without it.
        qunsetenv("BRASSMARK_ADMIN_PASSWORD");
        QCOMPARE(made.err.contains(QStringLiteral("other users of this machine can read")), warned);
        // A refusal exits with 1, names the length rule and leaves no file.
        if (password.isEmpty()) {
            QCOMPARE(made.code, 1);
            QVERIFY2(made.err.contains(
                         QStringLiteral("The Administrator password must have 4 to 50 characters")),
                     qPrintable(made.err));
            QVERIFY(!QFile::exists(path));
            return;
        }
        QVERIFY2(made.code == 0, qPrintable(made.err));
        QVERIFY(logsOn(path, password));
        // A wrong password must fail too, so logsOn cannot pass by accepting anything; when the
        // right one is "brassmark", "abcd" is the wrong one tried.
        QVERIFY(!logsOn(path, password == QLatin1String("brassmark")
                                  ? QStringLiteral("abcd")
                                  : QStringLiteral("brassmark")));
    }

    // With no password chosen and no terminal, the installation's setting gives it; without
    // one, init refuses and creates nothing.
    void defaultComesFromTheInstallationSettings_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("password"); // empty: refused
        // The settings file gives a default other than the built-in one.
        QTest::newRow("another default") << QByteArray("[init]\ndefaultAdminPassword=counter 12\n")
                                         << QStringLiteral("counter 12");
        // An [init] group with no default: init must refuse.
        QTest::newRow("no default") << QByteArray("[init]\n") << QString();
    }
    void defaultComesFromTheInstallationSettings() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, password);
        // One settings file per row, named after the data tag.
        const QString config =
            fresh(QStringLiteral("brassmark-%1.conf").arg(QLatin1String(QTest::currentDataTag())));
        {
            QFile file(config);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(settings);
        }
        const QString path =
            fresh(QStringLiteral("settings-%1.mdb").arg(QLatin1String(QTest::currentDataTag())));
        // Set for this one run only and removed right after it.
        qputenv("BRASSMARK_CONFIG", config.toUtf8());
        const CliResult made = cli({QStringLiteral("--database"), path, QStringLiteral("init")});
        qunsetenv("BRASSMARK_CONFIG");
        if (password.isEmpty()) {
            QCOMPARE(made.code, 1);
            QVERIFY2(made.err.contains(QStringLiteral("sets no default")), qPrintable(made.err));
            QVERIFY(!QFile::exists(path));
            return;
        }
        QVERIFY2(made.code == 0, qPrintable(made.err));
        QVERIFY(logsOn(path, password));
        // With the installation's default in place, the built-in "brassmark" must not log on.
        QVERIFY(!logsOn(path, QStringLiteral("brassmark")));
        // Everyone with the installation knows its default: init says it was used.
        QVERIFY2(made.err.startsWith(QStringLiteral("warning: the Administrator password is the "
                                                    "installation's default")),
                 qPrintable(made.err));
        // The warning must not print the password itself.
        QVERIFY(!made.err.contains(password));
    }

    // Without a terminal and without BRASSMARK_PASSWORD a command that needs a log-on refuses,
    // rather than try an empty password.
    void logOnWithoutPasswordOrTerminalIsRefused() {
        const QString path = fresh(QStringLiteral("nopassword.mdb"));
        // The database is made first with the password "secret", given through the variable for
        // this run.
        QCOMPARE(test::runCli({QStringLiteral("--database"), path, QStringLiteral("init")}, {},
                              dir_.path(), {QStringLiteral("BRASSMARK_ADMIN_PASSWORD=secret")})
                     .code,
                 0);
        QProcess process;
        // Started directly, so the test controls the whole environment: BRASSMARK_PASSWORD is
        // removed and standard input is the null device.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("BRASSMARK_PASSWORD"));
        process.setProcessEnvironment(env);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(qEnvironmentVariable("BRASSMARK_CLI"),
                      {QStringLiteral("--database"), path, QStringLiteral("--user"),
                       QStringLiteral("Administrator"), QStringLiteral("systems")});
        QVERIFY(process.waitForFinished(60000));
        // The refusal exits with 1 and says how to give a password.
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(QString::fromUtf8(process.readAllStandardError())
                    .contains(QStringLiteral("set BRASSMARK_PASSWORD, or run it on a terminal")));
    }

    // On a terminal, with neither the option nor the variable, init asks twice, without echo.
    void terminalPrompt_data() {
        QTest::addColumn<QByteArrayList>("typed");
        QTest::addColumn<QString>("password"); // the one that logs on; empty: refused
        // Text that standard error must contain when init refuses.
        QTest::addColumn<QString>("refusal");
        QTest::newRow("chosen") << QByteArrayList{"secret word\n", "secret word\n"}
                                << QStringLiteral("secret word") << QString();
        // A lone Enter at the first prompt keeps the default and init asks no second time, so only
        // one line is typed.
        QTest::newRow("Enter keeps the default")
            << QByteArrayList{"\n"} << QStringLiteral("brassmark") << QString();
        QTest::newRow("typed differently")
            << QByteArrayList{"secret word\n", "secret ward\n"} << QString()
            << QStringLiteral("The two passwords differ. Nothing was created.");
        // Typed the same twice, but too short.
        QTest::newRow("too short") << QByteArrayList{"abc\n", "abc\n"} << QString()
                                   << QStringLiteral("must have 4 to 50 characters");
    }
    void terminalPrompt() {
        QFETCH(QByteArrayList, typed);
        QFETCH(QString, password);
        QFETCH(QString, refusal);
        // A new terminal for each row, so echo from an earlier row cannot show up here.
        Terminal terminal;
        QVERIFY(terminal.ok());
        const QString path =
            fresh(QStringLiteral("prompt %1.mdb").arg(QLatin1String(QTest::currentDataTag())));
        QProcess process;
        process.setProcessEnvironment(environment());
        terminal.attach(process);
        // The prompts come on standard error, so waitForReadyRead below wakes for that channel.
        process.setReadChannel(QProcess::StandardError);
        process.start(qEnvironmentVariable("BRASSMARK_CLI"),
                      {QStringLiteral("--database"), path, QStringLiteral("init")});
        QByteArray err;
        // Line i is typed only after prompt i has appeared, so each answer reaches the program
        // after it has asked.
        const QList<QByteArray> prompts{"Password for the Administrator account", "Type it again"};
        for (qsizetype i = 0; i < typed.size(); ++i) {
            // Collects standard error until the prompt shows or 30 seconds pass without new
            // output.
            while (!err.contains(prompts[i]) && process.waitForReadyRead(30000))
                err += process.readAllStandardError();
            QVERIFY2(err.contains(prompts[i]), err.constData());
            terminal.type(typed[i]);
        }
        QVERIFY(process.waitForFinished(60000));
        err += process.readAllStandardError();
        const QByteArray shown = terminal.shown();
        // "secret" and "abc" cover every password typed in these rows, so none of them may have
        // been echoed.
        QVERIFY2(!shown.contains("secret") && !shown.contains("abc"), shown.constData());
        if (password.isEmpty()) {
            QCOMPARE(process.exitCode(), 1);
            QVERIFY2(err.contains(refusal.toUtf8()), err.constData());
            QVERIFY(!QFile::exists(path));
            return;
        }
        QVERIFY2(process.exitCode() == 0, err.constData());
        // Unlike the option, a password typed at the terminal draws no warning.
        QVERIFY(!err.contains("other users of this machine"));
        QVERIFY(logsOn(path, password));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliInit)
#include "tst_cli_init.moc"
