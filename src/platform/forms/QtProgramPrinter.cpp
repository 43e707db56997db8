/*
 * Chooses the printer, remembers the paper set up for it and opens print jobs. Printer name, paper
 * and orientation are kept in QSettings. runPrinterSetup writes them through rememberPrinterSetup
 * once its dialog is accepted, and applyPrinterSetup reads them back onto every printer that
 * openProgramPrinter creates. With no printer installed, openProgramPrinter asks for a PDF file
 * name instead, and gives null when the user declines. printImage and openReport both go through
 * openProgramPrinter: the first paints one page image, and the second wraps the printer in a
 * PrinterReportWriter.
 */
#include "platform/forms/QtProgramPrinter.h"

#include "reports/forms/PrinterReportWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace brassmark {

namespace {

// The name saved by Printer Setup wins while that printer still exists. A null result from here
// means the machine has no printer at all.
QPrinterInfo configuredPrinter() {
    const QString name = QSettings().value(QLatin1String(kPrinterNameSetting)).toString();
    if (!name.isEmpty()) {
        const QPrinterInfo chosen = QPrinterInfo::printerInfo(name);
        if (!chosen.isNull())
            return chosen;
    }
    // A printer chosen once and removed since falls back to the system's choice.
    return QPrinterInfo::defaultPrinter();
}

// A file name made of the document name, without the characters file systems refuse.
QString suggestedPdfPath(const QString& documentName) {
    static const QRegularExpression refused(QStringLiteral("[/\\\\:*?\"<>|]"));
    QString base = documentName;
    base.replace(refused, QStringLiteral("_"));
    // An empty name, or one made only of blanks, gives "Brassmark.pdf".
    if (base.trimmed().isEmpty())
        base = QStringLiteral("Brassmark");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a usable Documents folder the file is suggested in the home folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(base.trimmed() + QStringLiteral(".pdf"));
}

} // namespace

// Margins in millimetres, given as left, top, right, bottom: 3 mm at the sides and 6.35 mm (a
// quarter inch) at top and bottom. They are set only on PDF output.
QMarginsF pdfMargins() {
    // The widest report lines (87 characters of 11 points) fill the printable width of letter
    // paper; narrow side margins let them fit on A4 too.
    return QMarginsF(3, 6.35, 3, 6.35);
}

// Lays the saved paper and orientation over the given layout. Anything that was not saved, or is
// not recognised, keeps the layout's own value.
QPageLayout rememberedPageLayout(QPageLayout layout) {
    const QSettings settings;
    const QString paper = settings.value(QLatin1String(kPrinterPaperSetting)).toString();
    // Custom paper is stored by its size in millimetres. An invalid or empty saved size leaves the
    // paper unchanged.
    if (paper == QLatin1String("Custom")) {
        const QSizeF size = settings.value(QLatin1String(kPrinterPaperSizeSetting)).toSizeF();
        if (size.isValid() && !size.isEmpty())
            layout.setPageSize(QPageSize(size, QPageSize::Millimeter));
    } else if (!paper.isEmpty()) {
        // Looks up the standard size whose key matches the string rememberPrinterSetup wrote.
        // Custom is skipped because its key carries no size. An unknown key leaves the paper as it
        // was.
        for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
            if (id != int(QPageSize::Custom) &&
                QPageSize::key(QPageSize::PageSizeId(id)) == paper) {
                layout.setPageSize(QPageSize(QPageSize::PageSizeId(id)));
                break;
            }
        }
    }
    const QString orientation =
        settings.value(QLatin1String(kPrinterOrientationSetting)).toString();
    // Any other stored orientation, or none, keeps the layout's orientation.
    if (orientation == QLatin1String("landscape"))
        layout.setOrientation(QPageLayout::Landscape);
    else if (orientation == QLatin1String("portrait"))
        layout.setOrientation(QPageLayout::Portrait);
    return layout;
}

// Only page size and orientation are taken over. The printer's margins stay as they were set,
// which keeps the PDF margins for file output.
void applyPrinterSetup(QPrinter& printer) {
    const QPageLayout remembered = rememberedPageLayout(printer.pageLayout());
    printer.setPageSize(remembered.pageSize());
    printer.setPageOrientation(remembered.orientation());
}

