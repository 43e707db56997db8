/*
 * Reads Printer Setup's remembered paper and orientation from the user's settings and lays them
 * over a given page layout; the PDF margins are a fixed value.
 */
#include "platform/PageSetup.h"

#include <QSettings>
#include <QSizeF>

namespace brassmark {

QMarginsF pdfMargins() {
    // The widest report lines (87 characters of 11 points) fill the printable width of letter
    // paper; narrow side margins let them fit on A4 too.
    return QMarginsF(3, 6.35, 3, 6.35);
}

QPageLayout rememberedPageLayout(QPageLayout layout) {
    const QSettings settings;
    const QString paper = settings.value(QLatin1String(kPrinterPaperSetting)).toString();
    // A custom size is taken only when a positive size was stored; otherwise the layout keeps the
    // paper it came with.
    if (paper == QLatin1String("Custom")) {
        const QSizeF size = settings.value(QLatin1String(kPrinterPaperSizeSetting)).toSizeF();
        if (size.isValid() && !size.isEmpty())
            layout.setPageSize(QPageSize(size, QPageSize::Millimeter));
    } else if (!paper.isEmpty()) {
        // Finds the page size whose key equals the stored text; an unknown text leaves the paper
        // as it was.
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
    // Any other stored text, or none, leaves the orientation unchanged.
    if (orientation == QLatin1String("landscape"))
        layout.setOrientation(QPageLayout::Landscape);
    else if (orientation == QLatin1String("portrait"))
        layout.setOrientation(QPageLayout::Portrait);
    return layout;
}

} // namespace brassmark
