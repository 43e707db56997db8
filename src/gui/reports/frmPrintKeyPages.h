#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "reports/ReportSelection.h"
#include "store/Database.h"

namespace brassmark {

// Key issue charts: the user picks labelled keys and prints one ruled sign-out sheet for each.
class frmPrintKeyPages : public ReportSelection {
    Q_OBJECT

public:
    frmPrintKeyPages(const Database& db, const AppState& state, Services services,
                     QWidget* parent = nullptr);

private:
    void print(const QStringList& keys);

    const Database& db_;
    const AppState& state_;
    Services services_;
};

} // namespace brassmark
