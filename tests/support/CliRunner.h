#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

namespace brassmark::test {

// One run of the real brassmark-cli (its path comes from BRASSMARK_CLI, set by ctest).
struct CliResult {
    int code = -1;
    QString out;
    QString err;
};

// Runs brassmark-cli with the password in BRASSMARK_PASSWORD, no terminal on stdin, and HOME
// and XDG_DATA_HOME inside `home`, so the default database lives there too. `environment` adds
// NAME=value settings.
CliResult runCli(const QStringList& arguments, const QString& password, const QString& home,
                 const QStringList& environment = {});

// Starts brassmark-cli as runCli does and returns without waiting (to kill it, or to run
// several at once).
std::unique_ptr<QProcess> startCli(const QStringList& arguments, const QString& password,
                                   const QString& home, const QStringList& environment = {});

// The SHA-256 of a file's bytes (empty when it cannot be read): "the file was not touched".
QByteArray fileDigest(const QString& path);

// What a database holds, a file or a server's, to show that a command left it as it was: a
// file's fileDigest() (not a byte changed), a server database's fingerprint() (not a row).
QByteArray databaseDigest(const QString& database);
// The records of the database, file or server, without the count of failed log-ons: what a
// refused command must leave as it was even when its log-on failed (and was counted).
QByteArray recordsDigest(const QString& database);

} // namespace brassmark::test
