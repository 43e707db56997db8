#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace brassmark {

// Typing that a window had not saved when the program ended without its user (the log-off
// after a spell without activity): each field's name and text, in the window's order, and what
// the typing belonged to (a key, a department), so that the window can be brought back to it.
struct Draft {
    QList<QPair<QString, QString>> fields;
    QStringList context;
};

// The drafts of one database, one per account and window, each in a file of its own that only
// the user of the computer can read (0600, in a folder of mode 0700). Nothing here is a record:
// a draft is offered back to the user, who saves it or lets it go.
class DraftStore {
public:
    // `folder` holds the drafts of every database; `database` names the one these belong to.
    DraftStore(QString folder, QString database);
    // The drafts folder of the running program, in its data folder.
    static QString defaultFolder();

    // Replaces the account's draft of the window. Throws std::runtime_error when it cannot be
    // written.
    void keep(const QString& account, const QString& window, const Draft& draft) const;
    // The account's draft of the window; none when there is none or it cannot be read.
    std::optional<Draft> find(const QString& account, const QString& window) const;
    void remove(const QString& account, const QString& window) const;

private:
    QString fileOf(const QString& account, const QString& window) const;

    QString folder_;
    QString database_;
};

} // namespace brassmark
