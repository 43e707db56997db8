#pragma once

#include "shell/Shell.h"

#include <QString>

class QWidget;

namespace brassmark::test {

// Logs on to a running shell (its log-on window shown) and opens the key system chosen first
// in the open dialog. Returns the main window, or nullptr (with a warning) when it never came.
QWidget* logOnAndOpenSystem(Shell& shell, const QString& user, const QString& password);

} // namespace brassmark::test
