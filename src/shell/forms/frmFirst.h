#pragma once

#include <QDialog>

namespace brassmark {

// The welcome window of the first run; whichever way it is closed, the company details follow.
class frmFirst : public QDialog {
    Q_OBJECT
public:
    explicit frmFirst(QWidget* parent = nullptr);
    static QString welcomeText();
};

} // namespace brassmark
