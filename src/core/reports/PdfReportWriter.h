#pragma once

#include "reports/ReportWriter.h"

#include <QPageLayout>
#include <memory>

class QIODevice;

namespace brassmark {

// Writes a report as a PDF file of its own making, laid out as PrinterReportWriter lays it out
// on a printer of 1200 dots per inch: the same faces, cells, lines and pages. A painter on a
// PDF device writes every glyph as its own positioned piece of text; here a run of text is one
// piece, the faces are embedded once (only the glyphs used), and each page is compressed
// whole, which makes a report of thousands of pages a matter of a second or two.
//
// Letters the report's face lacks come from the face the system falls back on, each in a cell
// of its own, as on paper; that face is embedded too (drawn as outlines when it cannot be).
// The text can be searched and copied: every glyph says what it stands for.
class PdfReportWriter final : public ReportWriter {
public:
    // Starts a PDF on the device, which must be open for writing; its pages have the layout's
    // paper, text within its margins. `title` names the document in the file's properties.
    PdfReportWriter(QIODevice* out, const QPageLayout& layout, QString today, QString title = {});
    // Finishes the file if finish() was not called.
    ~PdfReportWriter() override;

    // Ends the file: the pages written so far become a whole PDF (an empty report one blank
    // page). False when the device did not take every byte (a full disk, say): the file is
    // then not whole. What is written after it is lost.
    bool finish();

protected:
    void writeLine(const std::vector<ReportRun>& runs, const ReportFont& lineFont) override;
    void writeLogo() override;
    void finishDocument() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace brassmark
