/*
 * Shows the pinning chart of one key in a white, printable window: a header with the system's
 * name, address, department and description, the key ID, and one column per chamber. Each column
 * has a top pin and a bottom pin with their sizes beneath, and an IC core chart adds driver and
 * control pin rows above them. showPinningChart checks the permission and the verdict of
 * decidePinning, reads the brand's pin sizes, computes the columns and then runs the standard or
 * core subclass modally. buildControls creates every row once with kMaxPins columns, and fill then
 * shows only the chambers in use. print grabs the window's own image with the buttons and status
 * line hidden.
 */
#include "pinning/PinningChartWindow.h"

#include "keysystem/LabelText.h"
#include "pinning/PinSizes.h"
#include "platform/BusyCursor.h"
#include "platform/Controls.h"
#include "platform/HelpWindow.h"
#include "platform/Logo.h"
#include "platform/Printer.h"
#include "platform/StatusLine.h"
#include "store/Errors.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>

namespace brassmark {

namespace {

constexpr int kHelpContext = helpcontext::pinningCharts;
constexpr int kLogoSize = 88;
// Room for a large digit and for a four-character size under it, with air between chambers.
constexpr int kColumnWidth = 58;
// Point sizes: the top and bottom pin digits and the key ID use 36, the smaller driver and control
// rows of a core chart use 27.75, and the sizes under the pins use 9.75.
constexpr double kDigitPoints = 36;
constexpr double kCorePinPoints = 27.75;
constexpr double kSizePoints = 9.75;

// The first family that is installed is used; the serif style hint covers a system that has none
// of them.
QFont serifFont(double points) {
    QFont font;
    font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                      QStringLiteral("DejaVu Serif")});
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(points);
    return font;
}

// Plain text, so that a system name or description is shown exactly as stored and never read as
// markup.
QLabel* label(const QString& name, QWidget* parent, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QPushButton* button(const QString& name, const QString& caption, const QString& accessible,
                    QWidget* parent) {
    auto* push = new QPushButton(caption, parent);
    push->setObjectName(name);
    push->setAccessibleName(accessible);
    // The print leaves the buttons out of the picture without moving the chart.
    QSizePolicy kept = push->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    push->setSizePolicy(kept);
    return push;
}

// A thin light grey line between the header, the chart and the buttons; WindowText is what colours
// a plain HLine frame.
QFrame* rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor(0xd0, 0xd0, 0xd0));
    line->setPalette(palette);
    return line;
}

// A letter stands for 10 and more, so the plain number is offered beside it; a chamber that no
// pin fits says so.
QString pinToolTip(int value) {
    // Examples: 12 gives "12" beside its letter, 5 gives no tip at all, and -1 gives "-1: no pin
    // fits this chamber".
    if (value < 0)
        return QStringLiteral("%1: no pin fits this chamber").arg(value);
    return value > 9 ? QString::number(value) : QString();
}

} // namespace

// buildControls must run before fill, which writes into the labels it creates; icCore decides
// which rows exist and cannot change afterwards.
PinningChartWindow::PinningChartWindow(bool icCore, const PinningChartContents& contents,
                                       AppState& state, Services services, QWidget* parent)
    : QDialog(parent), icCore_(icCore), state_(state), services_(services) {
    // Charts are printed from the window's own image: a white sheet with black pins.
    QPalette sheet = palette();
    sheet.setColor(QPalette::Window, Qt::white);
    sheet.setColor(QPalette::WindowText, Qt::black);
    setPalette(sheet);
    setAutoFillBackground(true);
    buildControls();
    fill(contents);
}

// Puts the caption in grid column 0 and one pin label in each of columns 1 to kMaxPins on gridRow.
// When sizeName is given it also puts a size label under each pin on gridRow + 1. With an empty
// sizeName the row's size slots stay empty, and fill checks for that. Object names count pins from
// 0, while the spoken captions count them from 1.
PinningChartWindow::PinRow PinningChartWindow::addRow(int gridRow, const QString& caption,
                                                      const QString& pinName,
                                                      const QString& sizeName, double pointSize) {
    QWidget* area = grid_->parentWidget();
    PinRow row;
    row.caption = label(pinName + QStringLiteral("Caption"), area, caption);
    QFont captionFont = row.caption->font();
    captionFont.setPointSizeF(11);
    captionFont.setBold(true);
    row.caption->setFont(captionFont);
    grid_->addWidget(row.caption, gridRow, 0, Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < kMaxPins; ++i) {
        QLabel* pin = label(QStringLiteral("%1(%2)").arg(pinName).arg(i), area);
        pin->setFont(serifFont(pointSize));
        pin->setAlignment(Qt::AlignCenter);
        setValueCaption(*pin, QStringLiteral("%1, pin %2").arg(caption).arg(i + 1));
        grid_->addWidget(pin, gridRow, i + 1);
        row.pins[size_t(i)] = pin;
        if (sizeName.isEmpty())
            continue;
        QLabel* size = label(QStringLiteral("%1(%2)").arg(sizeName).arg(i), area);
        QFont sizeFont = size->font();
        sizeFont.setPointSizeF(kSizePoints);
        sizeFont.setBold(true);
        size->setFont(sizeFont);
        size->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setValueCaption(*size, QStringLiteral("%1, size of pin %2").arg(caption).arg(i + 1));
        grid_->addWidget(size, gridRow + 1, i + 1);
        row.sizes[size_t(i)] = size;
    }
    return row;
}

