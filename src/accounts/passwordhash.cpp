/*
 * Hashes typed text with libsodium's interactive Argon2 limits into a self-describing string, and
 * checks typed text against such a string; both start by initialising the library once per
 * process.
 */
#include "passwordhash.h"

#include <mutex>

#include <sodium.h>

#include <QtGlobal>

namespace {

void ensureSodium()
{
    // call_once runs sodium_init a single time even when several threads hash at once; a failure
    // is only logged.
    static std::once_flag once;
    std::call_once(once, [] { if (sodium_init() < 0)
            qWarning("libsodium could not be initialised"); });
}

} // namespace

QString HashPassword(const QString &plain)
{
    ensureSodium();
    const QByteArray bytes = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString &storedHash, const QString &plain)
{
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    // A value that is empty or too long for libsodium's fixed hash buffer is refused before the
    // library reads it.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray bytes = plain.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size()))
           == 0;
}
