#pragma once

#include "platform/AppState.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace brassmark {

// Asks before the program ends. OK accepts the dialog (the caller then ends the program);
// Cancel, Escape and the close box reject it and everything stays as it was.
class ExitDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExitDialog(const AppState& state, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    const AppState& state_;
    bool placed_ = false;
    QLabel* picture_ = nullptr;
    QLabel* caption_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
};

} // namespace brassmark
