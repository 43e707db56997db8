/*
 * Collects and formats the facts support staff need: gatherSystemInformation fills a
 * SystemInformation from the database connection, Qt, the operating system and the help file, and
 * text() turns the fields into labelled lines. The database facts are read first, because only
 * they can stop the gathering. A server is asked for its size through the dialect's query. A file
 * must exist on disk.
 */
#include "shell/SystemInfo.h"

#include "platform/AppInfo.h"
#include "platform/Help.h"
#include "store/Dialect.h"

#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>
#include <QVersionNumber>
#include <QtGlobal>

namespace brassmark {

namespace {

QString byteCount(qint64 bytes) {
    const QLocale locale = QLocale::system();
    // For 1536 bytes in an English locale this reads like "1,536 bytes (1.50 KiB)": the exact
    // count, then a readable size.
    return QStringLiteral("%1 bytes (%2)")
        .arg(locale.toString(bytes), locale.formattedDataSize(bytes));
}

} // namespace

QString versionCaption(const QString& version) {
    // QVersionNumber reads only the leading numeric parts and reports missing ones as 0.
    const QVersionNumber number = QVersionNumber::fromString(version);
    return QStringLiteral("Version %1.%2.%3")
        .arg(number.majorVersion())
        .arg(number.minorVersion())
        .arg(number.microVersion());
}

QString SystemInformation::text() const {
    QStringList lines;
    lines << QStringLiteral("Program: Brassmark ") + programVersion;
    lines << QStringLiteral("Qt: ") + qtVersion;
    lines << QStringLiteral("Operating system: ") + operatingSystem;
    lines << QStringLiteral("Kernel: ") + kernel;
    lines << QStringLiteral("Architecture: ") + architecture;
    lines << (databaseOnServer ? QStringLiteral("Database server: ")
                               : QStringLiteral("Database file: ")) +
                 databaseFile;
    lines << QStringLiteral("Database size: ") + byteCount(databaseSize);
    lines << QStringLiteral("Data folder: ") + dataFolder;
    // The path is shown even when the file is absent, marked as missing when it was not found at
    // gathering time.
    lines << QStringLiteral("Help file: ") + helpFile +
                 (helpFilePresent ? QString() : QStringLiteral(" (missing)"));
    return lines.join(QLatin1Char('\n'));
}

std::optional<SystemInformation> gatherSystemInformation(const Database& db) {
    SystemInformation info;
    if (db.location().isServer()) {
        QSqlQuery size = db.exec(db.dialect().databaseSizeQuery());
        if (!size.next())
            return std::nullopt;
        info.databaseOnServer = true;
        info.databaseFile = db.location().shown();
        info.databaseSize = size.value(0).toLongLong();
    } else {
        const QFileInfo database(db.path());
        // An empty path yields nothing before the file is looked for.
        if (db.path().isEmpty() || !database.exists())
            return std::nullopt;
        info.databaseFile = database.absoluteFilePath();
        info.databaseSize = database.size();
    }
    info.programVersion = applicationVersion();
    info.qtVersion = QString::fromLatin1(qVersion());
    // The Qt loaded at run time can differ from the one compiled against; only then are both
    // shown, as in "6.5.3 (built with 6.5.0)".
    if (info.qtVersion != QLatin1String(QT_VERSION_STR))
        info.qtVersion += QStringLiteral(" (built with %1)").arg(QLatin1String(QT_VERSION_STR));
    info.operatingSystem = QSysInfo::prettyProductName();
    info.kernel = QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
    info.architecture = QSysInfo::currentCpuArchitecture();
    info.dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    info.helpFile = helpFilePath();
    info.helpFilePresent = QFileInfo::exists(info.helpFile);
    return info;
}

} // namespace brassmark
