/*
 * Starts the command-line program named by BRASSMARK_CLI in an environment the test controls and
 * collects its exit code and output. It also makes digests of databases, so a test can show that a
 * command left them as they were. runCli is startCli plus a wait; the digest helpers do not use
 * the process helpers.
 */
#include "support/CliRunner.h"

#include "store/Location.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace brassmark::test {

std::unique_ptr<QProcess> startCli(const QStringList& arguments, const QString& password,
                                   const QString& home, const QStringList& environment) {
    auto process = std::make_unique<QProcess>();
    // Starts from this process's environment so that PATH and the like survive; the variables set
    // below override it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRASSMARK_PASSWORD"), password);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
    // Each setting is split at its first '=': "A=b=c" sets A to "b=c", and a setting with no '='
    // sets its name to an empty value.
    for (const QString& setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    process->setProcessEnvironment(env);
    // Reading stdin gives end of file at once, so the program cannot wait for typed input.
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(qEnvironmentVariable("BRASSMARK_CLI"), arguments);
    return process;
}

CliResult runCli(const QStringList& arguments, const QString& password, const QString& home,
                 const QStringList& environment) {
    const std::unique_ptr<QProcess> process = startCli(arguments, password, home, environment);
    // Waits at most 120 seconds; a run that takes longer reports code -1 and "timed out" in err.
    if (!process->waitForFinished(120000))
        return {-1, {}, QStringLiteral("timed out")};
    return {process->exitCode(), QString::fromUtf8(process->readAllStandardOutput()),
            QString::fromUtf8(process->readAllStandardError())};
}

QByteArray fileDigest(const QString& path) {
    QFile file(path);
    // An unreadable or missing file gives an empty array, so two missing files have equal digests.
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

QByteArray databaseDigest(const QString& database) {
    return Location::isServerAddress(database) ? fingerprint(openTheDatabase(database))
                                               : fileDigest(database);
}

QByteArray recordsDigest(const QString& database) {
    // LogonFailures is the only name passed, so a counted failed log-on does not change this
    // digest on its own.
    return fingerprint(openTheDatabase(database), {QStringLiteral("LogonFailures")});
}

} // namespace brassmark::test
