#pragma once

#include "store/Database.h"

#include <QString>
#include <optional>

namespace brassmark {

// "Version " and the major, minor and patch numbers of a version text: "1.0.1" and "1.0.1-rc2"
// read "Version 1.0.1", "2.5" reads "Version 2.5.0".
QString versionCaption(const QString& version);

// What support staff ask for when a user calls: which program, on what, with which data.
struct SystemInformation {
    QString programVersion;
    QString qtVersion; // the one running, and the one built against when they differ
    QString operatingSystem;
    QString kernel;
    QString architecture;
    QString databaseFile; // the file's path, or the server database's address
    bool databaseOnServer = false;
    qint64 databaseSize = 0;
    QString dataFolder;
    QString helpFile;
    bool helpFilePresent = false;

    QString text() const; // one "Name: value" line each, ready to be pasted into a mail
};

// Nothing when the facts cannot be gathered: the database file cannot be found on disk. A
// database on a server is asked for its size (a DatabaseError when it cannot be reached).
std::optional<SystemInformation> gatherSystemInformation(const Database& db);

} // namespace brassmark
