#pragma once

#include <QString>
#include <stdexcept>

namespace brassmark {

// Base of the errors the core reports to its callers; the message is meant for the user.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The database file could not be opened, read or written. The message names the file; cause()
// is the same without the file's name ("<what>: <reason>"), for a message that names it already.
class DatabaseError : public Error {
public:
    explicit DatabaseError(const QString& message, const QString& cause = {})
        : Error(message), cause_(cause.isEmpty() ? message : cause) {}
    const QString& cause() const { return cause_; }

private:
    QString cause_;
};

// A text cannot be stored in scrambled form (a code would leave 0-255).
class ScrambleError : public Error {
public:
    using Error::Error;
};

} // namespace brassmark
