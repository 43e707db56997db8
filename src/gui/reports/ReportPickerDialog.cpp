/*
 * Configures the shared report selection window for one of the four PickedReport reports: setupOf
 * supplies names, captions and help, the constructor reads the report's candidates and installs
 * print as the print action, and print writes the chosen report through printReport. The print
 * list widget sorts its rows, so keepOrderAdded follows the list model's signals to keep kept_ in
 * the order entries arrived; only the pinning report prints from kept_. Errors while reading or
 * printing are caught by tellErrors and shown through the prompter.
 */
#include "reports/ReportPickerDialog.h"

#include "platform/ErrorReport.h"
#include "platform/StatusLine.h"
#include "reports/DoorsByKey.h"
#include "reports/KeyIssueChart.h"
#include "reports/KeysByUser.h"
#include "reports/PinningReport.h"
#include "reports/PrintReport.h"

#include <QAbstractItemModel>
#include <QListWidget>
#include <optional>

namespace brassmark {

namespace {

// Starts from the key-pattern names and headings and lets each report override what differs; only
// KeysByUser lists users and so renames both lists.
ReportSelectionSetup setupOf(PickedReport report) {
    ReportSelectionSetup s;
    s.candidateListName = QStringLiteral("lstAllKeys");
    s.candidateHeading = QStringLiteral("All Key Patterns with Labels");
    s.printListName = QStringLiteral("lstPrintKeys");
    s.printHeading = QStringLiteral("Print Chart");
    switch (report) {
    case PickedReport::KeyIssueCharts:
        s.windowName = QStringLiteral("frmPrintKeyPages");
        s.caption = QStringLiteral("Brassmark - Print Key Issue Charts");
        s.helpContext = helpcontext::keyIssueAndDoorsReports;
        break;
    case PickedReport::PinningCharts:
        s.windowName = QStringLiteral("frmPrintPinning");
        s.caption = QStringLiteral("Brassmark - Print Pinning Chart");
        s.candidateHeading = QStringLiteral("All Keyable Patterns with Labels");
        s.printHeading = QStringLiteral("Print Pinning");
        s.helpContext = helpcontext::pinningCharts;
        break;
    case PickedReport::DoorsByKey:
        s.windowName = QStringLiteral("frmDoorsList");
        s.caption = QStringLiteral("Print Doors by Key ID");
        s.helpContext = helpcontext::keyIssueAndDoorsReports;
        break;
    case PickedReport::KeysByUser:
        s.windowName = QStringLiteral("frmKeysbyUsers");
        s.caption = QStringLiteral("Brassmark - Key List by User");
        s.candidateListName = QStringLiteral("lstAllUsers");
        s.candidateHeading = QStringLiteral("All Key Users");
        s.printListName = QStringLiteral("lstPrintUsers");
        s.helpContext = helpcontext::keysByUserReport;
        break;
    }
    return s;
}

// The report's name on the printout's job and in the line that says where it went.
QString titleOf(PickedReport report) {
    switch (report) {
    case PickedReport::KeyIssueCharts: return QStringLiteral("Key Issue Chart");
    case PickedReport::PinningCharts: return QStringLiteral("Pinning Charts");
    case PickedReport::DoorsByKey: return QStringLiteral("Doors by Key");
    case PickedReport::KeysByUser: return QStringLiteral("Keys by User");
    }
    // Reached only for a value outside the enum; the title is then empty.
    return {};
}

} // namespace

// system_ is copied once here, so the window keeps working on the system that was current when it
// opened.
ReportPickerDialog::ReportPickerDialog(PickedReport report, const Database& db,
                                       const AppState& state, Services services, QWidget* parent)
    : ReportSelection(setupOf(report), services.help, parent), report_(report), db_(db),
      state_(state), services_(services), system_(state.currentSystem) {
    if (report_ == PickedReport::DoorsByKey)
        setNote(QStringLiteral("Label3"),
                QStringLiteral("NOTE: When choosing Master Level Keys to print a doors list for "
                               "the processing method will take a few minutes, depending on your "
                               "computer's over all speed. Do not Panic!"));
    // Connected before readCandidates, which empties the print list, so kept_ follows the list
    // from its first change.
    keepOrderAdded();
    // If the read throws, the prompter shows the error and the candidate list stays empty;
    // readCandidates then stops before keeping the reader, so no later re-read happens.
    tellErrors(services_.prompter, [this] {
        readCandidates(db_, [this]() -> SelectionCandidates {
            switch (report_) {
            case PickedReport::KeyIssueCharts:
            case PickedReport::DoorsByKey: return labelledPatternCandidates(db_, system_);
            case PickedReport::PinningCharts: return labelledPatternCandidates(db_, system_, true);
            case PickedReport::KeysByUser: return keyUserCandidates(db_, system_);
            }
            return {};
        });
    });
    setPrintAction([this](const QStringList& printList) { print(printList); });
}

// The lists go with the base class, after the kept order: it no longer follows them.
ReportPickerDialog::~ReportPickerDialog() { printListWidget()->model()->disconnect(this); }

void ReportPickerDialog::keepOrderAdded() {
    // Rows are read as they arrive and before they go, while the model still holds their text.
    // Example: Add All clears the list, which resets kept_, then adds one row per candidate, so
    // kept_ holds the entries in candidate order; removeOne drops only the first equal text.
    const QAbstractItemModel* model = printListWidget()->model();
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this, model](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row)
                    kept_ << model->index(row, 0).data().toString();
            });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, model](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row)
                    kept_.removeOne(model->index(row, 0).data().toString());
            });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { kept_.clear(); });
}

void ReportPickerDialog::print(const QStringList& printList) {
    const QString title = titleOf(report_);
    tellErrors(services_.prompter, [&] {
        // The key issue records are read before the printer is asked, so that a failed read
        // prints nothing.
        std::optional<KeyIssueData> issues;
        if (report_ == PickedReport::KeyIssueCharts)
            issues = readKeyIssueData(db_, system_);
        const auto write = [&](ReportWriter& out) {
            switch (report_) {
            case PickedReport::KeyIssueCharts:
                // issues holds a value here, as it was read above for this same report.
                writeKeyIssueCharts(out, state_.applicationTitle, *issues, printList);
                break;
            case PickedReport::PinningCharts: // in the order the keys were added
                // kept_ is used instead of printList, which arrives in the list's sorted order.
                writePinningReport(db_, system_, state_.applicationTitle, kept_, out);
                break;
            case PickedReport::DoorsByKey:
                writeDoorsByKeyReport(db_, system_, state_.applicationTitle, printList, out);
                break;
            case PickedReport::KeysByUser:
                writeKeysByUserReport(db_, system_, state_.applicationTitle, printList, out);
                break;
            }
        };
        // The status line changes only when printReport reports success; a thrown error skips it
        // and goes to tellErrors.
        if (brassmark::printReport(services_.printer, services_.clock, title, write))
            statusLine()->showPrinted(services_.printer, title);
    });
}

} // namespace brassmark
