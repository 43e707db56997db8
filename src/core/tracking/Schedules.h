#pragma once

#include "platform/Permissions.h"
#include "store/Csv.h"
#include "store/Database.h"
#include "store/Errors.h"
#include "tracking/KeyLedger.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class QIODevice;

namespace brassmark {

// Door and key schedules as spreadsheets hold them: the labelled keys of a system, its doors,
// its key users and its issued units, written to CSV and read back through the same rules as
// the windows that edit them.
enum class Schedule { Keys, Doors, Users, Units };

// "keys", "doors", "users" or "units".
std::optional<Schedule> scheduleNamed(const QString& name);
QString scheduleName(Schedule schedule);

// The header row of a schedule. The key schedule has its Cuts column only for accounts that
// may read cuts.
QStringList scheduleHeader(Schedule schedule, const Permissions& permissions);

// The whole schedule as CSV text (header first): it prints the same records as the reports, so
// it needs their permission (RightRefused). Throws DatabaseError.
QString exportSchedule(const Database& db, int system, Schedule schedule,
                       const Permissions& permissions);

struct ImportSummary {
    int added = 0;
    int updated = 0;
    int unchanged = 0;
};

// A file refused as a whole: the line of the first bad row and why. Nothing was stored.
class ImportRefusal : public Error {
public:
    ImportRefusal(int line, const QString& reason)
        : Error(QStringLiteral("line %1: %2").arg(line).arg(reason)), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// Stores every row of the file in one transaction: any bad row refuses the whole file
// (ImportRefusal) and nothing is stored. A dry run checks and counts everything and then
// stores nothing: the database is only read, under no write lock. The account
// needs the permissions the windows ask for the same edits. Units issued and assigned are
// recorded in the key ledger, stamped `by` and noted as imported, in the same transaction.
// The header and the text of every row (no control character) are checked before anything
// else.
ImportSummary importSchedule(const Database& db, int system, Schedule schedule,
                             const CsvTable& table, const Permissions& permissions, bool dryRun,
                             const LedgerStamp& by);

// The same, reading the file from its current place as a stream, row by row as the rows are
// stored: a file of any size is imported in little memory. A fault of the file's text refuses it
// when the reading reaches it (CsvError, or ImportRefusal for a row's text), and nothing is
// stored. To refuse a faulty file before the write lock is taken, check it first with
// checkScheduleFile.
ImportSummary importSchedule(const Database& db, int system, Schedule schedule, QIODevice& file,
                             const Permissions& permissions, bool dryRun, const LedgerStamp& by);

// Reads a schedule file from its current place to the end, as importSchedule reads it, without
// the database: its CSV (CsvError), its header and the text of every row (ImportRefusal).
void checkScheduleFile(Schedule schedule, QIODevice& file);

// A schedule file read and checked whole, as checkScheduleFile checks it, with its rows kept:
// importing it reads nothing again and checks nothing again.
class CheckedSchedule {
public:
    Schedule schedule() const { return schedule_; }
    const CsvTable& table() const { return table_; }

private:
    friend std::optional<CheckedSchedule> readScheduleFile(Schedule, QIODevice&, qint64);
    CheckedSchedule(Schedule schedule, CsvTable table)
        : schedule_(schedule), table_(std::move(table)) {}

    Schedule schedule_;
    CsvTable table_;
};

// The longest file whose rows are kept (some 30 MB of rows); a longer file is read twice, as a
// stream, so that a file of any size is imported in little memory.
inline constexpr qint64 kKeptScheduleBytes = qint64(4) << 20;

// Checks a schedule file from its current place to the end as checkScheduleFile does (CsvError,
// ImportRefusal). When the rest of the file is at most `keptBytes` long its rows are kept and
// returned; otherwise nothing is, and the file is to be imported from its start again.
std::optional<CheckedSchedule> readScheduleFile(Schedule schedule, QIODevice& file,
                                                qint64 keptBytes = kKeptScheduleBytes);

// Imports the rows of a file read and checked before, as importSchedule imports them.
ImportSummary importSchedule(const Database& db, int system, const CheckedSchedule& file,
                             const Permissions& permissions, bool dryRun, const LedgerStamp& by);

} // namespace brassmark
