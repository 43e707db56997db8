#include "reports/ExposureReport.h"

#include "keysystem/LabelText.h"
#include "reports/PinningReport.h"
#include "reports/ReportFields.h"

namespace brassmark {

namespace {

// Lines per page, counted from the top of the heading: after the five heading lines, 55 body lines
// fit on a page.
constexpr int kLastLine = 60;
// The width that wrapped lines fill, indent included: at indent 6 the text wraps at 70 columns.
constexpr int kWidth = 76;
constexpr int kPinCaptionWidth = 14;

class ExposureReport {
public:
    // Holds references to the writer, the exposure and the title, so all three must outlive the
    // object.
    ExposureReport(ReportWriter& out, const Exposure& exposure, const QString& title)
        : out_(out), exposure_(exposure), title_(title) {}

    void heading() {
        out_.setFont(15, true);
        out_.endLine();
        out_.nextZone();
        text(QStringLiteral("  ") + title_);
        out_.setFont(11, true);
        out_.nextZone();
        out_.nextZone();
        text(QStringLiteral(" Lost Key Exposure - ") + exposure_.systemName);
        out_.nextZone();
        out_.nextZone();
        out_.printText(QStringLiteral(" "));
        out_.printDate();
        out_.endLine();
        out_.setFont(10);
        out_.nextZone();
        out_.nextZone();
        text(QStringLiteral(" ") + run(u'_', 77));
        out_.drawLogo();
        // The five lines just written: the empty line, the title, the report name, the date line
        // and the rule.
        lines_ = 5;
    }

    // False when the print was cancelled at a page break.
    bool line(const QString& content, bool bold = false) {
        // A full page is closed with endDocument before the cancel check, so a cancelled print has
        // already ended its last page and writeExposureReport then skips finish.
        if (lines_ >= kLastLine) {
            out_.endDocument();
            if (out_.cancelled())
                return false;
            heading();
        }
        out_.setFont(10, bold);
        text(content);
        out_.setFont(10);
        ++lines_;
        return true;
    }

    // Prints each wrapped line with the indent in front, and stops at the first line refused by a
    // cancel at a page break.
    bool wrapped(const QString& content, int indent, bool bold = false) {
        for (const QString& part : wrappedLines(content, kWidth - indent))
            if (!line(QString(indent, u' ') + part, bold))
                return false;
        return true;
    }

    void finish() { out_.endDocument(); }

private:
    void text(const QString& content) {
        out_.printText(content);
        out_.endLine();
    }

