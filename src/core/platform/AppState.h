#pragma once

#include "platform/Permissions.h"

#include <QString>

namespace brassmark {

// The program-wide values every window reads: one object, handed to the windows that need it.
struct AppState {
    int currentSystem = 0; // 0: no key system open
    int currentPage = 1;
    int currentCell = 0;
    int numberOfPins = 0;
    Permissions permissions; // all false until a log-on
    QString accountName;     // the account logged on, as stored; empty until a log-on
    QString applicationTitle = QStringLiteral("Brassmark");
    QString currentLockBrand;
    bool autoLogoff = false;
    int inactivityCount = 0;
    int logoffMinutes = 11; // quiet minutes before the log-off warning (users/Inactivity.h)

    // Company details; only the name reaches paper, inside the application title.
    QString companyAddress;
    QString companySlogan;
    QString companyMemo;
    bool firstRun = false;       // no company record yet: the company dialog adds one
    bool openedFromMain = false; // company or permissions dialog opened from the main window
    int helpContext = 0;         // the help topic of the window that asked last
    int failedLogons = 0;        // failed log-ons this run; the third ends the program
    int doorCounter = 0;         // the highest door number seen this run (doors window)

    void setCompanyName(const QString& name) {
        applicationTitle = QStringLiteral("Brassmark for ") + name;
    }
};

} // namespace brassmark
