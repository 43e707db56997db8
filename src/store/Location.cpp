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

// A server address is shown as typed; a file path gets the platform's own separators, for example
// backslashes on Windows.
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
    // Said without the address itself when it carries a password: the message may be logged
    // or shown to someone else.
    const bool password =
        !url.password().isEmpty() || query.hasQueryItem(QStringLiteral("password"));
    const QString shown = password ? url.toString(QUrl::RemovePassword | QUrl::RemoveQuery) : text;
    auto refuse = [&](const QString& reason) {
        throw DatabaseError(QStringLiteral("%1: cannot open the database: %2").arg(shown, reason));
    };
    // refuse throws, so every check and read below runs only on an address without a password.
    if (password)
        refuse(QStringLiteral("a password may not be part of the address, where others can read "
                              "it; give it in PGPASSWORD or in the password file (~/.pgpass)"));
    if (!url.isValid())
        refuse(QStringLiteral("it is not a valid address (%1)").arg(url.errorString()));

    // A socket folder taken out above wins over the URL's host, which is then empty; a host= query
    // item below overrides both.
    location.host_ = socketFolder.isEmpty() ? url.host(QUrl::FullyDecoded) : socketFolder;
    // The port is -1 when the address names none.
    location.port_ = url.port(-1);
    location.user_ = url.userName(QUrl::FullyDecoded);
    // The leading slash of the path is dropped: /shop gives shop, and /a/b gives a/b, which the
    // check below refuses.
    location.databaseName_ = url.path(QUrl::FullyDecoded).mid(1);
    QStringList options;
    // Query items override the parts read from the address itself; a port= value that is not a
    // number reads as 0. Every other item is kept as key=value.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host"))
            location.host_ = value;
        else if (key == QLatin1String("port"))
            location.port_ = value.toInt();
        else if (key == QLatin1String("user"))
            location.user_ = value;
        else if (key == QLatin1String("dbname"))
            location.databaseName_ = value;
        else
            options << key + QLatin1Char('=') + value;
    }
    if (location.databaseName_.isEmpty() || location.databaseName_.contains(QLatin1Char('/')))
        refuse(QStringLiteral("it names no database (postgresql://USER@HOST:PORT/DBNAME)"));
    // Example: ?sslmode=require&connect_timeout=5 gives sslmode=require;connect_timeout=5.
    location.connectOptions_ = options.join(QLatin1Char(';'));
    return location;
}

} // namespace brassmark