    ReportWriter& out_;
    const Exposure& exposure_;
    const QString& title_;
    int lines_ = 0;
};

QString shown(const QString& label) { return withoutTrailingBlanks(label); }

// Each section returns false as soon as a line is refused, so nothing is printed after a cancel.
bool writeBody(ExposureReport& report, const Exposure& e, bool withPinning) {
    const QString key = shown(e.key);
    QString about = QStringLiteral("Key ") + key;
    if (!e.description.isEmpty())
        about += QStringLiteral(" - ") + e.description;
    if (!report.line(QStringLiteral(" ")) || !report.wrapped(about, 4, true))
        return false;
    if (e.master &&
        !report.wrapped(QStringLiteral("is a Master Level Key: it opens the doors of every key "
                                       "it operates."),
                        7))
        return false;
    if (!e.unitId.isEmpty() &&
        !report.wrapped(QStringLiteral("Unit # %1 of this key is lost or stolen.").arg(e.unitId),
                        7))
        return false;

    if (!report.line(QStringLiteral(" ")) ||
        !report.line(QStringLiteral("    Doors it opens: %1").arg(e.doors.size()), true))
        return false;
    if (e.doors.empty() && !report.line(QStringLiteral("      None")))
        return false;
    for (const ExposedDoor& door : e.doors) {
        QString entry = door.label;
        // Adds the description and the location, each trimmed, and skips a blank one: label 101
        // with description " Office " and an empty location gives "101 Office" before the key.
        for (const QString& part : {door.description, door.location})
            if (!part.trimmed().isEmpty())
                entry += u' ' + part.trimmed();
        if (!report.wrapped(entry + QStringLiteral(" (key ") + shown(door.key) + u')', 6))
            return false;
    }

    // When one unit is named as lost, the list holds only the remaining copies, and the caption
    // says so.
    const QString copies = e.unitId.isEmpty() ? QStringLiteral("    Copies still out: %1")
                                              : QStringLiteral("    Other copies still out: %1");
    if (!report.line(QStringLiteral(" ")) || !report.line(copies.arg(e.copiesOut.size()), true))
        return false;
    if (e.copiesOut.empty() && !report.line(QStringLiteral("      None")))
        return false;
    for (const UnitHolder& copy : e.copiesOut)
        if (!report.wrapped(
                QStringLiteral("Unit # ") + copy.unitId + QStringLiteral(" - ") + copy.holder, 6))
            return false;

    if (!report.line(QStringLiteral(" ")) ||
        !report.line(QStringLiteral("    Proposed rekey"), true))
        return false;
    if (e.rekeys.empty() && !report.line(QStringLiteral("      None: no door is keyed to it.")))
        return false;
    // For a system master, no new key is proposed per door group: the loop below prints only each
    // old key and its doors at indent 8 and skips the outcomes.
    if (e.systemMaster && !e.rekeys.empty() &&
        !report.wrapped(QStringLiteral("The lost key is the master key of the system: every key "
                                       "of the system opens to it, so no rekey within the system "
                                       "shuts it out. The system needs a new master key; the "
                                       "doors it opens are keyed to:"),
                        6))
        return false;
    // The note stands only when there are new keys to show and the system master text is not
    // printed in its place.
    if (!withPinning && !e.systemMaster && !e.rekeys.empty() &&
        !report.wrapped(QStringLiteral("Key cuts and pinning are left out: they need Read and "
                                       "Print Key Cuts."),
                        6))
        return false;
    for (const RekeyProposal& proposal : e.rekeys) {
        QString doors = QStringLiteral("Key ") + shown(proposal.oldKey);
        // A page of 0 is left out of the line.
        if (proposal.page > 0)
            doors += QStringLiteral(" (page %1)").arg(proposal.page);
        doors +=
            (proposal.doors.size() == 1 ? QStringLiteral(": door ") : QStringLiteral(": doors ")) +
            proposal.doors.join(QStringLiteral(", "));
        if (e.systemMaster) {
            if (!report.wrapped(doors, 8))
                return false;
            continue;
        }
        if (!report.line(QStringLiteral(" ")) || !report.wrapped(doors, 6, true))
            return false;
        switch (proposal.outcome) {
        case RekeyProposal::Outcome::NotChangeKey:
            if (!report.wrapped(QStringLiteral("Not keyed to a change key of this system: no new "
                                               "key is proposed."),
                                8))
                return false;
            continue;
        case RekeyProposal::Outcome::NoUnusedKey:
            if (!report.wrapped(QStringLiteral("No unused change key is left on page %1 (one "
                                               "without a label, recommended, and not opened by "
                                               "the lost key): choose a new key for these doors "
                                               "by hand.")
                                    .arg(proposal.page),
                                8))
                return false;
            continue;
        case RekeyProposal::Outcome::Proposed: break;
        }
        // Reached only for the Proposed outcome, the one case that reads newKey; the other
        // outcomes have already continued.
        const RekeyKey& next = *proposal.newKey;
        if (!report.wrapped(QStringLiteral("Rekey to the unused key of page %1, position %2")
                                    .arg(next.page)
                                    .arg(next.position) +
                                (withPinning ? QStringLiteral(", cuts ") + next.cuts : QString()),
                            8))
            return false;
        if (!withPinning)
            continue;
        // Each row pairs a caption with a pointer to the PinColumn field it shows: an IC core gets
        // driver and control rows first, so four rows in all; otherwise there are two.
        std::vector<std::pair<QString, int PinColumn::*>> rows;
        if (e.icCore)
            rows = {{QStringLiteral("Driver Pins"), &PinColumn::driver},
                    {QStringLiteral("Control Pins"), &PinColumn::control}};
        rows.push_back({QStringLiteral("Top Pins"), &PinColumn::top});
        rows.push_back({QStringLiteral("Bottom Pins"), &PinColumn::bottom});
        for (const auto& [caption, value] : rows)
            if (!report.line(QString(8, u' ') + paddedField(caption, kPinCaptionWidth) +
                             pinningRow(next.pins, value)))
                return false;
    }
    return true;
}

} // namespace

// finish runs only when writeBody returned true; after a cancel, line() has already ended the
// page.
void writeExposureReport(ReportWriter& out, const Exposure& exposure, const QString& title,
                         bool withPinning) {
    ExposureReport report(out, exposure, title);
    report.heading();
    if (writeBody(report, exposure, withPinning))
        report.finish();
}

} // namespace brassmark
