#pragma once

#include <QImage>
#include <QString>
#include <memory>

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
    // Starts a report: one print job that holds every document the report writes, in order,
    // and is sent when the writer is destroyed. `today` is what printDate writes (see
    // reportDate). Null when nothing can be printed (no printer and the user declined a PDF
    // file, or the printer could not be opened); the report then prints nothing.
    virtual std::unique_ptr<ReportWriter> openReport(const QString& documentName,
                                                     const QString& today) = 0;
};

// A printer that prints nothing and says so.
class NoPrinter final : public ProgramPrinter {
public:
    bool printImage(const QImage&, const QString&) override { return false; }
    std::unique_ptr<ReportWriter> openReport(const QString&, const QString&) override;
};

} // namespace brassmark
