#pragma once

#include "platform/AppState.h"
#include "users/Inactivity.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTimer;

namespace brassmark {

// The warning after a long spell without activity: a two-minute countdown, after which the
// program ends. Moving the mouse over the window (or any other activity in the program) cancels
// it and restarts the inactivity count; Cancel (or Escape, or the close box) closes it and
// leaves the count as it is.
class LogOffDialog : public QDialog {
    Q_OBJECT
public:
    explicit LogOffDialog(AppState& state, QWidget* parent = nullptr);

    // Shows the warning in front of every other window, with the mouse and the keyboard.
    void showInFront();

    // The warning after `minutes` without activity, naming the windows with typing not saved.
    static QString warningText(int minutes, const QStringList& unsavedWindows = {});
    void setUnsavedWindows(const QStringList& titles);
    static QString cancelledText();

    // One tick of the countdown (Timer1, every 980 ms while the window is shown).
    void countdownTick();
    // How long the cancel message stays before the window closes.
    void setCancelPause(int ms) { cancelPauseMs_ = ms; }

Q_SIGNALS:
    // The countdown ran out with Auto Logoff on: the program must end now.
    void timeRanOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void userActive();
    bool pressesCancel(const QObject* watched, const QEvent& event) const;

    AppState& state_;
    LogoffCountdown countdown_;
    QLabel* Label1_ = nullptr;
    QLabel* lblTimeout_ = nullptr;
    QPushButton* CancelButton_ = nullptr;
    QTimer* Timer1_ = nullptr;
    int cancelPauseMs_ = 400;
    bool cancelling_ = false;
    bool placed_ = false;
};

} // namespace brassmark
