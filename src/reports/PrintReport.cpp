/*
 * Opens a report job on the program's printer, dated from the clock, and hands it to `write`; the
 * writer is destroyed when printReport returns, after `write` has finished.
 */
#include "reports/PrintReport.h"

namespace brassmark {

void printReport(ProgramPrinter& printer, const Clock& clock, const QString& documentName,
                 const std::function<void(ReportWriter&)>& write) {
    const std::unique_ptr<ReportWriter> writer =
        printer.openReport(documentName, reportDate(clock.today()));
    if (writer)
        write(*writer);
}

} // namespace brassmark
