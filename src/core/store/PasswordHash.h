#pragma once

#include <QByteArray>
#include <QString>

namespace brassmark {

// Stored passwords are Argon2id hashes in libsodium's string form ("$argon2id$...").
struct HashLimits {
    unsigned long long opsLimit;
    size_t memLimit;
    static HashLimits product(); // 2 passes over 19 MiB: the common recommendation for Argon2id
    static HashLimits minimum(); // libsodium's minimum; tests only
};
void setHashLimits(HashLimits limits);

QByteArray hashPassword(const QString& password);
bool isPasswordHash(const QByteArray& stored);
// True when the stored value is a hash of this password. A stored value that is not a hash is
// the legacy scrambled form and is compared as such.
bool passwordMatches(const QString& typed, const QByteArray& stored);

} // namespace brassmark
