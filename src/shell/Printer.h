#pragma once

#include <QImage>
#include <QString>

namespace brassmark {

// The program's printer: where window images (the pinning charts) go. One for the whole
// process; the application registers the real printer at start, tests a recorder.
class ProgramPrinter {
public:
    virtual ~ProgramPrinter();
    // Prints the image as one document; false when nothing was printed (no printer, cancelled,
    // or the printer could not be opened).
    virtual bool printImage(const QImage& image, const QString& documentName) = 0;
};

// The registered printer, or one that prints nothing and returns false.
ProgramPrinter& programPrinter();
// Registers the printer (not owned; it must outlive its use); nullptr removes it.
void setProgramPrinter(ProgramPrinter* printer);

} // namespace brassmark
