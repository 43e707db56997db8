#pragma once

#include "shell/Printer.h"

class QPrinter;

namespace brassmark {

// The program's printer on this desktop: the printer named in the settings value
// "printer/name" (kept by Printer Setup), else the system's default printer; with no printer at
// all the image goes to a PDF file the user names.
class QtProgramPrinter final : public ProgramPrinter {
public:
    bool printImage(const QImage& image, const QString& documentName) override;
};

// The settings key of the chosen printer's name.
inline constexpr const char* kPrinterNameSetting = "printer/name";

// Paints the image as one page of the printer: as large as the page allows without changing
// its proportions, across the middle of the page and from its top edge. False when the printer
// cannot be opened (a PDF file that cannot be written, a printer that went away).
bool paintImageOnPage(QPrinter& printer, const QImage& image);

// Registers the desktop printer as the program's printer, for the rest of the run.
void installProgramPrinter();

} // namespace brassmark
