#pragma once

#include <QImage>
#include <QString>
#include <functional>

namespace brassmark {

class ReportWriter;

// The program's printer: where window images (the pinning charts) and reports go. The running
// program passes the desktop printer in its services, tests a recorder.
class ProgramPrinter {
public:
    virtual ~ProgramPrinter();
    // Prints the image as one document; false when nothing was printed (no printer, cancelled,
    // or the printer could not be opened).
    virtual bool printImage(const QImage& image, const QString& documentName) = 0;
    // Prints a report: `write` writes it, and one print job holds every document it wrote, in
    // order. `today` is what printDate writes (see reportDate). False when nothing was printed:
    // no printer and the user declined a PDF file, the printer could not be opened, or the
    // user cancelled the report while it was being written. A report is never printed in part:
    // when `write` throws or is cancelled, nothing reaches the printer.
    virtual bool printReport(const QString& documentName, const QString& today,
                             const std::function<void(ReportWriter&)>& write) = 0;
    // The file the last printout was written to (a PDF file, when the machine has no printer);
    // empty when it went to a printer.
    virtual QString lastFile() const { return {}; }
};

// A printer that prints nothing and says so.
class NoPrinter final : public ProgramPrinter {
public:
    bool printImage(const QImage&, const QString&) override { return false; }
    bool printReport(const QString&, const QString&,
                     const std::function<void(ReportWriter&)>&) override {
        return false;
    }
};

} // namespace brassmark
