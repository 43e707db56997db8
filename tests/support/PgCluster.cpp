/*
 * Runs a throw-away PostgreSQL server for tests. PgCluster finds the newest installed server
 * programs, creates a cluster in its own folder, starts it on a Unix socket only, and creates
 * numbered databases whose addresses it hands out. PgTestServer owns one cluster and records why
 * it could not be started or used. When the tests run as root, the server programs run as the user
 * nobody. start() must come before newDatabase() or runSql(), because it sets the programs' folder
 * and the running flag.
 */
#include "support/PgCluster.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace brassmark::test {

namespace {

// The newest installed server's programs (Debian keeps each major version in its own folder).
QString serverPrograms() {
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    // The numeric collation sorts the versions in descending order, so "16" comes before "9",
    // where a plain string compare would put "9" first.
    std::sort(versions.begin(), versions.end(),
              [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
    // The newest folder that holds both initdb and pg_ctl wins; a newer folder without them is
    // passed over.
    for (const QString& version : versions) {
        const QDir bin(root.filePath(version + QStringLiteral("/bin")));
        if (QFile::exists(bin.filePath(QStringLiteral("initdb"))) &&
            QFile::exists(bin.filePath(QStringLiteral("pg_ctl"))))
            return bin.path();
    }
    // An empty result means no server is installed; missingPrograms and start both read it that
    // way.
    return {};
}

// The user the server runs as when the tests run as root.
const passwd* serverUser() { return geteuid() == 0 ? getpwnam("nobody") : nullptr; }

} // namespace

QString PgCluster::missingPrograms() {
    // Empty when the programs were found; otherwise a message that says where they were looked
    // for.
    return serverPrograms().isEmpty()
               ? QStringLiteral(
                     "the PostgreSQL server programs (initdb, pg_ctl in "
                     "/usr/lib/postgresql/*/bin) are not installed; scripts/install-deps "
                     "installs them")
               : QString();
}

// Stops the server only if start got it running; see stop.
PgCluster::~PgCluster() { stop(); }

QString PgCluster::run(const QString& program, const QStringList& arguments, bool asServer) const {
    QProcess process;
    // The program runs in the cluster's folder with both output streams merged, so a failure
    // message carries all of its output; stdin is empty, so nothing waits for input.
    process.setWorkingDirectory(folder_.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    const QString path = QDir(bin_).filePath(program);
    const passwd* user = asServer ? serverUser() : nullptr;
    // As root, setpriv sets the real and effective user and group to nobody and drops the
    // supplementary groups; the program and its arguments follow "--".
    if (user)
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=%1").arg(user->pw_uid),
                                  QStringLiteral("--regid=%1").arg(user->pw_gid),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--"), path} +
                          arguments);
    else
        process.start(path, arguments);
    // Every result is a message: an empty string means the program finished normally with exit
    // code 0.
    if (!process.waitForFinished(60000))
        return QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
    // A crash and a non-zero exit code both count as failure, with the program's trimmed output.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2")
            .arg(program, QString::fromLocal8Bit(process.readAll()).trimmed());
    return {};
}

QString PgCluster::start() {
    bin_ = serverPrograms();
    if (bin_.isEmpty())
        return missingPrograms();
    if (!folder_.isValid())
        return folder_.errorString();
    const QString passwordFile = folder_.filePath(QStringLiteral("password"));
    {
        QFile file(passwordFile);
        // initdb reads the superuser password from this file through --pwfile.
        if (!file.open(QIODevice::WriteOnly) || file.write(password().toUtf8()) < 0)
            return file.errorString();
    }
    // As root, initdb runs as nobody, so nobody must own the folder to write the cluster and the
    // password file to read it.
    if (const passwd* user = serverUser()) {
        const QByteArray folder = QFile::encodeName(folder_.path());
        const QByteArray file = QFile::encodeName(passwordFile);
        if (chown(folder.constData(), user->pw_uid, user->pw_gid) != 0 ||
            chown(file.constData(), user->pw_uid, user->pw_gid) != 0)
            return QStringLiteral("cannot give the cluster's folder to the user nobody");
    }
    const QString data = folder_.filePath(QStringLiteral("data"));
    // A cluster that is thrown away needs neither syncs nor a locale: both only cost time.
    if (QString failed =
            run(QStringLiteral("initdb"),
                {QStringLiteral("--pgdata=") + data,
                 QStringLiteral("--username=") + QLatin1String(kUser),
                 QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("--auth=scram-sha-256"),
                 QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C"),
                 QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")},
                true);
        !failed.isEmpty())
        return failed;
    // The file is removed once initdb has read it; a failed removal is ignored.
    QFile::remove(passwordFile);
    // -k puts the socket in the cluster's folder, listen_addresses='' turns off TCP, -p sets the
    // port, and -F turns off fsync.
    const QString options =
        QStringLiteral("-k '%1' -c listen_addresses='' -p %2 -F").arg(folder_.path()).arg(kPort);
    // With --wait, pg_ctl returns only once the server has started; the server's log goes to the
    // folder's "log" file.
    if (QString failed = run(QStringLiteral("pg_ctl"),
                             {QStringLiteral("--pgdata=") + data, QStringLiteral("--wait"),
                              QStringLiteral("--silent"),
                              QStringLiteral("--log=") + folder_.filePath(QStringLiteral("log")),
                              QStringLiteral("--options=") + options, QStringLiteral("start")},
                             true);
        !failed.isEmpty())
        return failed;
    // running_ is set only after a successful start, so stop and the destructor do nothing after a
    // failed one.
    running_ = true;
    // Processes started after this inherit PGPASSWORD: createdb and psql from run(), and the CLI
    // from startCli, which copies this process's environment.
    qputenv("PGPASSWORD", password().toUtf8());
    // The watcher is started last, once there is a server to stop.
    watchThisProcess(data);
    return {};
}

void PgCluster::watchThisProcess(const QString& data) const {
    // A test that ends without its destructors (a crash, an unhandled exception, a kill) would
    // leave the server running: a watcher stops it and removes its folder once this process is
    // gone. After a normal end it finds both gone already.
    const passwd* user = serverUser();
    // The same setpriv prefix that run() uses, as text for the shell, with a trailing blank.
    const QString asServer =
        user ? QStringLiteral("setpriv --reuid=%1 --regid=%2 --clear-groups -- ")
                   .arg(user->pw_uid)
                   .arg(user->pw_gid)
             : QString();
    // kill -0 checks once a second whether this process still exists; once it is gone, the script
    // stops the server at once and removes the whole folder. %1 is this process's id, %2 the
    // prefix, %3 the programs' folder, %4 the data folder and %5 the cluster's folder.
    const QString script =
        QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; "
                       "%2'%3/pg_ctl' --pgdata='%4' --mode=immediate --silent stop "
                       ">/dev/null 2>&1; rm -rf '%5'")
            .arg(QCoreApplication::applicationPid())
            .arg(asServer, bin_, data, folder_.path());
    // The watcher is started detached, so it keeps running after this process has ended.
    QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), script}, folder_.path());
}

