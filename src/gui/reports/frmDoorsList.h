#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "reports/ReportSelection.h"
#include "store/Database.h"

namespace brassmark {

// The doors by key report's window: every labelled pattern, masters included, as candidates.
class frmDoorsList final : public ReportSelection {
    Q_OBJECT

public:
    frmDoorsList(const Database& db, const AppState& state, Services services,
                 QWidget* parent = nullptr);

private:
    void print(const QStringList& printList);

    const Database& db_;
    const AppState& state_;
    Services services_;
    int system_;
};

} // namespace brassmark
