#pragma once

#include "users/Accounts.h"

#include <QString>

namespace brassmark {

// The program-wide values every window reads: one object, handed to the windows that need it.
struct AppState {
    int currentSystem = 0; // 0: no key system open
    int currentPage = 1;
    int currentCell = 0;
    int numberOfPins = 0;
    Permissions permissions; // all false until a log-on
    QString applicationTitle = QStringLiteral("Brassmark");
    QString currentLockBrand;
    bool autoLogoff = false;
    int inactivityCount = 0;
};

} // namespace brassmark
