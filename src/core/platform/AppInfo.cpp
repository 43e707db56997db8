/*
 * Gives Qt the program's name and version, with an empty organization name; the version text is
 * the BRASSMARK_VERSION macro.
 */
#include "platform/AppInfo.h"

#include <QCoreApplication>

namespace brassmark {

void setApplicationIdentity() {
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("Brassmark"));
    QCoreApplication::setApplicationVersion(applicationVersion());
}

QString applicationVersion() { return QStringLiteral(BRASSMARK_VERSION); }

} // namespace brassmark
