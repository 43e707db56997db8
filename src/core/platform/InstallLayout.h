#pragma once

#include <QString>
#include <QStringList>

namespace brassmark {

// Where the programs look for the files installed with them, in order. In the build tree the
// files sit beside the programs. Installed, the programs are in <prefix>/bin and the settings in
// <prefix>/etc, or in /etc when the prefix is /usr or / (the rule of a distribution's package);
// the rule follows the programs, so an installation moved under another prefix or into a staging
// folder finds its own files. The configuration folder chosen when the programs were built comes
// last.
QStringList settingsFileCandidates(const QString& fileName, const QString& programDir);
// The first of the candidates beside the running program that is a file; empty when none is.
QString findSettingsFile(const QString& fileName);

} // namespace brassmark