void PinningChartWindow::buildControls() {
    auto* logo = label(QStringLiteral("imgLogo"), this);
    logo->setPixmap(brassmarkLogo(kLogoSize));
    logo->setAccessibleName(QStringLiteral("Brassmark"));
    logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The header in the system's highlight colour, as the main window shows the system.
    const QColor highlight = palette().color(QPalette::Highlight);
    lblSystem_ = label(QStringLiteral("lblSystem"), this);
    lblAddress_ = label(QStringLiteral("lblAddress"), this);
    lblDepartment_ = label(QStringLiteral("lblDepartment"), this);
    lblDescription_ = label(QStringLiteral("lblDescription"), this);
    // The header shows its values without captions; a screen reader hears what each one is,
    // with the captions the main window gives them.
    setValueCaption(*lblSystem_, QStringLiteral("System Name"));
    setValueCaption(*lblAddress_, QStringLiteral("Address"));
    setValueCaption(*lblDepartment_, QStringLiteral("Department"));
    setValueCaption(*lblDescription_, QStringLiteral("Description of Use"));
    for (QLabel* header : {lblSystem_, lblAddress_, lblDepartment_, lblDescription_}) {
        QPalette coloured = header->palette();
        coloured.setColor(QPalette::WindowText, highlight);
        header->setPalette(coloured);
        QFont font = header->font();
        font.setPointSizeF(11);
        header->setFont(font);
    }
    // The system name stands out above the other header lines, which the loop has set to 11
    // points.
    QFont systemFont = lblSystem_->font();
    systemFont.setPointSizeF(14);
    systemFont.setBold(true);
    lblSystem_->setFont(systemFont);
    lblDescription_->setWordWrap(true);
    lblDescription_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines high whatever the text, so a long description wraps inside the header without
    // changing its height; anything past the second line is cut off.
    lblDescription_->setFixedHeight(2 * lblDescription_->fontMetrics().lineSpacing());
    lblDescription_->setMinimumWidth(360);

    auto* headerText = new QVBoxLayout;
    headerText->setSpacing(2);
    headerText->addWidget(lblSystem_);
    headerText->addWidget(lblAddress_);
    headerText->addSpacing(4);
    headerText->addWidget(lblDepartment_);
    headerText->addWidget(lblDescription_);
    headerText->addStretch(1);
    auto* header = new QHBoxLayout;
    header->setSpacing(18);
    header->addWidget(logo, 0, Qt::AlignTop);
    header->addLayout(headerText, 1);

    auto* pinArea = new QWidget(this);
    pinArea->setObjectName(QStringLiteral("pinGrid"));
    // No spacing between cells: the chambers are spaced only by the column widths that fill sets.
    grid_ = new QGridLayout(pinArea);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(0);
    grid_->setVerticalSpacing(0);
    grid_->setColumnMinimumWidth(0, 130);

    auto* keyCaption = label(QStringLiteral("lblKeyIDCaption"), pinArea, QStringLiteral("Key ID"));
    QFont captionFont = keyCaption->font();
    captionFont.setPointSizeF(11);
    captionFont.setBold(true);
    keyCaption->setFont(captionFont);
    lblKeyID_ = label(QStringLiteral("lblKeyID"), pinArea);
    lblKeyID_->setFont(serifFont(kDigitPoints));
    lblKeyID_->setAlignment(Qt::AlignCenter);
    setValueCaption(*lblKeyID_, keyCaption->text());
    grid_->addWidget(keyCaption, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // The key ID stands centred over the chambers; one longer than they are wide takes room in
    // the last column, which holds nothing else, rather than pushing the chambers apart.
    grid_->addWidget(lblKeyID_, 0, 1, 1, kMaxPins + 1);
    grid_->setColumnStretch(kMaxPins + 1, 1);
    // Row 1 is an empty gap between the key ID and the first pin row.
    grid_->setRowMinimumHeight(1, 14);

    // Grid rows for a core chart: driver 2, control 3, gap 4, top 5 with sizes on 6, gap 7, bottom
    // 8 with sizes on 9. For a standard chart: top 2 with sizes on 3, gap 4, bottom 5 with sizes
    // on 6.
    int row = 2;
    if (icCore_) {
        driverRow_ = addRow(row++, QStringLiteral("Driver Pins"), QStringLiteral("lblDrivePins"),
                            {}, kCorePinPoints);
        controlRow_ = addRow(row++, QStringLiteral("Control Pins"),
                             QStringLiteral("lblControlPins"), {}, kCorePinPoints);
        grid_->setRowMinimumHeight(row++, 10);
    }
    topRow_ = addRow(row, QStringLiteral("Top Pins"), QStringLiteral("lblTopPins"),
                     QStringLiteral("lblTop"), kDigitPoints);
    // Steps past the row that holds the top pin sizes.
    row += 2;
    grid_->setRowMinimumHeight(row++, 10);
    bottomRow_ = addRow(row, QStringLiteral("Bottom Pins"), QStringLiteral("lblBottomPins"),
                        QStringLiteral("lblBot"), kDigitPoints);

    cmdHelp_ =
        button(QStringLiteral("cmdHelp"), QStringLiteral("&Help"), QStringLiteral("Help"), this);
    cmdPrint_ =
        button(QStringLiteral("cmdPrint"), QStringLiteral("&Print"), QStringLiteral("Print"), this);
    cmdOK_ = button(QStringLiteral("cmdOK"), QStringLiteral("&OK"), QStringLiteral("OK"), this);
    cmdOK_->setDefault(true);
    // Like the buttons, the status line keeps its room when hidden for a print.
    status_ = new StatusLine(this);
    QSizePolicy kept = status_->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    status_->setSizePolicy(kept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(cmdHelp_);
    buttons->addWidget(cmdPrint_);
    buttons->addWidget(cmdOK_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(rule(this));
    layout->addWidget(pinArea, 0, Qt::AlignLeft);
    layout->addWidget(rule(this));
    layout->addLayout(buttons);
    // The window always takes the size its layout asks for, so the column widths fill sets decide
    // its width.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdHelp_, &QPushButton::clicked, this,
            [this] { services_.help.showContext(kHelpContext); });
    connect(cmdPrint_, &QPushButton::clicked, this, &PinningChartWindow::print);
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);
}

// Uses the first min(columns, kMaxPins) columns. With five columns, grid columns 1 to 5 get 58
// pixels, the others get 0, and their labels are emptied and hidden.
void PinningChartWindow::fill(const PinningChartContents& contents) {
    lblSystem_->setText(contents.systemName.trimmed());
    lblAddress_->setText(contents.address.trimmed());
    lblDepartment_->setText(contents.department.trimmed());
    lblDescription_->setText(contents.description.trimmed());
    lblKeyID_->setText(contents.keyId.trimmed());

    const int shown = std::min(int(contents.columns.size()), kMaxPins);
    for (int i = 0; i < kMaxPins; ++i) {
        const bool used = i < shown;
        grid_->setColumnMinimumWidth(i + 1, used ? kColumnWidth : 0);
        // An unused chamber gets a default column only so the lambda has values to pass; none of
        // them is shown.
        const PinColumn column = used ? contents.columns[size_t(i)] : PinColumn{};
        const auto show = [&](const PinRow& row, int value, const QString& size) {
            // A row that was never built, such as the driver and control rows of a standard chart,
            // has no caption and is skipped.
            if (!row.caption)
                return;
            QLabel* pin = row.pins[size_t(i)];
            pin->setText(used ? QString(pinCharacter(value)) : QString());
            pin->setToolTip(used ? pinToolTip(value) : QString());
            pin->setVisible(used);
            if (QLabel* sizeLabel = row.sizes[size_t(i)]) {
                sizeLabel->setText(used ? size : QString());
                sizeLabel->setVisible(used);
            }
        };
        // Driver and control pins have no size line under them.
        show(driverRow_, column.driver, {});
        show(controlRow_, column.control, {});
        show(topRow_, column.top, column.topSize);
        show(bottomRow_, column.bottom, column.bottomSize);
    }
}

void PinningChartWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        place();
}

