/*
 * Exercises ReportSelection, the two-list window under every report dialog, with no printer
 * attached. makeDialog gives it a fixed setup, counts beeps through setBeep and records each list
 * passed to the print action in printed_. Candidates come from keys, with a padded label as the
 * value added to the print list. Tests drive the buttons, double-click, keyboard, Help and Done,
 * then compare the print list, the Remove and Print states, beeps and prints. The last two tests
 * read candidates from a temporary database, one while another connection commits.
 */
#include "platform/HelpWindow.h"
#include "reports/ReportSelection.h"
#include "reports/Selection.h"
#include "store/ChangeWatcher.h"
#include "support/Fakes.h"
#include "support/KeyUserRows.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

// The selection window every report dialog is built on, driven by its controls' names.
class tst_reportselection : public QObject {
    Q_OBJECT

    RecordingHelp help_;
    // Rebuilt by makeDialog in each test and destroyed in cleanup, before anything it reads is
    // gone.
    std::unique_ptr<ReportSelection> dialog_;
    // One entry per press of Print that reached the print action, holding the list it received.
    QList<QStringList> printed_;
    // How many times the dialog asked to beep instead of acting; init resets it.
    int beeps_ = 0;

    // Looks a control up inside the current dialog and aborts with qFatal when it is missing.
    template <typename T = QPushButton> T* find(const char* name) {
        T* widget = dialog_->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QListWidget* candidates() { return find<QListWidget>("lstAllKeys"); }
    QListWidget* printList() { return find<QListWidget>("lstPrintKeys"); }
    static QStringList texts(const QListWidget* list) {
        QStringList entries;
        for (int row = 0; row < list->count(); ++row)
            entries << list->item(row)->text();
        return entries;
    }
    // Returns the first row whose text begins with start. When none does, qFatal stops the run, so
    // callers never get null.
    static QListWidgetItem* itemStarting(QListWidget* list, const QString& start) {
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text().startsWith(start))
                return list->item(row);
        qFatal("no entry %s", qPrintable(start));
    }
    // An empty start leaves nothing selected, which the button rows use to press buttons with no
    // selection.
    static void pick(QListWidget* list, const QString& start) {
        list->clearSelection();
        if (!start.isEmpty())
            itemStarting(list, start)->setSelected(true);
    }

    // Uses the key issue chart window's names and captions, so controls are found by those names.
    // Beeps and prints go to this object's counters rather than to a speaker or printer.
    void makeDialog(SelectionCandidates candidates) {
        ReportSelectionSetup setup;
        setup.windowName = QStringLiteral("frmPrintKeyPages");
        setup.caption = QStringLiteral("Brassmark - Print Key Issue Charts");
        setup.candidateListName = QStringLiteral("lstAllKeys");
        setup.candidateHeading = QStringLiteral("All Key Patterns with Labels");
        setup.printListName = QStringLiteral("lstPrintKeys");
        setup.printHeading = QStringLiteral("Print Chart");
        setup.helpContext = helpcontext::keyIssueAndDoorsReports;
        dialog_ = std::make_unique<ReportSelection>(setup, help_);
        dialog_->setBeep([this] { ++beeps_; });
        dialog_->setPrintAction([this](const QStringList& list) { printed_ << list; });
        dialog_->setCandidates(std::move(candidates));
    }
    // Each label becomes display text of the label padded to 12, then "Key " and the label, with
    // the padded label as value. So b2 shows as b2, ten blanks, "Key b2" and adds "b2" plus ten
    // blanks.
    static SelectionCandidates keys(const QStringList& labels) {
        SelectionCandidates made;
        for (const QString& label : labels)
            made.push_back({label.leftJustified(12) + QStringLiteral("Key ") + label,
                            label.leftJustified(12)});
        return made;
    }

private Q_SLOTS:
    void init() {
        printed_.clear();
        beeps_ = 0;
        help_.contexts.clear();
    }
    void cleanup() { dialog_.reset(); }

