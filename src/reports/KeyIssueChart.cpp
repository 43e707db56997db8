/*
 * Prints key issue charts: for each chosen key, pages listing every unit cut to that key and who
 * holds it, with blank ruled slots filling out the last page. readKeyIssueData loads the system
 * name, patterns, units and assignments under one read transaction. writeKeyIssueCharts walks the
 * keys, stopping once the writer is cancelled. chartFor writes each chart and starts a new page
 * with a repeated heading after every kSlotsPerPage slots.
 */
#include "reports/KeyIssueChart.h"

#include "pageview/LabelText.h"
#include "reports/ReportFields.h"
#include "reports/Selection.h"
#include "store/ReadTransaction.h"
#include "store/RecordSet.h"
#include "store/Statements.h"

#include <algorithm>

namespace brassmark {

namespace {

// A slot is one rule followed by one line of text.
constexpr int kSlotsPerPage = 28;

QString text(const RecordSet& set, const char* field) {
    return set.field(QLatin1String(field)).toString();
}

void line(ReportWriter& w, const QString& text) {
    w.printText(text);
    w.endLine();
}

// A rule is one blank followed by 93 underscores.
void rule(ReportWriter& w) { line(w, QStringLiteral(" ") + run(u'_', 93)); }

struct Chart {
    QString title;
    QString systemName;
    QString key;
    QString description;
    QString department;
};

// The chart heading from its two empty lines on (the 15-point bold font already set).
void headingLines(ReportWriter& w, const Chart& chart) {
    w.endLine();
    w.endLine();
    w.nextZone();
    line(w, QStringLiteral("  ") + chart.title);
    w.setFont(11, true);
    w.nextZone();
    line(w, QStringLiteral("        Key Issue Chart - ") + chart.systemName +
                QStringLiteral(" - Key ") + blankedField(chart.key, 13, kLabelWidth));
    w.nextZone();
    w.printText(QStringLiteral("        ") + paddedField(chart.description, 34) +
                QStringLiteral(" ") + paddedField(chart.department, 18) + QStringLiteral(" "));
    // The date ends the line that holds the description and department.
    w.printDate();
    w.endLine();
    w.setFont(10, false);
    w.nextZone();
    line(w, QStringLiteral(" ") + run(u'_', 80));
    w.drawLogo();
}

// If several patterns share the label, the last one's description and department are used. With no
// match, both stay empty.
void chartFor(ReportWriter& w, const KeyIssueData& data, Chart chart) {
    for (const auto& pattern : data.patterns)
        if (pattern.label == chart.key) {
            chart.description = pattern.description;
            chart.department = pattern.department;
        }

    QStringList units; // sorted as a list box sorts, duplicates kept
    for (const auto& unit : data.units)
        if (sameLabel(unit.keyId, chart.key))
            units.insert(std::upper_bound(units.begin(), units.end(), unit.unitId, selectionOrder),
                         unit.unitId);
    // A key with no units prints nothing, not even a heading.
    if (units.isEmpty())
        return;

    w.setFont(15, true);
    headingLines(w, chart);
    // lastSlot is the last unit given a slot, so a unit that already got slots for its holders is
    // not listed again as unheld.
    QString lastSlot;
    int slots = 0;
    for (const QString& unit : std::as_const(units)) {
        for (const auto& held : data.assignments) {
            // Each holder gets its own slot, so a unit held by two users takes two slots.
            if (sameLabel(held.keyId, chart.key) && sameLabel(held.unitId, unit)) {
                rule(w);
                line(w, QStringLiteral(" ") + held.unitId + QStringLiteral(" - ") + held.userId);
                lastSlot = held.unitId;
                ++slots;
            }
            // The page is full: the next one starts at once, even with no slot left to fill.
            if (slots > kSlotsPerPage - 1) {
                w.endDocument();
                w.setFont(15, true);
                headingLines(w, chart);
                slots = 0;
            }
        }
        // A unit no assignment matched still gets one slot showing its name alone.
        if (unit != lastSlot) { // nobody holds this unit
            rule(w);
            line(w, QStringLiteral(" ") + unit);
            lastSlot = unit;
            ++slots;
        }
    }
    // Pads the last page with empty ruled slots up to 28; for example, 5 slots written leave 23
    // blank ones. When a page break has just reset slots to 0, a whole page of blanks follows.
    for (int i = slots; i < kSlotsPerPage; ++i) {
        rule(w);
        w.endLine();
    }
    // Each chart ends its own document, so the next key starts on a fresh page.
    w.endDocument();
}

} // namespace

KeyIssueData readKeyIssueData(const Database& db, int system) {
    // The snapshot keeps the four selects consistent with one another.
    const ReadTransaction snapshot(db);
    KeyIssueData data;
    RecordSet header = RecordSet::select(db, statements::keySystem(system));
    data.systemName = text(header, "SystemName");
    RecordSet patterns = RecordSet::select(db, statements::patternsByLabel(system));
    for (patterns.moveFirst(); !patterns.atEnd(); patterns.moveNext())
        data.patterns.push_back(
            {text(patterns, "Label"), text(patterns, "Description"), text(patterns, "Department")});
    RecordSet units = RecordSet::select(db, statements::keyUnits(system));
    for (units.moveFirst(); !units.atEnd(); units.moveNext())
        data.units.push_back({text(units, "UnitID"), text(units, "KeyID")});
    RecordSet held = RecordSet::select(db, statements::userToUnitsByKeyAndUnit(system));
    for (held.moveFirst(); !held.atEnd(); held.moveNext())
        data.assignments.push_back(
            {text(held, "KeyID"), text(held, "UnitID"), text(held, "UserID")});
    return data;
}

void writeKeyIssueCharts(ReportWriter& w, const QString& title, const KeyIssueData& data,
                         const QStringList& keys) {
    for (const QString& key : keys) {
        // Cancellation is checked between charts only, so a chart already started is finished.
        if (w.cancelled())
            return;
        chartFor(w, data, Chart{title, data.systemName, key, {}, {}});
    }
}

void printKeyIssueCharts(ReportWriter& writer, const Database& db, int system, const QString& title,
                         const QStringList& keys) {
    // With no keys, nothing is read from the database.
    if (keys.isEmpty())
        return;
    writeKeyIssueCharts(writer, title, readKeyIssueData(db, system), keys);
}

} // namespace brassmark
