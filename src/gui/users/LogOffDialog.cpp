#include "users/LogOffDialog.h"

#include "platform/Activity.h"
#include "platform/Controls.h"
#include "platform/Help.h"
#include "platform/HelpWindow.h"
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace brassmark {

namespace {

QFont boldFont(const QFont& base, int points) {
    QFont font = base;
    font.setPointSize(points);
    font.setBold(true);
    return font;
}

} // namespace

LogOffDialog::LogOffDialog(AppState& state, QWidget* parent)
    // A fixed frame with a title and a close box, without minimise and maximise. As a window
    // of its owner it stays out of the task bar; it stays on top of whichever window is open.
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      state_(state) {
    setObjectName(QStringLiteral("frmLogoff"));
    setWindowTitle(QStringLiteral("System Inactivity Detected"));
    setHelpContext(*this, helpcontext::autoLogoff);

    Label1_ = new QLabel(warningText(state_.logoffMinutes), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setTextFormat(Qt::PlainText); // keeps the two blanks of the cancel message
    Label1_->setWordWrap(true);
    Label1_->setFont(boldFont(Label1_->font(), 12));
    Label1_->setFixedWidth(Label1_->fontMetrics().averageCharWidth() * 42);
    Label1_->setMinimumHeight(Label1_->fontMetrics().lineSpacing() * 5);
    Label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lblTimeout_ = new QLabel(LogoffCountdown::initialText(), this);
    lblTimeout_->setObjectName(QStringLiteral("lblTimeout"));
    lblTimeout_->setTextFormat(Qt::PlainText);
    lblTimeout_->setFont(boldFont(lblTimeout_->font(), 18));
    lblTimeout_->setAlignment(Qt::AlignCenter);
    QPalette red = lblTimeout_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblTimeout_->setPalette(red);
    setValueCaption(*lblTimeout_, QStringLiteral("Time left before log-off"));

    CancelButton_ = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton_->setObjectName(QStringLiteral("CancelButton"));
    CancelButton_->setAccessibleName(QStringLiteral("Cancel"));
    CancelButton_->setDefault(true);

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(kCountdownTickMs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CancelButton_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(Label1_);
    layout->addWidget(lblTimeout_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(CancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(Timer1_, &QTimer::timeout, this, &LogOffDialog::countdownTick);
}

void LogOffDialog::showInFront() {
    // A question left open blocks every window shown before it; so that the warning can still
    // be seen, moused over and cancelled, it becomes the modal window above that question.
    if (QApplication::activeModalWidget())
        setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

namespace {

QString minutesText(int minutes) {
    return minutes == 1 ? QStringLiteral("1 Minute") : QStringLiteral("%1 Minutes").arg(minutes);
}

} // namespace

QString LogOffDialog::warningText(int minutes, const QStringList& unsavedWindows) {
    QString text = QStringLiteral("Brassmark has detected no activity for over %1, You will be "
                                  "automatically Loged off and the program closed in %2, when "
                                  "the timer reaches 0:00.")
                       .arg(minutesText(minutes), minutesText(LogoffCountdown::kMinutes));
    if (!unsavedWindows.isEmpty())
        text += QStringLiteral("\n\nNot saved yet: typing in %1. It is kept for you and offered "
                               "back when you next log on.")
                    .arg(unsavedWindows.join(QStringLiteral(", ")));
    return text;
}

void LogOffDialog::setUnsavedWindows(const QStringList& titles) {
    if (!cancelling_)
        Label1_->setText(warningText(state_.logoffMinutes, titles));
}

QString LogOffDialog::cancelledText() {
    return QStringLiteral(" Mouse Movement detected,  canceling Logoff");
}

void LogOffDialog::countdownTick() {
    const bool ended = countdown_.tick(state_.autoLogoff);
    lblTimeout_->setText(countdown_.text());
    if (ended) {
        Timer1_->stop();
        Q_EMIT timeRanOut();
    }
}

// While the warning is up, the user's own doing anywhere in the program cancels it: a mouse
// move over this window as much as typing on in another one (the window system's events only,
// not those Qt makes up when windows appear under a resting pointer). The keys that press
// Cancel are Cancel.
bool LogOffDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->spontaneous() && ActivityWatch::isUserActivity(*event) &&
        !(event->type() == QEvent::KeyPress && pressesCancel(watched, *event)))
        userActive();
    return QDialog::eventFilter(watched, event);
}

bool LogOffDialog::pressesCancel(const QObject* watched, const QEvent& event) const {
    const auto& key = static_cast<const QKeyEvent&>(event);
    const auto* widget = qobject_cast<const QWidget*>(watched);
    const QWindow* window = qobject_cast<const QWindow*>(watched);
    const bool here = (widget && widget->window() == this) || (window && window == windowHandle());
    if (!here)
        return false;
    switch (key.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return true;
    case Qt::Key_C: return key.modifiers() & Qt::AltModifier;
    default: return false;
    }
}

void LogOffDialog::userActive() {
    if (cancelling_ || !isVisible())
        return;
    cancelling_ = true;
    Timer1_->stop();
    Label1_->setText(cancelledText());
    // A moment to read the message; the program goes on meanwhile.
    QTimer::singleShot(cancelPauseMs_, this, [this] {
        resetInactivity(state_);
        accept();
    });
}

void LogOffDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QCoreApplication::instance()->installEventFilter(this);
    if (!placed_) {
        placed_ = true;
        placeInMiddle(*this);
    }
    if (!cancelling_)
        Timer1_->start();
}

void LogOffDialog::hideEvent(QHideEvent* event) {
    QCoreApplication::instance()->removeEventFilter(this);
    Timer1_->stop();
    QDialog::hideEvent(event);
}

} // namespace brassmark
