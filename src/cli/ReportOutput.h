#pragma once

#include "reports/ReportWriter.h"

#include <QSaveFile>
#include <QString>
#include <QTextStream>
#include <memory>

namespace brassmark {
class PdfReportWriter;
}

namespace brassmark::cli {

// Where a report printed by a command goes: a text file (or standard output, "-") or a PDF file,
// readable by its owner only. Throws Refusal when the file may not be written (one already
// there, unless `replace`; never the database or its companions: outputFileRefusal) or cannot
// be opened.
class ReportOutput {
public:
    ReportOutput(const QString& textPath, const QString& pdfPath, const QString& today,
                 bool replace, const QString& databasePath);
    ~ReportOutput();
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    ReportWriter& writer();

    // Ends the job: the PDF file is completed, the text written. Throws Refusal when the file
    // cannot be written.
    void finish(QTextStream& out);

private:
    QString textPath_;
    QString pdfPath_;
    std::unique_ptr<TextReportWriter> text_;
    std::unique_ptr<QSaveFile> pdfFile_; // outlives the writer that writes into it
    std::unique_ptr<PdfReportWriter> painted_;
};

} // namespace brassmark::cli
