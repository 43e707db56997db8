/*
 * Drives the pin sizes window as a user would, against a temporary database seeded with two
 * brands, and checks its captions, layout, tab and full-stop movement, selection on entry, adding,
 * saving, deleting and refusing brands and sizes, permissions, help, refilling on activation and
 * conflicts with a second connection. Before each test function, init builds a fresh database,
 * resets the shared state, scripted prompter and help record, and opens the window on the first
 * brand. After it, cleanup destroys the window and database and fails if the prompter counted any
 * unexpected question. A test must queue each prompt answer in prompter_.script before the action
 * that raises the prompt. Each *_data function supplies the rows that the test body of the same
 * name fetches.
 */
#include "pinning/PinSizes.h"
#include "pinning/PinSizesDialog.h"
#include "platform/Activity.h"
#include "support/Fakes.h"
#include "support/ManufacturerRows.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"
#include "users/Rights.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// Builds kPinSizeCount sizes of the tag followed by the pin index, each cut to kPinSizeLength, so
// every brand's row is distinct from every other tag's. Example: tag ".1" gives ".10" for index 0
// and ".111" for index 11, as the conflict message rows expect.
QStringList sizesFor(const QString& tag) {
    QStringList sizes;
    for (int i = 0; i < kPinSizeCount; ++i)
        sizes << (tag + QString::number(i)).left(kPinSizeLength);
    return sizes;
}

// Indexes 0 to 9 are the bottom boxes and 10 upward are the top boxes, so 17 gives "txtTop(7)".
// This is the same order as the stored sizes, which is why saved[17] is the size of top pin 7.
QString boxName(int index) {
    return index < 10 ? QStringLiteral("txtBottom(%1)").arg(index)
                      : QStringLiteral("txtTop(%1)").arg(index - 10);
}

// Answers as a message box does: it takes the activation from the window while it is up and
// gives it back when it closes.
class WindowTakingPrompter final : public Prompter {
public:
    // No file is ever chosen: the empty name is returned.
    QString askSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    // Holds every question text in order, plus a note whenever an activation did not happen, so a
    // test that counts texts also catches a lost activation.
    QStringList texts;
    PromptAnswer ask(const QString& text, PromptButtons, PromptIcon, const QString&) override {
        texts << text;
        QWidget* owner = QApplication::activeWindow();
        QWidget box;
        box.show();
        box.activateWindow();
        if (!QTest::qWaitForWindowActive(&box))
            texts << QStringLiteral("(the message never became active)");
        box.close();
        if (owner) {
            owner->activateWindow();
            if (!QTest::qWaitForWindowActive(owner))
                texts << QStringLiteral("(the window never became active again)");
        }
        return PromptAnswer::Ok;
    }
};

} // namespace

