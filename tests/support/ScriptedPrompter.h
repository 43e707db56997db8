#pragma once

#include "platform/Prompt.h"

#include <QList>
#include <QStringList>

namespace brassmark::test {

// Records every prompt and answers from a script; a prompt beyond the script is answered Cancel
// (or No) and counted as unexpected, so tests compare `texts` and check `unexpected`.
class ScriptedPrompter final : public Prompter {
public:
    struct Asked {
        QString text;
        PromptButtons buttons;
        PromptIcon icon;
        QString title;
    };

    QList<PromptAnswer> script;
    QList<Asked> asked;
    int unexpected = 0;

    PromptAnswer ask(const QString& text, PromptButtons buttons, PromptIcon icon,
                     const QString& title) override {
        asked.append({text, buttons, icon, title});
        if (script.isEmpty()) {
            ++unexpected;
            return buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoToRecord
                       ? PromptAnswer::No
                       : PromptAnswer::Cancel;
        }
        return script.takeFirst();
    }
    // File names to answer save-file questions with, in order; none left answers as a cancel.
    QStringList fileNames;
    QStringList fileTitles;
    QString askSaveFileName(const QString& title, const QString&, const QString&) override {
        fileTitles << title;
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    QStringList texts() const {
        QStringList all;
        for (const Asked& a : asked)
            all << a.text;
        return all;
    }
};

} // namespace brassmark::test
