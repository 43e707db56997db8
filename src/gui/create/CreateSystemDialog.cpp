/*
 * Runs the Create Master Key window. It builds the form, clamps the digit boxes as the user types,
 * and watches focus so that the brand is checked or added and the angles are checked when the user
 * leaves those boxes. Create gathers the boxes into CreateEntries, checks them, and then runs
 * generateSystem with a progress bar. Cancel, the close button and Escape all go through cancel(),
 * which offers to end the program while no system exists. The caller reads outcome_ and, after a
 * creation, state_.currentSystem.
 */
#include "create/CreateSystemDialog.h"

#include "create/Checks.h"
#include "create/GenerateSystem.h"
#include "create/RandomMaster.h"
#include "pinning/PinSizes.h"
#include "pinning/PinSizesDialog.h"
#include "platform/BusyCursor.h"
#include "platform/Controls.h"
#include "platform/ErrorReport.h"
#include "platform/HelpWindow.h"
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace brassmark {

namespace {

// Bold captions are also set to 9.75 points; pass bold as false for the captions of the
// type-dependent rows.
QLabel* captionLabel(const char* name, const QString& caption, bool bold = true) {
    auto* label = new QLabel(caption);
    label->setObjectName(QLatin1String(name));
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        font.setPointSizeF(9.75);
        label->setFont(font);
    }
    return label;
}

// A maxLength of 0 or less leaves Qt's default limit. A caption becomes the box's buddy, so that
// its shortcut focuses the box, and its text becomes the box's accessible name.
QLineEdit* entryBox(const char* name, const QString& text, int maxLength, QLabel* caption,
                    bool centred = true) {
    auto* box = new QLineEdit(text);
    box->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    if (centred)
        box->setAlignment(Qt::AlignCenter);
    if (caption) {
        caption->setBuddy(box);
        box->setAccessibleName(caption->text());
    }
    return box;
}

// Focus changes caused by another window coming up are not the user leaving a box.
bool leftByUser(const QEvent* event) {
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

// The brand list is filled only after buildControls has created the combo box, and the type rows
// are hidden to match the Standard option checked there.
CreateSystemDialog::CreateSystemDialog(const Database& db, AppState& state, Services services,
                                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      db_(db), state_(state), services_(services) {
    setObjectName(QStringLiteral("frmCreateFile"));
    setHelpContext(*this, helpcontext::createSystem);
    setWindowTitle(QStringLiteral("Brassmark - Create Master Key "));
    buildControls();
    fillBrands();
    txtLockBrand_->setCurrentText(QString());
    showTypeBoxes();
    // Without the createSystem permission the button is disabled; create() checks the same flag
    // again.
    cmdCreate_->setEnabled(state_.permissions.createSystem);
    txtSystemName_->setFocus();
}

void CreateSystemDialog::buildControls() {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    int row = 0;
    // Each call places one label and field pair on the next grid row, with the label right-aligned
    // in column 0.
    auto addRow = [&](QWidget* label, QWidget* field) {
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, row++, 1);
    };

    QLabel* label1 = captionLabel("Label1", QStringLiteral("Name of Key System"));
    txtSystemName_ = entryBox("txtSystemName", {}, 50, label1);
    addRow(label1, txtSystemName_);

    QLabel* label9 = captionLabel("Label9", QStringLiteral("System Address"));
    txtSystemAddress_ = entryBox("txtSystemAddress", {}, 50, label9);
    addRow(label9, txtSystemAddress_);

    QLabel* label2 = captionLabel("Label2", QStringLiteral("Lock Manufacturer"));
    txtLockBrand_ = newTypedComboBox("txtLockBrand");
    txtLockBrand_->setAccessibleName(label2->text());
    label2->setBuddy(txtLockBrand_);
    addRow(label2, txtLockBrand_);

    QLabel* label3 = captionLabel("Label3", QStringLiteral("Pin Sizes (0-9)"));
    QLabel* label4 = captionLabel("Label4", QStringLiteral("Min.         Max."));
    // The two pin boxes get no caption of their own, so their accessible names are set by hand,
    // and Label3's shortcut goes to the minimum box.
    txtMinimumPin_ = entryBox("txtMinimumPin", QStringLiteral("0"), 0, nullptr, false);
    txtMinimumPin_->setAccessibleName(QStringLiteral("Pin Sizes (0-9) Min."));
    txtMaximumPin_ = entryBox("txtMaximumPin", QStringLiteral("9"), 0, nullptr);
    txtMaximumPin_->setAccessibleName(QStringLiteral("Pin Sizes (0-9) Max."));
    label3->setBuddy(txtMinimumPin_);
    auto* pinSizes = new QWidget;
    auto* pinGrid = new QGridLayout(pinSizes);
    pinGrid->setContentsMargins(0, 0, 0, 0);
    pinGrid->addWidget(label4, 0, 0, 1, 2);
    pinGrid->addWidget(txtMinimumPin_, 1, 0);
    pinGrid->addWidget(txtMaximumPin_, 1, 1);
    addRow(label3, pinSizes);

    QLabel* label5 = captionLabel("Label5", QStringLiteral("Safety Factor"));
    txtSafetyFactor_ = entryBox("txtSafetyFactor", QStringLiteral("7"), 0, label5);
    addRow(label5, txtSafetyFactor_);
    grid->setAlignment(txtSafetyFactor_, Qt::AlignLeft);

    QLabel* label6 = captionLabel("Label6", QStringLiteral("Number of Pins (5-6-7)"));
    txtNumberofPins_ = entryBox("txtNumberofPins", QStringLiteral("6"), 0, label6, false);
    addRow(label6, txtNumberofPins_);
    grid->setAlignment(txtNumberofPins_, Qt::AlignLeft);

    QLabel* label7 = captionLabel("Label7", QStringLiteral("Increment (2-3-4)"));
    txtIncrement_ = entryBox("txtIncrement", QStringLiteral("2"), 0, label7, false);
    addRow(label7, txtIncrement_);
    grid->setAlignment(txtIncrement_, Qt::AlignLeft);

    QLabel* label10 = captionLabel("Label10", QStringLiteral("System Type"));
    opType_ = new QButtonGroup(this);
    auto* types = new QWidget;
    types->setAccessibleName(label10->text());
    auto* typeRow = new QHBoxLayout(types);
    typeRow->setContentsMargins(0, 0, 0, 0);
    const QStringList typeCaptions = {QStringLiteral("Standard"), QStringLiteral("Angled Cut"),
                                      QStringLiteral("IC Core 23")};
    for (int i = 0; i < typeCaptions.size(); ++i) {
        auto* option = new QRadioButton(typeCaptions[i]);
        option->setObjectName(QStringLiteral("opType(%1)").arg(i));
        opType_->addButton(option, i);
        typeRow->addWidget(option);
    }
    // Checking Standard at the start means checkedId() is 0, never -1, when entries() casts it to
    // a SystemType.
    opType_->button(0)->setChecked(true);
    addRow(label10, types);

    lblAngle_ = captionLabel("lblAngle", QStringLiteral("Angle Values"), false);
    txtAngle_ = entryBox("txtAngle", {}, 0, lblAngle_);
    addRow(lblAngle_, txtAngle_);
    lblControlKey_ = captionLabel("lblControlKey", QStringLiteral("Control Key"), false);
    txtControlKey_ = entryBox("txtControlKey", {}, 0, lblControlKey_);
    addRow(lblControlKey_, txtControlKey_);

    QLabel* label8 = captionLabel("Label8", QStringLiteral("Master Key"));
    // The master key box starts with a default key and takes at most 12 characters.
    txtMasterKey_ = entryBox("txtMasterKey", QStringLiteral("654321"), 12, label8);
    cmdRandomMaster_ = newButton("cmdRandomMaster", QStringLiteral("Random Master"));
    auto* masterRow = new QWidget;
    auto* masterLayout = new QHBoxLayout(masterRow);
    masterLayout->setContentsMargins(0, 0, 0, 0);
    masterLayout->addWidget(txtMasterKey_, 1);
    masterLayout->addWidget(cmdRandomMaster_);
    addRow(label8, masterRow);

    lblStatus_ = new QLabel;
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("prgCreate"));
    progress_->setAccessibleName(QStringLiteral("Creation progress"));
    // The bar stays hidden until a creation has run for more than 150 ms.
    progress_->hide();

    cmdHelp_ = newButton("cmdHelp", QStringLiteral("&Help"));
    cmdCreate_ = newButton("cmdCreate", QStringLiteral("C&reate"));
    cmdCancel_ = newButton("cmdCancel", QStringLiteral("&Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp_);
    buttons->addStretch(1);
    buttons->addWidget(cmdCreate_);
    buttons->addWidget(cmdCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(lblStatus_);
    layout->addWidget(progress_);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // A fixed size makes the window grow and shrink with the Angle and Control Key rows as
    // showTypeBoxes shows or hides them.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    txtSystemName_->setMinimumWidth(300);
    // One-digit boxes stay small so the form reads as a form, not a row of long fields.
    const int digitWidth = fontMetrics().horizontalAdvance(QStringLiteral("00000"));
    for (QLineEdit* box :
         {txtMinimumPin_, txtMaximumPin_, txtSafetyFactor_, txtNumberofPins_, txtIncrement_})
        box->setFixedWidth(digitWidth);
    // An empty third column takes the spare width, which keeps the two narrow pin boxes at the
    // left.
    pinGrid->setColumnStretch(2, 1);

    // These boxes select their text on focus and the brand box is checked on leaving it.
    // txtControlKey_ is not watched, so it gets neither behaviour.
    for (QLineEdit* box :
         {txtSystemName_, txtSystemAddress_, txtMinimumPin_, txtMaximumPin_, txtSafetyFactor_,
          txtNumberofPins_, txtIncrement_, txtMasterKey_, txtAngle_})
        box->installEventFilter(this);
    txtLockBrand_->installEventFilter(this);

    const std::pair<QLineEdit*, EntryField> ruled[] = {{txtMinimumPin_, EntryField::MinimumPin},
                                                       {txtMaximumPin_, EntryField::MaximumPin},
                                                       {txtSafetyFactor_, EntryField::SafetyFactor},
                                                       {txtNumberofPins_, EntryField::NumberOfPins},
                                                       {txtIncrement_, EntryField::Increment}};
    for (const auto& [box, field] : ruled) {
        // Every clamped box except Increment has its text selected again after each change.
        const bool select = field != EntryField::Increment;
        // The init-captures copy the structured bindings, which C++17 lambdas cannot capture
        // directly.
        connect(box, &QLineEdit::textChanged, this,
                [this, box = box, field = field, select] { applyBoxRule(box, field, select); });
    }
    connect(opType_, &QButtonGroup::idClicked, this, &CreateSystemDialog::showTypeBoxes);
    connect(cmdRandomMaster_, &QPushButton::clicked, this, &CreateSystemDialog::proposeMaster);
    connect(cmdHelp_, &QPushButton::clicked, this,
            [this] { services_.help.showContext(helpcontext::createSystem); });
    connect(cmdCreate_, &QPushButton::clicked, this, &CreateSystemDialog::create);
    connect(cmdCancel_, &QPushButton::clicked, this, &CreateSystemDialog::cancel);
}

// The window is placed at the quarter position only the first time it is shown, so reopening keeps
// the position the user left.
void CreateSystemDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!placed_) {
        placed_ = true;
        placeAtQuarter(*this);
    }
}

// Entering the minimum pin box, which follows the brand box, refreshes the brand list, which may
// now include a brand checkBrand just added, and restores the brand that checkBrand recorded.
bool CreateSystemDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched); box && box != txtAngle_) {
            if (box == txtMinimumPin_) {
                fillBrands();
                txtLockBrand_->setCurrentText(state_.currentLockBrand);
            }
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
    } else if (event->type() == QEvent::FocusOut && leftByUser(event)) {
        // Leaving the brand for Cancel adds no brand: nothing typed is kept unasked.
        if (watched == txtLockBrand_ && QApplication::focusWidget() != cmdCancel_)
            checkBrand();
        else if (watched == txtAngle_)
            checkAngles();
    }
    // Every event is passed on: the filter watches but never consumes one.
    return QDialog::eventFilter(watched, event);
}

