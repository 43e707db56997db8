/*
 * Builds the keys-by-user report window on the shared selection base. setup() supplies the window,
 * list and caption names, the constructor fills the candidates with the key users of the current
 * system, and print writes the report for the chosen users. The system number is copied into
 * system_ once, at construction, so a later change of the current system does not change what this
 * window lists or prints.
 */
#include "reports/frmKeysbyUsers.h"

#include "platform/StatusLine.h"
#include "reports/KeysByUser.h"
#include "reports/PrintReport.h"

namespace brassmark {

namespace {
ReportSelectionSetup setup() {
    ReportSelectionSetup s;
    s.windowName = QStringLiteral("frmKeysbyUsers");
    s.caption = QStringLiteral("Brassmark - Key List by User");
    s.candidateListName = QStringLiteral("lstAllUsers");
    s.candidateHeading = QStringLiteral("All Key Users");
    s.printListName = QStringLiteral("lstPrintUsers");
    s.printHeading = QStringLiteral("Print Chart");
    s.helpContext = helpcontext::keysByUserReport;
    return s;
}
} // namespace

frmKeysbyUsers::frmKeysbyUsers(const Database& db, const AppState& state, Services services,
                               QWidget* parent)
    : ReportSelection(setup(), services.help, parent), db_(db), state_(state), services_(services),
      system_(state.currentSystem) {
    readCandidates(db_, [this] { return keyUserCandidates(db_, system_); });
    setPrintAction([this](const QStringList& printList) { print(printList); });
}

void frmKeysbyUsers::print(const QStringList& printList) {
    const bool printed = brassmark::printReport(
        services_.printer, services_.clock, QStringLiteral("Keys by User"), [&](ReportWriter& out) {
            writeKeysByUserReport(db_, system_, state_.applicationTitle, printList, out);
        });
    // The status line announces the print only when printReport returns true.
    if (printed)
        statusLine()->showPrinted(services_.printer, QStringLiteral("Keys by User"));
}

} // namespace brassmark
