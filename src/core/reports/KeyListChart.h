#pragma once

#include "reports/ReportWriter.h"
#include "store/Database.h"

#include <QString>
#include <vector>

namespace brassmark {

// One labelled key of the key list chart.
struct KeyListEntry {
    QString label;
    qint64 page = 0;
    QString department;
    QString description;
};

// The labelled keys of the system in label order, and its name, read as one snapshot.
struct KeyListData {
    QString systemName;
    std::vector<KeyListEntry> entries;
};
KeyListData readKeyList(const Database& db, int system);

// The key list chart: every labelled key with its page, department and description, 26 to a
// page, each page a document of its own ending in "Page #" and its number.
void writeKeyListChart(ReportWriter& writer, const QString& title, const KeyListData& data);
void printKeyListChart(ReportWriter& writer, const Database& db, int system, const QString& title);

} // namespace brassmark