// Keeps the typed text across clear(), which would otherwise empty it. If brandNames fails,
// tellErrors reports the error and the list is left empty with the text kept.
void CreateSystemDialog::fillBrands() {
    const QString text = txtLockBrand_->currentText();
    QStringList names;
    tellErrors(services_.prompter, [&] { names = brandNames(db_); });
    names.sort(Qt::CaseInsensitive);
    txtLockBrand_->clear();
    txtLockBrand_->addItems(names);
    txtLockBrand_->setCurrentText(text);
}

void CreateSystemDialog::applyBoxRule(QLineEdit* box, EntryField field, bool selectAfter) {
    // clampBoxText must return its own output unchanged; otherwise each setText would trigger
    // another round through textChanged.
    const QString kept = clampBoxText(field, box->text());
    if (kept != box->text())
        box->setText(kept); // signals again, with nothing left to change
    if (selectAfter)
        box->selectAll();
}

// The brand is recorded in state even when it is empty. A failed lookup or a brand already known
// ends the check; only a newly added brand opens the pin sizes window for it.
void CreateSystemDialog::checkBrand() {
    const QString brand = txtLockBrand_->currentText();
    state_.currentLockBrand = brand;
    if (brand.isEmpty())
        return; // nothing typed: no brand to look up or add
    bool known = false;
    if (!tellErrors(services_.prompter,
                    [&] {
                        known = brandKnownByPrefix(db_, brand);
                        if (!known)
                            addBrand(db_, brand);
                    }) ||
        known)
        return;
    PinSizesDialog sizes(db_, state_, services_.prompter, services_.help, this);
    sizes.setAddedBrand(brand);
    sizes.exec();
}