void PgCluster::stop() {
    // Calling stop twice, or after a failed start, returns here.
    if (!running_)
        return;
    // Nothing in it is kept, so the server need not write anything out.
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("--pgdata=") + folder_.filePath(QStringLiteral("data")),
         QStringLiteral("--wait"), QStringLiteral("--silent"), QStringLiteral("--mode=immediate"),
         QStringLiteral("stop")},
        true);
    running_ = false;
}

QString PgCluster::address(const QString& name) const {
    // The socket folder is the address's host, percent-encoded (so not put through arg()).
    return QStringLiteral("postgresql://") + QLatin1String(kUser) + u'@' +
           QString::fromLatin1(QUrl::toPercentEncoding(folder_.path())) + u':' +
           QString::number(kPort) + u'/' + name;
}

QString PgCluster::newDatabase() {
    // Names count up from test1 and are never reused within one cluster, because the counter grows
    // even when createdb fails.
    const QString name = QStringLiteral("test%1").arg(++databases_);
    // createdb runs as this process's user and connects through the socket as kUser with
    // PGPASSWORD; its message stays in lastError_, and a failure returns an empty address.
    lastError_ =
        run(QStringLiteral("createdb"),
            {QStringLiteral("--host=") + folder_.path(), QStringLiteral("--port=%1").arg(kPort),
             QStringLiteral("--username=") + QLatin1String(kUser), name},
            false);
    return lastError_.isEmpty() ? address(name) : QString();
}

QString PgCluster::runSql(const QString& name, const QString& sql) const {
    // ON_ERROR_STOP makes psql exit non-zero at the first failing statement, which run() turns
    // into a message; an empty result means the whole command ran.
    return run(QStringLiteral("psql"),
               {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"),
                QStringLiteral("--set=ON_ERROR_STOP=1"), QStringLiteral("--host=") + folder_.path(),
                QStringLiteral("--port=%1").arg(kPort),
                QStringLiteral("--username=") + QLatin1String(kUser),
                QStringLiteral("--dbname=") + name, QStringLiteral("--command=") + sql},
               false);
}

QString PgTestServer::start() {
    // Missing programs return an empty string with no cluster and no failure_; a later newDatabase
    // then records "the cluster was not started".
    if (!PgCluster::missingPrograms().isEmpty())
        return {};
    auto cluster = std::make_unique<PgCluster>();
    // A cluster that fails to start is destroyed when this block ends, and its stop does nothing
    // because running_ was never set.
    if (const QString failed = cluster->start(); !failed.isEmpty()) {
        failure_ = QStringLiteral("the cluster did not start: ") + failed;
        return failure_;
    }
    cluster_ = std::move(cluster);
    return {};
}

QString PgTestServer::newDatabase() {
    if (!cluster_) {
        if (failure_.isEmpty())
            failure_ = QStringLiteral("the cluster was not started");
        return {};
    }
    const QString address = cluster_->newDatabase();
    // failure_ keeps the last failed creation's message and is not cleared by a later success.
    if (address.isEmpty())
        failure_ = QStringLiteral("cannot create a database: ") + cluster_->lastError();
    return address;
}

} // namespace brassmark::test
