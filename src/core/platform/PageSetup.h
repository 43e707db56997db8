#pragma once

#include <QMarginsF>
#include <QPageLayout>

namespace brassmark {

// The page setup every printout shares, whether it goes to a printer or to a PDF file: what
// Printer Setup remembered in the user's settings, and the margins of a PDF page.

// The settings keys of Printer Setup's choice: the printer's name, the paper (a page size key
// such as "A4", or "Custom" with its size in millimetres) and the orientation ("portrait" or
// "landscape").
inline constexpr const char* kPrinterNameSetting = "printer/name";
inline constexpr const char* kPrinterPaperSetting = "printer/paper";
inline constexpr const char* kPrinterPaperSizeSetting = "printer/paperMillimetres";
inline constexpr const char* kPrinterOrientationSetting = "printer/orientation";

// The margins of a PDF printout, in millimetres: a PDF page has no edge a printer cannot reach,
// so they are narrow and the widest report lines fit A4 as well as letter paper.
QMarginsF pdfMargins();

// The paper and orientation remembered, over `layout` (which keeps its margins).
QPageLayout rememberedPageLayout(QPageLayout layout);

} // namespace brassmark
