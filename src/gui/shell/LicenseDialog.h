#pragma once

#include "platform/AppState.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace brassmark {

// The program's licence text, as shipped inside the program; empty if it cannot be read.
QString licenseText();

// Shows the licence. It only informs: OK accepts, Escape and the close box reject, and either
// way the caller shows the main window again when it finishes.
class LicenseDialog : public QDialog {
    Q_OBJECT
public:
    explicit LicenseDialog(AppState& state, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppState& state_;
    bool placed_ = false;
    QPlainTextEdit* txtLicense_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
};

} // namespace brassmark