// Centred across the screen, with its top an eighth of the free height down: the chart sits
// high, where the eye starts.
void PinningChartWindow::place() {
    // A window that is not yet on any screen is left where it is.
    const QScreen* shownOn = screen();
    if (!shownOn)
        return;
    // Lays the window out first, so that its frame size is the one it will be shown at.
    adjustSize();
    const QRect free = shownOn->availableGeometry();
    const QSize size = frameGeometry().size();
    // Example: on free space of 1920 by 1040 at 0,0, a window of 800 by 600 goes to x 560 and y
    // 55, since (1040 - 600) / 8 is 55.
    move(free.left() + (free.width() - size.width()) / 2,
         free.top() + (free.height() - size.height()) / 8);
}

// The chart is printed as the window shows it, without its buttons. They come back before the
// printer is asked, so that a printer that asks for a file name does not leave a window without
// buttons behind its question. A print that fails or is cancelled says nothing, as reports do.
void PinningChartWindow::print() {
    // Without the report permission the button does nothing and says nothing.
    if (!state_.permissions.runReports)
        return;
    BusyCursor busy;
    const std::array<QPushButton*, 3> buttons{cmdHelp_, cmdPrint_, cmdOK_};
    for (QPushButton* b : buttons)
        b->hide();
    status_->hide();
    // The hidden widgets keep their room, so the image has the same layout as the window on
    // screen.
    const QImage image = grab().toImage();
    for (QPushButton* b : buttons)
        b->show();
    status_->show();
    const QString key = lblKeyID_->text();
    // For example "Brassmark - Pinning Pattern - A1"; with no key ID it is the bare window title.
    const QString document =
        key.isEmpty() ? windowTitle() : windowTitle() + QStringLiteral(" - ") + key;
    // The status line reports a print only when printImage says it went to the printer.
    if (services_.printer.printImage(image, document))
        status_->showPrinted(services_.printer, document);
}

