#include "platform/forms/QtProgramPrinter.h"

#include "reports/ReportWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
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

} // namespace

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
    const QPrinterInfo target = configuredPrinter();
    if (!target.isNull()) {
        QPrinter printer(target, QPrinter::HighResolution);
        printer.setDocName(documentName);
        return paintImageOnPage(printer, image);
    }

    // No printer on this machine: the page is kept as a PDF file instead.
    QString path = prompter_.askSaveFileName(QStringLiteral("Save the Printout as PDF"),
                                             suggestedPdfPath(documentName),
                                             QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(documentName);
    printer.setCreator(QStringLiteral("Brassmark"));
    return paintImageOnPage(printer, image);
}

std::unique_ptr<ReportWriter> QtProgramPrinter::openReport(const QString&, const QString&) {
    return nullptr;
}

} // namespace brassmark
