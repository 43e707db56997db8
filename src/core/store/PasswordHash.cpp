/*
 * Hashes passwords into libsodium's Argon2id string form, using cost limits held for the whole
 * program. Checks a typed password against either such a hash or the legacy scrambled value.
 */
#include "store/PasswordHash.h"

#include "store/Errors.h"
#include "store/Scramble.h"

#include <sodium.h>

namespace brassmark {

namespace {
// Every later hashPassword uses these limits. setHashLimits replaces them for the whole program,
// so tests can lower them before hashing.
HashLimits g_limits = HashLimits::product();

void initSodium() {
    // sodium_init runs once, on the first call, because of the function-local static. A failed
    // start is remembered, and every later call throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Error(QStringLiteral("The password library could not be started."));
}
} // namespace

HashLimits HashLimits::product() { return {2, 19u * 1024u * 1024u}; }
HashLimits HashLimits::minimum() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}
void setHashLimits(HashLimits limits) { g_limits = limits; }

QByteArray hashPassword(const QString& password) {
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), size_t(utf8.size()), g_limits.opsLimit,
                              g_limits.memLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw Error(QStringLiteral("Not enough memory to protect the password."));
    // crypto_pwhash_str_alg leaves a NUL-terminated string in out, so the array takes the text up
    // to that NUL.
    return QByteArray(out);
}

bool isPasswordHash(const QByteArray& stored) { return stored.startsWith("$argon2"); }

bool passwordMatches(const QString& typed, const QByteArray& stored) {
    if (isPasswordHash(stored)) {
        initSodium();
        const QByteArray utf8 = typed.toUtf8();
        // The appended NUL ends the C string that crypto_pwhash_str_verify reads.
        const QByteArray hash = stored + '\0';
        return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), size_t(utf8.size())) ==
               0;
    }
    try {
        const QByteArray scrambled = scrambleText(typed);
        // sodium_memcmp compares a fixed count of bytes. Checking the sizes first means both
        // buffers hold the stored.size() bytes it reads.
        return scrambled.size() == stored.size() &&
               sodium_memcmp(scrambled.constData(), stored.constData(), size_t(stored.size())) == 0;
    } catch (const ScrambleError&) {
        return false; // a password that cannot be scrambled never matched a legacy value
    }
}

} // namespace brassmark
