#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "shell/SystemInfo.h"
#include "store/Database.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace brassmark {

// Shows the gathered facts, with a button that copies them for a support request.
class SystemInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit SystemInfoDialog(const SystemInformation& info, QWidget* parent = nullptr);

private:
    QPlainTextEdit* txtSystemInfo_ = nullptr;
};

// The about box: product, version, what it is for, the legal and support notices.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(const Database& db, AppState& state, Services services, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSystemInfo();

    const Database& db_;
    AppState& state_;
    Services services_;
    bool placed_ = false;
    QLabel* picIcon_ = nullptr;
    QLabel* lblTitle_ = nullptr;
    QLabel* lblVersion_ = nullptr;
    QLabel* lblDescription_ = nullptr;
    QLabel* lblDisclaimer_ = nullptr;
    QLabel* label1_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdSysInfo_ = nullptr;
};

} // namespace brassmark
