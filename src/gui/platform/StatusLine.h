#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace brassmark {

class ProgramPrinter;

// The line at the foot of a window that confirms what the user has just done: an event recorded
// ("Return of 101-1 recorded"), a report printed, or a file written ("Saved keylist.pdf", with
// Open File beside it to open the file). Screen readers are told each new line as it comes.
class StatusLine : public QWidget {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    // Shows `text` (an event recorded); no file to open.
    void showDone(const QString& text);
    // Shows where a printout went: the file written, with Open File, or the printer.
    void showPrinted(const ProgramPrinter& printer, const QString& documentName);
    QString text() const;
    // The file Open File opens; empty when the line names none.
    const QString& file() const { return file_; }

private:
    void showLine(const QString& text, const QString& file);
    QLabel* lblStatus_ = nullptr;
    QPushButton* cmdOpenFile_ = nullptr;
    QString file_;
};

} // namespace brassmark
