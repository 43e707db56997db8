#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "reports/ReportSelection.h"
#include "store/Database.h"

namespace brassmark {

// The reports printed for keys or key users the user picks.
enum class PickedReport {
    KeyIssueCharts, // one ruled sign-out sheet per labelled key
    PinningCharts,  // the pinning of labelled keyable patterns (no masters), in the order added
    DoorsByKey,     // the doors of labelled patterns, masters included
    KeysByUser,     // the units each key user holds
};

// The picking window of one of those reports: the report selection window configured with the
// report's captions, candidates and printout. Errors reading the records are shown to the user;
// the window then opens with what it could read.
class ReportPickerDialog final : public ReportSelection {
    Q_OBJECT

public:
    ReportPickerDialog(PickedReport report, const Database& db, const AppState& state,
                       Services services, QWidget* parent = nullptr);
    ~ReportPickerDialog() override;

    PickedReport report() const { return report_; }
    // The entries of the print list in the order they were added (the list shows them sorted).
    const QStringList& keptEntries() const { return kept_; }

private:
    void keepOrderAdded();
    void print(const QStringList& printList);

    PickedReport report_;
    const Database& db_;
    const AppState& state_;
    Services services_;
    int system_;
    QStringList kept_;
};

} // namespace brassmark
