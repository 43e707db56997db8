#pragma once

#include "platform/Clock.h"
#include "platform/Printer.h"
#include "reports/ReportWriter.h"

#include <QString>
#include <functional>

namespace brassmark {

// Prints one report on the program's printer, dated today: `write` writes it, and it is sent
// once whole. False when nothing was printed (see ProgramPrinter::printReport).
bool printReport(ProgramPrinter& printer, const Clock& clock, const QString& documentName,
                 const std::function<void(ReportWriter&)>& write);

} // namespace brassmark
