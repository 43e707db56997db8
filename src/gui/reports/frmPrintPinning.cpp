/*
 * Builds the pinning chart window. It prints the chosen keys in the order they were added, not in
 * the sorted order the print list shows. The constructor hooks the print list's model so that
 * kept_ mirrors each insertion and removal, then fills the candidates with labelled patterns. The
 * hooks must be in place before any row is added, or that row would be missing from kept_. print
 * ignores its argument and hands kept_ to the report, and the destructor cuts the hooks before the
 * base class takes the lists down.
 */
#include "reports/frmPrintPinning.h"

#include "platform/StatusLine.h"
#include "reports/PinningReport.h"
#include "reports/PrintReport.h"

#include <QAbstractItemModel>
#include <QListWidget>

namespace brassmark {

namespace {
ReportSelectionSetup setup() {
    ReportSelectionSetup s;
    s.windowName = QStringLiteral("frmPrintPinning");
    s.caption = QStringLiteral("Brassmark - Print Pinning Chart");
    s.candidateListName = QStringLiteral("lstAllKeys");
    s.candidateHeading = QStringLiteral("All Keyable Patterns with Labels");
    s.printListName = QStringLiteral("lstPrintKeys");
    s.printHeading = QStringLiteral("Print Pinning");
    s.helpContext = helpcontext::pinningCharts;
    return s;
}
} // namespace

frmPrintPinning::frmPrintPinning(const Database& db, const AppState& state, Services services,
                                 QWidget* parent)
    : ReportSelection(setup(), services.help, parent), db_(db), state_(state), services_(services),
      system_(state.currentSystem) {
    // The list shows the keys sorted; the report prints them in the order they were added, so
    // the order is kept beside the list as the list changes.
    const QAbstractItemModel* model = printListWidget()->model();
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this, model](const QModelIndex&, int first, int last) {
                // Each row's text is read as it is inserted and appended. Example: adding C and
                // then A shows A, C in the list, but kept_ holds C, A.
                for (int row = first; row <= last; ++row)
                    kept_ << model->index(row, 0).data().toString();
            });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, model](const QModelIndex&, int first, int last) {
                // removeOne drops the first matching text, so a key present twice loses one
                // occurrence for each row removed.
                for (int row = first; row <= last; ++row)
                    kept_.removeOne(model->index(row, 0).data().toString());
            });
    // A reset brings no per-row removals, so the whole kept order is dropped at once.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { kept_.clear(); });
    readCandidates(db_, [this] { return labelledPatternCandidates(db_, system_, true); });
    setPrintAction([this](const QStringList& printList) { print(printList); });
}

// The lists go with the base class, after the kept order: it no longer follows them.
frmPrintPinning::~frmPrintPinning() { printListWidget()->model()->disconnect(this); }

void frmPrintPinning::print(const QStringList&) {
    if (brassmark::printReport(services_.printer, services_.clock, QStringLiteral("Pinning Charts"),
                               [this](ReportWriter& out) {
                                   writePinningReport(db_, system_, state_.applicationTitle, kept_,
                                                      out);
                               }))
        statusLine()->showPrinted(services_.printer, QStringLiteral("Pinning Charts"));
}

} // namespace brassmark
