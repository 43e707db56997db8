// Generating and storing a 7-pin system against a plain SQLite bulk insert of the same rows, and
// the peak memory of brassmark-cli creating one. Prints the figures; exits 1 when a target is
// missed.
#include "create/GenerateSystem.h"
#include "create/Patterns.h"
#include "store/Database.h"
#include "store/PasswordHash.h"
#include "store/Scramble.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// The environment handed to posix_spawn. It includes BRASSMARK_PASSWORD as runMeasured last set
// it.
extern char** environ;

using namespace brassmark;

namespace {

// generateSystem's median time may be at most 1.5 times the plain insert's median time.
constexpr double kMaxRatio = 1.5;
// 60 MiB expressed in KiB, which is the unit ru_maxrss reports in on Linux.
constexpr long kMaxPeakKiB = 60 * 1024;
// An odd round count makes kRounds / 2 the middle index after sorting: 2 for 5 rounds.
constexpr int kRounds = 5;

// Generation and the pre-made reference rows both start from these entries, so both produce the
// same set of rows.
CreateEntries sevenPins() {
    CreateEntries entries;
    entries.systemName = QStringLiteral("Benchmark");
    entries.numberOfPins = QStringLiteral("7");
    entries.masterKey = QStringLiteral("8654321");
    return entries;
}

// One pattern row for the plain insert, already made, with its cuts scrambled as they are stored.
struct Row {
    int page, position;
    QByteArray cuts;
    bool master;
};

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// The timer starts after the file is created and logged on to, so only generateSystem is measured.
double timeGenerate(const QString& path) {
    Database db = createTheDatabase(path, QStringLiteral("x"));
    db.logOnAs(Permissions::all());
    QElapsedTimer timer;
    timer.start();
    generateSystem(db, sevenPins());
    return msSince(timer);
}

// The reference: the same rows, already made, in one transaction through one prepared statement.
double timePlainInsert(const QString& path, const std::vector<Row>& rows) {
    Database db = createTheDatabase(path, QStringLiteral("x"));
    sqlite3* handle = db.handle();
    // Fixed-width blank text, 20, 34 and 80 characters long, bound to the label, department and
    // description of every row.
    const QByteArray label(20, ' '), department(34, ' '), description(80, ' ');
    QElapsedTimer timer;
    timer.start();
    // The return codes of BEGIN and COMMIT are not checked. Only failures from the step are
    // printed.
    sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(handle,
                       "INSERT INTO Patterns (SystemNumber, PageNumber, Position, Cuts, Master, "
                       "Label, Department, Description) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &statement, nullptr);
    for (const Row& row : rows) {
        // The statement is reset before each row is bound. SQLITE_STATIC makes SQLite read the
        // buffers in place, so they must outlive the step; the rows and the three QByteArrays do.
        sqlite3_reset(statement);
        // Every reference row goes to system number 1.
        sqlite3_bind_int(statement, 1, 1);
        sqlite3_bind_int(statement, 2, row.page);
        sqlite3_bind_int(statement, 3, row.position);
        sqlite3_bind_blob(statement, 4, row.cuts.constData(), int(row.cuts.size()), SQLITE_STATIC);
        sqlite3_bind_int(statement, 5, row.master);
        sqlite3_bind_text(statement, 6, label.constData(), int(label.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 7, department.constData(), int(department.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(statement, 8, description.constData(), int(description.size()),
                          SQLITE_STATIC);
        // A failed row is printed and the loop carries on. The time is returned either way.
        if (sqlite3_step(statement) != SQLITE_DONE)
            std::fprintf(stderr, "insert failed: %s\n", sqlite3_errmsg(handle));
    }
    sqlite3_finalize(statement);
    sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    return msSince(timer);
}

// Runs a program and returns its exit status and peak resident memory in KiB.
std::pair<int, long> runMeasured(const QStringList& arguments, const QByteArray& password) {
    // `storage` keeps the 8-bit copies alive while `argv` points into them. `argv` ends with the
    // null entry posix_spawn requires.
    std::vector<QByteArray> storage;
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The child reads the password from the environment. The init run passes an empty value.
    qputenv("BRASSMARK_PASSWORD", password);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to /dev/null so it does not mix with the printed figures.
    // Standard error is left as it is.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // argv[0] must be a full path, because posix_spawn does not search PATH.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {-1, 0};
    int status = 0;
    rusage usage{};
    // wait4 collects the child's resource usage along with its status. A child that did not exit
    // normally is reported with status -1.
    wait4(pid, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    setHashLimits(HashLimits::minimum()); // the files here are throwaway
    QTemporaryDir dir;

    std::vector<Row> rows;
    // The reference rows are made once, outside any timing, from system 1's pattern parameters.
    generatePatterns(patternParams(sevenPins(), 1), [&](const PatternRow& row) {
        rows.push_back({row.page, row.position, scrambleText(row.cutText), row.master});
    });

    std::vector<double> generate, plain;
    for (int round = 0; round < kRounds; ++round) {
        // Each round writes new g<round> and p<round> files, so no round reuses an earlier round's
        // file.
        generate.push_back(timeGenerate(dir.filePath(QStringLiteral("g%1.mdb").arg(round))));
        plain.push_back(timePlainInsert(dir.filePath(QStringLiteral("p%1.mdb").arg(round)), rows));
    }
    std::sort(generate.begin(), generate.end());
    std::sort(plain.begin(), plain.end());
    const double g = generate[kRounds / 2], p = plain[kRounds / 2];
    const double ratio = g / p;
    std::printf("7-pin system, %zu rows (median of %d)\n", rows.size(), kRounds);
    std::printf("  generateSystem:     %8.1f ms\n", g);
    std::printf("  plain bulk insert:  %8.1f ms\n", p);
    std::printf("  ratio:              %8.2f   (target at most %.1f)\n", ratio, kMaxRatio);

    const QString cli = QStringLiteral(BRASSMARK_CLI_PATH);
    const QString file = dir.filePath(QStringLiteral("cli.mdb"));
    // The result of init is ignored. Only create's exit status and peak memory are judged.
    runMeasured({cli, QStringLiteral("--database"), file, QStringLiteral("init"),
                 QStringLiteral("--admin-password"), QStringLiteral("bench")},
                {});
    // This passes the same password that init set for the Administrator.
    const auto [code, peakKiB] = runMeasured(
        {cli, QStringLiteral("--database"), file, QStringLiteral("--user"),
         QStringLiteral("Administrator"), QStringLiteral("create"), QStringLiteral("--name"),
         QStringLiteral("Benchmark"), QStringLiteral("--pins"), QStringLiteral("7"),
         QStringLiteral("--master"), QStringLiteral("8654321"), QStringLiteral("--yes")},
        "bench");
    std::printf("  brassmark-cli create peak memory: %.1f MB (exit %d; target under 60 MB)\n",
                double(peakKiB) / 1024.0, code);

    // All three must hold: the ratio, a zero exit status from create, and its peak memory.
    const bool ok = ratio <= kMaxRatio && code == 0 && peakKiB < kMaxPeakKiB;
    std::printf("%s\n", ok ? "targets met" : "TARGET MISSED");
    return ok ? 0 : 1;
}
