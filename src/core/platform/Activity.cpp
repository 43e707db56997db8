/*
 * Resets AppState::inactivityCount to zero on user input by filtering every event the application
 * object dispatches. The constructor installs the filter, so a QCoreApplication must exist first;
 * the destructor removes it only while the application still exists.
 */
#include "platform/Activity.h"

#include <QCoreApplication>
#include <QEvent>

namespace brassmark {

ActivityWatch::ActivityWatch(AppState& state) : state_(state) {
    QCoreApplication::instance()->installEventFilter(this);
}

ActivityWatch::~ActivityWatch() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool ActivityWatch::isUserActivity(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate: return true;
    default: return false;
    }
}

bool ActivityWatch::eventFilter(QObject* watched, QEvent* event) {
    if (isUserActivity(*event))
        state_.inactivityCount = 0;
    // The event always goes on: the filter only watches and never swallows input.
    return QObject::eventFilter(watched, event);
}

} // namespace brassmark
