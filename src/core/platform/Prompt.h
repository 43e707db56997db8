#pragma once

#include <QString>

namespace brassmark {

// YesNo: the program asks them before deleting, and No is the default button, so that Enter
// alone never deletes. YesNoToRecord: Yes and No with Yes the default, for a question that
// confirms a record the user has just asked for (a unit's return, loss, theft, find or
// destruction); with nobody there to answer it is still answered No.
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoToRecord };
enum class PromptIcon { None, Information, Warning, Critical, Question };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// Every message the program shows goes through one prompter, which returns the answer. The
// windows get the message-box prompter; tests script the answers and read the texts.
class Prompter {
public:
    virtual ~Prompter();
    // An empty title means the application title.
    virtual PromptAnswer ask(const QString& text, PromptButtons buttons = PromptButtons::Ok,
                             PromptIcon icon = PromptIcon::None, const QString& title = {}) = 0;
    // Asks for the name of a file to write, offering `suggested`; `filter` as "PDF files (*.pdf)".
    // An empty result means the user cancelled.
    virtual QString askSaveFileName(const QString& title, const QString& suggested,
                                    const QString& filter) = 0;
    // Answers every question still waiting for the user with its safe choice (No, Cancel, or OK
    // where that is the only button; no file for a file question), as when nobody is there to
    // answer and the program must end. A prompter that answers at once has none open.
    virtual void answerOpenQuestionsSafely() {}
};

// The program's question before a deletion: "Are you sure you want to delete " + name + "?",
// asked with PromptButtons::YesNo.
QString deletionQuestion(const QString& name);

} // namespace brassmark
