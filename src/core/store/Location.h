#pragma once

#include "store/Errors.h"

#include <QString>

namespace brassmark {

// Where the store is kept: a database file, or a database on a PostgreSQL server given by its
// address, postgresql://USER@HOST:PORT/DBNAME (postgres:// too). A host that is a folder names the
// server's Unix socket, percent-encoded in the host part. The parameters sslmode, sslrootcert,
// sslcert, sslkey, connect_timeout and application_name go to the server's client library; no
// other parameter, and no value holding a blank, quote, backslash or semicolon, is taken.
// The password never comes from the address: the client library takes it from PGPASSWORD or the
// password file (~/.pgpass, or PGPASSFILE).
// A server address that cannot be used as given: the user must mend it, nothing was tried.
class AddressRefused : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

class Location {
public:
    enum class Kind { File, Server };

    // Reads a --database value; the one place where a file and a server address are told apart.
    // Throws AddressRefused "<address>: cannot open the database: <reason>" for a server address
    // that cannot be used (one that carries a password, names no database, or sets anything but
    // the allowed parameters); the message shows neither the password nor the parameters.
    static Location parse(const QString& text);
    static bool isServerAddress(const QString& text);
    // What --database takes, for the programs' help.
    static QString optionHelp(const QString& defaultPath);

    Kind kind() const { return kind_; }
    bool isServer() const { return kind_ == Kind::Server; }

    // The file's path (a file), or the address as given (a server).
    const QString& text() const { return text_; }
    // How the store is named in messages: the file's path with the system's separators, or the
    // address.
    QString shown() const;

    // The parts of a server address; empty (port -1) where the address leaves them to the client
    // library's defaults (PGHOST, PGPORT, PGUSER, the local socket).
    const QString& host() const { return host_; }
    int port() const { return port_; }
    const QString& user() const { return user_; }
    const QString& databaseName() const { return databaseName_; }
    // The other parameters, as the Qt driver takes them ("key=value;key=value").
    const QString& connectOptions() const { return connectOptions_; }

private:
    Kind kind_ = Kind::File;
    QString text_;
    QString host_;
    int port_ = -1;
    QString user_;
    QString databaseName_;
    QString connectOptions_;
};

} // namespace brassmark
