/*
 * Builds the key issue chart window. Its candidates are the labelled patterns of the current
 * system, and print reads the key issue records and writes charts for the chosen keys. Unlike
 * windows that copy the system number, both steps read state_.currentSystem at the moment they
 * run. A database Error in either step is shown in a critical prompt rather than passed on to the
 * caller.
 */
#include "reports/frmPrintKeyPages.h"

#include "platform/StatusLine.h"
#include "reports/KeyIssueChart.h"
#include "reports/PrintReport.h"
#include "store/Errors.h"

namespace brassmark {

namespace {

ReportSelectionSetup keyIssueSetup() {
    ReportSelectionSetup setup;
    setup.windowName = QStringLiteral("frmPrintKeyPages");
    setup.caption = QStringLiteral("Brassmark - Print Key Issue Charts");
    setup.candidateListName = QStringLiteral("lstAllKeys");
    setup.candidateHeading = QStringLiteral("All Key Patterns with Labels");
    setup.printListName = QStringLiteral("lstPrintKeys");
    setup.printHeading = QStringLiteral("Print Chart");
    setup.helpContext = helpcontext::keyIssueAndDoorsReports;
    return setup;
}

} // namespace

frmPrintKeyPages::frmPrintKeyPages(const Database& db, const AppState& state, Services services,
                                   QWidget* parent)
    : ReportSelection(keyIssueSetup(), services.help, parent), db_(db), state_(state),
      services_(services) {
    try {
        readCandidates(db_,
                       [this] { return labelledPatternCandidates(db_, state_.currentSystem); });
    } catch (const Error& error) {
        // The error is reported and construction carries on, so the print action below is still
        // installed.
        services_.prompter.ask(error.message(), PromptButtons::Ok, PromptIcon::Critical);
    }
    setPrintAction([this](const QStringList& keys) { print(keys); });
}

void frmPrintKeyPages::print(const QStringList& keys) {
    try {
        // The records are read before the printer is asked, so a failed read prints nothing.
        const KeyIssueData data = readKeyIssueData(db_, state_.currentSystem);
        if (brassmark::printReport(services_.printer, services_.clock,
                                   QStringLiteral("Key Issue Chart"), [&](ReportWriter& out) {
                                       writeKeyIssueCharts(out, state_.applicationTitle, data,
                                                           keys);
                                   }))
            statusLine()->showPrinted(services_.printer, QStringLiteral("Key Issue Chart"));
    } catch (const Error& error) {
        // Errors from the read and from writing the charts both land here, and in either case the
        // status line is left alone.
        services_.prompter.ask(error.message(), PromptButtons::Ok, PromptIcon::Critical);
    }
}

} // namespace brassmark
