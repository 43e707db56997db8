#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "reports/ReportSelection.h"
#include "store/Database.h"

namespace brassmark {

// The pinning chart report's window: the labelled keyable patterns (no masters) as candidates;
// the keys print in the order they were added to the print list.
class frmPrintPinning final : public ReportSelection {
    Q_OBJECT

public:
    frmPrintPinning(const Database& db, const AppState& state, Services services,
                    QWidget* parent = nullptr);
    ~frmPrintPinning() override;
    // The keys of the print list in the order they were added.
    const QStringList& keptKeys() const { return kept_; }

private:
    void print(const QStringList& printList);

    const Database& db_;
    const AppState& state_;
    Services services_;
    int system_;
    QStringList kept_;
};

} // namespace brassmark
