#include "platform/QtProgramPrinter.h"

#include "reports/PdfReportWriter.h"
#include "reports/PrinterReportWriter.h"
#include "store/Files.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace brassmark {

namespace {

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
    if (base.trimmed().isEmpty())
        base = QStringLiteral("Brassmark");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(base.trimmed() + QStringLiteral(".pdf"));
}

// The progress of a report being written, shown once it has taken longer than a moment: what
// is being prepared, a busy bar and Cancel (or Escape). A report asks whether it is cancelled
// between its pages; that is when the dialog is kept up to date and a Cancel is seen.
class ReportProgress {
public:
    explicit ReportProgress(const QString& documentName) : documentName_(documentName) {
        started_.start();
    }

    bool cancelled() {
        if (cancelled_)
            return true;
        if (!dialog_) {
            if (started_.elapsed() < QtProgramPrinter::kProgressAfterMs)
                return false;
            show();
        } else if (sinceEvents_.elapsed() < 25) {
            return false; // a report checks often; the dialog needs no more than this
        }
        QCoreApplication::processEvents();
        sinceEvents_.start();
        cancelled_ = dialog_->wasCanceled();
        return cancelled_;
    }

    // The report is whole and goes to the printer: that can no longer be cancelled.
    void printing() {
        if (!dialog_)
            return;
        dialog_->setCancelButton(nullptr);
        dialog_->setLabelText(QStringLiteral("Sending %1 to the printer...").arg(documentName_));
        QCoreApplication::processEvents();
    }

private:
    void show() {
        dialog_ = std::make_unique<QProgressDialog>(QApplication::activeWindow());
        dialog_->setObjectName(QStringLiteral("dlgReportProgress"));
        dialog_->setWindowTitle(documentName_);
        dialog_->setAccessibleName(documentName_);
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setLabelText(QStringLiteral("Preparing %1 for printing...").arg(documentName_));
        dialog_->setRange(0, 0); // how many pages a report has is known only once it is written
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        // Escape closes a dialog without telling the progress it was cancelled.
        QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(),
                         &QProgressDialog::cancel);
        dialog_->show();
        // The pointer says the program is working, but can still reach Cancel.
        if (QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
        sinceEvents_.start();
    }

    QString documentName_;
    QElapsedTimer started_;
    QElapsedTimer sinceEvents_;
    std::unique_ptr<QProgressDialog> dialog_;
    bool cancelled_ = false;
};

} // namespace

void applyPrinterSetup(QPrinter& printer) {
    const QPageLayout remembered = rememberedPageLayout(printer.pageLayout());
    printer.setPageSize(remembered.pageSize());
    printer.setPageOrientation(remembered.orientation());
}

void rememberPrinterSetup(const QPrinter& printer) {
    QSettings settings;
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
        settings.remove(QLatin1String(kPrinterPaperSizeSetting));
    }
    settings.setValue(QLatin1String(kPrinterOrientationSetting),
                      layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                                     : QStringLiteral("portrait"));
}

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
        if (QFileInfo(path).suffix().isEmpty()) {
            // The dialog asked about the name typed, not about the one the suffix makes.
            path += QStringLiteral(".pdf");
            if ((QFileInfo::exists(path) || QFileInfo(path).isSymLink()) &&
                prompter.ask(QStringLiteral("%1 already exists. Do you want to replace it?")
                                 .arg(QDir::toNativeSeparators(path)),
                             PromptButtons::YesNo, PromptIcon::Warning) != PromptAnswer::Yes)
                return nullptr;
        }
        // Whatever was confirmed, a printout never writes over a database.
        if (const QString refusal = outputFileRefusal(path, true, QString()); !refusal.isEmpty()) {
            prompter.ask(refusal, PromptButtons::Ok, PromptIcon::Warning);
            return nullptr;
        }
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        printer->setCreator(QStringLiteral("Brassmark"));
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
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgPrinterSetup"));
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    // Setup chooses the printer and its paper; what to print is each report's own business.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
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
    const QSizeF page(printer.width(), printer.height());
    const QSizeF fitted = image.deviceIndependentSize().scaled(page, Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF((page.width() - fitted.width()) / 2, 0), fitted), image);
    return painter.end();
}

bool QtProgramPrinter::printImage(const QImage& image, const QString& documentName) {
    lastFile_.clear();
    const std::unique_ptr<QPrinter> printer = openProgramPrinter(prompter_, documentName);
    if (!printer || !paintImageOnPage(*printer, image))
        return false;
    if (printer->outputFormat() == QPrinter::PdfFormat)
        lastFile_ = printer->outputFileName();
    return true;
}

bool QtProgramPrinter::printReport(const QString& documentName, const QString& today,
                                   const std::function<void(ReportWriter&)>& write) {
    lastFile_.clear();
    std::unique_ptr<QPrinter> printer = openProgramPrinter(prompter_, documentName);
    if (!printer)
        return false;
    // The report is written whole before anything is painted: a print job once started cannot
    // be taken back, and a Cancel or a failure half-way must leave no paper and no file.
    TextReportWriter prepared(today);
    ReportProgress progress(documentName);
    prepared.setCancelCheck([&progress] { return progress.cancelled(); });
    write(prepared);
    if (prepared.cancelled())
        return false;
    prepared.endDocument();
    progress.printing();

    if (printer->outputFormat() == QPrinter::PdfFormat) {
        // A PDF file is written by the program itself (far quicker than painting one for a
        // report of thousands of pages) and appears only once it is whole.
        const QString path = printer->outputFileName();
        QSaveFile file(path);
        // Readable by its owner only: a pinning chart holds the cuts of every key.
        bool opened = file.open(QIODevice::WriteOnly) && file.setPermissions(kPrivateFile);
        bool whole = opened;
        if (opened) {
            PdfReportWriter pdf(&file, printer->pageLayout(), today, documentName);
            pdf.writeRecorded(prepared);
            whole = pdf.finish() && file.commit();
        }
        if (!whole)
            prompter_.ask(QStringLiteral("The report could not be printed: %1 could not be %2.")
                              .arg(QDir::toNativeSeparators(path),
                                   opened ? QStringLiteral("written") : QStringLiteral("opened")),
                          PromptButtons::Ok, PromptIcon::Warning);
        if (whole)
            lastFile_ = path;
        return whole;
    }
    const QString target = printer->printerName();
    PrinterReportWriter paper(std::move(printer), today);
    if (!paper.isOpen()) {
        // Said, not swallowed: the user pressed Print and would otherwise wait for paper.
        prompter_.ask(
            QStringLiteral("The report could not be printed: %1 could not be opened.").arg(target),
            PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    paper.writeRecorded(prepared);
    return true;
}

} // namespace brassmark
