/*
 * Lists, in search order and without duplicates, the paths where a settings file may sit, and
 * picks the first that exists.
 */
#include "platform/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef BRASSMARK_SYSCONFDIR
#error "BRASSMARK_SYSCONFDIR names the configuration folder of the installation"
#endif

namespace brassmark {

QStringList settingsFileCandidates(const QString& fileName, const QString& programDir) {
    QStringList candidates;
    // Paths are compared after cleaning: programs in /usr/bin give "//etc/" + name, cleaned to
    // "/etc/" + name, and a later equal path is not added again.
    const auto add = [&candidates](const QString& path) {
        const QString clean = QDir::cleanPath(path);
        if (!candidates.contains(clean))
            candidates << clean;
    };
    const QString programs = QDir::cleanPath(programDir);
    add(programs + u'/' + fileName);
    // Programs in /opt/bm/bin give /opt/bm/etc/ + name.
    if (QFileInfo(programs).fileName() == QLatin1String("bin")) {
        QString prefix = QFileInfo(programs).path();
        if (QFileInfo(prefix).fileName() == QLatin1String("usr"))
            prefix = QFileInfo(prefix).path();
        add(prefix + QStringLiteral("/etc/") + fileName);
    }
    add(QStringLiteral(BRASSMARK_SYSCONFDIR "/") + fileName);
    return candidates;
}

QString findSettingsFile(const QString& fileName) {
    const QStringList candidates =
        settingsFileCandidates(fileName, QCoreApplication::applicationDirPath());
    // isFile passes over a folder of that name.
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return candidate;
    return {};
}

} // namespace brassmark