StandardPinningChartWindow::StandardPinningChartWindow(const PinningChartContents& contents,
                                                       AppState& state, Services services,
                                                       QWidget* parent)
    : PinningChartWindow(false, contents, state, services, parent) {
    setObjectName(QStringLiteral("frmPinningChart"));
    setHelpContext(*this, helpcontext::pinningCharts);
    setWindowTitle(caption());
}

// Also serves as the window title set in the constructor.
QString StandardPinningChartWindow::caption() {
    return QStringLiteral("Brassmark - Pinning Pattern");
}

CorePinningChartWindow::CorePinningChartWindow(const PinningChartContents& contents,
                                               AppState& state, Services services, QWidget* parent)
    : PinningChartWindow(true, contents, state, services, parent) {
    setObjectName(QStringLiteral("frmPinningChartIC"));
    setWindowTitle(caption());
}

QString CorePinningChartWindow::caption() {
    return QStringLiteral("Brassmark - Pinning Pattern (IC Core)");
}

// Returns true only when a chart was shown. Every refusal, cancellation, failed read, or column
// count that is empty or over kMaxPins returns false.
bool showPinningChart(QWidget* owner, const Database& db, AppState& state, Services services,
                      const OpenSystemHeader& system, const PinningRequest& request) {
    if (!state.permissions.readPrintPinning)
        return false;
    const int pins = system.pins;
    const bool icCore = system.type == SystemType::IcCore;
    // The verdict depends on the cuts, whether the key has a label, the master key, the system
    // type, its special cuts and its pin count.
    const PinningDecision decision =
        decidePinning({request.cellCuts, hasLabel(request.keyId), system.masterKey, system.type,
                       system.specialCuts, pins});
    switch (decision.verdict) {
    // A refusal may come without a message, and then it is silent.
    case PinningVerdict::Refuse:
        if (!decision.message.isEmpty())
            services.prompter.ask(decision.message);
        return false;
    // The chart goes ahead only when the user answers OK to the warning.
    case PinningVerdict::Warn:
        if (services.prompter.ask(decision.message, PromptButtons::OkCancel, PromptIcon::Warning) !=
            PromptAnswer::Ok)
            return false;
        break;
    case PinningVerdict::Chart: break;
    }

    PinningChartContents contents{system.name,         system.address, request.department,
                                  request.description, request.keyId,  {}};
    // The error is kept outside the block, so that the busy cursor is gone before the message box
    // appears.
    std::optional<QString> failure;
    {
        BusyCursor busy;
        try {
            // Read now, so that the chart shows the sizes stored at this moment.
            const std::optional<QStringList> sizes = GetPinSizes(db, system.lockBrand);
            // Special cuts count only for IC core systems; a standard system passes an empty
            // string.
            contents.columns = computePinning(request.cellCuts, system.masterKey,
                                              icCore ? system.specialCuts : QString(), pins, sizes);
        } catch (const Error& error) {
            failure = error.message();
        }
    }
    if (failure) {
        services.prompter.ask(*failure, PromptButtons::Ok, PromptIcon::Critical);
        return false;
    }
    // A chart with no chambers, or with more than the window has columns for, is not shown.
    if (contents.columns.empty() || contents.columns.size() > size_t(kMaxPins))
        return false;

    // The window has no parent; the unique_ptr owns it and deletes it when this function returns.
    std::unique_ptr<PinningChartWindow> chart;
    if (icCore)
        chart = std::make_unique<CorePinningChartWindow>(contents, state, services);
    else
        chart = std::make_unique<StandardPinningChartWindow>(contents, state, services);
    // The owner is out of sight while the modal chart runs and comes back once it closes.
    if (owner)
        owner->hide();
    chart->exec();
    if (owner)
        owner->show();
    return true;
}

} // namespace brassmark
