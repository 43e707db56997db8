#pragma once

#include <QString>

namespace brassmark {

// Names the application for Qt (data folder, settings); both executables call it first so that
// they agree on where the database lives.
void setApplicationIdentity();
QString applicationVersion();

} // namespace brassmark