// The angle text must have one character per pin. With 6 pins, "ABCDE" has 5 characters, so the
// user is told and focus returns to the box. Focus is set once the current focus change is over,
// because this runs while the box is losing focus.
void CreateSystemDialog::checkAngles() {
    const QString angles = txtAngle_->text();
    if (angles.size() != readValue(txtNumberofPins_->text())) {
        services_.prompter.ask(
            QStringLiteral("You have not entered the correct values for all Angles"),
            PromptButtons::Ok, PromptIcon::None, QStringLiteral("Angled Cuts"));
        QTimer::singleShot(0, txtAngle_, [box = txtAngle_] { box->setFocus(); });
    }
    // The text is upper-cased whether or not the count was right.
    txtAngle_->setText(angles.toUpper());
}

// Button ids come from buildControls: 1 is Angled Cut, which needs angle values, and 2 is IC Core
// 23, which needs a control key.
void CreateSystemDialog::showTypeBoxes() {
    const int type = opType_->checkedId();
    lblAngle_->setVisible(type == 1);
    txtAngle_->setVisible(type == 1);
    lblControlKey_->setVisible(type == 2);
    txtControlKey_->setVisible(type == 2);
}

// randomMaster hands each candidate to the callback, which writes it into the master key box; the
// pin counts and sizes are read as rounded values of what the boxes hold.
void CreateSystemDialog::proposeMaster() {
    randomMaster(roundedValue(txtNumberofPins_->text()), roundedValue(txtMinimumPin_->text()),
                 roundedValue(txtMaximumPin_->text()), roundedValue(txtSafetyFactor_->text()),
                 services_.random, services_.clock,
                 [this](const QString& candidate) { txtMasterKey_->setText(candidate); });
}

