/*
 * Plays the start window's splash animation: play stores the callback and starts a timer, and each
 * tick shows the next numbered frame picture from the resources, from kFirstFrame through
 * kLastFrame. After the last frame the timer stops, the picture is held for twelve frame times,
 * and then the callback runs.
 */
#include "shell/SplashWindow.h"

#include "platform/HelpWindow.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace brassmark {

SplashWindow::SplashWindow(int frameMs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      frameMs_(frameMs) {
    setObjectName(QStringLiteral("frmStart"));
    setHelpContext(*this, helpcontext::startingAndLogOn);
    setWindowTitle(QStringLiteral("Brassmark "));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    picSplash_ = new QLabel(this);
    picSplash_->setObjectName(QStringLiteral("picSplash"));
    picSplash_->setAccessibleName(QStringLiteral("Brassmark is starting"));
    picSplash_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picSplash_);
    setFixedSize(520, 443);

    timer_ = new QTimer(this);
    timer_->setInterval(frameMs_);
    // next_ counts the frame still to show; once it passes kLastFrame the same tick stops the
    // timer instead of showing anything.
    connect(timer_, &QTimer::timeout, this, [this] {
        if (next_ <= kLastFrame) {
            showFrame(next_++);
            return;
        }
        timer_->stop();
        // Hold the last frame for a moment before moving on.
        QTimer::singleShot(frameMs_ * 12, this, [this] {
            // The callback is moved out before it runs, so done_ is empty afterwards; calling play
            // again is needed to give it a new one.
            if (auto done = std::move(done_))
                done();
        });
    });
}

void SplashWindow::showFrame(int frame) {
    const QPixmap picture(QStringLiteral(":/splash/frame%1.png").arg(frame));
    picSplash_->setPixmap(picture);
    shown_ = frame;
}

void SplashWindow::play(std::function<void()> done) {
    done_ = std::move(done);
    next_ = kFirstFrame;
    timer_->start();
}

} // namespace brassmark