    void opensWithItsCaptionsAndButtonsOff() {
        makeDialog(keys({QStringLiteral("b2"), QStringLiteral("A1"), QStringLiteral("C3")}));
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
        QCOMPARE(dialog_->windowTitle(), QStringLiteral("Brassmark - Print Key Issue Charts"));
        QCOMPARE(candidates()->accessibleName(), QStringLiteral("All Key Patterns with Labels"));
        QCOMPARE(printList()->accessibleName(), QStringLiteral("Print Chart"));
        // Each entry is object name, caption with its mnemonic ampersand, and accessible name
        // without it, separated by bars.
        const QStringList captions{QStringLiteral("cmdAddAll|Add A&ll >>|Add All >>"),
                                   QStringLiteral("cmdAddTo|&Add To >|Add To >"),
                                   QStringLiteral("cmdRemove|< &Remove|< Remove"),
                                   QStringLiteral("cmdHelp|&Help|Help"),
                                   QStringLiteral("cmdPrint|&Print|Print"),
                                   QStringLiteral("cmdCancel|&Done|Done")};
        for (const QString& line : captions) {
            const QStringList parts = line.split(QLatin1Char('|'));
            const auto* push = find(qPrintable(parts[0]));
            QCOMPARE(push->text(), parts[1]);
            QCOMPARE(push->accessibleName(), parts[2]);
        }
        QVERIFY(!find("cmdRemove")->isEnabled());
        QVERIFY(!find("cmdPrint")->isEnabled());
        // Sorted without regard to case: "b2" between "A1" and "C3".
        QCOMPARE(texts(candidates()), (QStringList{QStringLiteral("A1          Key A1"),
                                                   QStringLiteral("b2          Key b2"),
                                                   QStringLiteral("C3          Key C3")}));
        // A quarter of the free screen space from the left and the top.
        const QRect screen = dialog_->screen()->availableGeometry();
        QCOMPARE(dialog_->frameGeometry().left() - screen.left(),
                 (screen.width() - dialog_->frameGeometry().width()) / 4);
    }

