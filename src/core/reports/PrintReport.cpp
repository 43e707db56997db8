/*
 * Dates the report with today's clock date, formatted by reportDate, and hands it to the program
 * printer.
 */
#include "reports/PrintReport.h"

namespace brassmark {

bool printReport(ProgramPrinter& printer, const Clock& clock, const QString& documentName,
                 const std::function<void(ReportWriter&)>& write) {
    return printer.printReport(documentName, reportDate(clock.today()), write);
}

} // namespace brassmark