void rememberPrinterSetup(const QPrinter& printer) {
    QSettings settings;
    // The name is stored only for a real printer with a name. Output to a file keeps the earlier
    // choice.
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
        settings.setValue(QLatin1String(kPrinterNameSetting), printer.printerName());
    const QPageLayout layout = printer.pageLayout();
    const QPageSize paper = layout.pageSize();
    if (paper.id() == QPageSize::Custom) {
        settings.setValue(QLatin1String(kPrinterPaperSetting), QStringLiteral("Custom"));
        settings.setValue(QLatin1String(kPrinterPaperSizeSetting),
                          paper.size(QPageSize::Millimeter));
    } else {
        settings.setValue(QLatin1String(kPrinterPaperSetting), QPageSize::key(paper.id()));
        // Choosing a standard paper drops any custom size stored before.
        settings.remove(QLatin1String(kPrinterPaperSizeSetting));
    }
    settings.setValue(QLatin1String(kPrinterOrientationSetting),
                      layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                                     : QStringLiteral("portrait"));
}

// Gives null only when no printer exists and the user cancels the PDF file dialog.
std::unique_ptr<QPrinter> openProgramPrinter(Prompter& prompter, const QString& documentName) {
    const QPrinterInfo target = configuredPrinter();
    std::unique_ptr<QPrinter> printer;
    if (!target.isNull()) {
        printer = std::make_unique<QPrinter>(target, QPrinter::HighResolution);
    } else {
        // No printer on this machine: the printout is kept as a PDF file instead.
        QString path = prompter.askSaveFileName(QStringLiteral("Save the Printout as PDF"),
                                                suggestedPdfPath(documentName),
                                                QStringLiteral("PDF files (*.pdf)"));
        if (path.isEmpty())
            return nullptr;
        // A name typed without an extension gets ".pdf". A name with another extension is kept as
        // typed.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        printer->setCreator(QStringLiteral("Brassmark"));
        // The margins are set before applyPrinterSetup, which changes only size and orientation,
        // so they survive it.
        printer->setPageMargins(pdfMargins(), QPageLayout::Millimeter);
    }
    printer->setDocName(documentName);
    applyPrinterSetup(*printer);
    return printer;
}

bool runPrinterSetup(QWidget* parent) {
    const QPrinterInfo target = configuredPrinter();
    QPrinter printer(target, QPrinter::HighResolution);
    applyPrinterSetup(printer);
    // The dialog edits `printer` itself, so the choices accepted are read back from that object.
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgPrinterSetup"));
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    // Setup chooses the printer and its paper; what to print is each report's own business.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    // Cancelling leaves the saved setup untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    rememberPrinterSetup(printer);
    return true;
}

bool paintImageOnPage(QPrinter& printer, const QImage& image) {
    if (image.isNull())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The page is measured in device pixels, and the image's device-independent size is scaled up
    // or down to fit it. For example, a 300×600 image on a 4800×6000 page becomes 3000×6000 and is
    // drawn at x = 900; a 400×300 image becomes 4800×3600 at x = 0.
    const QSizeF page(printer.width(), printer.height());
    const QSizeF fitted = image.deviceIndependentSize().scaled(page, Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF((page.width() - fitted.width()) / 2, 0), fitted), image);
    // The result of end() tells whether the page was actually finished.
    return painter.end();
}

bool QtProgramPrinter::printImage(const QImage& image, const QString& documentName) {
    const std::unique_ptr<QPrinter> printer = openProgramPrinter(prompter_, documentName);
    // False both when no printer was opened and when painting failed.
    return printer && paintImageOnPage(*printer, image);
}

std::unique_ptr<ReportWriter> QtProgramPrinter::openReport(const QString& documentName,
                                                           const QString& today) {
    std::unique_ptr<QPrinter> printer = openProgramPrinter(prompter_, documentName);
    if (!printer)
        return nullptr;
    // The name used in the warning below: the PDF path with native separators, or the printer's
    // name.
    const QString target = printer->outputFormat() == QPrinter::PdfFormat
                               ? QDir::toNativeSeparators(printer->outputFileName())
                               : printer->printerName();
    // The writer takes ownership of the printer.
    auto writer = std::make_unique<PrinterReportWriter>(std::move(printer), today);
    if (!writer->isOpen()) {
        // Said, not swallowed: the user pressed Print and would otherwise wait for paper.
        prompter_.ask(
            QStringLiteral("The report could not be printed: %1 could not be opened.").arg(target),
            PromptButtons::Ok, PromptIcon::Warning);
        // Null after the warning, so the caller prints nothing further.
        return nullptr;
    }
    return writer;
}

} // namespace brassmark
