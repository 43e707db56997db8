#pragma once

#include <QString>
#include <vector>

namespace brassmark {

class Database;

// How many rows a copy wrote to one table.
struct CopiedTable {
    QString name;
    qint64 rows = 0;
};

// Copies the whole of the open database `source` into a new database at `target`: a file that
// must not exist yet, or a database on a server that holds no table (createTheDatabaseWith
// refuses any other, naming it). The target's tables and mark are made by the program's own
// schema code, so both ends carry the same schema version; it gets exactly the source's rows
// (its accounts in place of a seed account), each with its row number (rowid), every stored byte
// as it was, and a server's row numbers count on past the highest copied. The source is read as
// one snapshot and never written to; the target is written in one transaction, so a failure
// leaves no file and no table. Returns the rows of each table, in the schema's order. Throws
// DatabaseError naming the source or the target.
std::vector<CopiedTable> copyDatabase(const Database& source, const QString& target);

} // namespace brassmark