CreateEntries CreateSystemDialog::entries() const {
    CreateEntries e;
    e.systemName = txtSystemName_->text();
    e.systemAddress = txtSystemAddress_->text();
    e.lockBrand = txtLockBrand_->currentText();
    e.minimumPin = txtMinimumPin_->text();
    e.maximumPin = txtMaximumPin_->text();
    e.safetyFactor = txtSafetyFactor_->text();
    e.numberOfPins = txtNumberofPins_->text();
    e.increment = txtIncrement_->text();
    e.masterKey = txtMasterKey_->text();
    e.type = static_cast<SystemType>(opType_->checkedId());
    // Upper-cased here too, since the user may press Create without ever leaving the angle box,
    // and checkAngles runs only on leaving it.
    e.angleValues = txtAngle_->text().toUpper();
    e.controlKey = txtControlKey_->text();
    return e;
}

void CreateSystemDialog::focusEntry(EntryField field) {
    // Any field not listed below sends the focus to the master key box.
    QWidget* target = txtMasterKey_;
    switch (field) {
    case EntryField::SystemName: target = txtSystemName_; break;
    case EntryField::SystemAddress: target = txtSystemAddress_; break;
    case EntryField::LockBrand: target = txtLockBrand_; break;
    case EntryField::MinimumPin: target = txtMinimumPin_; break;
    case EntryField::MaximumPin: target = txtMaximumPin_; break;
    case EntryField::SafetyFactor: target = txtSafetyFactor_; break;
    case EntryField::NumberOfPins: target = txtNumberofPins_; break;
    case EntryField::Increment: target = txtIncrement_; break;
    case EntryField::MasterKey: target = txtMasterKey_; break;
    case EntryField::Angle: target = txtAngle_; break;
    case EntryField::ControlKey: target = txtControlKey_; break;
    }
    target->setFocus(Qt::OtherFocusReason);
}

