#pragma once

#include <QImage>
#include <QString>

namespace brassmark {

// The program's printer: where window images (the pinning charts) go. The running program
// passes the desktop printer in its services, tests a recorder.
class ProgramPrinter {
public:
    virtual ~ProgramPrinter();
    // Prints the image as one document; false when nothing was printed (no printer, cancelled,
    // or the printer could not be opened).
    virtual bool printImage(const QImage& image, const QString& documentName) = 0;
};

// A printer that prints nothing and says so.
class NoPrinter final : public ProgramPrinter {
public:
    bool printImage(const QImage&, const QString&) override { return false; }
};

} // namespace brassmark
