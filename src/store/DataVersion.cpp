#include "store/DataVersion.h"

namespace brassmark {

namespace {

qint64 currentVersion(const Database& db) {
    QSqlQuery query = db.exec(QStringLiteral("PRAGMA data_version"));
    return query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace

DataVersion::DataVersion(const Database& db) : db_(&db), seen_(currentVersion(db)) {}

bool DataVersion::changed() const { return currentVersion(*db_) != seen_; }

void DataVersion::note() { seen_ = currentVersion(*db_); }

} // namespace brassmark
