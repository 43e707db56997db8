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
// shown after it.
class frmManufacturer : public QDialog {
    Q_OBJECT

public:
    frmManufacturer(const Database& db, AppState& state, Prompter& prompter, HelpViewer& help,
                    QWidget* parent = nullptr);

    // The message shown when the brand box is left empty.
    static QString emptyBrandMessage();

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
};

} // namespace brassmark
