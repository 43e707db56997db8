#pragma once

#include "platform/PageSetup.h"
#include "platform/Printer.h"
#include "platform/Prompt.h"

#include <QPageLayout>
#include <memory>

class QPrinter;
class QWidget;

namespace brassmark {

// The program's printer on this desktop: the printer chosen in Printer Setup (kept in the
// user's settings, never in the database), else the system's default printer, with the paper
// and orientation chosen there; with no printer at all the printout goes to a PDF file the user
// names through the prompter.
class QtProgramPrinter final : public ProgramPrinter {
public:
    explicit QtProgramPrinter(Prompter& prompter) : prompter_(prompter) {}
    bool printImage(const QImage& image, const QString& documentName) override;
    // A report that takes longer than a moment to write shows its progress with Cancel while
    // it is written; it reaches the printer only once it is whole.
    bool printReport(const QString& documentName, const QString& today,
                     const std::function<void(ReportWriter&)>& write) override;

    // How long a report is written before its progress is shown, in milliseconds.
    static constexpr int kProgressAfterMs = 400;
    QString lastFile() const override { return lastFile_; }

private:
    Prompter& prompter_;
    QString lastFile_;
};

// The program's printer set up as Printer Setup left it; with no printer at all a PDF printer
// writing the file the user names, or null when the user names none.
std::unique_ptr<QPrinter> openProgramPrinter(Prompter& prompter, const QString& documentName);
// A printer of this machine with the remembered paper and orientation (Printer Setup's start).
void applyPrinterSetup(QPrinter& printer);
// Keeps the printer, paper and orientation of a printer set up by the user for later prints.
void rememberPrinterSetup(const QPrinter& printer);

// Printer Setup: the platform's print dialog in its setup mode for the program's printer
// (printer, paper, orientation). What the user accepts is remembered for every later printout;
// false when the user cancelled.
bool runPrinterSetup(QWidget* parent);

// Paints the image as one page of the printer: as large as the page allows without changing
// its proportions, across the middle of the page and from its top edge. False when the printer
// cannot be opened (a PDF file that cannot be written, a printer that went away).
bool paintImageOnPage(QPrinter& printer, const QImage& image);

} // namespace brassmark
