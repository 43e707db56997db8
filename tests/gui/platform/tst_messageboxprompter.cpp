#include "platform/AppState.h"
#include "platform/MessageBoxPrompter.h"
#include "platform/Prompt.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <optional>

using namespace brassmark;

// The message boxes of the running program, looked at while they are open.
class TestMessageBoxPrompter : public QObject {
    Q_OBJECT

    AppState state_;

    struct Seen {
        QString title;
        QString text;
        QString defaultButton;
        int width = 0;
    };
    // Asks, looks at the box once it is open, and answers by Enter as a hurried user would.
    Seen askAndPressEnter(PromptButtons buttons, PromptAnswer* answer) {
        Seen seen;
        QTimer::singleShot(0, this, [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            seen.width = box->width();
            QTest::keyClick(box, Qt::Key_Return);
        });
        MessageBoxPrompter boxes(state_);
        Prompter& prompter = boxes;
        *answer = prompter.ask(deletionQuestion(QStringLiteral("Schlage")), buttons,
                               PromptIcon::Question);
        return seen;
    }

private Q_SLOTS:
    // Every deletion question has No as its default: Enter alone never deletes.
    void deletionQuestionDefaultsToNo() {
        state_.setCompanyName(QStringLiteral("Acme"));
        PromptAnswer answer = PromptAnswer::Yes;
        const Seen seen = askAndPressEnter(PromptButtons::YesNo, &answer);
        QCOMPARE(seen.text, QStringLiteral("Are you sure you want to delete Schlage?"));
        QCOMPARE(seen.title, QStringLiteral("Brassmark for Acme"));
        QVERIFY(seen.defaultButton.contains(QStringLiteral("No")));
        QCOMPARE(answer, PromptAnswer::No);
    }

    // A question that records what the user has just asked for (a unit's return, its loss) has
    // Yes as its default, and a short message keeps a long title whole.
    void recordingQuestionDefaultsToYesAndTitlesShowWhole() {
        state_.setCompanyName(QStringLiteral(
            "Acme Locksmiths, Safe Engineers and Security Consultants of Northfield"));
        PromptAnswer answer = PromptAnswer::No;
        const Seen seen = askAndPressEnter(PromptButtons::YesNoToRecord, &answer);
        QVERIFY(seen.defaultButton.contains(QStringLiteral("Yes")));
        QCOMPARE(answer, PromptAnswer::Yes);
        // Beside the title the window manager draws the box's icon and its buttons (about four
        // letters high each): the box leaves room for them, where Qt alone leaves 50 pixels.
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        QVERIFY2(seen.width >= title.horizontalAdvance(seen.title) + 4 * title.height(),
                 qPrintable(QStringLiteral("%1 for a title of %2")
                                .arg(seen.width)
                                .arg(title.horizontalAdvance(seen.title))));
    }

    // With nobody there to answer, every open question, a question asked from within another
    // one's handler too, gets the answer that changes nothing.
    void openQuestionsAnsweredSafely_data() {
        QTest::addColumn<PromptButtons>("buttons");
        QTest::addColumn<PromptAnswer>("safe");
        QTest::newRow("Yes or No") << PromptButtons::YesNo << PromptAnswer::No;
        QTest::newRow("Yes or No to record") << PromptButtons::YesNoToRecord << PromptAnswer::No;
        QTest::newRow("OK or Cancel") << PromptButtons::OkCancel << PromptAnswer::Cancel;
        QTest::newRow("Yes, No or Cancel") << PromptButtons::YesNoCancel << PromptAnswer::Cancel;
        QTest::newRow("a message") << PromptButtons::Ok << PromptAnswer::Ok;
    }
    void openQuestionsAnsweredSafely() {
        QFETCH(PromptButtons, buttons);
        QFETCH(PromptAnswer, safe);
        MessageBoxPrompter boxes(state_);
        Prompter& prompter = boxes;
        std::optional<PromptAnswer> inner;
        QTimer::singleShot(0, this, [&] {
            QTimer::singleShot(0, this, [&] {
                QCOMPARE(openBoxes(), 2);
                prompter.answerOpenQuestionsSafely();
            });
            inner = prompter.ask(QStringLiteral("Inner"), buttons);
        });
        const PromptAnswer outer = prompter.ask(QStringLiteral("Outer"), buttons);
        QCOMPARE(inner, std::optional(safe));
        QCOMPARE(outer, safe);
        QCOMPARE(openBoxes(), 0);
    }

private:
    static long openBoxes() {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::count_if(windows.begin(), windows.end(), [](const QWidget* widget) {
            return qobject_cast<const QMessageBox*>(widget) && widget->isVisible();
        });
    }
};

BRASSMARK_TEST_MAIN(TestMessageBoxPrompter)
#include "tst_messageboxprompter.moc"
