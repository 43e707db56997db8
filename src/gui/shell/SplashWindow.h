#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

namespace brassmark {

// The start window: the splash animation played while the program gets ready.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstFrame = 97;
    static constexpr int kLastFrame = 184;
    static constexpr int kOpeningFrame = 101; // shown while the database opens

    // frameMs: time per frame; 23 ms plays the 88 frames in about two seconds.
    explicit SplashWindow(int frameMs = 23, QWidget* parent = nullptr);
    void showFrame(int frame);
    int shownFrame() const { return shown_; }
    // Plays every frame in order, holds the last briefly, then calls done.
    void play(std::function<void()> done);

private:
    QLabel* picSplash_ = nullptr;
    QTimer* timer_ = nullptr;
    int frameMs_;
    int next_ = kFirstFrame;
    int shown_ = 0;
    std::function<void()> done_;
};

} // namespace brassmark
