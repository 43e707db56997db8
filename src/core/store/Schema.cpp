/*
 * Builds the CREATE statements of each schema version for a given dialect and checks an existing
 * database's own objects against them. schemaStatements is the one source for all three checks.
 * schemaTables reads table names out of its SQLite text. schemaDifference replays it into a
 * database in memory, so that SQLite's stored form of each object can be compared with the file's.
 * serverSchemaDifference takes trigger names and function bodies from its PostgreSQL text. Each
 * check returns the first difference found as a sentence, or an empty string when there is none.
 */
#include "store/Schema.h"

#include "store/Dialect.h"
#include "store/KeyLedgerTable.h"

#include <QRegularExpression>
#include <map>
#include <sqlite3.h>

namespace brassmark {

// The index is unique on NameDigest, so each digested name has at most one count row.
QStringList logOnFailureStatements(const Dialect& dialect) {
    return {dialect.createTable(QStringLiteral("LogonFailures"),
                                QStringLiteral("NameDigest TEXT NOT NULL, Failures INTEGER NOT "
                                               "NULL, LastFailure TEXT")),
            QStringLiteral("CREATE UNIQUE INDEX LogonFailures_NameDigest ON LogonFailures "
                           "(NameDigest)")};
}

QString bittingArrayColumns() { return QStringLiteral("BittingArray TEXT, ProgressionOrder TEXT"); }

// The version decides the tables: 2 adds the key ledger, 4 the log-on failure count, and 5 the
// bitting columns of KeySystem. Version 3 thus gives the ledger without the other two.
QStringList schemaStatements(const Dialect& dialect, int version) {
    const QString blob = dialect.blobType();
    auto table = [&](const char* name, const QString& columns) {
        return dialect.createTable(QLatin1String(name), columns);
    };
    // Manufacturer's pin columns are Bottom0 to Bottom9, then Top0 to Top9: twenty TEXT columns.
    QStringList pins;
    for (const char* side : {"Bottom", "Top"})
        for (int i = 0; i <= 9; ++i)
            pins << QStringLiteral("%1%2 TEXT").arg(QLatin1String(side)).arg(i);

    // In KeySystem, %1 is the dialect's blob type for MasterKey. %2 is empty, or from version 5 a
    // comma followed by the bitting columns.
    QStringList statements{
        table("KeySystem",
              QStringLiteral("SystemId INTEGER NOT NULL, SystemName TEXT, Address TEXT, "
                             "LockBrand TEXT, minimumpin TEXT, MaximumPin TEXT, "
                             "SafetyFactor TEXT, NumberOfPins TEXT, PinIncrement TEXT, "
                             "MasterKey %1%2")
                  .arg(blob,
                       version >= 5 ? QStringLiteral(", ") + bittingArrayColumns() : QString())),
        QStringLiteral("CREATE UNIQUE INDEX KeySystem_SystemId ON KeySystem (SystemId)"),
        table("Patterns", QStringLiteral("SystemNumber INTEGER NOT NULL, PageNumber INTEGER, "
                                         "Position INTEGER, Cuts %1, Master INTEGER, Label TEXT, "
                                         "Department TEXT, Description TEXT")
                              .arg(blob)),
        QStringLiteral("CREATE INDEX Patterns_System ON Patterns (SystemNumber, PageNumber)"),
        table("AllKeys", QStringLiteral("SystemNumber INTEGER NOT NULL, PageNumber INTEGER, "
                                        "Position INTEGER, KeyID TEXT, Cuts %1")
                             .arg(blob)),
        QStringLiteral("CREATE INDEX AllKeys_System ON AllKeys (SystemNumber)"),
        table("Doors", QStringLiteral("Doorid %1, SystemNumber INTEGER NOT NULL, "
                                      "DoorLabel TEXT, DoorLocation TEXT, "
                                      "DoorDescription TEXT, CutsLabel TEXT")
                           .arg(dialect.realType())),
        QStringLiteral("CREATE INDEX Doors_System ON Doors (SystemNumber)"),
        table("Department", QStringLiteral("Department TEXT, SystemNumber INTEGER NOT NULL")),
        QStringLiteral("CREATE INDEX Department_System ON Department (SystemNumber)"),
        table("KeyUsers", QStringLiteral("UserID INTEGER, Firstname TEXT, Lastname TEXT, "
                                         "Department TEXT, SystemNumber INTEGER NOT NULL")),
        QStringLiteral("CREATE INDEX KeyUsers_System ON KeyUsers (SystemNumber)"),
        table("KeyUnit", QStringLiteral("UnitIDNumber INTEGER, UnitID TEXT, KeyID TEXT, "
                                        "SystemNumber INTEGER NOT NULL")),
        QStringLiteral("CREATE INDEX KeyUnit_System ON KeyUnit (SystemNumber)"),
        table("UsertoUnit", QStringLiteral("UTUID INTEGER, KeyID TEXT, UnitID TEXT, "
                                           "UserID TEXT, SystemNumber INTEGER NOT NULL")),
        QStringLiteral("CREATE INDEX UsertoUnit_System ON UsertoUnit (SystemNumber)"),
        table("ProgramUsers",
              QStringLiteral("ProgramUserID INTEGER, UserName TEXT, Password %1, "
                             "CreateSystem INTEGER, ReadPrintPinning INTEGER, "
                             "IssueKeys INTEGER, AddEditProgramUsers INTEGER, "
                             "AddEditKeyUsers INTEGER, AlterKeyInformation INTEGER, "
                             "RunReports INTEGER")
                  .arg(blob)),
        table("CompanyInfo", QStringLiteral("CompanyName TEXT, CompanyAddress TEXT, "
                                            "CompanySlogan TEXT, CompanyMemo TEXT")),
        table("Manufacturer", QStringLiteral("Name TEXT, %1").arg(pins.join(QStringLiteral(", ")))),
    };
    // These are appended after the base tables, so schemaTables lists the newer tables last.
    if (version >= 2)
        statements += keyLedgerStatements(dialect);
    if (version >= 4)
        statements += logOnFailureStatements(dialect);
    return statements;
}

QStringList schemaTables(int version) {
    // Index statements start otherwise and are skipped; the captured word is the table name. The
    // SQLite dialect is used whatever the store, so the names come out the same for both.
    static const QRegularExpression createTable(QStringLiteral("^CREATE TABLE (\\w+) "));
    QStringList tables;
    for (const QString& sql : schemaStatements(Dialect::sqlite(), version))
        if (const QRegularExpressionMatch match = createTable.match(sql); match.hasMatch())
            tables << match.captured(1);
    return tables;
}

namespace {

// Statements compared as SQLite keeps them, blanks aside.
QString comparable(const QString& sql) { return sql.simplified(); }

// The objects a new file of schema version `version` holds, as SQLite keeps them: made in a
// database in memory, so that the text is normalised exactly as in a file.
std::map<QString, SchemaObject> expectedObjects(int version) {
    std::map<QString, SchemaObject> objects;
    sqlite3* memory = nullptr;
    // sqlite3_open can hand back a handle even on failure, hence the close; the map is then
    // returned empty.
    if (sqlite3_open(":memory:", &memory) != SQLITE_OK) {
        sqlite3_close(memory);
        return objects;
    }
    // The results of each exec are not read, so an object whose statement fails is simply absent
    // from the map.
    for (const QString& sql : schemaStatements(Dialect::sqlite(), version))
        sqlite3_exec(memory, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    // The internal indexes SQLite makes for UNIQUE constraints have no sql and are left out.
    if (sqlite3_prepare_v2(memory,
                           "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL", -1,
                           &statement, nullptr) == SQLITE_OK) {
        auto text = [&](int column) {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
        };
        // Objects are keyed by name, and the map's name order decides which missing object
        // schemaDifference reports.
        while (sqlite3_step(statement) == SQLITE_ROW)
            objects[text(1)] = SchemaObject{text(0), text(1), text(2)};
    }
    sqlite3_finalize(statement);
    sqlite3_close(memory);
    return objects;
}

} // namespace

QString schemaDifference(const QList<SchemaObject>& fileObjects, int version) {
    // Each file object is matched by name and removed once found. The map thus ends holding only
    // what the file lacks. A second object with a name already matched reads as one not made here.
    std::map<QString, SchemaObject> expected = expectedObjects(version);
    // What the file holds beyond the program's own objects, or holds otherwise, comes first: it
    // would act on every statement the program runs.
    for (const SchemaObject& object : fileObjects) {
        const auto ours = expected.find(object.name);
        // A name found with another type, such as an index where a table is expected, also counts
        // as foreign.
        if (ours == expected.end() || ours->second.type != object.type)
            return QStringLiteral("the file holds %1 %2 that Brassmark did not make (%3); "
                                  "nothing was changed")
                .arg(object.type == QLatin1String("index") ? QStringLiteral("an")
                                                           : QStringLiteral("a"),
                     object.type, object.name);
        // Whitespace is collapsed on both sides, so a statement that differs only in spacing or
        // line breaks still matches.
        if (comparable(ours->second.sql) != comparable(object.sql))
            return QStringLiteral("the file's %1 %2 is not as Brassmark made it; nothing was "
                                  "changed")
                .arg(object.type, object.name);
        expected.erase(ours);
    }
    // Only the first leftover in name order is named. For example, with AllKeys and Doors both
    // absent, the message names AllKeys.
    if (!expected.empty()) {
        const SchemaObject& missing = expected.begin()->second;
        return QStringLiteral("the file is damaged: its %1 %2 is missing")
            .arg(missing.type, missing.name);
    }
    return {};
}

QString serverSchemaDifference(const QStringList& tables, const QList<SchemaObject>& triggers,
                               const QList<SchemaObject>& functions,
                               const QList<SchemaObject>& others, int version) {
    auto refused = [](const QString& type, const QString& name) {
        return QStringLiteral("the database holds a %1 that Brassmark did not make (%2); "
                              "nothing was changed")
            .arg(type, name);
    };
    // The program never makes views or rules, so any one of them refuses the database before
    // anything else is looked at.
    if (!others.isEmpty())
        return refused(others.first().type, others.first().name);

    // The program's triggers: those its statements make, and one that counts the changes of
    // each of its tables. Each runs one of the program's two functions, as the program wrote
    // them.
    const QStringList ourTables = schemaTables(version);
    // PostgreSQL keeps unquoted names in lower case, so both sides are compared lowercased. The
    // optional quote in the pattern lets a quoted name match too.
    QStringList ourTriggers;
    static const QRegularExpression createTrigger(QStringLiteral("^CREATE TRIGGER \"?(\\w+)"));
    const Dialect& server = Dialect::postgresql();
    // The change-counting statements are joined to the schema ones, so their triggers and function
    // bodies are known as well.
    QStringList statements = schemaStatements(server, version) + server.countChanges(ourTables);
    for (const QString& sql : statements)
        if (const QRegularExpressionMatch match = createTrigger.match(sql); match.hasMatch())
            ourTriggers << match.captured(1).toLower();
    // A trigger must both bear one of our names and run one of the two functions. The call may be
    // written as EXECUTE FUNCTION or EXECUTE PROCEDURE, with or without a schema prefix.
    static const QRegularExpression runs(QStringLiteral("EXECUTE (?:FUNCTION|PROCEDURE) "
                                                        "(?:\\w+\\.)?(brassmark_refuse|"
                                                        "brassmark_count_change)\\("));
    for (const SchemaObject& trigger : triggers)
        if (!ourTriggers.contains(trigger.name.toLower()) || !runs.match(trigger.sql).hasMatch())
            return refused(QStringLiteral("trigger"), trigger.name);

    // Captures a function's name and the text between its dollar quotes. Dot matches newline, so
    // the body may span lines. Bodies are compared after collapsing whitespace.
    static const QRegularExpression body(QStringLiteral("FUNCTION (\\w+)\\(\\).*\\$\\$(.*)\\$\\$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    std::map<QString, QString> ourBodies;
    for (const QString& sql : statements)
        if (const QRegularExpressionMatch match = body.match(sql); match.hasMatch())
            ourBodies[match.captured(1)] = match.captured(2).simplified();
    for (const SchemaObject& function : functions) {
        const auto ours = ourBodies.find(function.name);
        // A function whose name no statement of ours defines is refused, just like one whose body
        // differs.
        if (ours == ourBodies.end() || ours->second != function.sql.simplified())
            return QStringLiteral("the database's function %1 is not as Brassmark made it; "
                                  "nothing was changed")
                .arg(function.name);
    }

    // Only missing program tables are reported. The search ignores case, since PostgreSQL gives
    // unquoted names in lower case.
    for (const QString& table : ourTables)
        if (!tables.contains(table, Qt::CaseInsensitive))
            return QStringLiteral("the database is damaged: its table %1 is missing").arg(table);
    return {};
}

} // namespace brassmark
