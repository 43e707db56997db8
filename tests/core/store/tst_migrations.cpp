#include "store/Backup.h"
#include "store/Database.h"
#include "store/Errors.h"
#include "store/Migrations.h"
#include "store/Schema.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <map>

// Runs on a file only: replays the schemas of every version a file was ever written with and
// reads them through SQLite's own catalogue (a server's upgrade: tst_pgdatabase).

using namespace brassmark;
using brassmark::test::TempDatabase;

namespace {

// Tables, their columns and the indexes, in a form that does not depend on how each object was
// made (a table created whole and one that gained a column later read the same).
QStringList describeSchema(const QSqlDatabase& connection) {
    QStringList lines;
    QSqlQuery objects(connection);
    objects.exec(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master "
                                "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name"));
    while (objects.next()) {
        const QString type = objects.value(0).toString();
        const QString name = objects.value(1).toString();
        QStringList parts;
        QSqlQuery columns(connection);
        if (type == QLatin1String("table")) {
            columns.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name));
            while (columns.next())
                parts << QStringLiteral("%1 %2%3%4")
                             .arg(columns.value(1).toString(), columns.value(2).toString(),
                                  columns.value(3).toBool() ? QStringLiteral(" NOT NULL")
                                                            : QString(),
                                  columns.value(4).isNull()
                                      ? QString()
                                      : QStringLiteral(" DEFAULT ") + columns.value(4).toString());
        } else if (type == QLatin1String("index")) {
            QSqlQuery unique(connection);
            unique.exec(QStringLiteral("SELECT \"unique\" FROM pragma_index_list(\"%1\") "
                                       "WHERE name = '%2'")
                            .arg(objects.value(2).toString(), name));
            parts << (unique.next() && unique.value(0).toBool() ? QStringLiteral("unique")
                                                                : QStringLiteral("plain"))
                  << QStringLiteral("on ") + objects.value(2).toString();
            columns.exec(QStringLiteral("PRAGMA index_info(\"%1\")").arg(name));
            while (columns.next())
                parts << columns.value(2).toString();
        } else {
            QSqlQuery sql(connection);
            sql.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(name));
            parts << (sql.next() ? sql.value(0).toString().simplified() : QString());
        }
        lines << QStringLiteral("%1 %2: %3").arg(type, name, parts.join(QStringLiteral(", ")));
    }
    return lines;
}

// Every row of every table, as text, in stored order; `columnsOf` limits each table to the
// columns it had then.
using Rows = std::map<QString, QStringList>;
Rows readRows(const QSqlDatabase& connection, const std::map<QString, QStringList>& columnsOf) {
    Rows rows;
    for (const auto& [table, columns] : columnsOf) {
        QSqlQuery query(connection);
        query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                       .arg(columns.join(QStringLiteral(", ")), table));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < columns.size(); ++i)
                values << (query.value(i).isNull() ? QStringLiteral("NULL")
                                                   : query.value(i).toString());
            rows[table] << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// The rows of a recorded file older than version 4 as version 4 keeps them: the departments of
// keys, key users and the list in capitals, with the assignments that name users by them; the
// key ledger as it was written.
Rows withDepartmentsInCapitals(Rows rows, const std::map<QString, QStringList>& columnsOf) {
    const std::map<QString, QString> capitals{
        {QStringLiteral("Admin"), QStringLiteral("ADMIN")},
        {QStringLiteral("Ward A"), QStringLiteral("WARD A")},
        {QStringLiteral("Lee Ann - Ward A"), QStringLiteral("Lee Ann - WARD A")}};
    const std::pair<const char*, const char*> columns[] = {{"Department", "Department"},
                                                           {"Patterns", "Department"},
                                                           {"KeyUsers", "Department"},
                                                           {"UsertoUnit", "UserID"}};
    for (const auto& [table, column] : columns) {
        const qsizetype at = columnsOf.at(QLatin1String(table)).indexOf(QLatin1String(column));
        for (QString& row : rows[QLatin1String(table)]) {
            QStringList values = row.split(u'|');
            values[at] = capitals.count(values[at]) ? capitals.at(values[at]) : values[at];
            row = values.join(u'|');
        }
    }
    return rows;
}

