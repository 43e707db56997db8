#pragma once

#include "pinning/PinSizes.h"
#include "platform/AppState.h"
#include "platform/Help.h"
#include "platform/Prompt.h"
#include "store/Database.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brassmark {

// The pin sizes of one lock manufacturer: pick or type a brand, see and edit its twenty sizes,
// save them or delete the brand. Save and Delete close the window; the caller decides what is
// shown after it. Save checks the brand against the sizes shown (savePinSizes with them): when
// another program has changed them meanwhile, or deleted the brand, the user is told, nothing is
// stored and the window stays open with the sizes typed; saving again stores them (a deleted
// brand anew).
class PinSizesDialog : public QDialog {
    Q_OBJECT

public:
    PinSizesDialog(const Database& db, AppState& state, Prompter& prompter, HelpViewer& help,
                   QWidget* parent = nullptr);

    // The message shown when the brand box is left empty.
    static QString emptyBrandMessage();
    // The messages shown when the brand's sizes were changed, or the brand deleted, by another
    // program since they were shown: `now` holds the twenty sizes as they are.
    static QString sizesChangedElsewhereMessage(const QString& brand, const QStringList& now);
    static QString brandDeletedElsewhereMessage(const QString& brand);

    // The brand the opener has just added for this visit (addBrand). Like a brand added by
    // typing a new name here, it is removed again when the window is closed without Save while
    // it has no size.
    void setAddedBrand(const QString& brand);

    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    QLineEdit* sizeBox(const QString& name, const QString& caption, QWidget* parent);

    void fillWindow();
    void rebuildBrandList();
    bool showSizesOf(const QString& brand);
    QStringList enteredSizes() const;

    void brandChosen();
    void brandBoxLeft();
    void sizeEdited(int index);
    void useButton(QPushButton* button);
    void save();
    void deleteBrandShown();
    void showHelp();
    void tell(const QString& text, PromptIcon icon);
    bool confirmDeletion(const QString& brand);
    // Every message of the window: its activation, taken and given back by the box, is no new
    // visit.
    PromptAnswer ask(const QString& text, PromptButtons buttons, PromptIcon icon);

    const Database& db_;
    AppState& state_;
    Prompter& prompter_;
    HelpViewer& help_;

    QComboBox* cmbLockBrand_ = nullptr;
    // Bottom pins 0-9, then top pins 0-9, the order the Manufacturer fields and GetPinSizes use.
    std::array<QLineEdit*, kPinSizeCount> sizeBoxes_{};
    QPushButton* Command1_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdRecord_ = nullptr;

    // A message box takes the activation from this window and gives it back when it closes;
    // that is no new visit, so it must not refill the boxes.
    bool prompting_ = false;
    bool deactivatedByPrompt_ = false;
    // The brand box was last left empty: Save and Delete wait for a name.
    bool brandRefused_ = false;
    // Brands added during this visit, removed again if the visit ends without Save.
    QStringList addedBrands_;
    // The brand whose sizes the boxes were last filled from (null: none yet) and those sizes as
    // read, or none after the user was told the brand had been deleted: Save checks against them.
    QString shownBrand_;
    std::optional<QStringList> shownSizes_;
};

} // namespace brassmark
