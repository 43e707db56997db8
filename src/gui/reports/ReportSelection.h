#pragma once

#include "platform/Help.h"
#include "reports/Selection.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace brassmark {

class StatusLine;

// The report selection window the key issue, pinning, doors and keys-by-user reports share: the
// candidates on the left, the print list on the right (both sorted without regard to case), and
// the buttons "Add A&ll >>", "&Add To >", "< &Remove", "&Help", "&Print" and "&Done".
//
// How a report window uses it:
//
//     ReportSelectionSetup setup;
//     setup.windowName = QStringLiteral("frmPrintKeyPages"); // objectName
//     setup.caption = QStringLiteral("Brassmark - Print Key Issue Charts");
//     setup.candidateListName = QStringLiteral("lstAllKeys");
//     setup.candidateHeading = QStringLiteral("All Key Patterns with Labels");
//     setup.printListName = QStringLiteral("lstPrintKeys");
//     setup.printHeading = QStringLiteral("Print Chart");
//     setup.helpContext = helpcontext::keyIssueAndDoorsReports;
//     auto* dialog = new ReportSelection(setup, services.help, parent);
//     dialog->readCandidates(db, [&] { return labelledPatternCandidates(db, system); });
//     dialog->setPrintAction([&](const QStringList& printList) { ...print the report... });
//
// The print action runs under the busy pointer, only when the print list holds entries, with
// the entries in the list's order; the list keeps them so that the report can be printed again.
// Done (and Escape) closes the window; the opener shows the main window again on `finished`.
// `setNote` puts a text under the buttons (the doors report's warning). A window that needs
// more than this may derive from the class and reach the lists through the accessors.
struct ReportSelectionSetup {
    QString windowName;
    QString caption;
    QString candidateListName;
    QString candidateHeading;
    QString printListName;
    QString printHeading;
    int helpContext = helpcontext::printing;
};

class ReportSelection : public QDialog {
    Q_OBJECT

public:
    using PrintAction = std::function<void(const QStringList& printList)>;

    ReportSelection(const ReportSelectionSetup& setup, HelpViewer& help, QWidget* parent = nullptr);

    // Fills the candidate list (the list sorts the entries); the print list is emptied.
    void setCandidates(SelectionCandidates candidates);
    // Fills the candidate list from `read` now (its errors go to the caller), and again whenever
    // another program commits a change to the database while the window is up front: the entry
    // chosen stays chosen, and the print list loses only what no candidate prints any more. The
    // database must outlive the window.
    void readCandidates(const Database& db, std::function<SelectionCandidates()> read);
    void setPrintAction(PrintAction action) { print_ = std::move(action); }
    void setNote(const QString& name, const QString& text);
    // The system beep of Remove with nothing to remove; tests listen to it.
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    const SelectionCandidates& candidates() const { return candidates_; }
    // The print list's entries in its order.
    QStringList printList() const;
    QListWidget* candidateList() const { return candidateList_; }
    QListWidget* printListWidget() const { return printList_; }
    // The line under the buttons that says where the last printout went.
    StatusLine* statusLine() const { return status_; }

    void addSelected();
    void addAll();
    void removeSelected();
    void printReport();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fillCandidateList();
    // The candidate the selected row of the candidate list stands for.
    std::optional<SelectionCandidate> selectedCandidate() const;
    void showChangesMadeElsewhere();
    void setPrintListEntries(const QStringList& entries);
    void enablePrinting(bool enabled);

    HelpViewer& help_;
    int helpContext_;
    SelectionCandidates candidates_;
    std::function<SelectionCandidates()> read_;
    PrintAction print_;
    std::function<void()> beep_;

    QListWidget* candidateList_ = nullptr;
    QListWidget* printList_ = nullptr;
    QPushButton* cmdAddAll_ = nullptr;
    QPushButton* cmdAddTo_ = nullptr;
    QPushButton* cmdRemove_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QLabel* note_ = nullptr;
    StatusLine* status_ = nullptr;
};

} // namespace brassmark
