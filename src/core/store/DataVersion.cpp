#include "store/DataVersion.h"

#include <QSqlRecord>

namespace brassmark {

namespace {

// The count of changes and how many of them this connection made.
std::pair<qint64, qint64> currentVersion(const Database& db) {
    QSqlQuery query = db.exec(db.dialect().changesQuery());
    if (!query.next())
        return {0, 0};
    return {query.value(0).toLongLong(),
            query.record().count() > 1 ? query.value(1).toLongLong() : 0};
}

} // namespace

DataVersion::DataVersion(const Database& db) : db_(&db), seen_(currentVersion(db)) {}

bool DataVersion::changed() const {
    const auto [changes, own] = currentVersion(*db_);
    return changes - seen_.first != own - seen_.second;
}

void DataVersion::note() { seen_ = currentVersion(*db_); }

} // namespace brassmark
