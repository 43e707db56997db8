#pragma once

#include "platform/Printer.h"
#include "platform/Prompt.h"

class QPrinter;

namespace brassmark {

// The program's printer on this desktop: the printer named in the settings value
// "printer/name" (kept by Printer Setup), else the system's default printer; with no printer at
// all the image goes to a PDF file the user names through the prompter.
class QtProgramPrinter final : public ProgramPrinter {
public:
    explicit QtProgramPrinter(Prompter& prompter) : prompter_(prompter) {}
    bool printImage(const QImage& image, const QString& documentName) override;
    std::unique_ptr<ReportWriter> openReport(const QString& documentName,
                                             const QString& today) override;

private:
    Prompter& prompter_;
};

// The settings key of the chosen printer's name.
inline constexpr const char* kPrinterNameSetting = "printer/name";

// Paints the image as one page of the printer: as large as the page allows without changing
// its proportions, across the middle of the page and from its top edge. False when the printer
// cannot be opened (a PDF file that cannot be written, a printer that went away).
bool paintImageOnPage(QPrinter& printer, const QImage& image);

} // namespace brassmark
