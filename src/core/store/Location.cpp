#include "store/Location.h"

#include "store/Errors.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace brassmark {

namespace {

bool hasScheme(const QString& text, const char* scheme) {
    return text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive);
}

} // namespace

bool Location::isServerAddress(const QString& text) {
    return hasScheme(text, "postgresql://") || hasScheme(text, "postgres://");
}

QString Location::optionHelp(const QString& defaultPath) {
    return QStringLiteral("The database file (default: %1), or a database on a PostgreSQL "
                          "server: postgresql://USER@HOST:PORT/DBNAME, the password from "
                          "PGPASSWORD or ~/.pgpass.")
        .arg(defaultPath);
}

QString Location::shown() const { return isServer() ? text_ : QDir::toNativeSeparators(text_); }

Location Location::parse(const QString& text) {
    Location location;
    location.text_ = text;
    if (!isServerAddress(text))
        return location;
    location.kind_ = Kind::Server;

    // QUrl takes no folder for a host, which libpq allows percent-encoded (%2Ffolder): it is
    // taken out here and the rest read as an address.
    static const QRegularExpression socketHost(
        QStringLiteral("^([a-z]+://(?:[^@/?]*@)?)(%2F[^:/?]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString rest = text;
    QString socketFolder;
    if (const QRegularExpressionMatch match = socketHost.match(text); match.hasMatch()) {
        socketFolder = QUrl::fromPercentEncoding(match.captured(2).toUtf8());
        rest = match.captured(1) + text.mid(match.capturedEnd(2));
    }
    const QUrl url(rest, QUrl::StrictMode);
    QUrlQuery query(url);
    // Said without the password and without the parameters: the message may be logged or shown
    // to someone else, and a parameter's value may hide a password.
    const QString shown =
        url.isValid() ? url.toString(QUrl::RemovePassword | QUrl::RemoveQuery) : QString();
    auto refuse = [&](const QString& reason) {
        throw AddressRefused(
            QStringLiteral("%1: cannot open the database: %2")
                .arg(shown.isEmpty() ? QStringLiteral("the server address") : shown, reason));
    };
    if (!url.password().isEmpty() || query.hasQueryItem(QStringLiteral("password")))
        refuse(QStringLiteral("a password may not be part of the address, where others can read "
                              "it; give it in PGPASSWORD or in the password file (~/.pgpass)"));
    if (!url.isValid())
        refuse(QStringLiteral("it is not a valid address (%1)").arg(url.errorString()));

    location.host_ = socketFolder.isEmpty() ? url.host(QUrl::FullyDecoded) : socketFolder;
    location.port_ = url.port(-1);
    location.user_ = url.userName(QUrl::FullyDecoded);
    location.databaseName_ = url.path(QUrl::FullyDecoded).mid(1);
    // Where to connect and as whom come from the address's own parts only; the parameters may
    // set the connection's security and patience, nothing else, and no value may reach past
    // its own setting in the client library's option string.
    static const QStringList allowed{
        QStringLiteral("sslmode"),         QStringLiteral("sslrootcert"),
        QStringLiteral("sslcert"),         QStringLiteral("sslkey"),
        QStringLiteral("connect_timeout"), QStringLiteral("application_name")};
    static const QRegularExpression unsafe(QStringLiteral("[\\s'\"\\\\;]"));
    QStringList options;
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!allowed.contains(key))
            refuse(QStringLiteral("the address may not set \"%1\"; it may set only %2 (the host, "
                                  "port, user and database are parts of the address: "
                                  "postgresql://USER@HOST:PORT/DBNAME, a socket folder as "
                                  "%3 in place of HOST)")
                       .arg(key, allowed.join(QStringLiteral(", ")), QStringLiteral("%2FFOLDER")));
        if (value.contains(unsafe))
            refuse(QStringLiteral("the value of \"%1\" holds a blank, quote, backslash or "
                                  "semicolon")
                       .arg(key));
        options << key + QLatin1Char('=') + value;
    }
    if (location.databaseName_.isEmpty() || location.databaseName_.contains(QLatin1Char('/')))
        refuse(QStringLiteral("it names no database (postgresql://USER@HOST:PORT/DBNAME)"));
    location.connectOptions_ = options.join(QLatin1Char(';'));
    return location;
}

} // namespace brassmark
