#pragma once

#include "platform/AppState.h"

#include <QObject>

namespace brassmark {

// Keyboard and mouse activity anywhere in the program resets the inactivity count: one filter on
// the application object, installed for as long as this object lives, so that no window has to
// remember to do it.
class ActivityWatch final : public QObject {
public:
    explicit ActivityWatch(AppState& state);
    ~ActivityWatch() override;

    // Whether the event is the user's doing: a key, a mouse move, click or wheel turn, a touch.
    static bool isUserActivity(const QEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppState& state_;
};

} // namespace brassmark
