/*
 * Builds the doors-by-key picking window straight on ReportSelection, with the same names,
 * captions, note and help as the DoorsByKey case of ReportPickerDialog. Candidates are read in the
 * constructor and the Print button writes the report through printReport; neither step catches
 * errors here, and the print list is passed in its sorted order.
 */
#include "reports/frmDoorsList.h"

#include "platform/StatusLine.h"
#include "reports/DoorsByKey.h"
#include "reports/PrintReport.h"

namespace brassmark {

namespace {
ReportSelectionSetup setup() {
    ReportSelectionSetup s;
    s.windowName = QStringLiteral("frmDoorsList");
    s.caption = QStringLiteral("Print Doors by Key ID");
    s.candidateListName = QStringLiteral("lstAllKeys");
    s.candidateHeading = QStringLiteral("All Key Patterns with Labels");
    s.printListName = QStringLiteral("lstPrintKeys");
    s.printHeading = QStringLiteral("Print Chart");
    s.helpContext = helpcontext::keyIssueAndDoorsReports;
    return s;
}
} // namespace

// The current system is copied at construction, so later changes of it do not reach this window.
frmDoorsList::frmDoorsList(const Database& db, const AppState& state, Services services,
                           QWidget* parent)
    : ReportSelection(setup(), services.help, parent), db_(db), state_(state), services_(services),
      system_(state.currentSystem) {
    setNote(QStringLiteral("Label3"),
            QStringLiteral("NOTE: When choosing Master Level Keys to print a doors list for the "
                           "processing method will take a few minutes, depending on your "
                           "computer's over all speed. Do not Panic!"));
    readCandidates(db_, [this] { return labelledPatternCandidates(db_, system_); });
    setPrintAction([this](const QStringList& printList) { print(printList); });
}

void frmDoorsList::print(const QStringList& printList) {
    const bool printed = brassmark::printReport(
        services_.printer, services_.clock, QStringLiteral("Doors by Key"), [&](ReportWriter& out) {
            writeDoorsByKeyReport(db_, system_, state_.applicationTitle, printList, out);
        });
    // Only a completed printout updates the status line.
    if (printed)
        statusLine()->showPrinted(services_.printer, QStringLiteral("Doors by Key"));
}

} // namespace brassmark
