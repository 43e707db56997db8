/*
 * Prints the key list chart. readKeyList takes the labelled patterns of a system in label order
 * inside one read transaction. writeKeyListChart prints them two lines to an entry, 26 entries to
 * a page. Each page ends in a footer that numbers it and calls endDocument, and the next heading
 * follows at once.
 */
#include "reports/KeyListChart.h"

#include "keysystem/LabelText.h"
#include "reports/ReportFields.h"
#include "store/ReadTransaction.h"
#include "store/RecordSet.h"
#include "store/Statements.h"

namespace brassmark {

namespace {

constexpr int kEntriesPerPage = 26;

// The page heading; later pages set "Department" one column further right.
void heading(ReportWriter& w, const QString& title, const QString& systemName, bool firstPage) {
    for (int i = 0; i < 2; ++i) {
        w.nextZone();
        w.printLine(QStringLiteral(" "));
    }
    w.setFont(15, true);
    w.nextZone();
    w.printLine(QStringLiteral("  ") + title);
    w.nextZone();
    w.printLine(QStringLiteral("  Key List for ") + systemName);
    w.setFont(10, true);
    w.nextZone();
    w.nextZone();
    w.printDate();
    w.endLine();
    w.setFont(10, false);
    for (int i = 0; i < 2; ++i) {
        w.nextZone();
        w.printLine(run(u'_', 83));
    }
    w.setFont(10, true);
    w.nextZone();
    w.printLine(QStringLiteral(" "));
    w.printLine(QStringLiteral("   ") +
                (firstPage ? QStringLiteral(" Key ID          Page    Department                  "
                                            "Description")
                           : QStringLiteral(" Key ID          Page     Department                 "
                                            "Description")));
    w.printLine(QStringLiteral("   ") + run(u'_', 94));
    w.printLine(QStringLiteral("    "));
    w.setFont(10, false);
    w.drawLogo();
}

// The number comes after 45 spaces and "Page #", at column 51; then the page ends as a document of
// its own.
void footer(ReportWriter& w, int page) {
    w.printText(QString(45, u' ') + QStringLiteral("Page #"));
    w.printNumber(page);
    w.endLine();
    w.endDocument();
}

} // namespace

KeyListData readKeyList(const Database& db, int system) {
    const ReadTransaction snapshot(db);
    KeyListData data;
    RecordSet header = RecordSet::select(db, statements::keySystem(system));
    data.systemName = header.field(QStringLiteral("SystemName")).toString();
    RecordSet patterns = RecordSet::select(db, statements::patternsByLabel(system));
    for (patterns.moveFirst(); !patterns.atEnd(); patterns.moveNext()) {
        const QString label = patterns.field(QStringLiteral("Label")).toString();
        // Patterns without a label are left off the chart.
        if (!hasLabel(label))
            continue;
        data.entries.push_back({label, patterns.field(QStringLiteral("PageNumber")).toLongLong(),
                                patterns.field(QStringLiteral("Department")).toString(),
                                patterns.field(QStringLiteral("Description")).toString()});
    }
    return data;
}

void writeKeyListChart(ReportWriter& w, const QString& title, const KeyListData& data) {
    heading(w, title, data.systemName, true);
    int onPage = 0;
    int pagesDone = 0;
    for (const KeyListEntry& entry : data.entries) {
        // A cancel returns at once, without the footer of the page in progress.
        if (w.cancelled())
            return;
        w.printText(QStringLiteral("   ") + paddedField(entry.label, kLabelWidth) +
                    QStringLiteral("    "));
        w.printNumber(entry.page);
        w.nextZone();
        w.printText(paddedField(entry.department, 26));
        w.nextZone();
        // A description wider than the rest of the line goes on in the empty line under the
        // entry; what is left after that is cut, and says so.
        const int column = w.column();
        // The width left on the line after the department; the description wraps to it.
        const int width = ReportWriter::kPageCells - column;
        const QStringList parts = wrappedLines(entry.description, width);
        // value(0) gives an empty string when the description yields no lines.
        w.printLine(parts.value(0));
        if (parts.size() < 2) {
            w.printLine(QStringLiteral("    "));
        } else {
            QString rest = parts[1];
            // With three or more parts, the second is cut to width minus one and the ellipsis
            // fills the last cell, so the entry still takes two lines.
            if (parts.size() > 2)
                rest = rest.left(width - 1) + QChar(0x2026);
            w.printLine(QString(column, u' ') + rest);
        }
        // After the 26th entry, the footer and the next heading are written before any further
        // entry. So when the entries fill the last page exactly, that heading stands on a page
        // without entries and gets its footer below.
        if (++onPage == kEntriesPerPage) {
            footer(w, ++pagesDone);
            heading(w, title, data.systemName, false);
            onPage = 0;
        }
    }
    // The footer stands where a full page's does.
    if (onPage > 0)
        for (int i = 0; i < 2 * (kEntriesPerPage - onPage); ++i)
            w.endLine();
    // Each missing entry stands for two empty lines, so 10 entries on the last page give 32 empty
    // lines before the footer. The loop has not counted the last page, hence pagesDone + 1. An
    // empty list prints one heading and the footer for page 1.
    footer(w, pagesDone + 1);
}

void printKeyListChart(ReportWriter& writer, const Database& db, int system, const QString& title) {
    writeKeyListChart(writer, title, readKeyList(db, system));
}

} // namespace brassmark
