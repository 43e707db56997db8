#include "pinning/PinSizesDialog.h"

#include "platform/Controls.h"
#include "platform/HelpWindow.h"
#include "platform/WindowPlacement.h"
#include "store/Errors.h"
#include "users/Rights.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace brassmark {

namespace {

constexpr int kHelpContext = helpcontext::pinSizes;

QString pinNumber(int index) { return QString::number(index % 10); }

QLabel* heading(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The focus leaves a box when the user moves it, not when the window loses the activation or
// a list drops down.
bool leftByUser(const QEvent* event) {
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

PinSizesDialog::PinSizesDialog(const Database& db, AppState& state, Prompter& prompter,
                               HelpViewer& help, QWidget* parent)
    : QDialog(parent), db_(db), state_(state), prompter_(prompter), help_(help) {
    setObjectName(QStringLiteral("frmManufacturer"));
    setHelpContext(*this, helpcontext::pinSizes);
    setWindowTitle(QStringLiteral("Pin Sizes"));
    buildControls();
    fillWindow();
}

void PinSizesDialog::setAddedBrand(const QString& brand) { addedBrands_ << brand; }

void PinSizesDialog::done(int result) {
    if (result == QDialog::Rejected) {
        // Closed without Save (Escape or the close box): a brand added for this visit and
        // still without sizes was a name typed by mistake.
        try {
            for (const QString& brand : std::as_const(addedBrands_))
                deleteBlankBrand(db_, brand);
        } catch (const Error& error) {
            tell(error.message(), PromptIcon::Critical);
        }
    }
    addedBrands_.clear();
    QDialog::done(result);
}

QString PinSizesDialog::emptyBrandMessage() {
    return QStringLiteral("Please enter the name of the lock manufacturer.");
}

QString PinSizesDialog::sizesChangedElsewhereMessage(const QString& brand, const QStringList& now) {
    // The sizes as the boxes show them, blank ones named; top pin 0 is never shown.
    const auto column = [&now](int from, int to) {
        QStringList sizes;
        for (int index = from; index <= to; ++index) {
            const QString size = now.value(index).trimmed();
            sizes << (size.isEmpty() ? QStringLiteral("blank") : size);
        }
        return sizes.join(QStringLiteral(", "));
    };
    return QStringLiteral("Another program has changed the pin sizes of %1 since they were shown "
                          "here: they now read bottom pins 0 to 9: %2; top pins 1 to 9: %3. "
                          "Nothing was stored; save again to replace them with what you typed.")
        .arg(brand, column(0, 9), column(11, 19));
}

QString PinSizesDialog::brandDeletedElsewhereMessage(const QString& brand) {
    return QStringLiteral("Another program has deleted %1 since its pin sizes were shown here. "
                          "Nothing was stored; save again to add it anew with what you typed.")
        .arg(brand);
}

QLineEdit* PinSizesDialog::sizeBox(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->setMaxLength(kPinSizeBoxLength);
    box->setAlignment(Qt::AlignCenter);
    // Room for the four characters a size may have, and a little air.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0.0000")) + 24);
    box->installEventFilter(this);
    return box;
}

void PinSizesDialog::buildControls() {
    auto* Label1 = new QLabel(QStringLiteral("Pin Details for"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmbLockBrand_ = newTypedComboBox("cmbLockBrand", this);
    cmbLockBrand_->setAccessibleName(Label1->text());
    cmbLockBrand_->setMinimumContentsLength(18);
    cmbLockBrand_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbLockBrand_->installEventFilter(this);
    Label1->setBuddy(cmbLockBrand_);
    QFont brandFont = Label1->font();
    brandFont.setBold(true);
    Label1->setFont(brandFont);

    auto* Label5 = new QLabel(
        QStringLiteral("Enter the pin size for each pin. ie  .145 (Tab to Advance)"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setTextFormat(Qt::PlainText); // keeps the two blanks after "ie"

    // Two columns of ten rows, each in its own panel with the pin numbers beside the boxes.
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    for (int side = 0; side < 2; ++side) {
        auto* panel = new QFrame(this);
        panel->setFrameShape(QFrame::StyledPanel);
        auto* grid = new QGridLayout(panel);
        grid->setContentsMargins(16, 10, 16, 12);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(4);
        const bool bottom = side == 0;
        const QString caption = bottom ? QStringLiteral("Bottom Pin") : QStringLiteral("Top Pin");
        grid->addWidget(
            heading(bottom ? QStringLiteral("Label2") : QStringLiteral("Label3"), caption, panel),
            0, 1, 1, 2, Qt::AlignHCenter);
        for (int pin = 0; pin <= 9; ++pin) {
            const int index = side * 10 + pin;
            auto* number = new QLabel(pinNumber(index), panel);
            number->setObjectName(QStringLiteral("Label4(%1)").arg(index));
            number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            number->setMinimumWidth(number->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 2);
            QLineEdit* box =
                sizeBox(QStringLiteral("%1(%2)")
                            .arg(bottom ? QLatin1String("txtBottom") : QLatin1String("txtTop"))
                            .arg(pin),
                        QStringLiteral("%1 %2").arg(caption).arg(pin), panel);
            number->setBuddy(box);
            sizeBoxes_[size_t(index)] = box;
            grid->addWidget(number, pin + 1, 1);
            grid->addWidget(box, pin + 1, 2);
            // Top pin 0 is stored but never shown or edited; its row keeps its place so that
            // the top pins sit level with the bottom pins of the same number.
            if (index == 10) {
                number->setVisible(false);
                box->setVisible(false);
                QSizePolicy kept = box->sizePolicy();
                kept.setRetainSizeWhenHidden(true);
                box->setSizePolicy(kept);
            }
        }
        // The numbered boxes stay together in the middle of the panel.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(3, 1);
        columns->addWidget(panel);
    }

    Command1_ = newButton("Command1", QStringLiteral("&Delete"), QStringLiteral("Delete"), this);
    cmdHelp_ = newButton("cmdHelp", QStringLiteral("&Help"), QStringLiteral("Help"), this);
    cmdRecord_ = newButton("cmdRecord", QStringLiteral("&Save"), QStringLiteral("Save"), this);

    auto* brandRow = new QHBoxLayout;
    brandRow->addWidget(Label1);
    brandRow->addWidget(cmbLockBrand_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1_);
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp_);
    buttons->addWidget(cmdRecord_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(10);
    layout->addLayout(brandRow);
    layout->addWidget(Label5);
    layout->addLayout(columns);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab goes down the bottom column, then down the top column, then to the buttons.
    QWidget* previous = cmbLockBrand_;
    for (int index = 0; index < kPinSizeCount; ++index) {
        if (index == 10)
            continue;
        setTabOrder(previous, sizeBoxes_[size_t(index)]);
        previous = sizeBoxes_[size_t(index)];
    }
    // Save comes first after the sizes; Delete, which removes a whole brand, last.
    for (QWidget* next : {static_cast<QWidget*>(cmdRecord_), static_cast<QWidget*>(cmdHelp_),
                          static_cast<QWidget*>(Command1_)}) {
        setTabOrder(previous, next);
        previous = next;
    }

    connect(cmbLockBrand_, &QComboBox::activated, this, &PinSizesDialog::brandChosen);
    for (int index = 0; index < kPinSizeCount; ++index)
        connect(sizeBoxes_[size_t(index)], &QLineEdit::textEdited, this,
                [this, index] { sizeEdited(index); });
    connect(Command1_, &QPushButton::clicked, this, [this] {
        useButton(Command1_);
        deleteBrandShown();
    });
    connect(cmdHelp_, &QPushButton::clicked, this, [this] {
        useButton(cmdHelp_);
        showHelp();
    });
    connect(cmdRecord_, &QPushButton::clicked, this, [this] {
        useButton(cmdRecord_);
        save();
    });
    // Without the permission the sizes are values to read: the boxes say why they take no
    // typing, and Save and Delete which permission they need.
    const bool mayChange = allows(state_.permissions, Action::ChangePinSizes);
    const QString note = rightsNote(Action::ChangePinSizes);
    for (QLineEdit* box : sizeBoxes_)
        setFieldEditable(box, mayChange, note);
    setAllowed(cmdRecord_, mayChange, note);
    setAllowed(Command1_, mayChange, note);
}

bool PinSizesDialog::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        if (prompting_)
            deactivatedByPrompt_ = true;
        break;
    case QEvent::WindowActivate:
        if (deactivatedByPrompt_)
            deactivatedByPrompt_ = false; // the message box gave the activation back
        else if (!prompting_)
            fillWindow();
        break;
    default: break;
    }
    return QDialog::event(event);
}

bool PinSizesDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusOut:
        if (watched == cmbLockBrand_ && leftByUser(event))
            brandBoxLeft();
        break;
    case QEvent::FocusIn:
        if (auto* box = qobject_cast<QLineEdit*>(watched); box && box != cmbLockBrand_->lineEdit())
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

void PinSizesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        placeAtQuarter(*this);
}

void PinSizesDialog::fillWindow() {
    try {
        rebuildBrandList();
        cmbLockBrand_->setEditText(state_.currentLockBrand);
        showSizesOf(state_.currentLockBrand);
    } catch (const Error& error) {
        tell(error.message(), PromptIcon::Critical);
    }
}

void PinSizesDialog::rebuildBrandList() {
    const QString text = cmbLockBrand_->currentText();
    cmbLockBrand_->clear();
    cmbLockBrand_->addItems(brandNames(db_));
    cmbLockBrand_->setEditText(text);
}

// Fills the twenty boxes from the brand's row; without a row they keep what they hold.
bool PinSizesDialog::showSizesOf(const QString& brand) {
    const std::optional<QStringList> sizes = GetPinSizes(db_, brand);
    if (!sizes)
        return false;
    for (int index = 0; index < kPinSizeCount; ++index)
        sizeBoxes_[size_t(index)]->setText(sizes->value(index));
    shownBrand_ = brand;
    shownSizes_ = sizes;
    return true;
}

QStringList PinSizesDialog::enteredSizes() const {
    QStringList sizes;
    for (const QLineEdit* box : sizeBoxes_)
        sizes << box->text();
    return sizes;
}

void PinSizesDialog::brandChosen() {
    try {
        showSizesOf(cmbLockBrand_->currentText());
    } catch (const Error& error) {
        tell(error.message(), PromptIcon::Critical);
    }
}

void PinSizesDialog::brandBoxLeft() {
    const QString brand = cmbLockBrand_->currentText();
    state_.currentLockBrand = brand;
    brandRefused_ = false;
    try {
        if (showSizesOf(brand))
            return;
        if (brand.trimmed().isEmpty()) {
            // A brand without a name could never be told from another in the list, and the
            // create dialog would take every brand typed there for it.
            brandRefused_ = true;
            tell(emptyBrandMessage(), PromptIcon::Information);
            return;
        }
        // The boxes keep the sizes on screen, so that Save gives them to the new brand.
        addBrand(db_, brand);
        addedBrands_ << brand;
        // What is stored for it now, whatever the boxes still hold.
        shownBrand_ = brand;
        shownSizes_ = blankPinSizes();
    } catch (const Error& error) {
        tell(error.message(), PromptIcon::Critical);
        return;
    }
    sizeBoxes_[0]->setFocus(Qt::OtherFocusReason);
}

void PinSizesDialog::sizeEdited(int index) {
    QLineEdit* box = sizeBoxes_[size_t(index)];
    if (const std::optional<QString> kept = finishedSize(box->text())) {
        box->setText(*kept);
        sizeBoxes_[size_t(nextSizeBox(index))]->setFocus(Qt::OtherFocusReason);
    }
}

// A button used from the keyboard takes the focus as a click would, so that a brand still
// being typed is taken (and, when new, added) before the button acts.
void PinSizesDialog::useButton(QPushButton* button) {
    if (!button->hasFocus())
        button->setFocus(Qt::ShortcutFocusReason);
}

void PinSizesDialog::save() {
    if (!state_.permissions.createSystem || brandRefused_)
        return;
    const QStringList sizes = enteredSizes();
    if (const int bad = firstBadPinSize(sizes); bad >= 0) {
        tell(pinSizeRefusal(bad, sizes[bad]), PromptIcon::Warning);
        sizeBoxes_[size_t(bad)]->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString brand = cmbLockBrand_->currentText();
    try {
        if (!shownBrand_.isNull() && shownBrand_ == brand) {
            const PinSizesSaveOutcome outcome = savePinSizes(db_, brand, sizes, shownSizes_);
            if (outcome.kind != PinSizesSaveOutcome::Kind::Saved) {
                // Nothing stored: the typed sizes stay on screen, and saving them again replaces
                // what the user has now been told of (or adds the brand anew).
                tell(outcome.now ? sizesChangedElsewhereMessage(brand, *outcome.now)
                                 : brandDeletedElsewhereMessage(brand),
                     PromptIcon::Warning);
                shownSizes_ = outcome.now;
                rebuildBrandList();
                return;
            }
        } else {
            savePinSizes(db_, brand, sizes);
        }
        cmbLockBrand_->setEditText(state_.currentLockBrand);
        showSizesOf(state_.currentLockBrand);
        rebuildBrandList();
    } catch (const Error& error) {
        tell(error.message(), PromptIcon::Critical);
        return;
    }
    accept();
}

void PinSizesDialog::deleteBrandShown() {
    if (!state_.permissions.createSystem || brandRefused_)
        return;
    if (!confirmDeletion(state_.currentLockBrand))
        return;
    try {
        deleteBrand(db_, state_.currentLockBrand);
    } catch (const Error& error) {
        tell(error.message(), PromptIcon::Critical);
        return;
    }
    accept();
}

void PinSizesDialog::showHelp() { help_.showContext(kHelpContext); }

bool PinSizesDialog::confirmDeletion(const QString& brand) {
    return ask(deletionQuestion(brand), PromptButtons::YesNo, PromptIcon::Question) ==
           PromptAnswer::Yes;
}

void PinSizesDialog::tell(const QString& text, PromptIcon icon) {
    ask(text, PromptButtons::Ok, icon);
}

PromptAnswer PinSizesDialog::ask(const QString& text, PromptButtons buttons, PromptIcon icon) {
    prompting_ = true;
    const auto done = qScopeGuard([this] { prompting_ = false; });
    return prompter_.ask(text, buttons, icon);
}

} // namespace brassmark