std::map<QString, QStringList> columnsOfTables(const QSqlDatabase& connection) {
    std::map<QString, QStringList> columnsOf;
    QSqlQuery tables(connection);
    tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        const QSqlRecord record = connection.record(table);
        for (int i = 0; i < record.count(); ++i)
            columnsOf[table] << record.fieldName(i);
    }
    return columnsOf;
}

// Runs `work` on a plain SQLite connection to `path`, outside the program's open checks.
template <typename Work> void withConnection(const QString& path, Work work) {
    const QString name = QStringLiteral("fixture");
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        connection.setDatabaseName(path);
        QVERIFY(connection.open());
        work(connection);
        connection.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The statements recorded for a schema version: its CREATE statements and a few rows.
QStringList recordedSchema(int version) {
    const QString path = QFINDTESTDATA(QStringLiteral("schemas/v%1.sql").arg(version));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList statements;
    for (const QString& statement :
         QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral(";\\s*\\n")))) {
        QString sql;
        for (const QString& line : statement.split(QLatin1Char('\n')))
            if (!line.startsWith(QLatin1String("--")))
                sql += line + QLatin1Char('\n');
        if (!sql.trimmed().isEmpty())
            statements << sql.trimmed();
    }
    return statements;
}

} // namespace

class TestMigrations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useTestHashLimits(); }

    // A database of every released version, built from the schema recorded for it, opens as the
    // latest version with every row kept and the same tables and indexes as a new file. The
    // current version's record must match what a new file gets, so a change of the schema
    // without a new version and a step fails here.
    void everyVersionOpensAsTheLatest_data() {
        QTest::addColumn<int>("version");
        for (int version = 1; version <= kSchemaVersion; ++version)
            QTest::addRow("version %d", version) << version;
    }
    void everyVersionOpensAsTheLatest() {
        QFETCH(int, version);
        const QStringList statements = recordedSchema(version);
        QVERIFY2(!statements.isEmpty(), "tests/core/store/schemas/v<N>.sql is missing");

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("KeySystem.mdb"));
        Rows before;
        std::map<QString, QStringList> oldColumns;
        withConnection(path, [&](QSqlDatabase& connection) {
            QSqlQuery query(connection);
            for (const QString& sql : statements)
                QVERIFY2(query.exec(sql), qPrintable(sql));
            QVERIFY(query.exec(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId)));
            QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
            oldColumns = columnsOfTables(connection);
            before = readRows(connection, oldColumns);
        });
        QVERIFY(!before[QStringLiteral("Patterns")].isEmpty());

        std::unique_ptr<Database> opened;
        try {
            opened = std::make_unique<Database>(openTheDatabase(path));
        } catch (const Error& error) {
            QFAIL(qPrintable(error.message()));
        }
        QCOMPARE(schemaVersionOf(*opened), kSchemaVersion);
        QCOMPARE(readRows(opened->connection(), oldColumns),
                 version < 4 ? withDepartmentsInCapitals(before, oldColumns) : before);
        TempDatabase fresh;
        QCOMPARE(describeSchema(opened->connection()), describeSchema(fresh.db().connection()));

        // The file as it was is kept before the first change, and only when there is a change.
        const QStringList kept = QDir(backupsFolderOf(path)).entryList(QDir::Files);
        if (version == kSchemaVersion) {
            QVERIFY2(kept.isEmpty(), qPrintable(kept.join(QLatin1Char(' '))));
        } else {
            QCOMPARE(kept.size(), 1);
            QVERIFY(kept.first().startsWith(QStringLiteral("KeySystem-v%1-").arg(version)));
            QCOMPARE(inspectDatabaseFile(QDir(backupsFolderOf(path)).filePath(kept.first()),
                                         QStringLiteral("check")),
                     version);
        }
    }

    // The steps run in order, all in one transaction: a failing step, a missing step or a copy
    // that cannot be kept leaves the database as it was.
    void stepsRunWholeOrNotAtAll_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("all steps") << "" << 3 << "";
        QTest::newRow("second step fails") << "step" << 3 << "no such table";
        QTest::newRow("no step from 3") << "" << 4 << "no step leads from schema version 3 to 4";
        QTest::newRow("copy not kept") << "copy" << 3 << "disk full";
    }
    void stepsRunWholeOrNotAtAll() {
        QFETCH(QString, failure);
        QFETCH(int, target);
        QFETCH(QString, reason);
        static bool secondStepFails = false;
        secondStepFails = failure == QLatin1String("step");
        const MigrationStep steps[] = {
            {2,
             [](const Database& db) {
                 db.exec(QLatin1String(
                     secondStepFails ? "ALTER TABLE Missing ADD COLUMN Made INTEGER"
                                     : "ALTER TABLE StepOne ADD COLUMN Made INTEGER DEFAULT 2"));
             }},
            {1,
             [](const Database& db) {
                 db.exec(QStringLiteral("CREATE TABLE StepOne (Name TEXT)"));
                 db.exec(QStringLiteral("INSERT INTO StepOne (Name) VALUES ('one')"));
             }},
        };
        TempDatabase temp;
        temp.db().exec(QStringLiteral("PRAGMA user_version = 1"));
        QList<int> copiesAt;
        auto keepCopy = [&](int from) {
            QCOMPARE(test::count(temp.db(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master "
                                                           "WHERE name = 'StepOne'")),
                     0);
            copiesAt << from;
            if (failure == QLatin1String("copy"))
                throw DatabaseError(QStringLiteral("disk full"));
        };

        if (reason.isEmpty()) {
            QCOMPARE(upgradeSchema(temp.db(), keepCopy, steps, target), 1);
            QCOMPARE(schemaVersionOf(temp.db()), target);
            QCOMPARE(test::count(temp.db(), QStringLiteral("SELECT Made FROM StepOne "
                                                           "WHERE Name = 'one'")),
                     2);
            // Already there: nothing to do, no copy.
            QCOMPARE(upgradeSchema(temp.db(), keepCopy, steps, target), target);
        } else {
            try {
                upgradeSchema(temp.db(), keepCopy, steps, target);
                QFAIL("the upgrade went through");
            } catch (const DatabaseError& error) {
                QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
            }
            QCOMPARE(schemaVersionOf(temp.db()), 1);
            QCOMPARE(test::count(temp.db(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master "
                                                           "WHERE name = 'StepOne'")),
                     0);
        }
        QCOMPARE(copiesAt, QList<int>{1});
    }

    // The copy kept before an upgrade is taken inside the upgrade's transaction: it holds the
    // old version, without the step's changes.
    void copyBeforeUpgradeHoldsTheOldVersion() {
        const MigrationStep steps[] = {
            {1, [](const Database& db) { db.exec(QStringLiteral("CREATE TABLE StepOne (A)")); }}};
        TempDatabase temp;
        temp.db().exec(QStringLiteral("DROP TABLE KeyLedger"));
        temp.db().exec(QStringLiteral("DROP TABLE LogonFailures"));
        temp.db().exec(QStringLiteral("ALTER TABLE KeySystem DROP COLUMN BittingArray"));
        temp.db().exec(QStringLiteral("ALTER TABLE KeySystem DROP COLUMN ProgressionOrder"));
        temp.db().exec(QStringLiteral("PRAGMA user_version = 1"));
        QString kept;
        upgradeSchema(
            temp.db(), [&](int from) { kept = keepCopyBeforeUpgrade(temp.db(), from); }, steps, 2);
        QCOMPARE(QFileInfo(kept).absolutePath(), backupsFolderOf(temp.path()));
        QVERIFY2(QFileInfo(kept).fileName().startsWith(QStringLiteral("KeySystem-v1-")),
                 qPrintable(kept));
        QCOMPARE(schemaVersionOf(temp.db()), 2);
        withConnection(kept, [](QSqlDatabase& copy) {
            QSqlQuery query(copy);
            QVERIFY(query.exec(QStringLiteral("PRAGMA user_version")) && query.next());
            QCOMPARE(query.value(0).toInt(), 1);
            QVERIFY(!copy.tables().contains(QStringLiteral("StepOne")));
        });
    }

    // A file of version 3 whose departments were typed in other capitals: each becomes one
    // spelling (beyond ASCII too), the assignments follow their users, names that then match
    // in one system are one list entry, and the key ledger keeps what it recorded.
    void departmentsGetOneSpelling() {
        TempDatabase temp;
        const Database& db = temp.db();
        db.exec(QStringLiteral("DROP TABLE LogonFailures"));
        db.exec(QStringLiteral("ALTER TABLE KeySystem DROP COLUMN BittingArray"));
        db.exec(QStringLiteral("ALTER TABLE KeySystem DROP COLUMN ProgressionOrder"));
        db.exec(QStringLiteral("PRAGMA user_version = 3"));
        for (const QString& sql :
             {QStringLiteral("INSERT INTO Department VALUES ('Küche', 1), ('KÜCHE  ', 1), "
                             "('Lager', 1), ('Küche', 2)"),
              QStringLiteral("INSERT INTO Patterns (SystemNumber, PageNumber, Position, Label, "
                             "Department) VALUES (1, 1, 1, 'K1', 'Küche'), (1, 1, 2, 'K2', "
                             "'LAGER')"),
              QStringLiteral("INSERT INTO KeyUsers VALUES (1, 'Bo', 'Øster', 'Küche', 1), "
                             "(2, 'Bo', 'Øster', 'Küche', 2)"),
              QStringLiteral("INSERT INTO UsertoUnit VALUES (1, 'K1', 'K1-1', "
                             "'Øster Bo - Küche', 1), (2, 'K1', 'K1-1', 'Øster Bo - Küche', 2)"),
              QStringLiteral("INSERT INTO KeyLedger (EventTime, SystemNumber, KeyLabel, UnitID, "
                             "Holder, Department, Event) VALUES ('2026-12-13T09:00:00', 1, "
                             "'K1', 'K1-1', 'Øster Bo', 'Küche', 'issued')")})
            db.exec(sql);
        temp.reopen();
        QCOMPARE(schemaVersionOf(temp.db()), kSchemaVersion);
        auto column = [&](const QString& sql) {
            QStringList values;
            QSqlQuery query = temp.db().exec(sql);
            while (query.next())
                values << query.value(0).toString();
            return values;
        };
        QCOMPARE(column(QStringLiteral("SELECT SystemNumber || ':' || Department FROM Department "
                                       "ORDER BY rowid")),
                 (QStringList{QStringLiteral("1:KÜCHE"), QStringLiteral("1:LAGER"),
                              QStringLiteral("2:KÜCHE")}));
        QCOMPARE(column(QStringLiteral("SELECT Department FROM Patterns WHERE Label LIKE 'K%' "
                                       "ORDER BY rowid")),
                 (QStringList{QStringLiteral("KÜCHE"), QStringLiteral("LAGER")}));
        QCOMPARE(column(QStringLiteral("SELECT Department FROM KeyUsers ORDER BY rowid")),
                 (QStringList{QStringLiteral("KÜCHE"), QStringLiteral("KÜCHE")}));
        QCOMPARE(
            column(QStringLiteral("SELECT UserID FROM UsertoUnit ORDER BY rowid")),
            (QStringList{QStringLiteral("Øster Bo - KÜCHE"), QStringLiteral("Øster Bo - KÜCHE")}));
        QCOMPARE(column(QStringLiteral("SELECT Department FROM KeyLedger")),
                 QStringList{QStringLiteral("Küche")});
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestMigrations)
#include "tst_migrations.moc"
