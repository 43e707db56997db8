#pragma once

#include "keysystem/PageTypes.h"
#include "reports/ReportWriter.h"

#include <QString>

namespace brassmark {

// What the main window shows of the page to print: nothing is read from the file.
struct PagePrintInput {
    const PageCells& cells;
    int page = 1;
    QString systemName;
    QString address;
    QString lockBrand;
    int pins = 6;
    QString title; // the application title
};

// The page print: two documents, the Page View (the page's cells laid out as on screen, level
// masters in colour) and the Pinning Chart of the page's change keys against its top master.
void printPage(ReportWriter& writer, const PagePrintInput& input);

// Cell item of both documents: the short label (first 8 characters), a blank, the cuts text.
QString pagePrintItem(const CellData& cell);

} // namespace brassmark
