#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "store/Database.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace brassmark {

// "Version " and the major, minor and patch numbers of a version text: "1.0.1" and "1.0.1-rc2"
// read "Version 1.0.1", "2.5" reads "Version 2.5.0".
QString versionCaption(const QString& version);

// What support staff ask for when a user calls: which program, on what, with which data.
struct SystemInformation {
    QString programVersion;
    QString qtVersion; // the one running, and the one built against when they differ
    QString operatingSystem;
    QString kernel;
    QString architecture;
    QString databaseFile;
    qint64 databaseSize = 0;
    QString dataFolder;
    QString helpFile;
    bool helpFilePresent = false;

    QString text() const; // one "Name: value" line each, ready to be pasted into a mail
};

// Nothing when the facts cannot be gathered: the database file cannot be found on disk.
std::optional<SystemInformation> gatherSystemInformation(const Database& db);

// Shows the gathered facts, with a button that copies them for a support request.
class frmSystemInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmSystemInfo(const SystemInformation& info, QWidget* parent = nullptr);

private:
    QPlainTextEdit* txtSystemInfo_ = nullptr;
};

// The about box: product, version, what it is for, the legal and support notices.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(const Database& db, AppState& state, Services services, QWidget* parent = nullptr);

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