    // Each row: the steps, then the print list, the state of Remove and Print, the beeps and
    // what was printed. Steps: "add:X" selects the candidate starting with X (none when X is
    // empty) and presses Add To; "dbl:X" double-clicks it; "all" presses Add All; "rem:X"
    // selects X in the print list (none when empty) and presses Remove; "print" presses Print.
    void buttons_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("printList");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<int>("prints");
        // Turns a braced list of C strings into a QStringList so each row fits on a few lines.
        const auto l = [](std::initializer_list<const char*> items) {
            QStringList list;
            for (const char* item : items)
                list << QString::fromLatin1(item);
            return list;
        };
        QTest::newRow("add one") << l({"add:C3"}) << l({"C3          "}) << true << 0 << 0;
        QTest::newRow("add keeps order")
            << l({"add:C3", "add:b2", "add:A1"})
            << l({"A1          ", "b2          ", "C3          "}) << true << 0 << 0;
        QTest::newRow("same key twice is one entry")
            << l({"add:A1", "dbl:A1"}) << l({"A1          "}) << true << 0 << 0;
        // Add To with nothing selected leaves the list empty yet still turns Remove and Print on.
        QTest::newRow("add with nothing selected enables")
            << l({"add:"}) << QStringList{} << true << 0 << 0;
        QTest::newRow("print on an empty list does nothing")
            << l({"add:", "print"}) << QStringList{} << true << 0 << 0;
        QTest::newRow("add all replaces the list")
            << l({"add:A1", "all"}) << l({"A1          ", "b2          ", "C3          "}) << true
            << 0 << 0;
        QTest::newRow("remove the selected")
            << l({"all", "rem:b2"}) << l({"A1          ", "C3          "}) << true << 0 << 0;
        QTest::newRow("remove nothing selected beeps")
            << l({"all", "rem:"}) << l({"A1          ", "b2          ", "C3          "}) << true
            << 1 << 0;
        // Remove on an empty list beeps, then turns both buttons off.
        QTest::newRow("remove from an empty list beeps and disables")
            << l({"add:", "rem:"}) << QStringList{} << false << 1 << 0;
        QTest::newRow("removing the last disables")
            << l({"add:b2", "rem:b2"}) << QStringList{} << false << 0 << 0;
        // Print leaves the list in place, so a second press prints the same entry again.
        QTest::newRow("print keeps the list, prints again")
            << l({"add:b2", "print", "print"}) << l({"b2          "}) << true << 0 << 2;
    }
    void buttons() {
        QFETCH(QStringList, steps);
        makeDialog(keys({QStringLiteral("b2"), QStringLiteral("A1"), QStringLiteral("C3")}));
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
        // Steps run in order. arg is the text after the first colon, so it is empty for all and
        // print.
        for (const QString& step : std::as_const(steps)) {
            const QString arg = step.section(QLatin1Char(':'), 1);
            if (step.startsWith(QLatin1String("add:"))) {
                pick(candidates(), arg);
                QTest::mouseClick(find("cmdAddTo"), Qt::LeftButton);
            } else if (step.startsWith(QLatin1String("dbl:"))) {
                pick(candidates(), arg);
                QListWidgetItem* item = itemStarting(candidates(), arg);
                const QPoint at = candidates()->visualItemRect(item).center();
                QTest::mouseDClick(candidates()->viewport(), Qt::LeftButton, {}, at);
            } else if (step == QLatin1String("all")) {
                QTest::mouseClick(find("cmdAddAll"), Qt::LeftButton);
            } else if (step.startsWith(QLatin1String("rem:"))) {
                pick(printList(), arg);
                QTest::mouseClick(find("cmdRemove"), Qt::LeftButton);
            } else if (step == QLatin1String("print")) {
                QTest::mouseClick(find("cmdPrint"), Qt::LeftButton);
            }
        }
        QTEST(texts(printList()), "printList");
        // Remove and Print are expected to share one state, so a single column checks both.
        QTEST(find("cmdRemove")->isEnabled(), "enabled");
        QTEST(find("cmdPrint")->isEnabled(), "enabled");
        QTEST(beeps_, "beeps");
        QTEST(int(printed_.size()), "prints");
        // In every row that prints, nothing changes the list after printing, so each recorded
        // print must equal the final list.
        for (const QStringList& list : std::as_const(printed_))
            QCOMPARE(list, texts(printList()));
    }

    // From the keyboard alone: Enter adds the current candidate, Delete removes, Enter on the
    // print list removes too.
    void keyboard() {
        makeDialog(keys({QStringLiteral("A1"), QStringLiteral("B2")}));
        dialog_->show();
        // Waits for the window to be active, not merely exposed, so key clicks reach the focused
        // list.
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
        candidates()->setFocus();
        // End then Home makes A1 the current row before Return adds it.
        QTest::keyClick(candidates(), Qt::Key_End);
        QTest::keyClick(candidates(), Qt::Key_Home);
        QTest::keyClick(candidates(), Qt::Key_Return);
        QCOMPARE(texts(printList()), QStringList{QStringLiteral("A1          ")});
        printList()->setFocus();
        printList()->setCurrentRow(0);
        QTest::keyClick(printList(), Qt::Key_Delete);
        QCOMPARE(printList()->count(), 0);
        QVERIFY(!find("cmdPrint")->isEnabled());
        // Escape on the print list must close the dialog.
        QTest::keyClick(printList(), Qt::Key_Escape);
        QVERIFY(!dialog_->isVisible());
    }

    void helpAndDone() {
        makeDialog(keys({QStringLiteral("A1")}));
        // While f1 exists, F1 on the candidates must record the same help context as the Help
        // button.
        const F1Help f1(help_);
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
        QTest::mouseClick(find("cmdHelp"), Qt::LeftButton);
        QTest::keyClick(candidates(), Qt::Key_F1);
        QCOMPARE(help_.contexts, (QList<int>{helpcontext::keyIssueAndDoorsReports,
                                             helpcontext::keyIssueAndDoorsReports}));
        // Done must emit finished exactly once and hide the dialog.
        QSignalSpy finished(dialog_.get(), &QDialog::finished);
        QTest::mouseClick(find("cmdCancel"), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!dialog_->isVisible());
    }

    // A row is its candidate, not its text: of two users whose names begin alike, the one
    // picked is the one added, whichever comes first in the file.
    void rowIsItsCandidate_data() {
        // picked is the prefix selected in the candidates; added is the value the print list must
        // then hold. The trailing blank in the shorter prefixes keeps them from matching the
        // longer entry.
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("added");
        QTest::newRow("longer name, shorter first in the file")
            << QStringLiteral("Lee Alan") << QStringLiteral("Lee Alan");
        QTest::newRow("shorter name") << QStringLiteral("Lee Al ") << QStringLiteral("Lee Al");
        QTest::newRow("label that begins another")
            << QStringLiteral("A1 ") << QStringLiteral("A1          ");
    }
    void rowIsItsCandidate() {
        QFETCH(QString, picked);
        QFETCH(QString, added);
        SelectionCandidates offered{
            {QStringLiteral("Lee Al      ADMIN"), QStringLiteral("Lee Al")},
            {QStringLiteral("Lee Alan    ADMIN"), QStringLiteral("Lee Alan")}};
        // Adds A and A1, where A's label begins A1's, for the third row.
        for (const SelectionCandidate& key : keys({QStringLiteral("A"), QStringLiteral("A1")}))
            offered.push_back(key);
        makeDialog(offered);
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
        pick(candidates(), picked);
        QTest::mouseClick(find("cmdAddTo"), Qt::LeftButton);
        QCOMPARE(dialog_->printList(), QStringList{added});
    }

    // Read from the database, the candidates follow another program's commits while the window
    // waits: the entry chosen stays chosen, and the print list loses only a key no longer
    // labelled so.
    void candidatesFollowAnotherProgramsCommits() {
        TempDatabase temp;
        // Three keys labelled K1 to K3 in system 1, at positions 1 to 3.
        for (int i = 1; i <= 3; ++i)
            insertKey(temp.db(), 1, 1, i, QStringLiteral("K%1").arg(i));
        makeDialog({});
        const Database& db = temp.db();
        // The candidates are loaded through a function, so the list can be read again from the
        // database after a commit.
        dialog_->readCandidates(db, [&db] { return labelledPatternCandidates(db, 1); });
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
        // K1 and K2 go to the print list. K3 is left selected so the check below shows the
        // selection survives the reload.
        pick(candidates(), QStringLiteral("K1"));
        dialog_->addSelected();
        pick(candidates(), QStringLiteral("K2"));
        dialog_->addSelected();
        pick(candidates(), QStringLiteral("K3"));
        {
            // A second connection, opened and closed inside this block, relabels K2 as K9 and adds
            // K4, all in one committed transaction.
            const Database other = openTheDatabase(temp.path());
            WriteTransaction writing(other);
            other.exec(QStringLiteral("UPDATE Patterns SET Label = 'K9' WHERE Label LIKE 'K2%'"));
            insertKey(other, 1, 1, 4, QStringLiteral("K4"));
            writing.commit();
        }
        // Waits up to three poll periods plus two seconds for the new row. The list then holds K1,
        // K3, K4 and K9, with K9 last in label order.
        QTRY_COMPARE_WITH_TIMEOUT(texts(candidates()).size(), 4, 3 * ChangeWatcher::kPollMs + 2000);
        QVERIFY(texts(candidates()).last().startsWith(QStringLiteral("K9")));
        QCOMPARE(candidates()->selectedItems().size(), 1);
        QVERIFY(candidates()->selectedItems().first()->text().startsWith(QStringLiteral("K3")));
        // K2 has left the print list because no key is labelled K2 any more. K1 remains, so Print
        // stays on.
        QCOMPARE(texts(printList()), QStringList{QStringLiteral("K1").leftJustified(12)});
        QVERIFY(find("cmdPrint")->isEnabled());
        dialog_.reset(); // before its database
    }

    // Labelled patterns only (not empty, not beginning with a blank), in label order; keyable
    // ones leave out the masters.
    void labelledPatterns() {
        // Besides the labelled keys, this adds one key with an empty label, one in system 2 and a
        // raw row whose label begins with a blank. None of these three may be offered.
        TempDatabase temp;
        insertKey(temp.db(), 1, 1, 0, QStringLiteral("K2"), QStringLiteral("Second"));
        insertKey(temp.db(), 1, 1, 1, QString());
        insertKey(temp.db(), 1, 1, 4, QStringLiteral("M1"), QStringLiteral("Master")); // master
        insertKey(temp.db(), 1, 1, 2, QStringLiteral("K1"), QStringLiteral("First"));
        insertKey(temp.db(), 2, 1, 2, QStringLiteral("OTHER"));
        temp.db().exec(QStringLiteral("INSERT INTO Patterns (SystemNumber, Label) VALUES (1, ?)"),
                       {QStringLiteral(" lead")});
        // Sorted by label, masters included. Each value is the label padded to 12 characters.
        QCOMPARE(labelledPatternCandidates(temp.db(), 1),
                 (SelectionCandidates{
                     {QStringLiteral("K1          First"), QStringLiteral("K1          ")},
                     {QStringLiteral("K2          Second"), QStringLiteral("K2          ")},
                     {QStringLiteral("M1          Master"), QStringLiteral("M1          ")}}));
        // With the keyable flag set, the master M1 is dropped, leaving K1 and K2.
        QCOMPARE(labelledPatternCandidates(temp.db(), 1, true).size(), size_t(2));
    }
};

BRASSMARK_TEST_MAIN(tst_reportselection)
#include "tst_reportselection.moc"
