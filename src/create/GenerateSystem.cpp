/*
 * Creates a new key system in one write transaction. It picks a system number that neither a
 * current system nor the ledger has used, stores the KeySystem row with its numbers as plain text
 * and the master key scrambled, then streams every generated pattern row through one prepared
 * SQLite statement. A special row may follow after the last page. Any failure leaves
 * generateSystem as a GenerationError that carries a fixed message plus a detail.
 */
#include "create/GenerateSystem.h"

#include "create/Checks.h"
#include "create/Patterns.h"
#include "store/Scramble.h"

#include <QSqlQuery>
#include <algorithm>
#include <sqlite3.h>

namespace brassmark {

namespace {

// Blank fixed-width texts stored in every new pattern row's label, department and description: 20,
// 34 and 80 spaces.
const QByteArray kNoLabel(20, ' ');
const QByteArray kNoDepartment(34, ' ');
const QByteArray kNoDescription(80, ' ');

// Patterns rows go through one prepared statement on the raw handle: QtSql costs more than the
// whole rest of generation for the 27,000 rows of a 7-pin system.
class PatternInserter {
public:
    // Needs the raw SQLite handle behind the connection. The statement is prepared once here and
    // reused for every row.
    explicit PatternInserter(const Database& db) : db_(db), handle_(db.handle()) {
        if (!handle_)
            throw GenerationError(QStringLiteral("the database connection is not SQLite"));
        const char* sql = "INSERT INTO Patterns (SystemNumber, PageNumber, Position, Cuts, Master, "
                          "Label, Department, Description) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
        // A length of -1 makes SQLite read the SQL up to its terminating NUL.
        check(sqlite3_prepare_v2(handle_, sql, -1, &statement_, nullptr));
    }
    // Finalizing a null statement does nothing, so a failed prepare still destroys cleanly. Copies
    // are deleted because a copy would finalize the same statement a second time.
    ~PatternInserter() { sqlite3_finalize(statement_); }
    PatternInserter(const PatternInserter&) = delete;
    PatternInserter& operator=(const PatternInserter&) = delete;

    // SQLITE_STATIC means SQLite does not copy the bound bytes. The local cuts, the label argument
    // and the blank constants must therefore stay alive until the step below, which they do.
    void insert(int system, const PatternRow& row, const QByteArray& label) {
        const QByteArray cuts = scrambleText(row.cutText);
        // Resetting lets the statement run again after the previous row's step returned
        // SQLITE_DONE; on the first row it has no effect.
        sqlite3_reset(statement_);
        check(sqlite3_bind_int(statement_, 1, system));
        check(sqlite3_bind_int(statement_, 2, row.page));
        check(sqlite3_bind_int(statement_, 3, row.position));
        check(sqlite3_bind_blob(statement_, 4, cuts.constData(), int(cuts.size()), SQLITE_STATIC));
        check(sqlite3_bind_int(statement_, 5, row.master ? 1 : 0));
        check(bindText(6, label));
        check(bindText(7, kNoDepartment));
        check(bindText(8, kNoDescription));
        // An INSERT completes with SQLITE_DONE; any other result, including a busy or full
        // database, becomes a GenerationError with the connection's reason.
        if (sqlite3_step(statement_) != SQLITE_DONE)
            throw GenerationError(db_.failureReason());
    }

private:
    int bindText(int index, const QByteArray& utf8) {
        return sqlite3_bind_text(statement_, index, utf8.constData(), int(utf8.size()),
                                 SQLITE_STATIC);
    }
    void check(int rc) {
        if (rc != SQLITE_OK)
            throw GenerationError(db_.failureReason());
    }

    const Database& db_;
    sqlite3* handle_;
    sqlite3_stmt* statement_ = nullptr;
};

// Takes the newest KeySystem row by rowid plus one, or 1 on an empty table, and then lifts that
// above the ledger. For example, a last SystemId of 4 and a ledger maximum of 6 give 7.
int nextSystemNumber(const Database& db) {
    QSqlQuery last =
        db.exec(QStringLiteral("SELECT SystemId FROM KeySystem ORDER BY rowid DESC LIMIT 1"));
    const int next = last.next() ? last.value(0).toInt() + 1 : 1;
    // The key ledger keeps the events of deleted systems under their numbers: a new system
    // never takes such a number, or it would show their history as its own.
    QSqlQuery recorded = db.exec(QStringLiteral("SELECT MAX(SystemNumber) FROM KeyLedger"));
    return recorded.next() && !recorded.value(0).isNull()
               ? std::max(next, recorded.value(0).toInt() + 1)
               : next;
}

} // namespace

// Every creation failure shows the same message; what actually went wrong is kept in the detail,
// for the caller to add.
GenerationError::GenerationError(QString detail)
    : Error(QStringLiteral("There has been an error in Creation Process")),
      detail_(std::move(detail)) {}

bool hasKeySystems(const Database& db) {
    return db.exec(QStringLiteral("SELECT 1 FROM KeySystem LIMIT 1")).next();
}

QString specialRowLabel() { return QStringLiteral("\u00e9ZZZZZZ\u00e9"); }

// The transaction covers the number choice, the KeySystem row and every pattern row, and commit is
// reached only after the last row has been stored.
int generateSystem(const Database& db, const CreateEntries& entries,
                   const GenerationProgress& progress) {
    try {
        WriteTransaction transaction(db);
        const int system = nextSystemNumber(db);
        db.exec(QStringLiteral("INSERT INTO KeySystem (SystemId, SystemName, Address, LockBrand, "
                               "minimumpin, MaximumPin, SafetyFactor, NumberOfPins, PinIncrement, "
                               "MasterKey) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {system, entries.systemName, entries.systemAddress, entries.lockBrand,
                 plainNumberText(entries.minimumPin), plainNumberText(entries.maximumPin),
                 plainNumberText(entries.safetyFactor), plainNumberText(entries.numberOfPins),
                 plainNumberText(entries.increment), scrambleText(entries.masterKey)});

        {
            // The inner block ends the inserter's life, finalizing its statement, before the
            // transaction commits.
            const PatternParams params = patternParams(entries, system);
            int total = 0;
            // The generator runs twice only when progress is wanted; without it, total stays 0 and
            // is never reported.
            if (progress) // counting costs a fraction of storing
                generatePatterns(params, [&](const PatternRow&) { ++total; });
            int done = 0;
            PatternInserter inserter(db);
            const int lastPage = generatePatterns(params, [&](const PatternRow& row) {
                inserter.insert(system, row, kNoLabel);
                // Reports once every 1024 rows, so the 27,000 rows of a 7-pin system give 26
                // calls.
                if (progress && ++done % 1024 == 0)
                    progress(done, total);
            });
            // The special row is placed using the last page number that generatePatterns returned.
            if (const auto special = specialRow(entries.type, entries.angleValues,
                                                entries.controlKey, system, lastPage))
                inserter.insert(system, *special, specialRowLabel().toUtf8());
        }
        transaction.commit();
        return system;
    } catch (const GenerationError&) {
        throw;
    } catch (const DatabaseError& error) {
        throw GenerationError(error.cause()); // told with the file's name by the caller
    } catch (const Error& error) {
        throw GenerationError(error.message());
    }
}

} // namespace brassmark