// The pin sizes window driven as a user would: controls found by their names, prompts scripted.
class tst_pinsizesdialog : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Replaced by each open(); a test that needs different seed rows or state resets it, changes
    // the state, and opens again.
    std::unique_ptr<PinSizesDialog> window_;

    // Valid only between init and cleanup, while temp_ exists.
    const Database& db() { return temp_->db(); }

    // A missing control or one of another type ends the whole run with its name, rather than
    // failing one test with a null dereference. QLineEdit is the default because most lookups are
    // size boxes.
    template <typename T = QLineEdit> T* find(const QString& name) {
        T* widget = window_->findChild<T*>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    QComboBox* brandBox() { return find<QComboBox>(QStringLiteral("cmbLockBrand")); }
    // Reads every box, the hidden top pin 0 at index 10 included, in the same order as sizesFor,
    // so the two lists compare index by index.
    QStringList shownSizes() {
        QStringList sizes;
        for (int i = 0; i < kPinSizeCount; ++i)
            sizes << find(boxName(i))->text();
        return sizes;
    }
    QStringList listedBrands() {
        QStringList names;
        for (int i = 0; i < brandBox()->count(); ++i)
            names << brandBox()->itemText(i);
        return names;
    }
    // The window is built from the current state_, prompter_ and help_, so these must be set
    // before the call.
    void open() {
        window_ = std::make_unique<PinSizesDialog>(db(), state_, prompter_, help_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    // Types a brand into the brand box and tabs on, as the user does.
    void typeBrand(const QString& brand) {
        // Tab then leaves the box, and leaving is what makes the window act on the typed brand;
        // Enter alone does not.
        brandBox()->setFocus(Qt::MouseFocusReason);
        // Without clearing, the keys would be added to the brand already shown.
        brandBox()->clearEditText();
        QTest::keyClicks(brandBox()->lineEdit(), brand);
        QTest::keyClick(brandBox(), Qt::Key_Tab);
    }
    // Types into a size box from empty; queued work (select-all on entry) runs first.
    void typeSize(const QString& name, const QString& keys) {
        QLineEdit* box = find(name);
        box->setFocus(Qt::MouseFocusReason);
        // Running the queued select-all before the box is cleared keeps it from selecting or
        // replacing the keys typed next.
        QCoreApplication::processEvents();
        box->clear();
        QTest::keyClicks(box, keys);
    }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        // The insertion order is the table order, which the brand list and saved rows are compared
        // against.
        insertManufacturerRow(db(), QStringLiteral("Schlage"), sizesFor(QStringLiteral(".1")));
        insertManufacturerRow(db(), QStringLiteral("Best"), sizesFor(QStringLiteral(".2")));
        // The test object lives across all test functions, so the state, prompter and help record
        // are reset here for each one.
        state_ = AppState{};
        // All permissions, so the tests that save or delete may do so; the permission test turns
        // one off itself.
        state_.permissions = Permissions::all();
        // The window opens on the brand named here.
        state_.currentLockBrand = QStringLiteral("Schlage");
        prompter_ = ScriptedPrompter{};
        help_.contexts.clear();
        open();
    }
    void cleanup() {
        // The window goes before the database it reads.
        window_.reset();
        temp_.reset();
        // Checked after the window is destroyed, so a question raised while it closes is counted
        // too.
        QCOMPARE(prompter_.unexpected, 0);
    }

    // Each row names a label by its object name. Label4(n) follows the box numbering, so
    // Label4(11) is captioned "1" for top pin 1, and Label4(10) is left out because it is hidden.
    void captions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("brand label") << "Label1"
                                     << "Pin Details for";
        QTest::newRow("instruction")
            << "Label5"
            << "Enter the pin size for each pin. ie  .145 (Tab to Advance)";
        QTest::newRow("bottom head") << "Label2"
                                     << "Bottom Pin";
        QTest::newRow("top head") << "Label3"
                                  << "Top Pin";
        QTest::newRow("bottom row 0") << "Label4(0)"
                                      << "0";
        QTest::newRow("bottom row 9") << "Label4(9)"
                                      << "9";
        QTest::newRow("top row 1") << "Label4(11)"
                                   << "1";
        QTest::newRow("top row 9") << "Label4(19)"
                                   << "9";
    }
    void captions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        auto* label = find<QLabel>(name);
        QCOMPARE(label->text(), caption);
        // A label with the right text that is not shown would still fail.
        QVERIFY(label->isVisible());
    }

    // The caption carries the access key marker and the accessible name is the same word without
    // it.
    void buttons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("accessible");
        QTest::newRow("delete") << "Command1"
                                << "&Delete"
                                << "Delete";
        QTest::newRow("help") << "cmdHelp"
                              << "&Help"
                              << "Help";
        QTest::newRow("save") << "cmdRecord"
                              << "&Save"
                              << "Save";
    }
    void buttons() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, accessible);
        auto* button = find<QPushButton>(name);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->accessibleName(), accessible);
    }

    void sizeBoxes() {
        QCOMPARE(window_->objectName(), QStringLiteral("frmManufacturer"));
        QCOMPARE(window_->windowTitle(), QStringLiteral("Pin Sizes"));
        QCOMPARE(brandBox()->accessibleName(), QStringLiteral("Pin Details for"));
        QVERIFY(brandBox()->isEditable());
        for (int i = 0; i < kPinSizeCount; ++i) {
            QLineEdit* box = find(boxName(i));
            // Longer than a size may be: a longer size is refused, never cut without a word.
            QVERIFY(box->maxLength() > kPinSizeLength);
            // Example: i = 13 gives "Top Pin 3", and i = 4 gives "Bottom Pin 4".
            QCOMPARE(box->accessibleName(),
                     QStringLiteral("%1 Pin %2")
                         .arg(i < 10 ? QLatin1String("Bottom") : QLatin1String("Top"))
                         .arg(i % 10));
            // Every box is shown except index 10, top pin 0.
            QCOMPARE(box->isVisible(), i != 10);
        }
        QVERIFY(!find<QLabel>(QStringLiteral("Label4(10)"))->isVisible());
    }

    // The top pins sit level with the bottom pins of the same number, and no box is clipped.
    void columnsLineUp() {
        // Pins 1 to 9 only, because top pin 0 is hidden. Positions are mapped to the window so
        // that boxes in different parents compare in one coordinate system.
        for (int pin = 1; pin <= 9; ++pin) {
            QLineEdit* bottom = find(boxName(pin));
            QLineEdit* top = find(boxName(10 + pin));
            QCOMPARE(top->mapTo(window_.get(), QPoint()).y(),
                     bottom->mapTo(window_.get(), QPoint()).y());
            QVERIFY(top->mapTo(window_.get(), QPoint()).x() >
                    bottom->mapTo(window_.get(), QPoint()).x());
            QVERIFY(
                window_->rect().contains(QRect(top->mapTo(window_.get(), QPoint()), top->size())));
            // The box must be wider than the sample size given in the instruction label.
            QVERIFY(top->width() > top->fontMetrics().horizontalAdvance(QStringLiteral(".145")));
        }
    }

    void opensOnTheCurrentBrand() {
        QCOMPARE(brandBox()->currentText(), QStringLiteral("Schlage"));
        // Brands are listed in table order, not sorted.
        QCOMPARE(listedBrands(), (QStringList{QStringLiteral("Schlage"), QStringLiteral("Best")}));
        QCOMPARE(shownSizes(), sizesFor(QStringLiteral(".1"))); // the hidden top pin 0 too
    }

    void fullStop_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        // The rows set the rule: a full stop typed as the first or second character stays in the
        // box, while one typed after two or more characters is dropped and moves the focus to the
        // next box. From top pin 9 that is bottom pin 0, unlike Tab, which goes on to Save.
        QTest::newRow("digits, stop") << "txtBottom(3)"
                                      << "145."
                                      << "145"
                                      << "txtBottom(4)";
        QTest::newRow("top 9 wraps") << "txtTop(9)"
                                     << ".14."
                                     << ".14"
                                     << "txtBottom(0)";
        QTest::newRow("bottom 9 to top 1") << "txtBottom(9)"
                                           << "1.2."
                                           << "1.2"
                                           << "txtTop(1)";
        QTest::newRow("top on") << "txtTop(4)"
                                << "12."
                                << "12"
                                << "txtTop(5)";
        QTest::newRow("stop as second character stays") << "txtBottom(5)"
                                                        << "1."
                                                        << "1."
                                                        << "txtBottom(5)";
        QTest::newRow("stop inside stays") << "txtTop(2)"
                                           << ".145"
                                           << ".145"
                                           << "txtTop(2)";
    }
    // The text left in the box and the box holding the focus are both checked after the same keys.
    void fullStop() {
        QFETCH(QString, box);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        typeSize(box, keys);
        QCOMPARE(find(box)->text(), text);
        QCOMPARE(QApplication::focusWidget(), find(focus));
    }

    // "Tab to Advance": down the bottom column, then the top column, then the buttons.
    void tabAdvances_data() {
        // Bottom pin 9 skips the hidden top pin 0, and Delete comes after Help at the end.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("brand to bottom 0") << "cmbLockBrand"
                                           << "txtBottom(0)";
        QTest::newRow("bottom 4") << "txtBottom(4)"
                                  << "txtBottom(5)";
        QTest::newRow("bottom 9 to top 1") << "txtBottom(9)"
                                           << "txtTop(1)";
        QTest::newRow("top 9 to Save") << "txtTop(9)"
                                       << "cmdRecord";
        QTest::newRow("Delete last") << "cmdHelp"
                                     << "Command1";
    }
    void tabAdvances() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QWidget* start = find<QWidget>(from);
        start->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(start, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), find<QWidget>(to));
        // Tabbing out of the brand box with the brand unchanged adds no row: the two seeded rows
        // remain.
        QCOMPARE(manufacturerRows(db()).size(), 2);
    }

    // "13." ends at its third character, so the focus moves to bottom pin 1, whose old size must
    // be selected as a whole.
    void entryMovedOnIsSelectedWhole() {
        typeSize(QStringLiteral("txtBottom(0)"), QStringLiteral("13."));
        // Lets the queued select-all on the new box run before the selection is checked.
        QCoreApplication::processEvents();
        QLineEdit* next = find(QStringLiteral("txtBottom(1)"));
        QVERIFY(next->hasFocus());
        // Index 1 of the first brand's sizes is ".11".
        QCOMPARE(next->selectedText(), sizesFor(QStringLiteral(".1"))[1]);
        QTest::keyClicks(next, QStringLiteral("9"));
        QCOMPARE(next->text(), QStringLiteral("9")); // typing replaces the old size
    }

    void entryByClickIsSelectedWhole() {
        QLineEdit* box = find(QStringLiteral("txtTop(6)"));
        // The click lands four pixels from the left edge, where a plain click would only place the
        // cursor; selecting everything is up to the window.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QCoreApplication::processEvents();
        QVERIFY(box->hasFocus());
        QCOMPARE(box->selectedText(), box->text());
    }

    void choosingFromTheListShowsThatBrand() {
        brandBox()->setFocus(Qt::MouseFocusReason);
        // Down in an editable combo box moves to the next item without opening the list.
        QTest::keyClick(brandBox(), Qt::Key_Down);
        QCOMPARE(brandBox()->currentText(), QStringLiteral("Best"));
        QCOMPARE(shownSizes(), sizesFor(QStringLiteral(".2")));
        QCOMPARE(state_.currentLockBrand, QStringLiteral("Schlage")); // not until the box is left
    }

    // Brand names match without regard to case: the second brand's sizes are shown and no row is
    // added, yet the current brand keeps the spelling as typed.
    void knownBrandInOtherCapitalsAddsNoRow() {
        const QStringList before = manufacturerRows(db());
        typeBrand(QStringLiteral("bEsT"));
        QCOMPARE(manufacturerRows(db()), before);
        QCOMPARE(shownSizes(), sizesFor(QStringLiteral(".2")));
        QCOMPARE(state_.currentLockBrand, QStringLiteral("bEsT"));
    }

    // Enter keeps the focus in the brand box. Clicking a top box leaves it and adds one row for
    // the new name, and the list is not refilled yet. The boxes still show the previous brand's
    // sizes, and closing without Save removes the row again.
    void newBrandAddsOneBlankRowUntilClosedWithoutSave() {
        const QStringList before = manufacturerRows(db());
        brandBox()->setFocus(Qt::MouseFocusReason);
        brandBox()->clearEditText();
        QTest::keyClicks(brandBox()->lineEdit(), QStringLiteral("Medeco"));
        QTest::keyClick(brandBox()->lineEdit(), Qt::Key_Return);
        QCOMPARE(manufacturerRows(db()),
                 before); // Enter neither leaves the box nor presses a button
        QVERIFY(window_->isVisible());
        // Leaving by a click elsewhere: the focus still goes to the first bottom pin.
        QTest::mouseClick(find(QStringLiteral("txtTop(5)")), Qt::LeftButton);
        QCOMPARE(listedBrands(),
                 (QStringList{QStringLiteral("Schlage"),
                              QStringLiteral("Best")})); // listed at the next filling
        const QStringList after =
            before + QStringList{manufacturerRow(QStringLiteral("Medeco"),
                                                 QStringList(kPinSizeCount, QStringLiteral(" ")))};
        QCOMPARE(manufacturerRows(db()), after);
        QCOMPARE(QApplication::focusWidget(), find(QStringLiteral("txtBottom(0)")));
        QCOMPARE(shownSizes(), sizesFor(QStringLiteral(".1"))); // the boxes keep their sizes
        QCOMPARE(state_.currentLockBrand, QStringLiteral("Medeco"));
        window_->close(); // without Save: the name was typed by mistake
        QCOMPARE(manufacturerRows(db()), before);
    }

    // The brand the create dialog added goes again when the window is left without Save, by
    // Escape or the close box, unless it has sizes; Save keeps it.
    void addedBrandLeftWithoutSave_data() {
        // Each row says whether to leave by Escape or the close box, and whether the added row has
        // a size, in which case it must survive.
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("hasSizes");
        QTest::newRow("Escape") << true << false;
        QTest::newRow("close box") << false << false;
        QTest::newRow("brand with a size stays") << true << true;
    }
    void addedBrandLeftWithoutSave() {
        QFETCH(bool, escape);
        QFETCH(bool, hasSizes);
        // The window is closed first so that it opens again after the extra row and current brand
        // are in place.
        window_.reset();
        const QStringList before = manufacturerRows(db());
        QStringList sizes(kPinSizeCount, QStringLiteral(" "));
        if (hasSizes)
            sizes[4] = QStringLiteral(".150");
        insertManufacturerRow(db(), QStringLiteral("Medoco"), sizes);
        state_.currentLockBrand = QStringLiteral("Medoco");
        open();
        // Marks the brand as added by the create dialog; this needs the window that open() has
        // just made.
        window_->setAddedBrand(QStringLiteral("Medoco"));
        if (escape)
            QTest::keyClick(window_.get(), Qt::Key_Escape);
        else
            window_->close();
        QVERIFY(!window_->isVisible());
        QCOMPARE(manufacturerRows(db()),
                 hasSizes ? before + QStringList{manufacturerRow(QStringLiteral("Medoco"), sizes)}
                          : before);
    }

    // An added brand that is saved stays as the last brand in the table.
    void addedBrandSavedStays() {
        window_.reset();
        addBrand(db(), QStringLiteral("Medeco"));
        state_.currentLockBrand = QStringLiteral("Medeco");
        open();
        window_->setAddedBrand(QStringLiteral("Medeco"));
        typeSize(QStringLiteral("txtBottom(1)"), QStringLiteral(".1"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("cmdRecord")), Qt::LeftButton);
        QVERIFY(!window_->isVisible());
        QCOMPARE(brandNames(db()).last(), QStringLiteral("Medeco"));
    }

    // A new brand typed and then edited is saved with the sizes the boxes showed, which are still
    // the first brand's, plus the edits. It is appended as the last row, the list is refilled, and
    // the dialog closes accepted on that brand.
    void saveStoresAndListsBrandsInTableOrder() {
        typeBrand(QStringLiteral("Medeco"));
        typeSize(QStringLiteral("txtBottom(2)"), QStringLiteral(".3"));
        // Kept as typed: the leading zero is not removed.
        typeSize(QStringLiteral("txtTop(7)"), QStringLiteral("0.16"));
        // An emptied box is stored as an empty size.
        typeSize(QStringLiteral("txtTop(8)"), QString()); // no size known
        QTest::mouseClick(find<QPushButton>(QStringLiteral("cmdRecord")), Qt::LeftButton);
        QStringList saved = sizesFor(QStringLiteral(".1"));
        saved[2] = QStringLiteral(".3");
        // Index 17 is top pin 7 and index 18 is top pin 8, by the boxName numbering.
        saved[17] = QStringLiteral("0.16");
        saved[18] = QString();
        QCOMPARE(
            manufacturerRows(db()),
            (QStringList{manufacturerRow(QStringLiteral("Schlage"), sizesFor(QStringLiteral(".1"))),
                         manufacturerRow(QStringLiteral("Best"), sizesFor(QStringLiteral(".2"))),
                         manufacturerRow(QStringLiteral("Medeco"), saved)}));
        QCOMPARE(listedBrands(), (QStringList{QStringLiteral("Schlage"), QStringLiteral("Best"),
                                              QStringLiteral("Medeco")}));
        QCOMPARE(brandBox()->currentText(), QStringLiteral("Medeco"));
        QVERIFY(!window_->isVisible());
        QCOMPARE(window_->result(), int(QDialog::Accepted));
    }

    // A size that is no decimal size, or does not fit the table unchanged, is refused with a
    // message naming the box; the focus goes there and nothing is stored.
    void sizeRefused_data() {
        // The rows cover letters, a decimal comma, a leading sign, and "0.165", which is refused
        // as too long while "0.16" in the save test is stored.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption");
        QTest::newRow("letters") << "txtBottom(3)"
                                 << "abc"
                                 << "Bottom Pin 3";
        QTest::newRow("decimal comma") << "txtTop(2)"
                                       << ",210"
                                       << "Top Pin 2";
        QTest::newRow("too long to keep") << "txtBottom(9)"
                                          << "0.165"
                                          << "Bottom Pin 9";
        QTest::newRow("sign") << "txtTop(9)"
                              << "-.14"
                              << "Top Pin 9";
    }
    void sizeRefused() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        const QStringList before = manufacturerRows(db());
        typeSize(box, typed);
        QCOMPARE(find(box)->text(), typed); // shown as typed, not cut
        // One Ok is queued, for the one message the refusal raises.
        prompter_.script << PromptAnswer::Ok;
        QTest::mouseClick(find<QPushButton>(QStringLiteral("cmdRecord")), Qt::LeftButton);
        QCOMPARE(prompter_.texts().size(), 1);
        // The message starts with the box's accessible name and the text as typed, in quotes.
        QVERIFY(prompter_.texts().first().startsWith(caption + QStringLiteral(": \"") + typed +
                                                     QStringLiteral("\" is not a pin size")));
        QCOMPARE(manufacturerRows(db()), before);
        QVERIFY(window_->isVisible());
        QCOMPARE(QApplication::focusWidget(), find(box));
    }

    // A button pressed without taking the focus (its access key) takes the brand still being
    // typed first, as a click on it does.
    void saveWithoutFocusTakesTheBrandBeingTyped() {
        // click() does not move the focus, so the brand box still holds the typed name when Save
        // acts. Save must take that name as a new brand, which then gets the sizes still shown.
        brandBox()->setFocus(Qt::MouseFocusReason);
        brandBox()->clearEditText();
        QTest::keyClicks(brandBox()->lineEdit(), QStringLiteral("Abloy"));
        find<QPushButton>(QStringLiteral("cmdRecord"))->click();
        QVERIFY(!window_->isVisible());
        QCOMPARE(manufacturerRows(db()).last(),
                 manufacturerRow(QStringLiteral("Abloy"), sizesFor(QStringLiteral(".1"))));
    }

    // A second row whose name differs only in capitals gets the typed sizes too. Each row keeps
    // its own spelling of the name.
    void saveChangesEveryRowOfTheBrand() {
        insertManufacturerRow(db(), QStringLiteral("SCHLAGE"), sizesFor(QStringLiteral(".9")));
        // A size with no full stop keeps the focus in the box, so nothing moves before Save.
        typeSize(QStringLiteral("txtBottom(0)"), QStringLiteral("7"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("cmdRecord")), Qt::LeftButton);
        QStringList saved = sizesFor(QStringLiteral(".1"));
        saved[0] = QStringLiteral("7");
        QCOMPARE(
            manufacturerRows(db()),
            (QStringList{manufacturerRow(QStringLiteral("Schlage"), saved),
                         manufacturerRow(QStringLiteral("Best"), sizesFor(QStringLiteral(".2"))),
                         manufacturerRow(QStringLiteral("SCHLAGE"), saved)}));
    }

    // The typed name matches both the seeded row and the extra capitalised row. No leaves
    // everything and keeps the window open; Yes removes both rows and closes it. Both questions
    // use the name as typed and offer Yes and No.
    void deleteRemovesTheBrandShown() {
        insertManufacturerRow(db(), QStringLiteral("BEST"), sizesFor(QStringLiteral(".9")));
        typeBrand(QStringLiteral("best"));
        const QStringList before = manufacturerRows(db());
        prompter_.script << PromptAnswer::No;
        QTest::mouseClick(find<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(manufacturerRows(db()), before);
        QVERIFY(window_->isVisible());
        prompter_.script << PromptAnswer::Yes;
        QTest::mouseClick(find<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(manufacturerRows(db()),
                 QStringList{
                     manufacturerRow(QStringLiteral("Schlage"), sizesFor(QStringLiteral(".1")))});
        QVERIFY(!window_->isVisible());
        QCOMPARE(prompter_.asked.size(), 2);
        for (const ScriptedPrompter::Asked& asked : std::as_const(prompter_.asked)) {
            QCOMPARE(asked.text, QStringLiteral("Are you sure you want to delete best?"));
            QCOMPARE(asked.buttons, PromptButtons::YesNo);
        }
    }

    // The brand shown has no row: Yes is queued, the table is unchanged and the window still
    // closes.
    void deleteWithoutARowDeletesNothing() {
        window_.reset();
        state_.currentLockBrand = QStringLiteral("Yale");
        open();
        const QStringList before = manufacturerRows(db());
        prompter_.script << PromptAnswer::Yes;
        QTest::mouseClick(find<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(manufacturerRows(db()), before);
        QVERIFY(!window_->isVisible());
    }

    // Both buttons are tried, each in its own run.
    void withoutPermissionNothingHappens_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("save") << "cmdRecord";
        QTest::newRow("delete") << "Command1";
    }
    // Without the permission the sizes are there to read: the boxes take no typing and say
    // why, the buttons say which permission they need, and nothing is stored.
    void withoutPermissionNothingHappens() {
        QFETCH(QString, button);
        // The window from init was built with every permission, so open() builds a new one that
        // sees this one turned off.
        state_.permissions.createSystem = false;
        open();
        const QString note = rightsNote(Action::ChangePinSizes);
        QLineEdit* box = find(QStringLiteral("txtBottom(4)"));
        QVERIFY(box->isReadOnly());
        QVERIFY(box->toolTip().contains(note));
        const QString shown = box->text();
        box->setFocus(Qt::MouseFocusReason);
        // Neither a typed character nor a backspace changes a read-only box.
        QTest::keyClicks(box, QStringLiteral("5"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), shown);
        QVERIFY(find<QPushButton>(button)->toolTip().contains(note));
        const QStringList before = manufacturerRows(db());
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(manufacturerRows(db()), before);
        QVERIFY(window_->isVisible());
        // No question is asked before the refusal.
        QVERIFY(prompter_.asked.isEmpty());
    }

    void helpShowsItsTopic() {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("cmdHelp")), Qt::LeftButton);
        // Exactly one help context is passed, and the window stays open.
        QCOMPARE(help_.contexts, QList<int>{370});
        QVERIFY(window_->isVisible());
    }

    // Tabbing out of an empty brand box shows the empty-brand message with only an Ok button and
    // adds nothing. Save and Delete then do nothing. Typing a real name afterwards adds it as a
    // new last row.
    void emptyBrandIsRefused() {
        const QStringList before = manufacturerRows(db());
        prompter_.script = {PromptAnswer::Ok};
        typeBrand(QString());
        QCOMPARE(prompter_.texts(), QStringList{PinSizesDialog::emptyBrandMessage()});
        QCOMPARE(prompter_.asked.first().buttons, PromptButtons::Ok);
        QCOMPARE(manufacturerRows(db()), before);
        // Save and Delete wait for a name rather than act on a brand not shown.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("cmdRecord")), Qt::LeftButton);
        QCOMPARE(manufacturerRows(db()), before);
        QVERIFY(window_->isVisible());
        typeBrand(QStringLiteral("Medeco"));
        QCOMPARE(brandNames(db()).last(), QStringLiteral("Medeco"));
    }

    // Coming back to the window reads the table afresh: entries not yet saved are replaced. A
    // brand half typed when the user went to another window was never left, so it adds no row.
    void activationRefills() {
        typeSize(QStringLiteral("txtBottom(2)"), QStringLiteral("999"));
        brandBox()->setFocus(Qt::MouseFocusReason);
        brandBox()->clearEditText();
        QTest::keyClicks(brandBox()->lineEdit(), QStringLiteral("Unfinished"));
        // This row is added behind the window's back and must appear only after the window is
        // activated again.
        insertManufacturerRow(db(), QStringLiteral("Corbin"), sizesFor(QStringLiteral(".3")));
        // Another window takes the activation, so giving it back to the pin sizes window is what
        // triggers the refill.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QCOMPARE(shownSizes(), sizesFor(QStringLiteral(".1")));
        QCOMPARE(brandBox()->currentText(), QStringLiteral("Schlage"));
        QCOMPARE(listedBrands(), (QStringList{QStringLiteral("Schlage"), QStringLiteral("Best"),
                                              QStringLiteral("Corbin")}));
        QCOMPARE(manufacturerRows(db()).size(), 3); // nothing added for the unfinished text
    }

    // A failed Save says why and keeps the entries, although the message took the activation.
    void failedSaveKeepsTheEntries() {
        // A local prompter that really moves the activation replaces the scripted one, so the
        // window is rebuilt with it.
        window_.reset();
        WindowTakingPrompter prompter;
        window_ = std::make_unique<PinSizesDialog>(db(), state_, prompter, help_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        // Makes every update of the Manufacturer table fail with the given text.
        refuseChanges(db(), QStringLiteral("refuse"), QStringLiteral("Manufacturer"),
                      QStringLiteral("UPDATE"), QStringLiteral("sizes are locked"));
        typeSize(QStringLiteral("txtBottom(2)"), QStringLiteral("999"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("cmdRecord")), Qt::LeftButton);
        QCOMPARE(prompter.texts.size(), 1);
        QVERIFY2(prompter.texts.first().contains(QStringLiteral("sizes are locked")),
                 qPrintable(prompter.texts.first()));
        // The message gives the activation back, which in activationRefills would refill the
        // boxes. This checks that the typed size survives that return.
        QVERIFY(window_->isActiveWindow());
        QCOMPARE(find(QStringLiteral("txtBottom(2)"))->text(), QStringLiteral("999"));
        QVERIFY(window_->isVisible());
        // The stored sizes are still the seeded ones.
        QCOMPARE(GetPinSizes(db(), QStringLiteral("Schlage")), sizesFor(QStringLiteral(".1")));
    }

    // The brand's sizes were changed, or the brand deleted, by another program since they were
    // shown: the user is told what they now read and nothing is stored; the window stays open
    // with the typed sizes, and saving them again stores them (a deleted brand anew). A change
    // into just what was typed replaces nothing: stored at once.
    void anEditOfSizesChangedElsewhereIsNotStoredUnseen_data() {
        QTest::addColumn<QStringList>("other"); // empty: the other program deletes the brand
        QTest::addColumn<QString>("message");   // empty: stored without a word
        QStringList changed = sizesFor(QStringLiteral(".1"));
        // An empty size is read out as "blank" in the message.
        changed[5] = QString(); // no size known
        // Index 12 is top pin 2. The message lists top pins 1 to 9 only, leaving out the hidden
        // top pin 0.
        changed[12] = QStringLiteral(".3");
        QTest::newRow("changed")
            << changed
            << "Another program has changed the pin sizes of Schlage since they were shown "
               "here: they now read bottom pins 0 to 9: .10, .11, .12, .13, .14, blank, .16, "
               ".17, .18, .19; top pins 1 to 9: .111, .3, .113, .114, .115, .116, .117, .118, "
               ".119. Nothing was stored; save again to replace them with what you typed.";
        QTest::newRow("deleted") << QStringList()
                                 << "Another program has deleted Schlage since its pin sizes "
                                    "were shown here. Nothing was stored; save again to add it "
                                    "anew with what you typed.";
        QStringList typed = sizesFor(QStringLiteral(".1"));
        typed[2] = QStringLiteral("999");
        // The other program stores exactly what was typed, so there is nothing to warn about and
        // the first Save closes the window.
        QTest::newRow("changed into what was typed") << typed << QString();
    }
    void anEditOfSizesChangedElsewhereIsNotStoredUnseen() {
        QFETCH(QStringList, other);
        QFETCH(QString, message);
        const QString brand = QStringLiteral("Schlage");
        QCOMPARE(shownSizes(), sizesFor(QStringLiteral(".1")));
        typeSize(QStringLiteral("txtBottom(2)"), QStringLiteral("999"));
        QStringList typed = sizesFor(QStringLiteral(".1"));
        typed[2] = QStringLiteral("999");
        {
            // A second connection to the same database file makes the change. Its scope ends
            // before Save, so the connection is already closed then.
            const Database otherProgram = openLoggedOn(temp_->path());
            if (other.isEmpty())
                deleteBrand(otherProgram, brand);
            else
                savePinSizes(otherProgram, brand, other);
        }
        // Taken after the other program's change, so the comparison shows that the refused Save
        // stored nothing.
        const QStringList before = manufacturerRows(db());
        if (!message.isEmpty())
            prompter_.script = {PromptAnswer::Ok};
        QTest::mouseClick(find<QPushButton>(QStringLiteral("cmdRecord")), Qt::LeftButton);

        if (!message.isEmpty()) {
            QCOMPARE(prompter_.texts(), QStringList{message});
            QCOMPARE(prompter_.asked.first().icon, PromptIcon::Warning);
            QCOMPARE(manufacturerRows(db()), before);
            QVERIFY(window_->isVisible());
            QCOMPARE(brandBox()->currentText(), brand);
            QCOMPARE(shownSizes(), typed);
            // A deleted brand drops out of the list when the window refills after the warning.
            QCOMPARE(listedBrands().contains(brand), !other.isEmpty());
            // The second Save stores the typed sizes over the other program's, or adds the deleted
            // brand anew.
            QTest::mouseClick(find<QPushButton>(QStringLiteral("cmdRecord")), Qt::LeftButton);
        }
        // At most the one warning: the second Save asks nothing.
        QCOMPARE(prompter_.asked.size(), message.isEmpty() ? 0 : 1);
        QVERIFY(!window_->isVisible());
        QCOMPARE(window_->result(), int(QDialog::Accepted));
        // A deleted brand comes back as a new row, after the others.
        QStringList rows{manufacturerRow(brand, typed),
                         manufacturerRow(QStringLiteral("Best"), sizesFor(QStringLiteral(".2")))};
        // The deleted brand's new row comes after the other seeded brand, so the first two
        // expected rows swap.
        if (other.isEmpty())
            rows.move(0, 1);
        QCOMPARE(manufacturerRows(db()), rows);
    }

    // The watch counts on state_. Seven is any nonzero count, and moving the mouse over Save must
    // bring it back to zero.
    void mouseOverSaveResetsInactivity() {
        ActivityWatch watch(state_);
        state_.inactivityCount = 7;
        QTest::mouseMove(find<QPushButton>(QStringLiteral("cmdRecord")));
        QCOMPARE(state_.inactivityCount, 0);
    }
};

// The moc output included below supplies the meta-object code for the Q_OBJECT class defined in
// this source file.
BRASSMARK_TEST_MAIN(tst_pinsizesdialog)
#include "tst_pinsizesdialog.moc"
