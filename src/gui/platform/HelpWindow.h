#pragma once

#include "platform/AppState.h"
#include "platform/Help.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace brassmark {

// Makes the resources compiled into the window library (help file, licence) readable; the
// library is static, so nothing else would pull them into the program.
void loadEmbeddedResources();

// The help window: the list of topics and the keyword index beside the topic shown.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    void setDocument(HelpDocument document);
    // Shows the topic; an unknown number shows the contents.
    void showTopic(int context);
    void showIndexTab();
    int currentTopic() const { return current_; }
    // Shows the window in front, and usable, over the modal window the user is in (a pinning
    // chart, a dialog), or on its own when there is none; it stays open, in front, after that
    // window closes.
    void bringForward();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void followLink(const QUrl& url);
    void showKeyword(QTreeWidgetItem* item);
    void findKeyword(const QString& typed);
    void goBack();
    void display(int context, bool remember);

    HelpDocument document_;
    int current_ = 0;
    QList<int> history_;
    QTabWidget* tabHelp_ = nullptr;
    QListWidget* lstTopics_ = nullptr;
    QLineEdit* txtKeyword_ = nullptr;
    QTreeWidget* lstKeywords_ = nullptr;
    QPushButton* cmdDisplay_ = nullptr;
    QPushButton* cmdBack_ = nullptr;
    QTextBrowser* txtTopic_ = nullptr;
};

// The help viewer of the running program: opens the help file in one help window, which stays
// open beside the program's windows. The file is read afresh for every request, and a missing
// or unreadable file is passed over without a word.
class FileHelpViewer final : public HelpViewer {
public:
    FileHelpViewer(AppState& state, QString helpFile);
    ~FileHelpViewer() override;

    void showContents() override;
    void showIndex() override;
    void showContext(int context) override;

    // The window, once a request has opened it.
    HelpWindow* window() const { return window_.data(); }

private:
    HelpWindow* open();

    AppState& state_;
    QString helpFile_;
    // Owned here; while a modal window is open the help window is lent to it as a child window,
    // so a guard notices if it ever goes with that window.
    QPointer<HelpWindow> window_;
};

// Each window names its help topic once; F1 anywhere in the program then shows the topic of the
// window (or part of a window) that has the focus: the widget's own topic or its nearest
// parent's, the contents when none has one. Message boxes take their parent window's topic.
void setHelpContext(QWidget& widget, int context);
int helpContextOf(const QWidget* widget);

// The F1 key of the whole program: one filter on the application object, installed for as long
// as this object lives. The viewer must outlive it.
class F1Help final : public QObject {
public:
    explicit F1Help(HelpViewer& help);
    ~F1Help() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HelpViewer& help_;
};

} // namespace brassmark
