#pragma once

#include "platform/Services.h"
#include "tracking/Exposure.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace brassmark {

class StatusLine;

// The lost key report on screen: what the lost key opens, the other copies out, and the rekey
// with its pinning, as it prints (column for column), with Print to put it on paper.
class ExposureWindow : public QDialog {
    Q_OBJECT

public:
    // `title` is the application title; `withPinning` whether the account may read key cuts.
    ExposureWindow(Exposure exposure, QString title, bool withPinning, Services services,
                   QWidget* parent = nullptr);

    // The report as the window shows it.
    QString reportText() const;

private:
    void print();

    Exposure exposure_;
    QString title_;
    bool withPinning_;
    Services services_;
    QPlainTextEdit* txtReport_ = nullptr;
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    StatusLine* status_ = nullptr;
};

} // namespace brassmark
