#pragma once

#include <QDateTime>
#include <QFileDevice>
#include <QString>

// File steps the store shares: private folders, whole-file moves, and the lock that tells whether
// a program has a database file open.
namespace brassmark {

// Creates the missing folders of `folder` readable by their owner only (0700). The program's own
// data folder is made so even when it exists; any other existing folder is the user's choice and
// is left as it is.
bool makePrivateFolder(const QString& folder);

// Gives the finished file at `from` the name `to` in one step, never replacing a file that
// appeared there meanwhile, and syncs the folder. Returns the reason on failure.
QString moveIntoPlace(const QString& from, const QString& to);

// Gives the finished file at `from` the name `to` in one step, replacing the file there, and
// syncs the folder. Returns the reason on failure.
QString replaceFile(const QString& from, const QString& to);

// The folder the program keeps its own copies in: backups/ beside the database file.
QString backupsFolderOf(const QString& databasePath);

// Why a report, receipt or export must not be written to `path`, or an empty text when it may:
// a file already there (a symbolic link too, even one pointing nowhere) unless `replace` is
// given; and never, replace or not, the database in use (`databasePath`, reached by any name),
// its lock or journal files, a file in its backups folder, or any other SQLite database.
QString outputFileRefusal(const QString& path, bool replace, const QString& databasePath);

// The permissions of every file the program writes for its user: its owner's alone.
inline constexpr auto kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadUser | QFileDevice::WriteUser;

// The time the oldest Brassmark program now running (brassmark or brassmark-cli, this one
// included) started; files the programs build are only leftovers when they are older.
QDateTime oldestRunningProgramStart();

// Removes the files a killed restore, init or backup left behind: the hidden files a copy is
// built in (".KeySystem.mdb.XXXXXX" beside the database, ".<backup>.mdb.XXXXXX" in its backups
// folder, and their journals) last written before `before`. Returns how many were removed.
int removeLeftoverCopies(const QString& databasePath, const QDateTime& before);

// Writes a file's data to the disk; returns the reason on failure.
QString syncFile(const QString& path);

// A lock on a side file next to a database file (".<name>.lock"): every program that has the
// database open holds it shared, and replacing the file takes it exclusively. Released with the
// object. Move-only.
class FileLock {
public:
    enum class Mode { Shared, Exclusive };
    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Tries for up to `waitMs` milliseconds. Returns the reason on failure: `busy` is set when
    // another program holds the lock.
    QString lock(const QString& databasePath, Mode mode, int waitMs, bool* busy = nullptr);
    bool held() const { return fd_ >= 0; }
    void release();

    // The lock's file: beside the database's real file, links resolved.
    static QString lockPathFor(const QString& databasePath);

private:
    int fd_ = -1;
};

} // namespace brassmark
