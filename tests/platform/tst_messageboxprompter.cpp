#include "platform/AppState.h"
#include "platform/Prompt.h"
#include "platform/forms/MessageBoxPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace brassmark;

// The message boxes of the running program, looked at while they are open.
class TestMessageBoxPrompter : public QObject {
    Q_OBJECT

    AppState state_;

    struct Seen {
        QString title;
        QString text;
        QString defaultButton;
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
};

QTEST_MAIN(TestMessageBoxPrompter)
#include "tst_messageboxprompter.moc"
