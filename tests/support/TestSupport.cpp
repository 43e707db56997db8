#include "support/TestSupport.h"

#include "store/PasswordHash.h"

#include <QDir>
#include <QSqlQuery>

namespace brassmark::test {

int count(const Database& db, const QString& sql, const QVariantList& binds) {
    QSqlQuery query = db.exec(sql, binds);
    return query.next() ? query.value(0).toInt() : -1;
}

void useTestHashLimits() { setHashLimits(HashLimits::minimum()); }

TempDatabase::TempDatabase(const QString& adminPassword)
    : path_(QDir(dir_.path()).filePath(QStringLiteral("KeySystem.mdb"))) {
    useTestHashLimits();
    db_ = std::make_unique<Database>(createTheDatabase(path_, adminPassword));
}

void TempDatabase::reopen() {
    db_.reset();
    db_ = std::make_unique<Database>(openTheDatabase(path_));
}

} // namespace brassmark::test