void CreateSystemDialog::create() {
    // Guards against a call made while the button is disabled for want of permission.
    if (!state_.permissions.createSystem)
        return;
    const CreateEntries e = entries();
    const CheckOutcome checked = checkCreateEntries(e);
    if (checked.failure) {
        services_.prompter.ask(checked.failure->message);
        focusEntry(checked.failure->focus);
        return;
    }
    // Each warning needs an OK to continue; Cancel, or any other answer, stops before anything is
    // stored.
    for (const QString& warning : checked.warnings)
        if (services_.prompter.ask(warning, PromptButtons::OkCancel) != PromptAnswer::Ok)
            return;

    BusyCursor busy;
    // Disabling the whole window, together with processEvents below excluding user input, keeps
    // the user from acting while rows are stored inside the open transaction.
    setEnabled(false);
    lblStatus_->setText(QStringLiteral("Creating the key system..."));
    QElapsedTimer clock;
    clock.start();
    auto showProgress = [this, &clock](int done, int total) {
        // For example, 26 progress calls within 150 ms leave the bar hidden; a later call shows it
        // with the generator's own total.
        if (clock.elapsed() < 150)
            return; // quick work needs no progress bar
        progress_->setMaximum(total);
        progress_->setValue(done);
        progress_->show();
        // Repaint only: no input reaches the window while the system is being stored.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Paints the status text before the long work begins.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    int system = 0;
    try {
        system = generateSystem(db_, e, showProgress);
    } catch (const GenerationError& error) {
        lblStatus_->clear();
        progress_->hide();
        // On failure, the window is put back to how it was before Create, so the entries can be
        // corrected and tried again.
        setEnabled(true);
        // The file and what went wrong follow the usual words, so that a full disk or a
        // read-only file can be put right before trying again.
        services_.prompter.ask(
            QStringLiteral("%1\n\n%2: %3")
                .arg(error.message(), QDir::toNativeSeparators(db_.path()), error.detail()),
            PromptButtons::Ok, PromptIcon::Critical);
        return;
    }
    // The new system becomes current only after generateSystem has returned, that is, after its
    // transaction has committed.
    state_.currentSystem = system;
    outcome_ = Outcome::Created;
    accept();
}

QString CreateSystemDialog::endProgramQuestion() {
    return QStringLiteral("No key system exists yet: leaving now ends Brassmark and what was "
                          "typed here is not kept. End Brassmark?");
}

// If asking for key systems fails, the window is treated as if systems exist and closes as a plain
// cancel, without the question.
void CreateSystemDialog::cancel() {
    bool noSystems = false;
    try {
        noSystems = !hasKeySystems(db_);
    } catch (const Error&) {
        noSystems = false;
    }
    // With no system at all, answering No keeps the window open; Yes closes it and asks the caller
    // to end the program.
    if (noSystems && services_.prompter.ask(endProgramQuestion(), PromptButtons::YesNo,
                                            PromptIcon::Question) != PromptAnswer::Yes)
        return;
    outcome_ = noSystems ? Outcome::EndProgram : Outcome::Cancelled;
    done(QDialog::Rejected);
}

void CreateSystemDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is swallowed, so it neither calls reject() nor closes the window.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The close button reaches reject(): while the window is still open, it goes through cancel() and
// its question. Once an outcome is set, the normal reject runs.
void CreateSystemDialog::reject() {
    if (outcome_ == Outcome::Open)
        cancel();
    else
        QDialog::reject();
}

} // namespace brassmark
