#pragma once

#include "platform/Clock.h"
#include "platform/Printer.h"
#include "reports/ReportWriter.h"

#include <QString>
#include <functional>

namespace brassmark {

// Prints one report on the program's printer: opens a report job dated today and lets `write`
// fill it; the job is sent when it is done. Prints nothing when the printer gives no job (no
// printer, or the user declined a PDF file).
void printReport(ProgramPrinter& printer, const Clock& clock, const QString& documentName,
                 const std::function<void(ReportWriter&)>& write);

} // namespace brassmark
